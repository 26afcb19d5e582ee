#pragma once

#include <string>

#include "engine/scene/IMEDelegate.h"
#include "engine/scene/Label.h"

namespace engine {

class TextFieldTTF;

// The owner's say over a text field's keyboard input. Each hook returning true refuses: the
// attach or detach does not happen, or the field does not insert or delete by itself. The last
// three hooks serve the platform's hidden edit box: cursor moves by characters, the content it
// should show, and the enter key. GUI thread only.
class TextFieldDelegate {
  public:
    virtual ~TextFieldDelegate();
    virtual bool onTextFieldAttachWithIME(TextFieldTTF* sender);
    virtual bool onTextFieldDetachWithIME(TextFieldTTF* sender);
    virtual bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length);
    virtual bool onTextFieldDeleteBackward(TextFieldTTF* sender, const char* deletedText, size_t length);
    virtual void moveCursorOffset(int offset);
    virtual std::string getContentText();
    virtual void handleKeyEnterClicked();
};

// A label that takes keyboard input. It shows its text (bullets in secure entry), or the
// placeholder in the placeholder colour while the text is empty; its content size is what it
// shows. The font name is a font file (ending in ".ttf" or ".otf") or a system font name. Typed
// text is appended at the end; a line feed ends the input (detaches). GUI thread only.
class TextFieldTTF : public Label, public IMEDelegate {
  public:
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const std::string& fontName,
                                                  float fontSize);
    static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                  TextHAlignment alignment, const std::string& fontName,
                                                  float fontSize);
    ~TextFieldTTF() override;

    // The entered text (not what is shown).
    void setString(const std::string& text);
    const std::string& getString() const { return inputText_; }
    void setPlaceHolder(const std::string& placeholder);
    const std::string& getPlaceHolder() const { return placeholder_; }
    void setTextColor(const Color4B& color);
    const Color4B& getTextColor() const { return textColor_; }
    void setPlaceHolderColor(const Color4B& color);
    const Color4B& getPlaceHolderColor() const { return placeholderColor_; }
    void setSecureTextEntry(bool secure);
    bool isSecureTextEntry() const { return secure_; }
    // The number of code points entered.
    size_t getCharCount() const;

    // Not owned: the owner clears it before it goes.
    void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
    TextFieldDelegate* getDelegate() const { return delegate_; }

    // IMEDelegate.
    bool attachWithIME() override;
    bool detachWithIME() override;
    bool canAttachWithIME() override;
    bool canDetachWithIME() override;
    void insertText(const char* text, size_t length) override;
    void deleteBackward() override;
    void moveCursorOffset(int offset) override;
    std::string getContentText() override;
    void keyEnterClicked() override;

  protected:
    TextFieldTTF();

  private:
    bool initWithPlaceHolder(const std::string& placeholder, const Size& dimensions, TextHAlignment alignment,
                             const std::string& fontName, float fontSize);
    void refresh();

    std::string inputText_;
    std::string placeholder_;
    Color4B textColor_ = Color4B::WHITE;
    Color4B placeholderColor_ = Color4B(127, 127, 127, 255);
    bool secure_ = false;
    TextFieldDelegate* delegate_ = nullptr;
};

}  // namespace engine
