#include "model/ConfigUpdate.h"

namespace pool {

ConfigUpdate* ConfigUpdate::getInstance() {
    static ConfigUpdate instance;
    return &instance;
}

void ConfigUpdate::resetForTests() {
    getInstance()->lastCheckTime_ = timeval{};
}

}  // namespace pool
