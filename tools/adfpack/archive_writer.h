// Builds ".adf" archives in memory: the packer's core, also used by tests to make fixtures.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "archive/archive_manager.h"

namespace adfpack {

struct PackInput {
    std::string name;  // CP932 bytes, stored as they are
    std::vector<std::uint8_t> bytes;
};

struct PackOptions {
    bool pack_directory = false;
    bool pack_entries = false;  // entries that do not shrink are stored unpacked anyway
    std::string ownership = GameOwnershipText();
};

// False, with *error saying why, when the archive would not fit the format's 32-bit offsets or
// a name holds a NUL or is empty.
bool BuildArchive(const std::vector<PackInput>& inputs, const PackOptions& options,
                  std::vector<std::uint8_t>* archive, std::string* error);

}  // namespace adfpack
