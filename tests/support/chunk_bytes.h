// Save-chunk records as bytes: what an object writes, its data behind the record header, and a
// loose block holding given data, as a parsed image hands it to its object.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "save/data_chunk.h"
#include "save/save_chunk.h"

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

inline void PutU32(Bytes* b, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b->push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

inline void PutBytes(Bytes* b, const void* p, std::size_t n) {
    const auto* bytes = static_cast<const std::uint8_t*>(p);
    b->insert(b->end(), bytes, bytes + n);
}

inline std::uint32_t GetU32(const Bytes& b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16 |
           static_cast<std::uint32_t>(b[at + 3]) << 24;
}

inline void SetU32(Bytes* b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// The whole record an object writes: header, then data.
inline Bytes RecordOf(SaveChunk& chunk) {
    Bytes b(chunk.TotalSize());
    const std::uint8_t* end = chunk.WriteRecord(b.data());
    EXPECT_EQ(static_cast<std::size_t>(end - b.data()), b.size());
    return b;
}

// The data of a record, behind its header.
inline Bytes DataOf(SaveChunk& chunk) {
    const Bytes record = RecordOf(chunk);
    const std::size_t at = SaveChunk::kRecordHeaderSize + GetU32(record, 0);
    return Bytes(record.begin() + static_cast<std::ptrdiff_t>(at), record.end());
}

inline std::unique_ptr<DataChunk> BlockOf(const std::string& name, const Bytes& data) {
    Bytes record;
    PutU32(&record, static_cast<std::uint32_t>(name.size()));
    PutU32(&record, static_cast<std::uint32_t>(data.size()));
    PutBytes(&record, name.data(), name.size());
    PutBytes(&record, data.data(), data.size());
    auto block = std::make_unique<DataChunk>();
    block->ReadRecord(record.data());
    return block;
}

}  // namespace test_support
