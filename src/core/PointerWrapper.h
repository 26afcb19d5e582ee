#pragma once

#include "engine/base/Ref.h"

namespace pool {

// Carries a plain pointer (as a rule a JSON value) as a reference-counted object, so that it can
// travel as a notification's object. The wrapper never frees the pointee: whoever created it
// decides who does (as a rule the observer that consumes it). May be created on any thread and
// pushed with its creation reference; it is then released on the GUI thread.
class PointerWrapper : public engine::Ref {
  public:
    // Starts with one reference, which the creator holds.
    explicit PointerWrapper(void* value);

    void* getValue() const;

  private:
    void* value_;
};

}  // namespace pool
