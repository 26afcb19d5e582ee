/*
 * Builds the chat view from its layout and stacks the messages in a scrolled list. display()
 * creates the input bar, the list and the offsets that addChat() needs, so a bubble asked for
 * earlier is dropped. addChat() draws one row at nextBubblePos_ and then moves that position on
 * for the next row. setEnabled() applies the mute flag and the state of the text to the controls.
 * When the keyboard comes or goes, the bar, the list and nextBubblePos_ are shifted by the same
 * height.
 */
#include "screens/social/ChatScreen.h"

#include <algorithm>
#include <set>

#include "core/Localiser.h"
#include "engine/action/ActionInterval.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/ui/MenuItem.h"
#include "model/Match.h"
#include "model/MatchController.h"
#include "model/Player.h"
#include "net/ServerRequest.h"
#include "core/DisplayHelper.h"
#include "ui/CursorTextField.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {

constexpr int TOP = static_cast<int>(Alignment::TOP);
constexpr int BOTTOM = static_cast<int>(Alignment::BOTTOM);
const char* const TOP_BANNER = "cmp_top_banner";
const char* const PLAYER_CALLOUT = "cmp_callout_player";
const char* const OPPONENT_CALLOUT = "cmp_callout_opponent";
// The input bar lies one step above the list, so it covers bubbles that are scrolled under it.
constexpr int INPUT_Z_ORDER = -498;
constexpr int LIST_Z_ORDER = -499;
constexpr int FIELD_Z_ORDER = 400;
constexpr int BUBBLE_Z_ORDER = 101;
constexpr int AVATAR_Z_ORDER = 100;
constexpr float AVATAR_WIDTH = 100;
// Space kept below the text inside a bubble.
constexpr float TEXT_MARGIN = 10;

// The banner's objects and the markers; every other object of the layout belongs to the input
// bar. The markers are never built: the view reads their places.
const std::set<std::string> VIEW_OBJECTS = {TOP_BANNER, "btn_back", ChatScreen::BLOCK_BUTTON, "loc_chat",
                                            "loc_block_player", ChatScreen::MUTE_BUTTON, ChatScreen::MUTE_LABEL,
                                            ChatScreen::UNMUTE_LABEL, ChatScreen::TEXT_FIELD, ChatScreen::BUBBLE,
                                            PLAYER_CALLOUT, OPPONENT_CALLOUT, ChatScreen::OPPONENT_BUBBLE};
// These names stand in VIEW_OBJECTS as well, which keeps them out of the input bar's pass;
// display() also adds them to the other pass's skip list, so neither pass builds them.
const std::set<std::string> MARKERS = {ChatScreen::TEXT_FIELD, ChatScreen::BUBBLE, ChatScreen::OPPONENT_BUBBLE,
                                       PLAYER_CALLOUT, OPPONENT_CALLOUT};

// The layout names for one side of the conversation. addChat() picks a Side once and then runs the
// same steps for both, so a new piece of a row needs a name here and an offset for each side.
struct Side {
    const char* callout;
    const char* bubbleName;
    const char* nameText;
    const char* timeText;
    const char* chatText;
};
const Side PLAYER_SIDE = {PLAYER_CALLOUT, ChatScreen::BUBBLE, "pos_player_name", "pos_days_ago", "pos_chat_text"};
const Side OPPONENT_SIDE = {OPPONENT_CALLOUT, ChatScreen::OPPONENT_BUBBLE, "pos_player_name_offset",
                            "pos_days_ago_offset", "pos_chat_text_offset"};

}  // namespace

ChatScreen* ChatScreen::create() {
    auto* view = new ChatScreen();
    view->autorelease();
    return view;
}

bool ChatScreen::init() {
    return QuillmoorScreen::init(SCREEN_NAME, {AVATAR_SHEET}, true, true);
}

CursorTextField* ChatScreen::getTextField() const {
    return dynamic_cast<CursorTextField*>(getObject(TEXT_FIELD));
}

