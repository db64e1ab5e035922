// The application's identity: its instance handle, its name (window class and caption) and the
// name of its single-instance mutex.
#pragma once

#include <string>

#include "platform/win_types.h"

// Stores the identity, then deletes the log file of an earlier run. Returns 1.
int SetAppInfo(HINSTANCE instance, const std::string& name, const std::string& mutex_name);
HINSTANCE GetAppInstance();
const std::string& GetAppName();
const std::string& GetAppMutexName();
