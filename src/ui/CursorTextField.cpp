/*
 * Edits one line of UTF-8 text of which only the part that fits the field's width is drawn, with a
 * blinking bar as the cursor. content_ holds the whole text; cursor_, windowStart_ and windowEnd_
 * are byte offsets into it, while the engine's text field is given only the string to draw.
 * Keyboard callbacks and touches change content_ or cursor_ and then call displayText, which picks
 * the window again, draws it and places the bar. Opening the keyboard dispatches an event on which
 * other fields listening for it close theirs. The factory methods run initWithString before
 * initCursorSprite, and the field needs both before it is used.
 */
#include "ui/CursorTextField.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/EventListenerTouch.h"
#include "engine/event/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "java/JavaRegistry.h"
#include "core/DisplayHelper.h"

namespace pool {

namespace {

const char* const ELLIPSIS = "\xE2\x80\xA6";  // "…"
// In bytes, not characters: displayText adds it to a byte offset into the shown string, so it must
// change together with ELLIPSIS.
const int32_t ELLIPSIS_LENGTH = 3;
// Share of the field's width that the shown text may take.
const float TEXT_WIDTH_SHARE = 0.9f;
// The text sits this much above the field's middle; left-aligned text starts this far in.
const float TEXT_RAISE = 5;
const float LEFT_MARGIN = 15;
const float CURSOR_WIDTH = 4;
const float BLINK_HALF_PERIOD = 0.25f;
const float CLOSE_DELAY = 0.2f;
const char* const CLOSE_KEY = "cursortextfield_close";
const engine::Color3B PLACEHOLDER_GREY(127, 127, 127);

// In UTF-8 the bytes after a character's first one have the form 10xxxxxx: 0xA9 gives 0x80 here, a
// letter such as 0x61 gives 0x40.
bool isContinuation(unsigned char byte) {
    return (byte & 0xC0) == 0x80;
}

// The length of the character starting at the byte, as utf8::next steps; a byte that starts no
// valid sequence counts as one character, so that bad input never stops the field.
int32_t sequenceLength(const std::string& text, int32_t position) {
    // The position must lie before the end of the text. The result is at least 1, which is what
    // lets the loops that step by it come to an end.
    const auto lead = static_cast<unsigned char>(text[static_cast<size_t>(position)]);
    int32_t length = 1;
    // The lead byte's high bits give the length: 0xC3 masked with 0xE0 is 0xC0, so two bytes; 0xE2
    // masked with 0xF0 is 0xE0, so three.
    if ((lead & 0xE0) == 0xC0)
        length = 2;
    else if ((lead & 0xF0) == 0xE0)
        length = 3;
    else if ((lead & 0xF8) == 0xF0)
        length = 4;
    const auto size = static_cast<int32_t>(text.size());
    // A sequence cut off by the end of the text counts as one byte, so a step from inside the text
    // never passes its end.
    if (position + length > size)
        return 1;
    for (int32_t i = 1; i < length; ++i)
        if (!isContinuation(static_cast<unsigned char>(text[static_cast<size_t>(position + i)])))
            return 1;
    return length;
}

engine::EventDispatcher* dispatcher() {
    return engine::Director::getInstance()->getEventDispatcher();
}

}  // namespace

CursorTextField* CursorTextField::textFieldWithPlaceHolder(const std::string& placeholder,
                                                           const std::string& fontName, float fontSize,
                                                           engine::Node* background) {
    return textFieldWithPlaceHolder(placeholder, DEFAULT_MAX_LENGTH, fontName, fontSize, background);
}

CursorTextField* CursorTextField::textFieldWithPlaceHolder(const std::string& placeholder, int32_t maxLength,
                                                           const std::string& fontName, float fontSize,
                                                           engine::Node* background) {
    // A failed initialisation is released directly, as the field is not in the autorelease pool
    // yet; the destructor copes with the members still null by then.
    auto* field = new CursorTextField();
    if (!field->initWithString(placeholder, maxLength, fontName, fontSize, background)) {
        field->release();
        return nullptr;
    }
    field->initCursorSprite(static_cast<int>(fontSize));
    field->autorelease();
    return field;
}

// The delegate is cleared before the keyboard is detached, so that the detaching calls nothing on
// a field being destroyed. The two releases balance the retains in initWithString and
// initCursorSprite.
CursorTextField::~CursorTextField() {
    removeListeners();
    if (textField_) {
        textField_->setDelegate(nullptr);
        textField_->detachWithIME();
    }
    if (background_)
        background_->release();
    if (cursorSprite_)
        cursorSprite_->release();
}

bool CursorTextField::initWithString(const std::string& placeholder, int32_t maxLength,
                                     const std::string& fontName, float fontSize, engine::Node* background) {
    // Refuses a second initialisation, which would add the children twice, and a missing
    // background, since the field takes its size from it.
    if (textField_ || !background)
        return false;
    textField_ = engine::TextFieldTTF::textFieldWithPlaceHolder(placeholder, fontName, fontSize);
    if (!textField_)
        return false;
    textField_->setDelegate(this);

    background_ = background;
    background_->retain();
    // Anchored at its lower left corner, the background covers exactly the box whose size the
    // field takes from it.
    background_->setAnchorPoint(engine::Vec2(0, 0));
    setContentSize(background_->getContentSize());
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);

