// The master's transcripts on a small class: which results each one lists
// (failed ones only on the study record, exemptions on all three, never the
// thesis or a course outside the student's own curriculum), the thesis lines
// of the latest defence, the conduct line, English data, and the group read
// in a bounded number of statements.
#include "postgraduate/rptBDSinhvienThS.h"

#include "reports/ShowReport.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"
#include "testkit/Tools.h"

#include <QSqlQuery>

namespace {

// The class code has eight characters and begins every student code, so sv(1) is T23QTK01_001.
const QString kClass = QStringLiteral("T23QTK01");
QString sv(int n)
{
    return kClass + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
}

class MasterTranscripts : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base SetUp ends just that function. Without this check
        // the seeding would go on after it.
        testkit::ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_profile = profile();
        m_ini = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("ShowRenluyen"), QStringLiteral("0"));
        row("Nganhhoc", {{"MaNG", QStringLiteral("TQTK")}, {"Dacdiem", QStringLiteral("Quản trị kinh doanh")},
                         {"BacDTViettat", QStringLiteral("THS")}, {"SoHK", 4}});
        testkit::seeded(conn(), QStringLiteral("UPDATE Nganhhoc SET DacdiemEN = 'Business Administration' WHERE MaNG = 'TQTK'"));
        row("Khoahoc", {{"MaKH", QStringLiteral("T23")}, {"Khoahoc", QStringLiteral("Cao học 2023")}, {"TenKH", QStringLiteral("2023 - 2025")}});
        row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("Cao học QTKD 23")}, {"MaNG", QStringLiteral("TQTK")}});
        for (const auto &[code, name] : {std::pair{"CN1", "Quản trị tài chính"}, std::pair{"CN2", "Quản trị nhân lực"}})
            row("Chuyennganh", {{"MaCNG", QLatin1String(code)}, {"Chuyennganh", QString::fromUtf8(name)}, {"MaNG", QStringLiteral("TQTK")}});
        // Courses: code, name, English name, curriculum part (nullptr: not in the curriculum), credits.
        const struct {
            const char *code, *name, *nameEN, *part;
            double credits;
        } courses[] = {{"3101", "Quản trị chiến lược", "Strategic Management", "000", 3},
                       {"3102", "Kinh tế vĩ mô", "Macroeconomics", "000", 2},
                       {"3103", "Phương pháp nghiên cứu", "Research Methods", "000", 3},
                       {"3104", "Triết học", "Philosophy", "000", 2},
                       {"3105", "Marketing dịch vụ", "Service Marketing", nullptr, 2},
                       {"3106", "Tài chính doanh nghiệp", "Corporate Finance", "CN1", 2},
                       {"3107", "Quản trị nhân sự", "Human Resources", "CN2", 2},
                       {"3000", "Luận văn thạc sĩ", "Master's Thesis", "000", 10}};
        for (const auto &c : courses) {
            // A new database already holds the thesis course.
            if (count(QStringLiteral("SELECT count(*) FROM Hocphan WHERE MaHP = ?"), {QLatin1String(c.code)}) == 0)
                row("Hocphan", {{"MaHP", QLatin1String(c.code)}});
            // The names are set by UPDATE for inserted and existing rows alike, so a thesis course
            // that was already there also gets the names the checks look for. Maso becomes QT plus
            // the code, such as QT3101, which is what listed() searches for.
            testkit::seeded(conn(), QStringLiteral("UPDATE Hocphan SET Hocphan = ?, Maso = ?, HocphanEN = ? WHERE MaHP = ?"),
                                    {QString::fromUtf8(c.name), QStringLiteral("QT") + QLatin1String(c.code), QString::fromUtf8(c.nameEN),
                                     QLatin1String(c.code)});
            // A course with a null part gets a Hocphan row but no CTDTLop row. That makes 3105 a
            // course with a result outside the curriculum, while 3106 and 3107 belong to one
            // specialisation each.
            if (c.part)
                testkit::seeded(conn(), QStringLiteral("INSERT INTO CTDTLop (MaL, MaHP, Sotinchi, MaCN) VALUES (?, ?, ?, ?)"),
                                        {kClass, QLatin1String(c.code), c.credits, QLatin1String(c.part)});
        }
        // The first name of each tuple serves as table and as column, since %1 is replaced at both
        // places: INSERT INTO Hocham (MaHH, Hocham, ...). The DELETE keeps a row already present
        // under PGS or TS from clashing with the insert.
        for (const auto &[table, key, code, en] : {std::tuple{"Hocham", "MaHH", "PGS", "Assoc.Prof"}, std::tuple{"Hocvi", "MaHV", "TS", "Dr"}}) {
            testkit::seeded(conn(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(key)), {QLatin1String(code)});
            testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2, %1, Viettat, ViettatEN) VALUES (?, ?, ?, ?)").arg(QLatin1String(table), QLatin1String(key)),
                                    {QLatin1String(code), QLatin1String(code), QLatin1String(code), QLatin1String(en)});
        }
        // The teachers cover the ways a title is built: both codes give "PGS.TS.", one gives "TS."
        // and none leaves the bare name. GV1 and GV4 carry the same titles, so the two chairs
        // differ by name alone.
        const struct {
            const char *code, *holot, *ten, *hh, *hv;
        } teachers[] = {{"GV1", "Nguyễn Văn", "An", "PGS", "TS"}, {"GV2", "Trần Thị", "Bình", nullptr, "TS"},
                        {"GV3", "Lê Văn", "Cường", nullptr, nullptr}, {"GV4", "Phạm Minh", "Dũng", "PGS", "TS"}};
        for (const auto &t : teachers)
            row("Giaovien", {{"MaGV", QLatin1String(t.code)}, {"Holot", QString::fromUtf8(t.holot)}, {"Ten", QString::fromUtf8(t.ten)},
                             {"Hoten", QString::fromUtf8(t.holot) + QLatin1Char(' ') + QString::fromUtf8(t.ten)},
                             {"MaHH", t.hh ? QVariant(QLatin1String(t.hh)) : QVariant()},
                             {"MaHV", t.hv ? QVariant(QLatin1String(t.hv)) : QVariant()}});
        int tt = 0;
        for (const auto &[code, vn, en] : {std::tuple{"CT", "Chủ tịch", "Chairman"}, std::tuple{"PB1", "Phản biện 1", "Reviewer 1"},
                                           std::tuple{"TK", "Thư ký", "Secretary"}})
            row("ChuctrachHD", {{"MaCTHD", QLatin1String(code)}, {"Chuctrach", QString::fromUtf8(vn)},
                                {"ChuctrachEN", QString::fromUtf8(en)}, {"TT", ++tt}});

        // Student 1 (finance): graduated, defended twice. Student 2 (human resources).
        row("Sinhvien", {{"MaSV", sv(1)}, {"MaL", kClass}, {"TT", 1}, {"Maso", QStringLiteral("23QTK01")}, {"Holot", QStringLiteral("Nguyễn Thị")},
                         {"Ten", QStringLiteral("Hoa")}, {"Tinhtrang", 0}, {"Ngaysinh", QDate(1990, 3, 14)}, {"MaCNG", QStringLiteral("CN1")},
                         {"Totnghiep", 1}, {"DTBTL", 7.25}, {"SotinchiTL", 14}, {"DiemRLTL", 85}});
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET TenDetai = ?, TenDetaiEN = ? WHERE MaSV = ?"),
                                {QStringLiteral("Chiến lược phát triển của Công ty Cổ phần FPT"), QStringLiteral("Development strategy of FPT"), sv(1)});
        row("Sinhvien", {{"MaSV", sv(2)}, {"MaL", kClass}, {"TT", 2}, {"Maso", QStringLiteral("23QTK02")}, {"Holot", QStringLiteral("Đỗ Văn")},
                         {"Ten", QStringLiteral("Khôi")}, {"Tinhtrang", 0}, {"MaCNG", QStringLiteral("CN2")}, {"Totnghiep", 0}});
        // Results: 3102 failed, 3103 passed at its retake (the later term), 3104 exempted without a grade.
        const struct {
            // The expected lists follow the terms: 231 gives 3101, 3102 and 3104, then 232 gives
            // 3103 and 3105, 241 gives 3106 and 242 the thesis. An exemption is Loai 1, here with
            // neither a grade nor a letter.
            int student;
            const char *course, *term;
            QVariant dhp;
            const char *letter;
            int loai;
        } results[] = {{1, "3101", "231", 8.0, "B+", 0}, {1, "3102", "231", 3.0, "F", 0}, {1, "3103", "232", 6.5, "C+", 0},
                       {1, "3104", "231", QVariant(), nullptr, 1}, {1, "3105", "232", 9.0, "A", 0}, {1, "3106", "241", 7.0, "B", 0},
                       {1, "3000", "242", 8.5, "A", 0}, {2, "3101", "231", 5.0, "D+", 0}, {2, "3107", "241", 7.5, "B", 0}};
        for (const auto &r : results)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, MaHK, DHP, DHPChu, Loai) VALUES (?, ?, ?, ?, ?, ?)"),
                                    {sv(r.student), QLatin1String(r.course), QLatin1String(r.term), r.dhp,
                                     r.letter ? QVariant(QLatin1String(r.letter)) : QVariant(), r.loai});
        // Two defences: the committee of the second one prints.
        for (const auto &[lan, day] : {std::pair{1, QDate(2025, 6, 20)}, std::pair{2, QDate(2025, 9, 25)}})
            row("Baove", {{"MaSV", sv(1)}, {"Lanthu", lan}, {"Ngaybaove", day}});
        // GV1 sits in the first committee only, so that name in a report would show that the wrong
        // attempt was read. GV2 sits in both and proves nothing alone.
        for (const auto &[lan, role, teacher] : {std::tuple{1, "CT", "GV1"}, std::tuple{1, "TK", "GV2"}, std::tuple{2, "CT", "GV4"},
                                                 std::tuple{2, "PB1", "GV3"}, std::tuple{2, "TK", "GV2"}})
            row("Hoidong", {{"MaSV", sv(1)}, {"Lanthu", lan}, {"MaCTHD", QLatin1String(role)}, {"MaGV", QLatin1String(teacher)}});
    }
    void TearDown() override
    {
        // The profile and the ini entry live outside the database and outlast the fixture. If they
        // were not put back, the conduct line or the English delivery note could turn up in later
        // tests.
        profile() = m_profile;
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ShowRenluyen"), m_ini);
        testkit::ServicesDb::TearDown();
    }

    // The texts a transcript prints, label by label, for the given students.
    template <class Designer>
    QStringList captions(const QStringList &students, const QString &courses = {})
    {
        // The report is built in memory by calling SetupReport directly, without run(). Each call
        // makes a new designer, so changes to data, language or profile must be made before it.
        // With no course list given, the student's curriculum decides what is listed.
        Designer r;
        modGlobal::LoadDorongcot(r.reportCode);
        r.SetupReport(db::codelist::make(students), courses);
        QStringList out;
        const report::Section &d = r.detail();
        // Items that are not labels are skipped and the order of the section is kept. The checks
        // on neighbouring captions and on the sequence of courses depend on that order.
        for (int i = 0; i < d.count(); ++i)
            if (const auto *l = dynamic_cast<const report::Label *>(d.at(i)))
                out << l->caption;
        return out;
    }
    // The course codes a transcript lists, in order.
    static QStringList listed(const QStringList &captions)
    {
        // A course row is recognised by its Maso: QT3101 matches and loses its first two
        // characters, giving 3101. The student number 23QTK01 does not start with QT3, so it is
        // not taken for a course.
        QStringList out;
        for (const QString &c : captions)
            if (c.startsWith(QLatin1String("QT3")))
                out << c.mid(2);
        return out;
    }
    void setLanguage(const char *code, int mode)
    {
        // Mode 1 makes the report print its English data, 0 the Vietnamese. Being an UPDATE, it
        // changes nothing for a code that has no Baocao row.
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {mode, QLatin1String(code)});
    }

    InstitutionProfile m_profile;
    QString m_ini;
};

