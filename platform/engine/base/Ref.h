#pragma once

#include <atomic>

namespace engine {

// Intrusive reference count shared by every engine object. create() functions hand objects out
// autoreleased; parents and containers retain what they hold. The count is atomic because worker
// threads may take a reference (a background task keeps its target alive), but only the GUI thread
// may autorelease or drop a last reference.
class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain();
    void release();
    // Hands one reference to the GUI thread's pool, dropped at the end of the current frame.
    Ref* autorelease();
    unsigned int getReferenceCount() const { return referenceCount_.load(); }

protected:
    Ref() = default;

private:
    std::atomic<unsigned int> referenceCount_{1};
};

// Points a retaining member at value: the new object is retained before the old one is released,
// so assigning the object already held is safe.
template <class T>
void assignRef(T*& slot, T* value) {
    if (value == slot)
        return;
    if (value)
        value->retain();
    if (slot)
        slot->release();
    slot = value;
}

// Retains on construction, releases on destruction: for code outside the scene graph that keeps
// an engine object alive.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) {  // NOLINT: implicit on purpose
        if (p_) p_->retain();
    }
    RefPtr(const RefPtr& o) : RefPtr(o.p_) {}
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }
    ~RefPtr() {
        if (p_) p_->release();
    }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset(T* p = nullptr) { *this = RefPtr(p); }

private:
    T* p_ = nullptr;
};

}  // namespace engine
