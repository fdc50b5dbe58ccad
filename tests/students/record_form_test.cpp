// The student record form: loading a record with its photo and history
// grids, the checks, the one-transaction save with the copies kept in the
// student row, navigation with the unsaved-changes question, delete, the
// history grid editing and the student list rows it keeps up to date.
#include "StudentsDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/db/WriteGuard.h"
#include "testkit/Guard.h"
#include "shared/modHoso.h"
#include "students/StudentRecord.h"
#include "students/frmDS.h"
#include "students/frmHoso.h"
#include "testkit/Captions.h"
#include "testkit/Refusal.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <functional>
#include <memory>

namespace record_form_test {

using studentstest::StudentsDb;

// Fixture for the form tests: the database helpers and the recorded message boxes come from
// StudentsDb, the lookup rows and the ways to open and fill a form are added here. GoogleTest
// builds a new fixture object for each test, so m_dir is not shared between them.
class RecordForm : public StudentsDb {
protected:
    // The base set-up can fail or skip the test, and a return from it does not end this function.
    // Without the check the lookup rows would be inserted with no usable database behind them.
    void SetUp() override
    {
        StudentsDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Quanhe", {{"MaQH", QStringLiteral("BO")}, {"Quanhe", QStringLiteral("Bố")}, {"TT", 1}});
        row("Quanhe", {{"MaQH", QStringLiteral("ME")}, {"Quanhe", QStringLiteral("Mẹ")}, {"TT", 2}});
        row("HinhthucTT", {{"MaHTTT", QStringLiteral("KTX")}, {"HinhthucTT", QStringLiteral("Ký túc xá")}});
        row("HinhthucTT", {{"MaHTTT", QStringLiteral("NT")}, {"HinhthucTT", QStringLiteral("Nhà trọ")}});
        row("HinhthucKL", {{"MaHTKL", QStringLiteral("CC")}, {"HinhthucKL", QStringLiteral("Cảnh cáo")}, {"TT", 1}});
        row("HinhthucKT", {{"MaHTKT", QStringLiteral("GK")}, {"HinhthucKT", QStringLiteral("Giấy khen")}, {"TT", 1}});
    }
    // The form is told which student to show through the global gMaSVChon, so it has to be set
    // before the constructor runs. An empty code opens the form on a new record with bThem set.
    std::unique_ptr<frmHoso> open(const QString &maSV)
    {
        gMaSVChon = maSV;
        return std::make_unique<frmHoso>();
    }
    // A lookup cell carries two values: the text shown and, as its data, the code behind it, such
    // as BO for the father. Plain cells leave the data empty.
    static void setCell(bmSheet *g, int row, int col, const QString &text, const QString &data = QString())
    {
        g->SetCell(row, col, text, data);
    }
    // A new record with a name and a family row, ready to save.
    static void fillNew(frmHoso &w, const QString &name)
    {
        w.cmdNew_Click();
        w.txtHoten->setText(name);
        // cmdThem_Click adds its row to the grid of the tab in front, so the family tab has to be
        // shown first. The new row is row 1 because the grid of a new record starts empty.
        w.showTab(1);
        w.cmdThem_Click();
        // In the family grid column 2 holds the relation, column 3 the name and column 5 the job.
        // The relation's code decides whether a save copies the row to the father's or the
        // mother's columns of the student row.
        setCell(w.GridQHGD, 1, 2, QStringLiteral("Bố"), QStringLiteral("BO"));
        setCell(w.GridQHGD, 1, 3, QStringLiteral("Nguyễn Cha"));
        setCell(w.GridQHGD, 1, 5, QStringLiteral("Nông dân"));
    }
    // Writes a small picture into the test's own directory and returns its path. The gif gets an
    // upper-case extension, so a form that picks it must accept the extension whatever its case.
    QString photoFile(const char *format)
    {
        if (QLatin1String(format) == QLatin1String("gif")) {
            // Qt reads GIF but does not write it: a 1 x 1 picture.
            static const unsigned char gif[] = {0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00,
                                                0x00, 0x00, 0x00, 0xff, 0xff, 0xff, 0x21, 0xf9, 0x04, 0x01, 0x00, 0x00, 0x00,
                                                0x00, 0x2c, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02,
                                                0x44, 0x01, 0x00, 0x3b};
            const QString path = m_dir.filePath(QStringLiteral("a.GIF"));
            QFile f(path);
            f.open(QIODevice::WriteOnly);
            // The file closes when f goes out of scope at the return, so the bytes are on disk by
            // the time the caller uses the path.
            f.write(reinterpret_cast<const char *>(gif), sizeof gif);
            return path;
        }
        QImage img(16, 20, QImage::Format_RGB32);
        img.fill(Qt::blue);
        const QString path = m_dir.filePath(QStringLiteral("a.%1").arg(QLatin1String(format)));
        img.save(path, format);
        return path;
    }
    // Deleted with its contents when the fixture object is destroyed, so the pictures need no
    // cleaning up in the tests.
    QTemporaryDir m_dir;
};

TEST_P(RecordForm, LoadsTheRecordWithPhotoLookupsAndHistoryRows)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, 0, QStringLiteral("CNT2301"),
            QStringLiteral("02"));
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2);
    QFile f(photoFile("jpg"));
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString kLongAddress = QStringLiteral("Số 12 ngõ 34 đường Trần Duy Hưng, phường Trung Hòa, quận Cầu Giấy, Hà Nội");
    // Gioitinh counts from 1 and the radio buttons from 0, so the stored 2 must check optGT[1].
    // The photo is bound as the raw bytes of the file.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Gioitinh = 2, Ngaysinh = ?, Mon1 = 7.5, Hinh_anh = ?, Diachi = ? WHERE MaSV = ?"),
                {QDateTime(QDate(2005, 3, 9), QTime(0, 0)), f.readAll(), kLongAddress, QStringLiteral("C23CNT01_001")});
    // The mother is stored before the father, yet the father is expected in row 1. The grid
    // therefore cannot simply keep the order of insertion.
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("ME")}, {"Hoten", QStringLiteral("Lê Mẹ")}});
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Nguyễn Cha")}});
    // A relation the lookup does not have is not shown.
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("XX")}, {"Hoten", QStringLiteral("Ai đó")}});
    row("QTKyluat", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaHK", QStringLiteral("231")}, {"MaHTKL", QStringLiteral("CC")},
                     {"Lydo", QStringLiteral("Vắng")}, {"Tungay", QDateTime(QDate(2023, 10, 1), QTime(0, 0))},
                     {"Denngay", QDateTime(QDate(2023, 12, 1), QTime(0, 0))}});
    row("QTHoctap", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"Thoigian", QDateTime(QDate(2023, 9, 5), QTime(14, 5, 9))},
                     {"Noidung", QStringLiteral("Nhập mới")}, {"Ghichu", QStringLiteral("CNTT 2023 A")}});

    // Opened on the second student so that the first is loaded through the navigation and not by
    // the constructor: the counter goes from 2/2 to 1/2.
    auto w = open(QStringLiteral("C23CNT01_002"));
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("2/2"));
    w->cmdPrev_Click();
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_001"));
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/2"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Nguyễn Văn An"));
    EXPECT_EQ(w->txtHoten->text(), QStringLiteral("Nguyễn Văn An"));
    EXPECT_EQ(w->field(QStringLiteral("Ngaysinh"))->text(), QStringLiteral("09/03/2005"));
    EXPECT_EQ(w->field(QStringLiteral("Mon1"))->text(), QStringLiteral("7.5"));
    // A value longer than its box shows its start.
    EXPECT_EQ(w->field(QStringLiteral("Diachi"))->text(), kLongAddress);
    // QLineEdit leaves the cursor at the end after setText, which would scroll a long address to
    // its tail. The form has to move the cursor back to 0, while the box still holds the whole
    // text.
    EXPECT_EQ(w->field(QStringLiteral("Diachi"))->cursorPosition(), 0);
    EXPECT_TRUE(w->optGT[1]->isChecked());
    EXPECT_EQ(w->cboDT->SelItemText(), QStringLiteral("02"));
    EXPECT_EQ(w->cboKV->ListIndex(), -1);
    // The photo came from the student row and not from a chosen file, so strAnhHs holds this fixed
    // text.
    EXPECT_EQ(w->strAnhHs, QStringLiteral("HavePicture"));
    EXPECT_FALSE(w->picAnhHsIn->pixmap().isNull());
    // Three family rows are stored but two are shown, because XX has no match among the relations.
    ASSERT_EQ(w->GridQHGD->Rows(), 2);
    EXPECT_EQ(w->GridQHGD->CellText(1, 2), QStringLiteral("Bố"));
    EXPECT_EQ(w->GridQHGD->CellData(1, 2), QStringLiteral("BO"));
    EXPECT_EQ(w->GridQHGD->CellText(2, 3), QStringLiteral("Lê Mẹ"));
    // Column 8 carries the identity of the stored row. It is filled for rows read from the
    // database and stays empty for rows not saved yet, and a save needs it to tell an update from
    // an insert.
    EXPECT_FALSE(w->GridQHGD->CellText(1, 8).isEmpty());
    EXPECT_EQ(w->GridKL->CellText(1, 2), QStringLiteral("Hk1 2023-2024"));
    EXPECT_EQ(w->GridKL->CellText(1, 6), QStringLiteral("01/10/2023"));
    EXPECT_EQ(w->GridHTT->CellText(1, 2), QStringLiteral("05/09/2023 - 14:05:09"));
    // Filling the boxes and grids during a load must not count as an edit, or each step through
    // the records would raise the unsaved-changes question.
    EXPECT_FALSE(w->DaSua);
    // Previous on the first entry stays there.
    w->cmdPrev_Click();
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_001"));
}

