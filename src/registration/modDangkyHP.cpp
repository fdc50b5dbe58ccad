#include "registration/modDangkyHP.h"

#include "curriculum/RuleChecks.h"
#include "grades/modDiem.h"
#include "sections/modDangky.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/grid/GridSave.h"
#include "shared/modHethong.h"
#include "timetable/Clash.h"

#include <QHash>
#include <QSet>

namespace {

struct Section {
    bool exists = false;
    QString maHK, maHP, tenlop;
    int lockDK = 0;
    qint64 soluong = 0;
    qint64 taken = 0; // requests, pending and moved alike
};

// The section row, held until the end of the transaction on PostgreSQL; on
// SQLite the write transaction the caller opened already excludes others.
Section readSection(const QString &maLHP)
{
    Section s;
    const db::Recordset r = gConnection.query(
        QStringLiteral("SELECT MaHK, MaHP, Tenlop, LockDK, Soluong FROM LopHP WHERE MaLHP = ?%1")
            .arg(gConnection.isPostgres() ? QStringLiteral(" FOR UPDATE") : QString()),
        {maLHP});
    if (r.isEmpty())
        return s;
    s.exists = true;
    s.maHK = r.value(QStringLiteral("MaHK")).toString();
    s.maHP = r.value(QStringLiteral("MaHP")).toString();
    s.tenlop = r.value(QStringLiteral("Tenlop")).toString();
    s.lockDK = r.value(QStringLiteral("LockDK")).toInt();
    // An empty capacity takes no registration.
    s.soluong = r.value(QStringLiteral("Soluong")).toLongLong();
    s.taken = gConnection.scalar(QStringLiteral("SELECT count(*) FROM Dangkyhoc WHERE MaLHP = ?"), {maLHP}).toLongLong();
    return s;
}

QStringList withoutRepeats(const QStringList &codes)
{
    QStringList out;
    QSet<QString> seen;
    for (const QString &c : codes) {
        const QString key = c.trimmed().toUpper();
        if (key.isEmpty() || seen.contains(key))
            continue;
        seen.insert(key);
        out << c.trimmed();
    }
    return out;
}

struct Checked {
    modDangkyHP::KetquaKiemtra result;
    Section section;
    QStringList students;
    QSet<QString> withRow; // upper codes of students that have a student row
};

// Every test of every student on records read once: the section, the
// students' records, course names and groups, and the clash test of the whole list.
// forWrite: inside the writing transaction, where the students are held
// after the section (every write of requests and enrolments holds them in
// that order), so their other requests, read by the same-course, clash and
// prerequisite tests, cannot change before the requests are written.
Checked checkAll(const QStringList &codes, const QString &maLHP, modDangkyHP::Cach cach, bool forWrite = false)
{
    using modDangkyHP::Cach;
    using modDangkyHP::Loi;
    Checked c;
    c.students = withoutRepeats(codes);
    c.section = readSection(maLHP);
    if (forWrite && c.section.exists)
        db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), c.students);
    const Section &sec = c.section;
    c.result.students.resize(c.students.size());
    if (!sec.exists) {
        c.result.section = modDangkyHP::kChuaChonLHP;
        return c;
    }
    if (cach == Cach::DanhSach) {
        if (sec.lockDK == 1)
            c.result.section = modDangkyHP::kDaKhoa;
        else if (sec.soluong - sec.taken < c.students.size())
            c.result.section = modDangkyHP::kDuSoluong;
    }

    QHash<QString, grades::StudentRecord> records;
    QStringList classes;
    QSet<QString> seenClass;
    for (const grades::StudentRecord &r : grades::loadStudents(c.students, modCTDT::kPhanKiemtra)) {
        records.insert(r.maSV.toUpper(), r);
        c.withRow.insert(r.maSV.toUpper());
    }
    for (const QString &s : c.students) {
        const QString home = s.left(8).toUpper();
        if (!seenClass.contains(home)) {
            seenClass.insert(home);
            classes << home;
        }
    }
    const modCTDT::DuLieuKiemtra d = modCTDT::DuLieuKiemtra::load(classes);
    const QStringList clashes = modTKB::KiemtraTrungLopHPDS(c.students, maLHP);
    // The names that head a list's messages, read once.
    QHash<QString, QString> names;
    if (cach == Cach::DanhSach && !c.students.isEmpty()) {
        db::Params pn;
        gConnection.forEach(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE %1")
                                .arg(db::codelist::in(gConnection, QStringLiteral("MaSV"), c.students, pn)),
                            pn, [&](const QSqlQuery &q) {
                                names.insert(q.value(0).toString().toUpper(), (db::Value(q.value(1)).toString() + QLatin1Char(' ')
                                                                                + db::Value(q.value(2)).toString())
                                                                                   .trimmed());
                            });
    }

    for (int i = 0; i < c.students.size(); ++i) {
        const QString &maSV = c.students.at(i);
        grades::StudentRecord s = records.value(maSV.toUpper());
        if (s.maSV.isEmpty())
            s.maSV = maSV;
        Loi loi;
        loi.index = i;
        const auto fail = [&loi](const QString &text, bool focus = false) {
            loi.text = text;
            loi.focusSections = focus;
        };
        if (cach == Cach::MotSV) {
            if (sec.lockDK == 1)
                fail(modDangkyHP::kDaKhoa, true);
            else if (modCTDT::DaDangkyLHP(s, maLHP))
                fail(modDangkyHP::kDaDangkyLHP, true);
            else if (sec.soluong <= sec.taken)
                fail(modDangkyHP::kDuSoluong, true);
            else if (modCTDT::DaDangkyHPTrongHK(s, sec.maHP, sec.maHK))
                fail(modDangkyHP::kDaDangkyHP, true);
            else if (!clashes.value(i).isEmpty())
                fail(clashes.value(i), true);
        } else {
            if (!modCTDT::HPThuocCTDT(s, sec.maHP))
                fail(modDangkyHP::kKhongThuocCN);
            else if (modCTDT::DaDangkyLHP(s, maLHP))
                fail(modDangkyHP::kDaDangkyLHP);
            else if (modCTDT::DaDangkyHPTrongHK(s, sec.maHP, sec.maHK))
                fail(modDangkyHP::kDaDangkyHP, true);
            else if (!clashes.value(i).isEmpty())
                fail(clashes.value(i));
        }
        if (loi.text.isEmpty()) {
            QString rule = modCTDT::KiemtraTienquyet(s, d, sec.maHP, sec.maHK);
            if (rule.isEmpty())
                rule = modCTDT::KiemtraHoctruoc(s, d, sec.maHP, sec.maHK);
            if (rule.isEmpty())
                rule = modCTDT::KiemtraSonghanh(s, d, sec.maHP, sec.maHK);
            loi.text = rule;
        }
        if (!loi.text.isEmpty() && cach == Cach::DanhSach)
            loi.text = names.value(maSV.toUpper()) + QStringLiteral("\r\n") + loi.text;
        if (loi.text.isEmpty())
            loi.index = -1;
        c.result.students[i] = loi;
    }
    return c;
}

