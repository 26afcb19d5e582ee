/*
 * Asks the Java activity about the store and about a ringing call, and builds package-relative
 * paths by putting a fixed folder before the file name. The store lookups share one file-level
 * variable, which is filled by the first usable answer and emptied by the reset function handed to
 * the SERVICES layer.
 */
#include "net/platform/PlatformHelper.h"

#include "core/Singleton.h"
#include "java/JavaRegistry.h"

namespace pool {

namespace {

const std::string ACTIVITY = std::string(java::PACKAGE) + "QMActivity";

StoreType storeType = STORE_UNKNOWN;

}  // namespace

StoreType getStoreType() {
    if (storeType != STORE_UNKNOWN)
        return storeType;
    int32_t answer = java::callStaticIntMethod(ACTIVITY, "getStoreType", "()I");
    // Any other answer stays unknown, so that the next call asks again.
    if (answer == STORE_GOOGLE || answer == STORE_AMAZON || answer == STORE_SAMSUNG)
        storeType = static_cast<StoreType>(answer);
    return storeType;
}

// Goes through getStoreType, so while the store is unknown each call crosses into Java. An answer
// of 2 gives "amazon" and is then reused, while an answer of 7 is not cached and gives "".
std::string getStoreName() {
    switch (getStoreType()) {
        case STORE_GOOGLE:
            return "google";
        case STORE_AMAZON:
            return "amazon";
        case STORE_SAMSUNG:
            return "samsung";
        case STORE_UNKNOWN:
            break;
    }
    return "";
}

bool checkIncomingPhoneCall() {
    return java::callStaticBooleanMethod(ACTIVITY, "checkIncomingPhoneCall", "()Z");
}

std::string getGameDataPath(const std::string& fileName) {
    return "layouts/" + fileName;
}

std::string getTexturePath(const std::string& fileName) {
    return "textures/" + fileName;
}

std::string getModelPath(const std::string& fileName) {
    return "models/" + fileName;
}

std::string getParticlePath(const std::string& fileName) {
    return "particles/" + fileName;
}

void resetStoreTypeForTests() {
    storeType = STORE_UNKNOWN;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &resetStoreTypeForTests);
}  // namespace

}  // namespace pool