    // Stands where the text stands, so that displayText can give the bar's x relative to the
    // text's anchor point.
    cursorHolder_ = engine::Node::create();
    addChild(background_);
    addChild(textField_);
    addChild(cursorHolder_);
    textField_->setString(" ");
    const engine::Size size = getContentSize();
    const engine::Vec2 centre(size.width / 2, size.height / 2 + TEXT_RAISE);
    textField_->setPosition(centre);
    cursorHolder_->setPosition(centre);
    // Compared with content_.size(), so it limits bytes: a limit of 10 is reached by ten ASCII
    // letters or by five two-byte ones.
    maxLength_ = maxLength;

    // A label apart from the text field, as the field always holds at least a space;
    // updatePlaceholder shows one or the other.
    placeholder_ = engine::Label::createWithSystemFont(placeholder, fontName, fontSize);
    placeholder_->setPosition(centre);
    placeholder_->setColor(PLACEHOLDER_GREY);
    addChild(placeholder_, textField_->getLocalZOrder() + 1);
    windowStart_ = 0;
    windowEnd_ = 0;
    return true;
}

void CursorTextField::initCursorSprite(int size) {
    enabled_ = true;
    textField_->setTextColor(engine::Color4B::BLACK);

    // An opaque black bar: zero bytes in the 24-bit colour format.
    const int height = std::max(size, 1);
    // Three bytes for each pixel: a bar 4 wide and 20 high takes 240. The height is at least 1, so
    // a font size below 1 still gives a texture with pixels.
    std::vector<uint8_t> black(static_cast<size_t>(CURSOR_WIDTH) * static_cast<size_t>(height) * 3, 0);
    auto* texture = engine::Texture2D::create();
    texture->initWithData(black.data(), black.size(), engine::Texture2D::PixelFormat::RGB888,
                          static_cast<int>(CURSOR_WIDTH), height,
                          engine::Size(CURSOR_WIDTH, static_cast<float>(height)));
    cursorSprite_ = engine::Sprite::createWithTexture(texture);
    cursorSprite_->retain();
    cursorSprite_->setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    cursorSprite_->setVisible(false);
    cursorHolder_->addChild(cursorSprite_, textField_->getLocalZOrder() + 2);
    // One blink takes two half periods, 0.5 s. It changes only the opacity; whether the bar is
    // seen at all is switched by openKeyboard and closeRule through its visibility.
    cursorSprite_->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::FadeOut::create(BLINK_HALF_PERIOD), engine::FadeIn::create(BLINK_HALF_PERIOD))));

    // Comes last because displayText places cursorSprite_, which must exist by then.
    content_.clear();
    cursor_ = 0;
    displayText();
}

