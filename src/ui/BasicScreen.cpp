/*
 * Loads a view's sprite sheets, builds its content once and puts it up either as a scene or as a
 * dialog on the current screen. An asynchronous init counts its sheets, and the last one to arrive
 * builds and shows the view; a synchronous init builds at once and leaves the showing to the
 * caller. Presses pass through a debounce shared by all views and then go to the current
 * ScreenState, whose answer decides the next state. Named controls in objects_ serve enabling, the
 * text fields and the keyboard, while dialogs_ handles the dialogs. Scale type, last click and
 * clock are process-wide.
 */
#include "ui/BasicScreen.h"

#include <chrono>
#include <exception>
#include <utility>

#include "core/Localiser.h"
#include "core/NodeHelper.h"
#include "core/NotificationQueue.h"
#include "ui/ScreenState.h"
#include "core/Singleton.h"
#include "core/StringHelper.h"
#include "engine/base/Director.h"
#include "engine/base/GLView.h"
#include "engine/base/Log.h"
#include "engine/base/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/NotificationCenter.h"
#include "engine/res/FileUtils.h"
#include "engine/res/TextureCache.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Menu.h"
#include "engine/ui/MenuItem.h"
#include "net/platform/AnalyticsHelper.h"
#include "core/DisplayHelper.h"
#include "net/platform/PlatformHelper.h"
#include "net/platform/SoundHelper.h"
#include "ui/CursorTextField.h"
#include "ui/ScreenGeometry.h"
#include "ui/ScreenRegistry.h"
#include "ui/ScrollableLayer.h"

