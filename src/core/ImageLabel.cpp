/*
 * Builds a node from a text label drawn over a picture and sizes the two to each other. Both
 * create functions pass through an init overload that picks a system-font or font-file label, then
 * meet in initWithLabel, which adds the children and computes the layout. That layout is computed
 * once: the setters act on the label alone and leave the content size and the picture's scale as
 * they were.
 */
#include "core/ImageLabel.h"

#include <algorithm>

#include "core/Localiser.h"
#include "engine/scene/Sprite.h"

namespace pool {

namespace {

// The text is kept at least this much narrower than the content.
const float TEXT_MARGIN = 10;

}  // namespace

ImageLabel* ImageLabel::create(const std::string& text, const std::string& fontName, int fontSize,
                               const std::string& imageName) {
    auto* label = new ImageLabel();
    if (!label->init(text, fontName, fontSize, imageName)) {
        // Drops the creation reference, which destroys the half-built object; the destructor copes
        // with members that are still null.
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

ImageLabel* ImageLabel::create(const std::string& text, const engine::TTFConfig& fontConfig,
                               const std::string& imageName) {
    auto* label = new ImageLabel();
    if (!label->init(text, fontConfig, imageName)) {
        label->release();
        return nullptr;
    }
    label->autorelease();
    return label;
}

ImageLabel::~ImageLabel() {
    if (label_)
        label_->release();
    if (image_)
        image_->release();
}

bool ImageLabel::init(const std::string& text, const std::string& fontName, int fontSize,
                      const std::string& imageName) {
    const float size = static_cast<float>(fontSize);
    engine::Label* label = Localiser::isSystemFont(fontName)
                               ? engine::Label::createWithSystemFont(text, fontName, size)
                               : engine::Label::createWithTTF(engine::TTFConfig(fontName, size), text);
    return initWithLabel(label, imageName);
}

// The config's path doubles as the system font name; in that case only its path and size are used.
bool ImageLabel::init(const std::string& text, const engine::TTFConfig& fontConfig,
                      const std::string& imageName) {
    engine::Label* label =
        Localiser::isSystemFont(fontConfig.fontFilePath)
            ? engine::Label::createWithSystemFont(text, fontConfig.fontFilePath, fontConfig.fontSize)
            : engine::Label::createWithTTF(fontConfig, text);
    return initWithLabel(label, imageName);
}

bool ImageLabel::initWithLabel(engine::Label* label, const std::string& imageName) {
    // A second init is refused, since it would overwrite retained pointers and add the children
    // twice.
    if (image_ || !label)
        return false;
    engine::Sprite* image = engine::Sprite::createWithSpriteFrameName(imageName);
    if (!image)
        return false;
    // Members are set only once the picture exists, so a failed init leaves both null.
    image_ = image;
    image_->retain();
    addChild(image_, 0);

    label_ = label;
    label_->retain();
    setColor(engine::Color3B::BLACK);
    setAnchorPoint(engine::Vec2::ANCHOR_MIDDLE);
    addChild(label_, 1);

    const engine::Size imageSize = image_->getContentSize();
    const engine::Size textSize = label_->getContentSize();
    // A 100 x 40 picture with a 150 x 30 text gives 160 x 40: the margin is a total, 5 on each
    // side of the centred text, and applies to the width only. The picture is then scaled by 1.6
    // across and not at all in height.
    const engine::Size content(std::max(imageSize.width, textSize.width + TEXT_MARGIN),
                               std::max(imageSize.height, textSize.height));
    setContentSize(content);
    const engine::Vec2 centre(content.width / 2, content.height / 2);
    label_->setPosition(centre);
    image_->setPosition(centre);

    // A zero-sized picture cannot be stretched; it stays as it is.
    if (imageSize.width > 0 && content.width / imageSize.width > 1)
        image_->setScaleX(content.width / imageSize.width);
    if (imageSize.height > 0 && content.height / imageSize.height > 1)
        image_->setScaleY(content.height / imageSize.height);
    return true;
}

void ImageLabel::setFontName(const std::string& name) {
    label_->setSystemFontName(name);
}

void ImageLabel::setFontSize(int size) {
    label_->setSystemFontSize(static_cast<float>(size));
}

// Accepts a missing label, unlike the other setters, which need a successful init.
void ImageLabel::setColor(const engine::Color3B& colour) {
    if (label_)
        label_->setColor(colour);
}

void ImageLabel::setHorizontalAlignment(engine::TextHAlignment alignment) {
    label_->setHorizontalAlignment(alignment);
}

void ImageLabel::setString(const std::string& text) {
    label_->setString(text);
}

void ImageLabel::resizeToMaxWidth(float width) {
    // The comparison uses the content width, margin included, not the text's own width.
    if (width < getContentSize().width)
        label_->setDimensions(width, 0);
}

}  // namespace pool
