/*
 * Puts single FileData objects through reuse, closing, detaching and moving, to pin down who owns
 * the loaded buffer and the open stream at each step. Load looks in the mounted archives and then
 * on disk, while OpenFile goes to disk only.
 */
#include "archive/file_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "archive_fixture.h"

namespace {

class FileDataTest : public GameFolderTest {};

TEST_F(FileDataTest, LoadsReplaceEachOther) {
    Put("data.adf", Build({{"one.bin", ToBytes("first")}, {"two.bin", ToBytes("2")}}));
    ASSERT_EQ(MountGameArchives(), kArchiveOk);
    FileData file;
    EXPECT_EQ(file.GetSize(), 0u);
    ASSERT_NE(file.Load("one.bin"), nullptr);
    EXPECT_EQ(file.GetSize(), 5u);
    ASSERT_NE(file.Load("two.bin"), nullptr);
    EXPECT_EQ(file.GetSize(), 1u);
    // A miss leaves the size of the last load.
    EXPECT_EQ(file.Load("three.bin"), nullptr);
    EXPECT_EQ(file.GetSize(), 1u);
    file.Load("one.bin");
    // Only the buffer goes and the size stays at 5, so GetSize cannot tell whether data is held.
    file.FreeData();
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetSize(), 5u);
}

TEST_F(FileDataTest, StreamsComeFromDiskOnly) {
    Put("music.adf", Build({{"bgm01.ogg", ToBytes("archived")}}));
    Put("BGM01.OGG", ToBytes("on disk"));
    ASSERT_EQ(MountGameArchives(), kArchiveOk);
    FileData file;
    EXPECT_EQ(file.GetFile(), nullptr);
    ASSERT_EQ(file.OpenFile("bgm01.ogg", "rb"), 0);
    ASSERT_NE(file.GetFile(), nullptr);
    char buffer[16] = {};
    // Seven is the length of "on disk"; the archived text has eight. The zeroed buffer supplies
    // the NUL for the comparison below.
    EXPECT_EQ(std::fread(buffer, 1, sizeof buffer, file.GetFile()), 7u);
    EXPECT_EQ(std::string(buffer), "on disk");
    // A failed open returns 1 and also gives up the stream held before.
    EXPECT_EQ(file.OpenFile("missing.ogg", "rb"), 1);
    EXPECT_EQ(file.GetFile(), nullptr);
}

TEST_F(FileDataTest, CloseFreesTheDataOfAReusedObject) {
    Put("a.adf", Build({{"voice.wav", ToBytes("RIFF")}}));
    Put("bgm.ogg", ToBytes("OggS"));
    ASSERT_EQ(MountGameArchives(), kArchiveOk);
    FileData file;
    ASSERT_EQ(file.OpenFile("bgm.ogg", "rb"), 0);
    file.Close();
    ASSERT_NE(file.Load("voice.wav"), nullptr);
    // The object was closed once already, and this second Close must still free what was loaded
    // since.
    file.Close();
    EXPECT_EQ(file.GetData(), nullptr);
    EXPECT_EQ(file.GetFile(), nullptr);
}

TEST_F(FileDataTest, ADetachedStreamOutlivesItsFileData) {
    Put("bgm.ogg", ToBytes("OggS"));
    std::FILE* stream = nullptr;
    {
        FileData file;
        ASSERT_EQ(file.OpenFile("bgm.ogg", "rb"), 0);
        // Ownership passes to the caller, who has to fclose the stream.
        stream = file.DetachFile();
        EXPECT_EQ(file.GetFile(), nullptr);
        file.Close();  // must not touch the detached stream
    }
    ASSERT_NE(stream, nullptr);
    char buffer[4];
    EXPECT_EQ(std::fread(buffer, 1, 4, stream), 4u);
    std::fclose(stream);
}

TEST_F(FileDataTest, MovedObjectsKeepTheirData) {
    Put("x.bin", ToBytes("moved"));
    FileData a;
    ASSERT_NE(a.Load("x.bin"), nullptr);
    FileData b = std::move(a);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(b.GetData()), b.GetSize()), "moved");
    // The source must let go of the buffer, or both destructors would free it.
    EXPECT_EQ(a.GetData(), nullptr);
}

}  // namespace
