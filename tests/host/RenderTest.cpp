// One frame of a test scene drawn headless through the real renderer (SDL's software renderer on
// the offscreen driver), saved by the platform's screenshot path and compared with the checked-in
// picture tests/host/data/render_scene.png. Set POOL_UPDATE_RENDER_REFERENCE=1 to rewrite the
// picture after a deliberate change, and look at it before committing it.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/render/RenderQueue.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/Image.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/Texture2D.h"
#include "engine/sdl/SdlImageDecoder.h"
#include "engine/sdl/SdlPlatform.h"
#include "engine/sdl/SdlRenderer.h"
#include "engine/sdl/SdlTextMeasurer.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace {

namespace fs = std::filesystem;
using namespace engine;

// The window is half the design size, so every design point is half a pixel.
constexpr int WINDOW_W = 640, WINDOW_H = 360;
constexpr float DESIGN_W = 1280, DESIGN_H = 720;

// Any two of these colours differ in some channel by more than isColour's default tolerance of 6,
// so a probe cannot take one piece of the scene for another.
const Color4B BACKGROUND(40, 40, 48, 255);
const Color4B NINE_BORDER(30, 60, 160, 255), NINE_CENTRE(150, 190, 240, 255);
const Color4B DISC(220, 30, 30, 255), QUARTER(250, 250, 250, 255);
const Color4B BUTTON_UP(40, 170, 60, 255), BUTTON_DOWN(20, 90, 30, 255);
const Color4B ROW_A(200, 80, 80, 255), ROW_B(220, 220, 220, 255);

// Strips the executable's name and its directory, so <build>/host/test gives <build>. Assets are
// read from there and the actual pictures are written to its host directory.
fs::path buildDir() {
    return fs::read_symlink("/proc/self/exe").parent_path().parent_path();
}

// A scroll layer's window onto its content: everything below it is clipped to its box.
class ClipNode : public Node {
  public:
    // The node comes back autoreleased, so the caller adds it to a parent and does not delete it.
    static ClipNode* create(const Size& size) {
        auto* node = new ClipNode();
        node->setContentSize(size);
        node->autorelease();
        return node;
    }
    // The clip rectangle has to be in world coordinates, hence the node's own transform is
    // concatenated here. Node::visit still receives parentToWorld, because this parameter stands
    // for the parent's transform; passing toWorld would apply the node's position twice. The pop
    // must follow the children, or the clip would also cut whatever is drawn after this node.
    void visit(RenderQueue& queue, const AffineTransform& parentToWorld) override {
        AffineTransform toWorld = parentToWorld.concat(getNodeToParentTransform());
        queue.pushClipRect(toWorld.apply(Rect(0, 0, getContentSize().width, getContentSize().height)));
        Node::visit(queue, parentToWorld);
        queue.popClipRect();
    }
};

Texture2D* solidTexture(int w, int h, const Color4B& c) {
    // The cast comes first so that the whole product is computed in size_t rather than int.
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (size_t i = 0; i < rgba.size(); i += 4) {
        rgba[i] = c.r;
        rgba[i + 1] = c.g;
        rgba[i + 2] = c.b;
        rgba[i + 3] = c.a;
    }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size::ZERO);
    return texture;
}

// A 48x48 frame with a 12-pixel border, for the 9-patch.
Texture2D* framedTexture() {
    // The border must match the inset rectangle given to Scale9Sprite in buildScene: 12 on each
    // side leaves a 24x24 centre, as 48 - 2 * 12 = 24.
    const int side = 48, border = 12;
    std::vector<uint8_t> rgba(side * side * 4);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Indices 0 to 11 and 36 to 47 are border on either axis, and 12 to 35 are centre.
            bool edge = x < border || y < border || x >= side - border || y >= side - border;
            const Color4B& c = edge ? NINE_BORDER : NINE_CENTRE;
            uint8_t* p = &rgba[(y * side + x) * 4];
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = 255;
        }
    Texture2D* texture = Texture2D::create();
    texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, side, side, Size::ZERO);
    return texture;
}

