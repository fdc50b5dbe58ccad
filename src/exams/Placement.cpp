#include "exams/Placement.h"

#include "exams/modPhongthi.h"

#include "timetable/Clash.h"
#include "timetable/PeriodGrid.h"

#include "shared/CodeMaker.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <cmath>

namespace exams {

QVector<int> phanboDeu(int chosen, int rooms)
{
    QVector<int> out;
    if (rooms <= 0)
        return out;
    const int base = chosen / rooms;
    int rest = chosen - rooms * base;
    for (int i = 0; i < rooms; ++i) {
        if (rest > 0) {
            out << base + 1;
            --rest;
        } else {
            out << base;
        }
    }
    return out;
}

bool soluongThem(const QString &text, int &share)
{
    share = 0;
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    if (!ok || !std::isfinite(v) || std::fabs(v) > 1e6)
        return false;
    share = int(std::fabs(std::floor(v)));
    return true;
}

QString nextRoomCode(db::Connection &c, int lan, const QString &maHK, const QString &maHP)
{
    const Attempt *a = attempt(lan);
    if (!a)
        return {};
    const QString prefix = maHK + maHP;
    const QString last = c.scalar(QStringLiteral("SELECT MAX(%1) FROM %2 WHERE %3")
                                      .arg(a->key, a->table, db::dialect::likeLiteral(a->key)),
                                  {db::dialect::likePrefix(prefix)})
                             .toString();
    const int serial = last.isEmpty() ? 1 : last.right(2).toInt() + 1;
    // Two digits: a hundredth room would reuse a code, so there is none.
    if (serial > 99)
        return {};
    return prefix + modGlobal::PadZero(serial, 2);
}

QString courseOfRoom(const QString &maPT)
{
    return maPT.chopped(std::min<qsizetype>(2, maPT.size()));
}

namespace {

struct Sitting {
    QDate ngay;
    int gio = 0, phut = 0, thoigian = 0;
    QString phongthi;
};

QString enrolmentKey(const QString &maSV, const QString &maLHP)
{
    return maSV.toUpper() + QLatin1Char('|') + maLHP.toUpper();
}

struct Placed {
    QString maSV, maLHP, maPT;
    int seat;
    bool postponed;
};

// The placements, the whole of a course in one statement as a rule; each row
// still only where the enrolment has no room of the attempt.
void writePlaced(db::Connection &c, const Attempt &a, const QVector<Placed> &rows)
{
    // 5 bound values a row: 30,000 values stay inside PostgreSQL's limit
    // (65,535). SQLite is given its values by name, and finds each name by a
    // walk of those before it while it prepares the text: there, a few
    // hundred rows a statement.
    const int kChunk = c.isSQLite() ? 200 : 6000;
    const QString code = db::dialect::codeParameter(c);
    const QString row = QStringLiteral("(%1, %1, %1, CAST(? AS INTEGER), CAST(? AS INTEGER))").arg(code);
    for (int from = 0; from < rows.size(); from += kChunk) {
        const int n = int(std::min<qsizetype>(kChunk, rows.size() - from));
        QStringList values;
        db::Params p;
        for (int i = from; i < from + n; ++i) {
            const Placed &r = rows.at(i);
            values << row;
            p << r.maSV << r.maLHP << r.maPT << r.seat << (r.postponed ? 1 : 0);
        }
        const int written = c.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = v.column3, %2 = v.column4, %3 = 1, "
                                                  "%4 = CASE WHEN v.column5 = 1 THEN 1 ELSE %4 END "
                                                  "FROM (VALUES %5) AS v WHERE SinhvienLopHP.MaSV = v.column1 "
                                                  "AND SinhvienLopHP.MaLHP = v.column2 AND SinhvienLopHP.%1 IS NULL")
                                       .arg(a.key, a.seat, a.eligible, a.sat, values.join(QStringLiteral(", "))),
                                   p);
        // The rows were read and held in this transaction: anything else is a fault.
        if (written != n)
            throw db::DbError(QStringLiteral("Danh sách phòng thi đã thay đổi, hãy xếp lại."));
    }
}

} // namespace

