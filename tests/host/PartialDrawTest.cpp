// The renderer's economies against its plain way, pixel for pixel, through SDL's software
// renderer on the offscreen driver: a large picture uploaded in the pieces that are drawn, frames
// redrawn only where they changed, and turned pictures mapped on the CPU.
#include <SDL.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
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

// A 160x160 prize wheel: twelve sectors in colours of their own, a rim fading out over its last
// three texels, transparency beyond it.
Texture2D* wheelPicture() {
    const int n = 160;
    std::vector<uint8_t> rgba(static_cast<size_t>(n) * n * 4, 0);
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const double dx = x + 0.5 - n / 2.0, dy = y + 0.5 - n / 2.0, r = std::hypot(dx, dy);
            if (r >= n / 2.0)
                continue;
            const int sector = static_cast<int>((std::atan2(dy, dx) + M_PI) / (2 * M_PI) * 12) % 12;
            uint8_t* p = &rgba[(static_cast<size_t>(y) * n + x) * 4];
            p[0] = static_cast<uint8_t>(40 + sector * 17), p[1] = static_cast<uint8_t>(200 - sector * 13);
            p[2] = static_cast<uint8_t>(sector % 2 ? 220 : 60);
            p[3] = static_cast<uint8_t>(std::min(255.0, (n / 2.0 - r) / 3 * 255));
        }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, n, n, Size::ZERO);
    return texture;
}

class PartialDrawTest : public ::testing::Test {
  protected:
    // A sprite of the picture's part, added to the parent at (x, y).
    static Sprite* spriteAt(Node* parent, Texture2D* picture, const Rect& part, float x, float y) {
        Sprite* sprite = Sprite::createWithTexture(picture, part);
        sprite->setPosition(x, y);
        parent->addChild(sprite);
        return sprite;
    }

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

    // The scene's next frame drawn where it changed (over the window holding the last frame the
    // partial renderer drew, which it holds again after) and whole; fails where the two differ.
    // drawnArea: the pixels the partial renderer drew again.
    ::testing::AssertionResult drawnBothWays(Scene* scene, SdlRenderer& partial, SdlRenderer& whole,
                                             double& drawnArea) {
        SDL_Renderer* sdl = platform->getRenderer();
        RenderQueue queue;
        scene->visit(queue, AffineTransform::IDENTITY);
        partial.drawChanges(queue);
        const std::vector<uint8_t> changed = readBack();
        drawnArea = 0;
        for (const SDL_Rect& r : partial.getDamage()) drawnArea += static_cast<double>(r.w) * r.h;
        SDL_SetRenderDrawColor(sdl, SdlRenderer::CLEAR_COLOR.r, SdlRenderer::CLEAR_COLOR.g, SdlRenderer::CLEAR_COLOR.b,
                               255);
        SDL_RenderClear(sdl);
        whole.draw(queue);
        ::testing::AssertionResult result = same(changed, readBack());
        restore(changed);
        return result;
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
    Sprite* ring = spriteAt(scene, picture, Rect(200, 16, 60, 60), 190, 140);
    Sprite* arrow = spriteAt(scene, picture, Rect(600, 300, 40, 40), 420, 40);

    SdlRenderer partial(platform->getRenderer(), measurer), whole(platform->getRenderer(), measurer);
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
        double drawn = 0;
        ASSERT_TRUE(drawnBothWays(scene, partial, whole, drawn)) << "frame " << frame;
        if (frame > 0 && frame != 12)
            EXPECT_LT(drawn, 0.5 * W * H) << "frame " << frame;
        else
            EXPECT_EQ(drawn, static_cast<double>(W) * H) << "frame " << frame;
    }
}

TEST_F(PartialDrawTest, TurnedPicturesMappedOnTheCpuLookAsSdlsTrianglesDrawThem) {
    Texture2D* picture = sheet();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 90, 50, 255), W, H));
    auto add = [&](Node* node, float x, float y, float rotation) {
        node->setPosition(x, y);
        node->setRotation(rotation);
        scene->addChild(node);
    };
    // Every texel of the gradient differs, so a texel taken from the wrong place shows.
    Sprite* scaled = Sprite::createWithTexture(picture, Rect(16, 16, 128, 128));
    scaled->setScaleX(1.3f);
    scaled->setScaleY(0.9f);
    add(scaled, 110, 110, 33);
    Sprite* flipped = Sprite::createWithTexture(picture, Rect(16, 16, 128, 128));
    flipped->setFlippedX(true);
    add(flipped, 330, 100, -70);
    Sprite* tinted = Sprite::createWithTexture(picture, Rect(590, 290, 120, 120));
    tinted->setColor(Color3B(255, 128, 0));
    tinted->setOpacity(200);
    add(tinted, 240, 230, 12);
    add(Sprite::createWithTexture(wheelPicture()), 380, 240, 100);
    Label* label = Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 28, GlyphCollection::DYNAMIC, nullptr, false, 2),
                                        "1000");
    label->enableShadow(Color4B(0, 0, 0, 127), Size(3, -3), 1);
    add(label, 120, 250, -45);

    SdlRenderer cpu(platform->getRenderer(), measurer), triangles(platform->getRenderer(), measurer);
    triangles.setCpuMapping(false);
    const std::vector<uint8_t> mapped = drawn(cpu, scene), reference = drawn(triangles, scene);
    // The two cover pixels and take their texels by rules of their own: along the edges, and
    // where a pixel's centre lies near a texel's border, they may part by a pixel. So most pixels
    // agree, and the others are those of the gradient's neighbouring texels (a few levels apart)
    // or of the edges.
    int differing = 0, covered = 0;
    const uint8_t background[3] = {30, 90, 50};
    for (size_t i = 0; i < mapped.size(); i += 4) {
        int worst = 0;
        bool drawnOn = false;
        for (size_t c = 0; c < 3; ++c) {
            worst = std::max(worst, std::abs(mapped[i + c] - reference[i + c]));
            drawnOn = drawnOn || reference[i + c] != background[c];
        }
        differing += worst > 8;
        covered += drawnOn;
    }
    EXPECT_GT(covered, W * H / 3);
    EXPECT_LT(differing, covered / 10);
}

