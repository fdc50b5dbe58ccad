// Student positions on both engines: a class's positions of a term and a
// section's positions, loaded in one read, saved in one transaction with the
// log entry; term rows made only for a student given a position; the copy of
// the term before after the question about unsaved edits, through the save,
// clearing the position of a student who held none then and refusing one
// saved elsewhere since the load; no row under an
// empty term; the rights of staff and teacher accounts.
#include "ListsDb.h"
#include "testkit/Guard.h"
#include "../shared/MessageBoxes.h"

#include "lists/frmChucvu.h"
#include "reports/GridPrint.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QToolButton>
#include <memory>

namespace positions_test {

const QString kClass = QStringLiteral("C12ABC01");
const QString kSection = QStringLiteral("121KTO010101");

class Positions : public ListsDb {
protected:
    void SetUp() override
    {
        ListsDb::SetUp();
        if (HasFatalFailure())
            return;
        for (const auto &[ma, ten, tt] : {std::tuple{"LT", "Lớp trưởng", 1}, {"LP", "Lớp phó", 2}, {"BT", "Bí thư", 3}})
            row("ChucvuSV", {{"MaCVSV", ma}, {"ChucvuSV", QString::fromUtf8(ten)}, {"TT", tt}});
        // Term 3 of 2011-2012 is the term before term 1 of 2012-2013.
        row("TongketHK", {{"MaSV", "C12ABC01_001"}, {"MaHK", "113"}, {"MaCVSV", "LT"}});
        row("TongketHK", {{"MaSV", "C12ABC01_002"}, {"MaHK", "113"}, {"MaCVSV", "BT"}});
        row("TongketHK", {{"MaSV", "C12ABC01_003"}, {"MaHK", "121"}, {"MaCVSV", "LP"}});
        // A code the catalogue no longer has.
        row("TongketHK", {{"MaSV", "C12ABC01_004"}, {"MaHK", "121"}, {"MaCVSV", "XX"}});
        row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Toán"}});
        row("LopHP", {{"MaLHP", kSection}, {"Tenlop", "Toán 01"}, {"MaHK", "121"}, {"MaHP", "0101"}});
        const struct {
            const char *sv;
            int tt;
            const char *cv;
        } enrolled[] = {{"C12ABC02_001", 2, "LT"}, {"C12ABC01_005", 1, nullptr}, {"C13ABC01_001", 3, "XX"}};
        for (const auto &e : enrolled)
            row("SinhvienLopHP", {{"MaSV", e.sv}, {"MaLHP", kSection}, {"TT", e.tt}, {"MaCVSV", e.cv ? QVariant(QLatin1String(e.cv)) : QVariant()}});
        grant({QStringLiteral("QL_CV_LSH"), QStringLiteral("QL_CV_LHP")});
    }
    std::unique_ptr<frmChucvu> openClass(const QString &term)
    {
        positions::Place p;
        p.maL = kClass;
        auto w = std::make_unique<frmChucvu>(p);
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
        w->cboHocky_Click();
        return w;
    }
    std::unique_ptr<frmChucvu> openSection()
    {
        positions::Place p;
        p.maLHP = kSection;
        auto w = std::make_unique<frmChucvu>(p);
        w->LoadData();
        return w;
    }
    static QStringList shown(const frmChucvu &w)
    {
        QStringList out;
        for (int r = 1; r <= w.Grid->Rows(); ++r)
            out << w.Grid->CellText(r, frmChucvu::colMaSV) + QLatin1Char(' ') + w.Grid->CellText(r, frmChucvu::colChucvu) +
                       QLatin1Char('/') + w.Grid->CellData(r, frmChucvu::colChucvu);
        return out;
    }
    QStringList stored(const char *term)
    {
        return codes(QStringLiteral("SELECT MaSV || ':' || COALESCE(MaCVSV, '-') FROM TongketHK WHERE MaHK = ? ORDER BY MaSV"),
                     {QLatin1String(term)});
    }
};

TEST_P(Positions, AClassTermIsLoadedSavedAndLoggedInOneGo)
{
    auto w = openClass(QStringLiteral("121"));
    EXPECT_EQ(w->termCode(), QStringLiteral("121"));
    // Shown statuses only, in class order; a code the catalogue lacks shows no name.
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("C12ABC01_001 /"), QStringLiteral("C12ABC01_002 /"),
                                      QStringLiteral("C12ABC01_003 Lớp phó/LP"), QStringLiteral("C12ABC01_004 /XX")}));
    EXPECT_EQ(w->Grid->CellText(1, frmChucvu::colNgaysinh), QStringLiteral("05/03/1994"));
    EXPECT_FALSE(w->DaSua());
    w->Grid->SetCell(1, frmChucvu::colChucvu, QStringLiteral("Bí thư"), QStringLiteral("BT"));
    w->Grid->SetCell(3, frmChucvu::colChucvu, QString(), QString());
    EXPECT_TRUE(w->DaSua());
    ASSERT_TRUE(w->Save());
    // A term row is made only for the student given a position; an emptied
    // position is stored as Null; the rows not changed are not written.
    EXPECT_EQ(stored("121"), (QStringList{QStringLiteral("C12ABC01_001:BT"), QStringLiteral("C12ABC01_003:-"), QStringLiteral("C12ABC01_004:XX")}));
    EXPECT_EQ(codes(QStringLiteral("SELECT Cuaso || '|' || Congviec || '|' || Ghichu FROM Nhatky")),
              QStringList{QStringLiteral("Chức vụ lớp|Lưu chức vụ|Học kỳ 1 năm học 2012-2013 Kế toán 12/1")});
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Lưu xong")});
    EXPECT_FALSE(w->DaSua());
    // Saving again with nothing changed writes nothing; a change after the save is saved.
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 1);
    w->Grid->SetCell(1, frmChucvu::colChucvu, QStringLiteral("Lớp trưởng"), QStringLiteral("LT"));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(stored("121").first(), QStringLiteral("C12ABC01_001:LT"));
}

