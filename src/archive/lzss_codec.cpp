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

// Eight ring bytes as one number whose order is the bytes' order: the first byte is the most
// significant, so comparing two such numbers compares the strings.
std::uint64_t LoadOrdered(const std::uint8_t* p) {
    return __builtin_bswap64(Load8(p));
}

// Equal leading bytes of two ordered words that differ (0 to 7).
inline int EqualLeadingBytes(std::uint64_t a, std::uint64_t b) {
    return __builtin_clzll(a ^ b) >> 3;
}

// a when side is kLeft, else b; by masking, since a compiler would make a branch of ?: here.
template <class T>
inline T Select(std::size_t side, T a, T b) {
    return b ^ ((a ^ b) & (T{0} - static_cast<T>(side)));
}

}  // namespace

inline void LzssCodec::ReplaceNode(std::size_t p, std::size_t up, std::size_t up_side,
                                   std::uint16_t q) {
    parent_[q] = static_cast<std::uint16_t>(up);
    links_[Link(q, kLeft)] = links_[Link(p, kLeft)];
    links_[Link(q, kRight)] = links_[Link(p, kRight)];
    parent_[links_[Link(p, kLeft)]] = q;
    parent_[links_[Link(p, kRight)]] = q;
    links_[Link(up, up_side)] = q;
    parent_[p] = kNil;
}

inline LzssCodec::Match LzssCodec::InsertNode(std::size_t at) {
    // Bytes 1 to 17 of the key (byte 0 picks the root), loaded once for the whole walk.
    const std::uint64_t key_low = LoadOrdered(&ring_[at + 1]);
    const std::uint64_t key_high = LoadOrdered(&ring_[at + 9]);
    const std::uint8_t key_last = ring_[at + 17];
    links_[Link(at, kRight)] = links_[Link(at, kLeft)] = kNil;
    const std::size_t root = kRingSize + 1 + ring_[at];
    if ((key_low | key_high | key_last | ring_[at]) == 0) return InsertZeros(at, root);
    return InsertString(at, root, key_low, key_high, key_last);
}

LzssCodec::Match LzssCodec::InsertString(std::size_t at, std::size_t root, std::uint64_t key_low,
                                         std::uint64_t key_high, std::uint8_t key_last) {
    const auto node = static_cast<std::uint16_t>(at);
    // The first step is to the root's right.
    std::size_t p = links_[Link(root, kRight)];
    if (p == kNil) {
        links_[Link(root, kRight)] = node;
        parent_[at] = static_cast<std::uint16_t>(root);
        return {0, 0};
    }
    // The best match so far; a later match of the same length does not replace it.
    int best_length = 0;
    std::size_t best_position = 0;
    std::size_t up = root, up_side = kRight;  // where p hangs
    std::uint64_t word = LoadOrdered(&ring_[p + 1]);
    while (true) {
        // Both children of p and their first words are loaded before the compare says which
        // side to take, and the side is a select, not a branch: on text and random data it is
        // a coin toss a processor would guess wrong half the time. The loads of the next level
        // then overlap the compare of this one. (A NIL child reads ring bytes past 4096, which
        // are inside the ring's mirror.)
        const std::size_t right = links_[Link(p, kRight)];
        const std::size_t left = links_[Link(p, kLeft)];
        const std::uint64_t right_word = LoadOrdered(&ring_[right + 1]);
        const std::uint64_t left_word = LoadOrdered(&ring_[left + 1]);
        bool go_left;
        int i;
        if (word != key_low) {
            go_left = key_low < word;
            i = 1 + EqualLeadingBytes(key_low, word);
        } else {
            const std::uint64_t high = LoadOrdered(&ring_[p + 9]);
            if (high != key_high) {
                go_left = key_high < high;
                i = 9 + EqualLeadingBytes(key_high, high);
            } else if (key_last != ring_[p + 17]) {
                go_left = key_last < ring_[p + 17];
                i = 17;
            } else {
                // An equal string: the new one takes p's place in the tree.
                ReplaceNode(p, up, up_side, node);
                return {kLongestMatch, static_cast<int>(p)};
            }
        }
        best_position = i > best_length ? p : best_position;
        best_length = i > best_length ? i : best_length;
        const std::size_t side = go_left ? kLeft : kRight;
        const std::size_t child = Select(side, left, right);
        if (child == kNil) {
            links_[Link(p, side)] = node;
            parent_[at] = static_cast<std::uint16_t>(p);
            break;
        }
        word = Select(side, left_word, right_word);
        up = p;
        up_side = side;
        p = child;
    }
    return {best_length, static_cast<int>(best_position)};
}

