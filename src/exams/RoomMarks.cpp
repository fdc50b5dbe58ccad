#include "exams/RoomMarks.h"

#include "exams/modPhongthi.h"

#include "grades/modDiem.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace exams {

bool parseExamMark(const QString &text, std::optional<float> &mark)
{
    mark.reset();
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < 0.0 || v > 10.0)
        return false;
    mark = float(v);
    return true;
}

namespace {

QStringList codesOf(const QVector<RoomMark> &rows)
{
    QStringList codes;
    QSet<QString> seen;
    for (const RoomMark &r : rows)
        if (!seen.contains(r.maLHP.toUpper())) {
            seen.insert(r.maLHP.toUpper());
            codes << r.maLHP;
        }
    return codes;
}

MarksResult write(db::Connection &c, int lan, const QVector<RoomMark> &rows, bool clear, const QString &logWindow,
                  const QString &logAction, const QString &logNote)
{
    MarksResult res;
    const Attempt *a = attempt(lan);
    if (!a)
        return res;
    db::Transaction tx(c);
    const QHash<QString, modDeclares::GradeSection> sections = modDeclares::lockGradeSections(c, codesOf(rows));
    if (!modDeclares::CheckRight(roomMarksRight(lan)))
        throw db::DbError(QStringLiteral("Bạn không còn quyền nhập điểm thi theo phòng, dữ liệu chưa được lưu."));
    // One course per room: its results are rebuilt after the other writers of the course.
    QStringList courses;
    for (const modDeclares::GradeSection &s : sections)
        if (s.inScope && !courses.contains(s.maHP, Qt::CaseInsensitive))
            courses << s.maHP;
    std::sort(courses.begin(), courses.end(), [](const QString &x, const QString &y) { return x.toLower() < y.toLower(); });
    for (const QString &course : std::as_const(courses))
        db::dialect::lockName(c, QStringLiteral("Ketqua"), course);
    for (const RoomMark &r : rows) {
        const auto it = sections.constFind(r.maLHP.toUpper());
        if (it == sections.constEnd() || (it->kind != 1 && it->kind != 2))
            continue;
        if (!it->inScope) {
            const QString name = it->tenlop.isEmpty() ? r.maLHP : it->tenlop;
            if (!res.skippedSections.contains(name))
                res.skippedSections << name;
            continue;
        }
        // The kind picks one of two fixed tables.
        const QString table = it->kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2");
        const QVariant mark = clear || !r.mark ? QVariant() : QVariant(double(*r.mark));
        if (c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE MaSV = ? AND MaLHP = ?").arg(table, a->mark), {mark, r.maSV, r.maLHP}) == 0 &&
            !mark.isNull())
            c.exec(QStringLiteral("INSERT INTO %1 (MaSV, MaLHP, %2) VALUES (?, ?, ?)").arg(table, a->mark), {r.maSV, r.maLHP, mark});
        if (clear)
            c.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = NULL WHERE MaSV = ? AND MaLHP = ?").arg(a->mark), {r.maSV, r.maLHP});
        modDiem::TinhDiemLHP(r.maSV, r.maLHP, it->kind, lan);
        ++res.written;
    }
    modHethong::GhiNhatky(logWindow, logAction, logNote);
    tx.commit();
    return res;
}

} // namespace

QString roomMarksRight(int lan)
{
    return lan == 2 ? QStringLiteral("QL_KQHT_NDTL2P") : QStringLiteral("QL_KQHT_NDTL1P");
}

QStringList sectionsWithoutKind(db::Connection &c, const QVector<RoomMark> &rows)
{
    QHash<QString, int> kinds;
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), codesOf(rows), p);
    c.forEach(QStringLiteral("SELECT MaLHP, MaKND FROM LopHP WHERE %1").arg(in), p,
              [&](const QSqlQuery &q) { kinds.insert(q.value(0).toString().toUpper(), q.value(1).toInt()); });
    QStringList out;
    for (const RoomMark &r : rows) {
        const int k = kinds.value(r.maLHP.toUpper());
        if (k != 1 && k != 2 && !out.contains(r.maLHP, Qt::CaseInsensitive))
            out << r.maLHP;
    }
    return out;
}

namespace {

// What a write that met another workstation's can still run into becomes the window's own message.
MarksResult guardedWrite(db::Connection &c, int lan, const QVector<RoomMark> &rows, bool clear, const QString &logWindow,
                         const QString &logAction, const QString &logNote)
{
    return db::DbError::reworded(QStringLiteral("Điểm thi của phòng vừa được lưu ở máy khác, dữ liệu chưa được lưu. "
                                                "Hãy nạp lại danh sách rồi lưu lần nữa."),
                                 [&] { return write(c, lan, rows, clear, logWindow, logAction, logNote); });
}

} // namespace

MarksResult saveRoomMarks(db::Connection &c, int lan, const QVector<RoomMark> &rows, const QString &logWindow,
                          const QString &logAction, const QString &logNote)
{
    return guardedWrite(c, lan, rows, false, logWindow, logAction, logNote);
}

MarksResult clearRoomMarks(db::Connection &c, int lan, const QVector<RoomMark> &rows, const QString &logWindow,
                           const QString &logAction, const QString &logNote)
{
    return guardedWrite(c, lan, rows, true, logWindow, logAction, logNote);
}

} // namespace exams
