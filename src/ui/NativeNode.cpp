#include "ui/NativeNode.h"

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "java/JavaRegistry.h"

namespace pool {

NativeNode* NativeNode::create(int32_t id) {
    auto* node = new NativeNode();
    node->init(id);
    node->autorelease();
    return node;
}

bool NativeNode::init(int32_t id) {
    id_ = id;
    return true;
}

void NativeNode::visit(engine::RenderQueue& queue, const engine::AffineTransform& parentToWorld) {
    Node::visit(queue, parentToWorld);
    // The position itself is taken as a point of the node's own space, as the Java side expects.
    engine::Vec2 world = convertToWorldSpace(getPosition());
    if (engine::GLView* view = engine::Director::getInstance()->getOpenGLView()) {
        world.x *= view->getScaleX();
        world.y *= view->getScaleY();
    }
    // Looked up at every call; a missing method reports nothing.
    java::callStaticVoidMethod(JAVA_CLASS, UPDATE_METHOD, UPDATE_SIGNATURE, {id_, world.x, world.y});
}

}  // namespace pool
