#pragma once

#include <functional>

#include "server/Framing.h"
#include "server/MatchService.h"
#include "server/Router.h"

namespace server {

struct ServerContext;

// The match calls' answer: the service's body, or its refusal in the wire format with the
// members the refusal carries (the real counts, say) beside its code.
void answerWith(Response& res, const ServiceAnswer& answer);
using UserCall = std::function<ServiceAnswer(long long user, const Request& request, const Call& call)>;
// A signed-in call answered at once.
Handler signedIn(ServerContext& context, UserCall call);
// A signed-in call whose work (a shot on the table) runs on the server's table threads.
HeldHandler signedInSlow(ServerContext& context, UserCall call);

// The match calls: starting and answering matches, shots, the match list, replays, players and
// the configuration answer. The match service they share lives as long as the router.
void addMatchRoutes(Router& router, ServerContext& context);

}  // namespace server
