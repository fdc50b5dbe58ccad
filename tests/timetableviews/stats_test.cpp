// The timetable statistics on a small hand-made week, both engines: a room
// used by a section without teacher or course shows as used, a block past its
// part stops there and a slot of no periods does not stop the scan, people
// busy several times at once count once, the busy list of a day and period,
// the progress of sections against a hand count, the range rule, the week of
// a section group; a student's classes from his requests and enrolments in
// every view, names in Vietnamese order, whole captions and the print titles.
#include "shared/MessageBoxes.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "reports/GridPrint.h"
#include "shared/ListWindow.h"
#include "shared/db/CodeList.h"
#include "timetable/WeekQueries.h"
#include "timetable/WeekView.h"
#include "timetableviews/print/modInTKB.h"
#include "timetableviews/WeekGrid.h"
#include "timetableviews/frmTKBThongkeInfo.h"
#include "timetableviews/frmTKBThongkeLHP.h"
#include "timetableviews/frmTKBThongkePH.h"
#include "timetableviews/frmTKBThongkeSV.h"
#include "timetableviews/frmTKBTuanNLHP.h"
#include "timetableviews/modTKBThongke.h"

#include <QDateEdit>

using namespace modTKBThongke;

namespace stats_test {

const QDate kMon(2024, 9, 2);
const QString kL1 = QStringLiteral("241ABC010101"), kL2 = QStringLiteral("241ABC010201"), kL3 = QStringLiteral("241ABC019901"),
              kL4 = QStringLiteral("242ABC010101");
const QString kPTA = QStringLiteral("241010101"), kPTB = QStringLiteral("241010102");

class StatsTest : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Hocky", {{"MaHK", "241"}, {"Hocky", "Học kỳ 1"}, {"Ngaybatdau", kMon}, {"Ngayketthuc", QDate(2024, 12, 22)}, {"Sotuan", 15}});
        row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Cơ sở dữ liệu"}, {"Viettat", "CSDL"}});
        row("Hocphan", {{"MaHP", "0102"}, {"Hocphan", "Lập trình Web"}, {"Viettat", "LTW"}});
        row("Giaovien", {{"MaGV", "GV1"}, {"Hoten", "Nguyễn Văn An"}, {"Holot", "Nguyễn Văn"}, {"Ten", "An"}, {"Viettat", "An"}, {"Maso", "G01"}});
        row("Giaovien", {{"MaGV", "GV2"}, {"Hoten", "Trần Thị Bình"}, {"Holot", "Trần Thị"}, {"Ten", "Bình"}, {"Viettat", "Bình"}});
        row("Phonghoc", {{"MaPH", "A101"}, {"Tenphong", "A101"}, {"Socho", 60}});
        row("Phonghoc", {{"MaPH", "A102"}, {"Tenphong", "A102"}, {"Socho", 40}});
        row("Phonghoc", {{"MaPH", "B201"}, {"Tenphong", "B201"}});
        row("NhomLHP", {{"MaNLHP", "N1"}, {"Nhom", "Nhóm 1"}});
        section(kL1, "CSDL.1", "0101", "GV1", 45);
        section(kL2, "LTW.1", "0102", "GV2", QVariant());
        // A section opened before its teacher and course are known.
        section(kL3, "Mới mở.1", QVariant(), QVariant(), 10);
        row("LopHP", {{"MaLHP", kL4}, {"Tenlop", "CSDL.K2"}, {"MaHK", "242"}, {"MaHP", "0101"}, {"MaGV", "GV1"}, {"MaNLHP", "N1"}});
        row("Lop", {{"MaL", "C24A"}, {"Tenlop", "Lớp 24A"}});
        row("Sinhvien", {{"MaSV", "SV1"}, {"MaL", "C24A"}, {"Maso", "24001"}, {"Holot", "Lê Văn"}, {"Ten", "Cường"}, {"Ngaysinh", QDate(2005, 3, 1)}});
        row("Sinhvien", {{"MaSV", "SV2"}, {"MaL", "C24A"}, {"Holot", "Phạm Thị"}, {"Ten", "Dung"}});
        // Monday: SV1 sits in two overlapping sections and an exam at period 2;
        // GV1 teaches then and invigilates two rooms (first of one, second of the other).
        slot(kL1, kMon, 1, 3, "A101");
        slot(kL2, kMon, 2, 2, "A102");
        sitting(kPTA, "01", kMon, 2, 2, "GV1", QVariant(), "A102");
        sitting(kPTB, "02", kMon, 2, 1, "GV2", "GV1", "B201");
        row("SinhvienLopHP", {{"MaSV", "SV1"}, {"MaLHP", kL1}, {"MaPT1", kPTA}});
        row("SinhvienLopHP", {{"MaSV", "SV1"}, {"MaLHP", kL2}});
        row("SinhvienLopHP", {{"MaSV", "SV2"}, {"MaLHP", kL1}});
        // Tuesday: a slot of no periods before another in A101; a block from period 5 over 4 periods in B201.
        slot(kL1, kMon.addDays(1), 1, 0, "A101");
        slot(kL2, kMon.addDays(1), 2, 2, "A101");
        slot(kL3, kMon.addDays(1), 5, 4, "B201");
        // The last day of week 2.
        slot(kL1, kMon.addDays(13), 1, 3, "A101");
        // A section of the group in another term, the same week.
        slot(kL4, kMon.addDays(2), 1, 2, "A102");
    }
    void section(const QString &maLHP, const char *tenlop, const QVariant &maHP, const QVariant &maGV, const QVariant &tong)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, MaHK, MaHP, MaGV, Tongsotiet, MaNLHP) VALUES (?, ?, '241', ?, ?, ?, 'N1')"),
                                {maLHP, QString::fromUtf8(tenlop), maHP, maGV, tong});
    }
    void slot(const QString &maLHP, const QDate &d, int tiet, int sotiet, const char *maPH)
    {
        row("TKB", {{"MaLHP", maLHP}, {"Ngay", d}, {"Tiet", tiet}, {"Sotiet", sotiet}, {"MaPH", QLatin1String(maPH)}});
    }
    void sitting(const QString &maPT, const char *label, const QDate &d, int tiet, int sotiet, const QVariant &gv1,
                 const QVariant &gv2, const char *maPH)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Phongthi1 (MaPT1, Phongthi, Ngay, Gio, Phut, Thoigian, Tiet, Sotiet, MaGV1, MaGV2, MaPH) "
                                               "VALUES (?, ?, ?, 7, 30, 90, ?, ?, ?, ?, ?)"),
                                {maPT, QLatin1String(label), d, tiet, sotiet, gv1, gv2, QLatin1String(maPH)});
    }
    Boxes boxes;
};

