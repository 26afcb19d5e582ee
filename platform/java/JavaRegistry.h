#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace java {

// A value crossing the layer: argument or result of a static method.
using JValue = std::variant<std::monostate, bool, int32_t, int64_t, float, double, std::string>;
using JArgs = std::vector<JValue>;
using JMethod = std::function<JValue(const JArgs& args)>;

// The package path every class of the layer lives under.
inline constexpr const char* PACKAGE = "com/quillmoor/common/";

// The static methods of the Java layer, by full class path ("com/quillmoor/common/QMActivity"),
// method name and JNI signature ("()I"). Bridges look a method up at every call, as on the
// device; a missing entry gives the bridge's neutral value. The desktop program registers the
// desktop implementations, tests register fakes. Thread-safe.
class JavaRegistry {
public:
    struct Call {
        std::string classPath, method, signature;
        JArgs args;
    };

    static JavaRegistry& getInstance();

    void registerMethod(const std::string& classPath, const std::string& method,
                        const std::string& signature, JMethod fn);
    void unregisterMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature);
    // Every method and the call record: for tests.
    void clear();

    // Looks the method up and calls it outside the registry's lock. nullopt when missing.
    // While recording, every found call is recorded.
    std::optional<JValue> call(const std::string& classPath, const std::string& method,
                               const std::string& signature, const JArgs& args = {});

    // Off unless a test asks: the record would otherwise grow with every bridge call for the
    // life of the process. clear() leaves the setting as it is.
    void setRecording(bool recording);
    bool isRecording() const;

    std::vector<Call> calls() const;
    // Calls of one method name (any class and signature), in order.
    std::vector<Call> callsTo(const std::string& method) const;
    void clearCalls();
};

// Typed calls for the bridges: each returns the neutral value when the method is missing or
// answers with another type.
bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature, const JArgs& args = {});  // false = missing
bool callStaticBooleanMethod(const std::string& classPath, const std::string& method,
                             const std::string& signature, const JArgs& args = {}, bool neutral = false);
int32_t callStaticIntMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const JArgs& args = {}, int32_t neutral = 0);
int64_t callStaticLongMethod(const std::string& classPath, const std::string& method,
                             const std::string& signature, const JArgs& args = {}, int64_t neutral = 0);
float callStaticFloatMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const JArgs& args = {}, float neutral = 0);
std::string callStaticStringMethod(const std::string& classPath, const std::string& method,
                                   const std::string& signature, const JArgs& args = {},
                                   const std::string& neutral = "");

}  // namespace java
