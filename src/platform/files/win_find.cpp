// Directory search: the whole folder is read, filtered and sorted at FindFirstFileA, so the
// order never depends on the disk.
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/files/file_object.h"
#include "platform/files/windows_path.h"
#include "platform/text_encoding.h"
#include "platform/win_error.h"
#include "platform/win_file.h"

namespace {

// Only the part after the last separator is used as the wildcard; the part before it is resolved
// as a real folder. An empty list stands for a missing folder as well as for no match, and the
// caller treats both alike.
std::vector<WIN32_FIND_DATAA> Search(std::string_view pattern) {
    const std::size_t split = platform::AfterLastSeparator(pattern);
    const std::string_view wildcard = pattern.substr(split);
    const std::string folder =
        split == 0 ? std::string(".") : platform::ResolveWindowsPath(pattern.substr(0, split));
    if (folder.empty()) return {};

    std::vector<std::pair<std::string, WIN32_FIND_DATAA>> found;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr) return {};
    while (const dirent* entry = readdir(dir)) {
        std::string name;
        if (!platform::Utf8ToCp932(entry->d_name, &name)) continue;  // no CP932 name
        // A name of at most MAX_PATH - 1 bytes leaves room in cFileName for the terminator, which
        // comes from the zeroed structure and not from the memcpy.
        if (name.size() >= MAX_PATH || !platform::MatchesWildcard(wildcard, name)) continue;
        struct stat st;
        const std::string full = folder + "/" + entry->d_name;
        // stat follows symbolic links, so a link to a regular file is listed, while folders, "."
        // and ".." and dangling links are dropped.
        if (stat(full.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        WIN32_FIND_DATAA data{};
        data.dwFileAttributes = FILE_ATTRIBUTE_ARCHIVE;
        data.ftLastWriteTime = platform::ToFileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
        data.ftCreationTime = data.ftLastWriteTime;
        data.ftLastAccessTime = platform::ToFileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
        // The size is split into two 32-bit halves: 5368709120 bytes give high 1 and low
        // 1073741824.
        data.nFileSizeHigh = static_cast<DWORD>(static_cast<std::uint64_t>(st.st_size) >> 32);
        data.nFileSizeLow = static_cast<DWORD>(st.st_size);
        std::memcpy(data.cFileName, name.data(), name.size());
        // The sort key is the folded name, a zero byte, then the name itself. "data" and "Data"
        // both fold to "DATA", so the original bytes decide and "Data" comes first, whatever order
        // readdir gave.
        found.emplace_back(platform::FoldCp932Case(name) + '\0' + name, data);
    }
    closedir(dir);
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<WIN32_FIND_DATAA> out;
    out.reserve(found.size());
    for (auto& item : found) out.push_back(item.second);
    return out;
}

}  // namespace

HANDLE FindFirstFileA(LPCSTR pattern, WIN32_FIND_DATAA* data) {
    if (pattern == nullptr || data == nullptr) return INVALID_HANDLE_VALUE;
    std::vector<WIN32_FIND_DATAA> found = Search(pattern);
    if (found.empty()) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return INVALID_HANDLE_VALUE;
    }
    auto* search = new (std::nothrow) platform::SearchObject(std::move(found));
    if (search == nullptr) return INVALID_HANDLE_VALUE;
    // The list holds at least one entry here, so the result of Next needs no check.
    search->Next(data);
    return search->AsHandle();
}

BOOL FindNextFileA(HANDLE handle, WIN32_FIND_DATAA* data) {
    platform::SearchObject* search = platform::SearchObject::From(handle);
    if (search == nullptr || data == nullptr) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    if (!search->Next(data)) {
        SetLastError(ERROR_NO_MORE_FILES);
        return FALSE;
    }
    return TRUE;
}

BOOL FindClose(HANDLE handle) {
    if (platform::SearchObject::From(handle) == nullptr) return FALSE;
    return CloseHandle(handle);
}
