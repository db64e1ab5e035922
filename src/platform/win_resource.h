// user32 LoadStringA over the program's built-in string table (the nine Japanese messages of
// the executable, ids 1 to 9, as Shift-JIS). The instance handle is not consulted.
#pragma once

#include "platform/win_types.h"

// Copies at most size - 1 bytes and a terminator; returns the bytes copied without the
// terminator, 0 for an unknown id (the buffer then holds "").
int LoadStringA(HINSTANCE instance, UINT id, LPSTR buffer, int size);
