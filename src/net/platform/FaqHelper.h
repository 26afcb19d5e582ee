#pragma once

namespace pool {

// The bridge to the help desk of the Java layer. Only the build version for now, which the
// player details sent to the help desk carry. GUI thread.
class FaqHelper {
  public:
    static void init(int version);
    // 0 before start-up.
    static int getVersion();
    static void resetForTests();
};

}  // namespace pool