// A red disc with a white upper-right quarter on transparency, encoded as PNG bytes, so the sprite
// comes through the image decoder and shows which way it turns.
std::vector<unsigned char> discPng() {
    const int side = 64;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, side, side, 32, SDL_PIXELFORMAT_RGBA32);
    auto* pixels = static_cast<uint8_t*>(surface->pixels);
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            // Distances are taken from pixel centres, so column 31 gives -0.5 and column 32 gives
            // 0.5. No pixel lies exactly on an axis and the quarter has a clean boundary.
            float dx = x + 0.5f - side / 2.0f, dy = y + 0.5f - side / 2.0f;
            // A radius of 30 in a half-width of 32 leaves a two-pixel transparent rim at the
            // closest points. At scale 2 the disc has a radius of 60 design points.
            bool inside = dx * dx + dy * dy <= 30.0f * 30.0f;
            uint8_t* p = pixels + y * surface->pitch + x * 4;
            // Rows run downwards in the surface, so a negative dy is the upper half.
            const Color4B& c = dx > 0 && dy < 0 ? QUARTER : DISC;
            // Pixels outside the disc keep their colour and get alpha 0, so they would show as
            // coloured corners if alpha were ignored.
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = inside ? 255 : 0;
        }
    // The memory stream cannot grow, so the buffer has to be large enough beforehand. The raw
    // pixels take 64 * 64 * 4 = 16384 bytes, well below its 65536.
    std::vector<unsigned char> bytes(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(bytes.data(), static_cast<int>(bytes.size()));
    // The final 0 leaves the stream open, because its position is still needed to learn how many
    // bytes were written.
    IMG_SavePNG_RW(surface, out, 0);
    bytes.resize(static_cast<size_t>(SDL_RWtell(out)));
    SDL_RWclose(out);
    SDL_FreeSurface(surface);
    return bytes;
}

// Tightly packed RGBA pixels, four bytes each, top row first, with no padding between rows.
struct Picture {
    int w = 0, h = 0;
    std::vector<uint8_t> rgba;
    // Returns the address of the pixel's red byte; in a 640-wide picture at(10, 2) starts at byte
    // (2 * 640 + 10) * 4 = 5160. There is no range check, so callers keep x below w and y below h.
    const uint8_t* at(int x, int y) const { return &rgba[(static_cast<size_t>(y) * w + x) * 4]; }
};

// Returns false and leaves out untouched when the file cannot be loaded.
bool loadPicture(const fs::path& path, Picture& out) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded)
        return false;
    // Whatever layout the file had, this format puts the bytes in memory as R, G, B, A on every
    // platform, which is the order the probes index.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    out.w = rgba->w;
    out.h = rgba->h;
    out.rgba.resize(static_cast<size_t>(out.w) * out.h * 4);
    // Rows are copied one by one because a surface's pitch may be larger than width * 4.
    for (int y = 0; y < out.h; ++y)
        std::memcpy(&out.rgba[static_cast<size_t>(y) * out.w * 4],
                    static_cast<uint8_t*>(rgba->pixels) + y * rgba->pitch, static_cast<size_t>(out.w) * 4);
    SDL_FreeSurface(rgba);
    return true;
}

class RenderTest : public ::testing::Test {
  protected:
    // The order matters: the platform must be initialised before its SDL renderer exists, and
    // SdlRenderer is built from that renderer and the measurer. The view comes last and maps
    // 1280x720 design points onto 640x360 pixels, a factor of 0.5 on both axes, so SHOW_ALL leaves
    // no bars.
    void SetUp() override {
        fs::path assets = buildDir() / "assets";
        ASSERT_TRUE(fs::exists(assets / "fonts" / "Lato.ttf")) << "build the 'fonts' target first";
        FileUtils::getInstance()->addSearchPath(assets.string() + "/", true);

        SdlPlatform::Settings settings;
        settings.headless = true;
        settings.paced = false;
        settings.width = WINDOW_W;
        settings.height = WINDOW_H;
        platform = std::make_unique<SdlPlatform>(settings);
        ASSERT_TRUE(platform->init()) << platform->getError();
        ASSERT_NE(platform->getRenderer(), nullptr) << "no renderer on " << platform->getVideoDriver();
        measurer = std::make_unique<SdlTextMeasurer>();
        TextMeasurer::setCurrent(measurer.get());
        ImageDecoder::setCurrent(&decoder);
        renderer = std::make_unique<SdlRenderer>(platform->getRenderer(), *measurer);
        renderer->install();

        GLView* view = GLView::create("Pool");
        view->setFrameSize(WINDOW_W, WINDOW_H);
        view->setDesignResolutionSize(DESIGN_W, DESIGN_H, ResolutionPolicy::SHOW_ALL);
        Director::getInstance()->setOpenGLView(view);
    }
    // The renderer goes first, while the platform and measurer it was built from still exist. The
    // two current pointers are then cleared, because they refer to members that die with the
    // fixture.
    void TearDown() override {
        renderer.reset();
        ImageDecoder::setCurrent(nullptr);
        TextMeasurer::setCurrent(nullptr);
    }

