/*
 * Exercises the text field together with the keyboard dispatcher that feeds it. Input enters
 * through the dispatcher, which passes it to the attached field, and the field asks its delegate
 * before it changes its text or its hold on the keyboard. The delegates and the fixture's keyboard
 * hook write into one shared journal, so the expectations check the order of calls across both as
 * well as the calls themselves. Tests empty the journal between steps to look at one step at a
 * time.
 */
#include "engine/scene/TextFieldTTF.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/scene/IMEDispatcher.h"
#include "engine/scene/TextMeasurer.h"

namespace engine {
namespace {

using Journal = std::vector<std::string>;

// Records every hook; `refuse` makes the hooks that can refuse do so.
class RecordingDelegate : public TextFieldDelegate {
  public:
    explicit RecordingDelegate(Journal& journal, std::string name = "")
        : journal_(journal), name_(std::move(name)) {}
    bool onTextFieldAttachWithIME(TextFieldTTF*) override { return note("attach", refuseAttach); }
    // The returned flag means "the delegate has dealt with it": true stops the field from carrying
    // out its own action, false lets it go on.
    bool onTextFieldDetachWithIME(TextFieldTTF*) override { return note("detach", refuseDetach); }
    bool onTextFieldInsertText(TextFieldTTF*, const char* text, size_t length) override {
        return note("insert " + std::string(text, length), refuseInsert);
    }
    bool onTextFieldDeleteBackward(TextFieldTTF*, const char* text, size_t length) override {
        return note("delete " + std::string(text, length), refuseDelete);
    }
    void moveCursorOffset(int offset) override { note("move " + std::to_string(offset), false); }
    // With no name given this is "content of " with a trailing space, which is what the unnamed
    // delegate's test expects.
    std::string getContentText() override { return "content of " + name_; }
    void handleKeyEnterClicked() override {
        note("enter", false);
        if (onEnter)
            onEnter();
    }

    bool refuseAttach = false, refuseDetach = false, refuseInsert = false, refuseDelete = false;
    std::function<void()> onEnter;

  private:
    // Writes the entry before returning the answer, so a refused call shows up in the journal just
    // like an accepted one.
    bool note(const std::string& what, bool result) {
        journal_.push_back(name_.empty() ? what : name_ + " " + what);
        return result;
    }
    Journal& journal_;
    std::string name_;
};

// Text fields measured by the fixed-metric measurer: at size 20 a character is 10 wide.
class TextFieldTTFTest : public ::testing::Test {
  protected:
    void SetUp() override {
        TextMeasurer::resetForTests();
        // The dispatcher is a singleton that outlives each test, so every SetUp installs a hook
        // that writes to the current fixture's journal.
        IMEDispatcher::getInstance()->setKeyboardHook(
            [this](bool shown) { journal.push_back(shown ? "keyboard shown" : "keyboard hidden"); });
    }
    // Hands over the entries and leaves the journal empty, so each expectation covers only what
    // happened since the previous take().
    Journal take() { return std::exchange(journal, {}); }
    static IMEDispatcher* ime() { return IMEDispatcher::getInstance(); }

