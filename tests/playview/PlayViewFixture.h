#pragma once

// The play screens on the engine stand-in with the real package and the SDL renderer headless:
// a registered match between the signed-in player and an opponent (the computer, or a person),
// the players in the registry, the view built as the game builds it, and the frames driven by
// hand.
#include <json/value.h>

#include <list>
#include <string>

#include "core/NotificationQueue.h"
#include "engine/event/NotificationCenter.h"
#include "engine/scene/Label.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "screens/play/PlayScreen.h"
#include "tableview/TableViewFixture.h"

namespace pool::testing {

class PlayViewFixture : public TableViewFixture {
  protected:
    static constexpr int COMPUTER_AVATAR = -1001;

    void SetUp() override {
        TableViewFixture::SetUp();
        // The texts the play screens show, one statement at a time.
        const std::string texts = readSourceFile("assets/sql/display-texts-play.sql");
        for (size_t at = 0, end; (end = texts.find(";\n", at)) != std::string::npos; at = end + 2)
            exec(texts.substr(at, end - at + 1));
        addText("msg_loading", "en", "Loading...");
        // The play view builds its own table.
        view_->removeFromParent();
        players(true);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(&target_);
        TableViewFixture::TearDown();
    }

    // The signed-in player and the opponent in the registry; the opponent is the computer or not.
    static void players(bool computer) {
        Json::Value reply(Json::objectValue);
        Json::Value me(Json::objectValue), opponent(Json::objectValue);
        me["id"] = ME;
        me["n"] = "Ada";
        me["a"] = 3;
        me["xp"] = 120;
        opponent["id"] = OPPONENT;
        opponent["n"] = computer ? "Computer" : "Grace";
        opponent["a"] = computer ? COMPUTER_AVATAR : 5;
        reply["u"].append(me);
        reply["u"].append(opponent);
        Player::updatePlayers(reply, false);
    }

    // A racked match of the state, registered and made current.
    Match* current(int state = PLAY_STATE) {
        Match* match = rack();
        match->setState(getStateForInt(state));
        match->retain();
        MatchController::getInstance()->setMatch(match);
        MatchController::getInstance()->setCurrentMatchId(MATCH_ID);
        return match;
    }

    // Initialises a view and steps until its layout and sheets are loaded and it says it is shown.
    template <class View> bool display(View* view) {
        bool shown = false;
        view->loadedCallback = [&shown] { shown = true; };
        view->init();
        for (int i = 0; i < 600 && !shown; ++i) {
            engine::SpriteFrameCache::getInstance()->waitForLoader();
            step();
        }
        view->loadedCallback = nullptr;
        return shown;
    }

    // The play view built and displayed as the controllers build it.
    PlayScreen* open() {
        PlayScreen* view = PlayScreen::create();
        EXPECT_TRUE(display(view)) << "the view was not displayed";
        step();
        return view;
    }

    // Counts the queued notifications of a name from now on.
    int* count(const std::string& name) {
        engine::NotificationCenter::getInstance()->removeObserver(&target_, name);
        counts_.push_back(0);
        int* counter = &counts_.back();
        engine::NotificationCenter::getInstance()->addObserver(
            &target_, [counter](engine::Ref*) { ++*counter; }, name);
        return counter;
    }

    // Taps the node's centre and lets the touch end.
    void tap(engine::Node* node) {
        ASSERT_NE(node, nullptr);
        const engine::Size size = node->getContentSize();
        touches_.tap(node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2)));
        step();
    }

    // The table's power bar pulled down by `pull` and let go, a frame a step; false without a bar.
    bool pullPowerBar(PoolLayer* table, float pull) {
        engine::Node* tab = table ? table->getObject(table->getPowerBarTabName()) : nullptr;
        if (!tab)
            return false;
        const engine::Vec2 start = tab->getParent()->convertToWorldSpace(tab->getPosition());
        for (const engine::Vec2& at : {start, start + engine::Vec2(0, -pull / 2), start + engine::Vec2(0, -pull)}) {
            if (at == start)
                touches_.began(0, at);
            else
                touches_.moved(0, at);
            step();
        }
        touches_.ended(0, start + engine::Vec2(0, -pull));
        step();
        return true;
    }

    // Game time in big frames, for waits of many seconds.
    void skip(float seconds) {
        for (float t = 0; t < seconds - 1e-4f; t += 0.25f) step(0.25f);
    }

    static std::string text(engine::Node* node) {
        auto* label = dynamic_cast<engine::Label*>(node);
        return label ? label->getString() : "";
    }
    static bool shown(BasicScreen* view, const std::string& name) {
        engine::Node* node = view->getObject(name);
        return node && node->isVisible();
    }

  private:
    struct Target : engine::Ref {
    } target_;
    std::list<int> counts_;
};

}  // namespace pool::testing
