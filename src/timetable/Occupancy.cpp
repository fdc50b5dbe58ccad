#include "timetable/Occupancy.h"

#include "timetable/PeriodGrid.h"

#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"

#include <QSet>
#include <algorithm>
#include <numeric>
#include <vector>

namespace timetable {

bool Busy::span(int &batdau, int &ketthuc) const
{
    if (!isExam())
        return modTKB::TietSangGio(tiet, sotiet, batdau, ketthuc);
    if (!coGio)
        return false;
    batdau = modTKB::Phut(gio, phut);
    ketthuc = batdau + thoigian;
    return true;
}

bool Exclude::matches(const Busy &b) const
{
    if (b.isExam())
        return attempt != 0 && b.attempt == attempt && b.maPT.compare(maPT, Qt::CaseInsensitive) == 0;
    return !maLHP.isEmpty() && b.ngay == ngay && b.tiet == tiet && b.maLHP.compare(maLHP, Qt::CaseInsensitive) == 0;
}

namespace {

// Many students (all of some sections) over a few days: the rows of the
// days lead the join, whatever each student has on other days. SQLite keeps
// the tables of a CROSS JOIN in the order written; PostgreSQL plans it as any
// inner join.
bool fromTheDays(const Request &r)
{
    return r.owner == Owner::Student && !r.studentsOfSections.isEmpty() && r.classes != StudentClasses::Either;
}

// The condition that a column names one of the owners asked about. perRow:
// the statement's rows come from the days' rows, and the students of some
// sections are tested on each of them; otherwise those students are a list
// the statement starts from.
QString ownerFilter(db::Connection &c, const Request &r, const QString &column, db::Params &p, bool perRow = false)
{
    if (r.everyone)
        return QStringLiteral("1=1");
    if (!r.studentsOfSection.isEmpty()) {
        p << r.studentsOfSection;
        return column + QStringLiteral(" IN (SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?)");
    }
    if (!r.studentsOfSections.isEmpty()) {
        const QString in = db::codelist::in(c, QStringLiteral("K.MaLHP"), r.studentsOfSections, p);
        // Tested on each row the days' rows lead to (column is qualified
        // there): as a list SQLite, without statistics, would start from
        // every student's enrolments. A statement not led by the days takes
        // the list: tested per row, SQLite would walk every enrolment.
        if (perRow)
            return QStringLiteral("EXISTS (SELECT 1 FROM SinhvienLopHP K WHERE K.MaSV = %1 AND %2)").arg(column, in);
        return column + QStringLiteral(" IN (SELECT K.MaSV FROM SinhvienLopHP K WHERE %1)").arg(in);
    }
    return db::codelist::in(c, column, r.codes, p);
}

// A date column as a date. SQLite hands back texts: read their date part
// directly, without building a date-time in the local time zone per row;
// PostgreSQL a date (dayValue).
QDate dateOf(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    if (v.typeId() == QMetaType::QString) {
        QDate d;
        QTime t;
        if (db::parseIsoParts(v.toString(), d, t))
            return d;
    }
    return db::Value(v).toDate();
}

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

Busy slotOf(const QSqlQuery &q, int first)
{
    Busy b;
    b.maLHP = text(q, first);
    b.ngay = dateOf(q, first + 1);
    b.tiet = q.value(first + 2).toInt();
    b.sotiet = q.value(first + 3).toInt();
    b.maPH = text(q, first + 4);
    b.tenlop = text(q, first + 5);
    b.maHP = text(q, first + 6);
    b.maGV = text(q, first + 7);
    b.coGhichu = !q.value(first + 8).isNull();
    b.ghichu = text(q, first + 8);
    return b;
}

QString slotColumns(db::Connection &c)
{
    return QStringLiteral("A.MaLHP, %1, A.Tiet, A.Sotiet, A.MaPH, B.Tenlop, B.MaHP, B.MaGV, A.Ghichu")
        .arg(db::dialect::dayValue(c, QStringLiteral("A.Ngay")));
}

// A student's slots are those of his sections. The pairs of student and
// section and the sections' slots are read apart and put together here: a slot
// is read once, not once for every student asked about who takes its section.
template <typename Sink>
void loadStudentSlots(db::Connection &c, const Request &r, Sink &&out)
{
    const db::Params days{r.from, r.to.addDays(1)};
    if (fromTheDays(r)) {
        // The students of some sections over a few days: the days' slots
        // lead, each joined to its own section's students among them, in one
        // statement; the students' other enrolments stay unread.
        db::Params p = days;
        QString where;
        if (r.term) {
            where = QStringLiteral(" AND B.MaHK = ?");
            p << *r.term;
        }
        const QString who = ownerFilter(c, r, QStringLiteral("C.MaSV"), p, true);
        const QString table = r.classes == StudentClasses::Registered ? QStringLiteral("Dangkyhoc") : QStringLiteral("SinhvienLopHP");
        const QString sql = QStringLiteral("SELECT C.MaSV, %1 FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP CROSS JOIN %2 C "
                                           "WHERE A.Ngay >= ? AND A.Ngay < ?%3 AND C.MaLHP = A.MaLHP AND %4")
                                .arg(slotColumns(c), table, where, who);
        c.forEach(sql, p, [&](const QSqlQuery &q) {
            Busy b = slotOf(q, 1);
            b.owner = text(q, 0);
            out(std::move(b));
        });
        return;
    }
    // The pairs asked about (one ? list of values per use, bound in order);
    // only sections meeting within the dates: the pairs of other terms stay unread.
    const auto pairs = [&](const QString &columns, db::Params &p) {
        const auto from = [&](const QString &table) {
            const QString who = ownerFilter(c, r, QStringLiteral("C.MaSV"), p);
            p += days;
            // Tested per pair when the students are given (a list of sections
            // would make SQLite try every student with every section); for
            // everyone, the sections lead.
            const QString meeting = r.everyone ? QStringLiteral("C.MaLHP IN (SELECT MaLHP FROM TKB WHERE Ngay >= ? AND Ngay < ?)")
                                               : QStringLiteral("EXISTS (SELECT 1 FROM TKB T WHERE T.MaLHP = C.MaLHP "
                                                                "AND T.Ngay >= ? AND T.Ngay < ?)");
            return QStringLiteral("SELECT %1 FROM %2 C WHERE %3 AND %4").arg(columns, table, who, meeting);
        };
        // A section the student both asked for and is enrolled in counts once.
        if (r.classes == StudentClasses::Either)
            return from(QStringLiteral("Dangkyhoc")) + QStringLiteral(" UNION ") + from(QStringLiteral("SinhvienLopHP"));
        return from(r.classes == StudentClasses::Registered ? QStringLiteral("Dangkyhoc") : QStringLiteral("SinhvienLopHP"));
    };
    // Sections by their upper-case code (one past their place), each made once; the students of each.
    QHash<QString, int> sectionAt;
    QVector<QVector<QString>> studentsOf;
    QStringList sections;
    db::Params p;
    c.forEach(pairs(QStringLiteral("C.MaSV, C.MaLHP"), p), p, [&](const QSqlQuery &q) {
        int &at = sectionAt[text(q, 1).toUpper()];
        if (at == 0) {
            studentsOf.append(QVector<QString>());
            sections << text(q, 1);
            at = int(studentsOf.size());
        }
        studentsOf[at - 1].append(text(q, 0));
    });
    if (sectionAt.isEmpty())
        return;
    db::Params s = days;
    QString where;
    // The sections of the pairs, bound as one value: one statement however
    // many there are, and a plan PostgreSQL keeps (the pairs' subquery again
    // made its generic plan walk every slot).
    if (!r.everyone)
        where = QStringLiteral(" AND ") + db::codelist::inOne(c, QStringLiteral("A.MaLHP"), sections, s);
    if (r.term) {
        where += QStringLiteral(" AND B.MaHK = ?");
        s << *r.term;
    }
    const QString sql = QStringLiteral("SELECT %1 FROM TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.Ngay >= ? AND A.Ngay < ?%2")
                            .arg(slotColumns(c), where);
    c.forEach(sql, s, [&](const QSqlQuery &q) {
        const auto it = sectionAt.constFind(text(q, 0).toUpper());
        if (it == sectionAt.constEnd())
            return;
        const Busy slot = slotOf(q, 0);
        for (const QString &student : std::as_const(studentsOf[*it - 1])) {
            Busy b = slot;
            b.owner = student;
            out(std::move(b));
        }
    });
}

template <typename Sink>
void loadSlots(db::Connection &c, const Request &r, Sink &&out)
{
    if (r.owner == Owner::Student) {
        loadStudentSlots(c, r, out);
        return;
    }
    QString owner, from = QStringLiteral("TKB A JOIN LopHP B ON B.MaLHP = A.MaLHP");
    db::Params p;
    switch (r.owner) {
    case Owner::Student:
        break;
    case Owner::Teacher:
        owner = QStringLiteral("B.MaGV");
        break;
    case Owner::Room:
        owner = QStringLiteral("A.MaPH");
        from = QStringLiteral("TKB A LEFT JOIN LopHP B ON B.MaLHP = A.MaLHP");
        break;
    case Owner::Section:
        owner = QStringLiteral("A.MaLHP");
        from = QStringLiteral("TKB A LEFT JOIN LopHP B ON B.MaLHP = A.MaLHP");
        break;
    case Owner::Group:
        owner = QStringLiteral("B.MaNLHP");
        break;
    }
    p << r.from << r.to.addDays(1);
    QString where = ownerFilter(c, r, owner, p);
    if (r.term) {
        where += QStringLiteral(" AND B.MaHK = ?");
        p << *r.term;
    }
    const QString sql = QStringLiteral("SELECT %1, %4 FROM %2 WHERE A.Ngay >= ? AND A.Ngay < ? AND %3")
                            .arg(owner, from, where, slotColumns(c));
    c.forEach(sql, p, [&](const QSqlQuery &q) {
        Busy b = slotOf(q, 1);
        b.owner = text(q, 0);
        out(std::move(b));
    });
}

template <typename Sink>
void loadExams(db::Connection &c, const Request &r, int n, Sink &&out)
{
    // The attempt picks one of two fixed tables.
    const QString table = n == 1 ? QStringLiteral("Phongthi1") : QStringLiteral("Phongthi2");
    const QString key = n == 1 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2");
    QString owner = QStringLiteral("NULL"), from = table + QStringLiteral(" P"), where, course = QStringLiteral("NULL");
    db::Params p{r.from, r.to.addDays(1)};
    switch (r.owner) {
    case Owner::Student:
        owner = QStringLiteral("B.MaSV");
        course = QStringLiteral("C.MaHP");
        where = ownerFilter(c, r, owner, p, fromTheDays(r));
        if (fromTheDays(r)) {
            from += QStringLiteral(" CROSS JOIN SinhvienLopHP B LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP");
            where = QStringLiteral("B.%1 = P.%1 AND %2").arg(key, where);
        } else {
            from += QStringLiteral(" JOIN SinhvienLopHP B ON B.%1 = P.%1 LEFT JOIN LopHP C ON C.MaLHP = B.MaLHP").arg(key);
        }
        break;
    case Owner::Teacher:
        where = QStringLiteral("(%1 OR %2)").arg(ownerFilter(c, r, QStringLiteral("P.MaGV1"), p),
                                                  ownerFilter(c, r, QStringLiteral("P.MaGV2"), p));
        break;
    case Owner::Room:
        owner = QStringLiteral("P.MaPH");
        where = ownerFilter(c, r, owner, p);
        break;
    case Owner::Section:
    case Owner::Group:
        return;
    }
    QSet<QString> asked;
    for (const QString &code : r.codes)
        asked.insert(code.toUpper());
    const QString sql = QStringLiteral("SELECT %1, P.%2, P.Phongthi, %6, P.Gio, P.Phut, P.Thoigian, P.Tiet, P.Sotiet, "
                                       "P.MaPH, P.MaGV1, P.MaGV2, %5 FROM %3 WHERE P.Ngay >= ? AND P.Ngay < ? AND %4")
                            .arg(owner, key, from, where, course, db::dialect::dayValue(c, QStringLiteral("P.Ngay")));
    c.forEach(sql, p, [&](const QSqlQuery &q) {
        Busy b;
        b.attempt = n;
        b.maPT = text(q, 1);
        b.phongthi = text(q, 2);
        b.ngay = dateOf(q, 3);
        b.coGio = !q.value(4).isNull() && !q.value(5).isNull();
        b.gio = q.value(4).toInt();
        b.phut = q.value(5).toInt();
        b.thoigian = q.value(6).toInt();
        b.tiet = q.value(7).toInt();
        b.sotiet = q.value(8).toInt();
        b.maPH = text(q, 9);
        b.maHP = text(q, 12);
        if (r.owner != Owner::Teacher) {
            b.owner = text(q, 0);
            out(std::move(b));
            return;
        }
        // One item for each invigilator asked about; the grader is no invigilator.
        const QString gv1 = text(q, 10), gv2 = text(q, 11);
        auto wanted = [&](const QString &gv) { return !gv.isEmpty() && (r.everyone || asked.contains(gv.toUpper())); };
        if (wanted(gv1)) {
            b.owner = gv1;
            b.giamthi = 1;
            out(Busy(b));
        }
        if (wanted(gv2) && (r.eachSeat || gv2.compare(gv1, Qt::CaseInsensitive) != 0)) {
            b.owner = gv2;
            b.giamthi = 2;
            out(std::move(b));
        }
    });
}

bool before(const Busy &a, const Busy &b)
{
    if (a.ngay != b.ngay)
        return a.ngay < b.ngay;
    if (a.attempt != b.attempt)
        return a.attempt < b.attempt;
    if (a.tiet != b.tiet)
        return a.tiet < b.tiet;
    const int code = a.isExam() ? a.maPT.compare(b.maPT, Qt::CaseInsensitive) : a.maLHP.compare(b.maLHP, Qt::CaseInsensitive);
    if (code != 0)
        return code < 0;
    return a.owner.compare(b.owner, Qt::CaseInsensitive) < 0;
}

} // namespace

Request Request::view(Owner owner, const QStringList &codes, const QDate &from, const QDate &to)
{
    Request r;
    r.owner = owner;
    r.codes = codes;
    r.classes = StudentClasses::Either;
    r.exams = owner != Owner::Section && owner != Owner::Group;
    r.from = from;
    r.to = to;
    return r;
}

Occupancy Occupancy::load(db::Connection &c, const Request &r)
{
    Occupancy o;
    if (!r.from.isValid() || !r.to.isValid() || r.to < r.from || (!r.everyone && r.codes.isEmpty() && r.studentsOfSection.isEmpty() && r.studentsOfSections.isEmpty()))
        return o;
    // Each item goes straight to its owner's list, in the order read. Owners
    // repeat row after row: each spelling finds its list with one lookup, and
    // the upper-case key is made once per spelling.
    QHash<QString, int> listOf, listOfKey;
    QStringList keys;
    std::vector<QVector<Busy>> lists;
    const auto add = [&](Busy &&b) {
        int &at = listOf[b.owner];
        if (at == 0) {
            const QString key = b.owner.toUpper();
            int &byKey = listOfKey[key];
            if (byKey == 0) {
                keys << key;
                lists.emplace_back();
                byKey = int(lists.size());
            }
            at = byKey;
        }
        lists[std::size_t(at - 1)].append(std::move(b));
    };
    if (!r.term || !r.term->isEmpty())
        loadSlots(c, r, add);
    if (r.exams) {
        loadExams(c, r, 1, add);
        loadExams(c, r, 2, add);
    }
    o.m_byOwner.reserve(keys.size());
    for (std::size_t i = 0; i < lists.size(); ++i)
        o.m_byOwner.insert(keys.at(qsizetype(i)), std::move(lists[i]));
    // Sorted by their places, then moved once each: an item is large, and a
    // sort moving the items themselves moves each of them many times.
    std::vector<int> order;
    for (auto it = o.m_byOwner.begin(); it != o.m_byOwner.end(); ++it) {
        QVector<Busy> &items = *it;
        if (std::is_sorted(items.cbegin(), items.cend(), before))
            continue;
        order.resize(std::size_t(items.size()));
        std::iota(order.begin(), order.end(), 0);
        Busy *const placed = items.data();
        std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return before(placed[a], placed[b]); });
        QVector<Busy> sorted;
        sorted.reserve(items.size());
        for (const int i : order)
            sorted.append(std::move(placed[i]));
        items = std::move(sorted);
    }
    return o;
}

