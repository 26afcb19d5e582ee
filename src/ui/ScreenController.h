#pragma once

#include <memory>
#include <string>
#include <utility>

#include "engine/base/Ref.h"
#include "engine/event/NotificationCenter.h"
#include "ui/BasicScreen.h"
#include "ui/ScreenState.h"

namespace pool {

// One showing of a controller's screen, from one show() to the next or to leaving the screen.
// A request sent during a visit splits its completion in two: what the model books from the
// answer runs whenever the answer comes; what the screen shows of it runs only while the visit
// that sent it lasts, so a late answer to an earlier showing touches nothing on the screen shown
// since. A notification the screen waits for is observed for the visit, and the observation ends
// with it. GUI thread.
class ScreenVisit {
  public:
    ScreenVisit() = default;
    ScreenVisit(const ScreenVisit&) = delete;
    ScreenVisit& operator=(const ScreenVisit&) = delete;
    ~ScreenVisit() { end(); }

    // Ends the running visit and starts a new one.
    void begin() {
        end();
        state_ = std::make_shared<State>();
    }
    // Ends the visit: its completions show nothing more and its observations stop.
    void end() {
        state_->live = false;
        engine::NotificationCenter::getInstance()->removeAllObservers(&state_->token);
    }
    bool lasts() const { return state_->live; }

    // A completion for a request sent now: `book` always runs, then `show` while this visit
    // lasts. Both take the completion's arguments.
    template <class Book, class Show>
    auto complete(Book book, Show show) const {
        return [state = state_, book = std::move(book), show = std::move(show)](auto&&... args) {
            book(args...);
            if (state->live)
                show(args...);
        };
    }
    // A completion with nothing for the model to book.
    template <class Show>
    auto complete(Show show) const {
        return complete([](auto&&...) {}, std::move(show));
    }

    // Runs `callback` on every `name` posted (from `sender` only, when given) until the visit
    // ends or forget(name). Observing a name again keeps the first callback.
    void observe(const std::string& name, engine::NotificationCenter::Callback callback,
                 engine::Ref* sender = nullptr) {
        if (state_->live)
            engine::NotificationCenter::getInstance()->addObserver(&state_->token, std::move(callback),
                                                                   name, sender);
    }
    // Waits for the next `name` posted (from `sender` only, when given) while the visit lasts:
    // the wait ends as it arrives, before `callback` runs, and a wait for the same name set
    // before is replaced. For the answer to a request reported by notification.
    void await(const std::string& name, engine::NotificationCenter::Callback callback,
               engine::Ref* sender = nullptr) {
        forget(name);
        // The token outlives the observation: end() and forget() remove it first.
        engine::Ref* token = &state_->token;
        observe(
            name,
            [token, name, callback = std::move(callback)](engine::Ref* object) {
                engine::NotificationCenter::getInstance()->removeObserver(token, name);
                callback(object);
            },
            sender);
    }
    void forget(const std::string& name) {
        engine::NotificationCenter::getInstance()->removeObserver(&state_->token, name);
    }
    bool observes(const std::string& name) const {
        return engine::NotificationCenter::getInstance()->hasObserver(&state_->token, name);
    }

  private:
    // The observer's identity in the notification centre; owned by the visit's state, never
    // retained elsewhere.
    struct Token : engine::Ref {};
    struct State {
        bool live = true;
        Token token;
    };
    // Until the first begin(), the controller's first visit.
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

// A controller that holds one visit: it begins where the controller's show() says and ends when
// the screen is left. Base of the controller skeletons below and of controllers with a show() of
// their own. GUI thread.
class VisitedState : public ScreenState {
  protected:
    // Leaving the screen ends the visit.
    void left() override { visit_.end(); }

    // The visit the last show() started.
    const ScreenVisit& visit() const { return visit_; }
    ScreenVisit& visit() { return visit_; }

  private:
    ScreenVisit visit_;
};

// Base of the controllers whose screen is one view type, View (with its SCREEN_NAME, create()
// and loadedCallback). show() is the usual skeleton: a new visit; the view already current is
// shown again (enabled first where the controller asks for it), any other screen is disabled and a new View
// built; either way the state-changed notification is posted once the view is there (for a new view when it
// has loaded), then the controller's own step runs. GUI thread.
template <class View>
class ScreenController : public VisitedState {
  public:
    ScreenState* show() override {
        if (getCurrentScreenName() == viewName()) {
            visit().begin();
            if (reshow_ == Reshow::ENABLED)
                if (BasicScreen* current = BasicScreen::getCurrentScreen())
                    current->setEnabled(true);
            viewShownAgain();
            postStateChangedNotification();
            return this;
        }
        showNewView();
        return this;
    }

