#include "sections/modLopHP.h"

#include "catalogues/AccountTicks.h"
#include "fees/modHocphi.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/db/LockedWrite.h"

#include <cmath>
#include <optional>
#include <utility>

namespace {

// Tables whose rows name a section by MaLHP, LopHP last. Tables an older
// database lacks are skipped.
const char *const kSectionTables[] = {
    "Dangkyhoc", "SinhvienLopHP", "KetquaLopHP1", "KetquaLopHP1DC", "KetquaLopHP2", "KetquaLopHP2DC", "Ketqua",
    "Nhapdiem",  "Diemdanh",      "TKB",          "RightsLopHP",    "t_ThongbaoLHP", "LopHP",
};

// Codes compare as the database compares them.
bool sameCode(const QString &a, const QString &b)
{
    return a.trimmed().compare(b.trimmed(), Qt::CaseInsensitive) == 0;
}

QVariant nullIfZero(qint64 v) { return v == 0 ? QVariant() : QVariant(v); }
QVariant nullIfEmpty(const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); }

// The columns the editor writes, in the order writeColumns binds them.
const QStringList kSectionColumns{
    QStringLiteral("Tenlop"),   QStringLiteral("MaHK"),     QStringLiteral("MaHP"),       QStringLiteral("MaGV"),
    QStringLiteral("MaDV"),     QStringLiteral("MaKND"),    QStringLiteral("MaCT1"),      QStringLiteral("MaCT2"),
    QStringLiteral("MaLLHP"),   QStringLiteral("Hocphi"),   QStringLiteral("Dongia"),     QStringLiteral("SoTC"),
    QStringLiteral("Tongsotiet"), QStringLiteral("Sotiettuan"), QStringLiteral("Solanmin"), QStringLiteral("Solanmax"),
    QStringLiteral("Soluong"),  QStringLiteral("MaLP"),     QStringLiteral("MaNLHP"),     QStringLiteral("Tonghocphi")};

recordsave::RowRef sectionRow(const QString &code)
{
    return {QStringLiteral("LopHP"), {{QStringLiteral("MaLHP"), code}}};
}

// The section row's columns from the editor's values.
void writeColumns(db::Connection &c, const QString &code, const modLopHP::LopHPInput &in, const QString &unit)
{
    c.exec(QStringLiteral("UPDATE LopHP SET Tenlop = ?, MaHK = ?, MaHP = ?, MaGV = ?, MaDV = ?, MaKND = ?, MaCT1 = ?, "
                          "MaCT2 = ?, MaLLHP = ?, Hocphi = ?, Dongia = ?, SoTC = ?, Tongsotiet = ?, Sotiettuan = ?, "
                          "Solanmin = ?, Solanmax = ?, Soluong = ?, MaLP = ?, MaNLHP = ?, Tonghocphi = ? WHERE MaLHP = ?"),
           {in.tenlop.trimmed(), in.maHK, in.maHP, in.maGV, unit, in.maKND,
            in.maKND == 1 ? QVariant(in.maCT) : QVariant(), in.maKND == 2 ? QVariant(in.maCT) : QVariant(), in.maLLHP,
            in.hocphi, nullIfZero(in.dongia), in.soTC, in.tongsotiet, nullIfZero(in.sotiettuan),
            nullIfZero(in.solanmin), nullIfZero(in.solanmax), in.soluong, nullIfEmpty(in.maLP), nullIfEmpty(in.maNLHP),
            modLopHP::TinhTonghocphi(in.hocphi, in.soTC), code});
}

// Inserts a new section under the next free code of the prefix. Two
// workstations may compute the same code; the key refuses the second insert
// and the code is made again.
QString insertNew(db::Connection &c, const QString &prefix)
{
    for (int attempt = 0;; ++attempt) {
        const QString code = modLopHP::TaoMaLHP(prefix, c);
        c.begin();
        try {
            c.exec(QStringLiteral("INSERT INTO LopHP (MaLHP, Dadangky) VALUES (?, 0)"), {code});
            c.commit();
            return code;
        } catch (const db::DbError &) {
            c.rollback();
            if (attempt >= 4)
                throw;
        }
    }
}

} // namespace

namespace modLopHP {

QString TaoMaLHP(const QString &prefix, db::Connection &c)
{
    // Inside a save the prefix's numbering is held until it commits, so a
    // second workstation reads the code this one adds.
    db::dialect::lockName(c, QStringLiteral("LopHP"), prefix);
    // The highest serial among codes of the prefix (12 characters, ending in two digits).
    int highest = 0;
    c.forEach(QStringLiteral("SELECT MaLHP FROM LopHP WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaLHP"))),
              {db::dialect::likePrefix(prefix)}, [&](const QSqlQuery &q) {
                  const QString code = q.value(0).toString();
                  bool ok = false;
                  const int serial = code.right(2).toInt(&ok);
                  if (code.size() == kCodeLength && ok)
                      highest = std::max(highest, serial);
              });
    if (highest >= 99)
        throw db::DbError(QStringLiteral("Học phần %1 đã có đủ 99 lớp học phần của đơn vị %2 trong học kỳ %3; "
                                         "không tạo được mã lớp mới.")
                              .arg(prefix.mid(6, 4), prefix.mid(3, 3), prefix.left(3)));
    return prefix + QStringLiteral("%1").arg(highest + 1, 2, 10, QLatin1Char('0'));
}

