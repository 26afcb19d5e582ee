#include "net/platform/FaqHelper.h"

namespace pool {

namespace {
int version = 0;
}

void FaqHelper::init(int buildVersion) {
    version = buildVersion;
}

int FaqHelper::getVersion() {
    return version;
}

void FaqHelper::resetForTests() {
    version = 0;
}

}  // namespace pool
