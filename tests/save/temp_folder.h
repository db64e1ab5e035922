// A fresh folder per test, named both in POSIX form and as the engine names it (Z:\...).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace store_test {

class TempFolder {
  public:
    TempFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora_save_XXXXXX");
        posix_ = mkdtemp(pattern.data());
    }
    ~TempFolder() { std::filesystem::remove_all(posix_); }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::string& Posix() const { return posix_; }
    std::string PosixFile(const std::string& name) const { return posix_ + "/" + name; }
    // The engine's form of a file in this folder.
    std::string EngineFile(const std::string& name) const {
        std::string path = "Z:" + posix_ + "/" + name;
        for (char& c : path) {
            if (c == '/') c = '\\';
        }
        return path;
    }

  private:
    std::string posix_;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& posixPath) {
    std::ifstream in(posixPath, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& posixPath, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(posixPath, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

}  // namespace store_test
