// DataChunk: a named block of raw bytes owned by a chunk store. Configuration integers and the
// flag arrays of cfg.cfg are such blocks, and a parsed image arrives as a list of them.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "save/save_chunk.h"

class DataChunk : public SaveChunk {
  public:
    DataChunk() = default;
    ~DataChunk() override;
    DataChunk(const DataChunk&) = delete;
    DataChunk& operator=(const DataChunk&) = delete;

    // A zero-filled buffer of n bytes in place of the old data; null, with nothing changed, for
    // n = 0 or when the buffer cannot be allocated.
    std::uint8_t* AllocData(std::uint32_t n) override;
    std::uint8_t* GetData() override;
    const std::uint8_t* GetData() const { return data_.get(); }
    std::uint32_t DataSize() const override;
    std::uint8_t* WriteRecord(std::uint8_t* position) override;
    const std::uint8_t* ReadRecord(const std::uint8_t* position) override;
    int ReadData(const DataChunk& chunk) override;
    virtual void FreeData();

    // Makes the block at least n bytes long, keeping its bytes and zero-filling the rest; null
    // when it cannot. Pointers into the old buffer stay readable until the block is freed,
    // since callers may keep a configuration integer's storage.
    std::uint8_t* GrowData(std::uint32_t n);

  private:
    std::unique_ptr<std::uint8_t[]> data_;
    std::vector<std::unique_ptr<std::uint8_t[]>> outgrown_;
};
