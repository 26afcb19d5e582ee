/*
 * Finds files by name in an ordered list of search folders, and reads, writes, renames and removes
 * them. Readers resolve names through fullPathForFilename(), while the writing methods take full
 * paths as given. Failures come back as false or an empty result rather than as exceptions from
 * the file system calls. One mutex guards the search paths and the writable path; it is released
 * before the disk is touched.
 */
#include "engine/res/FileUtils.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/base/Log.h"
#include "engine/res/Plist.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

constexpr const char* APP_DIRECTORY = "quillmoor-pool/";

std::string withTrailingSlash(std::string path) {
    if (!path.empty() && path.back() != '/') path += '/';
    return path;
}

// An empty variable counts as unset. With only HOME=/home/u the result is /home/u/.local/share/
// plus the application's folder; with neither variable it lies below the working directory.
std::string defaultWritablePath() {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    if (dataHome && *dataHome) return withTrailingSlash(dataHome) + APP_DIRECTORY;
    const char* home = std::getenv("HOME");
    if (home && *home) return withTrailingSlash(home) + ".local/share/" + APP_DIRECTORY;
    return std::string("./") + APP_DIRECTORY;
}

// Compares whole path components, so "a/../b" is caught while "a..b" passes.
bool hasParentComponent(const std::string& name) {
    for (const fs::path& part : fs::path(name))
        if (part == "..") return true;
    return false;
}

bool isAbsolute(const std::string& name) {
    return !name.empty() && name.front() == '/';
}

// The error_code overload turns a failed lookup into false instead of an exception.
bool isRegularFile(const std::string& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

bool isDirectory(const std::string& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

// Opening with "wb" empties an existing file at once, so a failure can leave it cut short;
// replaceFileDurably() avoids that by writing elsewhere first.
bool writeBytes(const void* data, size_t size, const std::string& fullPath) {
    if (fullPath.empty()) return false;
    FILE* file = std::fopen(fullPath.c_str(), "wb");
    if (!file) {
        log("FileUtils: cannot open %s for writing", fullPath.c_str());
        return false;
    }
    bool ok = size == 0 || std::fwrite(data, 1, size, file) == size;
    // fclose stands first so that it runs even after a short write. Its result counts because
    // buffered bytes may reach the file only here.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) log("FileUtils: writing %s failed", fullPath.c_str());
    return ok;
}

std::function<void(const std::string&)> syncObserver;

// The observer hears of each attempt before the file is opened, so also of those that fail.
bool syncPath(const std::string& path, int flags) {
    if (syncObserver) syncObserver(path);
    int fd = ::open(path.c_str(), flags | O_CLOEXEC);
    if (fd < 0) return false;
    bool ok = ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

}  // namespace

void FileUtils::setSyncObserverForTests(std::function<void(const std::string& path)> observer) {
    syncObserver = std::move(observer);
}

bool FileUtils::replaceFileDurably(const std::string& data, const std::string& fullPath) const {
    if (fullPath.empty()) return false;
    // Placed beside the target, so that the rename stays within one folder.
    const std::string temporary = fullPath + ".tmp";
    const std::string folder = fs::path(fullPath).parent_path().string();
    // The order matters: the content is synced before the rename gives it the final name, so a
    // crash should not leave that name on half-written data. The chain stops at the first failure,
    // with the old file still in place.
    bool ok = writeBytes(data.data(), data.size(), temporary) && syncPath(temporary, O_RDONLY) &&
              renameFile(temporary, fullPath);
    if (!ok) {
        removeFile(temporary);
        return false;
    }
    // The rename itself lives in the folder.
    if (!syncPath(folder.empty() ? "." : folder, O_RDONLY | O_DIRECTORY)) {
        // The new content already stands under its final name here; false means that the rename
        // may not survive a crash.
        log("FileUtils: cannot sync the folder of %s", fullPath.c_str());
        return false;
    }
    return true;
}

FileUtils* FileUtils::getInstance() {
    static FileUtils instance;
    return &instance;
}

void FileUtils::setSearchPaths(const std::vector<std::string>& paths) {
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    // An empty entry would stay empty and make names resolve against the working directory.
    for (const std::string& p : paths)
        if (!p.empty()) searchPaths_.push_back(withTrailingSlash(p));
}

// Lookup takes the first match, so a path added at the front overrides the others. Duplicates are
// kept.
void FileUtils::addSearchPath(const std::string& path, bool front) {
    if (path.empty()) return;
    std::lock_guard<std::mutex> lock(mutex_);
    std::string p = withTrailingSlash(path);
    if (front)
        searchPaths_.insert(searchPaths_.begin(), p);
    else
        searchPaths_.push_back(p);
}

std::vector<std::string> FileUtils::getSearchPaths() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return searchPaths_;
}

std::string FileUtils::getWritablePath() const {
    std::string path;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        path = writablePath_.empty() ? defaultWritablePath() : writablePath_;
    }
    // A failure is only logged; the path is returned all the same, and the caller notices when
    // writing to it fails.
    if (!isDirectory(path) && !createDirectory(path)) log("FileUtils: cannot create %s", path.c_str());
    return path;
}