const KhoiPhong *blockAt(const Phong &p, int ngay, int buoi, int hang)
{
    for (const KhoiPhong &k : p.khoi)
        if (k.ngay == ngay && k.buoi == buoi && k.hang == hang)
            return &k;
    return nullptr;
}

TEST_P(StatsTest, RoomUsageShowsEveryUseOnItsRowsWithinItsPart)
{
    const QVector<Phong> rooms = SudungPhong(conn(), {"B201", "A101", "A102"}, kMon, kMon.addDays(6));
    ASSERT_EQ(rooms.size(), 3);
    EXPECT_EQ(rooms[0].maPH, "A101"); // by name
    EXPECT_EQ(rooms[0].socho, "60");
    EXPECT_EQ(rooms[2].socho, "");
    const Phong &b201 = rooms[2];
    // No teacher and no course row: the room is still used, cut at period 6 and marked as going on.
    const KhoiPhong *open = blockAt(b201, 1, 0, 4);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->lines[0], "Mới mở.1 (4t)");
    EXPECT_EQ(open->lines[1], "");
    EXPECT_EQ(open->soHang, 2);
    EXPECT_TRUE(open->tiep);
    EXPECT_EQ(open->key, kL3 + "$03/09/2024$5");
    const KhoiPhong *exam = blockAt(b201, 0, 0, 1);
    ASSERT_NE(exam, nullptr);
    EXPECT_EQ(exam->lines[0], "Thi CSDL");
    EXPECT_EQ(exam->key, kPTB + "$1");
    EXPECT_EQ(exam->colour, timetable::kMauCam);
    EXPECT_EQ(open->colour, timetable::kMauXanh);
    // A slot of no periods takes its row and the scan goes on to the next.
    const Phong &a101 = rooms[0];
    ASSERT_NE(blockAt(a101, 1, 0, 0), nullptr);
    const KhoiPhong *next = blockAt(a101, 1, 0, 1);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->lines[0], "LTW.1 (2t)");
    EXPECT_EQ(next->lines[1], "Bình");
    // In A102 the class slot wins over the sitting starting at the same period.
    const KhoiPhong *a102 = blockAt(rooms[1], 0, 0, 1);
    ASSERT_NE(a102, nullptr);
    EXPECT_EQ(a102->lines[0], "LTW.1 (2t)");
    EXPECT_EQ(rooms[1].khoi.size(), 2); // and the other term's section of Wednesday
}