PlacementResult place(db::Connection &c, int lan, const QString &maHK, const QString &maHP, QVector<RoomPlan> &rooms,
                      const QVector<PlacementCandidate> &candidates, const QString &logWindow, const QString &logAction,
                      const QString &logNote)
{
    PlacementResult res;
    const Attempt *a = attempt(lan);
    if (!a)
        return res;
    // The course's rooms of the attempt are numbered, and their seats, under
    // one lock: a second placement waits and then reads the codes and seats
    // this one gave. The candidates' sections own the enrolments written
    // below, and the candidates are tested for clashes with their other
    // sittings: both are held as every write of enrolments and of the
    // calendar holds them.
    QStringList sections, students;
    {
        QSet<QString> seen;
        for (const PlacementCandidate &k : candidates) {
            students << k.maSV;
            if (!seen.contains(k.maLHP.toUpper())) {
                seen.insert(k.maLHP.toUpper());
                sections << k.maLHP;
            }
        }
    }
    db::Placement held;
    held.sections = sections;
    held.students = students;
    const db::WritePlan plan{QStringLiteral("exam placement"),
                             {{a->table, {maHK + maHP}}, {QStringLiteral("SinhvienLopHP"), sections}},
                             {},
                             held};
    // The listed rooms must still be stored as the list loaded them (read
    // here under the course's lock).
    const auto recheck = [&] {
        QHash<QString, QString> present;
        QStringList known;
        for (const RoomPlan &r : std::as_const(rooms))
            if (!r.maPT.isEmpty())
                known << r.maPT;
        if (!known.isEmpty()) {
            db::Params p;
            const QString in = db::codelist::in(c, a->key, known, p);
            c.forEach(QStringLiteral("SELECT %1, Phongthi FROM %2 WHERE %3").arg(a->key, a->table, in), p, [&present](const QSqlQuery &q) {
                present.insert(q.value(0).toString().toUpper(), db::Value(q.value(1)).toString());
            });
        }
        QStringList stale;
        for (const RoomPlan &r : std::as_const(rooms)) {
            const auto it = present.constFind(r.maPT.toUpper());
            if (!r.maPT.isEmpty() && (it == present.constEnd() || *it != r.loaded))
                stale << (r.loaded.isEmpty() ? r.maPT : r.loaded);
        }
        if (!stale.isEmpty())
            throw gridsave::Stale(QStringLiteral("Phòng thi %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xếp phòng thi; "
                                                 "hãy nạp lại danh sách phòng thi.")
                                        .arg(stale.join(QStringLiteral(", "))));
    };
    db::lockedWrite(c, plan, recheck, [&] {
        // Rooms in grid order; new ones get their codes now; those renamed in
        // the list get their names in one statement.
        struct Fill {
            QString code;
            int quota;
        };
        QVector<Fill> fills;
        db::RowUpdate names(c, a->table, {a->key}, {{QStringLiteral("Phongthi"), db::ColumnType::Text}});
        for (RoomPlan &r : rooms) {
            if (r.maPT.isEmpty()) {
                r.maPT = db::insertWithFreshCode(
                    c, [&] { return nextRoomCode(c, lan, maHK, maHP); },
                    [&](const QString &code) {
                        c.exec(QStringLiteral("INSERT INTO %1 (%2, Phongthi) VALUES (?, ?)").arg(a->table, a->key), {code, r.phongthi});
                    },
                    [&](const QString &code) {
                        return !c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE %2 = ?").arg(a->table, a->key), {code}).isNull();
                    },
                    QStringLiteral("Học phần đã đủ 99 phòng thi của lần thi này, không thể thêm phòng."));
            } else if (r.phongthi != r.loaded) {
                names.add({r.maPT}, {r.phongthi});
            }
            if (r.quota != 0)
                fills.append({r.maPT, r.quota});
        }
        names.flush();

        if (!fills.isEmpty() && !candidates.isEmpty()) {
            // The sittings and greatest seats of the rooms to fill, and every
            // candidate's timetable over their dates, read once.
            QStringList codes;
            for (const Fill &f : fills)
                codes << f.code;
            QHash<QString, Sitting> sittings;
            QHash<QString, int> lastSeat;
            {
                db::Params p;
                const QString in = db::codelist::in(c, a->key, codes, p);
                c.forEach(QStringLiteral("SELECT %1, Ngay, Gio, Phut, Thoigian, Phongthi FROM %2 WHERE %3").arg(a->key, a->table, in), p,
                          [&](const QSqlQuery &q) {
                              sittings.insert(q.value(0).toString().toUpper(),
                                              {db::Value(q.value(1)).toDate(), q.value(2).toInt(), q.value(3).toInt(),
                                               q.value(4).toInt(), q.value(5).toString()});
                          });
                db::Params p2;
                const QString in2 = db::codelist::in(c, a->key, codes, p2);
                c.forEach(QStringLiteral("SELECT %1, MAX(%2) FROM SinhvienLopHP WHERE %3 GROUP BY %1").arg(a->key, a->seat, in2), p2,
                          [&](const QSqlQuery &q) { lastSeat.insert(q.value(0).toString().toUpper(), q.value(1).toInt()); });
            }
            QDate from, to;
            for (const Sitting &s : std::as_const(sittings)) {
                if (!s.ngay.isValid())
                    continue;
                if (!from.isValid() || s.ngay < from)
                    from = s.ngay;
                if (!to.isValid() || s.ngay > to)
                    to = s.ngay;
            }
            timetable::Occupancy occupancy;
            if (from.isValid()) {
                timetable::Request req;
                req.owner = timetable::Owner::Student;
                req.classes = timetable::StudentClasses::Enrolled;
                // Everyone of the candidates' sections: a few codes to bind however many candidates.
                req.studentsOfSections = sections;
                req.from = from;
                req.to = to;
                occupancy = timetable::Occupancy::load(c, req);
            }
            timetable::Clashes clashes(c);

            // The candidates' enrolments still waiting as the list showed them
            // (no room of the attempt, eligible, and postponed or not as
            // listed), read once (and locked on PostgreSQL; SQLite's
            // transaction already holds the database): one placed meanwhile,
            // barred, postponed, or taken out of its section is left out, never
            // placed or made eligible again.
            QSet<QString> regular, postponed, placedAlready;
            {
                db::Params p;
                const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), sections, p);
                // The room is tested here, not in the query: most enrolments have
                // none, and an index on it would read them all.
                c.forEach(QStringLiteral("SELECT MaSV, MaLHP, %1, %2, Hoanthi, Dangkythi, QuahanHoanthi, %3 FROM SinhvienLopHP WHERE %4%5")
                              .arg(a->key, a->eligible, a->sat, in, c.isSQLite() ? QString() : QStringLiteral(" FOR UPDATE")),
                          p, [&](const QSqlQuery &q) {
                              const QString key = enrolmentKey(q.value(0).toString(), q.value(1).toString());
                              const auto flag = [&q](int at) { return db::Value(q.value(at)).toInt() == 1; };
                              if (!q.value(2).isNull())
                                  placedAlready.insert(key);
                              else if (!flag(3))
                                  return;
                              else if (!flag(4))
                                  regular.insert(key);
                              else if (flag(5) && !flag(6) && !flag(7))
                                  postponed.insert(key);
                          });
            }
            QVector<Placed> placed;

            int room = 0, inRoom = 0;
            int seat = lastSeat.value(fills.at(0).code.toUpper()) + 1;
            for (int i = 0; i < candidates.size() && room < fills.size(); ++i) {
                const PlacementCandidate &k = candidates.at(i);
                const QString code = fills.at(room).code;
                const Sitting s = sittings.value(code.toUpper());
                if (s.ngay.isValid()) {
                    const QString ngay = modTKB::NgayText(s.ngay);
                    const QString clash = clashes.studentSitting(occupancy, k.maSV, s.ngay, ngay, s.gio, s.phut, s.thoigian);
                    if (!clash.isEmpty()) {
                        res.warnings << QStringLiteral("Không thể xếp sinh viên vào phòng ") + s.phongthi + QStringLiteral("\r\n") + clash;
                        continue;
                    }
                }
                // Only an enrolment still waiting as the list showed it is placed.
                const QString key = enrolmentKey(k.maSV, k.maLHP);
                if (!(k.postponed ? postponed : regular).remove(key)) {
                    res.warnings << QStringLiteral("Sinh viên ") + GetHotenSV(k.maSV) +
                                        (placedAlready.contains(key) ? QStringLiteral(" đã được xếp phòng thi, không xếp lại.")
                                                                     : QStringLiteral(" không còn được dự thi lần này, không xếp."));
                    continue;
                }
                placedAlready.insert(key);
                placed.append({k.maSV, k.maLHP, code, seat, k.postponed});
                if (s.ngay.isValid()) {
                    // Later candidates (the same student twice) meet this sitting.
                    timetable::Busy b;
                    b.owner = k.maSV;
                    b.ngay = s.ngay;
                    b.attempt = lan;
                    b.maPT = code;
                    b.phongthi = s.phongthi;
                    b.coGio = true;
                    b.gio = s.gio;
                    b.phut = s.phut;
                    b.thoigian = s.thoigian;
                    occupancy.add(b);
                }
                ++res.placed;
                res.placedRows.insert(i);
                ++seat;
                ++inRoom;
                if (room < fills.size() - 1 && inRoom >= fills.at(room).quota) {
                    ++room;
                    inRoom = 0;
                    seat = lastSeat.value(fills.at(room).code.toUpper()) + 1;
                }
            }
            writePlaced(c, *a, placed);
        }
        if (res.placed > 0)
            modHethong::GhiNhatky(logWindow, logAction, logNote);
    });
    return res;
}

