// velmora-replay's --shot option: presented frames written as PNG, refused values, and a
// requested frame that never presents.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/d3dx8.h"
#include "shell_command.h"

namespace {

namespace fs = std::filesystem;

class ReplayShotTest : public ::testing::Test {
  protected:
    void SetUp() override {
        char pattern[] = "/tmp/velmora_replay_shot_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        std::ofstream(root_ + "/note.txt") << "any entry makes an archive to mount";
    }
    void TearDown() override { fs::remove_all(root_); }

    int Run(const std::string& command, std::string* output) const {
        return tool_tests::RunShell("cd '" + root_ + "' && " + command + " 2>&1", output);
    }
    int Replay(const std::string& arguments, std::string* output) const {
        return Run("'" VELMORA_BIN_DIR "/velmora-replay' --game . " + arguments, output);
    }

    std::string root_;
};

TEST_F(ReplayShotTest, WritesEachRequestedFrame) {
    std::string out;
    ASSERT_EQ(Run("'" VELMORA_BIN_DIR "/adfpack' pack data.adf note.txt", &out), 0) << out;
    ASSERT_EQ(Replay("--frames 12 --shot 3:a.png --shot 12:b.png", &out), 0) << out;
    for (const char* name : {"a.png", "b.png"}) {
        std::ifstream file(root_ + "/" + name, std::ios::binary);
        ASSERT_TRUE(file) << name;
        std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(
            D3DXGetImageInfoFromFileInMemory(bytes.data(), static_cast<UINT>(bytes.size()), &info),
            D3D_OK)
            << name;
        EXPECT_EQ(info.Width, 640u);
        EXPECT_EQ(info.Height, 480u);
        EXPECT_EQ(info.ImageFileFormat, D3DXIFF_PNG);
    }
    // A frame after the last one never presents: the run fails and says so.
    EXPECT_EQ(Replay("--frames 5 --shot 9:late.png", &out), 1);
    EXPECT_NE(out.find("frame 9"), std::string::npos) << out;
}

TEST_F(ReplayShotTest, RefusesMalformedValues) {
    std::string out;
    for (const char* bad : {"3", "0:a.png", "x:a.png", ":a.png", "3:", "-1:a.png"}) {
        EXPECT_EQ(Replay(std::string("--frames 2 --shot '") + bad + "'", &out), 2) << bad;
        EXPECT_NE(out.find("--shot"), std::string::npos) << bad;
        EXPECT_EQ(out.find("frames:"), std::string::npos) << bad;
    }
    ASSERT_EQ(Replay("--help", &out), 0);
    EXPECT_NE(out.find("--shot FRAME:FILE.png"), std::string::npos) << out;
}

TEST_F(ReplayShotTest, DeviceHooksReachTheRun) {
    std::string out;
    ASSERT_EQ(Run("'" VELMORA_BIN_DIR "/adfpack' pack data.adf note.txt", &out), 0) << out;
    // A 24-bit desktop: start-up ends with the device's text and code 0, no frame presents.
    Replay("--frames 5 --device desktop24 --shot 2:none.png", &out);
    EXPECT_NE(out.find("fatal error: このソフトは24bitModeでは動作しません。\n"
                       "設定を変更して、再度実行してください"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("error code: 0"), std::string::npos) << out;
    // No device at all gives the creation text.
    Replay("--frames 5 --device no-device", &out);
    EXPECT_NE(out.find("fatal error: デバイスの生成に失敗しました"), std::string::npos) << out;
    // A device lost at frame 4 skips frames 4 and 5 and is reset by frame 6.
    EXPECT_EQ(Replay("--frames 8 --device lost-at=4 --shot 3:a.png --shot 6:b.png", &out), 0)
        << out;
    EXPECT_EQ(Replay("--frames 8 --device lost-at=4 --shot 5:c.png", &out), 1) << out;
    EXPECT_EQ(Replay("--frames 2 --device bogus", &out), 2);
    EXPECT_NE(out.find("unknown hook bogus"), std::string::npos) << out;
}

}  // namespace