// The empty first line of the cell's list, chosen as the user chooses it,
// takes a position away, in a class's term and in a section alike.
TEST_P(Positions, TheEmptyFirstLineOfTheListClearsAPosition)
{
    const auto choose = [](frmChucvu &w, int row, int item) {
        bmSheet *g = w.Grid;
        const QModelIndex at = g->model()->index(row - 1, frmChucvu::colChucvu - 1);
        g->setCurrentIndex(at);
        static_cast<QAbstractItemView *>(g)->edit(at);
        auto *list = g->viewport()->findChild<bmTxCombo *>();
        ASSERT_TRUE(list) << "no list over the cell";
        list->setListIndex(item);
        emit list->Click();
    };
    auto w = openClass(QStringLiteral("121"));
    choose(*w, 3, 0);
    EXPECT_EQ(shown(*w).at(2), QStringLiteral("C12ABC01_003 /"));
    EXPECT_TRUE(w->DaSua());
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(stored("121"), (QStringList{QStringLiteral("C12ABC01_003:-"), QStringLiteral("C12ABC01_004:XX")}));

    auto s = openSection();
    int lt = 0;
    for (int r = 1; r <= s->Grid->Rows(); ++r)
        if (s->Grid->CellData(r, frmChucvu::colChucvu) == QStringLiteral("LT"))
            lt = r;
    ASSERT_GT(lt, 0);
    choose(*s, lt, 0);
    ASSERT_TRUE(s->Save());
    EXPECT_TRUE(value(QStringLiteral("SELECT MaCVSV FROM SinhvienLopHP WHERE MaSV = 'C12ABC02_001'")).isNull());
}

TEST_P(Positions, CopyingTheTermBeforeClearsThoseWhoHeldNone)
{
    auto w = openClass(QStringLiteral("121"));
    // An unsaved edit: the answer No drops it, and the copy goes on.
    w->Grid->SetCell(4, frmChucvu::colChucvu, QStringLiteral("Lớp trưởng"), QStringLiteral("LT"));
    answers = {false};
    w->cmdCopy_Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?")});
    // Students who held no position then lose the one they hold now (a code
    // the catalogue lacks too); a term row is made only for a position.
    EXPECT_EQ(stored("121"), (QStringList{QStringLiteral("C12ABC01_001:LT"), QStringLiteral("C12ABC01_002:BT"),
                                          QStringLiteral("C12ABC01_003:-"), QStringLiteral("C12ABC01_004:-")}));
    EXPECT_EQ(shown(*w).first(), QStringLiteral("C12ABC01_001 Lớp trưởng/LT"));
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Sao chép xong")});
    // The copy writes no log entry.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
}

