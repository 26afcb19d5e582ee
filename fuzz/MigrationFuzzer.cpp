// Feeds arbitrary text to the migration-file parser as two version files in a row, so that the
// second one also goes through mapping composition and duplicate names. Malformed lines must
// end in a thrown failure text, never in a crash.
#include <cstddef>
#include <cstdint>
#include <string>

#include "core/Migration.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    pool::Migrations migrations;
    for (int pass = 0; pass < 2; ++pass) {
        try {
            pool::parseMigrationFile(text, "fuzz", migrations);
        } catch (const std::string&) {
        }
    }
    return 0;
}
