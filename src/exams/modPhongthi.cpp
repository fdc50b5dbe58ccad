/*
 * Reads exam rooms, their schedule and their candidates for one exam attempt, and stores the
 * grader of rooms. A call first turns the attempt number into table and column names through
 * attempt(); those names are spliced into the SQL text, while room codes are bound as parameters.
 * An unknown attempt ends in an empty result, not in an error. roomColumns and readRoom form a
 * pair that shares one column order, used by the room queries and by the schedule query.
 * setGraders is the one writer and takes its values from GetMaGVPhongthi.
 */
#include "exams/modPhongthi.h"

#include "shared/db/LockedWrite.h"

#include "timetable/PeriodGrid.h"

#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"

namespace exams {

// The two records are function statics, so the returned pointer stays valid for the rest of the
// program and callers may keep it without owning it. Their names go straight into SQL text, so
// they must stay fixed identifiers and never come from input.
const Attempt *attempt(int n)
{
    static const Attempt first{1, QStringLiteral("Phongthi1"), QStringLiteral("MaPT1"), QStringLiteral("TTPT1"),
                               QStringLiteral("ThiL1"), QStringLiteral("DaThiL1"),
                               QStringLiteral("CT1")};
    static const Attempt second{2, QStringLiteral("Phongthi2"), QStringLiteral("MaPT2"), QStringLiteral("TTPT2"),
                                QStringLiteral("ThiL2"), QStringLiteral("DaThiL2"),
                                QStringLiteral("CT2")};
    return n == 1 ? &first : n == 2 ? &second : nullptr;
}

QString ExamRoom::lichText() const
{
    if (!ngay.isValid())
        return {};
    return modTKB::NgayText(ngay) + QStringLiteral(" (") + modTKB::KhoangGio(gio, phut, thoigian) + QLatin1Char(')');
}

namespace {

// Thirteen columns at positions 0 to 12, which readRoom reads by number. The caller must alias the
// room table as P. A column added here moves the names that scheduleRows reads from position 13
// on, so all three places change together.
QString roomColumns(const Attempt &a)
{
    return QStringLiteral("P.%1, P.Phongthi, P.Ngay, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, P.MaGV1, P.MaGV2, P.MaPH, "
                          "P.Ghichu, P.MaGVCT")
        .arg(a.key);
}

ExamRoom readRoom(const QSqlQuery &q)
{
    ExamRoom r;
    r.maPT = q.value(0).toString();
    r.phongthi = q.value(1).toString();
    r.ngay = db::Value(q.value(2)).toDate();
    // A Null and a stored 0 both read as the number 0, so the flags keep them apart: hour 0 is a
    // real hour. With Gio = 7 and Phut Null, gioSet is true, phutSet is false and coGio is false.
    r.gioSet = !q.value(3).isNull();
    r.phutSet = !q.value(4).isNull();
    r.coGio = r.gioSet && r.phutSet;
    r.gio = q.value(3).toInt();
    r.phut = q.value(4).toInt();
    r.coThoigian = !q.value(5).isNull();
    r.thoigian = q.value(5).toInt();
    r.tiet = q.value(6).toInt();
    r.sotiet = q.value(7).toInt();
    r.maGV1 = q.value(8).toString();
    r.maGV2 = q.value(9).toString();
    r.maPH = q.value(10).toString();
    r.ghichu = q.value(11).toString();
    r.maGVCT = q.value(12).toString();
    return r;
}

} // namespace

QVector<ExamRoom> roomsOfCourses(db::Connection &c, const QStringList &prefixes, int lan)
{
    QVector<ExamRoom> out;
    const Attempt *a = attempt(lan);
    // Without prefixes the WHERE clause would be empty and the statement invalid, so this returns
    // before any SQL is built.
    if (!a || prefixes.isEmpty())
        return out;
    db::Params p;
    QStringList likes;
    // Each prefix adds one LIKE condition and one bound pattern in the same step, which keeps
    // placeholders and parameters in the same order.
    for (const QString &prefix : prefixes) {
        likes << db::dialect::likeLiteral(QStringLiteral("P.") + a->key);
        p << db::dialect::likePrefix(prefix);
    }
    c.forEach(QStringLiteral("SELECT %1 FROM %2 P WHERE %3 ORDER BY %4, P.%5")
                  .arg(roomColumns(*a), a->table, likes.join(QStringLiteral(" OR ")),
                       db::dialect::orderText(c, QStringLiteral("P.Phongthi")), a->key),
              p, [&](const QSqlQuery &q) { out.append(readRoom(q)); });
    return out;
}

// Joins the two codes without a separator. scheduleRows looks for the course at characters 4 to 7
// of a room code, so the term code has to be three characters and the course code four.
QVector<ExamRoom> roomsOfCourse(db::Connection &c, const QString &maHK, const QString &maHP, int lan)
{
    return roomsOfCourses(c, {maHK + maHP}, lan);
}

// Returns false for an unknown attempt or a code that matches no row; room then keeps whatever the
// caller had in it.
bool loadRoom(db::Connection &c, const QString &maPT, int lan, ExamRoom &room)
{
    const Attempt *a = attempt(lan);
    if (!a)
        return false;
    bool found = false;
    c.forEach(QStringLiteral("SELECT %1 FROM %2 P WHERE P.%3 = ?").arg(roomColumns(*a), a->table, a->key), {maPT},
              [&](const QSqlQuery &q) {
                  room = readRoom(q);
                  found = true;
              });
    return found;
}

QVector<ScheduleRow> scheduleRows(db::Connection &c, const QStringList &prefixes, int lan, const QString &maPT)
{
    QVector<ScheduleRow> out;
    const Attempt *a = attempt(lan);
    if (!a || (prefixes.isEmpty() && maPT.isEmpty()))
        return out;
    db::Params p;
    QString where;
    // A given room code wins over the prefixes, which are then ignored. Just one of the two
    // branches fills p, matching the placeholders of its own condition.
    if (!maPT.isEmpty()) {
        where = QStringLiteral("P.%1 = ?").arg(a->key);
        p << maPT;
    } else {
        QStringList likes;
        for (const QString &prefix : prefixes) {
            likes << db::dialect::likeLiteral(QStringLiteral("P.") + a->key);
            p << db::dialect::likePrefix(prefix);
        }
        where = QLatin1Char('(') + likes.join(QStringLiteral(" OR ")) + QLatin1Char(')');
    }
    // The course comes out of the room code itself: in a code starting 2310456, characters 4 to 7
    // give 0456. That inner join drops rooms without a matching course, while the left joins keep
    // a room that has no invigilator, place or grader yet and leave that name empty. Giaovien is
    // joined three times because one row can name three different teachers.
    c.forEach(QStringLiteral("SELECT %1, H.Hocphan, G1.Hoten, G2.Hoten, R.Tenphong, G3.Hoten FROM %2 P "
                             "JOIN Hocphan H ON H.MaHP = substr(P.%3, 4, 4) LEFT JOIN Giaovien G1 ON G1.MaGV = P.MaGV1 "
                             "LEFT JOIN Giaovien G2 ON G2.MaGV = P.MaGV2 LEFT JOIN Phonghoc R ON R.MaPH = P.MaPH "
                             "LEFT JOIN Giaovien G3 ON G3.MaGV = P.MaGVCT WHERE %4 ORDER BY %5, H.MaHP, %6, P.%3")
                  .arg(roomColumns(*a), a->table, a->key, where, db::dialect::orderText(c, QStringLiteral("H.Hocphan")),
                       db::dialect::orderText(c, QStringLiteral("P.Phongthi"))),
              p, [&](const QSqlQuery &q) {
                  ScheduleRow r;
                  r.room = readRoom(q);
                  // The joined names follow the thirteen room columns, hence the start at 13.
                  r.hocphan = q.value(13).toString();
                  r.gv1 = q.value(14).toString();
                  r.gv2 = q.value(15).toString();
                  r.phong = q.value(16).toString();
                  r.gvct = q.value(17).toString();
                  out.append(r);
              });
    return out;
}

void setGraders(db::Connection &c, const QStringList &rooms, int lan)
{
    const Attempt *a = attempt(lan);
    if (!a)
        return;
    // Under the rooms' lock (by term and course), each grader read from the
    // rooms' sections as they stand then; a room deleted meanwhile is left alone.
    QStringList courses;
    // The lock keys are the first seven characters, term plus course, so rooms of the same course
    // yield the same key.
    for (const QString &code : rooms)
        courses << code.left(7);
    // Declared outside both steps because the first fills it and the second writes from it.
    QVector<QPair<QString, QString>> graders;
    const db::WritePlan plan{QStringLiteral("exam graders"), {{a->table, courses}}, {}, {}};
    db::lockedWrite(
        c, plan,
        [&] {
            for (const QString &code : rooms)
                graders.append({code, modPhongthi::GetMaGVPhongthi(code, lan)});
        },
        [&] {
            // No single teacher is stored as Null rather than as empty text, which also removes a
            // grader set earlier.
            for (const auto &[code, gv] : std::as_const(graders))
                c.exec(QStringLiteral("UPDATE %1 SET MaGVCT = ? WHERE %2 = ?").arg(a->table, a->key),
                       {gv.isEmpty() ? QVariant() : QVariant(gv), code});
        });
}

QVector<Candidate> candidatesOfRoom(db::Connection &c, const QString &maPT, int lan)
{
    QVector<Candidate> out;
    const Attempt *a = attempt(lan);
    if (!a || maPT.isEmpty())
        return out;
    // Enrolments without a seat come first, then the seats in ascending order; names and finally
    // the student code settle ties, so the order is stable between loads.
    c.forEach(QStringLiteral("SELECT B.MaSV, B.Maso, B.Holot, B.Ten, B.Ngaysinh, A.MaLHP, C.Tenlop, B.MaL, A.%2, A.Dangkymoi, A.%5 "
                             "FROM SinhvienLopHP A JOIN Sinhvien B ON A.MaSV = B.MaSV JOIN LopHP C ON A.MaLHP = C.MaLHP "
                             "WHERE A.%1 = ? ORDER BY A.%2 NULLS FIRST, %3, %4, B.MaSV")
                  .arg(a->key, a->seat, db::dialect::orderText(c, QStringLiteral("B.Ten")),
                       db::dialect::orderText(c, QStringLiteral("B.Holot")), a->mark),
              {maPT}, [&](const QSqlQuery &q) {
                  Candidate k;
                  k.maSV = q.value(0).toString();
                  k.maso = q.value(1).toString();
                  k.holot = q.value(2).toString();
                  k.ten = q.value(3).toString();
                  k.ngaysinh = db::Value(q.value(4)).toDate();
                  // Starts at column 1, so Maso, Holot, Ten and Ngaysinh must stay together there
                  // in the SELECT. loadReview relies on the same layout.
                  k.person = persons::fromQuery(q, 1, k.maSV);
                  k.maLHP = q.value(5).toString();
                  k.tenlop = q.value(6).toString();
                  k.maL = q.value(7).toString();
                  k.seat = q.value(8).toInt();
                  // Folds any non-zero value into "1", so a stored 2 and a stored 1 compare equal;
                  // Null stays distinct from "0".
                  k.dangkymoi = q.value(9).isNull() ? QString() : QString::number(q.value(9).toInt() != 0 ? 1 : 0);
                  k.ct = q.value(10).isNull() ? QString() : db::numberText(q.value(10).toDouble());
                  out.append(k);
              });
    return out;
}

// A room without candidates gets no entry, so look codes up in upper case and take a missing one
// as 0.
QHash<QString, int> candidateCounts(db::Connection &c, const QStringList &rooms, int lan)
{
    QHash<QString, int> out;
    const Attempt *a = attempt(lan);
    if (!a || rooms.isEmpty())
        return out;
    db::Params p;
    const QString in = db::codelist::in(c, a->key, rooms, p);
    c.forEach(QStringLiteral("SELECT %1, COUNT(MaSV) FROM SinhvienLopHP WHERE %2 GROUP BY %1").arg(a->key, in), p,
              [&](const QSqlQuery &q) { out.insert(q.value(0).toString().toUpper(), q.value(1).toInt()); });
    return out;
}

} // namespace exams