TEST_P(StatsTest, RoomWindowDrawsTheBlocksOnTheRoomsRows)
{
    frmTKBThongkePH w({"B201", "A101"});
    w.SetRange(kMon, kMon.addDays(1));
    ASSERT_EQ(w.Grid->Cols(), 2 + 6);
    ASSERT_EQ(w.Grid->Rows(), 12);
    EXPECT_EQ(w.Grid->CellText(3, 1), "A101");
    EXPECT_EQ(w.Grid->CellText(4, 1), "(60 chỗ)");
    const int col = frmTKBThongkePH::CotNgay(1, 0);
    EXPECT_EQ(w.Grid->CellText(6 + 5, col), "Mới mở.1 (4t)");
    EXPECT_EQ(w.Grid->CellText(6 + 6, col), "↓");
    EXPECT_EQ(w.Grid->CellData(6 + 5, col), kL3 + "$03/09/2024$5");
    EXPECT_EQ(w.Grid->ColKey(col), "03/09/20241");
}

TEST_P(StatsTest, PeopleBusySeveralTimesAtOnceCountOnce)
{
    const SoBan gv = DemBan(conn(), Ai::GiaoVien, {"GV1", "GV2"}, kMon, kMon.addDays(1));
    ASSERT_EQ(gv.soNgay, 2);
    EXPECT_EQ(gv.at(0, 1), QStringList({"GV1"}));
    // GV1 teaches and invigilates two rooms; GV2 teaches and invigilates.
    EXPECT_EQ(gv.at(0, 2), QStringList({"GV1", "GV2"}));
    EXPECT_EQ(gv.at(0, 3), QStringList({"GV1", "GV2"}));
    EXPECT_TRUE(gv.at(0, 4).isEmpty());
    // The slot of no periods makes no one busy.
    EXPECT_EQ(gv.at(1, 1), QStringList());
    EXPECT_EQ(gv.at(1, 2), QStringList({"GV2"}));

    const SoBan sv = DemBan(conn(), Ai::SinhVien, {"SV1", "SV2"}, kMon, kMon);
    EXPECT_EQ(sv.at(0, 2), QStringList({"SV1", "SV2"})); // SV1: two sections and an exam
    EXPECT_EQ(sv.at(0, 3), QStringList({"SV1", "SV2"}));
    EXPECT_TRUE(sv.at(0, 4).isEmpty());

    frmTKBThongkeGV w({"GV1", "GV2"});
    w.SetRange(kMon, kMon.addDays(1));
    ASSERT_EQ(w.Grid->Rows(), 18);
    EXPECT_EQ(w.Grid->CellText(2, 2), "2");
    EXPECT_EQ(w.Grid->CellData(2, 2), "'','GV1','GV2'");
    EXPECT_EQ(w.Grid->CellText(4, 2), "");
}

