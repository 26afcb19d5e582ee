#include "screens/minigames/MiniGameCompetitionLeaderboardScreen.h"

#include <algorithm>

#include "ui/ScreenState.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "core/DisplayHelper.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
constexpr int BOTTOM = static_cast<int>(Alignment::BOTTOM);
// A row whose player is still missing from the registry shows this name.
const char* const UNKNOWN_NAME = "-";

// Takes whole numbers only: 5 and 5.0 give 5, while 5.5, true, the text "5" and a missing field
// give the fallback.
int intOf(const Json::Value& value, int fallback) {
    return value.isIntegral() && !value.isBool() ? value.asInt() : fallback;
}

}  // namespace

MiniGameCompetitionLeaderboardScreen* MiniGameCompetitionLeaderboardScreen::create() {
    auto* view = new MiniGameCompetitionLeaderboardScreen();
    view->autorelease();
    return view;
}

std::string MiniGameCompetitionLeaderboardScreen::panelFor(int rank) {
    switch (rank) {
        case 1:
            return "cmp_event_first_panel";
        case 2:
            return "cmp_event_second_panel";
        case 3:
            return "cmp_event_third_panel";
        default:
            return "cmp_event_normal_panel";
    }
}

// The node pointers are not owning, so they are cleared with the ranks before the base starts
// loading; one left over could point at a node already gone.
bool MiniGameCompetitionLeaderboardScreen::init(MiniGameCompetition* event) {
    leaderboardEvent_ = event;
    ownRank_ = NONE;
    ownScore_ = NONE;
    maxRank_ = 0;
    pageLanded_ = false;
    topPanelLayer_ = bottomPanelLayer_ = nullptr;
    topPanel_ = bottomPanel_ = ownRowPanel_ = ownRowHighlight_ = lastRowPanel_ = nullptr;
    return QuillmoorScreen::init(SCREEN_NAME, {"avatar", "level_icons"}, true, true);
}

void MiniGameCompetitionLeaderboardScreen::display() {
    addObjects(SCREEN_NAME, SCREEN_NAME, InitParams(), this);
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    const std::string name = leaderboardEvent_ ? leaderboardEvent_->getName() : std::string();
    if (engine::Label* title =
            addLocalisedLabel(SCREEN_NAME, TITLE, getAlignedPos(getPositionFromDict(layout, TITLE), TOP), {name}, this))
        setObject(TITLE, title);

    scrollLayer_ = ScrollableLayer::createVertical();
    addChild(scrollLayer_, SCROLL_Z_ORDER, SCROLL_TAG);
    fitScrollLayer();
    // The banner has not followed the top edge yet when the list is first laid out.
    scrollLayer_->setContentSize(engine::Size(scrollLayer_->getContentSize().width,
                                              scrollLayer_->getContentSize().height +
                                                  DisplayHelper::getVerticalAlignOffset()));
    // The listener hears every scrollable layer that dispatches this event, and is ignored while
    // this screen is not running.
    scrolledListener_ = engine::EventListenerCustom::create(ScrollableLayer::HAS_SCROLLED, [this](engine::EventCustom* event) {
        if (isRunning())
            onScrolled(event);
    });
    // A listener with a fixed priority is not tied to a node's lifetime, so onExit() has to remove
    // it; otherwise it would call into a destroyed screen.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(scrolledListener_.get(), 1);
    QuillmoorScreen::display();
}

// The list reaches up to the banner's lower edge, or over the full height when there is no banner.
// The width stays as it is.
void MiniGameCompetitionLeaderboardScreen::fitScrollLayer() {
    if (!scrollLayer_)
        return;
    const engine::Node* banner = getObject(TOP_BANNER);
    const float height =
        banner ? banner->getBoundingBox().getMinY() : DisplayHelper::getIntendedResolutionSize().height;
    scrollLayer_->setContentSize(engine::Size(scrollLayer_->getContentSize().width, height));
}

void MiniGameCompetitionLeaderboardScreen::autoStretching() {
    // The base moves the banner to the top edge, so its lower edge already holds the offset.
    QuillmoorScreen::autoStretching();
    fitScrollLayer();
}

void MiniGameCompetitionLeaderboardScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    // The list does not exist until display() has made it.
    if (scrollLayer_)
        scrollLayer_->setEnabled(enabled);
}

void MiniGameCompetitionLeaderboardScreen::show(const Json::Value& reply) {
    const Json::Value& rows = reply["l"];
    // An empty page changes nothing: no row is queued, and the pinned copies are not made from it.
    if (!rows.isArray() || rows.empty())
        return;
    // The pinned copies are made once, from the first page that carries the player's rank. If
    // another screen was current then, topPanelLayer_ is still null and a later page tries again.
    if (intOf(reply["r"], NONE) != NONE && !topPanelLayer_) {
        ownRank_ = intOf(reply["r"], NONE);
        ownScore_ = intOf(reply["os"], NONE);
        addPlayerTopAndBottomPanel();
    }
    addPanelsToScrollableLayer(reply);
}

