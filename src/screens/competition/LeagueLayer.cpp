/*
 * Builds the ranking list lazily and keeps the signed-in player's row in sight. show() measures
 * the layout, drops the former nodes and makes the scroll view and two pinned layers; after that
 * each scroll event runs showPlayerPanel(), which settles the pinned copies, then asks for more
 * rows and then for avatars. Row positions, pending avatars and hidden nodes all use the inner
 * scroll layer's coordinates or children, so they are reset together whenever that layer is
 * replaced. init() must come before the season is chosen, and the season before show().
 */
#include "screens/competition/LeagueLayer.h"

#include <algorithm>
#include <cmath>

#include "ui/ScreenState.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Conference.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

const std::string CURRENT_LAYOUT = "league_current_season";
const std::string PREVIOUS_LAYOUT = "league_previous_season";
// Only the first two row positions are read from the layout: their difference is the step from
// which every further row is placed.
const char* const FIRST_ROW = "pos_panel_offset_1";
const char* const SECOND_ROW = "pos_panel_offset_2";
const char* const PINNED_BOTTOM = "pos_player_panel";
const char* const AVATAR = "pos_player_avatar";
const char* const NAME = "pos_player_name";
const char* const HIGHLIGHT = "cmp_player_highlight";
const char* const SCORE = "pos_league_score";
const char* const PREVIOUS_SCORE = "pos_previous_league_score";
const char* const RANK = "pos_league_rank_offset_1";
const char* const PREVIOUS_RANK = "pos_previous_league_rank_offset_1";
const char* const REWARD = "pos_previous_season_reward_1";
const char* const REWARD_ICON = "cmp_reward_rank_offset_1";
const char* const CHALLENGE = "btn_framed_blue_sml";
const char* const CHALLENGE_TEXT = "loc_challenge";
// A ranking row whose player the registry does not know still gets a row.
const char* const UNKNOWN_NAME = "-";
// The pinned layers lie over the scroll view. The avatar and panel values order parts inside one
// row layer, so they don't compete with these two.
constexpr int SCROLL_Z = 101;
constexpr int PINNED_Z = 102;
constexpr int AVATAR_Z = 99;
constexpr int PANEL_Z = 50;
constexpr float AVATAR_SIZE = 85;
// Names are matched by prefix, so one entry covers a whole family: "btn_framed_blue_sml" also
// takes the challenge buttons that end in a player's id, and "pos_previous" takes the score, rank
// and reward of the previous season.
const char* const REMOVED_PREFIXES[] = {"cmp_player_highlight", "pos_player_name", "pos_league_rank_offset_1",
                                        "pos_league_score", "btn_framed_blue_sml", "loc_challenge",
                                        "cmp_reward_rank_", "cmp_rank_", "cmp_promoting_", "cmp_relegating_",
                                        "cmp_staying_", "position_panel_", "pos_previous"};

}  // namespace

LeagueLayer* LeagueLayer::create() {
    auto* layer = new LeagueLayer();
    layer->autorelease();
    return layer;
}

// Resets the season flag, so setIsPreviousSeason() has an effect only when called after this.
bool LeagueLayer::init() {
    previous_ = false;
    return BasicScreen::init("", {}, false, false);
}

void LeagueLayer::display() {
    QuillmoorScreen::display();
}

const std::string& LeagueLayer::layoutName() const {
    return previous_ ? PREVIOUS_LAYOUT : CURRENT_LAYOUT;
}

// A key that show() did not measure gives a zero offset, which puts the part on the row's base
// point.
engine::Vec2 LeagueLayer::offset(const std::string& key) const {
    auto found = offsets_.find(key);
    return found == offsets_.end() ? engine::Vec2::ZERO : found->second;
}

// The order of the tests matters: relegation wins over a top-three rank, and a top-three rank over
// promotion. With 172800 seconds left a relegation row gets the relegating panel, with 172801
// still the staying one. Rank 2 with 0 points in the promotion zone gets the promoting panel,
// since a rank panel needs points.
std::string LeagueLayer::panelImageFor(int zone, int rank, int points, int secondsRemaining) {
    if (zone == DivisionChangeType::RELEGATION)
        return secondsRemaining < RELEGATION_WARNING_SECONDS ? "cmp_relegating_panel" : "cmp_staying_panel";
    if (points != 0 && rank >= 1 && rank <= 3)
        return "cmp_rank_" + std::to_string(rank) + "_panel";
    if (zone == DivisionChangeType::PROMOTION)
        return "cmp_promoting_panel";
    return "cmp_staying_panel";
}

