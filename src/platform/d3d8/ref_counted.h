// COM-style reference counting for the software device's objects: the object deletes itself
// when its last reference is released.
#pragma once

#include <atomic>

#include "platform/win_types.h"

namespace platform::d3d8 {

template <typename Interface>
class RefCounted : public Interface {
  public:
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override {
        ULONG left = --refs_;
        if (left == 0) delete this;
        return left;
    }

  protected:
    RefCounted() = default;
    ~RefCounted() override = default;

  private:
    std::atomic<ULONG> refs_{1};
};

}  // namespace platform::d3d8
