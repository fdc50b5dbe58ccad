// The catalogue dialogs hold their record as loaded: a record changed or
// deleted on another workstation after the dialog opened is refused with the
// question whether to reload, nothing is written and the dialog stays open.
#include "CatalogueTest.h"

#include "catalogues/frmDonvi.h"
#include "catalogues/frmKhoahoc.h"
#include "catalogues/frmLophoc.h"
#include "catalogues/frmNganhhoc.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace catalogues;

namespace {

class StaleDialogs : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        grant({"TC_LSH_LO_EDT", "TC_LSH_NG_EDT", "TC_LSH_KH_EDT", "TC_DV_EDT"});
        rows("Khoahoc", "MaKH, Khoahoc, TenKH, HeDT, Nam",
             {{"C15", "Khóa 2015", "Khóa 2015", "C", QVariant()}, {"T01", "Cao học 1", "CH1", "T", 2020}});
        rows("Nganhhoc", "MaNG, Manganh, Tennganh, Dacdiem, BacDT, BacDTHienthi, BacDTViettat, HeDT, SoHK",
             {{"CABC", "7340301", "Kế toán", "Kế toán", "Đại học", "Đại học", "DH", "C", 8}});
        rows("Lop", "MaL, Ma_L, Tenlop, MaNG, Tuyensinh, Soluong", {{"C15ABC01", "KT1", "Kế toán 1", "CABC", 0, 50}});
        rows("Donvi", "MaDV, Donvi, MaDVcha, MaDVgoc", {{"TRU", "Trường", "0", "TRU"}, {"KTO", "Khoa Kinh tế", "TRU", "TRU"}});
    }

    // One dialog: how it opens on its record, the name box its user edits,
    // the record's row and the column that box writes.
    struct Dialog {
        const char *name;
        std::function<QDialog *()> open;
        std::function<QLineEdit *(QDialog *)> box;
        std::function<void(QDialog *)> ok;
        QString table, key, code, column;
    };
    QVector<Dialog> dialogs()
    {
        return {
            {"class",
             [] {
                 gThemMoi = false;
                 gKeyLSH = "C15ABC01";
                 return new frmLophoc;
             },
             [](QDialog *d) { return static_cast<frmLophoc *>(d)->txtTenlop; },
             [](QDialog *d) { static_cast<frmLophoc *>(d)->cmdOk_Click(); }, "Lop", "MaL", "C15ABC01", "Tenlop"},
            {"major",
             [] {
                 gThemMoi = false;
                 gKeyLSH = "C15ABC";
                 return new frmNganhhoc;
             },
             [](QDialog *d) { return static_cast<frmNganhhoc *>(d)->txtTenNG; },
             [](QDialog *d) { static_cast<frmNganhhoc *>(d)->cmdOk_Click(); }, "Nganhhoc", "MaNG", "CABC", "Tennganh"},
            {"undergraduate intake",
             [] {
                 gThemMoi = false;
                 gKeyLSH = "C15";
                 return new frmKhoahoc;
             },
             [](QDialog *d) { return static_cast<frmKhoahoc *>(d)->txtTenkhoa; },
             [](QDialog *d) { static_cast<frmKhoahoc *>(d)->cmdOk_Click(); }, "Khoahoc", "MaKH", "C15", "Khoahoc"},
            {"master's intake",
             [] {
                 gThemMoi = false;
                 gKeyLSH = "T01";
                 return new frmKhoahocThS;
             },
             [](QDialog *d) { return static_cast<frmKhoahocThS *>(d)->txtTenkhoa; },
             [](QDialog *d) { static_cast<frmKhoahocThS *>(d)->cmdSave_Click(); }, "Khoahoc", "MaKH", "T01", "Khoahoc"},
            {"unit",
             [] {
                 gThemMoi = false;
                 gKeyDV = "KTO";
                 return new frmDonvi;
             },
             [](QDialog *d) { return static_cast<frmDonvi *>(d)->txtTenDV; },
             [](QDialog *d) { static_cast<frmDonvi *>(d)->cmdOk_Click(); }, "Donvi", "MaDV", "KTO", "Donvi"},
        };
    }
    QString stored(const Dialog &d)
    {
        return one(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(d.column, d.table, d.key), {d.code});
    }
};

TEST_P(StaleDialogs, ARecordChangedOrDeletedElsewhereIsRefusedAndNotWritten)
{
    enum Elsewhere { Nothing, Changed, Deleted };
    for (const Dialog &d : dialogs()) {
        for (const Elsewhere elsewhere : {Changed, Deleted, Nothing}) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(int(elsewhere)));
            conn().begin();
            std::unique_ptr<QDialog> w(d.open());
            d.box(w.get())->setText(QStringLiteral("Tên sửa ở đây"));
            if (elsewhere == Changed)
                conn().exec(QStringLiteral("UPDATE %1 SET %2 = 'Tên sửa ở máy khác' WHERE %3 = ?").arg(d.table, d.column, d.key),
                            {d.code});
            else if (elsewhere == Deleted)
                conn().exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.table, d.key), {d.code});
            boxes.clear();
            answer = controls::AnsNo;
            d.ok(w.get());
            if (elsewhere == Nothing) {
                EXPECT_EQ(boxes, QStringList());
                EXPECT_EQ(w->result(), QDialog::Accepted);
                EXPECT_EQ(stored(d), "Tên sửa ở đây");
            } else {
                const auto kind = elsewhere == Changed ? recordsave::Stale::Changed : recordsave::Stale::Deleted;
                ASSERT_EQ(boxes.size(), 1);
                EXPECT_TRUE(boxes.at(0).startsWith(recordsave::Stale::textOf(kind))) << boxes.at(0).toStdString();
                EXPECT_NE(w->result(), QDialog::Accepted);
                // Not written over, and a deleted record is not made again.
                if (elsewhere == Changed)
                    EXPECT_EQ(stored(d), "Tên sửa ở máy khác");
                else
                    EXPECT_EQ(count(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(d.table, d.key), {d.code}), 0);
            }
            w.reset();
            conn().rollback();
        }
    }
}

TEST_P(StaleDialogs, YesReloadsTheChangedRecordAndTheNextSaveStoresIt)
{
    const Dialog d = dialogs().at(0);
    std::unique_ptr<QDialog> w(d.open());
    d.box(w.get())->setText(QStringLiteral("Tên sửa ở đây"));
    conn().exec(QStringLiteral("UPDATE Lop SET Tenlop = 'Tên sửa ở máy khác', Ma_L = 'KT9' WHERE MaL = 'C15ABC01'"));
    answer = controls::AnsYes;
    d.ok(w.get());
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(d.box(w.get())->text(), "Tên sửa ở máy khác");
    EXPECT_EQ(static_cast<frmLophoc *>(w.get())->txtMa_L->text(), "KT9");
    d.box(w.get())->setText(QStringLiteral("Tên sửa lần hai"));
    d.ok(w.get());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    EXPECT_EQ(one("SELECT Tenlop || '|' || Ma_L FROM Lop WHERE MaL = 'C15ABC01'"), "Tên sửa lần hai|KT9");
}

CAD_DB_TEST(StaleDialogs);

} // namespace
