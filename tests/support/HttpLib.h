#pragma once

// cpp-httplib for the suites' small peers and clients. The resolver headers it pulls in define
// DELETE, which is also an HTTP method name of the engine.
#include <httplib.h>
#ifdef DELETE
#undef DELETE
#endif
