#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/audio/RecordingAudio.h"
#include "engine/scene/Label.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/TestPeer.h"
#include "screens/menu/LeagueMatchesScreenState.h"
#include "model/MatchState.h"
#include "ui/BasicScreen.h"
#include "ui/ViewFixture.h"

namespace pool::testing {

// The popups over the table, built from the packaged layouts, with the signed-in player ME, the
// opponent OPPONENT in the player registry, matches registered in the match controller, and the
// game server played by a scripted peer on loopback. Presses go through the touch dispatch;
// time is the fixture's.
class MatchPopupFixture : public ViewFixture {
  protected:
    static constexpr int ME = 7;
    static constexpr int OPPONENT = 9;
    static constexpr int MATCH_ID = 40;
    // Mode x 100 + rule: the break of a started match, a finished one, a forfeited one, an open
    // invitation, a live match's break.
    static constexpr int BREAK = 201;
    static constexpr int COMPLETED = 301;
    static constexpr int FORFEITED = 401;
    static constexpr int INVITATION = 101;
    static constexpr int LIVE_BREAK = 2001;

    void SetUp() override {
        ViewFixture::SetUp();
        engine::AudioEngine::setCurrent(&audio_);
        BasicScreen::setClock([this] { return now_; });
        ServerRequest::init(20, peer.url(), peer.url() + "status", false);
        ServerRequest::setCurrentUserForTests(ME);
        Player::addPlayer(Player::create(OPPONENT, "Rival Rob"));
    }

    void TearDown() override {
        engine::AudioEngine::setCurrent(nullptr);
        ViewFixture::TearDown();
    }

    // The sound files played, in order.
    std::vector<std::string> playedSounds() const {
        std::vector<std::string> paths;
        for (const auto& call : audio_.callsOf(engine::RecordingAudio::Op::PLAY_EFFECT)) paths.push_back(call.path);
        return paths;
    }

    // Registered and made current; the mover is the player whose turn it is.
    Match* addMatch(int stateId, int mover = ME, int id = MATCH_ID, int opponent = OPPONENT) {
        Match* match = new Match(id, ME, mover, opponent, getStateForInt(stateId));
        MatchController::getInstance()->setMatch(match);
        MatchController::getInstance()->setCurrentMatchId(id);
        return match;
    }

    // Frames until the condition holds, with real time for the peer's answers and the loaders.
    bool until(const std::function<bool()>& condition) {
        return TestPeer::stepUntil([&] {
            if (condition())
                return true;
            step();
            return false;
        });
    }

    static BasicScreen* current() { return BasicScreen::getCurrentScreen(); }
    // The match list is current and its own view shown (the list layer on the loaded main menu).
    static bool showsMatchList() {
        return ScreenState::getCurrentState() == LeagueMatchesScreenState::getInstance() &&
               LeagueMatchesScreenState::getLayer() != nullptr;
    }
    static BasicScreen* dialogLayer(const char* name) { return current() ? current()->getDialogLayer(name) : nullptr; }
    // The dialog shown on the view now, or null.
    static const BasicScreen::Dialog* shownDialog(BasicScreen* view) {
        return view && view->getChildByTag(BasicScreen::DIALOG_TAG) ? view->getLastDialog() : nullptr;
    }

    // A label below the node shows the text.
    static bool showsText(engine::Node* node, const std::string& text) {
        if (!node)
            return false;
        if (auto* label = dynamic_cast<engine::Label*>(node); label && label->getString() == text)
            return true;
        for (engine::Node* child : node->getChildren())
            if (showsText(child, text))
                return true;
        return false;
    }

    // The game server's match-list answer holding one match record (JSON members of the record).
    static std::string listAnswer(const std::string& record) {
        return R"({"lu": 3, "m": [{"id": 40, "o": 9, "ua": 2, )" + record + R"(}], "u": [{"id": 9, "n": "Rival Rob"}]})";
    }

    // Presses the named button of the view as a finger does.
    ::testing::AssertionResult press(BasicScreen* view, const std::string& name) {
        engine::Node* node = view ? view->getObject(name) : nullptr;
        auto* item = dynamic_cast<engine::MenuItem*>(node);
        if (!item)
            return ::testing::AssertionFailure() << "no button " << name;
        if (!item->isEnabled())
            return ::testing::AssertionFailure() << name << " is disabled";
        now_ += 1000000;
        tap(item);
        step();
        return ::testing::AssertionSuccess();
    }

    TestPeer peer;
    engine::RecordingAudio audio_;
};

}  // namespace pool::testing
