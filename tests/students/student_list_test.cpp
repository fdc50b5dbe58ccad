// The student list: its column set and lookups, the set-based load, the code
// and number makers, editing, paste, the checks and the one-transaction save,
// the order save and the delete of the rows shown, the rights where they write.
#include "StudentsDb.h"

#include "mainwindow/modMain.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/SchemaOps.h"
#include "shared/grid/modGrid.h"
#include "shared/modDeclares.h"
#include "students/StudentList.h"
#include "students/frmDS.h"
#include "testkit/Tools.h"

#include <QSqlQuery>
#include <gtest/gtest.h>
#include <memory>

namespace student_list_test {

using studentstest::StudentsDb;

class StudentList : public StudentsDb {
protected:
    std::unique_ptr<frmDS> open()
    {
        auto w = std::make_unique<frmDS>();
        w->SetupGrid();
        w->LoadDanhsach();
        return w;
    }
    static QString cell(const frmDS &w, int row, const char *key)
    {
        return w.Grid->CellText(row, w.Grid->ColIndex(QLatin1String(key)));
    }
    static void set(frmDS &w, int row, const char *key, const QString &text)
    {
        w.Grid->SetCell(row, w.Grid->ColIndex(QLatin1String(key)), text);
    }
    // Another workstation's move of the student, from a list that shows him as stored.
    static void moveNow(const QString &maSV, const QString &maL)
    {
        QVariantMap shown = modMain::PersonNow(modMain::Move::Student, maSV);
        shown.insert(QStringLiteral("code"), maSV);
        modMain::ChuyenLop({modMain::Shown::fromMap(shown)}, {maL, GetTenlop(maL), std::nullopt, std::nullopt});
    }
};

TEST_P(StudentList, LoadsTheClassWithLookupNamesStatusesAndHiddenCodes)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 2, 0, QStringLiteral("CNT2301"),
            QStringLiteral("02"));
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1, 1);
    student(QStringLiteral("C23CNT01_003"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 3, 3);
    student(QStringLiteral("C23CNT01_004"), QStringLiteral("Phạm"), QStringLiteral("Dũng"), 4);
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ngaysinh = ?, Mon1 = 7.5 WHERE MaSV = ?"),
                {QDateTime(QDate(2005, 3, 9), QTime(0, 0)), QStringLiteral("C23CNT01_001")});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET QD = 'QĐ-TN 12', NgaykyQD = ? WHERE MaSV = 'C23CNT01_003'"),
                {QDateTime(QDate(2027, 6, 30), QTime(0, 0))});
    // The leave's own row, then a later row of another kind.
    row("QTHoctap", {{"MaSV", QStringLiteral("C23CNT01_002")}, {"Thoigian", QDateTime(QDate(2024, 9, 1), QTime(8, 0))},
                     {"Noidung", QStringLiteral("Bảo lưu")}, {"Quyetdinh", QStringLiteral("QĐ-BL 5")},
                     {"Ngaybatdau", QDateTime(QDate(2024, 9, 5), QTime(0, 0))}, {"Ngayketthuc", QDateTime(QDate(2025, 9, 5), QTime(0, 0))}});
    row("QTHoctap", {{"MaSV", QStringLiteral("C23CNT01_002")}, {"Thoigian", QDateTime(QDate(2024, 10, 1), QTime(8, 0))},
                     {"Noidung", QStringLiteral("Chuyển lớp")}});

    gMaSVChon = QStringLiteral("C23CNT01_004");
    auto w = open();
    // Studying students only, in TT order; the chosen student is current again.
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_EQ(w->ttMaSV, 2);
    EXPECT_EQ(cell(*w, 1, "Holot"), QStringLiteral("Nguyễn Văn"));
    EXPECT_EQ(cell(*w, 1, "Ngaysinh"), QStringLiteral("09/03/2005"));
    EXPECT_EQ(cell(*w, 1, "Mon1"), QStringLiteral("7.5"));
    const int dt = w->Grid->ColIndex(QStringLiteral("MaDT"));
    EXPECT_EQ(w->Grid->ColDataType(dt), int(bmSheet::KindLookup));
    EXPECT_EQ(w->Grid->CellText(1, dt), QStringLiteral("Tày"));
    EXPECT_EQ(w->Grid->CellData(1, dt), QStringLiteral("02"));
    EXPECT_EQ(w->Grid->CellText(2, dt), QString());
    EXPECT_EQ(w->Grid->Row(), 2);
    EXPECT_EQ(gMaSVChon, QStringLiteral("C23CNT01_004"));
    // One class: no class column; studying only: no status columns.
    const int cols = w->Grid->Cols();
    EXPECT_FALSE(w->Grid->ColVisible(cols - 4));
    EXPECT_FALSE(w->Grid->ColVisible(cols - 3));
    // Codes of hidden students are known to the code maker.
    EXPECT_EQ(w->lstMaSV().size(), 4);
    EXPECT_EQ(w->TaoMaSV(), QStringLiteral("C23CNT01_005"));

    // Every status, a major's node: the class and status columns show.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1111"));
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    gDSLop = QStringLiteral("'','C23CNT01','C23CNT02'");
    w->LoadDanhsach();
    ASSERT_EQ(w->Grid->Rows(), 4);
    EXPECT_TRUE(w->Grid->ColVisible(cols - 4));
    EXPECT_TRUE(w->Grid->ColVisible(cols - 3));
    EXPECT_EQ(w->Grid->CellText(1, cols - 4), QStringLiteral("CNTT 2023 A"));
    // The leave shows the decision of its own history row, not of the later row.
    EXPECT_EQ(w->Grid->CellText(1, cols - 3), QStringLiteral("Bảo lưu"));
    EXPECT_EQ(w->Grid->CellText(1, cols - 2), QStringLiteral("QĐ-BL 5"));
    EXPECT_EQ(w->Grid->CellText(1, cols - 1), QStringLiteral("05/09/2024"));
    EXPECT_EQ(w->Grid->CellText(1, cols), QStringLiteral("05/09/2025"));
    // A graduate shows the student's own decision and its date.
    EXPECT_EQ(w->Grid->CellText(3, cols - 3), QStringLiteral("Tốt nghiệp"));
    EXPECT_EQ(w->Grid->CellText(3, cols - 2), QStringLiteral("QĐ-TN 12"));
    EXPECT_EQ(w->Grid->CellText(3, cols - 1), QStringLiteral("30/06/2027"));
    EXPECT_EQ(w->Grid->CellText(3, cols), QString());

    // A setting that lists no status shows the studying students.
    gTinhtrangHienthi.clear();
    w->LoadDanhsach();
    EXPECT_EQ(w->Grid->Rows(), 2);
}

