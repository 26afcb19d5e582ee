#pragma once

#include <cstdint>

#include "engine/scene/Node.h"

namespace pool {

// Marks a place in the scene for the Java layer: every time the node is visited for drawing it
// reports its id and its position in pixels, so that a native view can sit over it. Owned by its
// parent like any node; GUI thread.
class NativeNode : public engine::Node {
  public:
    static constexpr const char* JAVA_CLASS = "com/quillmoor/common/ObservableNode";
    static constexpr const char* UPDATE_METHOD = "update";
    static constexpr const char* UPDATE_SIGNATURE = "(IFF)V";

    static NativeNode* create(int32_t id);  // autoreleased
    bool init(int32_t id);
    int32_t getId() const { return id_; }

    // Reports even while the node itself is hidden: the engine still visits it.
    void visit(engine::RenderQueue& queue, const engine::AffineTransform& parentToWorld) override;

  protected:
    NativeNode() = default;

  private:
    int32_t id_ = 0;
};

}  // namespace pool