float ChatScreen::bannerBottom() const {
    const engine::Node* banner = getObject(TOP_BANNER);
    return banner ? banner->getBoundingBox().getMinY() : DisplayHelper::getIntendedResolutionSize().height;
}

void ChatScreen::display() {
    const engine::ValueMap& layout = getLayoutPlist(SCREEN_NAME);
    InitParams own;
    InitParams bar;
    // The layout is read twice with opposite skip lists. "btn_back" lands in bar.skip and is built
    // on the screen itself, while "btn_chat_send" lands in own.skip and is built in inputLayer_.
    // Keys with a colon go into neither list.
    for (const auto& [key, value] : layout) {
        if (key.find(':') != std::string::npos)
            continue;
        (VIEW_OBJECTS.count(key) ? bar : own).skip.insert(key);
    }
    for (const std::string& marker : MARKERS) own.skip.insert(marker);
    addObjects(SCREEN_NAME, SCREEN_NAME, own, this);
    inputLayer_ = engine::Layer::create();
    addObjects(SCREEN_NAME, SCREEN_NAME, bar, inputLayer_);
    addChild(inputLayer_, INPUT_Z_ORDER);

    // The field is built here: its background is the bubble's frame, stretched.
    engine::Scale9Sprite* background = engine::Scale9Sprite::createWithSpriteFrameName(BUBBLE_FRAME);
    if (background) {
        background->setScale9Enabled(true);
        background->setPreferredSize(engine::Size(BUBBLE_WIDTH, BUBBLE_HEIGHT));
    }
    const engine::TTFConfig font = Localiser::getFontConfig(SCREEN_NAME, TEXT_FIELD);
    if (CursorTextField* field = CursorTextField::textFieldWithPlaceHolder("", font.fontFilePath, font.fontSize,
                                                                         background)) {
        field->setPosition(getPositionFromDict(layout, TEXT_FIELD));
        inputLayer_->addChild(field, FIELD_Z_ORDER);
        // Registered by hand because both passes skipped this name; getTextField() and the align()
        // call below look the field up by it.
        setObject(TEXT_FIELD, field);
    }

    chatList_ = ScrollableLayer::create(true);
    addChild(chatList_, LIST_Z_ORDER);

    const engine::Vec2 marker = getPositionFromDict(layout, BUBBLE);
    // With the marker at (400, 900) and "pos_days_ago" at (650, 930) the offset is (250, 30),
    // which addChat() adds to the row's position. Both points are taken as the layout has them;
    // the alignment is applied later to nextBubblePos_ alone, so it is counted once.
    auto offset = [&](const char* key) { return getPositionFromDict(layout, key) - marker; };
    nextBubblePos_ = marker;
    playerBubbleX_ = marker.x;
    playerTimeOffset_ = offset("pos_days_ago");
    playerCalloutOffset_ = offset(PLAYER_CALLOUT);
    playerAvatarOffset_ = offset("pos_player_avatar");
    playerNameOffset_ = offset("pos_player_name");
    playerTextOffset_ = offset("pos_chat_text");
    opponentTimeOffset_ = offset("pos_days_ago_offset");
    opponentCalloutOffset_ = offset(OPPONENT_CALLOUT);
    opponentAvatarOffset_ = offset("pos_opponent_avatar");
    opponentNameOffset_ = offset("pos_player_name_offset");
    opponentTextOffset_ = offset("pos_chat_text_offset");
    const engine::Vec2 opponent = getPositionFromDict(layout, OPPONENT_BUBBLE);
    opponentBubbleX_ = opponent.x;
    // Signed: a second marker that lies lower gives a negative step, for example 800 - 900 = -100,
    // and the rows run downwards.
    rowStep_ = opponent.y - marker.y;
    nextBubblePos_ = getAlignedPos(nextBubblePos_, TOP);

    for (const char* name : {"loc_chat", BLOCK_BUTTON, "loc_block_player", MUTE_BUTTON, MUTE_LABEL, UNMUTE_LABEL})
        align(name, TOP);
    for (const char* name : {TEXT_FIELD, SEND_BUTTON}) align(name, BOTTOM);

    const engine::Node* field = getObject(TEXT_FIELD);
    // Read after the align() calls, since those can move the field. The list takes the gap between
    // field and banner: a field top of 120 and a banner bottom of 1000 give a height of 880.
    const float fieldTop = field ? field->getBoundingBox().getMaxY() : 0;
    scrollSize_ = engine::Size(chatList_->getContentSize().width, bannerBottom() - fieldTop);
    chatList_->setContentSize(scrollSize_);
    chatList_->setPositionY(fieldTop + DisplayHelper::getVerticalAlignOffset());
    QuillmoorScreen::display();
}

