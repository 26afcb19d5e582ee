/*
 * Keeps a list of the living delegates and at most one holder of the keyboard, and passes typed
 * input to that holder. A delegate enters the list in its constructor and leaves it in its
 * destructor. Its attach and detach requests end up here, where the delegates concerned are asked
 * before the keyboard changes hands and told afterwards.
 */
#include "engine/scene/IMEDispatcher.h"

#include <algorithm>

#include "engine/scene/IMEDelegate.h"

namespace engine {

IMEDispatcher* IMEDispatcher::getInstance() {
    // Never destroyed: delegates unregister from their destructors, also at exit.
    static IMEDispatcher* const instance = new IMEDispatcher();
    return instance;
}

void IMEDispatcher::addDelegate(IMEDelegate* delegate) {
    delegates_.push_back(delegate);
}

void IMEDispatcher::removeDelegate(IMEDelegate* delegate) {
    std::erase(delegates_, delegate);
    if (attached_ == delegate) {
        // A holder that disappears gives the keyboard back.
        attached_ = nullptr;
        // Only the hook hears of this: the call comes from the base class destructor, when a
        // derived class's didDetachWithIME can no longer run.
        if (keyboardHook_)
            keyboardHook_(false);
    }
}

bool IMEDispatcher::isAlive(const IMEDelegate* delegate) const {
    // Compares addresses without following the pointer, so it may be asked about a delegate that
    // is already destroyed.
    return std::find(delegates_.begin(), delegates_.end(), delegate) != delegates_.end();
}

bool IMEDispatcher::attach(IMEDelegate* delegate) {
    if (!delegate)
        return false;
    if (attached_ == delegate)
        return true;
    // Both sides are asked before attached_ changes, so a refusal by either leaves the holder in
    // place.
    if (attached_ && !attached_->canDetachWithIME())
        return false;
    if (!delegate->canAttachWithIME())
        return false;
    if (IMEDelegate* old = attached_) {
        // Cleared before the callback, so the old delegate already sees itself as detached. The
        // hook gets no false during a handover, only the true below.
        attached_ = nullptr;
        old->didDetachWithIME();
    }
    attached_ = delegate;
    delegate->didAttachWithIME();
    // didAttachWithIME may already have given the keyboard away; reporting true for this delegate
    // would then be out of date.
    if (keyboardHook_ && attached_ == delegate)
        keyboardHook_(true);
    return true;
}

bool IMEDispatcher::detach(IMEDelegate* delegate) {
    if (!delegate || attached_ != delegate)
        return false;
    if (!delegate->canDetachWithIME())
        return false;
    attached_ = nullptr;
    delegate->didDetachWithIME();
    if (keyboardHook_)
        keyboardHook_(false);
    return true;
}

void IMEDispatcher::dispatchInsertText(const char* text, size_t length) {
    if (attached_ && text && length > 0)
        attached_->insertText(text, length);
}

void IMEDispatcher::dispatchDeleteBackward() {
    if (attached_)
        attached_->deleteBackward();
}

void IMEDispatcher::dispatchMoveCursorOffset(int offset) {
    if (attached_)
        attached_->moveCursorOffset(offset);
}

void IMEDispatcher::dispatchKeyEnter() {
    IMEDelegate* atKeyDown = attached_;
    if (!atKeyDown)
        return;
    atKeyDown->insertText("\n", 1);
    // The line feed may have closed a dialog and destroyed the field.
    if (isAlive(atKeyDown))
        atKeyDown->keyEnterClicked();
}

std::string IMEDispatcher::getContentText() {
    return attached_ ? attached_->getContentText() : std::string();
}

void IMEDispatcher::resetForTests() {
    attached_ = nullptr;
    keyboardHook_ = nullptr;
}

// ---- IMEDelegate ----

IMEDelegate::IMEDelegate() {
    IMEDispatcher::getInstance()->addDelegate(this);
}

IMEDelegate::~IMEDelegate() {
    IMEDispatcher::getInstance()->removeDelegate(this);
}

bool IMEDelegate::attachWithIME() {
    return IMEDispatcher::getInstance()->attach(this);
}

bool IMEDelegate::detachWithIME() {
    return IMEDispatcher::getInstance()->detach(this);
}

bool IMEDelegate::isAttachedWithIME() const {
    return IMEDispatcher::getInstance()->getAttachedDelegate() == this;
}

}  // namespace engine