namespace modPhongthi {

using exams::attempt;

namespace {

// The sections that have candidates in the room, as a subquery on one bound code.
QString sectionsOf(const exams::Attempt &a)
{
    return QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE %1 = ?").arg(a.key);
}

} // namespace

int DemSVPhongthi(const QString &maPT, int lan)
{
    const exams::Attempt *a = attempt(lan);
    if (!a || maPT.isEmpty())
        return 0;
    return gConnection.scalar(QStringLiteral("SELECT COUNT(MaSV) FROM SinhvienLopHP WHERE %1 = ?").arg(a->key), {maPT}).toInt();
}

void LoadPhongthiCombo(bmTxCombo *combo, const QString &maHK, const QString &maHP, int lan)
{
    // Cleared before the query, so an unknown attempt or a course without rooms leaves an empty
    // list and not the previous course's rooms.
    combo->Clear();
    for (const exams::ExamRoom &r : exams::roomsOfCourse(gConnection, maHK, maHP, lan))
        combo->AddItem(r.phongthi, -1, false, -1, r.maPT);
}

QString GetDSLHPPhongthi(const QString &maPT, int lan)
{
    QStringList codes;
    // With an unknown attempt the list stays empty and still goes through make(), so the caller
    // gets the same text as for a room without candidates.
    if (const exams::Attempt *a = attempt(lan))
        gConnection.forEach(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE %1 = ? GROUP BY MaLHP ORDER BY MaLHP").arg(a->key),
                            {maPT}, [&](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return db::codelist::make(codes);
}

QString GetMaCT1Phongthi(const QString &maPT, int lan)
{
    const exams::Attempt *a = attempt(lan);
    if (!a)
        return {};
    QStringList found;
    // Null formulas are filtered out before grouping: sections with F1, F1 and Null give F1, while
    // F1 and F2 give an empty result.
    gConnection.forEach(QStringLiteral("SELECT MaCT1 FROM LopHP WHERE MaLHP IN (%1) AND MaCT1 IS NOT NULL GROUP BY MaCT1")
                            .arg(sectionsOf(*a)),
                        {maPT}, [&](const QSqlQuery &q) { found << q.value(0).toString(); });
    return found.size() == 1 ? found.first() : QString();
}

QString GetMaGVPhongthi(const QString &maPT, int lan)
{
    const exams::Attempt *a = attempt(lan);
    if (!a)
        return {};
    // Kept as QVariant because converting to text here would lose the difference between Null and
    // an empty code. Null forms its own group, so teachers T1 and Null make two values and no
    // single teacher.
    QVector<QVariant> found;
    gConnection.forEach(QStringLiteral("SELECT MaGV FROM LopHP WHERE MaLHP IN (%1) GROUP BY MaGV").arg(sectionsOf(*a)), {maPT},
                        [&](const QSqlQuery &q) { found << q.value(0); });
    // A section without a teacher is a value of its own.
    if (found.size() != 1 || found.first().isNull())
        return {};
    return found.first().toString();
}

// Counts the sections that lack the formula and expects zero. A room without candidates therefore
// passes, but an unknown attempt or kind fails before the query; the kind check also limits the
// column name to two fixed values.
bool PhongthiCoCongthuc(const QString &maPT, int lan, int kind)
{
    const exams::Attempt *a = attempt(lan);
    if (!a || (kind != 1 && kind != 2))
        return false;
    const QString column = kind == 1 ? QStringLiteral("MaCT1") : QStringLiteral("MaCT2");
    return gConnection
               .scalar(QStringLiteral("SELECT COUNT(*) FROM LopHP WHERE MaLHP IN (%1) AND %2 IS NULL").arg(sectionsOf(*a), column),
                       {maPT})
               .toInt() == 0;
}

} // namespace modPhongthi
