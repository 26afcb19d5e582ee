#pragma once

#include <string>

namespace server {

// The sandbox social network's profile pictures: a PNG of the asked size (clamped to 1 to
// MAX_SIDE pixels a side) showing a light figure on a colour of its own for each profile id.
// Stateless.
class ProfilePicture {
public:
    static constexpr int MAX_SIDE = 512;
    static constexpr int DEFAULT_SIDE = 100;

    static std::string png(const std::string& profileId, int width, int height);
};

}  // namespace server
