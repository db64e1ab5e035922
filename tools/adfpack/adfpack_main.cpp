// adfpack pack OUT.adf [--pack-dir] [--pack-entries] NAME=FILE|FILE...
// adfpack list ARCHIVE
// adfpack extract ARCHIVE NAME OUTFILE
// Names on the command line are UTF-8 and stored as CP932, as the engine looks them up.
// Listing and extracting go through the engine's own archive reader.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "adfpack/archive_writer.h"
#include "archive/archive_manager.h"
#include "archive/file_data.h"
#include "platform/text_encoding.h"
#include "tool_usage/tool_usage.h"

namespace {

namespace fs = std::filesystem;

constexpr char kTool[] = "adfpack";

const char kUsage[] =
    "usage: adfpack pack OUT.adf [--pack-dir] [--pack-entries] NAME=FILE|FILE...\n"
    "       adfpack list ARCHIVE\n"
    "       adfpack extract ARCHIVE NAME OUTFILE\n"
    "\n"
    "  pack     writes an archive of the files, each under NAME (or its file name); names are\n"
    "           UTF-8 and stored as Shift-JIS, and each may be given once\n"
    "  --pack-dir      LZSS-packs the directory\n"
    "  --pack-entries  LZSS-packs every entry that gets smaller so\n"
    "  list     prints each entry: name, size, stored size, packed or stored\n"
    "  extract  writes one entry's bytes to OUTFILE\n";

int Refuse(const std::string& what) {
    return tool_usage::Refuse(kTool, what);
}

// False when the file cannot be opened. An empty file gives true and an empty vector, so it can
// still be packed as an entry of size 0.
bool ReadFileBytes(const std::string& path, std::vector<std::uint8_t>* bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    bytes->assign(std::istreambuf_iterator<char>(in), {});
    return !in.bad();
}

// The open is not tested on its own: a stream that failed to open ignores the write and stays
// failed through the flush, so the last line reports a failure of any of the three. With size 0 it
// still creates the file, or empties an old one, which Extract relies on for empty entries.
bool WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out.flush());
}

// The engine's form of a host path: Z:\... in CP932.
bool EnginePath(const std::string& host, std::string* engine) {
    // A relative path is resolved against the current directory: from /home/me, "a.adf" becomes
    // Z:\home\me\a.adf. *engine is touched only after both the lookup and the conversion have
    // succeeded.
    std::error_code ec;
    const std::string absolute = fs::absolute(host, ec).string();
    std::string cp932;
    if (ec || !platform::Utf8ToCp932(absolute, &cp932)) return false;
    *engine = "Z:";
    // Going byte by byte is fine for two-byte characters, because '/' (0x2F) lies below the range
    // of CP932 second bytes.
    for (char c : cp932) *engine += c == '/' ? '\\' : c;
    return true;
}

// Every argument is checked and every input read before the output is opened, so a bad name or an
// unreadable file leaves an existing OUT.adf as it was. The options may stand anywhere after
// OUT.adf and hold for the whole archive, not just for the files after them.
int Pack(int argc, char** argv) {
    if (argc < 3) return Refuse("pack needs the archive to write");
    const std::string out_path = argv[2];
    adfpack::PackOptions options;
    std::vector<adfpack::PackInput> inputs;
    std::set<std::string> names;
    for (int i = 3; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--pack-dir") {
            options.pack_directory = true;
            continue;
        }
        if (arg == "--pack-entries") {
            options.pack_entries = true;
            continue;
        }
        // The first '=' splits the argument, so "a=b=c" stores the file "b=c" under the name "a",
        // and a path that itself holds '=' needs an explicit NAME. Without '=' only the last path
        // component is kept: "art/bg.tga" is stored as "bg.tga".
        const std::size_t equals = arg.find('=');
        const std::string file = equals == std::string::npos ? arg : arg.substr(equals + 1);
        const std::string name =
            equals == std::string::npos ? fs::path(arg).filename().string() : arg.substr(0, equals);
        adfpack::PackInput input;
        if (!platform::Utf8ToCp932(name, &input.name)) {
            std::fprintf(stderr, "adfpack: %s: the name has no CP932 form\n", name.c_str());
            return 1;
        }
        // The engine would only ever read the first entry of a name.
        if (!names.insert(input.name).second) {
            std::fprintf(stderr, "adfpack: %s: the name is given twice\n", name.c_str());
            return 1;
        }
        if (!ReadFileBytes(file, &input.bytes)) {
            std::fprintf(stderr, "adfpack: %s: cannot read\n", file.c_str());
            return 1;
        }
        inputs.push_back(std::move(input));
    }
    std::vector<std::uint8_t> archive;
    std::string error;
    if (!adfpack::BuildArchive(inputs, options, &archive, &error)) {
        std::fprintf(stderr, "adfpack: %s\n", error.c_str());
        return 1;
    }
    if (!WriteFileBytes(out_path, archive.data(), archive.size())) {
        std::fprintf(stderr, "adfpack: %s: cannot write\n", out_path.c_str());
        return 1;
    }
    return 0;
}