TEST_P(StudentList, ColumnSetsFollowTheLevelAndTheUserColumns)
{
    {
        const testkit::Seeding seed("a column of the institution's own");
        db::schema::addColumn(conn(), QStringLiteral("Sinhvien"), db::col::text(QStringLiteral("Fld01"), 250));
    }
    row("TabCfg2", {{"FldName", QStringLiteral("Fld01")}, {"Tencot", QStringLiteral("Sở thích")}, {"Width", 0}, {"Align", 0},
                    {"Show", 1}, {"Kieu", QStringLiteral("nvarchar(250)")}, {"TT", 1}});
    // A register row whose column is gone is left out.
    row("TabCfg2", {{"FldName", QStringLiteral("Fld02")}, {"Tencot", QStringLiteral("Mất")}, {"Width", 50}, {"Align", 0},
                    {"Show", 1}, {"Kieu", QStringLiteral("int")}, {"TT", 2}});
    auto w = open();
    const int fld = w->Grid->ColIndex(QStringLiteral("Fld01"));
    ASSERT_GT(fld, 0);
    EXPECT_FALSE(w->Grid->ColVisible(fld));
    EXPECT_EQ(w->Grid->ColIndex(QStringLiteral("Fld02")), 0);
    EXPECT_EQ(fld + 5, w->Grid->Cols());

    // The master's set comes from TabCfgHV, which leads with the code.
    gKeyLSH = QStringLiteral("T");
    w->SetupGrid();
    EXPECT_EQ(w->Grid->ColKey(2), QStringLiteral("MaSV"));
    EXPECT_EQ(w->Grid->ColIndex(QStringLiteral("Mon1")), 0);
}

TEST(StudentCodes, NextCodeAndNumberWalkTheirRuns)
{
    using studentlist::NextStudentCode;
    const QString c = QStringLiteral("C23CNT01");
    EXPECT_EQ(NextStudentCode(c, {}), c + QStringLiteral("_001"));
    EXPECT_EQ(NextStudentCode(c, {c + "_001", c + "_002", c + "_004"}), c + QStringLiteral("_003"));
    EXPECT_EQ(NextStudentCode(c, {c + "_002", c + "_003"}), c + QStringLiteral("_001"));
    EXPECT_EQ(NextStudentCode(c, {QStringLiteral("C23CNT00_001"), c + "_001"}), c + QStringLiteral("_002"));
    EXPECT_EQ(NextStudentCode(QStringLiteral("C23"), {}), QString());
    QStringList full;
    for (int i = 1; i <= 999; ++i)
        full << c + QStringLiteral("_%1").arg(i, 3, 10, QLatin1Char('0'));
    EXPECT_EQ(NextStudentCode(c, full), QString());

    struct Case {
        QStringList numbers;
        QStringList taken;
        QString want;
    };
    const Case cases[] = {
        {{"AB01", "AB02"}, {}, "AB03"},
        {{"AB01", "AB03"}, {}, "AB02"},
        {{"AB01", "AB03"}, {"AB02"}, "AB04"},
        {{"AB01", "AB03"}, {"AB02", "AB04"}, "AB05"},
        {{}, {"AB01"}, "AB01"}, // an empty list asks nobody
        {{"XY05", "AB01"}, {}, "AB02"},
    };
    for (const Case &k : cases) {
        QString message;
        const QString got = studentlist::NextStudentNumber(
            QStringLiteral("AB"), 2, k.numbers, [&](const QString &n) { return k.taken.contains(n); }, &message);
        EXPECT_EQ(got, k.want) << k.numbers.join(QLatin1Char(',')).toStdString();
        EXPECT_TRUE(message.isEmpty());
    }
    // Every serial of the width in use.
    QStringList all;
    for (int i = 1; i <= 99; ++i)
        all << QStringLiteral("AB%1").arg(i, 2, 10, QLatin1Char('0'));
    QString message;
    EXPECT_EQ(studentlist::NextStudentNumber(QStringLiteral("AB"), 2, all, [](const QString &) { return false; }, &message),
              QString());
    EXPECT_FALSE(message.isEmpty());
}

