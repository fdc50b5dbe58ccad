// The weekly and term timetable reports on a small institution, both engines,
// read back from PDF with pdftotext: which entities and weeks get a block and
// in what order, what the cells say, where a student's classes come from, a
// sitting whose room or course has no row, and the English texts.
#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"
#include "testkit/Tools.h"
#include "timetableviews/print/rptTKB.h"

#include <QTemporaryDir>

namespace print_reports_test {

const QString kS1 = QStringLiteral("241ABC010101"); // CSDL.1 of GV1
const QString kS2 = QStringLiteral("241ABC010201"); // LTW.1 of GV2
const QDate kW1(2024, 9, 2); // Monday of the term's first week

class TimetablePrints : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Hocky", {{"MaHK", "241"}, {"Hocky", "Học kỳ 1"}, {"Ngaybatdau", kW1}, {"Ngayketthuc", QDate(2024, 12, 22)}, {"Sotuan", 15}});
        row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Cơ sở dữ liệu"}, {"Viettat", "CSDL"}});
        row("Hocphan", {{"MaHP", "0102"}, {"Hocphan", "Lập trình Web"}, {"Viettat", "LTW"}});
        // In the order of the given name: An, Bình, Cường.
        row("Giaovien", {{"MaGV", "GV2"}, {"Hoten", "Trần Thị Bình"}, {"Holot", "Trần Thị"}, {"Ten", "Bình"}, {"Viettat", "Bình"}});
        row("Giaovien", {{"MaGV", "GV1"}, {"Hoten", "Nguyễn Văn An"}, {"Holot", "Nguyễn Văn"}, {"Ten", "An"}, {"Viettat", "An"}});
        row("Giaovien", {{"MaGV", "GV3"}, {"Hoten", "Lê Văn Cường"}, {"Holot", "Lê Văn"}, {"Ten", "Cường"}, {"Viettat", "Cường"}});
        row("Phonghoc", {{"MaPH", "A101"}, {"Tenphong", "Phòng A101"}});
        row("Phonghoc", {{"MaPH", "A102"}, {"Tenphong", "Phòng A102"}});
        row("LopHP", {{"MaLHP", kS1}, {"Tenlop", "CSDL.1"}, {"MaHK", "241"}, {"MaHP", "0101"}, {"MaGV", "GV1"}});
        row("LopHP", {{"MaLHP", kS2}, {"Tenlop", "LTW.1"}, {"MaHK", "241"}, {"MaHP", "0102"}, {"MaGV", "GV2"}});
        row("Lop", {{"MaL", "C24ABC01"}, {"Tenlop", "Kế toán 24"}});
        row("Sinhvien", {{"MaSV", "C24ABC01_001"}, {"MaL", "C24ABC01"}, {"Holot", "Phạm Thị"}, {"Ten", "Dung"}, {"Maso", "SV001"}});
    }
    void slot(const QString &maLHP, const QDate &d, int tiet, int sotiet, const char *maPH, const QVariant &note = {})
    {
        row("TKB", {{"MaLHP", maLHP}, {"Ngay", d}, {"Tiet", tiet}, {"Sotiet", sotiet}, {"MaPH", QLatin1String(maPH)}, {"Ghichu", note}});
    }
    void sitting(const QString &maPT, const QDate &d, int tiet, int sotiet, const QVariant &gv, const QVariant &maPH)
    {
        row("Phongthi1", {{"MaPT1", maPT}, {"Phongthi", "01"}, {"Ngay", d}, {"Gio", 13}, {"Phut", 50}, {"Thoigian", 90},
                          {"Tiet", tiet}, {"Sotiet", sotiet}, {"MaGV1", gv}, {"MaPH", maPH}});
    }
    // The report as pdftotext reads it, words only: a cell's lines may wrap
    // and its text interleave with its neighbours'. The captions of the laid
    // out labels, lines joined by "|", go to labels.
    QString text(const report::PreparedReport &p)
    {
        const QVector<report::Page> pages = report::Layout(*p.report).run();
        labels.clear();
        for (const report::Page &page : pages)
            for (const report::PlacedControl &pc : report::placedControls(page))
                if (pc.control->type() == report::ControlType::Label)
                    labels << QString(static_cast<const report::Label *>(pc.control)->caption).replace(QLatin1Char('\n'), QLatin1Char('|'));
        const QString file = m_dir.filePath(QStringLiteral("tkb.pdf"));
        report::exportPdf(pages, file);
        return testkit::pdfText(file).simplified();
    }
    // A cell (or any label) of the last report's text, lines joined by "|".
    ::testing::AssertionResult printed(const char *caption) const
    {
        if (labels.contains(QString::fromUtf8(caption)))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << caption << " not among:\n" << labels.join(QLatin1Char('\n')).toStdString();
    }
    QStringList labels;
    report::PreparedReport run(const char *routine, const report::ReportArgs &args)
    {
        const report::ShowRoutineEntry *e = report::findShowRoutine(QLatin1String(routine));
        EXPECT_NE(e, nullptr) << routine;
        return e ? e->make(args) : report::PreparedReport{};
    }
    QTemporaryDir m_dir;
};

