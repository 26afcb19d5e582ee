#pragma once

namespace server {

class Router;
struct ServerContext;

// The timed events: the list, entering one (its fee through the bank, a run on the event's
// table) and claiming an ended event's prize.
void addCompetitionRoutes(Router& router, ServerContext& context);

}  // namespace server
