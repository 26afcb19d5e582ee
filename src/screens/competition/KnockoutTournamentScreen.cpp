/*
 * Draws the knockout ladder from the current tournament: round panels, players, result lines,
 * prizes and the flashing frames of matches that wait for an opponent. display builds the fixed
 * parts once, while displayTournamentLadder throws away the ladder layer and draws it anew,
 * calling showRound for each round. Objects drawn for the ladder are remembered by name in drawn_,
 * and the frames also in highlights_, so that a redraw can unregister the first and the flash
 * timer can find the second.
 */
#include "screens/competition/KnockoutTournamentScreen.h"

#include <set>

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "engine/action/ActionInstant.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "model/KnockoutTournament.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "ui/CreditsUI.h"

namespace pool {

namespace {

const char* const TITLE = "loc_tournament";
const char* const LOGO = "pos_tournament_logo";
const char* const FIRST_PRIZE = "pos_first_prize";
const char* const SECOND_PRIZE = "pos_second_prize";
const char* const CREDITS = "pos_credits_panel";
const char* const DETAILS = "pos_player_details";
const char* const NAME = "pos_opponent_name";
const char* const UNKNOWN_AVATAR = "cmp_avatar_unknown";
const char* const OWN_HIGHLIGHT = "cmp_player_highlight";
constexpr float WINNER_GROW_SECONDS = 1.0f;
constexpr float WINNER_SHRINK_SECONDS = 0.6f;
constexpr float WINNER_HOLD_SECONDS = 1.0f;
constexpr float WINNER_SCALE = 2.0f;
// A player who is out shows darkened, as under black of alpha 178: each channel at 77 of 255.
constexpr uint8_t DIM_SHADE = 255 - 178;

// Darkens the avatar's own pictures (a plain one, or those of a round web picture's clip), so that
// only the round picture darkens, not a square around it.
void dim(engine::Node* avatar) {
    if (!avatar)
        return;
    const engine::Color3B shade(DIM_SHADE, DIM_SHADE, DIM_SHADE);
    if (auto* sprite = dynamic_cast<engine::Sprite*>(avatar))
        sprite->setColor(shade);
    for (engine::Node* child : avatar->getChildren())
        if (auto* sprite = dynamic_cast<engine::Sprite*>(child))
            sprite->setColor(shade);
}

std::string panelKey(int round, int match) {
    return "pos_round_panel_" + std::to_string(round) + "_" + std::to_string(match);
}

}  // namespace

KnockoutTournamentScreen* KnockoutTournamentScreen::create() {
    auto* view = new KnockoutTournamentScreen();
    view->autorelease();
    return view;
}

bool KnockoutTournamentScreen::init() {
    // -1 means that no winner's label is due for its animation, so a winner left from before is
    // not celebrated on a newly loaded screen.
    winner_ = -1;
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar", "level_icons"}, true, true);
}

void KnockoutTournamentScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    displayTournamentLadder();
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // Without a current tournament the logo and both prizes are left out and the ladder layer
    // stays empty, but the rest of the screen is still built.
    if (const KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament()) {
        if (engine::Sprite* logo = addImage("cmp_tournament_logo_" + std::to_string(tournament->getConfigId()),
                                            getPositionFromDict(layout, LOGO), this))
            setObject(LOGO, logo);
        if (engine::Label* first =
                addLabel(tournament->getFirstPrize(), getPositionFromDict(layout, FIRST_PRIZE), SCREEN_NAME, FIRST_PRIZE, this))
            setObject(FIRST_PRIZE, first);
        if (engine::Label* second = addLabel(tournament->getSecondPrize(), getPositionFromDict(layout, SECOND_PRIZE),
                                             SCREEN_NAME, SECOND_PRIZE, this))
            setObject(SECOND_PRIZE, second);
    }
    // The coins' plus button stays (it has no action here); the gems' goes.
    credits_ = CreditsUI::create(false, true);
    if (credits_) {
        addChild(credits_, CREDITS_Z_ORDER);
        credits_->setPosition(getPositionFromDict(layout, CREDITS));
    }
    QuillmoorScreen::display();
}