gridsave::Table roomDeleteTable(int lan)
{
    const Attempt *a = attempt(lan);
    gridsave::Table t = roomNamesTable(lan);
    t.staleText = QStringLiteral("Phòng thi %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa phòng thi nào; hãy nạp lại danh sách.");
    t.remove = [a](const gridsave::Row &r) {
        const QString code = r.key.value(0);
        if (!gConnection.scalar(QStringLiteral("SELECT 1 FROM SinhvienLopHP WHERE %1 = ?").arg(a->key), {code}).isNull())
            throw gridsave::Refused(QStringLiteral("Không thể xóa vì tồn tại sinh viên."));
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(a->table, a->key), {code});
    };
    t.rights = QStringList{QStringLiteral("QL_PT_TCT")};
    return t;
}

gridsave::Table roomNamesTable(int lan)
{
    const Attempt *a = attempt(lan);
    if (!a)
        throw db::DbError(QStringLiteral("Chưa chọn lần thi."));
    gridsave::Columns c;
    c.table = a->table;
    c.keys = QStringList{a->key};
    c.columns = {{QStringLiteral("Phongthi"), gridsave::Kind::Text}};
    c.lockTable = a->table;
    c.lockKey = a->key;
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Phòng thi %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // The courses' lock first, as a placement takes it: a placement that
    // checked the names (and seats candidates) is waited for, not written over.
    const auto rows = t.lock;
    t.lock = [a, rows](const QVector<gridsave::Row> &list) {
        QStringList courses;
        for (const gridsave::Row &r : list)
            courses << courseOfRoom(r.key.value(0));
        db::lockOwners(gConnection, a->table, courses);
        rows(list);
    };
    return t;
}

