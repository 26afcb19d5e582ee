#pragma once

#include <chipmunk/chipmunk.h>

#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class BallMove;

// One shot of a match: the strike (force, cue angle, spin, cue-ball position, cue and aim line)
// and, for shots that come back from the server, the foul judged and how the shot ended. Data
// only; the match keeps its moves, the physics engine never sees one. GUI thread.
class Move : public engine::Ref {
  public:
    // Foul types the server judges.
    static constexpr int FOUL_NONE = 0;
    static constexpr int FOUL_CUE_BALL_POCKETED = 50001;
    static constexpr int FOUL_BLACK_BALL = 50002;
    static constexpr int FOUL_EDGE = 50003;
    static constexpr int FOUL_WRONG_BALL = 50005;
    // The guideline type of a move made here: the standard guideline. Only replayed moves carry
    // one of their own.
    static constexpr int GUIDELINE_STANDARD = -100;
    static constexpr const char* FOUL_DESCRIPTION_KEY = "foul_description_";

    // moveNum -1: made on this device and not yet numbered by the server.
    Move(int moveNum, int userId, int matchId, int cueId);
    ~Move() override;

    // A copy sharing nothing with this move; one reference, owned by the caller.
    Move* clone() const;

    cpVect getForce() const { return force_; }
    void setForce(cpVect force) { force_ = force; }
    cpVect getCuePos() const { return cuePos_; }
    void setCuePos(cpVect pos) { cuePos_ = pos; }
    double getCueAngle() const { return cueAngle_; }
    void setCueAngle(double angle) { cueAngle_ = angle; }
    double getSpinRadius() const { return spinRadius_; }
    void setSpinRadius(double radius) { spinRadius_ = radius; }
    double getSpinAngle() const { return spinAngle_; }
    void setSpinAngle(double angle) { spinAngle_ = angle; }
    int getCurrentCueId() const { return currentCueId_; }
    void setCurrentCueId(int id) { currentCueId_ = id; }
    int getGuidelineType() const { return guidelineType_; }
    void setGuidelineType(int type) { guidelineType_ = type; }
    int getFoulType() const { return foulType_; }
    void setFoulType(int type) { foulType_ = type; }
    int getMatchId() const { return matchId_; }
    int getUserId() const { return userId_; }
    int getMoveNum() const { return moveNum_; }

    // The lists themselves: replay parsing appends to them. The move holds one reference to
    // each ball move it lists.
    std::vector<int>& getPocketedBalls() { return pocketedBalls_; }
    std::vector<BallMove*>& getBallMoves() { return ballMoves_; }

    bool isFoul() const { return foulType_ != FOUL_NONE; }
    // The localised text of "foul_description_<foul type>".
    std::string getFoulDescription() const;

  private:
    std::vector<BallMove*> ballMoves_;
    std::vector<int> pocketedBalls_;
    cpVect force_{-100, -100};
    int currentCueId_;
    int guidelineType_ = GUIDELINE_STANDARD;
    cpVect cuePos_{-100, -100};
    double cueAngle_ = 0;
    double spinRadius_ = 0;
    double spinAngle_ = 0;
    int matchId_;
    int userId_;
    int moveNum_;
    int foulType_ = FOUL_NONE;
};

}  // namespace pool
