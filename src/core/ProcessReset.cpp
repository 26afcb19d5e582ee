#include "core/ProcessReset.h"

#include "engine/base/Director.h"
#include "engine/res/FileUtils.h"
#include "engine/res/UserDefault.h"
#include "java/JavaRegistry.h"

namespace pool {

void resetProcessStateForTests() {
    // Library singletons first (they may still hold engine objects), then the engine.
    // (Each service adds its reset here.)
    engine::Director::resetForTests();
    engine::FileUtils::getInstance()->resetForTests();
    engine::UserDefault::getInstance()->reload();
    java::JavaRegistry::getInstance().clear();
}

}  // namespace pool