TEST_P(MasterTranscripts, EachTranscriptListsWhatItShould)
{
    struct Case {
        const char *name;
        QStringList texts;
        const char *courses;
    };
    // All three reports are built while this array is initialised, before the first check. Their
    // order matters, since the credit totals further down are read from cases[1] and cases[2].
    const Case cases[] = {
        // Passed or exempted curriculum courses; the failed 3102, the outside 3105 and the thesis are left out.
        {"graduation", captions<rptBDSinhvienTNThS>({sv(1)}), "3101,3104,3103,3106"},
        {"cumulative", captions<rptBDSinhvienTLThS>({sv(1)}), "3101,3104,3103,3106"},
        // Every curriculum result, the failed one included, still without the thesis.
        {"study record", captions<rptBDSinhvienHTThS>({sv(1)}), "3101,3102,3104,3103,3106"},
    };
    // Term 231 prints as "1 (23-24)": the last digit is the term, the first two the year. At least
    // two listed courses share it on each report, so a count of one shows that the label is not
    // repeated per row.
    for (const Case &c : cases) {
        EXPECT_EQ(listed(c.texts).join(QLatin1Char(',')), QLatin1String(c.courses)) << c.name;
        // Terms open their rows once each, in short form.
        EXPECT_EQ(c.texts.count(QStringLiteral("1 (23-24)")), 1) << c.name;
        EXPECT_TRUE(c.texts.contains(QStringLiteral("NGUYỄN THỊ HOA"))) << c.name;
        EXPECT_TRUE(c.texts.contains(QStringLiteral("Thạc sĩ"))) << c.name;
        EXPECT_TRUE(c.texts.contains(QStringLiteral("Quản trị tài chính"))) << c.name;
    }
    const QStringList &tl = cases[1].texts;
    // The exemption prints without a grade; its credits count: 3 + 2 + 3 + 2.
    EXPECT_TRUE(tl.contains(QStringLiteral("Tổng số tín chỉ tích lũy : 10"))) << tl.join(QLatin1Char('|')).toStdString();
    // The 12 is the sum over the listed courses, 3 + 2 + 2 + 3 + 2, with the failed 3102 counted.
    // The 14 is the student's seeded SotinchiTL, which no sum over the listed rows can reach.
    const QStringList &ht = cases[2].texts;
    EXPECT_TRUE(ht.contains(QStringLiteral("Tổng số tín chỉ đã học : 12"))) << ht.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(ht.contains(QStringLiteral("Tổng số tín chỉ tích lũy : 14")));
    EXPECT_TRUE(ht.contains(QStringLiteral("3.0")) && ht.contains(QStringLiteral("F")));
}

