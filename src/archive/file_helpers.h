// Plain whole-file reads from disk by full path, for the configuration file, the save files and
// the save-slot list (these never come from the archives).
#pragma once

#include <cstdint>
#include <memory>
#include <string>

// The file's bytes (no terminator added; an empty file gives a valid empty buffer), or null when
// it cannot be opened, is 4 GB or more, memory runs out or fewer bytes than its size arrive.
std::unique_ptr<std::uint8_t[]> ReadWholeFile(const std::string& path);

// The size of the file most recently opened by ReadWholeFile, set as soon as it opened.
std::uint32_t GetLastReadSize();

// 1 when `path` is a regular file that can be opened for reading, else 0.
int FileExists(const std::string& path);
