#pragma once

#include <json/value.h>

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "model/CueSpecialAttribute.h"

namespace engine {
class Node;
}

namespace pool {

class Match;
class WebResponse;

// A cue of the catalogue: store item, prices, the level that unlocks it, three ratings that
// index the force, spin and guideline tables, special attributes, ownership and favourite
// flags, and its picture (writable copy, packaged copy, or fetched from the game server). The
// catalogue (Cue::cues) owns the cues for the process and keeps them in the table "cue". GUI
// thread; the rows are written by the database's background batches.
class Cue : public engine::Ref {
  public:
    using Bytes = std::vector<unsigned char>;

    static constexpr const char* BUY_CUE_COMPLETE = "buy_cue_complete";
    static constexpr const char* CUE_TABLE = "cue";
    static constexpr const char* LAST_UPDATE_KEY = "cue-last-update";
    static constexpr const char* BUY_ITEM_PATH = "buy_item";
    static constexpr const char* CUES_PATH = "cues";
    // Reply members: the catalogue ("items": "cl", "lu") and the owned list of sign-ins ("i").
    static constexpr const char* ITEMS = "items";
    static constexpr const char* CUE_LIST = "cl";
    static constexpr const char* LAST_UPDATE = "lu";
    static constexpr const char* OWNED_ITEMS = "i";
    static constexpr const char* NAME_PREFIX = "cue_name_";
    static constexpr const char* SPECIAL_ATTRIBUTE_NAME_PREFIX = "cue_special_attribute_name_";
    // The cue every player has; it stands in for a cue id the catalogue does not know.
    static constexpr int DEFAULT_CUE_ID = 1;
    static constexpr int RATINGS = 11;
    // A cue picture larger than this is refused, and one fetch waits at most this long.
    static constexpr size_t MAX_PICTURE_BYTES = 1024 * 1024;

    static const std::array<int, RATINGS> FORCE_ARRAY;
    static const std::array<double, RATINGS> SPIN_ARRAY;
    static const std::array<int, RATINGS> GUIDELINE_LENGTH_ARRAY;

    // Not owned, not favourite, no picture, empty lists. One reference, the caller's.
    static Cue* create(int id, int itemId, int cueType);

    int getId() const { return id_; }
    int getItemId() const { return itemId_; }
    int getCueType() const { return cueType_; }
    int getMinLevel() const { return minLevel_; }
    void setMinLevel(int level) { minLevel_ = level; }
    int getForce() const { return force_; }
    void setForce(int force) { force_ = force; }
    int getAimLength() const { return aimLength_; }
    void setAimLength(int aim) { aimLength_ = aim; }
    int getSpin() const { return spin_; }
    void setSpin(int spin) { spin_ = spin; }
    bool isAvailable() const { return available_; }
    void setIsAvailable(bool available) { available_ = available; }
    bool isFavourite() const { return favourite_; }
    void setIsFavourite(bool favourite) { favourite_ = favourite; }
    std::vector<int> getCost() const { return cost_; }
    void setCost(const std::vector<int>& cost) { cost_ = cost; }
    // 0 for a credit type the cost list does not reach.
    int getCost(int creditType) const;
    int getTotalCost() const;
    std::vector<int> getSpecialAttributeTypes() const { return attributeTypes_; }
    void setSpecialAttributeTypes(const std::vector<int>& types) { attributeTypes_ = types; }
    std::vector<float> getSpecialAttributeValues() const { return attributeValues_; }
    void setSpecialAttributeValues(const std::vector<float>& values) { attributeValues_ = values; }

    std::string getName() const;
    // The strongest shot, the strongest spin (ratings outside 0 to 10 count as the nearest end).
    int getMaxForce() const;
    double getMaxSpin() const;
    // The aim guideline's length in the match, lengthened by the guideline attributes.
    int getGuidelineLength(const Match* match) const;
    // The slope of the fan of the object ball's path for a cut angle in radians (0 or more).
    float getGuidelineSpreadAngle(double cut) const;
    // The current player's level reaches the cue's.
    bool isPurchasable() const;
    std::vector<std::string> getSpecialAttributeNames() const;
    // The rewards of one pocketed ball, in the order of the cue's attributes.
    std::vector<SunkBallReward> getSunkBallRewards(const Match* match, int ball) const;

    // The picture's PNG bytes, loaded on first use; empty while there is none.
    const Bytes& getImage();
    void loadImage();
    void saveImage();
    // True when a picture is at hand (a valid writable or packaged copy); otherwise starts a fetch
    // from the game server and answers false.
    bool shouldUpdateImage();
    void updateImage();
    void updateImageCompletion(WebResponse* response);
    void setImage(const Bytes& bytes);
    // The writable copy's full path.
    std::string getImagePath() const;

    // Writes the cue's row (a background batch).
    void save();
    // PUT "buy_item/<item id>"; the answer, once the cue has booked it, goes to `answered`
    // (when given) and raises BUY_CUE_COMPLETE.
    void buyCue(std::function<void(WebResponse*)> answered = nullptr);
    void onBuyCompleted(WebResponse* response);

    // The catalogue entry, or null.
    static Cue* getCue(int id);
    // The catalogue entry, else the default cue, else null (an empty catalogue).
    static Cue* getCueOrDefault(int id);
    // Every cue in ascending id order; the catalogue keeps them.
    static std::vector<Cue*> getCues();
    static int getCuesCount();
    static int getOwnedCuesCount();
    // The first cue (ascending id) whose level is the new level; null when none.
    static Cue* getBestUnlockedCue(int previousLevel, int level);
    static void loadCuesFromDb();
    // The catalogue part of a configuration reply (or the reply of "cues").
    static void onUpdateCompleted(const Json::Value& items);
    // The owned list "i" of a sign-in reply.
    static void updateUserCue(const Json::Value& reply);
    // Sign-out: nothing owned, nothing favourite, the equipped cue back to 1.
    static void resetCues();
    static int getLastUpdate();
    // GET "cues" with the watermark, when signed in.
    static void updateCuesFromServer();

    // Whether bytes are a whole PNG file (signature, header chunk first, end chunk last).
    static bool isPng(const Bytes& bytes);

    static void resetForTests();

  private:
    Cue(int id, int itemId, int cueType) : id_(id), itemId_(itemId), cueType_(cueType) {}

    // The picture of the packaged copy, or empty.
    Bytes readPackagedImage() const;
    Bytes readWritableImage() const;

    int id_;
    int itemId_;
    int cueType_;
    int minLevel_ = 0;
    int force_ = 0;
    int aimLength_ = 0;
    int spin_ = 0;
    std::vector<int> cost_;
    std::unique_ptr<Bytes> image_;
    bool available_ = false;
    bool favourite_ = false;
    std::vector<int> attributeTypes_;
    std::vector<float> attributeValues_;
    bool fetching_ = false;

    static std::map<int, Cue*> cues;
};

// The target through which a reply of "cues" is applied.
class CueInternal : public engine::Ref {
  public:
    void handleResponseBackgroundWrapper(engine::Node* node, void* data);
    void handleResponseBackground(WebResponse* response);
};

}  // namespace pool
