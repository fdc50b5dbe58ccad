// The master's record form: loading a student with the six history grids and
// the photo, the save round trip with its checks and without duplicate rows,
// the delete, and what counts as a change of the record.
#include "postgraduate/frmHosoThS.h"
#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "testkit/Guard.h"
#include "testkit/ServicesDb.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <memory>

namespace masters_record_test {

// Must be eight characters long: student() cuts the class from the first eight characters of the
// student code.
const QString kClass = QStringLiteral("T23QTK01");

// The form takes its class and student from globals, so the fixture sets these, seeds the look-up
// tables and puts its own message handler in place of the dialogs. A test steers Yes/No questions
// with answer and reads the messages in texts, in the order they came.
class MastersRecord : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        // Saved before the base SetUp, because TearDown runs even when SetUp stops early and reads
        // all three entries with at().
        m_saved = {gKeyLSH, gMaSVChon, gTinhtrangHienthi};
        ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // Records each message and replies at once, so that no dialog waits for a user. The mask 7
        // cuts the flags down to the kind of buttons: Yes/No and Reload/Cancel follow the answer
        // field, and the rest get OK.
        m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            texts << r.text;
            if (((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel))
                return int(answer ? controls::AnsYes : controls::AnsNo);
            return int(controls::AnsOK);
        });
        row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
        // The three rights are separate rows so that a test can withdraw one of them; the delete
        // test sets QL_HS_SV_DEL to 0 and back.
        for (const char *right : {"QL_HS_SV_ADD", "QL_HS_SV_EDT", "QL_HS_SV_DEL"})
            row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
        row("Khoahoc", {{"MaKH", QStringLiteral("T23")}, {"Khoahoc", QStringLiteral("Cao học 2023")}});
        row("Nganhhoc", {{"MaNG", QStringLiteral("TQTK")}, {"Tennganh", QStringLiteral("Quản trị kinh doanh")}, {"HeDT", QStringLiteral("T")}});
        // A class name with an apostrophe goes into the study history as it stands.
        row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("Cao học QTKD K'23")}, {"Ma_L", QStringLiteral("QTK23")},
                    {"MaNG", QStringLiteral("TQTK")}});
        // One entry is marked as default and the other is not. The load test stores 02 and the
        // save test expects NULL, so a default slipping in as 01 would be noticed in both.
        row("Dantoc", {{"MaDT", QStringLiteral("01")}, {"Dantoc", QStringLiteral("Kinh")}, {"TT", 1}, {"Macdinh", 1}});
        row("Dantoc", {{"MaDT", QStringLiteral("02")}, {"Dantoc", QStringLiteral("Tày")}, {"TT", 2}, {"Macdinh", 0}});
        row("Quoctich", {{"MaQT", QStringLiteral("VN")}, {"Quoctich", QStringLiteral("Việt Nam")}, {"TT", 1}});
        row("Quanhe", {{"MaQH", QStringLiteral("BO")}, {"Quanhe", QStringLiteral("Bố")}, {"TT", 1}});
        row("Quanhe", {{"MaQH", QStringLiteral("ME")}, {"Quanhe", QStringLiteral("Mẹ")}, {"TT", 2}});
        row("HinhthucTT", {{"MaHTTT", QStringLiteral("NT")}, {"HinhthucTT", QStringLiteral("Nhà trọ")}});
        row("HinhthucKT", {{"MaHTKT", QStringLiteral("GK")}, {"HinhthucKT", QStringLiteral("Giấy khen")}, {"TT", 1}});
        row("HinhthucKL", {{"MaHTKL", QStringLiteral("KT")}, {"HinhthucKL", QStringLiteral("Khiển trách")}, {"TT", 1}});
        gKeyLSH = kClass;
        gMaSVChon.clear();
        gTinhtrangHienthi = QStringLiteral("0");
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000"));
        testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("0"));
    }
    void TearDown() override
    {
        // The installed handler captures this fixture, so it must be replaced before the object is
        // gone.
        controls::setMessageHandler(m_previous);
        gKeyLSH = m_saved.at(0);
        gMaSVChon = m_saved.at(1);
        gTinhtrangHienthi = m_saved.at(2);
        ServicesDb::TearDown();
    }
    void student(const QString &maSV, const QString &holot, const QString &ten, int tt, const QString &maso = QString())
    {
        // The class follows from the code: T23QTK01_002 goes into T23QTK01. Without a maso the
        // column is NULL and not an empty text.
        row("Sinhvien", {{"MaSV", maSV}, {"MaL", maSV.left(8)}, {"Holot", holot}, {"Ten", ten}, {"TT", tt}, {"Tinhtrang", 0},
                         {"Maso", maso.isEmpty() ? QVariant() : QVariant(maso)}, {"MaHKdau", QStringLiteral("231")}});
    }
    std::unique_ptr<frmHosoThS> open(const QString &maSV)
    {
        // Must be set before the window is constructed, as the constructor has no argument for the
        // student. An empty code opens the window on a new record, with bThem set.
        gMaSVChon = maSV;
        return std::make_unique<frmHosoThS>();
    }
    QString photoFile()
    {
        // A small picture is enough here. The format is named in the save call, and the file lies
        // in the fixture's temporary folder, which is removed with it.
        QImage img(16, 20, QImage::Format_RGB32);
        img.fill(Qt::darkGreen);
        const QString path = m_dir.filePath(QStringLiteral("anh.JPG"));
        img.save(path, "JPG");
        return path;
    }
    QStringList texts;
    bool answer = true;

