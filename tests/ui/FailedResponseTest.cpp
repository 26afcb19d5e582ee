// The one way a screen shows a failed server answer: which failures it shows itself and which
// the central handling keeps, the text the player reads, and the error dialog's duration, on a
// game view built from the packaged dialog layouts.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Label.h"
#include "net/WebResponse.h"
#include "ui/FailedResponse.h"
#include "ui/QuillmoorScreen.h"
#include "ui/ViewFixture.h"

namespace pool {
namespace {

// The smallest screen that can show dialogs. The private constructor leaves create() as the way to
// make one, so each instance is autoreleased and is not deleted by the test.
class GameView : public QuillmoorScreen {
  public:
    static GameView* create() {
        auto* view = new GameView();
        view->autorelease();
        return view;
    }

  private:
    GameView() : QuillmoorScreen("failed") {}
};

// An answer as the server client hands it to a screen (released by the test).
engine::RefPtr<WebResponse> answer(long status, const std::string& error) {
    // The object is born with one reference and the RefPtr adds its own. The release below gives
    // up the first, so the answer is freed with its last RefPtr; without it each answer would
    // leak.
    engine::RefPtr<WebResponse> response(new WebResponse("http://127.0.0.1/play", error, nullptr,
                                                         WebResponseType::ERROR, status));
    response->release();
    return response;
}

// The text of the message dialog the view draws, or "" without one.
std::string drawnText(BasicScreen* view) {
    // Reads the text from the scene itself, so a test can compare what is drawn with what the view
    // recorded. The first label among the dialog's children counts, and a dialog without a label
    // gives "" just as a missing dialog does.
    engine::Node* dialog = view->getChildByTag(BasicScreen::DIALOG_TAG);
    if (!dialog)
        return "";
    for (engine::Node* child : dialog->getChildren())
        if (auto* label = dynamic_cast<engine::Label*>(child))
            return label->getString();
    return "";
}

class FailedResponseTest : public testing::ViewFixture {
  protected:
    // Pictures, layout and texts are registered before the view is made and can ask for them. Each
    // text is different, so a test can tell which key was used. The step comes before the check
    // that the view is the current screen.
    void SetUp() override {
        ViewFixture::SetUp();
        sheet("common_components", {"ball_large_gloss.png"});
        sheet("nine_patch", {"pa9_dialog_bg.png"});
        layout("failed", {});
        addText("error_00001", "en", "Too slow.");
        addText("error_00002", "en", "Server away.");
        addText("error_00003", "en", "Signed out.");
        addText(UNREADABLE, "en", "Unreadable.");
        view_ = GameView::create();
        view_->init("failed", {}, true, true);
        step();
        ASSERT_EQ(BasicScreen::getCurrentScreen(), view_);
    }

