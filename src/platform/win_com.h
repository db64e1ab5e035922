// ole32: COM initialisation of the calling thread. Nothing in the engine uses a COM object
// beyond its interfaces, so these only count: the first CoInitialize of a thread gives S_OK,
// further ones S_FALSE; each successful one wants a CoUninitialize.
#pragma once

#include "platform/win_types.h"

HRESULT CoInitialize(LPVOID reserved);
void CoUninitialize();
