#include "screens/minigames/MiniGameCompetitionInformationScreen.h"

#include "core/Localiser.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/MiniGameCompetition.h"
#include "physics/GameConfig.h"
#include "screens/minigames/MiniGameCompetitionAdScreenState.h"
#include "ui/CreditsUI.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
const char* const CREDITS_PANEL = "pos_credits_panel";
const char* const ICON = "pos_event_icon";
const char* const NAME = "pos_event_name";
const char* const TITLE = "pos_event_title";
const char* const DESCRIPTION = "pos_event_description";
const char* const TABLE_IMAGE = "pos_table_image";
const char* const REWARD_ICON = "pos_reward_credits";
const char* const TOP_PRIZE = "pos_top_prize_amount";
const char* const TIER = "pos_tier";
const char* const TIER_PRIZE = "pos_tier_final_prize_";
const char* const TIER_ICON = "pos_reward_";
const char* const TIER_SCORE = "pos_tier_score_";
const char* const TIER_SCORE_TEXT = "loc_tier_score";
const char* const COIN = "cmp_coin";
const char* const COIN_SPOT = "pos_entry_cost_coin";
const char* const SCORE_TITLE = "pos_your_score_title";
const char* const NOT_ENTERED = "loc_not_entered";
constexpr float PULSE_SCALE = 2.0f;
constexpr float PULSE_UP_SECONDS = 1.0f;
constexpr float PULSE_DOWN_SECONDS = 0.6f;

}  // namespace

// The view is autoreleased: the caller must not delete it, and it lives on only if something
// retains it before the pool is drained.
MiniGameCompetitionInformationScreen* MiniGameCompetitionInformationScreen::create() {
    auto* view = new MiniGameCompetitionInformationScreen();
    view->autorelease();
    return view;
}

void MiniGameCompetitionInformationScreen::setMiniGameCompetition(MiniGameCompetition* event) {
    event_ = event;
}

bool MiniGameCompetitionInformationScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {"balls"}, true, true);
}

