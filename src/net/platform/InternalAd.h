#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// A house ad: a picture advertising another app of the maker, the store id of that app and a
// size class. House ads come from the game server's configuration, are kept in the table
// "qm_ad" of the main database and as pictures in the writable directory, and live for the
// process in a registry by image name. GUI thread.
class InternalAd : public engine::Ref {
  public:
    using Bytes = std::vector<unsigned char>;

    // Event (queued, no data) whenever a house ad's picture has been read or downloaded.
    static constexpr const char* QM_AD_LOADED = "qm_ad_loaded";
    static constexpr const char* TABLE = "qm_ad";
    // Largest picture the game downloads.
    static constexpr size_t MAX_PICTURE_BYTES = 4u * 1024u * 1024u;

    // Registers itself under the name (replacing and releasing an older one of that name); the
    // registry holds the one reference it starts with.
    InternalAd(std::string name, std::string appId, int32_t size);

    static void load();
    static InternalAd* getInternalAd(const std::string& name);
    // A random house ad of the size class with a picture (an empty one counts), not the excluded
    // one; null when none qualifies.
    static InternalAd* getRandomInternalAd(int32_t size, const InternalAd* exclude);
    // Image names become file names: not empty, no "/" or "\", not "..".
    static bool isValidName(const std::string& name);

    void readImage();
    void updateImage();
    void updateImageCompletion(WebResponse* response);
    void save();

    const std::string& getName() const { return name_; }
    const std::string& getAppId() const { return appId_; }
    int32_t getSize() const { return size_; }
    const Bytes* getImage() const { return image_.get(); }
    void setSize(int32_t size) { size_ = size; }
    void setImage(const Bytes& bytes);

    static void resetForTests();

  private:
    std::string keptCopyPath() const;

    std::string name_;
    std::string appId_;
    int32_t size_;
    std::unique_ptr<Bytes> image_;

    static std::map<std::string, InternalAd*> ads;
};

}  // namespace pool