TEST_P(MasterTranscripts, GraduationPrintsTheThesisAndTheLatestDefence)
{
    // The same report is printed three times on one database and the changes add up: first as
    // seeded, then in English with an exempted thesis, then in Vietnamese again with no defence.
    const QStringList t = captions<rptBDSinhvienTNThS>({sv(1)});
    const QString all = t.join(QLatin1Char('|'));
    EXPECT_TRUE(t.contains(QStringLiteral("Điểm trung bình chung : 7.25"))) << all.toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Tổng số tín chỉ tích lũy : 14")));
    EXPECT_TRUE(t.contains(QStringLiteral("Điểm luận văn : 8.5")));
    EXPECT_TRUE(t.contains(QStringLiteral("Chiến lược phát triển của Công ty Cổ phần FPT")));
    EXPECT_TRUE(t.contains(QStringLiteral("Bảo vệ ngày 25/09/2025 tại Hội đồng chấm luận văn gồm :"))) << all.toStdString();
    // The second attempt's committee, in role order.
    const qsizetype chair = t.indexOf(QStringLiteral("PGS.TS. Phạm Minh Dũng"));
    // The position is asserted because -1 would put the start of the slice before the list. Each
    // member takes three labels, number, role and name, so the slice from chair - 2 with 9 entries
    // holds three whole members.
    ASSERT_GE(chair, 0) << all.toStdString();
    EXPECT_EQ(t.mid(chair - 2, 9), (QStringList{QStringLiteral("1."), QStringLiteral("Chủ tịch"), QStringLiteral("PGS.TS. Phạm Minh Dũng"),
                                                QStringLiteral("2."), QStringLiteral("Phản biện 1"), QStringLiteral("Lê Văn Cường"),
                                                QStringLiteral("3."), QStringLiteral("Thư ký"), QStringLiteral("TS. Trần Thị Bình")}));
    // This looks in the joined text because a caption would hold the name behind its title, and
    // contains() on the list matches whole captions only.
    EXPECT_FALSE(all.contains(QStringLiteral("Nguyễn Văn An")));

    // English data: course names, thesis title, roles and dates; an exempted thesis prints "M".
    testkit::seeded(conn(), QStringLiteral("UPDATE Ketqua SET Loai = 1 WHERE MaHP = '3000'"));
    setLanguage("BDSVTNTHS", 1);
    const QStringList en = captions<rptBDSinhvienTNThS>({sv(1)});
    const QString allEn = en.join(QLatin1Char('|'));
    EXPECT_TRUE(en.contains(QStringLiteral("Strategic Management")));
    EXPECT_TRUE(en.contains(QStringLiteral("Development strategy of FPT")));
    EXPECT_TRUE(en.contains(QStringLiteral("Chairman")));
    EXPECT_TRUE(en.contains(QStringLiteral("Assoc.Prof.Dr. Phạm Minh Dũng"))) << allEn.toStdString();
    // The grade 8.5 is still stored, so the "M" shows that Loai 1 takes precedence over a grade.
    EXPECT_TRUE(en.contains(QStringLiteral("Mark of thesis : M"))) << allEn.toStdString();
    EXPECT_TRUE(allEn.contains(QStringLiteral("25 September, 2025"))) << allEn.toStdString();
    EXPECT_TRUE(en.contains(QStringLiteral("Master")));

    // Without a defence: the empty date and no member lines.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Hoidong"));
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Baove"));
    setLanguage("BDSVTNTHS", 0);
    const QStringList none = captions<rptBDSinhvienTNThS>({sv(1)});
    EXPECT_TRUE(none.contains(QStringLiteral("Bảo vệ ngày . . . / . . . / . . . tại Hội đồng chấm luận văn gồm :")))
        << none.join(QLatin1Char('|')).toStdString();
    // A caption that is exactly "1." is the number in front of the first member, so its absence
    // means that no member lines were printed.
    EXPECT_FALSE(none.contains(QStringLiteral("1.")));
}