TEST(AdmissionTotal, NullWhenASubjectIsMissingPointsAddedWhereGiven)
{
    const QVariant none;
    struct Case {
        QVariant mon1, mon2, mon3, diemUT, thuong, want;
    };
    const Case cases[] = {
        {6.5, 7, 8, 0.5, 1, 23.0},
        {6.5, 7, 8, none, none, 21.5},
        {6.5, 7, none, 0.5, 1, none},
        {none, none, none, 2, none, none},
        {0, 0, 0, none, none, 0.0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(studentlist::TinhTong(c.mon1, c.mon2, c.mon3, c.diemUT, c.thuong), c.want) << c.want.toString().toStdString();
}

TEST_P(StudentList, NewRowsAreSavedWithCodesHistoryLogAndTotal)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"));
    student(QStringLiteral("C23CNT01_003"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 2);
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("1"));
    // The list may hold students on leave: its status columns show outside edit mode.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1100"));
    auto w = open();
    EXPECT_EQ(w->Grid->ColDataType(w->ttMaso), int(bmSheet::KindFixedText));
    const int status = w->Grid->Cols() - 3;
    EXPECT_TRUE(w->Grid->ColVisible(status));

    w->ThemHoso();
    ASSERT_EQ(w->Grid->Rows(), 3);
    EXPECT_TRUE(w->Grid->Editable());
    EXPECT_FALSE(w->Grid->ColVisible(status));
    EXPECT_EQ(cell(*w, 3, "MaSV"), QStringLiteral("C23CNT01_002"));
    EXPECT_EQ(cell(*w, 3, "Maso"), QStringLiteral("CNT2302"));
    EXPECT_EQ(w->Grid->Col(), w->ttHolot);
    set(*w, 3, "Holot", QStringLiteral("  Hoàng  Minh "));
    set(*w, 3, "Ten", QStringLiteral("Đức"));
    set(*w, 3, "Ngaysinh", QStringLiteral("5/3/2005"));
    set(*w, 3, "Mon1", QStringLiteral("6.5"));
    set(*w, 3, "Mon2", QStringLiteral("7"));
    set(*w, 3, "DiemUt", QStringLiteral("0.5"));
    const int dt = w->Grid->ColIndex(QStringLiteral("MaDT"));
    w->Grid->SetCell(3, dt, QStringLiteral("Kinh"), QStringLiteral("01"));
    // Reordered before saving: a save that adds a student stores the list's
    // order as shown with him.
    modGrid::DoiCotGrid(w->Grid, 1, 2);

    ASSERT_TRUE(w->Save());
    EXPECT_FALSE(w->DaSua());
    // The save of the list ends the edit mode; the trailing columns follow their rule again.
    EXPECT_FALSE(w->Grid->Editable());
    EXPECT_TRUE(w->Grid->ColVisible(status));
    EXPECT_FALSE(w->Grid->ColVisible(status - 1)) << "one class: no class column";
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = 'C23CNT01_002'"));
    ASSERT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs[QStringLiteral("MaL")].toString(), kClass);
    EXPECT_EQ(rs[QStringLiteral("MaHKdau")].toString(), QStringLiteral("231"));
    EXPECT_EQ(rs[QStringLiteral("TT")].toInt(), 3);
    EXPECT_EQ(rs[QStringLiteral("Holot")].toString(), QStringLiteral("Hoàng  Minh"));
    EXPECT_EQ(rs[QStringLiteral("Maso")].toString(), QStringLiteral("CNT2302"));
    EXPECT_EQ(rs[QStringLiteral("MaDT")].toString(), QStringLiteral("01"));
    EXPECT_EQ(rs[QStringLiteral("Ngaysinh")].toDate(), QDate(2005, 3, 5));
    EXPECT_TRUE(rs[QStringLiteral("Mon3")].isNull());
    // Without the third subject there is no total, whatever the points.
    EXPECT_TRUE(rs[QStringLiteral("Tong")].isNull());
    EXPECT_EQ(rs[QStringLiteral("Tinhtrang")].toInt(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Sinhvien WHERE MaSV = 'C23CNT01_003'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 2);
    // A student without marks keeps no total.
    EXPECT_TRUE(value(QStringLiteral("SELECT Tong FROM Sinhvien WHERE MaSV = 'C23CNT01_003'")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT Noidung || '/' || Ghichu FROM QTHoctap WHERE MaSV = 'C23CNT01_002'")).toString(),
              QStringLiteral("Nhập mới/CNTT 2023 A"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = 'DS sinh viên' AND Congviec = 'Thêm sinh viên'")), 1);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // A saved row saved again is updated, not inserted, and logs nothing.
    set(*w, 3, "Ten", QStringLiteral("Đạt"));
    ASSERT_TRUE(w->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C23CNT01_002'")).toString(), QStringLiteral("Đạt"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 1);
}

TEST_P(StudentList, ChecksRefuseBeforeAnythingIsWritten)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"));
    student(QStringLiteral("C23CNT02_001"), QStringLiteral("Ngô"), QStringLiteral("Hà"), 1, 0, QStringLiteral("CNB2301"));
    struct Case {
        const char *key;
        QString text;
        QString message;
    };
    const Case cases[] = {
        {"Holot", QStringLiteral("   "), QStringLiteral("Họ lót không được rỗng.")},
        {"Ten", QString(), QStringLiteral("Tên không được rỗng.")},
        {"Maso", QStringLiteral("CNB2301"), QStringLiteral("Mã SV đã tồn tại.")},
        {"Maso", QStringLiteral("cnt2301"), QStringLiteral("Mã SV đã tồn tại.")},
        {"Mon1", QStringLiteral("bảy"), QStringLiteral("Dữ liệu không phải là kiểu số.")},
        {"Ngaysinh", QStringLiteral("31/02/2005"), QStringLiteral("Dữ liệu không phải là kiểu ngày tháng.")},
    };
    for (const Case &k : cases) {
        auto w = open();
        w->ThemHoso();
        set(*w, 2, "Holot", QStringLiteral("Vũ"));
        set(*w, 2, "Ten", QStringLiteral("Lan"));
        set(*w, 2, k.key, k.text);
        boxes.texts.clear();
        EXPECT_FALSE(w->Save()) << k.key;
        EXPECT_EQ(boxes.texts.value(0), k.message) << k.key;
        EXPECT_EQ(w->Grid->Row(), 2);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    }

    // Two new rows with one number: refused at the second, nothing stored.
    auto w = open();
    w->ThemHoso();
    w->ThemHoso();
    for (int r : {2, 3}) {
        set(*w, r, "Holot", QStringLiteral("Vũ"));
        set(*w, r, "Ten", QStringLiteral("Lan %1").arg(r));
        set(*w, r, "Maso", QStringLiteral("CNT2399"));
    }
    boxes.texts.clear();
    EXPECT_FALSE(w->Save());
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Mã SV đã tồn tại."));
    EXPECT_EQ(w->Grid->Row(), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
}

TEST_P(StudentList, TheSexColumnTakesOnlyZeroOrOne)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Gioitinh = 0"));
    row("TabCfg", {{"FldName", QStringLiteral("Gioitinh")}, {"TblName", QStringLiteral("SinhVien")}, {"Tengoi", QStringLiteral("Giới tính")},
                   {"TenCot", QStringLiteral("Giới tính")}, {"Width", 40}, {"Show", 1}, {"Align", 0}, {"STT", 99}});
    const struct {
        QString text;
        QString message;
    } refused[] = {
        {QStringLiteral("x"), QStringLiteral("Dữ liệu không phải là kiểu số.")},
        {QStringLiteral("Nữ"), QStringLiteral("Dữ liệu không phải là kiểu số.")},
        {QStringLiteral("2"), QStringLiteral("chỉ nhận số nguyên từ 0 đến 1")},
        {QStringLiteral("0.5"), QStringLiteral("chỉ nhận số nguyên từ 0 đến 1")},
    };
    for (const auto &k : refused) {
        auto w = open();
        set(*w, 1, "Gioitinh", k.text);
        boxes.texts.clear();
        EXPECT_FALSE(w->Save()) << k.text.toStdString();
        ASSERT_EQ(boxes.texts.size(), 1) << k.text.toStdString();
        EXPECT_TRUE(boxes.texts.at(0).contains(k.message)) << boxes.texts.at(0).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Gioitinh = 0")), 1);
    }
    auto w = open();
    set(*w, 1, "Gioitinh", QStringLiteral("1"));
    ASSERT_TRUE(w->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Gioitinh = 1")), 1);
}

TEST_P(StudentList, AFailingRowLeavesTheWholeListUnsaved)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    auto w = open();
    w->Grid->setEditable(true);
    set(*w, 1, "Ten", QStringLiteral("Anh"));
    w->ThemHoso();
    set(*w, 2, "Holot", QStringLiteral("Vũ"));
    set(*w, 2, "Ten", QStringLiteral("Lan"));
    w->ThemHoso();
    set(*w, 3, "Holot", QStringLiteral("Đỗ"));
    set(*w, 3, "Ten", QStringLiteral("Mai"));
    // A code the lookup table does not have: the database refuses the row.
    w->Grid->SetCell(3, w->Grid->ColIndex(QStringLiteral("MaDT")), QStringLiteral("?"), QStringLiteral("99"));
    EXPECT_FALSE(w->Save());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().startsWith(QStringLiteral("Lỗi xảy ra: ")));
    EXPECT_EQ(w->Grid->Row(), 3);
    EXPECT_TRUE(w->DaSua());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien")).toString(), QStringLiteral("An"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    // The grid keeps its rows and codes, and saves once mended.
    EXPECT_EQ(cell(*w, 2, "MaSV"), QStringLiteral("C23CNT01_002"));
    w->Grid->SetCell(3, w->Grid->ColIndex(QStringLiteral("MaDT")), QStringLiteral("Kinh"), QStringLiteral("01"));
    EXPECT_TRUE(w->Save());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 3);
}

TEST_P(StudentList, ACodeTakenMeanwhileIsReplacedNotOverwritten)
{
    auto w = open();
    w->ThemHoso();
    set(*w, 1, "Holot", QStringLiteral("Vũ"));
    set(*w, 1, "Ten", QStringLiteral("Lan"));
    // Another workstation stores a student under the same code, at the first place, first.
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Khác"), QStringLiteral("Người"), 1);
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("Người"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten || ':' || TT FROM Sinhvien WHERE MaSV = 'C23CNT01_002'")).toString(), QStringLiteral("Lan:2"));
    // Said, and the list shows both as stored.
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Đã lưu, nhưng "))) << boxes.texts.first().toStdString();
    EXPECT_EQ(cell(*w, 2, "MaSV"), QStringLiteral("C23CNT01_002"));
}

TEST_P(StudentList, PastedRowsGetCodesNumbersAndLookupCodes)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"),
            QStringLiteral("02"));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("1"));
    auto w = open();
    w->Grid->setEditable(true);
    // From the family name of row 1: names, birth date, ethnic group by name.
    w->Grid->setCurrentCell(1, w->ttHolot);
    controls::setClipboardText(QStringLiteral("Nguyễn Văn\tAn\t01/01/2005\tKhông có\r\n"
                                              "Trần\tBình\t02/02/2005\ttày\r\n"
                                              "Lý\tCường\t\tKinh\r\n"));
    w->cmdPaste_Click();
    ASSERT_EQ(w->Grid->Rows(), 3);
    EXPECT_TRUE(w->DaSua());
    const int dt = w->Grid->ColIndex(QStringLiteral("MaDT"));
    // A name that matches no item keeps the cell's code.
    EXPECT_EQ(w->Grid->CellData(1, dt), QStringLiteral("02"));
    EXPECT_EQ(w->Grid->CellData(2, dt), QStringLiteral("02"));
    EXPECT_EQ(w->Grid->CellData(3, dt), QStringLiteral("01"));
    EXPECT_EQ(cell(*w, 2, "MaSV"), QStringLiteral("C23CNT01_002"));
    EXPECT_EQ(cell(*w, 3, "MaSV"), QStringLiteral("C23CNT01_003"));
    // Automatic numbers are fixed: the paste left them to the maker.
    EXPECT_EQ(cell(*w, 1, "Maso"), QStringLiteral("CNT2301"));
    EXPECT_EQ(cell(*w, 2, "Maso"), QStringLiteral("CNT2302"));
    EXPECT_EQ(cell(*w, 3, "Maso"), QStringLiteral("CNT2303"));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaDT = '02'")), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT Maso FROM Sinhvien WHERE Ten = 'Cường'")).toString(), QStringLiteral("CNT2303"));
}

