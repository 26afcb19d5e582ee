/*
 * Turns a list of numbered text files into the steps that carry a database's rows over to a newer
 * layout. loadMigrations picks the listed files above the stored version and hands each to
 * parseMigrationFile, which keeps one step per table name and one per transformation name. When a
 * table turns up again, its new column mapping is folded into the earlier one, so the old rows are
 * written once for all versions together. For a table step readData must come before run, because
 * run writes back only the rows held in memory since then. Errors in a migration are thrown as
 * std::string.
 */
#include "core/Migration.h"

#include <json/reader.h>

#include <climits>
#include <memory>

#include "core/Database.h"
#include "core/StringHelper.h"
#include "engine/res/FileUtils.h"

namespace pool {

namespace {

constexpr const char* MIGRATION_LIST = "migrations/migrations.txt";
constexpr const char* MIGRATION_FILE_PREFIX = "migrations/migration";
constexpr const char* MIGRATION_FILE_SUFFIX = ".txt";
constexpr const char* TABLE = "table";
constexpr const char* COLUMNS = "columns";
constexpr const char* TRANSFORM = "transform";
constexpr const char* QUERY = "query";
constexpr const char* MERGE = "merge";

// The new object starts with a reference of its own and the RefPtr adds a second; without the
// release it would never be freed.
template <class T, class... Args>
engine::RefPtr<T> makeRef(Args&&... args) {
    engine::RefPtr<T> object(new T(std::forward<Args>(args)...));
    object->release();  // the RefPtr holds the only reference
    return object;
}

// Files written on another system may end their lines with CR LF.
std::string withoutCarriageReturn(const std::string& line) {
    if (!line.empty() && line.back() == '\r')
        return line.substr(0, line.size() - 1);
    return line;
}

// "12" gives 12, and a line without leading digits gives 0. The value stops at INT_MAX as soon as
// it is passed, so the sum cannot overflow however long the line is.
int leadingNumber(const std::string& line) {
    long long value = 0;
    for (char c : line) {
        if (c < '0' || c > '9')
            break;
        value = value * 10 + (c - '0');
        if (value > INT_MAX)
            return INT_MAX;
    }
    return static_cast<int>(value);
}

// Compares the stored type because JsonCpp's isInt also accepts a real such as 1.0.
bool isIndexEntry(const Json::Value& entry) {
    return entry.type() == Json::intValue || entry.type() == Json::uintValue;
}

bool isMergeEntry(const Json::Value& entry) {
    return entry.isObject() && entry.isMember(MERGE) && entry[MERGE].isString();
}

// A missing member and an explicit null look the same to the caller. The value must be an object
// or null, which parseMigrationFile checks first.
const Json::Value& member(const Json::Value& object, const char* name) {
    static const Json::Value none;
    const Json::Value* found = object.find(name, name + std::char_traits<char>::length(name));
    return found ? *found : none;
}

[[noreturn]] void malformed(const std::string& source, size_t lineNumber, const std::string& what) {
    throw std::string("Malformed migration in " + source + " line " + std::to_string(lineNumber) + ": " +
                      what);
}

// A mapping must say for every column where its value comes from; anything else would write
// rows that no longer line up with the table.
void checkMapping(const Json::Value& columns, const std::string& source, size_t lineNumber) {
    // Null stands for copying the rows column by column.
    if (columns.isNull())
        return;
    if (!columns.isArray() || columns.empty())
        malformed(source, lineNumber, "\"columns\" must be a non-empty array or null");
    for (const Json::Value& entry : columns) {
        if (isIndexEntry(entry)) {
            // The sign is tested first, since asLargestUInt throws for a negative number.
            const bool negative = entry.type() == Json::intValue && entry.asLargestInt() < 0;
            if (negative || entry.asLargestUInt() > INT_MAX)
                malformed(source, lineNumber, "a column index is out of range");
        } else if (entry.isString()) {
            if (entry.asString().empty())
                malformed(source, lineNumber, "a column text is empty");
        } else if (entry.isObject()) {
            if (entry.size() != 1 || !isMergeEntry(entry) || entry[MERGE].asString().empty())
                malformed(source, lineNumber, "a merge entry needs exactly one text member \"merge\"");
        } else {
            malformed(source, lineNumber, "a column entry is neither an index, a text nor a merge");
        }
    }
}

std::string textLiteral(const std::optional<std::string>& value) {
    // NULL stays NULL: an empty text in its place would change what the row means.
    // A false positive of GCC 12 at -O3: -Wrestrict inside std::string's operator+.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
#endif
    return value ? "'" + Database::escape(*value) + "'" : "NULL";
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
}

}  // namespace

DatabaseMigration::~DatabaseMigration() = default;

TableMigration::TableMigration(const std::string& table, const Json::Value& mapping)
    : table_(table), mapping_(mapping) {}

// Indexes in the new mapping refer to the columns that the earlier mapping produces, so each is
// replaced by the entry found there. [0, 2, "'x'"] followed by [2, 0, 1] becomes ["'x'", 0, 2],
// which refers to the old rows again. Texts and merges of the new mapping stay as they are.
void TableMigration::applyMapping(const Json::Value& newMapping) {
    if (newMapping.isNull())
        return;
    // Without an earlier mapping the columns are still those of the old rows, so the new indexes
    // already fit.
    if (mapping_.isNull() || !newMapping.isArray()) {
        mapping_ = newMapping;
        return;
    }
    // Works on a copy, so lookups see the earlier mapping unchanged and a throw leaves it in
    // place.
    Json::Value combined = newMapping;
    for (Json::Value& entry : combined) {
        if (!isIndexEntry(entry))
            continue;
        const Json::LargestUInt k = entry.asLargestUInt();
        if (k >= mapping_.size())
            throw std::string("Migration of table " + table_ + ": column " + std::to_string(k) +
                              " is not produced by the earlier mapping");
        entry = mapping_[static_cast<Json::ArrayIndex>(k)];
    }
    mapping_ = combined;
}

// Column indexes in the mapping count in the order of this select.
void TableMigration::readData(Database* db) {
    oldRows_ = db->queryNullable("select * from " + table_);
}

// Reads the merge columns from the table as it stands when run is called, not from the old rows,
// and keys them by id. Rows with a NULL id are left out, and a column named by several entries is
// read once.
void TableMigration::merge(Database* db) {
    mergeValues_.clear();
    if (!mapping_.isArray())
        return;
    for (const Json::Value& entry : mapping_) {
        if (!isMergeEntry(entry))
            continue;
        const std::string column = entry[MERGE].asString();
        if (mergeValues_.count(column))
            continue;
        auto& values = mergeValues_[column];
        for (const auto& row : db->queryNullable("select id, " + column + " from " + table_)) {
            if (row.size() >= 2 && row[0])
                values[*row[0]] = row[1];
        }
    }
}

// An index yields the old value as a quoted literal, while a text entry goes into the statement as
// it is and must be valid SQL, quotes included. A merge looks up the id, which has to be the first
// column of the old row.
std::string TableMigration::valueFor(const Json::Value& entry, const NullableRow& row) const {
    if (isIndexEntry(entry)) {
        const Json::LargestUInt k = entry.asLargestUInt();
        if (k >= row.size())
            throw std::string("Migration of table " + table_ + ": the old rows have no column " +
                              std::to_string(k));
        return textLiteral(row[static_cast<size_t>(k)]);
    }
    if (entry.isString())
        return entry.asString();
    if (isMergeEntry(entry)) {
        auto column = mergeValues_.find(entry[MERGE].asString());
        if (column != mergeValues_.end() && !row.empty() && row[0]) {
            auto value = column->second.find(*row[0]);
            if (value != column->second.end())
                return textLiteral(value->second);
        }
        // No row with this id was in the table when merge ran.
        return "''";
    }
    throw std::string("Migration of table " + table_ + ": unsupported column entry");
}

void TableMigration::run(Database* db) {
    // Must precede the inserts, which may replace the very rows that hold the merge values.
    merge(db);
    for (const NullableRow& row : oldRows_) {
        std::string values;
        if (mapping_.isNull()) {
            for (const auto& column : row) {
                // An empty string marks the first column reliably, because a literal is at least
                // two quotes or NULL.
                if (!values.empty())
                    values += ",";
                values += textLiteral(column);
            }
        } else {
            bool first = true;
            for (const Json::Value& entry : mapping_) {
                if (!first)
                    values += ",";
                first = false;
                values += valueFor(entry, row);
            }
        }
        // No column names are given, so the mapping must yield one value for each column of the
        // table in its present layout.
        db->query("INSERT OR REPLACE INTO " + table_ + " VALUES(" + values + ");", false);
    }
}

TransformationMigration::TransformationMigration(const std::string& query) : query_(query) {}

void TransformationMigration::readData(Database* /*db*/) {}

void TransformationMigration::run(Database* db) {
    db->query(query_, true);
}

// Each line is a JSON object of its own. Lines that do not parse, or name neither a table nor a
// transformation, are skipped, whereas a recognised entry with bad content throws. A line with
// both members counts as a table.
void parseMigrationFile(const std::string& text, const std::string& source, Migrations& into) {
    Json::CharReaderBuilder builder;
    builder["collectComments"] = false;
    // Makes a line with anything after its JSON value fail to parse.
    builder["failIfExtra"] = true;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());