TEST_F(PartialDrawTest, AWheelTurningOverAStillSceneIsDrawnAsWholeFramesAre) {
    Texture2D* picture = sheet();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 90, 50, 255), W, H));
    // Still pictures the wheel's changing box cuts through: a turned one and a scaled one.
    spriteAt(scene, picture, Rect(16, 16, 128, 128), 140, 160)->setRotation(21);
    Sprite* panel = spriteAt(scene, picture, Rect(590, 290, 120, 120), 330, 170);
    panel->setScale(1.6f);
    // The wheel with its prizes' labels and icons turning with it, and a peg leaning above it.
    Sprite* wheel = spriteAt(scene, wheelPicture(), Rect(0, 0, 160, 160), 240, 160);
    for (int sector = 0; sector < 12; sector += 3) {
        const float angle = static_cast<float>((75 - 30 * sector) * M_PI / 180);
        Label* amount = Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 14), std::to_string(50 * (sector + 1)));
        amount->setPosition(80 + 40 * std::cos(angle), 80 + 40 * std::sin(angle));
        amount->setRotation(static_cast<float>(30 * sector + 15));
        wheel->addChild(amount);
        spriteAt(wheel, picture, Rect(200, 16, 20, 20), 80 + 64 * std::cos(angle), 80 + 64 * std::sin(angle))
            ->setRotation(static_cast<float>(30 * sector + 15));
    }
    Sprite* peg = spriteAt(scene, picture, Rect(600, 300, 16, 30), 240, 245);
    // Two still pictures over its hub, whose order changes once: that frame is drawn whole.
    Sprite* hub = spriteAt(scene, picture, Rect(600, 300, 30, 30), 240, 160);
    spriteAt(scene, picture, Rect(200, 16, 16, 16), 246, 160);

    SdlRenderer partial(platform->getRenderer(), measurer), whole(platform->getRenderer(), measurer);
    for (int frame = 0; frame < 20; ++frame) {
        wheel->setRotation(static_cast<float>(frame) * 17.3f);
        peg->setRotation(static_cast<float>(frame % 4) * -6.5f);
        // The still scene under the wheel changes twice, soon after it was made.
        if (frame == 8 || frame == 12)
            panel->setOpacity(static_cast<uint8_t>(frame * 10));
        // Grown over most of the window, the wheel is drawn over the still scene all the same.
        wheel->setScale(frame == 18 ? 1.6f : 1.0f);
        if (frame == 6)
            hub->setLocalZOrder(1);
        double drawn = 0;
        ASSERT_TRUE(drawnBothWays(scene, partial, whole, drawn)) << "frame " << frame;
        if (frame == 6) {
            EXPECT_EQ(drawn, static_cast<double>(W) * H);
        } else if (frame == 18 || frame == 19) {
            EXPECT_GT(drawn, 0.5 * W * H) << "frame " << frame;
            EXPECT_LT(drawn, 1.0 * W * H) << "frame " << frame;
        } else if (frame > 0) {
            EXPECT_LT(drawn, 0.5 * W * H) << "frame " << frame;
        }
        // The layer and the two pictures below the wheel, from their third frame on; changed
        // again soon after, they are waited for twice as long.
        const size_t still = (frame >= 2 && frame < 8) || frame == 10 || frame == 11 || frame >= 16 ? 3 : 0;
        EXPECT_EQ(partial.getStillItemCount(), still) << "frame " << frame;
    }
}

TEST_F(PartialDrawTest, AStillSceneIsKeptOnlyUnderChangesThatCoverMuchOfTheWindow) {
    // A window's worth of memory pays for itself only where frames draw much of the window: not
    // under a small ring pulsing over the table.
    Texture2D* picture = sheet();
    Scene* scene = Scene::create();
    scene->addChild(LayerColor::create(Color4B(30, 90, 50, 255), W, H));
    spriteAt(scene, picture, Rect(16, 16, 128, 128), 280, 180);
    Sprite* ring = spriteAt(scene, picture, Rect(600, 300, 24, 24), 300, 200);
    SdlRenderer partial(platform->getRenderer(), measurer), whole(platform->getRenderer(), measurer);
    for (int frame = 0; frame < 8; ++frame) {
        ring->setOpacity(static_cast<uint8_t>(250 - frame * 20));
        double drawn = 0;
        ASSERT_TRUE(drawnBothWays(scene, partial, whole, drawn)) << "frame " << frame;
        EXPECT_EQ(partial.getStillItemCount(), 0u) << "frame " << frame;
    }
}

}  // namespace
