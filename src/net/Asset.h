#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// One asset bundle of a configuration update: fetched from the game server as a zip archive,
// saved in the writable directory and extracted there. Kept alive by its download and then by
// AssetHelper until its "file_download_completed" has been dispatched. GUI thread.
class Asset : public engine::Ref {
  public:
    // Longest bundle name the game fetches.
    static constexpr size_t MAX_NAME_LENGTH = 64;
    // Largest archive the game downloads.
    static constexpr size_t MAX_ARCHIVE_BYTES = 64u * 1024u * 1024u;

    // With one reference, which the caller holds.
    explicit Asset(std::string name, int update = 0);

    std::string getName() const { return name_; }
    const std::vector<char>* getData() const { return data_.get(); }
    void setData(const std::vector<char>& bytes);
    // The configuration update that listed the bundle.
    int getUpdate() const { return update_; }
    // Whether the bundle was downloaded and extracted; false until then and after any failure.
    bool isInstalled() const { return installed_; }

    void downloadAsset();
    void handleResponse(WebResponse* response);
    // Writes the data to the writable directory + name + ".zip"; false when it could not.
    bool saveFile();
    // Extracts the archive into the folder that holds it. The entries go into a temporary folder
    // beside it first and are moved into place only when every entry came out whole, so a failed
    // extraction changes nothing. Entries that could reach outside the folder are refused.
    static bool decompress(const std::string& zipPath);

    // Bundle names become file names: letters, digits, "_", "-" and "." (not first), at most
    // MAX_NAME_LENGTH.
    static bool isValidName(const std::string& name);
    std::string getZipPath() const;

  private:
    void finish(bool installed);

    std::string name_;
    int update_;
    std::unique_ptr<std::vector<char>> data_;
    bool installed_ = false;
};

}  // namespace pool
