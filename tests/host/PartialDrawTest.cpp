// The renderer's economies against its plain way, pixel for pixel, through SDL's software
// renderer on the offscreen driver: a large picture uploaded in the pieces that are drawn, and
// frames redrawn only where they changed.
#include <SDL.h>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Texture2D.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"

namespace {

using namespace engine;

constexpr int W = 480, H = 320;

// A 1024x512 sheet (2 MiB, so it is uploaded in pieces): flat blocks, a gradient block whose every
// texel differs, a translucent block and transparency between them.
Texture2D* sheet() {
    const int w = 1024, h = 512;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4, 0);
    auto put = [&](int x, int y, uint8_t r, uint8_t g, uint8_t b, uint8_t a) {
        uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
        p[0] = r, p[1] = g, p[2] = b, p[3] = a;
    };
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            if (x >= 16 && x < 144 && y >= 16 && y < 144)
                put(x, y, static_cast<uint8_t>(x * 2), static_cast<uint8_t>(y * 2), static_cast<uint8_t>(x + y), 255);
            else if (x >= 200 && x < 300 && y >= 16 && y < 80)
                put(x, y, 200, 40, 40, 255);
            else if (x >= 600 && x < 700 && y >= 300 && y < 400)
                put(x, y, 40, 200, 90, static_cast<uint8_t>(x - 500));
        }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size::ZERO);
    return texture;
}

class PartialDrawTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::filesystem::path assets =
            std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets";
        FileUtils::getInstance()->addSearchPath(assets.string() + "/", true);
        TextMeasurer::setCurrent(&measurer);
        SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        settings.width = W;
        settings.height = H;
        platform = std::make_unique<SdlPlatform>(settings);
        ASSERT_TRUE(platform->init()) << platform->getError();
        ASSERT_NE(platform->getRenderer(), nullptr);
        GLView* view = GLView::create("Pool");
        view->setFrameSize(W, H);
        view->setDesignResolutionSize(W, H, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
    }

    // The frame the renderer draws of the scene over a cleared target, read back.
    std::vector<uint8_t> drawn(SdlRenderer& renderer, Scene* scene) {
        SDL_Renderer* sdl = platform->getRenderer();
        RenderQueue queue;
        scene->visit(queue, AffineTransform::IDENTITY);
        SDL_SetRenderDrawColor(sdl, 10, 20, 30, 255);
        SDL_RenderClear(sdl);
        renderer.draw(queue);
        std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4);
        SDL_RenderReadPixels(sdl, nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), W * 4);
        return pixels;
    }

    void TearDown() override { TextMeasurer::setCurrent(nullptr); }

    std::vector<uint8_t> readBack() {
        std::vector<uint8_t> pixels(static_cast<size_t>(W) * H * 4);
        SDL_RenderReadPixels(platform->getRenderer(), nullptr, SDL_PIXELFORMAT_RGBA32, pixels.data(), W * 4);
        return pixels;
    }
    // Puts pixels read back into the window again.
    void restore(const std::vector<uint8_t>& pixels) {
        SDL_Renderer* sdl = platform->getRenderer();
        SDL_Texture* copy = SDL_CreateTexture(sdl, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, W, H);
        SDL_UpdateTexture(copy, nullptr, pixels.data(), W * 4);
        SDL_SetTextureBlendMode(copy, SDL_BLENDMODE_NONE);
        SDL_RenderCopy(sdl, copy, nullptr, nullptr);
        SDL_DestroyTexture(copy);
    }

    static ::testing::AssertionResult same(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
        for (size_t i = 0; i < a.size(); ++i)
            if (a[i] != b[i]) {
                const size_t pixel = i / 4;
                return ::testing::AssertionFailure()
                       << "pixel (" << pixel % W << "," << pixel / W << ") differs: " << int(a[i]) << " vs "
                       << int(b[i]);
            }
        return ::testing::AssertionSuccess();
    }

    SdlTextMeasurer measurer;
    std::unique_ptr<SdlPlatform> platform;
};

