#pragma once

#include <filesystem>

namespace pool::testing {

// The source tree of this build, for the suites that read the project's own files. Only
// SourceRoot.cpp is compiled with its path, so that the suites' other objects are the same in
// every checkout and a compiler cache hands them to a fresh clone.
std::filesystem::path sourceRoot();

}  // namespace pool::testing