// Replaces the text without testing maxLength_ and without raising TEXT_CHANGED. With the cursor
// and the window's end both at the end of the text, displayText shows the tail of one that is too
// wide.
void CursorTextField::setInputString(const std::string& text) {
    content_ = text;
    textField_->setString(content_.empty() ? " " : content_);
    windowStart_ = 0;
    windowEnd_ = static_cast<int32_t>(content_.size());
    cursor_ = windowEnd_;
    displayText();
}

void CursorTextField::addPlaceholder(const std::string& text) {
    placeholder_->setString(text);
}

void CursorTextField::setIsPasswordField(bool password) {
    textField_->setSecureTextEntry(password);
}

void CursorTextField::setAlignment(engine::TextHAlignment alignment) {
    textField_->setAlignment(alignment, engine::TextVAlignment::CENTER);
    if (alignment != engine::TextHAlignment::LEFT)
        return;
    // Only left alignment moves anything: with the anchor on the left edge the text grows to the
    // right from a fixed start.
    const engine::Vec2 start(LEFT_MARGIN, getContentSize().height / 2);
    textField_->setPosition(start);
    textField_->setAnchorPoint(engine::Vec2(0, 0.5f));
    cursorHolder_->setPosition(start);
    placeholder_->setAnchorPoint(engine::Vec2(0, 0.5f));
    placeholder_->setPosition(start);
    // Must equal the horizontal anchor just given to the text, as displayText works out the bar's
    // x from it.
    alignmentAnchor_ = 0;
}

// displayText takes its width limit from the content size, so the size set here also decides how
// much text fits.
void CursorTextField::setBackgroundSize(const engine::Size& size) {
    background_->setContentSize(size);
    setContentSize(size);
    const engine::Vec2 centre(size.width / 2, size.height / 2 + TEXT_RAISE);
    textField_->setPosition(centre);
    cursorHolder_->setPosition(centre);
}

// The event carries this field as its sender, by which its own STARTED_EDIT listener knows not to
// close it again.
void CursorTextField::openKeyboard() {
    editing_ = true;
    cursorSprite_->setVisible(true);
    textField_->attachWithIME();
    raise(STARTED_EDIT);
}

void CursorTextField::closeKeyboard(CursorTextField* other) {
    closeRule(other, true);
}

void CursorTextField::closeKeyboardWrapper(float /*elapsed*/) {
    closeRule(nullptr, false);
}

// With checkOther set, a field passed as other stays open, so a caller can close all but one by
// passing that one to each. The placeholder is brought up to date even when nothing closes.
void CursorTextField::closeRule(const CursorTextField* other, bool checkOther) {
    updatePlaceholder();
    if (checkOther && other == this)
        return;
    if (!editing_)
        return;
    // closeAllowed_ holds off a single close: while it is false, a request leaves the keyboard
    // open and only sets it to true, and the next request closes.
    if (closeAllowed_) {
        cursorSprite_->setVisible(false);
        textField_->detachWithIME();
        editing_ = false;
    } else {
        closeAllowed_ = true;
    }
}

// Turns the byte offset into a count of characters: in "aéb" a cursor at byte 3, after the
// two-byte "é", gives 2.
int32_t CursorTextField::getCharOffsetFromCursorOffset() const {
    int32_t count = 0;
    for (int32_t position = 0; position < cursor_; position += sequenceLength(content_, position)) ++count;
    return count;
}

bool CursorTextField::onTextFieldAttachWithIME(engine::TextFieldTTF* /*sender*/) {
    raise(KEYBOARD_OPENED);
    // Editing starts with the cursor at the end of the text, wherever it was before; displayText
    // may still pull it back to the window's end.
    cursor_ = static_cast<int32_t>(content_.size());
    displayText();
    return false;
}

bool CursorTextField::onTextFieldDetachWithIME(engine::TextFieldTTF* /*sender*/) {
    raise(KEYBOARD_CLOSED);
    return false;
}

