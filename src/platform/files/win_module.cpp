// The executable's path, from /proc/self/exe unless the host seam moved its folder.
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/host_seam_files.h"
#include "platform/text_encoding.h"
#include "platform/win_module.h"

namespace platform {
namespace {

// Function-local so that static initialisers of other files can read it safely.
std::string& HostFolder() {
    static std::string folder;
    return folder;
}

ModulePathListener g_listener = nullptr;

std::string RealExecutablePath() {
    std::string path(4096, '\0');
    const ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
    if (n <= 0) return "/velmora";
    path.resize(static_cast<std::size_t>(n));
    return path;
}

std::string CurrentFolder() {
    std::string folder(4096, '\0');
    if (getcwd(folder.data(), folder.size()) == nullptr) return "/";
    folder.resize(std::strlen(folder.c_str()));
    return folder;
}

// The POSIX path of the executable as the game should see it.
std::string ExecutablePath() {
    std::string real = RealExecutablePath();
    const std::string& folder = HostFolder();
    if (folder.empty()) return real;
    const std::string name = real.substr(real.rfind('/') + 1);
    std::string path = folder.front() == '/' ? folder : CurrentFolder() + "/" + folder;
    if (path.back() != '/') path += '/';
    return path + name;
}

}  // namespace

void SetHostExecutableFolder(std::string_view folder) {
    HostFolder() = std::string(folder);
    if (g_listener != nullptr) g_listener();
}

void SetModulePathListener(ModulePathListener listener) {
    g_listener = listener;
}

}  // namespace platform

DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size) {
    if (module != nullptr || buffer == nullptr || size == 0) return 0;
    std::string cp932;
    platform::Utf8ToCp932(platform::ExecutablePath(), &cp932);
    // '/' never occurs as a CP932 trail byte, so a plain byte replacement is safe.
    std::replace(cp932.begin(), cp932.end(), '/', '\\');
    const std::string path = "Z:" + cp932;
    if (path.size() >= size) {
        std::memcpy(buffer, path.data(), size - 1);
        buffer[size - 1] = '\0';
        return size;
    }
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
}
