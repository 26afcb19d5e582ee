#pragma once

#include <filesystem>
#include <stdexcept>
#include <string>

#include <unistd.h>

// Creates a fresh directory under the system's temporary folder; its path, without a trailing "/".
inline std::string makeTempDir(const std::string& prefix = "pool-test") {
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temporary directory");
    return pattern;
}

// A fresh temporary directory, removed with everything in it.
class TempDir {
public:
    explicit TempDir(const std::string& prefix = "pool-test") : path_(makeTempDir(prefix)) {}
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // With a trailing "/".
    std::string path() const { return path_ + "/"; }

private:
    std::string path_;
};
