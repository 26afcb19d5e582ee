#pragma once

namespace engine {

// Work under way on a thread of its own whose result the GUI thread is to receive (a background
// merge, a database batch): begun before the thread starts, ended once the result is queued for
// the GUI thread. A loop that lets no game time pass while the game waits for such work (a
// counted headless run, a test) waits until none is under way. Any thread.
class OutsideWork {
  public:
    static void begin();
    static void end();
    static int count();

    // Begun when made, ended when gone.
    class Scope {
      public:
        Scope() { begin(); }
        ~Scope() { end(); }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;
    };
};

}  // namespace engine
