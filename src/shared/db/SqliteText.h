#pragma once

namespace db {

// Name of the Vietnamese collation every SQLite connection of the program
// registers (used in queries, never in the schema, so a plain sqlite3 shell
// still reads the file).
inline constexpr const char *kSqliteVietnamese = "VI";

// Registers on one sqlite3 handle: the Vietnamese collation (case-insensitive,
// accents and tones kept) and a LIKE that folds case over all of Unicode
// rather than ASCII only.
void installSqliteText(void *sqliteHandle);

} // namespace db
