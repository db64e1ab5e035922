// The mounted archives: every ".adf" file of the base directory, checked and read once at
// start-up into one table of entries, in mount order (archive after archive, records in file
// order). Archive files are not kept open; FileData opens one for each load.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/data_keys.h"

struct ArchiveEntry {
    std::string name;
    int archive;  // index into ArchivePaths
    std::uint32_t offset;
    std::uint32_t stored_size;
    std::uint32_t unpacked_size;  // 0: stored as it is
    std::uint32_t reserved;
};

extern std::vector<ArchiveEntry> ArchiveEntries;
extern std::vector<std::string> ArchivePaths;

// OpenArchive and MountArchives results.
enum ArchiveResult : int {
    kArchiveNoneFound = -1,
    kArchiveOk = 0,
    kArchiveMissing = 1,
    kArchiveCannotOpen = 2,
    kArchiveNoHeader = 3,
    kArchiveBadMagic = 4,
    kArchiveNoMemory = 5,
    kArchiveNoDirectory = 6,  // short, or its size runs past the file
    kArchiveCannotUnpack = 7,
    kArchiveOwnershipLength = 8,
    kArchiveOwnershipDiffers = 9,
    kArchiveTooFewNames = 10,
    kArchiveNoRecord = 11,
};

// Checks `path` and appends its entries; a failure leaves what was read before it.
int OpenArchive(const std::string& path, const std::string& ownership);

// Clears the tables and opens every "*.adf" of the base directory in search order: 0, -1 when
// there is none, or the first failing archive's result.
int MountArchives(const std::string& ownership);

// MountArchives with the ownership text rebuilt from its stored form (count, inverted bytes).
int MountGameArchives(std::uint16_t count, const std::uint8_t* inverted);

// The game's own archives.
inline int MountGameArchives() {
    return MountGameArchives(data_keys::kArchiveOwnership.count,
                             data_keys::kArchiveOwnership.bytes.data());
}

// A text from its stored form: `count` bytes, each bitwise inverted.
std::string RebuildInvertedText(std::uint16_t count, const std::uint8_t* inverted);

// The game's ownership text, as the packer writes it.
inline std::string GameOwnershipText() {
    return RebuildInvertedText(data_keys::kArchiveOwnership.count,
                               data_keys::kArchiveOwnership.bytes.data());
}

void ClearArchives();
