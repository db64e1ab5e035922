// The classic LZSS coder, for the codec tests and the LZSS benchmark.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace test_support {

using Bytes = std::vector<std::uint8_t>;

// The classic LZSS coder as it is usually written (byte-by-byte compares in the tree walk, a
// ring for decoding), with the engine's zero-filled ring, 4078 start and give-up rule: the
// reference the codec's packed bytes and unpacked data are held to, and timed against.
class ClassicLzss {
  public:
    // N must be a power of two, because positions wrap with & (N - 1). A pair costs two bytes, so
    // matches up to kThreshold go out as literals; lengths 3 to 18 then fit four bits. kNil is one
    // past the last ring position.
    static constexpr int N = 4096, F = 18, kThreshold = 2, kNil = N;

    // The packed stream, or empty when it would not be shorter than size - 8. The buffer is the
    // coder's own and kept from call to call, so a timing sees the coding alone.
    const Bytes& Encode(const std::uint8_t* source, std::size_t size) {
        Bytes& out = out_;
        out.clear();
        // Also keeps size - 8 from wrapping below zero.
        if (size <= 16) return out;
        const std::size_t limit = size - 8;
        // The tree roots, one for each first byte, start empty. A kNil parent means that a
        // position is in no tree, which Delete relies on.
        for (int i = N + 1; i <= N + 256; ++i) right_[i] = kNil;
        for (int i = 0; i < N; ++i) parent_[i] = kNil;
        std::memset(ring_, 0, sizeof ring_);
        // One flag byte and up to eight items of at most two bytes.
        std::uint8_t code[17] = {0};
        int codePtr = 1, len = 0, s = 0, r = N - F;
        unsigned mask = 1;
        std::size_t in = 0;
        for (; len < F && in < size; ++len) ring_[r + len] = source[in++];
        // Enters strings that start in the zero fill, so leading zeros can match. Insert(r) comes
        // last because each Insert overwrites the match found.
        for (int i = 1; i <= F; ++i) Insert(r - i);
        Insert(r);
        while (len > 0) {
            // Near the end a match can run past the bytes that are left.
            if (matchLength_ > len) matchLength_ = len;
            if (matchLength_ <= kThreshold) {
                matchLength_ = 1;
                code[0] |= mask;
                code[codePtr++] = ring_[r];
            } else {
                // Position 0xABC with length 5 becomes 0xBC, 0xA2: low position byte, then the
                // high four bits above length - 3.
                code[codePtr++] = static_cast<std::uint8_t>(matchPosition_);
                code[codePtr++] = static_cast<std::uint8_t>(((matchPosition_ >> 4) & 0xF0) |
                                                            (matchLength_ - (kThreshold + 1)));
            }
            if ((mask <<= 1) == 0x100) {
                out.insert(out.end(), code, code + codePtr);
                if (out.size() >= limit) return GiveUp();
                code[0] = 0;
                codePtr = mask = 1;
            }
            // Saved because the Insert calls below change matchLength_.
            const int last = matchLength_;
            int i = 0;
            for (; i < last && in < size; ++i) {
                const std::uint8_t c = source[in++];
                // The old string must leave the tree before its bytes change.
                Delete(s);
                ring_[s] = c;
                // Repeats the first F - 1 bytes behind the ring, so Insert can compare F bytes
                // from any position without wrapping.
                if (s < F - 1) ring_[s + N] = c;
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                Insert(r);
            }
            // With the source used up, the rest of the match still moves the window on while len
            // shrinks to 0.
            while (i++ < last) {
                Delete(s);
                s = (s + 1) & (N - 1);
                r = (r + 1) & (N - 1);
                if (--len) Insert(r);
            }
        }
        if (codePtr > 1) out.insert(out.end(), code, code + codePtr);
        if (out.size() >= limit) return GiveUp();
        return out;
    }

