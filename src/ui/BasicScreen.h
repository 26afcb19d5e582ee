#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "core/Observer.h"
#include "core/ViewHost.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/base/Value.h"
#include "engine/event/Event.h"
#include "engine/scene/Layer.h"
#include "ui/DialogStack.h"
#include "ui/InitParams.h"
#include "ui/ScreenObjects.h"

namespace engine {
class Label;
class Menu;
class MenuItem;
class Scale9Sprite;
class Sprite;
}  // namespace engine

namespace pool {

class ImageLabel;

// Edge or corner of the design area that an object is moved towards on screens of another shape.
enum class Alignment : int {
    TOP = 0,
    TOP_LEFT = 1,
    TOP_RIGHT = 2,
    LEFT = 3,
    BOTTOM = 4,
    BOTTOM_LEFT = 5,
    BOTTOM_RIGHT = 6,
    RIGHT = 7,
};

// Base of every view: full screens, dialog views shown over a screen and panels a view embeds.
// It loads the view's sprite sheets (and their language variants), shows the view as the running
// scene or as a dialog of the current screen, drains the notification queue every frame, hands
// the back key to the current controller, builds named objects from layout files (kept in its
// ScreenObjects), shows its dialogs (its DialogStack) and becomes the view on screen (the
// ScreenRegistry); it owns enabling, the keyboard shift and edge alignment. GUI thread.
class BasicScreen : public engine::Layer, public ViewHost, private Observer {
  public:
    // The dialog kinds (WAIT_DIALOG, SUCCESS_DIALOG, ERROR_DIALOG) are ViewHost's.
    // The scheduled hiding of every dialog (hideAllDialogs), which a controller may cancel.
    static constexpr const char* HIDE_ALL_DIALOGS_KEY = "hide_all_dialogs";

    static constexpr int DIALOG_TAG = 2063;
    static constexpr int DIALOG_Z_ORDER = 600;
    static constexpr int DIMMER_TAG = 289369;
    static constexpr int DIMMER_Z_ORDER = 599;
    static constexpr int MENU_TAG = 271828;
    static constexpr int MENU_Z_ORDER = 400;
    static constexpr int VIEW_TAG = 314159;
    static constexpr int VIEW_Z_ORDER = 50000;
    static constexpr int WALLPAPER_Z_ORDER = -500;
    // Presses closer together than this are ignored.
    static constexpr double DEBOUNCE_SECONDS = 0.1;

    // The last dialog asked of a view, kept for the controllers' checks.
    using Dialog = DialogStack::Dialog;

    // Microseconds of a monotonic clock; tests set their own.
    using Clock = std::function<int64_t()>;
    static void setClock(Clock clock);

    // Autoreleased, like every engine object.
    static BasicScreen* create(const std::string& screenName);

    // The current screen view, null before the first.
    static BasicScreen* getCurrentScreen();
    static void setScaleType(int type);
    static int getScaleType();
    // The frame interval set whenever a screen view becomes current is 1 / rate.
    static void setDefaultFrameRate(int rate);
    static float getDefaultAnimationInterval();

    // Run once after asynchronous loading has shown the view; set before init.
    std::function<void()> loadedCallback;
    // Run at the end of every enter of the view.
    std::function<void()> enterCallback;

    // --- life cycle ---
    // Used for texts, fonts and analytics; empty for a view without a name.
    virtual std::string getScreenName() const;
    virtual std::string getTexturesPath(const std::string& name) const;
    // Loads the sheets (the name's own sheet last, then "bg_wallpaper"); a screen view becomes
    // current at once and drops the sheets of the previous screen first. Synchronous loading
    // displays the view before returning; asynchronous loading shows it once the last sheet is in.
    virtual bool init(const std::string& name, const std::vector<std::string>& sheets, bool screen,
                      bool asynchronous);
    // Builds the content; runs once, after the sheets are in.
    virtual void display() {}
    virtual void cleanupImageCaches(const std::vector<std::string>& keep);
    virtual void autoStretching() {}
    void loadTextures(const std::string& path, bool screen, bool asynchronous);
    int getPendingSheets() const { return pendingSheets_; }

