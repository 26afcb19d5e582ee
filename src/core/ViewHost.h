#pragma once

#include <string>

namespace engine {
class Node;
}  // namespace engine

namespace pool {

// What a service below the screens may ask of the view on screen: a message dialog, and whether
// the view takes input. The screen toolkit's views implement it and register the one shown, so
// that the server client and the bridges reach the player without including the toolkit.
// GUI thread.
class ViewHost {
  public:
    // Dialog kinds; each is also the name of the dialog's layout.
    static constexpr const char* WAIT_DIALOG = "loading";
    static constexpr const char* SUCCESS_DIALOG = "success";
    static constexpr const char* ERROR_DIALOG = "generic_error";

    // The view on screen, or null before the first one is shown; the toolkit's registry of the
    // view on screen sets it.
    static ViewHost* getCurrent();
    static void setCurrent(ViewHost* view);

    virtual void showDialog(const std::string& text, const std::string& kind, float duration, float delay) = 0;
    virtual void hideDialog(float delta) = 0;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool isEnabled() const = 0;
    // The view as a scene node, to keep it alive across a wait.
    virtual engine::Node* asNode() = 0;

  protected:
    ViewHost() = default;
    ViewHost(const ViewHost&) = default;
    ViewHost& operator=(const ViewHost&) = default;
    ~ViewHost() = default;

};

}  // namespace pool
