/*
 * Stores a raw pointer and hands it back unchanged.
 */
#include "core/PointerWrapper.h"

namespace pool {

PointerWrapper::PointerWrapper(void* value) : value_(value) {}

void* PointerWrapper::getValue() const {
    return value_;
}

}  // namespace pool