// Writes the checked students' requests, each with its log entry, and the
// section's running count.
void writeRequests(const Checked &c, const QString &maLHP, modDangkyHP::Cach cach, const QDateTime &when,
                   const QString &logWindow, const QString &logAction)
{
    using modDangkyHP::Cach;
    // The log names a student as the window shows him: "Maso - Holot Ten"
    // in the window of one student, "Holot Ten" for a list.
    QHash<QString, QString> who;
    db::Params p;
    gConnection.forEach(QStringLiteral("SELECT MaSV, Maso, Holot, Ten FROM Sinhvien WHERE %1")
                            .arg(db::codelist::in(gConnection, QStringLiteral("MaSV"), c.students, p)),
                        p, [&](const QSqlQuery &q) {
                            const QString name = db::Value(q.value(2)).toString() + QLatin1Char(' ') + db::Value(q.value(3)).toString();
                            who.insert(q.value(0).toString().toUpper(),
                                       cach == Cach::DanhSach || q.value(1).isNull() ? name
                                                                                      : q.value(1).toString() + QStringLiteral(" - ") + name);
                        });
    for (const QString &maSV : c.students) {
        if (!c.withRow.contains(maSV.toUpper()))
            continue;
        gConnection.exec(QStringLiteral("INSERT INTO Dangkyhoc (MaSV, MaLHP, Thoidiem, Capnhat, MaHK) VALUES (?, ?, ?, 0, ?)"),
                         {maSV, maLHP, when, c.section.maHK});
        modHethong::GhiNhatky(logWindow, logAction, who.value(maSV.toUpper()) + QStringLiteral(", ") + c.section.tenlop);
    }
    // The running count always equals the section's requests.
    gConnection.exec(QStringLiteral("UPDATE LopHP SET Dadangky = (SELECT count(*) FROM Dangkyhoc "
                                    "WHERE Dangkyhoc.MaLHP = LopHP.MaLHP) WHERE MaLHP = ?"),
                     {maLHP});
}