// Two workstations hold one class list: "Lưu thứ tự" writes only the
// students whose place moved, every listed one compared with the order
// loaded; a student B moved since A loaded is refused with the window's
// message and B's order stays.
TEST_P(StudentList, AStaleOrderIsRefusedAndTheOtherWorkstationsOrderStays)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2);
    student(QStringLiteral("C23CNT01_003"), QStringLiteral("Lê"), QStringLiteral("Cường"), 3);
    const auto order = [this](const char *maSV) {
        return count(QStringLiteral("SELECT TT FROM Sinhvien WHERE MaSV = ?"), {QLatin1String(maSV)});
    };
    auto a = open();
    auto b = open();
    // B moves the last student up one place: only the two moved are written.
    b->Grid->setRow(3);
    b->cmdPrev_Click();
    b->cmdSaveSX_Click();
    EXPECT_EQ(order("C23CNT01_003"), 2);
    EXPECT_EQ(order("C23CNT01_002"), 3);
    EXPECT_EQ(order("C23CNT01_001"), 1);
    // A, stale, moves the first student down: Cường's place changed elsewhere.
    a->Grid->setRow(1);
    a->cmdNext_Click();
    boxes.texts.clear();
    a->cmdSaveSX_Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("ở máy khác"))) << boxes.texts.at(0).toStdString();
    EXPECT_EQ(order("C23CNT01_001"), 1);
    EXPECT_EQ(order("C23CNT01_002"), 3);
    // Loaded again, the order is stored.
    auto fresh = open();
    fresh->Grid->setRow(1);
    fresh->cmdNext_Click();
    fresh->cmdSaveSX_Click();
    EXPECT_EQ(order("C23CNT01_001"), 2);
    EXPECT_EQ(order("C23CNT01_003"), 1);
    // Bình's code given to another student at Bình's place: the order is not
    // saved over a student the list does not show.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = 'C23CNT01_002'"));
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Hồ"), QStringLiteral("Mai"), 3);
    fresh->Grid->setRow(1);
    fresh->cmdNext_Click();
    boxes.answer = false;
    boxes.texts.clear();
    fresh->cmdSaveSX_Click();
    ASSERT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("Trần Bình"))) << boxes.texts.at(0).toStdString();
    EXPECT_EQ(order("C23CNT01_001"), 2);
    EXPECT_EQ(order("C23CNT01_003"), 1);
}