    // Lays out one piece per drawing feature, spaced apart so that each can be probed alone. The
    // probes in TestSceneMatchesItsReferencePicture repeat these positions and sizes, so a change
    // here needs one there and a new reference picture.
    Scene* buildScene() {
        Scene* scene = Scene::create();
        // The negative z-order puts the background behind everything added later with the default
        // order.
        scene->addChild(LayerColor::create(BACKGROUND, DESIGN_W, DESIGN_H), -10);

        Scale9Sprite* nine = Scale9Sprite::createWithSpriteFrame(
            SpriteFrame::createWithTexture(framedTexture(), Rect(0, 0, 48, 48)), Rect(12, 12, 24, 24));
        // Centred on (250, 520), the patch covers x from 50 to 450 and y from 420 to 620.
        nine->setPreferredSize(Size(400, 200));
        nine->setPosition(250, 520);
        scene->addChild(nine);

        Image* image = Image::create();
        std::vector<unsigned char> png = discPng();
        // Decoding goes through the ImageDecoder that SetUp made current, so this step depends on
        // that registration.
        EXPECT_TRUE(image->initWithImageData(png)) << "the SDL decoder reads PNG";
        Texture2D* discTexture = Texture2D::create();
        discTexture->initWithImage(image);
        Sprite* disc = Sprite::createWithTexture(discTexture);
        disc->setScale(2);
        disc->setRotation(30);
        disc->setPosition(250, 200);
        scene->addChild(disc);

        Label* title = Label::createWithTTF(
            TTFConfig("fonts/Lato.ttf", 64, GlyphCollection::DYNAMIC, nullptr, false, 3), "Eight Ball");
        title->setTextColor(Color4B(255, 220, 0, 255));
        title->setPosition(640, 640);
        scene->addChild(title);

        MenuItemSprite* button =
            MenuItemSprite::create(Sprite::createWithTexture(solidTexture(240, 80, BUTTON_UP)),
                                   Sprite::createWithTexture(solidTexture(240, 80, BUTTON_DOWN)));
        button->setPosition(640, 300);
        // Puts the item in its pressed state without any touch event, so the frame must show the
        // BUTTON_DOWN sprite.
        button->selected();  // held down
        scene->addChild(Menu::create(button));

        // A list of six rows scrolled by 150 points inside a 300x400 window at (900, 150).
        ClipNode* list = ClipNode::create(Size(300, 400));
        list->setPosition(900, 150);
        Node* content = Node::create();
        // In the window's coordinates row i now spans i * 100 - 150 to i * 100 - 60. Row 0 (-150
        // to -60) is hidden, row 1 (-50 to 40) is cut at the bottom, and row 5 (350 to 440) is cut
        // at the window's top of 400.
        content->setPosition(0, -150);
        for (int i = 0; i < 6; ++i) {
            LayerColor* row = LayerColor::create(i % 2 ? ROW_B : ROW_A, 300, 90);
            row->setPosition(0, static_cast<float>(i * 100));
            content->addChild(row);
        }
        list->addChild(content);
        scene->addChild(list);
        return scene;
    }

    // The pixel of the screenshot under a design point.
    static const uint8_t* under(const Picture& p, float x, float y) {
        // Design y grows upwards and picture y downwards, so y is flipped before halving: (250,
        // 520) reads pixel (125, 100). Fractions are cut off.
        return p.at(static_cast<int>(x / 2), static_cast<int>((DESIGN_H - y) / 2));
    }

    // Members are destroyed in reverse order, so the renderer goes before the measurer and
    // platform it was built from, even if TearDown did not run.
    SdlImageDecoder decoder;
    std::unique_ptr<SdlPlatform> platform;
    std::unique_ptr<SdlTextMeasurer> measurer;
    std::unique_ptr<SdlRenderer> renderer;
};