modDangkyHP::Loi firstFailure(const modDangkyHP::KetquaKiemtra &k)
{
    modDangkyHP::Loi loi;
    if (!k.section.isEmpty()) {
        loi.text = k.section;
        return loi;
    }
    for (const modDangkyHP::Loi &l : k.students)
        if (!l.ok())
            return l;
    return loi;
}

// What a registration says when another workstation's write still stood in
// its way (a database that stayed busy).
const QString kMayKhac = QStringLiteral("Máy khác đang đăng ký cùng lúc nên chưa ghi được đăng ký này. Hãy đăng ký lại.");

// What a refused cancel says was not done.
const QString kChuaHuy = QStringLiteral("Chưa xóa dữ liệu nào.");

} // namespace

namespace modDangkyHP {

KetquaKiemtra KiemtraTatca(const QStringList &students, const QString &maLHP, Cach cach)
{
    return checkAll(students, maLHP, cach).result;
}

Loi Kiemtra(const QStringList &students, const QString &maLHP, Cach cach)
{
    return firstFailure(KiemtraTatca(students, maLHP, cach));
}

Loi Dangky(const QVector<persons::Identity> &shown, const QString &maLHP, Cach cach, const QDateTime &when,
           const QString &logWindow, const QString &logAction)
{
    QStringList students;
    persons::Loaded asShown;
    for (const persons::Identity &p : shown) {
        students << p.code;
        persons::add(asShown, p);
    }
    return db::DbError::reworded(kMayKhac, [&]() -> Loi {
        // The section, then its students: their other requests, read by the
        // checks, cannot change before the requests are written.
        const QStringList section{maLHP};
        const db::WritePlan plan{QStringLiteral("registration"),
                                 {{QStringLiteral("Dangkyhoc"), section}, {QStringLiteral("LopHP"), section}},
                                 {{QStringLiteral("Sinhvien"), withoutRepeats(students)}},
                                 {}};
        struct Refused {};
        Checked c;
        Loi loi;
        try {
            db::lockedWrite(
                gConnection, plan,
                [&] {
                    c = checkAll(students, maLHP, cach, true);
                    // Codes are given again at once: each student is the one
                    // the window showed, compared under his lock.
                    if (c.section.exists) {
                        QVector<persons::Identity> listed;
                        for (const QString &maSV : std::as_const(c.students))
                            listed << persons::find(asShown, maSV);
                        gridsave::requirePersonsAsShown(persons::Kind::Student, listed);
                    }
                    loi = firstFailure(c.result);
                    if (!loi.ok())
                        throw Refused{};
                    if (c.students.isEmpty()) {
                        loi.text = kChuaChonLHP;
                        throw Refused{};
                    }
                },
                [&] { writeRequests(c, maLHP, cach, when, logWindow, logAction); });
        } catch (const Refused &) {
            return loi;
        }
        return {};
    });
}

Loi Huy(const persons::Identity &student, const QString &maLHP, const QString &logWindow, const QString &logAction,
        bool shownLocked)
{
    const QString &maSV = student.code;
    db::Transaction tx(gConnection);
    const Section sec = readSection(maLHP);
    Loi loi;
    loi.index = 0;
    if (!sec.exists) {
        loi.text = kChuaChonLHP;
        return loi;
    }
    // The parallel-course test reads the student's other registrations.
    db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {maSV});
    // Codes are given again at once: the registration is that of the student the window showed.
    gridsave::requirePersonsAsShown(persons::Kind::Student, {student}, kChuaHuy);
    const grades::StudentRecord s = grades::loadStudent(maSV, modCTDT::kPhanKiemtra);
    const modCTDT::DuLieuKiemtra d = modCTDT::DuLieuKiemtra::load({maSV.left(8)});
    const QString needing = modCTDT::KiemtraHuySonghanh(s, d, maLHP, sec.maHP, sec.maHK);
    if (!needing.isEmpty())
        loi.text = kViphamSonghanh + needing;
    else if (shownLocked || sec.lockDK == 1)
        loi.text = kDaKhoa;
    else if (modDiem::CoDiemLHP(maSV, maLHP))
        loi.text = kDaCoDiem;
    if (!loi.ok())
        return loi;
    const QString note = modGlobal::GetTenSV(maSV) + QStringLiteral(", ") + sec.tenlop;
    if (!modDangky::XoaSVLopHP(student, maLHP, logWindow, logAction, note)) {
        loi.text = kDaCoDiem;
        return loi;
    }
    tx.commit();
    return {};
}

} // namespace modDangkyHP
