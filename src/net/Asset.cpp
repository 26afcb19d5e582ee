/*
 * Fetches one bundle's zip archive, writes it to the writable directory and unpacks it there.
 * downloadAsset starts the request and handleResponse takes the answer through saving and
 * extraction; each of its paths ends in finish. Extraction has two stages: extractInto fills a
 * staging folder beside the archive, and moveIntoPlace runs only once that has succeeded. finish
 * gives AssetHelper a reference before the completion event is queued, since the download's own
 * reference may go as soon as the answer is handled.
 */
#include "net/Asset.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "net/AssetHelper.h"
#include "core/NotificationQueue.h"
#include "engine/base/Log.h"
#include "engine/net/HttpResponse.h"
#include "engine/res/FileUtils.h"
#include "net/RawDownload.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"

namespace pool {

namespace {

const char* const BUNDLE_PATH = "file/";
const char* const ZIP_SUFFIX = ".zip";
// The folder beside the archive that an extraction fills before anything is moved into place.
const char* const STAGING_SUFFIX = ".extracting/";
// The terminating zero needs a byte too, so the longest entry name extractInto accepts is 511
// bytes.
constexpr size_t NAME_BUFFER = 512;
constexpr size_t READ_BUFFER = 8192;
constexpr size_t EMPTY_ARCHIVE_BYTES = 22;

// Compares whole components between slashes: "a/../b" is split into "a" and "..", which matches,
// while "a..b/c" passes because no component equals "..".
bool hasParentComponent(const std::string& entry) {
    size_t start = 0;
    while (start <= entry.size()) {
        size_t end = entry.find('/', start);
        // The last component has no slash after it; taking the end of the text makes the next
        // start size + 1, which ends the loop.
        if (end == std::string::npos)
            end = entry.size();
        if (entry.compare(start, end - start, "..") == 0)
            return true;
        start = end + 1;
    }
    return false;
}

bool isLink(const unz_file_info64& info) {
    // Unix archivers keep the file's mode in the upper half of the external attributes.
    const unsigned long mode = (info.external_fa >> 16) & S_IFMT;
    // The mask drops the permission bits, so a link stored with mode 0120777 compares as 0120000.
    // An archive that stores no Unix mode gives 0 and counts as no link.
    return mode == S_IFLNK;
}

// An entry may only name a file or folder inside the extraction folder.
bool isSafeEntry(const std::string& entry, const unz_file_info64& info) {
    // Backslashes are refused outright because hasParentComponent splits at "/" alone and would
    // take "..\x" for a single ordinary name. The empty test also lets extractInto call back() on
    // the entry.
    return !entry.empty() && entry[0] != '/' && entry.find('\\') == std::string::npos &&
           !hasParentComponent(entry) && !isLink(info);
}

// Ties the archive handle to a scope, so that every early return of extractInto closes it. get()
// is null when the archive could not be opened.
class ZipReader {
  public:
    explicit ZipReader(const std::string& path) : zip_(unzOpen64(path.c_str())) {}
    ~ZipReader() {
        if (zip_)
            unzClose(zip_);
    }
    unzFile get() const { return zip_; }

