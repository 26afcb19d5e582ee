/*
 * Shows a purchase as a sheet over the running scene and turns the player's choice into one
 * Outcome. showStoreChoiceDialog() builds the panel, its texts and three buttons, and hands the
 * callback to a Sheet, which alone holds it from then on. A button answers through Sheet::give()
 * and has the sheet removed a little later; a sheet that leaves the scene unanswered gives CANCEL
 * from onExit(). Both ways meet in give(), which lets only the first answer through.
 */
#include "host/StoreChoiceDialog.h"

#include <memory>
#include <utility>

#include "engine/base/Director.h"
#include "engine/base/Scheduler.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"

namespace host {

namespace {

using Outcome = java::DesktopStore::Outcome;

// Above everything the game draws.
constexpr int SHEET_Z_ORDER = 1 << 20;
// A sheet along the window's bottom edge, as a phone's store slides its own up, clear of the
// game's waiting ball in the middle.
constexpr float PANEL_WIDTH = 760, PANEL_HEIGHT = 300;
constexpr float BUTTON_WIDTH = 170, BUTTON_HEIGHT = 64;
constexpr const char* CLOSE_KEY = "store_sheet_close";

// The dimming layer that holds the sheet; leaving the scene unanswered cancels the purchase, so
// that the game never waits for an answer that cannot come.
class Sheet : public engine::LayerColor {
  public:
    // The caller gets an autoreleased sheet and must add it to a parent to keep it.
    static Sheet* create(std::function<void(Outcome)> answer) {
        auto* sheet = new Sheet(std::move(answer));
        sheet->autorelease();
        return sheet;
    }

    void give(Outcome outcome) {
        if (!answer_)
            return;
        // The callback is moved out and the member emptied before the call, so a second give(),
        // even one made from inside the callback, finds nothing to answer. The explicit nullptr is
        // needed because a moved-from std::function has an unspecified value.
        auto answer = std::move(answer_);
        answer_ = nullptr;
        answer(outcome);
    }

    // After a button's answer this give() does nothing, so the removal that follows a "Buy" does
    // not turn it into a cancellation.
    void onExit() override {
        give(Outcome::CANCEL);
        engine::LayerColor::onExit();
    }

  private:
    // Covers the whole window in black at alpha 170 of 255, about two thirds opaque, so the game
    // stays visible beneath.
    explicit Sheet(std::function<void(Outcome)> answer)
        : engine::LayerColor(engine::Color4B(0, 0, 0, 170), engine::Director::getInstance()->getWinSize().width,
                             engine::Director::getInstance()->getWinSize().height),
          answer_(std::move(answer)) {}

    std::function<void(Outcome)> answer_;
};

// Centres the words in a width of 720, the panel less 20 on each side. Callers check the result
// for null and then leave the text out.
engine::Label* text(const std::string& fontFile, const std::string& words, float size) {
    engine::TTFConfig config;
    config.fontFilePath = fontFile;
    config.fontSize = size;
    return engine::Label::createWithTTF(config, words, engine::TextHAlignment::CENTER, static_cast<int>(PANEL_WIDTH - 40));
}

// One look of a button; each button takes two, normal and pressed. Without a label the plain
// coloured face is still returned, so the button keeps its place.
engine::Node* face(const engine::Color4B& colour, const std::string& fontFile, const std::string& caption) {
    engine::LayerColor* face = engine::LayerColor::create(colour, BUTTON_WIDTH, BUTTON_HEIGHT);
    if (engine::Label* label = text(fontFile, caption, 26)) {
        label->setPosition(engine::Vec2(BUTTON_WIDTH / 2, BUTTON_HEIGHT / 2));
        face->addChild(label);
    }
    return face;
}

}  // namespace

void showStoreChoiceDialog(const java::DesktopStore::Product& product, const std::string& fontFile,
                           std::function<void(Outcome)> answer) {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    // With no scene to hold a sheet the purchase is cancelled at once, before this function
    // returns.
    if (!scene) {
        answer(Outcome::CANCEL);
        return;
    }
    const engine::Size window = engine::Director::getInstance()->getWinSize();
    Sheet* sheet = Sheet::create(std::move(answer));
    engine::LayerColor* panel = engine::LayerColor::create(engine::Color4B(245, 245, 247, 255), PANEL_WIDTH, PANEL_HEIGHT);
    // Centred along the bottom edge: in a window 1280 wide the panel starts at x = 260.
    panel->setPosition(engine::Vec2((window.width - PANEL_WIDTH) / 2, 0));
    sheet->addChild(panel);

    // Heights count up from the panel's bottom: 266, 210 and 160, all above the buttons centred at
    // 60. The title and price pointers borrow from product, so the table must not outlive this
    // call.
    const struct {
        const char* words;
        float size;
        float y;
    } lines[] = {{"Sandbox store", 22, PANEL_HEIGHT - 34},
                 {product.title.c_str(), 34, PANEL_HEIGHT - 90},
                 {product.price.c_str(), 30, PANEL_HEIGHT - 140}};
    for (const auto& line : lines)
        if (engine::Label* label = text(fontFile, line.words, line.size)) {
            label->setColor(engine::Color3B(30, 34, 40));
            label->setPosition(engine::Vec2(PANEL_WIDTH / 2, line.y));
            panel->addChild(label);
        }

    const struct {
        const char* caption;
        engine::Color4B colour;
        Outcome outcome;
        const char* name;
    } choices[] = {{"Buy", engine::Color4B(26, 115, 56, 255), Outcome::SUCCEED, STORE_SHEET_BUY_BUTTON},
                   {"Cancel", engine::Color4B(80, 88, 100, 255), Outcome::CANCEL, STORE_SHEET_CANCEL_BUTTON},
                   {"Decline", engine::Color4B(170, 40, 36, 255), Outcome::FAIL, STORE_SHEET_DECLINE_BUTTON}};
    std::vector<engine::MenuItem*> items;
    // Centre of the leftmost button: 380 - 190 = 190. Steps of 190 put the others at 380 and 570,
    // which leaves 105 free on either side of the row.
    float x = PANEL_WIDTH / 2 - (BUTTON_WIDTH + 20);
    for (const auto& choice : choices) {
        // The pressed face is the same colour at alpha 200 instead of 255.
        engine::Color4B pressed = choice.colour;
        pressed.a = 200;
        const Outcome outcome = choice.outcome;
        engine::MenuItem* item = engine::MenuItemSprite::create(
            face(choice.colour, fontFile, choice.caption), face(pressed, fontFile, choice.caption),
            [sheet, outcome](engine::Ref*) {
                sheet->give(outcome);
                // Taken away after the touch that chose has been handled, not from within it.
                sheet->setVisible(false);
                // Keeps the sheet alive for the scheduled step, which holds only a raw pointer;
                // the release() there pairs with this.
                sheet->retain();
                engine::Director::getInstance()->getScheduler()->scheduleOnce(
                    [sheet](float) {
                        sheet->removeFromParent();
                        sheet->release();
                    },
                    sheet, 0, CLOSE_KEY);
            });
        item->setName(choice.name);
        item->setPosition(engine::Vec2(x, 60));
        x += BUTTON_WIDTH + 20;
        items.push_back(item);
    }
    engine::Menu* menu = engine::Menu::createWithArray(items);
    // At the origin, so the items' positions count as panel coordinates.
    menu->setPosition(engine::Vec2::ZERO);
    panel->addChild(menu);
    // Added last, once the sheet is complete; from here the scene keeps it, and its leaving the
    // scene triggers onExit().
    scene->addChild(sheet, SHEET_Z_ORDER);
}

}  // namespace host
