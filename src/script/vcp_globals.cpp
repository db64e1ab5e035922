// The string-pool key and the global area of the script machines.
#include "script/vcp_globals.h"

namespace {

std::uint8_t g_string_key = 0;
std::int32_t* g_global_area = nullptr;
std::uint32_t g_global_count = 0;

}  // namespace

void SetVCPStringKey(std::uint8_t key) {
    g_string_key = key;
}
std::uint8_t VCPStringKey() {
    return g_string_key;
}

void SetVmGlobalArea(std::int32_t* area, std::uint32_t byte_size) {
    g_global_area = area;
    g_global_count = area != nullptr ? byte_size / 4 : 0;
}
std::int32_t* VmGlobalArea() {
    return g_global_area;
}
std::uint32_t VmGlobalAreaCount() {
    return g_global_count;
}
