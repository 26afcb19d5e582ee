#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "core/LocaliserFixture.h"
#include "ui/ScreenState.h"
#include "engine/TestTextures.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/event/TouchInjector.h"
#include "engine/res/FileUtils.h"
#include "engine/scene/ImageDecoder.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/MenuItem.h"
#include "ui/BasicScreen.h"
#include "ui/UiFixture.h"

namespace pool::testing {

// A controller that records the presses it receives and stays current.
class PressRecorder : public ScreenState {
  public:
    ScreenState* show() override { return this; }
    ScreenState* execute(engine::MenuItem* item) override {
        presses.push_back(item ? item->getName() : "");
        return this;
    }
    ScreenState* back() override {
        ++backs;
        return this;
    }
    std::vector<std::string> presses;
    int backs = 0;
};

// Views on the headless engine with real databases for texts and fonts: a 1280 x 720 design (or
// another shape), sheet and layout files written on the spot into the package folder (pictures
// are "SOLID w h" texts that the test decoder understands), the built asset pack behind them,
// and time driven by hand.
class ViewFixture : public LocaliserFixture {
  protected:
    void SetUp() override {
        LocaliserFixture::SetUp();
        engine::ImageDecoder::setCurrent(&decoder_);
        // The built package (<build>/tests/ui-tests → <build>/assets) answers what the test doesn't write.
        engine::FileUtils::getInstance()->addSearchPath(
            (std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "assets").string() +
            "/");
        std::filesystem::create_directories(package_ + "textures");
        std::filesystem::create_directories(package_ + "layouts");
        setDesign(1280, 720);
        scene_ = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(scene_);
        recorder_ = new PressRecorder();
        ScreenState::changeState(recorder_);
    }
    void TearDown() override {
        engine::SpriteFrameCache::getInstance()->waitForLoader();
        engine::ImageDecoder::setCurrent(nullptr);
        LocaliserFixture::TearDown();
    }

    static void setDesign(float width, float height) {
        engine::GLView* view = engine::GLView::create("test");
        view->setFrameSize(width, height);
        view->setDesignResolutionSize(width, height, engine::ResolutionPolicy::SHOW_ALL);
        engine::Director::getInstance()->setOpenGLView(view);
    }

    void write(const std::string& relative, const std::string& text) {
        std::filesystem::create_directories(std::filesystem::path(package_ + relative).parent_path());
        std::ofstream(package_ + relative) << text;
    }

    // "textures/<name>.plist" with 32 x 32 frames of those names and its texture beside it.
    void sheet(const std::string& name, const std::vector<std::string>& frames) {
        std::string base = name.substr(name.find_last_of('/') + 1);
        std::string xml = "<plist><dict><key>frames</key><dict>";
        int x = 0;
        for (const std::string& frame : frames) {
            xml += "<key>" + frame + "</key><dict><key>frame</key><string>{{" + std::to_string(x) +
                   ",0},{32,32}}</string><key>offset</key><string>{0,0}</string><key>rotated</key><false/>"
                   "<key>sourceSize</key><string>{32,32}</string></dict>";
            x += 32;
        }
        xml += "</dict><key>metadata</key><dict><key>format</key><integer>2</integer>"
               "<key>textureFileName</key><string>" +
               base + ".pvr.ccz</string></dict></dict></plist>";
        write("textures/" + name + ".plist", xml);
        write("textures/" + name + ".pvr.ccz", "SOLID " + std::to_string(std::max(x, 32)) + " 32");
    }

    // "layouts/<name>.plist" with these keys and text values.
    void layout(const std::string& name, const std::vector<std::pair<std::string, std::string>>& entries) {
        std::string xml = "<plist><dict>";
        for (const auto& [key, value] : entries)
            xml += "<key>" + key + "</key><string>" + value + "</string>";
        write("layouts/" + name + ".plist", xml + "</dict></plist>");
    }

    // One frame: completions of the sheet loader arrive, timers run.
    void step(float dt = 1.0f / 60) {
        engine::SpriteFrameCache::getInstance()->waitForLoader();
        now_ += static_cast<int64_t>(static_cast<double>(dt) * 1000000.0 + 0.5);
        engine::Director::getInstance()->stepFrame(dt);
    }
    void advance(float seconds, float dt = 0.05f) {
        for (float t = 0; t < seconds - 1e-4f; t += dt) step(dt);
    }

    // Taps the centre of the node (world coordinates) and lets the touch end.
    void tap(engine::Node* node) {
        engine::Vec2 centre = node->convertToWorldSpace(
            engine::Vec2(node->getContentSize().width / 2, node->getContentSize().height / 2));
        touches_.tap(centre);
    }

    engine::Scene* scene_ = nullptr;
    engine::test::SolidImageDecoder decoder_;
    engine::TouchInjector touches_;
    PressRecorder* recorder_ = nullptr;
    int64_t now_ = 5000000;
};

}  // namespace pool::testing