    // 0 when size bytes came out, 1 when the stream ended first.
    int Decode(const Bytes& packed, std::uint8_t* out, std::size_t size) {
        // The same zero fill and start as Encode, or pairs that point into the initial ring would
        // unpack differently. out_ is untouched, so Encode's result can be passed straight in.
        std::memset(ring_, 0, sizeof ring_);
        int r = N - F;
        unsigned flags = 0;
        std::size_t in = 0, produced = 0;
        while (produced < size && in < packed.size()) {
            // The 0xFF00 set with each flag byte keeps bit 8 up for seven shifts; the eighth
            // clears it and a new flag byte is read.
            if (((flags >>= 1) & 256) == 0) {
                flags = packed[in++] | 0xFF00u;
                if (in >= packed.size()) return 1;
            }
            if (flags & 1) {
                const std::uint8_t c = packed[in++];
                out[produced++] = ring_[r++] = c;
                r &= N - 1;
            } else {
                if (in + 2 > packed.size()) return 1;
                const int i = packed[in] | ((packed[in + 1] & 0xF0) << 4);
                const int j = (packed[in + 1] & 0x0F) + kThreshold;
                in += 2;
                // Copies j + 1 bytes one at a time, so a pair may overlap its own output: with i =
                // r - 1 it repeats the last byte. It stops at size even inside a pair.
                for (int k = 0; k <= j && produced < size; ++k) {
                    const std::uint8_t c = ring_[(i + k) & (N - 1)];
                    out[produced++] = ring_[r++] = c;
                    r &= N - 1;
                }
            }
        }
        return produced == size ? 0 : 1;
    }

  private:
    const Bytes& GiveUp() {
        out_.clear();
        return out_;
    }

    // Walks the tree of the string's first byte, noting the longest match on the way; on a tie the
    // one met first stays.
    void Insert(int r) {
        int cmp = 1;
        const std::uint8_t* key = &ring_[r];
        int p = N + 1 + key[0];
        right_[r] = left_[r] = kNil;
        matchLength_ = 0;
        for (;;) {
            if (cmp >= 0) {
                if (right_[p] != kNil) {
                    p = right_[p];
                } else {
                    right_[p] = r;
                    parent_[r] = p;
                    return;
                }
            } else {
                if (left_[p] != kNil) {
                    p = left_[p];
                } else {
                    left_[p] = r;
                    parent_[r] = p;
                    return;
                }
            }
            // The root already fixed the first byte, so comparing starts at 1.
            int i = 1;
            for (; i < F; ++i) {
                if ((cmp = key[i] - ring_[p + i]) != 0) break;
            }
            if (i > matchLength_) {
                matchPosition_ = p;
                if ((matchLength_ = i) >= F) break;
            }
        }
        // All F bytes are equal: r takes over p's place and links, so the tree keeps the newer
        // position.
        parent_[r] = parent_[p];
        left_[r] = left_[p];
        right_[r] = right_[p];
        parent_[left_[p]] = r;
        parent_[right_[p]] = r;
        if (right_[parent_[p]] == p) {
            right_[parent_[p]] = r;
        } else {
            left_[parent_[p]] = r;
        }
        parent_[p] = kNil;
    }

    void Delete(int p) {
        if (parent_[p] == kNil) return;
        int q;
        if (right_[p] == kNil) {
            q = left_[p];
        } else if (left_[p] == kNil) {
            q = right_[p];
        } else {
            // With two children, p is replaced by its predecessor: the left child, or the
            // rightmost node below it, whose own left subtree moves up first.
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
        // For a leaf q is kNil, and this writes the spare slot N.
        parent_[q] = parent_[p];
        if (right_[parent_[p]] == p) {
            right_[parent_[p]] = q;
        } else {
            left_[parent_[p]] = q;
        }
        parent_[p] = kNil;
    }

    std::uint8_t ring_[N + F - 1];
    // Slot N takes writes made through kNil; right_ also holds the 256 roots, whose single child
    // hangs on the right.
    int left_[N + 1], right_[N + 257], parent_[N + 1];
    int matchPosition_ = 0, matchLength_ = 0;
    Bytes out_;
};

}  // namespace test_support