// An empty path stays empty and so brings back the default location.
void FileUtils::setWritablePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    writablePath_ = withTrailingSlash(path);
}

// An absolute name is returned without checking that it exists. For a relative one the first
// folder that has it wins: with a/ and b/ both holding x.png the result is a/x.png. Folders match
// too, which isDirectoryExist() relies on; an empty result means not found or refused.
std::string FileUtils::fullPathForFilename(const std::string& filename) const {
    if (filename.empty()) return "";
    if (isAbsolute(filename)) return filename;
    if (hasParentComponent(filename)) {
        log("FileUtils: refused the relative name %s (it leaves the search paths)", filename.c_str());
        return "";
    }
    // Works on a copy of the list, so the mutex is not held during the disk lookups.
    for (const std::string& dir : getSearchPaths()) {
        std::string candidate = dir + filename;
        std::error_code ec;
        if (fs::exists(candidate, ec)) return candidate;
    }
    return "";
}

bool FileUtils::isFileExist(const std::string& filename) const {
    std::string path = fullPathForFilename(filename);
    return !path.empty() && isRegularFile(path);
}

bool FileUtils::isDirectoryExist(const std::string& path) const {
    std::string full = fullPathForFilename(path);
    return !full.empty() && isDirectory(full);
}

// An empty result can mean a missing file, a failed read or a file with no bytes; callers cannot
// tell these apart.
std::vector<unsigned char> FileUtils::getDataFromFile(const std::string& filename) const {
    std::vector<unsigned char> data;
    std::string path = fullPathForFilename(filename);
    // On Linux a folder can be opened for reading too, so it is ruled out beforehand.
    if (path.empty() || !isRegularFile(path)) return data;
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return data;
    unsigned char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + n);
    if (std::ferror(file)) {
        log("FileUtils: reading %s failed", path.c_str());
        // Drops what was read so far, so that no caller takes part of a file for the whole.
        data.clear();
    }
    std::fclose(file);
    return data;
}

std::string FileUtils::getStringFromFile(const std::string& filename) const {
    std::vector<unsigned char> data = getDataFromFile(filename);
    return std::string(data.begin(), data.end());
}

// An empty file is treated like a missing one. After a parse error the map is returned as the
// parser left it, with the error logged.
ValueMap FileUtils::getValueMapFromFile(const std::string& filename) const {
    std::vector<unsigned char> data = getDataFromFile(filename);
    if (data.empty()) {
        log("FileUtils: no property list %s", filename.c_str());
        return ValueMap();
    }
    std::string error;
    ValueMap map = Plist::parseDictionary(reinterpret_cast<const char*>(data.data()), data.size(), error);
    if (!error.empty()) log("FileUtils: %s is broken (%s)", filename.c_str(), error.c_str());
    return map;
}

bool FileUtils::writeStringToFile(const std::string& data, const std::string& fullPath) const {
    return writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::writeDataToFile(const std::vector<unsigned char>& data, const std::string& fullPath) const {
    return writeBytes(data.data(), data.size(), fullPath);
}

bool FileUtils::createDirectory(const std::string& path) const {
    if (path.empty()) return false;
    std::error_code ec;
    // Creates missing parents as well. Its own result is false for a folder that already exists,
    // so success is judged by whether the folder is there afterwards.
    fs::create_directories(path, ec);
    return isDirectory(path);
}

// On POSIX systems this removes an empty folder too.
bool FileUtils::removeFile(const std::string& fullPath) const {
    return !fullPath.empty() && std::remove(fullPath.c_str()) == 0;
}

bool FileUtils::renameFile(const std::string& oldFullPath, const std::string& newFullPath) const {
    if (oldFullPath.empty() || newFullPath.empty()) return false;
    // On POSIX systems an existing file under the new name is replaced in one step, which
    // replaceFileDurably() builds on.
    return std::rename(oldFullPath.c_str(), newFullPath.c_str()) == 0;
}

void FileUtils::resetForTests() {
    syncObserver = nullptr;
    std::lock_guard<std::mutex> lock(mutex_);
    searchPaths_.clear();
    // An empty path makes getWritablePath() work out the default from the environment again.
    writablePath_.clear();
}

}  // namespace engine
