// Section counts, teaching weeks, the weekly occupancy answers and the
// teaching dates and exam schedule lines, on the small fixture, both engines.
#include "TimetableDb.h"

#include "timetable/ExamTexts.h"
#include "timetable/SectionCounts.h"
#include "timetable/WeekQueries.h"

#include "reports/ReportText.h"
#include "shared/controls/bmTxCombo.h"
#include "startup/modSchema.h"
#include "testkit/Guard.h"
#include "shared/db/LockedWrite.h"

using namespace modTKB;
using namespace ttdb;

namespace {

class Sections : public TimetableDb {};

// The weeks are stored inside the slot save (or the upgrade): here under the
// sections' lock that save takes.
void storeWeeks(const QStringList &sections, const std::function<void()> &store)
{
    // The store itself counts the slots as they stand under the lock (read
    // here as it reads them): a section gone meanwhile simply gets nothing.
    const auto stored = [&sections] {
        for (const QString &s : sections)
            gConnection.scalar(QStringLiteral("SELECT count(*) FROM TKB WHERE MaLHP = ?"), {s});
    };
    db::lockedWrite(gConnection, {QStringLiteral("teaching weeks"), {{QStringLiteral("LopHP"), sections}}, {}, {}}, stored, store);
}

void weeksOf(const QString &maLHP)
{
    storeWeeks({maLHP}, [&] { modTKB::CapnhatTuanhoc(maLHP); });
}

void weeksOfAll(db::Connection &c)
{
    QStringList sections;
    db::lockedWrite(c, {QStringLiteral("teaching weeks"), {{QStringLiteral("LopHP"), QStringLiteral("SELECT MaLHP FROM LopHP"), {}}}, {}, {}},
                    [&] { c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP"), {}, [&](const QSqlQuery &q) { sections << q.value(0).toString(); }); },
                    [&] { modTKB::CapnhatTuanhocTatca(c); });
}

QDate week(int i)
{
    return kStart.addDays(7 * (i - 1));
}

TEST_P(Sections, TeachingWeeksOfEachSection)
{
    for (int w : {1, 2, 3, 5, 7})
        slot(kS3, week(w).addDays(1), 1, 3);
    slot(kS3, week(2).addDays(3), 7, 3); // a second slot in week 2
    slot(kS3, kStart.addDays(-1), 1, 3); // before the term
    slot(kS3, week(16), 1, 3);           // after its 15 weeks
    // Level T counts from 09/09/2024: these are its weeks 1 and 2.
    slot(kS4, QDate(2024, 9, 9), 1, 2);
    slot(kS4, QDate(2024, 9, 17), 1, 2);
    for (int w = 1; w <= 15; ++w)
        slot(kS1, week(w), 1, 2);
    slot(kS2, week(15).addDays(6), 1, 2);
    testkit::seeded(conn(), "UPDATE LopHP SET Tuanhoc = 'old'");

    const QStringList codes{kS1, kS2, kS3, kS4};
    const QVariantList want{"1-15", "15", "1-3,5,7", "1-2"};
    for (const QString &c : codes)
        weeksOf(c);
    for (int i = 0; i < codes.size(); ++i)
        EXPECT_EQ(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {codes[i]}), want[i]) << codes[i].toStdString();

    // The fill of every section gives the same, and Null without slots.
    slot(kS2, week(1), 1, 2);
    testkit::seeded(conn(), "DELETE FROM TKB WHERE MaLHP = ?", {kS1});
    weeksOfAll(conn());
    EXPECT_TRUE(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS1}).isNull());
    EXPECT_EQ(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS2}), "1,15");
    EXPECT_EQ(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS3}), "1-3,5,7");
    // A term without a start date of the course's level gives Null.
    testkit::seeded(conn(), "UPDATE Hocky SET NgaybatdauT = NULL");
    weeksOf(kS4);
    EXPECT_TRUE(value("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS4}).isNull());
    weeksOf("241XXX999999"); // no such section: nothing happens
}

TEST_P(Sections, CountsOfASection)
{
    EXPECT_FALSE(CoTKB(kS1));
    EXPECT_EQ(TongSotietLopHP(kS1), 0);
    slot(kS1, week(1), 1, 3);
    slot(kS1, week(2), 7, 2);
    EXPECT_TRUE(CoTKB(kS1));
    EXPECT_EQ(TongSotietLopHP(kS1), 5);

    registerFor("SV1", kS1);
    enrol("SV1", kS1, 1);
    enrol("SV2", kS1, 2);
    EXPECT_EQ(DemSVLopHP(kS1, true), 1);
    EXPECT_EQ(DemSVLopHP(kS1, false), 2);

    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS1}, {"Ngay", week(1)}, {"Buoi", 0}, {"Tiet1", 1}, {"Tiet2", 1},
                     {"Tiet3", 1}, {"Phep", 1}});
    row("Diemdanh", {{"MaSV", "SV1"}, {"MaLHP", kS1}, {"Ngay", week(2)}, {"Buoi", 1}, {"Tiet1", 1}, {"Tiet2", 0},
                     {"Tiet4", 1}, {"Phep", 1}});
    EXPECT_EQ(DemTietVang("SV1", kS1, 1), 5);
    EXPECT_EQ(DemTietVang("SV1", kS1, 0), 0);

    EXPECT_FALSE(CoDiemdanh(kS1));
    EXPECT_EQ(GetSotietnghi("SV1", kS1), 0);
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET Sotietnghi = 4 WHERE MaSV = 'SV1'");
    EXPECT_TRUE(CoDiemdanh(kS1));
    EXPECT_EQ(GetSotietnghi("SV1", kS1), 4);

    EXPECT_EQ(GetCoChu("TKBNONE", "NDTAB"), 10);
    row("Dinhdang", {{"MaBC", "TKBX"}, {"MaKC", "NDTAB"}});
    EXPECT_EQ(GetCoChu("TKBX", "NDTAB"), 10);
    testkit::seeded(conn(), "UPDATE Dinhdang SET SizeA = 12 WHERE MaBC = 'TKBX'");
    EXPECT_EQ(GetCoChu("TKBX", "NDTAB"), 12);
}

