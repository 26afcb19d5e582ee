#pragma once

#include <string>

namespace pool {

// Secrets never reach the log: before a URL (with its query string) or a JSON body is logged, the
// values of the members that carry the session token, passwords, social-network tokens and device
// registration ids, and those that name the player (e-mail address, login), are replaced by
// "[redacted]". Anything else stays readable. Any thread.
std::string redactSecrets(const std::string& text);

}  // namespace pool
