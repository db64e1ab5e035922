// The LZSS packing of archive entries, archive directories and chunk-store images: a 4096-byte
// ring that starts zero-filled with the first write at 4078, matches of 3 to 18 bytes found with
// a binary tree, groups of one flag byte (bit set = literal) and up to eight items.
// Buffers the codec allocates come from new[] and are freed by the caller with delete[].
#pragma once

#include <cstddef>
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

    static constexpr std::size_t kRight = 0, kLeft = 1;
    static constexpr std::size_t kNodes = kRingSize + 1 + 256;  // 4097..4352: the roots

    // A node's two links side by side, so the side a walk takes is an index.
    static constexpr std::size_t Link(std::size_t node, std::size_t side) {
        return 2 * node + side;
    }

    // The longest earlier string equal to the start of the inserted one: the first found of
    // that length.
    struct Match {
        int length;
        int position;
    };

    // Inserts the string at ring position `at` and finds its match. Strings of zeros and the
    // others walk the tree each their own way.
    Match InsertNode(std::size_t at);
    Match InsertZeros(std::size_t at, std::size_t root);
    Match InsertString(std::size_t at, std::size_t root, std::uint64_t key_low,
                       std::uint64_t key_high, std::uint8_t key_last);
    // q takes the place of p, which hangs on side up_side of up.
    void ReplaceNode(std::size_t p, std::size_t up, std::size_t up_side, std::uint16_t q);
    void DeleteNode(std::size_t p);
    void UnlinkNode(std::size_t p);

    // One pass over the source: 0 with *packed_size set (and the stream in `out` unless null),
    // 1 when it does not shrink enough. The sizing pass works out lengths only, with hash
    // chains in place of the tree, and returns 2 when it stops early without an answer: at a
    // long chain, or, unless `size_wanted`, as soon as the stream is sure to shrink.
    template <bool kSizing>
    int Pack(const std::uint8_t* source, std::uint32_t source_size, std::uint8_t* out,
             std::uint32_t* packed_size, bool size_wanted);

    // The sizing pass's chains live in the tree's arrays, unused meanwhile.
    static constexpr std::size_t kHashes = 8192;
    static_assert(2 * kNodes >= kHashes, "the chain heads fit the tree's links");
    std::uint16_t* chain_head() { return links_; }
    std::uint16_t* chain_next() { return parent_; }
    void ClearChains();
    // Enters the string at `at` and gives its longest match length, or -1 for a long chain.
    int AddToChains(std::size_t at);

    // Node links fit 16 bits (NIL is 4096); the tree then stays in the first-level cache with
    // the ring.
    std::uint8_t ring_[kRingSize + kLongestMatch - 1];
    std::uint16_t parent_[kRingSize + 1];
    std::uint16_t links_[2 * kNodes];
};
