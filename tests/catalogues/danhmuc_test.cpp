// The generic catalogue editor on the catalogues the schema lists.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/modDanhmucDS.h"
#include "shared/grid/GridOrder.h"
#include "testkit/SavedRows.h"
#include "shared/Paths.h"
#include "shared/db/SchemaOps.h"

#include <QFile>

using namespace catalogues;

namespace {

// Layouts are found by table name through the catalogue list, the way the editor reaches them, so
// a catalogue a test adds to that list can be looked up too.
class Danhmuc : public cattest::CatalogueTest {
protected:
    danhmuc::Layout layoutOf(const QString &table)
    {
        for (const danhmuc::Catalogue &c : danhmuc::LoadDanhmuc())
            if (c.table.compare(table, Qt::CaseInsensitive) == 0)
                return danhmuc::Columns(c);
        // This marks the test as failed but does not stop it; the caller goes on with an empty
        // layout.
        ADD_FAILURE() << "no catalogue " << table.toStdString();
        return {};
    }
    int columnOf(const danhmuc::Layout &l, const QString &name)
    {
        // Positions count from 0 and -1 means that the layout has no such column.
        for (int i = 0; i < l.columns.size(); ++i)
            if (l.columns.at(i).name.compare(name, Qt::CaseInsensitive) == 0)
                return i;
        return -1;
    }
};

// A row added in the grid: the layout's cells but the self-numbering one, then TT when kept.
gridsave::Row addedCells(const danhmuc::Layout &l, const QStringList &cells)
{
    // The self-numbering column is left out because the database fills it. A cell missing from the
    // list becomes an empty text.
    QStringList values;
    for (int j = 0; j < l.columns.size(); ++j)
        if (j != l.identity)
            values << cells.value(j);
    return testkit::addedRow(values, {cells.value(l.key)});
}

TEST_P(Danhmuc, HolidaysHideTheKeyAndRefuseAnEmptyDate)
{
    const danhmuc::Layout l = layoutOf("Ngaynghile");
    ASSERT_EQ(l.columns.size(), 2);
    EXPECT_EQ(l.key, 0);
    EXPECT_FALSE(l.columns[0].visible);
    EXPECT_TRUE(l.columns[1].visible);
    EXPECT_EQ(l.columns[1].kind, danhmuc::KindDate);
    EXPECT_EQ(l.columns[1].width, 90);
    EXPECT_EQ(l.cat.right, "DL_NNL");

    // With no keys in use the first one is 001. The key is thus filled, and the fault can only
    // come from the empty date.
    QVector<QStringList> grid{{danhmuc::TaoMaDM({}), ""}};
    EXPECT_EQ(grid[0][0], "001");
    const Fault f = danhmuc::Check(l, grid);
    EXPECT_EQ(f.text, QStringLiteral("Dữ liệu trên cột %1 không thể rỗng.").arg(l.columns[1].caption));
    grid[0][1] = "30/04/2024";
    ASSERT_FALSE(danhmuc::Check(l, grid));
    QVector<gridsave::Row> added{addedCells(l, grid[0])};
    gridsave::save(danhmuc::saveTable(l), added);
    const QVector<QStringList> back = danhmuc::LoadRows(l);
    ASSERT_EQ(back.size(), 1);
    // The date returns in the day/month/year form in which it was typed.
    EXPECT_EQ(back[0], (QStringList{"001", "30/04/2024"}));
    EXPECT_EQ(logRows(), QStringList{"Lưu | Danh mục Ngày nghỉ lễ"});
    // A date the column cannot take is refused before anything is written.
    grid[0][1] = "31/04/2024";
    // April has 30 days, so this text has the form of a date without being one.
    EXPECT_EQ(danhmuc::Check(l, grid).text, QStringLiteral("Dữ liệu trên cột %1 không hợp lệ.").arg(l.columns[1].caption));
}

TEST_P(Danhmuc, SavingAfterARowMoveRenumbersTT)
{
    const danhmuc::Layout l = layoutOf("Quoctich");
    EXPECT_TRUE(l.hasTT);
    EXPECT_EQ(columnOf(l, "TT"), -1); // never shown
    // The places have gaps, so renumbering can be told from merely swapping two values: Nhật ends
    // at 2 and Lào at 3, where a swap would leave 5 and 9.
    rows("Quoctich", "MaQT, Quoctich, TT", {{"001", "Việt Nam", 1}, {"002", "Lào", 5}, {"003", "Nhật", 9}});
    ASSERT_EQ(danhmuc::LoadRows(l).size(), 3);
    // Row 3 moved up: every row takes its new place as its order.
    const QHash<QString, QString> loaded = gridsave::orderAsRead({{"001", 1}, {"002", 5}, {"003", 9}});
    // The rows come in their new grid order, while the loaded places are kept by key, which lets
    // the save compare each row with the place it was read at.
    QVector<gridsave::Row> grid = gridsave::orderRows({{"001", "Việt Nam"}, {"003", "Nhật"}, {"002", "Lào"}}, loaded);
    gridsave::save(danhmuc::orderTable(l, true), grid);
    EXPECT_EQ(one("SELECT TT FROM Quoctich WHERE MaQT = '003'"), "2");
    EXPECT_EQ(one("SELECT TT FROM Quoctich WHERE MaQT = '002'"), "3");
    EXPECT_EQ(danhmuc::LoadRows(l)[1][columnOf(l, "Quoctich")], "Nhật");
}

TEST_P(Danhmuc, DeletesRefusedWhileRowsAreInUse)
{
    // A nationality a student holds: the database refuses.
    const danhmuc::Layout qt = layoutOf("Quoctich");
    rows("Quoctich", "MaQT, Quoctich", {{"001", "Việt Nam"}, {"002", "Lào"}});
    rows("Sinhvien", "MaSV, MaL, Holot, Ten, MaQT", {{"C15ABC01_001", "C15ABC01", "Lê", "An", "001"}});
    const QVector<QStringList> qtRows = danhmuc::LoadRows(qt);
    // As the window's grid delete runs it.
    const auto erase = [this](const danhmuc::Layout &l, const QStringList &row) {
        // Only a starting value. When the database refuses, Delete throws, the assignment is
        // skipped and the exception leaves through this lambda.
        auto result = danhmuc::DeleteResult::NoDelete;
        testkit::insideSave(conn(), {l.cat.table}, [&] { result = danhmuc::Delete(l, row); });
        return result;
    };
    EXPECT_THROW(erase(qt, qtRows[0]), db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Quoctich"), 2);
    EXPECT_EQ(erase(qt, qtRows[1]), danhmuc::DeleteResult::Deleted);
    // The refused delete left no entry; the one logged names the catalogue and the deleted row.
    EXPECT_EQ(logRows(), QStringList{"Xóa | Danh mục Quốc tịch - Lào"});

    // A fee item with payments is refused before any delete is tried.
    rows("Danhmuc", "MaDM, TenDM, MaND, PrimaryKey", {{"Khoanthu", "Khoản thu", "DL_KT", "MaKT"}});
    rows("Khoanthu", "MaKT, Khoanthu", {{"555", "Học phí"}, {"556", "Bảo hiểm"}});
    rows("Hocphi", "MaSV, MaHK, MaKT, Lan, Sotien", {{"C15ABC01_001", "231", "555", 1, 100}});
    const danhmuc::Layout kt = layoutOf("Khoanthu");
    // Payments are reported as a result, not as an exception, unlike the student's nationality
    // above.
    EXPECT_EQ(erase(kt, {"555", "Học phí", ""}), danhmuc::DeleteResult::InUse);
    EXPECT_EQ(erase(kt, {"556", "Bảo hiểm", ""}), danhmuc::DeleteResult::Deleted);

    // A row marked NoDelete stays.
    db::TableDef t{"Loaicongviec",
                   {db::col::text("MaLCV", 10), db::col::text("Ten", 50), db::col::integer("NoDelete")},
                   {"MaLCV"}, {}, {}};
    {
        const testkit::Seeding seed("a catalogue table of the institution's own");
        db::schema::createTable(conn(), t);
    }
    rows("Danhmuc", "MaDM, TenDM, MaND, PrimaryKey", {{"Loaicongviec", "Loại công việc", "DL_LCV", "MaLCV"}});
    rows("Loaicongviec", "MaLCV, Ten, NoDelete", {{"001", "Giảng dạy", 1}});
    const danhmuc::Layout lcv = layoutOf("Loaicongviec");
    // The marker column is part of the layout, so Delete can read it from the row, but the user
    // does not see it.
    ASSERT_GE(lcv.noDelete, 0);
    EXPECT_FALSE(lcv.columns[lcv.noDelete].visible);
    EXPECT_EQ(erase(lcv, danhmuc::LoadRows(lcv)[0]), danhmuc::DeleteResult::NoDelete);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Loaicongviec"), 1);
}

TEST_P(Danhmuc, KeysAndTablesComeOnlyFromTheList)
{
    const danhmuc::Layout l = layoutOf("ChuctrachHD");
    QVector<QStringList> dup{{"001", "Chủ tịch", "Chairman"}, {"001", "Thư ký", ""}};
    const Fault f = danhmuc::Check(l, dup);
    EXPECT_EQ(f.text, "Dữ liệu khóa chính trùng nhau tại các hàng 1 và 2.");
    // The fault points at the first of the two equal keys.
    EXPECT_EQ(f.row, 1);
    // An empty key passes the duplicate test and fails the empty one.
    QVector<QStringList> empty{{"", "Chủ tịch", ""}};
    EXPECT_TRUE(danhmuc::Check(l, empty).text.startsWith("Dữ liệu trên cột"));
    // A key another workstation took meanwhile: the new row gets the next one.
    auto other = openSecond();
    testkit::seeded(*other, QStringLiteral("INSERT INTO ChuctrachHD (MaCTHD, Chuctrach) VALUES ('001', 'Ủy viên')"));
    // The grid proposed 001 before knowing of the other row. The save moves on to 002 and writes
    // that into the grid row's key, leaving the other workstation's row alone.
    QVector<gridsave::Row> grid{addedCells(l, {"001", "Chủ tịch", ""})};
    gridsave::save(danhmuc::saveTable(l), grid);
    EXPECT_EQ(grid[0].key, QStringList{"002"});
    EXPECT_EQ(one("SELECT Chuctrach FROM ChuctrachHD WHERE MaCTHD = '001'"), "Ủy viên");
    // The next key follows the highest number: "x" is skipped, and neither the count of keys nor
    // the last one matters. After 999 there is none, shown by an empty text.
    EXPECT_EQ(danhmuc::TaoMaDM({"998", "x", "12"}), "999");
    EXPECT_EQ(danhmuc::TaoMaDM({"999"}), "");

    // A listed table the database does not hold gives an empty grid; an unlisted one is not opened.
    rows("Danhmuc", "MaDM, TenDM, MaND, PrimaryKey", {{"Khongco", "Không có", "DL_X", "Ma"}});
    danhmuc::Catalogue missing{"Khongco", "Không có", "DL_X", "Ma", -1};
    EXPECT_TRUE(danhmuc::Columns(missing).columns.isEmpty());
    // Users does exist, since SetUp wrote to it, so the empty layout comes from its absence in the
    // list and not from a missing table.
    danhmuc::Catalogue unlisted{"Users", "Tài khoản", "", "MaUser", 1};
    EXPECT_TRUE(danhmuc::Columns(unlisted).columns.isEmpty());
}

TEST_P(Danhmuc, ColumnWidthsAreKeptPerWorkstation)
{
    // The local scratch file of this test.
    db::ConnectionSettings s;
    // A name of its own keeps this run from meeting the widths saved by another.
    s.database = paths::workstationFile(testkit::uniqueName("local") + ".db");
    // open() returns an error text, so an empty one means success.
    ASSERT_EQ(gLocalDB.open(s), "");
    const danhmuc::Layout before = layoutOf("Quoctich");
    const int name = columnOf(before, "Quoctich");
    // Until widths are saved there is no caption for the column, and its name is shown instead.
    EXPECT_EQ(before.columns[name].caption, before.columns[name].name);
    danhmuc::SaveWidths(before, QVector<int>(before.columns.size(), 150));
    // The layout is a snapshot: the saved widths and captions appear only when it is read again.
    const danhmuc::Layout after = layoutOf("Quoctich");
    EXPECT_EQ(after.columns[name].width, 150);
    // The local table came with the captions of the catalogues a new database lists.
    EXPECT_EQ(after.columns[name].caption, "Quốc tịch");
    EXPECT_EQ(layoutOf("ChuctrachHD").columns[columnOf(layoutOf("ChuctrachHD"), "Chuctrach")].caption, "Chức trách hội đồng");
    // One configuration row is kept for each column of the layout, hidden ones included.
    EXPECT_EQ(gLocalDB.scalar(QStringLiteral("SELECT COUNT(*) FROM DanhmucCfg WHERE MaDM = 'Quoctich'")).toInt(),
              before.columns.size());
    // The connection is global, so it is closed for the tests that follow, and before the removal
    // because Windows does not delete a file that is still open.
    gLocalDB.close();
    QFile::remove(s.database);
}

CAD_DB_TEST(Danhmuc);

} // namespace
