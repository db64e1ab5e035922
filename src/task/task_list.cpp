// The task list and the per-frame walk over it.
#include "task/task_list.h"

#include "task/task.h"

TaskList::~TaskList() {
    DeleteAll();
}

void TaskList::PushFront(Task* task) {
    task->prev_ = nullptr;
    task->next_ = head_;
    if (head_) {
        head_->prev_ = task;
    } else {
        tail_ = task;
    }
    head_ = task;
    task->in_list_ = true;
    ++count_;
}

void TaskList::PushBack(Task* task) {
    if (!tail_) {
        PushFront(task);
        return;
    }
    task->next_ = nullptr;
    task->prev_ = tail_;
    tail_->next_ = task;
    tail_ = task;
    task->in_list_ = true;
    ++count_;
}

void TaskList::InsertAfter(Task* pos, Task* task) {
    task->prev_ = pos;
    task->next_ = pos->next_;
    if (pos->next_) {
        pos->next_->prev_ = task;
    } else {
        tail_ = task;
    }
    pos->next_ = task;
    task->in_list_ = true;
    ++count_;
}

void TaskList::Unlink(Task* task) {
    if (!task->in_list_) return;
    if (task->prev_) {
        task->prev_->next_ = task->next_;
    } else {
        head_ = task->next_;
    }
    if (task->next_) {
        task->next_->prev_ = task->prev_;
    } else {
        tail_ = task->prev_;
    }
    task->next_ = task->prev_ = nullptr;
    task->in_list_ = false;
    --count_;
}

Task* TaskList::Remove(Task* task) {
    Task* next = task->next_;
    Unlink(task);
    delete task;
    return next;
}

void TaskList::DeleteAll() {
    // Unlink before deleting so that no destructor sees a freed neighbour; children still
    // point at their freed parents, which the base destructor never follows.
    while (head_) {
        Task* task = head_;
        Unlink(task);
        delete task;
    }
}

TaskList& GetTaskList() {
    static TaskList list;
    return list;
}

namespace {

std::uint64_t g_walks = 0;
bool g_walking = false;

}  // namespace

std::uint64_t TaskWalkCount() {
    return g_walks;
}

bool InTaskWalk() {
    return g_walking;
}

void RunAllTasks() {
    ++g_walks;
    TaskList& list = GetTaskList();
    // The next task is read only after the current one ran, so tasks it inserted behind
    // itself run in this same walk. Nothing is deleted during the walk.
    g_walking = true;
    for (Task* task = list.Head(); task; task = task->NextInList()) {
        task->Execute();
    }
    g_walking = false;
    for (Task* task = list.Head(); task;) {
        task = task->IsRemovable() ? list.Remove(task) : task->NextInList();
    }
}

void KillAllTasks() {
    GetTaskList().DeleteAll();
}

Task* RemoveTaskNode(Task* task) {
    return GetTaskList().Remove(task);
}