namespace pool {

namespace {
constexpr int STANDARD_SCALE_TYPE = 1;
constexpr const char* WALLPAPER_SHEET = "bg_wallpaper";
constexpr const char* WALLPAPER_FRAME = "bg_wallpaper.png";
constexpr int BACK_KEY = 6;
constexpr size_t PLIST_EXTENSION = 6;    // ".plist"
constexpr size_t TEXTURE_EXTENSION = 8;  // ".pvr.ccz"

// Read when showAsScene scales the wallpaper; values other than 0 and 1 leave the wallpaper at its
// own size.
int scaleType = STANDARD_SCALE_TYPE;
// Monotonic, so that a change of the wall clock cannot lock every button out.
std::optional<int64_t> lastClick;

int64_t steadyMicroseconds() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
// Returned by reference so that setClock and resetForTests can replace the function in place.
BasicScreen::Clock& clock() {
    static BasicScreen::Clock instance = steadyMicroseconds;
    return instance;
}

engine::Size intendedSize() {
    return ScreenGeometry::intendedSize();
}

engine::Size designSize() {
    return ScreenGeometry::designSize();
}

// The part after the last "/" without the extension's length; a shorter name is kept whole.
std::string sheetBase(const std::string& file, size_t extension) {
    // Cuts by length without looking at the ending: "sheets/shop.plist" with 6 gives "shop", and
    // so does "shop.pvr.ccz" with 8, but "shop.png" with 8 gives an empty name.
    size_t slash = file.rfind('/');
    std::string base = slash == std::string::npos ? file : file.substr(slash + 1);
    if (base.size() < extension)
        return base;
    return base.substr(0, base.size() - extension);
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    for (const std::string& entry : list)
        if (entry == name)
            return true;
    return false;
}

bool rectContains(const engine::Rect& outer, const engine::Rect& inner) {
    // Touching edges count as inside, so a rectangle contains itself.
    return inner.getMinX() >= outer.getMinX() && inner.getMaxX() <= outer.getMaxX() &&
           inner.getMinY() >= outer.getMinY() && inner.getMaxY() <= outer.getMaxY();
}
}  // namespace

void BasicScreen::setClock(Clock newClock) {
    // An empty function brings back the steady clock, so clock() can be called without a check.
    clock() = newClock ? std::move(newClock) : Clock(steadyMicroseconds);
}

BasicScreen* BasicScreen::create(const std::string& screenName) {
    // Runs no init, so the view has no sheets or content of its own until the caller sets it up.
    auto* view = new BasicScreen(screenName);
    view->autorelease();
    return view;
}

BasicScreen::BasicScreen(std::string screenName) : screenName_(std::move(screenName)) {}

BasicScreen::~BasicScreen() {
    // Keeps the registry from holding on to a view that no longer exists.
    ScreenRegistry::forget(this);
}

BasicScreen* BasicScreen::getCurrentScreen() {
    return ScreenRegistry::getCurrent();
}

void BasicScreen::setScaleType(int type) {
    // Takes effect at the next showAsScene; a wallpaper already on display is not rescaled.
    scaleType = type;
}

int BasicScreen::getScaleType() {
    return scaleType;
}

void BasicScreen::setDefaultFrameRate(int rate) {
    ScreenRegistry::setDefaultFrameRate(rate);
}

float BasicScreen::getDefaultAnimationInterval() {
    return ScreenRegistry::getDefaultAnimationInterval();
}

std::string BasicScreen::getScreenName() const {
    return screenName_;
}

std::string BasicScreen::getTexturesPath(const std::string& name) const {
    return getTexturePath(name + ".plist");
}

// --- life cycle ---

bool BasicScreen::init(const std::string& name, const std::vector<std::string>& sheets, bool screen,
                       bool asynchronous) {
    screen_ = screen;
    std::vector<std::string> list = sheets;
    if (!name.empty())
        list.push_back(name);
    // Runs before loading and is given the new list, so sheets shared with the previous screen
    // stay cached. A dialog skips this because the screen beneath it still needs its own sheets.
    if (screen)
        cleanupImageCaches(list);

    // Counted in full before the first request, so an early completion cannot show the view.
    std::vector<std::string> paths;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::string language;
    try {
        language = Localiser::getCurrentLanguage();
    } catch (const std::string& error) {
        // A configuration store that cannot be read leaves the view without language variants.
        engine::log("BasicScreen: no current language (%s)", error.c_str());
    }
    for (const std::string& sheet : list) {
        // The plain sheet goes in whether or not it exists; a language variant is added to it, not
        // put in its place.
        paths.push_back(getTexturesPath(sheet));
        std::string variant = getTexturesPath(sheet + "/" + language);
        if (language.empty())
            continue;
        if (files->isFileExist(variant)) {
            paths.push_back(variant);
        } else if (language == Localiser::ENGLISH_UK) {
            // British English falls back to the general English variant, and just when it has no
            // variant of its own.
            variant = getTexturesPath(sheet + "/" + Localiser::ENGLISH);
            if (files->isFileExist(variant))
                paths.push_back(variant);
        }
    }
    // The extra one is the wallpaper sheet, requested separately below. Two sheets, one of them
    // with a language variant, make three paths and a count of 4.
    pendingSheets_ = static_cast<int>(paths.size()) + 1;

    // Done before loading, so that a screen started later replaces this one and sheetLoaded can
    // notice it.
    if (screen)
        ScreenRegistry::makeCurrent(this);

    // The view must outlive its pending sheets even when its creator let go of it.
    if (asynchronous)
        retain();
    for (const std::string& path : paths)
        loadTextures(path, screen, asynchronous);
    loadTextures(getTexturesPath(WALLPAPER_SHEET), screen, asynchronous);

    // loadTextures does not count down in synchronous mode, so the count is cleared here before
    // the content is built.
    if (!asynchronous)
        pendingSheets_ = 0;
    if (!asynchronous)
        buildContent();
    return true;
}

void BasicScreen::loadTextures(const std::string& path, bool, bool asynchronous) {
    engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
    if (!asynchronous) {
        // A sheet that fails to load is logged and otherwise ignored; the view is still built.
        if (!cache->addSpriteFramesWithFile(path))
            engine::log("BasicScreen: sheet %s not loaded", path.c_str());
        return;
    }
    // The callback holds a plain pointer to the view, which the retain() in init keeps valid. A
    // failed sheet is counted down too, as the view would otherwise wait for it forever.
    cache->addSpriteFramesWithFileAsync(path, [this](const std::string& plist, bool loaded) {
        if (!loaded)
            engine::log("BasicScreen: sheet %s not loaded", plist.c_str());
        sheetLoaded();
    });
}

void BasicScreen::sheetLoaded() {
    // With a count of 4, the first three completions stop here and the fourth goes on.
    if (--pendingSheets_ != 0)
        return;
    buildContent();
    BasicScreen* currentScreen = ScreenRegistry::getCurrent();
    if (screen_ && currentScreen != this) {
        // A screen made after this one took over while these sheets loaded: showing this one now
        // would put an outdated view over it.
        release();
        return;
    }
    // A screen replaces the running scene, while a dialog needs another view as the current screen
    // to sit on.
    if (screen_) {
        showAsScene();
    } else if (currentScreen && currentScreen != this) {
        BasicScreen* parent = currentScreen;
        // Registers the dialog under its layer name, so it has to come before showDialogLayer
        // looks that name up.
        addAsDialog(parent);
        parent->showDialogLayer(getDialogLayerName());
    } else {
        engine::log("BasicScreen: no screen to show the dialog %s on", getDialogLayerName().c_str());
    }
    setEnabled(true);
    // Runs before release(), which may destroy the view and the callback with it. It also runs
    // when a dialog found no screen to sit on.
    if (loadedCallback)
        loadedCallback();
    // Balances the retain() in init; the early return for an outdated screen does the same.
    release();
}

void BasicScreen::buildContent() {
    if (displayed_)
        return;
    // Set before display() runs, so neither a nested call nor a later one after a failure adds the
    // objects a second time.
    displayed_ = true;
    // The texts and fonts come from the databases, which report failures by throwing; a view
    // whose content cannot be read shows what was built so far rather than taking the game down.
    try {
        display();
        // Skipped when display() throws, so a view left incomplete is not stretched either.
        autoStretching();
    } catch (const std::string& error) {
        engine::log("BasicScreen: %s is incomplete (%s)", screenName_.c_str(), error.c_str());
    } catch (const std::exception& error) {
        engine::log("BasicScreen: %s is incomplete (%s)", screenName_.c_str(), error.what());
    }
}

void BasicScreen::cleanupImageCaches(const std::vector<std::string>& keep) {
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // The names are gathered first and removed afterwards, so the list of loaded files does not
    // change while it is being walked.
    std::vector<std::string> dropped;
    for (const std::string& file : frames->getLoadedFiles()) {
        std::string base = sheetBase(file, PLIST_EXTENSION);
        // The wallpaper stays whatever the list says, since showAsScene puts it behind each
        // screen.
        if (base != WALLPAPER_SHEET && !contains(keep, base))
            dropped.push_back(file);
    }
    for (const std::string& file : dropped)
        frames->removeSpriteFramesFromFile(file);

    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (const std::string& key : textures->getTextureKeys()) {
        std::string base = sheetBase(key, TEXTURE_EXTENSION);
        if (base != WALLPAPER_SHEET && !contains(keep, base))
            textures->removeTextureForKey(key);
    }
}

void BasicScreen::showAsScene() {
    engine::Director* director = engine::Director::getInstance();
    screen_ = true;
    // Views shown directly, without init, become current here.
    ScreenRegistry::makeCurrent(this);

    const engine::Size design = designSize();
    const engine::Size intended = intendedSize();
    engine::Scene* scene = engine::Scene::create();
    engine::Layer* background = engine::Layer::create();
    // Without the frame the scene is still shown, just with no wallpaper behind it.
    if (engine::Sprite* wallpaper = engine::Sprite::createWithSpriteFrameName(WALLPAPER_FRAME)) {
        wallpaper->setPosition(design.width / 2, design.height / 2);
        const engine::Size content = wallpaper->getContentSize();
        // Each axis is stretched on its own and never shrunk. A design width of 1280 against an
        // intended 1024 gives 1.25 across; a picture 640 high on a design height of 768 gives 1.2
        // upwards.
        if (scaleType == 1) {
            if (design.width / intended.width > 1)
                wallpaper->setScaleX(design.width / intended.width);
            if (content.height > 0 && content.height < design.height)
                wallpaper->setScaleY(design.height / content.height);
        } else if (scaleType == 0 && content.width > 0 && content.height > 0) {
            // One factor for both axes, the larger of the two, so the picture covers the screen
            // and may run over its edge. A picture of 1024 by 768 on 1280 by 768 gives 1.25 and 1,
            // so it is drawn at 1.25 and ends up 960 high.
            const float byWidth = design.width / content.width;
            const float byHeight = design.height / content.height;
            wallpaper->setScale(byHeight <= byWidth ? byWidth : byHeight);
        }
        wallpaper->setGlobalZOrder(WALLPAPER_Z_ORDER);
        background->addChild(wallpaper, WALLPAPER_Z_ORDER);
    } else {
        engine::log("BasicScreen: no frame %s for %s", WALLPAPER_FRAME, screenName_.c_str());
    }
    scene->addChild(background);
    // A node can have one parent only, so the view leaves its old one before joining the new
    // scene. Passing false moves it without the cleanup meant for a node being discarded.
    if (getParent())
        removeFromParentAndCleanup(false);
    scene->addChild(this, VIEW_Z_ORDER, VIEW_TAG);
    // Centres the intended area in the design area: widths of 1280 and 1024 put the view at x 128.
    setPosition((design.width - intended.width) / 2, (design.height - intended.height) / 2);
    setAnchorPoint(engine::Vec2(0.5f, 0.5f));

    // The director has to be started with the first scene; after that, scenes are replaced.
    if (director->getRunningScene())
        director->replaceScene(scene);
    else
        director->runWithScene(scene);
    listenToKeyboard();
    // Starts the per-frame update that empties the notification queue. onExit cancels it, and this
    // method is what schedules it again.
    scheduleUpdate();
    // Controllers also show views directly; those take input at once, unless a message dialog
    // built during display is already up over them.
    if (!getChildByTag(DIALOG_TAG))
        setEnabled(true);
}

void BasicScreen::addAsDialog(BasicScreen* parent) {
    if (!parent)
        return;
    listenToKeyboard();
    // The dialog becomes a child of the screen, so it moves and leaves the scene together with it.
    parent->addChild(this, DIALOG_Z_ORDER);
    parent->dialogs_.addLayer(getDialogLayerName(), this);
}

void BasicScreen::listenToKeyboard() {
    Observer::addListener(DisplayHelper::KEYBOARD_SHOWN, [this](engine::EventCustom*) { keyboardShown(); });
    Observer::addListener(DisplayHelper::KEYBOARD_HIDDEN, [this](engine::EventCustom*) { keyboardHidden(); });
}

void BasicScreen::update(float) {
    // Events pushed to the queue, such as the replay panel's REPLAY_FINISHED, are handed out from
    // here, once a frame while the screen is scheduled.
    NotificationQueue::postAll();
}

void BasicScreen::onEnter() {
    engine::Layer::onEnter();
    // Needed on each entry, because onExit removes the view's listeners.
    addOnKeyReleasedListener();
    if (enterCallback)
        enterCallback();
}

void BasicScreen::onExit() {
    engine::Director* director = engine::Director::getInstance();
    // Covers all timers of this view, not just update; a subclass that needs one after coming back
    // has to schedule it again.
    director->getScheduler()->unscheduleAllForTarget(this);
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // The false limits this to the view's own listeners; child nodes keep theirs.
    director->getEventDispatcher()->removeEventListenersForTarget(this, false);
    closeKeyboard();
    engine::Layer::onExit();
}

void BasicScreen::addEventListener(engine::EventListener* listener) {
    // Ties the listener to this node's place in the scene graph, which is also how onExit and
    // removeTouchEvent find it by target.
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener,
                                                                                                  this);
}