TEST_P(Positions, CopyRefusesAPositionSavedElsewhereSinceTheLoad)
{
    // Another workstation saves positions after this window loaded: one for
    // a student the list does not show (the copy is not about him), and one
    // for a student shown, whom the copy would give his previous position or
    // clear: refused, naming him, and nothing of the copy written.
    row("TongketHK", {{"MaSV", "C12ABC01_005"}, {"MaHK", "121"}, {"MaCVSV", "BT"}});
    const QStringList before = stored("121");
    for (const char *elsewhere : {"C12ABC01_002", "C12ABC01_003"}) {
        SCOPED_TRACE(elsewhere);
        auto w = openClass(QStringLiteral("121"));
        const QString student = QString::fromLatin1(elsewhere);
        const QVariant was = value(QStringLiteral("SELECT MaCVSV FROM TongketHK WHERE MaHK = '121' AND MaSV = ?"), {student});
        testkit::seeded(conn(), QStringLiteral("DELETE FROM TongketHK WHERE MaHK = '121' AND MaSV = ?"), {student});
        row("TongketHK", {{"MaSV", student}, {"MaHK", "121"}, {"MaCVSV", "BT"}});
        messages.clear();
        w->cmdCopy_Click();
        ASSERT_EQ(messages.size(), 1);
        EXPECT_TRUE(messages.first().contains(QStringLiteral("máy khác"))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().contains(w->Grid->CellText(student == "C12ABC01_002" ? 2 : 3, frmChucvu::colTen)))
            << messages.first().toStdString();
        EXPECT_TRUE(notices().isEmpty());
        QStringList expected = before;
        expected.removeIf([&student](const QString &s) { return s.startsWith(student); });
        expected << student + QStringLiteral(":BT");
        expected.sort();
        EXPECT_EQ(stored("121"), expected);
        // As it was for the next case.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM TongketHK WHERE MaHK = '121' AND MaSV = ?"), {student});
        if (!was.isNull())
            row("TongketHK", {{"MaSV", student}, {"MaHK", "121"}, {"MaCVSV", was}});
    }
    // Loaded again, the copy goes through.
    auto w = openClass(QStringLiteral("121"));
    w->cmdCopy_Click();
    EXPECT_EQ(notices(), QStringList{QStringLiteral("Sao chép xong")});
    EXPECT_EQ(stored("121"), (QStringList{QStringLiteral("C12ABC01_001:LT"), QStringLiteral("C12ABC01_002:BT"),
                                          QStringLiteral("C12ABC01_003:-"), QStringLiteral("C12ABC01_004:-"),
                                          QStringLiteral("C12ABC01_005:BT")}));
}

TEST_P(Positions, NothingIsWrittenWithoutATermOrWithoutTheRight)
{
    auto w = openClass(QStringLiteral("121"));
    // Typing over the term leaves no term: save and copy refuse.
    w->cboHocky->setEditText(QStringLiteral("12"));
    EXPECT_EQ(w->termCode(), QString());
    w->Grid->SetCell(1, frmChucvu::colChucvu, QStringLiteral("Bí thư"), QStringLiteral("BT"));
    EXPECT_FALSE(w->Save());
    w->cmdCopy_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = '' OR MaHK IS NULL")), 0);
    EXPECT_EQ(stored("121"), (QStringList{QStringLiteral("C12ABC01_003:LP"), QStringLiteral("C12ABC01_004:XX")}));
    // A school-year line is no term.
    messages.clear();
    w->cboHocky->setListIndex(w->cboHocky->FindItem(QStringLiteral("12"), bmTxCombo::bmSItemText));
    w->cboHocky_Click();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Cần phải chọn học kỳ.")});
    EXPECT_EQ(w->cboHocky->ListIndex(), -1);

    // Without the right the list is read-only; a teacher edits the classes he advises.
    grant({});
    auto ro = openClass(QStringLiteral("121"));
    EXPECT_FALSE(ro->cmdSave->isEnabled());
    EXPECT_FALSE(ro->Grid->Editable());
    EXPECT_FALSE(ro->Save());
    row("Giaovien", {{"MaGV", "KTO001"}, {"Hoten", "Nguyễn An"}});
    testkit::seeded(conn(), QStringLiteral("UPDATE Lop SET MaGV = 'KTO001' WHERE MaL = ?"), {kClass});
    gLaQuantri = false;
    gMaGV = QStringLiteral("KTO001");
    EXPECT_TRUE(openClass(QStringLiteral("121"))->cmdCopy->isEnabled());
    gMaGV = QStringLiteral("KTO002");
    EXPECT_FALSE(openClass(QStringLiteral("121"))->cmdSave->isEnabled());
    gMaGV.clear();
    gLaQuantri = true;
}

