#pragma once

#include <string>
#include <utility>

#include "engine/base/Ref.h"

namespace pool {

// A text as a reference-counted object, so that it can travel as a notification's object (the
// id of a chat message, the id of a changed match). Created with one reference; may be created on
// any thread and handed to the notification queue, which releases it on the GUI thread.
class RefString : public engine::Ref {
  public:
    explicit RefString(std::string text) : text_(std::move(text)) {}

    const std::string& getString() const { return text_; }

  private:
    std::string text_;
};

}  // namespace pool
