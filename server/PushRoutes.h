#pragma once

#include "server/Router.h"

namespace server {

struct ServerContext;

// The long poll through which the desktop's stand-in for the phone's push service fetches the
// messages queued for its user.
void addPushRoutes(Router& router, ServerContext& context);

}  // namespace server
