// Vietnamese case and order on both engines, on the program's schema.
#include "testkit/SchemaTest.h"

#include "shared/ListFillers.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Dialect.h"
#include "testkit/Guard.h"

#include <sqlite3.h>

namespace {

class VietnameseText : public testkit::SchemaTest {
protected:
    // Numbers the names in list order from 1, so the first becomes C20ABC01001 and tests can name
    // the rows they expect. The class code is fixed, so a second call would insert the same keys
    // again.
    void addStudents(const QList<QStringList> &names)
    {
        const testkit::Seeding seed("a class and its students");
        conn().exec(QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES ('C20ABC01', 'Lớp 1')"));
        int n = 0;
        // Items in a braced list are evaluated left to right, so ++n in the code comes before the
        // n stored in TT and both hold the same number.
        for (const QStringList &name : names)
            conn().exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, TT, Holot, Ten) VALUES (?, 'C20ABC01', ?, ?, ?)"),
                        {QStringLiteral("C20ABC01%1").arg(++n, 3, 10, QLatin1Char('0')), n, name.at(0), name.at(1)});
    }
};

// The name search's condition: family names and given name, each a typed fragment.
QStringList findByName(db::Connection &c, const QString &holot, const QString &ten)
{
    // likeLiteral writes the condition with its placeholder and likePattern prepares the value for
    // it, so the two belong together and the values must follow the order of the conditions.
    // Sorting by MaSV lets the result be compared with a fixed list.
    QStringList found;
    c.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1 AND %2 ORDER BY MaSV")
                  .arg(db::dialect::likeLiteral(QStringLiteral("Holot")), db::dialect::likeLiteral(QStringLiteral("Ten"))),
              {db::dialect::likePattern(holot), db::dialect::likePattern(ten)},
              [&found](const QSqlQuery &q) { found << q.value(0).toString(); });
    return found;
}

TEST_P(VietnameseText, NameSearchIgnoresCaseButNotTones)
{
    // Rows 1 to 3 differ in case or in a word before the fragment and must be found; row 4 (Tuân)
    // and row 5 (Tù) differ in tone alone and must not.
    addStudents({{"Nguyễn Tuấn", "Tú"}, {"Trần Nguyễn Tuấn", "Tú"}, {"NGUYỄN TUẤN", "TÚ"}, {"Nguyễn Tuân", "Tú"},
                 {"Nguyễn Tuấn", "Tù"}});
    const QStringList three = {"C20ABC01001", "C20ABC01002", "C20ABC01003"};
    // Every connection the program opens compares alike.
    auto second = openSecond();
    for (db::Connection *c : {&conn(), second.get()}) {
        EXPECT_EQ(findByName(*c, QStringLiteral("NGUYỄN TUẤN"), QStringLiteral("TÚ")), three);
        EXPECT_EQ(findByName(*c, QStringLiteral("nguyễn tuấn"), QStringLiteral("tú")), three);
        EXPECT_EQ(findByName(*c, QStringLiteral("Nguyễn Tuấn"), QStringLiteral("Tú")), three);
    }
}

TEST_P(VietnameseText, LikeFoldsCaseAndKeepsWildcardsAndEscapes)
{
    struct Case {
        const char *text;
        const char *pattern; // raw LIKE pattern, \ escapes
        bool match;
    };
    // "_" has to stand for one letter, not one byte: "Ánh" matches "_NH" but not "__NH", although
    // Á takes two bytes in UTF-8. In "50\\%%" the first percent sign is literal and the second a
    // wildcard, so "500 học phí" fails.
    const Case cases[] = {
        {"Đặng Thị Ánh", "%ĐẶNG%", true}, {"đặng", "ĐẶNG", true},     {"Đặng", "dang", false},
        {"Ánh", "_NH", true},              {"Ánh", "__NH", false},     {"Ưu tiên", "ưu%", true},
        {"50% học phí", "50\\%%", true},   {"500 học phí", "50\\%%", false}, {"a_b", "a\\_b", true},
        {"axb", "a\\_b", false},           {"abc", "a%c", true},       {"abcd", "a%c", false},
        {"", "%", true},                   {"ỨNG DỤNG", "%ứng d%", true}, {"ỨNG DỤNG", "%ụng d%", false},
    };
    // The cast gives the bound text a definite type. Only the part of the type text before its
    // first space is used, since a cast has no place for further column clauses.
    for (const Case &k : cases)
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CASE WHEN CAST(? AS %1) LIKE ? ESCAPE '\\' THEN 1 ELSE 0 END")
                                    .arg(db::dialect::typeText(conn(), 50).section(QLatin1Char(' '), 0, 0)),
                                {QString::fromUtf8(k.text), QString::fromUtf8(k.pattern)})
                      .toInt(),
                  k.match ? 1 : 0)
            << k.text << " LIKE " << k.pattern;
}