private:
    QStringList m_saved;
    controls::MessageHandler m_previous;
    QTemporaryDir m_dir;
};

TEST_P(MastersRecord, LoadsTheStudentWithAllSixHistoryTablesAndThePhoto)
{
    const QString code = kClass + QStringLiteral("_001");
    student(code, QStringLiteral("Trần Thị"), QStringLiteral("Mai"), 1, QStringLiteral("QTK2301"));
    // The second student makes the position read "1/2" and gives the step at the end of the test
    // somewhere to go. It has no photo and no history on purpose.
    student(kClass + QStringLiteral("_002"), QStringLiteral("Lê"), QStringLiteral("Nam"), 2);
    QFile f(photoFile());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    // Adds the columns that student() leaves out. The values are bound in the order birth date,
    // photo, code. MaQT is not set, which is why the combo for it is expected at -1, with nothing
    // selected.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Gioitinh = 1, Ngaysinh = ?, MaDT = '02', TrinhdoNN = 'B2', "
                                           "Coquancongtac = 'Sở Tài chính', TruongdaotaoDH = 'Đại học Kinh tế', NamtotnghiepDH = '2015', "
                                           "Hinh_anh = ? WHERE MaSV = ?"),
                            {QDateTime(QDate(1990, 4, 2), QTime(0, 0)), f.readAll(), code});
    const auto date = [](int y, int m, int d) { return QDateTime(QDate(y, m, d), QTime(0, 0)); };
    // The mother is inserted first but has TT 2, so finding the father in row 1 shows that the
    // grid is sorted by TT and not by the order of insertion.
    row("QuanheGD", {{"MaSV", code}, {"MaQH", QStringLiteral("ME")}, {"Hoten", QStringLiteral("Lê Thị Hoa")}, {"TT", 2}});
    row("QuanheGD", {{"MaSV", code}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Trần Văn Hải")}, {"TT", 1}});
    row("QTCongtac", {{"MaSV", code}, {"Tunam", 2015}, {"Dennam", 2023}, {"Lamgi", QStringLiteral("Chuyên viên")}, {"TT", 1}});
    row("QTTamtru", {{"MaSV", code}, {"Ngay", date(2023, 9, 3)}, {"MaHTTT", QStringLiteral("NT")}, {"Diachi", QStringLiteral("12 Kim Mã")}});
    row("QTKhenthuong", {{"MaSV", code}, {"MaHK", QStringLiteral("231")}, {"MaHTKT", QStringLiteral("GK")}, {"Ngay", date(2024, 1, 20)}});
    row("QTKyluat", {{"MaSV", code}, {"MaHK", QStringLiteral("231")}, {"MaHTKL", QStringLiteral("KT")},
                     {"Tungay", date(2023, 10, 1)}, {"Denngay", date(2023, 11, 1)}});
    row("QTHoctap", {{"MaSV", code}, {"Thoigian", QDateTime(QDate(2023, 8, 20), QTime(8, 30, 0))},
                     {"Noidung", QStringLiteral("Nhập mới")}, {"Ghichu", QStringLiteral("Cao học QTKD K'23")}});

    auto w = open(code);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Trần Thị Mai"));
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/2"));
    EXPECT_EQ(w->txtMaso->text(), QStringLiteral("QTK2301"));
    EXPECT_EQ(w->field(QStringLiteral("Ngaysinh"))->text(), QStringLiteral("02/04/1990"));
    EXPECT_EQ(w->field(QStringLiteral("TrinhdoNN"))->text(), QStringLiteral("B2"));
    EXPECT_EQ(w->field(QStringLiteral("Coquancongtac"))->text(), QStringLiteral("Sở Tài chính"));
    EXPECT_EQ(w->field(QStringLiteral("NamtotnghiepDH"))->text(), QStringLiteral("2015"));
    EXPECT_TRUE(w->optGT[1]->isChecked());
    EXPECT_EQ(w->cboDT->SelItemText(), QStringLiteral("02"));
    EXPECT_EQ(w->cboQT->ListIndex(), -1);
    EXPECT_EQ(w->strAnhHs, QStringLiteral("HavePicture"));
    EXPECT_FALSE(w->picAnhHsIn->pixmap().isNull());
    // The undergraduate fields are not there.
    for (const char *column : {"SBDThiDH", "Mon1", "Sotaikhoan"})
        EXPECT_EQ(w->field(QLatin1String(column)), nullptr) << column;
    ASSERT_EQ(w->bmTab->count(), 6);
    ASSERT_EQ(w->GridQHGD->Rows(), 2);
    EXPECT_EQ(w->GridQHGD->CellText(1, 2), QStringLiteral("Bố"));
    // A look-up cell has two parts: the text is the name shown to the user, the data is the code
    // behind it.
    EXPECT_EQ(w->GridQHGD->CellData(1, 2), QStringLiteral("BO"));
    EXPECT_EQ(w->GridQTHT->CellText(1, 4), QStringLiteral("Chuyên viên"));
    EXPECT_EQ(w->GridTT->CellText(1, 2), QStringLiteral("03/09/2023"));
    EXPECT_EQ(w->GridTT->CellText(1, 3), QStringLiteral("Nhà trọ"));
    // The stored term 231 is spelled out: 23 becomes 2023-2024 and the final 1 becomes Hk1.
    EXPECT_EQ(w->GridKT->CellText(1, 2), QStringLiteral("Hk1 2023-2024"));
    EXPECT_EQ(w->GridKL->CellText(1, 7), QStringLiteral("01/11/2023"));
    EXPECT_EQ(w->GridHTT->CellText(1, 2), QStringLiteral("20/08/2023 - 08:30:00"));
    for (bmSheet *g : {w->GridQHGD, w->GridQTHT, w->GridTT, w->GridKT, w->GridKL})
        EXPECT_FALSE(g->CellText(1, g->Cols()).isEmpty()) << "each row keeps its key";
    // Filling the fields and grids must not count as an edit, or each step to another student
    // would begin with a question about changes.
    EXPECT_FALSE(w->DaSua);

    // Stepping reaches the next student and stays on the last one.
    w->cmdNext_Click();
    EXPECT_EQ(w->MaSV, kClass + QStringLiteral("_002"));
    // Rows and photo of the first student must be gone when the next one has none of its own.
    EXPECT_EQ(w->GridQHGD->Rows(), 0);
    EXPECT_EQ(w->strAnhHs, QString());
    w->cmdNext_Click();
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("2/2"));
}

