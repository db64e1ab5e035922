// LZSS decode and encode. The stream format and the encoder's tree walk follow the classic
// coder exactly, so streams written by older builds and by the tools stay byte-compatible.
#include "archive/lzss_codec.h"

#include <bit>
#include <cstring>
#include <new>

int LzssCodec::Decode(const std::uint8_t* source, std::uint32_t source_size,
                      std::uint8_t** destination, std::uint32_t unpacked_size, bool allocate) {
    if (unpacked_size == 0) return 1;
    if (destination == nullptr || (source == nullptr && source_size > 0)) return 1;
    if (allocate) {
        *destination = new (std::nothrow) std::uint8_t[unpacked_size];
        if (*destination == nullptr) return 1;
    }
    std::uint8_t* out = *destination;
    if (out == nullptr) return 1;

    // No ring: output byte k went to ring position (4078 + k) mod 4096, so a match at ring
    // position p starts d = ((r - p - 1) mod 4096) + 1 bytes back in the output, r being the
    // write position. A start before the first byte reads the ring's initial zeros.
    std::uint32_t in = 0;
    std::uint32_t produced = 0;
    while (in < source_size) {
        unsigned flags = source[in++];
        // A group of eight literals with room on both sides: one copy.
        if (flags == 0xFF && source_size - in >= 8 && unpacked_size - produced >= 8) {
            std::memcpy(out + produced, source + in, 8);
            in += 8;
            produced += 8;
            if (produced == unpacked_size) return 0;
            continue;
        }
        for (int item = 0; item < 8; ++item, flags >>= 1) {
            if (flags & 1) {
                if (in >= source_size) break;
                out[produced++] = source[in++];
                if (produced == unpacked_size) return 0;
                continue;
            }
            if (source_size - in < 2) {
                in = source_size;
                break;
            }
            const unsigned b0 = source[in++];
            const unsigned b1 = source[in++];
            const unsigned position = b0 | ((b1 & 0xF0u) << 4);
            const std::uint32_t length = (b1 & 0x0Fu) + kThreshold + 1;
            const unsigned r = (kFirstWrite + produced) & (kRingSize - 1);
            const std::uint32_t back = ((r - position - 1) & (kRingSize - 1)) + 1;
            const std::uint32_t room = unpacked_size - produced;
            const std::uint32_t n = length < room ? length : room;
            std::uint8_t* to = out + produced;
            if (back <= produced && back >= 8 && room >= 24) {
                // Each eight-byte step reads only bytes already final.
                const std::uint8_t* from = to - back;
                std::memcpy(to, from, 8);
                std::memcpy(to + 8, from + 8, 8);
                std::memcpy(to + 16, from + 16, 8);
            } else if (back == 1 && produced > 0) {
                std::memset(to, to[-1], n);
            } else {
                for (std::uint32_t k = 0; k < n; ++k) {
                    const std::int64_t at = std::int64_t{produced} + k - back;
                    to[k] = at < 0 ? 0 : out[at];
                }
            }
            produced += n;
            if (produced == unpacked_size) return 0;
        }
    }
    // The packed bytes ran out first.
    if (allocate) {
        delete[] * destination;
        *destination = nullptr;
    }
    return 1;
}