TEST_P(VietnameseText, CatalogueListsInVietnameseOrder)
{
    // Đ, Ô, Ơ and Ư are letters of their own, each after its plain letter, so "Dung sai" comes
    // before "Đo lường" and "Ong" before "Ô tô". Code-point order would put "an ninh" after all
    // the names that begin with a plain capital, and "Đo lường" after "Uốn".
    const QStringList ordered = {"an ninh", "An toàn",  "Bảo dưỡng", "Biến đổi", "Cơ học đất", "Cơ học lý thuyết",
                                 "Dung sai", "Đo lường", "Ong",       "Ô tô",     "Ơn",         "Uốn",
                                 "Ứng dụng"};
    // Stored in another order, codes in code-point order of the names reversed.
    const int mix[] = {7, 3, 12, 0, 5, 10, 1, 8, 4, 11, 2, 9, 6};
    // mix holds each index from 0 to 12 once, so every name is stored and at(i) stays in range.
    const testkit::Seeding seed("courses in a mixed order");
    for (int i : mix)
        conn().exec(QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan) VALUES (?, ?)"),
                    {QStringLiteral("01%1").arg(i, 2, 10, QLatin1Char('0')), ordered.at(i)});
    bmTxCombo combo;
    modHocphan::LoadComboHocphan(&combo, QStringLiteral("C"));
    QStringList shown;
    for (int i = 0; i < combo.ListCount(); ++i)
        shown << combo.List(i);
    EXPECT_EQ(shown, ordered);
}

TEST_P(VietnameseText, CodesDifferingOnlyInCaseAreOneCode)
{
    const testkit::Seeding seed("a course, and one whose code differs in case");
    conn().exec(QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan) VALUES ('AB01', 'Cơ học đất')"));
    // The key comparison itself must ignore case, or this insert would succeed. The lookup by a
    // third spelling and the count of 1 then show that the first row alone is there.
    EXPECT_THROW(conn().exec(QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan) VALUES ('ab01', 'Khác')")), db::DbError);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT Hocphan FROM Hocphan WHERE MaHP = ?"), {QStringLiteral("aB01")}).toString(),
              QStringLiteral("Cơ học đất"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Hocphan WHERE MaHP = 'AB01'")).toInt(), 1);
}

// The collation and LIKE live in the program's connections only: a plain
// sqlite3 shell still reads and checks the file.
TEST_P(VietnameseText, SqliteFileNeedsNothingOfTheProgram)
{
    if (isPostgres())
        GTEST_SKIP() << "SQLite only";
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan) VALUES ('0101', 'Ứng dụng')"));
    // Opened through the C interface, this connection has none of the functions or collations the
    // program registers on its own. An index that relied on such a collation would make the
    // integrity check fail.
    sqlite3 *plain = nullptr;
    ASSERT_EQ(sqlite3_open_v2(conn().sqliteFile().toUtf8().constData(), &plain, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    // Gives the first column of the first row, or else SQLite's error text, so that a failed
    // comparison says why. The text is copied before finalize, which ends the life of the column's
    // buffer.
    const auto text = [plain](const char *sql) {
        sqlite3_stmt *st = nullptr;
        QString out;
        if (sqlite3_prepare_v2(plain, sql, -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
            out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(st, 0)));
        else
            out = QString::fromUtf8(sqlite3_errmsg(plain));
        sqlite3_finalize(st);
        return out;
    };
    EXPECT_EQ(text("PRAGMA integrity_check"), QStringLiteral("ok"));
    EXPECT_EQ(text("SELECT Hocphan FROM Hocphan WHERE MaHP = '0101'"), QStringLiteral("Ứng dụng"));
    // Each statement is finalized by now; with one still open sqlite3_close would refuse and leave
    // the connection open.
    sqlite3_close(plain);
}

} // namespace

CAD_DB_TEST(VietnameseText);