// Students the list does not show (a status it does not list) keep their
// places: the shown ones are numbered around them, never onto them; a move
// not yet saved is asked about before the list is replaced.
TEST_P(StudentList, AnOrderSaveNumbersTheShownStudentsAroundTheHiddenOnes)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2, 2);
    student(QStringLiteral("C23CNT01_003"), QStringLiteral("Lê"), QStringLiteral("Cường"), 3);
    student(QStringLiteral("C23CNT01_004"), QStringLiteral("Phạm"), QStringLiteral("Dũng"), 4);
    student(QStringLiteral("C23CNT01_005"), QStringLiteral("Võ"), QStringLiteral("Em"), 5, 2);
    student(QStringLiteral("C23CNT01_006"), QStringLiteral("Đỗ"), QStringLiteral("Giang"), 6);
    auto w = open();
    ASSERT_EQ(w->Grid->Rows(), 4);
    // The last shown student to the top.
    w->Grid->setRow(4);
    for (int i = 0; i < 3; ++i)
        w->cmdPrev_Click();
    boxes.answer = false;
    boxes.texts.clear();
    EXPECT_TRUE(w->AskSave());
    EXPECT_EQ(boxes.texts, QStringList{listwin::TestSaveQuestion()});
    w->cmdSaveSX_Click();
    QStringList places;
    conn().forEach(QStringLiteral("SELECT MaSV, TT FROM Sinhvien ORDER BY TT"), {}, [&places](const QSqlQuery &q) {
        places << q.value(0).toString().right(3) + QLatin1Char(':') + q.value(1).toString();
    });
    EXPECT_EQ(places, (QStringList{QStringLiteral("006:1"), QStringLiteral("002:2"), QStringLiteral("001:3"), QStringLiteral("003:4"),
                                   QStringLiteral("005:5"), QStringLiteral("004:6")}));
    boxes.texts.clear();
    EXPECT_TRUE(w->AskSave());
    EXPECT_TRUE(boxes.texts.isEmpty());
}