// Returns the row count when the player isn't ranked, one past the last row, which
// checkAndAddRank() recognises as no own row. Without a conference the result is 0.
int LeagueLayer::findCurrentPlayerIndex() const {
    if (!conference_)
        return 0;
    const Json::Value rows = conference_->getRankings();
    const int user = ServerRequest::getCurrentUser();
    const int count = rows.isArray() ? static_cast<int>(rows.size()) : 0;
    for (int i = 0; i < count; ++i)
        if (rows[i].isObject() && rows[i].get("uid", 0).asInt() == user)
            return i;
    return count;
}

// Index of the row at the list's lower edge. Rows run downwards, so the step is negative and
// scrolling up the inner layer raises the index: 6 visible rows, a step of -100 and an inner
// position of 250 give 6 + 2.5, cut to 8. A step that isn't negative would divide by zero or count
// backwards, hence the early return.
int LeagueLayer::visibleIndex() const {
    if (!scroll_ || step_.y >= 0)
        return visibleRows_;
    return static_cast<int>(static_cast<float>(visibleRows_) - scroll_->getInternalLayer()->getPositionY() / step_.y);
}

void LeagueLayer::show(float height, Conference* conference) {
    conference_ = conference;
    const engine::ValueMap& layout = getLayoutPlist(layoutName());
    const engine::Vec2 first = getPositionFromDict(layout, FIRST_ROW);
    step_ = getPositionFromDict(layout, SECOND_ROW) - first;
    bottomPos_ = getPositionFromDict(layout, PINNED_BOTTOM);
    offsets_.clear();
    std::vector<std::string> keys = {AVATAR, NAME, HIGHLIGHT};
    if (previous_) {
        keys.insert(keys.end(), {PREVIOUS_SCORE, PREVIOUS_RANK, REWARD, REWARD_ICON});
    } else {
        keys.insert(keys.end(), {SCORE, RANK, CHALLENGE, CHALLENGE_TEXT});
    }
    // Offsets are taken against the raw layout position. first_ is aligned to the top only
    // afterwards; aligning it earlier would add the screen's shift to every part of a row.
    for (const std::string& key : keys) offsets_[key] = getPositionFromDict(layout, key) - first;
    first_ = getAlignedPos(first, static_cast<int>(Alignment::TOP));

    avatarPositions_.clear();
    avatarQueue_.clear();
    for (const char* prefix : REMOVED_PREFIXES) removeObjects(prefix);
    removeAvatars(nullptr);
    removeLevelIcons(nullptr);
    for (engine::Node* old : {static_cast<engine::Node*>(scroll_), static_cast<engine::Node*>(top_),
                              static_cast<engine::Node*>(bottom_)})
        if (old)
            old->removeFromParent();
    // These hold bare pointers into the layers just removed, so they have to be emptied before any
    // row is made or any scroll handled.
    rowNodes_.clear();
    hidden_.clear();
    ownPanel_ = ownHighlight_ = bottomPanel_ = topPanel_ = nullptr;

    // The bottom layer is aligned as a whole and keeps its copy at the raw layout position. The
    // top layer stays unaligned because first_ already carries the alignment.
    bottom_ = engine::Layer::create();
    addChild(bottom_, PINNED_Z);
    align(bottom_, Alignment::BOTTOM);
    top_ = engine::Layer::create();
    addChild(top_, PINNED_Z);
    scroll_ = ScrollableLayer::create(true);
    addChild(scroll_, SCROLL_Z, SCROLL_TAG);
    height_ = height + DisplayHelper::getVerticalAlignOffset();
    scroll_->setContentSize(engine::Size(scroll_->getContentSize().width, height_));

    // Whole rows only: a height of 650 with a step of -100 gives 6. A layout whose second row
    // isn't below the first gives 0.
    visibleRows_ = step_.y < 0 ? static_cast<int>(height_ / -step_.y) : 0;
    rowsAdded_ = 0;
    // Must be known before the first batch, which leaves this index out and adds it separately.
    ownIndex_ = findCurrentPlayerIndex();
    ownAdded_ = false;
    // Each call makes one batch at most. showPlayerPanel() calls again, so a tall list can get its
    // second batch without waiting for a scroll.
    checkAndAddRank(visibleIndex());
    showPlayerPanel();
    addListener(ScrollableLayer::HAS_SCROLLED, [this](engine::EventCustom*) { showPlayerPanel(); });
}

