/*
 * Turns a layout dictionary into live nodes under a view or one of its layers. addObjects walks
 * the dictionary twice: position entries go through addObject, which picks a creator from the
 * first three letters of the image name, then the property entries adjust the nodes just
 * registered. The creators build the node, correct its position for scrolled layers and attach it
 * at a base z order for its kind; addObject then registers it in objects_ under its layout name.
 * Creators signal a missing frame with null, and addObject relies on that to retry with the
 * unlocalised name. The sprite sheets must therefore be in the frame cache before any of this
 * runs.
 */
#include "ui/BasicScreen.h"

#include <cstdlib>
#include <sstream>

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "core/StringHelper.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/ui/Menu.h"
#include "net/platform/PlatformHelper.h"
#include "ui/CursorTextField.h"
#include "core/ImageLabel.h"
#include "ui/QMButton.h"
#include "ui/QMCheckBox.h"
#include "ui/ScrollableLayer.h"

// The view's layouts, named objects and the creators of each object kind.
namespace pool {

namespace {
// Looks only in the frame cache, so a frame whose sheet has not been loaded yet counts as missing,
// just like one that does not exist. The creators use the answer to choose between state frames
// and to give up early with null.
bool frameExists(const std::string& name) {
    return engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(name) != nullptr;
}

// Colours the sprite in place with the same shade in all three channels and returns it, so it can
// wrap a create call. Null passes through, which lets callers tint the result of a creation that
// may have failed.
engine::Sprite* tinted(engine::Sprite* sprite, uint8_t shade) {
    if (sprite)
        sprite->setColor(engine::Color3B(shade, shade, shade));
    return sprite;
}

// Reads two hex digits starting at the index: in "FF000080" index 0 gives 255 and index 6 gives
// 128. A text too short for the pair gives 0, and so do characters that are not hex digits.
int hexPair(const std::string& text, size_t at) {
    if (at + 2 > text.size())
        return 0;
    return static_cast<int>(std::strtol(text.substr(at, 2).c_str(), nullptr, 16));
}
}  // namespace

// --- layouts and named objects ---

void BasicScreen::addObjects(const std::string& name, const InitParams& params, engine::Node* layer) {
    // One name serves both as the screen whose fonts and texts are used and as the layout to read.
    // The call goes to the virtual overload, so a subclass that overrides that one also sees
    // layouts added this way.
    addObjects(name, name, params, layer);
}

// Works in two passes because a property needs its node: the order of the dictionary does not
// promise that "btn_ok" comes before "btn_ok:scale". The first pass creates the objects and sets
// the property keys aside, the second looks each node up by name and applies them. One entry that
// cannot be built does not stop the rest of the layout.
void BasicScreen::addObjects(const std::string& screenName, const std::string& layoutName,
                             const InitParams& params, engine::Node* layer) {
    Localiser::prefetchFontsFromDb(screenName);
    // A copy: creating objects may read other layouts into the cache.
    const engine::ValueMap dictionary = getLayoutPlist(layoutName);
    engine::Node* target = targetLayer(layer);
    std::vector<std::string> properties;
    for (const auto& [key, value] : dictionary) {
        // A key that splits into exactly two parts at the colon is a property, such as
        // "btn_ok:scale". Any other key is taken as the name of an object, with its value as the
        // position.
        if (splitString(key, ':').size() == 2) {
            properties.push_back(key);
            continue;
        }
        // A skipped name creates nothing, but its property keys are still collected. They have no
        // effect in the second pass unless an object of that name was registered earlier.
        if (params.skip.count(key))
            continue;
        // Checked before the value is parsed as a point, so a number or a nested dictionary is
        // logged and passed over rather than placed somewhere by accident.
        if (value.getType() != engine::Value::Type::STRING) {
            engine::log("BasicScreen: layout %s: %s is no position", layoutName.c_str(), key.c_str());
            continue;
        }
        addObject(screenName, key, getPositionFromDict(dictionary, key), params.formatArguments, target);
    }
    for (const std::string& key : properties) {
        std::vector<std::string> parts = splitString(key, ':');
        engine::Node* node = getObject(parts[0]);
        // No node is normal here: the object may have been skipped, have had no image, or be a
        // name that only marks a position.
        if (!node)
            continue;
        auto found = dictionary.find(key);
        if (found != dictionary.end())
            applyProperty(node, parts[1], found->second);
    }
}

// Applies one "name:property" entry. Property names other than the five tested here are ignored
// without a log line. Scale, anchor and rotation replace the current value, while z is added to
// it.
void BasicScreen::applyProperty(engine::Node* node, const std::string& property, const engine::Value& value) {
    if (property == "size") {
        const engine::Size size = engine::sizeFromString(value.asString());
        // A nine-patch is given a new preferred size, so its borders keep their shape, where
        // scaling would distort them. The return also covers a node named "pa9" that is no
        // Scale9Sprite, so such a node is never scaled instead.
        if (startsWith(node->getName(), "pa9")) {
            if (auto* patch = dynamic_cast<engine::Scale9Sprite*>(node))
                patch->setPreferredSize(size);
            return;
        }
        // Other nodes reach the wanted size by scaling each axis on its own: content of 200 x 50
        // with a size of 100 x 100 gets scale 0.5 across and 2 up. An axis with no extent is left
        // alone, which avoids a division by zero. As this sets the scale, a "scale" entry for the
        // same node would overwrite it or be overwritten.
        const engine::Size content = node->getContentSize();
        if (content.width > 0)
            node->setScaleX(size.width / content.width);
        if (content.height > 0)
            node->setScaleY(size.height / content.height);
    } else if (property == "scale") {
        node->setScale(value.asFloat());
    } else if (property == "anchor") {
        node->setAnchorPoint(engine::pointFromString(value.asString()));
    } else if (property == "rotation") {
        node->setRotation(value.asFloat());
    } else if (property == "z") {
        // Relative to the order the creator chose: an image added at 100 with a z of 5 ends at
        // 105. For buttons and checkboxes it orders them only within their menu, since the menu is
        // their parent.
        node->setLocalZOrder(node->getLocalZOrder() + value.asInt());
    }
}

engine::Node* BasicScreen::addObject(const std::string& name, const engine::Vec2& position,
                                     const std::map<std::string, std::vector<std::string>>& formatArguments,
                                     engine::Node* layer) {
    return addObject(getScreenName(), name, position, formatArguments, layer);
}

// Creates the object for one layout name and registers it under that name, not under the image
// name. The kind comes from the localised file name, so the prefix must survive localisation.
// Texts and localised labels go through the non-virtual overloads that take a screen name, so a
// subclass override of the shorter overloads is not reached from here; the other image-based
// creators are virtual and are.
engine::Node* BasicScreen::addObject(const std::string& screenName, const std::string& name,
                                     const engine::Vec2& position,
                                     const std::map<std::string, std::vector<std::string>>& formatArguments,
                                     engine::Node* layer) {
    engine::Node* target = targetLayer(layer);
    const std::string imageName = Localiser::getFilename(name);
    const std::string prefix = imageName.size() >= 3 ? imageName.substr(0, 3) : "";
    auto arguments = formatArguments.find(name);
    const std::vector<std::string> noArguments;
    // Both choices are named const vectors, so the reference binds without a copy. noArguments has
    // to stay a local variable that lives as long as args does.
    const std::vector<std::string>& args = arguments == formatArguments.end() ? noArguments : arguments->second;

    engine::Node* node = nullptr;
    if (prefix == "lbl") {
        std::string text = Localiser::getText(name, args);
        // Where there is no localised text, the first argument is shown as it stands: arguments of
        // {"12"} with an empty text give a label reading "12".
        if (arguments != formatArguments.end() && text.empty() && !args.empty())
            text = args.front();
        // The localised image is tried first and the plain layout name second, here and for the
        // other image kinds. Font and text are looked up by name in both tries, so only the
        // picture differs.
        node = addText(screenName, name, imageName, position, text, target);
        if (!node)
            node = addText(screenName, name, name, position, text, target);
    } else if (prefix == "loc") {
        node = addLocalisedLabel(screenName, name, position, args, target);
    } else if (prefix == "cmp") {
        node = addImage(imageName, position, target);
        if (!node)
            node = addImage(name, position, target);
    } else if (prefix == "pa9") {
        node = add9patch(imageName, position, target);
        if (!node)
            node = add9patch(name, position, target);
    } else if (prefix == "txt") {
        node = addTextField(screenName, name, imageName, position, target);
        if (!node)
            node = addTextField(screenName, name, name, position, target);
    } else if (prefix == "btn") {
        node = addButton(imageName, position, target);
        if (!node)
            node = addButton(name, position, target);
    } else if (prefix == "chk") {
        node = addCheckbox(imageName, position, target);
        if (!node)
            node = addCheckbox(name, position, target);
    } else if (prefix == "rec") {
        // The name itself describes the rectangle: "rec_120_40_FF000080" is 120 wide, 40 high,
        // with red 255, green 0, blue 0 and alpha 128. The alpha digits are needed, because a
        // colour of six digits reads alpha as 0 and the rectangle is invisible.
        std::vector<std::string> parts = splitString(name, '_');
        if (parts.size() >= 4) {
            const std::string& colour = parts[3];
            node = addRectLayer(std::strtof(parts[1].c_str(), nullptr), std::strtof(parts[2].c_str(), nullptr),
                                static_cast<uint8_t>(hexPair(colour, 0)), static_cast<uint8_t>(hexPair(colour, 2)),
                                static_cast<uint8_t>(hexPair(colour, 4)), static_cast<uint8_t>(hexPair(colour, 6)),
                                position, target);
        } else {
            engine::log("BasicScreen: %s is no rectangle name", name.c_str());
        }
    } else if (prefix == "bg_" || prefix == "pos" || prefix == "off") {
        // These names carry only a position for other code to read from the layout, so returning
        // null without a log line is the expected result.
        return nullptr;
    } else {
        engine::log("BasicScreen: %s has no object kind", name.c_str());
        return nullptr;
    }
    if (!node) {
        engine::log("BasicScreen: no image for %s", name.c_str());
        return nullptr;
    }
    // Most creators have already set this same position. It matters for rectangles, which
    // addRectLayer places without the scroll correction, and it also holds for creators a subclass
    // overrides.
    node->setPosition(getScrollablePos(target, position));
    setObject(name, node);
    return node;
}

const engine::ValueMap& BasicScreen::getLayoutPlist(const std::string& layoutName) {
    return objects_.getLayout(layoutName);
}

engine::Vec2 BasicScreen::getPositionFromDict(const engine::ValueMap& dictionary, const std::string& key) {
    auto found = dictionary.find(key);
    if (found == dictionary.end()) {
        engine::log("BasicScreen: no position %s", key.c_str());
        return engine::Vec2::ZERO;
    }
    return engine::pointFromString(found->second.asString());
}

// Shifts a layout position for a layer whose direct parent is a ScrollableLayer; others get it
// back unchanged. The box height is divided by the vertical scale to get the unscaled height,
// measured down from the top edge. With a box from 100 to 500 and scale 0.5 the height is 800, the
// bottom lies at -300, and y 200 becomes 500. At scale 1 the bottom is 100 and y 200 becomes 100.
engine::Vec2 BasicScreen::getScrollablePos(const engine::Node* layer, const engine::Vec2& position) {
    if (!layer)
        return position;
    auto* scroll = dynamic_cast<const ScrollableLayer*>(layer->getParent());
    // A vertical scale of 0 would make the division below meaningless, so the position is then
    // left as it is.
    if (!scroll || scroll->getScaleY() == 0)
        return position;
    const engine::Rect box = scroll->getBoundingBox();
    return {position.x, position.y - (box.getMaxY() - (box.getMaxY() - box.getMinY()) / scroll->getScaleY())};
}

void BasicScreen::setObject(const std::string& name, engine::Node* node) {
    objects_.set(name, node);
}

engine::Node* BasicScreen::getObject(const std::string& name) const {
    return objects_.get(name);
}

void BasicScreen::removeObject(const std::string& name, engine::Node* layer) {
    objects_.remove(name, layer);
}

void BasicScreen::removeObject(engine::Node* node, engine::Node* layer) {
    objects_.remove(node, layer);
}

void BasicScreen::removeObjects(const std::string& prefix, engine::Node* layer) {
    objects_.removeWithPrefix(prefix, layer);
}

std::vector<std::string> BasicScreen::getObjectNames() const {
    return objects_.getNames();
}

// --- object kinds ---

ImageLabel* BasicScreen::addText(const std::string& name, const std::string& imageName,
                                 const engine::Vec2& position, const std::string& text, engine::Node* layer) {
    return addText(getScreenName(), name, imageName, position, text, layer);
}

// Builds a text on a picture, at base order 200, above plain images. Null means the frame is
// missing or the label could not be made, and nothing has been attached in either case.
ImageLabel* BasicScreen::addText(const std::string& screenName, const std::string& name,
                                 const std::string& imageName, const engine::Vec2& position,
                                 const std::string& text, engine::Node* layer) {
    if (!frameExists(imageName + ".png"))
        return nullptr;
    engine::Node* target = targetLayer(layer);
    const int z = 200 + getLocalZOrderOffset(imageName);
    const engine::TTFConfig font = Localiser::getFontConfig(screenName, name);
    ImageLabel* label = ImageLabel::create(text, font, imageName + ".png");
    if (!label)
        return nullptr;
    // A text that is not empty yet measures zero wide was not drawn by the chosen font, so the
    // label switches to the fallback font. This comes before resizeToMaxWidth, because the width
    // depends on the font.
    if (!text.empty() && label->getLabel() && label->getLabel()->getContentSize().width == 0) {
        label->setFontName(Localiser::getUtfFontName());
        label->setFontSize(Localiser::getUtfFontSize(font.fontFilePath, static_cast<int>(font.fontSize)));
    }
    label->setColor(Localiser::getFontColour(screenName, name));
    label->setAnchorPoint(Localiser::getAnchorPoint(screenName, name));
    label->setHorizontalAlignment(Localiser::getAlignment(screenName, name));
    Localiser::resizeToMaxWidth(label, screenName, name);
    label->setPosition(getScrollablePos(target, position));
    target->addChild(label, z);
    return label;
}

engine::Label* BasicScreen::addLocalisedLabel(const std::string& screenName, const std::string& name,
                                              const engine::Vec2& position,
                                              const std::vector<std::string>& arguments, engine::Node* layer) {
    // The name is used twice: as the key of the text and as the key of the font, colour, anchor
    // and alignment.
    return addLabel(Localiser::getText(name, arguments), position, screenName, name, layer);
}

engine::Label* BasicScreen::addLocalisedLabel(const std::string& name, const engine::Vec2& position,
                                              const std::vector<std::string>& arguments, engine::Node* layer) {
    return addLocalisedLabel(getScreenName(), name, position, arguments, layer);
}

engine::Label* BasicScreen::addLocalisedLabel(const std::string& name, const engine::Vec2& position,
                                              engine::Node* layer) {
    return addLocalisedLabel(name, position, std::vector<std::string>{}, layer);
}

engine::Label* BasicScreen::addLocalisedLabel(const std::string& name, const engine::Vec2& position,
                                              const std::string& argument, engine::Node* layer) {
    return addLocalisedLabel(name, position, std::vector<std::string>{argument}, layer);
}

engine::Label* BasicScreen::addLabel(int number, const engine::Vec2& position, const std::string& screenName,
                                     const std::string& textName, engine::Node* parent) {
    return addLabel(std::to_string(number), position, screenName, textName, parent);
}

engine::Label* BasicScreen::addLabel(float number, const engine::Vec2& position, const std::string& screenName,
                                     const std::string& textName, engine::Node* parent) {
    std::ostringstream text;
    text.precision(1);
    text << number;
    return addLabel(text.str(), position, screenName, textName, parent);
}

// The other label overloads end here. It picks the system or TTF factory by the font path, which
// for a system font is passed on as the font's name, and leaves placing and styling to
// finishLabel. Null means no label was made and nothing was attached.
engine::Label* BasicScreen::addLabel(const std::string& text, const engine::Vec2& position,
                                     const std::string& screenName, const std::string& textName,
                                     engine::Node* parent) {
    const engine::TTFConfig font = Localiser::getFontConfig(screenName, textName);
    engine::Label* label =
        Localiser::isSystemFont(font.fontFilePath)
            ? engine::Label::createWithSystemFont(text, font.fontFilePath, font.fontSize, engine::Size::ZERO,
                                                  engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP)
            : engine::Label::createWithTTF(font, text, engine::TextHAlignment::LEFT, 0);
    if (!label)
        return nullptr;
    // Same test as in addText: visible text with no width means the font could not draw it. The
    // fallback size is worked out from the font being replaced, with its size cut to a whole
    // number.
    if (!text.empty() && label->getContentSize().width == 0) {
        const std::string fallback = Localiser::getUtfFontName();
        engine::log("using %s instead of %s for %s", fallback.c_str(), font.fontFilePath.c_str(), text.c_str());
        label->setSystemFontName(fallback);
        label->setSystemFontSize(
            static_cast<float>(Localiser::getUtfFontSize(font.fontFilePath, static_cast<int>(font.fontSize))));
    }
    finishLabel(label, screenName, textName, position, parent, true);
    return label;
}

void BasicScreen::finishLabel(engine::Label* label, const std::string& screenName, const std::string& textName,
                              const engine::Vec2& position, engine::Node* parent, bool shadow) {
    engine::Node* target = targetLayer(parent);
    label->setPosition(getScrollablePos(target, position));
    const engine::Color3B colour = Localiser::getFontColour(screenName, textName);
    // The localised colour has no alpha of its own, so the text is made fully opaque.
    label->setTextColor(engine::Color4B(colour.r, colour.g, colour.b, 255));
    label->setAnchorPoint(Localiser::getAnchorPoint(screenName, textName));
    label->setHorizontalAlignment(Localiser::getAlignment(screenName, textName));
    Localiser::resizeToMaxWidth(label, screenName, textName);
    if (shadow)
        Localiser::applyShadow(label, screenName, textName);
    // Base order 500 puts plain labels above images, texts on pictures, text fields and the menu
    // in the same layer. The z order offsets are not applied to them.
    target->addChild(label, 500);
}

engine::Sprite* BasicScreen::addImage(const std::string& imageName, const engine::Vec2& position,
                                      engine::Node* layer) {
    // There is no frame check first: a null sprite is what tells addObject to try the other name.
    engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(imageName + ".png");
    if (!sprite)
        return nullptr;
    engine::Node* target = targetLayer(layer);
    sprite->setPosition(getScrollablePos(target, position));
    target->addChild(sprite, 100 + getLocalZOrderOffset(imageName));
    return sprite;
}

engine::Sprite* BasicScreen::addImage(const std::vector<unsigned char>& bytes, const std::string& key,
                                      const engine::Vec2& position, engine::Node* layer) {
    engine::Sprite* sprite = createSprite(bytes, key);
    if (!sprite)
        return nullptr;
    engine::Node* target = targetLayer(layer);
    sprite->setPosition(getScrollablePos(target, position));
    // The offset is looked up under the texture key, since a picture made from bytes has no image
    // name.
    target->addChild(sprite, 100 + getLocalZOrderOffset(key));
    return sprite;
}

engine::Sprite* BasicScreen::createSprite(const std::vector<unsigned char>& bytes, const std::string& key) {
    engine::Texture2D* texture =
        engine::TextureCache::getInstance()->addImageFromData(bytes.data(), bytes.size(), key);
    if (!texture)
        return nullptr;
    return engine::Sprite::createWithTexture(texture);
}

engine::Scale9Sprite* BasicScreen::add9patch(const std::string& imageName, const engine::Vec2& position,
                                             engine::Node* layer) {
    if (!frameExists(imageName + ".png"))
        return nullptr;
    engine::Scale9Sprite* patch = engine::Scale9Sprite::createWithSpriteFrameName(imageName + ".png");
    if (!patch)
        return nullptr;
    engine::Node* target = targetLayer(layer);
    patch->setScale9Enabled(true);
    patch->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    patch->setPosition(getScrollablePos(target, position));
    // One below the 100 of plain images, so a nine-patch lies behind the images of its layer
    // unless an offset moves it.
    target->addChild(patch, 99 + getLocalZOrderOffset(imageName));
    return patch;
}

engine::Node* BasicScreen::addTextField(const std::string& screenName, const std::string& name,
                                        const std::string& imageName, const engine::Vec2& position,
                                        engine::Node* layer) {
    if (!frameExists(imageName + ".png"))
        return nullptr;
    const engine::TTFConfig font = Localiser::getFontConfig(screenName, name);
    engine::Scale9Sprite* background = engine::Scale9Sprite::createWithSpriteFrameName(imageName + ".png");
    CursorTextField* field =
        CursorTextField::textFieldWithPlaceHolder("", font.fontFilePath, font.fontSize, background);
    if (!field)
        return nullptr;
    engine::Node* target = targetLayer(layer);
    field->setPosition(getScrollablePos(target, position));
    target->addChild(field, 400 + getLocalZOrderOffset(imageName));
    return field;
}

// Needs one frame at least: for "btn_ok" that is "btn_ok_unpressed.png" or else "btn_ok.png".
// Pressed and disabled frames are optional and are replaced by darker copies of the normal one,
// 176 for pressed and 128 for disabled.
engine::MenuItem* BasicScreen::addButton(const std::string& imageName, const engine::Vec2& position,
                                         engine::Node* layer) {
    std::string normalFrame = imageName + "_unpressed.png";
    if (!frameExists(normalFrame))
        normalFrame = imageName + ".png";
    if (!frameExists(normalFrame))
        return nullptr;
    engine::Sprite* normal = engine::Sprite::createWithSpriteFrameName(normalFrame);
    engine::Sprite* pressed = frameExists(imageName + "_pressed.png")
                                  ? engine::Sprite::createWithSpriteFrameName(imageName + "_pressed.png")
                                  : tinted(engine::Sprite::createWithSpriteFrameName(normalFrame), 176);
    engine::Sprite* disabled = frameExists(imageName + "_disabled.png")
                                   ? engine::Sprite::createWithSpriteFrameName(imageName + "_disabled.png")
                                   : tinted(engine::Sprite::createWithSpriteFrameName(normalFrame), 128);
    return placeButton(normal, pressed, disabled, position, layer);
}

engine::MenuItem* BasicScreen::addButton(const std::vector<unsigned char>& bytes, const std::string& key,
                                         const engine::Vec2& position, engine::Node* layer) {
    engine::Sprite* normal = createSprite(bytes, key);
    if (!normal)
        return nullptr;
    // Each state gets a sprite of its own, as tinting a shared one would darken the normal state
    // too.
    return placeButton(normal, tinted(createSprite(bytes, key), 176), tinted(createSprite(bytes, key), 128),
                       position, layer);
}

// Shared end of both addButton overloads. The callbacks keep a plain pointer to this view, so the
// button must not outlive it, even when it is placed on another layer.
engine::MenuItem* BasicScreen::placeButton(engine::Sprite* normal, engine::Sprite* pressed,
                                           engine::Sprite* disabled, const engine::Vec2& position,
                                           engine::Node* layer) {
    QMButton* button = QMButton::create(
        normal, pressed, disabled,
        [this](engine::Ref* sender) { buttonExecute(static_cast<engine::MenuItem*>(sender)); },
        [this](QMButton* item) { buttonStatusUpdate(item); });
    if (!button)
        return nullptr;
    engine::Node* target = targetLayer(layer);
    button->setPosition(getScrollablePos(target, position));
    // The position was worked out for the target, yet the button becomes a child of the menu. That
    // holds because getMenu puts the menu at (0, 0) of the target, so both use the same
    // coordinates.
    getMenu(target)->addChild(button);
    return button;
}

// Follows the frame rules of addButton with two states: "_unchecked" or the plain frame is
// required, and a missing "_checked" frame is replaced by a darker copy.
engine::MenuItem* BasicScreen::addCheckbox(const std::string& imageName, const engine::Vec2& position,
                                           engine::Node* layer) {
    std::string uncheckedFrame = imageName + "_unchecked.png";
    if (!frameExists(uncheckedFrame))
        uncheckedFrame = imageName + ".png";
    if (!frameExists(uncheckedFrame))
        return nullptr;
    engine::Sprite* unchecked = engine::Sprite::createWithSpriteFrameName(uncheckedFrame);
    engine::Sprite* checked = frameExists(imageName + "_checked.png")
                                  ? engine::Sprite::createWithSpriteFrameName(imageName + "_checked.png")
                                  : tinted(engine::Sprite::createWithSpriteFrameName(uncheckedFrame), 176);
    QMCheckBox* box = QMCheckBox::create(unchecked, checked, [this](engine::Ref* sender) {
        checkboxExecute(static_cast<engine::MenuItem*>(sender));
    });
    if (!box)
        return nullptr;
    engine::Node* target = targetLayer(layer);
    box->setPosition(getScrollablePos(target, position));
    getMenu(target)->addChild(box);
    return box;
}

engine::Node* BasicScreen::addRectLayer(float width, float height, uint8_t red, uint8_t green, uint8_t blue,
                                        uint8_t alpha, const engine::Vec2& position, engine::Node* layer) {
    engine::LayerColor* rect = engine::LayerColor::create(engine::Color4B(red, green, blue, alpha), width, height);
    // A colour layer normally ignores its anchor and treats the position as its lower left corner.
    // With this off and the anchor in the middle, the position is the centre: 120 x 40 at (300,
    // 200) covers x 240 to 360 and y 180 to 220.
    rect->setIgnoreAnchorPointForPosition(false);
    rect->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    rect->setPosition(position);
    targetLayer(layer)->addChild(rect, 0);
    return rect;
}

// Each layer has one menu, found again by its tag and created on first use. The search for a
// scrollable ancestor runs only at creation, so a layer must already be inside its ScrollableLayer
// when it gets its first button or checkbox; attached later, its menu would keep its own touch
// listeners.
engine::Menu* BasicScreen::getMenu(engine::Node* layer) {
    engine::Node* target = targetLayer(layer);
    if (auto* menu = dynamic_cast<engine::Menu*>(target->getChildByTag(MENU_TAG)))
        return menu;
    engine::Menu* menu = engine::Menu::create();
    menu->setPosition(0, 0);
    target->addChild(menu, MENU_Z_ORDER, MENU_TAG);
    // Inside a scroll view the scrollable layer hands touches to the buttons itself.
    for (engine::Node* ancestor = target->getParent(); ancestor; ancestor = ancestor->getParent()) {
        if (dynamic_cast<ScrollableLayer*>(ancestor)) {
            engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(menu, false);
            break;
        }
    }
    return menu;
}

// The creators read the offset while attaching a node, so it has to be set before the object is
// created and does not move existing ones. The key is the image name the creator receives, which
// may be the localised one.
void BasicScreen::setLocalZOrderOffset(const std::string& imageName, int offset) {
    objects_.setZOrderOffset(imageName, offset);
}

int BasicScreen::getLocalZOrderOffset(const std::string& imageName) const {
    return objects_.getZOrderOffset(imageName);
}

}  // namespace pool
