#pragma once

#include <string>

#include "engine/base/Ref.h"

namespace pool {

class WebResponse;

// Has the game server credit one pack the store already owns, consumes it at the store once the
// server confirmed the order, and ends with one outcome notification (object: the response, or
// none). Holds itself until its answer came. GUI thread.
class PackageHelper : public engine::Ref {
  public:
    static constexpr const char* PACKAGE_PURCHASE_SUCCESS = "package_purchase_success";
    static constexpr const char* PACKAGE_PURCHASE_FAILURE = "package_purchase_failure";

  protected:
    // Sends the crediting request of the store's purchase record to the path.
    static void credit(const std::string& path, const std::string& data, const std::string& signature);
};

}  // namespace pool