TEST_P(StatsTest, BusyListHasARowPerPersonAndSlot)
{
    const QVector<DongBan> sv = DanhsachBan(conn(), Ai::SinhVien, {"SV1", "SV2"}, kMon, 2);
    QStringList got;
    for (const DongBan &d : sv)
        got << QStringList{d.code, d.hocphan, d.phong, d.thoigian, d.lop, d.tenlopHP, d.phongthi}.join('|');
    EXPECT_EQ(got, QStringList({"SV1|Cơ sở dữ liệu|A101|1-3|Lớp 24A|CSDL.1|", "SV1|Lập trình Web|A102|2-3|Lớp 24A|LTW.1|",
                                "SV2|Cơ sở dữ liệu|A101|1-3|Lớp 24A|CSDL.1|", "SV1|Cơ sở dữ liệu|A102|07:30-09:00|Lớp 24A||01"}))
        << got.join('\n').toStdString();

    const QVector<DongBan> gv = DanhsachBan(conn(), Ai::GiaoVien, {"GV1", "GV2"}, kMon, 2);
    got.clear();
    for (const DongBan &d : gv)
        got << d.code + '|' + d.tenlopHP + '|' + d.phongthi;
    // Classes, then sittings as first invigilator, then as second.
    EXPECT_EQ(got, QStringList({"GV1|CSDL.1|", "GV2|LTW.1|", "GV1||01", "GV2||02", "GV1||02"})) << got.join('\n').toStdString();
    EXPECT_EQ(gv[0].maso, "G01");

    frmTKBThongkeGVInfo w({"GV1", "GV2"}, kMon, 2);
    EXPECT_EQ(w.Grid->Rows(), 5);
    EXPECT_EQ(w.Grid->Cols(), 11);
    EXPECT_EQ(w.Grid->CellData(1, w.colLopHP()), kL1);
    EXPECT_EQ(w.Grid->CellText(3, w.colLopHP()), "");
}

TEST_P(StatsTest, ProgressAgainstAHandCount)
{
    const QVector<Tiendo> two = TiendoGiangday(conn(), {kL1, kL2, kL3}, kMon, 2);
    ASSERT_EQ(two.size(), 3);
    // In name order.
    const struct {
        QString maLHP;
        QVector<int> weeks;
        int planned, taught, left;
    } want[] = {
        {kL1, {3, 3}, 45, 6, 39}, // the slot on the week's last day is in week 2; the one of no periods adds nothing
        {kL2, {4, 0}, 0, 4, -4}, // no planned periods
        {kL3, {4, 0}, 10, 4, 6},
    };
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(two[i].maLHP, want[i].maLHP);
        EXPECT_EQ(two[i].tuan, want[i].weeks) << i;
        EXPECT_EQ(two[i].tongsotiet, want[i].planned) << i;
        EXPECT_EQ(two[i].dahoc, want[i].taught) << i;
        EXPECT_EQ(two[i].conlai(), want[i].left) << i;
    }
    EXPECT_EQ(two[0].hocphan, "Cơ sở dữ liệu");
    EXPECT_EQ(two[0].giaovien, "Nguyễn Văn An");
    EXPECT_EQ(two[2].giaovien, "");

    frmTKBThongkeLHP w({kL1, kL2, kL3}, "241", "Học kỳ 1");
    w.cboTuan->setListIndex(1);
    w.cboTuan_Click();
    ASSERT_EQ(w.Grid->Rows(), 3);
    ASSERT_EQ(w.Grid->Cols(), 6 + 2 + 2);
    EXPECT_EQ(w.Grid->ColKey(frmTKBThongkeLHP::colTuan1 + 1), "09/09/2024");
    EXPECT_EQ(w.Grid->CellText(1, 8), "3");
    EXPECT_EQ(w.Grid->CellText(1, 9), "6");
    EXPECT_EQ(w.Grid->CellText(1, 10), "39");
    EXPECT_EQ(w.Grid->CellText(2, 10), "-4");
}