QVector<Waiting> waitingCandidates(db::Connection &c, int lan, const QStringList &sections, const QString &maHP)
{
    QVector<Waiting> out;
    const Attempt *a = attempt(lan);
    if (!a)
        return out;
    const QString order = db::dialect::orderText(c, QStringLiteral("B.Ten")) + QStringLiteral(", ") +
                          db::dialect::orderText(c, QStringLiteral("B.Holot")) + QStringLiteral(", B.MaSV, A.MaLHP");
    // The room of the attempt is tested on each row read, not in the query:
    // most enrolments of the whole database have none, and a condition on it
    // leads both engines to read all of them through its index.
    const QString select = QStringLiteral("SELECT B.MaSV, B.Maso, B.Holot, B.Ten, B.Ngaysinh, A.MaLHP, C.Tenlop, B.MaL, A.%1 "
                                          "FROM SinhvienLopHP A JOIN Sinhvien B ON A.MaSV = B.MaSV JOIN LopHP C ON A.MaLHP = C.MaLHP ")
                               .arg(a->key);
    const auto add = [&](bool postponed) {
        return [&out, postponed](const QSqlQuery &q) {
            if (!q.value(8).isNull())
                return;
            Waiting w;
            w.maSV = q.value(0).toString();
            w.maso = q.value(1).toString();
            w.holot = q.value(2).toString();
            w.ten = q.value(3).toString();
            const QDate d = db::Value(q.value(4)).toDate();
            w.ngaysinh = d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            w.maLHP = q.value(5).toString();
            w.tenlop = q.value(6).toString();
            w.maL = q.value(7).toString();
            w.postponed = postponed;
            out.append(w);
        };
    };
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("A.MaLHP"), sections, p);
    c.forEach(select + QStringLiteral("WHERE %1 AND A.%2 = 1 AND COALESCE(A.Hoanthi, 0) = 0 ORDER BY %3").arg(in, a->eligible, order),
              p, add(false));
    // The course's sections of every term through their own index: PostgreSQL
    // takes the flags below for rare and would otherwise read every enrolment.
    c.forEach(select + QStringLiteral("WHERE A.MaLHP IN (SELECT MaLHP FROM LopHP WHERE MaHP = ?) AND A.%1 = 1 AND A.Hoanthi = 1 AND A.Dangkythi = 1 "
                                      "AND COALESCE(A.QuahanHoanthi, 0) = 0 AND COALESCE(A.%2, 0) = 0 ORDER BY %3")
                           .arg(a->eligible, a->sat, order),
              {maHP}, add(true));
    return out;
}

