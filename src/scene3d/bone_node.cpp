// Reading and walking a skeleton's node records.
#include "scene3d/bone_node.h"

#include <cstring>
#include <new>

#include "save/byte_order.h"

namespace {

// Parses a skeleton from a flat run of node records and later walks it to build the bone matrices.
// Load reads one node and then its children in record order, handing on the byte position and a
// shared count of the nodes still allowed. UpdateMatrices goes down the same tree, each node's
// combined matrix serving as the parent of its children. Indices are checked only while loading,
// so the arrays passed later must be at least as long as the counts given then.
constexpr std::size_t kRecordHeaderSize = 16;
constexpr std::size_t kMatrixSize = 64;

std::int32_t ReadI32(const std::uint8_t* p) {
    return static_cast<std::int32_t>(byte_order::GetU32(p));
}

}  // namespace

D3DXMATRIX ReadAnimeMatrix(const std::uint8_t* p) {
    D3DXMATRIX m;
    for (int i = 0; i < 16; ++i) {
        const std::uint32_t bits = byte_order::GetU32(p + 4 * i);
        // Float i goes to row i / 4, column i % 4: the one at byte 24 is i = 6, row 1, column 2.
        std::memcpy(&m.m[i / 4][i % 4], &bits, 4);
    }
    return m;
}

void BoneNode::ClearChildren() {
    children_.reset();
    child_count_ = 0;
    track_ = 0;
}

const BoneNode* BoneNode::FindByName(const std::string& name) const {
    if (name_ == name) return this;
    for (int i = 0; i < child_count_; ++i) {
        if (const BoneNode* found = children_[i].FindByName(name)) return found;
    }
    return nullptr;
}

const BoneNode* BoneNode::FindById(int track) const {
    if (track_ == track) return this;
    for (int i = 0; i < child_count_; ++i) {
        if (const BoneNode* found = children_[i].FindById(track)) return found;
    }
    return nullptr;
}

// Zero can stand for failure because a successful read ends at least 16 bytes past its start. A
// failed read leaves the node partly filled, so the whole tree should then be discarded.
std::size_t BoneNode::Load(const BoneRecords& records, std::size_t position, int* remaining,
                           int depth) {
    // The position is compared with the size first, since the unsigned subtraction would otherwise
    // wrap.
    if (depth > kMaxDepth || *remaining <= 0 || position > records.size ||
        records.size - position < kRecordHeaderSize) {
        return 0;
    }
    const std::uint8_t* p = records.data + position;
    const std::int32_t track = ReadI32(p);
    const std::int32_t bone = ReadI32(p + 4);
    const std::int32_t children = ReadI32(p + 8);
    const std::int32_t name_length = ReadI32(p + 12);
    position += kRecordHeaderSize;
    // Every node is counted off the bone count, so no node can have more children than remain.
    if (track < 0 || track >= records.track_count || bone < -1 || bone >= records.palette_count ||
        children < 0 || children >= *remaining || name_length < 0 ||
        static_cast<std::size_t>(name_length) > records.size - position) {
        return 0;
    }
    depth_ = depth;
    track_ = track;
    bone_ = bone;
    const char* name = reinterpret_cast<const char*>(records.data + position);
    // The name ends at its first zero byte, yet the position moves over the full length: "arm" in
    // a 16-byte field keeps 3 characters and skips 16.
    name_.assign(name, strnlen(name, static_cast<std::size_t>(name_length)));
    position += static_cast<std::size_t>(name_length);
    if (bone == -1) {
        if (records.size - position < kMatrixSize) return 0;
        local_ = ReadAnimeMatrix(records.data + position);
        D3DXMatrixInverse(&inverse_local_, nullptr, &local_);
        position += kMatrixSize;
    }
    // Counted before the children are read: with 3 nodes left on entry, this one may have at most
    // 2 children.
    --*remaining;
    children_.reset();
    child_count_ = 0;
    if (children > 0) {
        children_.reset(new (std::nothrow) BoneNode[static_cast<std::size_t>(children)]);
        if (!children_) return 0;
        // Set only once the array exists, so the loops over children never index a null pointer.
        child_count_ = children;
    }
    for (int i = 0; i < child_count_; ++i) {
        position = children_[i].Load(records, position, remaining, depth + 1);
        if (position == 0) return 0;
    }
    return position;
}

// Needs a node that Load has accepted, because track_ starts at -1 and is used as an index
// unchecked.
void BoneNode::UpdateMatrices(D3DXMATRIX* palette, const D3DXMATRIX* tracks,
                              const D3DXMATRIX* offsets, const D3DXMATRIX& parent) {
    D3DXMatrixMultiply(&combined_, &tracks[track_], &parent);
    if (bone_ != -1) D3DXMatrixMultiply(&palette[bone_], &offsets[bone_], &combined_);
    for (int i = 0; i < child_count_; ++i) {
        children_[i].UpdateMatrices(palette, tracks, offsets, combined_);
    }
}