void BasicScreen::addOnKeyReleasedListener() {
    // Dialogs take no back key of their own; the screen beneath them handles it.
    if (!screen_)
        return;
    // One back key, one step back: a second listener would hand the same press to the next
    // controller as well.
    if (keyListener_ && keyListener_->isRegistered())
        return;
    engine::EventListenerKeyboard* listener = engine::EventListenerKeyboard::create();
    // The reference keeps the listener alive after the dispatcher has dropped it, so isRegistered
    // can still be asked and a new one made when needed.
    keyListener_ = engine::RefPtr<engine::EventListener>(listener);
    listener->onKeyReleased = [this](engine::EventKeyboard::KeyCode keyCode, engine::Event*) {
        onKeyReleased(keyCode);
    };
    addEventListener(listener);
}

void BasicScreen::onKeyReleased(engine::EventKeyboard::KeyCode keyCode) {
    if (static_cast<int>(keyCode) != BACK_KEY)
        return;
    ScreenState* current = ScreenState::getCurrentState();
    if (!current)
        return;
    ScreenState* next = current->back();
    // The current state is read again after back(), so nothing is changed when back() returned the
    // present state or had already switched to the new one itself.
    if (next && next != ScreenState::getCurrentState())
        ScreenState::changeState(next);
}

// --- message dialog and dialog views ---

