/*
 * Shows the user's matches as a horizontal strip of rows inside a scroll view. display builds the
 * fixed part; updateMatches clears and rebuilds the rows, and addRow registers their pieces under
 * a prefix plus the match's suffix, which is how hideMatch and updateChatCount find them later.
 * Avatars with a picture path wait in pendingAvatars_ and pendingPlayers_ until a scroll, a
 * rebuild or a removal finds them near. Hidden rows are taken out on a later update, through
 * pendingRemovals_.
 */
#include "screens/menu/LeagueMatchesLayer.h"

#include <algorithm>

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "core/StringHelper.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "ui/FailedResponse.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

// Templates placed once per row, not as they stand in the layout.
const std::set<std::string>& rowTemplates() {
    // display passes this set as params.skip; a template missing from it would also appear once as
    // a stray at its layout position.
    static const std::set<std::string> names = {
        "loc_your_turn",      "loc_their_turn",     "loc_game_over_won",    "loc_game_over_lost",
        "loc_player_potted",  "loc_view_results",   "loc_recently_completed", "loc_challenged_you",
        "loc_challenge_sent", "loc_pending",        "btn_framed_red",       "loc_dismiss"};
    return names;
}

// Every object of a row but its pocketed balls, avatar and level icon, by name prefix.
const std::vector<std::string>& rowElementPrefixes() {
    // Used in two ways: updateMatches removes by prefix, hideMatch by prefix plus suffix. A new
    // kind of row element must be listed here, or it outlives its row. Detail labels are
    // registered under their own key, which is why those keys appear.
    static const std::vector<std::string> prefixes = {
        LeagueMatchesLayer::BOX_PREFIX,         LeagueMatchesLayer::CHAT_COUNT_PREFIX,
        LeagueMatchesLayer::NAME_PREFIX,        LeagueMatchesLayer::LAST_PLAYED_PREFIX,
        LeagueMatchesLayer::TITLE_PREFIX,       LeagueMatchesLayer::CHAT_BADGE_PREFIX,
        "loc_player_potted",                    "loc_view_results",
        "loc_recently_completed",               "loc_challenged_you",
        "loc_challenge_sent",                   LeagueMatchesLayer::DISMISS_PREFIX,
        "loc_dismiss"};
    return prefixes;
}

struct RowKind {
    const char* box;
    const char* title;
    const char* chatBadge;  // null: no badge
};

// The first kind whose rule holds; null for a match that gets no box.
const RowKind* rowKindOf(const Match* match) {
    static const RowKind yourTurn{"cmp_your_turn_box", "loc_your_turn", "cmp_chat_notification_your_turn"};
    static const RowKind theirTurn{"cmp_their_turn_box", "loc_their_turn", "cmp_chat_notification_their_turn"};
    static const RowKind challenged{"cmp_challenge_box", "loc_pending", nullptr};
    static const RowKind pending{"cmp_pending_box", "loc_pending", nullptr};
    static const RowKind won{"cmp_game_over_you_won_box", "loc_game_over_won", "cmp_chat_notification_won"};
    static const RowKind lost{"cmp_game_over_you_lost_box", "loc_game_over_lost", "cmp_chat_notification_lost"};
    // The order decides when several actions are valid: a match that could be both played and
    // dismissed counts as the user's turn.
    if (match->isValidAction(MatchAction::PLAY_TURN))
        return &yourTurn;
    if (match->isValidAction(MatchAction::WAIT_FOR_OPPONENT))
        return &theirTurn;
    if (match->isValidAction(MatchAction::ACCEPT_CHALLENGE))
        return &challenged;
    if (match->isValidAction(MatchAction::AWAIT_CHALLENGE_ANSWER))
        return &pending;
    // The won box needs the winner's id to equal the current user's; any other value gives the
    // lost box.
    if (match->isValidAction(MatchAction::DISMISS))
        return match->getWinningUserId() == ServerRequest::getCurrentUser() ? &won : &lost;
    return nullptr;
}

const char* detailKeyOf(const Match* match) {
    // The order differs from rowKindOf: showing pocketed balls wins over the rest, and a match
    // that passes no test is labelled as having results to view.
    if (match->isValidAction(MatchAction::SHOW_POCKETED_BALLS))
        return "loc_player_potted";
    if (match->isValidAction(MatchAction::ARCHIVE))
        return "loc_recently_completed";
    if (match->isValidAction(MatchAction::ACCEPT_CHALLENGE))
        return "loc_challenged_you";
    if (match->isValidAction(MatchAction::AWAIT_CHALLENGE_ANSWER))
        return "loc_challenge_sent";
    return "loc_view_results";
}

}  // namespace

LeagueMatchesLayer* LeagueMatchesLayer::create() {
    auto* layer = new LeagueMatchesLayer();
    layer->autorelease();
    layer->init();
    return layer;
}