::testing::AssertionResult isColour(const uint8_t* px, const Color4B& c, int tolerance = 6) {
    // Alpha is not compared. A channel that is off by exactly the tolerance still passes.
    for (int i = 0; i < 3; ++i) {
        int want = i == 0 ? c.r : i == 1 ? c.g : c.b;
        if (std::abs(px[i] - want) > tolerance)
            return ::testing::AssertionFailure()
                   << "pixel (" << int(px[0]) << "," << int(px[1]) << "," << int(px[2]) << ") is not ("
                   << int(c.r) << "," << int(c.g) << "," << int(c.b) << ")";
    }
    return ::testing::AssertionSuccess();
}

TEST_F(RenderTest, TestSceneMatchesItsReferencePicture) {
    Director::getInstance()->runWithScene(buildScene());
    fs::path actualPath = buildDir() / "host" / "render_scene.actual.png";
    // The path has to be set before run(), since it is the frame drawn there that gets saved.
    platform->setScreenshotPath(actualPath.string());
    ASSERT_EQ(platform->run(1), 1u);
    ASSERT_TRUE(platform->wasScreenshotWritten()) << platform->getError();
    Picture actual;
    ASSERT_TRUE(loadPicture(actualPath, actual));
    ASSERT_EQ(actual.w, WINDOW_W);
    ASSERT_EQ(actual.h, WINDOW_H);

    // Each piece where it belongs (design points; the picture is at half scale).
    EXPECT_TRUE(isColour(under(actual, 250, 520), NINE_CENTRE)) << "9-patch centre";
    // This is x = 56, the middle of the 12-point border that starts at x = 50.
    EXPECT_TRUE(isColour(under(actual, 250 - 200 + 6, 520), NINE_BORDER))
        << "9-patch left cap keeps its width";
    // Here x = 70, 20 points in. If the whole texture were simply stretched, the border would be
    // 12 * 400 / 48 = 100 points wide and this probe would hit it.
    EXPECT_TRUE(isColour(under(actual, 250 - 200 + 20, 520), NINE_CENTRE)) << "cap ends 12 points in";
    EXPECT_TRUE(isColour(under(actual, 250 + 150, 520 + 95), NINE_BORDER)) << "9-patch top edge";
    EXPECT_TRUE(isColour(under(actual, 250 - 210, 520), BACKGROUND)) << "outside the 9-patch";
    // The white quarter spans -30° to 60° once turned 30° clockwise.
    EXPECT_TRUE(isColour(under(actual, 250 + 38.6f, 200 - 10.4f), QUARTER)) << "sprite turned clockwise";
    // Both probes lie 40 points from the centre, the one above at -15° and this one at 75°.
    // Unturned, the white quarter spans 0° to 90°, and turned the other way 30° to 120°; either
    // would make this point white and the one above red, the reverse of what is expected.
    EXPECT_TRUE(isColour(under(actual, 250 + 10.4f, 200 + 38.6f), DISC)) << "sprite turned clockwise";
    EXPECT_TRUE(isColour(under(actual, 250 - 54, 200), DISC)) << "the disc is scaled to a radius of 60";
    EXPECT_TRUE(isColour(under(actual, 250 + 60, 200 + 60), BACKGROUND)) << "transparent corners blend away";
    EXPECT_TRUE(isColour(under(actual, 640, 300), BUTTON_DOWN)) << "a held button shows its pressed image";
    EXPECT_TRUE(isColour(under(actual, 640 - 110, 300 + 30), BUTTON_DOWN));
    // The button spans x from 520 to 760, so x = 770 is 10 points past its right edge.
    EXPECT_TRUE(isColour(under(actual, 640 + 130, 300), BACKGROUND)) << "button is 240 wide";
    EXPECT_TRUE(isColour(under(actual, 1000, 150 + 390), ROW_B)) << "the top row, up to the window's edge";
    // Row 5 reaches 440 in the window's coordinates, so without clipping this point at 410 would
    // show ROW_B. The probe before it, at 390, is the same row just inside the edge.
    EXPECT_TRUE(isColour(under(actual, 1000, 150 + 410), BACKGROUND)) << "rows are clipped above the window";
    EXPECT_TRUE(isColour(under(actual, 1000, 150 + 20), ROW_B)) << "the second row, partly scrolled out";
    // Row 1 extends down to -50 in the window's coordinates, so at -40 it is the clip that leaves
    // the background visible.
    EXPECT_TRUE(isColour(under(actual, 1000, 150 - 40), BACKGROUND)) << "the first row is scrolled out below";
    EXPECT_TRUE(isColour(under(actual, 1000, 150 + 95), ROW_A)) << "rows in between";
    int yellow = 0, black = 0;
    // The scanned area is in picture pixels. The title's position (640, 640) falls on pixel (320,
    // 40), inside these bounds.
    for (int y = 25; y < 60; ++y)
        for (int x = 200; x < 440; ++x) {
            const uint8_t* px = actual.at(x, y);
            // Each comparison adds 0 or 1. The limits sit a little off the pure colours, so
            // lightly blended pixels still count.
            yellow += px[0] > 230 && px[1] > 200 && px[2] < 40;
            black += px[0] < 15 && px[1] < 15 && px[2] < 15;
        }
    EXPECT_GT(yellow, 400) << "the title's yellow glyphs";
    EXPECT_GT(black, 300) << "the title's black outline";

    fs::path referencePath = fs::path(POOL_TEST_DATA_DIR) / "render_scene.png";
    const char* update = std::getenv("POOL_UPDATE_RENDER_REFERENCE");
    // The value must be exactly 1; any other value, such as 0, leaves the reference alone.
    if (update && std::string(update) == "1") {
        fs::copy_file(actualPath, referencePath, fs::copy_options::overwrite_existing);
        // Skipping ends the test here, as the comparison below would match the picture against its
        // own copy.
        GTEST_SKIP() << "reference rewritten: " << referencePath;
    }
    Picture reference;
    ASSERT_TRUE(loadPicture(referencePath, reference)) << "no reference at " << referencePath;
    // Equal sizes are required before the loop, which uses one index for both pixel arrays.
    ASSERT_EQ(reference.w, actual.w);
    ASSERT_EQ(reference.h, actual.h);
    // Text edges may come out a little differently with another font rasteriser; shapes must not.
    int differing = 0;
    for (size_t i = 0; i < actual.rgba.size(); i += 4) {
        int worst = 0;
        for (int c = 0; c < 3; ++c)
            worst = std::max(worst, std::abs(actual.rgba[i + c] - reference.rgba[i + c]));
        // A pixel counts once, by its worst colour channel, and a difference of 24 is still
        // accepted.
        differing += worst > 24;
    }
    // The allowance is 640 * 360 / 400 = 576 pixels, a quarter of one percent of the picture.
    EXPECT_LE(differing, WINDOW_W * WINDOW_H / 400)
        << "pixels differ; compare " << actualPath << " with " << referencePath;
}