// Text a appears before text b.
::testing::AssertionResult before(const QString &text, const QString &a, const QString &b)
{
    const qsizetype i = text.indexOf(a), j = text.indexOf(b);
    if (i >= 0 && j >= 0 && i < j)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << a.toStdString() << " at " << i << ", " << b.toStdString() << " at " << j << "\n"
                                         << text.toStdString();
}

TEST_P(TimetablePrints, WeeklyTeachersGetABlockEachWhenBusyInTheOrderOfTheirNames)
{
    slot(kS1, kW1, 1, 3, "A101", QStringLiteral("Lý thuyết"));
    slot(kS2, kW1.addDays(1), 7, 2, "A102");
    // GV2 only invigilates on Thursday: a block of sittings alone.
    sitting(QStringLiteral("241010101"), kW1.addDays(3), 8, 2, QStringLiteral("GV2"), QStringLiteral("A101"));
    slot(kS1, kW1.addDays(7), 1, 3, "A101"); // next week: not in this report
    const report::PreparedReport p =
        run("ShowRptTKBTuanGV", {{"Tuan", "02/09/2024"}, {"MaGVs", "'','GV3','GV2','GV1'"}, {"MaHKTuan", "241"}});
    ASSERT_TRUE(p.report);
    EXPECT_EQ(p.title, QStringLiteral("Thời khóa biểu giáo viên"));
    EXPECT_EQ(static_cast<WeeklyTimetableReport &>(*p.report).blockCodes(), (QStringList{"GV1", "GV2"}));
    const QString t = text(p);
    EXPECT_TRUE(t.contains(QStringLiteral("Học kỳ 1 (2024-2025)"))) << t.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Từ ngày 02/09/2024 Đến ngày 08/09/2024")));
    EXPECT_TRUE(before(t, QStringLiteral("Nguyễn Văn An"), QStringLiteral("Trần Thị Bình")));
    EXPECT_FALSE(t.contains(QStringLiteral("Lê Văn Cường")));
    for (const char *s : {"Thứ 2", "02/09/2024", "Chủ nhật", "08/09/2024", "Sáng", "Chiều", "CSDL.1 (3t)", "LTW.1 (2t)", "Thi CSDL"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_TRUE(printed("Thứ 2|02/09/2024"));
    EXPECT_TRUE(printed("CSDL.1 (3t)|Phòng A101, CSDL|(Lý thuyết)"));
    EXPECT_TRUE(printed("LTW.1 (2t)|Phòng A102, LTW"));
    // Two periods of a sitting: no clock span.
    EXPECT_TRUE(printed("Thi CSDL|Phòng A101 (01)"));
    // The class of the next week stays out; the heading row is drawn once, above the blocks.
    EXPECT_EQ(t.count(QStringLiteral("CSDL.1 (3t)")), 1);
    EXPECT_EQ(t.count(QStringLiteral("Chủ nhật")), 1);
}

TEST_P(TimetablePrints, TermReportHasABlockPerBusyWeekNumberedInTheRun)
{
    // Busy in the second and fourth week of the run only, and again after it.
    slot(kS1, kW1.addDays(7), 2, 3, "A101");
    slot(kS1, kW1.addDays(21 + 4), 13, 4, "A102");
    slot(kS1, kW1.addDays(70), 2, 3, "A101");
    const report::PreparedReport p = run("ShowRptTKBHockyGV", {{"MaGV", "GV1"}, {"Tuantu", "02/09/2024"}, {"Tuanden", "23/09/2024"}});
    ASSERT_TRUE(p.report);
    EXPECT_EQ(p.title, QStringLiteral("TKB Nguyễn Văn An"));
    EXPECT_EQ(static_cast<TermTimetableReport &>(*p.report).blockWeeks(), (QVector<int>{2, 4}));
    const QString t = text(p);
    EXPECT_TRUE(before(t, QStringLiteral("Tuần 2"), QStringLiteral("Tuần 4"))) << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Tuần 1")));
    EXPECT_FALSE(t.contains(QStringLiteral("Tuần 3")));
    for (const char *s : {"Nguyễn Văn An", "09/09/2024", "15/09/2024", "23/09/2024", "Thứ 6", "27/09/2024", "Tối", "CSDL.1 (4t)"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s;
    EXPECT_TRUE(printed("CSDL.1 (4t)|Phòng A102, CSDL"));
    EXPECT_TRUE(printed("Tuần 2"));

    // Ten weeks: one block per busy week, none for the others; a last week
    // before the first gives none.
    const auto weeks = [&](const char *from, const char *to) {
        const report::PreparedReport r = run("ShowRptTKBHockyGV", {{"MaGV", "GV1"}, {"Tuantu", from}, {"Tuanden", to}, {"Ten", "An"}});
        return static_cast<TermTimetableReport &>(*r.report).blockWeeks();
    };
    EXPECT_EQ(weeks("02/09/2024", "04/11/2024"), (QVector<int>{2, 4}));
    EXPECT_EQ(weeks("09/09/2024", "18/11/2024"), (QVector<int>{1, 3, 10}));
    EXPECT_TRUE(weeks("23/09/2024", "09/09/2024").isEmpty());
}

TEST_P(TimetablePrints, AStudentsClassesAreHisRequestsAndEnrolmentsAndHisSittingsHisEnrolments)
{
    const QString sv = QStringLiteral("C24ABC01_001");
    slot(kS1, kW1, 1, 3, "A101");
    slot(kS2, kW1.addDays(2), 7, 3, "A102");
    // Enrolled in CSDL.1 without a request left; asked for LTW.1, not yet moved.
    row("Dangkyhoc", {{"MaSV", sv}, {"MaLHP", kS2}, {"Capnhat", 0}});
    row("Dangkyhoc", {{"MaSV", sv}, {"MaLHP", kS1}, {"Capnhat", 1}});
    // His sitting's room code names no course: the course is his section's.
    sitting(QStringLiteral("241999901"), kW1.addDays(4), 14, 3, {}, QStringLiteral("A101"));
    row("SinhvienLopHP", {{"MaSV", sv}, {"MaLHP", kS1}, {"TT", 1}, {"MaPT1", "241999901"}});
    const QString t = text(run("ShowRptTKBTuanSV", {{"Tuan", "02/09/2024"}, {"MaSVs", "'','C24ABC01_001'"}, {"Tieude2", "HK1"}}));
    EXPECT_TRUE(t.contains(QStringLiteral("Phạm Thị Dung - SV001"))) << t.toStdString();
    EXPECT_TRUE(printed("CSDL.1 (3t)|Phòng A101, CSDL"));
    EXPECT_TRUE(printed("LTW.1 (3t)|Phòng A102, LTW"));
    EXPECT_TRUE(printed("Thi CSDL|Phòng A101 (01)|13:50-15:20"));
    // A section both asked for and enrolled in prints once.
    EXPECT_EQ(t.count(QStringLiteral("CSDL.1 (3t)")), 1);
}

TEST_P(TimetablePrints, ASittingWithoutItsRoomOrCourseRowStillShowsAndRoomsAndSectionsPrint)
{
    // Invigilation in a room left Null and of a course code without a row.
    sitting(QStringLiteral("241777701"), kW1.addDays(1), 2, 3, QStringLiteral("GV3"), {});
    slot(kS1, kW1.addDays(5), 3, 2, "A101");
    const QString teacher = text(run("ShowRptTKBTuanGV", {{"Tuan", "02/09/2024"}, {"MaGVs", "'','GV3'"}}));
    EXPECT_TRUE(teacher.contains(QStringLiteral("Lê Văn Cường"))) << teacher.toStdString();
    EXPECT_TRUE(printed("Thi | (01)|13:50-15:20"));
    const QString room = text(run("ShowRptTKBTuanPH", {{"Tuan", "02/09/2024"}, {"MaPHs", "'','A101','A102'"}}));
    EXPECT_TRUE(room.contains(QStringLiteral("Phòng A101"))) << room.toStdString();
    EXPECT_FALSE(room.contains(QStringLiteral("Phòng A102")));
    EXPECT_TRUE(printed("CSDL.1 (2t)|An")) << "a room's cell names the teacher";
    const QString section = text(run("ShowRptTKBTuan", {{"Tuan", "02/09/2024"}, {"MaLHPs", "'','241ABC010101'"}}));
    EXPECT_TRUE(section.contains(QStringLiteral("Lớp CSDL.1 - 241ABC010101 - Cơ sở dữ liệu"))) << section.toStdString();
    EXPECT_TRUE(printed("CSDL.1 (2t)|Phòng A101, An"));
}

TEST_P(TimetablePrints, EnglishTexts)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = 'TKBGV'"));
    slot(kS1, kW1.addDays(7), 2, 3, "A101");
    const QString t = text(run("ShowRptTKBHockyGV", {{"MaGV", "GV1"}, {"Tuantu", "02/09/2024"}, {"Tuanden", "16/09/2024"},
                                                      {"MaHKTuan", "241"}}));
    for (const char *s : {"Week 2", "Semester 1 (2024-2025)", "Morn", "Mon", "9 Sep, 24", "Hour"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(s))) << s << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(QStringLiteral("Tuần")));
}

CAD_DB_TEST(TimetablePrints);

} // namespace print_reports_test
