/*
 * Builds on BasicScreen to show timed message dialogs, stretch the top banner and place player
 * avatars with their level icons. An avatar comes from a built-in image, from bytes the player
 * record holds, or from a download. In the last case a default picture stands in until
 * fetchNextWebAvatar, updateWebAvatar and placeWebAvatar have run in turn. Downloads go one at a
 * time through avatarQueue_, while waitingAvatars_ lists the placeholders per address and
 * avatarNames_ the name each was registered under. Placeholders are held as plain pointers, so a
 * pointer is checked against the registered object before it is used. The number in an avatar's
 * name is reused to name its level icon and label.
 */
#include "ui/QuillmoorScreen.h"

#include <algorithm>
#include <utility>

#include <json/value.h>

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "engine/action/ActionInterval.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Sprite3D.h"
#include "model/Player.h"
#include "net/WebRequest.h"
#include "net/WebResponse.h"
#include "core/DisplayHelper.h"
#include "net/platform/PlatformHelper.h"

namespace pool {

namespace {
constexpr const char* BALL_MODEL = "pool_ball_high.obj";
constexpr const char* BALL_TEXTURE = "ball_large_texture.png";
constexpr const char* BALL_GLOSS = "ball_large_gloss";
constexpr float BALL_SCALE = 4.25f;
constexpr float BALL_DEPTH = 100;
constexpr int BALL_Z_ORDER = 101;
constexpr float BALL_GLOBAL_Z = 50000;
// Higher than the ball's 50000, so that the gloss is drawn over the ball.
constexpr float GLOSS_GLOBAL_Z = 50002;
// Stands in for the intended width when DisplayHelper reports none.
constexpr float DESIGN_WIDTH = 1280;
constexpr float ALPHA_THRESHOLD = 0.01f;
constexpr int LEVEL_ICON_Z_OFFSET = 51;
// One above the icon's offset, so the number lies on the icon: an avatar at z 5 has its icon at 56
// and its label at 57.
constexpr int LEVEL_LABEL_Z_OFFSET = 52;
// Appended to an icon's layout key to find its scale, as in "off_level_icon:scale".
const char* const SCALE_SUFFIX = ":scale";
}  // namespace

// Only constructs and autoreleases the view; init() is left to the caller, who must also retain
// the view or add it to a parent to keep it.
QuillmoorScreen* QuillmoorScreen::create(const std::string& screenName) {
    auto* view = new QuillmoorScreen(screenName);
    view->autorelease();
    return view;
}

bool QuillmoorScreen::init(const std::string& name, const std::vector<std::string>& sheets, bool screen,
                           bool asynchronous) {
    // Numbering restarts with each init(), so the next avatar is "avatar_1".
    avatarCounter_ = 0;
    // The caller's list is const, so a copy is extended; the two shared sheets follow the caller's
    // own.
    std::vector<std::string> list = sheets;
    list.push_back(COMMON_SHEET);
    list.push_back(NINE_PATCH_SHEET);
    return BasicScreen::init(name, list, screen, asynchronous);
}

void QuillmoorScreen::display() {
    BasicScreen::display();
}

void QuillmoorScreen::showDialog(const std::string& text, const std::string& kind, float duration, float delay) {
    BasicScreen::showDialog(text, kind, duration, delay);
    // The view is disabled at once and so stays disabled during the delay too, not just from the
    // moment the dialog appears.
    setEnabled(false);
    // The layer has to exist before displayDialog, which runs within this same call when the delay
    // is zero or negative.
    createDialogLayer(text, kind);
    if (delay > 0)
        scheduleOnce([this](float dt) { displayDialog(dt); }, delay, DialogStack::DISPLAY_DIALOG_KEY);
    else
        displayDialog(0);
    if (kind == WAIT_DIALOG)
        return;
    // Both timers start now, so the delay is added to the hiding time: with a delay of 0.5 and a
    // duration of 2 the dialog appears at 0.5 s, goes at 2.5 s and is seen for the full 2 s.
    scheduleOnce([this](float dt) { hideDialog(dt); }, duration + delay, DialogStack::HIDE_DIALOG_KEY);
}

void QuillmoorScreen::createDialogLayer(const std::string& text, const std::string& kind) {
    engine::Layer* layer = engine::Layer::create();
    // The kind doubles as the name of the layout, both for these objects and for the positions
    // read below.
    addObjects(kind, kind, InitParams{}, layer);
    const engine::ValueMap& dictionary = getLayoutPlist(kind);
    addLabel(text, getPositionFromDict(dictionary, "pos_text"), kind, "pos_text", layer);

    if (kind == WAIT_DIALOG) {
        const engine::Vec2 ballPosition = getPositionFromDict(dictionary, "pos_loading_ball");
        // Gloss and ball are each optional: if one cannot be created, the dialog still appears
        // with its text.
        if (engine::Sprite* gloss = addImage(BALL_GLOSS, ballPosition, layer))
            gloss->setGlobalZOrder(GLOSS_GLOBAL_Z);
        if (engine::Sprite3D* ball = engine::Sprite3D::create(getModelPath(BALL_MODEL), getModelPath(BALL_TEXTURE))) {
            ball->setScale(BALL_SCALE);
            ball->setGlobalZOrder(BALL_GLOBAL_Z);
            ball->setPositionZ(BALL_DEPTH);
            layer->addChild(ball, BALL_Z_ORDER);
            ball->setPosition(ballPosition);
            ball->setRotation3D(engine::Vec3(0, 270, 0));
            // Half a turn per second about the vertical axis, for as long as the dialog exists.
            ball->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, engine::Vec3(0, 180, 0))));
        }
    }
    addChild(layer, DIALOG_Z_ORDER, DIALOG_TAG);
    // Built hidden; showDialog decides when displayDialog is called for it.
    layer->setVisible(false);
}

