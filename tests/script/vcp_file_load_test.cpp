// Loading a code file by name through the engine's file access (here: from the game folder on
// disk, with no archive mounted).
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "archive/archive_manager.h"
#include "platform/host_seam_files.h"
#include "vcp_test_support.h"

namespace {

class VcpFileLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters in place, so the pattern has to be a writable array.
        char pattern[] = "/tmp/velmora_script_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root_ = pattern;
        // Points the engine's file access at the private folder. With the archives cleared as
        // well, a name can be found there alone.
        platform::SetHostExecutableFolder(root_);
        ClearArchives();
    }
    void TearDown() override {
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
    }
    void PutScript(const std::string& name, const std::string& source) {
        const auto r = vcpasm::AssembleText(source, name);
        ASSERT_TRUE(r.ok);
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(r.image.data()),
                   static_cast<std::streamsize>(r.image.size()));
    }

    std::string root_;
};

TEST_F(VcpFileLoad, LoadsByNameAndAFailedLoadEmptiesTheMachine) {
    SetVCPStringKey(data_keys::kScriptStringKey);
    PutScript("BaseSys.bin", "MOV R0, \"menu\"\nyield 4\n");
    // 17 bytes in all: 16 characters and one more byte, too few for a header.
    std::ofstream(root_ + "/broken.bin", std::ios::binary) << "ZQ_VCP_CODE_FILE\x10";
    VCPMachine m;
    ASSERT_EQ(m.Load("BaseSys.bin"), 1);
    std::int32_t result = 0;
    m.RunMain(&result);
    EXPECT_EQ(result, 4);
    EXPECT_EQ(m.GetString(m.GetMainRegister(0)), "menu");

    EXPECT_EQ(m.Load("missing.bin"), 0);
    EXPECT_FALSE(m.HasCode());
    m.SetMainPC(0);
    // A marker: running an empty machine returns 0 and must leave the result as it was.
    result = -1;
    EXPECT_EQ(m.RunMain(&result), 0);
    EXPECT_EQ(result, -1);

    // Loads a good file first, so that the broken one has code to remove.
    ASSERT_EQ(m.Load("BaseSys.bin"), 1);
    EXPECT_EQ(m.Load("broken.bin"), 0);  // a short header
    EXPECT_FALSE(m.HasCode());
}

}  // namespace