void KnockoutTournamentScreen::displayTournamentLadder() {
    // Stops the flash before the frames it looks up are removed; it is scheduled again under the
    // same key once the new ladder stands.
    unschedule(FLASH_KEY);
    if (ladder_) {
        removeAvatars(ladder_);
        removeLevelIcons(ladder_);
        // The names are unregistered before the layer goes, so that the screen's object table
        // keeps no entries for nodes of the old ladder.
        for (const std::string& name : drawn_) removeObject(name, nullptr);
        ladder_->removeFromParent();
        ladder_ = nullptr;
    }
    drawn_.clear();
    highlights_.clear();
    ladder_ = engine::Layer::create();
    addChild(ladder_);
    // This snapshot has to come after the old names were removed. A redraw mostly reuses the same
    // names, and any still registered here would count as old below, stay out of drawn_ and be
    // missed by the next redraw.
    const std::vector<std::string> before = getObjectNames();
    const KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
    if (tournament)
        for (int round = 0; round < tournament->getRoundCount(); ++round) showRound(round);
    const std::set<std::string> old(before.begin(), before.end());
    for (const std::string& name : getObjectNames())
        if (!old.count(name))
            drawn_.push_back(name);
    // Each redraw restarts the flash fully opaque and fading, so all frames of the new ladder
    // blink in step.
    alpha_ = 255;
    step_ = -FLASH_STEP;
    schedule([this](float delta) { flashingWaitHighligh(delta); }, 0, FLASH_KEY);
    // The way back is hidden while the tournament is active and open when it is not, or when there
    // is none.
    if (engine::Node* back = getObject(BACK_BUTTON))
        back->setVisible(!tournament || !tournament->isActive());
}

void KnockoutTournamentScreen::showRound(int round) {
    const KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
    if (!tournament || !ladder_)
        return;
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // The layout describes two kinds of panel: round 0 and all later rounds, which share the keys
    // numbered 1.
    const int t = round > 0 ? 1 : 0;
    const engine::Vec2 reference = getPositionFromDict(layout, panelKey(t, 0));
    // Turns a layout position into a distance from the reference panel, so one set of keys serves
    // every match. With the reference at (100, 50) and an avatar key at (120, 60) the offset is
    // (20, 10), and a panel at (300, 50) gets its avatar at (320, 60).
    const auto offset = [&](const std::string& key) { return getPositionFromDict(layout, key) - reference; };
    // Indexed by k, which is 1 or 2, so element 0 is unused. nameOffset is not filled for round 0,
    // where no names are drawn.
    engine::Vec2 nameOffset[3], avatarOffset[3], detailsOffset[3];
    for (int k = 1; k <= 2; ++k) {
        const std::string suffix = std::to_string(t) + "_" + std::to_string(k);
        if (round > 0)
            nameOffset[k] = offset("pos_player_name_" + suffix);
        avatarOffset[k] = offset("pos_avatar_" + suffix);
        detailsOffset[k] = offset("pos_player_details_" + suffix);
    }
    const engine::Vec2 vsOffset = offset("pos_vs_" + std::to_string(t));
    const std::map<int, int> ids = tournament->getUserIds(round);
    // The winner of match m takes slot m of the following round, so the next round's ids tell who
    // won in this one.
    const std::map<int, int> next = tournament->getUserIds(round + 1);
    const bool current = tournament->getCurrentRound() == round;
    const std::string winnerText = Localiser::getText(WINNER_TEXT);

    for (const auto& [slot, userId] : ids) {
        // Two neighbouring slots form a match: slots 4 and 5 are both match 2, with k 1 for slot 4
        // and k 2 for slot 5. The winner of that match is looked up in slot 2 of the next round.
        const int match = slot / 2;
        const int k = slot % 2 == 0 ? 1 : 2;
        const engine::Vec2 panel = getPositionFromDict(layout, panelKey(round, match));
        std::string text;
        const char* settings = DETAILS;
        Player* player = nullptr;
        bool dimmed = false;
        if (userId == KnockoutTournament::EMPTY_SLOT) {
            if (current)
                text = Localiser::getText("loc_waiting");
        } else {
            player = Player::getPlayer(userId);
            auto decided = next.find(match);
            const int w = decided == next.end() ? KnockoutTournament::EMPTY_SLOT : decided->second;
            // Three outcomes: an undecided match shows the balls left, the winner gets the winner
            // text in its own label style, and the loser gets an empty line and a darkened avatar.
            if (w == KnockoutTournament::EMPTY_SLOT) {
                text = getPocketedBallsDescription(round, slot);
            } else if (w == userId) {
                text = winnerText;
                settings = WINNER_TEXT;
            } else {
                dimmed = true;
            }
        }
        const std::string lineName =
            DETAILS_PREFIX + std::to_string(round) + "_" + std::to_string(match) + "_" + std::to_string(k);
        engine::Label* line = addLabel(text, panel + detailsOffset[k], SCREEN_NAME, settings, ladder_);
        if (line) {
            line->setName(lineName);
            setObject(lineName, line);
            // Limited to the round just before the current one, so the same player's earlier wins
            // stay still. Clearing winner_ makes the animation run once, not again on the next
            // redraw.
            if (winner_ != -1 && userId == winner_ && tournament->getCurrentRound() == round + 1 && text == winnerText) {
                animateWinnerLabel(line);
                winner_ = -1;
            }
        }
        const engine::Vec2 avatarAt = panel + avatarOffset[k];
        if (player) {
            engine::Node* avatar = addAvatar(player, avatarAt, AVATAR_Z_ORDER, AVATAR_SIZE, ladder_);
            if (dimmed)
                dim(avatar);
            if (k == 1)
                addLevelIcon(player, avatar, layout, SCREEN_NAME, "off_left_level_icon", "off_left_level");
            else
                addLevelIcon(player, avatar, layout, SCREEN_NAME);
            if (userId == ServerRequest::getCurrentUser())
                if (engine::Sprite* own = addImage(OWN_HIGHLIGHT, avatarAt, ladder_))
                    own->setLocalZOrder(OWN_HIGHLIGHT_Z_ORDER);
        } else {
            // Stands in both for an empty slot and for a user id that yielded no player.
            if (engine::Sprite* unknown = addImage(UNKNOWN_AVATAR, avatarAt, ladder_))
                unknown->setLocalZOrder(AVATAR_Z_ORDER);
        }
        if (round > 0 && player)
            addLabel(player->getName(), panel + nameOffset[k], SCREEN_NAME, NAME, ladder_);
    }

    for (int match = 0; match < tournament->getMatchCount(round); ++match) {
        const engine::Vec2 panel = getPositionFromDict(layout, panelKey(round, match));
        if (engine::Sprite* picture = addImage("cmp_round_panel_" + std::to_string(round), panel, ladder_))
            picture->setLocalZOrder(PANEL_Z_ORDER);
        addLocalisedLabel(SCREEN_NAME, "loc_vs", panel + vsOffset, {}, ladder_);
        auto first = ids.find(2 * match);
        auto second = ids.find(2 * match + 1);
        // Only a slot that is present and marked empty counts as waiting; a slot missing from the
        // map does not.
        const bool waiting = (first != ids.end() && first->second == KnockoutTournament::EMPTY_SLOT) ||
                             (second != ids.end() && second->second == KnockoutTournament::EMPTY_SLOT);
        if (current && waiting)
            if (engine::Sprite* highlight =
                    addImage(round == 0 ? "cmp_round_panel_highlight" : "cmp_round_panel_highlight_large", panel, ladder_)) {
                const std::string name = HIGHLIGHT_PREFIX + std::to_string(round) + "_" + std::to_string(match);
                highlight->setName(name);
                setObject(name, highlight);
                // The frame is kept by name, not by pointer, so the flash looks it up each time
                // and skips one that is no longer registered.
                highlights_.push_back(name);
            }
    }
}

