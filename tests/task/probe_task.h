// A task that records what happens to it, and a fixture that steps frames over the task list.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "task/task.h"
#include "task/task_list.h"

using Log = std::vector<std::string>;

// Turns what happens to a task into lines of text, so that a test can compare the order of calls
// with a list of strings. Probes append to one log owned by the fixture, which must outlive them
// because the destructor writes there too. The fixture creates and links probes, runs the task
// list a frame at a time and hands back that frame's lines. Hooks let a test act from inside an
// update, event, mode or message.
class ProbeTask : public Task {
  public:
    ProbeTask(std::string name, Log* log, Task* owner = nullptr)
        : Task(owner), name_(std::move(name)), log_(log) {}
    ~ProbeTask() override { log_->push_back("~" + name_); }

    // The name is logged before the base update, so entries that update causes come after it. The
    // base update runs even with a hook set; the hook only replaces its result.
    int Update() override {
        log_->push_back(name_);
        const int result = Task::Update();
        return on_update ? on_update(*this) : result;
    }
    void Draw() override {
        if (log_draw) log_->push_back(name_ + ".draw");
    }

    // Events and modes that log "name:eN" / "name:mN" and then call the hooks.
    void UseEvent(int n) { SetEventHandler(n, &ProbeTask::LoggedEvent); }
    void UseMode(int n) { SetModeHandler(n, &ProbeTask::LoggedMode); }
    void UseMessage(int n) { SetMessageHandler(n, &ProbeTask::LoggedMessage); }

    bool log_draw = false;
    std::function<int(ProbeTask&)> on_update;
    std::function<void(ProbeTask&, int)> on_event;
    std::function<void(ProbeTask&, int)> on_mode;
    std::function<int(const void*, uint16_t)> on_message;

    using Task::ax_;
    using Task::ay_;
    using Task::az_;
    using Task::event_;
    using Task::mode_;
    using Task::prev_x_;
    using Task::prev_y_;
    using Task::vx_;
    using Task::vy_;
    using Task::vz_;
    using Task::work_;
    using Task::x_;
    using Task::y_;
    using Task::z_;

    const std::string& name() const { return name_; }

  private:
    void LoggedEvent() {
        // Read once, so the hook gets the number that was logged even if the event changes.
        const int n = event_;
        log_->push_back(name_ + ":e" + std::to_string(n));
        if (on_event) on_event(*this, n);
    }
    void LoggedMode() {
        const int n = mode_;
        log_->push_back(name_ + ":m" + std::to_string(n));
        if (on_mode) on_mode(*this, n);
    }
    int LoggedMessage(const void* data, uint16_t size) {
        log_->push_back(name_ + ":msg");
        return on_message ? on_message(data, size) : 0;
    }

    std::string name_;
    Log* log_;
};

class TaskTreeTest : public ::testing::Test {
  protected:
    void TearDown() override { KillAllTasks(); }

    // The task is not linked yet; Top and Child do that.
    ProbeTask* Make(const std::string& name, Task* owner = nullptr) {
        return new ProbeTask(name, &log_, owner);
    }
    ProbeTask* Top(const std::string& name) {
        ProbeTask* task = Make(name);
        task->AddLast();
        return task;
    }
    ProbeTask* Child(const std::string& name, Task* parent) {
        ProbeTask* task = Make(name, parent);
        task->AttachToOwner();
        return task;
    }

    // Runs one frame and answers what it logged.
    Log Frame() {
        log_.clear();
        RunAllTasks();
        // Hands over the entries and leaves log_ empty but in place, as the probes keep its
        // address.
        return std::exchange(log_, {});
    }

    // The names of the listed tasks, in list order.
    static std::vector<std::string> Listed() {
        std::vector<std::string> names;
        for (Task* t = GetTaskList().Head(); t; t = t->NextInList()) {
            // The cast is unchecked, so every listed task must be a ProbeTask.
            names.push_back(static_cast<ProbeTask*>(t)->name());
        }
        return names;
    }

    Log log_;
};
