#pragma once

#include <json/value.h>

#include <optional>
#include <string>
#include <vector>

#include "server/Router.h"

namespace server {

struct ServerContext;
struct Settings;

// The files the server hands out beside its calls: the asset bundles ("file/<name>.zip" of the
// content folder) and the house-ad pictures ("ad/<name>.png", listed with their size class and
// store id in "ad/house_ads.txt"). The content folder is Settings::contentPath, or the one the
// build makes when that is empty. Read-only; any thread.
class ServiceContent {
public:
    struct HouseAd {
        std::string image;
        int size = 0;
        std::string appId;
    };

    explicit ServiceContent(std::string folder);
    // The folder of the settings (with its default).
    static std::string folderOf(const std::string& contentPath);

    // The bundle names with an archive, in name order.
    std::vector<std::string> bundles() const;
    std::vector<HouseAd> houseAds() const;
    // The file's bytes; nothing for a name outside the fixed characters or a missing file.
    std::optional<std::string> bundle(const std::string& name) const;
    std::optional<std::string> picture(const std::string& image) const;

    // Names the server serves: letters, digits, "_", "-" and "." (not first), at most 64.
    static bool isValidName(const std::string& name);

private:
    std::string folder_;
};

// GET file/<name> and GET ad/?image=<name>.
void addServiceContentRoutes(Router& router, ServerContext& context);

// The members of the configuration answer for the phone's services: "up" (the bundles),
// "ad_s" (the ad networks' weights) and "qm_ad" (the house ads). The configuration route calls it
// on the answer it builds, with the server's settings.
void addServiceConfig(Json::Value& answer, const Settings& settings);

}  // namespace server
