// The LZSS packing of archive entries, archive directories and chunk-store images: a 4096-byte
// ring that starts zero-filled with the first write at 4078, matches of 3 to 18 bytes found with
// a binary tree, groups of one flag byte (bit set = literal) and up to eight items.
// Buffers the codec allocates come from new[] and are freed by the caller with delete[].
#pragma once

#include <cstdint>

class Codec {
  public:
    virtual int Decode(const std::uint8_t* source, std::uint32_t source_size,
                       std::uint8_t** destination, std::uint32_t unpacked_size, bool allocate) = 0;
    virtual int Encode(const std::uint8_t* source, std::uint8_t** destination,
                       std::uint32_t source_size, std::uint32_t* packed_size, bool allocate) = 0;
    virtual ~Codec() = default;
};

// About 30 KB of working state: build one on the stack for a call. The codec allocates nothing
// but the output.
class LzssCodec : public Codec {
  public:
    static constexpr int kRingSize = 4096;
    static constexpr int kLongestMatch = 18;
    static constexpr int kThreshold = 2;
    static constexpr int kFirstWrite = kRingSize - kLongestMatch;

    // Unpacks exactly `unpacked_size` bytes, reading no more than `source_size`. With
    // `allocate` a buffer of that size is made and stored in *destination; otherwise
    // *destination must already hold that many bytes. 0 on success; 1 when the size is 0 (nothing
    // touched), when the stream ends early or when allocation fails (an allocated buffer is
    // freed and *destination set to null).
    int Decode(const std::uint8_t* source, std::uint32_t source_size, std::uint8_t** destination,
               std::uint32_t unpacked_size, bool allocate) override;

    // Packs `source_size` bytes. 0 with *packed_size set and, with `allocate`, a buffer of
    // source_size - 8 bytes in *destination holding the stream. 1 when packing is not worth it
    // (16 bytes or fewer, or no shrinking below source_size - 8) or allocation fails; then
    // *destination is null. Without `allocate` only the packed size is worked out.
    int Encode(const std::uint8_t* source, std::uint8_t** destination, std::uint32_t source_size,
               std::uint32_t* packed_size, bool allocate) override;

  private:
    static constexpr std::uint32_t kNil = kRingSize;

    void InsertNode(int r);
    void DeleteNode(int p);

    // Node links fit 16 bits (NIL is 4096, the roots 4097..4352); the tree then stays in the
    // first-level cache with the ring. Separate arrays: a node's two links read as one word
    // right after being stored one by one would stall the store buffer.
    std::uint8_t ring_[kRingSize + kLongestMatch - 1];
    std::uint16_t parent_[kRingSize + 1];
    std::uint16_t left_[kRingSize + 1];
    std::uint16_t right_[kRingSize + 1 + 256];  // entries 4097..4352 are the roots
    int match_position_;
    int match_length_;
};
