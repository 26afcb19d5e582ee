#include "model/ConfigUpdate.h"

#include <cstdlib>

#include "core/Database.h"
#include "engine/base/Log.h"
#include "physics/GameConfig.h"

namespace pool {

ConfigUpdate* ConfigUpdate::getInstance() {
    static ConfigUpdate instance;
    return &instance;
}

void ConfigUpdate::resetForTests() {
    getInstance()->lastCheckTime_ = timeval{};
    EIGHT_BALL_CONFIG = GameConfig{};
}

namespace {

constexpr int SAVE_ATTEMPTS = 10;

}  // namespace

void ConfigUpdate::updateGameConfigs(const Json::Value& reply) {
    loadGameConfigsFromDb();
    const Json::Value gc = reply.isObject() ? reply["gc"] : Json::Value();
    std::string gameType;
    const Json::Value* list = nullptr;
    if (gc.isObject()) {
        const Json::Value& type = gc["cft"];
        if (type.isString()) {
            gameType = type.asString();
        }
        const Json::Value& entries = gc["cf"];
        if (entries.isArray()) {
            list = &entries;
        }
    }
    if (list != nullptr && !list->empty()) {
        GameConfigFill fill(&EIGHT_BALL_CONFIG);
        for (const Json::Value& entry : *list) {
            const Json::Value name = entry.isObject() ? entry["n"] : Json::Value();
            const Json::Value value = entry.isObject() ? entry["v"] : Json::Value();
            if (!name.isString() || !value.isNumeric()) {
                engine::log("game config entry without a name or a number ignored");
                continue;
            }
            // The server's values pass through single precision, here and on every device.
            const float single = value.asFloat();
            saveGameConfig(gameType, name.asString(), single);
            fill.add(name.asString(), static_cast<double>(single));
        }
        fill.apply();
    }
    recalibrateGameConfig(&EIGHT_BALL_CONFIG);
}

void ConfigUpdate::loadGameConfigsFromDb() {
    std::unique_ptr<DbResult> rows;
    try {
        rows = Database::getInstance()->query("select game_type, name, value from game_config;", true);
    } catch (const std::string& error) {
        // Keep what the record holds rather than empty it on a read that failed.
        engine::log("game config not read: %s", error.c_str());
        return;
    }
    GameConfigFill fill(&EIGHT_BALL_CONFIG);
    if (rows) {
        for (const DbRow& row : *rows) {
            const std::string value = Database::toString(row, 2);
            fill.add(Database::toString(row, 1), std::strtod(value.c_str(), nullptr));
        }
    }
    fill.apply();
}

void ConfigUpdate::saveGameConfig(const std::string& gameType, const std::string& name, float value) {
    const std::string statement = std::string("INSERT OR REPLACE INTO ") + GAME_CONFIG_TABLE +
                                  " (game_type, name, value) VALUES ('" + Database::escape(gameType) +
                                  "', '" + Database::escape(name) + "', " +
                                  formatConfigValue(static_cast<double>(value)) + ");";
    Database* database = Database::getInstance();
    database->lock();
    std::string lastError;
    bool written = false;
    for (int attempt = 0; attempt < SAVE_ATTEMPTS && !written; ++attempt) {
        try {
            database->query(statement, false);
            written = true;
        } catch (const std::string& error) {
            lastError = error;
        }
    }
    database->unlock();
    if (!written) {
        engine::log("game config %s not saved after %d attempts: %s", name.c_str(), SAVE_ATTEMPTS,
                    lastError.c_str());
    }
}

}  // namespace pool
