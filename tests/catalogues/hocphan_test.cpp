// Course units of the catalogue window: code maker, checks, save and delete.
#include "CatalogueTest.h"
#include "testkit/Guard.h"

#include "catalogues/modHocphanDS.h"
#include "testkit/SavedRows.h"
#include "shared/Globals.h"

using namespace catalogues;

namespace {

class Hocphan : public cattest::CatalogueTest {};

hocphan::Row course(const QString &code, const QString &maso, const QString &name)
{
    hocphan::Row r;
    r.maHP = code;
    r.maso = maso;
    r.hocphan = name;
    r.viettat = name.left(3);
    return r;
}

// A course added in the grid under a proposed code: Maso, Hocphan, Viettat and the other names empty.
gridsave::Row added(const QString &code, const QString &maso, const QString &name)
{
    return testkit::addedRow({maso, name, name.left(3), {}, {}, {}, {}}, {code});
}

TEST_P(Hocphan, CodeMakerStepsOverReservedAndStoredCodes)
{
    // The schema seeds the thesis course 3000.
    EXPECT_EQ(hocphan::TaoMaHP("C", {}), "0001");
    EXPECT_EQ(hocphan::TaoMaHP("T", {}), "3001");
    EXPECT_EQ(hocphan::TaoMaHP("C", {"0151", ""}), "0152");
    // 1000 and 2000 end in 000: never made.
    EXPECT_EQ(hocphan::TaoMaHP("C", {"0999"}), "1001");
    EXPECT_EQ(hocphan::TaoMaHP("C", {"1999"}), "2001");
    // The end of a level's range is refused, never wrapped into the next level.
    EXPECT_EQ(hocphan::TaoMaHP("C", {"2999"}), "");
    EXPECT_EQ(hocphan::TaoMaHP("T", {"4999"}), "");
    EXPECT_EQ(hocphan::TaoMaHP("X", {}), "");
    // A stored code the grid does not show (another workstation's) is not made again.
    rows("Hocphan", "MaHP, Hocphan, Viettat, Maso", {{"0007", "Toán", "T", "M7"}, {"3005", "Kinh tế", "KT", "K5"}});
    EXPECT_EQ(hocphan::TaoMaHP("C", {"0003"}), "0008");
    EXPECT_EQ(hocphan::TaoMaHP("T", {}), "3006");
}

TEST_P(Hocphan, ChecksReportTheFirstFault)
{
    const auto unchanged = [](hocphan::Row r) {
        r.changed = false;
        return r;
    };
    struct Case {
        QVector<hocphan::Row> rows;
        QString text;
        int row, col;
    };
    hocphan::Row noShort = course("0001", "A1", "Toán");
    noShort.viettat = " ";
    const Case cases[] = {
        {{course("0001", "A1", "Toán"), noShort}, "Chưa nhập đầy đủ thông tin.", 2, 0},
        {{course("001", "A1", "Toán")}, "Mã phải có độ dài là 4 ký tự.", 1, 0},
        {{course("0001", "A1", "Toán"), course("0002", "A2", "Lý"), course("0003", "A3", "Hóa"),
          course("0004", "A4", "Sinh"), course("0005", "A2", "Sử")},
         "Mã số trùng nhau tại hàng 2 và 5.", 5, 3},
        {{course("0001", "A1", "Toán"), course("0002", "A2", " Toán ")}, "Tên trùng nhau tại hàng 1 và 2.", 2, 4},
        {{course("0001", "A1", "Toán"), course("0001", "A2", "Lý")}, "Mã HP trùng nhau tại hàng 1 và 2.", 2, 2},
        // Names differing only in letter case are two courses.
        {{course("0001", "A1", "Toán"), course("0002", "A2", "TOÁN")}, "", 0, 0},
        // Rows left as loaded are not checked, nor their repeats among themselves;
        // a changed row repeating one of them is.
        {{unchanged(noShort), unchanged(course("0002", "A2", "Lý")), unchanged(course("0003", "A3", "Lý"))}, "", 0, 0},
        {{unchanged(course("0002", "A2", "Lý")), course("0003", "A3", "Lý")}, "Tên trùng nhau tại hàng 1 và 2.", 2, 4},
    };
    for (const Case &c : cases) {
        const Fault f = hocphan::Check("C", c.rows);
        EXPECT_EQ(f.text, c.text);
        EXPECT_EQ(f.row, c.row) << c.text.toStdString();
        EXPECT_EQ(f.col, c.col) << c.text.toStdString();
    }
    EXPECT_EQ(hocphan::Check("", {}).text, "Chưa chọn bậc đào tạo.");
}

TEST_P(Hocphan, SaveInsertsNewRowsUpdatesChangedOnesAndLogsAdditions)
{
    rows("Hocphan", "MaHP, Hocphan, Viettat, Maso", {{"0001", "Toán", "T", "M1"}});
    const gridsave::Table table = hocphan::saveTable("C");
    QVector<gridsave::Row> grid{testkit::loadedRow(table, {"0001"}), added("0002", "M2", "Lý"), added("0003", "M3", "Hóa")};
    grid[0].values[1] = QStringLiteral(" Toán cao cấp ");
    gridsave::save(table, grid);
    EXPECT_EQ(one("SELECT Hocphan FROM Hocphan WHERE MaHP = '0001'"), " Toán cao cấp ");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocphan WHERE MaHP IN ('0002', '0003')"), 2);
    EXPECT_EQ(logRows(), (QStringList{"Thêm học phần | Lý", "Thêm học phần | Hóa"}));
    EXPECT_TRUE(hocphan::Load("T").isEmpty());
    // A course deleted elsewhere is not made again by a window that still shows it.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Hocphan WHERE MaHP = '0003'"));
    grid[2].values[1] = QStringLiteral("Hóa học");
    QVector<gridsave::Row> stale{grid[2]};
    EXPECT_THROW(gridsave::save(table, stale), gridsave::Refused);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocphan WHERE MaHP = '0003'"), 0);
}

TEST_P(Hocphan, NewRowWhoseCodeWasTakenMeanwhileGetsTheNextOne)
{
    QVector<gridsave::Row> grid{added(hocphan::TaoMaHP("C", {}), "M1", "Toán")};
    // Another workstation stores 0001 between the Add and the Save.
    auto other = openSecond();
    testkit::seeded(*other, QStringLiteral("INSERT INTO Hocphan (MaHP, Hocphan, Viettat, Maso) VALUES ('0001', 'Văn', 'V', 'V1')"));
    gridsave::save(hocphan::saveTable("C"), grid);
    EXPECT_EQ(grid[0].key, QStringList{"0002"});
    EXPECT_EQ(one("SELECT Hocphan FROM Hocphan WHERE MaHP = '0001'"), "Văn");
    EXPECT_EQ(one("SELECT Hocphan FROM Hocphan WHERE MaHP = '0002'"), "Toán");
}

TEST_P(Hocphan, DeleteRefusesACourseInUse)
{
    rows("Hocphan", "MaHP, Hocphan, Viettat, Maso", {{"0001", "Toán", "T", "M1"}, {"0002", "Lý", "L", "M2"}});
    rows("CTDT", "MaNG, MaHP, MaHK", {{"CABC", "0001", "101"}});
    const auto erase = [this](const QString &code, const QString &maso) {
        testkit::insideSave(conn(), {QStringLiteral("Hocphan")}, [&] { hocphan::Delete(code, maso); });
    };
    EXPECT_THROW(erase("0001", "M1"), db::DbError);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocphan WHERE MaHP = '0001'"), 1);
    erase("0002", "M2");
    EXPECT_EQ(count("SELECT COUNT(*) FROM Hocphan WHERE MaHP = '0002'"), 0);
    EXPECT_EQ(logRows(), QStringList{"Xoá học phần | M2"});
}

CAD_DB_TEST(Hocphan);

} // namespace