TEST_P(Sections, TermDates)
{
    EXPECT_EQ(NgayBatdauHocky("241"), kStart); // the earliest start of any level
    EXPECT_EQ(NgayKetthucHocky("241"), QDate(2024, 12, 22));
    EXPECT_FALSE(NgayBatdauHocky("999").isValid());
    QDate a, b;
    KhoangHocky("241", "T", a, b);
    EXPECT_EQ(a, QDate(2024, 9, 9));
    EXPECT_EQ(b, QDate(2024, 11, 17));
    KhoangHocky("241", "X", a, b);
    EXPECT_FALSE(a.isValid());

    // The week pickers carry each week's first day as the item's key.
    bmTxCombo combo;
    NapTuanHocky("241", combo, "T");
    ASSERT_EQ(combo.ListCount(), 10);
    EXPECT_EQ(combo.List(0), "Tuần 01 (09/09/2024)");
    EXPECT_EQ(combo.ItemText(9), "11/11/2024");
    NapTuanHocky("241", combo, "");
    EXPECT_EQ(combo.ListCount(), 16);
    NapTuanHocky("999", combo, "");
    EXPECT_EQ(combo.ListCount(), 0);
    EXPECT_EQ(combo.SelItemText(), "");
    NapTuanNam(2024, combo);
    EXPECT_EQ(combo.ListCount(), 53);
    EXPECT_EQ(combo.ItemText(0), "01/01/2024");
}

