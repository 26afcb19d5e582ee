#pragma once

#include <memory>

namespace server {

class ChatStore;
class MatchService;
class MatchStore;
class Router;
struct ServerContext;

// The chat of a match and the players' relationships (favourite, muted, blocked).
void addChatRoutes(Router& router, ServerContext& context, std::shared_ptr<MatchService> service,
                   std::shared_ptr<MatchStore> matches, std::shared_ptr<ChatStore> chats);

}  // namespace server
