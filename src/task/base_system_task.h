// Stand-in until this subsystem is built.
// The root task: first in the task list, it starts the system script.
#pragma once

#include "task/task.h"

class BaseSystemTask : public Task {
  public:
    BaseSystemTask() : Task(nullptr) {}
};
