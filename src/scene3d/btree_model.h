// A model whose triangles are split into a binary tree of boxes: a node out of view is skipped
// with its whole subtree, a leaf draws its triangle range from the buffers its object set.
#pragma once

#include <memory>

#include "platform/d3d8.h"
#include "scene3d/bounding_volume.h"

class BTreeNode {
  public:
    BTreeNode() = default;
    BTreeNode(const BTreeNode&) = delete;
    BTreeNode& operator=(const BTreeNode&) = delete;
    virtual ~BTreeNode() = default;

    // 0 when the box is out of view (nothing drawn) or the node is inner (its children are
    // drawn, first then second); a leaf gives its draw's result.
    HRESULT Draw(const D3DXMATRIX& world, const D3DXMATRIX& view, const ClipPlaneSet& planes,
                 int draw_data);
    void ClearChildren();

    BoundingBox box;
    std::unique_ptr<BTreeNode> first;
    std::unique_ptr<BTreeNode> second;
    // The triangle range of a leaf; a primitive count of 0 marks an inner node.
    UINT start_index = 0;
    UINT primitive_count = 0;
    UINT min_index = 0;
    UINT vertex_count = 0;
};

class BTreeModel {
  public:
    BTreeModel() = default;
    BTreeModel(const BTreeModel&) = delete;
    BTreeModel& operator=(const BTreeModel&) = delete;
    // Releases the object, then the tree.
    virtual ~BTreeModel() { Release(); }

    // Draws the tree when the object's draw data is not 0.
    void Draw(const D3DXMATRIX& world, const D3DXMATRIX& view, const ClipPlaneSet& planes);
    // Deletes the object from Object3DTable; handle -1.
    void Release();

    int object = -1;
    BTreeNode root;
};