bool LeagueMatchesLayer::init() {
    // display reads buttonNames and textNames in parallel, so both need the same length and order.
    buttonNames = {NEW_GAME_BUTTON};
    textNames = {"loc_start_a_game"};
    layerTitle = "loc_league_matches";
    showLogo = false;
    return BasicScreen::init(SCREEN_NAME, {}, false, false);
}

engine::Node* LeagueMatchesLayer::inner() const {
    ScrollableLayer* scroll = getScrollView();
    return scroll ? scroll->getInternalLayer() : nullptr;
}

void LeagueMatchesLayer::display() {
    Localiser::prefetchFontsFromDb(SCREEN_NAME);
    const Row row = buildRow(SCREEN_NAME);
    addListener(ScrollableLayer::HAS_SCROLLED, [this](engine::EventCustom*) { fetchVisibleAvatars(); });
    InitParams params;
    params.skip = rowTemplates();
    addObjects(SCREEN_NAME, SCREEN_NAME, params, row.inner);
    for (size_t i = 0; i < buttonNames.size(); ++i) {
        addObject(SCREEN_NAME, buttonNames[i], row.buttonAt(i), {}, row.inner);
        addObject(SCREEN_NAME, textNames[i], row.textAt(i), {}, row.inner);
    }
    // The boxes are buttons on the row's menu: it goes beneath the avatars, which sit on the boxes.
    getMenu(row.inner)->setLocalZOrder(AVATAR_Z_ORDER - 1);
    MenuLayer::display();
    scheduleUpdate();
}

void LeagueMatchesLayer::update(float) {
    if (pendingRemovals_.empty())
        return;
    // The names are moved out before the loop, so anything queued during a removal waits for the
    // next update; clear gives the moved-from vector a definite state.
    const std::vector<std::string> names = std::move(pendingRemovals_);
    pendingRemovals_.clear();
    for (const std::string& name : names) removeObject(name, nullptr);
}

void LeagueMatchesLayer::updateMatches(WebResponse* response) {
    // The waiting avatars hold positions of the old rows, so they must go before addRow queues new
    // ones.
    pendingAvatars_.clear();
    pendingPlayers_.clear();
    engine::Node* layer = inner();
    if (!layer)
        return;
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);

    // A copy is sorted, which leaves the controller's own order alone; the stable sort keeps that
    // order among matches the comparator holds equal.
    std::vector<Match*> matches = MatchController::getInstance()->getMatches();
    std::stable_sort(matches.begin(), matches.end(), matchComparator);

    for (const std::string& prefix : rowElementPrefixes()) removeObjects(prefix, layer);
    removeObjects(BALL_PREFIX, layer);
    removeAvatars(layer);
    removeLevelIcons(layer);

    engine::Vec2 box = getPositionFromDict(layout, "pos_box");
    const float step = getPositionFromDict(layout, "pos_x_offset").x;
    for (Match* match : matches) {
        // addRow uses the row kind unchecked, so a match without one must be dropped here. Dropped
        // matches take no space: with a first box at x = 100 and a step of 250, the shown ones
        // stand at 100, 350 and 600.
        if (!match->isValidAction(MatchAction::SHOW_IN_MATCH_LIST) || !rowKindOf(match))
            continue;
        addRow(match, box);
        box.x += step;
    }

    FailedResponse::show(this, response);
    // The new rows have had no scroll event yet, so avatars already within reach are fetched here.
    fetchVisibleAvatars();
}

