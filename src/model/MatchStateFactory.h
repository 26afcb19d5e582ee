#pragma once

namespace pool {

class GameMode;
class GameRule;
class MatchState;

// Makes the state object of a rule and a mode; the mode names its factory. The two factories
// are singletons that live for the process; any thread.
class MatchStateFactory {
  public:
    static const MatchStateFactory* getInstance();
    // A plain state, which never completes on its own. Never destroyed.
    virtual MatchState* create(const GameRule* rule, const GameMode* mode) const;

  protected:
    MatchStateFactory() = default;
    ~MatchStateFactory() = default;
};

class EightBallMatchStateFactory : public MatchStateFactory {
  public:
    static const MatchStateFactory* getInstance();
    // A state that completes automatically.
    MatchState* create(const GameRule* rule, const GameMode* mode) const override;

  private:
    EightBallMatchStateFactory() = default;
    ~EightBallMatchStateFactory() = default;
};

}  // namespace pool