void BasicScreen::showDialog(const std::string& text, const std::string& kind, float duration, float delay) {
    dialogs_.ask(Dialog{text, kind, duration, delay});
}

void BasicScreen::displayDialog(float) {
    dialogs_.display();
}

void BasicScreen::hideDialog(float) {
    dialogs_.hide();
}

void BasicScreen::hideAllDialogs(float) {
    dialogs_.hideAll();
}

void BasicScreen::setDimmed(bool on) {
    dialogs_.setDimmed(on);
}

BasicScreen* BasicScreen::getDialogLayer(const std::string& name) const {
    return dialogs_.getLayer(name);
}

void BasicScreen::showDialogLayer(const std::string& name) {
    dialogs_.showLayer(name);
}

void BasicScreen::removeDialogLayer(const std::string& name) {
    dialogs_.removeLayer(name);
    // Puts the back key listener back if it was removed in the meantime; does nothing when it is
    // still registered or the view is a dialog.
    addOnKeyReleasedListener();
}

// --- enabling ---

void BasicScreen::setEnabled(bool enabled) {
    // Passing the view itself reaches the registered controls below it, including those nested in
    // other nodes.
    setEnabledOnLayer(enabled, this);
    enabled_ = enabled;
}

void BasicScreen::setEnabledOnLayer(bool enabled, engine::Node* layer) {
    // Goes through the registered controls, so a button that was added without a name in objects_
    // keeps its state.
    for (const auto& [name, object] : objects_.getControls()) {
        if (!isAncestor(object, layer))
            continue;
        // The three types are tried in turn, and other objects such as labels and sprites are left
        // alone.
        if (auto* item = dynamic_cast<engine::MenuItem*>(object))
            item->setEnabled(enabled);
        else if (auto* field = dynamic_cast<CursorTextField*>(object))
            field->setEnabled(enabled);
        else if (auto* scroll = dynamic_cast<ScrollableLayer*>(object))
            scroll->setEnabled(enabled);
    }
}