void LeagueMatchesLayer::addRow(Match* match, const engine::Vec2& box) {
    engine::Node* layer = inner();
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    const RowKind* kind = rowKindOf(match);
    const std::string suffix = suffixOf(match->getId());
    // The layout describes a single row, at pos_box; the shift carries its other keys to this one.
    // For a template box at x = 100 and this box at 600, a name at 140 lands at 640.
    const engine::Vec2 shift = box - getPositionFromDict(layout, "pos_box");
    auto at = [&](const std::string& key) { return getPositionFromDict(layout, key) + shift; };
    auto place = [&](engine::Node* node, const std::string& name, const engine::Vec2& position) {
        if (!node)
            return node;
        node->setPosition(getScrollablePos(layer, position));
        setObject(name, node);
        return node;
    };
    auto localised = [&](const std::string& key, const std::string& name) {
        const engine::Vec2 position = at(key);
        return place(addLocalisedLabel(SCREEN_NAME, key, position, {}, layer), name, position);
    };

    if (engine::MenuItem* button = addButton(kind->box, box, layer)) {
        place(button, BOX_PREFIX + suffix, box);
        button->setUserData(match);
    }
    localised(kind->title, TITLE_PREFIX + suffix);

    // The registry may not hold the opponent yet (its record comes with a later reply): the row
    // then shows the built-in picture and a stand-in name rather than reading a missing player.
    Player* opponent = Player::getPlayer(match->getOpponentId());
    const engine::Vec2 avatarAt = at("pos_opponent_avatar");
    if (!opponent) {
        addLocalAvatar(0, avatarAt, AVATAR_Z_ORDER, AVATAR_SIZE, layer);
    } else if (opponent->getAvatarPath().empty()) {
        addAvatarAt(opponent, avatarAt);
    } else {
        // One opponent can be in several matches, so positions are kept as a list per player. Both
        // containers are filled together and must be emptied together.
        pendingAvatars_[opponent].push_back(avatarAt);
        pendingPlayers_.insert(opponent);
    }
    const std::string name =
        opponent ? Localiser::getFormattedName(opponent->getName(), SCREEN_NAME, NAME_PREFIX)
                 : Localiser::getText(UNKNOWN_OPPONENT_TEXT);
    place(addLabel(name, at(NAME_PREFIX), SCREEN_NAME, NAME_PREFIX, layer), NAME_PREFIX + suffix, at(NAME_PREFIX));

    // Matches with a result, a forfeit or an open challenge show no time since the last update.
    if (!match->isValidAction(MatchAction::SHOW_RESULT) && !match->isValidAction(MatchAction::OPPONENT_FORFEITED) &&
        !match->isValidAction(MatchAction::ACCEPT_CHALLENGE) &&
        !match->isValidAction(MatchAction::AWAIT_CHALLENGE_ANSWER))
        place(addLabel(Localiser::getTimeDescription(match->getSecondsSinceLastUpdate()), at(LAST_PLAYED_PREFIX),
                       SCREEN_NAME, LAST_PLAYED_PREFIX, layer),
              LAST_PLAYED_PREFIX + suffix, at(LAST_PLAYED_PREFIX));

    const std::string detail = detailKeyOf(match);
    if (match->isValidAction(MatchAction::SHOW_POCKETED_BALLS)) {
        // Each side shows its own balls: the user's list belongs to whoever's turn it is.
        const bool mine = match->getCurrentUserId() == ServerRequest::getCurrentUser();
        addPocketedBall(match->getId(), mine ? match->getUserPocketedBalls() : match->getOpponentPocketedBalls(), true,
                        shift);
        addPocketedBall(match->getId(), mine ? match->getOpponentPocketedBalls() : match->getUserPocketedBalls(), false,
                        shift);
    }
    localised(detail, detail + suffix);

    if (match->isValidAction(MatchAction::DISMISS)) {
        const engine::Vec2 position = at(DISMISS_PREFIX);
        if (engine::MenuItem* button = addButton(DISMISS_PREFIX, position, layer)) {
            place(button, DISMISS_PREFIX + suffix, position);
            button->setUserData(match);
        }
        localised("loc_dismiss", "loc_dismiss" + suffix);
    }

    if (match->isValidAction(MatchAction::CHAT) && kind->chatBadge) {
        const engine::Vec2 position = at(CHAT_BADGE_PREFIX);
        const int unread = match->getUnreadChatCount();
        if (engine::Node* badge = place(addImage(kind->chatBadge, position, layer), CHAT_BADGE_PREFIX + suffix, position)) {
            badge->setLocalZOrder(CHAT_BADGE_Z_ORDER);
            // With nothing unread the badge and the count are still created but hidden, so
            // updateChatCount can show them later without building the row again.
            badge->setVisible(unread != 0);
        }
        if (engine::Node* count = place(addLabel(unread, position, SCREEN_NAME, CHAT_COUNT_PREFIX, layer),
                                        CHAT_COUNT_PREFIX + suffix, position)) {
            count->setLocalZOrder(CHAT_COUNT_Z_ORDER);
            count->setVisible(unread != 0);
        }
    }
}

engine::Node* LeagueMatchesLayer::addAvatarAt(Player* player, const engine::Vec2& position) {
    engine::Node* avatar = addAvatar(player, position, AVATAR_Z_ORDER, AVATAR_SIZE, inner());
    addLevelIcon(player, avatar, getLayoutPlist(SCREEN_NAME), SCREEN_NAME);
    return avatar;
}

void LeagueMatchesLayer::addPocketedBall(int matchId, const std::vector<int>& balls, bool playerSide,
                                         const engine::Vec2& displacement) {
    engine::Node* layer = inner();
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    const std::string side = playerSide ? "pos_player_ball_" : "pos_opponent_ball_";
    for (size_t n = 1; n <= balls.size(); ++n) {
        // Slots are numbered from 1 while the list starts at 0: balls {3, 11} put cmp_ball_3 in
        // slot 1 and cmp_ball_11 in slot 2. The first slot absent from the layout ends the loop,
        // and further balls are not drawn.
        const std::string key = side + std::to_string(n);
        if (layout.find(key) == layout.end())
            break;
        const engine::Vec2 position = getPositionFromDict(layout, key) + displacement;
        const int ball = balls[n - 1];
        if (engine::Sprite* image = addImage("cmp_ball_" + std::to_string(ball), position, layer)) {
            image->setPosition(getScrollablePos(layer, position));
            image->setLocalZOrder(BALL_Z_ORDER);
            setObject(BALL_PREFIX + suffixOf(matchId) + "_" + std::to_string(ball), image);
        }
    }
}