// Keeps the rows made at least two ahead of the visible index: with 10 rows added, index 8 needs
// nothing, while index 9 makes rows 10 to 19. The own row is added with the first batch however
// far down it ranks, because the pinned copies are made along with it.
void LeagueLayer::checkAndAddRank(int visibleIndex) {
    if (!conference_ || rowsAdded_ >= visibleIndex + 2)
        return;
    // A batch copies only its own rows: the whole ranking per row made would cost a frame.
    const int count = conference_->getRankingRowCount();
    const int end = std::min(count, rowsAdded_ + BATCH);
    for (int i = rowsAdded_; i < end; ++i)
        if (i != ownIndex_)
            addRank(i);
    // A player missing from the rows has no own row to add, pin or highlight.
    if (!ownAdded_ && ownIndex_ < count) {
        addRank(ownIndex_);
        ownAdded_ = true;
    }
    // The count includes the own row's index although the loop skipped it. Taking the maximum
    // keeps the count from falling if the ranking has become shorter.
    rowsAdded_ = std::max(rowsAdded_, end);
}

// Draws a row either into the scrolled layer or, for the own player, as a pinned copy. Only the
// scrolled row passes a parts list, since only its nodes are later hidden beneath a pinned copy.
// Fields absent from the row read as 0.
void LeagueLayer::addRowParts(const Json::Value& row, Player* player, const engine::Vec2& base, engine::Node* layer,
                              bool own, bool pinned, std::vector<engine::Node*>* parts) {
    const std::string& layout = layoutName();
    const int uid = row.get("uid", 0).asInt();
    const int points = row.get("pts", 0).asInt();
    const int rank = row.get("rk", 0).asInt();
    const int zone = conference_->getDivisionChangeType(rank, points);
    const std::string panel = panelImageFor(zone, rank, points, Conference::getSeasonSecondsRemaining());
    // The three rank panels get no number label; the other panels do.
    const bool rankLabel = panel == "cmp_relegating_panel" || panel == "cmp_staying_panel" ||
                           panel == "cmp_promoting_panel";
    engine::Sprite* image = addImage(panel, base, layer);
    // Beneath the avatar (99) and the labels.
    if (image)
        image->setLocalZOrder(PANEL_Z);
    // The panel goes in ahead of the button, as addRank() registers the first part under the row's
    // panel name.
    if (parts && image)
        parts->push_back(image);
    if (own && image) {
        if (!pinned)
            ownPanel_ = image;
        else if (layer == bottom_)
            bottomPanel_ = image;
        else
            topPanel_ = image;
    }
    const char* rankKey = previous_ ? PREVIOUS_RANK : RANK;
    if (rankLabel)
        addLabel(rank, base + offset(rankKey), layout, rankKey, layer);
    if (previous_) {
        const int reward = row.get("rwd", 0).asInt();
        // Same condition as for the rank panels: rank 3 with 0 points shows icon 4.
        const std::string icon = points != 0 && rank >= 1 && rank <= 3 ? "cmp_reward_rank_" + std::to_string(rank)
                                                                        : "cmp_reward_rank_4";
        addImage(icon, base + offset(REWARD_ICON), layer);
        addLabel(reward, base + offset(REWARD), layout, REWARD, layer);
        addLabel(points, base + offset(PREVIOUS_SCORE), layout, PREVIOUS_SCORE, layer);
    } else {
        if (!own) {
            const std::string name = CHALLENGE_PREFIX + std::to_string(uid);
            engine::Node* button = addObject(layout, name, base + offset(CHALLENGE), {}, layer);
            if (button) {
                if (parts)
                    parts->push_back(button);
                // The id itself is stored in the pointer, widened through intptr_t to pointer
                // size; it must be cast back, never dereferenced.
                button->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(uid)));
                // Rows are made while scrolling, so a button can come into being after its player
                // was challenged; it then starts disabled.
                if (auto* item = dynamic_cast<engine::MenuItem*>(button))
                    item->setEnabled(challenged_.count(uid) == 0);
            }
            if (engine::Label* label = addLocalisedLabel(layout, CHALLENGE_TEXT, base + offset(CHALLENGE_TEXT), {}, layer))
                setObject(CHALLENGE_LABEL_PREFIX + std::to_string(uid), label);
        }
        addLabel(points, base + offset(SCORE), layout, SCORE, layer);
    }
    if (own) {
        engine::Sprite* highlight = addImage(HIGHLIGHT, base + offset(HIGHLIGHT), layer);
        // A ring around the own panel: beneath it, so the row's texts and avatar stay in view.
        if (highlight && image)
            highlight->setLocalZOrder(image->getLocalZOrder() - 1);
        if (!pinned)
            ownHighlight_ = highlight;
    }
    const std::string name = player ? player->getName() : UNKNOWN_NAME;
    // Anchored at the left middle, so names of any length start at the same x.
    if (engine::Label* label = addLabel(name, base + offset(NAME), layout, NAME, layer))
        label->setAnchorPoint(engine::Vec2(0, 0.5f));
    const engine::Vec2 at = base + offset(AVATAR);
    const engine::ValueMap& dictionary = getLayoutPlist(layout);
    // An unknown player gets local avatar 0, and an avatar already at hand is drawn at once. The
    // others wait in the queue until their row comes near. A pinned copy never waits, because
    // queued positions are only valid in the scrolled layer. The position map doubles as a guard
    // against queuing a player twice.
    if (!player) {
        addLocalAvatar(0, at, AVATAR_Z, AVATAR_SIZE, layer);
    } else if (pinned || player->hasLocalAvatar() || player->getAvatar()) {
        if (engine::Node* avatar = addAvatar(player, at, AVATAR_Z, AVATAR_SIZE, layer))
            addLevelIcon(player, avatar, dictionary, layout);
    } else if (!avatarPositions_.count(player)) {
        avatarPositions_[player] = at;
        avatarQueue_.push_back(player);
    }
}

