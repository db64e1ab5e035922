// Raw-byte blocks of the chunk store.
#include "save/data_chunk.h"

#include <cstring>
#include <new>

// Holds a block's bytes and keeps buffer and size in step while they are allocated, grown, copied
// or read from a record. New buffers are made before old ones are dropped, so a failed AllocData,
// GrowData or ReadData leaves the block as it was.
DataChunk::~DataChunk() {
    FreeData();
}

std::uint8_t* DataChunk::AllocData(std::uint32_t n) {
    if (n == 0) return nullptr;
    std::unique_ptr<std::uint8_t[]> fresh(new (std::nothrow) std::uint8_t[n]());
    if (!fresh) return nullptr;
    FreeData();
    data_ = std::move(fresh);
    size_ = n;
    return data_.get();
}

std::uint8_t* DataChunk::GetData() {
    return data_.get();
}

std::uint32_t DataChunk::DataSize() const {
    return size_;
}

std::uint8_t* DataChunk::WriteRecord(std::uint8_t* position) {
    position = WriteHeader(position);
    if (size_ != 0) std::memcpy(position, data_.get(), size_);
    return position + size_;
}

const std::uint8_t* DataChunk::ReadRecord(const std::uint8_t* position) {
    position = ReadHeader(position);
    // Saved now because AllocData calls FreeData, which resets size_ after ReadHeader has set it.
    const std::uint32_t n = size_;
    if (n == 0) {
        FreeData();
        return position;
    }
    std::uint8_t* data = AllocData(n);
    if (data == nullptr) {
        // Resets the size from the header, which would otherwise describe bytes that are not
        // there.
        FreeData();
    } else {
        std::memcpy(data, position, n);
    }
    // Skips the data even when it could not be stored, so the caller still lands on the next
    // record.
    return position + n;
}

int DataChunk::ReadData(const DataChunk& chunk) {
    if (chunk.size_ == 0 || chunk.data_ == nullptr) {
        // An empty source is a success: it empties this block and still passes on its name.
        FreeData();
        name_ = chunk.name_;
        return 0;
    }
    std::unique_ptr<std::uint8_t[]> copy(new (std::nothrow) std::uint8_t[chunk.size_]);
    if (!copy) return 1;
    std::memcpy(copy.get(), chunk.data_.get(), chunk.size_);
    FreeData();
    data_ = std::move(copy);
    size_ = chunk.size_;
    name_ = chunk.name_;
    return 0;
}

void DataChunk::FreeData() {
    data_.reset();
    outgrown_.clear();
    size_ = 0;
}

std::uint8_t* DataChunk::GrowData(std::uint32_t n) {
    if (n <= size_ && data_ != nullptr) return data_.get();
    if (n == 0) return nullptr;
    std::unique_ptr<std::uint8_t[]> grown(new (std::nothrow) std::uint8_t[n]());
    if (!grown) return nullptr;
    if (data_ != nullptr) {
        std::memcpy(grown.get(), data_.get(), size_);
        // The old buffer is kept, not freed. Growing from 4 to 8 bytes copies 4, leaves 4 zero,
        // and old pointers see none of the later writes.
        outgrown_.push_back(std::move(data_));
    }
    data_ = std::move(grown);
    size_ = n;
    return data_.get();
}
