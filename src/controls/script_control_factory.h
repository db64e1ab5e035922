// Makes the control a record describes, as the script commands that place controls do: the
// class of the record's type, attached under the script task, placed, bound and visible, but
// disabled until the script waits for its controls.
#pragma once

#include <cstdint>

#include "controls/script_object_record.h"

class ScriptControl;
class ScriptTask;

// Null when nothing was made: an unknown type, a record or payload that does not fit in the
// code image, a count out of range, or an owner outside the task list.
ScriptControl* CreateScriptControl(ScriptTask* owner, std::int32_t group, std::int32_t x,
                                   std::int32_t y, const ScriptObjectRecord& record);
