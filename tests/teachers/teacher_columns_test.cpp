// The institution's own teacher columns through the shared column editor.
#include "TeachersDb.h"

#include "lists/UserColumns.h"
#include "testkit/SavedRows.h"
#include "lists/frmOptionDS.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/SchemaOps.h"
#include "teachers/frmDSGV.h"

#include <QToolButton>
#include <gtest/gtest.h>
#include <memory>

namespace teacher_columns_test {

using teacherstest::TeachersDb;

// Follows an added teacher column from the editor into the table Giaovien, its register TabCfgGV2
// and the teacher list. The fixture opens the editor through the form registry, fills its grid
// cell by cell and asks the schema which columns exist. Saving, leaving and deleting go through
// the button handlers, and leaving the editor rebuilds an open teacher list. The other tests cover
// the limit of a hundred names and an account without the right.
class TeacherColumns : public TeachersDb {
protected:
    // The registry name is frmOptionGV but the class is the shared frmOptionDS, which the cast
    // confirms. Deletion on close is switched off because the unique_ptr owns the window;
    // otherwise leaving the editor would delete it a second time.
    std::unique_ptr<frmOptionDS> open()
    {
        auto *w = qobject_cast<frmOptionDS *>(forms::create(QStringLiteral("frmOptionGV")));
        EXPECT_NE(w, nullptr);
        if (w)
            w->setAttribute(Qt::WA_DeleteOnClose, false);
        return std::unique_ptr<frmOptionDS>(w);
    }
    // Type and alignment need both a label to show and a code as the cell's data, so those two
    // cells are set with two values.
    static void fill(frmOptionDS &w, int row, const QString &caption, const QString &kieu, const QString &width)
    {
        w.Grid->SetCell(row, 2, caption);
        w.Grid->SetCell(row, 3, usercolumns::TypeLabel(kieu), kieu);
        w.Grid->SetCell(row, 4, QStringLiteral("1"));
        w.Grid->SetCell(row, 5, width);
        w.Grid->SetCell(row, 6, usercolumns::AlignLabel(2), QStringLiteral("2"));
    }
    // Asks the schema and not the register, so a register row without its column would be noticed.
    bool has(const char *table, const char *column)
    {
        return db::schema::hasColumn(conn(), QLatin1String(table), QLatin1String(column));
    }
};

TEST_P(TeacherColumns, AddedColumnsChangeGiaovienAndShowInTheTeacherList)
{
    teacher(QStringLiteral("KTO_001"), QStringLiteral("Trần Thị"), QStringLiteral("Bình"), 1);
    frmDSGV list;
    list.SapxepDS(QStringLiteral("'','KTO'"), QStringLiteral("TT"), true, false);
    // The list is open before the editor so that leaving the editor has something to rebuild. The
    // new columns are counted from this number.
    const int fixedColumns = list.Grid->Cols();

    auto w = open();
    ASSERT_TRUE(w);
    EXPECT_EQ(w->registerName(), QStringLiteral("TabCfgGV2"));
    EXPECT_EQ(w->objectName(), QStringLiteral("frmOptionGV"));
    w->cmdAdd_Click();
    w->cmdAdd_Click();
    fill(*w, 1, QStringLiteral("Số tiết chuẩn"), QStringLiteral("int"), QStringLiteral("60"));
    fill(*w, 2, QStringLiteral("Ngày ký hợp đồng"), QStringLiteral("datetime"), QStringLiteral("80"));
    ASSERT_TRUE(w->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // Each column and its register row come together, on the teachers' table only.
    EXPECT_TRUE(has("Giaovien", "Fld01"));
    EXPECT_TRUE(has("Giaovien", "Fld02"));
    EXPECT_FALSE(has("Sinhvien", "Fld01"));
    // Type and order are read as one text: the second row filled in becomes Fld02, of type
    // datetime, with order 2.
    EXPECT_EQ(value(QStringLiteral("SELECT Kieu || '/' || TT FROM TabCfgGV2 WHERE FldName = 'Fld02'")).toString(),
              QStringLiteral("datetime/2"));
    // The editor is shared, so a save that went to another table's register would show up here.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg2")), 0);

    // Leaving rebuilds the teacher list with the new columns and lists the unit again.
    w->cmdExit_Click();
    ASSERT_EQ(list.Grid->Cols(), fixedColumns + 2);
    EXPECT_EQ(list.Grid->ColDataType(fixedColumns + 2), int(bmSheet::KindDate));
    EXPECT_EQ(list.Grid->Rows(), 1);

    // A typed value is saved into the added column like any other.
    list.cmdEdit_Click();
    // The int column is the first after the fixed ones and the date column the second, in the
    // order of the register.
    list.Grid->SetCell(1, fixedColumns + 1, QStringLiteral("270"));
    ASSERT_TRUE(list.Save());
    // count() returns the number the query yields, here the stored value itself and not a number
    // of rows.
    EXPECT_EQ(count(QStringLiteral("SELECT Fld01 FROM Giaovien WHERE MaGV = 'KTO_001'")), 270);

    // Dropping the column takes its register row with it.
    auto again = open();
    ASSERT_EQ(again->Grid->Rows(), 2);
    // Delete works on the current row, so row 1, which holds Fld01, is selected first.
    again->Grid->setRow(1);
    again->cmdDel_Click();
    EXPECT_FALSE(has("Giaovien", "Fld01"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfgGV2")), 1);
}

TEST_P(TeacherColumns, Fld00IsTheLastFreeName)
{
    {
        const testkit::Seeding seed("every column name but the last taken");
        // Padding to two digits gives Fld01 to Fld99, which leaves Fld00 as the only free name of
        // the hundred.
        for (int i = 1; i <= 99; ++i)
            db::schema::addColumn(conn(), QStringLiteral("Giaovien"),
                                  db::col::integer(QStringLiteral("Fld%1").arg(i, 2, 10, QLatin1Char('0'))));
    }
    // The name is left empty, so the function has to choose one itself.
    testkit::addUserColumns(QStringLiteral("TabCfgGV2"), {{{}, QStringLiteral("Số tiết"), QStringLiteral("int"), 50, 2, true}});
    EXPECT_TRUE(has("Giaovien", "Fld00"));
    // The order is 1 although 99 columns came before: they were added to the table only, and the
    // order counts the rows of the register.
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM TabCfgGV2 WHERE FldName = 'Fld00'")), 1);
    // With all hundred names taken the editor's save is refused with its message, and nothing changes.
    auto w = open();
    ASSERT_EQ(w->Grid->Rows(), 1);
    w->cmdAdd_Click();
    fill(*w, 2, QStringLiteral("Ghi chú"), QStringLiteral("int"), QStringLiteral("50"));
    EXPECT_FALSE(w->cmdSave_Click());
    // Fatal, because last() must not be called on an empty list.
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("Fld00"))) << boxes.texts.last().toStdString();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfgGV2")), 1);
}

TEST_P(TeacherColumns, WithoutTheRightNoAccountChangesTheTable)
{
    const bool savedStaff = gLaQuantri;
    gLaQuantri = false;
    // The flag and the right are both taken away before the editor opens, so that neither can let
    // the account through.
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaND = 'HT_DSMR_GV'"));
    auto w = open();
    ASSERT_TRUE(w);
    // Going busy and idle again brings the buttons back only with the right.
    w->SetBusy(false);
    // The argument reads the other way round: false makes the window busy and true makes it idle
    // again. The second call is the one that could enable the buttons without asking for the
    // right.
    w->SetBusy(true);
    EXPECT_FALSE(w->cmdAdd->isEnabled());
    EXPECT_FALSE(w->cmdSave->isEnabled());
    EXPECT_FALSE(w->cmdDel->isEnabled());
    EXPECT_FALSE(w->Grid->Editable());
    // The flag is global to the process, so it is put back for the tests that follow.
    gLaQuantri = savedStaff;
}

CAD_DB_TEST(TeacherColumns);

} // namespace teacher_columns_test
