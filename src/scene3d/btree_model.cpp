// Culled drawing of tree-partitioned models.
#include "scene3d/btree_model.h"

#include "graphics/graphics.h"
#include "scene3d/object3d_table.h"

// Walks a binary tree of boxes, skips each subtree whose box is outside the frustum and draws the
// index ranges of the nodes that remain. A node with primitives is drawn without visiting its
// children. Nodes bind no buffers themselves, so the device must have them by then, and an inner
// node returns 0 whatever its children returned.
HRESULT BTreeNode::Draw(const D3DXMATRIX& world, const D3DXMATRIX& view, const ClipPlaneSet& planes,
                        int draw_data) {
    if (!box.InFrustum(world, view, planes)) return 0;
    if (primitive_count != 0) {
        IDirect3DDevice8* device = Graphics::Device();
        if (!device) return 0;
        return device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, min_index, vertex_count,
                                            start_index, primitive_count);
    }
    if (first) first->Draw(world, view, planes, draw_data);
    if (second) second->Draw(world, view, planes, draw_data);
    return 0;
}

void BTreeNode::ClearChildren() {
    first.reset();
    second.reset();
}

void BTreeModel::Draw(const D3DXMATRIX& world, const D3DXMATRIX& view, const ClipPlaneSet& planes) {
    const int d = Object3DTable::GetDrawData(object);
    if (d != 0) root.Draw(world, view, planes, d);
}

// Only the table object goes; the tree under root is kept.
void BTreeModel::Release() {
    Object3DTable::Delete(object);
    object = -1;
}
