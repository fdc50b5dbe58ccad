/*
 * Turns timetable occupancy into four results: the blocks of each room, the people busy in each
 * period, the rows behind one such period, and the periods of each course section per week. The
 * functions load one Occupancy for the whole range and then work through its Busy items in memory.
 * Names and personal data come from separate queries and are matched by upper-cased code, so a
 * difference in letter case loses nothing. The room and busy counts share one range check and
 * return without blocks or counts when it fails. Nothing is written to the database.
 */
#include "timetableviews/modTKBThongke.h"

#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "timetable/PeriodGrid.h"
#include "timetable/WeekView.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <bitset>

using namespace timetable;

namespace modTKBThongke {

// The order of the tests matters: a distance needs two valid dates, and a reversed range would
// give a negative distance that passes the length test.
Loi KiemtraNgay(const QDate &tu, const QDate &den)
{
    if (!tu.isValid())
        return Loi::ChuaTungay;
    if (!den.isValid())
        return Loi::ChuaDenngay;
    if (den < tu)
        return Loi::NguocNgay;
    // daysTo leaves out the first day: 1 to 31 March gives 30, which is 31 days and passes, while
    // 1 March to 1 April gives 31 and is refused.
    if (tu.daysTo(den) > kMaxNgay - 1)
        return Loi::QuaDai;
    return Loi::None;
}

QString ThongbaoNgay(Loi loi)
{
    // There is no default label, so a compiler can warn when a value added to Loi is left out
    // here.
    switch (loi) {
    case Loi::None:
        break;
    case Loi::ChuaTungay:
        return QStringLiteral("Chưa chọn từ ngày.");
    case Loi::ChuaDenngay:
        return QStringLiteral("Chưa chọn đến ngày.");
    case Loi::NguocNgay:
        return QStringLiteral("Từ ngày > Đến ngày.");
    case Loi::QuaDai:
        return QStringLiteral("Khoảng thời gian > 30 ngày.");
    }
    return {};
}

bool LoiODenngay(Loi loi)
{
    // A reversed or too long range sends the focus to the start calendar, as a missing start date
    // does.
    return loi == Loi::ChuaDenngay;
}

namespace {

QString text(const QSqlQuery &q, int i)
{
    return q.value(i).toString();
}

Owner ownerOf(Ai ai)
{
    return ai == Ai::SinhVien ? Owner::Student : Owner::Teacher;
}

// The occupancy of chosen people over a range, as every timetable view has it;
// with eachSeat a teacher holding both seats of a sitting has it twice.
Occupancy loadPeople(db::Connection &c, Ai ai, const QStringList &codes, const QDate &tu, const QDate &den, bool eachSeat = false)
{
    Request r = Request::view(ownerOf(ai), codes, tu, den);
    r.eachSeat = eachSeat;
    return Occupancy::load(c, r);
}

// Whether an item covers a period: from its first period to its last.
bool covers(const Busy &b, int tiet)
{
    // An item at period 4 with 3 periods covers 4, 5 and 6; the -1 keeps period 7 out.
    return b.tiet <= tiet && b.tiet + b.sotiet - 1 >= tiet;
}

// Code and name pairs of a fixed table for the codes asked about.
QHash<QString, QString> names(db::Connection &c, const char *table, const char *key, const char *name, const QSet<QString> &codes)
{
    // The result is keyed by upper-cased code, so callers must look up with toUpper(). Table and
    // column names go into the SQL as plain text and must therefore be fixed names; the codes are
    // handed over through p.
    QHash<QString, QString> out;
    if (codes.isEmpty())
        return out;
    db::Params p;
    const QString in = db::codelist::in(c, QLatin1String(key), QStringList(codes.begin(), codes.end()), p);
    c.forEach(QStringLiteral("SELECT %1, %2 FROM %3 WHERE ").arg(QLatin1String(key), QLatin1String(name), QLatin1String(table)) + in, p,
              [&](const QSqlQuery &q) { out.insert(text(q, 0).toUpper(), text(q, 1)); });
    return out;
}

} // namespace

// ----- room usage -----

QVector<Phong> SudungPhong(db::Connection &c, const QStringList &rooms, const QDate &tu, const QDate &den)
{
    QVector<Phong> out;
    if (rooms.isEmpty())
        return out;
    {
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaPH"), rooms, p);
        c.forEach(QStringLiteral("SELECT MaPH, Tenphong, Socho FROM Phonghoc WHERE %1 ORDER BY %2, MaPH").arg(in, db::dialect::orderText(c, QStringLiteral("Tenphong"))), p,
                  [&](const QSqlQuery &q) {
                      Phong ph;
                      ph.maPH = text(q, 0);
                      ph.tenphong = text(q, 1);
                      if (!q.value(2).isNull())
                          ph.socho = QString::number(q.value(2).toInt());
                      out.append(ph);
                  });
    }
    // The rooms are read before the range is checked, so a refused range still returns them,
    // without blocks.
    if (out.isEmpty() || KiemtraNgay(tu, den) != Loi::None)
        return out;
    Request r;
    r.owner = Owner::Room;
    // Asks with the codes as stored in Phonghoc; a requested code that has no room there drops
    // out.
    for (const Phong &ph : std::as_const(out))
        r.codes << ph.maPH;
    r.from = tu;
    r.to = den;
    const Occupancy o = Occupancy::load(c, r);
    const WeekNames n = WeekNames::load(c, o);
    for (Phong &ph : out) {
        // Each room starts again at orange, and the colour changes only after a kept block, so
        // blocks skipped below do not upset the alternation.
        quint32 colour = kMauCam;
        // The room's week layout, seven days at a time, picks the blocks of
        // each part of each day.
        for (int start = 0; start <= tu.daysTo(den); start += 7) {
            WeekView v = layoutWeek(WeekOf::Room, o, n, ph.maPH, tu.addDays(start));
            for (WeekBlock &b : v.blocks) {
                // The last layout week can reach past the range. For a range of 10 days the second
                // pass starts at day 7 and could bring days 7 to 13, of which 10 to 13 are
                // dropped.
                const int ngay = start + b.day;
                if (ngay > tu.daysTo(den) || b.tiet < 1 || b.tiet > modTKB::kSoTiet)
                    continue;
                KhoiPhong k;
                k.ngay = ngay;
                k.buoi = modTKB::BuoiCuaTiet(b.tiet);
                // Counted from 0 within the part: with six periods to a part, period 11 lies in
                // part 1, which starts at period 7, so hang is 4.
                k.hang = b.tiet - modTKB::TietDauBuoi(k.buoi);
                // A block never reaches into the next part's (or room's) rows.
                k.soHang = std::min(b.rows, modTKB::kTietBuoi - k.hang);
                // A block of 4 rows at hang 4 has room for 2, so soHang is 2 and tiep is true.
                k.tiep = b.rows > k.soHang;
                // One text line for each drawn row, up to the three that KhoiPhong holds; lines
                // for rows cut off are dropped. Moving the texts is fine because v is discarded
                // after this pass.
                for (int i = 0; i < k.soHang && i < 3; ++i)
                    k.lines[i] = std::move(b.lines[i]);
                k.key = std::move(b.key);
                k.colour = colour;
                colour = DoiMau(colour);
                ph.khoi.append(std::move(k));
            }
        }
    }
    return out;
}

// ----- busy counts -----

SoBan DemBan(db::Connection &c, Ai ai, const QStringList &codes, const QDate &tu, const QDate &den)
{
    SoBan s;
    s.tu = tu;
    // After a refused range soNgay is 0 and ai is empty, so at() must not be called on the result.
    if (KiemtraNgay(tu, den) != Loi::None)
        return s;
    s.soNgay = int(tu.daysTo(den)) + 1;
    // One list per day and period, the days one after another. With 18 periods, day 2 and period 5
    // are at index 2 * 18 + 5 - 1 = 40.
    s.ai.resize(s.soNgay * modTKB::kSoTiet);
    const Occupancy o = loadPeople(c, ai, codes, tu, den);
    // Takes each code as the items spell it, not the lookup key. People without items are left
    // out, which also keeps first() off an empty list.
    QStringList owners;
    for (const QString &key : o.owners())
        if (!o.of(key).isEmpty())
            owners << o.of(key).first().owner;
    // Sorting the people once is enough: they are appended one after another below, so each
    // period's list comes out in code order.
    std::sort(owners.begin(), owners.end(), [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    // One set of period flags per day, cleared for each person. Overlapping items set the same
    // flag again, which is why a person is listed once per period however many items he has.
    std::vector<std::bitset<modTKB::kSoTiet>> busy(std::size_t(s.soNgay));
    for (const QString &owner : std::as_const(owners)) {
        for (auto &day : busy)
            day.reset();
        for (const Busy &b : o.of(owner)) {
            const qint64 ngay = tu.daysTo(b.ngay);
            if (ngay < 0 || ngay >= s.soNgay)
                continue;
            // Cuts the item to the periods of the day: with 18 periods, one at 17 lasting 3 sets
            // only 17 and 18.
            const int last = std::min(modTKB::kSoTiet, b.tiet + b.sotiet - 1);
            for (int t = std::max(1, b.tiet); t <= last; ++t)
                busy[std::size_t(ngay)].set(std::size_t(t - 1));
        }
        for (int ngay = 0; ngay < s.soNgay; ++ngay) {
            const auto &day = busy[std::size_t(ngay)];
            if (day.none())
                continue;
            for (int t = 0; t < modTKB::kSoTiet; ++t)
                if (day.test(std::size_t(t)))
                    s.ai[ngay * modTKB::kSoTiet + t] << owner;
        }
    }
    return s;
}

// ----- busy list -----

namespace {

struct Person {
    QString maso, holot, ten, lop;
    QDate ngaysinh;
    int rank = -1; // place in the order of given name, then family names
};

// Both queries give the same six columns in the same order, with NULL as a teacher's home class,
// so one reader serves both. The LEFT JOIN keeps students whose class is not found.
QHash<QString, Person> people(db::Connection &c, Ai ai, const QSet<QString> &codes)
{
    QHash<QString, Person> out;
    if (codes.isEmpty())
        return out;
    db::Params p;
    const QStringList list(codes.begin(), codes.end());
    // Only the chosen branch runs, so codelist::in is called once with p and the parameters belong
    // to the query that is sent.
    const QString sql =
        ai == Ai::SinhVien
            ? QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.Tenlop FROM Sinhvien A LEFT JOIN Lop B ON B.MaL = A.MaL WHERE ") +
                  db::codelist::in(c, QStringLiteral("A.MaSV"), list, p) +
                  QStringLiteral(" ORDER BY %1, %2, A.MaSV")
                      .arg(db::dialect::orderText(c, QStringLiteral("A.Ten")), db::dialect::orderText(c, QStringLiteral("A.Holot")))
            : QStringLiteral("SELECT MaGV, Maso, Holot, Ten, Ngaysinh, NULL FROM Giaovien WHERE ") +
                  db::codelist::in(c, QStringLiteral("MaGV"), list, p) +
                  QStringLiteral(" ORDER BY %1, %2, MaGV")
                      .arg(db::dialect::orderText(c, QStringLiteral("Ten")), db::dialect::orderText(c, QStringLiteral("Holot")));
    c.forEach(sql, p, [&](const QSqlQuery &q) {
        Person ps;
        // The rows arrive in name order, so the number of people already stored is the place of
        // this one: 0, 1, 2 and so on. It lets DanhsachBan sort by the database's text order
        // without comparing names itself.
        ps.rank = int(out.size());
        ps.maso = text(q, 1);
        ps.holot = text(q, 2);
        ps.ten = text(q, 3);
        ps.ngaysinh = db::Value(q.value(4)).toDate();
        ps.lop = text(q, 5);
        out.insert(text(q, 0).toUpper(), ps);
    });
    return out;
}

// The course of an item: a class slot's section's, a student's sitting's
// enrolled section's, else characters 4 to 7 of the exam room's code.
QString courseOf(const Busy &b)
{
    if (!b.maHP.isEmpty() || !b.isExam())
        return b.maHP;
    // mid counts from 0: "ABC1234X" gives "1234". A code of three characters or fewer gives an
    // empty text, which is then not looked up.
    return b.maPT.mid(3, 4);
}

// Class slots, then the sittings of attempt 1 and 2; a teacher's sittings as
// first invigilator before those as second, within each attempt.
int groupOf(const Busy &b)
{
    if (!b.isExam())
        return 0;
    // Attempt 1 gives 1 and 2, attempt 2 gives 3 and 4. The max makes a giamthi of 0 count as 1,
    // so such a sitting stays within its attempt.
    return (b.attempt - 1) * 2 + std::max(1, b.giamthi);
}

} // namespace

// Picks the matching items first and collects the codes they need, so each name table is asked
// once; then it sorts the items and fills the rows.
QVector<DongBan> DanhsachBan(db::Connection &c, Ai ai, const QStringList &codes, const QDate &ngay, int tiet)
{
    QVector<DongBan> out;
    if (!ngay.isValid() || codes.isEmpty())
        return out;
    // Loads with eachSeat, so a teacher holding both seats of one sitting gets a row for each,
    // whereas DemBan counts him once.
    const Occupancy o = loadPeople(c, ai, codes, ngay, ngay, true);
    // These point into o, which has to stay alive and unchanged until the rows are filled.
    QVector<const Busy *> items;
    QSet<QString> who, courses, rooms;
    for (const QString &key : o.owners())
        for (const Busy &b : o.of(key)) {
            if (b.ngay != ngay || !covers(b, tiet))
                continue;
            items << &b;
            who.insert(b.owner);
            if (!courseOf(b).isEmpty())
                courses.insert(courseOf(b));
            if (!b.maPH.isEmpty())
                rooms.insert(b.maPH);
        }
    const QHash<QString, Person> ps = people(c, ai, who);
    const QHash<QString, QString> hp = names(c, "Hocphan", "MaHP", "Hocphan", courses);
    const QHash<QString, QString> ph = names(c, "Phonghoc", "MaPH", "Tenphong", rooms);
    const auto person = [&](const Busy *b) { return ps.value(b->owner.toUpper()); };
    const auto rank = [&](const Busy *b) {
        // Someone not found in the people table gets -1 and so comes ahead of the named people of
        // his group.
        const auto it = ps.constFind(b->owner.toUpper());
        return it == ps.cend() ? -1 : it->rank;
    };
    // Items equal in group, rank and code, such as two slots of one person in the same period,
    // keep the order in which they were collected.
    std::stable_sort(items.begin(), items.end(), [&](const Busy *a, const Busy *b) {
        if (groupOf(*a) != groupOf(*b))
            return groupOf(*a) < groupOf(*b);
        // By given name, then family names, in the database's Vietnamese order.
        const int ra = rank(a), rb = rank(b);
        if (ra != rb)
            return ra < rb;
        return a->owner.compare(b->owner, Qt::CaseInsensitive) < 0;
    });
    for (const Busy *b : std::as_const(items)) {
        const Person p = person(b);
        DongBan d;
        d.code = b->owner;
        d.maso = p.maso;
        d.holot = p.holot;
        d.ten = p.ten;
        d.ngaysinh = p.ngaysinh;
        d.lop = p.lop;
        // value() gives an empty text for a code without a name, so the row is still listed.
        d.hocphan = hp.value(courseOf(*b).toUpper());
        d.phong = ph.value(b->maPH.toUpper());
        if (b->isExam()) {
            d.thoigian = b->coGio ? modTKB::KhoangGio(b->gio, b->phut, b->thoigian) : QString();
            d.phongthi = b->phongthi;
        } else {
            // First and last period: 4 with 3 periods gives "4-6", a single period "4-4".
            d.thoigian = QString::number(b->tiet) + QLatin1Char('-') + QString::number(b->tiet + b->sotiet - 1);
            d.tenlopHP = b->tenlop;
            d.maLHP = b->maLHP;
        }
        out << d;
    }
    return out;
}

// ----- teaching progress -----

QVector<Tiendo> TiendoGiangday(db::Connection &c, const QStringList &sections, const QDate &first, int weeks)
{
    QVector<Tiendo> out;
    if (sections.isEmpty())
        return out;
    // Upper-cased section code to its place in out. Places are kept and not pointers, because out
    // may move its elements while it grows.
    QHash<QString, int> row;
    {
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("A.MaLHP"), sections, p);
        c.forEach(QStringLiteral("SELECT A.MaLHP, A.Tenlop, C.Hocphan, D.Hoten, A.Tongsotiet FROM LopHP A "
                                 "LEFT JOIN Hocphan C ON C.MaHP = A.MaHP LEFT JOIN Giaovien D ON D.MaGV = A.MaGV "
                                 "WHERE %1 ORDER BY %2, A.MaLHP")
                      .arg(in, db::dialect::orderText(c, QStringLiteral("A.Tenlop"))),
                  p, [&](const QSqlQuery &q) {
                      Tiendo t;
                      t.maLHP = text(q, 0);
                      t.tenlop = text(q, 1);
                      t.hocphan = text(q, 2);
                      t.giaovien = text(q, 3);
                      t.tongsotiet = q.value(4).toInt();
                      // With weeks below 1 the list is empty; the max keeps a negative size away
                      // from fill.
                      t.tuan.fill(0, std::max(0, weeks));
                      row.insert(t.maLHP.toUpper(), int(out.size()));
                      out << t;
                  });
    }
    // Returns the sections found even when nothing can be counted, with dahoc still 0.
    if (out.isEmpty() || !first.isValid() || weeks < 1)
        return out;
    Request r;
    r.owner = Owner::Section;
    r.codes = sections;
    r.exams = false;
    r.from = first;
    // The range includes its last day, hence the -1: two weeks from the 1st end on the 14th.
    r.to = first.addDays(7 * weeks - 1);
    const Occupancy o = Occupancy::load(c, r);
    for (const QString &key : o.owners()) {
        // Looked up without toUpper(), so this relies on the keys of owners() being upper case
        // like those of row.
        const auto it = row.constFind(key);
        if (it == row.constEnd())
            continue;
        Tiendo &t = out[*it];
        for (const Busy &b : o.of(key)) {
            // Whole division: days 0 to 6 fall in week 0, days 7 to 13 in week 1.
            const qint64 w = first.daysTo(b.ngay) / 7;
            if (w >= 0 && w < weeks)
                t.tuan[int(w)] += b.sotiet;
        }
    }
    // Summed once the weeks are complete, so dahoc agrees with tuan. It may exceed the plan: 45
    // planned and 48 timetabled make conlai() -3.
    for (Tiendo &t : out)
        for (int n : std::as_const(t.tuan))
            t.dahoc += n;
    return out;
}

} // namespace modTKBThongke