// A window-sized picture drawn 1:1, as every screen's wallpaper is, shows exactly its texels
// across a 1280x720 window, also under a dialog's dimming: no seam or shifted column where the
// two triangles of its quad would meet.
TEST_F(RenderTest, WindowSizedPicturesShowTheirTexelsExactly) {
    SdlPlatform::Settings settings;
    settings.headless = true;
    settings.paced = false;
    settings.width = static_cast<int>(DESIGN_W);
    settings.height = static_cast<int>(DESIGN_H);
    // A second platform is needed because the fixture's window is half the design size, where
    // texels could not map one to one onto pixels.
    SdlPlatform large(settings);
    ASSERT_TRUE(large.init()) << large.getError();
    ASSERT_NE(large.getRenderer(), nullptr);
    // Shares the fixture's text measurer but draws to the large window. Installing it takes over
    // from the renderer installed in SetUp.
    SdlRenderer drawing(large.getRenderer(), *measurer);
    drawing.install();
    // The frame size must equal the design size here; with the 640x360 left by SetUp the view
    // would still scale by a half.
    Director::getInstance()->getOpenGLView()->setFrameSize(DESIGN_W, DESIGN_H);
    Director::getInstance()->getOpenGLView()->setDesignResolutionSize(DESIGN_W, DESIGN_H, ResolutionPolicy::SHOW_ALL);

    // Every texel tells its column and row.
    const int w = static_cast<int>(DESIGN_W), h = static_cast<int>(DESIGN_H);
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(static_cast<size_t>(y) * w + x) * 4];
            // Red and green hold the low bytes of x and y, and blue holds what they lose. Texel
            // (300, 260) becomes (44, 4, 1 * 40 + 1 = 41). The largest blue is 4 * 40 + 2 = 162,
            // so it fits in a byte and each position has its own colour.
            p[0] = static_cast<uint8_t>(x), p[1] = static_cast<uint8_t>(y), p[2] = static_cast<uint8_t>((x >> 8) * 40 + (y >> 8));
            p[3] = 255;
        }
    for (bool dimmed : {false, true}) {
        SCOPED_TRACE(dimmed ? "dimmed" : "plain");
        Scene* scene = Scene::create();
        Texture2D* texture = Texture2D::create();
        texture->initWithData(rgba.data(), rgba.size(), Texture2D::PixelFormat::RGBA8888, w, h, Size::ZERO);
        Sprite* wallpaper = Sprite::createWithTexture(texture);
        wallpaper->setPosition(DESIGN_W / 2, DESIGN_H / 2);
        scene->addChild(wallpaper);
        if (dimmed)
            scene->addChild(LayerColor::create(Color4B(0, 0, 0, 204), DESIGN_W, DESIGN_H));
        // The first pass starts the director if no scene is running; the second finds the plain
        // scene running and has to replace it.
        if (Director::getInstance()->getRunningScene())
            Director::getInstance()->replaceScene(scene);
        else
            Director::getInstance()->runWithScene(scene);
        // Both passes write to the same file, and each reads its shot back before the next
        // overwrites it.
        fs::path path = buildDir() / "host" / "render_wallpaper.actual.png";
        large.setScreenshotPath(path.string());
        ASSERT_EQ(large.run(1), 1u);
        Picture shot;
        ASSERT_TRUE(loadPicture(path, shot));
        ASSERT_EQ(shot.w, w);
        ASSERT_EQ(shot.h, h);
        // Dimming keeps 51/255 of each channel: the same texel always gives the same pixel.
        int wrong = 0, firstX = -1;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const uint8_t* texel = &rgba[(static_cast<size_t>(y) * w + x) * 4];
                const uint8_t* pixel = shot.at(x, y);
                bool same = true;
                // Undimmed pixels must match exactly. Under the layer of alpha 204 a channel of
                // 200 should become 200 * 51 / 255 = 40, with 1 allowed for rounding.
                for (int c = 0; c < 3; ++c)
                    same = same && std::abs(pixel[c] - (dimmed ? texel[c] * 51 / 255 : texel[c])) <= (dimmed ? 1 : 0);
                if (!same) {
                    ++wrong;
                    // The scan goes row by row, so this is the column of the first mismatch in the
                    // topmost wrong row, which need not be the leftmost wrong column.
                    firstX = firstX < 0 ? x : firstX;
                }
            }
        EXPECT_EQ(wrong, 0) << "first wrong pixel in column " << firstX;
    }
}

TEST_F(RenderTest, TextsAreRasterisedOnceAndDroppedWhenUnused) {
    Scene* scene = Scene::create();
    Label* label = Label::createWithTTF(TTFConfig("fonts/Lato.ttf", 30), "Cached");
    label->setPosition(640, 360);
    scene->addChild(label);
    Director::getInstance()->runWithScene(scene);
    platform->run(3);
    EXPECT_EQ(renderer->getCachedTextCount(), 1u) << "the same text in three frames";
    label->setString("Changed");
    platform->run(1);
    // The old text is unused from this frame on but stays cached for now, next to the new one.
    EXPECT_EQ(renderer->getCachedTextCount(), 2u);
    // Frames that are drawn: an unchanged one is not.
    for (unsigned int i = 0; i < SdlRenderer::CACHE_FRAMES + 60; ++i) {
        // Moving the label between x = 640 and 641 changes each frame, so it is really drawn and
        // the unused text can age. The text itself stays the same and must not add cache entries.
        label->setPositionX(static_cast<float>(640 + i % 2));
        platform->run(1);
    }
    EXPECT_EQ(renderer->getCachedTextCount(), 1u) << "the old text is dropped once unused";
}

}  // namespace