TEST_P(StatsTest, RangeOfOneTo31DaysAndARefusedRangeKeepsTheGrid)
{
    const struct {
        QDate tu, den;
        Loi loi;
    } cases[] = {
        {kMon, kMon, Loi::None},
        {kMon, kMon.addDays(30), Loi::None},
        {kMon, kMon.addDays(31), Loi::QuaDai},
        {kMon, kMon.addDays(-1), Loi::NguocNgay},
        {QDate(), kMon, Loi::ChuaTungay},
        {kMon, QDate(), Loi::ChuaDenngay},
    };
    for (const auto &c : cases)
        EXPECT_EQ(KiemtraNgay(c.tu, c.den), c.loi) << c.tu.toString().toStdString() << " " << c.den.toString().toStdString();

    frmTKBThongkeSV w({"SV1"});
    w.SetRange(kMon, kMon.addDays(30));
    EXPECT_EQ(w.Grid->Cols(), 1 + 31);
    boxes.texts.clear();
    w.licDenngay->setDate(kMon.addDays(31));
    EXPECT_EQ(boxes.texts, QStringList({"Khoảng thời gian > 30 ngày."}));
    EXPECT_EQ(w.Grid->Cols(), 1 + 31);
    EXPECT_EQ(w.denngay(), kMon.addDays(30));
    // Printing checks the calendars again.
    boxes.texts.clear();
    w.Print();
    EXPECT_EQ(boxes.texts, QStringList({"Khoảng thời gian > 30 ngày."}));
}

TEST_P(StatsTest, GroupWeekShowsTheGroupsSectionsOfItsTermOnly)
{
    frmTKBTuanNLHP w("N1");
    EXPECT_EQ(w.maHK(), "241");
    w.cboTuan->setListIndex(0);
    w.cboTuan_Click();
    ASSERT_EQ(w.Grid->first(), kMon);
    EXPECT_EQ(w.Grid->CellText(1, 2), "CSDL.1 (3t)");
    // The later block of the day overwrites the rows they share.
    EXPECT_EQ(w.Grid->CellText(2, 2), "LTW.1 (2t)");
    EXPECT_EQ(w.Grid->CellText(3, 2), "A102");
    EXPECT_EQ(w.Grid->Colour(1, 2), timetable::kMauCam);
    EXPECT_EQ(w.Grid->Colour(2, 2), timetable::kMauXanh);
    EXPECT_EQ(w.Grid->Colour(1, 3), timetable::kMauXanh);
    // Wednesday's slot belongs to the group's section of another term.
    EXPECT_EQ(w.Grid->CellText(1, 4), "");
    EXPECT_EQ(w.Grid->CellData(5, 3), kL3 + "$03/09/2024$5");

    // Typing over the group forgets its term: a week then shows nothing, not every term's sections.
    w.cboNhomLHP->setEditText(QStringLiteral("Nhóm"));
    EXPECT_EQ(w.maHK(), "");
    w.cboTuan->setListIndex(0);
    w.cboTuan_Click();
    for (int r = 1; r <= w.Grid->Rows(); ++r)
        for (int c = 2; c <= w.Grid->Cols(); ++c)
            EXPECT_EQ(w.Grid->CellText(r, c), "") << r << "," << c;
}

// Sections of a student's class slots among items, each as often as it comes.
QStringList sectionsOf(const QVector<const timetable::Busy *> &items)
{
    QStringList out;
    for (const timetable::Busy *b : items)
        if (!b->isExam())
            out << b->maLHP;
    out.sort();
    return out;
}