TEST_P(Sections, WeeklyOccupancy)
{
    const QString w1 = QStringLiteral("02/09/2024");
    slot(kS1, kStart.addDays(6), 2, 3, "A101"); // seventh day: morning periods 2-4
    slot(kS1, kStart.addDays(7), 1, 2, "A101"); // next week
    slot(kS1, kStart.addDays(2), 7, 3, "A102"); // afternoon 7-9
    EXPECT_TRUE(CoLichLopHPTuan(kS1, w1));
    EXPECT_EQ(MaxTietLopHP(kS1, w1, 0), 4);
    EXPECT_EQ(MaxTietLopHP(kS1, w1, 1), 3);
    EXPECT_EQ(MaxTietLopHP(kS1, w1, 2), 0);
    EXPECT_FALSE(CoLichLopHPBuoi(kS1, w1, 2));
    EXPECT_EQ(SotietTuan(kS1, w1), 6);
    EXPECT_EQ(SotietTuan(kS1, "09/09/2024"), 2);
    EXPECT_EQ(SotietTuan(kS1, "16/09/2024"), 0);
    EXPECT_TRUE(CoLichGVTuan("GV1", w1));
    EXPECT_FALSE(CoLichGVTuan("GV2", w1));
    EXPECT_EQ(MaxTietPH("A102", w1, 1), 3);
    EXPECT_FALSE(CoLichPHBuoi("A102", w1, 0));

    // A sitting from period 5 for 3 belongs to the morning only: 7 rows.
    sitting(1, "241010101", kStart.addDays(1), 10, 20, 150, 5, 3, "GV2", QVariant(), "A102");
    EXPECT_EQ(MaxTietGV("GV2", w1, 0), 7);
    EXPECT_FALSE(CoLichGVBuoi("GV2", w1, 1));
    EXPECT_EQ(MaxTietPH("A102", w1, 0), 7);
    // A sitting stored with no periods still takes one row.
    sitting(2, "241010102", kStart.addDays(3), 7, 30, 30, 2, 0, QVariant(), "GV2");
    testkit::seeded(conn(), "UPDATE Phongthi1 SET MaGV1 = NULL, MaGVCT = 'GV2'"); // a grader has no occupancy from it
    EXPECT_EQ(MaxTietGV("GV2", w1, 0), 2);
    // An evening sitting outside the grid (Tiet 0) makes the week busy, no part.
    sitting(1, "241010103", kStart.addDays(5), 21, 0, 60, 0, 1, "GV1");
    testkit::seeded(conn(), "DELETE FROM TKB");
    EXPECT_TRUE(CoLichGVTuan("GV1", w1));
    for (int b = 0; b < 3; ++b)
        EXPECT_FALSE(CoLichGVBuoi("GV1", w1, b));

    // A student: the classes he asked for or is enrolled in, and his placed
    // exams, attempt 2 alone enough.
    slot(kS2, kStart, 13, 2, "A101");
    registerFor("SV1", kS2);
    enrol("SV2", kS2, 1, QVariant(), "241010102");
    EXPECT_TRUE(CoLichSVBuoi("SV1", w1, 2));
    EXPECT_EQ(MaxTietSV("SV1", w1, 2), 2);
    EXPECT_FALSE(CoLichSVTuan("SV2", "09/09/2024"));
    EXPECT_TRUE(CoLichSVBuoi("SV2", w1, 0));
    EXPECT_TRUE(CoLichSVBuoi("SV2", w1, 2)) << "enrolled without a request";
}

