#pragma once

#include <json/value.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"

namespace pool {

class Database;

// One step that carries the player's rows from the old main database into the freshly copied
// seed: readData runs on the old file before it is replaced, run on the new one afterwards.
// Built and run by Database::init on the GUI thread.
class DatabaseMigration : public engine::Ref {
public:
    ~DatabaseMigration() override;
    virtual void run(Database* db) = 0;
    virtual void readData(Database* db) = 0;
};

// Copies every row of one table, column by column, through a column mapping: null for every old
// column in its order, or an array with one entry per new column (old column index, SQL text,
// or {"merge": column} for the new file's value of the row with the same id).
class TableMigration : public DatabaseMigration {
public:
    TableMigration(const std::string& table, const Json::Value& mapping);

    // A later version's mapping for the same table: its integers refer to what the current
    // mapping produces. Throws std::string when an integer points past the current mapping.
    void applyMapping(const Json::Value& newMapping);
    void readData(Database* db) override;
    void merge(Database* db);
    void run(Database* db) override;

    const std::string& getTable() const { return table_; }
    const Json::Value& getMapping() const { return mapping_; }

private:
    using NullableRow = std::vector<std::optional<std::string>>;

    std::string valueFor(const Json::Value& entry, const NullableRow& row) const;

    std::string table_;
    Json::Value mapping_;
    std::vector<NullableRow> oldRows_;
    std::map<std::string, std::map<std::string, std::optional<std::string>>> mergeValues_;
};

// Runs one SQL statement on the new file.
class TransformationMigration : public DatabaseMigration {
public:
    explicit TransformationMigration(const std::string& query);

    void readData(Database* db) override;
    void run(Database* db) override;

    const std::string& getQuery() const { return query_; }

private:
    std::string query_;
};

// The migrations of every version since the stored one. Tables and transformations are filed
// apart, so a transformation that shares a table's name does not displace it.
struct Migrations {
    std::map<std::string, engine::RefPtr<TableMigration>> tables;
    std::map<std::string, engine::RefPtr<TransformationMigration>> transformations;

    bool empty() const { return tables.empty() && transformations.empty(); }
};

// Reads "migrations/migrations.txt" and the version files listed after storedVersion.
// Throws std::string for a line that names a migration but is malformed.
Migrations loadMigrations(int storedVersion);

// Adds the migrations of one version file's text (source names it in errors). Empty lines,
// comments, lines that are no JSON object and objects of neither kind are skipped; a table or
// transformation line with a malformed member throws std::string, so no table is left behind
// half-described.
void parseMigrationFile(const std::string& text, const std::string& source, Migrations& into);

}  // namespace pool
