#pragma once

#include <functional>
#include <string>
#include <utility>

#include "ui/QuillmoorScreen.h"

namespace pool {

// Base of the full-screen messages that stand in for the game while it cannot go on (no
// connection, server down or unreachable, update required): the layout of the view's own name,
// with the one button "btn_framed_blue". Loaded asynchronously and shown once its sheets are in.
// Made by its controller; lives while it is the current screen. GUI thread.
class ConnectionScreen : public QuillmoorScreen {
  public:
    static constexpr const char* BUTTON = "btn_framed_blue";

    using QuillmoorScreen::init;
    bool init();
    void display() override;
    // Takes input from the current view, then loads this one in its place; displayed runs once
    // it is shown (when set).
    void replaceCurrentView(std::function<void()> displayed);

  protected:
    explicit ConnectionScreen(std::string screenName) : QuillmoorScreen(std::move(screenName)) {}

    // Autoreleased, as every engine object.
    template <class View>
    static View* make() {
        auto* view = new View();
        view->autorelease();
        return view;
    }
};

}  // namespace pool