namespace {

// An attempt's seat as a room's list shows it: "" for none (0 is none too,
// as the list reads it).
gridsave::Column seatColumn(const Attempt &a)
{
    gridsave::Column seat(a.seat);
    seat.show = [](const QVariant &stored) {
        const db::Value v(stored);
        return v.isNull() || v.toInt() == 0 ? QString() : QString::number(v.toInt());
    };
    seat.store = [](const QString &value, const gridsave::Row &) { return value.isEmpty() ? QVariant() : QVariant(value.toInt()); };
    return seat;
}

} // namespace

gridsave::Table candidatesTable(int lan, const QString &logWindow, const QString &logAction, const QString &logNote)
{
    const Attempt *a = attempt(lan);
    if (!a)
        throw std::logic_error("no such attempt");
    gridsave::Columns c;
    c.table = QStringLiteral("SinhvienLopHP");
    c.keys = QStringList{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
    // The seat as well as the room: a candidate taken out and placed again
    // since the load sits elsewhere, and that placement is not undone.
    c.columns = {{a->key, gridsave::Kind::Code}, seatColumn(*a)};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Phòng thi của %1 vừa được sửa ở máy khác hoặc cửa sổ khác. Chưa xóa tên sinh viên nào; hãy nạp lại danh sách."));
    t.remove = [a](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = NULL, %2 = NULL WHERE MaSV = ? AND MaLHP = ?").arg(a->key, a->sat),
                         {r.key.value(0), r.key.value(1)});
    };
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    t.rights = QStringList{QStringLiteral("QL_PT_HCDS")};
    t.noRightText = QStringLiteral("Bạn không có quyền hiệu chỉnh danh sách thi, dữ liệu chưa được thay đổi.");
    return t;
}

gridsave::Table seatOrderTable(int lan)
{
    const Attempt *a = attempt(lan);
    if (!a)
        throw std::logic_error("no such attempt");
    gridsave::Columns c;
    c.table = QStringLiteral("SinhvienLopHP");
    c.keys = QStringList{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
    c.columns = {{a->key, gridsave::Kind::Code}, seatColumn(*a)};
    const QString staleText = QStringLiteral("Chỗ ngồi hoặc phòng thi của %1 vừa được sửa ở máy khác hoặc cửa sổ khác. Thứ tự chưa được lưu; "
                                             "hãy nạp lại danh sách rồi sắp lại.");
    gridsave::Table t = gridsave::columnsTable(c, staleText);
    // After the sections, the courses' lock as a placement takes it: the
    // seats a placement gives its candidates are read and written under it.
    const auto sections = t.lock;
    t.lock = [a, sections](const QVector<gridsave::Row> &rows) {
        sections(rows);
        QStringList courses;
        for (const gridsave::Row &r : rows)
            courses << courseOfRoom(r.values.value(0));
        db::lockOwners(gConnection, a->table, courses);
    };
    // A seat the order gives must not be held by a candidate the list did
    // not show (placed since the load, or in a room whose candidates had no
    // seats when the placement numbered its own).
    t.check = [a, staleText](const QVector<gridsave::Row> &rows) {
        QSet<QString> listed;
        QHash<QString, QSet<int>> seats; // by room
        for (const gridsave::Row &r : rows) {
            listed.insert(r.id());
            if (!r.values.value(1).isEmpty())
                seats[r.values.value(0)].insert(r.values.value(1).toInt());
        }
        QStringList holders;
        for (auto it = seats.constBegin(); it != seats.constEnd(); ++it)
            gConnection.forEach(QStringLiteral("SELECT MaSV, MaLHP, %1 FROM SinhvienLopHP WHERE %2 = ? AND %1 IS NOT NULL").arg(a->seat, a->key),
                                {it.key()}, [&](const QSqlQuery &q) {
                                    if (it->contains(q.value(2).toInt()) &&
                                        !listed.contains(gridsave::idOf({q.value(0).toString(), q.value(1).toString()})))
                                        holders << GetHotenSV(q.value(0).toString());
                                });
        if (!holders.isEmpty())
            throw gridsave::Stale(staleText.arg(holders.join(QStringLiteral(", "))));
    };
    t.rights = QStringList{QStringLiteral("QL_PT_HCDS")};
    t.noRightText = QStringLiteral("Bạn không có quyền hiệu chỉnh danh sách thi, dữ liệu chưa được thay đổi.");
    return t;
}

} // namespace exams
