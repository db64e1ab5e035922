// Story scripts assembled into a private game folder, and the chunk records of save chunks as
// bytes, for the story stack and save tests.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "archive/data_keys.h"
#include "platform/host_seam_files.h"
#include "save/data_chunk.h"
#include "save/save_chunk.h"
#include "script/novel_file_mgr_info.h"
#include "script/vcp_globals.h"
#include "vcp_assembler.h"

namespace story_test {

using Bytes = std::vector<std::uint8_t>;

inline void PutU32(Bytes* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutBytes(Bytes* b, const void* p, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    b->insert(b->end(), bytes, bytes + n);
}

inline std::uint32_t GetU32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline void SetU32(Bytes* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The whole record an object writes: header, then data.
inline Bytes RecordOf(SaveChunk& chunk) {
    Bytes b(chunk.TotalSize());
    const std::uint8_t* end = chunk.WriteRecord(b.data());
    EXPECT_EQ(static_cast<std::size_t>(end - b.data()), b.size());
    return b;
}

// The data of a record, behind its header.
inline Bytes DataOf(SaveChunk& chunk) {
    const Bytes record = RecordOf(chunk);
    const std::size_t at = SaveChunk::kRecordHeaderSize + GetU32(record, 0);
    return Bytes(record.begin() + static_cast<std::ptrdiff_t>(at), record.end());
}

// A loose block of the name holding the data, as a parsed image hands it over.
inline std::unique_ptr<DataChunk> BlockOf(const std::string& name, const Bytes& data) {
    Bytes record;
    PutU32(&record, static_cast<std::uint32_t>(name.size()));
    PutU32(&record, static_cast<std::uint32_t>(data.size()));
    PutBytes(&record, name.data(), name.size());
    PutBytes(&record, data.data(), data.size());
    auto block = std::make_unique<DataChunk>();
    block->ReadRecord(record.data());
    return block;
}

// A private game folder for code files, as the engine finds them on disk.
class GameFolder {
  public:
    GameFolder() {
        char pattern[] = "/tmp/velmora_story_XXXXXX";
        root_ = mkdtemp(pattern);
        platform::SetHostExecutableFolder(root_);
        ClearArchives();
        SetVCPStringKey(data_keys::kScriptStringKey);
    }
    ~GameFolder() {
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
    }
    GameFolder(const GameFolder&) = delete;
    GameFolder& operator=(const GameFolder&) = delete;

    // Assembles the source into the named code file; returns its labels.
    std::map<std::string, std::int64_t> PutScript(const std::string& name,
                                                  const std::string& source) const {
        const vcpasm::AssembleResult r = vcpasm::AssembleText(source, name);
        EXPECT_TRUE(r.ok) << (r.errors.empty() ? "" : r.errors[0]);
        Put(name, r.image);
        return r.symbols;
    }
    void Put(const std::string& name, const Bytes& bytes) const {
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void Remove(const std::string& name) const { std::filesystem::remove(root_ + "/" + name); }
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
};

// The message window's host loop over a story stack: fetch until 0, offering each opcode to
// the stack first. Returns the opcodes that were left to the story command set.
inline std::vector<std::int32_t> RunStory(NovelFileMgrInfo& stack) {
    std::vector<std::int32_t> declined;
    if (ScriptFrame* top = stack.Top()) top->ClearRunState();
    for (std::int32_t op = stack.FetchCode(); op != 0; op = stack.FetchCode()) {
        if (stack.ExecuteOp(op) == 0) declined.push_back(op);
    }
    return declined;
}

}  // namespace story_test
