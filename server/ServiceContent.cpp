// Files for the phone's services.
//
// GET file/<name>
//   200 with the asset bundle's zip archive (application/zip). 404 {"error": 10105} for a name
//   the server does not serve.
// GET ad/?image=<name>
//   200 with the house ad's PNG picture (image/png). 400 {"error": 10100} without a usable name,
//   404 {"error": 10105} for a picture the server does not have.
// Neither is framed: the game fetches them as plain files.
#include "server/ServiceContent.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "server/ErrorCode.h"
#include "server/Framing.h"
#include "server/Server.h"

namespace server {

namespace {

namespace fs = std::filesystem;

// Joined by plain concatenation as folder, name, suffix: the trailing "/" here and the one the
// constructor adds are what keep the parts apart.
constexpr const char* BUNDLE_FOLDER = "file/";
constexpr const char* BUNDLE_SUFFIX = ".zip";
constexpr const char* PICTURE_FOLDER = "ad/";
constexpr const char* PICTURE_SUFFIX = ".png";
constexpr const char* HOUSE_ADS_LIST = "ad/house_ads.txt";
// Counts the name alone, without its folder or suffix.
constexpr size_t MAX_NAME = 64;

// What the server tells the game about its ad networks: how many times each enters its kind's
// list. The game ignores names it does not integrate.
struct NetworkWeight {
    const char* name;
    int weight;
};
constexpr NetworkWeight AD_WEIGHTS[] = {
    {"ChartBoost", 1}, {"AdMob-interstitial", 2}, {"PlayHaven", 1}, {"AmazonInterstitial", 1},
    {"MobileCore-interstitial", 1}, {"Mobvista-interstitial", 1}, {"Vungle", 1}, {"AdMob-video", 2},
    {"AdColony", 1},
};

// The file's bytes, or nothing when the path is missing, is a folder or cannot be opened. The
// error_code overload turns a failed lookup into false instead of an exception. An empty file
// still gives a value, an empty string.
std::optional<std::string> readWhole(const fs::path& path) {
    std::error_code error;
    if (!fs::is_regular_file(path, error))
        return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::stringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

}  // namespace

// An empty folder stays empty, so paths are then relative to the working directory; adding "/" to
// it would point them at the file system's root.
ServiceContent::ServiceContent(std::string folder) : folder_(std::move(folder)) {
    if (!folder_.empty() && folder_.back() != '/')
        folder_ += '/';
}

std::string ServiceContent::folderOf(const std::string& contentPath) {
#ifdef POOL_SERVER_CONTENT_DIR
    // Without the build's definition an empty setting is returned as it is.
    if (contentPath.empty())
        return POOL_SERVER_CONTENT_DIR;
#endif
    return contentPath;
}

// No "/" passes, so a joined path stays directly inside its folder; a leading "." is refused,
// which rules out ".." and hidden files. A name of 64 characters passes, one of 65 does not.
bool ServiceContent::isValidName(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME || name[0] == '.')
        return false;
    return std::all_of(name.begin(), name.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '-' ||
               c == '.';
    });
}

std::vector<std::string> ServiceContent::bundles() const {
    std::vector<std::string> names;
    std::error_code error;
    // A missing folder sets the error and gives an empty list; a failure while stepping ends the
    // walk and keeps the names found so far.
    for (fs::directory_iterator it(folder_ + BUNDLE_FOLDER, error), end; !error && it != end; it.increment(error)) {
        const fs::path& path = it->path();
        // Only the last suffix is cut: "tables.v2.zip" is listed as "tables.v2", the very name
        // bundle() takes to find the file again.
        if (path.extension() == BUNDLE_SUFFIX && isValidName(path.stem().string()) && it->is_regular_file(error))
            names.push_back(path.stem().string());
    }
    // A directory is walked in no particular order, so sorting keeps the answer the same from call
    // to call.
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<ServiceContent::HouseAd> ServiceContent::houseAds() const {
    std::vector<HouseAd> ads;
    std::ifstream in(folder_ + HOUSE_ADS_LIST);
    std::string line;
    // One house ad a line: image name, size class, store id; "#" starts a comment.
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        HouseAd ad;
        // A line counts only when all three fields parse, the second as an integer, and its
        // picture can be read, so the game is not told of an ad whose picture would answer 404.
        // The picture is read whole just for this check.
        if (fields >> ad.image >> ad.size >> ad.appId && isValidName(ad.image) && picture(ad.image))
            ads.push_back(ad);
    }
    return ads;
}

std::optional<std::string> ServiceContent::bundle(const std::string& name) const {
    if (!isValidName(name))
        return std::nullopt;
    // The name comes without its suffix: "tables" reads "file/tables.zip", while "tables.zip"
    // would look for "file/tables.zip.zip".
    return readWhole(folder_ + BUNDLE_FOLDER + name + BUNDLE_SUFFIX);
}

std::optional<std::string> ServiceContent::picture(const std::string& image) const {
    if (!isValidName(image))
        return std::nullopt;
    return readWhole(folder_ + PICTURE_FOLDER + image + PICTURE_SUFFIX);
}

void addServiceContentRoutes(Router& router, ServerContext& context) {
    // Both handlers share this object and keep it alive. The folder is settled at registration,
    // but files are read on each request, so a replaced file is served from the next one.
    auto content = std::make_shared<ServiceContent>(ServiceContent::folderOf(context.settings.contentPath));
    router.add(
        "GET", "/file",
        [content](const Request& request, Response& res) {
            std::optional<std::string> archive = content->bundle(request.pathId);
            if (!archive) {
                Framing::answerError(res, 404, UNKNOWN_PATH);
                return;
            }
            res.body = std::move(*archive);
            res.contentType = "application/zip";
        },
        Router::PathId::TEXT);
    router.add("GET", "/ad", [content](const Request& request, Response& res) {
        auto image = request.query.find("image");
        // Checked here although picture() checks again: that one returns nothing for a bad name
        // and a missing file alike, and the two get different statuses.
        if (image == request.query.end() || !ServiceContent::isValidName(image->second)) {
            Framing::answerError(res, 400, BAD_REQUEST);
            return;
        }
        std::optional<std::string> picture = content->picture(image->second);
        if (!picture) {
            Framing::answerError(res, 404, UNKNOWN_PATH);
            return;
        }
        res.body = std::move(*picture);
        res.contentType = "image/png";
    });
}

void addServiceConfig(Json::Value& answer, const Settings& settings) {
    const ServiceContent content(ServiceContent::folderOf(settings.contentPath));
    // Starting from an explicit array makes an empty list go out as [] and not as null.
    Json::Value& bundles = answer["up"] = Json::Value(Json::arrayValue);
    for (const std::string& name : content.bundles()) {
        Json::Value entry;
        entry["n"] = name;
        bundles.append(entry);
    }
    Json::Value& weights = answer["ad_s"] = Json::Value(Json::arrayValue);
    for (const NetworkWeight& network : AD_WEIGHTS) {
        Json::Value entry;
        entry["n"] = network.name;
        entry["w"] = network.weight;
        weights.append(entry);
    }
    Json::Value& houseAds = answer["qm_ad"] = Json::Value(Json::arrayValue);
    for (const ServiceContent::HouseAd& ad : content.houseAds()) {
        Json::Value entry;
        entry["i"] = ad.image;
        entry["s"] = ad.size;
        entry["a"] = ad.appId;
        houseAds.append(entry);
    }
}

}  // namespace server