void LeagueMatchesLayer::fetchVisibleAvatars() {
    ScrollableLayer* scroll = getScrollView();
    engine::Node* layer = inner();
    if (!scroll || !layer)
        return;
    // The lower the layer's x, the further the reach. With a width of 1000, a factor of, say, 1
    // and the layer at -300, positions up to 1300 count as near. There is no left limit, so rows
    // already scrolled past count too.
    const float reach = scroll->getContentSize().width * AVATAR_REACH - layer->getPositionX();
    for (auto it = pendingPlayers_.begin(); it != pendingPlayers_.end();) {
        Player* player = *it;
        const std::vector<engine::Vec2>& positions = pendingAvatars_[player];
        const bool near = std::any_of(positions.begin(), positions.end(),
                                      [reach](const engine::Vec2& position) { return position.x <= reach; });
        if (!near) {
            ++it;
            continue;
        }
        // One near row brings in the avatar for all of that player's rows. The loop must finish
        // before the erase below, which destroys the list that positions refers to.
        for (const engine::Vec2& position : positions) addAvatarAt(player, position);
        pendingAvatars_.erase(player);
        it = pendingPlayers_.erase(it);
    }
}

void LeagueMatchesLayer::hideMatch(int matchId) {
    const std::string suffix = suffixOf(matchId);
    engine::Node* box = getObject(BOX_PREFIX + suffix);
    engine::Node* layer = inner();
    if (!box || !layer)
        return;
    // The bounds are copied before anything moves: they locate the row's avatar and mark which
    // rows lie to the right.
    const engine::Rect bounds = box->getBoundingBox();
    const float rightEdge = bounds.getMaxX();

    std::vector<std::string> names;
    for (const std::string& name : getObjectNames()) {
        engine::Node* node = getObject(name);
        // Avatars and level labels are looked up by lying inside the box, not by the match's
        // suffix.
        const bool rowPicture = startsWith(name, AVATAR_PREFIX) || startsWith(name, LEVEL_LABEL_PREFIX);
        if (rowPicture && node && node->getParent() == layer && bounds.containsPoint(node->getPosition()))
            names.push_back(name);
        // Its pocketed balls go with the row too.
        if (startsWith(name, std::string(BALL_PREFIX) + suffix + "_"))
            names.push_back(name);
    }
    for (const std::string& prefix : rowElementPrefixes()) names.push_back(prefix + suffix);
    for (const std::string& name : names) {
        // Nodes are hidden at once but removed on a later update, so a row's button is not
        // destroyed within the call that hides the row.
        if (engine::Node* node = getObject(name))
            node->setVisible(false);
        pendingRemovals_.push_back(name);
    }

    // Buttons sit on the inner layer's menu, the rest on the layer itself: both move.
    const float step = getPositionFromDict(getLayoutPlist(SCREEN_NAME), "pos_x_offset").x;
    // This closes the gap: with a step of 250 and a right edge of 450, a label at 540 moves to
    // 290, while anything left of the edge stays.
    for (const std::string& name : getObjectNames()) {
        engine::Node* node = getObject(name);
        if (node && node != layer && isAncestor(node, layer) && node->getPositionX() > rightEdge)
            node->setPositionX(node->getPositionX() - step);
    }
    // Waiting avatars have no nodes yet, so their stored positions must shift too, or they would
    // later appear one row off. The shift can also bring them within reach without a scroll, hence
    // the fetch that follows.
    for (auto& [player, positions] : pendingAvatars_)
        for (engine::Vec2& position : positions)
            if (position.x > rightEdge)
                position.x -= step;
    fetchVisibleAvatars();
}

void LeagueMatchesLayer::updateChatCount(const Match* match) {
    if (!match || !match->isValidAction(MatchAction::CHAT))
        return;
    const std::string suffix = suffixOf(match->getId());
    // The lookups rely on the names addRow registered; a match without a row has no such objects
    // and nothing changes.
    if (engine::Node* badge = getObject(CHAT_BADGE_PREFIX + suffix))
        badge->setVisible(true);
    if (auto* count = dynamic_cast<engine::Label*>(getObject(CHAT_COUNT_PREFIX + suffix))) {
        count->setVisible(true);
        count->setString(std::to_string(match->getUnreadChatCount()));
    }
}

}  // namespace pool
