// Archives: the header, the (packed) directory, the records, then every entry loaded.
#include <cstdint>

#include "archive/archive_manager.h"
#include "archive/file_data.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::UseScratchAsBaseDirectory();
    const std::string path = fuzz::WriteScratchFile("fuzz.adf", data, size);
    ClearArchives();
    if (OpenArchive(path, GameOwnershipText()) == 0) {
        FileData file;
        for (const ArchiveEntry& entry : ArchiveEntries) file.Load(entry.name);
    }
    ClearArchives();
    return 0;
}