// A new student takes the place his list shows him at, the students below
// him moving down in the same save, around a student the list does not show
// (who keeps his place). Two lists adding at once never give two students one
// place; the later save says which of its students could not be where shown.
TEST_P(StudentList, ANewStudentTakesThePlaceShownAndTwoListsNeverShareOne)
{
    const struct Case {
        const char *name;
        int aAt, bAt; // the row each list's new student is moved to (0: A adds none)
        const char *stored, *named;
    } cases[] = {
        {"one list, moved up", 0, 2, "An:1|Bình:2|Mai:3|Cường:4", ""},
        {"both at the end", 3, 3, "An:1|Bình:2|Cường:3|Lan:4|Mai:5", "Mai"},
        {"the later one moved to the top", 3, 1, "Mai:1|Bình:2|An:3|Lan:4|Cường:5", "Cường"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::seeded(conn(), QStringLiteral("DELETE FROM QTHoctap"));
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Sinhvien"));
        student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
        student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2, 2);
        student(QStringLiteral("C23CNT01_003"), QStringLiteral("Lê"), QStringLiteral("Cường"), 3);
        auto a = open();
        auto b = open();
        const auto add = [this](frmDS &w, const QString &name, int to) {
            w.ThemHoso();
            const int r = w.Grid->Rows();
            set(w, r, "Holot", QStringLiteral("Vũ"));
            set(w, r, "Ten", name);
            w.Grid->SetCell(r, w.Grid->ColIndex(QStringLiteral("MaDT")), QStringLiteral("Kinh"), QStringLiteral("01"));
            w.Grid->setRow(r);
            while (w.Grid->Row() > to)
                w.cmdPrev_Click();
        };
        if (c.aAt > 0) {
            add(*a, QStringLiteral("Lan"), c.aAt);
            ASSERT_TRUE(a->Save());
        }
        add(*b, QStringLiteral("Mai"), c.bAt);
        boxes.texts.clear();
        ASSERT_TRUE(b->Save());
        QStringList places;
        conn().forEach(QStringLiteral("SELECT Ten, TT FROM Sinhvien ORDER BY TT, Ten"), {}, [&places](const QSqlQuery &q) {
            places << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        });
        EXPECT_EQ(places.join(QLatin1Char('|')), QString::fromUtf8(c.stored));
        if (*c.named) {
            ASSERT_EQ(boxes.texts.size(), 1);
            EXPECT_TRUE(boxes.texts.first().startsWith(QStringLiteral("Đã lưu, nhưng ")) && boxes.texts.first().contains(QString::fromUtf8(c.named)))
                << boxes.texts.first().toStdString();
        } else {
            EXPECT_EQ(boxes.texts, QStringList{});
        }
    }
}

TEST_P(StudentList, OrderSaveAndWholeListDelete)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2);
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_002")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Trần Cha")}});
    auto w = open();
    w->Grid->setRow(1);
    w->cmdNext_Click();
    EXPECT_EQ(w->Grid->Row(), 2);
    EXPECT_EQ(w->Grid->CellText(1, 1), QStringLiteral("1"));
    EXPECT_EQ(cell(*w, 1, "Ten"), QStringLiteral("Bình"));
    // A row never stored stops the order save.
    w->ThemHoso();
    set(*w, 3, "Holot", QStringLiteral("Vũ"));
    set(*w, 3, "Ten", QStringLiteral("Lan"));
    w->cmdSaveSX_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Vũ Lan")));
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Sinhvien WHERE MaSV = 'C23CNT01_002'")), 2);
    set(*w, 3, "Ten", QString());
    w->cmdSaveSX_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Sinhvien WHERE MaSV = 'C23CNT01_002'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Lưu thứ tự danh sách' AND Ghichu = 'CNTT 2023 A'")), 1);

    boxes.answer = false;
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    boxes.answer = true;
    w->cmdDel_Click();
    EXPECT_EQ(w->Grid->Rows(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 0);
    // One entry per stored student; the row never saved logs nothing.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Xoá sinh viên'")), 2);
    EXPECT_TRUE(w->lstMaSV().isEmpty());
}

