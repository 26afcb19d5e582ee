#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
}  // namespace engine

namespace pool {

class Asset;
class WebResponse;

// The process-wide service of the downloadable asset bundles: copies the packaged texture sheet
// into the writable directory once, starts one download per bundle a configuration answer
// lists, and raises "file_update_completed" when every download of that answer has ended. GUI
// thread.
class AssetHelper : public engine::Ref {
  public:
    // Event per bundle, with the Asset as user data, when its download has ended either way.
    static constexpr const char* ASSET_DOWNLOAD_COMPLETED = "file_download_completed";
    // Event without data when every download of one update has ended.
    static constexpr const char* ASSET_UPDATE_COMPLETED = "file_update_completed";
    // The configuration answer's list of bundles, and each element's name member.
    static constexpr const char* UPDATES_MEMBER = "up";
    static constexpr const char* NAME_MEMBER = "n";

    static AssetHelper* getInstance();

    void init(const std::string& sheet);
    void updateAsset(WebResponse* response);
    // Counts one finished download of the asset's own update.
    void onDownloadCompleted(Asset* asset);
    // Whether the writable directory holds the bundle's archive.
    bool canLoadAsset(const std::string& name) const;
    // Downloads of the update not yet ended (0 for an unknown or finished update).
    int getPending(int update) const;

    static void resetForTests();

  private:
    AssetHelper() = default;
    ~AssetHelper() override;

    void downloadCompleted(engine::EventCustom* event);
    void listen();
    // Holds the asset until its completion event has been dispatched.
    void keepUntilDispatched(Asset* asset);
    friend class Asset;

    // Every update has its own count, so a newer answer never ends an older update early nor
    // leaves it waiting for ever.
    int lastUpdate_ = 0;
    std::map<int, int> pending_;
    // One reference per asset whose completion event has not been dispatched yet.
    std::set<Asset*> inFlight_;
    engine::EventListenerCustom* listener_ = nullptr;
};

}  // namespace pool
