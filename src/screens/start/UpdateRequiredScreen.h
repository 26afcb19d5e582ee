#pragma once

#include "screens/start/ConnectionScreen.h"

namespace pool {

// The message that this version is too old, with the button to the store page. GUI thread.
class UpdateRequiredScreen : public ConnectionScreen {
  public:
    static constexpr const char* SCREEN_NAME = "update";

    static UpdateRequiredScreen* create() { return make<UpdateRequiredScreen>(); }
    std::string getScreenName() const override { return SCREEN_NAME; }

  private:
    friend class ConnectionScreen;
    UpdateRequiredScreen() : ConnectionScreen(SCREEN_NAME) {}
};

}  // namespace pool