TEST_P(StatsTest, AStudentsClassesAreHisRequestsAndEnrolmentsEachOnce)
{
    row("Sinhvien", {{"MaSV", "SV3"}, {"MaL", "C24A"}, {"Holot", "Đặng Văn"}, {"Ten", "Em"}});
    row("Dangkyhoc", {{"MaSV", "SV3"}, {"MaLHP", kL2}}); // asked for, not yet enrolled
    row("Dangkyhoc", {{"MaSV", "SV1"}, {"MaLHP", kL1}}); // asked for and enrolled
    const QDate sun = kMon.addDays(6);
    const struct {
        QString sv;
        QStringList monday; // his sections that meet on Monday
    } cases[] = {
        {"SV1", {kL1, kL2}},
        {"SV2", {kL1}}, // enrolled only
        {"SV3", {kL2}}, // asked for only
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.sv.toStdString());
        const timetable::Occupancy week = timetable::loadWeeks(conn(), timetable::WeekOf::Student, c.sv, kMon, sun);
        EXPECT_EQ(sectionsOf(week.on(c.sv, kMon)), c.monday) << "week window";
        const modInTKB::Data printed = modInTKB::Data::load(conn(), timetable::WeekOf::Student, {c.sv}, kMon, sun);
        EXPECT_EQ(sectionsOf(printed.busy.on(c.sv, kMon)), c.monday) << "print";
        EXPECT_TRUE(modTKB::CoLichSVTuan(c.sv, QStringLiteral("02/09/2024"))) << "week chooser";
        // Both sections meet in period 2: the list has a row per section, the count counts him once.
        QStringList listed;
        for (const DongBan &d : DanhsachBan(conn(), Ai::SinhVien, {c.sv}, kMon, 2))
            if (!d.maLHP.isEmpty())
                listed << d.maLHP;
        listed.sort();
        EXPECT_EQ(listed, c.monday) << "busy list";
        EXPECT_EQ(DemBan(conn(), Ai::SinhVien, {c.sv}, kMon, kMon).at(0, 2), QStringList{c.sv}) << "busy count";
    }
}

TEST_P(StatsTest, ATeacherInBothSeatsOfARoomHasARowForEachSeat)
{
    sitting(QStringLiteral("241010203"), "03", kMon, 2, 1, "GV2", "GV2", "A101");
    QStringList got;
    for (const DongBan &d : DanhsachBan(conn(), Ai::GiaoVien, {"GV2"}, kMon, 2))
        got << d.code + '|' + d.tenlopHP + '|' + d.phongthi;
    // The class, the rooms where he is first invigilator, then those where he is second.
    EXPECT_EQ(got, QStringList({"GV2|LTW.1|", "GV2||02", "GV2||03", "GV2||03"})) << got.join('\n').toStdString();
    // Busy is busy: the count has him once.
    EXPECT_EQ(DemBan(conn(), Ai::GiaoVien, {"GV2"}, kMon, kMon).at(0, 2), QStringList{"GV2"});
}

