/*
 * Computes the teaching and invigilation figures of teachers in a term, and provides the load,
 * check and save description of the grade-entry deadlines. The figures for whole units are
 * gathered in memory, keyed by upper-case teacher code, and then joined to the teachers; the
 * figures for one teacher come from direct queries. Deadline dates leave loadDeadlines as text,
 * checkDeadlines parses that text again, and deadlinesTable describes the save to gridsave without
 * writing anything itself. The two exam attempts are stored in tables numbered 1 and 2, so the
 * attempt number is put into the SQL as part of table and column names. All reads go through the
 * shared gConnection.
 */
#include "teachers/Workload.h"

#include "sections/modLopHP.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSqlQuery>

namespace workload {

namespace {

QString text(const QVariant &v)
{
    return db::Value(v).toString();
}

// An invigilation counts once per room, whichever of the two seats the teacher holds.
void countRooms(const QString &maHK, const std::function<void(const QString &)> &count)
{
    // The attempt number fills every %1, in the table name and the column name alike: a = 2 reads
    // Phongthi2 by MaPT2. The first three characters of MaPT are compared with the term, and rows
    // without a room are left out.
    for (int a = 1; a <= 2; ++a)
        gConnection.forEach(QStringLiteral("SELECT MaGV1, MaGV2 FROM Phongthi%1 WHERE substr(MaPT%1, 1, 3) = ? AND Phongthi IS NOT NULL")
                                .arg(a),
                            {maHK}, [&](const QSqlQuery &q) {
                                // The callback receives upper-case codes, so codes that differ
                                // only in case are one teacher. Whoever looks up the counts must
                                // use upper case too.
                                const QString one = text(q.value(0)).toUpper();
                                const QString two = text(q.value(1)).toUpper();
                                if (!one.isEmpty())
                                    count(one);
                                // Seats A and B give one count to each teacher; A and A give a
                                // single count.
                                if (!two.isEmpty() && two != one)
                                    count(two);
                            });
}

// dd/MM/yyyy of a stored date, "" for none.
QString dateText(const QVariant &v)
{
    const db::Value d(v);
    return d.isNull() ? QString() : d.toDate().toString(QStringLiteral("dd/MM/yyyy"));
}

// Takes days and months of one or two digits, so "5/9/2024" is read as well as the padded text
// dateText makes. Text that does not fit gives an invalid QDate, which checkDeadlines tests for.
QDate parseDate(const QString &t)
{
    return QDate::fromString(t.trimmed(), QStringLiteral("d/M/yyyy"));
}

// Keeps Null apart from 0: Null stays an empty QVariant, while any stored non-zero number, such as
// -1, becomes 1.
QVariant flag(const QVariant &v)
{
    return db::Value(v).isNull() ? QVariant() : QVariant(db::Value(v).toInt() != 0 ? 1 : 0);
}

} // namespace

QVector<TeacherFigures> loadFigures(const QStringList &units, const QString &maHK)
{
    // Both maps have upper-case codes as keys. The += adds up groups whose codes differ only in
    // case, should the database return them separately.
    QHash<QString, int> periods, rooms;
    gConnection.forEach(QStringLiteral("SELECT MaGV, sum(Tongsotiet) FROM LopHP WHERE MaHK = ? AND MaGV IS NOT NULL GROUP BY MaGV"),
                        {maHK}, [&](const QSqlQuery &q) { periods[text(q.value(0)).toUpper()] += db::Value(q.value(1)).toInt(); });
    countRooms(maHK, [&](const QString &gv) { ++rooms[gv]; });

    // The units' names and every teacher of them, read once, listed unit by unit.
    QHash<QString, QString> names;
    // Grouping by unit lets the result follow the order of units, while each group keeps the TT,
    // MaGV order of its query.
    QHash<QString, QVector<TeacherFigures>> byUnit;
    db::Params pn, pt;
    gConnection.forEach(QStringLiteral("SELECT MaDV, Donvi FROM Donvi WHERE %1").arg(db::codelist::in(gConnection, QStringLiteral("MaDV"), units, pn)),
                        pn, [&](const QSqlQuery &q) {
                            const QString key = text(q.value(0)).toUpper();
                            // The first name read for a code is kept.
                            if (!names.contains(key))
                                names.insert(key, text(q.value(1)));
                        });
    gConnection.forEach(QStringLiteral("SELECT MaGV, Maso, Holot, Ten, Ngaysinh, MaDV FROM Giaovien WHERE %1 ORDER BY TT, MaGV")
                            .arg(db::codelist::in(gConnection, QStringLiteral("MaDV"), units, pt)),
                        pt, [&](const QSqlQuery &q) {
                            TeacherFigures t;
                            t.maGV = text(q.value(0));
                            t.maso = text(q.value(1));
                            t.holot = text(q.value(2));
                            t.ten = text(q.value(3));
                            t.ngaysinh = db::Value(q.value(4)).toDate();
                            // A teacher without sections or rooms is missing from the maps;
                            // value() then gives 0, so he is still listed.
                            t.tiet = periods.value(t.maGV.toUpper());
                            t.coithi = rooms.value(t.maGV.toUpper());
                            byUnit[text(q.value(5)).toUpper()] << t;
                        });
    QVector<TeacherFigures> out;
    // A unit without teachers adds nothing, and one without a row in Donvi still lists its
    // teachers, with an empty name. A unit given twice is listed twice.
    for (const QString &unit : units) {
        const QString name = names.value(unit.toUpper());
        for (TeacherFigures t : byUnit.value(unit.toUpper())) {
            t.donvi = name;
            out << t;
        }
    }
    return out;
}

// SQL's sum gives Null, not 0, when no section matches; the number is made from it by db::Value.
int DemTietGiangday(const QString &maGV, const QString &maHK)
{
    return db::Value(gConnection.scalar(QStringLiteral("SELECT sum(Tongsotiet) FROM LopHP WHERE MaGV = ? AND MaHK = ?"), {maGV, maHK}))
        .toInt();
}

// Follows the rule of countRooms: the OR matches a row once even when the teacher holds both
// seats, and count(Phongthi) passes over rows whose room is Null. The code is bound twice, once
// for each seat.
int DemBuoiCoithi(const QString &maGV, const QString &maHK)
{
    int n = 0;
    for (int a = 1; a <= 2; ++a)
        n += db::Value(gConnection.scalar(QStringLiteral("SELECT count(Phongthi) FROM Phongthi%1 WHERE (MaGV1 = ? OR MaGV2 = ?) "
                                                         "AND substr(MaPT%1, 1, 3) = ?")
                                              .arg(a),
                                          {maGV, maGV, maHK}))
                 .toInt();
    return n;
}

// The inner join leaves out a section whose course is not in Hocphan. Students are counted in a
// subquery so that they do not multiply the section rows. SoTC and Tongsotiet stay raw variants,
// which keeps a Null visible to the caller.
QVector<SectionRow> teacherSections(const QString &maGV, const QString &maHK)
{
    QVector<SectionRow> out;
    gConnection.forEach(
        QStringLiteral("SELECT A.MaLHP, A.Tenlop, B.Hocphan, A.TKB, A.Tuanhoc, A.SoTC, A.Tongsotiet, "
                       "(SELECT count(*) FROM SinhvienLopHP C WHERE C.MaLHP = A.MaLHP) FROM LopHP A JOIN Hocphan B ON A.MaHP = B.MaHP "
                       "WHERE A.MaGV = ? AND A.MaHK = ? ORDER BY A.Tenlop, A.MaLHP"),
        {maGV, maHK}, [&](const QSqlQuery &q) {
            SectionRow r;
            r.maLHP = text(q.value(0));
            r.tenlop = text(q.value(1));
            r.hocphan = text(q.value(2));
            r.tkb = text(q.value(3));
            r.tuanhoc = text(q.value(4));
            r.sotc = q.value(5);
            r.sotiet = q.value(6);
            r.sinhvien = db::Value(q.value(7)).toInt();
            out << r;
        });
    return out;
}

// The course is found through the room code: characters 1 to 3 are the term and 4 to 7 the course
// code, so "241ABCD01" belongs to term "241" and course "ABCD". The left join keeps a room whose
// course is not found, with an empty course name.
QVector<InvigilationRow> teacherInvigilations(const QString &maGV, const QString &maHK)
{
    QVector<InvigilationRow> out;
    for (int a = 1; a <= 2; ++a)
        gConnection.forEach(QStringLiteral("SELECT A.MaPT%1, A.Phongthi, B.Hocphan, A.Ngay, A.Gio, A.Phut, A.Thoigian FROM Phongthi%1 A "
                                           "LEFT JOIN Hocphan B ON B.MaHP = substr(A.MaPT%1, 4, 4) "
                                           "WHERE (A.MaGV1 = ? OR A.MaGV2 = ?) AND substr(A.MaPT%1, 1, 3) = ? "
                                           "ORDER BY A.Ngay, A.Gio, A.Phut, A.MaPT%1")
                                .arg(a),
                            {maGV, maGV, maHK}, [&](const QSqlQuery &q) {
                                InvigilationRow r;
                                r.maPT = text(q.value(0));
                                r.lan = a;
                                r.hocphan = text(q.value(2));
                                r.ngay = q.value(3);
                                // A time is shown only when both hour and minute are stored; 7 and
                                // 5 give "07:05". A minute of 0 is a value, not a missing one.
                                if (!db::Value(q.value(4)).isNull() && !db::Value(q.value(5)).isNull())
                                    r.gio = QStringLiteral("%1:%2")
                                                .arg(db::Value(q.value(4)).toInt(), 2, 10, QLatin1Char('0'))
                                                .arg(db::Value(q.value(5)).toInt(), 2, 10, QLatin1Char('0'));
                                r.thoigian = q.value(6);
                                out << r;
                            });
    return out;
}

QVector<DeadlineRow> loadDeadlines(const QString &quotedSections, int keyLength)
{
    QVector<DeadlineRow> out;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaLHP"), quotedSections, p);
    // Added after the list's own parameters because its placeholder stands in the ORDER BY, behind
    // the WHERE condition. The length is held to 1 to 12: 0 becomes 1 and 20 becomes 12.
    p << qBound(1, keyLength, 12);
    // The left join on Giaovien keeps sections that have no teacher yet; their name is then empty.
    gConnection.forEach(
        QStringLiteral("SELECT A.MaLHP, A.Tenlop, B.Hocphan, C.Hoten, A.MaGV, A.NhapdiemKiemtraL1, A.NhapdiemThiL1, "
                       "A.NhapdiemKiemtraL2, A.NhapdiemThiL2, A.Nhapdiemtungay, A.Nhapdiemdenngay, A.LockND "
                       "FROM LopHP A JOIN Hocphan B ON A.MaHP = B.MaHP LEFT JOIN Giaovien C ON C.MaGV = A.MaGV "
                       "WHERE %1 ORDER BY substr(A.MaLHP, 1, ?), A.Tenlop, A.MaLHP")
            .arg(in),
        p, [&](const QSqlQuery &q) {
            DeadlineRow r;
            r.maLHP = text(q.value(0));
            r.tenlop = text(q.value(1));
            r.hocphan = text(q.value(2));
            r.giaovien = text(q.value(3));
            r.maGV = text(q.value(4));
            r.ktraL1 = flag(q.value(5));
            r.thiL1 = flag(q.value(6));
            r.ktraL2 = flag(q.value(7));
            r.thiL2 = flag(q.value(8));
            r.tungay = dateText(q.value(9));
            r.denngay = dateText(q.value(10));
            // Unlike the flags above, the stored number is passed on unchanged, with Null kept as
            // Null.
            r.lock = db::Value(q.value(11)).isNull() ? QVariant() : QVariant(db::Value(q.value(11)).toInt());
            out << r;
        });
    return out;
}

// Stops at the first refused row and returns its index counted from 0. The warning is written only
// then and is left untouched when -1 is returned.
int checkDeadlines(const QVector<DeadlineRow> &rows, QString *warning)
{
    for (int i = 0; i < rows.size(); ++i) {
        const QString s = rows.at(i).tungay.trimmed();
        const QString e = rows.at(i).denngay.trimmed();
        // True when exactly one of the two dates is empty. Two empty dates mean no deadline and
        // pass.
        if (s.isEmpty() != e.isEmpty()) {
            *warning = QStringLiteral("Phải nhập đủ ngày bắt đầu và ngày kết thúc.");
            return i;
        }
        if (s.isEmpty())
            continue;
        const QDate from = parseDate(s), to = parseDate(e);
        // A date that is no date is never written.
        if (!from.isValid() || !to.isValid()) {
            *warning = QStringLiteral("Ngày nhập điểm không hợp lệ.");
            return i;
        }
        // Equal dates pass, so a period of a single day is allowed.
        if (to < from) {
            *warning = QStringLiteral("Ngày bắt đầu sau ngày kết thúc.");
            return i;
        }
    }
    return -1;
}

gridsave::Table deadlinesTable(const QDateTime &now, const QString &note)
{
    using K = gridsave::Kind;
    gridsave::Columns c;
    c.table = QStringLiteral("LopHP");
    c.keys = QStringList{QStringLiteral("MaLHP")};
    c.columns = {{QStringLiteral("NhapdiemKiemtraL1"), K::Tick}, {QStringLiteral("NhapdiemThiL1"), K::Tick},
                 {QStringLiteral("NhapdiemKiemtraL2"), K::Tick}, {QStringLiteral("NhapdiemThiL2"), K::Tick},
                 {QStringLiteral("Nhapdiemtungay"), K::Date},    {QStringLiteral("Nhapdiemdenngay"), K::Date},
                 {QStringLiteral("LockND"), K::Tick}};
    c.lockTable = QStringLiteral("LopHP");
    c.lockKey = QStringLiteral("MaLHP");
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Thời hạn nhập điểm của lớp học phần %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại "
                          "danh sách rồi sửa lại."));
    t.check = [](const QVector<gridsave::Row> &) { modDeclares::RequireRight({QStringLiteral("QL_THGVND")}); };
    // now and note are captured by copy because this function runs after deadlinesTable has
    // returned.
    t.finish = [now, note](const QVector<gridsave::Row> &) {
        // Every section's entry lock follows its dates now, as at start-up:
        // the sections whose lock differs are held and written, no other.
        modLopHP::CapnhatLockND(now, gConnection);
        modHethong::GhiNhatky(QStringLiteral("Thời hạn GV nhập điểm"), QStringLiteral("Lưu"), note);
    };
    return t;
}

} // namespace workload
