// The activity-log viewer: the span of whole days, the account chooser, the
// rows newest first, and deleting rows, which only an administrator may do
// and which leaves one entry behind.
#include "AdminDb.h"
#include "testkit/Guard.h"

#include "admin/frmNhatky.h"
#include "admin/modNhatky.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"

#include <QToolButton>

namespace {

// Five whole days, both ends included. The fixture puts one row a second before the first day and
// one at midnight after the last, so an edge that is off by a single second changes the results.
const QDate kFirst(2025, 5, 1), kLast(2025, 5, 5);

// Six log rows, four of them inside the span. The counts of 6 in the tests below rest on this
// number, so a row added here changes them too.
class Nhatky : public AdminDb {
protected:
    void SetUp() override
    {
        AdminDb::SetUp();
        // A fatal failure or a skip inside the base SetUp leaves only that function. Without this
        // test the rows below would still be written, to a database that may not be ready.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Minh holds HT_NHATKY and is still refused the delete below: that right alone is not
        // enough for it.
        account("Minh", "m", false, {"HT_NHATKY"});
        // Each fixture row carries the same Cuaso, "Hồ sơ". The delete test finds the entry the
        // delete wrote by looking for another value there.
        const auto log = [this](const char *user, const QDate &d, const QTime &t, const char *action) {
            row("Nhatky", {{"Thoigian", QDateTime(d, t)}, {"MaUser", user}, {"Cuaso", "Hồ sơ"}, {"Congviec", action}});
        };
        log("admin", kFirst.addDays(-1), QTime(23, 59, 59), "before");
        log("admin", kFirst, QTime(0, 0), "first");
        log("Minh", kFirst.addDays(2), QTime(12, 0), "middle");
        log("an", kFirst.addDays(3), QTime(8, 0), "teacher");
        // This account is listed in the chooser with nothing after the dash, so a row whose user
        // has no name still shows.
        log("ghost", kLast, QTime(23, 59, 59), "last");
        log("admin", kLast.addDays(1), QTime(0, 0), "after");
    }
    QStringList actions(const QVector<modNhatky::Row> &rows)
    {
        QStringList out;
        for (const modNhatky::Row &r : rows)
            out << r.congviec;
        return out;
    }
};

TEST_P(Nhatky, TheSpanHoldsWholeDaysNewestFirst)
{
    EXPECT_EQ(actions(modNhatky::Load(kFirst, kLast, modNhatky::kAll)), (QStringList{"last", "teacher", "middle", "first"}));
    const QVector<modNhatky::Row> minh = modNhatky::Load(kFirst, kLast, "Minh");
    ASSERT_EQ(minh.size(), 1);
    // The user is shown in lower case although the row was stored as "Minh".
    EXPECT_EQ(minh.first().user, "minh");
    EXPECT_EQ(minh.first().thoigian, "03/05/2025 - 12:00:00");
    EXPECT_EQ(modNhatky::Load(kFirst, kLast, modNhatky::kAll).first().thoigian, "05/05/2025 - 23:59:59");

    QStringList texts, keys;
    for (const modNhatky::UserItem &u : modNhatky::Users(kFirst, kLast)) {
        texts << u.text;
        keys << u.key;
    }
    // The texts show accounts in lower case, while the keys keep "Minh" as written. The entry for
    // all accounts comes last and has the key "All".
    EXPECT_EQ(texts, (QStringList{"admin - Người admin", "an - Nguyễn An", "ghost - ", "minh - Người Minh", "Tất cả user"}));
    EXPECT_EQ(keys, (QStringList{"admin", "an", "ghost", "Minh", "All"}));

    // A first day after the last lists nothing, and says nothing.
    EXPECT_TRUE(modNhatky::Load(kLast, kFirst, modNhatky::kAll).isEmpty());
    // Only the entry for all accounts is left, so the chooser is not empty even without rows.
    EXPECT_EQ(modNhatky::Users(kLast, kFirst).size(), 1);

    // More rows than a 16-bit counter holds.
    row("Nhatky", {{"Thoigian", QDateTime(QDate(2024, 1, 2), QTime(9, 0))}, {"MaUser", "bulk"}, {"Congviec", "x"}});
    // The recursion yields 1 to 39999, one copy of the bulk row for each. With the row itself that
    // makes 40000, beyond the 32767 of a signed 16-bit counter.
    testkit::seeded(conn(), "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 39999) "
                "INSERT INTO Nhatky (Thoigian, MaUser, Congviec) SELECT t.Thoigian, t.MaUser, t.Congviec FROM n, "
                "(SELECT Thoigian, MaUser, Congviec FROM Nhatky WHERE MaUser = 'bulk') t");
    EXPECT_EQ(modNhatky::Load(QDate(2024, 1, 2), QDate(2024, 1, 2), "bulk").size(), 40000);
}

TEST_P(Nhatky, OnlyAnAdministratorDeletesAndTheDeleteIsLogged)
{
    // As the window's grid delete runs it.
    const auto erase = [this](const QVector<qint64> &ids, qint64 *deleted = nullptr) {
        // An empty refusal means the delete went through.
        QString refusal;
        testkit::insideSave(conn(), {QStringLiteral("Nhatky")}, [&] { refusal = modNhatky::Delete(ids, deleted); });
        return refusal;
    };
    QVector<qint64> ids;
    // The ids of the two ends of the span are taken, so the logged range further down runs from
    // its first second to its last.
    for (const modNhatky::Row &r : modNhatky::Load(kFirst, kLast, modNhatky::kAll))
        if (r.congviec == QLatin1String("first") || r.congviec == QLatin1String("last"))
            ids << r.id;
    ASSERT_EQ(ids.size(), 2);

    signInStaff("Minh");
    // Starting at -1 shows that a refused delete still sets the counter, to 0.
    qint64 deleted = -1;
    EXPECT_EQ(erase(ids, &deleted), "Chỉ quản trị hệ thống mới được xóa nhật ký.");
    EXPECT_EQ(deleted, 0);
    signInTeacher("an", "BMT001");
    // No counter is passed here: the pointer may be null.
    EXPECT_FALSE(erase(ids).isEmpty());
    // Still the six fixture rows, so a refusal leaves no entry of its own either.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 6);

    signInStaff("admin");
    EXPECT_EQ(erase(ids, &deleted), "");
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(actions(modNhatky::Load(kFirst, kLast, modNhatky::kAll)), (QStringList{"teacher", "middle"}));
    // The entry holds the number of rows removed and the times of the oldest and the newest of
    // them.
    EXPECT_EQ(value("SELECT Cuaso || '|' || Congviec || '|' || Ghichu FROM Nhatky WHERE MaUser = 'admin' AND Cuaso <> 'Hồ sơ'")
                  .toString(),
              "Nhật ký sử dụng|Xóa|2 mục, từ 01/05/2025 00:00:00 đến 05/05/2025 23:59:59");
}

TEST_P(Nhatky, TheWindowTicksDeletesAndRebuildsItsChooser)
{
    frmNhatky w(kFirst, kLast);
    EXPECT_EQ(w.Grid->Rows(), 4);
    EXPECT_EQ(w.cboUser->ListCount(), 5);
    EXPECT_EQ(w.cboUser->SelItemText(), "All");
    EXPECT_EQ(w.Grid->CellText(1, frmNhatky::colThoigian), "05/05/2025 - 23:59:59");
    EXPECT_TRUE(w.cmdDel->isEnabled());

    // One account chosen, then the chooser rebuilt by a refresh, "All" again.
    w.cboUser->setListIndex(w.cboUser->FindItem("Minh", bmTxCombo::bmSItemText));
    // Load keeps the chosen account and finds its single row. Refresh, below, goes back to all
    // four.
    w.Load();
    EXPECT_EQ(w.Grid->Rows(), 1);
    w.Refresh();
    EXPECT_EQ(w.Grid->Rows(), 4);

    // Delete with nothing ticked: said so, nothing asked or deleted.
    w.cmdDel_Click();
    EXPECT_TRUE(messages.contains("Chưa chọn mục nào để xóa.")) << messages.join('\n').toStdString();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 6);
    // One row is ticked this time, so the question is asked, and the scripted answer is no.
    w.Grid->setCellText(2, frmNhatky::colChon, "1");
    answers = {false};
    w.cmdDel_Click();
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 6);

    // Everything ticked, one row hidden by a filter and one deleted
    // elsewhere since the load: the others shown go, the one already gone
    // refuses nothing, the hidden one stays.
    w.cmdCheck_Click();
    // Row 1, "last", is hidden after the ticking, so it is ticked and hidden at once when the
    // delete runs.
    w.Grid->setRowSelected(1, false);
    // The window is not told, so its grid still holds the row and passes on an id that no longer
    // exists.
    testkit::seeded(conn(), "DELETE FROM Nhatky WHERE Congviec = 'middle'");
    messages.clear();
    w.cmdDel_Click();
    EXPECT_TRUE(messages.filter("máy khác").isEmpty()) << messages.join('\n').toStdString();
    EXPECT_EQ(notices(), QStringList{"Xóa xong"});
    ASSERT_EQ(w.Grid->Rows(), 1);
    EXPECT_EQ(w.Grid->CellText(1, frmNhatky::colCongviec), "last");
    // Six rows less "middle", "teacher" and "first" leave three, and the new entry makes four.
    EXPECT_EQ(count("SELECT COUNT(*) FROM Nhatky"), 4) << "the two outside the span, the hidden row and the delete's own entry";
    // Three ticked rows were shown, but one was already gone, so the entry says 2.
    EXPECT_TRUE(value("SELECT Ghichu FROM Nhatky WHERE Cuaso = 'Nhật ký sử dụng'").toString().startsWith("2 mục"))
        << "the entry counts what this delete removed";

    signInStaff("Minh");
    // The span is a day wider on both sides and still has rows to show, so the button is off
    // because of the account and not for want of rows.
    frmNhatky other(kFirst.addDays(-1), kLast.addDays(1));
    EXPECT_FALSE(other.cmdDel->isEnabled());
}

CAD_DB_TEST(Nhatky);

} // namespace
