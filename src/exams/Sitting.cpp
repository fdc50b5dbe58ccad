/*
 * Checks, stores and clears the date, time, place and staff of one exam room's sitting. Typed
 * input goes through checkSitting, which needs no database, and then saveSitting, which does not
 * repeat those checks. Inside its transaction saveSitting locks what the clash test reads,
 * compares the stored sitting with the loaded one, checks the teachers, runs sittingClash and then
 * writes. clearSitting shares the comparison but tests no clash. The attempt number picks the
 * table and the key column used in the queries.
 */
#include "exams/Sitting.h"

#include "exams/modPhongthi.h"

#include "timetable/Clash.h"
#include "timetable/PeriodGrid.h"
#include "timetable/SectionCounts.h"

#include "shared/RecordText.h"
#include "shared/db/OwnerLock.h"
#include "shared/modHethong.h"

namespace exams {

// The room code carries both keys: its first three characters select the term and the next four
// the course, so 231ABCD05 gives 231 and ABCD.
void termOfRoom(const QString &maPT, QDate &start, QDate &end)
{
    // Level C and a course of no known level read the plain columns.
    const QString bac = GetBacDTHP(maPT.mid(3, 4));
    modTKB::KhoangHocky(maPT.left(3), bac.isEmpty() ? QStringLiteral("C") : bac, start, end);
}

// Tries the three parts of the day and needs the whole sitting inside one of them, ends included.
// In a part from minute 420 to 690, a start at 600 with 90 minutes ends at 690 and fits; with 91
// minutes it does not.
bool TrongBuoi(int gio, int phut, int thoigian)
{
    const int s = modTKB::Phut(gio, phut), e = s + thoigian;
    for (int buoi = 0; buoi < 3; ++buoi) {
        int bs = 0, be = 0;
        if (modTKB::TietSangGio(modTKB::TietDauBuoi(buoi), modTKB::kTietBuoi, bs, be) && s >= bs && e <= be)
            return true;
    }
    return false;
}

// Stops at the first failing check, so the later ones can rely on the earlier: the term comparison
// has valid dates, and the arithmetic in TrongBuoi gets no -1.
SittingCheck checkSitting(const SittingInput &in, const QDate &termStart, const QDate &termEnd)
{
    if (in.ngay.trimmed().isEmpty())
        return {QStringLiteral("Chưa nhập ngày."), SittingField::Date};
    const QDate d = modTKB::DocNgay(in.ngay.trimmed());
    if (!d.isValid())
        return {QStringLiteral("Ngày không hợp lệ."), SittingField::Date};
    if (!termStart.isValid() || !termEnd.isValid())
        return {QStringLiteral("Học kỳ chưa có ngày bắt đầu và ngày kết thúc."), SittingField::Date};
    if (d < termStart || d > termEnd)
        return {QStringLiteral("Ngày ngoài thời gian học kỳ (") + modTKB::NgayText(termStart) + QLatin1Char('-') +
                    modTKB::NgayText(termEnd) + QLatin1Char(')'),
                SittingField::Date};
    // Below 0 means not chosen, so 0 stays a valid hour and minute.
    if (in.gio < 0)
        return {QStringLiteral("Chưa nhập giờ."), SittingField::Hour};
    if (in.phut < 0)
        return {QStringLiteral("Chưa nhập phút."), SittingField::Minute};
    if (in.thoigian < 0)
        return {QStringLiteral("Chưa nhập thời gian."), SittingField::Duration};
    if (in.maPH.isEmpty())
        return {QStringLiteral("Chưa nhập phòng."), SittingField::Room};
    if (!TrongBuoi(in.gio, in.phut, in.thoigian))
        return {QStringLiteral("Thời gian vượt khỏi buổi hiện tại."), SittingField::Duration};
    // An invigilator left empty is allowed, so two empty codes do not count as the same person.
    if (!in.maGV1.isEmpty() && !in.maGV2.isEmpty() && in.maGV1.compare(in.maGV2, Qt::CaseInsensitive) == 0)
        return {QStringLiteral("Hai CBCT bị trùng tên."), SittingField::Teacher1};
    return {};
}

QString sittingClash(db::Connection &c, const QString &maPT, int lan, const SittingInput &in)
{
    if (!attempt(lan))
        return {};
    const QDate d = modTKB::DocNgay(in.ngay.trimmed());
    const QString ngay = in.ngay.trimmed();
    // The room's own stored sitting is left out of every test.
    timetable::Exclude ex;
    ex.maPT = maPT;
    ex.attempt = lan;
    for (const QString &gv : {in.maGV1, in.maGV2}) {
        if (gv.isEmpty())
            continue;
        const QString m = modTKB::KiemtraTrungGVThi(gv, ngay, in.gio, in.phut, in.thoigian, ex);
        if (!m.isEmpty())
            return m;
    }
    const QString room = modTKB::KiemtraTrungPHThi(in.maPH, ngay, in.gio, in.phut, in.thoigian, ex);
    if (!room.isEmpty())
        return room;
    QStringList students;
    const Attempt *a = attempt(lan);
    // The order decides whose clash is reported first. A candidate enrolled for this room in two
    // sections comes up twice in the list.
    c.forEach(QStringLiteral("SELECT A.MaSV FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV WHERE B.%1 = ? "
                             "ORDER BY A.TT NULLS FIRST, A.MaSV, B.MaLHP")
                  .arg(a->key),
              {maPT}, [&](const QSqlQuery &q) { students << q.value(0).toString(); });
    if (students.isEmpty() || !d.isValid())
        return {};
    timetable::Request r;
    r.owner = timetable::Owner::Student;
    r.classes = timetable::StudentClasses::Enrolled;
    r.codes = students;
    r.from = r.to = d;
    const timetable::Occupancy o = timetable::Occupancy::load(c, r);
    timetable::Clashes clashes(c);
    for (const QString &sv : std::as_const(students)) {
        const QString m = clashes.studentSitting(o, sv, d, ngay, in.gio, in.phut, in.thoigian, ex);
        if (!m.isEmpty())
            return m;
    }
    return {};
}

namespace {

// The SELECT list and the snapshot's keys both come from this array, in this order.
// sittingSnapshot pairs them by position, so a field added here is read into the snapshot without
// further change.
const char *const kSittingFields[] = {"Ngay", "Gio", "Phut", "Thoigian", "MaGV1", "MaGV2", "MaPH", "MaGVCT", "Ghichu"};

QString sittingColumns()
{
    QStringList cols;
    for (const char *f : kSittingFields)
        cols << QLatin1String(f);
    return cols.join(QStringLiteral(", "));
}

// Everything the clash test of the sitting reads, locked before it reads:
// the physical room, the invigilators and the room's candidates.
void lockSitting(db::Connection &c, const Attempt &a, const QString &maPT, const SittingInput &in)
{
    // The grader is left out here because sittingClash does not test maGVCT.
    db::Placement p;
    p.rooms = QStringList{in.maPH};
    p.teachers = QStringList{in.maGV1, in.maGV2};
    p.studentsQuery = QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE %1 = ?").arg(a.key);
    p.studentsParams = {maPT};
    db::lockPlacement(c, p);
}

void requireSittingAsLoaded(db::Connection &c, const Attempt &a, const QString &maPT, const recordsave::Snapshot &loaded)
{
    // The lambda reads the stored sitting again in the same form as the editor's snapshot, so like
    // is compared with like.
    recordsave::requireAsLoaded(c, a.table, a.key, maPT, loaded, [&] { return sittingSnapshot(c, maPT, a.n); });
}

} // namespace

recordsave::Snapshot sittingSnapshot(db::Connection &c, const QString &maPT, int lan)
{
    recordsave::Snapshot out;
    const Attempt *a = attempt(lan);
    if (!a)
        return out;
    c.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(sittingColumns(), a->table, a->key), {maPT},
              [&out](const QSqlQuery &q) {
                  int i = 0;
                  for (const char *f : kSittingFields)
                      out.insert(QLatin1String(f), q.value(i++));
              });
    return out;
}

