#include "model/Player.h"

#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "net/ServerRequest.h"

namespace pool {

namespace {
const char* const LEVEL_ICON_PREFIX = "cmp_level_icon_";
constexpr int LEVELS_PER_ICON = 5;
constexpr int32_t MILLION = 1000000;

bool hasBalance(CreditType type) {
    const int index = static_cast<int>(type);
    return index >= 0 && index < Player::CREDIT_TYPES;
}
}  // namespace

const std::array<int, Player::LAST_LEVEL - 1> Player::XP_ARRAY = {
    25,     343,    716,    1153,   1661,   2247,   2917,   3677,   4532,   5487,    //
    6546,   7714,   8995,   10393,  11911,  13554,  15325,  17227,  19264,  21439,   //
    23755,  26215,  28822,  31580,  34490,  37556,  40781,  44167,  47716,  51431,   //
    55315,  59370,  63599,  68004,  72587,  77351,  82298,  87430,  92750,  98259,   //
    103960, 109855, 115946, 122235, 128724, 135415, 142310, 149411, 156720, 164239,  //
    171969, 179913, 188072, 196449, 205045, 213862, 222901, 232165, 241655, 251373,  //
    261321, 271500, 281912, 292559, 303442, 314563, 325924, 337526, 349371, 361460,  //
    373795, 386378, 399210, 412293, 425628, 439217, 453061, 467162, 481521, 496140,  //
    511020, 526163, 541570, 557242, 573181, 589388, 605865, 622613, 639634, 656929,  //
    674499, 692346, 710471, 728875, 747560, 766527, 785777, 805312, 825133,
};

std::array<int32_t, Player::CREDIT_TYPES> Player::credits = {0, 0, 0};

Player* Player::create(int serverId, const std::string& name, const std::string& facebookId, int avatarId) {
    return new Player(serverId, name, facebookId, avatarId);
}

Player* Player::getCurrentPlayer() {
    if (!ServerRequest::isLoggedIn())
        return nullptr;
    int id = ServerRequest::getCurrentUser();
    if (Player* player = getPlayer(id))
        return player;
    Player* player = create(id, "");
    addPlayer(player);
    return player;
}

Player* Player::getPlayer(int id) {
    return dynamic_cast<Player*>(BasicPlayer::getPlayer(id));
}

std::vector<Player*> Player::getPlayers() {
    std::vector<Player*> players;
    for (BasicPlayer* record : getAllPlayers())
        if (auto* player = dynamic_cast<Player*>(record))
            players.push_back(player);
    return players;
}

int Player::getCompletedMatches() const {
    return getWins() + getLosses();
}

int Player::getLevelFromXp(int xp) {
    int sum = 0;
    for (size_t k = 0; k < XP_ARRAY.size(); ++k) {
        sum += XP_ARRAY[k];
        if (xp < sum)
            return static_cast<int>(k) + 1;
    }
    return LAST_LEVEL;
}

std::string Player::getLevelIconName(int level) {
    return LEVEL_ICON_PREFIX + std::to_string(level / LEVELS_PER_ICON * LEVELS_PER_ICON);
}

int32_t Player::getCredits(CreditType type) {
    return hasBalance(type) ? credits[static_cast<size_t>(type)] : 0;
}

void Player::setCredits(int32_t amount, CreditType type) {
    if (!hasBalance(type) || credits[static_cast<size_t>(type)] == amount)
        return;
    credits[static_cast<size_t>(type)] = amount;
    NotificationQueue::pushEvent(CREDITS_UPDATED, nullptr, true);
}

void Player::resetForTests() {
    BasicPlayer::resetForTests();
    credits.fill(0);
}

std::string getCreditsDescription(int32_t amount) {
    if (amount < MILLION)
        return std::to_string(amount);
    // Whole millions lose their decimals, others keep a few: the counter has room for about six
    // characters.
    return Localiser::getFormattedFloat(static_cast<float>(amount) / static_cast<float>(MILLION)) + "m";
}

}  // namespace pool