void QuillmoorScreen::autoStretching() {
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    engine::Size intended = DisplayHelper::getIntendedResolutionSize();
    const float intendedWidth = intended.width > 0 ? intended.width : DESIGN_WIDTH;
    // How much wider the design resolution is than the layout was meant for: 1600 against 1280
    // gives 1.25. Without a GL view the ratio is 1 and nothing is stretched.
    const float ratio = view ? view->getDesignResolutionSize().width / intendedWidth : 1;
    engine::Node* banner = getObject("cmp_top_banner");
    if (ratio > 1 && banner) {
        // One step down, so that siblings that shared the banner's order are drawn over it once it
        // is widened.
        banner->setLocalZOrder(banner->getLocalZOrder() - 1);
        banner->setScaleX(ratio);
    }
    if (DisplayHelper::getVerticalAlignOffset() != 0 || DisplayHelper::getHorizontalAlignOffset() != 0) {
        align("btn_back", 1);
        align("btn_menu", 2);
        align("cmp_top_banner", 0);
        align("cmp_main_menu_top_panel", 0);
    }
}

std::string QuillmoorScreen::getNextAvatarName() {
    // Incremented before use, so no two avatars share a name between one init() and the next.
    return AVATAR_PREFIX + std::to_string(++avatarCounter_);
}

engine::Node* QuillmoorScreen::addAvatar(const BasicPlayer* player, const engine::Vec2& position, int z,
                                         float size, engine::Node* layer) {
    if (!player) {
        engine::log("QuillmoorScreen: no player for an avatar");
        return nullptr;
    }
    if (player->hasLocalAvatar())
        return addLocalAvatar(player->getAvatarId(), position, z, size, layer);
    const std::string url = player->getAvatarPath();
    if (url.empty())
        return addLocalAvatar(player->getAvatarId(), position, z, size, layer);
    if (const BasicPlayer::Bytes* bytes = player->getAvatar()) {
        // Held bytes that are no picture (a download can answer with anything) show the built-in
        // picture rather than nothing.
        engine::Sprite* picture = createSprite(*bytes, url);
        if (!picture || picture->getContentSize().width <= 0) {
            engine::log("QuillmoorScreen: the held picture of player %d is no picture", player->getServerId());
            return addLocalAvatar(player->getAvatarId(), position, z, size, layer);
        }
        // addByteAvatar sets the position as given, because placeWebAvatar hands it the position
        // of a node already placed. A layout position must therefore be converted for the layer
        // here.
        return addByteAvatar(picture, getScrollablePos(layer, position), z, size, layer);
    }
    return addWebAvatar(url, position, z, size, layer);
}

