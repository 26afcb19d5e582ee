#pragma once

#include "ui/ScreenController.h"

namespace engine {
class Ref;
}

namespace pool {

class WebResponse;

// Base of the two controllers that fetch the store items and the configuration and then resume
// the live match the configuration named (start-up and the foreground refresh): counts the store
// check and each pending store package it delivers as steps, asks the server for the running
// live match, falls back to the named match when none runs, and routes by the state of the
// match fetched. GUI thread.
class LiveMatchResumingState : public VisitedState {
  public:
    // Observers of "has_updated_match" and "no_live_match"; the object is not used.
    void handleCurrentLiveMatchUpdated(engine::Ref* object);
    void handleCurrentLiveMatchCompleted(engine::Ref* object);

    int getLiveMatchId() const { return liveMatchId; }

  protected:
    // The store check as a step, and a step for each pending store package it delivers. The
    // check ends once with "config_has_updated_iap"; a package's step ends with that package's
    // own outcome, not with the "config_has_updated" that the configuration raises too. Clears
    // what an earlier entry counted.
    void startStoreItemsStep();
    virtual void addStep() = 0;
    virtual void completeStep() = 0;

    // GET "current_live_match", observed for the entry until one of its outcomes arrives.
    void resumeLiveMatch();

    // Where the live routing goes without a current match.
    virtual ScreenState* getStateWithoutMatch() = 0;
    // Where the controller goes when no live match is to be resumed; the waiter, when set, runs
    // on the next controller too.
    virtual void routeWithoutLiveMatch(const Callback& waiter) = 0;
    // Around the change of the live routing.
    virtual void beforeLiveRouting() {}
    virtual void afterLiveRouting() {}

    // The rows that start-up and the refresh share before their own: the tournament ladder (its
    // first poll as waiter), then the live queue (its polling as waiter). Null when neither.
    static ScreenState* getTournamentOrQueueState(Callback& waiter);
    // Both waiters, either of which may be unset.
    static Callback bothWaiters(const Callback& first, const Callback& second);
    // Registers the waiter (when set) on next, then changes to it.
    void changeStateWithWaiter(ScreenState* next, const Callback& waiter);

    // The live match named by the configuration answer; 1 for none.
    int liveMatchId = 1;

    // The entry is the visit every show() begins (whatever an earlier entry still awaits no
    // longer counts), and leaving the screen ends it: a step answered later shows nothing.

  private:
    void completePackage();
    void stopObservingLiveMatch();
    // The live-match request ended with neither a match nor "no live match": an error answer
    // the central handling left alone (shown for 3.0 s before the routing goes on), or the
    // player waits in the live queue.
    void handleLiveMatchRequestEnded(engine::Ref* object);

    bool storeItemsDone = false;
    int packagesPending = 0;
};

}  // namespace pool
