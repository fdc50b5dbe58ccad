/*
 * Prepares a small database and sign-in state for administration tests and replaces the dialogs
 * that would wait for a user. SetUp runs the base fixture first, then installs the message
 * handler, inserts the rows, creates the admin account and signs it in through the program's
 * globals. Tests steer Yes/No boxes through answers and read back messages, notices() and the
 * database helpers. TearDown undoes the handler and the notices before the base fixture closes
 * down.
 */
#include "AdminDb.h"
#include "testkit/Guard.h"

#include "shared/controls/MessageBox.h"
#include "shared/modHethong.h"
#include "testkit/DoneNotices.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

void AdminDb::SetUp()
{
    testkit::ServicesDb::SetUp();
    // A fatal failure or skip inside the base SetUp only returns from that function, so it has to
    // be checked here before the inserts run.
    if (HasFatalFailure() || IsSkipped())
        return;
    controls::setMessageHandler([this](const controls::MessageRequest &r) {
        messages << r.text;
        // The low three bits of the flags select the button set. Testing isEmpty() first keeps
        // takeFirst() off an empty list and makes Yes the default; each box of these two kinds
        // uses up one queued answer.
        if (((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel))
            return answers.isEmpty() || answers.takeFirst() ? int(controls::AnsYes) : int(controls::AnsNo);
        return int(controls::AnsOK);
    });
    m_notices = new testkit::DoneNotices;

    for (const auto &[ma, ten] : {std::pair{"C12", "Khóa 12"}, {"C13", "Khóa 13"}})
        row("Khoahoc", {{"MaKH", ma}, {"Khoahoc", ten}});
    row("Nganhhoc", {{"MaNG", "CABC"}, {"Tennganh", "Kế toán"}, {"HeDT", "C"}});
    int tt = 0;
    // TT numbers the classes 1 to 4 in list order.
    for (const char *ma : {"C12ABC01", "C12ABC02", "C13ABC01", "C13ABCTS"})
        row("Lop", {{"MaL", ma}, {"Tenlop", QStringLiteral("Lớp ") + QLatin1String(ma)}, {"TT", ++tt}, {"MaNG", "CABC"}});
    for (const auto &[ma, ten, cha] : {std::tuple{"TRU", "Trường", "0"}, {"KTO", "Khoa Kinh tế", "TRU"},
                                       {"BMT", "Bộ môn Toán", "KTO"}, {"KXD", "Khoa Xây dựng", "TRU"}})
        row("Donvi", {{"MaDV", ma}, {"Donvi", QString::fromUtf8(ten)}, {"MaDVcha", cha}});
    for (const auto &[ma, ten, cha] : {std::tuple{"NP1", "Nhà A", "0"}, {"NP2", "Phòng máy", "NP1"}, {"NP3", "Nhà B", "0"}})
        row("Nhomphong", {{"MaNP", ma}, {"Nhomphong", QString::fromUtf8(ten)}, {"MaNPcha", cha}});
    row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Toán"}});
    // The unit and the name come out of the code itself: 121KTO010101 gives unit KTO (three
    // characters from index 3) and a name ending in 01.
    for (const char *lhp : {"121KTO010101", "121KTO010102", "122KXD010101"})
        row("LopHP", {{"MaLHP", lhp}, {"Tenlop", QStringLiteral("Toán ") + QLatin1String(lhp).right(2)}, {"MaHP", "0101"},
                      {"MaDV", QLatin1String(lhp).mid(3, 3)}, {"LockND", 0}});
    row("Giaovien", {{"MaGV", "BMT001"}, {"MaDV", "BMT"}, {"TT", 1}, {"Hoten", "Nguyễn An"}, {"Maso", "an"}});

    account(QStringLiteral("admin"), QStringLiteral("quantri"), true, {});
    // The account was created with no rights of its own; this grants it one row for each entry in
    // Noidung.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) SELECT 'admin', MaND, 1 FROM Noidung"));
    // The scope rows are copied from the tables filled above, so this must follow those inserts.
    // Rows a test adds later are not granted to admin.
    for (const auto &[table, column, source] : {std::tuple{"RightsLop", "MaL", "Lop"}, {"RightsLopHP", "MaLHP", "LopHP"},
                                                {"RightsDonvi", "MaDV", "Donvi"}, {"RightsNhomphong", "MaNP", "Nhomphong"}})
        testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (MaUser, %2, Ok) SELECT 'admin', %2, 1 FROM %3")
                        .arg(QLatin1String(table), QLatin1String(column), QLatin1String(source)));
    signInStaff(QStringLiteral("admin"));
    gKeyLSHLuu = QStringLiteral("C");
    gBacDTLHPLuu = QStringLiteral("C");
    gKeyLHPLuu.clear();
    gKeyDVLuu.clear();
    gKeyNPLuu.clear();
}

