// A private game folder for archive tests: the executable's folder the engine sees is moved
// there, and archives are built with the packer's own code.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "adfpack/archive_writer.h"
#include "archive/archive_format.h"
#include "archive/archive_manager.h"
#include "platform/host_seam_files.h"

using Bytes = std::vector<std::uint8_t>;

// Copies the characters as they are, without a terminating NUL, so a packed entry is exactly as
// long as its text.
inline Bytes ToBytes(const std::string& text) {
    return Bytes(text.begin(), text.end());
}

class GameFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp overwrites the X's in place, so the pattern has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/velmora_archive_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        platform::SetHostExecutableFolder(root_);
        ClearArchives();
    }
    void TearDown() override {
        ClearArchives();
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
    }

    static Bytes Build(const std::vector<adfpack::PackInput>& inputs,
                       const adfpack::PackOptions& options = {}) {
        Bytes archive;
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion cannot be used in a function that
        // returns a value.
        EXPECT_TRUE(adfpack::BuildArchive(inputs, options, &archive, &error)) << error;
        return archive;
    }
    void Put(const std::string& name, const Bytes& bytes) const {
        // The temporary stream closes at the end of this statement, so the file is complete before
        // a test opens it. An existing file of that name is replaced.
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    // The engine's path of a file in the folder.
    std::string EnginePath(const std::string& name) const {
        // With root_ "/tmp/x", the name "a.adf" becomes "Z:\tmp\x\a.adf".
        std::string out = "Z:";
        for (char c : root_ + "/" + name) out += c == '/' ? '\\' : c;
        return out;
    }

    static std::uint32_t Field(const Bytes& archive, std::size_t at) {
        return archive_format::ReadU32(archive.data() + at);
    }
    static void SetField(Bytes* archive, std::size_t at, std::uint32_t value) {
        archive_format::WriteU32(archive->data() + at, value);
    }
    // Offset of record i.
    static std::size_t Record(const Bytes& archive, std::size_t i) {
        // The records follow the directory, whose stored size is the field at 16. A test that
        // changes that field also moves the result.
        return archive_format::kHeaderSize + Field(archive, 16) + archive_format::kRecordSize * i;
    }

    std::string root_;
};