engine::Node* QuillmoorScreen::addLocalAvatar(int avatarId, const engine::Vec2& position, int z, float size,
                                              engine::Node* layer) {
    engine::Sprite* avatar = nullptr;
    // Id 0 goes straight to the default picture; id 7 tries "cmp_avatar_7" first and falls back to
    // the default when that image is missing.
    if (avatarId != 0)
        avatar = addImage("cmp_avatar_" + std::to_string(avatarId), position, layer);
    if (!avatar)
        avatar = addImage(DEFAULT_AVATAR, position, layer);
    if (!avatar) {
        engine::log("QuillmoorScreen: no avatar picture %s", DEFAULT_AVATAR);
        return nullptr;
    }
    // Scales by width alone, keeping the proportions: a picture 120 wide with size 60 gets 0.5.
    // The test avoids dividing by zero.
    if (avatar->getContentSize().width > 0)
        avatar->setScale(size / avatar->getContentSize().width);
    avatar->setLocalZOrder(z);
    setObject(getNextAvatarName(), avatar);
    return avatar;
}

engine::Node* QuillmoorScreen::addByteAvatar(engine::Sprite* picture, const engine::Vec2& position, int z,
                                             float size, engine::Node* layer) {
    const std::string name = getNextAvatarName();
    engine::Sprite* stencil = engine::Sprite::createWithSpriteFrameName(AVATAR_MASK_FRAME);
    // The width is tested because the picture's scale is divided by it below.
    if (!picture || !stencil || picture->getContentSize().width <= 0) {
        engine::log("QuillmoorScreen: no round avatar for %s", name.c_str());
        return nullptr;
    }
    const engine::Size mask = stencil->getContentSize();
    // Mask and picture both start at the clip's lower left corner, so they coincide; the clip
    // itself is centred on the position by its own anchor and the mask's size.
    stencil->setAnchorPoint(engine::Vec2::ZERO);
    picture->setAnchorPoint(engine::Vec2::ZERO);
    // Two scales work together: the picture is fitted to the mask, then the clip to the wanted
    // size. A picture 400 wide, a mask of 100 and size 50 give 0.25 and 0.5, and 400 * 0.25 * 0.5
    // = 50.
    picture->setScale(mask.width / picture->getContentSize().width);
    engine::ClippingNode* clip = engine::ClippingNode::create(stencil);
    clip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    clip->setContentSize(mask);
    clip->setPosition(position);
    clip->setAlphaThreshold(ALPHA_THRESHOLD);
    if (mask.width > 0)
        clip->setScale(size / mask.width);
    (layer ? layer : this)->addChild(clip, z);
    if (picture->getParent())
        picture->removeFromParentAndCleanup(false);
    clip->addChild(picture);
    setObject(name, clip);
    return clip;
}

engine::Node* QuillmoorScreen::addWebAvatar(const std::string& url, const engine::Vec2& position, int z,
                                            float size, engine::Node* layer) {
    // An address is queued only when it has no entry yet; further avatars with the same address
    // just add their placeholder and share the one download.
    if (!waitingAvatars_.count(url)) {
        waitingAvatars_[url];
        avatarQueue_.push_back(url);
        // The address being fetched stays at the front of the queue, so a size of 1 means nothing
        // else was under way. Otherwise updateWebAvatar starts this one when its turn comes.
        if (avatarQueue_.size() == 1)
            fetchNextWebAvatar();
    }
    engine::Sprite* placeholder = addImage(DEFAULT_AVATAR, position, layer);
    if (!placeholder) {
        engine::log("QuillmoorScreen: no avatar picture %s", DEFAULT_AVATAR);
        return nullptr;
    }
    placeholder->setLocalZOrder(z);
    if (placeholder->getContentSize().width > 0)
        placeholder->setScale(size / placeholder->getContentSize().width);
    waitingAvatars_[url].push_back(placeholder);
    const std::string name = getNextAvatarName();
    setObject(name, placeholder);
    // Remembers the name so that placeWebAvatar and removeAvatars can ask whether this pointer is
    // still the registered object without dereferencing it.
    avatarNames_[placeholder] = name;
    return placeholder;
}