void BasicScreen::removeTouchEvent() {
    // The true takes in the children as well. The view's own key listener goes too, until onEnter
    // or removeDialogLayer adds it again.
    engine::Director::getInstance()->getEventDispatcher()->removeEventListenersForTarget(this, true);
}

// --- keyboard and text fields ---

void BasicScreen::keyboardShown() {
    // The flag keeps a repeated event from shifting the scene twice. Dialogs listen to the same
    // event but stop here, because the current screen moves them along.
    if (keyboardShifted_ || ScreenRegistry::getCurrent() != this)
        return;
    const float height = static_cast<float>(DisplayHelper::getKeyboardHeight());
    // Shifts the direct children of the scene, here the wallpaper layer and the view, and
    // everything inside them follows.
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        for (engine::Node* child : scene->getChildren())
            child->setPositionY(child->getPositionY() - height);
    std::vector<BasicScreen*> views;
    for (engine::Node* child : getChildren())
        if (auto* view = dynamic_cast<BasicScreen*>(child))
            views.push_back(view);
    // A child view is not the current screen, so the check at the top stops it from shifting the
    // scene again.
    for (BasicScreen* view : views)
        view->keyboardShown();
    keyboardShifted_ = true;
}

void BasicScreen::keyboardHidden() {
    // Without a shift before it there is nothing to undo, so a lone hidden event does not push the
    // scene up.
    if (!keyboardShifted_ || ScreenRegistry::getCurrent() != this)
        return;
    // The height is asked for again, so the scene returns to its old place as long as it matches
    // the one used in keyboardShown.
    const float height = static_cast<float>(DisplayHelper::getKeyboardHeight());
    if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
        for (engine::Node* child : scene->getChildren())
            child->setPositionY(child->getPositionY() + height);
    std::vector<BasicScreen*> views;
    for (engine::Node* child : getChildren())
        if (auto* view = dynamic_cast<BasicScreen*>(child))
            views.push_back(view);
    for (BasicScreen* view : views)
        view->keyboardHidden();
    keyboardShifted_ = false;
}