    // Makes this the current screen and the running scene's view (replacing the running scene at
    // the next frame) over the wallpaper, and schedules the per-frame drain.
    void showAsScene();
    // Adds this view to the parent as a dialog view registered under getDialogLayerName().
    void addAsDialog(BasicScreen* parent);

    // Every frame while this is the scene's view: drains the notification queue.
    void update(float delta) override;
    void onEnter() override;
    void onExit() override;

    // Back key of a screen view: the current controller's back(), changed to when that is
    // neither null nor the current controller. Other keys are ignored.
    void onKeyReleased(engine::EventKeyboard::KeyCode keyCode);

    // --- message dialog and dialog views ---
    void showDialog(const std::string& text, const std::string& kind, float duration, float delay) override;
    // Null while no dialog was asked for.
    const Dialog* getLastDialog() const { return dialogs_.getLast(); }
    int getDialogCount() const { return dialogs_.getCount(); }
    void displayDialog(float delta);
    void hideDialog(float delta) override;
    void hideAllDialogs(float delta);
    void setDimmed(bool on);
    virtual std::string getDialogLayerName() const { return ""; }
    BasicScreen* getDialogLayer(const std::string& name) const;
    void showDialogLayer(const std::string& name);
    void removeDialogLayer(const std::string& name);

    // --- enabling ---
    void setEnabled(bool enabled) override;
    bool isEnabled() const override { return enabled_; }
    engine::Node* asNode() override { return this; }
    virtual void setEnabledOnLayer(bool enabled, engine::Node* layer);
    virtual void removeTouchEvent();

    // --- keyboard and text fields ---
    virtual void keyboardShown();
    virtual void keyboardHidden();
    bool isKeyboardShifted() const { return keyboardShifted_; }
    void closeKeyboard();
    bool hasEmptyField(engine::Node* layer) const;

    // --- alignment; alignments outside 0..7 change nothing ---
    static engine::Vec2 getAlignedPos(const engine::Vec2& position, int alignment);
    static void align(engine::Node* node, int alignment);
    static void align(engine::Node* node, Alignment alignment) { align(node, static_cast<int>(alignment)); }
    void align(const std::string& name, int alignment);
    static void stretchHorizontal(engine::Node* node);
    static void resize(engine::Node* node);

    // --- layouts and named objects ---
    virtual void addObjects(const std::string& screenName, const std::string& layoutName,
                            const InitParams& params, engine::Node* layer);
    void addObjects(const std::string& name, const InitParams& params, engine::Node* layer = nullptr);
    engine::Node* addObject(const std::string& screenName, const std::string& name, const engine::Vec2& position,
                            const std::map<std::string, std::vector<std::string>>& formatArguments,
                            engine::Node* layer);
    engine::Node* addObject(const std::string& name, const engine::Vec2& position,
                            const std::map<std::string, std::vector<std::string>>& formatArguments,
                            engine::Node* layer);
    // Read once per view and cached; a missing file caches an empty dictionary.
    const engine::ValueMap& getLayoutPlist(const std::string& layoutName);
    // The point under the key; (0, 0) with a log line when the key is missing.
    static engine::Vec2 getPositionFromDict(const engine::ValueMap& dictionary, const std::string& key);
    static engine::Vec2 getScrollablePos(const engine::Node* layer, const engine::Vec2& position);
    void setObject(const std::string& name, engine::Node* node);
    engine::Node* getObject(const std::string& name) const;
    void removeObject(const std::string& name, engine::Node* layer = nullptr);
    void removeObject(engine::Node* node, engine::Node* layer);
    void removeObjects(const std::string& prefix, engine::Node* layer = nullptr);
    std::vector<std::string> getObjectNames() const;

