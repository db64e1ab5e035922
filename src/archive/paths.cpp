// Path functions over CP932 text, and the static initialiser that fills BaseDirectory.
#include "archive/paths.h"

#include "platform/host_seam_files.h"
#include "platform/text_encoding.h"
#include "platform/win_module.h"

namespace {

bool IsLead(char c) {
    return platform::IsCp932LeadByte(static_cast<unsigned char>(c));
}

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

// A Linux path may run to 4096 bytes, far past a Windows one: a truncated path would leave the
// base empty, and every file of the game would then be looked for at the root.
constexpr DWORD kModulePathSize = 8192;

void FillBaseDirectory() {
    std::string path(kModulePathSize, '\0');
    const DWORD length = GetModuleFileNameA(nullptr, path.data(), kModulePathSize);
    path.resize(length < kModulePathSize ? length : 0);
    BaseDirectory = DirectoryOf(path);
}

// Fills BaseDirectory among the static initialisers; it is defined below BaseDirectory so that
// the string is built first.
struct ModulePathInit {
    ModulePathInit() {
        FillBaseDirectory();
        platform::SetModulePathListener(&FillBaseDirectory);
    }
};

}  // namespace

std::string BaseDirectory;

namespace {
ModulePathInit module_path_init;
}  // namespace

std::string DirectoryOf(const std::string& path) {
    std::size_t last = std::string::npos;
    for (std::size_t i = 0; i < path.size(); ++i) {
        if (IsLead(path[i])) {
            ++i;
        } else if (path[i] == '\\') {
            last = i;
        }
    }
    if (last == std::string::npos || last == 0) return path;
    return path.substr(0, last + 1);
}

std::string ToBackslashes(const std::string& path) {
    std::string out = path;
    for (std::size_t i = 0; i < out.size(); ++i) {
        if (IsLead(out[i])) {
            ++i;
        } else if (out[i] == '/') {
            out[i] = '\\';
        }
    }
    return out;
}

int ParentDirectory(std::string* path) {
    std::string& p = *path;
    if (p.empty()) return 1;
    std::size_t i = 0;
    if (StartsWith(p, "\\\\")) {
        // Behind the server name.
        i = 2;
        if (i >= p.size()) return 1;
        while (i < p.size()) {
            if (IsLead(p[i])) {
                i += 2;
                continue;
            }
            if (IsSeparator(p[i++])) break;
        }
    }
    std::size_t last = std::string::npos;
    std::size_t before_last = std::string::npos;
    bool ends_in_lone_lead = false;
    for (; i < p.size(); ++i) {
        if (IsLead(p[i])) {
            if (i + 1 >= p.size()) ends_in_lone_lead = true;
            ++i;
        } else if (IsSeparator(p[i])) {
            before_last = last;
            last = i;
        }
    }
    if (IsSeparator(p.back()) || ends_in_lone_lead) {
        if (before_last == std::string::npos) return 1;
        p.resize(before_last + 1);
        return 0;
    }
    if (last != std::string::npos) {
        p.resize(last + 1);
    } else {
        p += '\\';
    }
    return 0;
}

std::string CombinePath(const std::string& base, const std::string& relative) {
    std::string b = ToBackslashes(base);
    std::string r = ToBackslashes(relative);
    if (r.empty()) return base;
    if (StartsWith(r, "\\\\")) return r;
    if (b.empty() || b.back() != '\\') b += '\\';
    if (r.find(':') != std::string::npos) return r;
    while (true) {
        if (StartsWith(r, "..\\")) {
            ParentDirectory(&b);  // above the root is silently dropped
            r.erase(0, 3);
        } else if (StartsWith(r, ".\\")) {
            r.erase(0, 2);
        } else if (r.empty() || IsLead(r[0])) {
            break;
        } else if (r[0] == '\\') {
            r.erase(0, 1);
        } else {
            break;
        }
    }
    return b + r;
}

std::string GetExtension(const std::string& path) {
    if (path.size() <= 1) return {};
    const std::size_t dot = path.rfind('.');
    return dot == std::string::npos ? path : path.substr(dot + 1);
}