std::string KnockoutTournamentScreen::getPocketedBallsDescription(int round, int slot) const {
    const KnockoutTournament* tournament = KnockoutTournament::getCurrentKnockoutTournament();
    if (!tournament)
        return "";
    const std::map<int, int> balls = tournament->getRemainingBallCount(round);
    auto found = balls.find(slot);
    const int n = found == balls.end() ? KnockoutTournament::UNKNOWN_BALLS : found->second;
    if (n == KnockoutTournament::UNKNOWN_BALLS)
        return "";
    // With 0 left the black ball text is chosen, with 1 the singular and with 5 the plural; the
    // number is passed to the text in each case. An unknown count has already returned an empty
    // line.
    const char* name = n == 0 ? "loc_black_ball_remaining" : n == 1 ? "loc_ball_remaining" : "loc_balls_remaining";
    return Localiser::getText(name, std::to_string(n));
}

void KnockoutTournamentScreen::flashingWaitHighligh(float) {
    if (highlights_.empty())
        return;
    for (const std::string& name : highlights_)
        if (engine::Node* highlight = getObject(name))
            highlight->setOpacity(static_cast<uint8_t>(alpha_));
    // The opacity is applied before the step, and the value is then held within 0 to 255, so the
    // cast above does not wrap. With a step of 10 it runs 255, 245 and so on to 5, then -5 becomes
    // 0 and the direction turns.
    alpha_ += step_;
    if (alpha_ >= 255) {
        alpha_ = 255;
        step_ = -step_;
    } else if (alpha_ <= 0) {
        alpha_ = 0;
        step_ = -step_;
    }
}

void KnockoutTournamentScreen::animateWinnerLabel(engine::Label* label) {
    // The label grows to double size in 1 second, shrinks back in 0.6 and rests for 1, so the
    // notification goes out about 2.6 seconds after the start.
    label->runAction(engine::Sequence::create(
        {engine::ScaleTo::create(WINNER_GROW_SECONDS, WINNER_SCALE), engine::ScaleTo::create(WINNER_SHRINK_SECONDS, 1.0f),
         engine::DelayTime::create(WINNER_HOLD_SECONDS), engine::CallFunc::create([] {
             NotificationQueue::pushNotification(WINNER_ANIMATION_FINISHED, nullptr, false);
         })}));
}

void KnockoutTournamentScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    align(TITLE, static_cast<int>(Alignment::TOP));
    // The credits panel is aligned through its pointer, as display adds it without registering a
    // name for it.
    if (credits_)
        align(credits_, Alignment::TOP_RIGHT);
}

void KnockoutTournamentScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (credits_)
        credits_->setEnabled(enabled);
}

}  // namespace pool