    // --- object kinds (null where the frame is missing) ---
    ImageLabel* addText(const std::string& screenName, const std::string& name, const std::string& imageName,
                        const engine::Vec2& position, const std::string& text, engine::Node* layer);
    virtual ImageLabel* addText(const std::string& name, const std::string& imageName,
                                const engine::Vec2& position, const std::string& text, engine::Node* layer);
    engine::Label* addLocalisedLabel(const std::string& screenName, const std::string& name,
                                     const engine::Vec2& position, const std::vector<std::string>& arguments,
                                     engine::Node* layer);
    virtual engine::Label* addLocalisedLabel(const std::string& name, const engine::Vec2& position,
                                             const std::vector<std::string>& arguments, engine::Node* layer);
    engine::Label* addLocalisedLabel(const std::string& name, const engine::Vec2& position,
                                     engine::Node* layer = nullptr);
    engine::Label* addLocalisedLabel(const std::string& name, const engine::Vec2& position,
                                     const std::string& argument, engine::Node* layer);
    engine::Label* addLabel(const std::string& text, const engine::Vec2& position, const std::string& screenName,
                            const std::string& textName, engine::Node* parent);
    engine::Label* addLabel(int number, const engine::Vec2& position, const std::string& screenName,
                            const std::string& textName, engine::Node* parent);
    engine::Label* addLabel(float number, const engine::Vec2& position, const std::string& screenName,
                            const std::string& textName, engine::Node* parent);
    virtual engine::Sprite* addImage(const std::string& imageName, const engine::Vec2& position,
                                     engine::Node* layer);
    virtual engine::Sprite* addImage(const std::vector<unsigned char>& bytes, const std::string& key,
                                     const engine::Vec2& position, engine::Node* layer);
    // Decodes the bytes into the texture cache under the key; null when they are no picture.
    static engine::Sprite* createSprite(const std::vector<unsigned char>& bytes, const std::string& key);
    virtual engine::Scale9Sprite* add9patch(const std::string& imageName, const engine::Vec2& position,
                                            engine::Node* layer);
    virtual engine::Node* addTextField(const std::string& screenName, const std::string& name,
                                       const std::string& imageName, const engine::Vec2& position,
                                       engine::Node* layer);
    virtual engine::MenuItem* addButton(const std::string& imageName, const engine::Vec2& position,
                                        engine::Node* layer);
    virtual engine::MenuItem* addButton(const std::vector<unsigned char>& bytes, const std::string& key,
                                        const engine::Vec2& position, engine::Node* layer);
    virtual engine::MenuItem* addCheckbox(const std::string& imageName, const engine::Vec2& position,
                                          engine::Node* layer);
    engine::Node* addRectLayer(float width, float height, uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha,
                               const engine::Vec2& position, engine::Node* layer);
    engine::Menu* getMenu(engine::Node* layer);
    void setLocalZOrderOffset(const std::string& imageName, int offset);
    int getLocalZOrderOffset(const std::string& imageName) const;

    // --- presses ---
    void buttonExecute(engine::MenuItem* item);
    void checkboxExecute(engine::MenuItem* item);
    void execute(engine::MenuItem* item);
    void buttonStatusUpdate(engine::MenuItem* item);

    static void resetForTests();

  protected:
    explicit BasicScreen(std::string screenName = "");
    ~BasicScreen() override;

    // The view's listeners fire only while it is in the running scene and go when it exits.
    void addEventListener(engine::EventListener* listener) override;
    void addOnKeyReleasedListener();
    // The Observer half, for subclasses.
    void addListener(const std::string& name, const Observer::Callback& callback) {
        Observer::addListener(name, callback);
    }
    void removeListener(const std::string& name) { Observer::removeListener(name); }

    bool isScreen() const { return screen_; }

  private:
    // The button of an image or of picture bytes, placed on the layer's menu.
    engine::MenuItem* placeButton(engine::Sprite* normal, engine::Sprite* pressed, engine::Sprite* disabled,
                                  const engine::Vec2& position, engine::Node* layer);
    void sheetLoaded();
    void buildContent();
    void listenToKeyboard();
    engine::Node* targetLayer(engine::Node* layer) { return layer ? layer : this; }
    void applyProperty(engine::Node* node, const std::string& property, const engine::Value& value);
    void finishLabel(engine::Label* label, const std::string& screenName, const std::string& textName,
                     const engine::Vec2& position, engine::Node* parent, bool shadow);

    std::string screenName_;
    engine::RefPtr<engine::EventListener> keyListener_;
    ScreenObjects objects_;
    DialogStack dialogs_{*this};
    bool keyboardShifted_ = false;
    bool enabled_ = false;
    bool screen_ = false;
    int pendingSheets_ = 0;
    bool displayed_ = false;
};

}  // namespace pool
