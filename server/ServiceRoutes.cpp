/*
 * Builds the one ServiceContext that the social, purchase and prompt route groups share, with a
 * single store and a single verifier. A missing purchase key is logged once here, and the purchase
 * routes are added all the same.
 */
#include "server/ServiceRoutes.h"

#include "server/PurchaseVerifier.h"
#include "server/Server.h"
#include "server/ServiceStore.h"

namespace server {

void addServiceRoutes(Router& router, ServerContext& context) {
    auto services = std::make_shared<ServiceContext>(ServiceContext{
        context, std::make_shared<ServiceStore>(context.database),
        std::make_shared<PurchaseVerifier>(context.settings.purchaseKeyFile)});
    if (!services->verifier->hasKey())
        context.log("no usable purchase key: every purchase is refused");
    addSocialRoutes(router, services);
    addPurchaseRoutes(router, services);
    addPromptRoutes(router, services);
}

}  // namespace server
