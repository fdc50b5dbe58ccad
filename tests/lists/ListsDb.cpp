/*
 * Seeds course years, classes and students before a test and puts shared state back after it.
 * SetUp runs the base fixture, saves the globals, installs the message handler, then writes the
 * catalogue rows ahead of the students whose codes point to them. The handler appends to messages
 * and takes from answers, so a test queues its answers before the step that asks. TearDown undoes
 * this and runs the base last.
 */
#include "ListsDb.h"
#include "testkit/Guard.h"

#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"
#include "testkit/DoneNotices.h"

const QVector<ListsDb::Student> &ListsDb::students()
{
    // Expected results in the tests are worked out from these values, so a changed mark, sex, date
    // or status changes them. The first eight characters of maSV must be the class code, since
    // both numberOf and SetUp cut it there.
    static const QVector<Student> s{
        {"C12ABC01_001", "Nguyễn Văn", "An", 0, "05/03/1994", "01", 7.5, 0},
        {"C12ABC01_002", "Trần Thị", "Bình", 1, "12/11/1995", "02", 5, 0},
        {"C12ABC01_003", "Lê", "O'Brien", 0, "01/02/2000", nullptr, 9, 0},
        {"C12ABC01_004", "Phạm", "Lan 50%", 1, nullptr, "09", 6, 0},
        {"C12ABC01_005", "Hồ", "Thu_Hà", -1, "31/01/2000", "01", 8, 1},
        {"C12ABC02_001", "Đỗ", "Anh", 1, "02/02/2000", "01", 4, 0},
        {"C12ABC02_002", "Vũ", "Cường", 0, "15/06/1996", "02", 7, 0},
        {"C12ABC02_003", "Bùi", "Xa'; drop table Sinhvien; --", 0, "20/10/1997", "01", 6.5, 0},
        {"C13ABC01_001", "Mai", "Hà", 1, "01/01/2001", "01", 8.5, 0},
    };
    return s;
}

namespace {
// Numbers are held once: each class has its own letters before the serial.
QString numberOf(const QString &maSV)
{
    const QString maL = maSV.left(8);
    // C12ABC02_003 becomes SVB003. Every class but the first two falls to SVC, so a further class
    // would repeat the numbers of C13ABC01.
    const QString letters = maL == QLatin1String("C12ABC01") ? QStringLiteral("SV")
                            : maL == QLatin1String("C12ABC02") ? QStringLiteral("SVB")
                                                               : QStringLiteral("SVC");
    return letters + maSV.right(3);
}
} // namespace

void ListsDb::SetUp()
{
    testkit::ServicesDb::SetUp();
    // A fatal failure or skip in the base ends only the base call, so it has to be checked here
    // before anything is written.
    if (HasFatalFailure() || IsSkipped())
        return;
    m_savedStatuses = gTinhtrangHienthi;
    m_savedRowAdds = gRowAdds;
    gTinhtrangHienthi = QStringLiteral("0");
    controls::setMessageHandler([this](const controls::MessageRequest &r) {
        messages << r.text;
        // Only the low three bits of the flags tell the button set. The isEmpty test comes first
        // because takeFirst needs a non-empty list.
        if (((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel))
            return answers.isEmpty() || answers.takeFirst() ? int(controls::AnsYes) : int(controls::AnsNo);
        return int(controls::AnsOK);
    });
    m_notices = new testkit::DoneNotices;

    row("Khoahoc", {{"MaKH", "C12"}, {"Khoahoc", "Khóa 12"}});
    row("Khoahoc", {{"MaKH", "C13"}, {"Khoahoc", "Khóa 13"}});
    row("Nganhhoc", {{"MaNG", "CABC"}, {"Tennganh", "Kế toán"}, {"HeDT", "C"}});
    int tt = 0;
    for (const char *ma : {"C12ABC01", "C12ABC02", "C13ABC01"})
        row("Lop", {{"MaL", ma}, {"Tenlop", QStringLiteral("Kế toán ") + QLatin1String(ma).mid(1, 2) + QLatin1Char('/') + QLatin1String(ma).right(1)},
                    {"TT", ++tt}, {"MaNG", "CABC"}});
    row("Dantoc", {{"MaDT", "01"}, {"Dantoc", "Kinh"}, {"TT", 1}});
    row("Dantoc", {{"MaDT", "02"}, {"Dantoc", "Tày"}, {"TT", 2}});
    // A code whose catalogue row has no name.
    row("Dantoc", {{"MaDT", "09"}, {"TT", 3}});
    // Places count from 1 within each class, so C12ABC01_001 and C12ABC02_001 both get TT 1.
    QHash<QString, int> places;
    for (const Student &s : students()) {
        const QString maSV = QLatin1String(s.maSV);
        const QString maL = maSV.left(8);
        const QDate born = s.ngaysinh ? QDate::fromString(QLatin1String(s.ngaysinh), QStringLiteral("dd/MM/yyyy")) : QDate();
        row("Sinhvien", {{"MaSV", maSV},
                         {"MaL", maL},
                         {"TT", ++places[maL]},
                         {"Maso", numberOf(maSV)},
                         {"Holot", QString::fromUtf8(s.holot)},
                         {"Ten", QString::fromUtf8(s.ten)},
                         {"Gioitinh", s.gioitinh < 0 ? QVariant() : QVariant(s.gioitinh)},
                         {"Ngaysinh", born.isValid() ? QVariant(QDateTime(born, QTime(0, 0))) : QVariant()},
                         {"MaDT", s.maDT ? QVariant(QLatin1String(s.maDT)) : QVariant()},
                         {"Mon1", s.mon1},
                         {"Tinhtrang", s.tinhtrang}});
    }
}

void ListsDb::TearDown()
{
    // The handler holds this fixture's pointer, so it must be gone before the fixture is.
    controls::setMessageHandler({});
    delete m_notices;
    m_notices = nullptr;
    gTinhtrangHienthi = m_savedStatuses;
    gRowAdds = m_savedRowAdds;
    gDSTruongSV.clear();
    gSoTruongSV = 0;
    testkit::ServicesDb::TearDown();
}

void ListsDb::grant(const QStringList &rights)
{
    // The old rows go first, so an empty list leaves the account with no rights.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaUser = ?"), {gMaUser});
    for (const QString &r : rights)
        row("Rights", {{"MaUser", gMaUser}, {"MaND", r}, {"Ok", 1}});
}

QStringList ListsDb::codes(const QString &sql, const db::Params &params)
{
    QStringList out;
    conn().forEach(sql, params, [&out](const QSqlQuery &q) { out << db::Value(q.value(0)).toString(); });
    return out;
}

QStringList ListsDb::notices() const
{
    return m_notices ? m_notices->texts : QStringList();
}
