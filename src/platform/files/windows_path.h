// Windows-form CP932 paths to POSIX UTF-8 paths, with the case-insensitive lookup that Windows
// file systems give, and the CP932 character helpers the file search needs.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Z:\a\b -> /a/b, a\b -> a/b (relative to the working directory). Other drives map to the
// empty path, which opens nothing.
std::string MapWindowsPath(std::string_view cp932);

// The mapped path; when it does not exist as given, each component is replaced by the first
// (in byte order) entry of its folder that matches it ignoring ASCII case. Components that
// match nothing are kept as given, so the result also serves for creating a file.
std::string ResolveWindowsPath(std::string_view cp932);

// ASCII letters folded to upper case, CP932 trail bytes left alone: sorted so, names come in
// NTFS's order, which compares them upper-cased ("_patch.adf" after "data.adf").
std::string FoldCp932Case(std::string_view cp932);

// '*' (any run of characters) and '?' (one character) over CP932 characters, ignoring ASCII
// case.
bool MatchesWildcard(std::string_view pattern, std::string_view name);

// Index one past the last '\' or '/' that is a character of its own, or 0.
std::size_t AfterLastSeparator(std::string_view cp932);

}  // namespace platform
