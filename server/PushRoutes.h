#pragma once

#include <httplib.h>

namespace server {

struct ServerContext;

// The long poll through which the desktop's stand-in for the phone's push service fetches the
// messages queued for its user.
void addPushRoutes(httplib::Server& http, ServerContext& context);

}  // namespace server