void BasicScreen::closeKeyboard() {
    // Called from onExit too, so that no field keeps the keyboard open for a view that has left.
    for (const auto& [name, node] : objects_.getControls())
        if (auto* field = dynamic_cast<CursorTextField*>(node))
            field->closeKeyboard(nullptr);
}

bool BasicScreen::hasEmptyField(engine::Node* layer) const {
    // No layer, or the view itself, means all registered fields are checked.
    const bool everywhere = !layer || layer == this;
    for (const auto& [name, node] : objects_.getControls()) {
        // The name decides what is checked: a text field registered without the "txt" prefix may
        // stay empty.
        if (!startsWith(name, "txt"))
            continue;
        auto* field = dynamic_cast<CursorTextField*>(node);
        if (!field || (!everywhere && !isAncestor(field, layer)))
            continue;
        if (field->getText().empty())
            return true;
    }
    return false;
}

// --- alignment ---

engine::Vec2 BasicScreen::getAlignedPos(const engine::Vec2& position, int alignment) {
    const float v = DisplayHelper::getVerticalAlignOffset();
    const float h = DisplayHelper::getHorizontalAlignOffset();
    // 0 to 2 move up, 4 to 6 down, 3 and 7 only sideways; 1, 3 and 5 go left and 2, 6 and 7 right.
    // With offsets of 20 across and 10 upwards, alignment 5 takes (100, 50) to (80, 40).
    switch (alignment) {
        case 0: return {position.x, position.y + v};
        case 1: return {position.x - h, position.y + v};
        case 2: return {position.x + h, position.y + v};
        case 3: return {position.x - h, position.y};
        case 4: return {position.x, position.y - v};
        case 5: return {position.x - h, position.y - v};
        case 6: return {position.x + h, position.y - v};
        case 7: return {position.x + h, position.y};
        default: return position;
    }
}

void BasicScreen::align(engine::Node* node, int alignment) {
    if (!node || alignment < 0 || alignment > 7)
        return;
    // Starts from the present position, so a second call moves the node by the offset once more.
    node->setPosition(getAlignedPos(node->getPosition(), alignment));
}

void BasicScreen::align(const std::string& name, int alignment) {
    align(getObject(name), alignment);
}

void BasicScreen::stretchHorizontal(engine::Node* node) {
    const float ratio = designSize().width / intendedSize().width;
    // Sets the scale instead of multiplying it, so repeated calls do no harm; a design area
    // narrower than intended leaves the node as it is.
    if (node && ratio > 1)
        node->setScaleX(ratio);
}

void BasicScreen::resize(engine::Node* node) {
    if (!node)
        return;
    const engine::Size design = designSize();
    const engine::Size intended = intendedSize();
    const engine::Size content = node->getContentSize();
    // Adds the difference between the areas, so each further call adds it again. A node of 400 by
    // 300, with 1280 by 768 designed and 1024 by 768 intended, becomes 656 by 300.
    node->setContentSize(engine::Size(content.width + design.width - intended.width,
                                      content.height + design.height - intended.height));
}

// --- presses ---

namespace {
bool pressAccepted(engine::MenuItem* item, int64_t now) {
    // Before the first click there is nothing to wait for. Both sides are narrowed to float, so a
    // press exactly DEBOUNCE_SECONDS after the last one is accepted.
    if (lastClick && static_cast<float>(static_cast<double>(now - *lastClick) / 1000000.0) <
                         static_cast<float>(BasicScreen::DEBOUNCE_SECONDS))
        return false;
    // A button whose view has left the screen may still deliver a press; it is dropped here.
    return ScreenRegistry::isOnScreen(item);
}
}  // namespace