    // The controller's view when it is the current screen, else null.
    static View* getView() { return dynamic_cast<View*>(BasicScreen::getCurrentScreen()); }

  protected:
    // What show() does to the view it finds current.
    enum class Reshow { AS_IT_STANDS, ENABLED };

    explicit ScreenController(Reshow reshow = Reshow::AS_IT_STANDS) : reshow_(reshow) {}

    // The name of the controller's view, and a new one. The base's are View's SCREEN_NAME and
    // create(); a controller whose view class is a base of several gives its own.
    virtual std::string viewName() const {
        if constexpr (requires { View::SCREEN_NAME; })
            return View::SCREEN_NAME;
        else
            return {};
    }
    virtual View* makeView() const {
        if constexpr (requires { View::create(); })
            return View::create();
        else
            return nullptr;
    }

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

    // The new-view half of show(), also for a controller that wants a fresh view over its own:
    // a new visit, the current screen disabled and a new View built in its place.
    void showNewView() {
        visit().begin();
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->setEnabled(false);
        View* view = makeView();
        engine::RefPtr<ScreenController> self(this);
        view->loadedCallback = [self] {
            self->postStateChangedNotification();
            self->viewLoaded();
        };
        initView(view);
    }

  private:
    const Reshow reshow_;
};

// Base of the controllers of a dialog shown over another screen, Dialog (with its DIALOG_LAYER,
// or DIALOG_LAYER_NAME, and a create() whose result open()s, or init()s, it as that layer).
// show() is the usual skeleton: a new visit, the screen beneath shown first where the controller
// asks for one, then the dialog shown again if the screen holds it, else a new one opened.
// back() closes the dialog while it takes input and goes where closedTo() says; without the
// dialog up, or behind a dialog of its own, it does nothing. GUI thread.
template <class Dialog>
class DialogController : public VisitedState {
  public:
    ScreenState* show() override {
        visit().begin();
        showBeneath();
        openDialog();
        return this;
    }

    ScreenState* back() override {
        BasicScreen* dialog = getDialog();
        if (!dialog || !dialog->isEnabled())
            return this;
        closeDialog();
        return closedTo();
    }

    // The dialog when the current screen holds it, else null.
    static Dialog* getDialog() {
        BasicScreen* current = BasicScreen::getCurrentScreen();
        return current ? dynamic_cast<Dialog*>(current->getDialogLayer(layer())) : nullptr;
    }

  protected:
    // Shows the screen the dialog goes over, when the current one is not it. Base: none, the
    // dialog goes over the current screen.
    virtual void showBeneath() {}
    // Where back() goes once the dialog is closed.
    virtual ScreenState* closedTo() = 0;

    // Sets a new dialog up and opens it; the base only opens it. A dialog whose init() takes
    // arguments is set up by the controller's own initDialog().
    virtual void initDialog(Dialog* dialog) {
        if constexpr (requires { dialog->open(); })
            dialog->open();
        else if constexpr (requires { dialog->init(); })
            dialog->init();
    }

    // Makes a new dialog; null when there is none to show now. Base: Dialog::create(), for a
    // dialog made without arguments.
    virtual Dialog* createDialog() {
        if constexpr (requires { Dialog::create(); })
            return Dialog::create();
        else
            return nullptr;
    }

    // Shows the dialog the current screen holds, or opens a new one over it.
    void openDialog() {
        BasicScreen* current = BasicScreen::getCurrentScreen();
        if (current && current->getDialogLayer(layer()))
            current->showDialogLayer(layer());
        else if (Dialog* dialog = createDialog())
            initDialog(dialog);
    }
    static void closeDialog() {
        if (BasicScreen* current = BasicScreen::getCurrentScreen())
            current->removeDialogLayer(layer());
    }

  private:
    static constexpr const char* layer() {
        if constexpr (requires { Dialog::DIALOG_LAYER; })
            return Dialog::DIALOG_LAYER;
        else
            return Dialog::DIALOG_LAYER_NAME;
    }
};

}  // namespace pool
