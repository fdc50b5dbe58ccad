#include "exams/RoomMarks.h"

#include "exams/modPhongthi.h"

#include "grades/modDiem.h"
#include "shared/db/CodeList.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSet>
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

struct SectionState {
    int kind = 0;
    bool locked = false;
};

QHash<QString, SectionState> sectionStates(db::Connection &c, const QVector<RoomMark> &rows)
{
    QStringList codes;
    QSet<QString> seen;
    for (const RoomMark &r : rows)
        if (!seen.contains(r.maLHP.toUpper())) {
            seen.insert(r.maLHP.toUpper());
            codes << r.maLHP;
        }
    QHash<QString, SectionState> out;
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), codes, p);
    c.forEach(QStringLiteral("SELECT MaLHP, MaKND, LockND FROM LopHP WHERE %1").arg(in), p, [&](const QSqlQuery &q) {
        out.insert(q.value(0).toString().toUpper(), {q.value(1).toInt(), q.value(2).toInt() == 1});
    });
    return out;
}

MarksResult write(db::Connection &c, int lan, const QVector<RoomMark> &rows, bool clear, const QString &logWindow,
                  const QString &logAction, const QString &logNote)
{
    MarksResult res;
    const Attempt *a = attempt(lan);
    if (!a)
        return res;
    const QHash<QString, SectionState> states = sectionStates(c, rows);
    db::Transaction tx(c);
    for (const RoomMark &r : rows) {
        const SectionState s = states.value(r.maLHP.toUpper());
        if (s.kind != 1 && s.kind != 2)
            continue;
        if (s.locked) {
            if (!res.lockedSections.contains(r.maLHP, Qt::CaseInsensitive))
                res.lockedSections << r.maLHP;
            continue;
        }
        // The kind picks one of two fixed tables.
        const QString table = s.kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2");
        const QVariant mark = clear || !r.mark ? QVariant() : QVariant(double(*r.mark));
        if (c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE MaSV = ? AND MaLHP = ?").arg(table, a->mark), {mark, r.maSV, r.maLHP}) == 0 &&
            !mark.isNull())
            c.exec(QStringLiteral("INSERT INTO %1 (MaSV, MaLHP, %2) VALUES (?, ?, ?)").arg(table, a->mark), {r.maSV, r.maLHP, mark});
        if (clear)
            c.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = NULL WHERE MaSV = ? AND MaLHP = ?").arg(a->mark), {r.maSV, r.maLHP});
        modDiem::TinhDiemLHP(r.maSV, r.maLHP, s.kind, lan);
        ++res.written;
    }
    modHethong::GhiNhatky(logWindow, logAction, logNote);
    tx.commit();
    return res;
}

} // namespace

QStringList sectionsWithoutKind(db::Connection &c, const QVector<RoomMark> &rows)
{
    const QHash<QString, SectionState> states = sectionStates(c, rows);
    QStringList out;
    for (const RoomMark &r : rows) {
        const int k = states.value(r.maLHP.toUpper()).kind;
        if (k != 1 && k != 2 && !out.contains(r.maLHP, Qt::CaseInsensitive))
            out << r.maLHP;
    }
    return out;
}

MarksResult saveRoomMarks(db::Connection &c, int lan, const QVector<RoomMark> &rows, const QString &logWindow,
                          const QString &logAction, const QString &logNote)
{
    return write(c, lan, rows, false, logWindow, logAction, logNote);
}

MarksResult clearRoomMarks(db::Connection &c, int lan, const QVector<RoomMark> &rows, const QString &logWindow,
                           const QString &logAction, const QString &logNote)
{
    return write(c, lan, rows, true, logWindow, logAction, logNote);
}

} // namespace exams
