#pragma once

#include <atomic>
#include <cstdint>

#include "java/JniTypes.h"

namespace pool {

// Whether the device has a network connection.
enum ConnectionStatus : int32_t {
    CONNECTION_CONNECTED = 1,
    CONNECTION_NOT_CONNECTED = 2,
};

// The bridge to the Java network adapter: the last known connection state, and the event
// "network_status_changed" once per change the Java layer reports. Static members only; the state
// lives for the process. GUI thread, except connectionStatusChanged.
class NetworkHelper {
  public:
    static constexpr const char* NETWORK_STATUS_CHANGED = "network_status_changed";

    // Asks the adapter once and stores the state (not connected when it can't be asked).
    static void init();
    // Asks the adapter now; the stored state stays as it is.
    static ConnectionStatus getConnectionStatus();
    // Any thread (the Java layer's): asks the adapter and, when the answer differs from the
    // stored state, stores it and queues "network_status_changed" for the GUI thread.
    static void connectionStatusChanged();

    // Back to the state of a fresh process: for tests.
    static void resetForTests();

  private:
    // Written on the Java layer's thread, read on the GUI thread.
    static inline std::atomic<int32_t> connectionStatus{CONNECTION_NOT_CONNECTED};
};

}  // namespace pool

extern "C" {
// Exported to the Java network adapter; called on its thread.
void Java_com_quillmoor_common_NetworkAdapter_connectionStatusChanged(JNIEnv* env, jclass clazz);
}