TEST_P(StatsTest, NamesSortInVietnameseOrder)
{
    // Â after A and before B, Đ after D: neither the code points nor a
    // Latin locale put them there.
    const struct {
        const char *maSV, *holot, *ten;
    } people[] = {{"SV3", "Lê", "Đạt"}, {"SV4", "Vũ", "Ân"}, {"SV5", "Hồ", "Bình"}};
    for (const auto &p : people) {
        row("Sinhvien", {{"MaSV", p.maSV}, {"MaL", "C24A"}, {"Holot", QString::fromUtf8(p.holot)}, {"Ten", QString::fromUtf8(p.ten)}});
        row("SinhvienLopHP", {{"MaSV", p.maSV}, {"MaLHP", kL1}});
    }
    QStringList names;
    for (const DongBan &d : DanhsachBan(conn(), Ai::SinhVien, {"SV1", "SV2", "SV3", "SV4", "SV5"}, kMon, 1))
        names << d.ten;
    EXPECT_EQ(names, QStringList({"Ân", "Bình", "Cường", "Dung", "Đạt"})) << "busy list";

    const auto rename = [this](const char *table, const char *column, const char *key, const QString &code, const char *name) {
        testkit::seeded(conn(), QStringLiteral("UPDATE %1 SET %2 = ? WHERE %3 = ?").arg(QLatin1String(table), QLatin1String(column), QLatin1String(key)),
                                {QString::fromUtf8(name), code});
    };
    rename("LopHP", "Tenlop", "MaLHP", kL1, "Thực tập.1");
    rename("LopHP", "Tenlop", "MaLHP", kL2, "Đảm bảo.1");
    rename("LopHP", "Tenlop", "MaLHP", kL3, "Ân xá.1");
    names.clear();
    for (const Tiendo &t : TiendoGiangday(conn(), {kL1, kL2, kL3}, kMon, 1))
        names << t.tenlop;
    EXPECT_EQ(names, QStringList({"Ân xá.1", "Đảm bảo.1", "Thực tập.1"})) << "teaching progress";

    rename("Phonghoc", "Tenphong", "MaPH", "A101", "Hội trường");
    rename("Phonghoc", "Tenphong", "MaPH", "A102", "Đa năng");
    rename("Phonghoc", "Tenphong", "MaPH", "B201", "Dãy B");
    names.clear();
    for (const Phong &p : SudungPhong(conn(), {"A101", "A102", "B201"}, kMon, kMon))
        names << p.tenphong;
    EXPECT_EQ(names, QStringList({"Dãy B", "Đa năng", "Hội trường"})) << "room usage";
}

TEST_P(StatsTest, CaptionsShowWholeAtTheDefaultWidths)
{
    frmTKBThongkeSV counts({"SV1"});
    counts.SetRange(kMon, kMon.addDays(6));
    frmTKBThongkePH rooms({"A101"});
    rooms.SetRange(kMon, kMon.addDays(6));
    frmTKBThongkeGVInfo list({"GV1"}, kMon, 2);
    for (const bmSheet *g : {counts.Grid, rooms.Grid, list.Grid})
        for (int c = 1; c <= g->Cols(); ++c)
            EXPECT_GE(g->ColWidth(c), g->ColVisible(c) ? g->CaptionWidth(c) : 0) << g->ColCaption(c).toStdString();
}

TEST_P(StatsTest, PrintTitlesAreUpperCasedWhereTheWindowAsksOnly)
{
    QStringList titles;
    listwin::setGridPrinter([&titles](bmSheet *, const QString &, const QString &t1, const QString &t2, QWidget *) {
        titles = {t1, t2};
        return true;
    });
    // The progress keeps the node's text as it stands.
    frmTKBThongkeLHP progress({kL1}, "241", "Học kỳ 1 - Khoa CNTT");
    progress.cboTuan->setListIndex(0);
    progress.cboTuan_Click();
    progress.cmdPrintRows_Click();
    EXPECT_EQ(titles, QStringList({"BẢNG QUẢN LÝ TIẾN ĐỘ GIẢNG DẠY", "Học kỳ 1 - Khoa CNTT"}));
    // The busy counts upper-case both lines.
    frmTKBThongkeSV counts({"SV1"});
    counts.SetRange(kMon, kMon);
    counts.Print();
    EXPECT_EQ(titles, QStringList({"THỐNG KÊ TKB SINH VIÊN", "TỪ NGÀY 02/09/2024 ĐẾN NGÀY 02/09/2024"}));
    listwin::setGridPrinter(&modGridPrint::PrintGrid);
}

} // namespace stats_test

using stats_test::StatsTest;
CAD_DB_TEST(StatsTest);
