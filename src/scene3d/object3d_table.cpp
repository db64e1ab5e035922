// 3D objects by handle over a handle table.
#include "scene3d/object3d_table.h"

#include "graphics/handle_table.h"

namespace Object3DTable {

namespace {

HandleTable<Object3D> Objects;

}  // namespace

int Add(Object3D* object) {
    return object == nullptr ? -1 : Objects.Add(object);
}

Object3D* Get(int handle) {
    return Objects.Get(handle);
}

void Draw(int handle) {
    if (Object3D* object = Get(handle)) object->Draw();
}

void Prepare(int handle) {
    if (Object3D* object = Get(handle)) object->Prepare();
}

void PrepareShaded(int handle) {
    if (Object3D* object = Get(handle)) object->PrepareShaded();
}

DWORD VertexFormat(int handle) {
    Object3D* object = Get(handle);
    return object != nullptr ? object->VertexFormat() : 0;
}

int PrepareSkinned(int handle) {
    Object3D* object = Get(handle);
    return object != nullptr ? object->PrepareSkinned() : 0;
}

int GetDrawData(int handle) {
    Object3D* object = Get(handle);
    return object != nullptr ? object->DrawData() : 0;
}

// An empty slot inside the table still answers 1, but its handle is not freed a second time:
// a handle twice on the free stack would later give two objects the same handle.
int Delete(int handle) {
    if (handle < 0 || handle >= Objects.SlotCount()) return 0;
    if (Get(handle) != nullptr) Objects.Delete(handle);
    return 1;
}

void Clear() {
    Objects.Clear();
}

}  // namespace Object3DTable