bool CursorTextField::onTextFieldInsertText(engine::TextFieldTTF* /*sender*/, const char* text,
                                            size_t length) {
    // A disabled field swallows the input: the text stays as it is and no event is raised.
    if (!enabled_)
        return true;
    // Only a leading newline counts as the enter key; one further on in the input is inserted like
    // other text.
    if (text && text[0] == '\n') {
        // The enter key.
        updatePlaceholder();
        if (editing_)
            closeRule(nullptr, false);
    } else if (text && static_cast<int32_t>(content_.size()) < maxLength_) {
        // The limit is tested before the insertion, so one insertion may pass it. The cursor
        // moves by what was really inserted (up to a terminating zero).
        const std::string inserted(text, strnlen(text, length));
        content_.insert(static_cast<size_t>(cursor_), inserted);
        cursor_ += static_cast<int32_t>(inserted.size());
        // The window's end moves with the cursor, so a cursor that stood at the end stays there
        // and displayText keeps the newly typed text in view.
        windowEnd_ += static_cast<int32_t>(inserted.size());
        displayText();
    }
    // Reached after the enter key and at a full field too, so TEXT_CHANGED does not prove that
    // content_ differs.
    edited_ = true;
    raise(TEXT_CHANGED);
    return true;
}

bool CursorTextField::onTextFieldDeleteBackward(engine::TextFieldTTF* /*sender*/, const char* /*deletedText*/,
                                                size_t /*length*/) {
    if (cursor_ <= 0)
        return true;
    // The character that ends at the cursor, found in the text itself: the engine field reports
    // a character of what it shows, which need not be the one before the cursor.
    const Character deleted = characterBefore(cursor_);
    // Measured up to the cursor, not by the character's own length, so that nothing after the
    // cursor is erased if it stands inside a sequence. At least one byte goes.
    const int32_t length = std::max(1, cursor_ - deleted.start);
    cursor_ -= length;
    content_.erase(static_cast<size_t>(cursor_), static_cast<size_t>(length));
    // Moving the start back by the same number of bytes brings earlier text into view. It may land
    // inside a character: with "é" first, start 2 less one byte is 1. displayText then moves it to
    // a boundary or picks another start.
    if (windowStart_ > 0)
        windowStart_ = std::max(0, windowStart_ - length);
    windowEnd_ = std::min(windowEnd_, static_cast<int32_t>(content_.size()));
    displayText();
    edited_ = true;
    raise(TEXT_CHANGED);
    return true;
}

// Forward steps go by whole characters and stop at the end of the text. Only cursor_ changes here;
// the bar follows at the next displayText.
void CursorTextField::moveCursorOffset(int offset) {
    const auto size = static_cast<int32_t>(content_.size());
    if (offset > 0) {
        for (int i = 0; i < offset && cursor_ < size; ++i) cursor_ += sequenceLength(content_, cursor_);
    } else if (offset < 0 && cursor_ > 0) {
        // One character back, whatever the size of the offset.
        --cursor_;
        // Steps on back to the character's first byte: in "aéb" a cursor at 3 goes to 2, a
        // continuation byte, and then to 1.
        while (cursor_ > 0 &&
               isContinuation(static_cast<unsigned char>(content_[static_cast<size_t>(cursor_)])))
            --cursor_;
    }
}

void CursorTextField::handleKeyEnterClicked() {
    if (enterCallback_)
        enterCallback_(nullptr);
}

void CursorTextField::onEnter() {
    Node::onEnter();
    // Clears what an earlier entry may have left, so that no listener is registered twice.
    removeListeners();

    auto* startedEdit = engine::EventListenerCustom::create(STARTED_EDIT, [this](engine::EventCustom* event) {
        // Only one field edits at a time.
        if (event->getUserData() != this)
            closeRule(nullptr, false);
    });
    auto* keyboardHidden = engine::EventListenerCustom::create(
        DisplayHelper::KEYBOARD_HIDDEN, [this](engine::EventCustom*) { updatePlaceholder(); });
    auto* touches = engine::EventListenerTouchOneByOne::create();
    touches->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
    touches->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
    touches->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
    // A cancelled touch ends without opening the keyboard or moving the cursor.
    touches->onTouchCancelled = [this](engine::Touch*, engine::Event*) { touching_ = false; };
    for (engine::EventListener* listener :
         std::vector<engine::EventListener*>{startedEdit, keyboardHidden, touches}) {
        dispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
        // Kept so that removeListeners can take off exactly these, on leaving the scene or on
        // destruction.
        listeners_.emplace_back(listener);
    }
}

