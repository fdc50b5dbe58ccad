// The teacher list: the code and number makers, the set-based load of the
// units' teachers with their look-up names, saving new and stored teachers,
// the paste of look-up names, the checks and the deletes that refuse a
// teacher something still names.
#include "TeachersDb.h"
#include "testkit/Refusal.h"
#include "testkit/SavedRows.h"

#include "lists/UserColumns.h"
#include "mainwindow/modMain.h"
#include "shared/Globals.h"
#include "shared/ListWindow.h"
#include "shared/StaleRefusal.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Recordset.h"
#include "shared/db/StatementCount.h"
#include "shared/modDeclares.h"
#include "teachers/TeacherList.h"
#include "teachers/frmDSGV.h"
#include "teachers/frmHosoGV.h"
#include "testkit/Tools.h"

#include <gtest/gtest.h>
#include <memory>

namespace teacher_list_test {

using teacherstest::TeachersDb;

TEST(TeacherCodes, FirstFreeSerialAfterTheUnitsRun)
{
    struct Case {
        QStringList list;
        QSet<int> stored;
        const char *expected;
    } cases[] = {
        {{}, {}, "KTO_001"},
        {{"KTO_001", "KTO_002", "KTO_004"}, {1, 2, 4}, "KTO_003"},
        {{"KTO_002", "KTO_003"}, {2, 3}, "KTO_001"},
        // Codes of other units and of the record form's form do not count.
        {{"CNT_001", "KTO001", "KTO_001"}, {1}, "KTO_002"},
        // A teacher moved away still holds a code of the unit.
        {{"KTO_001", "KTO_002"}, {1, 2, 3}, "KTO_004"},
        {{}, {1}, "KTO_002"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(teacherlist::NextTeacherCode(QStringLiteral("KTO"), c.list, c.stored), QLatin1String(c.expected))
            << c.list.join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(teacherlist::NextTeacherCode(QStringLiteral("KT"), {}, {}), QString());
    QSet<int> full;
    for (int i = 1; i <= 999; ++i)
        full.insert(i);
    EXPECT_EQ(teacherlist::NextTeacherCode(QStringLiteral("KTO"), {}, full), QString());
}

TEST(TeacherNumbers, FirstGapWhoseNumberNobodyHolds)
{
    QStringList held;
    const auto taken = [&held](const QString &n) { return held.contains(n); };
    EXPECT_EQ(teacherlist::NextTeacherNumber(2, {}, taken), QStringLiteral("01"));
    EXPECT_EQ(teacherlist::NextTeacherNumber(2, {"01", "02", "05"}, taken), QStringLiteral("03"));
    held = QStringList{QStringLiteral("03")};
    EXPECT_EQ(teacherlist::NextTeacherNumber(2, {"01", "02", "05"}, taken), QStringLiteral("06"));
    EXPECT_EQ(teacherlist::NextTeacherNumber(3, {"", "002"}, taken), QStringLiteral("001"));
    // A full width is refused, never wrapped to 00.
    QStringList all;
    for (int i = 1; i <= 99; ++i)
        all << QStringLiteral("%1").arg(i, 2, 10, QLatin1Char('0'));
    QString message;
    EXPECT_EQ(teacherlist::NextTeacherNumber(2, all, taken, &message), QString());
    EXPECT_FALSE(message.isEmpty());
}

class TeacherList : public TeachersDb {
protected:
    std::unique_ptr<frmDSGV> open(const QString &units = QStringLiteral("'','KTO'"))
    {
        auto w = std::make_unique<frmDSGV>();
        w->SapxepDS(units, QStringLiteral("TT"), true, false);
        return w;
    }
    static int col(const frmDSGV &w, const char *key) { return w.Grid->ColIndex(QLatin1String(key)); }
    static QString cell(const frmDSGV &w, int row, const char *key) { return w.Grid->CellText(row, col(w, key)); }
    static void set(frmDSGV &w, int row, const char *key, const QString &text)
    {
        w.Grid->SetCell(row, col(w, key), text);
    }
    int logRows(const QString &action)
    {
        return count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = ?"), {action});
    }
};

TEST_P(TeacherList, LoadsTheUnitsWithLookupNamesAndAddedColumnsInOrder)
{
    teacher(QStringLiteral("KTO_002"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 1, QStringLiteral("07"), QStringLiteral("TS"));
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 2);
    teacher(QStringLiteral("CNT_001"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 1);
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET Ngaysinh = ? WHERE MaGV = 'KTO_002'"), {QDateTime(QDate(1980, 5, 4), QTime(0, 0))});
    // Two added columns: one shown, one kept with its data but hidden from the list.
    QVector<usercolumns::UserColumn> added{{{}, QStringLiteral("Số tiết"), QStringLiteral("int"), 50, 2, true},
                                           {{}, QStringLiteral("Ghi chú riêng"), QStringLiteral("nvarchar(250)"), 90, 0, false}};
    testkit::addUserColumns(QStringLiteral("TabCfgGV2"), added);
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET Fld01 = 120, Fld02 = 'x' WHERE MaGV = 'KTO_001'"));

    gMaGVChon = QStringLiteral("KTO_001");
    auto w = open();
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_EQ(w->ttMaGV, 2);
    EXPECT_FALSE(w->Grid->ColVisible(2));
    EXPECT_EQ(col(*w, "Matkhau"), 0);
    EXPECT_EQ(cell(*w, 1, "MaGV"), QStringLiteral("KTO_002"));
    EXPECT_EQ(cell(*w, 1, "Ngaysinh"), QStringLiteral("04/05/1980"));
    const int hv = col(*w, "MaHV");
    EXPECT_EQ(w->Grid->ColDataType(hv), int(bmSheet::KindLookup));
    EXPECT_EQ(w->Grid->CellText(1, hv), QStringLiteral("Tiến sĩ"));
    EXPECT_EQ(w->Grid->CellData(1, hv), QStringLiteral("TS"));
    EXPECT_EQ(w->Grid->CellText(2, hv), QString());
    // The added columns follow the fixed ones: the shown one only, as a number.
    EXPECT_EQ(col(*w, "Fld01"), w->Grid->Cols());
    EXPECT_EQ(w->Grid->ColDataType(col(*w, "Fld01")), int(bmSheet::KindNumber));
    EXPECT_EQ(cell(*w, 2, "Fld01"), QStringLiteral("120"));
    EXPECT_EQ(col(*w, "Fld02"), 0);
    // The chosen teacher is current again.
    EXPECT_EQ(w->Grid->Row(), 2);

    // Both units, by given name going down, written into TT.
    w->SapxepDS(QStringLiteral("'','KTO','CNT'"), QStringLiteral("Ten"), false, true);
    ASSERT_EQ(w->Grid->Rows(), 3);
    EXPECT_EQ(cell(*w, 1, "Ten"), QStringLiteral("Cúc"));
    EXPECT_EQ(cell(*w, 3, "Ten"), QStringLiteral("An"));
    EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_002'")).toInt(), 3);
    // An order that is no column of the table falls back to TT.
    w->SapxepDS(QStringLiteral("'','KTO','CNT'"), QStringLiteral("TT; DROP TABLE Giaovien"), true, false);
    EXPECT_EQ(w->Grid->Rows(), 3);
    EXPECT_EQ(cell(*w, 1, "Ten"), QStringLiteral("Cúc"));
}

TEST_P(TeacherList, LookupsOfTheListAreReadInOneStatement)
{
    teacherlist::LoadDSTruongGV();
    ASSERT_GE(gDSTruongGV.size(), 2);
    listcols::LoadLookups(gDSTruongGV);
    const qint64 before = db::statementsSent();
    const QVector<listcols::LookupItems> all = listcols::LoadLookups(gDSTruongGV);
    EXPECT_EQ(db::statementsSent() - before, 1);
    ASSERT_EQ(all.size(), gDSTruongGV.size());
    int items = 0;
    for (int i = 0; i < int(gDSTruongGV.size()); ++i) {
        const listcols::LookupItems one = listcols::LoadLookupItems(gDSTruongGV.at(i));
        EXPECT_EQ(all.at(i).codes, one.codes) << gDSTruongGV.at(i).Table.toStdString();
        EXPECT_EQ(all.at(i).names, one.names) << gDSTruongGV.at(i).Table.toStdString();
        EXPECT_EQ(all.at(i).byCode, one.byCode);
        items += int(one.codes.size());
    }
    EXPECT_GT(items, 0);
}

// The window reads the lookups its columns name, not every lookup of the
// table; a column shown later reads its own at the next layout.
TEST_P(TeacherList, ReadsOnlyTheLookupsItsColumnsNameAndThoseOfAColumnShownLater)
{
    row("Hocham", {{"MaHH", QStringLiteral("GS")}, {"Hocham", QStringLiteral("Giáo sư")}});
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1, QString(), QStringLiteral("TS"));
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET MaHH = 'GS'"));
    auto w = open();
    const auto entry = [](const char *key) {
        for (int i = 0; i < int(gDSTruongGV.size()); ++i)
            if (gDSTruongGV.at(i).KeyColumn.compare(QLatin1String(key), Qt::CaseInsensitive) == 0)
                return i + 1;
        return 0;
    };
    const int hv = entry("MaHV"), hh = entry("MaHH");
    ASSERT_GT(hv, 0);
    ASSERT_GT(hh, 0);
    EXPECT_EQ(w->lookupItems(hv).codes, listcols::LoadLookupItems(gDSTruongGV.at(hv - 1)).codes);
    EXPECT_EQ(cell(*w, 1, "MaHV"), QStringLiteral("Tiến sĩ"));
    EXPECT_TRUE(w->lookupItems(hh).codes.isEmpty());
    EXPECT_EQ(w->findChild<QObject *>(QStringLiteral("cboFKs%1").arg(hh)), nullptr);
    // A shown lookup's in-cell list is built when its column is first edited,
    // and the editor opens on the cell's item.
    EXPECT_EQ(w->findChild<QObject *>(QStringLiteral("cboFKs%1").arg(hv)), nullptr);
    w->show();
    w->cmdEdit_Click();
    w->Grid->setCurrentCell(1, col(*w, "MaHV"));
    static_cast<QAbstractItemView *>(w->Grid)->edit(w->Grid->currentIndex());
    ASSERT_TRUE(w->Grid->IsEditing());
    const bmTxCombo *list = w->Grid->ColCombo(col(*w, "MaHV"));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->ListCount(), w->lookupItems(hv).codes.size());
    bmTxCombo *editor = nullptr;
    for (bmTxCombo *e : w->Grid->viewport()->findChildren<bmTxCombo *>())
        if (e->isVisible())
            editor = e;
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->ItemText(editor->ListIndex()), QStringLiteral("TS"));
    w->Grid->EndEdit();

    row("TabCfgGV", {{"ID", 99}, {"FldName", QStringLiteral("MaHH")}, {"TblName", QStringLiteral("Giaovien")},
                     {"Tengoi", QStringLiteral("Học hàm")}, {"TenCot", QStringLiteral("Học hàm")}, {"Width", 70},
                     {"Show", 1}, {"Align", 0}, {"STT", 99}});
    w->SetupGrid();
    w->LoadDanhsach();
    EXPECT_EQ(w->lookupItems(hh).codes, QStringList{QStringLiteral("GS")});
    EXPECT_EQ(cell(*w, 1, "MaHH"), QStringLiteral("Giáo sư"));
    EXPECT_EQ(w->Grid->CellData(1, col(*w, "MaHH")), QStringLiteral("GS"));
    EXPECT_EQ(cell(*w, 1, "MaHV"), QStringLiteral("Tiến sĩ"));
}

TEST_P(TeacherList, NewTeacherIsInsertedAndNeverWrittenOverAStoredOne)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1);
    auto w = open();
    w->ThemHoso();
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_EQ(cell(*w, 2, "MaGV"), QStringLiteral("KTO_002"));
    EXPECT_EQ(w->Grid->Col(), w->ttHolot);
    set(*w, 2, "Holot", QStringLiteral("Phạm Minh"));
    set(*w, 2, "Ten", QStringLiteral("Đức"));
    // Another workstation stores KTO_002 before this list is saved: the new
    // teacher takes the next code and the place the list shows him at; the
    // teacher the list does not show keeps his.
    teacher(QStringLiteral("KTO_002"), QStringLiteral("Võ"), QStringLiteral("Hải"), 5);

    ASSERT_TRUE(w->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(cell(*w, 2, "MaGV"), QStringLiteral("KTO_003"));
    EXPECT_EQ(value(QStringLiteral("SELECT Ten FROM Giaovien WHERE MaGV = 'KTO_002'")).toString(), QStringLiteral("Hải"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaDV || '|' || Hoten || '|' || TT || '|' || Viettat FROM Giaovien WHERE MaGV = 'KTO_003'"))
                  .toString(),
              QStringLiteral("KTO|Phạm Minh Đức|2|Đức"));
    EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_002'")).toInt(), 5);
    EXPECT_EQ(logRows(QStringLiteral("Thêm giáo viên")), 1);
    EXPECT_FALSE(w->Grid->Editable());

    // Saving again updates, without a second log entry.
    set(*w, 2, "Ten", QStringLiteral("Dũng"));
    w->LuuHoso(2);
    EXPECT_EQ(value(QStringLiteral("SELECT Hoten FROM Giaovien WHERE MaGV = 'KTO_003'")).toString(), QStringLiteral("Phạm Minh Dũng"));
    EXPECT_EQ(logRows(QStringLiteral("Thêm giáo viên")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien")), 3);
}

// Two workstations add a teacher to one unit, each from a list showing the
// same row, beside a teacher of the unit stored after both lists loaded:
// each new teacher takes a place no other teacher of the unit holds, and
// each save says its teacher could not be where its list showed him.
TEST_P(TeacherList, TeachersAddedToOneUnitFromTwoListsTakeDistinctPlaces)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1);
    auto a = open();
    auto b = open();
    teacher(QStringLiteral("KTO_007"), QStringLiteral("Võ"), QStringLiteral("Hải"), 2);
    for (frmDSGV *w : {a.get(), b.get()}) {
        ASSERT_EQ(w->Grid->Rows(), 1);
        w->ThemHoso();
        set(*w, 2, "Holot", QStringLiteral("Phạm"));
        set(*w, 2, "Ten", w == a.get() ? QStringLiteral("Lan") : QStringLiteral("Mai"));
    }
    for (frmDSGV *w : {a.get(), b.get()}) {
        boxes.texts.clear();
        ASSERT_TRUE(w->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        const QString name = w == a.get() ? QStringLiteral("Phạm Lan") : QStringLiteral("Phạm Mai");
        EXPECT_EQ(boxes.texts, QStringList{refusal::displaced(name, true)});
    }
    QStringList places;
    conn().forEach(QStringLiteral("SELECT Ten, TT FROM Giaovien WHERE MaDV = 'KTO' ORDER BY TT, Ten"), {}, [&places](const QSqlQuery &q) {
        places << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    });
    EXPECT_EQ(places, (QStringList{QStringLiteral("Bình:1"), QStringLiteral("Hải:2"), QStringLiteral("Lan:3"), QStringLiteral("Mai:4")}));
    // The lists show the stored order.
    EXPECT_EQ(cell(*b, 2, "Ten"), QStringLiteral("Hải"));
}

// A new teacher moved up before the save takes the place the list shows him
// at, the teachers below him following, in the same save.
TEST_P(TeacherList, ANewTeacherMovedUpIsStoredWhereTheListShowsHim)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1);
    teacher(QStringLiteral("KTO_002"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 2);
    auto w = open();
    w->ThemHoso();
    set(*w, 3, "Holot", QStringLiteral("Phạm"));
    set(*w, 3, "Ten", QStringLiteral("Lan"));
    w->Grid->setRow(3);
    w->cmdPrev_Click();
    w->cmdPrev_Click();
    boxes.texts.clear();
    ASSERT_TRUE(w->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(boxes.texts, QStringList{});
    QStringList places;
    conn().forEach(QStringLiteral("SELECT Ten, TT FROM Giaovien ORDER BY TT"), {}, [&places](const QSqlQuery &q) {
        places << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
    });
    EXPECT_EQ(places.join(QLatin1Char('|')), QStringLiteral("Lan:1|Bình:2|An:3"));
}

// A number typed by hand that another workstation stored after the list
// loaded (past the list's own check) is refused inside the save, for a new
// teacher and for a stored one's changed number: nothing is written and the
// other's teacher keeps it.
TEST_P(TeacherList, ATypedNumberTakenMeanwhileElsewhereIsRefusedInsideTheSave)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1, QStringLiteral("05"));
    const struct Case {
        bool adding;
        const char *number, *other, *stored;
    } cases[] = {
        {true, "07", "CNT_001", "CNT_001:07|KTO_001:05"},
        {false, "08", "CNT_002", "CNT_001:07|CNT_002:08|KTO_001:05"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.adding ? "new teacher" : "changed number");
        auto w = open();
        int row = 1;
        if (c.adding) {
            w->ThemHoso();
            row = 2;
            set(*w, row, "Holot", QStringLiteral("Phạm"));
            set(*w, row, "Ten", QStringLiteral("Đức"));
        }
        set(*w, row, "Maso", QLatin1String(c.number));
        teacher(QLatin1String(c.other), QStringLiteral("Võ"), QStringLiteral("Hải"), 1, QLatin1String(c.number));
        boxes.texts.clear();
        w->LuuHoso(row);
        // The list says it in the words of its own check.
        EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Mã GV đã tồn tại.")});
        QStringList stored;
        conn().forEach(QStringLiteral("SELECT MaGV, Maso FROM Giaovien ORDER BY MaGV"), {}, [&stored](const QSqlQuery &q) {
            stored << q.value(0).toString() + QLatin1Char(':') + q.value(1).toString();
        });
        EXPECT_EQ(stored.join(QLatin1Char('|')).toStdString(), c.stored);
    }
}

