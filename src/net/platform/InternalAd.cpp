/*
 * Keeps the house ads of the process in a registry by name and finds each one's picture. Loading
 * reads the database rows, and every ad built from a row registers itself and then looks for its
 * picture in the writable directory, in the game data and finally on the server. A picture from
 * either of the latter two is saved, so that a later start can find it locally. An event tells
 * listeners when a picture has been set by this search.
 */
#include "net/platform/InternalAd.h"

#include <stdlib.h>

#include <json/value.h>

#include "core/Database.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "net/RawDownload.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PlatformHelper.h"

namespace pool {

namespace {

const char* const PICTURE_SUFFIX = ".png";
const char* const PACKAGE_FOLDER = "qm_ad/";
const char* const DOWNLOAD_PATH = "ad/";
const char* const IMAGE_PARAMETER = "image";

}  // namespace

std::map<std::string, InternalAd*> InternalAd::ads;

InternalAd::InternalAd(std::string name, std::string appId, int32_t size)
    : name_(std::move(name)), appId_(std::move(appId)), size_(size) {
    // Indexing the map adds a null slot for a new name, so the test below tells a first
    // registration from a replacement. A replaced ad loses the registry's reference, and a
    // caller's bare pointer to it may then dangle.
    InternalAd*& slot = ads[name_];
    if (slot)
        slot->release();
    slot = this;
}

void InternalAd::load() {
    std::unique_ptr<DbResult> rows;
    try {
        rows = Database::getInstance()->query(std::string("select image, app_id, size from ") + TABLE, true);
    } catch (const std::string& error) {
        engine::log("house ads not read: %s", error.c_str());
        return;
    }
    if (!rows)
        return;
    for (const DbRow& row : *rows) {
        const std::string name = Database::toString(row, 0);
        // The table is filled only through the same check; a row that slipped past it is left out.
        if (!isValidName(name))
            continue;
        // The pointer isn't kept here because the constructor has put the ad into the registry,
        // which owns it.
        auto* ad = new InternalAd(name, Database::toString(row, 1), Database::toInt(row, 2));
        ad->readImage();
    }
}

InternalAd* InternalAd::getInternalAd(const std::string& name) {
    auto it = ads.find(name);
    return it == ads.end() ? nullptr : it->second;
}

// Counts the ads that qualify, draws an index and walks the map again to reach it. With three
// qualifying and n = 1, the first lowers n to 0 and the second is returned.
InternalAd* InternalAd::getRandomInternalAd(int32_t size, const InternalAd* exclude) {
    auto eligible = [&](const InternalAd* ad) { return ad->size_ == size && ad->image_ && ad != exclude; };
    long count = 0;
    for (const auto& [name, ad] : ads)
        if (eligible(ad))
            ++count;
    // Also keeps the remainder below from dividing by zero.
    if (count == 0)
        return nullptr;
    long n = lrand48() % count;
    for (const auto& [name, ad] : ads) {
        // The order of the test matters: n goes down only for ads that qualify.
        if (eligible(ad) && n-- == 0)
            return ad;
    }
    return nullptr;
}

bool InternalAd::isValidName(const std::string& name) {
    return !name.empty() && name != ".." && name.find_first_of("/\\") == std::string::npos;
}

std::string InternalAd::keptCopyPath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + name_ + PICTURE_SUFFIX;
}

void InternalAd::setImage(const Bytes& bytes) {
    // The earlier picture is freed here, so a pointer obtained from getImage must not be kept
    // across this call.
    image_ = std::make_unique<Bytes>(bytes);
}

void InternalAd::readImage() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    Bytes picture = files->getDataFromFile(keptCopyPath());
    if (picture.empty()) {
        picture = files->getDataFromFile(getGameDataPath(PACKAGE_FOLDER + name_ + PICTURE_SUFFIX));
        if (picture.empty()) {
            // The download finishes later and raises its own event, so this path returns without
            // one.
            updateImage();
            return;
        }
        setImage(picture);
        // Writes the packaged picture to the writable directory, where the next readImage finds it
        // first.
        save();
    } else {
        setImage(picture);
    }
    NotificationQueue::pushEvent(QM_AD_LOADED, nullptr, false);
}

void InternalAd::updateImage() {
    Json::Value params(Json::objectValue);
    // The name travels percent-encoded, so no character of it can change the address.
    params[IMAGE_PARAMETER] = name_;
    // Holds a reference for the callback, so the ad survives until the answer even if the registry
    // replaces or drops it meanwhile.
    engine::RefPtr<InternalAd> self(this);
    RawDownload::get(ServerRequest::getBaseUrl() + DOWNLOAD_PATH, params, MAX_PICTURE_BYTES,
                     [self](WebResponse* response) { self->updateImageCompletion(response); });
}

void InternalAd::updateImageCompletion(WebResponse* response) {
    if (!response || !response->getError().empty())
        engine::log("house ad picture %s not downloaded: %s", name_.c_str(),
                    response ? response->getError().c_str() : "no response");
    setImage(RawDownload::body(response));
    save();
    NotificationQueue::pushEvent(QM_AD_LOADED, nullptr, false);
}

// Does nothing without a picture, so such an ad gets neither row nor file. The two writes are
// independent: if the insert throws, the picture is still written.
void InternalAd::save() {
    if (!image_)
        return;
    Json::Value row(Json::objectValue);
    row["image"] = name_;
    row["app_id"] = appId_;
    row["size"] = size_;
    try {
        Database::getInstance()->insert(TABLE, row, true);
    } catch (const std::string& error) {
        engine::log("house ad %s not saved: %s", name_.c_str(), error.c_str());
    }
    if (!engine::FileUtils::getInstance()->writeDataToFile(*image_, keptCopyPath()))
        engine::log("house ad picture %s not written", name_.c_str());
}

void InternalAd::resetForTests() {
    std::vector<InternalAd*> dropped;
    for (auto& [name, ad] : ads) dropped.push_back(ad);
    // The registry is emptied before any release, so it never holds a pointer to an ad that has
    // been destroyed.
    ads.clear();
    for (InternalAd* ad : dropped) ad->release();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &InternalAd::resetForTests);
}  // namespace

}  // namespace pool