TEST_P(RecordForm, ANewRecordIsSavedWholeAndAgainWithoutDuplicates)
{
    auto w = open(QString());
    EXPECT_TRUE(w->bThem);
    // The code for a new record is the class code and a three-digit running number. The class has
    // no students yet, so the number is 001.
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_001"));
    fillNew(*w, QStringLiteral("  Hoàng  Minh   Đức "));
    w->field(QStringLiteral("Ngaysinh"))->setText(QStringLiteral("5/3/2005"));
    w->field(QStringLiteral("Mon1"))->setText(QStringLiteral("6"));
    // Points follow the codes of the region and category the user picks.
    w->cboKV->setListIndex(0);
    w->cboDTCS->setListIndex(0);
    // The test raises the Click signal itself, as a user's pick would. One signal is enough to
    // work out the points from both lists, since the region was already selected.
    emit w->cboDTCS->Click();
    EXPECT_EQ(w->txtDiemUt->text(), QStringLiteral("1.5"));
    // No total while a subject is missing.
    EXPECT_EQ(w->txtTong->text(), QString());
    w->field(QStringLiteral("Mon2"))->setText(QStringLiteral("0"));
    w->field(QStringLiteral("Mon3"))->setText(QStringLiteral("0"));
    // setText does not emit textEdited, so the test emits it to make the form add up: 6 + 0 + 0
    // for the subjects and 1.5 points give 7.5. A typed 0 counts as a mark, an empty box does not.
    emit w->field(QStringLiteral("Mon3"))->textEdited(QStringLiteral("0"));
    EXPECT_EQ(w->txtTong->text(), QStringLiteral("7.5"));
    w->showTab(3);
    // Two residence rows. The second is both the last row and the later by date, and its values
    // are the ones expected as the copy in the student row.
    w->cmdThem_Click();
    w->cmdThem_Click();
    setCell(w->GridTT, 1, 2, QStringLiteral("01/09/2023"));
    setCell(w->GridTT, 1, 3, QStringLiteral("Ký túc xá"), QStringLiteral("KTX"));
    setCell(w->GridTT, 1, 4, QStringLiteral("Phòng 101"));
    setCell(w->GridTT, 2, 2, QStringLiteral("01/02/2024"));
    setCell(w->GridTT, 2, 3, QStringLiteral("Nhà trọ"), QStringLiteral("NT"));
    setCell(w->GridTT, 2, 4, QStringLiteral("12 Lê Lợi"));
    ASSERT_TRUE(w->ChonAnh(photoFile("gif")));
    EXPECT_FALSE(w->ChonAnh(m_dir.filePath(QStringLiteral("photo.PNG"))));

    // An ASSERT, because the reads below make no sense without a saved record. On failure the
    // texts of the boxes shown are printed, which usually name the check that refused.
    ASSERT_TRUE(w->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(w->bThem);
    EXPECT_EQ(w->navigation(), QStringList{QStringLiteral("C23CNT01_001")});
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/1"));
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = 'C23CNT01_001'"));
    ASSERT_FALSE(rs.isEmpty());
    // The name is trimmed and split at its last gap: the last word goes to Ten, the rest to Holot.
    // Blanks inside Holot stay as typed, here two in a row.
    EXPECT_EQ(rs[QStringLiteral("Holot")].toString(), QStringLiteral("Hoàng  Minh"));
    EXPECT_EQ(rs[QStringLiteral("Ten")].toString(), QStringLiteral("Đức"));
    EXPECT_EQ(rs[QStringLiteral("TT")].toInt(), 0);
    EXPECT_EQ(rs[QStringLiteral("MaHKdau")].toString(), QStringLiteral("231"));
    // Dates are read day first: 5/3/2005 is 5 March, not 3 May.
    EXPECT_EQ(rs[QStringLiteral("Ngaysinh")].toDate(), QDate(2005, 3, 5));
    EXPECT_FLOAT_EQ(rs[QStringLiteral("DiemUT")].toFloat(), 1.5f);
    EXPECT_FLOAT_EQ(rs[QStringLiteral("Tong")].toFloat(), 7.5f);
    EXPECT_EQ(rs[QStringLiteral("MaKV")].toString(), QStringLiteral("KV1"));
    EXPECT_EQ(rs[QStringLiteral("MaDT")].toString(), QStringLiteral("01")); // the default ethnic group
    EXPECT_EQ(rs[QStringLiteral("HotenBo")].toString(), QStringLiteral("Nguyễn Cha"));
    EXPECT_EQ(rs[QStringLiteral("NghenghiepBo")].toString(), QStringLiteral("Nông dân"));
    // No mother was entered, so her copy has to be Null and not an empty string.
    EXPECT_TRUE(rs[QStringLiteral("HotenMe")].isNull());
    EXPECT_EQ(rs[QStringLiteral("Hinhthuctamtru")].toString(), QStringLiteral("Nhà trọ"));
    EXPECT_EQ(rs[QStringLiteral("Diachitamtru")].toString(), QStringLiteral("12 Lê Lợi"));
    EXPECT_EQ(rs[QStringLiteral("Ngaytamtru")].toDate(), QDate(2024, 2, 1));
    EXPECT_FALSE(rs[QStringLiteral("Hinh_anh")].isNull());
    // The first save of a new record also adds a row to the study history and one to the log. The
    // form shows the history row at once, without being opened again.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap WHERE Noidung = 'Nhập mới'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = 'Hồ sơ chi tiết' AND Congviec = 'Thêm hồ sơ'")), 1);
    EXPECT_EQ(w->GridHTT->Rows(), 1);
    // The save wrote the new row's identity back into the grid. It is kept here to show that the
    // next save updates this same row: the count stays 2 and the identity does not change.
    const QString idRow = w->GridTT->CellText(2, 8);
    EXPECT_FALSE(idRow.isEmpty());

    // The second save updates the rows it inserted; the photo stays.
    setCell(w->GridTT, 2, 4, QStringLiteral("14 Lê Lợi"));
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTTamtru")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 1);
    EXPECT_EQ(w->GridTT->CellText(2, 8), idRow);
    EXPECT_EQ(value(QStringLiteral("SELECT Diachitamtru FROM Sinhvien")).toString(), QStringLiteral("14 Lê Lợi"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Sửa hồ sơ'")), 1);
    EXPECT_FALSE(value(QStringLiteral("SELECT Hinh_anh FROM Sinhvien")).isNull());

    // Deleting the residence rows and the photo clears the copies and the picture.
    w->showTab(3);
    // The rows below move up after each delete, so deleting row 1 twice empties the grid. The
    // table is already empty before the next save, which shows that cmdXoa_Click deletes stored
    // rows at once.
    for (int i = 0; i < 2; ++i) {
        w->GridTT->setRow(1);
        w->cmdXoa_Click();
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTTamtru")), 0);
    w->cmdXoaanhHS_Click();
    // The student row is looked at after this save, which has to turn the residence copies and the
    // photo back to Null now that nothing is left to copy.
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_TRUE(value(QStringLiteral("SELECT Ngaytamtru FROM Sinhvien")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT Hinhthuctamtru FROM Sinhvien")).isNull());
    EXPECT_TRUE(value(QStringLiteral("SELECT Hinh_anh FROM Sinhvien")).isNull());
}

TEST_P(RecordForm, ChecksStopTheSaveBeforeAnythingIsWritten)
{
    // This student holds the number CNT2301 in another class. It is also the one row the table
    // must still have after each refused save.
    student(QStringLiteral("C23CNT02_001"), QStringLiteral("Ngô"), QStringLiteral("Hà"), 1, 0, QStringLiteral("CNT2301"));
    // One refused save: the name typed, a further edit, the message expected and the tab, counted
    // from 1, that must be in front afterwards.
    struct Case {
        QString name;
        std::function<void(frmHoso &)> edit;
        QString message;
        int tab;
    };
    // One mistake in each case: a name of a single word, a day that does not exist, a taken number
    // hidden behind blanks, a family name made of blanks, and a period from 2 October back to 1
    // October.
    const Case cases[] = {
        {QStringLiteral("Đức"), [](frmHoso &) {}, QStringLiteral("Họ tên rỗng hoặc không đầy đủ phần họ lót và tên."), 1},
        {QStringLiteral("Vũ Lan"), [](frmHoso &w) { w.field(QStringLiteral("NgaycapCMND"))->setText(QStringLiteral("31/02/2020")); },
         QStringLiteral("Ngày tháng không hợp lệ."), 1},
        {QStringLiteral("Vũ Lan"), [](frmHoso &w) { w.txtMaso->setText(QStringLiteral(" CNT2301 ")); },
         QStringLiteral("Mã SV này đã tồn tại."), 1},
        {QStringLiteral("Vũ Lan"), [](frmHoso &w) { w.GridQHGD->SetCell(1, 3, QStringLiteral("  ")); },
         QStringLiteral("Phải nhập quan hệ, họ tên."), 1},
        {QStringLiteral("Vũ Lan"),
         [](frmHoso &w) {
             w.showTab(6);
             w.cmdThem_Click();
             w.GridKL->SetCell(1, 2, QStringLiteral("Hk1 2023-2024"), QStringLiteral("231"));
             w.GridKL->SetCell(1, 3, QStringLiteral("Cảnh cáo"), QStringLiteral("CC"));
             w.GridKL->SetCell(1, 4, QStringLiteral("Vắng"));
             w.GridKL->SetCell(1, 6, QStringLiteral("02/10/2023"));
             w.GridKL->SetCell(1, 7, QStringLiteral("01/10/2023"));
             // Goes back to the first tab, so the check itself has to bring tab 6 to the front for
             // the case to pass.
             w.showTab(1);
         },
         QStringLiteral("Từ ngày > đến ngày."), 6},
    };
    for (const Case &k : cases) {
        auto w = open(QString());
        fillNew(*w, k.name);
        k.edit(*w);
        // Set by hand, so that finding it still set afterwards shows that a refused save leaves
        // the edits marked as unsaved.
        w->DaSua = true;
        boxes.texts.clear();
        EXPECT_FALSE(w->cmdSave_Click()) << k.message.toStdString();
        EXPECT_EQ(boxes.texts.value(0), k.message);
        // currentIndex counts from 0 while the cases and showTab count tabs from 1.
        EXPECT_EQ(w->bmTab->currentIndex() + 1, k.tab) << k.message.toStdString();
        EXPECT_TRUE(w->DaSua);
        EXPECT_TRUE(w->bThem);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    }
    // Equal dates pass; with numbers made automatically a taken number is replaced.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("1"));
    auto w = open(QString());
    fillNew(*w, QStringLiteral("Vũ Lan"));
    EXPECT_FALSE(w->txtMaso->isEnabled());
    // CNT2301 belongs to a student of another class, so the next number is CNT2302. Numbers run
    // across classes, while the code made for the same student starts again at 001 within its own
    // class.
    EXPECT_EQ(w->txtMaso->text(), QStringLiteral("CNT2302"));
    // setText works on a disabled box, so this puts the form in the state where its number was
    // taken after it was proposed. The save must replace it and store CNT2302.
    w->txtMaso->setText(QStringLiteral("CNT2301"));
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(value(QStringLiteral("SELECT Maso FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("CNT2302"));
}

TEST_P(RecordForm, ANumberThatCannotBeMadeIsSaidOnEveryPathAndNothingIsSaved)
{
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("1"));
    // One digit for the running number leaves 1 to 9. The loop uses up CNT231 to CNT238, so CNT239
    // is the one number left.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("1"));
    for (int i = 1; i <= 8; ++i)
        student(QStringLiteral("C23CNT01_%1").arg(i, 3, 10, QLatin1Char('0')), QStringLiteral("Nguyễn"), QStringLiteral("An"), i, 0,
                QStringLiteral("CNT23%1").arg(i));
    const QString exhausted = modHoso::MsgSTTQuaDai();

    // The last free number is taken by another workstation before the save.
    auto w = open(QString());
    fillNew(*w, QStringLiteral("Vũ Lan"));
    EXPECT_EQ(w->txtMaso->text(), QStringLiteral("CNT239"));
    student(QStringLiteral("C23CNT01_009"), QStringLiteral("Trần"), QStringLiteral("Bình"), 9, 0, QStringLiteral("CNT239"));
    boxes.texts.clear();
    // After 9 the next number would be 10, which does not fit in one digit. The save must stop
    // with exactly one message and not store a longer or an empty number.
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(boxes.texts, QStringList{exhausted});
    // Eight students from the loop and the one that took the last number; the refused record is
    // not among them.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 9);

    // None left: opening a new record, the add button and the save all say so.
    boxes.texts.clear();
    w = open(QString());
    EXPECT_EQ(w->txtMaso->text(), QString());
    EXPECT_EQ(boxes.texts, QStringList{exhausted});
    boxes.texts.clear();
    // fillNew presses the add button, which gives the first message, and the save below gives the
    // second. Comparing the whole list also catches a message said twice.
    fillNew(*w, QStringLiteral("Vũ Lan"));
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_EQ(boxes.texts, (QStringList{exhausted, exhausted}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 9);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Maso IS NULL OR Maso = ''")), 0);
}

TEST_P(RecordForm, AFailedSaveWritesNothingAndKeepsTheEdits)
{
    auto w = open(QString());
    fillNew(*w, QStringLiteral("Vũ Lan"));
    // The chosen picture is gone before the save.
    const QString path = photoFile("jpg");
    // The file still exists here, so the choice is accepted. It is removed afterwards so that the
    // failure comes during the save and not from one of the checks before it.
    ASSERT_TRUE(w->ChonAnh(path));
    QFile::remove(path);
    w->DaSua = true;
    EXPECT_FALSE(w->cmdSave_Click());
    EXPECT_TRUE(boxes.texts.value(0).startsWith(QStringLiteral("Lỗi xảy ra: ")));
    // The student, the family row and the log entry stand or fall together, so all three tables
    // must be empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    // An identity left in the grid by the failed save would make the next one update a row that
    // does not exist, so the cell has to stay empty.
    EXPECT_TRUE(w->GridQHGD->CellText(1, 8).isEmpty());
    EXPECT_TRUE(w->bThem && w->DaSua);
    // The save button works again after the error, so the user can put the cause right and retry.
    EXPECT_TRUE(w->cmdSave->isEnabled());
    // Leaving asks; the refused save keeps the record shown and its edits.
    boxes.texts.clear();
    // The question is answered with Yes, which tries the save again. The picture is still missing,
    // so it fails once more and the move is called off.
    w->cmdNext_Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Bạn muốn lưu hồ sơ hiện tại hay không?"));
    EXPECT_EQ(w->txtHoten->text(), QStringLiteral("Vũ Lan"));
    EXPECT_TRUE(w->DaSua);
    // No leaves the edits behind.
    boxes.answer = false;
    w->cmdNext_Click();
    // No student is stored, so there is no next record to show and the form ends up empty and
    // unchanged.
    EXPECT_FALSE(w->DaSua);
    EXPECT_EQ(w->txtHoten->text(), QString());
}

TEST_P(RecordForm, DeleteRightAfterNewDeletesNothingStored)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2);
    auto w = open(QStringLiteral("C23CNT01_001"));
    w->cmdNew_Click();
    // The new record takes the number after the two stored ones. Until it is saved it is not part
    // of the navigation list, which therefore keeps its size of 2 below.
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_003"));
    // A new record is refused: nothing to delete, the record stays shown.
    w->cmdDel_Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Hồ sơ mới chưa được lưu nên không có gì để xóa."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    EXPECT_EQ(w->navigation().size(), 2);
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_003"));
    EXPECT_TRUE(w->bThem);
    w->cmdPrev_Click();
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_001"));
    EXPECT_EQ(w->txtHoten->text(), QStringLiteral("Nguyễn Văn An"));
    // Deleting the last entry shows the new last one; the list window loses the row.
    frmDS list;
    list.SetupGrid();
    list.LoadDanhsach();
    // Moves to the second and last student. Once that one is deleted the position would point past
    // the end, so the form has to fall back to the entry that is now last, 1/1.
    w->cmdNext_Click();
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 1);
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_001"));
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/1"));
    EXPECT_EQ(list.Grid->Rows(), 1);
    // A save refreshes the list window's row.
    w->txtHoten->setText(QStringLiteral("Nguyễn Văn Anh"));
    ASSERT_TRUE(w->cmdSave_Click());
    // The list row is refreshed from the saved name: its last word lands in the column ttTen
    // points to.
    EXPECT_EQ(list.Grid->CellText(1, list.ttTen), QStringLiteral("Anh"));
    w->cmdDel_Click();
    // With the last student gone there is no position and no counter. The form turns to a new
    // record, and its code starts again at 001.
    EXPECT_EQ(w->position(), -1);
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_001"));
    EXPECT_EQ(w->lblThutu->text(), QString());
    EXPECT_TRUE(w->bThem);
}

TEST_P(RecordForm, PickListsCheckTheTermBeforeWriting)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    auto w = open(QStringLiteral("C23CNT01_001"));
    w->showTab(6);
    w->cmdThem_Click();
    // The pick lists write into the row of the current cell, so the test has to place the cell
    // before each pick. Column 3 is the kind of discipline, column 2 the term.
    w->GridKL->setCurrentCell(1, 3);
    // A discipline kind before any term: refused.
    w->cboHinhthucKL->setListIndex(0);
    emit w->cboHinhthucKL->Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Cần phải chọn học kỳ."));
    EXPECT_EQ(w->GridKL->CellData(1, 3), QString());
    // A school year is no term.
    w->GridKL->setCurrentCell(1, 2);
    // FindItem looks the entry up by its code and not by the text shown. Code 23 is the school
    // year heading, 232 the second term of that year.
    w->cboHockyKL->setListIndex(w->cboHockyKL->FindItem(QStringLiteral("23"), bmTxCombo::bmSItemText));
    emit w->cboHockyKL->Click();
    // The boxes are not cleared in between, so this second refusal stands at index 1.
    EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Cần phải chọn học kỳ."));
    EXPECT_EQ(w->cboHockyKL->ListIndex(), -1);
    w->cboHockyKL->setListIndex(w->cboHockyKL->FindItem(QStringLiteral("232"), bmTxCombo::bmSItemText));
    emit w->cboHockyKL->Click();
    EXPECT_EQ(w->GridKL->CellText(1, 2), QStringLiteral("Hk2 2023-2024"));
    // The cell shows the written-out term and keeps the code 232 as its data; the earlier refused
    // picks left no code behind.
    EXPECT_EQ(w->GridKL->CellData(1, 2), QStringLiteral("232"));
    EXPECT_TRUE(w->DaSua);
    // The term lists reach the year after the running school year.
    const int next = QDate::currentDate().year() + (QDate::currentDate().month() >= 8 ? 1 : 0);
    EXPECT_GE(w->cboHockyKT->FindItem(QStringLiteral("%1").arg(next % 100, 2, 10, QLatin1Char('0')), bmTxCombo::bmSItemText), 0);
    // A residence date is written in one form once edited.
    w->GridTT->SetCell(1, 2, QString());
    w->showTab(3);
    w->cmdThem_Click();
    w->GridTT->SetCell(1, 2, QStringLiteral("5/3/2010"));
    // The form tidies the date when the grid reports an edit, so the test sends that signal itself
    // after filling the cell.
    emit w->GridTT->CellEdited(1, 2);
    EXPECT_EQ(w->GridTT->CellText(1, 2), QStringLiteral("05/03/2010"));
    // Rows cannot be added to the study history.
    w->showTab(4);
    w->cmdThem_Click();
    // The add button does nothing on this tab; the form's own first save of a record writes such a
    // row.
    EXPECT_EQ(w->GridHTT->Rows(), 0);
}

TEST_P(RecordForm, WithoutTheRightToSaveYesToTheQuestionGoesOnAndSaysSo)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    student(QStringLiteral("C23CNT01_002"), QStringLiteral("Trần"), QStringLiteral("Bình"), 2);
    // Both rights go before the form opens: with neither of them the record can be looked at but
    // not saved.
    revoke(QStringLiteral("QL_HS_SV_ADD"));
    revoke(QStringLiteral("QL_HS_SV_EDT"));
    auto w = open(QStringLiteral("C23CNT01_001"));
    w->txtHoten->setText(QStringLiteral("Nguyễn Văn Anh"));
    w->DaSua = true;
    boxes.texts.clear();
    w->cmdNext_Click();
    // A user who may not save would be stuck on the record if a refused save stopped the move. So
    // the form says that the right is missing, drops the edit and goes on, and the stored name
    // stays as it was.
    EXPECT_EQ(w->MaSV, QStringLiteral("C23CNT01_002"));
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Bạn muốn lưu hồ sơ hiện tại hay không?"));
    EXPECT_TRUE(boxes.saw(QStringLiteral("không có quyền"))) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Sinhvien WHERE MaSV = 'C23CNT01_001'")).toString(), QStringLiteral("An"));
    // Closing goes on the same way.
    w->txtHoten->setText(QStringLiteral("Trần Bình Minh"));
    w->DaSua = true;
    // close() returns true when the window accepted the close event, so the missing right must not
    // hold the window open either.
    EXPECT_TRUE(w->close());
}

TEST_P(RecordForm, AFamilyRowDeletedAtOnceChecksTheRightAndTakesItsCopyAlong)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Nguyễn Cha")}});
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("ME")}, {"Hoten", QStringLiteral("Lê Mẹ")}});
    // Puts the copies in step with the two family rows, so that what changes in them below comes
    // from the deletes.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET HotenBo = 'Nguyễn Cha', HotenMe = 'Lê Mẹ'"));
    auto w = open(QStringLiteral("C23CNT01_001"));
    w->showTab(1);
    ASSERT_EQ(w->GridQHGD->Rows(), 2);
    // The rights are gone since the window opened: the button alone lets nothing through.
    revoke(QStringLiteral("QL_HS_SV_ADD"));
    revoke(QStringLiteral("QL_HS_SV_EDT"));
    w->GridQHGD->setRow(1);
    w->cmdXoa_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 2);
    EXPECT_EQ(w->GridQHGD->Rows(), 2);
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 1"));
    // The father's row goes, and with it his name in the student row.
    w->cmdXoa_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 1);
    EXPECT_TRUE(value(QStringLiteral("SELECT HotenBo FROM Sinhvien")).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT HotenMe FROM Sinhvien")).toString(), QStringLiteral("Lê Mẹ"));
    EXPECT_TRUE(w->DaSua);
    // The window's own delete is no change of the record for its next save.
    w->txtHoten->setText(QStringLiteral("Nguyễn Văn Anh"));
    EXPECT_TRUE(w->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    // Another workstation changed the mother's row since: her delete is refused, its change kept.
    testkit::seeded(conn(), QStringLiteral("UPDATE QuanheGD SET Hoten = 'Lê Thị Mẹ' WHERE MaQH = 'ME'"));
    boxes.texts.clear();
    // With the father's row gone the mother's has moved up to row 1.
    w->GridQHGD->setRow(1);
    w->cmdXoa_Click();
    EXPECT_EQ(value(QStringLiteral("SELECT Hoten FROM QuanheGD")).toString(), QStringLiteral("Lê Thị Mẹ"));
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.last(), QStringLiteral("Hồ sơ sinh viên"), QStringLiteral("Dữ liệu chưa được xóa.")));
}

