/*
 * Holds one process-wide, non-owning view pointer that is null at start.
 */
#include "core/ViewHost.h"

namespace pool {

namespace {
ViewHost* current = nullptr;
}  // namespace

ViewHost* ViewHost::getCurrent() {
    return current;
}

void ViewHost::setCurrent(ViewHost* view) {
    current = view;
}

}  // namespace pool
