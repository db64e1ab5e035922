// Layout: header, directory, records, then the entries' data in record order.
#include "adfpack/archive_writer.h"

#include <cstring>
#include <memory>

#include "archive/archive_format.h"
#include "archive/lzss_codec.h"

namespace adfpack {
namespace {

// Packed bytes when LZSS shrinks them, else empty.
std::vector<std::uint8_t> Pack(const std::vector<std::uint8_t>& plain) {
    // The codec counts in 32 bits, and the cast below would cut a larger size short. Returning
    // empty makes the caller keep the plain bytes.
    if (plain.size() > 0xFFFFFFFFu) return {};
    auto codec = std::make_unique<LzssCodec>();
    std::uint8_t* packed = nullptr;
    std::uint32_t size = 0;
    if (codec->Encode(plain.data(), &packed, static_cast<std::uint32_t>(plain.size()), &size,
                      true) != 0) {
        return {};
    }
    // Takes over the buffer before the copy, so it is freed even if building the vector throws.
    std::unique_ptr<std::uint8_t[]> owner(packed);
    return std::vector<std::uint8_t>(packed, packed + size);
}

}  // namespace

// Sizes and names are settled before *archive is first written, so a false return leaves it
// unchanged.
bool BuildArchive(const std::vector<PackInput>& inputs, const PackOptions& options,
                  std::vector<std::uint8_t>* archive, std::string* error) {
    using namespace archive_format;
    std::vector<std::uint8_t> directory;
    auto add_string = [&](const std::string& text) {
        directory.insert(directory.end(), text.begin(), text.end());
        directory.push_back(0);
    };
    // The ownership text comes first, then the names in record order, each ended by a NUL, and one
    // more NUL closes the list: "O", "a" and "b" give O 0 a 0 b 0 0. An empty name would look like
    // that end, and a NUL inside a name would split it in two, hence the check below.
    add_string(options.ownership);
    for (const PackInput& input : inputs) {
        if (input.name.empty() || input.name.find('\0') != std::string::npos) {
            *error = "an entry name must be non-empty and hold no NUL";
            return false;
        }
        add_string(input.name);
    }
    directory.push_back(0);
    // Scrambling covers the NULs too and comes before packing, so a reader has to unpack first and
    // unscramble after.
    for (std::uint8_t& byte : directory) byte = Scramble(byte);

    // Stays 0 unless packing is asked for and shrinks the directory; 0 in the header means it is
    // stored unpacked.
    std::uint32_t directory_unpacked = 0;
    if (options.pack_directory) {
        std::vector<std::uint8_t> packed = Pack(directory);
        if (!packed.empty()) {
            directory_unpacked = static_cast<std::uint32_t>(directory.size());
            directory = std::move(packed);
        }
    }

    struct Stored {
        std::vector<std::uint8_t> packed;  // empty: stored as it is
    };
    std::vector<Stored> stored(inputs.size());
    // Summed in 64 bits so that a total past 4 GB is caught below instead of wrapping; the 32-bit
    // casts and offsets further down depend on that check.
    std::uint64_t end = kHeaderSize + directory.size() + kRecordSize * inputs.size();
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        if (options.pack_entries) stored[i].packed = Pack(inputs[i].bytes);
        end += stored[i].packed.empty() ? inputs[i].bytes.size() : stored[i].packed.size();
    }
    if (end > 0xFFFFFFFFu) {
        *error = "the archive would pass 4 GB";
        return false;
    }

    archive->assign(kHeaderSize, 0);
    std::memcpy(archive->data(), kMagic, kMagicSize);
    // The directory's size as stored, after any packing; its unpacked size and the entry count
    // follow.
    WriteU32(archive->data() + 16, static_cast<std::uint32_t>(directory.size()));
    WriteU32(archive->data() + 20, directory_unpacked);
    WriteU32(archive->data() + 24, static_cast<std::uint32_t>(inputs.size()));
    archive->insert(archive->end(), directory.begin(), directory.end());

    // Offsets count from the start of the file. The archive holds header and directory so far, so
    // adding the records gives the start of the data, D. Entries stored in 400 and 1000 bytes get
    // offsets D and D + 400.
    std::uint32_t offset =
        static_cast<std::uint32_t>(archive->size() + kRecordSize * inputs.size());
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const bool packed = !stored[i].packed.empty();
        const auto size =
            static_cast<std::uint32_t>(packed ? stored[i].packed.size() : inputs[i].bytes.size());
        std::uint8_t record[kRecordSize] = {};
        WriteU32(record, offset);
        WriteU32(record + 4, size);
        WriteU32(record + 8, packed ? static_cast<std::uint32_t>(inputs[i].bytes.size()) : 0);
        archive->insert(archive->end(), record, record + kRecordSize);
        offset += size;
    }
    // Must run in the same order and choose the same bytes as the record loop, or the offsets
    // would point into other entries.
    for (std::size_t i = 0; i < inputs.size(); ++i) {
        const std::vector<std::uint8_t>& bytes =
            stored[i].packed.empty() ? inputs[i].bytes : stored[i].packed;
        archive->insert(archive->end(), bytes.begin(), bytes.end());
    }
    return true;
}

}  // namespace adfpack