TEST_P(TeacherList, AutomaticNumbersAreFreeForStudentsAndTeachersWhenStored)
{
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaGV"), QStringLiteral("1"));
    teacher(QStringLiteral("CNT_001"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 1, QStringLiteral("01"));
    auto w = open();
    EXPECT_EQ(w->Grid->ColDataType(w->ttMaso), int(bmSheet::KindFixedText));
    w->ThemHoso();
    EXPECT_EQ(cell(*w, 1, "Maso"), QStringLiteral("02"));
    set(*w, 1, "Holot", QStringLiteral("Phạm"));
    set(*w, 1, "Ten", QStringLiteral("Đức"));
    // Someone takes 02 before the save: the save makes the number again.
    teacher(QStringLiteral("CNT_002"), QStringLiteral("Võ"), QStringLiteral("Hải"), 2, QStringLiteral("02"));
    ASSERT_TRUE(w->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(value(QStringLiteral("SELECT Maso FROM Giaovien WHERE MaGV = 'KTO_001'")).toString(), QStringLiteral("03"));
    EXPECT_EQ(cell(*w, 1, "Maso"), QStringLiteral("03"));
}

TEST_P(TeacherList, ChecksRefuseTheFirstFaultyRowAndWriteNothing)
{
    teacher(QStringLiteral("CNT_001"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 1, QStringLiteral("05"));
    struct Case {
        const char *key;
        const char *text;
        const char *message;
    } cases[] = {
        {"Holot", "   ", "Họ lót không được rỗng."},
        {"Ten", "", "Tên không được rỗng."},
        {"Maso", "05", "Mã GV đã tồn tại."},
        {"Ngaysinh", "31/02/1980", "Dữ liệu không phải là kiểu ngày tháng."},
    };
    for (const Case &c : cases) {
        auto w = open();
        w->ThemHoso();
        set(*w, 1, "Holot", QStringLiteral("Phạm"));
        set(*w, 1, "Ten", QStringLiteral("Đức"));
        set(*w, 1, c.key, QString::fromUtf8(c.text));
        boxes.texts.clear();
        EXPECT_FALSE(w->Save()) << c.key;
        EXPECT_EQ(boxes.texts.value(0), QString::fromUtf8(c.message)) << c.key;
        EXPECT_EQ(w->Grid->Row(), 1);
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaDV = 'KTO'")), 0);
}

TEST_P(TeacherList, PastedLookupNamesTakeTheirCodesAndUnknownNamesAreRefused)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1, QString(), QStringLiteral("TS"));
    auto w = open();
    w->cmdEdit_Click();
    // From the family name of row 1: names, birth date and degree by name, over two rows.
    w->Grid->setCurrentCell(1, w->ttHolot);
    controls::setClipboardText(QStringLiteral("Trần Thị\tBình\t\t thạc sĩ \r\nLý\tCường\t01/02/1985\tTiến sĩ\r\n"));
    w->cmdPaste_Click();
    ASSERT_EQ(w->Grid->Rows(), 2);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    const int hv = col(*w, "MaHV");
    EXPECT_EQ(w->Grid->CellData(1, hv), QStringLiteral("THS"));
    EXPECT_EQ(w->Grid->CellData(2, hv), QStringLiteral("TS"));
    EXPECT_EQ(cell(*w, 2, "MaGV"), QStringLiteral("KTO_002"));
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(value(QStringLiteral("SELECT MaHV FROM Giaovien WHERE MaGV = 'KTO_001'")).toString(), QStringLiteral("THS"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaHV FROM Giaovien WHERE MaGV = 'KTO_002'")).toString(), QStringLiteral("TS"));

    // A name the lookup does not know is warned about and refused at the save;
    // the stored degree stays.
    w->cmdEdit_Click();
    w->Grid->setCurrentCell(1, hv);
    controls::setClipboardText(QStringLiteral("Giáo sư\r\n"));
    w->cmdPaste_Click();
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Giáo sư"))) << boxes.texts.first().toStdString();
    EXPECT_EQ(w->Grid->CellData(1, hv), QString());
    boxes.texts.clear();
    EXPECT_FALSE(w->Save());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Giáo sư")));
    EXPECT_EQ(w->Grid->Row(), 1);
    EXPECT_EQ(w->Grid->Col(), hv);
    EXPECT_EQ(value(QStringLiteral("SELECT MaHV FROM Giaovien WHERE MaGV = 'KTO_001'")).toString(), QStringLiteral("THS"));
}

TEST_P(TeacherList, DeletesRefuseTeachersThatAnythingNames)
{
    for (int i = 1; i <= 6; ++i)
        teacher(QStringLiteral("KTO_00%1").arg(i), QStringLiteral("Giáo viên"), QStringLiteral("Số %1").arg(i), i);
    row("QTCongtacGV", {{"MaGV", QStringLiteral("KTO_006")}, {"Lamgi", QStringLiteral("Giảng dạy")}});
    row("LopHP", {{"MaLHP", QStringLiteral("231KTO210501")}, {"MaHK", QStringLiteral("231")}, {"MaGV", QStringLiteral("KTO_001")}});
    row("Phongthi1", {{"MaPT1", QStringLiteral("2312105A1")}, {"MaGV2", QStringLiteral("KTO_002")}});
    row("Lop", {{"MaL", QStringLiteral("T23KTO01")}, {"Tenlop", QStringLiteral("Cao học KT 2023")}});
    row("Sinhvien", {{"MaSV", QStringLiteral("T23KTO01_001")}, {"MaL", QStringLiteral("T23KTO01")}, {"Holot", QStringLiteral("Đỗ")},
                     {"Ten", QStringLiteral("Hà")}, {"MaGVHD", QStringLiteral("KTO_004")}});
    row("ChuctrachHD", {{"MaCTHD", QStringLiteral("CT")}, {"Chuctrach", QStringLiteral("Chủ tịch")}});
    row("Hoidong", {{"MaSV", QStringLiteral("T23KTO01_001")}, {"Lanthu", 1}, {"MaCTHD", QStringLiteral("CT")},
                    {"MaGV", QStringLiteral("KTO_003")}});

    auto w = open();
    for (int i = 1; i <= 6; ++i)
        EXPECT_EQ(w->TontaiDulieuGV(QStringLiteral("KTO_00%1").arg(i)), i <= 4) << i;

    // The one-teacher delete refuses a supervisor and keeps the supervision.
    w->XoaGV(QStringLiteral("KTO_004"));
    EXPECT_TRUE(saw(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan")));
    EXPECT_EQ(value(QStringLiteral("SELECT MaGVHD FROM Sinhvien")).toString(), QStringLiteral("KTO_004"));
    EXPECT_TRUE(w->lstMaGV().contains(QStringLiteral("KTO_004")));

    // The whole-list delete keeps the four, names them, and lists them again.
    boxes.texts.clear();
    w->cmdDel_Click();
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Bạn muốn xóa 6 giáo viên đang hiển thị trong danh sách?"));
    // One warning for each teacher kept, naming him.
    EXPECT_EQ(boxes.texts.filter(QStringLiteral("Không thể xóa")).size(), 4) << boxes.texts.join('|').toStdString();
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan\r\nGiáo viên Số 3.")))
        << boxes.texts.join('|').toStdString();
    EXPECT_FALSE(saw(QStringLiteral("Giáo viên Số 5")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien")), 4);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong WHERE MaGV = 'KTO_003'")), 1);
    EXPECT_EQ(w->Grid->Rows(), 4);
    EXPECT_EQ(w->TaoMaGV(), QStringLiteral("KTO_005"));
}

// A login stored equal to a staff name (from before the two were kept apart)
// is named by the list and by the record; sign-in still refuses it.
TEST_P(TeacherList, AStoredLoginEqualToAStaffNameIsNamed)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 1, QStringLiteral("admin"));
    teacher(QStringLiteral("KTO_002"), QStringLiteral("Vũ"), QStringLiteral("Hà"), 2, QStringLiteral("05"));
    const QString warning = QStringLiteral("Tên đăng nhập của giáo viên sau trùng với tên một tài khoản người dùng nên giáo viên "
                                           "không đăng nhập được. Hãy đổi mã giáo viên:\r\nLê Cúc: tên đăng nhập admin");
    auto w = open();
    EXPECT_EQ(boxes.texts, QStringList{warning});
    boxes.texts.clear();
    gMaGVChon = QStringLiteral("KTO_001");
    {
        frmHosoGV record;
        EXPECT_EQ(boxes.texts, QStringList{warning});
    }
    boxes.texts.clear();
    gMaGVChon = QStringLiteral("KTO_002");
    {
        frmHosoGV record;
        EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    }
    // Changed to a free login, the teacher is no longer named.
    testkit::seeded(conn(), QStringLiteral("UPDATE Giaovien SET Maso = '06' WHERE MaGV = 'KTO_001'"));
    w->SapxepDS(QStringLiteral("'','KTO'"), QStringLiteral("TT"), true, false);
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

TEST_P(TeacherList, OrderSaveNeedsEveryRowStored)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1);
    teacher(QStringLiteral("KTO_002"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 2);
    auto w = open();
    w->Grid->setRow(1);
    w->cmdPrev_Click(); // the first row does not move up
    w->cmdNext_Click();
    EXPECT_EQ(cell(*w, 1, "MaGV"), QStringLiteral("KTO_002"));
    w->ThemHoso();
    set(*w, 3, "Holot", QStringLiteral("Phạm"));
    set(*w, 3, "Ten", QStringLiteral("Đức"));
    w->cmdSaveSX_Click();
    EXPECT_TRUE(saw(QStringLiteral("Phạm Đức")));
    EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_002'")).toInt(), 2);
    w->Grid->RemoveRow(3);
    w->cmdSaveSX_Click();
    EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_002'")).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_001'")).toInt(), 2);
    EXPECT_EQ(logRows(QStringLiteral("Lưu thứ tự danh sách")), 1);
}

// Two lists of one unit, both loaded before either acts. B renumbers the unit
// by given name: A's order save from its stale list is refused with the list's
// message, and B's numbers stay, on the teacher A never moved too. B then
// moves a teacher and saves the order: A's renumbering by order numbers what
// is stored, keeping B's move, never the order A's list still shows.
TEST_P(TeacherList, ARenumberingAndAStaleOrderSaveNeverUndoEachOther)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1);
    teacher(QStringLiteral("KTO_002"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 2);
    teacher(QStringLiteral("KTO_003"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 3);
    const QString units = QStringLiteral("'','KTO'");
    auto a = open(units);
    auto b = open(units);
    const auto stored = [this] {
        QStringList codes;
        const db::Recordset rs = conn().query(QStringLiteral("SELECT MaGV FROM Giaovien ORDER BY TT"));
        for (int i = 0; i < rs.rowCount(); ++i)
            codes << rs.at(i, 0).toString();
        return codes.join(QLatin1Char(','));
    };
    b->SapxepDS(units, QStringLiteral("Ten"), false, true);
    ASSERT_EQ(stored(), QStringLiteral("KTO_003,KTO_001,KTO_002"));

    boxes.answer = controls::AnsNo;
    a->Grid->setRow(1);
    a->cmdNext_Click();
    ASSERT_EQ(cell(*a, 1, "MaGV"), QStringLiteral("KTO_002"));
    a->cmdSaveSX_Click();
    ASSERT_FALSE(boxes.texts.isEmpty());
    // B's renumbering moved Cúc to the top: she alone is named.
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Thứ tự của giáo viên Lê Cúc vừa được sửa hoặc giáo viên đã bị "
                                                 "xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách.\r\n")
                                      + listwin::ReloadNowQuestion());
    EXPECT_EQ(stored(), QStringLiteral("KTO_003,KTO_001,KTO_002"));

    b->Grid->setRow(3);
    b->cmdPrev_Click();
    b->cmdSaveSX_Click();
    ASSERT_EQ(stored(), QStringLiteral("KTO_003,KTO_002,KTO_001"));
    a->SapxepDS(units, QStringLiteral("TT"), true, true);
    EXPECT_EQ(stored(), QStringLiteral("KTO_003,KTO_002,KTO_001"));
    EXPECT_EQ(cell(*a, 1, "MaGV"), QStringLiteral("KTO_003"));
}

// A renumbering numbers the teachers the list shows: one whose code now
// names another teacher (his own deleted, the code given again), or one
// added to the unit since, is the shared refusal naming him, and no place
// changes.
TEST_P(TeacherList, ARenumberingRefusesTeachersTheListDoesNotShowAsStored)
{
    const struct Case {
        const char *name, *sql, *named;
    } cases[] = {
        // Named as the list showed him.
        {"a code given again", "UPDATE Giaovien SET Holot = 'Đặng', Ten = 'Hùng', Maso = '77' WHERE MaGV = 'KTO_002'", "Nguyễn Văn An (02)"},
        {"a teacher added", "INSERT INTO Giaovien (MaGV, MaDV, Holot, Ten, Maso, TT) VALUES ('KTO_009', 'KTO', 'Võ', 'Hải', '88', 9)",
         "Võ Hải (88)"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Giaovien"));
        teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1, QStringLiteral("01"));
        teacher(QStringLiteral("KTO_002"), QStringLiteral("Nguyễn Văn"), QStringLiteral("An"), 2, QStringLiteral("02"));
        auto w = open();
        testkit::seeded(conn(), QString::fromUtf8(c.sql));
        boxes.texts.clear();
        boxes.answer = controls::AnsNo;
        w->SapxepDS(QStringLiteral("'','KTO'"), QStringLiteral("Ten"), true, true);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.first(), QString::fromUtf8(c.named)));
        EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_001'")).toInt(), 1);
        EXPECT_EQ(value(QStringLiteral("SELECT TT FROM Giaovien WHERE MaGV = 'KTO_002'")).toInt(), 2);
        EXPECT_EQ(cell(*w, 1, "Ten"), QStringLiteral("Bình")); // the list as it was
    }
}