// The listeners go first, so the field no longer answers events while its keyboard is being
// closed.
void CursorTextField::onExit() {
    removeListeners();
    if (editing_)
        closeRule(nullptr, false);
    Node::onExit();
}

void CursorTextField::removeListeners() {
    for (auto& listener : listeners_) dispatcher()->removeEventListener(listener.get());
    listeners_.clear();
}

void CursorTextField::updatePlaceholder() {
    placeholder_->setVisible(content_.empty());
    // An empty field holds a space for its measures; a password field would draw it as a dot.
    textField_->setVisible(!content_.empty());
}

// Passes the field as user data, so that listeners can tell which field the event came from.
void CursorTextField::raise(const char* eventName) {
    dispatcher()->dispatchCustomEvent(eventName, this);
}

// Sends a count of characters, not the byte offset. Called when a touch places the cursor and when
// displayText pulls it back into the window.
void CursorTextField::reportCursor() const {
    java::callStaticVoidMethod(JAVA_CLASS, SET_CURSOR_METHOD, SET_CURSOR_SIGNATURE,
                               {getCharOffsetFromCursorOffset()});
}

// The measuring methods take the font from the text field itself, so that widths are measured for
// the font in which the text is drawn.
std::string CursorTextField::fontName() const {
    return textField_->getFont().name;
}

int CursorTextField::fontSize() const {
    return static_cast<int>(textField_->getFont().size);
}

float CursorTextField::widthOf(const std::string& character) const {
    return Localiser::getCharWidth(fontName(), fontSize(), character);
}

float CursorTextField::stringWidth(const std::string& text) const {
    return Localiser::getStringWidth(fontName(), fontSize(), text);
}

CursorTextField::Character CursorTextField::characterAt(int32_t position) const {
    return {position, sequenceLength(content_, position)};
}

// For a position inside a character it gives that character, and for position 0 one of length 0.
// In "aéb", position 3 gives start 1 and length 2. The cost grows with the position, as each call
// starts from the beginning.
CursorTextField::Character CursorTextField::characterBefore(int32_t position) const {
    // Found by stepping from the beginning, as a text can only be decoded forwards.
    Character last{0, 0};
    for (int32_t start = 0; start < position;) {
        const int32_t length = sequenceLength(content_, start);
        last = {start, length};
        start += length;
    }
    return last;
}

