// The 3D objects by handle. Every operation accepts any integer: a negative handle, one past
// the end or an empty slot does nothing and gives 0.
#pragma once

#include "scene3d/object3d.h"

namespace Object3DTable {

// Takes ownership; the handle, or -1 for a null object.
int Add(Object3D* object);
Object3D* Get(int handle);

void Draw(int handle);
void Prepare(int handle);
void PrepareShaded(int handle);
DWORD VertexFormat(int handle);
int PrepareSkinned(int handle);
int GetDrawData(int handle);

// 0 for a handle outside the table; otherwise the object, if any, is deleted and 1 returned.
int Delete(int handle);
// Deletes every object and starts the numbering again at 0.
void Clear();

}  // namespace Object3DTable
