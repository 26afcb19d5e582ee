/*
 * Answers calls to static Java methods with callables registered under class path, method name and
 * signature. The typed callStatic functions go through typedCall, which returns the caller's
 * neutral value when no method is registered or the answer has another type. The state sits in one
 * struct behind one mutex, which call releases before it runs the method. While recording is on,
 * calls that find a method are also logged for the query functions.
 */
#include "java/JavaRegistry.h"

#include <map>
#include <tuple>

namespace java {

namespace {

using MethodKey = std::tuple<std::string, std::string, std::string>;

// The registry's state lives here so that the lead's header keeps its declared shape.
struct RegistryState {
    mutable std::mutex mutex;
    std::map<MethodKey, JMethod> methods;
    std::vector<JavaRegistry::Call> calls;
    bool recording = false;
};

RegistryState& state() {
    // Built on first use, and C++ makes that initialisation thread-safe, so other static objects
    // may use the registry while they are being constructed.
    static RegistryState instance;
    return instance;
}

template <class T>
T typedCall(const std::string& classPath, const std::string& method, const std::string& signature,
            const JArgs& args, T neutral) {
    std::optional<JValue> answer = JavaRegistry::getInstance().call(classPath, method, signature, args);
    if (!answer)
        return neutral;
    // The held type must match exactly, with no numeric conversion: an int64_t answer read through
    // callStaticIntMethod gives the neutral value.
    if (const T* value = std::get_if<T>(&*answer))
        return *value;
    return neutral;
}

}  // namespace

JavaRegistry& JavaRegistry::getInstance() {
    static JavaRegistry instance;
    return instance;
}

void JavaRegistry::registerMethod(const std::string& classPath, const std::string& method,
                                  const std::string& signature, JMethod fn) {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The signature is part of the key, so overloads of one name are separate entries. Registering
    // the same key again replaces the callable.
    MethodKey key{classPath, method, signature};
    // An empty callable would answer nothing useful: treat it as removing the method.
    if (!fn) {
        s.methods.erase(key);
        return;
    }
    s.methods[key] = std::move(fn);
}

void JavaRegistry::unregisterMethod(const std::string& classPath, const std::string& method,
                                    const std::string& signature) {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    s.methods.erase(MethodKey{classPath, method, signature});
}

void JavaRegistry::clear() {
    RegistryState& s = state();
    // Callables may own captured objects whose destructors call back into the registry, so
    // they die after the lock is given up.
    std::map<MethodKey, JMethod> dropped;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        dropped.swap(s.methods);
        // Methods and logged calls go, but the recording flag stays as it was.
        s.calls.clear();
    }
}

// An empty result means that no method is registered under this exact key; such a call is not
// recorded either.
std::optional<JValue> JavaRegistry::call(const std::string& classPath, const std::string& method,
                                         const std::string& signature, const JArgs& args) {
    RegistryState& s = state();
    JMethod fn;
    {
        std::lock_guard<std::mutex> lock(s.mutex);
        auto it = s.methods.find(MethodKey{classPath, method, signature});
        if (it == s.methods.end())
            return std::nullopt;
        // Running a copy lets the method unregister or replace itself, or another thread do so,
        // without destroying the callable in use.
        fn = it->second;
        // Logged before the method runs, so calls it makes in turn appear after it in the log.
        if (s.recording)
            s.calls.push_back(Call{classPath, method, signature, args});
    }
    // Outside the lock: a method may call back into the library, which may call the layer again.
    return fn(args);
}

void JavaRegistry::setRecording(bool recording) {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Switching recording off keeps the calls logged so far; clearCalls or clear removes them.
    s.recording = recording;
}

bool JavaRegistry::isRecording() const {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    return s.recording;
}

std::vector<JavaRegistry::Call> JavaRegistry::calls() const {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // The copy is made under the lock, so the caller can walk through it while other threads go on
    // recording.
    return s.calls;
}

std::vector<JavaRegistry::Call> JavaRegistry::callsTo(const std::string& method) const {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    std::vector<Call> found;
    // Compares the method name alone, so calls to different classes or overloads come back
    // together, in the order they were logged.
    for (const Call& c : s.calls)
        if (c.method == method)
            found.push_back(c);
    return found;
}

void JavaRegistry::clearCalls() {
    RegistryState& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    // Only the log is emptied; registered methods and the recording flag remain.
    s.calls.clear();
}

bool callStaticVoidMethod(const std::string& classPath, const std::string& method,
                          const std::string& signature, const JArgs& args) {
    // True means that a method was found and returned; the value it answered is dropped.
    return JavaRegistry::getInstance().call(classPath, method, signature, args).has_value();
}

bool callStaticBooleanMethod(const std::string& classPath, const std::string& method,
                             const std::string& signature, const JArgs& args, bool neutral) {
    // A result equal to neutral may be a real answer or a missing method. JavaRegistry::call tells
    // the two apart.
    return typedCall<bool>(classPath, method, signature, args, neutral);
}

int32_t callStaticIntMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const JArgs& args, int32_t neutral) {
    return typedCall<int32_t>(classPath, method, signature, args, neutral);
}

int64_t callStaticLongMethod(const std::string& classPath, const std::string& method,
                             const std::string& signature, const JArgs& args, int64_t neutral) {
    return typedCall<int64_t>(classPath, method, signature, args, neutral);
}

float callStaticFloatMethod(const std::string& classPath, const std::string& method,
                            const std::string& signature, const JArgs& args, float neutral) {
    return typedCall<float>(classPath, method, signature, args, neutral);
}

std::string callStaticStringMethod(const std::string& classPath, const std::string& method,
                                   const std::string& signature, const JArgs& args,
                                   const std::string& neutral) {
    return typedCall<std::string>(classPath, method, signature, args, neutral);
}

}  // namespace java
