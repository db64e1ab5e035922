// Builds skeletal animation files field by field, and records where each field lies so that a
// test can damage any one of them.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/d3dx8.h"
#include "scene3d/anime_key.h"
#include "scene3d/skin_anime.h"

namespace scene3d_test {

// Turns a description of an animation into file bytes in a single pass. The AnimeWriter
// constructor writes the magic, four header values, the offset matrices, the node tree with
// parents before children, and last the keys frame by frame. While writing nodes it notes their
// field offsets, which a test can pass to PutI32 to overwrite a value in a copy of the bytes.
struct NodeContents {
    std::int32_t track = 0;
    std::int32_t bone = 0;
    std::string name;               // written as it is, zero bytes included
    D3DXMATRIX local{D3DMATRIX{}};  // written only for bone -1
    std::vector<NodeContents> children;
};

struct AnimeContents {
    std::uint32_t spare = 0;
    std::vector<D3DXMATRIX> offsets;
    NodeContents root;
    // The header's track count comes from frames[0]. Later frames are written at their own length,
    // so unequal ones yield a file that disagrees with its header.
    std::vector<std::vector<AnimeKey>> frames;  // frames[f][track]
};

// Offsets of the fields of one written node record.
struct NodeFields {
    // Offsets count from the start of the file. The name begins at name_length + 4.
    std::size_t track, bone, children, name_length;
};

class AnimeWriter {
  public:
    explicit AnimeWriter(const AnimeContents& contents) {
        bytes_.assign(kAnimeMagic, kAnimeMagic + kAnimeMagicSize);
        // Without frames there is no key row to count, so one track per node is assumed.
        const std::size_t tracks =
            contents.frames.empty() ? CountNodes(contents.root) : contents.frames[0].size();
        U32(static_cast<std::uint32_t>(contents.frames.size()));
        U32(static_cast<std::uint32_t>(tracks));
        U32(static_cast<std::uint32_t>(contents.offsets.size()));
        U32(contents.spare);
        for (const D3DXMATRIX& m : contents.offsets) Matrix(m);
        Node(contents.root);
        for (const auto& frame : contents.frames) {
            for (const AnimeKey& k : frame) {
                // A key is ten floats, 40 bytes, in the order rotation, scale, translation.
                for (float f :
                     {k.rotation.x, k.rotation.y, k.rotation.z, k.rotation.w, k.scale.x, k.scale.y,
                      k.scale.z, k.translation.x, k.translation.y, k.translation.z}) {
                    Float(f);
                }
            }
        }
    }

    const std::vector<std::uint8_t>& Bytes() const { return bytes_; }
    // In file order: a root with children A and C, where A has child B, gives root, A, B, C.
    const std::vector<NodeFields>& Nodes() const { return nodes_; }

  private:
    static std::size_t CountNodes(const NodeContents& n) {
        std::size_t count = 1;
        for (const NodeContents& c : n.children) count += CountNodes(c);
        return count;
    }
    void U32(std::uint32_t v) {
        for (int i = 0; i < 4; ++i) bytes_.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    }
    // Copies the bit pattern, so the float is stored exactly and not converted to an integer.
    void Float(float f) {
        std::uint32_t bits;
        std::memcpy(&bits, &f, 4);
        U32(bits);
    }
    void Matrix(const D3DXMATRIX& m) {
        for (int i = 0; i < 16; ++i) Float(m.m[i / 4][i % 4]);
    }
    void Node(const NodeContents& n) {
        NodeFields fields;
        // Each offset is taken just before its field is written, while the size still equals the
        // field's position.
        fields.track = bytes_.size();
        U32(static_cast<std::uint32_t>(n.track));
        fields.bone = bytes_.size();
        U32(static_cast<std::uint32_t>(n.bone));
        fields.children = bytes_.size();
        U32(static_cast<std::uint32_t>(n.children.size()));
        fields.name_length = bytes_.size();
        U32(static_cast<std::uint32_t>(n.name.size()));
        nodes_.push_back(fields);
        bytes_.insert(bytes_.end(), n.name.begin(), n.name.end());
        if (n.bone == -1) Matrix(n.local);
        for (const NodeContents& c : n.children) Node(c);
    }

    std::vector<std::uint8_t> bytes_;
    std::vector<NodeFields> nodes_;
};

// Overwrites four bytes in place, low byte first, so -1 becomes four 0xFF bytes. The length stays
// the same and other recorded offsets remain valid; at + 3 must lie inside the buffer.
inline void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v) {
    const auto u = static_cast<std::uint32_t>(v);
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
}

}  // namespace scene3d_test