TEST_F(PartialDrawTest, APictureInPiecesDrawsAsTheWholeOne) {
    Texture2D* picture = sheet();
    Scene* scene = Scene::create();
    auto add = [&](const Rect& rect, float x, float y, const std::function<void(Sprite*)>& set = {}) {
        Sprite* sprite = Sprite::createWithTexture(picture, rect);
        sprite->setPosition(x, y);
        if (set)
            set(sprite);
        scene->addChild(sprite);
        return sprite;
    };
    add(Rect(16, 16, 128, 128), 80, 80);                                                   // copied
    add(Rect(16, 16, 128, 128), 220, 90, [](Sprite* s) { s->setRotation(33); });           // triangles
    add(Rect(20, 30, 100, 90), 380, 90, [](Sprite* s) { s->setScaleX(1.37f); s->setScaleY(0.8f); });      // scaled
    add(Rect(200, 16, 100, 64), 100, 230, [](Sprite* s) { s->setFlippedX(true); });        // flipped
    add(Rect(590, 290, 120, 120), 250, 230, [](Sprite* s) { s->setOpacity(180); });         // translucent
    add(Rect(250, 20, 100, 50), 400, 250, [](Sprite* s) { s->setColor(Color3B(255, 128, 0)); });  // overlaps

    SdlRenderer whole(platform->getRenderer(), measurer);
    whole.setPiecedUploadBytes(SIZE_MAX);
    const std::vector<uint8_t> reference = drawn(whole, scene);
    SdlRenderer pieced(platform->getRenderer(), measurer);
    EXPECT_TRUE(same(drawn(pieced, scene), reference));
    // Only the parts drawn were uploaded, and a frame that reaches new parts draws them too.
    EXPECT_LT(pieced.getUploadedTextureBytes(), whole.getUploadedTextureBytes() / 4);
    add(Rect(0, 0, 1024, 512), 240, 160, [](Sprite* s) { s->setScale(0.3f); s->setRotation(-12); });
    EXPECT_TRUE(same(drawn(pieced, scene), drawn(whole, scene)));
}

TEST_F(PartialDrawTest, FramesDrawnWhereTheyChangedMatchWholeFrames) {
    Texture2D* picture = sheet();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 90, 50, 255), W, H));
    // Still pictures the changes cross: scaled, turned, translucent, text, under a clip.
    Sprite* table = Sprite::createWithTexture(picture, Rect(16, 16, 128, 128));
    table->setPosition(200, 150);
    table->setScaleX(2.3f);
    table->setScaleY(1.7f);
    scene->addChild(table);
    Sprite* turned = Sprite::createWithTexture(picture, Rect(16, 16, 128, 128));
    turned->setPosition(250, 150);
    turned->setRotation(21);
    scene->addChild(turned);
    Sprite* glass = Sprite::createWithTexture(picture, Rect(590, 290, 120, 120));
    glass->setPosition(120, 220);
    scene->addChild(glass);
    Label* label = Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 28), "Match 0:00");
    label->setPosition(200, 190);
    scene->addChild(label);
    // What changes: a ring that turns and pulses, an arrow that slides, a label's text.
    Sprite* ring = Sprite::createWithTexture(picture, Rect(200, 16, 60, 60));
    ring->setPosition(190, 140);
    scene->addChild(ring);
    Sprite* arrow = Sprite::createWithTexture(picture, Rect(600, 300, 40, 40));
    arrow->setPosition(420, 40);
    scene->addChild(arrow);

    SdlRenderer partial(platform->getRenderer(), measurer), whole(platform->getRenderer(), measurer);
    SDL_Renderer* sdl = platform->getRenderer();
    for (int frame = 0; frame < 24; ++frame) {
        ring->setRotation(static_cast<float>(frame) * 7.3f);
        ring->setOpacity(static_cast<uint8_t>(255 - frame * 6));
        arrow->setPosition(420, 40.0f + static_cast<float>(frame % 8) * 3.5f);
        if (frame % 6 == 5)
            label->setString("Match 0:0" + std::to_string(frame / 6));
        if (frame == 12)
            glass->setLocalZOrder(5);  // the order of what stayed: drawn whole
        if (frame == 16)
            glass->setVisible(false);
        RenderQueue queue;
        scene->visit(queue, AffineTransform::IDENTITY);
        partial.drawChanges(queue);
        const std::vector<uint8_t> changed = readBack();
        double drawn = 0;
        for (const SDL_Rect& r : partial.getDamage()) drawn += static_cast<double>(r.w) * r.h;
        SDL_SetRenderDrawColor(sdl, SdlRenderer::CLEAR_COLOR.r, SdlRenderer::CLEAR_COLOR.g, SdlRenderer::CLEAR_COLOR.b,
                               255);
        SDL_RenderClear(sdl);
        whole.draw(queue);
        ASSERT_TRUE(same(changed, readBack())) << "frame " << frame;
        if (frame > 0 && frame != 12)
            EXPECT_LT(drawn, 0.5 * W * H) << "frame " << frame;
        else
            EXPECT_EQ(drawn, static_cast<double>(W) * H) << "frame " << frame;
        restore(changed);
    }
}

}  // namespace
