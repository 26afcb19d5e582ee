/*
 * Keeps the cue catalogue in step between three sources: the rows of the local table, the server's
 * replies and the in-memory map that the static getters read. A catalogue reply is merged over the
 * loaded rows, each changed cue is saved again, and a cue without a valid picture starts a
 * download. Sign-in replies and purchases change only ownership, while sign-out clears ownership
 * and favourites in place. Ratings are stored as received and limited only when a table is
 * indexed. Pictures pass the PNG check whether they come from disk, the package or the network.
 */
#include "model/Cue.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/BackgroundTask.h"
#include "core/ConfigStore.h"
#include "core/Database.h"
#include "core/JsonHelper.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "core/Singleton.h"
#include "engine/base/Log.h"
#include "engine/res/FileUtils.h"
#include "model/Player.h"
#include "net/RawDownload.h"
#include "net/ServerRequest.h"
#include "net/WebResponse.h"
#include "net/platform/PlatformHelper.h"

namespace pool {

namespace {

const char* const PICTURE_SUFFIX = ".png";
const char* const PARTIAL_SUFFIX = ".part";
const char* const SERVER_PICTURE_PATH = "cue/";
constexpr unsigned char PNG_SIGNATURE[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
// An empty end chunk: length 0, "IEND", its CRC.
constexpr unsigned char PNG_END[12] = {0, 0, 0, 0, 'I', 'E', 'N', 'D', 0xae, 0x42, 0x60, 0x82};

// Limits a rating to the table indexes 0 to 10, so -3 reads entry 0 and 14 reads entry 10. The
// tables are indexed without a bounds check, so a lookup that skipped this step could read outside
// them.
int rating(int value) {
    return std::clamp(value, 0, Cue::RATINGS - 1);
}

// A missing member arrives here as a null value and gives the fallback, as does a member of the
// wrong type, so a malformed reply does not reach asInt.
int intOf(const Json::Value& value, int fallback = 0) {
    return value.isInt() ? value.asInt() : fallback;
}

std::vector<int> intsOf(const Json::Value& value) {
    return value.isArray() ? convertJsonToIntVector(value) : std::vector<int>();
}

// Whole numbers are accepted as well as fractions; a value that is not an array gives an empty
// list.
std::vector<float> floatsOf(const Json::Value& value) {
    std::vector<float> values;
    if (value.isArray())
        for (const Json::Value& entry : value)
            if (entry.isNumeric())
                values.push_back(entry.asFloat());
    return values;
}

// The same name serves the writable and the packaged copy, for example "7.png" for cue 7. The
// server path uses the bare id instead.
std::string pictureName(int id) {
    return std::to_string(id) + PICTURE_SUFFIX;
}

}  // namespace

// Indexed by the force rating. The steps are uneven: rating 6 gives 2200 and rating 7 already
// 2350.
const std::array<int, Cue::RATINGS> Cue::FORCE_ARRAY = {1900, 1950, 2000, 2050, 2100, 2150,
                                                        2200, 2350, 2400, 2450, 2500};
const std::array<double, Cue::RATINGS> Cue::SPIN_ARRAY = {0.02, 0.06, 0.12, 0.25, 0.37, 0.5,
                                                          0.62, 0.72, 0.81, 0.9,  1.0};
const std::array<int, Cue::RATINGS> Cue::GUIDELINE_LENGTH_ARRAY = {50, 55, 60, 65, 70, 75, 80, 85, 90, 95, 100};

// Each entry holds one reference, taken over from create(). The ordering by id matters: getCues()
// and getBestUnlockedCue() rely on it for their ascending order.
std::map<int, Cue*> Cue::cues;

Cue* Cue::create(int id, int itemId, int cueType) {
    return new Cue(id, itemId, cueType);
}

int Cue::getCost(int creditType) const {
    return creditType >= 0 && creditType < static_cast<int>(cost_.size()) ? cost_[static_cast<size_t>(creditType)]
                                                                         : 0;
}

// Adds the amounts of all credit types as plain numbers without converting between them, so a cost
// list of 500, 0, 3 gives 503.
int Cue::getTotalCost() const {
    int total = 0;
    for (int amount : cost_) total += amount;
    return total;
}

std::string Cue::getName() const {
    return Localiser::getText(NAME_PREFIX + std::to_string(id_));
}

int Cue::getMaxForce() const {
    return FORCE_ARRAY[static_cast<size_t>(rating(force_))];
}

double Cue::getMaxSpin() const {
    return SPIN_ARRAY[static_cast<size_t>(rating(spin_))];
}

// Attribute bonuses are summed into one multiplier that starts at 1 and do not compound. With aim
// rating 4 (length 70) and a bonus of 0.25 the result is 1.25 * 70 = 87.5, cut to 87. Types
// without a registered attribute are skipped.
int Cue::getGuidelineLength(const Match* match) const {
    float multiplier = 1.0f;
    for (size_t i = 0; i < attributeTypes_.size(); ++i)
        if (CueSpecialAttribute* attribute = CueSpecialAttribute::getCueSpecialAttribute(attributeTypes_[i]))
            // A type without its value counts as 0, which adds nothing.
            multiplier += attribute->getGuidelineBonusMultiplier(
                i < attributeValues_.size() ? attributeValues_[i] : 0.0f, match);
    return static_cast<int>(multiplier * static_cast<float>(GUIDELINE_LENGTH_ARRAY[static_cast<size_t>(rating(aimLength_))]));
}

// The spread grows as a power of the cut angle, and a better aim rating both lowers the base and
// raises the amount subtracted. At a cut of 1, rating 0 gives (50 - 2) / 100 = 0.48 and rating 10
// gives (10 - 7) / 100 = 0.03. At a cut of 0 the power is 1, less than the smallest subtrahend of
// 2, so the negative result becomes 0.
float Cue::getGuidelineSpreadAngle(double cut) const {
    const int aim = rating(aimLength_);
    const double base = 50.0 - 4.0 * aim;
    const double c = 0.5 * aim + 2.0;
    const double spread = (std::pow(base, cut) - c) / 100.0;
    return spread > 0.0 ? static_cast<float>(spread) : 0.0f;
}

bool Cue::isPurchasable() const {
    return Player::getCurrentPlayer()->getLevel() >= minLevel_;
}

// Gives one name per attribute type, in the same order, with the attribute's value handed to the
// localiser as the text's argument. A type without a registered attribute still gets its entry.
std::vector<std::string> Cue::getSpecialAttributeNames() const {
    std::vector<std::string> names;
    for (size_t i = 0; i < attributeTypes_.size(); ++i)
        names.push_back(Localiser::getText(
            SPECIAL_ATTRIBUTE_NAME_PREFIX + std::to_string(attributeTypes_[i]),
            Localiser::getFormattedFloat(i < attributeValues_.size() ? attributeValues_[i] : 0.0f)));
    return names;
}

// Call this once per pocketed ball: the attribute that pays special credits by chance uses up one
// of the player's random values for a legal ball, so asking again for the same ball would take a
// second one.
std::vector<SunkBallReward> Cue::getSunkBallRewards(const Match* match, int ball) const {
    std::vector<SunkBallReward> rewards;
    for (size_t i = 0; i < attributeTypes_.size(); ++i) {
        CueSpecialAttribute* attribute = CueSpecialAttribute::getCueSpecialAttribute(attributeTypes_[i]);
        if (!attribute)
            continue;
        const SunkBallReward reward =
            attribute->getSunkBallReward(i < attributeValues_.size() ? attributeValues_[i] : 0.0f, match, ball);
        // Attributes that do not pay for this ball answer with amount 0 and are left out, so the
        // list can be shorter than the attribute list.
        if (reward.amount != 0)
            rewards.push_back(reward);
    }
    return rewards;
}

// --- picture ---

bool Cue::isPng(const Bytes& bytes) {
    // Signature, then the header chunk (length 13, "IHDR"), and the end chunk last: a cut-off
    // download fails the last check.
    if (bytes.size() < sizeof PNG_SIGNATURE + 25 + sizeof PNG_END)
        return false;
    // The size check above requires 8 + 25 + 12 = 45 bytes, which keeps this and the two later
    // comparisons inside the buffer. The 25 are the header chunk: 4 bytes of length, 4 of type, 13
    // of data and 4 of CRC.
    if (std::memcmp(bytes.data(), PNG_SIGNATURE, sizeof PNG_SIGNATURE) != 0)
        return false;
    static const unsigned char header[8] = {0, 0, 0, 13, 'I', 'H', 'D', 'R'};
    if (std::memcmp(bytes.data() + sizeof PNG_SIGNATURE, header, sizeof header) != 0)
        return false;
    // Only the chunk frame is compared; the pixel data and the other checksums are not examined.
    return std::memcmp(bytes.data() + bytes.size() - sizeof PNG_END, PNG_END, sizeof PNG_END) == 0;
}

std::string Cue::getImagePath() const {
    return engine::FileUtils::getInstance()->getWritablePath() + pictureName(id_);
}

Cue::Bytes Cue::readWritableImage() const {
    Bytes bytes = engine::FileUtils::getInstance()->getDataFromFile(getImagePath());
    // An empty or broken file counts as missing.
    return isPng(bytes) ? bytes : Bytes();
}

Cue::Bytes Cue::readPackagedImage() const {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(getGameDataPath("cue/" + pictureName(id_)));
    if (path.empty())
        return {};
    Bytes bytes = files->getDataFromFile(path);
    return isPng(bytes) ? bytes : Bytes();
}

// The returned reference points into image_ and is invalid once loadImage() or setImage() replaces
// the buffer, so do not hold it across either call.
const Cue::Bytes& Cue::getImage() {
    if (!image_)
        loadImage();
    return *image_;
}

// Prefers the writable copy, which may hold a downloaded picture, and falls back to the packaged
// one.
void Cue::loadImage() {
    Bytes bytes = readWritableImage();
    const bool fromWritable = !bytes.empty();
    if (!fromWritable)
        bytes = readPackagedImage();
    // The pointer is set even when no picture was found. An empty buffer therefore means "looked
    // and found nothing", and getImage() does not search the disk again until a picture is set or
    // loaded explicitly.
    image_ = std::make_unique<Bytes>(std::move(bytes));
    // The packaged picture is copied out; no picture leaves no file behind.
    if (!fromWritable && !image_->empty())
        saveImage();
}

void Cue::saveImage() {
    if (!image_ || image_->empty())
        return;
    // Written aside and moved into place, so a reader never meets half a picture.
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = getImagePath();
    const std::string partial = path + PARTIAL_SUFFIX;
    // The rename is tried only after a complete write. If either step fails the partial file is
    // removed, while the picture in memory stays usable.
    if (!files->writeDataToFile(*image_, partial) || !files->renameFile(partial, path)) {
        files->removeFile(partial);
        engine::log("Cue picture %d could not be written", id_);
    }
}

// Reads and checks the files on disk each time and does not fill image_; a caller that wants the
// picture in memory must still load it.
bool Cue::shouldUpdateImage() {
    if (!readWritableImage().empty() || !readPackagedImage().empty())
        return true;
    updateImage();
    return false;
}

void Cue::updateImage() {
    // One fetch per cue at a time.
    if (fetching_)
        return;
    fetching_ = true;
    // The callback holds a reference, so the cue outlives the request even if the catalogue
    // releases it in the meantime.
    engine::RefPtr<Cue> self(this);
    RawDownload::get(ServerRequest::getBaseUrl() + SERVER_PICTURE_PATH + std::to_string(id_), Json::Value(),
                     MAX_PICTURE_BYTES, [self](WebResponse* response) { self->updateImageCompletion(response); });
}

void Cue::updateImageCompletion(WebResponse* response) {
    // Cleared before the body is checked, so a failed fetch does not block the next one.
    fetching_ = false;
    Bytes bytes = RawDownload::body(response);
    // Only a whole picture is kept; after a failure the picture is still missing, so the next
    // catalogue update fetches it again.
    if (!isPng(bytes)) {
        engine::log("Cue picture %d not fetched: %s", id_,
                    response && !response->getError().empty() ? response->getError().c_str() : "not a PNG file");
        return;
    }
    // saveImage() writes what image_ holds, so the new bytes have to be set first.
    setImage(bytes);
    saveImage();
}

void Cue::setImage(const Bytes& bytes) {
    image_ = std::make_unique<Bytes>(bytes);
}

// --- rows and purchase ---

void Cue::save() {
    Json::Value row(Json::objectValue);
    row["id"] = id_;
    row["item_id"] = itemId_;
    row["cue_type"] = cueType_;
    row["min_level"] = minLevel_;
    row["force"] = force_;
    row["aim_length"] = aimLength_;
    row["spin"] = spin_;
    row["cost"] = convertIntVectorToJsonString(cost_);
    row["is_available"] = available_;
    row["is_favourite"] = favourite_;
    row["special_attr_types"] = convertIntVectorToJsonString(attributeTypes_);
    row["special_attr_values"] = convertFloatVectorToJsonString(attributeValues_);
    Database::getInstance()->backgroundQuery(Database::getInsertQuery(CUE_TABLE, row, true), false, "");
}

// The request carries the store's item id, not the cue id. The captured reference keeps the cue
// alive until the answer, and `answered` runs after the cue has updated itself, for failures too.
void Cue::buyCue(std::function<void(WebResponse*)> answered) {
    engine::RefPtr<Cue> self(this);
    ServerRequest::requestServer(BUY_ITEM_PATH, itemId_, Json::Value(Json::objectValue), ServerRequest::Method::PUT,
                                 [self, answered = std::move(answered)](WebResponse* response) {
                                     self->onBuyCompleted(response);
                                     if (answered)
                                         answered(response);
                                 });
}

// On success the cue becomes owned, is saved, and is then made the player's default cue. Credits
// are updated only when the answer is JSON with data. The event is raised in every case, so
// listeners must check the response, which may be null.
void Cue::onBuyCompleted(WebResponse* response) {
    if (response && response->getError().empty()) {
        available_ = true;
        save();
        if (response->getType() == WebResponseType::JSON && response->getData())
            Player::updateCredits(*static_cast<const Json::Value*>(response->getData()));
        Player::setDefaultCueId(id_, false);
    }
    NotificationQueue::pushEvent(BUY_CUE_COMPLETE, response, true);
}

// --- catalogue ---

Cue* Cue::getCue(int id) {
    auto it = cues.find(id);
    return it == cues.end() ? nullptr : it->second;
}

// Callers still have to handle null, since an empty catalogue has no default cue either.
Cue* Cue::getCueOrDefault(int id) {
    Cue* cue = getCue(id);
    return cue ? cue : getCue(DEFAULT_CUE_ID);
}

std::vector<Cue*> Cue::getCues() {
    std::vector<Cue*> list;
    for (const auto& [id, cue] : cues) list.push_back(cue);
    return list;
}

int Cue::getCuesCount() {
    return static_cast<int>(cues.size());
}

int Cue::getOwnedCuesCount() {
    return static_cast<int>(std::count_if(cues.begin(), cues.end(), [](const auto& entry) {
        return entry.second->isAvailable();
    }));
}

// The level must match exactly: a cue of level 5 is not found when asked for level 6. The previous
// level is ignored, so a jump over several levels reports only cues of the level reached.
Cue* Cue::getBestUnlockedCue(int, int level) {
    for (const auto& [id, cue] : cues)
        if (cue->getMinLevel() == level)
            return cue;
    return nullptr;
}

void Cue::loadCuesFromDb() {
    // Releases the current catalogue first, so Cue pointers held without a reference of their own
    // do not survive a reload.
    resetForTests();
    std::unique_ptr<DbResult> rows;
    try {
        rows = Database::getInstance()->query("SELECT id, item_id, cue_type, min_level, force, aim_length, spin, cost, is_available, "
                  "is_favourite, special_attr_types, special_attr_values FROM cue",
                  true);
    } catch (const std::string& error) {
        // The catalogue then starts empty and is filled by the reply.
        engine::log("Cues not loaded: %s", error.c_str());
        return;
    }
    if (!rows)
        return;
    for (const DbRow& row : *rows) {
        // The reads below use fixed positions 0 to 11 in the order of the SELECT; a new column
        // must be added to the query, this minimum, the reads and save() together.
        if (row.size() < 12)
            continue;
        Cue* cue = create(Database::toInt(row, 0), Database::toInt(row, 1), Database::toInt(row, 2));
        cue->minLevel_ = Database::toInt(row, 3);
        cue->force_ = Database::toInt(row, 4);
        cue->aimLength_ = Database::toInt(row, 5);
        cue->spin_ = Database::toInt(row, 6);
        cue->cost_ = convertStringToIntVector(Database::toString(row, 7));
        cue->available_ = Database::toInt(row, 8) != 0;
        cue->favourite_ = Database::toInt(row, 9) != 0;
        cue->attributeTypes_ = convertStringToIntVector(Database::toString(row, 10));
        cue->attributeValues_ = convertJsonToFloatVector(Database::toString(row, 11));
        if (cue->shouldUpdateImage())
            cue->loadImage();
        // If an id occurs twice the later row wins, and the earlier cue's reference is released so
        // that it does not leak.
        Cue*& slot = cues[cue->id_];
        if (slot)
            slot->release();
        slot = cue;
    }
}

// Merges a catalogue reply: known cues are updated in place, so pointers to them stay valid, new
// ones are added, and cues the reply does not mention are kept.
void Cue::onUpdateCompleted(const Json::Value& items) {
    // The stored rows must be in memory before the merge. Otherwise known cues would be created
    // afresh and saved with their favourite flag cleared.
    if (cues.empty())
        loadCuesFromDb();
    const Json::Value* list = items.isObject() && items[CUE_LIST].isArray() ? &items[CUE_LIST] : nullptr;
    if (list) {
        for (const Json::Value& entry : *list) {
            // An entry without an integer id is skipped alone; the rest of the list is still
            // applied.
            if (!entry.isObject() || !entry["id"].isInt())
                continue;
            const int id = entry["id"].asInt();
            Cue* cue = getCue(id);
            // The item id and cue type are taken only when a cue is created. The map takes over
            // the reference from create(), so there is no release here.
            if (!cue) {
                cue = create(id, intOf(entry["i_id"]), intOf(entry["ct"]));
                cues[id] = cue;
            }
            cue->minLevel_ = intOf(entry["ml"]);
            cue->force_ = intOf(entry["f"]);
            cue->aimLength_ = intOf(entry["al"]);
            cue->spin_ = intOf(entry["s"]);
            cue->cost_ = intsOf(entry["c"]);
            cue->available_ = entry["a"].isBool() && entry["a"].asBool();
            cue->attributeTypes_ = intsOf(entry["sat"]);
            cue->attributeValues_ = floatsOf(entry["sav"]);
            cue->save();
            // The answer is not needed; the call is made for its side effect of fetching a missing
            // picture.
            cue->shouldUpdateImage();
        }
    }
    // Runs even when the reply has no cue list. A missing watermark is stored as 0, which is also
    // what getLastUpdate() gives when nothing is stored.
    setConfigInt(LAST_UPDATE_KEY, items.isObject() ? intOf(items[LAST_UPDATE]) : 0, true);
}

void Cue::updateUserCue(const Json::Value& reply) {
    if (!reply.isObject() || !reply[OWNED_ITEMS].isArray())
        return;
    // Keyed by the store's item id, so an entry with id 12 sets the cue whose item id is 12,
    // whatever its own id. A missing "a" counts as not owned, and the last of several entries for
    // one item wins.
    std::map<int, bool> owned;
    for (const Json::Value& entry : reply[OWNED_ITEMS])
        if (entry.isObject() && entry["id"].isInt())
            owned[entry["id"].asInt()] = entry["a"].isBool() && entry["a"].asBool();
    for (const auto& [id, cue] : cues) {
        auto it = owned.find(cue->itemId_);
        // Cues whose item is not listed keep their present ownership.
        if (it == owned.end())
            continue;
        cue->available_ = it->second;
        cue->save();
    }
}

// The cues stay in the catalogue; only their flags are cleared, and each row is saved so that a
// later load does not bring the old ownership back.
void Cue::resetCues() {
    for (const auto& [id, cue] : cues) {
        cue->available_ = false;
        cue->favourite_ = false;
        cue->save();
    }
    setConfigInt(Player::DEFAULT_CUE_ID_KEY, DEFAULT_CUE_ID, true);
}

int Cue::getLastUpdate() {
    return getConfigInt(LAST_UPDATE_KEY, 0);
}

void Cue::updateCuesFromServer() {
    if (!ServerRequest::isLoggedIn())
        return;
    Json::Value params(Json::objectValue);
    // Sends the stored watermark under the same key that the reply uses to deliver the next one.
    params[LAST_UPDATE] = getLastUpdate();
    ServerRequest::requestServer(CUES_PATH, params, ServerRequest::Method::GET, [](WebResponse* response) {
        auto* target = new CueInternal();
        BackgroundTask* task =
            BackgroundTask::create(target, &CueInternal::handleResponseBackgroundWrapper, response, nullptr);
        task->runImmediate();
        // The task keeps the target until the reference manager drops it on the GUI thread.
        target->release();
    });
}

// Drops the catalogue's references only; a cue with a request under way lives on until its
// callback is gone. loadCuesFromDb() uses this too, so it is not limited to tests.
void Cue::resetForTests() {
    for (auto& [id, cue] : cues) cue->release();
    cues.clear();
}

namespace {
const StaticReset processReset(ResetLayer::SERVICES, &Cue::resetForTests);
}  // namespace

// Adapts the task's callback signature: the node is ignored, and the data pointer must be the
// WebResponse that was given to the task.
void CueInternal::handleResponseBackgroundWrapper(engine::Node*, void* data) {
    handleResponseBackground(static_cast<WebResponse*>(data));
}

void CueInternal::handleResponseBackground(WebResponse* response) {
    // The type is checked before the cast below because the data is an untyped pointer. A failed
    // or non-JSON answer leaves both the catalogue and the watermark as they were.
    if (!response || !response->getError().empty() || response->getType() != WebResponseType::JSON ||
        !response->getData())
        return;
    Cue::onUpdateCompleted(*static_cast<const Json::Value*>(response->getData()));
}

}  // namespace pool
