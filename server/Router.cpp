/*
 * Maps a method and path to a handler and turns requests and answers to and from JSON.
 * Registration fills two tables: routes_ for fixed paths with an optional id at the end, and
 * patterns_ for paths with one "*" in the middle. find() asks the fixed routes first and then
 * tries the patterns in the order they were added. A match holds pointers into these tables, so
 * the router must outlive it.
 */
#include "server/Router.h"

#include <json/reader.h>
#include <json/writer.h>

#include <algorithm>
#include <cctype>
#include <exception>
#include <stdexcept>

namespace server {

namespace {

// Far deeper than any call of the game; the JSON reader refuses deeper bodies (it would throw at
// its own limit of 1,000).
constexpr int MAX_JSON_DEPTH = 64;

// The empty text is no number. The unsigned parameter matters, since std::isdigit() is undefined
// for negative char values.
bool allDigits(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

// Takes off one slash only and leaves "/" itself alone. Registration and lookup both use it, so
// "/a" and "/a/" are the same route.
std::string withoutTrailingSlash(const std::string& path) {
    return path.size() > 1 && path.back() == '/' ? path.substr(0, path.size() - 1) : path;
}

}  // namespace

bool CaselessLess::operator()(const std::string& a, const std::string& b) const {
    // Keys that differ only in case are equal under this order: neither "Accept" nor "accept"
    // comes before the other.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](unsigned char x, unsigned char y) {
        return std::tolower(x) < std::tolower(y);
    });
}

std::string Request::header(const std::string& name) const {
    auto found = headers.find(name);
    // A header that is absent and one that is empty look the same to the caller.
    return found == headers.end() ? "" : found->second;
}

std::optional<long long> Request::id() const {
    // Eighteen digits always fit a long long, so std::stoll() cannot overflow. A longer number
    // still matches a NUMBER route but gives no id here, so handlers must check the result.
    if (!allDigits(pathId) || pathId.size() > 18) return std::nullopt;
    return std::stoll(pathId);
}

std::optional<Json::Value> Request::jsonBody() const {
    if (body.empty()) return std::nullopt;
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    builder["stackLimit"] = MAX_JSON_DEPTH;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value value;
    std::string errors;
    try {
        if (!reader->parse(body.data(), body.data() + body.size(), &value, &errors) || !value.isObject())
            return std::nullopt;
    } catch (const std::exception&) {
        // The reader throws past its depth limit.
        return std::nullopt;
    }
    return value;
}

void Response::json(const Json::Value& value, int answerStatus) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    status = answerStatus;
    body = Json::writeString(builder, value);
    contentType = "application/json";
}

void Router::add(const std::string& method, const std::string& path, Handler handler, PathId id) {
    // One of the two handlers stays null; the lookup tells plain routes from held ones by that.
    insert(method, path, id, Route{std::move(handler), nullptr});
}

void Router::addHeld(const std::string& method, const std::string& path, HeldHandler handler, PathId id) {
    insert(method, path, id, Route{nullptr, std::move(handler)});
}

void Router::insert(const std::string& method, const std::string& path, PathId id, Route route) {
    std::string key = withoutTrailingSlash(path);
    if (key.empty() || key[0] != '/') throw std::invalid_argument("a route's path starts with '/': " + path);
    size_t star = key.find("/*/");
    if (star != std::string::npos) {
        if (id != PathId::NONE || key.find('*', star + 2) != std::string::npos)
            throw std::invalid_argument("a pattern route has one \"*\" and no id: " + path);
        patterns_.push_back(Pattern{method, key.substr(0, star + 1), key.substr(star + 2), std::move(route)});
        return;
    }
    // One path can carry a route for each kind of id, so "/a" and "/a" with a number live side by
    // side; only the same kind twice is refused.
    auto& kinds = routes_[method][key];
    if (kinds.count(id)) throw std::invalid_argument("route registered twice: " + method + " " + path);
    kinds.emplace(id, std::move(route));
}

std::optional<Router::Match> Router::find(const std::string& method, const std::string& path) const {
    if (std::optional<Match> match = findExact(method, path)) return match;
    std::string key = withoutTrailingSlash(path);
    for (const Pattern& pattern : patterns_) {
        if (pattern.method != method || key.size() <= pattern.prefix.size() + pattern.suffix.size()) continue;
        if (key.compare(0, pattern.prefix.size(), pattern.prefix) != 0 ||
            key.compare(key.size() - pattern.suffix.size(), pattern.suffix.size(), pattern.suffix) != 0)
            continue;
        std::string segment =
            key.substr(pattern.prefix.size(), key.size() - pattern.prefix.size() - pattern.suffix.size());
        // The "*" stands for one segment: "/a/x/y/b" would give "x/y" and is passed over.
        if (segment.find('/') != std::string::npos) continue;
        Match match;
        if (pattern.route.handler) match.handler = &pattern.route.handler;
        if (pattern.route.held) match.held = &pattern.route.held;
        match.pathId = segment;
        return match;
    }
    return std::nullopt;
}

std::optional<Router::Match> Router::findExact(const std::string& method, const std::string& path) const {
    auto byMethod = routes_.find(method);
    if (byMethod == routes_.end()) return std::nullopt;
    const auto& paths = byMethod->second;
    auto matchOf = [](const Route& route, std::string pathId) {
        Match match;
        if (route.handler) match.handler = &route.handler;
        if (route.held) match.held = &route.held;
        match.pathId = std::move(pathId);
        return match;
    };

    std::string key = withoutTrailingSlash(path);
    auto exact = paths.find(key);
    if (exact != paths.end()) {
        auto route = exact->second.find(PathId::NONE);
        if (route != exact->second.end()) return matchOf(route->second, "");
    }
    size_t slash = key.rfind('/');
    // With the only slash in front, as in "/42", there is no parent path that could take an id.
    if (slash == 0 || slash == std::string::npos) return std::nullopt;
    std::string segment = key.substr(slash + 1);
    auto parent = paths.find(key.substr(0, slash));
    if (parent == paths.end()) return std::nullopt;
    // "/a/42" is looked up as "/a" with the segment "42". Digits prefer the NUMBER route but fall
    // through to TEXT when the path has none.
    if (allDigits(segment)) {
        auto route = parent->second.find(PathId::NUMBER);
        if (route != parent->second.end()) return matchOf(route->second, segment);
    }
    auto route = parent->second.find(PathId::TEXT);
    if (route != parent->second.end()) return matchOf(route->second, segment);
    return std::nullopt;
}

}  // namespace server
