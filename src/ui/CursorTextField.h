#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextFieldTTF.h"

namespace engine {
class Event;
class EventListener;
class Sprite;
class Touch;
}  // namespace engine

namespace pool {

// The one-line text input of the game's forms. It keeps the entered text itself (UTF-8), draws it
// with its own blinking cursor and placeholder over a 9-patch background, lets the user place the
// cursor by touch, shows a window of a text wider than the field with "…" at a cut end, limits the
// length in bytes and tells the Java activity where the cursor is. The engine text field inside
// only connects it to the keyboard. Raises its events at once with the field as user data. Owned
// by its parent like any node; GUI thread (keyboard input, cursor moves and touches arrive there).
class CursorTextField : public engine::Node, public engine::TextFieldDelegate {
  public:
    static constexpr const char* TEXT_CHANGED = "cursortextfield_text_changed";
    static constexpr const char* KEYBOARD_OPENED = "cursortextfield_keyboard_opened";
    static constexpr const char* KEYBOARD_CLOSED = "cursortextfield_keyboard_closed";
    static constexpr const char* STARTED_EDIT = "cursortextfield_started_edit";
    static constexpr int32_t DEFAULT_MAX_LENGTH = 255;
    static constexpr const char* JAVA_CLASS = "com/quillmoor/common/QMActivity";
    static constexpr const char* SET_CURSOR_METHOD = "setEditTextCursor";
    static constexpr const char* SET_CURSOR_SIGNATURE = "(I)V";

    using EnterCallback = std::function<void(engine::Ref* sender)>;

    // Autoreleased; null when the field cannot be made. The font is a font file or a system font
    // name; the background (a 9-patch) gives the field its size.
    static CursorTextField* textFieldWithPlaceHolder(const std::string& placeholder,
                                                     const std::string& fontName, float fontSize,
                                                     engine::Node* background);
    static CursorTextField* textFieldWithPlaceHolder(const std::string& placeholder, int32_t maxLength,
                                                     const std::string& fontName, float fontSize,
                                                     engine::Node* background);
    ~CursorTextField() override;

    bool initWithString(const std::string& placeholder, int32_t maxLength, const std::string& fontName,
                        float fontSize, engine::Node* background);
    void initCursorSprite(int size);

    std::string getText() const { return content_; }
    // Replaces the text; the cursor goes to its end.
    void setInputString(const std::string& text);
    void addPlaceholder(const std::string& text);
    void setIsPasswordField(bool password);
    // Left alignment starts the text 15 units from the field's left edge; the others centre it.
    void setAlignment(engine::TextHAlignment alignment);
    void setBackgroundSize(const engine::Size& size);
    void setKeyEnterSelector(const EnterCallback& callback) { enterCallback_ = callback; }

    void openKeyboard();
    void openIME() { openKeyboard(); }
    // Ends editing unless other is this field.
    void closeKeyboard(CursorTextField* other);
    void closeIME(CursorTextField* other) { closeKeyboard(other); }
    // The scheduled form; the elapsed time is not used.
    void closeKeyboardWrapper(float elapsed);
    // The next request to close while editing only allows closing again.
    void preventClose() { closeAllowed_ = false; }

    bool hasBeenEdited() const { return edited_; }
    void setHasBeenEdited(bool edited) { edited_ = edited; }
    bool isEnabled() const { return enabled_; }
    void setEnabled(bool enabled) { enabled_ = enabled; }
    bool isEditing() const { return editing_; }
    // Characters (not bytes) before the cursor.
    int32_t getCharOffsetFromCursorOffset() const;

    // The state of the shown window, for views and tests: byte offsets into the text.
    int32_t getCursorPosition() const { return cursor_; }
    int32_t getWindowStart() const { return windowStart_; }
    int32_t getWindowEnd() const { return windowEnd_; }
    engine::TextFieldTTF* getTextField() const { return textField_; }
    engine::Label* getPlaceholderLabel() const { return placeholder_; }
    engine::Sprite* getCursorSprite() const { return cursorSprite_; }
    engine::Node* getCursorHolder() const { return cursorHolder_; }

    // TextFieldDelegate.
    bool onTextFieldAttachWithIME(engine::TextFieldTTF* sender) override;
    bool onTextFieldDetachWithIME(engine::TextFieldTTF* sender) override;
    bool onTextFieldInsertText(engine::TextFieldTTF* sender, const char* text, size_t length) override;
    bool onTextFieldDeleteBackward(engine::TextFieldTTF* sender, const char* deletedText,
                                   size_t length) override;
    void moveCursorOffset(int offset) override;
    std::string getContentText() override { return content_; }
    void handleKeyEnterClicked() override;

    void onEnter() override;
    void onExit() override;

  protected:
    CursorTextField() = default;

  private:
    struct Character {
        int32_t start = 0;
        int32_t length = 0;
    };

    void displayText();
    void moveCursor(float x);
    void closeRule(const CursorTextField* other, bool checkOther);
    void updatePlaceholder();
    void reportCursor() const;
    void raise(const char* eventName);
    void removeListeners();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event);
    void onTouchMoved(engine::Touch* touch, engine::Event* event);
    void onTouchEnded(engine::Touch* touch, engine::Event* event);
    bool touchInside(engine::Touch* touch, float* x) const;

    // Characters of the text: the one at a byte offset, the one ending before it.
    Character characterAt(int32_t position) const;
    Character characterBefore(int32_t position) const;
    float widthOf(const std::string& character) const;
    float stringWidth(const std::string& text) const;
    std::string fontName() const;
    int fontSize() const;

    engine::TextFieldTTF* textField_ = nullptr;  // a child
    float alignmentAnchor_ = 0.5f;
    engine::Node* background_ = nullptr;      // retained
    engine::Node* cursorHolder_ = nullptr;    // a child
    engine::Sprite* cursorSprite_ = nullptr;  // retained
    engine::Label* placeholder_ = nullptr;    // a child
    std::string content_;
    bool touching_ = false;
    bool enabled_ = false;
    bool editing_ = false;
    bool closeAllowed_ = true;
    bool edited_ = false;
    int32_t windowStart_ = 0;
    int32_t windowEnd_ = 0;
    int32_t maxLength_ = DEFAULT_MAX_LENGTH;
    int32_t cursor_ = 0;
    EnterCallback enterCallback_;
    std::vector<engine::RefPtr<engine::EventListener>> listeners_;
};

}  // namespace pool