// Does nothing unless one of the two league screens is current, or when the row isn't an object.
void LeagueLayer::addRank(int index) {
    const std::string screen = ScreenState::getCurrentScreenName();
    if (screen != "current_league" && screen != "previous_league")
        return;
    if (!conference_ || !scroll_)
        return;
    const Json::Value row = conference_->getRankingRow(index);
    if (!row.isObject())
        return;
    Player* player = Player::getPlayer(row.get("uid", 0).asInt());
    const bool own = row.get("uid", 0).asInt() == ServerRequest::getCurrentUser();
    engine::Node* inner = scroll_->getInternalLayer();
    // Placed by index rather than by order of creation, so the own row can be made early: a first
    // row at y 500 and a step of -100 put index 3 at 200.
    const engine::Vec2 p = first_ + step_ * static_cast<float>(index);
    std::vector<engine::Node*>& parts = rowNodes_[index];
    addRowParts(row, player, p, inner, own, false, &parts);
    if (!parts.empty())
        setObject(PANEL_PREFIX + std::to_string(index), parts.front());
    if (own) {
        addRowParts(row, player, bottomPos_, bottom_, true, true, nullptr);
        addRowParts(row, player, first_, top_, true, true, nullptr);
    }
}

// Compares the own row with both pinned copies in world space, as the three have different
// parents. Without an own row the pinning is skipped, but rows and avatars still load.
void LeagueLayer::showPlayerPanel() {
    if (ownPanel_ && bottomPanel_ && topPanel_) {
        const float own = ownPanel_->getParent()->convertToWorldSpace(ownPanel_->getPosition()).y;
        const float topY = top_->convertToWorldSpace(topPanel_->getPosition()).y;
        const float bottomY = bottom_->convertToWorldSpace(bottomPanel_->getPosition()).y;
        // The half unit of tolerance keeps rounding from pinning a row that lies right on the
        // pinned spot: against 500, a row at 500.4 isn't pinned and one at 501 is.
        const bool showTop = own > topY + 0.5f;
        const bool showBottom = own < bottomY - 0.5f;
        top_->setVisible(showTop);
        bottom_->setVisible(showBottom);
        // The scrolled row's ring gives way while a pinned copy, which has its own ring, is shown.
        if (ownHighlight_)
            ownHighlight_->setVisible(!showTop && !showBottom);

        // Only rows near the view can slide under a pinned copy: the rest stays as it is, and
        // what was hidden before is shown again once it has left that band.
        const float topMiddle = top_->convertToWorldSpace(topPanel_->getPosition()).y;
        const float bottomMiddle = bottom_->convertToWorldSpace(bottomPanel_->getPosition()).y;
        std::set<engine::Node*> nowHidden;
        const float innerY = scroll_->getInternalLayer()->getPositionY();
        const float rowStep = -step_.y;
        if (rowStep > 0) {
            // Solves the row position for y between 0 and the list height, with a row to spare on
            // both sides. With a first row at 500, an inner position of 1000, a height of 600 and
            // a step of 100, rows 8 to 16 are checked.
            const int from = std::max(0, static_cast<int>(std::floor((first_.y + innerY - height_) / rowStep)) - 1);
            const int to = static_cast<int>(std::ceil((first_.y + innerY) / rowStep)) + 1;
            for (auto it = rowNodes_.lower_bound(from); it != rowNodes_.end() && it->first <= to; ++it) {
                if (it->first == ownIndex_)
                    continue;
                for (engine::Node* node : it->second) {
                    const float y = node->getParent()->convertToWorldSpace(node->getPosition()).y;
                    // A row hides once its middle comes within half a row of the pinned copy's:
                    // with the bottom copy at 80 and a step of 100, rows below 130 disappear.
                    const bool hide = (showTop && y > topMiddle + DisplayHelper::getVerticalAlignOffset() - rowStep / 2) ||
                                      (showBottom && y < bottomMiddle + rowStep / 2);
                    node->setVisible(!hide);
                    if (hide)
                        nowHidden.insert(node);
                }
            }
        }
        // Nodes hidden last time but not now are shown again, including those a fast scroll has
        // carried out of the checked range.
        for (engine::Node* node : hidden_)
            if (!nowHidden.count(node))
                node->setVisible(true);
        hidden_ = std::move(nowHidden);
    }
    checkAndAddRank(visibleIndex());
    fetchVisibleAvatars();
}