CAD_DB_TEST(TeacherList);


// Two workstations: A's teacher list shows every column; B deletes Cúc and
// adds to her unit a new teacher of the same name, who takes her code (the
// unit's first free serial). A's move of its row is refused through the
// shared refusal naming Cúc as A's list loaded her, and the new teacher stays
// in the unit; a list loaded afterwards moves the new teacher.
TEST_P(TeacherList, AMoveActsOnTheTeacherTheListShowed)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Lê"), QStringLiteral("Cúc"), 1, QStringLiteral("cuc"));
    auto a = open();
    ASSERT_EQ(a->Grid->Rows(), 1);
    const modMain::Shown shown = modMain::Shown::fromMap(a->ShownRow(1));
    const modMain::ShownNode target{QStringLiteral("CNT"), QStringLiteral("Khoa Công nghệ thông tin"), std::nullopt, std::nullopt};

    testkit::seeded(conn(), QStringLiteral("DELETE FROM Giaovien WHERE MaGV = 'KTO_001'"));
    auto b = open();
    b->ThemHoso();
    ASSERT_EQ(cell(*b, 1, "MaGV"), QStringLiteral("KTO_001"));
    set(*b, 1, "Maso", QStringLiteral("cuc2"));
    set(*b, 1, "Holot", QStringLiteral("Lê"));
    set(*b, 1, "Ten", QStringLiteral("Cúc"));
    ASSERT_TRUE(b->Save()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    try {
        modMain::ChuyenDonvi({shown}, target);
        ADD_FAILURE() << "moved the teacher who took the code";
    } catch (const modMain::Moved &e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("Lê Cúc (cuc)"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("ở máy khác hoặc cửa sổ khác"))) << e.text().toStdString();
    }
    EXPECT_EQ(value(QStringLiteral("SELECT MaDV FROM Giaovien WHERE Maso = 'cuc2'")).toString(), QStringLiteral("KTO"));
    a->SapxepDS(QStringLiteral("'','KTO'"), QStringLiteral("TT"), true, false);
    modMain::ChuyenDonvi({modMain::Shown::fromMap(a->ShownRow(1))}, target);
    EXPECT_EQ(value(QStringLiteral("SELECT MaDV FROM Giaovien WHERE Maso = 'cuc2'")).toString(), QStringLiteral("CNT"));
}

} // namespace teacher_list_test
