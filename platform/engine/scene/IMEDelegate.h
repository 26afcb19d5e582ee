#pragma once

#include <string>

namespace engine {

// Something that can hold the keyboard: the text-input dispatcher delivers typed text, deletions,
// cursor moves and the enter key to the one delegate attached. A delegate unregisters itself when
// destroyed. GUI thread only.
class IMEDelegate {
  public:
    virtual ~IMEDelegate();

    // Takes the keyboard (detaching the current holder first); false when refused.
    virtual bool attachWithIME();
    virtual bool detachWithIME();
    bool isAttachedWithIME() const;

    virtual bool canAttachWithIME() { return false; }
    virtual void didAttachWithIME() {}
    virtual bool canDetachWithIME() { return false; }
    virtual void didDetachWithIME() {}

    virtual void insertText(const char* text, size_t length) { (void)text, (void)length; }
    virtual void deleteBackward() {}
    virtual void moveCursorOffset(int offset) { (void)offset; }
    virtual std::string getContentText() { return std::string(); }
    virtual void keyEnterClicked() {}

  protected:
    IMEDelegate();
};

}  // namespace engine