void LeagueLayer::fetchVisibleAvatars() {
    if (!scroll_)
        return;
    // Lets an avatar load a fifth of the list height before its row reaches the layer's lower
    // edge: a height of 600 and an inner position of 250 give -370, so a row at -350 qualifies and
    // one at -400 waits.
    const double threshold =
        static_cast<double>(height_) * -0.2 - static_cast<double>(scroll_->getInternalLayer()->getPositionY());
    engine::Node* inner = scroll_->getInternalLayer();
    const engine::ValueMap& dictionary = getLayoutPlist(layoutName());
    size_t done = 0;
    for (; done < avatarQueue_.size(); ++done) {
        Player* player = avatarQueue_[done];
        const engine::Vec2 at = avatarPositions_[player];
        if (at.y < threshold)
            break;
        if (engine::Node* avatar = addWebAvatar(player->getAvatarPath(), at, AVATAR_Z, AVATAR_SIZE, inner))
            addLevelIcon(player, avatar, dictionary, layoutName());
        avatarPositions_.erase(player);
    }
    avatarQueue_.erase(avatarQueue_.begin(), avatarQueue_.begin() + static_cast<long>(done));
}

// The challenged buttons are switched off after the base call, which would otherwise undo it. Ids
// whose rows aren't made yet are skipped here and handled when the row is built.
void LeagueLayer::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (scroll_)
        scroll_->setEnabled(enabled);
    if (!enabled)
        return;
    // Players challenged in this visit keep their button off.
    for (int id : challenged_)
        if (auto* item = dynamic_cast<engine::MenuItem*>(getObject(CHALLENGE_PREFIX + std::to_string(id))))
            item->setEnabled(false);
}

}  // namespace pool