namespace {

static_assert(std::endian::native == std::endian::little, "the word compare reads bytes in order");

std::uint64_t Load8(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Bytes 1 to 17 of the string being inserted, loaded once for its whole walk down the tree.
struct Key {
    explicit Key(const std::uint8_t* a) : low(Load8(a + 1)), high(Load8(a + 9)), last(a[17]) {}
    std::uint64_t low, high;
    std::uint8_t last;
};

// The first differing byte of two little-endian words: its index (0 to 7) and the difference.
inline int FirstDifference(std::uint64_t a, std::uint64_t b, int* cmp) {
    const int shift = __builtin_ctzll(a ^ b) & ~7;  // the lowest address differs first
    *cmp = static_cast<int>((a >> shift) & 255) - static_cast<int>((b >> shift) & 255);
    return shift >> 3;
}

// Compares bytes 1 to 17 of the key with those of a ring string, eight at a time. Returns the
// number of equal leading bytes counting the first (1 to 18) and sets *cmp to the difference of
// the first unequal bytes (0 when all are equal), exactly as a byte-by-byte loop would.
inline int CompareFromSecondByte(const Key& key, const std::uint8_t* b, int* cmp) {
    const std::uint64_t low = Load8(b + 1);
    if (low != key.low) return 1 + FirstDifference(key.low, low, cmp);
    const std::uint64_t high = Load8(b + 9);
    if (high != key.high) return 9 + FirstDifference(key.high, high, cmp);
    *cmp = key.last - b[17];
    return *cmp != 0 ? 17 : 18;
}

}  // namespace

void LzssCodec::InsertNode(int r) {
    const Key key(&ring_[r]);
    int cmp = 1;
    std::uint32_t p = kRingSize + 1 + ring_[r];
    right_[r] = left_[r] = kNil;
    // The best match so far in registers; stored on every way out.
    int best_length = 0, best_position = 0;
    auto keep = [&] {
        match_length_ = best_length;
        match_position_ = best_position;
    };
    while (true) {
        // Two arms, not an index computed from cmp: the branch lets the processor run ahead
        // down the tree instead of waiting for each compare.
        if (cmp >= 0) {
            if (right_[p] == kNil) {
                right_[p] = static_cast<std::uint16_t>(r);
                parent_[r] = static_cast<std::uint16_t>(p);
                keep();
                return;
            }
            p = right_[p];
        } else {
            if (left_[p] == kNil) {
                left_[p] = static_cast<std::uint16_t>(r);
                parent_[r] = static_cast<std::uint16_t>(p);
                keep();
                return;
            }
            p = left_[p];
        }
        const int i = CompareFromSecondByte(key, &ring_[p], &cmp);
        if (i > best_length) {
            best_position = static_cast<int>(p);
            best_length = i;
            if (i >= kLongestMatch) break;
        }
    }
    keep();
    // An equal string: r takes p's place in the tree.
    const auto node = static_cast<std::uint16_t>(r);
    parent_[r] = parent_[p];
    left_[r] = left_[p];
    right_[r] = right_[p];
    parent_[left_[p]] = node;
    parent_[right_[p]] = node;
    if (right_[parent_[p]] == p) {
        right_[parent_[p]] = node;
    } else {
        left_[parent_[p]] = node;
    }
    parent_[p] = kNil;
}

void LzssCodec::DeleteNode(int p) {
    if (parent_[p] == kNil) return;
    std::uint16_t q;
    if (right_[p] == kNil) {
        q = left_[p];
    } else if (left_[p] == kNil) {
        q = right_[p];
    } else {
        q = left_[p];
        if (right_[q] != kNil) {
            do {
                q = right_[q];
            } while (right_[q] != kNil);
            right_[parent_[q]] = left_[q];
            parent_[left_[q]] = parent_[q];
            left_[q] = left_[p];
            parent_[left_[p]] = q;
        }
        right_[q] = right_[p];
        parent_[right_[p]] = q;
    }
    parent_[q] = parent_[p];
    if (right_[parent_[p]] == p) {
        right_[parent_[p]] = q;
    } else {
        left_[parent_[p]] = q;
    }
    parent_[p] = kNil;
}

int LzssCodec::Encode(const std::uint8_t* source, std::uint8_t** destination,
                      std::uint32_t source_size, std::uint32_t* packed_size, bool allocate) {
    if (allocate && destination != nullptr) *destination = nullptr;
    if (source_size <= 16 || source == nullptr) return 1;
    const std::uint32_t limit = source_size - 8;

    for (int i = kRingSize + 1; i <= kRingSize + 256; ++i) right_[i] = kNil;
    for (int i = 0; i < kRingSize; ++i) parent_[i] = kNil;
    std::memset(ring_, 0, sizeof ring_);

    std::uint8_t group[17];
    group[0] = 0;
    unsigned group_size = 1;
    unsigned mask = 1;
    int s = 0;
    int r = kFirstWrite;
    std::uint32_t in = 0;
    int len = 0;
    for (; len < kLongestMatch && in < source_size; ++len) ring_[r + len] = source[in++];
    for (int i = 1; i <= kLongestMatch; ++i) InsertNode(r - i);
    InsertNode(r);

    std::uint32_t packed = 0;
    std::uint8_t* out = nullptr;
    if (allocate) {
        if (destination == nullptr) return 1;
        out = new (std::nothrow) std::uint8_t[limit];
        if (out == nullptr) return 1;
    }
    auto fail = [&] {
        delete[] out;
        return 1;
    };

    while (len > 0) {
        if (match_length_ > len) match_length_ = len;
        if (match_length_ <= kThreshold) {
            match_length_ = 1;
            group[0] |= static_cast<std::uint8_t>(mask);
            group[group_size++] = ring_[r];
        } else {
            group[group_size++] = static_cast<std::uint8_t>(match_position_);
            group[group_size++] = static_cast<std::uint8_t>(((match_position_ >> 4) & 0xF0) |
                                                            (match_length_ - (kThreshold + 1)));
        }
        mask <<= 1;
        if (mask == 0x100) {
            packed += group_size;
            if (packed >= limit) return fail();
            if (out != nullptr) std::memcpy(out + packed - group_size, group, group_size);
            group[0] = 0;
            group_size = 1;
            mask = 1;
        }
        const int covered = match_length_;
        int i = 0;
        for (; i < covered && in < source_size; ++i) {
            const std::uint8_t c = source[in++];
            DeleteNode(s);
            ring_[s] = c;
            if (s < kLongestMatch - 1) ring_[s + kRingSize] = c;
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            InsertNode(r);
        }
        for (; i < covered; ++i) {
            DeleteNode(s);
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            if (--len > 0) InsertNode(r);
        }
    }
    if (group_size > 1) {
        packed += group_size;
        if (packed >= limit) return fail();
        if (out != nullptr) std::memcpy(out + packed - group_size, group, group_size);
    }
    if (packed_size != nullptr) *packed_size = packed;
    if (allocate) *destination = out;
    return 0;
}
