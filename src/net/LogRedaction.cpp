#include "net/LogRedaction.h"

#include <array>
#include <cctype>
#include <string_view>

namespace pool {

namespace {

const char* const REDACTED = "[redacted]";

// Every member of the game's calls whose value opens an account, or names the player (the
// e-mail address, and the login, which is one as often as a user name).
constexpr std::array<std::string_view, 9> SECRET_NAMES = {
    "auth_token",      "password",     "password_confirmation", "device_reg_id", "reg_id",
    "fb_access_token", "access_token", "email",                 "login",
};

bool isSecret(std::string_view name) {
    for (std::string_view secret : SECRET_NAMES)
        if (name == secret)
            return true;
    return false;
}

bool isNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

size_t skipSpaces(const std::string& text, size_t at) {
    while (at < text.size() && std::isspace(static_cast<unsigned char>(text[at]))) ++at;
    return at;
}

// The end of the JSON string whose opening quote is at `open` (the index of its closing quote, or
// the end of the text for an unterminated one).
size_t endOfJsonString(const std::string& text, size_t open) {
    size_t at = open + 1;
    while (at < text.size() && text[at] != '"') at += text[at] == '\\' ? 2 : 1;
    return at < text.size() ? at : text.size();
}

// A JSON member "name" : value whose name is a secret: the value (a string's contents, or any
// other scalar) is replaced. Returns where to go on scanning.
size_t redactJsonMember(std::string& text, size_t open) {
    size_t close = endOfJsonString(text, open);
    if (close >= text.size())
        return text.size();
    std::string_view name(text.data() + open + 1, close - open - 1);
    size_t colon = skipSpaces(text, close + 1);
    if (!isSecret(name) || colon >= text.size() || text[colon] != ':')
        return close + 1;
    size_t value = skipSpaces(text, colon + 1);
    if (value >= text.size())
        return text.size();
    if (text[value] == '"') {
        size_t end = endOfJsonString(text, value);
        text.replace(value + 1, end - value - 1, REDACTED);
        return value + 1 + std::char_traits<char>::length(REDACTED) + 1;
    }
    size_t end = value;
    while (end < text.size() && text[end] != ',' && text[end] != '}' && text[end] != ']' &&
           !std::isspace(static_cast<unsigned char>(text[end])))
        ++end;
    text.replace(value, end - value, REDACTED);
    return value + std::char_traits<char>::length(REDACTED);
}

// A query parameter name=value (after "?" or "&") whose name is a secret.
size_t redactQueryParameter(std::string& text, size_t start) {
    size_t equals = start;
    while (equals < text.size() && isNameChar(text[equals])) ++equals;
    if (equals >= text.size() || text[equals] != '=' ||
        !isSecret(std::string_view(text.data() + start, equals - start)))
        return equals;
    size_t end = text.find_first_of("&#", equals + 1);
    if (end == std::string::npos)
        end = text.size();
    text.replace(equals + 1, end - equals - 1, REDACTED);
    return equals + 1 + std::char_traits<char>::length(REDACTED);
}

}  // namespace

std::string redactSecrets(const std::string& text) {
    std::string result = text;
    size_t at = 0;
    while (at < result.size()) {
        char c = result[at];
        if (c == '"')
            at = redactJsonMember(result, at);
        else if (c == '?' || c == '&')
            at = redactQueryParameter(result, at + 1);
        else
            ++at;
    }
    return result;
}

}  // namespace pool