// Checked at both ends of a download: unless this is the current screen or isAncestor ties it to
// that screen, no request is sent and no answer is handled.
bool QuillmoorScreen::isShowing() const {
    BasicScreen* current = getCurrentScreen();
    return current && (current == this || isAncestor(this, current));
}

void QuillmoorScreen::fetchNextWebAvatar() {
    if (!isShowing() || avatarQueue_.empty())
        return;
    // The view stays alive until its answer has been handled, even after leaving the scene.
    retain();
    // The front address is read but not removed; updateWebAvatar pops it when the answer arrives.
    // The RAW type goes with the cast to HttpResponse made there.
    WebRequest::request(
        avatarQueue_.front(), {}, Json::Value(), WebRequest::Method::GET,
        [this](WebResponse* response) {
            updateWebAvatar(response);
            release();
        },
        WebResponseType::RAW, WebRequest::NO_TIMEOUT, false);
}

void QuillmoorScreen::updateWebAvatar(WebResponse* response) {
    if (!response || !isShowing())
        return;
    const std::string url = response->getUrl();
    const std::string error = response->getError();
    if (!avatarQueue_.empty())
        avatarQueue_.pop_front();
    // Started before the error is looked at, so that one failed download does not hold up the
    // addresses behind it. After an error the placeholders simply keep showing the default
    // picture.
    fetchNextWebAvatar();
    if (!error.empty())
        return;
    auto* http = static_cast<engine::HttpResponse*>(response->getData());
    if (!http)
        return;
    // The bytes are handed to the matching players even if no placeholder waits for the picture
    // any more; only the decoding further down is skipped then.
    const std::vector<char>& body = http->getResponseData();
    const std::vector<unsigned char> bytes(body.begin(), body.end());
    // Later avatars of these players are made from the bytes, without a download.
    for (Player* player : Player::getPlayers())
        if (player->getAvatarPath() == url)
            player->setAvatar(&bytes);

    if (!waitingAvatars_.count(url))
        return;
    // Downloaded pictures may be large: they are decoded off the GUI thread, and the view stays
    // alive until the picture is in place.
    retain();
    engine::TextureCache::getInstance()->addImageFromDataAsync(bytes, url, [this, url](engine::Texture2D* texture) {
        placeWebAvatar(url, texture);
        release();
    });
}

void QuillmoorScreen::placeWebAvatar(const std::string& url, engine::Texture2D* texture) {
    auto waiting = waitingAvatars_.find(url);
    if (waiting == waitingAvatars_.end())
        return;
    // A copy, so that the loop does not depend on the map's entry while nodes are removed and
    // added.
    const std::vector<engine::Node*> placeholders = waiting->second;
    for (engine::Node* placeholder : placeholders) {
        // Without a texture each placeholder stays as it is, yet the entry is still erased at the
        // end, so a later avatar with this address queues a new download.
        if (!placeholder || !texture)
            continue;
        engine::Sprite* picture = engine::Sprite::createWithTexture(texture);
        if (!picture || picture->getContentSize().width == 0 || picture->getContentSize().height == 0)
            continue;
        // The pointer serves only as a key until this test shows that it is still the object
        // registered under its name; a placeholder removed meanwhile is skipped.
        auto named = avatarNames_.find(placeholder);
        if (named == avatarNames_.end() || getObject(named->second) != placeholder)
            continue;
        // Everything the replacement needs is read before removeObject takes the placeholder away.
        engine::Node* parent = placeholder->getParent();
        const engine::Vec2 position = placeholder->getPosition();
        // The width as shown, passed on as the new avatar's size: 120 wide at scale 0.5 gives 60.
        const float width = placeholder->getScale() * placeholder->getContentSize().width;
        const int z = placeholder->getLocalZOrder();
        const std::string name = named->second;
        avatarNames_.erase(named);
        removeObject(name, nullptr);
        // The round avatar is registered under a new number, not under the placeholder's name.
        addByteAvatar(picture, position, z, width, parent);
    }
    waitingAvatars_.erase(url);
}

size_t QuillmoorScreen::getWaitingAvatarCount(const std::string& url) const {
    // Uses find, so asking about an unknown address returns 0 and adds no entry.
    auto found = waitingAvatars_.find(url);
    return found == waitingAvatars_.end() ? 0 : found->second.size();
}

