#pragma once

#include "model/MiniGame.h"

namespace pool {

// The prize wheel (game type 1): twelve prize sectors of 30 degrees. Keeps the wheel's position as
// the server confirmed it, sends a spin with the displacement the node predicted, and takes the
// server's displacement; the prize sector follows from the new position. GUI thread.
class Wheel : public MiniGame {
  public:
    static constexpr const char* SPIN_PATH = "spin_wheel";
    static constexpr const char* DISPLACEMENT = "displacement";
    static constexpr const char* POSITION = "pos";
    static constexpr const char* USER_ID = "id";

    explicit Wheel(int position);

    void handleConfigServerResponse(WebResponse* response, const Callback& callback) override;
    int getPosition() const { return position_; }
    int getDisplacement() const { return displacement_; }
    int getLaunchRotation() const { return launchRotation_; }
    // The prize at list position result id (the server lists one per sector, in sector order);
    // an empty prize when the list is shorter.
    MiniGameConfig getCurrentReward() const;
    // Records the launch rotation and sends the spin; the callback follows the handled answer.
    void getSpinResultFromServer(int displacement, int launchRotation, const Callback& callback);
    void handleGetSpinResultFromServerResponse(WebResponse* response, const Callback& callback);

  private:
    int position_;
    int displacement_ = 0;
    int launchRotation_ = 0;
};

}  // namespace pool
