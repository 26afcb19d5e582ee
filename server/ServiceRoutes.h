#pragma once

#include <memory>

#include "server/Router.h"

namespace server {

struct ServerContext;
class ServiceStore;
class PurchaseVerifier;

// What the routes of the phone's services share: their store and the store's signature check.
struct ServiceContext {
    ServerContext& server;
    std::shared_ptr<ServiceStore> store;
    std::shared_ptr<PurchaseVerifier> verifier;
};

// Every route of the phone's services: the sandbox social network and the game's social
// sign-in, link and unlink, the store's purchases, and the like and rating marks.
void addServiceRoutes(Router& router, ServerContext& context);

// The sandbox social network ("graph/": its sign-in, the profile check "me", profile pictures)
// and the game's calls that take its access tokens.
void addSocialRoutes(Router& router, const std::shared_ptr<ServiceContext>& services);
// GET and POST "purchases": the orders already credited, and the check of a store record.
void addPurchaseRoutes(Router& router, const std::shared_ptr<ServiceContext>& services);
// Whether the player liked the game's page or rated the game, and the reports that they did.
void addPromptRoutes(Router& router, const std::shared_ptr<ServiceContext>& services);

}  // namespace server