// Mounts the one archive through the engine's reader.
bool Mount(const std::string& host_path) {
    std::string path;
    if (!EnginePath(host_path, &path)) {
        std::fprintf(stderr, "adfpack: %s: bad path\n", host_path.c_str());
        return false;
    }
    ClearArchives();
    // The ownership text passed here is also the default in PackOptions, which Pack leaves
    // unchanged, so the two sides agree on it.
    const int result = OpenArchive(path, GameOwnershipText());
    if (result != kArchiveOk) {
        std::fprintf(stderr, "adfpack: %s: not a readable archive (code %d)\n", host_path.c_str(),
                     result);
        return false;
    }
    return true;
}

int List(int argc, char** argv) {
    if (argc != 3) return Refuse("list wants exactly one archive");
    if (!Mount(argv[2])) return 1;
    for (const ArchiveEntry& entry : ArchiveEntries) {
        // An unpacked_size of 0 marks an entry stored as it is, whose real size is then
        // stored_size. An entry of 1000 bytes packed to 400 prints 1000, 400, packed; left alone
        // it prints 1000, 1000, stored.
        const bool packed = entry.unpacked_size != 0;
        std::printf("%s\t%u\t%u\t%s\n", platform::Cp932ToUtf8(entry.name).c_str(),
                    packed ? entry.unpacked_size : entry.stored_size, entry.stored_size,
                    packed ? "packed" : "stored");
    }
    return 0;
}

int Extract(int argc, char** argv) {
    if (argc != 5) return Refuse("extract wants an archive, an entry name and an output file");
    if (!Mount(argv[2])) return 1;
    std::string name;
    // A name without a CP932 form cannot be in the archive, so it gets the same answer as a
    // missing one. Passing this test also makes the index from the second FindEntry below valid.
    if (!platform::Utf8ToCp932(argv[3], &name) || FileData::FindEntry(name) < 0) {
        std::fprintf(stderr, "adfpack: %s: no such entry\n", argv[3]);
        return 1;
    }
    FileData file;
    const std::uint8_t* data = file.Load(name);
    // An empty entry cannot be loaded by the engine, but extracts as an empty file.
    const bool empty = ArchiveEntries[FileData::FindEntry(name)].stored_size == 0;
    if (data == nullptr && !empty) {
        std::fprintf(stderr, "adfpack: %s: the entry is damaged\n", argv[3]);
        return 1;
    }
    // For an empty entry data may be null, so the size is forced to 0 and GetSize is not asked.
    if (!WriteFileBytes(argv[4], data, empty ? 0 : file.GetSize())) {
        std::fprintf(stderr, "adfpack: %s: cannot write\n", argv[4]);
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Help is looked for before the argument count and the command, so it is answered whatever
    // else is on the line.
    if (tool_usage::AsksForHelp(argc, argv)) return tool_usage::PrintHelp(kUsage);
    if (argc < 2) return Refuse("no command given");
    const std::string command = argv[1];
    if (command == "pack") return Pack(argc, argv);
    if (command == "list") return List(argc, argv);
    if (command == "extract") return Extract(argc, argv);
    return Refuse("unknown command '" + command + "'");
}