// Must run after a change to content_ for the drawing to follow. If the whole text fits it is
// shown whole; otherwise one end of the window is held, the other is found by adding up character
// widths, and "…" marks each side where text is left out.
void CursorTextField::displayText() {
    updatePlaceholder();
    const auto size = static_cast<int32_t>(content_.size());
    const float maxWidth = TEXT_WIDTH_SHARE * getContentSize().width;
    auto text = [this](const Character& c) {
        return content_.substr(static_cast<size_t>(c.start), static_cast<size_t>(c.length));
    };
    int32_t& s = windowStart_;
    int32_t& e = windowEnd_;
    // The text may have become shorter since the window was chosen, and the offsets index into it
    // below.
    s = std::clamp(s, 0, size);
    e = std::clamp(e, 0, size);

    std::string shown;
    if (Localiser::getIndicativeWidth(fontName(), fontSize(), content_) <= maxWidth) {
        s = 0;
        e = size;
        shown = content_.empty() ? " " : content_;
    } else {
        const float ellipsis = widthOf(ELLIPSIS);
        // With the cursor before the window's end, the start is held and the end is found again
        // from it. Say the limit is 100, "…" and each one-byte character are 10 wide, and s is 5
        // in a text of 20: nine characters fit after the leading "…", so e becomes 14.
        if (cursor_ < e) {
            float acc = s == 0 ? 0 : ellipsis;
            e = s;
            while (e < size) {
                // A start left inside a character by a deletion moves to the next boundary.
                while (e < size &&
                       isContinuation(static_cast<unsigned char>(content_[static_cast<size_t>(e)]))) {
                    // The end started out from s, so both move together and the window still
                    // begins at a character.
                    ++s;
                    ++e;
                }
                if (e >= size)
                    break;
                const Character c = characterAt(e);
                const float width = widthOf(text(c));
                if (acc + width > maxWidth)
                    break;
                e += c.length;
                acc += width;
            }
            if (e >= size) {
                // The end is in view: widen the window to the left.
                while (s > 0) {
                    const Character c = characterBefore(s);
                    acc += widthOf(text(c));
                    if (acc > maxWidth)
                        break;
                    s = c.start;
                }
            } else {
                // Room for the trailing "…".
                float total = acc + ellipsis;
                // Going on with the example, a second "…" makes 110, so one character is dropped:
                // e is 13, and eight characters with two "…" take exactly 100.
                while (total > maxWidth && e > s) {
                    const Character c = characterBefore(e);
                    total -= widthOf(text(c));
                    e = std::max(c.start, s);
                }
            }
        } else {
            // With the cursor at the window's end or after it, the end is held and the start is
            // sought backwards, so the text just before the cursor stays in view.
            float acc = 0;
            if (e == 0) {
                s = 0;
            } else {
                s = e;
                // Room for one "…" is set aside before any character is counted.
                acc = ellipsis;
                while (s > 0) {
                    const Character c = characterBefore(s);
                    const float width = widthOf(text(c));
                    if (acc + width > maxWidth)
                        break;
                    s = c.start;
                    acc += width;
                }
            }
            // The beginning is in view, so the room that is left goes to the text after the
            // window's end.
            if (s == 0) {
                while (e < size) {
                    const Character c = characterAt(e);
                    acc += widthOf(text(c));
                    if (acc > maxWidth)
                        break;
                    e += c.length;
                }
            } else {
                // Adds a second "…" and drops characters from the left until the sum fits. With
                // the widths above and e at 12, s first reaches 3 and then goes to 4.
                float total = ellipsis + acc;
                while (total > maxWidth && s < e) {
                    const Character c = characterAt(s);
                    total -= widthOf(text(c));
                    s += c.length;
                }
            }
        }
        shown = (s > 0 ? ELLIPSIS : "") +
                content_.substr(static_cast<size_t>(s), static_cast<size_t>(e - s)) +
                (e < size ? ELLIPSIS : "");
    }
    // Set before the width is read below, since the bar is placed against the string now shown.
    textField_->setString(shown);

    // Shortening the window can leave the cursor beyond its end; it is pulled back so that the bar
    // stays within the text, and the Java side is told.
    if (e < cursor_) {
        cursor_ = e;
        reportCursor();
    }

    // The holder stands at the text's anchor point, so the text reaches from -width *
    // alignmentAnchor_ to width * (1 - alignmentAnchor_): for a width of 80 and an anchor of 0.5,
    // from -40 to 40.
    const float width = textField_->getContentSize().width;
    float x = 0;
    if (cursor_ == 0) {
        x = -width * alignmentAnchor_;
    } else if (cursor_ == size) {
        x = width * (1 - alignmentAnchor_);
    } else {
        // The cursor's byte offset in the shown string: cursor 8 and start 5 give 3, plus 3 for
        // the leading "…", so the first 6 bytes are measured. The clamp covers a cursor left of
        // the window, which would give a negative count.
        int32_t n = cursor_ - s + (s > 0 ? ELLIPSIS_LENGTH : 0);
        n = std::clamp(n, 0, static_cast<int32_t>(shown.size()));
        x = stringWidth(shown.substr(0, static_cast<size_t>(n))) - width * alignmentAnchor_;
    }
    cursorSprite_->setPosition(x, 0);
}