TEST_P(StudentList, RightsGuardTheButtonsAndClassActions)
{
    revoke(QStringLiteral("QL_HS_SV_ADD"));
    revoke(QStringLiteral("QL_HS_SV_DEL"));
    auto w = open();
    EXPECT_FALSE(w->cmdThem->isEnabled());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    EXPECT_TRUE(w->cmdEdit->isEnabled());
    EXPECT_TRUE(w->cmdSave->isEnabled());
    // Going busy and idle again keeps what the rights say.
    {
        frmDS::Busy busy(w.get());
        EXPECT_FALSE(w->cmdEdit->isEnabled());
    }
    EXPECT_FALSE(w->cmdThem->isEnabled());
    EXPECT_TRUE(w->cmdEdit->isEnabled());

    gKeyLSH = QStringLiteral("C23CNT");
    w->cmdEdit_Click();
    w->ThemHoso();
    EXPECT_EQ(boxes.texts, QStringList({QStringLiteral("Phải chọn lớp."), QStringLiteral("Phải chọn lớp.")}));
    EXPECT_FALSE(w->Grid->Editable());
    EXPECT_EQ(w->Grid->Rows(), 0);
}

TEST_P(StudentList, DeleteTakesOnlyTheShownRowsAsLoaded)
{
    for (int i = 1; i <= 4; ++i)
        student(QStringLiteral("C23CNT01_00%1").arg(i), QStringLiteral("Lê"), QStringLiteral("Sv%1").arg(i), i);
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_003")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Lê Cha")}});
    auto w = open();
    ASSERT_EQ(w->Grid->Rows(), 4);
    // A filter shows rows 2 and 3 only.
    w->Grid->setRowSelected(1, false);
    w->Grid->setRowSelected(4, false);

    // Another workstation changes a shown student after the load: the whole Delete is refused, naming him.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Ten = 'Đổi' WHERE MaSV = 'C23CNT01_002'"));
    w->cmdDel_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Bạn muốn xóa 2 sinh viên")));
    EXPECT_TRUE(boxes.saw(QStringLiteral("Lê Sv2")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 4);
    EXPECT_EQ(w->Grid->Rows(), 4);

    // Reloaded and filtered again: only the shown rows go, with their own rows.
    w->LoadDanhsach();
    for (int r : {1, 4})
        w->Grid->setRowSelected(r, false);
    boxes.texts.clear();
    w->cmdDel_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Bạn muốn xóa 2 sinh viên")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV IN ('C23CNT01_001', 'C23CNT01_004')")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 0);
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_EQ(cell(*w, 1, "Ten"), QStringLiteral("Sv1"));
    EXPECT_EQ(cell(*w, 2, "Ten"), QStringLiteral("Sv4"));
}

TEST_P(StudentList, OneStudentsDeleteRefusesARecordChangedElsewhere)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Lê"), QStringLiteral("An"), 1);
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Lê"), QStringLiteral("Bình"), 2);
    auto w = open();
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Holot = 'Trần' WHERE MaSV = 'C23CNT01_001'"));
    EXPECT_FALSE(w->XoaSV(QStringLiteral("C23CNT01_001")));
    EXPECT_TRUE(boxes.saw(QStringLiteral("ở máy khác hoặc cửa sổ khác")));
    EXPECT_EQ(value(QStringLiteral("SELECT Holot FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("Trần"));
    // Deleted elsewhere meanwhile: refused too, never reported as done.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Sinhvien WHERE MaSV = 'C23CNT01_002'"));
    EXPECT_FALSE(w->XoaSV(QStringLiteral("C23CNT01_002")));
    // As loaded, it goes.
    w->LoadDanhsach();
    EXPECT_TRUE(w->XoaSV(QStringLiteral("C23CNT01_001")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 0);
}

// Two workstations: B moves a student A's list still shows, and another
// student into A's class, who takes the freed code. A's edit of the stale
// row is refused as changed elsewhere with the reload, not as a number
// another student holds (it is the moved student's own); No keeps the edit,
// Yes lists the class as it is, and a number typed that another student
// holds is still refused.
TEST_P(StudentList, AStaleEditOfAMovedStudentIsRefusedAsChangedElsewhere)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"));
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2, 0, QStringLiteral("CNT2302"));
    student(QStringLiteral("C23CNT02_001"), QStringLiteral("Lý"), QStringLiteral("Cường"), 1, 0, QStringLiteral("CNB2301"));
    auto a = open();
    moveNow(QStringLiteral("C23CNT01_001"), QStringLiteral("C23CNT02"));
    moveNow(QStringLiteral("C23CNT02_001"), kClass);
    ASSERT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("Cường"));

    a->cmdEdit_Click();
    set(*a, 1, "Ten", QStringLiteral("Ân"));
    boxes.answer = false;
    boxes.texts.clear();
    EXPECT_FALSE(a->Save());
    ASSERT_EQ(boxes.texts.size(), 1) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // Named as the list showed him, before the user's edit.
    EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("Nguyễn Văn An (CNT2301)"))) << boxes.texts.at(0).toStdString();
    EXPECT_TRUE(boxes.texts.at(0).contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << boxes.texts.at(0).toStdString();
    EXPECT_TRUE(boxes.texts.at(0).contains(listwin::ReloadNowQuestion())) << boxes.texts.at(0).toStdString();
    EXPECT_TRUE(a->DaSua()) << "No keeps the edit";
    // The menu's save of the one row is refused the same way.
    boxes.texts.clear();
    EXPECT_TRUE(a->KiemtraHoso(1, 1));
    a->LuuHoso(1);
    EXPECT_TRUE(boxes.saw(QStringLiteral("ở máy khác hoặc cửa sổ khác")));
    EXPECT_FALSE(boxes.saw(QStringLiteral("Mã SV đã tồn tại.")));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE Maso = 'CNT2301'")).toString(), QStringLiteral("An"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("Cường"));

    // Yes: the list is loaded again and shows who holds the code now.
    boxes.answer = true;
    EXPECT_FALSE(a->Save());
    EXPECT_FALSE(a->DaSua());
    ASSERT_EQ(a->Grid->Rows(), 2);
    EXPECT_EQ(cell(*a, a->rowOf(QStringLiteral("C23CNT01_001")), "Ten"), QStringLiteral("Cường"));
    // A number typed that another student holds is the user's: refused as such.
    set(*a, a->rowOf(QStringLiteral("C23CNT01_002")), "Maso", QStringLiteral("CNT2301"));
    boxes.texts.clear();
    EXPECT_FALSE(a->Save());
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Mã SV đã tồn tại."));
}