void MiniGameCompetitionInformationScreen::display() {
    MiniGameCompetition* event = event_.get();
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    // One key serves as a position in the layout and, in most calls below, also as the name of the
    // text style; label() is for texts whose style and position may differ.
    auto at = [&](const std::string& key) { return getPositionFromDict(layout, key); };
    auto label = [&](const std::string& text, const std::string& key, const std::string& font) {
        return addLabel(text, at(key), SCREEN_NAME, font, this);
    };

    credits_ = CreditsUI::create(true, true);
    if (credits_) {
        addChild(credits_, CREDITS_Z_ORDER);
        credits_->setPosition(at(CREDITS_PANEL));
    }
    // Without an event the screen still gets its fixed objects and the credits panel, and the
    // base's display() still runs.
    if (!event) {
        QuillmoorScreen::display();
        return;
    }
    if (engine::Node* icon = addObject(SCREEN_NAME, event->getIconName(), at(ICON), {}, this))
        icon->setLocalZOrder(CREDITS_Z_ORDER);
    addLabel(event->getName(), getAlignedPos(at(NAME), TOP), SCREEN_NAME, NAME, this);
    label(event->getTableName(), TITLE, TITLE);
    label(event->getDescription(), DESCRIPTION, DESCRIPTION);

    // The number of the initial match status picks the table picture. Balls need both that
    // picture, whose box they are placed in, and the event's positions.
    engine::Node* table =
        addObject(SCREEN_NAME, TABLE_PREFIX + std::to_string(event->getInitialMatchStatus()), at(TABLE_IMAGE), {}, this);
    if (table && event->getDefaultBallPositions())
        addBalls(table, *event->getDefaultBallPositions());

    // An event without bands shows no prizes.
    if (const MiniGameCompetitionReward* top = event->getTopReward()) {
        if (engine::Sprite* icon = addImage(top->getPrizeIconName(), at(REWARD_ICON), this))
            icon->setLocalZOrder(CREDITS_Z_ORDER);
        addLabel(top->getPrizeAmount(), at(TOP_PRIZE), SCREEN_NAME, TOP_PRIZE, this);
    }
    const auto& bands = event->getRewards();
    // The band's index, counted from 0, completes the layout keys, so the layout needs a set of
    // positions for each band: band 0 takes pos_tier_0, pos_tier_final_prize_0 and so on.
    for (size_t i = 0; i < bands.size(); ++i) {
        const MiniGameCompetitionReward& band = *bands[i];
        const std::string n = std::to_string(i);
        // A band of a single rank is named by its place, a wider one by its worst rank: ranks 1 to
        // 1 use loc_ranking_place_1, while ranks 4 to 10 give the loc_top text followed by 10.
        const std::string text =
            band.bestRank == band.worstRank
                ? Localiser::getText("loc_ranking_place_" + std::to_string(band.bestRank))
                : Localiser::getText("loc_top") + " " + std::to_string(band.worstRank);
        addLabel(text, at("pos_tier_" + n), SCREEN_NAME, TIER, this);
        addLabel(band.getPrizeAmount(), at(TIER_PRIZE + n), SCREEN_NAME, TIER_PRIZE + n, this);
        if (engine::Sprite* icon = addImage(band.getPrizeIconName(), at(TIER_ICON + n), this))
            icon->setScale(BAND_ICON_SCALE);
        // A band without a score gets no label, since NO_SCORE is a marker and not a result to
        // format.
        if (band.score != MiniGameCompetition::NO_SCORE)
            addLabel(event->getScoreText(band.score), at(TIER_SCORE + n), SCREEN_NAME, TIER_SCORE_TEXT, this);
    }

    // Stays empty while the event has a match: the controller then asks for neither a video nor a
    // check of the coins.
    std::string cost;
    if (event->getMatchId() == MiniGameCompetition::NO_MATCH) {
        // The fee can also be one of two markers, so both are tested before it is printed as a
        // number of coins.
        const int fee = event->getEntryFee();
        if (fee == MiniGameCompetition::FREE_ENTRY) {
            cost = Localiser::getText("loc_free_entry");
        } else if (fee == MiniGameCompetition::WATCH_VIDEO) {
            cost = Localiser::getText("loc_video");
            // Starts loading while the player reads the details, which shortens or removes the
            // wait after the play button.
            MiniGameCompetitionAdScreenState::getInstance()->prepareAd();
        } else {
            cost = std::to_string(fee);
            if (engine::Node* coin = addObject(SCREEN_NAME, COIN, at(COIN_SPOT), {}, this))
                coin->setLocalZOrder(COIN_Z_ORDER);
        }
    }
    // This label is made even when the text is empty, so its key is registered in either case.
    if (engine::Label* entry = label(cost, ENTRY_COST, ENTRY_COST))
        setObject(ENTRY_COST, entry);

    addLocalisedLabel(SCREEN_NAME, "loc_your_top_time", at(SCORE_TITLE), {}, this);
    // Without a ranking both fields show the same text in the style of NOT_ENTERED, each at its
    // own position.
    if (event->getRanking() == MiniGameCompetition::NO_RANKING) {
        const std::string notEntered = Localiser::getText(NOT_ENTERED);
        setObject(YOUR_RANK, label(notEntered, YOUR_RANK, NOT_ENTERED));
        setObject(YOUR_SCORE, label(notEntered, YOUR_SCORE, NOT_ENTERED));
    } else {
        setObject(YOUR_RANK, addLabel(event->getRanking(), at(YOUR_RANK), SCREEN_NAME, YOUR_RANK, this));
        setObject(YOUR_SCORE, label(event->getScoreText(), YOUR_SCORE, YOUR_SCORE));
    }

    // The timers start empty and must be registered before updateTimer(), which finds them by key.
    for (const char* key : {TIMER_SECONDS, TIMER_HOURS})
        if (engine::Label* timer = label("", key, key))
            setObject(key, timer);
    // Fills the timers at once rather than a second later. For an event already over, this call
    // puts up the expired text, and the schedule made after it runs once more before updateTimer()
    // cancels it.
    updateTimer(0);
    schedule([this](float delta) { updateTimer(delta); }, 1.0f, TIMER_KEY);
    QuillmoorScreen::display();
}

