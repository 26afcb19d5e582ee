/*
 * Wraps POOL_SOURCE_ROOT in a filesystem path, without checking that it exists.
 */
#include "support/SourceRoot.h"

namespace pool::testing {

std::filesystem::path sourceRoot() {
    return std::filesystem::path(POOL_SOURCE_ROOT);
}

}  // namespace pool::testing