TEST_P(MasterTranscripts, StudyRecordTakesEachStudentsOwnCurriculumOrTheChosenCourses)
{
    // The second student's own specialisation course is listed although the first student's curriculum lacks it.
    const QStringList both = captions<rptBDSinhvienHTThS>({sv(1), sv(2)});
    // The students follow one another: five courses of the first, then 3101 and 3107 of the
    // second. 3101 appears twice because each student has a list of their own.
    EXPECT_EQ(listed(both).join(QLatin1Char(',')), QStringLiteral("3101,3102,3104,3103,3106,3101,3107"));
    // Courses chosen in the dossier, the thesis among them: only those, never the thesis.
    const QStringList chosen = captions<rptBDSinhvienHTThS>({sv(1)}, db::codelist::make({QStringLiteral("3102"), QStringLiteral("3105"),
                                                                                          QStringLiteral("3000")}));
    // A given course list replaces the curriculum as the filter: 3105 appears although it is
    // outside the curriculum, and 3101 is gone although it is inside.
    EXPECT_EQ(listed(chosen).join(QLatin1Char(',')), QStringLiteral("3102,3105"));
    EXPECT_TRUE(gDSHocphan.isEmpty());
}

TEST_P(MasterTranscripts, ConductLineAndEnglishDeliveryNote)
{
    // The student's DiemRLTL of 85 is what prints as the band "Tốt" once this entry is 1.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("ShowRenluyen"), QStringLiteral("1"));
    setLanguage("BDSVHTTHS", 1);
    QStringList t = captions<rptBDSinhvienHTThS>({sv(1)});
    // The band is Vietnamese in an English report.
    EXPECT_TRUE(t.contains(QStringLiteral("Cultivation result : Tốt"))) << t.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(t.contains(QStringLiteral("Research Methods")));

    // With this flag set, the Vietnamese study record carries the delivery note and no longer has
    // the line of credits studied. The cumulative transcript is checked for the note only.
    profile().DaotaoTiengAnh = true;
    setLanguage("BDSVHTTHS", 0);
    t = captions<rptBDSinhvienHTThS>({sv(1)});
    EXPECT_TRUE(t.contains(QStringLiteral("Khóa học này được giảng dạy hoàn toàn bằng tiếng Anh.")));
    EXPECT_FALSE(t.join(QLatin1Char('|')).contains(QStringLiteral("Tổng số tín chỉ đã học")));
    t = captions<rptBDSinhvienTLThS>({sv(1)});
    EXPECT_TRUE(t.contains(QStringLiteral("Khóa học này được giảng dạy hoàn toàn bằng tiếng Anh.")));
}