// The scale is the picture's height without its two margins, divided by the table's height. Say
// the box is 112.532 high with its corner at (20, 40) and the table is 50 units high: the scale is
// 100 / 50 = 2, and a ball at (10, 5) lands at (2 * 10 + 20 + 6.266, 2 * 5 + 40 + 6.266) =
// (46.266, 56.266).
void MiniGameCompetitionInformationScreen::addBalls(engine::Node* table,
                                                    const std::vector<std::pair<double, double>>& positions) {
    const engine::Rect box = table->getBoundingBox();
    // Numerator and table height both in single precision, as the device computes the scale.
    const float height = static_cast<float>((static_cast<double>(box.getMaxY()) - static_cast<double>(box.getMinY())) -
                                            2 * TABLE_MARGIN);
    const float tableHeight = static_cast<float>(EIGHT_BALL_CONFIG.table_size_1);
    // Without a table height there is no scale to divide out, so no ball is drawn.
    if (tableHeight <= 0)
        return;
    const double scale = static_cast<double>(height / tableHeight);
    for (size_t i = 0; i < positions.size(); ++i) {
        const auto& [x, y] = positions[i];
        // A ball is left out only if both coordinates hold the marker. The index still advances,
        // so the balls after it keep their own pictures.
        if (x == MiniGameCompetition::OFF_TABLE && y == MiniGameCompetition::OFF_TABLE)
            continue;
        const engine::Vec2 spot(static_cast<float>(scale * x + box.getMinX() + TABLE_MARGIN),
                                static_cast<float>(scale * y + box.getMinY() + TABLE_MARGIN));
        // The spot comes from the bounding box, which is in the coordinates of the table's parent,
        // so the ball is added there and not to the table itself; the z-order one above keeps it
        // over the picture.
        if (engine::Sprite* ball = addImage(BALL_PREFIX + std::to_string(i), spot, table->getParent())) {
            ball->setLocalZOrder(table->getLocalZOrder() + 1);
            ball->setScale(BALL_SCALE);
        }
    }
}

void MiniGameCompetitionInformationScreen::updateTimer(float) {
    const int seconds = event_ ? event_->getSecondsRemaining() : 0;
    if (seconds >= 1) {
        if (auto* hours = dynamic_cast<engine::Label*>(getObject(TIMER_HOURS)))
            hours->setString(Localiser::getFormattedHourMinute(static_cast<uint32_t>(seconds)));
        if (auto* secs = dynamic_cast<engine::Label*>(getObject(TIMER_SECONDS)))
            secs->setString(Localiser::getFormattedSecond(static_cast<uint32_t>(seconds)));
        return;
    }
    unschedule(TIMER_KEY);
    removeObject(TIMER_HOURS, nullptr);
    removeObject(TIMER_SECONDS, nullptr);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    if (!getObject(EXPIRED))
        if (engine::Label* expired =
                addLocalisedLabel(SCREEN_NAME, EXPIRED, getPositionFromDict(layout, EXPIRED), {}, this)) {
            setObject(EXPIRED, expired);
            expired->runAction(engine::Sequence::create({engine::ScaleTo::create(PULSE_UP_SECONDS, PULSE_SCALE),
                                                         engine::ScaleTo::create(PULSE_DOWN_SECONDS, 1.0f)}));
        }
    // "Ended" takes the place of "Ends in" and its time; both would overlap.
    if (engine::Node* ends = getObject(ENDS_TEXT))
        ends->setVisible(false);
    if (auto* play = dynamic_cast<engine::MenuItem*>(getObject(PLAY_BUTTON)))
        play->setEnabled(false);
}

// The play button is decided after the base has run, so the remaining time has the last word on
// it. The panel is tested because it does not exist before display().
void MiniGameCompetitionInformationScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (credits_)
        credits_->setEnabled(enabled);
    if (enabled)
        if (auto* play = dynamic_cast<engine::MenuItem*>(getObject(PLAY_BUTTON)))
            play->setEnabled(event_ && event_->getSecondsRemaining() > 0);
}

void MiniGameCompetitionInformationScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    // Aligned after the base has stretched its own objects; the panel is this class's own child
    // and is handled separately.
    if (credits_)
        align(credits_, Alignment::TOP_RIGHT);
}

}  // namespace pool
