/*
 * Saves and clears one attempt's exam marks for the candidates of an exam room. roomMarksTable
 * hands the grid save a set of callbacks that share two objects: a section map that lock fills and
 * that write and remove look up, and a result that these two count into. Lock therefore has to run
 * before them, while read gives the stored marks for comparison. Both writing paths end in
 * writeMark, which stores the mark and has the section grade recomputed.
 */
#include "exams/RoomMarks.h"

#include "exams/modPhongthi.h"

#include "grades/modDiem.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/modDeclares.h"
#include "shared/db/Value.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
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

// Locks the sections' rows, reads the right again and takes, in code order,
// the course results' locks of the sections in scope.
QHash<QString, modDeclares::GradeSection> lockSections(db::Connection &c, int lan, const QStringList &codes)
{
    const QHash<QString, modDeclares::GradeSection> sections = modDeclares::lockGradeSections(c, codes);
    // The right is read after the rows are locked, so one withdrawn while this save waited still
    // stops it before a mark is written.
    if (!modDeclares::CheckRight(roomMarksRight(lan)))
        throw db::DbError(QStringLiteral("Bạn không còn quyền nhập điểm thi theo phòng, dữ liệu chưa được lưu."));
    // One course per room: its results are rebuilt after the other writers of the course.
    QStringList courses;
    for (const modDeclares::GradeSection &s : sections)
        if (s.inScope && !courses.contains(s.maHP, Qt::CaseInsensitive))
            courses << s.maHP;
    // A fixed order matters: two saves that share courses A and B both ask for A first, so they
    // cannot each hold one and wait for the other.
    std::sort(courses.begin(), courses.end(), [](const QString &x, const QString &y) { return x.toLower() < y.toLower(); });
    for (const QString &course : std::as_const(courses))
        db::dialect::lockName(c, QStringLiteral("Ketqua"), course);
    return sections;
}

// Writes one candidate's mark (clear: none, also on the enrolment) and
// recomputes the grade; a section outside the scope is named in res instead.
void writeMark(db::Connection &c, const Attempt *a, const QHash<QString, modDeclares::GradeSection> &sections, const RoomMark &r,
               bool clear, MarksResult &res)
{
    const auto it = sections.constFind(r.maLHP.toUpper());
    // A section missing from the map or with another kind has no marks table; it is passed over
    // without being counted or named in res.
    if (it == sections.constEnd() || (it->kind != 1 && it->kind != 2))
        return;
    if (!it->inScope) {
        const QString name = it->tenlop.isEmpty() ? r.maLHP : it->tenlop;
        if (!res.skippedSections.contains(name))
            res.skippedSections << name;
        return;
    }
    // The kind picks one of two fixed tables.
    const QString table = it->kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2");
    const QVariant mark = clear || !r.mark ? QVariant() : QVariant(double(*r.mark));
    // An update that reaches no row means the candidate has no marks row yet. One is inserted if
    // there is a mark to hold; an empty mark makes no row.
    if (c.exec(QStringLiteral("UPDATE %1 SET %2 = ? WHERE MaSV = ? AND MaLHP = ?").arg(table, a->mark), {mark, r.maSV, r.maLHP}) == 0 &&
        !mark.isNull())
        c.exec(QStringLiteral("INSERT INTO %1 (MaSV, MaLHP, %2) VALUES (?, ?, ?)").arg(table, a->mark), {r.maSV, r.maLHP, mark});
    if (clear)
        c.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = NULL WHERE MaSV = ? AND MaLHP = ?").arg(a->mark), {r.maSV, r.maLHP});
    // The engine is given codes, kind and attempt but not the mark, so the mark has to be stored
    // before this call.
    modDiem::TinhDiemLHP(r.maSV, r.maLHP, it->kind, a->n);
    ++res.written;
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
        // A code not found and a NULL kind both come out as 0, so they are reported like any other
        // unusable kind.
        const int k = kinds.value(r.maLHP.toUpper());
        if (k != 1 && k != 2 && !out.contains(r.maLHP, Qt::CaseInsensitive))
            out << r.maLHP;
    }
    return out;
}

MarksSave roomMarksTable(const QString &maPT, int lan, const QString &logWindow, const QString &logAction, const QString &logNote)
{
    const Attempt *a = attempt(lan);
    if (!a)
        throw db::DbError(QStringLiteral("Chưa chọn lần thi."));
    MarksSave out;
    out.result = std::make_shared<MarksResult>();
    // A shared pointer, because the callbacks run after this function has returned and must see
    // the map that lock fills.
    auto sections = std::make_shared<QHash<QString, modDeclares::GradeSection>>();
    gridsave::Table &t = out.table;
    t.fields = QStringList{QStringLiteral("Diem")};
    // A mark, the enrolment's grade computed from it and the course's result.
    t.tables = QStringList{QStringLiteral("KetquaLopHP1"), QStringLiteral("KetquaLopHP2"), QStringLiteral("SinhvienLopHP"),
                           QStringLiteral("Ketqua")};
    t.staleText = QStringLiteral("Điểm thi của %1 vừa được sửa ở máy khác hoặc cửa sổ khác, hoặc sinh viên đã chuyển phòng thi. Dữ liệu chưa được lưu; "
                                 "hãy nạp lại danh sách rồi lưu lần nữa.");
    const auto codes = [](const QVector<gridsave::Row> &rows) {
        QStringList out;
        for (const gridsave::Row &r : rows)
            if (!out.contains(r.key.value(1), Qt::CaseInsensitive))
                out << r.key.value(1);
        return out;
    };
    t.lock = [lan, sections, codes](const QVector<gridsave::Row> &rows) { *sections = lockSections(gConnection, lan, codes(rows)); };
    t.person = persons::Kind::Student;
    t.read = [a, maPT](const QVector<gridsave::Row> &rows) {
        // The marks as the room's list shows them, of the candidates still in the room.
        QHash<QString, QStringList> out;
        QStringList students;
        for (const gridsave::Row &r : rows)
            students << r.key.value(0);
        db::Params p{maPT};
        gConnection.forEach(QStringLiteral("SELECT MaSV, MaLHP, %1 FROM SinhvienLopHP WHERE %2 = ? AND %3")
                                .arg(a->mark, a->key, db::codelist::in(gConnection, QStringLiteral("MaSV"), students, p)),
                            p, [&out](const QSqlQuery &q) {
                                // Keyed by student and section, since one student can sit in the
                                // room for two sections. A candidate no longer in the room gets no
                                // entry.
                                out.insert(gridsave::idOf({q.value(0).toString(), q.value(1).toString()}),
                                           {q.value(2).isNull() ? QString() : db::numberText(q.value(2).toDouble())});
                            });
        return out;
    };
    t.write = [a, sections, result = out.result](gridsave::Row &r) {
        RoomMark m{r.key.value(0), r.key.value(1), {}};
        // The cell text is parsed here, so a bad mark raises Refused before writeMark runs.
        if (!parseExamMark(r.values.at(0), m.mark))
            throw gridsave::Refused(QStringLiteral("Điểm thi của %1 không hợp lệ, dữ liệu chưa được lưu.").arg(r.name));
        writeMark(gConnection, a, *sections, m, false, *result);
    };
    // The Delete of the rows shown: their marks cleared, under the same checks.
    t.remove = [a, sections, result = out.result](const gridsave::Row &r) {
        writeMark(gConnection, a, *sections, RoomMark{r.key.value(0), r.key.value(1), {}}, true, *result);
    };
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    return out;
}

} // namespace exams
