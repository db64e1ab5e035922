// A private folder that the engine takes as its executable folder, for the files the 3D layer
// reads by name (animations, shaders); no archives are mounted.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "platform/host_seam_files.h"

namespace scene3d_test {

class TestFolder {
  public:
    TestFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "velmora_scene3d_XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        ClearArchives();
        platform::SetHostExecutableFolder(root_);
    }
    ~TestFolder() {
        platform::SetHostExecutableFolder("");
        std::filesystem::remove_all(root_);
    }
    TestFolder(const TestFolder&) = delete;
    TestFolder& operator=(const TestFolder&) = delete;

    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void Remove(const std::string& name) const { std::filesystem::remove(root_ + "/" + name); }

  private:
    std::string root_;
};

}  // namespace scene3d_test
