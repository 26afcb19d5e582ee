#pragma once

#include <cstdint>
#include <string>

namespace pool {

// The app store this installation came from.
enum StoreType : int32_t {
    STORE_UNKNOWN = 0,
    STORE_GOOGLE = 1,
    STORE_AMAZON = 2,
    STORE_SAMSUNG = 3,
};

// The store type, cached after the Java activity's first answer of 1, 2 or 3; while unknown every
// call asks again and gets 0. GUI thread.
StoreType getStoreType();
// "google", "amazon", "samsung", or "" while unknown.
std::string getStoreName();
// Whether the Java activity reports a ringing phone call; false when it can't be asked.
bool checkIncomingPhoneCall();

// Package-relative paths for the engine's file utilities, which do the lookup.
std::string getGameDataPath(const std::string& fileName);  // "layouts/" + name
std::string getTexturePath(const std::string& fileName);   // "textures/" + name
std::string getModelPath(const std::string& fileName);     // "models/" + name
std::string getParticlePath(const std::string& fileName);  // "particles/" + name

// Forgets the cached store type: for tests.
void resetStoreTypeForTests();

}  // namespace pool