// Takes x in the field's own space, the one in which the text's bounding box is given. A touch
// beside the text goes to the nearer end of the window, not of the whole text.
void CursorTextField::moveCursor(float x) {
    const engine::Rect box = textField_->getBoundingBox();
    const float left = box.getMinX();
    if (x <= left) {
        cursor_ = windowStart_;
    } else if (x >= box.getMaxX()) {
        cursor_ = windowEnd_;
    } else {
        // The character boundary of the shown text nearest to the touch.
        const float target = x - left;
        const std::string lead = windowStart_ > 0 ? ELLIPSIS : "";
        int32_t boundary = windowStart_;
        float boundaryWidth = stringWidth(lead);
        // Stands if the loop finds no boundary, as when the measured widths add up to less than
        // the box.
        cursor_ = windowEnd_;
        while (boundary < windowEnd_) {
            if (target <= boundaryWidth) {
                cursor_ = boundary;
                break;
            }
            const int32_t next = std::min(boundary + sequenceLength(content_, boundary), windowEnd_);
            // Measures the whole lead-in up to the boundary instead of adding up single
            // characters, just as displayText does to place the bar.
            const float nextWidth =
                stringWidth(lead + content_.substr(static_cast<size_t>(windowStart_),
                                                   static_cast<size_t>(next - windowStart_)));
            if (target <= nextWidth) {
                // The nearer edge wins, and the right one on a tie. Between edges at 30 and 40, a
                // target of 34 goes to 30 and one of 35 to 40.
                cursor_ = target - boundaryWidth < nextWidth - target ? boundary : next;
                break;
            }
            boundary = next;
            boundaryWidth = nextWidth;
        }
    }
    if (cursor_ < windowStart_)
        cursor_ += sequenceLength(content_, cursor_);
    // Comes before the report, as displayText may still move the cursor.
    displayText();
    reportCursor();
}

// The point is in the field's own space, so only the size of the bounding box is used, with the
// origin at 0. x is written even when the touch lies outside.
bool CursorTextField::touchInside(engine::Touch* touch, float* x) const {
    const engine::Vec2 point = convertToNodeSpace(touch->getLocation());
    const engine::Rect box = getBoundingBox();
    if (x)
        *x = point.x;
    return engine::Rect(0, 0, box.size.width, box.size.height).containsPoint(point);
}

bool CursorTextField::onTouchBegan(engine::Touch* touch, engine::Event* event) {
    if (!enabled_ || !isAncestorVisible(this))
        return false;
    if (touchInside(touch, nullptr)) {
        if (!isTop(this, touch->getLocation()))
            return false;
        // Must be set before the call, as onTouchMoved does nothing while it is false.
        touching_ = true;
        onTouchMoved(touch, event);
        return true;
    }
    // A touch outside closes the keyboard only after CLOSE_DELAY. The touch itself is not claimed.
    if (editing_)
        scheduleOnce([this](float elapsed) { closeKeyboardWrapper(elapsed); }, CLOSE_DELAY, CLOSE_KEY);
    touching_ = false;
    return false;
}

void CursorTextField::onTouchMoved(engine::Touch* touch, engine::Event* /*event*/) {
    if (!touching_)
        return;
    float x = 0;
    // Once the finger leaves the field this stays false for the rest of the touch, so coming back
    // neither moves the cursor nor opens the keyboard.
    touching_ = touchInside(touch, &x);
    if (touching_ && editing_)
        moveCursor(x);
}

void CursorTextField::onTouchEnded(engine::Touch* touch, engine::Event* /*event*/) {
    // Only a touch that was still inside at its last move counts. It opens the keyboard on a field
    // not being edited, and otherwise places the cursor.
    if (touching_ && isAncestorVisible(this)) {
        float x = 0;
        touchInside(touch, &x);
        if (editing_)
            moveCursor(x);
        else
            openKeyboard();
    }
    touching_ = false;
}

}  // namespace pool
