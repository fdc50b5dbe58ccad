/*
 * Loads a major from table Nganhhoc, numbers new ones, checks an edited one and stores it. Load
 * fills a Major together with a snapshot of its stored columns, and Save later compares that
 * snapshot with the row before it overwrites anything. Save does not call Check, so a caller runs
 * Check first and goes on when it gives no fault. For a new major, Save makes the code through
 * TaoMaNG inside its own transaction. The term arithmetic in lastTerm serves the check that
 * existing curricula still fit a changed number of terms.
 */
#include "catalogues/modNganh.h"

#include "shared/Bilingual.h"
#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"
#include <optional>

namespace catalogues::nganh {

namespace {

// Save hands this to the fresh-code insert as its test for a code already in use; a null scalar
// means no row has it.
bool majorExists(const QString &maNG)
{
    return !gConnection.scalar(QStringLiteral("SELECT MaNG FROM Nganhhoc WHERE MaNG = ?"), {maNG}).isNull();
}

// The last term for a course whose first school year is 2000 + y.
QString lastTerm(int y, int n)
{
    // Term codes are three characters: a year before 2010 keeps its leading zero.
    return QStringLiteral("%1").arg(y + (n - 1) / 2, 2, 10, QLatin1Char('0')) + (n % 2 ? QStringLiteral("1") : QStringLiteral("3"));
}

} // namespace

namespace {
// The columns the save writes.
const QStringList kMajorColumns{QStringLiteral("Manganh"),      QStringLiteral("Tennganh"),     QStringLiteral("Dacdiem"),
                           QStringLiteral("DacdiemEN"),    QStringLiteral("Chuyennganh"),  QStringLiteral("Thuocnganh"),
                           QStringLiteral("ThuocnganhEN"), QStringLiteral("BacDT"),        QStringLiteral("BacDTHienthi"),
                           QStringLiteral("BacDTViettat"), QStringLiteral("HeDT"),         QStringLiteral("SoHK")};
} // namespace

Major Load(const QString &maNG)
{
    Major m;
    // Read before the fields, so a change between the two reads is refused at the save.
    m.stored = recordsave::readRow(gConnection, rowOf(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), maNG), kMajorColumns);
    db::Recordset rs = db::Recordset::openTable(gConnection, QStringLiteral("Nganhhoc"), QStringLiteral("MaNG = ?"), {maNG});
    // Without a row the fields keep their defaults, so the caller recognises a missing major by
    // its empty maNG.
    if (rs.Eof())
        return m;
    m.maNG = rs[QStringLiteral("MaNG")].toString();
    m.manganh = rs[QStringLiteral("Manganh")].toString();
    m.tennganh = rs[QStringLiteral("Tennganh")].toString();
    m.tenFull = GetTruongRS(rs, QStringLiteral("Dacdiem"));
    m.thuocnganh = GetTruongRS(rs, QStringLiteral("Thuocnganh"));
    m.chuyennganh = rs[QStringLiteral("Chuyennganh")].toInt() != 0;
    m.bacDT = rs[QStringLiteral("BacDT")].toString();
    m.bacDTViettat = rs[QStringLiteral("BacDTViettat")].toString();
    m.bacDTHienthi = rs[QStringLiteral("BacDTHienthi")].toString();
    m.soHK = rs[QStringLiteral("SoHK")].toInt();
    return m;
}

// The letter is compared with its case, and a letter other than C or T gives an empty list.
QVector<QPair<QString, QString>> Levels(const QString &letter)
{
    if (letter == QLatin1String("C"))
        return {{QStringLiteral("DH"), QStringLiteral("Đại học")}, {QStringLiteral("CD"), QStringLiteral("Cao đẳng")}};
    if (letter == QLatin1String("T"))
        return {{QStringLiteral("THS"), QStringLiteral("Thạc sĩ")}};
    return {};
}

