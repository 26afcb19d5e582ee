#include "model/TicketsHelper.h"

namespace pool {

void TicketsHelper::purchaseComplete(const std::string& data, const std::string& signature) {
    credit(BUY_TICKETS_PATH, data, signature);
}

}  // namespace pool