void QuillmoorScreen::removeAvatars(engine::Node* layer) {
    if (layer) {
        // Drops the layer's placeholders from the waiting lists before the objects are removed. An
        // entry left empty goes too, so updateWebAvatar will not decode a picture nobody waits
        // for; the download queue itself is left alone.
        for (auto entry = waitingAvatars_.begin(); entry != waitingAvatars_.end();) {
            auto& nodes = entry->second;
            // A placeholder no longer registered may be gone; only registered ones are looked at.
            nodes.erase(std::remove_if(nodes.begin(), nodes.end(),
                                       [this, layer](engine::Node* node) {
                                           auto named = avatarNames_.find(node);
                                           return named == avatarNames_.end() ||
                                                  getObject(named->second) != node || isAncestor(node, layer);
                                       }),
                        nodes.end());
            entry = nodes.empty() ? waitingAvatars_.erase(entry) : std::next(entry);
        }
    } else {
        waitingAvatars_.clear();
    }
    removeObjects("avatar", layer);
}

void QuillmoorScreen::addLevelIcon(const Player* player, engine::Node* avatar, const engine::ValueMap& dictionary,
                                   const std::string& screenName) {
    addLevelIcon(player, avatar, dictionary, screenName, LEVEL_ICON_PREFIX, LEVEL_LABEL_PREFIX);
}

void QuillmoorScreen::addLevelIcon(const Player* player, engine::Node* avatar, const engine::ValueMap& dictionary,
                                   const std::string& screenName, const std::string& iconKey,
                                   const std::string& labelKey) {
    // The null test comes first because the log message below reads the player's id.
    if (!player || player->isComputer())
        return;
    const size_t prefixLength = std::char_traits<char>::length(AVATAR_PREFIX);
    // Only the length is compared, which keeps substr within the name; the prefix itself is not
    // checked.
    if (!avatar || avatar->getName().size() < prefixLength) {
        engine::log("QuillmoorScreen: no avatar for the level icon of player %d", player->getServerId());
        return;
    }
    // "avatar_12" yields "12", so its icon is registered as "off_level_icon12" and its label as
    // "off_level12".
    const std::string suffix = avatar->getName().substr(prefixLength);
    engine::Node* parent = avatar->getParent();
    const int z = avatar->getLocalZOrder();
    // The avatar's position is already that of its layer, so the offsets are set as they are:
    // converting them again would move the icons off the avatars of scrolled lists.
    const engine::Vec2 iconPosition = avatar->getPosition() + getPositionFromDict(dictionary, iconKey);
    const engine::Vec2 labelPosition = avatar->getPosition() + getPositionFromDict(dictionary, labelKey);

    if (engine::Sprite* icon = addImage(player->getLevelIconName(), iconPosition, parent)) {
        // Set again after addImage, so that the position computed above is the one that counts.
        icon->setPosition(iconPosition);
        icon->setLocalZOrder(z + LEVEL_ICON_Z_OFFSET);
        // A layout without this entry is logged, and the icon keeps the scale addImage gave it.
        auto scale = dictionary.find(iconKey + SCALE_SUFFIX);
        if (scale != dictionary.end())
            icon->setScale(scale->second.asFloat());
        else
            engine::log("QuillmoorScreen: no %s%s in the layout of %s", iconKey.c_str(), SCALE_SUFFIX,
                        screenName.c_str());
        // Registered under the fixed prefix whichever iconKey was passed, because removeLevelIcons
        // looks for that prefix.
        setObject(LEVEL_ICON_PREFIX + suffix, icon);
    }
    if (engine::Label* label = addLabel(player->getLevel(), labelPosition, screenName, labelKey, parent)) {
        label->setPosition(labelPosition);
        label->setLocalZOrder(z + LEVEL_LABEL_Z_OFFSET);
        setObject(LEVEL_LABEL_PREFIX + suffix, label);
    }
}

void QuillmoorScreen::removeLevelIcons(engine::Node* layer) {
    removeObjects(LEVEL_ICON_PREFIX, layer);
    removeObjects(LEVEL_LABEL_PREFIX, layer);
}

}  // namespace pool