// Eighteen zeros, the commonest key in save images: no string is smaller, so below the root
// the walk only goes left until it meets an equal string. With the side known, the processor
// runs ahead down the tree.
LzssCodec::Match LzssCodec::InsertZeros(std::size_t at, std::size_t root) {
    const auto node = static_cast<std::uint16_t>(at);
    int best_length = 0;
    std::size_t best_position = 0;
    std::size_t up = root;
    std::size_t p = links_[Link(root, kRight)];
    while (p != kNil) {
        const std::uint64_t low = Load8(&ring_[p + 1]);
        const std::uint64_t high = Load8(&ring_[p + 9]);
        int i;
        if (low != 0) {
            i = 1 + (__builtin_ctzll(low) >> 3);
        } else if (high != 0) {
            i = 9 + (__builtin_ctzll(high) >> 3);
        } else if (ring_[p + 17] != 0) {
            i = 17;
        } else {
            ReplaceNode(p, up, up == root ? kRight : kLeft, node);
            return {kLongestMatch, static_cast<int>(p)};
        }
        if (i > best_length) {
            best_length = i;
            best_position = p;
        }
        up = p;
        p = links_[Link(p, kLeft)];
    }
    links_[Link(up, up == root ? kRight : kLeft)] = node;
    parent_[at] = static_cast<std::uint16_t>(up);
    return {best_length, static_cast<int>(best_position)};
}

inline void LzssCodec::DeleteNode(std::size_t p) {
    if (parent_[p] != kNil) UnlinkNode(p);
}

void LzssCodec::UnlinkNode(std::size_t p) {
    const std::size_t up = parent_[p];
    std::size_t q;
    if (links_[Link(p, kRight)] == kNil) {
        q = links_[Link(p, kLeft)];
    } else if (links_[Link(p, kLeft)] == kNil) {
        q = links_[Link(p, kRight)];
    } else {
        q = links_[Link(p, kLeft)];
        if (links_[Link(q, kRight)] != kNil) {
            do {
                q = links_[Link(q, kRight)];
            } while (links_[Link(q, kRight)] != kNil);
            const std::size_t q_up = parent_[q];
            links_[Link(q_up, kRight)] = links_[Link(q, kLeft)];
            parent_[links_[Link(q, kLeft)]] = static_cast<std::uint16_t>(q_up);
            links_[Link(q, kLeft)] = links_[Link(p, kLeft)];
            parent_[links_[Link(p, kLeft)]] = static_cast<std::uint16_t>(q);
        }
        links_[Link(q, kRight)] = links_[Link(p, kRight)];
        parent_[links_[Link(p, kRight)]] = static_cast<std::uint16_t>(q);
    }
    parent_[q] = static_cast<std::uint16_t>(up);
    links_[Link(up, links_[Link(up, kRight)] == p ? kRight : kLeft)] =
        static_cast<std::uint16_t>(q);
    parent_[p] = kNil;
}

// The sizing pass finds match lengths only, and those do not depend on the tree's shape: the
// walk meets the longest common start among all strings in the tree. A match of 3 or more
// bytes shares the first three, so a hash of those with chains of positions finds every
// candidate. Positions are inserted in ring order and leave 4078 steps later, as the tree's
// do (the strings the tree replaces by equal ones are equal, so keeping them changes no
// length), so a position's age is its distance behind the one being inserted. A chain lists
// positions newest first and ends at one older than the window, or at one inserted again
// since (it then looks no older than the one before it).
namespace {
constexpr std::size_t kWindowAge = LzssCodec::kFirstWrite;  // steps a position stays
constexpr int kLongestChain = 32;  // a longer chain means repetitive data: leave it to the tree

inline std::size_t HashOfThree(const std::uint8_t* p) {
    const std::uint32_t three =
        p[0] | static_cast<std::uint32_t>(p[1]) << 8 | static_cast<std::uint32_t>(p[2]) << 16;
    return (three * 2654435761u) >> 19;  // 13 bits
}

// Equal leading bytes of two 18-byte strings, at most 18.
inline int CommonStart(const std::uint8_t* a, const std::uint8_t* b) {
    const std::uint64_t low = Load8(a) ^ Load8(b);
    if (low != 0) return __builtin_ctzll(low) >> 3;
    const std::uint64_t high = Load8(a + 8) ^ Load8(b + 8);
    if (high != 0) return 8 + (__builtin_ctzll(high) >> 3);
    return a[16] != b[16] ? 16 : a[17] != b[17] ? 17 : 18;
}
}  // namespace

void LzssCodec::ClearChains() {
    for (std::size_t i = 0; i < kHashes; ++i) chain_head()[i] = kNil;
}

int LzssCodec::AddToChains(std::size_t at) {
    const std::size_t hash = HashOfThree(&ring_[at]);
    std::uint16_t* const head = chain_head();
    std::uint16_t* const next = chain_next();
    int best = 0;
    std::size_t last_age = 0;
    std::size_t p = head[hash];
    for (int seen = 0; p != kNil; ++seen) {
        const std::size_t age = (at - p) & (kRingSize - 1);
        if (age > kWindowAge || age <= last_age) break;
        if (seen == kLongestChain) {
            best = -1;
            break;
        }
        const int common = CommonStart(&ring_[at], &ring_[p]);
        if (common > best) best = common;
        last_age = age;
        p = next[p];
    }
    next[at] = head[hash];
    head[hash] = static_cast<std::uint16_t>(at);
    return best;
}

