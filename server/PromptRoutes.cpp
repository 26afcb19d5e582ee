// Like and rating marks of an account: GET users/has_liked_facebook ({"l"}), GET users/has_rated
// ({"r"}), and POST users/like_facebook and users/rate, which set them. Signed-in calls only.
#include <json/value.h>

#include "server/Framing.h"
#include "server/Server.h"
#include "server/ServiceRoutes.h"
#include "server/ServiceStore.h"

namespace server {

void addPromptRoutes(Router& router, const std::shared_ptr<ServiceContext>& services) {
    const int minimumApi = services->server.settings.minimumApi;
    // One route per path: the mark it reads or sets.
    auto route = [services, minimumApi](bool (ServiceStore::*read)(long long), void (ServiceStore::*set)(long long),
                                        const char* member) {
        return Framing::framed(minimumApi, [services, read, set, member](const Request&, const Call& call, Response& res) {
            std::optional<long long> user = Framing::authenticate(call, services->server.store, res);
            if (!user) return;
            Json::Value answer(Json::objectValue);
            if (set)
                (services->store.get()->*set)(*user);
            else
                answer[member] = (services->store.get()->*read)(*user);
            Framing::answer(res, answer);
        });
    };
    router.add("GET", "/users/has_liked_facebook", route(&ServiceStore::hasLiked, nullptr, "l"));
    router.add("GET", "/users/has_rated", route(&ServiceStore::hasRated, nullptr, "r"));
    router.add("POST", "/users/like_facebook", route(nullptr, &ServiceStore::setLiked, nullptr));
    router.add("POST", "/users/rate", route(nullptr, &ServiceStore::setRated, nullptr));
}

}  // namespace server
