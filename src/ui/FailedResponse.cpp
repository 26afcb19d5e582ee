/*
 * Decides whether a failed response is shown, picks its text and puts it up as an error dialog.
 * The response overloads of show() pass through isShown() and getText() and end in the text
 * overload, which showAfterChange() also uses for the screen that follows a state change.
 */
#include "ui/FailedResponse.h"

#include "core/Localiser.h"
#include "core/StringHelper.h"
#include "net/WebResponse.h"
#include "ui/BasicScreen.h"
#include "ui/ScreenState.h"

namespace pool {

namespace {

constexpr long UNAUTHORISED = 401;

}  // namespace

bool FailedResponse::isShown(const WebResponse* response, Shown shown) {
    // A null response is not shown under any rule, which lets show() dereference the pointer after
    // this check.
    if (!response)
        return false;
    const long status = response->getStatusCode();
    switch (shown) {
        case Shown::EVERY:
            return true;
        case Shown::HANDLED_OR_401:
            return status == UNAUTHORISED || shouldHandle(static_cast<int>(status));
        case Shown::HANDLED:
        default:
            return shouldHandle(static_cast<int>(status));
    }
}

std::string FailedResponse::getText(const WebResponse& response) {
    return getText(response, Options());
}

std::string FailedResponse::getText(const WebResponse& response, const Options& options) {
    std::string text = response.getErrorMessage();
    // Without unreadableText the answer's text is returned as it is, even when empty, and show()
    // then shows nothing.
    if (options.unreadableText &&
        (response.getStatusCode() == WebResponse::STATUS_JSON_PARSE_FAILED || text.empty()))
        text = Localiser::getText(options.unreadableText);
    return text;
}

bool FailedResponse::show(BasicScreen* view, const WebResponse* response) {
    return show(view, response, Options());
}

bool FailedResponse::show(BasicScreen* view, const WebResponse* response, const Options& options) {
    if (!view || !isShown(response, options.shown))
        return false;
    return show(view, getText(*response, options), options.seconds);
}

bool FailedResponse::show(BasicScreen* view, const std::string& text, float seconds) {
    // An empty dialog tells the player nothing.
    if (!view || text.empty())
        return false;
    view->showDialog(text, BasicScreen::ERROR_DIALOG, seconds, 0);
    return true;
}

void FailedResponse::showAfterChange(ScreenState* from, ScreenState* to, const std::string& text, float seconds) {
    // Registered before the change starts. The callback holds its own copy of the text, and looks
    // up the current screen only when it runs.
    from->observeStateChange(to, [text, seconds] { show(BasicScreen::getCurrentScreen(), text, seconds); });
    ScreenState::changeState(to);
}

}  // namespace pool
