/*
 * Builds the practice view in two parts, the bar on a layer of its own and the table as a separate
 * child beneath it. The bar can therefore slide without moving the table. The controller then
 * drives the finished view through setEnabled() and animateTopBar().
 */
#include "screens/play/PracticePlayScreen.h"

#include "engine/base/Director.h"
#include "engine/scene/Layer.h"
#include "engine/ui/MenuItem.h"
#include "table/PoolLayer.h"

namespace pool {

namespace {

constexpr double FRAME_INTERVAL = 1.0 / 60;

void enableItem(engine::Node* node) {
    if (auto* item = dynamic_cast<engine::MenuItem*>(node))
        item->setEnabled(true);
}

}  // namespace

PracticePlayScreen* PracticePlayScreen::create() {
    auto* view = new PracticePlayScreen();
    view->autorelease();
    return view;
}

bool PracticePlayScreen::init() {
    // The table's and the boost panel's frames come with the play views' sheets.
    return QuillmoorScreen::init(SCREEN_NAME, {"gameplay", "balls", "table_0"}, true, true);
}

void PracticePlayScreen::display() {
    practiceLayer = engine::Layer::create();
    addChild(practiceLayer, PRACTICE_Z);
    addObjects(SCREEN_NAME, LAYOUT, InitParams(), practiceLayer);

    poolLayer = PoolLayer::create();
    if (poolLayer) {
        poolLayer->addTable();
        addChild(poolLayer, 0, TABLE_TAG);
    }

    align(REFRESH_BUTTON, static_cast<int>(Alignment::TOP_RIGHT));
    align(TITLE, static_cast<int>(Alignment::TOP));

    QuillmoorScreen::display();
    engine::Director::getInstance()->setAnimationInterval(FRAME_INTERVAL);
    buildBoostPanel();
}

void PracticePlayScreen::setEnabled(bool enabled) {
    GamePlayScreen::setEnabled(enabled);
    if (poolLayer)
        poolLayer->setEnabled(enabled);
    // Must follow the base call, so that these two end up enabled even when `enabled` is false;
    // re-racking during a shot relies on it.
    enableItem(getObject(BACK_BUTTON));
    enableItem(getObject(REFRESH_BUTTON));
}

void PracticePlayScreen::animateTopBar(bool show) {
    if (!practiceLayer)
        return;
    // Set when the slide starts, so a bar still on its way out already counts as hidden.
    topLayerHidden = !show;
    engine::Node* banner = getObject(TOP_BANNER);
    // A banner 80 high sends the layer from (0, 0) to (0, 80); without a banner the offset is 0.
    const float h = banner ? banner->getContentSize().height : 0;
    slideLayer(practiceLayer, show ? engine::Vec2(0, 0) : engine::Vec2(0, h), TOP_BAR_SLIDE, &topLayerMoving);
}

}  // namespace pool
