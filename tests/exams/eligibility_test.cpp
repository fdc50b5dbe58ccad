// Exam eligibility: the rate and verdict rules as a table, the section's
// review read from attendance and saved (a student saved as not eligible
// leaves the exam room), and the review of whole sections against a plain
// one-student-at-a-time reference on a generated institution; both engines.
#include "ExamDb.h"

#include "exams/modXetThi.h"
#include "testkit/Guard.h"
#include "testkit/SavedRows.h"

#include "gen/Generator.h"
#include "shared/RecordText.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "timetable/SectionCounts.h"

#include <cmath>

using namespace examdb;

namespace {

TEST(ExamEligibility, AttemptOneRule)
{
    struct Case {
        const char *typed;
        double owed;
        int total;
        const char *tiet, *tile;
        bool eligible;
    } cases[] = {
        {"8", 0, 40, "8", "20", true},       // exactly 20 percent
        {"41", 0, 200, "41", "20", true},    // 20.5 shows 20 (halves to even)
        {"10", 0, 40, "10", "25", false},
        {"1", 0, 8, "1", "12", true},        // 12.5
        {"3", 0, 8, "3", "38", false},       // 37.5
        {"9", 0, 40, "9", "22", false},      // 22.5
        {"", 1, 40, "", "", false},          // anything owed
        {"", -50000, 40, "", "", true},      // overpaid counts as nothing owed
        {"5", 0, 0, "0", "", true},          // no total: capped to 0, rate left, tuition decides
        {"52.7", 0, 45, "45", "100", false}, // capped at the total
        {"3.9", 0, 45, "3", "7", true},      // whole part
    };
    for (const Case &c : cases) {
        const exams::XetL1 r = exams::XetThiL1(QString::fromLatin1(c.typed), c.owed, QString(), c.total);
        EXPECT_EQ(r.tietNghi, QString::fromLatin1(c.tiet)) << c.typed << "/" << c.total;
        EXPECT_EQ(r.tile, QString::fromLatin1(c.tile)) << c.typed << "/" << c.total;
        EXPECT_EQ(r.duocThi, c.eligible) << c.typed << "/" << c.total;
    }
}

TEST(ExamEligibility, AttemptTwoRule)
{
    EXPECT_TRUE(exams::XetThiL2(true, "3.9", 4.0f));
    EXPECT_FALSE(exams::XetThiL2(true, "4.0", 4.0f));
    EXPECT_TRUE(exams::XetThiL2(true, "", 4.0f)); // no grade yet counts as 0
    EXPECT_FALSE(exams::XetThiL2(false, "2", 4.0f));
    EXPECT_FALSE(exams::XetThiL2(true, "0", 0.0f)); // a course without a level: pass mark 0
}

class ExamEligibilityDb : public ExamDb {};

TEST_P(ExamEligibilityDb, ReviewFromAttendanceAndSave)
{
    row("Loaidiem", {{"MaLD", "001"}, {"Loaidiem", "Thi"}, {"Viettat", "Thi"}, {"TT", 9}});
    row("Loaidiem", {{"MaLD", "002"}, {"Loaidiem", "Chuyên cần"}, {"Viettat", "CC"}, {"TT", 1}});
    row("Loaidiem", {{"MaLD", "003"}, {"Loaidiem", "Giữa kỳ"}, {"Viettat", "GK"}, {"TT", 2}});
    row("Congthuc1", {{"MaCT1", "F1"}});
    for (const char *ld : {"001", "002", "003"})
        row("Congthuc1CT", {{"MaCT1", "F1"}, {"MaLD", ld}, {"Trongso", 0.3}});
    testkit::seeded(conn(), "UPDATE LopHP SET MaCT1 = 'F1' WHERE MaLHP = ?", {kS1});
    room(1, "241010101", "P1");
    enrol(sv(1), kS1, {{"TT", 1}, {"MaPT1", "241010101"}, {"TTPT1", 4}, {"HocphiConlai", 0}, {"DHP1", 3.9}});
    enrol(sv(2), kS1, {{"TT", 2}, {"HocphiConlai", 100000}});
    row("KetquaLopHP1", {{"MaSV", sv(1)}, {"MaLHP", kS1}, {"C01", 7.5}, {"C02", 6}});
    // SV01: 9 unexcused periods of 40 over two days (one excused day does not count).
    row("Diemdanh", {{"MaSV", sv(1)}, {"MaLHP", kS1}, {"Ngay", QDate(2024, 9, 9)}, {"Buoi", 0}, {"Tiet1", 1}, {"Tiet2", 1},
                     {"Tiet3", 1}, {"Tiet4", 1}, {"Tiet5", 1}, {"Phep", 0}});
    row("Diemdanh", {{"MaSV", sv(1)}, {"MaLHP", kS1}, {"Ngay", QDate(2024, 9, 16)}, {"Buoi", 0}, {"Tiet1", 1}, {"Tiet2", 1},
                     {"Tiet3", 1}, {"Tiet6", 1}, {"Phep", 0}});
    row("Diemdanh", {{"MaSV", sv(1)}, {"MaLHP", kS1}, {"Ngay", QDate(2024, 9, 23)}, {"Buoi", 0}, {"Tiet1", 1}, {"Phep", 1}});

    const exams::SectionFacts f = exams::sectionFacts(conn(), kS1);
    EXPECT_EQ(f.tongSotiet, 40);
    ASSERT_EQ(f.marks.size(), 2);
    EXPECT_EQ(f.marks[0].key, "C01");
    EXPECT_EQ(f.marks[0].caption, "Điểm CC");
    EXPECT_EQ(f.marks[1].caption, "Điểm GK");
    const QVector<exams::ReviewRow> rows = exams::loadReview(conn(), f, false);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].tietNghi, 9);
    EXPECT_EQ(rows[0].marks.value("C01"), "7.5");
    EXPECT_EQ(rows[0].dhp1, "3.9");
    EXPECT_EQ(rows[0].thiL1, std::optional<bool>(false)); // the column's default
    EXPECT_EQ(*exams::tileNghi(rows[0].tietNghi, f.tongSotiet), 22);

    // Saved: SV01 made not eligible at attempt 1 leaves the room, seat kept;
    // a blank note is Null; a count entered by hand is kept. Fields: ThiL1,
    // ThiL2, GhichuXetThi, Sotietnghi.
    const gridsave::Table table = exams::reviewTable(kS1, true, "w", "Lưu dữ liệu", "n");
    QVector<gridsave::Row> review{testkit::loadedRow(table, {sv(1)}), testkit::loadedRow(table, {sv(2)})};
    review[0].values[0] = QStringLiteral("1");
    gridsave::save(table, review);
    EXPECT_EQ(str("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}), "241010101");
    review[0].values[0] = QStringLiteral("0");
    review[0].values[2] = QStringLiteral("  ");
    review[1].values = QStringList{"1", "1", "ghi chú", "3"};
    gridsave::save(table, review);
    EXPECT_TRUE(value("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).isNull());
    EXPECT_EQ(value("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toInt(), 4);
    EXPECT_EQ(value("SELECT ThiL1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).toInt(), 0);
    EXPECT_TRUE(value("SELECT GhichuXetThi FROM SinhvienLopHP WHERE MaSV = ?", {sv(1)}).isNull());
    EXPECT_EQ(value("SELECT Sotietnghi FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).toInt(), 3);
    EXPECT_EQ(value("SELECT ThiL2 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).toInt(), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 2);

    // Hand-entered counts are read back; the Delete empties the rows it is
    // given as loaded, not the rooms, and refuses a row changed since.
    EXPECT_EQ(exams::loadReview(conn(), f, true)[1].tietNghi, 3);
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT1 = '241010101' WHERE MaSV = ?", {sv(2)});
    row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_PT_XETHP"}, {"Ok", 1}});
    const gridsave::Table clear = exams::reviewDeleteTable(kS1, true);
    const gridsave::Row second = testkit::loadedRow(clear, {sv(2)});
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET GhichuXetThi = 'đổi' WHERE MaSV = ?", {sv(2)});
    EXPECT_THROW(gridsave::erase(clear, {second}), gridsave::Refused);
    EXPECT_EQ(value("SELECT ThiL2 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}).toInt(), 1);
    gridsave::erase(clear, {testkit::loadedRow(clear, {sv(2)})});
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE ThiL1 IS NOT NULL OR Sotietnghi IS NOT NULL OR GhichuXetThi IS NOT NULL"), 1)
        << "the first student's row was not given";
    EXPECT_EQ(str("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)}), "241010101");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 2) << "the Delete writes no log entry";
}

// ---- The whole-course review against a plain reference ---------------------

class EligibilityDifferential : public testkit::DbTest {};

TEST_P(EligibilityDifferential, SectionsMatchTheReference)
{
    gen::Options o;
    o.students = 300;
    o.seed = 7;
    gen::fill(conn(), o);
    // Some hand-entered counts and debts, so every branch is met.
    QStringList sections;
    // The term under way and the one before it, which has grades.
    conn().forEach("SELECT MaLHP FROM LopHP ORDER BY MaHK DESC, MaLHP LIMIT 60", {},
                   [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
    ASSERT_GT(sections.size(), 4);
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET Sotietnghi = 7 WHERE MaLHP = ? AND MaSV IN (SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ? "
                            "ORDER BY MaSV LIMIT 3)",
                            {sections[1], sections[1]});
    testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 0 WHERE MaLHP = ?", {sections[2]});
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET HocphiConlai = 1 WHERE MaLHP = ? AND MaSV = (SELECT MIN(MaSV) FROM SinhvienLopHP "
                            "WHERE MaLHP = ?)",
                            {sections[0], sections[0]});

    const QVector<exams::Verdict> got = exams::reviewSections(conn(), sections);
    int compared = 0, notEligible = 0;
    for (const QString &s : sections) {
        // The reference: one lookup per value, as the window's load and both reviews describe it.
        const int total = int(std::floor(modGlobal::GetFieldValue("LopHP", "MaLHP", s, "Tongsotiet").toDouble()));
        const bool hand = modTKB::CoDiemdanh(s);
        const float pass = modGlobal::GetDiemDat(GetBacDTHP(s.mid(6, 4)));
        const db::Recordset rs = conn().query("SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ? ORDER BY MaSV", {s});
        for (int r = 0; r < rs.rowCount(); ++r) {
            const QString maSV = rs.at(r, 0).toString();
            int n = hand ? modTKB::GetSotietnghi(maSV, s) : modTKB::DemTietVang(maSV, s, 0);
            const double owed = modGlobal::GetFieldValue2("SinhvienLopHP", "MaSV", maSV, "MaLHP", s, "HocphiConlai").toDouble();
            QString rate;
            if (n != 0) {
                n = std::min(n, total);
                if (total != 0)
                    rate = QString::number(std::lrint(double(n) * 100.0 / total)); // halves to even
            }
            const bool l1 = owed <= 0 && (rate.isEmpty() || rate.toInt() <= 20);
            const QString dhp = modGlobal::GetFieldValue2("SinhvienLopHP", "MaSV", maSV, "MaLHP", s, "DHP1");
            const bool l2 = l1 && (dhp.isEmpty() ? 0.0f : dhp.toFloat()) < pass;
            const auto it = std::find_if(got.begin(), got.end(), [&](const exams::Verdict &v) {
                return v.maSV == maSV && v.maLHP.compare(s, Qt::CaseInsensitive) == 0;
            });
            ASSERT_NE(it, got.end()) << maSV.toStdString();
            EXPECT_EQ(it->thiL1, l1) << maSV.toStdString() << " " << s.toStdString();
            EXPECT_EQ(it->thiL2, l2) << maSV.toStdString() << " " << s.toStdString();
            EXPECT_EQ(it->tile ? QString::number(*it->tile) : QString(), rate) << maSV.toStdString();
            ++compared;
            notEligible += l1 ? 0 : 1;
        }
    }
    EXPECT_EQ(compared, got.size());
    EXPECT_GT(notEligible, 0);
}

} // namespace

CAD_DB_TEST(ExamEligibilityDb);
CAD_DB_TEST(EligibilityDifferential);
