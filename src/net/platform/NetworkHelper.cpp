/*
 * Asks the Java adapter for the connection state and turns reported changes into one queued event.
 * The state stored by init is the baseline that later reports are compared with, while
 * getConnectionStatus bypasses it and asks again.
 */
#include "net/platform/NetworkHelper.h"

#include <string>

#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "java/JavaRegistry.h"

namespace pool {

namespace {

const std::string NETWORK_ADAPTER = std::string(java::PACKAGE) + "NetworkAdapter";

ConnectionStatus askAdapter() {
    return java::callStaticBooleanMethod(NETWORK_ADAPTER, "isConnected", "()Z") ? CONNECTION_CONNECTED
                                                                                : CONNECTION_NOT_CONNECTED;
}

}  // namespace

void NetworkHelper::init() {
    // Stored without an event, so listeners hear only of changes after this point.
    connectionStatus = askAdapter();
}

ConnectionStatus NetworkHelper::getConnectionStatus() {
    return askAdapter();
}

void NetworkHelper::connectionStatusChanged() {
    // The report carries no state of its own, so the adapter is asked for the current one.
    ConnectionStatus status = askAdapter();
    // One atomic swap: two reports racing on Java threads raise the event once per real change.
    if (connectionStatus.exchange(status) != status)
        NotificationQueue::pushEvent(NETWORK_STATUS_CHANGED, nullptr, false);
    // Logged for every report, including those that changed nothing.
    engine::log("network status changed %i", int(status));
}

void NetworkHelper::resetForTests() {
    connectionStatus = CONNECTION_NOT_CONNECTED;
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &NetworkHelper::resetForTests);
}  // namespace

}  // namespace pool

extern "C" {

void Java_com_quillmoor_common_NetworkAdapter_connectionStatusChanged(JNIEnv* /*env*/, jclass /*clazz*/) {
    pool::NetworkHelper::connectionStatusChanged();
}
}