TEST_P(StudentList, RightsAreCheckedWhereSaveAndDeleteWrite)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Lê"), QStringLiteral("An"), 1);
    auto w = open();
    ASSERT_TRUE(w->cmdDel->isEnabled());
    ASSERT_TRUE(w->cmdSave->isEnabled());
    // Taken away while the window is open: its buttons still press.
    for (const char *right : {"QL_HS_SV_ADD", "QL_HS_SV_EDT", "QL_HS_SV_DEL"})
        revoke(QLatin1String(right));
    w->cmdDel_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Bạn không có quyền xóa hồ sơ sinh viên")));
    w->cmdEdit_Click();
    set(*w, 1, "Ten", QStringLiteral("Anh"));
    EXPECT_FALSE(w->Save());
    EXPECT_TRUE(boxes.saw(QStringLiteral("Bạn không có quyền lưu hồ sơ sinh viên")));
    EXPECT_FALSE(w->XoaSV(QStringLiteral("C23CNT01_001")));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("An"));
}

CAD_DB_TEST(StudentList);


// Two workstations: A's class list shows a student S whatever columns the
// user left ticked; B moves S away and T, of the same given name, into A's
// class, where T takes S's code. A's move of its row is refused, naming S
// as A's list loaded him, and T stays: the row carries S's identity whether
// or not it shows it. A list loaded afterwards moves T; a student whose
// names the list itself changed and saved moves too.
TEST_P(StudentList, AMoveActsOnTheStudentTheListShowedWhateverItsColumns)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"));
    student(QStringLiteral("C23CNT02_001"), QStringLiteral("Lý"), QStringLiteral("An"), 1, 0, QStringLiteral("CNB2301"));
    const modMain::ShownNode target{QStringLiteral("C23CNT02"), QStringLiteral("CNTT 2023 B"), std::nullopt, std::nullopt};
    const char *const hidden[] = {"", "Maso,Holot", "Maso,Holot,Ten,Ngaysinh"};
    for (const char *columns : hidden) {
        SCOPED_TRACE(columns);
        conn().begin();
        for (const QString &c : QString::fromLatin1(columns).split(QLatin1Char(','), Qt::SkipEmptyParts))
            testkit::seeded(conn(), QStringLiteral("UPDATE TabCfg SET Show = 0 WHERE FldName = ?"), {c});
        auto a = open();
        ASSERT_EQ(a->Grid->Rows(), 1);
        const modMain::Shown shown = modMain::Shown::fromMap(a->ShownRow(1));
        moveNow(QStringLiteral("C23CNT01_001"), QStringLiteral("C23CNT02"));
        moveNow(QStringLiteral("C23CNT02_001"), kClass);
        ASSERT_EQ(value(QStringLiteral("SELECT Holot FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("Lý"));
        try {
            modMain::ChuyenLop({shown}, target);
            ADD_FAILURE() << "moved the student who took the code";
        } catch (const modMain::Moved &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("Nguyễn Văn An (CNT2301)"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << e.text().toStdString();
        }
        EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Maso = 'CNB2301'")).toString(), kClass);
        // Loaded again, the list shows T under the code, and moves him.
        a->LoadDanhsach();
        modMain::ChuyenLop({modMain::Shown::fromMap(a->ShownRow(1))}, target);
        EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Maso = 'CNB2301'")).toString(), QStringLiteral("C23CNT02"));
        conn().rollback();
    }
    // The list's own saved change of the names is what it shows.
    auto a = open();
    a->cmdEdit_Click();
    set(*a, 1, "Holot", QStringLiteral("Nguyễn Thị"));
    ASSERT_TRUE(a->Save());
    modMain::ChuyenLop({modMain::Shown::fromMap(a->ShownRow(1))}, target);
    EXPECT_EQ(value(QStringLiteral("SELECT MaL FROM Sinhvien WHERE Maso = 'CNT2301'")).toString(), QStringLiteral("C23CNT02"));
}

} // namespace student_list_test
