/*
 * Seeds the writable directory with the packaged sheet, then turns each configuration answer into
 * a set of bundle downloads and reports when the set has ended. updateAsset numbers the answer and
 * counts the downloads it starts; each Asset carries that number. When a download ends, its event
 * returns through the listener to downloadCompleted, which lowers the count of that update, and
 * the last one raises the update's own event. Assets wait in inFlight_ between Asset::finish and
 * that dispatch.
 */
#include "net/AssetHelper.h"

#include <json/value.h>

#include "net/Asset.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Director.h"
#include "engine/base/Log.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/res/FileUtils.h"
#include "net/WebResponse.h"
#include "net/platform/PlatformHelper.h"

namespace pool {

namespace {

// Holds the reference from the first getInstance; after resetForTests the next call makes a new
// helper.
AssetHelper* instance = nullptr;

const char* const SHEET_TEXTURE_SUFFIX = ".pvr.ccz";
const char* const SHEET_LIST_SUFFIX = ".plist";

// Copies a packaged file into the writable directory; a package file that can't be read leaves
// the destination alone, so an empty copy never hides the packaged one on later starts.
void copyPackaged(const std::string& packaged, const std::string& destination) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::vector<unsigned char> data = files->getDataFromFile(packaged);
    if (data.empty()) {
        engine::log("AssetHelper : can not read packaged file %s\n", packaged.c_str());
        return;
    }
    if (!files->writeDataToFile(data, destination))
        engine::log("AssetHelper : can not create %s\n", destination.c_str());
}

}  // namespace

AssetHelper* AssetHelper::getInstance() {
    if (!instance)
        instance = new AssetHelper();
    return instance;
}

// The listener's callback captures this, so it must leave the dispatcher before the helper is
// gone. Assets still in inFlight_ had no event dispatched, so their references are dropped here.
AssetHelper::~AssetHelper() {
    if (listener_) {
        engine::Director::getInstance()->getEventDispatcher()->removeEventListener(listener_);
        listener_->release();
    }
    for (Asset* asset : inFlight_) asset->release();
}

void AssetHelper::init(const std::string& sheet) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string writable = files->getWritablePath();
    // The texture alone decides: when it exists, neither file is copied, and a sheet already in
    // the writable directory is not overwritten.
    if (!files->isFileExist(writable + sheet + SHEET_TEXTURE_SUFFIX)) {
        copyPackaged(getTexturePath(sheet + SHEET_TEXTURE_SUFFIX), writable + sheet + SHEET_TEXTURE_SUFFIX);
        copyPackaged(getTexturePath(sheet + SHEET_LIST_SUFFIX), writable + sheet + SHEET_LIST_SUFFIX);
    }
    listen();
}

void AssetHelper::listen() {
    // init and updateAsset both come here; a second registration would be one more listener for
    // the same event.
    if (listener_)
        return;
    listener_ = engine::EventListenerCustom::create(
        ASSET_DOWNLOAD_COMPLETED, [this](engine::EventCustom* event) { downloadCompleted(event); });
    listener_->retain();
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithFixedPriority(listener_, 1);
}

void AssetHelper::updateAsset(WebResponse* response) {
    // Counting needs the listener even when start-up has not run init.
    listen();
    // Numbers start at 1, so an Asset made with the default update 0 matches no count.
    const int update = ++lastUpdate_;
    // Starts at 0. The reference stays valid while other updates are added, since std::map does
    // not move its entries.
    int& pending = pending_[update];
    const Json::Value* answer = nullptr;
    if (response && response->getError().empty() && response->getType() == WebResponseType::JSON)
        answer = static_cast<const Json::Value*>(response->getData());
    // A failed answer, one that is not an object and one without the member all end as a null
    // value here, and so as an update with no bundles.
    const Json::Value& list = answer && answer->isObject() ? (*answer)[UPDATES_MEMBER] : Json::Value::nullSingleton();
    if (list.isArray()) {
        for (const Json::Value& element : list) {
            const Json::Value& name = element.isObject() ? element[NAME_MEMBER] : Json::Value::nullSingleton();
            if (!name.isString() || !Asset::isValidName(name.asString())) {
                engine::log("AssetHelper : bundle name refused: %s\n",
                            name.isString() ? name.asString().c_str() : "(not a text)");
                continue;
            }
            // Counted before the download starts, so the count already includes it whenever it
            // ends.
            ++pending;
            auto* asset = new Asset(name.asString(), update);
            asset->downloadAsset();
            // Drops the reference from new; the download's callback holds its own.
            asset->release();
        }
    }
    // With nothing to wait for, as when every name was refused, no download event will come, so
    // the update is ended here.
    if (pending == 0) {
        pending_.erase(update);
        NotificationQueue::pushEvent(ASSET_UPDATE_COMPLETED, nullptr, false);
    }
}

void AssetHelper::keepUntilDispatched(Asset* asset) {
    // Retains only on the first insertion, so a repeated call still leaves one reference for the
    // one erase in downloadCompleted.
    if (inFlight_.insert(asset).second)
        asset->retain();
}

void AssetHelper::downloadCompleted(engine::EventCustom* event) {
    auto* asset = static_cast<Asset*>(event->getUserData());
    // An asset that is not in the set holds no reference to give back, so its event neither lowers
    // a count nor releases anything.
    if (!asset || inFlight_.erase(asset) == 0)
        return;
    onDownloadCompleted(asset);
    // Later listeners of this dispatch still see it; it goes at the end of the frame.
    asset->autorelease();
}

void AssetHelper::onDownloadCompleted(Asset* asset) {
    auto it = pending_.find(asset->getUpdate());
    if (it == pending_.end())
        return;
    // Failed downloads count as well: three bundles go 3, 2, 1, 0 whatever their results, and only
    // the step to 0 goes on.
    if (--it->second > 0)
        return;
    // Erased before the event is raised, so getPending already gives 0 to its listeners.
    pending_.erase(it);
    NotificationQueue::pushEvent(ASSET_UPDATE_COMPLETED, nullptr, false);
}

int AssetHelper::getPending(int update) const {
    auto it = pending_.find(update);
    return it == pending_.end() ? 0 : it->second;
}

bool AssetHelper::canLoadAsset(const std::string& name) const {
    const std::string path = engine::FileUtils::getInstance()->getWritablePath() + name + ".zip";
    if (Asset::isValidName(name) && engine::FileUtils::getInstance()->isFileExist(path))
        return true;
    engine::log("cannot find %s in %s", name.c_str(), path.c_str());
    return false;
}

void AssetHelper::resetForTests() {
    if (AssetHelper* helper = instance) {
        // Cleared before the release, so that getInstance can't return a helper that is being
        // destroyed.
        instance = nullptr;
        helper->release();
    }
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &AssetHelper::resetForTests);
}  // namespace

}  // namespace pool
