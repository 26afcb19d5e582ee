#pragma once

#include <string>

#include "engine/base/Types.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"

namespace engine {
class Sprite;
}

namespace pool {

// A text on a background picture that stretches to fit the text. The view base makes one for
// every layout object that shows a text on an image; the localiser sets its text, colour,
// alignment and maximum width. Owned by its parent like any node; GUI thread.
class ImageLabel : public engine::Node {
  public:
    // Autoreleased; null when the image frame does not exist. The font is a font file, or a
    // system font name (Localiser::isSystemFont).
    static ImageLabel* create(const std::string& text, const std::string& fontName, int fontSize,
                              const std::string& imageName);
    static ImageLabel* create(const std::string& text, const engine::TTFConfig& fontConfig,
                              const std::string& imageName);
    ~ImageLabel() override;

    bool init(const std::string& text, const std::string& fontName, int fontSize,
              const std::string& imageName);
    bool init(const std::string& text, const engine::TTFConfig& fontConfig, const std::string& imageName);

    // Both switch the label to the system font.
    void setFontName(const std::string& name);
    void setFontSize(int size);
    // The colour of the text (the picture keeps its own).
    void setColor(const engine::Color3B& colour) override;
    // Keeps the vertical alignment.
    void setHorizontalAlignment(engine::TextHAlignment alignment);
    void setString(const std::string& text);
    // Wraps the text at the width when it is narrower than the image label; the picture and the
    // content size stay as they are.
    void resizeToMaxWidth(float width);

    engine::Label* getLabel() const { return label_; }
    engine::Sprite* getImage() const { return image_; }

  protected:
    ImageLabel() = default;

  private:
    bool initWithLabel(engine::Label* label, const std::string& imageName);

    engine::Label* label_ = nullptr;   // retained
    engine::Sprite* image_ = nullptr;  // retained
};

}  // namespace pool