  private:
    unzFile zip_;
};

// Copies the current entry into the file; false (logged) on any failure.
bool copyEntry(unzFile zip, const std::string& entry, const std::string& target, const std::string& shown) {
    if (unzOpenCurrentFile(zip) != UNZ_OK) {
        engine::log("AssetHelper : can not extract file %s\n", entry.c_str());
        return false;
    }
    FILE* out = std::fopen(target.c_str(), "wb");
    if (!out) {
        engine::log("AssetHelper : can not create decompress destination file %s\n", shown.c_str());
        unzCloseCurrentFile(zip);
        return false;
    }
    char buffer[READ_BUFFER];
    // Write failures are kept apart from read failures so that the log names the right side.
    // Breaking out after a short write leaves read positive, so it is not taken for a read error
    // below.
    bool written = true;
    int read = 0;
    while ((read = unzReadCurrentFile(zip, buffer, sizeof buffer)) > 0) {
        if (std::fwrite(buffer, 1, static_cast<size_t>(read), out) != static_cast<size_t>(read)) {
            written = false;
            break;
        }
    }
    // fclose flushes what is still buffered, so a full disk may show only here. It stands first in
    // the condition so that the file is closed even after a failed write.
    written = std::fclose(out) == 0 && written;
    // Closing checks the entry's checksum, so a damaged entry fails here rather than being kept.
    const int closed = unzCloseCurrentFile(zip);
    if (read < 0 || closed != UNZ_OK) {
        engine::log("AssetHelper : can not read zip file %s, error code is %d\n", entry.c_str(),
                    read < 0 ? read : closed);
        return false;
    }
    if (!written) {
        engine::log("AssetHelper : can not write decompress destination file %s\n", shown.c_str());
        return false;
    }
    return true;
}

// An archive of no entries is its end record alone, which the zip reader does not open.
bool isEmptyArchive(const std::string& zipPath) {
    // The end record's signature; the remaining bytes are zero, which means no entries and no
    // archive comment.
    static const char EMPTY[EMPTY_ARCHIVE_BYTES] = {'P', 'K', 5, 6};
    // One byte more than the record, so a longer file reads as 23 bytes and fails the size
    // comparison.
    char bytes[EMPTY_ARCHIVE_BYTES + 1] = {0};
    FILE* in = std::fopen(zipPath.c_str(), "rb");
    if (!in)
        return false;
    const size_t read = std::fread(bytes, 1, sizeof bytes, in);
    std::fclose(in);
    return read == EMPTY_ARCHIVE_BYTES && std::memcmp(bytes, EMPTY, EMPTY_ARCHIVE_BYTES) == 0;
}

// Writes only below staging; root serves for the log texts and for looking up folders that are
// already installed. An archive of no entries counts as extracted, and moveIntoPlace then finds
// nothing to move.
bool extractInto(const std::string& zipPath, const std::string& root, const std::string& staging) {
    ZipReader reader(zipPath);
    unzFile zip = reader.get();
    if (!zip && isEmptyArchive(zipPath))
        return true;
    if (!zip) {
        engine::log("AssetHelper : can not open downloaded zip file %s\n", zipPath.c_str());
        return false;
    }
    unz_global_info64 global{};
    if (unzGetGlobalInfo64(zip, &global) != UNZ_OK) {
        engine::log("AssetHelper : can not read file global info of %s\n", zipPath.c_str());
        return false;
    }
    if (global.number_entry == 0)
        return true;
    if (unzGoToFirstFile(zip) != UNZ_OK) {
        engine::log("AssetHelper : can not read compressed file info\n");
        return false;
    }
    engine::FileUtils* files = engine::FileUtils::getInstance();
    for (ZPOS64_T index = 0; index < global.number_entry; ++index) {
        char name[NAME_BUFFER] = {0};
        unz_file_info64 info{};
        if (unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) != UNZ_OK) {
            engine::log("AssetHelper : can not read compressed file info\n");
            return false;
        }
        const std::string entry(name);
        // A longer name was cut off in the buffer and would land somewhere else.
        if (info.size_filename >= sizeof name || !isSafeEntry(entry, info)) {
            engine::log("AssetHelper : refused entry %s of %s\n", entry.c_str(), zipPath.c_str());
            return false;
        }
        const std::string shown = root + entry;
        const std::string target = staging + entry;
        // Zip marks a folder entry by a trailing slash; it has no content to copy.
        if (entry.back() == '/') {
            if (!files->createDirectory(target)) {
                engine::log("AssetHelper : can not create directory %s\n", shown.c_str());
                return false;
            }
        } else {
            // A folder the archive does not list must already be in place, as it would be
            // without the staging folder.
            const size_t slash = entry.rfind('/');
            if (slash != std::string::npos) {
                // For "img/a.png" this is "img/". When neither staging nor root has that folder,
                // none is made, copyEntry can't create its file and the whole archive is refused.
                const std::string folder = entry.substr(0, slash + 1);
                if (!files->isDirectoryExist(staging + folder) && files->isDirectoryExist(root + folder))
                    files->createDirectory(staging + folder);
            }
            if (!copyEntry(zip, entry, target, shown))
                return false;
        }
        // Steps on only between entries: after the last one unzGoToNextFile reports the end of the
        // list, which would be taken for a failure here.
        if (index + 1 < global.number_entry && unzGoToNextFile(zip) != UNZ_OK) {
            engine::log("AssetHelper : can not read next file for decompressing\n");
            return false;
        }
    }
    return true;
}

// Moves everything extracted into the folder, replacing files of the same names.
bool moveIntoPlace(const std::string& staging, const std::string& root) {
    namespace fs = std::filesystem;
    std::error_code error;
    // The paths are collected before the first move, because renaming files during the walk would
    // change the tree under the iterator. The walk gives a folder before its contents, so each
    // target folder exists by the time its files are moved.
    std::vector<fs::path> extracted;
    for (fs::recursive_directory_iterator it(staging, error), end; !error && it != end; it.increment(error))
        extracted.push_back(it->path());
    if (error) {
        engine::log("AssetHelper : can not list extracted files in %s\n", staging.c_str());
        return false;
    }
    for (const fs::path& from : extracted) {
        // The path below staging is kept: "img/a.png" in staging becomes "img/a.png" in root.
        const fs::path to = fs::path(root) / fs::relative(from, staging, error);
        if (!error && fs::is_directory(from, error)) {
            // Folders are created or reused rather than renamed, so files already in root that the
            // archive does not name stay there.
            if (!fs::is_directory(to, error))
                fs::create_directory(to, error);
        } else if (!error) {
            fs::rename(from, to, error);
        }
        if (error) {
            engine::log("AssetHelper : can not move %s into place\n", to.string().c_str());
            return false;
        }
    }
    return true;
}

}  // namespace

