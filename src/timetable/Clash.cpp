/*
 * Tests a proposed class slot or exam sitting against what a teacher, room, student or section
 * group already has, and words the result for the user. The modTKB functions turn the date text
 * into a date, load an Occupancy for it and pass both to a Clashes object, which picks the owner's
 * items of that day with Occupancy::on. The helpers in the unnamed namespace filter those items
 * and turn the clashing ones into lines; a header goes in front only when there are lines. The
 * picked items are pointers into the Occupancy, so it has to live until the text is built.
 */
#include "timetable/Clash.h"

#include "timetable/PeriodGrid.h"

#include "shared/db/Recordset.h"
#include "shared/db/Value.h"

#include <QHash>

namespace timetable {

// Names put into the messages, each looked up once per test; a missing row
// or a Null name gives the empty text.
class ClashNames {
public:
    explicit ClashNames(db::Connection &c) : m_c(c) {}

    QString get(const char *sql, const QString &code)
    {
        // The statement is part of the key because one code is looked up for several things: a
        // course has both an abbreviation and a name. Upper-casing the code lets spellings that
        // differ only in case share one entry.
        const QString key = QLatin1String(sql) + QLatin1Char('|') + code.toUpper();
        const auto it = m_cache.constFind(key);
        if (it != m_cache.constEnd())
            return *it;
        const QString v = m_c.scalar(QLatin1String(sql), {code}).toString();
        // Empty results are stored too, so a code without a name is not queried again.
        m_cache.insert(key, v);
        return v;
    }
    QString courseAbbr(const QString &maHP) { return get("SELECT Viettat FROM Hocphan WHERE MaHP = ?", maHP); }
    QString courseName(const QString &maHP) { return get("SELECT Hocphan FROM Hocphan WHERE MaHP = ?", maHP); }
    QString teacherAbbr(const QString &maGV) { return get("SELECT Viettat FROM Giaovien WHERE MaGV = ?", maGV); }
    QString teacherName(const QString &maGV) { return get("SELECT Hoten FROM Giaovien WHERE MaGV = ?", maGV); }
    QString roomName(const QString &maPH) { return get("SELECT Tenphong FROM Phonghoc WHERE MaPH = ?", maPH); }
    QString groupName(const QString &maNLHP) { return get("SELECT Nhom FROM NhomLHP WHERE MaNLHP = ?", maNLHP); }
    QString studentName(const QString &maSV)
    {
        // Surname part and given name are two statements with two cache entries; if both are
        // missing the result is a single space, not the empty text.
        return get("SELECT Holot FROM Sinhvien WHERE MaSV = ?", maSV) + QLatin1Char(' ') +
               get("SELECT Ten FROM Sinhvien WHERE MaSV = ?", maSV);
    }

private:
    // Held by reference and not owned; the connection must outlive this object.
    db::Connection &m_c;
    QHash<QString, QString> m_cache;
};

namespace {

const QString kNL = QStringLiteral("\r\n");

// Chooses what stands in parentheses after the class name: the abbreviation of the course or that
// of the teacher. Period tests for a teacher or a student show the course, those for a room or a
// group show the teacher.
enum class Paren { Course, Teacher };

// Starts with the line break instead of ending with one, so lines can be appended straight to a
// header and the finished text has no trailing break.
QString slotLine(const QString &periods, const Busy &b, Paren paren, ClashNames &n)
{
    return kNL + QStringLiteral("- Tiết ") + periods + QStringLiteral(" : lớp ") + b.tenlop + QStringLiteral(" (") +
           (paren == Paren::Course ? n.courseAbbr(b.maHP) : n.teacherAbbr(b.maGV)) + QLatin1Char(')');
}

// One line per period of the new slot that a stored slot covers, naming the
// first such slot.
QString periodLines(const QVector<const Busy *> &items, int tiet, int sotiet, Paren paren, const Exclude &ex,
                    ClashNames &n, const QString &skipSection = {})
{
    QString lines;
    // The last period is tiet + sotiet - 1: a new slot at period 3 with length 3 tests 3, 4 and 5.
    // Against a stored slot at 4 with length 2 it yields two lines, for periods 4 and 5. A length
    // of 0 tests nothing.
    for (int t = tiet; t <= tiet + sotiet - 1; ++t)
        for (const Busy *b : items) {
            // Exams are left to the clock comparison in examLines. skipSection drops the slots of
            // one whole section, while ex drops just the one stored slot it describes.
            if (b->isExam() || ex.matches(*b) ||
                (!skipSection.isEmpty() && b->maLHP.compare(skipSection, Qt::CaseInsensitive) == 0))
                continue;
            if (b->tiet <= t && b->tiet + b->sotiet - 1 >= t) {
                lines += slotLine(QString::number(t), *b, paren, n);
                // One line per period is enough, so further slots on the same period are not
                // listed.
                break;
            }
        }
    return lines;
}

// Both comparisons are strict, so spans that only touch are free: 450-540 against 540-600 fails on
// 540 > 540, while 450-541 against 540-600 clashes.
bool overlaps(int s1, int e1, int s2, int e2)
{
    return e1 > s2 && e2 > s1;
}

// Exam sittings whose clock span clashes with s..e, attempt 1 before 2.
QString examLines(const QVector<const Busy *> &items, int s, int e, const Exclude &ex, ClashNames &n)
{
    // The order of attempts comes from the items themselves, which Occupancy keeps sorted by date
    // and then attempt; nothing is sorted here.
    QString lines;
    for (const Busy *b : items) {
        int bs = 0, be = 0;
        // span fails for an exam whose hour or minute is Null, so such a sitting is passed over.
        // It has to run before overlaps, which reads the bs and be it fills in.
        if (!b->isExam() || ex.matches(*b) || !b->span(bs, be) || !overlaps(s, e, bs, be))
            continue;
        // The course code is cut out of the exam room code, four characters from index 3, because
        // Occupancy fills maHP of an exam only when it was loaded for students.
        lines += kNL + QStringLiteral("- Phòng thi ") + b->phongthi + QStringLiteral(" : ") + n.courseName(b->maPT.mid(3, 4)) +
                 QStringLiteral(" (lần ") + QString::number(b->attempt) + QStringLiteral(", ") +
                 modTKB::KhoangGio(b->gio, b->phut, b->thoigian) + QLatin1Char(')');
    }
    return lines;
}

// Class meetings whose clock span clashes with s..e.
QString spanSlotLines(const QVector<const Busy *> &items, int s, int e, const Exclude &ex, ClashNames &n)
{
    QString lines;
    for (const Busy *b : items) {
        int bs = 0, be = 0;
        // A slot whose periods cannot be turned into clock times is passed over, since there is no
        // span to compare.
        if (b->isExam() || ex.matches(*b) || !b->span(bs, be) || !overlaps(s, e, bs, be))
            continue;
        // The whole slot goes on one line as a period range, so a slot at 4 with length 2 reads
        // 4-5. The course is shown in parentheses here for rooms as well.
        lines += slotLine(QStringLiteral("%1-%2").arg(b->tiet).arg(b->tiet + b->sotiet - 1), *b, Paren::Course, n);
    }
    return lines;
}

// Period lines, then the exams against the slot's clock span.
QString slotAgainst(const QVector<const Busy *> &items, int tiet, int sotiet, Paren paren, const Exclude &ex,
                    ClashNames &n)
{
    QString lines = periodLines(items, tiet, sotiet, paren, ex, n);
    int s = 0, e = 0;
    // Exams are stored by clock time, so the new slot's periods are converted first. If that
    // conversion fails, only the period lines are returned.
    if (modTKB::TietSangGio(tiet, sotiet, s, e))
        lines += examLines(items, s, e, ex, n);
    return lines;
}

// An exam sitting has no periods to compare, so class meetings and other exams are both tested by
// clock span. Class lines come first, as in slotAgainst.
QString sittingAgainst(const QVector<const Busy *> &items, int gio, int phut, int thoigian, const Exclude &ex,
                       ClashNames &n)
{
    const int s = modTKB::Phut(gio, phut), e = s + thoigian;
    return spanSlotLines(items, s, e, ex, n) + examLines(items, s, e, ex, n);
}

QString headed(const QString &header, const QString &lines)
{
    // Empty lines must give the empty text without the header, because callers read an empty
    // answer as no clash.
    return lines.isEmpty() ? QString() : header + lines;
}

QString dayHeader(const QString &ngay)
{
    return QStringLiteral("Ngày ") + ngay + QLatin1Char(':');
}

QString clashOn(const QString &ngay)
{
    return QStringLiteral(" bị trùng lịch ngày ") + ngay + QLatin1Char(':');
}

} // namespace

Clashes::Clashes(db::Connection &c) : m_c(c), m_names(std::make_unique<ClashNames>(c)) {}
// Defined here and not in the header because the unique_ptr can delete ClashNames only where that
// type is complete.
Clashes::~Clashes() = default;

QString Clashes::teacher(const Occupancy &o, const QString &maGV, const QDate &d, const QString &ngay, int tiet,
                         int sotiet, const Exclude &ex)
{
    const QString lines = slotAgainst(o.on(maGV, d), tiet, sotiet, Paren::Course, ex, *m_names);
    // The teacher's name is looked up only once a clash is found, so a free slot costs no name
    // query.
    return lines.isEmpty() ? QString() : QStringLiteral("Giáo viên ") + m_names->teacherName(maGV) + clashOn(ngay) + lines;
}

QString Clashes::room(const Occupancy &o, const QString &maPH, const QDate &d, const QString &ngay, int tiet, int sotiet,
                      const Exclude &ex)
{
    const QString lines = slotAgainst(o.on(maPH, d), tiet, sotiet, Paren::Teacher, ex, *m_names);
    return lines.isEmpty() ? QString() : QStringLiteral("Phòng ") + m_names->roomName(maPH) + clashOn(ngay) + lines;
}

QString Clashes::student(const Occupancy &o, const QString &maSV, const QDate &d, const QString &ngay, int tiet,
                         int sotiet, const Exclude &ex)
{
    return headed(dayHeader(ngay), slotAgainst(o.on(maSV, d), tiet, sotiet, Paren::Course, ex, *m_names));
}

// Runs the single-student test on each entry of the list and numbers only those who clash: if the
// second and fifth of five do, they appear as 1 and 2. The count in the heading is known only
// after the loop, so the blocks are gathered first and the heading is put in front at the end.
QString Clashes::students(const Occupancy &o, const QVector<EnrolledStudent> &list, const QDate &d, const QString &ngay,
                          int tiet, int sotiet, const Exclude &ex)
{
    QString blocks;
    int k = 0;
    for (const EnrolledStudent &s : list) {
        const QString r = student(o, s.maSV, d, ngay, tiet, sotiet, ex);
        if (r.isEmpty())
            continue;
        ++k;
        blocks += kNL + QString::number(k) + QStringLiteral(". ") + s.hoten + kNL + r;
    }
    return k == 0 ? QString() : QStringLiteral("Có %1 sinh viên bị trùng lịch:").arg(k) + blocks;
}

QString Clashes::group(const Occupancy &o, const QString &maNLHP, const QString &maLHP, const QDate &d,
                       const QString &ngay, int tiet, int sotiet, const Exclude &ex)
{
    if (maNLHP.isEmpty())
        return QString();
    // Only periods are compared, since a group has no exam sittings in an Occupancy. Passing maLHP
    // as the section to skip keeps the section's own slots from counting as clashes with its
    // group.
    const QString lines = periodLines(o.on(maNLHP, d), tiet, sotiet, Paren::Teacher, ex, *m_names, maLHP);
    return lines.isEmpty() ? QString()
                           : QStringLiteral("Nhóm lớp (") + m_names->groupName(maNLHP) + QLatin1Char(')') + clashOn(ngay) + lines;
}

QString Clashes::teacherSitting(const Occupancy &o, const QString &maGV, const QDate &d, const QString &ngay, int gio,
                                int phut, int thoigian, const Exclude &ex)
{
    const QString lines = sittingAgainst(o.on(maGV, d), gio, phut, thoigian, ex, *m_names);
    return lines.isEmpty() ? QString() : QStringLiteral("Giáo viên ") + m_names->teacherName(maGV) + clashOn(ngay) + lines;
}

QString Clashes::roomSitting(const Occupancy &o, const QString &maPH, const QDate &d, const QString &ngay, int gio, int phut,
                             int thoigian, const Exclude &ex)
{
    const QString lines = sittingAgainst(o.on(maPH, d), gio, phut, thoigian, ex, *m_names);
    return lines.isEmpty() ? QString() : QStringLiteral("Phòng ") + m_names->roomName(maPH) + clashOn(ngay) + lines;
}

QString Clashes::studentSitting(const Occupancy &o, const QString &maSV, const QDate &d, const QString &ngay, int gio,
                                int phut, int thoigian, const Exclude &ex)
{
    const QString lines = sittingAgainst(o.on(maSV, d), gio, phut, thoigian, ex, *m_names);
    return lines.isEmpty() ? QString() : QStringLiteral("Sinh viên ") + m_names->studentName(maSV) + clashOn(ngay) + lines;
}

QVector<EnrolledStudent> Clashes::enrolled(db::Connection &c, const QString &maLHP)
{
    // Students without an order number come first on both engines.
    QVector<EnrolledStudent> v;
    // The engines differ in where they sort Nulls by default, hence the explicit NULLS FIRST; MaSV
    // settles equal order numbers so the numbering is repeatable.
    c.forEach(QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                             "WHERE B.MaLHP = ? ORDER BY B.TT NULLS FIRST, A.MaSV"),
              {maLHP}, [&](const QSqlQuery &q) {
                  v.append({q.value(0).toString(), q.value(1).toString() + QLatin1Char(' ') + q.value(2).toString()});
              });
    return v;
}

} // namespace timetable

