// What the 3D object table and the 3D draw paths expect of an object. No kind of object exists
// in the game; the 3D code that would make them derives from this.
#pragma once

#include "platform/win_types.h"

class Object3D {
  public:
    virtual ~Object3D() = default;

    virtual void Draw() = 0;
    virtual void Prepare() = 0;
    virtual void PrepareShaded() = 0;
    // The flexible vertex format code of its vertices.
    virtual DWORD VertexFormat() = 0;
    virtual int PrepareSkinned() = 0;

    // Checked by a tree-partitioned model before it draws the object.
    int DrawData() const { return draw_data_; }
    void SetDrawData(int value) { draw_data_ = value; }

  private:
    int draw_data_ = 0;
};