void AdminDb::TearDown()
{
    // The handler captures this fixture and must be gone before the fixture is destroyed.
    controls::setMessageHandler({});
    delete m_notices;
    m_notices = nullptr;
    testkit::ServicesDb::TearDown();
}

QStringList AdminDb::notices() const
{
    // Outside the span between SetUp and TearDown there is no recorder, and the list is empty.
    return m_notices ? m_notices->texts : QStringList();
}

void AdminDb::account(const QString &name, const QString &password, bool quantri, const QStringList &rights,
                      const QStringList &classes, const QStringList &sections, const QStringList &units,
                      const QStringList &rooms)
{
    row("Users", {{"MaUser", name}, {"pass", modHethong::HashPassword(password)}, {"Name", QStringLiteral("Người ") + name},
                  {"Quantri", quantri ? 1 : 0}, {"Doichung", 0}});
    for (const QString &r : rights)
        row("Rights", {{"MaUser", name}, {"MaND", r}, {"Ok", 1}});
    const auto scope = [&](const char *table, const char *column, const QStringList &codes) {
        // Table and column names cannot be bound as SQL parameters, so they are put into the text
        // from literals, while the user and code are bound.
        for (const QString &c : codes)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (MaUser, %2, Ok) VALUES (?, ?, 1)").arg(QLatin1String(table), QLatin1String(column)),
                        {name, c});
    };
    scope("RightsLop", "MaL", classes);
    scope("RightsLopHP", "MaLHP", sections);
    scope("RightsDonvi", "MaDV", units);
    scope("RightsNhomphong", "MaNP", rooms);
}

void AdminDb::signInStaff(const QString &user)
{
    // Sets the globals directly: no password is checked and the Users row is not read, so
    // gLaQuantri becomes true whatever the account's Quantri column holds.
    gMaUser = user;
    gLaQuantri = true;
    gMaGV.clear();
}

void AdminDb::signInTeacher(const QString &login, const QString &maGV)
{
    gMaUser = login;
    gLaQuantri = false;
    gMaGV = maGV;
}

QStringList AdminDb::granted(const char *table, const char *column, const QString &user)
{
    QStringList out;
    conn().forEach(QStringLiteral("SELECT %1 FROM %2 WHERE MaUser = ? AND Ok = 1 ORDER BY %1").arg(QLatin1String(column), QLatin1String(table)),
                   {user}, [&out](const QSqlQuery &q) { out << q.value(0).toString(); });
    // In the program's order, whatever the engine's collation does with "_".
    out.sort(Qt::CaseInsensitive);
    return out;
}

QStringList AdminDb::logRows()
{
    QStringList out;
    conn().forEach(QStringLiteral("SELECT Congviec, Ghichu FROM Nhatky ORDER BY ID"), {}, [&out](const QSqlQuery &q) {
        out << q.value(0).toString() + QStringLiteral(" | ") + q.value(1).toString();
    });
    return out;
}