namespace modTKB {

using namespace timetable;
using timetable::Clashes;
using timetable::Occupancy;
using timetable::Owner;
using timetable::Request;
using timetable::StudentClasses;

namespace {

// Loads one owner's items for a single day. The classes argument matters only for students. An
// invalid date gives an empty Occupancy, so the tests built on it find nothing.
Occupancy loadDay(Owner owner, const QString &code, const QDate &d, StudentClasses classes = StudentClasses::Registered)
{
    Request r;
    r.owner = owner;
    r.codes = QStringList{code};
    r.classes = classes;
    // Groups and sections have no exam query in Occupancy, so exams are not requested for them.
    r.exams = owner != Owner::Group && owner != Owner::Section;
    // Both ends are the same date because the load includes the last day: it reads from this date
    // up to, but not including, the next.
    r.from = r.to = d;
    return Occupancy::load(gConnection, r);
}

} // namespace

QString KiemtraTrungGV(const QString &maGV, const QString &ngay, int tiet, int sotiet, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    // The temporary Occupancy lives to the end of the full expression, which is long enough for
    // the item pointers used inside the call.
    return Clashes(gConnection).teacher(loadDay(Owner::Teacher, maGV, d), maGV, d, ngay, tiet, sotiet, ex);
}

QString KiemtraTrungPH(const QString &maPH, const QString &ngay, int tiet, int sotiet, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    return Clashes(gConnection).room(loadDay(Owner::Room, maPH, d), maPH, d, ngay, tiet, sotiet, ex);
}

QString KiemtraTrungSV(const QString &maSV, const QString &ngay, int tiet, int sotiet, bool dangky, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    // Registered reads the student's sections from Dangkyhoc, Enrolled from SinhvienLopHP.
    const Occupancy o =
        loadDay(Owner::Student, maSV, d, dangky ? StudentClasses::Registered : StudentClasses::Enrolled);
    return Clashes(gConnection).student(o, maSV, d, ngay, tiet, sotiet, ex);
}

QString KiemtraTrungGVThi(const QString &maGV, const QString &ngay, int gio, int phut, int thoigian, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    return Clashes(gConnection).teacherSitting(loadDay(Owner::Teacher, maGV, d), maGV, d, ngay, gio, phut, thoigian, ex);
}

QString KiemtraTrungPHThi(const QString &maPH, const QString &ngay, int gio, int phut, int thoigian, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    return Clashes(gConnection).roomSitting(loadDay(Owner::Room, maPH, d), maPH, d, ngay, gio, phut, thoigian, ex);
}

QString KiemtraTrungSVThi(const QString &maSV, const QString &ngay, int gio, int phut, int thoigian, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    // A sitting is tested against the sections the student is enrolled in; registration requests
    // are not consulted.
    const Occupancy o = loadDay(Owner::Student, maSV, d, StudentClasses::Enrolled);
    return Clashes(gConnection).studentSitting(o, maSV, d, ngay, gio, phut, thoigian, ex);
}

// Loads all students over the whole span of the section's meetings once, then tests every meeting
// in memory, instead of loading per student and meeting.
QStringList KiemtraTrungLopHPDS(const QStringList &dsSV, const QString &maLHP)
{
    struct Slot {
        QDate ngay;
        int tiet, sotiet;
    };
    QVector<Slot> meetings;
    // The order by date is needed below, where the first and last meetings give the range to load;
    // it also puts the blocks in date order.
    gConnection.forEach(QStringLiteral("SELECT Ngay, Tiet, Sotiet FROM TKB WHERE MaLHP = ? ORDER BY Ngay, Tiet"), {maLHP},
                        [&](const QSqlQuery &q) {
                            meetings.append({db::Value(q.value(0)).toDate(), q.value(1).toInt(), q.value(2).toInt()});
                        });
    QStringList answers;
    // Without meetings each student still gets an empty answer, so the result keeps the length and
    // order of dsSV. This return also protects the first() and last() calls below, which need a
    // non-empty list.
    if (meetings.isEmpty() || dsSV.isEmpty()) {
        for (int i = 0; i < dsSV.size(); ++i)
            answers << QString();
        return answers;
    }
    Request r;
    r.owner = Owner::Student;
    r.codes = dsSV;
    r.classes = StudentClasses::Registered;
    r.from = meetings.first().ngay;
    r.to = meetings.last().ngay;
    const Occupancy o = Occupancy::load(gConnection, r);
    // One object serves the whole loop so that its name cache is shared by all students and
    // meetings.
    Clashes clashes(gConnection);
    for (const QString &maSV : dsSV) {
        QString blocks;
        for (const Slot &s : meetings) {
            const QString block = clashes.student(o, maSV, s.ngay, NgayText(s.ngay), s.tiet, s.sotiet);
            if (!block.isEmpty())
                blocks += QStringLiteral("\r\n") + block;
        }
        answers << (blocks.isEmpty() ? QString() : QStringLiteral("Sinh viên bị trùng lịch.") + blocks);
    }
    return answers;
}

QString KiemtraTrungLopHP(const QString &maSV, const QString &maLHP)
{
    // A list of one student gives one answer; value(0) would give the empty text if there were
    // none.
    return KiemtraTrungLopHPDS(QStringList{maSV}, maLHP).value(0);
}

QString KiemtraTrungDSSV(const QString &maLHP, const QString &ngay, int tiet, int sotiet, const Exclude &ex)
{
    const QDate d = DocNgay(ngay);
    Request r;
    r.owner = Owner::Student;
    // The students are selected by section inside the load, so no code list is built; the enrolled
    // list passed below supplies their names and order.
    r.studentsOfSection = maLHP;
    r.classes = StudentClasses::Enrolled;
    r.from = r.to = d;
    const Occupancy o = Occupancy::load(gConnection, r);
    return Clashes(gConnection).students(o, Clashes::enrolled(gConnection, maLHP), d, ngay, tiet, sotiet, ex);
}

QString KiemtraTrungNhomLHP(const QString &maNLHP, const QString &maLHP, const QString &ngay, int tiet, int sotiet,
                            const Exclude &ex)
{
    // Returning here, before the load, avoids querying for slots whose group is empty.
    if (maNLHP.isEmpty())
        return QString();
    const QDate d = DocNgay(ngay);
    return Clashes(gConnection).group(loadDay(Owner::Group, maNLHP, d), maNLHP, maLHP, d, ngay, tiet, sotiet, ex);
}

} // namespace modTKB