void BasicScreen::buttonExecute(engine::MenuItem* item) {
    // Read once, so the time that was tested is also the time that is stored.
    const int64_t now = clock()();
    if (!pressAccepted(item, now))
        return;
    // Stored for accepted presses only, so hammering a button does not prolong the wait. It is set
    // before execute(), which may change the state.
    lastClick = now;
    playButtonSound();
    execute(item);
}

void BasicScreen::checkboxExecute(engine::MenuItem* item) {
    // Obeys the wait after a button press but starts none itself, so several checkboxes can be
    // ticked in quick succession.
    if (!pressAccepted(item, clock()()))
        return;
    execute(item);
}

void BasicScreen::execute(engine::MenuItem* item) {
    // Logged before the state changes, so the entry names the screen on which the press was made.
    // An item without a name goes unlogged but still reaches the state.
    if (item && !item->getName().empty())
        AnalyticsHelper::log(2, ScreenState::getCurrentScreenName(), "button", item->getName());
    ScreenState* current = ScreenState::getCurrentState();
    if (!current)
        return;
    ScreenState::changeState(current->execute(item));
}

void BasicScreen::buttonStatusUpdate(engine::MenuItem* item) {
    // The item sits in a menu, and the menu's parent holds the labels and pictures drawn over the
    // button, so both levels have to exist.
    if (!item || !item->isVisible() || !item->getParent() || !item->getParent()->getParent())
        return;
    const engine::Rect bounds = item->getBoundingBox();
    std::vector<engine::Node*> covering, labels, images;
    for (engine::Node* child : item->getParent()->getParent()->getChildren()) {
        // Only nodes lying wholly within the button belong to it. The item's box is in menu
        // coordinates and the others are in those of the menu's parent, so the menu is expected at
        // the origin and unscaled.
        if (!child->isVisible() || child == item || !bounds.containsPoint(child->getPosition()) ||
            !rectContains(bounds, child->getBoundingBox()))
            continue;
        if (auto* other = dynamic_cast<engine::MenuItem*>(child)) {
            // A menu item on the same or a higher level hides what it covers, so those parts
            // belong to it and not to this button.
            if (other->getLocalZOrder() >= item->getLocalZOrder())
                covering.push_back(other);
        } else if (dynamic_cast<engine::Label*>(child)) {
            labels.push_back(child);
        } else if (dynamic_cast<engine::Sprite*>(child) || dynamic_cast<engine::ClippingNode*>(child)) {
            images.push_back(child);
        }
    }
    // Being disabled wins over being selected: 128 for disabled, 176 while pressed, 255 otherwise.
    const uint8_t shade = !item->isEnabled() ? 128 : item->isSelected() ? 176 : 255;
    auto covered = [&covering](const engine::Rect& box, bool pointOnly, const engine::Vec2& point) {
        for (engine::Node* cover : covering) {
            const engine::Rect coverBox = cover->getBoundingBox();
            // Labels are tested by their position alone, pictures by their whole box.
            if (pointOnly ? coverBox.containsPoint(point) : rectContains(coverBox, box))
                return true;
        }
        return false;
    };
    for (engine::Node* node : labels)
        if (!covered(engine::Rect(), true, node->getPosition()))
            static_cast<engine::Label*>(node)->setTextColor(engine::Color4B(shade, shade, shade, 255));
    for (engine::Node* node : images) {
        if (covered(node->getBoundingBox(), false, engine::Vec2()))
            continue;
        if (dynamic_cast<engine::ClippingNode*>(node)) {
            // The colour goes to the clipped children, since they are what is drawn.
            for (engine::Node* child : node->getChildren())
                child->setColor(engine::Color3B(shade, shade, shade));
        } else {
            node->setColor(engine::Color3B(shade, shade, shade));
        }
    }
}

void BasicScreen::resetForTests() {
    ScreenRegistry::resetForTests();
    scaleType = STANDARD_SCALE_TYPE;
    // A click left over from one test would otherwise hold back the first press of the next.
    lastClick.reset();
    clock() = steadyMicroseconds;
}

namespace {
const StaticReset processReset(ResetLayer::SCREENS, &BasicScreen::resetForTests);
}  // namespace

}  // namespace pool