Asset::Asset(std::string name, int update) : name_(std::move(name)), update_(update) {}

void Asset::setData(const std::vector<char>& bytes) {
    data_ = std::make_unique<std::vector<char>>(bytes);
}

// With no slash among the allowed characters and no leading dot, a name can be joined to the
// writable path and the download URL as one component: "sheet-2.v1" passes, "a/b" and ".." do not.
bool Asset::isValidName(const std::string& name) {
    if (name.empty() || name.size() > MAX_NAME_LENGTH || name[0] == '.')
        return false;
    for (char c : name) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                             c == '_' || c == '-' || c == '.';
        if (!allowed)
            return false;
    }
    return true;
}

std::string Asset::getZipPath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + name_ + ZIP_SUFFIX;
}

void Asset::downloadAsset() {
    // The callback holds this reference; updateAsset drops its own as soon as downloadAsset
    // returns.
    engine::RefPtr<Asset> self(this);
    RawDownload::get(ServerRequest::getBaseUrl() + BUNDLE_PATH + name_, Json::Value(), MAX_ARCHIVE_BYTES,
                     [self](WebResponse* response) { self->handleResponse(response); });
}

void Asset::handleResponse(WebResponse* response) {
    if (!response || !response->getError().empty()) {
        engine::log("AssetHelper : download of %s failed: %s\n", name_.c_str(),
                    response ? response->getError().c_str() : "no response");
        finish(false);
        return;
    }
    // An answer that is not RAW or has no data leaves this empty. saveFile then writes a file of
    // no bytes, which is neither a readable zip nor the 22-byte empty archive, so decompress fails
    // and the bundle ends as not installed.
    std::vector<char> bytes;
    if (response->getType() == WebResponseType::RAW && response->getData())
        bytes = static_cast<engine::HttpResponse*>(response->getData())->getResponseData();
    setData(bytes);
    if (!saveFile()) {
        finish(false);
        return;
    }
    const std::string zipPath = getZipPath();
    const bool extracted = decompress(zipPath);
    // The archive is deleted only after a successful extraction; after a failed one it stays on
    // disk.
    if (extracted)
        engine::FileUtils::getInstance()->removeFile(zipPath);
    finish(extracted);
}

bool Asset::saveFile() {
    const std::string path = getZipPath();
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) {
        engine::log("AssetHelper : can not save downloaded file %s\n", path.c_str());
        return false;
    }
    const size_t size = data_ ? data_->size() : 0;
    // The size test comes first, so data_ is not dereferenced when setData was never called.
    bool written = size == 0 || std::fwrite(data_->data(), 1, size, out) == size;
    written = std::fclose(out) == 0 && written;
    if (!written)
        engine::log("AssetHelper : can not save downloaded file %s\n", path.c_str());
    return written;
}

bool Asset::decompress(const std::string& zipPath) {
    const size_t separator = zipPath.find_last_of("/\\");
    if (separator == std::string::npos) {
        engine::log("AssetHelper : no root path specified for zip file %s\n", zipPath.c_str());
        return false;
    }
    const std::string root = zipPath.substr(0, separator + 1);
    // "/data/a.zip" gives the root "/data/" and the staging folder "/data/.a.zip.extracting/".
    // Bundle names can't start with a dot, so no bundle's archive takes this name.
    const std::string staging = root + "." + zipPath.substr(separator + 1) + STAGING_SUFFIX;
    std::error_code error;
    // Files left by an interrupted extraction would otherwise be moved into place with the new
    // ones. An error here is not examined; the next call decides whether the folder can be used.
    std::filesystem::remove_all(staging, error);
    if (!engine::FileUtils::getInstance()->createDirectory(staging)) {
        engine::log("AssetHelper : can not create directory %s\n", staging.c_str());
        return false;
    }
    const bool extracted = extractInto(zipPath, root, staging) && moveIntoPlace(staging, root);
    // Runs after success and failure alike; after a success only the emptied folders are left in
    // it.
    std::filesystem::remove_all(staging, error);
    if (!extracted)
        engine::log("AssetHelper : %s not installed, the assets stay as they were\n", zipPath.c_str());
    return extracted;
}

void Asset::finish(bool installed) {
    // Set before the event is queued, so that listeners read the final result from isInstalled.
    installed_ = installed;
    AssetHelper::getInstance()->keepUntilDispatched(this);
    NotificationQueue::pushEvent(AssetHelper::ASSET_DOWNLOAD_COMPLETED, this, false);
}

}  // namespace pool