void MiniGameCompetitionLeaderboardScreen::addPlayerTopAndBottomPanel() {
    if (ScreenState::getCurrentScreenName() != SCREEN_NAME || ownRank_ == NONE || !scrollLayer_)
        return;
    const engine::ValueMap& layout = getLayoutPlist(SCROLL_LAYOUT);
    // The members must be set before addPanel() runs, as it compares its layer with them to tell a
    // pinned copy from a row in the list.
    topPanelLayer_ = engine::Layer::create();
    bottomPanelLayer_ = engine::Layer::create();
    // One above the list's z-order, so the copies cover the rows scrolling beneath them.
    addChild(topPanelLayer_, scrollLayer_->getLocalZOrder() + 1);
    addChild(bottomPanelLayer_, scrollLayer_->getLocalZOrder() + 1);
    Player* self = Player::getCurrentPlayer();
    addPanel(self, ownRank_, ownScore_, getAlignedPos(getPositionFromDict(layout, TOP_ROW), TOP), topPanelLayer_);
    addPanel(self, ownRank_, ownScore_, getAlignedPos(getPositionFromDict(layout, BOTTOM_ROW), BOTTOM),
             bottomPanelLayer_);
}

void MiniGameCompetitionLeaderboardScreen::addPanelsToScrollableLayer(const Json::Value& reply) {
    if (!scrollLayer_)
        return;
    // The last row is the page's lowest rank, whichever of its rows is made last.
    for (const Json::Value& row : reply["l"]) {
        // The highest rank is known before any row of the page is made, because addPanel()
        // compares each rank with it. For a page of ranks 21 to 40 it becomes 40, and the panel of
        // rank 40 becomes lastRowPanel_. A row without a rank counts as 0 and changes nothing.
        maxRank_ = std::max(maxRank_, intOf(row["r"], 0));
        pendingRows_.push_back(row);
    }
    pageLanded_ = true;
}

void MiniGameCompetitionLeaderboardScreen::onExit() {
    // Removed from the dispatcher while the reference still holds it, and only then let go.
    if (scrolledListener_)
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(scrolledListener_.get());
    scrolledListener_ = nullptr;
    QuillmoorScreen::onExit();
}

// A frame either takes in a landed page or makes one batch of rows, never both, which spreads the
// cost of a long page.
void MiniGameCompetitionLeaderboardScreen::update(float delta) {
    QuillmoorScreen::update(delta);
    if (pageLanded_) {
        // The page's own frame decodes and merges it; its rows are made from the next frame on.
        pageLanded_ = false;
        onScrolled(nullptr);
    } else if (!pendingRows_.empty()) {
        addPendingRows();
    }
}

void MiniGameCompetitionLeaderboardScreen::addPendingRows() {
    const engine::ValueMap& layout = getLayoutPlist(SCROLL_LAYOUT);
    const engine::Vec2 step = getPositionFromDict(layout, ROW_STEP);
    const engine::Vec2 base = getAlignedPos(getPositionFromDict(layout, TOP_ROW), TOP);
    // A skipped row counts towards the batch as well, so a frame takes at most ROWS_PER_FRAME
    // entries off the queue.
    for (int made = 0; made < ROWS_PER_FRAME && !pendingRows_.empty(); ++made) {
        const Json::Value row = std::move(pendingRows_.front());
        pendingRows_.pop_front();
        const int rank = intOf(row["r"], 0);
        // A row without a usable rank has no place in the list.
        if (rank < 1)
            continue;
        const int user = intOf(row["u"], 0);
        // The player's own row uses the current player's object rather than the registry. For
        // others the registry may give null, which addPanel() handles.
        Player* player = user == ServerRequest::getCurrentUser() ? Player::getCurrentPlayer() : Player::getPlayer(user);
        // Rank 1 sits at the base position and rank 5 four steps from it. Rows are queued only
        // while scrollLayer_ exists, so it is not tested here.
        addPanel(player, rank, intOf(row["s"], MiniGameCompetition::NO_SCORE),
                 base + step * static_cast<float>(rank - 1), scrollLayer_->getInternalLayer());
    }
    // The batch may have placed the player's own row or the page's last one, so the pinned copies
    // and the need for another page are judged again without waiting for a scroll.
    onScrolled(nullptr);
}

// The layout describes the first row only; the distance of a part from that row is carried over to
// any other. With the first row at (300, 500) and a part at (180, 510), a row at (300, 420) has
// that part at (180, 430).
engine::Vec2 MiniGameCompetitionLeaderboardScreen::at(const std::string& key, const engine::Vec2& row) {
    const engine::ValueMap& layout = getLayoutPlist(SCROLL_LAYOUT);
    return getPositionFromDict(layout, key) - getPositionFromDict(layout, TOP_ROW) + row;
}

