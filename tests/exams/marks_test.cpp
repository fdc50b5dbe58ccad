// Exam marks by room: the typed marks as a table, a room mixing formula kinds
// writing each mark to its section's table, a section past the teachers'
// deadline written all the same, one outside the account's scope left
// unchanged, the right read again where the write runs, and the clearing;
// both engines.
#include "ExamDb.h"

#include "exams/RoomMarks.h"
#include "shared/db/Value.h"
#include "testkit/Guard.h"
#include "testkit/SavedRows.h"

using namespace examdb;

namespace {

TEST(ExamMarks, TypedMarks)
{
    struct Case {
        const char *typed;
        bool ok;
        std::optional<float> mark;
    } cases[] = {{"10", true, 10.0f}, {"7.5", true, 7.5f}, {"0", true, 0.0f}, {"", true, std::nullopt}, {"  ", true, std::nullopt},
                 {"10.5", false, std::nullopt}, {"-1", false, std::nullopt}, {"abc", false, std::nullopt}, {"7,5", false, std::nullopt}};
    for (const Case &c : cases) {
        std::optional<float> m;
        EXPECT_EQ(exams::parseExamMark(QString::fromLatin1(c.typed), m), c.ok) << c.typed;
        EXPECT_EQ(m, c.mark) << c.typed;
    }
}

class ExamMarksDb : public ExamDb {};

TEST_P(ExamMarksDb, MixedKindsScopeAndClearing)
{
    testkit::seeded(conn(), "UPDATE LopHP SET MaKND = 2 WHERE MaLHP = ?", {kS2});
    // Past the teachers' deadline: staff still enter its marks, as in the section's own window.
    row("LopHP", {{"MaLHP", "241XYZ010101"}, {"Tenlop", "CSDL.3"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaKND", 1}, {"LockND", 1}});
    row("LopHP", {{"MaLHP", "241XYZ010102"}, {"Tenlop", "CSDL.4"}, {"MaHK", "241"}, {"MaHP", "0101"}});
    // Outside the account's scope.
    row("LopHP", {{"MaLHP", "241XYZ010103"}, {"Tenlop", "CSDL.5"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaKND", 1}});
    for (const char *section : {"241ABC010101", "241ABC010102", "241XYZ010101", "241XYZ010102"})
        row("RightsLopHP", {{"MaUser", gMaUser}, {"MaLHP", section}, {"Ok", 1}});
    row("Rights", {{"MaUser", gMaUser}, {"MaND", exams::roomMarksRight(2)}, {"Ok", 1}});
    room(2, "241010101", "P1");
    enrol(sv(1), kS1, {{"MaPT2", "241010101"}});
    enrol(sv(2), kS2, {{"MaPT2", "241010101"}});
    enrol(sv(3), "241XYZ010101", {{"MaPT2", "241010101"}, {"CT2", 4}});
    enrol(sv(4), "241XYZ010103", {{"MaPT2", "241010101"}, {"CT2", 3}});
    row("KetquaLopHP2", {{"MaSV", sv(2)}, {"MaLHP", kS2}, {"C11", 6}});
    row("KetquaLopHP1", {{"MaSV", sv(3)}, {"MaLHP", "241XYZ010101"}, {"CT2", 4}});
    row("KetquaLopHP1", {{"MaSV", sv(4)}, {"MaLHP", "241XYZ010103"}, {"CT2", 3}});

    // A section without a formula kind is named before anything is written.
    EXPECT_EQ(exams::sectionsWithoutKind(conn(), {{sv(4), "241XYZ010102", 5.0f}, {sv(1), kS1, 5.0f}}),
              QStringList{"241XYZ010102"});

    const QVector<exams::RoomMark> marks{
        {sv(1), kS1, 7.5f}, {sv(2), kS2, 10.0f}, {sv(3), "241XYZ010101", 9.0f}, {sv(4), "241XYZ010103", 8.0f}};
    // The room's grid as loaded, each candidate given the mark.
    exams::MarksSave save = exams::roomMarksTable("241010101", 2, "w", "Lưu dữ liệu", "n");
    QVector<gridsave::Row> rows;
    for (const exams::RoomMark &m : marks) {
        rows << testkit::loadedRow(save.table, {m.maSV, m.maLHP});
        rows.last().values[0] = db::numberText(double(*m.mark));
    }
    gridsave::save(save.table, rows);
    EXPECT_EQ(save.result->written, 3);
    EXPECT_EQ(save.result->skippedSections, QStringList{"CSDL.5"});
    // Kind 1 gets its marks row made; kind 2 keeps its coursework; attempt 1 untouched.
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ? AND MaLHP = ?", {sv(1), kS1}).toDouble(), 7.5);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KetquaLopHP2 WHERE MaSV = ?", {sv(1)}), 0);
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM KetquaLopHP2 WHERE MaSV = ? AND MaLHP = ?", {sv(2), kS2}).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(value("SELECT C11 FROM KetquaLopHP2 WHERE MaSV = ?", {sv(2)}).toDouble(), 6.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM KetquaLopHP1 WHERE MaSV = ?", {sv(2)}), 0);
    EXPECT_TRUE(value("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?", {sv(1)}).isNull());
    // The grade engine copied the mark into the enrolment.
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(2), kS2}).toDouble(), 10.0);
    // The section past the deadline has the staff's mark; the one outside the scope is as it was.
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ?", {sv(3)}).toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM SinhvienLopHP WHERE MaSV = ?", {sv(3)}).toDouble(), 9.0);
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ?", {sv(4)}).toDouble(), 3.0);
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM SinhvienLopHP WHERE MaSV = ?", {sv(4)}).toDouble(), 3.0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 1);

    // The grid's Delete of the rows shown clears their marks, under the same checks.
    const exams::MarksSave clear = exams::roomMarksTable("241010101", 2, "w", "Xóa dữ liệu", "n");
    QVector<gridsave::Row> shown;
    for (const exams::RoomMark &m : marks)
        shown << testkit::loadedRow(clear.table, {m.maSV, m.maLHP});
    gridsave::erase(clear.table, shown);
    EXPECT_EQ(clear.result->skippedSections, QStringList{"CSDL.5"});
    EXPECT_TRUE(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ? AND MaLHP = ?", {sv(1), kS1}).isNull());
    EXPECT_TRUE(value("SELECT CT2 FROM KetquaLopHP2 WHERE MaSV = ?", {sv(2)}).isNull());
    EXPECT_TRUE(value("SELECT CT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?", {sv(2), kS2}).isNull());
    EXPECT_TRUE(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ?", {sv(3)}).isNull());
    EXPECT_DOUBLE_EQ(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ?", {sv(4)}).toDouble(), 3.0);

    // A right taken while the window is open: refused, nothing written.
    testkit::seeded(conn(), "DELETE FROM Rights");
    save = exams::roomMarksTable("241010101", 2, "w", "Lưu dữ liệu", "n");
    QVector<gridsave::Row> again{testkit::loadedRow(save.table, {sv(1), kS1})};
    again[0].values[0] = QStringLiteral("7.5");
    EXPECT_THROW(gridsave::save(save.table, again), db::DbError);
    EXPECT_TRUE(value("SELECT CT2 FROM KetquaLopHP1 WHERE MaSV = ? AND MaLHP = ?", {sv(1), kS1}).isNull());
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 2);
}

} // namespace

CAD_DB_TEST(ExamMarksDb);