    Journal journal;
};

TEST_F(TextFieldTTFTest, ShowsThePlaceholderOrTheText) {
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("Name", "Arial", 20);
    EXPECT_TRUE(field->isSystemFontLabel());
    EXPECT_EQ(field->getString(), "");
    EXPECT_EQ(field->getContentSize(), Size(40, 24));  // the placeholder's width
    // The cast reads the colour the underlying label draws with. While the text is empty, that is
    // the placeholder's colour.
    EXPECT_EQ(static_cast<const Label&>(*field).getTextColor(), field->getPlaceHolderColor());

    field->setTextColor(Color4B::BLACK);
    field->setString("h\xC3\xA9llo");  // five code points, six bytes
    EXPECT_EQ(field->getString(), "h\xC3\xA9llo");
    EXPECT_EQ(field->getCharCount(), 5u);
    // The width follows code points, not bytes: 5 characters × 10 = 50, where six bytes would give
    // 60.
    EXPECT_EQ(field->getContentSize().width, 50);
    EXPECT_EQ(static_cast<const Label&>(*field).getTextColor(), Color4B::BLACK);

    field->setSecureTextEntry(true);
    // The label holds what is drawn, one three-byte mask character for each of the five code
    // points. The field's own getString() still returns the real text.
    EXPECT_EQ(field->Label::getString(), "\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2\xE2\x80\xA2");
    EXPECT_EQ(field->getString(), "h\xC3\xA9llo");

    TextFieldTTF* ttf = TextFieldTTF::textFieldWithPlaceHolder("", "fonts/Lato.ttf", 20);
    EXPECT_FALSE(ttf->isSystemFontLabel());
    EXPECT_EQ(ttf->getContentSize().width, 0);
}

TEST_F(TextFieldTTFTest, TheDelegateDecidesOverInput) {
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("", "Arial", 20);
    RecordingDelegate delegate(journal);
    field->setDelegate(&delegate);

    // A refused attach must stop before the keyboard is touched, so the journal holds "attach" and
    // no "keyboard shown".
    delegate.refuseAttach = true;
    EXPECT_FALSE(field->attachWithIME());
    EXPECT_EQ(take(), Journal{"attach"});
    delegate.refuseAttach = false;
    EXPECT_TRUE(field->attachWithIME());
    EXPECT_TRUE(field->isAttachedWithIME());
    EXPECT_EQ(take(), (Journal{"attach", "keyboard shown"}));

    ime()->dispatchInsertText("ab");
    delegate.refuseInsert = true;
    ime()->dispatchInsertText("c");
    EXPECT_EQ(field->getString(), "ab");  // the delegate took over the second insertion
    delegate.refuseInsert = false;
    ime()->dispatchInsertText("\xC3\xA9");
    ime()->dispatchDeleteBackward();  // the whole two-byte character goes
    EXPECT_EQ(field->getString(), "ab");
    ime()->dispatchMoveCursorOffset(-1);
    // The dispatcher returns the delegate's answer here, not the field's own text "ab".
    EXPECT_EQ(ime()->getContentText(), "content of ");
    EXPECT_EQ(take(), (Journal{"insert ab", "insert c", "insert \xC3\xA9", "delete \xC3\xA9", "move -1"}));

    // Text before a line feed is inserted, the line feed ends the input.
    ime()->dispatchInsertText("cd\nef");
    // The "ef" after the line feed is dropped. The line feed reaches the delegate as an insertion
    // of its own, and since the delegate does not refuse it, the field detaches.
    EXPECT_EQ(field->getString(), "abcd");
    EXPECT_FALSE(field->isAttachedWithIME());
    EXPECT_EQ(take(), (Journal{"insert cd", "insert \n", "detach", "keyboard hidden"}));
    ime()->dispatchInsertText("x");  // nobody holds the keyboard
    EXPECT_EQ(take(), Journal{});

    // A refused detach keeps the keyboard.
    field->attachWithIME();
    delegate.refuseDetach = true;
    EXPECT_FALSE(field->detachWithIME());
    EXPECT_TRUE(field->isAttachedWithIME());
    // Without a delegate nobody can refuse, so the same detach now succeeds.
    field->setDelegate(nullptr);
    EXPECT_TRUE(field->detachWithIME());
}

TEST_F(TextFieldTTFTest, OneFieldHoldsTheKeyboardAtATime) {
    TextFieldTTF* first = TextFieldTTF::textFieldWithPlaceHolder("", "Arial", 20);
    TextFieldTTF* second = TextFieldTTF::textFieldWithPlaceHolder("", "Arial", 20);
    RecordingDelegate one(journal, "first"), two(journal, "second");
    first->setDelegate(&one);
    second->setDelegate(&two);
    first->attachWithIME();
    take();

    // Attaching the second field first asks the holder to let go. The holder refuses, so the
    // second delegate is not even asked: the journal below has no "second attach" between the two
    // "first detach" entries.
    one.refuseDetach = true;
    EXPECT_FALSE(second->attachWithIME());
    one.refuseDetach = false;
    EXPECT_TRUE(second->attachWithIME());
    EXPECT_EQ(ime()->getAttachedDelegate(), second);
    EXPECT_EQ(take(), (Journal{"first detach", "first detach", "second attach", "keyboard shown"}));

    // Enter goes to the field attached when the key went down, after its line feed: the first
    // field's enter may open the next one without the next one closing at once.
    two.refuseInsert = true;  // the game's field handles the line feed itself
    // Runs inside the enter call, so the keyboard changes hands while the key is still being
    // dispatched. The first field must still hold it afterwards.
    two.onEnter = [&] { first->attachWithIME(); };
    ime()->dispatchKeyEnter();
    EXPECT_EQ(ime()->getAttachedDelegate(), first);
    EXPECT_EQ(take(), (Journal{"second insert \n", "second enter", "second detach", "first attach",
                               "keyboard shown"}));
}

TEST_F(TextFieldTTFTest, AFieldThatGoesGivesTheKeyboardBack) {
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("", "Arial", 20);
    field->retain();
    field->attachWithIME();
    take();
    // Clearing the pool drops the pool's reference, leaving the one from retain(). The release()
    // after it is therefore the last and destroys the field while it is attached.
    AutoreleasePool::getInstance()->clear();
    field->release();
    EXPECT_FALSE(ime()->isAnyDelegateAttached());
    EXPECT_EQ(take(), Journal{"keyboard hidden"});
    ime()->dispatchKeyEnter();  // harmless with nobody attached
}

TEST_F(TextFieldTTFTest, EnterIsNotDeliveredToAFieldDestroyedByItsLineFeed) {
    TextFieldTTF* field = TextFieldTTF::textFieldWithPlaceHolder("", "Arial", 20);
    field->retain();
    AutoreleasePool::getInstance()->clear();
    RecordingDelegate delegate(journal);
    delegate.refuseInsert = true;
    field->setDelegate(&delegate);
    field->attachWithIME();
    take();
    // The line feed closes the dialog that owned the field.
    struct Closer : RecordingDelegate {
        using RecordingDelegate::RecordingDelegate;
        TextFieldTTF* owned = nullptr;
        bool onTextFieldInsertText(TextFieldTTF* sender, const char* text, size_t length) override {
            RecordingDelegate::onTextFieldInsertText(sender, text, length);
            // The delegate is cleared before the release, so the field's destruction adds no
            // "detach" entry to the journal.
            owned->setDelegate(nullptr);
            // The pool was cleared earlier, so this drops the last reference and the field dies in
            // the middle of its own insert call.
            owned->release();
            return true;
        }
    } closer(journal);
    closer.owned = field;
    field->setDelegate(&closer);
    ime()->dispatchKeyEnter();
    // No "enter" follows: the dispatcher must notice that the field it started with has gone.
    EXPECT_EQ(take(), (Journal{"insert \n", "keyboard hidden"}));
}

}  // namespace
}  // namespace engine
