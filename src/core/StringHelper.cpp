/*
 * Splits and matches text byte by byte and maps server statuses to fixed messages. No function
 * keeps state between calls. The two status functions belong together: the seven statuses
 * shouldHandle refuses are those for which getErrorMessage has a text.
 */
#include "core/StringHelper.h"

#include <sstream>

namespace pool {

namespace {
const char* const AUTHENTICATION_ERROR = "Authentication error";
const char* const SERVER_UNAVAILABLE = "Server unavailable. Please try again later.";
const char* const NO_TIMELY_RESPONSE = "Couldn't get a timely response from the server";
}  // namespace

std::vector<std::string> splitString(const std::string& text, char separator) {
    std::vector<std::string> pieces;
    std::istringstream stream(text);
    std::string piece;
    // "a,,b," split at ',' gives "a", "" and "b".
    while (std::getline(stream, piece, separator)) {
        pieces.push_back(piece);
    }
    return pieces;
}

bool startsWith(const std::string& text, const std::string& prefix) {
    return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

bool endsWith(const std::string& text, const std::string& suffix) {
    // The size test must come first: for "ab" and suffix "abc" the unsigned 2 - 3 would wrap, and
    // compare would throw out_of_range.
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool shouldHandle(int status) {
    // Keep this list in step with getErrorMessage: 503 gives false and a text, 404 gives true and
    // "".
    switch (status) {
        case -255:
        case -1:
        case 401:
        case 500:
        case 502:
        case 503:
        case 504:
            return false;
        default:
            return true;
    }
}

std::string getErrorMessage(int status) {
    switch (status) {
        case 401:
            return AUTHENTICATION_ERROR;
        case 500:
        case 502:
        case 503:
        case 504:
        case -1:
            return SERVER_UNAVAILABLE;
        case -255:
            return NO_TIMELY_RESPONSE;
        default:
            return "";
    }
}

}  // namespace pool
