// SaveChunk: one named block of a chunk-store image. Loose data blocks and the objects that
// write their own records (the story stack, the scene state) share this base and its record
// header: u32 name length, u32 data size, the name bytes, then the data.
#pragma once

#include <cstdint>
#include <string>

class DataChunk;

class SaveChunk {
  public:
    // Bytes of a record header before the name.
    static constexpr std::uint32_t kRecordHeaderSize = 8;

    virtual ~SaveChunk() = default;

    virtual void SetName(const std::string& name);
    virtual const std::string& GetName() const;
    virtual int IsName(const std::string& name) const;
    virtual std::uint8_t* AllocData(std::uint32_t n) = 0;
    virtual std::uint8_t* GetData() = 0;
    virtual std::uint32_t DataSize() const = 0;
    // Writes the whole record (header, then data) and returns the position after it. The
    // caller provides TotalSize() bytes.
    virtual std::uint8_t* WriteRecord(std::uint8_t* position) = 0;
    // Reads a record whose bounds the caller has checked; the base reads nothing.
    virtual const std::uint8_t* ReadRecord(const std::uint8_t* position);
    // Takes this object's state from a block of its name. Returns 0 when taken; any other
    // value refuses the block, and the object must then be exactly as it was before.
    virtual int ReadData(const DataChunk& chunk) = 0;
    virtual void Apply();
    virtual std::uint32_t TotalSize() const;
    virtual std::uint8_t* WriteHeader(std::uint8_t* position);
    virtual const std::uint8_t* ReadHeader(const std::uint8_t* position);

  protected:
    std::string name_;
    std::uint32_t size_ = 0;  // data size of the last record header read
};
