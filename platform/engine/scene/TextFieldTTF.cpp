/*
 * Implements a label that edits a text of its own and shows a rendering of it. The entered text
 * lives in inputText_, and each change to it, the placeholder, the colours or secure entry ends in
 * refresh, which decides what the Label base displays. Keyboard events arrive through the
 * IMEDelegate overrides; typing, deleting, attaching and detaching first ask the optional
 * TextFieldDelegate, whose true means refusal. Calls to setString from code do not ask it.
 */
#include "engine/scene/TextFieldTTF.h"

#include "engine/scene/TextMeasurer.h"

namespace engine {

namespace {
constexpr const char* BULLET = "\xE2\x80\xA2";  // U+2022

// Only all-lower-case and all-upper-case endings count; a name such as "a.Ttf" is taken for a
// system font.
bool isFontFile(const std::string& name) {
    auto endsWith = [&](const char* suffix) {
        std::string s(suffix);
        return name.size() >= s.size() && name.compare(name.size() - s.size(), s.size(), s) == 0;
    };
    return endsWith(".ttf") || endsWith(".otf") || endsWith(".TTF") || endsWith(".OTF");
}

// Byte length of the last code point of a text (1 for a stray byte).
size_t lastCharacterLength(const std::string& text) {
    size_t i = text.size();
    while (i > 0) {
        --i;
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            break;
    }
    return text.size() - i;
}
}  // namespace

// ---- TextFieldDelegate ----

TextFieldDelegate::~TextFieldDelegate() = default;

// The defaults of the four bool hooks refuse nothing, so a delegate overrides only those it cares
// about.
bool TextFieldDelegate::onTextFieldAttachWithIME(TextFieldTTF*) {
    return false;
}

bool TextFieldDelegate::onTextFieldDetachWithIME(TextFieldTTF*) {
    return false;
}

bool TextFieldDelegate::onTextFieldInsertText(TextFieldTTF*, const char*, size_t) {
    return false;
}

bool TextFieldDelegate::onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) {
    return false;
}

void TextFieldDelegate::moveCursorOffset(int) {}

std::string TextFieldDelegate::getContentText() {
    return std::string();
}

void TextFieldDelegate::handleKeyEnterClicked() {}

// ---- TextFieldTTF ----

TextFieldTTF::TextFieldTTF() = default;

TextFieldTTF::~TextFieldTTF() {
    // Give the keyboard back without asking the delegate, which may be gone already.
    delegate_ = nullptr;
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder,
                                                     const std::string& fontName, float fontSize) {
    return textFieldWithPlaceHolder(placeholder, Size::ZERO, TextHAlignment::LEFT, fontName, fontSize);
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                                     TextHAlignment alignment, const std::string& fontName,
                                                     float fontSize) {
    auto* field = new TextFieldTTF();
    field->initWithPlaceHolder(placeholder, dimensions, alignment, fontName, fontSize);
    field->autorelease();
    return field;
}

bool TextFieldTTF::initWithPlaceHolder(const std::string& placeholder, const Size& dimensions,
                                       TextHAlignment alignment, const std::string& fontName,
                                       float fontSize) {
    // Assigned directly, not through setPlaceHolder, so that the label is filled once, by the
    // refresh at the end, when font and size are set.
    placeholder_ = placeholder;
    setHorizontalAlignment(alignment);
    // Size::ZERO, which the short factory passes, leaves the label's dimensions untouched; one
    // positive side is enough to set both.
    if (dimensions.width > 0 || dimensions.height > 0)
        setDimensions(dimensions.width, dimensions.height);
    if (isFontFile(fontName))
        setTTFConfig(TTFConfig(fontName, fontSize));
    else {
        setSystemFontName(fontName);
        setSystemFontSize(fontSize);
    }
    refresh();
    return true;
}

// The Label:: qualification is essential: this class's own setString and setTextColor call
// refresh, so unqualified calls would recurse without end.
void TextFieldTTF::refresh() {
    if (inputText_.empty()) {
        Label::setTextColor(placeholderColor_);
        Label::setString(placeholder_);
        return;
    }
    Label::setTextColor(textColor_);
    if (!secure_) {
        Label::setString(inputText_);
        return;
    }
    std::string bullets;
    // One bullet for each code point, not each byte: a text of "a" and a two-byte letter shows two
    // bullets.
    for (size_t i = 0, n = getCharCount(); i < n; ++i) bullets += BULLET;
    Label::setString(bullets);
}

void TextFieldTTF::setString(const std::string& text) {
    inputText_ = text;
    refresh();
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder) {
    placeholder_ = placeholder;
    refresh();
}

void TextFieldTTF::setTextColor(const Color4B& color) {
    textColor_ = color;
    refresh();
}

void TextFieldTTF::setPlaceHolderColor(const Color4B& color) {
    placeholderColor_ = color;
    refresh();
}

void TextFieldTTF::setSecureTextEntry(bool secure) {
    secure_ = secure;
    refresh();
}

size_t TextFieldTTF::getCharCount() const {
    return decodeUtf8(inputText_).size();
}

bool TextFieldTTF::attachWithIME() {
    return IMEDelegate::attachWithIME();
}

bool TextFieldTTF::detachWithIME() {
    return IMEDelegate::detachWithIME();
}

// Turns the delegate's refusal into permission; without a delegate attaching is allowed.
// canDetachWithIME works the same way.
bool TextFieldTTF::canAttachWithIME() {
    return !(delegate_ && delegate_->onTextFieldAttachWithIME(this));
}

bool TextFieldTTF::canDetachWithIME() {
    return !(delegate_ && delegate_->onTextFieldDetachWithIME(this));
}

// For "ab\ncd" the delegate is asked about "ab", which is then appended, and next about "\n"; if
// neither is refused the field detaches, and "cd" is not inserted. A refusal of "ab" returns at
// once, so the line feed is not handled either.
void TextFieldTTF::insertText(const char* text, size_t length) {
    if (!text || length == 0)
        return;
    std::string typed(text, length);
    // Text before a line feed is inserted; the line feed itself ends the input.
    size_t lineFeed = typed.find('\n');
    // Without a line feed, find gives npos and substr takes the whole text.
    std::string before = typed.substr(0, lineFeed);
    if (!before.empty()) {
        if (delegate_ && delegate_->onTextFieldInsertText(this, before.c_str(), before.size()))
            return;
        inputText_ += before;
        refresh();
    }
    if (lineFeed == std::string::npos)
        return;
    if (delegate_ && delegate_->onTextFieldInsertText(this, "\n", 1))
        return;
    detachWithIME();
}

void TextFieldTTF::deleteBackward() {
    if (inputText_.empty())
        return;
    // The delegate hears which character would go: the last one of the field's text.
    size_t length = lastCharacterLength(inputText_);
    // The pointer leads into inputText_ itself, so a delegate that needs the character later must
    // copy it before the text changes.
    if (delegate_ &&
        delegate_->onTextFieldDeleteBackward(this, inputText_.c_str() + inputText_.size() - length, length))
        return;
    inputText_.erase(inputText_.size() - length);
    refresh();
}

void TextFieldTTF::moveCursorOffset(int offset) {
    if (delegate_)
        delegate_->moveCursorOffset(offset);
}

std::string TextFieldTTF::getContentText() {
    // With a delegate set, its answer stands in for the field's text, even when it is empty.
    return delegate_ ? delegate_->getContentText() : inputText_;
}

void TextFieldTTF::keyEnterClicked() {
    if (delegate_)
        delegate_->handleKeyEnterClicked();
}

}  // namespace engine
