/*
 * Keeps cameras in one table built on first use and resolves each access through an integer
 * handle, so applying an unknown handle does nothing.
 */
#include "graphics/camera_table.h"

#include <new>

#include "graphics/handle_table.h"

int MainCameraHandle = -1;

namespace {

HandleTable<Camera>& Table() {
    static HandleTable<Camera> table;
    return table;
}

}  // namespace

namespace CameraTable {

int Create() {
    return Table().Add(new (std::nothrow) Camera());
}

Camera* Get(int handle) {
    return Table().Get(handle);
}

void Apply(int handle) {
    if (Camera* camera = Get(handle)) camera->Apply();
}

void Clear() {
    Table().Clear();
}

}  // namespace CameraTable
