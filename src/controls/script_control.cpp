// Stand-in until this subsystem is built.
#include "controls/script_control.h"

Task* CreateScriptControl(ScriptTask*, std::int32_t, std::int32_t, std::int32_t,
                          const std::int32_t*) {
    return nullptr;
}
