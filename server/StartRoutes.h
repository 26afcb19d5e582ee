#pragma once

#include <atomic>
#include <memory>

#include "server/Router.h"

namespace server {

struct ServerContext;

// Whether the server is in maintenance; shared by the routes that report it and switched by the
// server's owner (tests) from any thread.
using MaintenanceSwitch = std::shared_ptr<std::atomic<bool>>;

// What the client asks when it starts and reconnects: the status document ("status" is "up", or
// "maintenance" while the switch is on) and "health" (the game server itself answers).
void addStartRoutes(Router& router, ServerContext& context, const MaintenanceSwitch& maintenance);

}  // namespace server
