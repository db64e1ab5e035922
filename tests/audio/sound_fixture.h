// A ready sound device driven by hand on the virtual clock, and a scratch folder as the base
// directory for the sound files a test writes.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/paths.h"
#include "audio/direct_sound.h"
#include "platform/dsound8_hooks.h"
#include "platform/host_seam.h"
#include "support/sound_capture.h"

// Gives each test its own folder under /tmp and an initialised sound device. SetUp sets the
// virtual clock and the manual drive before it initialises the device, and TearDown shuts the
// device down before it switches either back. BaseDirectory points at the folder in between, so a
// test writes a file with WriteFile and then loads it by its bare name.
class SoundFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        platform::host::UseVirtualClock();
        platform::ClearSoundFailures();
        platform::SetSoundDrive(platform::SoundDrive::kManual);
        // mkdtemp overwrites the X characters in place, so this must be a writable array.
        char folder[] = "/tmp/velmora_sound_XXXXXX";
        ASSERT_NE(mkdtemp(folder), nullptr);
        folder_ = folder;
        saved_base_ = BaseDirectory;
        BaseDirectory = folder_ + "/";
        ASSERT_EQ(InitDirectSound(nullptr), 1);
    }

    void TearDown() override {
        ShutdownDirectSound();
        platform::ClearSoundFailures();
        platform::SetSoundDrive(platform::SoundDrive::kAuto);
        BaseDirectory = saved_base_;
        std::filesystem::remove_all(folder_);
        platform::host::UseRealClock();
    }

    void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) {
        std::ofstream(folder_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }

    std::string folder_;
    std::string saved_base_;
};
