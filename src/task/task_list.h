// The one process-wide task list: every task in pre-order (a task is directly followed by its
// descendants, which are deeper than it), run once per frame by RunAllTasks. The list owns its
// tasks and deletes them when they have finished dying.
#pragma once

#include <cstdint>

class Task;

class TaskList {
  public:
    TaskList() = default;
    // Deletes whatever is still listed, parents before children.
    ~TaskList();

    TaskList(const TaskList&) = delete;
    TaskList& operator=(const TaskList&) = delete;

    Task* Head() const { return head_; }
    Task* Tail() const { return tail_; }
    int32_t Count() const { return count_; }

    void PushFront(Task* task);
    void PushBack(Task* task);
    // Links task directly behind pos, which must be in this list.
    void InsertAfter(Task* pos, Task* task);
    void Unlink(Task* task);
    // Deletes the task and unlinks it; answers the task that followed it.
    Task* Remove(Task* task);
    // Deletes every task in list order.
    void DeleteAll();

  private:
    Task* head_ = nullptr;
    Task* tail_ = nullptr;
    int32_t count_ = 0;
};

TaskList& GetTaskList();

// One frame: every task executes in list order (tasks inserted behind the running one run in
// the same walk), then the removable ones are deleted.
void RunAllTasks();
// How many walks RunAllTasks has begun, and whether one is under way: work shared by all tasks
// of one frame is counted per walk.
std::uint64_t TaskWalkCount();
bool InTaskWalk();
// Shut-down: deletes every task.
void KillAllTasks();
// Deletes the task, unlinks it and answers the next one in the list.
Task* RemoveTaskNode(Task* task);
