// The base directory (the executable's folder, with its trailing backslash) and the path
// functions every data, save, configuration and log path is built with. Paths are CP932 text in
// Windows form; functions that walk by characters treat a lead byte and its trail byte as one,
// so a trail byte 0x5C is never a backslash.
#pragma once

#include <string>

// Filled from the module path before the entry point runs (and again when a test host moves the
// executable's folder).
extern std::string BaseDirectory;

// The path up to and including its last backslash; unchanged when there is none or the only one
// is the first byte.
std::string DirectoryOf(const std::string& path);

// Every '/' that is a character of its own becomes '\'.
std::string ToBackslashes(const std::string& path);

// Joins a base directory and a relative path: leading ".\" and "\" are dropped, each "..\" takes
// a component off the base; a network path or one holding ':' is returned as it is.
std::string CombinePath(const std::string& base, const std::string& relative);

// Takes the last component off *path: 0 when it changed, 1 when nothing could be taken off.
int ParentDirectory(std::string* path);

// The text after the last '.', the whole path when there is none, "" for paths of 0 or 1 bytes.
std::string GetExtension(const std::string& path);
