/*
 * Keeps the handle and both names in file-level variables. SetAppInfo overwrites them and the name
 * getters return references to them, so a reference taken earlier shows the new text after a later
 * call.
 */
#include "frame/app_identity.h"

#include "frame/text_log.h"

namespace {
HINSTANCE app_instance = nullptr;
std::string app_name = "QuarlenDirectX8API";
std::string app_mutex_name = "QuarlenDirectX8APIMutex";
}  // namespace

int SetAppInfo(HINSTANCE instance, const std::string& name, const std::string& mutex_name) {
    app_instance = instance;
    app_name = name;
    app_mutex_name = mutex_name;
    if (TextLog* log = GetLog()) log->DeleteLogFile();
    return 1;
}

HINSTANCE GetAppInstance() {
    return app_instance;
}

const std::string& GetAppName() {
    return app_name;
}

const std::string& GetAppMutexName() {
    return app_mutex_name;
}
