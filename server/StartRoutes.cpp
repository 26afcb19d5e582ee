// The start-up calls.
//
// GET /status: {"status": "up"}, or {"status": "maintenance"} while the server is in maintenance.
//   Not framed: the client fetches it without "api" or a token.
// GET health: {} when the game server serves; 503 {"error": 10107} in maintenance. A session
//   token sent along must be known (401 otherwise), so that a lost session is found here too.
#include "server/StartRoutes.h"

#include "server/Framing.h"
#include "server/Server.h"

namespace server {

namespace {

constexpr const char* STATUS_PATH = "/status";
constexpr const char* HEALTH_PATH = "/health";
constexpr const char* STATUS = "status";
constexpr const char* STATUS_UP = "up";
constexpr const char* STATUS_MAINTENANCE = "maintenance";

}  // namespace

void addStartRoutes(Router& router, ServerContext& context, const MaintenanceSwitch& maintenance) {
    ServerContext* ctx = &context;
    router.add("GET", STATUS_PATH, [maintenance](const Request&, Response& res) {
        Json::Value status(Json::objectValue);
        status[STATUS] = maintenance->load() ? STATUS_MAINTENANCE : STATUS_UP;
        Framing::answer(res, status);
    });
    router.add("GET", HEALTH_PATH,
               Framing::framed(context.settings.minimumApi, [ctx, maintenance](const Request&, const Call& call, Response& res) {
                   if (maintenance->load()) {
                       Framing::answerError(res, 503, IN_MAINTENANCE);
                       return;
                   }
                   if (!call.authToken.empty() && !Framing::authenticate(call, ctx->store, res))
                       return;
                   Framing::answer(res, Json::Value(Json::objectValue));
               }));
}

}  // namespace server
