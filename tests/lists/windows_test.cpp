// The condition windows and the record list on both engines: a set composed
// in the editor is counted in the statistics window, reordered, run into the
// working list and deleted, all with the right CC_TKSL and none without it;
// the record list shows names for codes, keeps its layout per workstation
// and refuses to move students without a code column.
#include "ListsDb.h"
#include "testkit/SavedRows.h"

#include "lists/RecordList.h"
#include "lists/UserColumns.h"
#include "lists/frmDieukien.h"
#include "lists/frmFilter.h"
#include "lists/frmFilterDK.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/LocalDb.h"
#include "shared/modFillbar.h"
#include "startup/modSchema.h"

#include <QApplication>
#include <QFontMetrics>
#include <QStyle>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <memory>

namespace windows_test {

const QStringList kTwoClasses{QStringLiteral("C12ABC01"), QStringLiteral("C12ABC02")};

class Windows : public ListsDb {
protected:
    void SetUp() override
    {
        ListsDb::SetUp();
        if (HasFatalFailure())
            return;
        // Each test starts from the installed record columns.
        localdb::Open();
        gLocalDB.exec(QStringLiteral("DROP TABLE IF EXISTS GridHosoCfg"));
        gLocalDB.resetCaches();
        localdb::EnsureTables(gLocalDB);
        grant({QStringLiteral("CC_TKSL")});
    }
    // Composes a set of one condition in the editor and saves it.
    QString compose(const QString &thongtin, const QString &caption, int op, const QString &value, const QString &key = QStringLiteral("000"))
    {
        frmDieukien dlg(key);
        dlg.txtThongtin->setText(thongtin);
        int offered = -1;
        for (int i = 0; i < dlg.offered().size(); ++i)
            if (dlg.offered().at(i).caption == caption)
                offered = i;
        EXPECT_GE(offered, 0) << caption.toStdString();
        dlg.pickColumn(1, 1, offered);
        dlg.pickOperator(1, 1, op);
        dlg.Grid[0]->SetCell(1, frmDieukien::colGiatri, value);
        EXPECT_TRUE(dlg.cmdSave_Click());
        return dlg.key();
    }
    static QStringList rows(const frmFilterDK &w)
    {
        QStringList out;
        for (int r = 1; r <= w.Grid->Rows(); ++r)
            out << w.Grid->CellText(r, frmFilterDK::colThongtin) + QLatin1Char('|') + w.Grid->CellText(r, frmFilterDK::colSoluong) +
                       QLatin1Char('|') + w.Grid->CellText(r, frmFilterDK::colTile);
        return out;
    }
    static QStringList column(const bmSheet *g, const QString &key)
    {
        QStringList out;
        const int c = g->ColIndex(key);
        for (int r = 1; r <= g->Rows(); ++r)
            out << g->CellText(r, c);
        return out;
    }
};

TEST_P(Windows, ASetComposedInTheEditorIsCountedOrderedRunAndDeleted)
{
    frmFilterDK w(QStringLiteral("C12"), kTwoClasses);
    w.cmdRefresh_Click();
    EXPECT_EQ(w.Grid->Rows(), 0);
    EXPECT_EQ(w.classSize(), 7);
    EXPECT_EQ(compose(QStringLiteral("Tên bắt đầu bởi A"), QStringLiteral("Tên"), conditions::OpBegins, QStringLiteral("A")), QStringLiteral("001"));
    // The coded column tests the name of its look-up table.
    EXPECT_EQ(compose(QStringLiteral("Dân tộc Tày"), QStringLiteral("Dân tộc"), conditions::OpEqual, QStringLiteral("Tày")), QStringLiteral("002"));
    // PostgreSQL's catalogue names the table and its columns in lower case.
    EXPECT_EQ(value(QStringLiteral("SELECT Tenbang || '.' || Tencot || '.' || TencotLK FROM Dieukien WHERE IDTT = '002'")).toString().toLower(),
              QStringLiteral("dantoc.dantoc.madt"));
    w.cmdRefresh_Click();
    EXPECT_EQ(rows(w), (QStringList{QStringLiteral("Tên bắt đầu bởi A|2|28.57 %"), QStringLiteral("Dân tộc Tày|2|28.57 %")}));
    EXPECT_EQ(w.Grid->Row(), 1);

    // Moving is only in the grid until the order is stored.
    w.cmdPrev_Click();
    w.cmdNext_Click();
    EXPECT_EQ(w.Grid->Row(), 2);
    w.cmdNext_Click();
    EXPECT_EQ(w.Grid->CellText(1, frmFilterDK::colIDTT), QStringLiteral("002"));
    w.cmdRefresh_Click();
    EXPECT_EQ(w.Grid->CellText(1, frmFilterDK::colIDTT), QStringLiteral("001"));
    w.Grid->setRow(2);
    w.cmdPrev_Click();
    w.cmdSaveSX_Click();
    EXPECT_EQ(codes(QStringLiteral("SELECT IDTT FROM Thongtin ORDER BY TT")), (QStringList{QStringLiteral("002"), QStringLiteral("001")}));
    EXPECT_EQ(notices().last(), QStringLiteral("Lưu xong"));

    // Running a set fills this program's working list and opens its students.
    w.cmdRefresh_Click();
    w.TaoDanhsach(1);
    EXPECT_EQ(codes(QStringLiteral("SELECT MaSV FROM Danhsach WHERE Phien = ? ORDER BY TT"), {modSchema::DanhsachScope()}),
              (QStringList{QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC02_002")}));
    frmFilter *list = nullptr;
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<frmFilter *>(top))
            list = f;
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->windowTitle(), QStringLiteral("Kết quả thống kê"));
    EXPECT_EQ(column(list->Grid, QStringLiteral("MaSV")), (QStringList{QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC02_002")}));
    list->close();

    // Deleting asks first; the conditions go with the set.
    answers = {false};
    w.cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Thongtin")), 2);
    w.cmdDel_Click();
    EXPECT_EQ(codes(QStringLiteral("SELECT IDTT FROM Thongtin")), QStringList{QStringLiteral("001")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dieukien WHERE IDTT = '002'")), 0);
    EXPECT_EQ(rows(w), QStringList{QStringLiteral("Tên bắt đầu bởi A|2|28.57 %")});
    EXPECT_EQ(notices().last(), QStringLiteral("Xóa xong"));
}

TEST_P(Windows, WithoutTheRightTheSharedSetsStayAsTheyAre)
{
    compose(QStringLiteral("Tên A"), QStringLiteral("Tên"), conditions::OpBegins, QStringLiteral("A"));
    grant({});
    frmFilterDK w(QStringLiteral("C12"), kTwoClasses);
    w.cmdRefresh_Click();
    for (QToolButton *b : {w.cmdNew, w.cmdEdit, w.cmdDel, w.cmdSaveSX})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
    w.cmdDel_Click();
    w.cmdSaveSX_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Thongtin")), 1);
    // Counting and running stay open to every user of the window.
    EXPECT_EQ(rows(w), QStringList{QStringLiteral("Tên A|2|28.57 %")});
    // The editor refuses to save.
    frmDieukien dlg(QStringLiteral("001"));
    EXPECT_EQ(dlg.txtThongtin->text(), QStringLiteral("Tên A"));
    EXPECT_EQ(dlg.Grid[0]->CellText(1, frmDieukien::colGiatri), QStringLiteral("A"));
    EXPECT_FALSE(dlg.cmdSave->isEnabled());
    dlg.txtThongtin->setText(QStringLiteral("Đổi"));
    EXPECT_FALSE(dlg.cmdSave_Click());
    EXPECT_EQ(value(QStringLiteral("SELECT Thongtin FROM Thongtin")).toString(), QStringLiteral("Tên A"));
}

TEST_P(Windows, TheEditorKeepsEverythingTypedWhenItRefuses)
{
    frmDieukien dlg(QStringLiteral("000"));
    int birth = -1;
    for (int i = 0; i < dlg.offered().size(); ++i)
        if (dlg.offered().at(i).column == QLatin1String("Ngaysinh"))
            birth = i;
    ASSERT_GE(birth, 0);
    dlg.pickColumn(2, 3, birth);
    EXPECT_EQ(dlg.Grid[1]->CellText(3, frmDieukien::colKieu), QStringLiteral("2"));
    dlg.pickOperator(2, 3, conditions::OpContains);
    dlg.Grid[1]->SetCell(3, frmDieukien::colGiatri, QStringLiteral("2000"));
    EXPECT_FALSE(dlg.cmdSave_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("Phép toán không áp dụng được cho kiểu ngày tháng."));
    EXPECT_EQ(dlg.Grid[1]->Row(), 3);
    dlg.pickOperator(2, 3, conditions::OpLess);
    dlg.Grid[1]->SetCell(3, frmDieukien::colGiatri, QStringLiteral("1/2/2000"));
    EXPECT_FALSE(dlg.cmdSave_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("Chưa nhập thông tin."));
    EXPECT_EQ(dlg.Grid[1]->CellText(3, frmDieukien::colGiatri), QStringLiteral("1/2/2000"));
    dlg.txtThongtin->setText(QStringLiteral("Sinh trước tháng 2"));
    ASSERT_TRUE(dlg.cmdSave_Click());
    EXPECT_EQ(value(QStringLiteral("SELECT Giatri FROM Dieukien")).toString(), QStringLiteral("01/02/2000"));
    // Reopened, the condition is in the first row of its grid.
    frmDieukien again(dlg.key());
    EXPECT_EQ(again.Grid[1]->CellText(1, frmDieukien::colCot), dlg.offered().at(birth).caption);
    EXPECT_EQ(again.Grid[1]->CellData(1, frmDieukien::colPT), QStringLiteral("4"));
}

TEST_P(Windows, TheRecordListShowsNamesAndKeepsItsLayoutPerWorkstation)
{
    // A record column the student table lacks is passed over and kept.
    gLocalDB.exec(QStringLiteral("INSERT INTO GridHosoCfg (Tencot, Tenhienthi, Canchinh, Dorong, Hienthi, Thutu) VALUES ('Khongco', 'X', 0, 50, 1, 3)"));
    // The institution's own column saved with width 0: there, but hidden.
    QVector<usercolumns::UserColumn> own{{QString(), QStringLiteral("Số phòng"), QStringLiteral("int"), 0, 0, true}};
    testkit::addUserColumns(QStringLiteral("TabCfg2"), own);
    const QStringList chosen{QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC01_004"), QStringLiteral("C12ABC01_003"),
                             QStringLiteral("C12ABC01_001")};
    {
        frmFilter w({chosen, false});
        w.LoadData();
        EXPECT_EQ(w.Grid->ColIndex(QStringLiteral("Khongco")), 0);
        const int fld = w.Grid->ColIndex(QStringLiteral("Fld01"));
        ASSERT_GT(fld, 0);
        EXPECT_FALSE(w.Grid->ColVisible(fld));
        EXPECT_EQ(w.Grid->ColKey(w.Grid->Cols()), QStringLiteral("LOP"));
        // By class name, then place in the class.
        EXPECT_EQ(column(w.Grid, QStringLiteral("MaSV")), (QStringList{QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_003"),
                                                                        QStringLiteral("C12ABC01_004"), QStringLiteral("C12ABC02_001")}));
        // Names for codes; a missing code, and a code whose name is Null, show nothing.
        EXPECT_EQ(column(w.Grid, QStringLiteral("MaDT")), (QStringList{QStringLiteral("Kinh"), QString(), QString(), QStringLiteral("Kinh")}));
        EXPECT_EQ(column(w.Grid, QStringLiteral("Ngaysinh")),
                  (QStringList{QStringLiteral("05/03/1994"), QStringLiteral("01/02/2000"), QString(), QStringLiteral("02/02/2000")}));
        EXPECT_EQ(column(w.Grid, QStringLiteral("LOP")), (QStringList{QStringLiteral("Kế toán 12/1"), QStringLiteral("Kế toán 12/1"),
                                                                       QStringLiteral("Kế toán 12/1"), QStringLiteral("Kế toán 12/2")}));
        // The layout the user leaves is what the next opening shows.
        w.Grid->setColVisible(w.Grid->ColIndex(QStringLiteral("Noisinh")), false);
        w.Grid->setColWidth(w.Grid->ColIndex(QStringLiteral("Holot")), 222);
        w.close();
    }
    EXPECT_EQ(gLocalDB.scalar(QStringLiteral("SELECT count(*) FROM GridHosoCfg WHERE Tencot = 'Khongco'")).toInt(), 1);
    EXPECT_EQ(gLocalDB.scalar(QStringLiteral("SELECT count(*) FROM GridHosoCfg WHERE Tencot LIKE 'Fld%'")).toInt(), 0);
    frmFilter again({chosen, false});
    EXPECT_FALSE(again.Grid->ColVisible(again.Grid->ColIndex(QStringLiteral("Noisinh"))));
    EXPECT_EQ(again.Grid->ColWidth(again.Grid->ColIndex(QStringLiteral("Holot"))), 222);
    EXPECT_TRUE(again.Grid->ColVisible(again.Grid->ColIndex(QStringLiteral("Ten"))));

    // Moving into the chosen list needs the code column.
    gLocalDB.exec(QStringLiteral("DELETE FROM GridHosoCfg WHERE Tencot = 'MaSV'"));
    frmFilter noCode({chosen, false});
    noCode.LoadData();
    noCode.cmdDSchon_Click();
    EXPECT_EQ(messages.last(), QStringLiteral("Không tồn tại cột MaSV trong danh sách."));
}

// A layout the workstation's own file will not take (here a refusal in its
// place) is said as the record list closes, and the window closes all the same.
TEST_P(Windows, ALayoutThatCannotBeKeptIsSaidAsTheRecordListCloses)
{
    gLocalDB.exec(QStringLiteral("CREATE TRIGGER GridHosoCfgRefused BEFORE UPDATE ON GridHosoCfg "
                                 "BEGIN SELECT RAISE(ABORT, 'layout refused'); END"));
    {
        frmFilter w({{QStringLiteral("C12ABC01_001")}, false});
        w.LoadData();
        w.show();
        w.Grid->setColWidth(w.Grid->ColIndex(QStringLiteral("Holot")), 222);
        messages.clear();
        EXPECT_TRUE(w.close());
        EXPECT_TRUE(w.isHidden());
        ASSERT_EQ(messages.size(), 1) << messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(messages.first().startsWith(QStringLiteral("Không lưu được cách hiển thị các cột"))) << messages.first().toStdString();
        EXPECT_TRUE(messages.first().endsWith(QStringLiteral("Lần mở sau danh sách sẽ hiện các cột như trước.")))
            << messages.first().toStdString();
        // The database's own text goes to the log, not to the window.
        EXPECT_FALSE(messages.first().contains(QStringLiteral("layout refused"))) << messages.first().toStdString();
    }
    gLocalDB.exec(QStringLiteral("DROP TRIGGER GridHosoCfgRefused"));
    frmFilter again({{QStringLiteral("C12ABC01_001")}, false});
    EXPECT_NE(again.Grid->ColWidth(again.Grid->ColIndex(QStringLiteral("Holot"))), 222);
}

// The installed record columns show every student code whole.
TEST_P(Windows, TheRecordListShowsEveryStudentCodeWhole)
{
    frmFilter w({{QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC02_001")}, false});
    w.LoadData();
    const bmSheet *g = w.Grid;
    const int c = g->ColIndex(QStringLiteral("MaSV"));
    ASSERT_GT(c, 0);
    ASSERT_EQ(g->Rows(), 2);
    // A cell's text lies inside the focus frame's margin on each side.
    const int margins = 2 * (g->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, g) + 1);
    const QFontMetrics m(g->font());
    for (int r = 1; r <= g->Rows(); ++r)
        EXPECT_LE(m.horizontalAdvance(g->CellText(r, c)) + margins, g->ColWidth(c)) << g->CellText(r, c).toStdString();
}

CAD_DB_TEST(Windows);

} // namespace windows_test
