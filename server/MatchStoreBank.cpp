// The bank of the match store: the balances match results pay into, the cue catalogue and the
// owned cues, and the boost each player chose in a match.
#include "server/Bank.h"
#include "server/CueCatalogue.h"
#include "server/MatchService.h"
#include "server/MatchStore.h"
#include "server/ShopCatalogue.h"

namespace server {

namespace {

// Serves wallets, shop items, ownership and boost choices through the Bank interface, from a match
// store of its own on the shared database. saveWallet writes absolute amounts, so a caller that
// reads a wallet, changes it and saves it needs one transaction around all three steps. The
// transactions opened in here join that outer one.
class MatchStoreBank : public Bank {
public:
    explicit MatchStoreBank(Database& database) : store_(database) {}

    void transaction(const std::function<void()>& work) override { store_.transaction(work); }
    Wallet wallet(long long userId) override {
        const Balances balances = store_.balances(userId);
        return Wallet{balances.credits, balances.boosts, balances.xp};
    }
    void saveWallet(long long userId, const Wallet& wallet) override {
        // Balances are read again so that streak, move and potted-ball counts survive the save.
        // The wallet's xp is not written back: changing it from 50 to 80 leaves 50 stored.
        store_.transaction([&] {
            Balances balances = store_.balances(userId);
            balances.credits = wallet.credits;
            balances.boosts = wallet.boosts;
            store_.saveBalances(userId, balances);
        });
    }
    std::optional<BankItem> item(long long itemId) override {
        // Cues are searched before avatars; the id field of the other kind stays 0.
        for (const CueInfo& cue : CueCatalogue::cues())
            if (cue.itemId == itemId)
                return BankItem{cue.itemId, cue.id, cue.cost, 0};
        if (const AvatarInfo* avatar = ShopCatalogue::avatarOfItem(itemId))
            return BankItem{avatar->itemId, 0, avatar->cost, avatar->id};
        return std::nullopt;
    }
    bool owns(long long userId, int cueId) override { return store_.ownsCue(userId, cueId); }
    void grant(long long userId, int cueId) override { store_.grantCue(userId, cueId); }
    bool ownsAvatar(long long userId, int avatarId) override {
        const AvatarInfo* avatar = ShopCatalogue::findAvatar(avatarId);
        // An avatar id the catalogue lacks counts as not owned, even if a grant is stored.
        return avatar && (avatar->isFree() || store_.ownsAvatar(userId, avatarId));
    }
    void grantAvatar(long long userId, int avatarId) override { store_.grantAvatar(userId, avatarId); }
    BoostRecord recordBoost(long long userId, long long matchId, int boost) override {
        BoostRecord outcome = BoostRecord::NO_MATCH;
        store_.transaction([&] {
            std::optional<MatchRecord> match = store_.findMatch(matchId);
            // Membership must be checked before sideOf, which answers 1 for anyone but player 0,
            // so a stranger would overwrite player 1's boost.
            if (!match || !match->hasPlayer(userId))
                return;
            if (!MatchService::isInPlay(*match)) {
                outcome = BoostRecord::NOT_IN_PLAY;
                return;
            }
            // The shots of this player in this match may carry this boost from now on.
            match->guideline[static_cast<size_t>(match->sideOf(userId))] = boost;
            // The stamp just read is the expected one; a refused update leaves the outcome at
            // NO_MATCH.
            if (store_.updateMatch(*match, match->seq))
                outcome = BoostRecord::RECORDED;
        });
        return outcome;
    }

private:
    MatchStore store_;
};

}  // namespace

std::unique_ptr<Bank> openBank(Database& database) {
    return std::make_unique<MatchStoreBank>(database);
}

}  // namespace server
