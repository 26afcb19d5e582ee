// Feeds arbitrary bytes to the decoding of a game-server reply: the first byte picks the status
// and the wanted form, the rest is the body. The body goes through the exchange's decoding, the
// server client's rewriting of the "error" member into localised texts, the display text of the
// status, and the redaction of secrets for the log. Nothing may crash; every response is freed.
#include <sqlite3.h>
#include <stdlib.h>
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

#include "core/Database.h"
#include "core/Localiser.h"
#include "engine/res/FileUtils.h"
#include "net/LogRedaction.h"
#include "net/ServerRequest.h"
#include "net/WebRequest.h"
#include "net/WebResponse.h"

namespace {

std::string readFile(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

bool writeSeed(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    sqlite3_close(db);
    return ok;
}

}  // namespace

// The error codes are looked up in a real display database with the game's error texts.
extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/web-response-fuzz-XXXXXX";
    if (!mkdtemp(pattern))
        abort();
    // As in the package: seed copies, which start-up copies into the writable folder.
    const std::string package = std::string(pattern) + "/package/";
    const std::string writable = std::string(pattern) + "/data/";
    if (mkdir(package.c_str(), 0700) != 0 || mkdir(writable.c_str(), 0700) != 0)
        abort();
    const std::string sql = std::string(POOL_SOURCE_DIR) + "/assets/sql/";
    if (!writeSeed(package + "pool.db", readFile(sql + "pool.sql")) ||
        !writeSeed(package + "display.db", readFile(sql + "display.sql") +
                                               readFile(sql + "display-texts.sql") +
                                               readFile(sql + "display-texts-errors.sql")))
        abort();
    engine::FileUtils::getInstance()->setWritablePath(writable);
    engine::FileUtils::getInstance()->addSearchPath(package, true);
    pool::Database::getInstance()->init("pool.db", 2008, false);
    pool::Localiser::init(2008);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    static const long STATUSES[] = {200, 201, 204, 401, 404, 422, 500, -1};
    const long status = STATUSES[data[0] & 7];
    const auto type = static_cast<pool::WebResponseType>((data[0] >> 3) % 4);
    const std::string body(reinterpret_cast<const char*>(data + 1), size - 1);
    const std::string error =
        status >= 200 && status <= 299 ? "" : "code: " + std::to_string(status) + "\nerror: ";

    pool::WebResponse* response =
        pool::WebRequest::decodeResponse("http://127.0.0.1/fuzz", error, status, body, type);
    if (response->getType() == pool::WebResponseType::JSON)
        pool::ServerRequest::setError(response, static_cast<const Json::Value*>(response->getData()));
    (void)response->getErrorMessage();
    response->release();
    (void)pool::redactSecrets(body);
    return 0;
}