qint64 HocphiMacdinh(const QVariant &heso)
{
    const db::Value v(heso);
    const double k = v.isNull() ? 1.0 : v.toDouble();
    // The coefficient is stored in single precision: 1.1 must give 132000.
    return qint64(std::llround(double(float(k)) * double(gHocphiCoban) + 1e-6));
}

qint64 TinhTonghocphi(qint64 hocphi, double soTC)
{
    return qint64(std::nearbyint(double(hocphi) * soTC));
}

void CapnhatLockND(const QDateTime &now, db::Connection &c)
{
    // One rule for start-up and the deadline save.
    modDeclares::UpdateEntryLocks(now, c);
}

void DoiMaLHP(const QString &oldCode, const QString &newCode, db::Connection &c)
{
    db::Transaction tx(c);
    for (const char *name : kSectionTables) {
        const QString table = QLatin1String(name);
        if (!c.tableExists(table))
            continue;
        c.exec(QStringLiteral("UPDATE %1 SET MaLHP = ? WHERE MaLHP = ?").arg(table), {newCode, oldCode});
    }
    tx.commit();
}

QString GetDonviGV(const QString &maGV)
{
    const QString unit = gConnection.scalar(QStringLiteral("SELECT MaDV FROM Giaovien WHERE MaGV = ?"), {maGV}).toString();
    return modGlobal::GetDonviGoc(unit);
}

recordsave::Snapshot LoadStored(const QString &code)
{
    return recordsave::readRow(gConnection, sectionRow(code), kSectionColumns);
}

QString LuuLopHP(const LopHPInput &in, const LoadedLopHP &loaded, const QString &logWindow, const QString &logAction)
{
    db::Connection &c = gConnection;
    db::Transaction tx(c);
    // The rows the section names, under the lock their Delete takes: a term,
    // a course, a teacher or his unit deleted since the dialog offered them
    // takes no section.
    QVector<recordsave::Parent> parents;
    if (in.termStored)
        parents.append({QStringLiteral("Hocky"), QStringLiteral("MaHK"), in.maHK, modGlobal::TenHocky(in.maHK, false)});
    if (!in.maHP.isEmpty())
        parents.append({QStringLiteral("Hocphan"), QStringLiteral("MaHP"), in.maHP, QStringLiteral("Học phần ") + in.maHP});
    if (!in.maGV.isEmpty())
        parents.append({QStringLiteral("Giaovien"), QStringLiteral("MaGV"), in.maGV, QStringLiteral("Giáo viên ") + in.maGV, in.teacher});
    recordsave::requireParents(c, parents);
    const QString unit = GetDonviGV(in.maGV);
    if (!unit.isEmpty())
        recordsave::requireParents(c, {{QStringLiteral("Donvi"), QStringLiteral("MaDV"), unit, QStringLiteral("Đơn vị ") + unit}});
    const QString prefix = in.maHK + unit + in.maHP;

    QString code = loaded.code;
    // Only a new section is inserted: one deleted elsewhere is not made again.
    const bool adding = code.isEmpty();
    // The code stays while the teacher and the course are those the dialog
    // loaded, whatever unit the teacher belongs to now: everything naming the
    // section, here and on other workstations, keeps pointing at it.
    const bool renumber = !adding && (!sameCode(in.maGV, loaded.maGV) || !sameCode(in.maHP, loaded.maHP));
    if ((adding || renumber) && prefix.size() != kPrefixLength)
        throw db::DbError(QStringLiteral("Không tạo được mã lớp học phần từ học kỳ, đơn vị của giáo viên và học phần (%1).")
                              .arg(prefix));
    // What the save writes: the section, its account ticks, everything
    // naming it when its code changes, its enrolments' fees.
    QStringList tables{QStringLiteral("LopHP"), QStringLiteral("RightsLopHP")};
    for (const char *name : kSectionTables)
        tables << QLatin1String(name);
    // An add has no stored record to compare: its writes are the record save's.
    if (adding)
        recordsave::adding(c, tables);
    else
        recordsave::requireRowAsLoaded(c, sectionRow(code), loaded.stored, false, tables);
    if (adding) {
        code = insertNew(c, prefix);
    } else if (renumber) {
        // Another teacher or course: the next code of the new prefix, even in
        // the same unit; everything naming the section follows it.
        const QString newCode = TaoMaLHP(prefix, c);
        DoiMaLHP(code, newCode, c);
        code = newCode;
    }
    writeColumns(c, code, in, unit);
    modHethong::GhiNhatky(logWindow, logAction, in.tenlop.trimmed());

    catalogues::SaveTicks(QStringLiteral("RightsLopHP"), QStringLiteral("MaLHP"), code, adding, in.rights);

    if (!adding && (in.hocphi != loaded.hocphi || float(in.soTC) != loaded.soTC)) {
        modHocphi::CapnhatHocphiLopHP(code);
        modHocphi::PhanboHocphiLopHP(code);
    }
    tx.commit();
    return code;
}

} // namespace modLopHP