    // This is the key of a text, not the text itself; the player reads "Unreadable."
    static constexpr const char* UNREADABLE = "msg_unreadable_for_test";
    GameView* view_ = nullptr;
};

TEST_F(FailedResponseTest, EachRuleShowsItsFailuresWithTheTextThePlayerReads) {
    using Shown = FailedResponse::Shown;
    struct Case {
        long status;
        const char* error;
        FailedResponse::Options options;
        const char* shown;  // null: nothing shown
    };
    // The four rules under test: the defaults, the defaults plus 401, every failure, and every
    // failure with a replacement for answers that have no usable text.
    const FailedResponse::Options handled;
    const FailedResponse::Options signIn{.shown = Shown::HANDLED_OR_401};
    const FailedResponse::Options every{.shown = Shown::EVERY};
    const FailedResponse::Options popup{.shown = Shown::EVERY, .unreadableText = UNREADABLE};
    // Statuses are listed one by one because the split does not follow ranges: 501 belongs to the
    // screen while 500, 502, 503 and 504 do not, and 401 is kept back although 400, 404 and 422
    // are shown.
    const std::vector<Case> cases = {
        // The screen's own failures: the server's text.
        {422, "Not your turn", handled, "Not your turn"},
        {404, "Not found", handled, "Not found"},
        {400, "Bad request", handled, "Bad request"},
        {501, "Not implemented", handled, "Not implemented"},
        // The central handling's: nothing here.
        {-255, "timed out", handled, nullptr},
        {-1, "no connection", handled, nullptr},
        {401, "unauthorised", handled, nullptr},
        {500, "boom", handled, nullptr},
        {502, "boom", handled, nullptr},
        {503, "boom", handled, nullptr},
        {504, "boom", handled, nullptr},
        // A success carries no failure to tell.
        {200, "", handled, nullptr},
        // Sign-in screens also tell a refused sign-in, in the localised fixed text.
        {401, "unauthorised", signIn, "Signed out."},
        {422, "Name taken", signIn, "Name taken"},
        {503, "boom", signIn, nullptr},
        {-255, "timed out", signIn, nullptr},
        // Every failure, the fixed texts for the centrally handled statuses.
        {-255, "timed out", every, "Too slow."},
        {-1, "no connection", every, "Server away."},
        {504, "boom", every, "Server away."},
        {401, "unauthorised", every, "Signed out."},
        {422, "Not your turn", every, "Not your turn"},
        // A popup's: an unreadable answer, or one without a text, reads as unreadable.
        {-254, "JSON parse failed: <html>", popup, "Unreadable."},
        {422, "", popup, "Unreadable."},
        {-1, "no connection", popup, "Server away."},
        {422, "Not your turn", popup, "Not your turn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.status) + " \"" + c.error + "\" rule " +
                     std::to_string(static_cast<int>(c.options.shown)));
        // Clears the dialog of the row before; otherwise the check that a silent row has no dialog
        // would find the old one.
        view_->hideDialog(0);
        // The dialog count runs on across rows, so each row compares with its own starting value.
        const int before = view_->getDialogCount();
        const engine::RefPtr<WebResponse> response = answer(c.status, c.error);

        // The return value tells the caller whether a dialog was shown, so it must be false for
        // exactly the rows with a null text.
        EXPECT_EQ(FailedResponse::show(view_, response.get(), c.options), c.shown != nullptr);

        if (!c.shown) {
            EXPECT_EQ(view_->getDialogCount(), before);
            EXPECT_EQ(view_->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
            continue;
        }
        // An assertion, because the lines below read through getLastDialog(), which is null while
        // no dialog has been shown.
        ASSERT_EQ(view_->getDialogCount(), before + 1);
        EXPECT_EQ(view_->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
        EXPECT_EQ(view_->getLastDialog()->text, c.shown);
        EXPECT_EQ(view_->getLastDialog()->delay, 0);
        // The line above checks the recorded request; this one checks the label that was really
        // drawn.
        EXPECT_EQ(drawnText(view_), c.shown);
        // The view takes no input while the error is up, which is why the dialog must give it back
        // when it ends.
        EXPECT_FALSE(view_->isEnabled());
    }
}

TEST_F(FailedResponseTest, TheDialogStaysForItsDurationThenGivesTheViewBack) {
    struct Case {
        float seconds;
        bool byDefault;
    };
    // The first row leaves the options out and so tests the default duration; the second passes
    // its own 5 seconds.
    for (const Case& c : {Case{FailedResponse::SECONDS, true}, Case{5.0f, false}}) {
        SCOPED_TRACE(c.seconds);
        const engine::RefPtr<WebResponse> response = answer(422, "Not your turn");
        if (c.byDefault)
            ASSERT_TRUE(FailedResponse::show(view_, response.get()));
        else
            ASSERT_TRUE(FailedResponse::show(view_, response.get(), {.seconds = c.seconds}));
        EXPECT_FLOAT_EQ(view_->getLastDialog()->duration, c.seconds);

        // Looks just before and just after the end: with 3 seconds the dialog is still there at
        // 2.9 and gone at 3.1.
        advance(c.seconds - 0.1f);
        EXPECT_EQ(drawnText(view_), "Not your turn");
        EXPECT_FALSE(view_->isEnabled());
        advance(0.2f);
        EXPECT_EQ(view_->getChildByTag(BasicScreen::DIALOG_TAG), nullptr);
        EXPECT_TRUE(view_->isEnabled());
    }
    // The loop compares the default with the constant itself and would pass for other values too,
    // so the 3 seconds are pinned here.
    EXPECT_FLOAT_EQ(FailedResponse::SECONDS, 3.0f);
}

TEST_F(FailedResponseTest, AFailedAnswerReplacesTheWaitDialog) {
    // The wait dialog is left open on purpose. The error has to take its place rather than cover
    // it, or the wait would reappear and keep the view disabled once the error's 3 seconds are
    // over.
    view_->showDialog("Loading...", BasicScreen::WAIT_DIALOG, 0, 0);
    const engine::RefPtr<WebResponse> response = answer(422, "Not your turn");
    ASSERT_TRUE(FailedResponse::show(view_, response.get()));
    EXPECT_EQ(drawnText(view_), "Not your turn");
    advance(FailedResponse::SECONDS + 0.1f);
    EXPECT_EQ(view_->getChildByTag(BasicScreen::DIALOG_TAG), nullptr) << "the wait does not come back";
    EXPECT_TRUE(view_->isEnabled());
}

TEST_F(FailedResponseTest, AKeptTextIsShownUnlessEmptyAndNothingIsShownWithoutAViewOrAnAnswer) {
    // An empty text counts as nothing to tell: the result is false and no dialog is recorded.
    EXPECT_FALSE(FailedResponse::show(view_, std::string()));
    EXPECT_EQ(view_->getLastDialog(), nullptr);
    // The cast selects the overload that takes an answer, since a bare null does not say which
    // kind is meant.
    EXPECT_FALSE(FailedResponse::show(view_, static_cast<const WebResponse*>(nullptr)));
    const engine::RefPtr<WebResponse> response = answer(422, "Not your turn");
    // Both overloads must accept a null view and report false.
    EXPECT_FALSE(FailedResponse::show(nullptr, response.get()));
    EXPECT_FALSE(FailedResponse::show(nullptr, std::string("Not found")));
    EXPECT_EQ(view_->getLastDialog(), nullptr);

    // A kept text gets the same kind of dialog and the same default duration as a failed answer.
    ASSERT_TRUE(FailedResponse::show(view_, std::string("Not found")));
    EXPECT_EQ(view_->getLastDialog()->kind, BasicScreen::ERROR_DIALOG);
    EXPECT_FLOAT_EQ(view_->getLastDialog()->duration, FailedResponse::SECONDS);
    EXPECT_EQ(drawnText(view_), "Not found");
}

}  // namespace
}  // namespace pool