void ChatScreen::autoStretching() {
    QuillmoorScreen::autoStretching();
    if (chatList_)
        chatList_->setContentSize(engine::Size(chatList_->getContentSize().width,
                                               bannerBottom() + DisplayHelper::getVerticalAlignOffset()));
}

void ChatScreen::onEnter() {
    QuillmoorScreen::onEnter();
    // A change of the text runs the enabling again, so the send button turns on with the first
    // letter and off when the field is emptied.
    addListener(CursorTextField::TEXT_CHANGED, [this](engine::EventCustom*) { setEnabled(true); });
}

// Disabling stops after the base class and the list. Enabling goes on to set single controls, and
// the base call has to come first so that the mute, text and opponent rules have the last word.
void ChatScreen::setEnabled(bool enabled) {
    QuillmoorScreen::setEnabled(enabled);
    if (chatList_)
        chatList_->setEnabled(enabled);
    if (!enabled)
        return;
    CursorTextField* field = getTextField();
    auto* send = dynamic_cast<engine::MenuItem*>(getObject(SEND_BUTTON));
    if (send)
        send->setEnabled(field && !field->getText().empty() && !muted_);
    if (field)
        field->setEnabled(!muted_);
    if (engine::Node* label = getObject(MUTE_LABEL))
        label->setVisible(!muted_);
    if (engine::Node* label = getObject(UNMUTE_LABEL))
        label->setVisible(muted_);
    // Nobody to block at the computer's table.
    if (auto* block = dynamic_cast<engine::MenuItem*>(getObject(BLOCK_BUTTON))) {
        const Match* match = MatchController::getInstance()->getCurrentMatch();
        const Player* other = match ? Player::getPlayer(match->getOpponentId(ServerRequest::getCurrentUser())) : nullptr;
        block->setEnabled(!(other && other->isComputer()));
    }
}