template <bool kSizing>
int LzssCodec::Pack(const std::uint8_t* source, std::uint32_t source_size, std::uint8_t* out,
                    std::uint32_t* packed_size, bool size_wanted) {
    const std::uint32_t limit = source_size - 8;
    std::memset(ring_, 0, sizeof ring_);
    if constexpr (kSizing) {
        ClearChains();
    } else {
        for (std::size_t i = kRingSize + 1; i <= kRingSize + 256; ++i) {
            links_[Link(i, kRight)] = kNil;  // the roots
        }
        for (int i = 0; i < kRingSize; ++i) parent_[i] = kNil;
    }
    // The tree gives the match and its position; the sizing pass the length alone, and stops
    // for good at a long chain.
    bool long_chain = false;
    auto insert = [&](std::size_t at) -> Match {
        if constexpr (kSizing) {
            const int length = AddToChains(at);
            long_chain |= length < 0;
            return {length, 0};
        } else {
            return InsertNode(at);
        }
    };

    std::uint8_t group[17];
    group[0] = 0;
    unsigned group_size = 1;
    unsigned mask = 1;
    std::size_t s = 0;
    std::size_t r = kFirstWrite;
    std::uint32_t in = 0;
    int len = 0;
    for (; len < kLongestMatch && in < source_size; ++len) ring_[r + len] = source[in++];
    if constexpr (kSizing) {
        // The 18 strings before the first write leave in order of position, so they enter
        // the chains in that order.
        for (std::size_t i = kLongestMatch; i >= 1; --i) insert(r - i);
    } else {
        for (std::size_t i = 1; i <= kLongestMatch; ++i) insert(r - i);
    }
    Match match = insert(r);

    std::uint32_t packed = 0;
    while (len > 0) {
        if (long_chain) return 2;
        int covered = match.length < len ? match.length : len;
        if (covered <= kThreshold) {
            covered = 1;
            group[0] |= static_cast<std::uint8_t>(mask);
            group[group_size++] = ring_[r];
        } else {
            group[group_size++] = static_cast<std::uint8_t>(match.position);
            group[group_size++] = static_cast<std::uint8_t>(((match.position >> 4) & 0xF0) |
                                                            (covered - (kThreshold + 1)));
        }
        mask <<= 1;
        if (mask == 0x100) {
            packed += group_size;
            if (packed >= limit) return 1;
            if constexpr (kSizing) {
                // Give-up is out of reach when every byte left coming out as a literal
                // still stays below the limit: unless only the size is wanted, the tree's
                // pass is needed anyway.
                const std::uint32_t left = static_cast<std::uint32_t>(len) + (source_size - in);
                if (!size_wanted && packed + left + left / 8 + 2 < limit) return 2;
            } else if (out != nullptr) {
                std::memcpy(out + packed - group_size, group, group_size);
            }
            group[0] = 0;
            group_size = 1;
            mask = 1;
        }
        int i = 0;
        for (; i < covered && in < source_size; ++i) {
            const std::uint8_t c = source[in++];
            if constexpr (!kSizing) DeleteNode(s);
            ring_[s] = c;
            if (s < kLongestMatch - 1) ring_[s + kRingSize] = c;
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            match = insert(r);
        }
        for (; i < covered; ++i) {
            if constexpr (!kSizing) DeleteNode(s);
            s = (s + 1) & (kRingSize - 1);
            r = (r + 1) & (kRingSize - 1);
            if (--len > 0) match = insert(r);
        }
    }
    if (group_size > 1) {
        packed += group_size;
        if (packed >= limit) return 1;
        if constexpr (!kSizing) {
            if (out != nullptr) std::memcpy(out + packed - group_size, group, group_size);
        }
    }
    *packed_size = packed;
    return 0;
}

int LzssCodec::Encode(const std::uint8_t* source, std::uint8_t** destination,
                      std::uint32_t source_size, std::uint32_t* packed_size, bool allocate) {
    if (allocate && destination != nullptr) *destination = nullptr;
    if (source_size <= 16 || source == nullptr) return 1;
    if (allocate && destination == nullptr) return 1;
    // Data that does not shrink is found out by lengths alone, several times faster than with
    // the tree; anything else packs with the tree from the start.
    std::uint32_t packed = 0;
    const int sized = Pack<true>(source, source_size, nullptr, &packed, !allocate);
    if (sized == 1) return 1;
    if (sized == 0 && !allocate) {
        if (packed_size != nullptr) *packed_size = packed;
        return 0;
    }
    std::uint8_t* out = nullptr;
    if (allocate) {
        out = new (std::nothrow) std::uint8_t[source_size - 8];
        if (out == nullptr) return 1;
    }
    if (Pack<false>(source, source_size, out, &packed, true) != 0) {
        delete[] out;
        return 1;
    }
    if (packed_size != nullptr) *packed_size = packed;
    if (allocate) *destination = out;
    return 0;
}
