// Record header of the chunk-store images, shared by every kind of block.
#include "save/save_chunk.h"

#include <cstring>

#include "save/byte_order.h"

// Keeps a block's name and turns it, together with the data size, into the header that precedes
// the data in an image, and back again. Derived classes supply the data and its size, and
// TotalSize adds these up so that a caller can reserve the room before writing.
void SaveChunk::SetName(const std::string& name) {
    name_ = name;
}

const std::string& SaveChunk::GetName() const {
    return name_;
}

int SaveChunk::IsName(const std::string& name) const {
    return name_ == name ? 1 : 0;
}

const std::uint8_t* SaveChunk::ReadRecord(const std::uint8_t* position) {
    return position;
}

void SaveChunk::Apply() {}

// A 5-byte name with 12 bytes of data takes 12 + 5 + 8 = 25 bytes.
std::uint32_t SaveChunk::TotalSize() const {
    return DataSize() + static_cast<std::uint32_t>(name_.size()) + kRecordHeaderSize;
}

std::uint8_t* SaveChunk::WriteHeader(std::uint8_t* position) {
    const auto nameLength = static_cast<std::uint32_t>(name_.size());
    position = byte_order::PutU32(position, nameLength);
    position = byte_order::PutU32(position, DataSize());
    std::memcpy(position, name_.data(), nameLength);
    return position + nameLength;
}

// The 8 header bytes and the name they announce must already be known to lie inside the image. The
// data size is only noted in size_; no storage is made for it here.
const std::uint8_t* SaveChunk::ReadHeader(const std::uint8_t* position) {
    const std::uint32_t nameLength = byte_order::GetU32(position);
    size_ = byte_order::GetU32(position + 4);
    position += kRecordHeaderSize;
    name_.assign(reinterpret_cast<const char*>(position), nameLength);
    return position + nameLength;
}