QStringList Occupancy::owners() const
{
    return m_byOwner.keys();
}

int Occupancy::size() const
{
    int n = 0;
    for (const auto &v : m_byOwner)
        n += int(v.size());
    return n;
}

const QVector<Busy> &Occupancy::of(const QString &owner) const
{
    static const QVector<Busy> none;
    const auto it = m_byOwner.constFind(owner.toUpper());
    return it == m_byOwner.constEnd() ? none : *it;
}

QVector<const Busy *> Occupancy::on(const QString &owner, const QDate &d) const
{
    QVector<const Busy *> v;
    const QVector<Busy> &all = of(owner);
    // The items are in date order: start at the first of the date.
    auto it = std::lower_bound(all.begin(), all.end(), d, [](const Busy &b, const QDate &x) { return b.ngay < x; });
    for (; it != all.end() && it->ngay == d; ++it)
        v.append(&*it);
    return v;
}

void Occupancy::add(const Busy &b)
{
    QVector<Busy> &v = m_byOwner[b.owner.toUpper()];
    v.insert(std::upper_bound(v.begin(), v.end(), b, before), b);
}

void Occupancy::removeSlot(const QString &maLHP, const QDate &d, int tiet)
{
    for (auto it = m_byOwner.begin(); it != m_byOwner.end(); ++it)
        it->erase(std::remove_if(it->begin(), it->end(),
                                 [&](const Busy &b) {
                                     return !b.isExam() && b.ngay == d && b.tiet == tiet &&
                                            b.maLHP.compare(maLHP, Qt::CaseInsensitive) == 0;
                                 }),
                  it->end());
}

} // namespace timetable