TEST_P(MastersRecord, ASaveStoresEveryFieldAndRowOnceAndReadsBackTheSame)
{
    // The path is a new record with every kind of input, a first save checked in the tables, a
    // second save of the same window, and a second window that reads the record back. Most typed
    // texts hold an apostrophe, which would break a statement put together from plain text.
    auto w = open(QString());
    ASSERT_TRUE(w->bThem);
    EXPECT_EQ(w->MaSV, kClass + QStringLiteral("_001"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Không tên"));
    // The last word becomes Ten and what stands before it Holot, both without outer blanks. The
    // window title keeps the three inner blanks, while the name read back later has one, because
    // it is joined again from the two columns.
    w->txtHoten->setText(QStringLiteral("Đỗ O'Neil   Lan "));
    // Every text box holds an apostrophe; the birth date stays empty (Null).
    QHash<QString, QString> typed;
    // The text is built from the column name, so each column gets a different value and two
    // swapped columns would be found. The key and the date columns are skipped; a date needs text
    // that can be read as a date.
    for (const QString &column : frmHosoThS::Fields().columns) {
        if (column == QLatin1String("MaSV") || column.startsWith(QLatin1String("Ngay")))
            continue;
        typed.insert(column, column + QStringLiteral(" l'an"));
        w->field(column)->setText(typed.value(column));
    }
    // Day first, with single digits: this is 5 June 2012, and the reopened form shows it as
    // 05/06/2012.
    w->field(QStringLiteral("NgaycapCMND"))->setText(QStringLiteral("5/6/2012"));
    w->cboQT->setListIndex(0);
    w->optGT[1]->setChecked(true);
    // The tab is shown first because the add button works on the current tab. The new row is the
    // last one, so the cells are set in row Rows(). A cell is a column with its text and, for
    // look-ups, its code. Tab 4, the study history, is left out because it takes no rows by hand.
    const auto add = [&](int tab, std::initializer_list<std::pair<int, std::pair<QString, QString>>> cells) {
        w->showTab(tab);
        w->cmdThem_Click();
        bmSheet *g = w->gridOfTab(tab);
        for (const auto &[col, cell] : cells)
            g->SetCell(g->Rows(), col, cell.first, cell.second);
    };
    add(1, {{2, {QStringLiteral("Bố"), QStringLiteral("BO")}}, {3, {QStringLiteral("Đỗ D'Văn"), {}}}, {7, {QStringLiteral("l'ghi"), {}}}});
    add(2, {{2, {QStringLiteral("2010"), {}}}, {3, {QStringLiteral("2020"), {}}}, {4, {QStringLiteral("Kế toán l'a"), {}}}});
    add(3, {{2, {QStringLiteral("01/09/2023"), {}}}, {3, {QStringLiteral("Nhà trọ"), QStringLiteral("NT")}},
            {4, {QStringLiteral("Ngõ 5 l'b"), {}}}});
    add(5, {{2, {QStringLiteral("Hk1 2023-2024"), QStringLiteral("231")}}, {3, {QStringLiteral("Giấy khen"), QStringLiteral("GK")}},
            {4, {QStringLiteral("Học l'tốt"), {}}}, {6, {QStringLiteral("20/01/2024"), {}}}});
    // Both dates of the penalty are the same day. This is the limit that still passes; only a
    // start after the end is refused.
    add(6, {{2, {QStringLiteral("Hk1 2023-2024"), QStringLiteral("231")}}, {3, {QStringLiteral("Khiển trách"), QStringLiteral("KT")}},
            {4, {QStringLiteral("Muộn l'c"), {}}}, {6, {QStringLiteral("01/10/2023"), {}}}, {7, {QStringLiteral("01/10/2023"), {}}}});
    ASSERT_TRUE(w->ChonAnh(photoFile()));

    ASSERT_TRUE(w->cmdSave_Click()) << texts.join(QLatin1Char('|')).toStdString();
    const QString code = kClass + QStringLiteral("_001");
    EXPECT_FALSE(w->bThem);
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/1"));
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Đỗ O'Neil   Lan"));
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = ?"), {code});
    ASSERT_FALSE(rs.isEmpty());
    EXPECT_EQ(rs[QStringLiteral("Holot")].toString(), QStringLiteral("Đỗ O'Neil"));
    EXPECT_EQ(rs[QStringLiteral("Ten")].toString(), QStringLiteral("Lan"));
    EXPECT_EQ(rs[QStringLiteral("Gioitinh")].toInt(), 1);
    EXPECT_EQ(rs[QStringLiteral("TT")].toInt(), 0);
    EXPECT_EQ(rs[QStringLiteral("MaHKdau")].toString(), QStringLiteral("231"));
    // An empty date box has to be stored as NULL, since any real date here would be shown as a
    // birth date later.
    EXPECT_TRUE(rs[QStringLiteral("Ngaysinh")].isNull());
    EXPECT_EQ(rs[QStringLiteral("NgaycapCMND")].toDate(), QDate(2012, 6, 5));
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        EXPECT_EQ(rs[it.key()].toString(), it.value()) << it.key().toStdString();
    EXPECT_EQ(rs[QStringLiteral("MaQT")].toString(), QStringLiteral("VN"));
    EXPECT_TRUE(rs[QStringLiteral("MaDT")].isNull()) << "a window opened without a student picks no look-up";
    // The father's grid row is also copied to the student's own row, in HotenBo and GhichuBo. With
    // no row for the mother, HotenMe stays NULL. The lodging is copied as its name, not as the
    // code NT.
    EXPECT_EQ(rs[QStringLiteral("HotenBo")].toString(), QStringLiteral("Đỗ D'Văn"));
    EXPECT_EQ(rs[QStringLiteral("GhichuBo")].toString(), QStringLiteral("l'ghi"));
    EXPECT_TRUE(rs[QStringLiteral("HotenMe")].isNull());
    EXPECT_EQ(rs[QStringLiteral("Hinhthuctamtru")].toString(), QStringLiteral("Nhà trọ"));
    EXPECT_FALSE(rs[QStringLiteral("Hinh_anh")].isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM QTHoctap WHERE MaSV = ? AND Noidung = 'Nhập mới'"), {code}).toString(),
              QStringLiteral("Cao học QTKD K'23"));
    // The master's record has no window name in the log.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Thêm hồ sơ' AND COALESCE(Cuaso, '') = ''")), 1);
    // No test step added this row: the save of a new record writes the entry with the class name
    // itself and shows it in the grid.
    EXPECT_EQ(w->GridHTT->Rows(), 1);
    // The tables behind the five grids filled above. QTHoctap is counted on its own, as its row
    // comes from the form.
    const char *tables[] = {"QuanheGD", "QTCongtac", "QTTamtru", "QTKhenthuong", "QTKyluat"};
    for (const char *t : tables)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ?").arg(QLatin1String(t)), {code}), 1) << t;

    // A second save updates the same rows.
    w->GridQTHT->SetCell(1, 5, QStringLiteral("Công ty l'X"));
    // After the first save the window must know the record and its rows as stored. If it did not,
    // this save would insert them again and the counts below would be 2.
    ASSERT_TRUE(w->cmdSave_Click());
    for (const char *t : tables)
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ?").arg(QLatin1String(t)), {code}), 1) << t;
    EXPECT_EQ(value(QStringLiteral("SELECT Odau FROM QTCongtac WHERE MaSV = ?"), {code}).toString(), QStringLiteral("Công ty l'X"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTHoctap")), 1);
    // The second save is logged as a change, so the log tells adding and editing apart.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Sửa hồ sơ'")), 1);

    // Read back in a new window: what was typed is shown again.
    auto again = open(code);
    EXPECT_EQ(again->txtHoten->text(), QStringLiteral("Đỗ O'Neil Lan"));
    for (auto it = typed.cbegin(); it != typed.cend(); ++it)
        EXPECT_EQ(again->field(it.key())->text(), it.value()) << it.key().toStdString();
    EXPECT_EQ(again->field(QStringLiteral("Ngaysinh"))->text(), QString());
    EXPECT_EQ(again->field(QStringLiteral("NgaycapCMND"))->text(), QStringLiteral("05/06/2012"));
    EXPECT_EQ(again->GridQHGD->CellText(1, 3), QStringLiteral("Đỗ D'Văn"));
    EXPECT_EQ(again->strAnhHs, QStringLiteral("HavePicture"));
}

TEST_P(MastersRecord, ARefusedSaveSaysWhyAndWritesNothing)
{
    student(kClass + QStringLiteral("_001"), QStringLiteral("Ngô"), QStringLiteral("Hà"), 1, QStringLiteral("QTK2301"));
    // Each case is a name, an edit that spoils the record, the message expected first, and the
    // number of the tab, counted from 1, that must be in front after the refusal.
    struct Case {
        const char *name;
        std::function<void(frmHosoThS &)> edit;
        QString message;
        int tab;
    };
    // In turn: a single word gives no Holot; a number already stored is recognised despite the
    // blanks around it; 30 February is no date; and a penalty starts on 2 October but ends on 1
    // October.
    const Case cases[] = {
        {"Lan", [](frmHosoThS &) {}, QStringLiteral("Họ tên rỗng hoặc không đầy đủ phần họ lót và tên."), 1},
        {"Vũ Lan", [](frmHosoThS &w) { w.txtMaso->setText(QStringLiteral(" QTK2301 ")); }, QStringLiteral("Mã HV này đã tồn tại."), 1},
        {"Vũ Lan", [](frmHosoThS &w) { w.field(QStringLiteral("NgayDangCS"))->setText(QStringLiteral("30/02/2020")); },
         QStringLiteral("Ngày tháng không hợp lệ."), 1},
        {"Vũ Lan",
         [](frmHosoThS &w) {
             w.showTab(6);
             w.cmdThem_Click();
             w.GridKL->SetCell(1, 2, QStringLiteral("Hk1 2023-2024"), QStringLiteral("231"));
             w.GridKL->SetCell(1, 3, QStringLiteral("Khiển trách"), QStringLiteral("KT"));
             w.GridKL->SetCell(1, 4, QStringLiteral("Muộn"));
             w.GridKL->SetCell(1, 6, QStringLiteral("02/10/2023"));
             w.GridKL->SetCell(1, 7, QStringLiteral("01/10/2023"));
             // Goes back to the first tab, so that ending on tab 6 can only be the work of the
             // refused save.
             w.showTab(1);
         },
         QStringLiteral("Từ ngày > đến ngày."), 6},
    };
    // A new window for each case keeps the edits of one from reaching the next.
    for (const Case &k : cases) {
        auto w = open(QString());
        w->txtHoten->setText(QString::fromUtf8(k.name));
        k.edit(*w);
        // Set by hand because setText() does not emit textEdited, the signal of a user's typing.
        // The check below then shows that a refused save leaves the record marked as changed and
        // new.
        w->DaSua = true;
        // Emptied right before the save, so the first text is what the save itself says. value(0)
        // gives an empty text if nothing was said, and the comparison fails instead of the access.
        texts.clear();
        EXPECT_FALSE(w->cmdSave_Click()) << k.message.toStdString();
        EXPECT_EQ(texts.value(0), k.message);
        EXPECT_EQ(w->bmTab->currentIndex() + 1, k.tab) << k.message.toStdString();
        EXPECT_TRUE(w->DaSua && w->bThem);
        // The one row is the student stored at the start of the test.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 1);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    }
    // A number with a quote is bound like any other text.
    auto w = open(QString());
    w->txtHoten->setText(QStringLiteral("Vũ Lan"));
    w->txtMaso->setText(QStringLiteral("QTK' OR '1'='1"));
    ASSERT_TRUE(w->cmdSave_Click()) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Maso FROM Sinhvien WHERE MaSV = ?"), {w->MaSV}).toString(), QStringLiteral("QTK' OR '1'='1"));
}

// Goes through the ways a delete can stop, which are the answer No, a missing right and a record
// not yet stored, and only then lets one pass. The counts after each stage show that the earlier
// tries left both students in place.
TEST_P(MastersRecord, DeleteAsksAndTakesTheStudentWithEverythingThatNamesIt)
{
    const QString first = kClass + QStringLiteral("_001"), second = kClass + QStringLiteral("_002");
    student(first, QStringLiteral("Trần"), QStringLiteral("Mai"), 1);
    student(second, QStringLiteral("Lê"), QStringLiteral("Nam"), 2);
    row("QuanheGD", {{"MaSV", second}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Lê Hải")}});
    row("Hocphan", {{"MaHP", QStringLiteral("0101")}, {"Hocphan", QStringLiteral("Quản trị học")}});
    row("Ketqua", {{"MaSV", second}, {"MaHP", QStringLiteral("0101")}, {"DHP", 8.5}});
    auto w = open(second);

    // No to the question, and no right: nothing goes.
    answer = false;
    w->cmdDel_Click();
    EXPECT_EQ(texts.value(0), QStringLiteral("Bạn muốn xóa hồ sơ học viên hiện tại không?"));
    answer = true;
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaND = 'QL_HS_SV_DEL'"));
    // The answer is Yes again, so it is the withdrawn right alone that has to stop this delete.
    // The count below covers this try and the one before.
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 1 WHERE MaND = 'QL_HS_SV_DEL'"));
    // A new record never stored is refused: nothing goes, the new record stays.
    w->cmdNew_Click();
    // Codes 001 and 002 are taken, so the new record gets 003. It exists only in the window until
    // it is saved.
    EXPECT_EQ(w->MaSV, kClass + QStringLiteral("_003"));
    texts.clear();
    w->cmdDel_Click();
    // The refusal is the first text, so it comes without the usual question before it, even though
    // the answer would be Yes.
    EXPECT_EQ(texts.value(0), QStringLiteral("Hồ sơ mới chưa được lưu nên không có gì để xóa."));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), 2);
    EXPECT_EQ(w->MaSV, kClass + QStringLiteral("_003"));
    EXPECT_TRUE(w->bThem);
    w->cmdNext_Click();
    // Stepping off the unsaved record leads to the last stored student. The test stops if it does
    // not, since the delete below works on whatever record is shown.
    ASSERT_EQ(w->MaSV, second);

    // Yes: the student, its history and its results go in one piece; the one before it is shown.
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = ?"), {second}), 0);
    // Counted without a student code: the deleted student owned the only row in this table and in
    // Ketqua, so both must be empty.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGD")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Xoá sinh viên' AND COALESCE(Cuaso, '') = ''")), 1);
    // The deleted record was the last in the list, so the window falls back to the one before it,
    // and the position is counted anew as 1/1.
    EXPECT_EQ(w->MaSV, first);
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/1"));
    EXPECT_FALSE(w->bThem);
}

TEST_P(MastersRecord, OnlyTheTrackedEditsAskBeforeTheRecordIsLeft)
{
    student(kClass + QStringLiteral("_001"), QStringLiteral("Trần"), QStringLiteral("Mai"), 1);
    student(kClass + QStringLiteral("_002"), QStringLiteral("Lê"), QStringLiteral("Nam"), 2);
    auto w = open(kClass + QStringLiteral("_001"));
    // An edit to carry out on the open form and whether it must set DaSua. The edits share one
    // window and run in the order of the table.
    struct Edit {
        const char *what;
        std::function<void()> run;
        bool changes;
    };
    // The first four edits change the form without marking it; the last four mark it. The order
    // matters: "grid cell" writes to row 1 of GridQTHT, which exists because "row added" created
    // it on tab 2. Text edits are made by emitting textEdited, as setting the text from code would
    // not send it.
    const Edit edits[] = {
        {"e-mail", [&] { emit w->field(QStringLiteral("Email"))->textEdited(QStringLiteral("a@b")); }, false},
        {"language level", [&] { emit w->field(QStringLiteral("TrinhdoNN"))->textEdited(QStringLiteral("C1")); }, false},
        {"photo removed", [&] { w->cmdXoaanhHS_Click(); }, false},
        {"row added", [&] { w->showTab(2); w->cmdThem_Click(); }, false},
        {"workplace", [&] { emit w->field(QStringLiteral("Coquancongtac"))->textEdited(QStringLiteral("X")); }, true},
        {"first degree", [&] { emit w->field(QStringLiteral("HedaotaoDH"))->textEdited(QStringLiteral("X")); }, true},
        {"sex", [&] { w->optGT[1]->click(); }, true},
        {"grid cell", [&] { w->GridQTHT->SetCell(1, 4, QStringLiteral("X")); emit w->GridQTHT->CellChanged(1, 4); }, true},
    };
    for (const Edit &e : edits) {
        // Cleared before each edit, so a mark left by the previous one cannot pass for the effect
        // of this one.
        w->DaSua = false;
        e.run();
        EXPECT_EQ(w->DaSua, e.changes) << e.what;
    }
    // No rows are added to the study history.
    w->showTab(4);
    // The add button has to do nothing on this tab, as the entries of the study history are
    // written by the save.
    w->cmdThem_Click();
    EXPECT_EQ(w->GridHTT->Rows(), 0);
}

CAD_DB_TEST(MastersRecord);

} // namespace masters_record_test
