#pragma once

#include <string>

#include "java/JavaRegistry.h"

namespace java {

// One-line fakes for tests: the full class path of a class of the layer, and a method that
// answers a constant (its calls are recorded by the registry like any other).
inline std::string classPath(const std::string& className) {
    return std::string(PACKAGE) + className;
}

inline void registerValue(const std::string& path, const std::string& method, const std::string& signature,
                          JValue answer) {
    JavaRegistry::getInstance().registerMethod(path, method, signature,
                                               [answer](const JArgs&) { return answer; });
}

}  // namespace java