// Counts on from the highest serial, so gaps left by deleted majors stay unused: with C001 and
// C007 stored, k ends at 7 and the result is C008. With no code of the letter k stays 0 and
// numbering starts at 001.
QString TaoMaNG(const QString &letter)
{
    // Held until the saving transaction commits (nothing outside one).
    db::dialect::lockName(gConnection, QStringLiteral("Nganhhoc"), letter);
    int k = 0;
    gConnection.forEach(QStringLiteral("SELECT MaNG FROM Nganhhoc WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaNG"))),
                        {db::dialect::likePrefix(letter)}, [&k](const QSqlQuery &q) {
                            bool ok = false;
                            const QString code = q.value(0).toString().trimmed();
                            const QString digits = code.right(3);
                            const int v = digits.toInt(&ok);
                            // Codes that do not end in three digits are passed over; the size test
                            // also drops a code too short to hold a full serial.
                            if (ok && digits.size() == 3 && v > k)
                                k = v;
                        });
    const QString n = nextSerial(k, 3, 999);
    // An exhausted range is handed on as "" and not as the bare letter, which would look like a
    // code.
    return n.isEmpty() ? n : letter + n;
}

// Takes the year from characters 2 and 3 of the intake code. For C10 and 8 terms the year is 10 +
// 7 / 2 = 13 and the even count ends in 3, giving "133"; 7 terms give "131".
QString TaoMaHKCuoi(const QString &maKH, int n)
{
    return lastTerm(maKH.mid(1, 2).toInt(), n);
}

// Term codes have a fixed width, so they are compared as text. With 8 terms the frame's limit is
// "133", and a frame that reaches "141" is refused. The frame is tested before the classes, and
// the first breach found is the one reported.
QString KiemtraSoHK(const QString &maNG, int n)
{
    // The frame is laid out as a course beginning in school year 10.
    const QString frame = gConnection.scalar(QStringLiteral("SELECT MAX(MaHK) FROM CTDT WHERE MaNG = ?"), {maNG}).toString();
    if (!frame.isEmpty() && frame > TaoMaHKCuoi(QStringLiteral("C10"), n))
        return QStringLiteral("Khung CTĐT của ngành có học kỳ ngoài phạm vi.");
    // Each class's curriculum from its own first year: the intake's year for a
    // master's cohort (its code holds a cohort number), the code's digits otherwise.
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT A.MaL, A.Tenlop, MAX(B.MaHK), MAX(K.Nam) FROM Lop A "
                       "INNER JOIN CTDTLop B ON A.MaL = B.MaL "
                       "LEFT JOIN Khoahoc K ON K.MaKH = substr(A.MaL, 1, 3) "
                       "WHERE substr(A.MaL, 1, 1) || substr(A.MaL, 4, 3) = ? "
                       "GROUP BY A.MaL, A.Tenlop ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("A.Tenlop"))),
        {maNG});
    for (int i = 0; i < rs.rowCount(); ++i) {
        const QString maL = rs.at(i, 0).toString();
        // A class code holds the intake digits in characters 2 and 3 and the major's digits in 4
        // to 6: C1200501 belongs to major C005 and begins in year 12.
        int y = maL.mid(1, 2).toInt();
        // The left join gives no year for an intake missing from Khoahoc; that reads as 0, fails
        // the 2000 test and leaves the digits of the code in use.
        if (maL.startsWith(QLatin1Char('T'), Qt::CaseInsensitive) && rs.at(i, 3).toInt() >= 2000)
            y = rs.at(i, 3).toInt() - 2000;
        if (rs.at(i, 2).toString() > lastTerm(y, n))
            return QStringLiteral("CTĐT của lớp %1 có học kỳ ngoài phạm vi.").arg(rs.at(i, 1).toString());
    }
    return {};
}

