// COM initialisation only counts, per thread.
#include "platform/win_com.h"

namespace {
thread_local int com_depth = 0;
}

HRESULT CoInitialize(LPVOID) {
    return com_depth++ == 0 ? S_OK : S_FALSE;
}

void CoUninitialize() {
    if (com_depth > 0) --com_depth;
}