TEST_P(MasterTranscripts, ShowRoutinesAreRegisteredWithTheirRights)
{
    for (const auto &[routine, right] : {std::pair{"ShowRptBDSinhvienTNThS", "BC_BDSVTNTHS"}, std::pair{"ShowRptBDSinhvienHTThS", "BC_BDSVHTTHS"},
                                         std::pair{"ShowRptBDSinhvienTLThS", "BC_BDSVTLTHS"}}) {
        const report::ShowRoutineEntry *e = report::findShowRoutine(QLatin1String(routine));
        ASSERT_NE(e, nullptr) << routine;
        EXPECT_EQ(e->rightCode, QLatin1String(right));
        // This goes through run(), unlike captions(). The second student has no thesis result and
        // no defence, so the graduation report must produce output without them too.
        const report::PreparedReport p = e->make({{QStringLiteral("sMaSVs"), db::codelist::make({sv(1), sv(2)})}});
        EXPECT_FALSE(p.report->run().isEmpty()) << routine;
    }
}

// The right-hand line of a column range: set only where the range holds the last shown column.
TEST(MasterTranscriptColumns, LastShownColumnClosesTheTable)
{
    rptBDSinhvienTLThS r;
    // With the last shown column at 11, a range gives 1 when it includes 11. A last of -1 stands
    // for a single column and is replaced by first through the reference: {12, -1} gives 0 and
    // leaves 12. The reversed {12, 10} gives 0 and keeps its 10.
    r.mCotCuoi = 11;
    struct Case {
        int first, last, result, lastAfter;
    } cases[] = {{11, -1, 1, 11}, {10, 12, 1, 12}, {12, -1, 0, 12}, {12, 10, 0, 10}, {5, 9, 0, 9}};
    for (const Case &c : cases) {
        int last = c.last;
        EXPECT_EQ(r.KiemtraCotCuoi(c.first, last), c.result) << c.first << ".." << c.last;
        EXPECT_EQ(last, c.lastAfter) << c.first << ".." << c.last;
    }
    // Entries 10 to 13 hidden: the last shown column is the credits.
    gDorongcot.clear();
    // Columns count from 1: the ninth width, 800, is the last that is not zero, so the answer is 9
    // and not the index 8. The global list is cleared first because a report loaded earlier may
    // have left widths in it.
    for (int w : {1800, 3800, 1800, 2400, 500, 1100, 1200, 4000, 800, 0, 0, 0, 0})
        gDorongcot.append(w);
    EXPECT_EQ(r.GetCotCuoi(), 9);
    gDorongcot.clear();
    EXPECT_EQ(r.GetCotCuoi(), 0);
}

} // namespace

CAD_DB_TEST(MasterTranscripts);
