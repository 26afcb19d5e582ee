#pragma once

#include <json/value.h>

#include <mutex>

namespace pool {

// A league season as far as the match and configuration model feed it: the season record as the
// server sent it ("did", "dct", "dr", "dp", "er1".."er3", "er", "sn", ...) and, for the previous
// season, its result ("pcr"). The league screens grow it. Any thread: the list merge writes the
// current season on its worker.
class Conference {
  public:
    static constexpr const char* CURRENT_SEASON_KEY = "current-season-num";

    static Conference* getCurrentConference();
    static Conference* getPreviousConference();

    // Lays the record's members over the season's.
    void updateConference(const Json::Value& record);
    // The reply's "pcr" becomes this season's result.
    void updatePreviousSeasonResult(const Json::Value& reply);
    Json::Value getRecord() const;
    Json::Value getResult() const;

    static void setCurrentSeasonNum(int number);
    static int getCurrentSeasonNum();

    static void resetForTests();

  private:
    mutable std::mutex mutex_;
    Json::Value record_{Json::objectValue};
    Json::Value result_;
};

}  // namespace pool