void ChatScreen::addChat(const Player* author, const std::string& text, int ageSeconds, bool scrollToBottom) {
    if (!chatList_)
        return;
    engine::Node* inner = chatList_->getInternalLayer();
    // Ownership is decided by comparing pointers, so the player's own messages must come with the
    // object that getCurrentPlayer() returns. A null author counts as the other side and gets an
    // empty name.
    const bool own = author && author == Player::getCurrentPlayer();
    const Side& side = own ? PLAYER_SIDE : OPPONENT_SIDE;
    if (!own)
        nextBubblePos_.x = opponentBubbleX_;
    const engine::Vec2 p = nextBubblePos_;

    engine::Scale9Sprite* bubble = engine::Scale9Sprite::createWithSpriteFrameName(BUBBLE_FRAME);
    if (!bubble)
        return;
    bubble->setScale9Enabled(true);
    bubble->setPreferredSize(engine::Size(BUBBLE_WIDTH, BUBBLE_HEIGHT));
    bubble->setPosition(getScrollablePos(inner, p));
    bubble->setColor(engine::Color3B(255, 255, 255));
    inner->addChild(bubble, BUBBLE_Z_ORDER);
    addImage(side.callout, p + (own ? playerCalloutOffset_ : opponentCalloutOffset_), inner);
    setObject(side.bubbleName, bubble);

    const std::string name = author ? author->getName() : "";
    addLabel(Localiser::getFormattedName(name, SCREEN_NAME, side.nameText), p + (own ? playerNameOffset_ : opponentNameOffset_),
             SCREEN_NAME, side.nameText, inner);
    addAvatar(author, p + (own ? playerAvatarOffset_ : opponentAvatarOffset_), AVATAR_Z_ORDER, AVATAR_WIDTH, inner);
    addLabel(Localiser::getTimeDescription(ageSeconds), p + (own ? playerTimeOffset_ : opponentTimeOffset_), SCREEN_NAME,
             side.timeText, inner);
    // Another player's words: a plain label shows them as they are.
    engine::Label* message =
        addLabel(text, p + (own ? playerTextOffset_ : opponentTextOffset_), SCREEN_NAME, side.chatText, inner);

    nextBubblePos_.x = playerBubbleX_;
    nextBubblePos_.y += rowStep_;

    // The bubble keeps its top edge and grows down to hold the text; later bubbles move with it.
    const float top = bubble->getBoundingBox().getMaxY();
    // Text that ends 130 below the top edge needs 140, so the bubble becomes 140 high and the next
    // row goes down 50 more. Text that ends 40 below needs 50, and the bubble keeps its 90.
    const float needed = message ? top - message->getBoundingBox().getMinY() + TEXT_MARGIN : 0;
    const float height = std::max(needed, BUBBLE_HEIGHT);
    nextBubblePos_.y -= height - BUBBLE_HEIGHT;
    // Once the anchor is the middle of the top edge, this y is the top edge itself. The old edge
    // therefore has to be measured before the size and the anchor change.
    bubble->setPositionY(top);
    bubble->setPreferredSize(engine::Size(BUBBLE_WIDTH, height));
    bubble->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    ++bubbles_;

    if (scrollToBottom)
        scrollToBottomChat();
}

void ChatScreen::scrollToBottomChat() {
    if (!chatList_)
        return;
    if (!isKeyboardShifted()) {
        chatList_->scrollToBottom(SCROLL_SECONDS);
        return;
    }
    engine::Node* inner = chatList_->getInternalLayer();
    // A scroll still running is stopped first, or two moves would pull the same layer to different
    // places.
    inner->stopAllActions();
    inner->runAction(engine::MoveTo::create(
        SCROLL_SECONDS, engine::Vec2(inner->getPositionX(), -chatList_->getMinY() - DisplayHelper::getVerticalAlignOffset())));
}

// Showing the keyboard passes its height and hiding passes the negative. scrollSize_ carries the
// running result: 880 - 300 = 580 while shown, and 580 + 300 = 880 afterwards.
void ChatScreen::moveForKeyboard(float height) {
    for (engine::Node* node : {inputLayer_, static_cast<engine::Node*>(chatList_)})
        if (node)
            node->setPositionY(node->getPositionY() + height);
    nextBubblePos_.y += height;
    scrollToBottomChat();
    scrollSize_.height -= height;
    if (chatList_)
        chatList_->setContentSize(scrollSize_);
}

void ChatScreen::keyboardShown() {
    // A second event while already shifted would lift everything twice.
    if (isKeyboardShifted())
        return;
    QuillmoorScreen::keyboardShown();
    // The base class decides whether the shift takes place. If it did not, nothing here may move,
    // because keyboardHidden() returns early while unshifted and would not undo it.
    if (!isKeyboardShifted())
        return;
    moveForKeyboard(static_cast<float>(DisplayHelper::getKeyboardHeight()));
}

void ChatScreen::keyboardHidden() {
    if (!isKeyboardShifted())
        return;
    QuillmoorScreen::keyboardHidden();
    if (isKeyboardShifted())
        return;
    setEnabled(true);
    moveForKeyboard(-static_cast<float>(DisplayHelper::getKeyboardHeight()));
}

}  // namespace pool
