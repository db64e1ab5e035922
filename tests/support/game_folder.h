// A private game folder that the engine takes for the executable's folder: data files are found
// there on disk (no archive mounted), and saves are written there.
#pragma once

#include <stdlib.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/archive_manager.h"
#include "archive/data_keys.h"
#include "platform/host_seam_files.h"
#include "script/vcp_globals.h"

namespace test_support {

class GameFolder {
  public:
    GameFolder() {
        char pattern[] = "/tmp/velmora_game_XXXXXX";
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

    void Put(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        std::ofstream(root_ + "/" + name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
    }
    void Remove(const std::string& name) const { std::filesystem::remove(root_ + "/" + name); }
    const std::string& Root() const { return root_; }

  private:
    std::string root_;
};

}  // namespace test_support
