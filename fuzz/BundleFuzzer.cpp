// Feeds arbitrary bytes to the bundle extraction as a downloaded archive. Crafted entry names,
// links, truncated and garbage archives must end in a refusal or a clean extraction inside the
// archive's own folder, never in a crash, a leak or a file outside it.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "net/Asset.h"
#include "engine/base/Log.h"

namespace {

namespace fs = std::filesystem;

// <temporary>/bundle-fuzz-XXXXXX/inside/: the archive and what it extracts live in "inside"; the
// folder around it must stay empty but for "inside".
const fs::path& outerFolder() {
    static const fs::path outer = [] {
        std::string pattern = (fs::temp_directory_path() / "bundle-fuzz-XXXXXX").string();
        if (!mkdtemp(pattern.data()))
            abort();
        fs::create_directories(fs::path(pattern) / "inside");
        std::atexit([] {
            std::error_code error;
            fs::remove_all(outerFolder(), error);
        });
        return fs::path(pattern);
    }();
    return outer;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool quiet = [] {
        engine::setLogSink([](const std::string&) {});
        return true;
    }();
    (void)quiet;
    const fs::path inside = outerFolder() / "inside";
    const std::string zipPath = (inside / "bundle.zip").string();
    if (FILE* out = std::fopen(zipPath.c_str(), "wb")) {
        std::fwrite(data, 1, size, out);
        std::fclose(out);
    }
    pool::Asset::decompress(zipPath);
    for (const auto& entry : fs::directory_iterator(outerFolder()))
        if (entry.path().filename() != "inside")
            abort();
    std::error_code error;
    fs::remove_all(inside, error);
    fs::create_directories(inside, error);
    return 0;
}
