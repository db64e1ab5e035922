// One loaded data file or one open stream. Load reads by name from the archives (the first
// entry with exactly that name) and falls back to the base directory on disk, where letter case
// is ignored; OpenFile opens a disk file of the base directory as a stream. Data is exactly the
// file's bytes and belongs to the object.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

class FileData {
  public:
    FileData() = default;
    FileData(const FileData&) = delete;
    FileData& operator=(const FileData&) = delete;
    FileData(FileData&& other) noexcept;
    FileData& operator=(FileData&& other) noexcept;
    virtual ~FileData();

    // The file's bytes, valid until the next Load, FreeData or Close; null when the name is in
    // no archive and not on disk, or its entry cannot be read (no disk fallback then).
    std::uint8_t* Load(const std::string& name);

    // Index into ArchiveEntries of the first entry named exactly `name`, or -1.
    static int FindEntry(const std::string& name);

    // Size recorded by the last load that found data (a disk file that opened but could not be
    // read still records its size).
    std::uint32_t GetSize() const { return size_; }
    std::uint8_t* GetData() const { return data_.get(); }

    void FreeData() { data_.reset(); }

    // fopen of the base directory's file; 0 on success, 1 on failure.
    int OpenFile(const std::string& name, const char* mode);
    std::FILE* GetFile() const { return stream_flag_ ? stream_ : nullptr; }
    // Hands the open stream to another owner: this object forgets it without closing it.
    std::FILE* DetachFile();

    // Closes the stream and frees the data.
    void Close();

  private:
    bool stream_flag_ = false;
    std::unique_ptr<std::uint8_t[]> data_;
    std::uint32_t size_ = 0;
    std::FILE* stream_ = nullptr;
};
