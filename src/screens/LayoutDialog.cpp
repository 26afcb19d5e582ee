/*
 * Builds a dialog from one layout: open() starts the load with the shared dialog sheet, and
 * display() then adds the layout's objects with the parameters kept since construction.
 */
#include "screens/LayoutDialog.h"

#include "engine/base/Log.h"
#include "engine/scene/Scale9Sprite.h"

namespace pool {

// The base is initialised first, so it reads layoutName before the member below moves from it.
LayoutDialog::LayoutDialog(std::string layoutName, std::string layerName, InitParams params)
    : QuillmoorScreen(layoutName),
      layoutName_(std::move(layoutName)),
      layerName_(std::move(layerName)),
      params_(std::move(params)) {}

void LayoutDialog::open() {
    init("", {DIALOG_SHEET}, false, true);
}

void LayoutDialog::display() {
    addObjects(layoutName_, layoutName_, params_, this);
    QuillmoorScreen::display();
}

// A panel that is missing or not a Scale9Sprite is logged and left alone.
void LayoutDialog::resizePanel(const std::string& panelName, const std::string& sizeKey) {
    auto* panel = dynamic_cast<engine::Scale9Sprite*>(getObject(panelName));
    const engine::ValueMap& layout = getLayoutPlist(layoutName_);
    auto size = layout.find(sizeKey);
    if (!panel || size == layout.end()) {
        engine::log("LayoutDialog: %s cannot take the size %s", panelName.c_str(), sizeKey.c_str());
        return;
    }
    panel->setPreferredSize(engine::sizeFromString(size->second.asString()));
}

}  // namespace pool
