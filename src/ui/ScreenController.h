#pragma once

#include <memory>
#include <utility>

#include "engine/base/Ref.h"
#include "ui/BasicScreen.h"
#include "ui/ScreenState.h"

namespace pool {

// One showing of a controller's screen, from one show() to the next. A request sent during a
// visit splits its completion in two: what the model books from the answer runs whenever the
// answer comes; what the screen shows of it runs only while the visit that sent it lasts, so a
// late answer to an earlier showing touches nothing on the screen shown since. GUI thread.
class ScreenVisit {
  public:
    // Ends the running visit and starts a new one.
    void begin() {
        end();
        live_ = std::make_shared<bool>(true);
    }
    void end() { *live_ = false; }

    // A completion for a request sent now: `book` always runs, then `show` while this visit
    // lasts. Both take the completion's arguments.
    template <class Book, class Show>
    auto complete(Book book, Show show) const {
        return [live = live_, book = std::move(book), show = std::move(show)](auto&&... args) {
            book(args...);
            if (*live)
                show(args...);
        };
    }
    // A completion with nothing for the model to book.
    template <class Show>
    auto complete(Show show) const {
        return complete([](auto&&...) {}, std::move(show));
    }

  private:
    // Until the first begin(), the controller's first visit.
    std::shared_ptr<bool> live_ = std::make_shared<bool>(true);
};

// Base of the controllers whose screen is one view type, View (with its SCREEN_NAME, create()
// and loadedCallback). show() is the usual skeleton: a new visit; the view already current is
// shown again (enabled first where the controller asks for it), any other screen is disabled and a new View
// built; either way the state-changed notification is posted once the view is there (for a new view when it
// has loaded), then the controller's own step runs. GUI thread.
template <class View>
class ScreenController : public ScreenState {
  public:
    ScreenState* show() override {
        visit_.begin();
        if (getCurrentScreenName() == View::SCREEN_NAME) {
            if (reshow_ == Reshow::ENABLED)
                if (BasicScreen* current = BasicScreen::getCurrentScreen())
                    current->setEnabled(true);
            viewShownAgain();
            postStateChangedNotification();
            return this;
        }
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        View* view = View::create();
        engine::RefPtr<ScreenController> self(this);
        view->loadedCallback = [self] {
            self->postStateChangedNotification();
            self->viewLoaded();
        };
        initView(view);
        return this;
    }

    // The controller's view when it is the current screen, else null.
    static View* getView() { return dynamic_cast<View*>(BasicScreen::getCurrentScreen()); }

  protected:
    // What show() does to the view it finds current.
    enum class Reshow { AS_IT_STANDS, ENABLED };

    explicit ScreenController(Reshow reshow = Reshow::AS_IT_STANDS) : reshow_(reshow) {}

    // Sets a new view up; the base only calls its init(). A view whose init() takes arguments
    // is set up by the controller's own initView() or show().
    virtual void initView(View* view) {
        if constexpr (requires { view->init(); })
            view->init();
    }
    // A new view has loaded and the notification is out.
    virtual void viewLoaded() {}
    // The view was current already; runs before the notification.
    virtual void viewShownAgain() {}

    // The visit the last show() started.
    const ScreenVisit& visit() const { return visit_; }
    ScreenVisit& visit() { return visit_; }

  private:
    const Reshow reshow_;
    ScreenVisit visit_;
};

}  // namespace pool
