#pragma once

namespace pool {

// Returns the engine, the Java-layer registry and every singleton of the library to the state of
// a freshly started process. Tests call it before each case; the game never does.
void resetProcessStateForTests();

}  // namespace pool
