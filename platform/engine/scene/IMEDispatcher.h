#pragma once

#include <functional>
#include <string>
#include <vector>

namespace engine {

class IMEDelegate;

// Routes the platform's text input to the delegate that holds the keyboard. The platform (the
// desktop host, or the phone's Java side) calls the dispatch functions; the keyboard hook tells
// the project when the keyboard must be shown or hidden. GUI thread only.
class IMEDispatcher {
  public:
    using KeyboardHook = std::function<void(bool shown)>;

    static IMEDispatcher* getInstance();

    void dispatchInsertText(const char* text, size_t length);
    void dispatchInsertText(const std::string& text) { dispatchInsertText(text.c_str(), text.size()); }
    void dispatchDeleteBackward();
    void dispatchMoveCursorOffset(int offset);
    // The enter key: inserts "\n" into the attached delegate, then tells the delegate that was
    // attached when the key went down that enter was clicked (if it still exists). In this order
    // the enter of one field cannot close the next field it opens.
    void dispatchKeyEnter();
    // The attached delegate's content; empty when none is attached.
    std::string getContentText();

    IMEDelegate* getAttachedDelegate() const { return attached_; }
    bool isAnyDelegateAttached() const { return attached_ != nullptr; }

    // Called with true when a delegate attaches and false when it detaches.
    void setKeyboardHook(KeyboardHook hook) { keyboardHook_ = std::move(hook); }

    // Detaches without asking and forgets the hook: for tests.
    void resetForTests();

  private:
    friend class IMEDelegate;
    IMEDispatcher() = default;

    void addDelegate(IMEDelegate* delegate);
    void removeDelegate(IMEDelegate* delegate);
    bool attach(IMEDelegate* delegate);
    bool detach(IMEDelegate* delegate);
    bool isAlive(const IMEDelegate* delegate) const;

    std::vector<IMEDelegate*> delegates_;
    IMEDelegate* attached_ = nullptr;
    KeyboardHook keyboardHook_;
};

}  // namespace engine
