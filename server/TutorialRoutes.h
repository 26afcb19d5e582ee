#pragma once

#include <string>

#include "server/Database.h"


namespace server {

class Router;
struct ServerContext;

// The achievement that finishing the gameplay tutorial counts.
constexpr int GENERAL_TUTORIAL_ACHIEVEMENT_ID = 0;
constexpr int SPIN_TUTORIAL_ACHIEVEMENT_ID = 1;

// Which tutorials each account has finished, by the achievement that counts them. In the
// server's database; every value a bound parameter. Thread-safe.
class TutorialStore {
public:
    // Makes its tables when missing; throws StoreError.
    explicit TutorialStore(Database& database);
    TutorialStore(const TutorialStore&) = delete;
    TutorialStore& operator=(const TutorialStore&) = delete;

    bool isComplete(long long userId, int achievementId);
    // Once per account and tutorial: a second completion changes nothing.
    void complete(long long userId, int achievementId);

private:
    Database& database_;
};

// POST complete_tutorial {"id": the tutorial's achievement}: the account has finished it, which
// the achievement's progress shows from then on; {"id"}. 422 for an id that counts no tutorial.
void addTutorialRoutes(Router& router, ServerContext& context);

}  // namespace server