TEST_P(Sections, TeachingDatesAndExamLines)
{
    LoadNoidungBC("DSTHIGD1");
    ASSERT_EQ(GetNoidungBC("ngaythi"), "Ngày thi");
    const QString dotted = QStringLiteral(". . . / . . . / . . .");
    EXPECT_EQ(NgayDauLopHP(kS1), dotted);
    EXPECT_EQ(LichThiLopHP(kS1, 1),
              "Ngày thi: " + dotted + " * Thời gian thi: . . . . phút, từ . . . h . . . * Phòng thi: . . . .");
    slot(kS1, QDate(2024, 9, 17), 1, 2);
    slot(kS1, QDate(2024, 9, 3), 1, 2);
    slot(kS1, QDate(2024, 12, 10), 1, 2);
    EXPECT_EQ(NgayDauLopHP(kS1), "03/09/2024");
    EXPECT_EQ(NgayCuoiLopHP(kS1), "10/12/2024");

    const QDate examDay(2025, 1, 15);
    sitting(1, "241010101", examDay, 7, 30, 90, 2, 2, "GV2", QVariant(), "A101");
    sitting(1, "241010102", examDay, 7, 30, 90, 2, 2, "GV2", QVariant(), "A102");
    enrol("SV1", kS1, 1, "241010101");
    enrol("SV2", kS1, 2, "241010101");
    const QString line = QStringLiteral("Ngày thi: 15/01/2025 * Thời gian thi: 90 phút, từ 7h30 * Phòng thi: Phòng A101");
    EXPECT_EQ(LichThiLopHP(kS1, 1), line);
    EXPECT_EQ(LichThiPhongthi("241010101", 1), line);
    EXPECT_EQ(LichThiPhongthi("241010199", 1), "");
    EXPECT_EQ(LichThiPhongthi("241010101", 3), "");
    EXPECT_EQ(NgayDauPhongthi("241010101", 1), "03/09/2024");
    EXPECT_EQ(NgayCuoiPhongthi("241010101", 1), "10/12/2024");
    EXPECT_EQ(NgayDauPhongthi("241010102", 1), dotted); // no candidates

    // Two rooms: the room is no longer one fact; then the start time neither.
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT1 = '241010102' WHERE MaSV = 'SV2'");
    EXPECT_EQ(LichThiLopHP(kS1, 1),
              "Ngày thi: 15/01/2025 * Thời gian thi: 90 phút, từ 7h30 * Phòng thi: . . . .");
    testkit::seeded(conn(), "UPDATE Phongthi1 SET Gio = 13, Phut = 0 WHERE MaPT1 = '241010102'");
    EXPECT_EQ(LichThiLopHP(kS1, 1),
              "Ngày thi: 15/01/2025 * Thời gian thi: 90 phút, từ . . . h . . . * Phòng thi: . . . .");
    EXPECT_EQ(LichThiPhongthi("241010102", 1),
              "Ngày thi: 15/01/2025 * Thời gian thi: 90 phút, từ 13h0 * Phòng thi: Phòng A102");

    // The grade sheet's header: the first attempt's exam date only.
    sitting(2, "241010103", QDate(2025, 2, 1), 7, 0, 60, 1, 1);
    testkit::seeded(conn(), "UPDATE SinhvienLopHP SET MaPT2 = '241010103'");
    EXPECT_EQ(ThongtinBDLopHP(kS1), GetNoidungBC("sotiet") + ": . . . . * Ngày bắt đầu: 03/09/2024 Ngày kết thúc: "
                                                             "10/12/2024 * Ngày thi: 15/01/2025");
    testkit::seeded(conn(), "UPDATE LopHP SET Tongsotiet = 45 WHERE MaLHP = ?", {kS1});
    EXPECT_TRUE(ThongtinBDLopHP(kS1).contains(": 45 * "));

    // English report: dates as "d MMM, yyyy".
    testkit::seeded(conn(), "UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'DSTHIGD1'");
    LoadNoidungBC("DSTHIGD1");
    EXPECT_EQ(LichThiPhongthi("241010101", 1), "Exam date: 15 Jan, 2025 * Exam time: 90 minutes, from 7h30 * Exam room: Phòng A101");
    EXPECT_EQ(NgayDauLopHP(kS1), "3 Sep, 2024");
}

// A database upgraded from the base schema gets the teaching weeks of its sections.
class UpgradeFill : public testkit::DbTest {};

TEST_P(UpgradeFill, StepElevenFillsTheTeachingWeeks)
{
    modSchema::CreateBaseSchema(conn());
    testkit::seeded(conn(), "INSERT INTO Hocky (MaHK, Ngaybatdau, Sotuan) VALUES ('241', ?, 15)", {kStart});
    testkit::seeded(conn(), "INSERT INTO LopHP (MaLHP, Tenlop) VALUES (?, 'CSDL.1')", {kS1});
    testkit::seeded(conn(), "INSERT INTO LopHP (MaLHP, Tenlop) VALUES (?, 'LTW.1')", {kS2});
    for (int w : {1, 2, 3, 5, 7})
        testkit::seeded(conn(), "INSERT INTO TKB (MaLHP, Ngay, Tiet, MaPH, Sotiet) VALUES (?, ?, 1, 'A101', 3)", {kS1, week(w)});
    modSchema::Upgrade(conn(), 11);
    EXPECT_EQ(conn().scalar("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS1}).toString(), "1-3,5,7");
    EXPECT_TRUE(conn().scalar("SELECT Tuanhoc FROM LopHP WHERE MaLHP = ?", {kS2}).isNull());
}

CAD_DB_TEST(Sections);
CAD_DB_TEST(UpgradeFill);

} // namespace
