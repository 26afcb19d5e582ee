/*
 * Gives tests a working localisation stack: real SQLite files on disk, the engine's file lookup
 * pointed at temporary folders, and Database and Localiser started on top. SetUp builds the seeds
 * and starts both services, a test then adds rows through the static helpers, and TearDown stops
 * the services before deleting the folders. The row helpers all end in exec, which goes through
 * Localiser::db, so they belong between SetUp and TearDown. Engine paths, database and Localiser
 * are process-wide, so tests using this cannot overlap within one process.
 */
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"
#include "core/Database.h"
#include "core/Localiser.h"
#include "core/NotificationQueue.h"
#include "engine/base/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/res/FileUtils.h"
#include "java/JavaRegistry.h"
#include "support/SourceRoot.h"

namespace pool::testing {

// Inline because several test sources may include this header. A file that cannot be opened yields
// an empty string rather than an error.
inline std::string readSourceFile(const std::string& relative) {
    std::ifstream in(sourceRoot() / relative);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A real main database and display database in fresh temporary folders: the package folder holds
// seed copies made from the project's schema SQL, which start-up copies into the writable folder.
// The display database starts without rows; tests add the rows they need.
class LocaliserFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        writable_ = makeTempDir();
        package_ = makeTempDir();
        engine::FileUtils::getInstance()->setWritablePath(writable_);
        engine::FileUtils::getInstance()->addSearchPath(package_, true);
        // Both seeds must exist before Database::init, which looks for them through the paths set
        // above.
        writeSeed(package_ + "pool.db", readSourceFile("assets/sql/pool.sql"));
        writeSeed(package_ + "display.db", readSourceFile("assets/sql/display.sql"));
        Database::getInstance()->init("pool.db", 2008, false);
        Localiser::init(2008);
    }

    void TearDown() override {
        // Localiser uses the database, so it stops before the connection closes, and the folders
        // go last, once nothing needs the files.
        Localiser::stop();
        Database::getInstance()->close();
        // With an error_code, remove_all reports trouble there instead of throwing, so a failed
        // clean-up does not fail the test.
        std::error_code ec;
        std::filesystem::remove_all(writable_, ec);
        std::filesystem::remove_all(package_, ec);
    }

    // False positives of GCC 12 at -O3: -Warray-bounds and -Wstringop-overread inside the moved
    // path's string.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    // The leading :: picks the global helper; without it the name would find this member, which
    // takes no argument. The added slash lets SetUp form paths by plain joining, as in package_ +
    // "pool.db".
    static std::string makeTempDir() { return ::makeTempDir("localiser-test") + "/"; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    static void writeSeed(const std::string& path, const std::string& sql) {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        char* error = nullptr;
        int rc = sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error);
        // SQLite owns the error buffer, so its text is copied before being freed. The result is
        // checked only after closing, since a failing ASSERT returns at once and would skip the
        // close.
        std::string message = error ? error : "";
        sqlite3_free(error);
        sqlite3_close(db);
        ASSERT_EQ(rc, SQLITE_OK) << message;
    }

    // False positives of GCC 12 at -O3: -Wrestrict and -Wstringop-overflow inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#pragma GCC diagnostic ignored "-Wstringop-overflow"
#endif
    static std::string q(const std::string& value) { return "'" + Database::escape(value) + "'"; }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    static void exec(const std::string& sql) { Localiser::db->query(sql, false); }
    // A seed file of the project's texts, statement by statement.
    static void runFile(const char* file) { runStatements(readSourceFile(file)); }
    // Splits by line, not by SQL grammar: a statement ends where a line's very last character is a
    // semicolon. "INSERT INTO t VALUES" followed by "(1);" runs as one statement, but a space
    // after the semicolon would join it to the next. Text after the last such line is never run.
    static void runStatements(const std::string& sql) {
        std::string statement;
        std::istringstream lines(sql);
        for (std::string line; std::getline(lines, line);) {
            // Only a "--" in the first column counts as a comment line.
            if (line.rfind("--", 0) == 0)
                continue;
            statement += line + "\n";
            if (!line.empty() && line.back() == ';') {
                exec(statement);
                statement.clear();
            }
        }
    }

    static void addText(const std::string& name, const std::string& language, const std::string& text) {
        exec("INSERT INTO localised_text (text_name, language, label_text) VALUES (" + q(name) + ", " +
             q(language) + ", " + q(text) + ");");
    }

    // Numbers are kept as text because addFont quotes every field alike. A test names only the
    // fields it cares about.
    struct FontRow {
        std::string screen, text, font = "Lato";
        std::string size = "30", red = "0", green = "0", blue = "0", alignment = "c", shadow = "N",
                    maxWidth = "0", language = "";
    };
    static void addFont(const FontRow& r) {
        exec(
            "INSERT INTO font (screen_name, text_name, font_name, font_size, font_red, font_green, "
            "font_blue, "
            "font_alignment, shadow, max_width, language) VALUES (" +
            q(r.screen) + ", " + q(r.text) + ", " + q(r.font) + ", " + q(r.size) + ", " + q(r.red) + ", " +
            q(r.green) + ", " + q(r.blue) + ", " + q(r.alignment) + ", " + q(r.shadow) + ", " +
            q(r.maxWidth) + ", " + q(r.language) + ");");
    }
    static void addOverride(const std::string& font, int size, const std::string& language,
                            const std::string& newFont, int newSize) {
        exec(
            "INSERT INTO font_override (original_font_name, original_font_size, language, font_name, "
            "font_size) "
            "VALUES (" +
            q(font) + ", " + std::to_string(size) + ", " + q(language) + ", " + q(newFont) + ", " +
            std::to_string(newSize) + ");");
    }

    static void setDeviceLanguage(const std::string& language) {
        // The lambda holds its own copy of the language, since it is called after this function
        // has returned.
        java::JavaRegistry::getInstance().registerMethod(
            "com/quillmoor/common/QMActivity", "getLanguage", "()Ljava/lang/String;",
            [language](const java::JArgs&) { return java::JValue(language); });
    }

    // Drains the notification queue until the named event has been dispatched: background
    // batches run on a database worker, so the test waits for the worker, not for a clock.
    static bool waitForEvent(const std::string& name) {
        bool heard = false;
        // The callback writes to a local variable, so the listener must be removed before
        // returning, on timeout too. Events dispatched before this point are not heard.
        auto* listener =
            engine::EventListenerCustom::create(name, [&heard](engine::EventCustom*) { heard = true; });
        auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
        dispatcher->addEventListenerWithFixedPriority(listener, 1);
        // The limit only keeps a missing event from hanging the run: after ten seconds the result
        // is false, so callers should check it.
        auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!heard && std::chrono::steady_clock::now() < deadline) {
            NotificationQueue::postAll();
            std::this_thread::yield();
        }
        dispatcher->removeEventListener(listener);
        return heard;
    }

    std::string writable_, package_;
};

}  // namespace pool::testing
