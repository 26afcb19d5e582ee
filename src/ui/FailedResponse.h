#pragma once

#include <string>

namespace pool {

class BasicScreen;
class ScreenState;
class WebResponse;

// How a screen tells the player that a server request failed: which failures it shows itself
// (the server client's central handling speaks for the others), the text the player reads, and
// the error dialog with its duration. Every screen that shows a failed answer goes through here.
// GUI thread.
struct FailedResponse {
    static constexpr float SECONDS = 3.0f;

    // Which failures a screen shows itself.
    enum class Shown {
        HANDLED,         // those shouldHandle lets through
        HANDLED_OR_401,  // also a refused sign-in, which the sign-in screens tell themselves
        EVERY,           // every failure, those the central handling also reacts to included
    };

    struct Options {
        Shown shown = Shown::HANDLED;
        float seconds = SECONDS;
        // The text name shown in place of an answer that could not be read (or of one without a
        // text of its own): its raw text is no message for a player. Null shows the answer's text.
        const char* unreadableText = nullptr;
    };

    // True when the rule lets the screen itself react to the response's failure.
    static bool isShown(const WebResponse* response, Shown shown = Shown::HANDLED);
    // The text the player reads for the failure: WebResponse::getErrorMessage(), which gives the
    // fixed texts of the centrally handled statuses and the server's error text otherwise.
    static std::string getText(const WebResponse& response);
    static std::string getText(const WebResponse& response, const Options& options);
    // Shows the failure on the view as an error dialog when the rule lets it through and there
    // is a text to show; true when shown.
    static bool show(BasicScreen* view, const WebResponse* response);
    static bool show(BasicScreen* view, const WebResponse* response, const Options& options);
    // A failure's text kept from its answer (MatchController::popError): shown unless empty.
    static bool show(BasicScreen* view, const std::string& text, float seconds = SECONDS);
    // A failure that closes the screen it happened on: changes from `from` to `to` and shows the
    // text on the screen `to` shows, once it is shown.
    static void showAfterChange(ScreenState* from, ScreenState* to, const std::string& text,
                                float seconds = SECONDS);
};

}  // namespace pool
