/*
 * Drives a text field the way the platform does: text, delete and enter arrive through the IME
 * dispatcher, and taps through the touch fixture. The fixture puts one field into a scene, records
 * its four events and answers the Java cursor call with a stub, so that tests can compare text,
 * visible part, cursor and events. A test opens the keyboard before it types, because the
 * dispatcher passes input to the attached field. Cursor and window start are byte offsets into the
 * UTF-8 text, and must fall between characters.
 */
#include "ui/CursorTextField.h"

#include <string>
#include <vector>

#include "UiFixture.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "java/JavaRegistry.h"

namespace pool {
namespace {

using testing::addFrame;

const std::string E_ACUTE = "\xC3\xA9";   // two bytes
const std::string EURO = "\xE2\x82\xAC";  // three bytes
// Three bytes as well, but a single character in the shown text, where it takes up as much width
// as a letter.
const std::string ELLIPSIS = "\xE2\x80\xA6";

std::string repeat(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

// A field of 100 x 40 centred at (640, 360), so 90 points of text fit. In the fixed-metric font
// every character is 10 wide: nine characters (plus the 1 between neighbours) no longer fit.
class CursorTextFieldTest : public testing::UiFixture {
  protected:
    void SetUp() override {
        UiFixture::SetUp();
        addFrame("txt_field.png", 100, 40);
        // The stub does nothing; what matters is that the registry keeps its calls, from which
        // reportedCursors reads the positions.
        java::JavaRegistry::getInstance().registerMethod(
            CursorTextField::JAVA_CLASS, CursorTextField::SET_CURSOR_METHOD,
            CursorTextField::SET_CURSOR_SIGNATURE, [](const java::JArgs&) { return java::JValue(); });
        // Recording starts before the field is made, so no event of its life is missed by count.
        for (const char* name : {CursorTextField::TEXT_CHANGED, CursorTextField::KEYBOARD_OPENED,
                                 CursorTextField::KEYBOARD_CLOSED, CursorTextField::STARTED_EDIT})
            record(name);
        // Centred at 640 and 100 wide, the field reaches from 590 to 690; the taps further down
        // are worked out from that left edge.
        field_ = makeField(640);
    }

    CursorTextField* makeField(float x, int32_t maxLength = CursorTextField::DEFAULT_MAX_LENGTH) {
        CursorTextField* field = CursorTextField::textFieldWithPlaceHolder(
            "Name", maxLength, "Arial", 20, engine::Scale9Sprite::createWithSpriteFrameName("txt_field.png"));
        field->setPosition(x, 360);
        scene_->addChild(field);
        return field;
    }

    // The whole text goes in as one insertion, so typing several characters in one call raises a
    // single TEXT_CHANGED.
    static void type(const std::string& text) {
        engine::IMEDispatcher::getInstance()->dispatchInsertText(text);
    }
    static void typeEach(const std::string& text) {
        for (char c : text) type(std::string(1, c));
    }
    static void backspace() { engine::IMEDispatcher::getInstance()->dispatchDeleteBackward(); }
    std::string shown() const { return field_->getTextField()->getString(); }
    // The positions come in the order of the calls, so back() is the latest one reported.
    static std::vector<int32_t> reportedCursors() {
        std::vector<int32_t> result;
        for (const auto& call : java::JavaRegistry::getInstance().callsTo(CursorTextField::SET_CURSOR_METHOD))
            result.push_back(std::get<int32_t>(call.args.at(0)));
        return result;
    }

    CursorTextField* field_ = nullptr;
};

TEST_F(CursorTextFieldTest, AnEmptyFieldShowsASpaceUnderThePlaceholder) {
    EXPECT_EQ(shown(), " ");
    EXPECT_TRUE(field_->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(field_->getPlaceholderLabel()->getString(), "Name");
    EXPECT_FALSE(field_->getCursorSprite()->isVisible());
    EXPECT_TRUE(field_->isEnabled());
    EXPECT_EQ(field_->getContentSize(), engine::Size(100, 40));
    // The text sits 5 above the middle of the 40 high field. Left alignment, tested below, puts it
    // at 20 instead.
    EXPECT_EQ(field_->getTextField()->getPosition(), engine::Vec2(50, 25));

    field_->openKeyboard();
    type("a");
    EXPECT_FALSE(field_->getPlaceholderLabel()->isVisible());
    // Deleting the last character has to bring back the whole empty state, placeholder and single
    // space included.
    backspace();
    EXPECT_TRUE(field_->getPlaceholderLabel()->isVisible());
    EXPECT_EQ(shown(), " ");
}

// The space an empty field holds is not drawn: in a password field it would show as a dot over
// the placeholder.
TEST_F(CursorTextFieldTest, AnEmptyPasswordFieldDrawsNoDot) {
    field_->setIsPasswordField(true);
    EXPECT_FALSE(field_->getTextField()->isVisible());
    field_->openKeyboard();
    type("ab");
    EXPECT_TRUE(field_->getTextField()->isVisible());
    // The qualified call reads the string of the Label base, which holds the dots that are drawn.
    EXPECT_EQ(field_->getTextField()->Label::getString(), "\xE2\x80\xA2\xE2\x80\xA2") << "two dots for two letters";
    backspace();
    backspace();
    EXPECT_FALSE(field_->getTextField()->isVisible());
    EXPECT_TRUE(field_->getPlaceholderLabel()->isVisible());
}

TEST_F(CursorTextFieldTest, TypingPastTheWidthShowsTheEndAfterAnEllipsis) {
    field_->openKeyboard();
    EXPECT_EQ(count(CursorTextField::KEYBOARD_OPENED), 1);
    EXPECT_EQ(count(CursorTextField::STARTED_EDIT), 1);
    EXPECT_TRUE(field_->getCursorSprite()->isVisible());

    struct Step {
        char typed;
        std::string shown;
    };
    // Eight characters take 8 x 10 + 7 = 87 points and fit into 90; with i it would be 98. The
    // window then shows an ellipsis and the last seven letters, eight characters again, and moves
    // on by one letter for j.
    const std::vector<Step> table = {
        {'a', "a"},
        {'b', "ab"},
        {'c', "abc"},
        {'d', "abcd"},
        {'e', "abcde"},
        {'f', "abcdef"},
        {'g', "abcdefg"},
        {'h', "abcdefgh"},
        {'i', ELLIPSIS + "cdefghi"},
        {'j', ELLIPSIS + "defghij"},
    };
    for (const Step& step : table) {
        SCOPED_TRACE(std::string(1, step.typed));
        type(std::string(1, step.typed));
        EXPECT_EQ(shown(), step.shown);
        // The cursor stays at the right end of the shown text.
        EXPECT_FLOAT_EQ(field_->getCursorSprite()->getPositionX(),
                        field_->getTextField()->getContentSize().width / 2);
    }
    // Only the shown text is shortened; the field keeps all ten letters and announces each of the
    // ten insertions.
    EXPECT_EQ(field_->getText(), "abcdefghij");
    EXPECT_EQ(count(CursorTextField::TEXT_CHANGED), 10);
    EXPECT_TRUE(field_->hasBeenEdited());
}

TEST_F(CursorTextFieldTest, TouchingTheLeftOfAWindowFromTheStartKeepsTheStart) {
    field_->openKeyboard();
    type("abcdefgh");
    field_->moveCursorOffset(8);  // already at the end: stays
    for (int i = 0; i < 8; ++i) field_->moveCursorOffset(-1);
    EXPECT_EQ(field_->getCursorPosition(), 0);
    type("x");
    EXPECT_EQ(shown(), "xabcdefgh") << "nine characters, the last one at the edge";
    type("y");
    // The cursor is at 2 and the window starts at 0, so this time the text is cut at its end and
    // the ellipsis stands on the right.
    EXPECT_EQ(shown(), "xyabcdef" + ELLIPSIS);
    EXPECT_EQ(field_->getWindowStart(), 0);

    // The text field's left edge is 45 left of the field's middle: 12 points in is nearest to
    // the boundary after the first character.
    touches_.tap(engine::Vec2(590 + 5 + 12, 365));
    EXPECT_EQ(field_->getCursorPosition(), 1);
    EXPECT_EQ(field_->getWindowStart(), 0);
    EXPECT_EQ(shown(), "xyabcdef" + ELLIPSIS);
    ASSERT_FALSE(reportedCursors().empty());
    EXPECT_EQ(reportedCursors().back(), 1);
    // Exactly between two boundaries the right one wins.
    touches_.tap(engine::Vec2(590 + 5 + 15, 365));
    EXPECT_EQ(field_->getCursorPosition(), 2);
}

TEST_F(CursorTextFieldTest, DeletingBehindAMovedWindowRealignsItsStart) {
    field_->setInputString(repeat(E_ACUTE, 20));
    // Twenty é are 40 bytes. The seven that are shown take 14, so the window starts at 40 - 14 =
    // 26.
    EXPECT_EQ(field_->getWindowStart(), 26);
    EXPECT_EQ(shown(), ELLIPSIS + repeat(E_ACUTE, 7));
    field_->openKeyboard();
    field_->moveCursorOffset(-1);
    // The cursor has gone back one é, from 40 to 38, and the three bytes of the euro take it to
    // 41. The window start lies before the insertion and stays.
    type(EURO);
    EXPECT_EQ(field_->getCursorPosition(), 41);
    EXPECT_EQ(field_->getWindowStart(), 26);

    backspace();
    // The start went back by the three bytes of the euro, into an é, and moved on to its end.
    EXPECT_EQ(field_->getText(), repeat(E_ACUTE, 20));
    EXPECT_EQ(field_->getCursorPosition(), 38);
    // 26 - 3 = 23 is odd and thus inside an é, since each starts at an even byte. Moving on to 24
    // leaves 16 bytes, the eight é shown below.
    EXPECT_EQ(field_->getWindowStart(), 24);
    EXPECT_EQ(shown(), ELLIPSIS + repeat(E_ACUTE, 8));
}

TEST_F(CursorTextFieldTest, MultiByteCharactersMoveAndGoWhole) {
    field_->openKeyboard();
    type("a" + E_ACUTE + EURO);
    EXPECT_EQ(field_->getCharOffsetFromCursorOffset(), 3);
    // The characters end at bytes 1, 3 and 6, so the cursor may stand only at 0, 1, 3 or 6. The
    // offset -5 goes back just one character, from 3 to 1; 2 passes both a and é; 9 stops at the
    // end.
    const std::vector<std::pair<int, int32_t>> moves = {{-1, 3}, {-5, 1}, {-1, 0}, {-1, 0},
                                                        {2, 3},  {9, 6},  {0, 6}};
    for (const auto& [offset, cursor] : moves) {
        SCOPED_TRACE(offset);
        field_->moveCursorOffset(offset);
        EXPECT_EQ(field_->getCursorPosition(), cursor);
    }
    // One delete takes the whole character before the cursor: three bytes for the euro, then two
    // for the é.
    backspace();
    EXPECT_EQ(field_->getText(), "a" + E_ACUTE);
    backspace();
    EXPECT_EQ(field_->getText(), "a");
    EXPECT_EQ(field_->getCursorPosition(), 1);

    // Deleting works on a disabled field; typing does not, and raises nothing.
    field_->setEnabled(false);
    // The count is taken here so that the checks below do not depend on how many events came
    // before.
    const int changes = count(CursorTextField::TEXT_CHANGED);
    type("z");
    EXPECT_EQ(field_->getText(), "a");
    EXPECT_EQ(count(CursorTextField::TEXT_CHANGED), changes);
    backspace();
    EXPECT_EQ(field_->getText(), "");
    EXPECT_EQ(count(CursorTextField::TEXT_CHANGED), changes + 1);
    backspace();  // nothing before the cursor: no event
    EXPECT_EQ(count(CursorTextField::TEXT_CHANGED), changes + 1);
}

TEST_F(CursorTextFieldTest, TheMaximumLengthIsTestedBeforeEachInsertion) {
    // 254 bytes are still under the limit, so the five typed next go in whole and the text ends at
    // 259. Only the insertion after that finds the limit reached.
    field_->setInputString(std::string(254, 'a'));
    field_->openKeyboard();
    type("bcdef");
    EXPECT_EQ(field_->getText().size(), 259u);
    type("g");
    EXPECT_EQ(field_->getText().size(), 259u);
    // One event for each call of type; setting the text directly raised none.
    EXPECT_EQ(count(CursorTextField::TEXT_CHANGED), 2) << "a refused insertion is still announced";
}

TEST_F(CursorTextFieldTest, EnterAfterPreventCloseKeepsTheKeyboardOnce) {
    int enters = 0;
    // The handler is called with a null sender, so it cannot learn from it which field was meant.
    field_->setKeyEnterSelector([&enters](engine::Ref* sender) {
        EXPECT_EQ(sender, nullptr);
        ++enters;
    });
    field_->openKeyboard();
    field_->preventClose();
    engine::IMEDispatcher::getInstance()->dispatchKeyEnter();
    EXPECT_TRUE(field_->isEditing());
    EXPECT_EQ(enters, 1);
    EXPECT_EQ(count(CursorTextField::KEYBOARD_CLOSED), 0);

    // preventClose held for one enter only. This second one closes the keyboard, and the handler
    // has run both times.
    engine::IMEDispatcher::getInstance()->dispatchKeyEnter();
    EXPECT_FALSE(field_->isEditing());
    EXPECT_FALSE(field_->getCursorSprite()->isVisible());
    EXPECT_EQ(count(CursorTextField::KEYBOARD_CLOSED), 1);
    EXPECT_EQ(enters, 2);
    EXPECT_EQ(field_->getText(), "") << "enter inserts nothing";
}

TEST_F(CursorTextFieldTest, OpeningAnotherFieldClosesThisOneUnlessCloseWasPrevented) {
    // Its span of 850 to 950 does not overlap the first field.
    CursorTextField* second = makeField(900);
    field_->openKeyboard();
    second->openKeyboard();
    EXPECT_FALSE(field_->isEditing());
    EXPECT_FALSE(field_->getCursorSprite()->isVisible());
    EXPECT_TRUE(second->isEditing());
    EXPECT_EQ(lastUserData_[CursorTextField::STARTED_EDIT], second);

    field_->openKeyboard();
    EXPECT_FALSE(second->isEditing());
    // This has to come after the field is open again and before the other one opens, since it is
    // that opening which would otherwise end the editing here.
    field_->preventClose();
    second->openKeyboard();
    EXPECT_TRUE(field_->isEditing());
    EXPECT_TRUE(field_->getCursorSprite()->isVisible());

    // closeKeyboard names the field that stays open.
    second->closeKeyboard(second);
    EXPECT_TRUE(second->isEditing());
    // With null no field is exempt, so this one closes.
    second->closeKeyboard(nullptr);
    EXPECT_FALSE(second->isEditing());
}

TEST_F(CursorTextFieldTest, LeftAlignmentStartsFifteenUnitsIn) {
    field_->setAlignment(engine::TextHAlignment::LEFT);
    EXPECT_EQ(field_->getTextField()->getPosition(), engine::Vec2(15, 20));
    EXPECT_EQ(field_->getTextField()->getAnchorPoint(), engine::Vec2(0, 0.5f));
    EXPECT_EQ(field_->getPlaceholderLabel()->getPosition(), engine::Vec2(15, 20));
    field_->openKeyboard();
    // The cursor sprite hangs in a holder, so its place within the field is the sum of both
    // positions: 15 when empty, and 15 + 2 x 10 = 35 after two letters.
    EXPECT_FLOAT_EQ(field_->getCursorHolder()->getPositionX() + field_->getCursorSprite()->getPositionX(),
                    15);
    type("ab");
    EXPECT_FLOAT_EQ(field_->getCursorHolder()->getPositionX() + field_->getCursorSprite()->getPositionX(),
                    35);
}

TEST_F(CursorTextFieldTest, ATapOpensTheKeyboardAndATouchElsewhereClosesItLater) {
    field_->setInputString("hello");
    // This moves the cursor away from the end, so that the 5 checked below can only come from the
    // tap attaching the field.
    field_->moveCursorOffset(-3);
    touches_.tap(engine::Vec2(640, 360));
    EXPECT_TRUE(field_->isEditing());
    EXPECT_EQ(field_->getCursorPosition(), 5) << "attaching puts the cursor at the end";

    touches_.tap(engine::Vec2(100, 100));
    // Closing is delayed: the field is still open 0.1 s after the touch and closed by 0.25 s.
    step(0.1f);
    EXPECT_TRUE(field_->isEditing());
    step(0.15f);
    EXPECT_FALSE(field_->isEditing());

    // Hidden or disabled, a tap does nothing.
    field_->setEnabled(false);
    touches_.tap(engine::Vec2(640, 360));
    EXPECT_FALSE(field_->isEditing());
}

TEST_F(CursorTextFieldTest, LeavingTheSceneEndsEditing) {
    field_->openKeyboard();
    field_->removeFromParent();
    EXPECT_FALSE(field_->isEditing());
    // The dispatcher must let go of the field when it leaves the scene, or later input would be
    // sent to a field that may no longer exist.
    EXPECT_EQ(engine::IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
}

}  // namespace
}  // namespace pool