SittingSave saveSitting(db::Connection &c, const QString &maPT, int lan, const SittingInput &in,
                        const recordsave::Snapshot &loaded, const QString &logWindow, const QString &logAction,
                        const QString &logNote)
{
    SittingSave out;
    const Attempt *a = attempt(lan);
    if (!a)
        return out;
    const QDate d = modTKB::DocNgay(in.ngay.trimmed());
    int tiet = 0, sotiet = 0;
    const int start = modTKB::Phut(in.gio, in.phut);
    modTKB::GioSangTiet(start, start + in.thoigian, tiet, sotiet);
    const auto orNull = [](const QString &s) { return s.isEmpty() ? QVariant() : QVariant(s); };
    db::Transaction tx(c);
    // The locks come before the reads of this transaction, so what the clash test finds free is
    // still free when the update runs.
    lockSitting(c, *a, maPT, in);
    // No row for the room: saved stays false with an empty clash, which lets the caller tell this
    // apart from a clash.
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(a->table, a->key), {maPT}).toInt() == 0)
        return out;
    requireSittingAsLoaded(c, *a, maPT, loaded);
    // The invigilators and the grader are the teachers the editor offered.
    QVector<recordsave::Parent> teachers;
    for (const QString &code : {in.maGV1, in.maGV2, in.maGVCT}) {
        if (code.isEmpty())
            continue;
        // The message names the teacher as offered; a code absent from the offered list is shown
        // bare.
        const persons::Identity offered = persons::find(in.teachers, code);
        teachers.append({QStringLiteral("Giaovien"), QStringLiteral("MaGV"), code,
                         QStringLiteral("Giáo viên ") + (offered.known() ? offered.shown() : code), offered});
    }
    recordsave::requireParents(c, teachers);
    out.clash = sittingClash(c, maPT, lan, in);
    if (!out.clash.isEmpty())
        return out;
    // A sitting is stored with at least one period, so a count of 0 becomes 1. Empty codes and a
    // blank note become NULL; any other note keeps its outer spaces.
    c.exec(QStringLiteral("UPDATE %1 SET Ngay = ?, Gio = ?, Phut = ?, Thoigian = ?, Tiet = ?, Sotiet = ?, MaGV1 = ?, "
                          "MaGV2 = ?, MaPH = ?, MaGVCT = ?, Ghichu = ? WHERE %2 = ?")
               .arg(a->table, a->key),
           {d, in.gio, in.phut, in.thoigian, tiet, std::max(1, sotiet), orNull(in.maGV1), orNull(in.maGV2), orNull(in.maPH),
            orNull(in.maGVCT), in.ghichu.trimmed().isEmpty() ? QVariant() : QVariant(in.ghichu), maPT});
    // Logged before the commit, so the entry and the sitting stand or fall together.
    modHethong::GhiNhatky(logWindow, logAction, logNote);
    tx.commit();
    out.saved = true;
    return out;
}

void clearSitting(db::Connection &c, const QString &maPT, int lan, const recordsave::Snapshot &loaded,
                  const QString &logWindow, const QString &logAction, const QString &logNote)
{
    const Attempt *a = attempt(lan);
    if (!a)
        return;
    // No placement lock is taken, since clearing occupies nothing and so cannot cause a clash.
    db::Transaction tx(c);
    requireSittingAsLoaded(c, *a, maPT, loaded);
    c.exec(QStringLiteral("UPDATE %1 SET Ngay = NULL, Gio = NULL, Phut = NULL, Thoigian = NULL, MaGV1 = NULL, MaGV2 = NULL, "
                          "MaPH = NULL, Ghichu = NULL WHERE %2 = ?")
               .arg(a->table, a->key),
           {maPT});
    modHethong::GhiNhatky(logWindow, logAction, logNote);
    tx.commit();
}

} // namespace exams
