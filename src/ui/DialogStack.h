#pragma once

#include <map>
#include <string>

namespace pool {

class BasicScreen;

// The dialogs of one view: the message dialog last asked for (kept for the controllers' checks),
// the dimmer behind a dialog, and the dialog views shown over the view, registered by name.
// Owned by its view; GUI thread.
class DialogStack {
  public:
    struct Dialog {
        std::string text;
        std::string kind;
        float duration = 0;
        float delay = 0;
    };

    // The scheduled showing and hiding of the message dialog, keyed on the view.
    static constexpr const char* DISPLAY_DIALOG_KEY = "display_dialog";
    static constexpr const char* HIDE_DIALOG_KEY = "hide_dialog";

    explicit DialogStack(BasicScreen& view) : view_(view) {}
    DialogStack(const DialogStack&) = delete;
    DialogStack& operator=(const DialogStack&) = delete;

    // Records a new message dialog and takes down the one it replaces, with its pending timers.
    void ask(const Dialog& dialog);
    // Null while no dialog was asked for.
    const Dialog* getLast() const { return count_ > 0 ? &last_ : nullptr; }
    int getCount() const { return count_; }
    // The built message dialog comes up over the dimmer; the view stops taking input.
    void display();
    // Takes the message dialog down, if the view is on screen, and gives the view its input back.
    void hide();
    // The message dialogs of the view and of every view under it.
    void hideAll();
    void setDimmed(bool on);

    void addLayer(const std::string& name, BasicScreen* dialog);
    BasicScreen* getLayer(const std::string& name) const;
    void showLayer(const std::string& name);
    void removeLayer(const std::string& name);

  private:
    BasicScreen& view_;
    Dialog last_;
    int count_ = 0;
    std::map<std::string, BasicScreen*> layers_;
};

}  // namespace pool
