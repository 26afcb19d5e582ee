#include "server/TutorialRoutes.h"

#include <sqlite3.h>

#include <memory>

#include "server/Framing.h"
#include "server/Server.h"
#include "server/SqliteStatement.h"

namespace server {

namespace {

const char* const SCHEMA = R"sql(
CREATE TABLE IF NOT EXISTS tutorial_completions (
    user_id INTEGER NOT NULL,
    achievement_id INTEGER NOT NULL,
    PRIMARY KEY (user_id, achievement_id)
);
)sql";

bool isTutorialAchievement(long long id) {
    return id == GENERAL_TUTORIAL_ACHIEVEMENT_ID || id == SPIN_TUTORIAL_ACHIEVEMENT_ID;
}

}  // namespace

TutorialStore::TutorialStore(Database& database) : database_(database) {
    database_.execute(SCHEMA);
}


bool TutorialStore::isComplete(long long userId, int achievementId) {
    Database::Lease db = database_.reader();
    Statement find(db, "SELECT 1 FROM tutorial_completions WHERE user_id = ? AND achievement_id = ?");
    find.bind(1, userId).bind(2, achievementId);
    return find.step();
}

void TutorialStore::complete(long long userId, int achievementId) {
    Database::Lease db = database_.writer();
    // A repeated pair conflicts with the primary key, and OR IGNORE turns that into no change
    // instead of an error.
    Statement insert(db, "INSERT OR IGNORE INTO tutorial_completions (user_id, achievement_id) VALUES (?, ?)");
    insert.bind(1, userId).bind(2, achievementId).run();
}

void addTutorialRoutes(Router& router, ServerContext& context) {
    auto tutorials = std::make_shared<TutorialStore>(context.database);
    Store* store = &context.store;
    router.add("POST", "/complete_tutorial",
               Framing::framed(context.settings.minimumApi, [tutorials, store](const Request&, const Call& call,
                                                                               Response& res) {
                   std::optional<long long> user = Framing::authenticate(call, *store, res);
                   if (!user) return;
                   const std::optional<long long> id = Framing::integerMember(call.params, "id");
                   if (!id || !isTutorialAchievement(*id)) {
                       Framing::answerError(res, 422, BAD_REQUEST);
                       return;
                   }
                   tutorials->complete(*user, static_cast<int>(*id));
                   Json::Value answer(Json::objectValue);
                   answer["id"] = static_cast<int>(*id);
                   Framing::answer(res, answer);
               }));
}

}  // namespace server