TEST_P(RecordForm, CopiesInTheStudentRowKeepNullsAndANamelessRecordShowsItsBlank)
{
    student(QStringLiteral("C23CNT01_001"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    row("QuanheGD", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Nguyễn Cha")}});
    row("QTTamtru", {{"MaSV", QStringLiteral("C23CNT01_001")}, {"MaHTTT", QStringLiteral("KTX")}, {"Diachi", QStringLiteral("Phòng 101")},
                     {"Ngay", QDateTime(QDate(2023, 9, 1), QTime(0, 0))}});
    auto w = open(QStringLiteral("C23CNT01_001"));
    ASSERT_TRUE(w->cmdSave_Click());
    // Two reasons for a Null copy: there is no mother's row at all, and the father's and residence
    // rows leave the other fields unset. Neither may turn into an empty string when it passes
    // through the grid.
    for (const char *column : {"NghenghiepBo", "GhichuBo", "HotenMe", "Dienthoaitamtru", "Chunhatamtru", "Ghichutamtru"})
        EXPECT_TRUE(value(QStringLiteral("SELECT %1 FROM Sinhvien").arg(QLatin1String(column))).isNull()) << column;
    EXPECT_EQ(value(QStringLiteral("SELECT HotenBo FROM Sinhvien")).toString(), QStringLiteral("Nguyễn Cha"));

    // Neither family nor given name: the blank between them, as the name box shows it.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Holot = NULL, Ten = NULL"));
    w = open(QStringLiteral("C23CNT01_001"));
    // The title joins Holot, a blank and Ten. With both Null the blank alone remains, while a new
    // record gets a title of its own.
    EXPECT_EQ(w->windowTitle(), QStringLiteral(" "));
    w->cmdNew_Click();
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Không tên"));
}

// A save writes the history rows that differ from what the window loaded
// (cells or place), the copies in the student row that differ from what
// they come from, and nothing else; what it stored is what the next save
// compares with. Each step's writes to the record, one table per statement.
TEST_P(RecordForm, ASaveWritesOnlyTheRowsAndCopiesThatDiffer)
{
    const QString sv = QStringLiteral("C23CNT01_001");
    student(sv, QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1);
    // Each row is stored with a TT equal to its place in the grid. Without it the first save would
    // also write the rows for their place, and the expected tables would not hold.
    row("QuanheGD", {{"MaSV", sv}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Nguyễn Cha")}, {"TT", 1}});
    row("QuanheGD", {{"MaSV", sv}, {"MaQH", QStringLiteral("ME")}, {"Hoten", QStringLiteral("Lê Mẹ")}, {"TT", 2}});
    row("QTCongtac", {{"MaSV", sv}, {"Tunam", 2018}, {"Dennam", 2020}, {"Lamgi", QStringLiteral("Học")}, {"TT", 1}});
    row("QTTamtru", {{"MaSV", sv}, {"MaHTTT", QStringLiteral("KTX")}, {"Diachi", QStringLiteral("Phòng 101")},
                     {"Ngay", QDateTime(QDate(2023, 9, 1), QTime(0, 0))}, {"TT", 1}});
    // The father's copy was left behind by an older program. The student has no photo.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET HotenBo = 'Cũ', HotenMe = 'Lê Mẹ'"));
    auto w = open(sv);
    ASSERT_EQ(w->GridQHGD->Rows(), 2);
    QStringList written;
    const auto save = [&] {
        written.clear();
        // Every write told, and the kit's report of any outside the save kept.
        db::writeguard::enable(testkit::reportWrite, [&](const db::writeguard::Write &x) { written << x.table.toLower(); },
                               &testkit::Seeding::active);
        const bool ok = w->cmdSave_Click();
        // Puts the kit's usual guard back before the result is returned, so it is in force again
        // after a failed save too and the test's own later statements are not recorded in written.
        testkit::guardOn();
        return ok;
    };
    // The steps run on one open form and build on each other. Each lists the tables its save must
    // write, in order, compared with what the step before it stored and not with what was first
    // loaded.
    const struct {
        const char *what;
        std::function<void()> edit;
        QStringList tables;
    } steps[] = {
        {"the name", [&] { w->txtHoten->setText(QStringLiteral("Nguyễn Văn Anh")); }, {"sinhvien"}},
        {"the mother's job", [&] { setCell(w->GridQHGD, 2, 5, QStringLiteral("Giáo viên")); }, {"quanhegd", "sinhvien"}},
        {"nothing but the name again", [&] { w->txtHoten->setText(QStringLiteral("Nguyễn Văn An")); }, {"sinhvien"}},
        // Columns Null in the store and empty in the window are no change.
        {"nothing at all", [] {}, {}},
        {"the work rows' order", [&] {
             w->showTab(2);
             w->cmdThem_Click();
             setCell(w->GridQTHT, 2, 2, QStringLiteral("2016"));
             setCell(w->GridQTHT, 2, 3, QStringLiteral("2018"));
             setCell(w->GridQTHT, 2, 4, QStringLiteral("Làm"));
         }, {"qtcongtac"}},
    };
    for (const auto &step : steps) {
        SCOPED_TRACE(step.what);
        step.edit();
        // Marked as changed for each step, even the empty one, so that an empty list of writes
        // comes from comparing the values and not from an unset flag.
        w->DaSua = true;
        ASSERT_TRUE(save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        // The whole list is compared, so a second statement to the same table fails as well. In
        // the first step the new name, the father's stale copy and the residence copies must share
        // one write, and in the last the untouched first work row is not written again.
        EXPECT_EQ(written, step.tables);
    }
    // The copies follow their rows.
    EXPECT_EQ(value(QStringLiteral("SELECT HotenBo FROM Sinhvien")).toString(), QStringLiteral("Nguyễn Cha"));
    EXPECT_EQ(value(QStringLiteral("SELECT NghenghiepMe FROM Sinhvien")).toString(), QStringLiteral("Giáo viên"));
    // No step touched the residence. Its copy was missing when the form opened and was filled in
    // by a save all the same.
    EXPECT_EQ(value(QStringLiteral("SELECT Diachitamtru FROM Sinhvien")).toString(), QStringLiteral("Phòng 101"));
    // The added row covers earlier years than the first one, yet takes place 2: TT follows the
    // position in the grid and not the years.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtac WHERE Lamgi = 'Làm' AND TT = 2")), 1);
}

// The history grids' captions show whole at their default widths.
TEST_P(RecordForm, GridCaptionsShowWholeAtTheirWidths)
{
    auto w = open(QString());
    // cutCaptions lists the captions that do not fit their column, so an empty list for each of
    // the six tabs means that none is cut off.
    for (int tab = 1; tab <= 6; ++tab)
        EXPECT_EQ(testkit::cutCaptions(w->gridOfTab(tab)), QStringList()) << "tab " << tab;
}

// TEST_P alone runs nothing: the suite needs its parameters before its tests exist, so this line
// belongs with the RecordForm tests above.
CAD_DB_TEST(RecordForm);

} // namespace record_form_test