TEST_P(Positions, ASectionKeepsItsOrderItsStudentsOfEveryStatusAndUnknownCodes)
{
    auto w = openSection();
    EXPECT_EQ(w->cboHocky, nullptr);
    EXPECT_EQ(w->cmdCopy, nullptr);
    EXPECT_EQ(shown(*w), (QStringList{QStringLiteral("C12ABC01_005 /"), QStringLiteral("C12ABC02_001 Lớp trưởng/LT"),
                                      QStringLiteral("C13ABC01_001 /XX")}));
    w->Grid->SetCell(1, frmChucvu::colChucvu, QStringLiteral("Lớp phó"), QStringLiteral("LP"));
    w->Grid->SetCell(2, frmChucvu::colChucvu, QString(), QString());
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(codes(QStringLiteral("SELECT MaSV || ':' || COALESCE(MaCVSV, '-') FROM SinhvienLopHP ORDER BY MaSV")),
              (QStringList{QStringLiteral("C12ABC01_005:LP"), QStringLiteral("C12ABC02_001:-"), QStringLiteral("C13ABC01_001:XX")}));
    EXPECT_EQ(codes(QStringLiteral("SELECT Cuaso || '|' || Ghichu FROM Nhatky")),
              QStringList{QStringLiteral("Chức vụ lớp HP|121KTO010101 - Toán 01")});
    // Teachers hold no staff right, whatever their login is called.
    gLaQuantri = false;
    EXPECT_FALSE(openSection()->cmdSave->isEnabled());
    gLaQuantri = true;
}

// The list prints only under the term it was loaded for, and never empty; the
// position list holds an empty first line and the catalogue's positions.
TEST_P(Positions, PrintingNeedsTheTermShownAndRows)
{
    QStringList printed;
    listwin::setGridPrinter([&](bmSheet *grid, const QString &form, const QString &t1, const QString &t2, QWidget *) {
        // Compared in capitals, whichever layer puts the titles in them.
        printed << form + QLatin1Char('|') + t1.toUpper() + QLatin1Char('|') + t2.toUpper() + QLatin1Char('|') + QString::number(grid->Rows());
        return true;
    });
    auto w = openClass(QStringLiteral("121"));
    QStringList items;
    for (int i = 0; i < w->cboCV->ListCount(); ++i)
        items << w->cboCV->List(i);
    EXPECT_EQ(items, (QStringList{QString(), QStringLiteral("Lớp trưởng"), QStringLiteral("Lớp phó"), QStringLiteral("Bí thư")}));

    // An English report printed before leaves the report-language flag at
    // English: the list still prints its Vietnamese class line.
    const QString english = value(QStringLiteral("SELECT MIN(MaBC) FROM Baocao")).toString();
    ASSERT_FALSE(english.isEmpty());
    testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Ngonngu = 1 WHERE MaBC = ?"), {english});
    LoadNoidungBC(english);
    ASSERT_FALSE(gTiengViet);
    w->cmdPrint_Click();
    gTiengViet = true;
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed.first().startsWith(QStringLiteral("frmChucvu|QUẢN LÝ CHỨC VỤ SINH VIÊN HỌC KỲ 1 NĂM HỌC 2012-2013|LỚP ")))
        << printed.first().toStdString();
    EXPECT_TRUE(printed.first().contains(QStringLiteral("(BẬC "))) << printed.first().toStdString();
    // Typed over, the box names no term: the rows of term 121 are not printed.
    printed.clear();
    messages.clear();
    w->cboHocky->setEditText(QStringLiteral("12"));
    w->cmdPrint_Click();
    EXPECT_TRUE(printed.isEmpty()) << printed.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(messages, QStringList{QStringLiteral("Chưa chọn học kỳ.")});

    // A section's list has no term; an empty one is refused.
    auto s = openSection();
    s->cmdPrint_Click();
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed.first(), QStringLiteral("frmChucvuLopHP|QUẢN LÝ CHỨC VỤ SINH VIÊN |LỚP HỌC PHẦN: TOÁN 01 (121KTO010101)|3"));
    s->Grid->ClearRows();
    messages.clear();
    s->cmdPrint_Click();
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(messages, QStringList{QStringLiteral("Không có dữ liệu để in.")});
    listwin::setGridPrinter(&modGridPrint::PrintGrid);
}

CAD_DB_TEST(Positions);

} // namespace positions_test
