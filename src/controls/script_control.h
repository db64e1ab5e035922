// Stand-in until this subsystem is built.
// Screen controls made by a script from a record in its code image: ten types, each a child
// task of the script task that reports clicks to it.
#pragma once

#include <cstdint>

class ScriptTask;

inline constexpr int kScriptControlTypeCount = 10;

// The record's first word is its type; a type outside 0-9 creates nothing. Null when nothing
// was made.
class Task;
Task* CreateScriptControl(ScriptTask* owner, std::int32_t group, std::int32_t x, std::int32_t y,
                          const std::int32_t* record);
