// The catalogue dialogs hold their record as loaded: a record changed or
// deleted on another workstation after the dialog opened is refused with the
// question whether to reload, nothing is written and the dialog stays open.
#include "CatalogueTest.h"
#include "testkit/Guard.h"
#include "testkit/Refusal.h"

#include "catalogues/frmDonvi.h"
#include "catalogues/frmKhoahoc.h"
#include "catalogues/frmLophoc.h"
#include "catalogues/frmNganhhoc.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/controls/bmTxCombo.h"

#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <functional>
#include <memory>

using namespace catalogues;

namespace {

// Fixture for the tests below. SetUp stores one row per record that the dialogs open, and
// dialogs() describes each dialog as data, so one test body can open, edit and save them all
// without naming their classes. A new entry there also needs its row in SetUp.
class StaleDialogs : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, and a skip does not
        // stop this one either. Without this check the rows would be written to a connection that
        // may not be ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        grant({"TC_LSH_LO_EDT", "TC_LSH_NG_EDT", "TC_LSH_KH_EDT", "TC_DV_EDT"});
        rows("Khoahoc", "MaKH, Khoahoc, TenKH, HeDT, Nam",
             {{"C15", "Khóa 2015", "Khóa 2015", "C", QVariant()}, {"T01", "Cao học 1", "CH1", "T", 2020}});
        // The class row below refers to this major by CABC, and the class and major dialogs both
        // depend on the pair.
        rows("Nganhhoc", "MaNG, Manganh, Tennganh, Dacdiem, BacDT, BacDTHienthi, BacDTViettat, HeDT, SoHK",
             {{"CABC", "7340301", "Kế toán", "Kế toán", "Đại học", "Đại học", "DH", "C", 8}});
        rows("Lop", "MaL, Ma_L, Tenlop, MaNG, Tuyensinh, Soluong", {{"C15ABC01", "KT1", "Kế toán 1", "CABC", 0, 50}});
        rows("Donvi", "MaDV, Donvi, MaDVcha, MaDVgoc", {{"TRU", "Trường", "0", "TRU"}, {"KTO", "Khoa Kinh tế", "TRU", "TRU"}});
    }

    // One dialog: how it opens on its record, the name box its user edits,
    // the record's row and the column that box writes.
    struct Dialog {
        const char *name;
        // Sets the globals and then constructs the dialog, so a second call opens a second dialog
        // on the same record. The caller owns the result.
        std::function<QDialog *()> open;
        std::function<QLineEdit *(QDialog *)> box;
        // Calls the save handler directly. The master's intake dialog names it cmdSave_Click, the
        // others cmdOk_Click.
        std::function<void(QDialog *)> ok;
        // code is the value of key in the stored row, which need not be the text the dialog is
        // opened with.
        QString table, key, code, column;
    };
    // The order matters: tests below pick the class dialog as entry 0 and the unit dialog as entry
    // 4.
    QVector<Dialog> dialogs()
    {
        return {
            {"class",
             [] {
                 // Mode and key reach the dialog through globals, so both are set right before
                 // construction. An earlier entry has left its own key there.
                 gThemMoi = false;
                 gKeyLSH = "C15ABC01";
                 return new frmLophoc;
             },
             [](QDialog *d) { return static_cast<frmLophoc *>(d)->txtTenlop; },
             [](QDialog *d) { static_cast<frmLophoc *>(d)->cmdOk_Click(); }, "Lop", "MaL", "C15ABC01", "Tenlop"},
            {"major",
             [] {
                 gThemMoi = false;
                 // The key given to the dialog differs from the row's: it is opened with C15ABC,
                 // while the row checked afterwards is CABC.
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
        // Table and column names cannot be bound as parameters, so they are put into the text from
        // the fixed list above. The code is bound.
        return one(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(d.column, d.table, d.key), {d.code});
    }
};

TEST_P(StaleDialogs, ARecordChangedOrDeletedElsewhereIsRefusedAndNotWritten)
{
    enum Elsewhere { Nothing, Changed, Deleted };
    for (const Dialog &d : dialogs()) {
        // Nothing is the control case: the same edit without interference must be saved, which
        // shows that the refusals come from the other workstation's write. The trace prints the
        // enum value, 1 for Changed, 2 for Deleted and 0 for Nothing.
        for (const Elsewhere elsewhere : {Changed, Deleted, Nothing}) {
            SCOPED_TRACE(std::string(d.name) + " " + std::to_string(int(elsewhere)));
            // Each case runs in its own transaction, rolled back at the end, so the next one finds
            // the record as SetUp stored it, even after a delete.
            conn().begin();
            // The dialog has to load the record before the UPDATE or DELETE below. Opened later,
            // it would hold the new state and have nothing stale to refuse.
            std::unique_ptr<QDialog> w(d.open());
            d.box(w.get())->setText(QStringLiteral("Tên sửa ở đây"));
            if (elsewhere == Changed)
                testkit::seeded(conn(), QStringLiteral("UPDATE %1 SET %2 = 'Tên sửa ở máy khác' WHERE %3 = ?").arg(d.table, d.column, d.key),
                            {d.code});
            else if (elsewhere == Deleted)
                testkit::seeded(conn(), QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(d.table, d.key), {d.code});
            // Drops messages shown while opening, so the count below covers the save alone. The
            // answer is set beforehand because the question is asked inside the click.
            boxes.clear();
            answer = controls::AnsNo;
            d.ok(w.get());
            if (elsewhere == Nothing) {
                EXPECT_EQ(boxes, QStringList());
                EXPECT_EQ(w->result(), QDialog::Accepted);
                EXPECT_EQ(stored(d), "Tên sửa ở đây");
            } else {
                const auto kind = elsewhere == Changed ? recordsave::Stale::Changed : recordsave::Stale::Deleted;
                // ASSERT rather than EXPECT, since boxes.at(0) is read next.
                ASSERT_EQ(boxes.size(), 1);
                // The message names the record as typed in the box, not as stored: a change gives
                // "Tên sửa ở đây vừa được sửa".
                EXPECT_TRUE(testkit::isRefusal(boxes.at(0), QStringLiteral("Tên sửa ở đây %1").arg(kind == recordsave::Stale::Changed
                                                                                                        ? QStringLiteral("vừa được sửa")
                                                                                                        : QStringLiteral("vừa bị xóa"))));
                // result() starts as Rejected and becomes Accepted only when the dialog is
                // accepted.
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
    // Two columns change, one the user edited and one he did not, so the reload is seen to refresh
    // the whole form and not just the edited box.
    testkit::seeded(conn(), QStringLiteral("UPDATE Lop SET Tenlop = 'Tên sửa ở máy khác', Ma_L = 'KT9' WHERE MaL = 'C15ABC01'"));
    answer = controls::AnsYes;
    d.ok(w.get());
    EXPECT_NE(w->result(), QDialog::Accepted);
    EXPECT_EQ(d.box(w.get())->text(), "Tên sửa ở máy khác");
    EXPECT_EQ(static_cast<frmLophoc *>(w.get())->txtMa_L->text(), "KT9");
    // The answer is still Yes, so a second refusal would reload again and leave the dialog
    // unaccepted. Passing here shows that the reload also replaced the loaded state that the save
    // compares with.
    d.box(w.get())->setText(QStringLiteral("Tên sửa lần hai"));
    d.ok(w.get());
    EXPECT_EQ(w->result(), QDialog::Accepted);
    // KT9 must survive: the first load held KT1, and a save from that old copy would put it back.
    EXPECT_EQ(one("SELECT Tenlop || '|' || Ma_L FROM Lop WHERE MaL = 'C15ABC01'"), "Tên sửa lần hai|KT9");
}

// The account ticks of the class and unit dialogs are rows of their own:
// workstation B (another dialog, or the accounts window) gives Lan her view
// of the record after A opened its dialog. A's save of its own edit keeps
// B's tick; A ticking Lan as well is refused with the dialog's question, and
// nothing of A's is written.
TEST_P(StaleDialogs, ATickMadeElsewhereIsKeptAndAStaleTickIsRefused)
{
    grant({"HT_RIGHT"});
    // Lan is stored before any dialog opens, because tickLan looks her up in the list the dialog
    // has filled.
    rows("Users", "MaUser, Name, Quantri", {{"Lan", "Trần Lan", 0}});
    struct Kind {
        Dialog d;
        // The table holding the ticks, and its column with the record's code.
        QString rights, column;
        bmTxCombo *(*users)(QDialog *);
    };
    const QVector<Dialog> all = dialogs();
    const Kind kinds[] = {
        {all.at(0), "RightsLop", "MaL", [](QDialog *d) { return static_cast<frmLophoc *>(d)->cboUser; }},
        {all.at(4), "RightsDonvi", "MaDV", [](QDialog *d) { return static_cast<frmDonvi *>(d)->cboUser; }},
    };
    const auto tickLan = [](bmTxCombo *users) { users->setChecked(users->FindItem("Lan", bmTxCombo::bmSItemText), true); };
    for (const Kind &k : kinds) {
        for (const bool aTicksToo : {false, true}) {
            SCOPED_TRACE(std::string(k.d.name) + (aTicksToo ? " A ticks Lan too" : " A renames"));
            conn().begin();
            {
                // The record as its dialog stores it, so a save of B's ticks changes nothing else of it.
                std::unique_ptr<QDialog> first(k.d.open());
                k.d.ok(first.get());
            }
            // A opens before B saves, so the ticks A has loaded do not include Lan's. Opened after
            // B, A would see her tick already set and nothing would be stale.
            std::unique_ptr<QDialog> a(k.d.open());
            {
                std::unique_ptr<QDialog> b(k.d.open());
                tickLan(k.users(b.get()));
                boxes.clear();
                k.d.ok(b.get());
                // Without B's saved tick the checks on A mean nothing, so the test stops here and
                // prints the messages B got.
                ASSERT_EQ(b->result(), QDialog::Accepted) << boxes.join(" / ").toStdString();
            }
            // A renames the record in both runs; the second run adds the tick. That separates an
            // edit beside B's change from one that touches the same ticks.
            k.d.box(a.get())->setText(QStringLiteral("Tên sửa ở máy A"));
            if (aTicksToo)
                tickLan(k.users(a.get()));
            boxes.clear();
            answer = controls::AnsNo;
            k.d.ok(a.get());
            // Expected to be 1 in both runs, for different reasons: a plain rename must leave
            // ticks that A did not touch, and a refused save must leave everything.
            const QString lan = one(QStringLiteral("SELECT Ok FROM %1 WHERE MaUser = 'Lan' AND %2 = ?").arg(k.rights, k.column), {k.d.code});
            EXPECT_EQ(lan, "1") << "B's tick is kept";
            if (aTicksToo) {
                ASSERT_EQ(boxes.size(), 1);
                // The record, and the ticks that changed: Lan's view.
                EXPECT_TRUE(testkit::isRefusal(boxes.at(0), QStringLiteral("Tên sửa ở máy A (quyền xem của tài khoản")));
                EXPECT_TRUE(boxes.at(0).contains(QStringLiteral("Lan"))) << boxes.at(0).toStdString();
                EXPECT_NE(a->result(), QDialog::Accepted);
                // The rename was part of the refused save, so it must be missing along with the
                // tick.
                EXPECT_NE(stored(k.d), "Tên sửa ở máy A") << "nothing of A's is written";
            } else {
                EXPECT_EQ(boxes, QStringList());
                EXPECT_EQ(stored(k.d), "Tên sửa ở máy A");
            }
            a.reset();
            conn().rollback();
        }
    }
}

CAD_DB_TEST(StaleDialogs);

} // namespace
