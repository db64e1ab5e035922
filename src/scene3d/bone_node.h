// One node of a skeleton's hierarchy: the key track that moves it, the palette entry it feeds
// (-1 none) and its children, read from the node records of an animation file.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/d3dx8.h"

// What a node record may refer to, and the bytes it is read from.
struct BoneRecords {
    const std::uint8_t* data;
    std::size_t size;
    int track_count;
    int palette_count;
};

class BoneNode {
  public:
    // Deeper hierarchies are refused: the records are read recursively.
    static constexpr int kMaxDepth = 128;

    BoneNode() = default;
    BoneNode(const BoneNode&) = delete;
    BoneNode& operator=(const BoneNode&) = delete;
    virtual ~BoneNode() = default;

    // Deletes the children; child count 0, track 0.
    virtual void ClearChildren();
    // Depth-first, this node first; null when none matches.
    virtual const BoneNode* FindByName(const std::string& name) const;
    virtual const BoneNode* FindById(int track) const;

    // Reads the record at position and its children's, counting each node off *remaining.
    // The position after the subtree, or 0 for a record that runs past the data, names a track
    // or palette entry that does not exist, has more children than nodes remain, or lies deeper
    // than kMaxDepth.
    std::size_t Load(const BoneRecords& records, std::size_t position, int* remaining, int depth);

    // combined = tracks[track] x parent; palette[bone] = offsets[bone] x combined; then the
    // children with combined as their parent.
    void UpdateMatrices(D3DXMATRIX* palette, const D3DXMATRIX* tracks, const D3DXMATRIX* offsets,
                        const D3DXMATRIX& parent);

    const std::string& Name() const { return name_; }
    int Track() const { return track_; }
    int Bone() const { return bone_; }
    int Depth() const { return depth_; }
    int ChildCount() const { return child_count_; }
    const BoneNode& Child(int i) const { return children_[i]; }
    const D3DXMATRIX& Local() const { return local_; }
    const D3DXMATRIX& InverseLocal() const { return inverse_local_; }
    const D3DXMATRIX& Combined() const { return combined_; }

  private:
    std::string name_;
    int track_ = -1;
    int bone_ = -1;
    D3DXMATRIX local_{D3DMATRIX{}};
    D3DXMATRIX inverse_local_{D3DMATRIX{}};
    D3DXMATRIX combined_{D3DMATRIX{}};
    std::unique_ptr<BoneNode[]> children_;
    int child_count_ = 0;
    int depth_ = 0;
};

// 16 little-endian floats, row by row.
D3DXMATRIX ReadAnimeMatrix(const std::uint8_t* p);