// Stops at the first fault and names the dialog control it belongs to, so the order of the tests
// is the order in which the user meets them.
Fault Check(const Major &m, bool adding)
{
    if (m.manganh.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập mã ngành."), QStringLiteral("txtMaNG"));
    if (m.tennganh.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập tên giao diện."), QStringLiteral("txtTenNG"));
    if (m.tenFull.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập tên báo cáo."), QStringLiteral("txtTenNG_Full"));
    if (m.chuyennganh && m.thuocnganh.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập thuộc ngành."), QStringLiteral("txtNganh"));
    if (m.bacDTViettat.isEmpty())
        return faultAt(QStringLiteral("Chưa chọn bậc đào tạo."), QStringLiteral("cboBacDT"));
    if (m.bacDTHienthi.trimmed().isEmpty())
        return faultAt(QStringLiteral("Chưa nhập bậc đào tạo hiển thị."), QStringLiteral("txtBacDT_Hthi"));
    // Also catches 0, the value of a Major for which no number of terms was chosen.
    if (m.soHK < 2 || m.soHK > 12)
        return faultAt(QStringLiteral("Chưa chọn số học kỳ."), QStringLiteral("cboSoHK"));
    // A new major has no curriculum yet.
    if (!adding) {
        // Runs last because it queries the database, and it needs a number of terms already known
        // to be in range.
        const QString outside = KiemtraSoHK(m.maNG, m.soHK);
        if (!outside.isEmpty())
            return faultAt(outside, QStringLiteral("cboSoHK"));
    }
    return {};
}

// Adding and editing share the same column writes and differ in where the code comes from and what
// is verified beforehand. The code is returned so that the caller learns the one made for a new
// major.
QString Save(const Major &m, bool adding, const QString &letter)
{
    // A column added here must also be listed in kMajorColumns, or a change to it made elsewhere
    // would go unnoticed when an edit is saved.
    const auto fill = [&](db::Recordset &rs) {
        rs.set(QStringLiteral("Manganh"), m.manganh.trimmed());
        rs.set(QStringLiteral("Tennganh"), m.tennganh.trimmed());
        SetTruongRS(rs, QStringLiteral("Dacdiem"), m.tenFull);
        rs.set(QStringLiteral("Chuyennganh"), m.chuyennganh ? 1 : 0);
        if (m.chuyennganh)
            SetTruongRS(rs, QStringLiteral("Thuocnganh"), m.thuocnganh);
        else
            rs.set(QStringLiteral("Thuocnganh"), QVariant()); // the English part is left as it is
        rs.set(QStringLiteral("BacDT"), m.bacDT);
        rs.set(QStringLiteral("BacDTHienthi"), m.bacDTHienthi.trimmed());
        rs.set(QStringLiteral("BacDTViettat"), m.bacDTViettat);
        rs.set(QStringLiteral("HeDT"), letter);
        rs.set(QStringLiteral("SoHK"), m.soHK);
    };
    // Opened on the code in both cases; the key is set for an insert alone, so an edit cannot
    // renumber a major.
    const auto write = [&](const QString &code, bool insert) {
        db::Recordset rs = db::Recordset::openTable(gConnection, QStringLiteral("Nganhhoc"), QStringLiteral("MaNG = ?"), {code});
        if (insert) {
            rs.AddNew();
            rs.set(QStringLiteral("MaNG"), code);
        }
        fill(rs);
        rs.Update();
    };
    // Opened before the code is made, because the name lock taken in TaoMaNG lasts until this
    // transaction ends.
    db::Transaction tx(gConnection);
    // An add has no stored record to compare: its writes are the record save's.
    if (adding)
        recordsave::adding(gConnection, {QStringLiteral("Nganhhoc")});
    QString code = m.maNG;
    QString action = QStringLiteral("Sửa ngành");
    if (adding) {
        code = db::insertWithFreshCode(
            gConnection, [&] { return TaoMaNG(letter); }, [&](const QString &c) { write(c, true); }, majorExists,
            QStringLiteral("Đã dùng hết mã ngành của bậc đào tạo này."));
        action = QStringLiteral("Thêm ngành");
    } else {
        // Must come before the write: afterwards the row would hold the new values and no longer
        // match what was loaded.
        recordsave::requireRowAsLoaded(gConnection, rowOf(QStringLiteral("Nganhhoc"), QStringLiteral("MaNG"), code), m.stored);
        write(code, false);
    }
    // Logged before the commit, so the entry and the major are stored together or not at all.
    modHethong::GhiNhatky(kLogNganhhoc, action, code + QStringLiteral(" - ") + m.tennganh);
    tx.commit();
    return code;
}

} // namespace catalogues::nganh