engine::Node* MiniGameCompetitionLeaderboardScreen::addPanel(Player* player, int rank, int score,
                                                             const engine::Vec2& position, engine::Node* layer) {
    // The first three ranks are told apart by their own panels, so numbers begin at rank 4.
    if (rank > 3)
        addLabel(rank, at(RANK, position), SCREEN_NAME, RANK, layer);
    engine::Node* panel = addObject(SCREEN_NAME, panelFor(rank), position, {}, layer);
    // Beneath the row's texts.
    if (panel)
        panel->setLocalZOrder(-1);
    if (engine::Label* name = addLabel(player ? player->getName() : UNKNOWN_NAME, at(NAME, position), SCREEN_NAME,
                                       NAME, layer))
        name->setAnchorPoint(engine::Vec2(0, 0.5f));
    const std::string scoreText = leaderboardEvent_ ? leaderboardEvent_->getScoreText(score) : std::to_string(score);
    addLabel(scoreText, at(SCORE, position), SCREEN_NAME, SCORE, layer);
    const engine::Vec2 avatarAt = at(AVATAR, position);
    // An unknown player gets the local avatar 0 and no level icon, which needs a player.
    if (!player) {
        addLocalAvatar(0, avatarAt, AVATAR_Z_ORDER, AVATAR_SIZE, layer);
    } else if (engine::Node* avatar = addAvatar(player, avatarAt, AVATAR_Z_ORDER, AVATAR_SIZE, layer)) {
        addLevelIcon(player, avatar, getLayoutPlist(SCROLL_LAYOUT), SCREEN_NAME);
    }

    // The player's own row is remembered by where it was put: as one of the pinned copies or as
    // the real row in the list. Only the real row's highlight is kept, since only that one is
    // switched on and off.
    if (player && player->getServerId() == ServerRequest::getCurrentUser()) {
        engine::Node* highlight = addObject(SCREEN_NAME, HIGHLIGHT, at(HIGHLIGHT, position), {}, layer);
        if (highlight)
            highlight->setLocalZOrder(HIGHLIGHT_Z_ORDER);
        if (layer == topPanelLayer_) {
            topPanel_ = panel;
        } else if (layer == bottomPanelLayer_) {
            bottomPanel_ = panel;
        } else {
            ownRowPanel_ = panel;
            ownRowHighlight_ = highlight;
        }
    }
    // The layer is compared too, so that a pinned copy whose rank happens to equal maxRank_ is not
    // taken for the end of the list.
    if (rank == maxRank_ && scrollLayer_ && layer == scrollLayer_->getInternalLayer())
        lastRowPanel_ = panel;
    return panel;
}

// The event is not used, so update() and addPendingRows() can call this with null.
void MiniGameCompetitionLeaderboardScreen::onScrolled(engine::EventCustom*) {
    if (!scrollLayer_)
        return;
    const float innerY = scrollLayer_->getInternalLayer()->getPositionY();
    if (ownRowPanel_ && topPanel_ && bottomPanel_) {
        // The row's position is relative to the moving inner layer, so that layer's offset is
        // added before comparing. With the row at 100 and the layer at 500 it stands at 600; a top
        // copy at 550 is then shown, as the row has scrolled above it. Between the two copies
        // neither is shown, and the real row has its highlight.
        const float y = ownRowPanel_->getPositionY() + innerY;
        const bool top = y > topPanel_->getPositionY();
        const bool bottom = !top && y < bottomPanel_->getPositionY();
        topPanelLayer_->setVisible(top);
        bottomPanelLayer_->setVisible(bottom);
        if (ownRowHighlight_)
            ownRowHighlight_->setVisible(!top && !bottom);
    } else if (topPanelLayer_ && bottomPanelLayer_) {
        // The player ranks further down than the rows loaded.
        topPanelLayer_->setVisible(false);
        bottomPanelLayer_->setVisible(true);
    }
    // The last row rises as the list is scrolled down, and passing this limit asks for the next
    // page. Nothing here records the request, so it is dispatched again on each call while the
    // condition holds, and its listener has to cope with repeats.
    const float step = getPositionFromDict(getLayoutPlist(SCROLL_LAYOUT), ROW_STEP).y;
    // While a page's rows are still being made its last row is not placed yet: no request then.
    if (pendingRows_.empty() && lastRowPanel_ && lastRowPanel_->getPositionY() + innerY > PAGING_STEPS * step)
        engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent(CLOSE_TO_THE_BOTTOM_OF_LEADERBOARD);
}

}  // namespace pool