    size_t lineNumber = 0;
    for (const std::string& rawLine : splitString(text, '\n')) {
        ++lineNumber;
        const std::string line = withoutCarriageReturn(rawLine);
        if (line.empty() || line[0] == '#')
            continue;
        Json::Value object;
        std::string errors;
        try {
            if (!reader->parse(line.data(), line.data() + line.size(), &object, &errors))
                continue;
        } catch (const Json::Exception&) {
            continue;  // nesting too deep to read counts as a line that does not parse
        }
        if (!object.isObject())
            continue;

        const Json::Value& table = member(object, TABLE);
        const Json::Value& transform = member(object, TRANSFORM);
        if (table.isString()) {
            const std::string name = table.asString();
            if (name.empty())
                malformed(source, lineNumber, "\"table\" is empty");
            const Json::Value& columns = member(object, COLUMNS);
            checkMapping(columns, source, lineNumber);
            // Mappings combine in reading order, so files have to be parsed from the oldest
            // version to the newest.
            auto existing = into.tables.find(name);
            if (existing != into.tables.end())
                existing->second->applyMapping(columns);
            else
                into.tables.emplace(name, makeRef<TableMigration>(name, columns));
        } else if (transform.isString()) {
            const std::string name = transform.asString();
            const Json::Value& query = member(object, QUERY);
            if (name.empty())
                malformed(source, lineNumber, "\"transform\" is empty");
            if (!query.isString() || query.asString().empty())
                malformed(source, lineNumber, "\"query\" must be a non-empty text");
            // The first transformation read under a name is the one that runs.
            if (!into.transformations.count(name))
                into.transformations.emplace(name, makeRef<TransformationMigration>(query.asString()));
        }
    }
}

// Follows the order of the list without sorting. Only the leading number is compared with the
// stored version, but the whole line goes into the file name: "12" leads to
// "migrations/migration12.txt". A listed file that does not exist is passed over.
Migrations loadMigrations(int storedVersion) {
    Migrations migrations;
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string list = files->getStringFromFile(MIGRATION_LIST);
    for (const std::string& rawLine : splitString(list, '\n')) {
        const std::string line = withoutCarriageReturn(rawLine);
        if (leadingNumber(line) <= storedVersion)
            continue;
        const std::string name = MIGRATION_FILE_PREFIX + line + MIGRATION_FILE_SUFFIX;
        if (!files->isFileExist(name))
            continue;
        parseMigrationFile(files->getStringFromFile(name), name, migrations);
    }
    return migrations;
}

}  // namespace pool
