#include "results/GradeEntry.h"

#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/PersonIdentity.h"
#include "shared/db/Recordset.h"
#include "shared/db/LockedWrite.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <functional>

namespace gradeentry {

namespace {

// A formula cannot ask for more marks than the mark tables have columns for.
constexpr int kMostComponents = 39;
constexpr int kMostPerCoefficient = 9;

bool isInput(Role r)
{
    return r == Role::Coursework || r == Role::Exam || r == Role::Fail || r == Role::Note;
}

bool isNumber(Role r)
{
    return r != Role::Letter && r != Role::Note;
}

// A stored value as the grid shows it: grades with one decimal, marks as their shortest text.
QString cellText(const Column &c, const db::Value &v)
{
    if (v.isNull())
        return {};
    switch (c.role) {
    case Role::AttemptGrade:
    case Role::Grade:
    case Role::FourPoint:
        return modDiem::gradeText(v.toFloat());
    case Role::Fail:
        return QString::number(v.toInt());
    case Role::Letter:
    case Role::Note:
        return v.toString();
    default:
        return QString::number(v.toFloat(), 'g', 7);
    }
}

QVariant storedValue(const Column &c, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return c.role == Role::Fail ? QVariant(QMetaType(QMetaType::Int))
               : isNumber(c.role)   ? QVariant(QMetaType(QMetaType::Double))
                                    : QVariant();
    if (c.role == Role::Fail)
        return t.toInt();
    if (isNumber(c.role))
        return t.toDouble();
    return text;
}

float markOf(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return modDiem::kNoGrade;
    bool ok = false;
    const float v = t.toFloat(&ok);
    return ok && v >= 0.0f ? v : modDiem::kNoGrade;
}

Column makeColumn(const QString &key, const QString &caption, Role role, int attempt = 0)
{
    Column c;
    c.key = key;
    c.caption = caption;
    c.role = role;
    c.attempt = attempt;
    return c;
}

// A formula's details as the columns are built from them: kind 1 its
// components other than the exam in the grade engine's order (weight,
// caption, code), kind 2 its row of counts.
db::Recordset formulaDetails(int kind, const QString &formula)
{
    if (formula.isEmpty())
        return {};
    if (kind == 1)
        return gConnection.query(QStringLiteral("SELECT A.Trongso, B.Viettat, A.MaLD FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                                                "WHERE A.MaCT1 = ? AND B.MaLD <> '001' ORDER BY B.TT, B.MaLD"),
                                 {formula});
    return gConnection.query(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT WHERE MaCT2 = ?"), {formula});
}

// What the grades are computed from, as one text: kind 1 each component's
// code and weight in column order, kind 2 the counts.
QString detailsText(int kind, const db::Recordset &details)
{
    const auto number = [](const db::Value &v) { return v.isNull() ? QString() : QString::number(v.toDouble(), 'g', 17); };
    QStringList parts;
    for (int r = 0; r < details.rowCount(); ++r) {
        if (kind == 1)
            parts << details.at(r, 2).toString().toUpper() + QLatin1Char('=') + number(details.at(r, 0));
        else
            parts << QStringList{number(details.at(r, 0)), number(details.at(r, 1)), number(details.at(r, 2))}.join(QLatin1Char(';'));
    }
    return parts.join(QLatin1Char('|'));
}

void buildColumns(Sheet &s, const QString &formula)
{
    s.columns.clear();
    const bool second = s.variant.attempt == 2;
    const db::Recordset details = formulaDetails(s.variant.kind, formula);
    s.formula = formula;
    s.formulaRead = detailsText(s.variant.kind, details);
    QString examCaption = QStringLiteral("Thi");
    float examWeight = 1.0f;
    if (s.variant.kind == 1) {
        // The components in the order the grade engine reads them.
        if (details.rowCount() > kMostComponents)
            throw db::DbError(QStringLiteral("Công thức %1 có quá %2 thành phần điểm.").arg(formula).arg(kMostComponents));
        for (int k = 0; k < details.rowCount(); ++k) {
            Column c = makeColumn(QStringLiteral("C%1").arg(k + 1, 2, 10, QLatin1Char('0')), details.at(k, 1).toString(),
                                  Role::Coursework);
            c.weight = details.at(k, 0).toFloat();
            examWeight -= c.weight;
            c.editable = s.mayEditCoursework;
            s.columns << c;
        }
        examCaption = gConnection.scalar(QStringLiteral("SELECT Viettat FROM Loaidiem WHERE MaLD = '001'")).toString();
    } else {
        int counts[3] = {0, 0, 0};
        if (!details.isEmpty())
            for (int k = 0; k < 3; ++k)
                counts[k] = qBound(0, details.at(0, k).toInt(), kMostPerCoefficient);
        for (int k = 1; k <= 3; ++k)
            for (int n = 1; n <= counts[k - 1]; ++n) {
                Column c = makeColumn(QStringLiteral("C%1%2").arg(k).arg(n), QString::number(k), Role::Coursework);
                c.coefficient = k;
                c.editable = s.mayEditCoursework;
                s.columns << c;
            }
        s.columns << makeColumn(QStringLiteral("TBHS"), QStringLiteral("TB"), Role::Mean);
    }
    for (int a = 1; a <= 2; ++a) {
        Column c = makeColumn(QStringLiteral("CT%1").arg(a), examCaption + QString::number(a), Role::Exam, a);
        c.weight = examWeight;
        c.editable = s.mayEditExam && a == s.variant.attempt;
        s.columns << c;
    }
    for (int a = 1; a <= 2; ++a)
        s.columns << makeColumn(QStringLiteral("DHP%1").arg(a), QStringLiteral("ĐHP L%1").arg(a), Role::AttemptGrade, a);
    s.columns << makeColumn(QStringLiteral("DHP"), QStringLiteral("ĐHP"), Role::Grade)
              << makeColumn(QStringLiteral("DHPchu"), QStringLiteral("ĐHP chữ"), Role::Letter)
              << makeColumn(QStringLiteral("DHPbon"), QStringLiteral("ĐHP4"), Role::FourPoint);
    Column fail = makeColumn(QStringLiteral("DiemF"), QStringLiteral("Điểm F"), Role::Fail);
    fail.editable = s.mayEdit() && !second;
    Column note = makeColumn(QStringLiteral("Ghichu"), QStringLiteral("Ghi chú"), Role::Note);
    note.editable = s.mayEdit();
    s.columns << fail << note;
}

QHash<QString, int> rowsByStudent(const db::Recordset &rs)
{
    QHash<QString, int> by;
    const int f = rs.fieldIndex(QStringLiteral("MaSV"));
    for (int r = 0; r < rs.rowCount(); ++r)
        by.insert(rs.at(r, f).toString().toUpper(), r);
    return by;
}

QStringList cellsOf(const Sheet &s, const db::Recordset &marks, int row)
{
    QStringList cells;
    for (const Column &c : s.columns)
        cells << (row < 0 ? QString() : cellText(c, marks.at(row, c.key)));
    return cells;
}

QString nameOf(const Student &st)
{
    return QStringLiteral("%1 %2 %3").arg(st.maso, st.holot, st.ten).simplified();
}

// Under the sections' lock: refuses, naming them as the sheet showed them,
// the students whose code is no longer theirs as the sheet loaded them (moved
// away, the code given to another, or gone).
void requireStudentsAsLoaded(const QVector<const Student *> &rows, const QString &notDone)
{
    QVector<persons::Identity> loaded;
    for (const Student *st : rows)
        loaded << st->person;
    QStringList changed;
    for (int i : persons::notAsLoaded(gConnection, persons::Kind::Student, loaded))
        changed << loaded.at(i).shown();
    if (!changed.isEmpty())
        throw Stale(refusal::text(QStringLiteral("Sinh viên ") + changed.join(QStringLiteral(", ")), refusal::Kind::Changed, notDone));
}

} // namespace

QString marksOf(const QStringList &students)
{
    constexpr int kShown = 5;
    QString names = students.mid(0, kShown).join(QStringLiteral(", "));
    if (students.size() > kShown)
        names += QStringLiteral(" và %1 sinh viên khác").arg(students.size() - kShown);
    return (students.size() == 1 ? QStringLiteral("Điểm của sinh viên %1") : QStringLiteral("Điểm của các sinh viên %1")).arg(names);
}

namespace {

} // namespace

int Sheet::column(const QString &key) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns.at(i).key.compare(key, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

bool Sheet::mayDelete() const
{
    // The second attempt clears only its exam mark; the first clears every mark.
    return variant.attempt == 2 ? mayEditExam : mayEditCoursework && mayEditExam;
}

int sectionKind(const QString &maLHP)
{
    return gConnection.scalar(QStringLiteral("SELECT MaKND FROM LopHP WHERE MaLHP = ?"), {maLHP}).toInt();
}

namespace {
// Reads the students and their marks again, keeping the columns.
void readSheet(Sheet &s);
} // namespace

Sheet load(const QString &maLHP, Variant variant)
{
    Sheet s;
    s.variant = variant;
    s.maLHP = maLHP;
    const QString a = QString::number(variant.attempt == 2 ? 2 : 1);
    // The two tables read by themselves, known at once: a fresh session
    // would ask the catalogue about each in turn.
    gConnection.knowTables({QStringLiteral("LopHP"), s.markTable()});
    const db::Recordset sec = gConnection.query(
        QStringLiteral("SELECT Tenlop, MaHP, MaCT1, MaCT2, NhapdiemKiemtraL%1, NhapdiemThiL%1 FROM LopHP WHERE MaLHP = ?").arg(a),
        {maLHP});
    if (sec.isEmpty())
        throw db::DbError(QStringLiteral("Không có lớp học phần %1.").arg(maLHP));
    s.tenlop = sec.at(0, 0).toString();
    s.maHP = sec.at(0, 1).toString();
    s.diemDat = modGlobal::GetDiemDat(GetBacDTHP(s.maHP));
    if (gLaQuantri) {
        // Both rights in one read.
        const QString ktr = QStringLiteral("QL_KQHT_NDL%1_KTR").arg(a), thi = QStringLiteral("QL_KQHT_NDL%1_THI").arg(a);
        const QStringList held = modDeclares::rightsHeld({ktr, thi});
        s.mayEditCoursework = held.contains(ktr, Qt::CaseInsensitive);
        s.mayEditExam = held.contains(thi, Qt::CaseInsensitive);
    } else {
        s.mayEditCoursework = sec.at(0, 4).toInt() != 0;
        s.mayEditExam = sec.at(0, 5).toInt() != 0;
    }
    buildColumns(s, sec.at(0, variant.kind == 2 ? 3 : 2).toString());
    readSheet(s);
    return s;
}

namespace {

// The rows of the sheet, one query for the students and one for their marks:
// a section's students (the second attempt: only those admitted to it), or a
// room's candidates by their place in the room.
struct SheetRows {
    db::Recordset students, marks;
};

SheetRows readRows(const Sheet &s)
{
    SheetRows out;
    const QString a = QString::number(s.variant.attempt == 2 ? 2 : 1);
    // The day of birth is shown and compared by its day: read as a day, it
    // costs PostgreSQL's driver no time-zone lookup per student.
    const QString born = db::dialect::dayValue(gConnection, QStringLiteral("A.Ngaysinh"));
    if (s.variant.byRoom) {
        out.students = gConnection.query(
            QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, %2, B.ThiL1, B.MaLHP FROM SinhvienLopHP B "
                           "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaPT%1 = ? ORDER BY B.TTPT%1, A.Ten, A.Holot, A.MaSV")
                .arg(a, born),
            {s.room});
        out.marks = gConnection.query(QStringLiteral("SELECT K.* FROM %1 K JOIN SinhvienLopHP B ON B.MaSV = K.MaSV AND "
                                                     "B.MaLHP = K.MaLHP WHERE B.MaPT%2 = ?")
                                          .arg(s.markTable(), a),
                                      {s.room});
        return out;
    }
    out.students = gConnection.query(
        QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, %2, B.ThiL1, B.MaLHP FROM SinhvienLopHP B "
                       "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaLHP = ?%1 ORDER BY B.TT, A.MaSV")
            .arg(s.variant.attempt == 2 ? QStringLiteral(" AND B.ThiL2 = 1") : QString(), born),
        {s.maLHP});
    out.marks = gConnection.query(QStringLiteral("SELECT * FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {s.maLHP});
    return out;
}

// Mark rows by student and section.
QHash<QString, int> rowsByKey(const db::Recordset &rs)
{
    QHash<QString, int> by;
    const int sv = rs.fieldIndex(QStringLiteral("MaSV"));
    const int lhp = rs.fieldIndex(QStringLiteral("MaLHP"));
    for (int r = 0; r < rs.rowCount(); ++r)
        by.insert(rs.at(r, sv).toString().toUpper() + QLatin1Char('|') + rs.at(r, lhp).toString().toUpper(), r);
    return by;
}

QString keyOf(const Student &st)
{
    return st.maSV.toUpper() + QLatin1Char('|') + st.maLHP.toUpper();
}

void readSheet(Sheet &s)
{
    s.students.clear();
    s.recomputed = false;
    if (s.variant.byRoom && s.room.isEmpty())
        return;
    const SheetRows rows = readRows(s);
    const db::Recordset &st = rows.students;
    const QHash<QString, int> by = rowsByKey(rows.marks);
    // The rows are read: what is left is quick work in memory, which the
    // window's own busy state covers.
    for (int r = 0; r < st.rowCount(); ++r) {
        Student x;
        x.maSV = st.at(r, 0).toString();
        x.maso = st.at(r, 1).toString();
        x.holot = st.at(r, 2).toString();
        x.ten = st.at(r, 3).toString();
        x.ngaysinh = st.at(r, 4).variant().toDate();
        x.person = persons::fromValues(x.maSV, st.at(r, 1).variant(), st.at(r, 2).variant(), st.at(r, 3).variant(),
                                       st.at(r, 4).variant());
        x.thiL1 = st.at(r, 5).isNull() ? -1 : int(st.at(r, 5).toInt() != 0);
        x.maLHP = st.at(r, 6).toString();
        const int marks = by.value(keyOf(x), -1);
        x.stored = marks >= 0;
        x.cells = cellsOf(s, rows.marks, marks);
        x.loaded = x.cells;
        s.students << x;
    }
}

} // namespace

namespace {

// The formula a room's candidates are graded by, or the warning that
// refuses the room: its sections must share one kind-1 formula.
QString roomFormula(const Sheet &s, const QString &room, QString &formula)
{
    const db::Recordset f = gConnection.query(
        QStringLiteral("SELECT count(*), count(C.MaCT1), count(DISTINCT C.MaCT1), min(C.MaCT1) FROM SinhvienLopHP B "
                       "JOIN LopHP C ON C.MaLHP = B.MaLHP WHERE B.MaPT%1 = ?")
            .arg(s.variant.attempt),
        {room});
    if (f.at(0, 0).toInt() != f.at(0, 1).toInt())
        return QStringLiteral("Các lớp học phần khác kiểu nhập điểm.");
    if (f.at(0, 2).toInt() != 1)
        return QStringLiteral("Các lớp học phần khác công thức điểm.");
    formula = f.at(0, 3).toString();
    return {};
}

} // namespace

bool reload(Sheet &s)
{
    bool rebuilt = false;
    if (!s.variant.byRoom || !s.room.isEmpty()) {
        QString formula;
        if (s.variant.byRoom) {
            const QString refused = roomFormula(s, s.room, formula);
            if (!refused.isEmpty())
                throw Refused(refused);
        } else {
            formula = gConnection.scalar(QStringLiteral("SELECT %1 FROM LopHP WHERE MaLHP = ?")
                                             .arg(s.variant.kind == 2 ? QStringLiteral("MaCT2") : QStringLiteral("MaCT1")),
                                         {s.maLHP})
                          .toString();
        }
        if (formula.trimmed().compare(s.formula.trimmed(), Qt::CaseInsensitive) != 0
            || detailsText(s.variant.kind, formulaDetails(s.variant.kind, formula)) != s.formulaRead) {
            buildColumns(s, formula);
            rebuilt = true;
        }
    }
    readSheet(s);
    return rebuilt;
}

Sheet loadRoomSheet(const QString &maHK, const QString &maHP, int attempt)
{
    Sheet s;
    s.variant = {1, attempt == 2 ? 2 : 1, true};
    s.maHK = maHK;
    s.maHP = maHP;
    s.tenHP = modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), maHP, QStringLiteral("Hocphan"));
    s.diemDat = modGlobal::GetDiemDat(GetBacDTHP(maHP));
    // By room the rights are the account's own, for staff and teachers alike.
    const QString a = QString::number(s.variant.attempt);
    s.mayEditCoursework = modDeclares::CheckRight(QStringLiteral("QL_KQHT_NDL%1P_KTR").arg(a));
    s.mayEditExam = modDeclares::CheckRight(QStringLiteral("QL_KQHT_NDL%1P_THI").arg(a));
    return s;
}

QVector<QPair<QString, QString>> examRooms(const QString &maHK, const QString &maHP, int attempt)
{
    const QString a = QString::number(attempt == 2 ? 2 : 1);
    QVector<QPair<QString, QString>> out;
    gConnection.forEach(QStringLiteral("SELECT MaPT%1, Phongthi FROM Phongthi%1 WHERE substr(MaPT%1, 1, 7) = ? ORDER BY Phongthi, MaPT%1").arg(a),
                        {maHK + maHP}, [&](const QSqlQuery &q) {
                            out.append({db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()});
                        });
    return out;
}

QString chooseRoom(Sheet &s, const QString &room, const QString &roomName)
{
    s.room.clear();
    s.roomName.clear();
    s.students.clear();
    QString formula;
    const QString refused = roomFormula(s, room, formula);
    if (!refused.isEmpty())
        return refused;
    s.room = room;
    s.roomName = roomName;
    buildColumns(s, formula);
    readSheet(s);
    return {};
}

bool validMark(const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return true;
    bool ok = false;
    const double v = t.toDouble(&ok);
    return ok && v >= 0.0 && v <= 10.0;
}

void computeRow(const Sheet &s, Student &st)
{
    modDiem::MarkRow m;
    m.kind = s.variant.kind;
    for (int i = 0; i < s.columns.size(); ++i) {
        const Column &c = s.columns.at(i);
        const QString &text = st.cells.at(i);
        switch (c.role) {
        case Role::Coursework:
            if (m.kind == 1) {
                m.weights << c.weight;
                m.marks << markOf(text);
            } else {
                m.coursework[size_t(c.coefficient - 1)] << markOf(text);
            }
            break;
        case Role::Exam:
            m.exam[c.attempt - 1] = markOf(text);
            break;
        case Role::Fail:
            m.forcedFail = text.trimmed().toInt() == 1;
            break;
        default:
            break;
        }
    }
    const modDiem::GradeRow g = modDiem::TinhDiemHP(m);
    for (int i = 0; i < s.columns.size(); ++i) {
        const Column &c = s.columns.at(i);
        switch (c.role) {
        case Role::Mean:
            st.cells[i] = modDiem::hasGrade(g.tbhs) ? QString::number(g.tbhs, 'g', 7) : QString();
            break;
        case Role::AttemptGrade:
            st.cells[i] = modDiem::gradeText(g.attempt[c.attempt - 1]);
            break;
        case Role::Grade:
            st.cells[i] = modDiem::gradeText(g.dhp);
            break;
        case Role::Letter:
            st.cells[i] = g.dhpChu;
            break;
        case Role::FourPoint:
            st.cells[i] = modDiem::gradeText(g.dhpBon);
            break;
        default:
            break;
        }
    }
}

void computeAll(Sheet &s)
{
    for (Student &st : s.students)
        computeRow(s, st);
}

namespace {

const QString kCheckCopyRows = QStringLiteral(
    "SELECT K.* FROM KetquaLopHP1DC K JOIN Users U ON U.MaUser = K.MaUser WHERE U.Doichung = 1 AND K.MaLHP = ?");

bool checksCopy(const Sheet &s)
{
    return s.variant.kind == 1 && s.variant.attempt == 1;
}

} // namespace

bool hasCheckCopy(const Sheet &s)
{
    if (!checksCopy(s))
        return false;
    // Whether one mark of the compared columns is there, not the copy's rows.
    QStringList held;
    for (const Column &c : s.columns)
        if (c.role == Role::Coursework || (c.role == Role::Exam && c.attempt == 1))
            held << QStringLiteral("K.%1 IS NOT NULL").arg(c.key);
    if (held.isEmpty())
        return false;
    return gConnection
               .scalar(QStringLiteral("SELECT CASE WHEN EXISTS (SELECT 1 FROM KetquaLopHP1DC K JOIN Users U ON U.MaUser = K.MaUser "
                                      "WHERE U.Doichung = 1 AND K.MaLHP = ? AND (%1)) THEN 1 ELSE 0 END")
                           .arg(held.join(QStringLiteral(" OR "))),
                       {s.maLHP})
               .toInt()
           == 1;
}

QVector<QPair<int, int>> checkCopyMismatches(const Sheet &s)
{
    QVector<QPair<int, int>> out;
    if (!checksCopy(s))
        return out;
    const db::Recordset rs = gConnection.query(kCheckCopyRows, {s.maLHP});
    const QHash<QString, int> by = rowsByStudent(rs);
    for (int k = 0; k < s.students.size(); ++k) {
        const int r = by.value(s.students.at(k).maSV.toUpper(), -1);
        if (r < 0)
            continue;
        for (int i = 0; i < s.columns.size(); ++i) {
            const Column &c = s.columns.at(i);
            if (c.role != Role::Coursework && !(c.role == Role::Exam && c.attempt == 1))
                continue;
            const db::Value v = rs.at(r, c.key);
            if (v.isNull())
                continue;
            const QString typed = s.students.at(k).cells.at(i).trimmed();
            if (typed.isEmpty() || typed.toFloat() != v.toFloat())
                out.append({k, i});
        }
    }
    return out;
}

namespace {

// The log's action for the variant: "Lưu nhập điểm" / "Xóa nhập điểm", then
// " phòng" by room and " L2" for the second attempt.
QString logAction(const Sheet &s, const QString &verb)
{
    return verb + QStringLiteral(" nhập điểm") + (s.variant.byRoom ? QStringLiteral(" phòng") : QString()) +
           (s.variant.attempt == 2 ? QStringLiteral(" L2") : QString());
}

QString logNote(const Sheet &s)
{
    if (s.variant.byRoom)
        return s.roomName + QStringLiteral(" - ") + s.maHK + QStringLiteral(" - ") + s.tenHP;
    return s.tenlop;
}

constexpr int kNoteLength = 255;

// The sections of the sheet's rows, each once.
QStringList sectionsOf(const Sheet &s)
{
    if (!s.variant.byRoom)
        return {s.maLHP};
    QStringList out;
    QSet<QString> seen;
    for (const Student &st : s.students)
        if (!seen.contains(st.maLHP.toUpper())) {
            seen.insert(st.maLHP.toUpper());
            out << st.maLHP;
        }
    return out;
}

// What the account may write now, read inside the writing transaction after
// the sections' rows are locked: the rights (or a teacher's section flags)
// and each section's scope and lock. A section window refuses the whole
// write; by room only the sections outside the scope are left out.
struct Access {
    QSet<QString> writable; // upper-case section codes
    QStringList skipped;    // by room: sections left out, by name
    QHash<QString, modDeclares::GradeSection> sections; // as locked, by upper-case code
};

// What a save or a delete of a sheet writes: its sections' marks, enrolments
// and entry records, under the sections' lock, and the course results, under
// the course's (a save of another section of the course waits for it, so
// each reads the other's grades as committed).
db::WritePlan gradePlan(const Sheet &s, const QString &what)
{
    const QStringList sections = sectionsOf(s);
    db::WritePlan plan{what,
                       {{s.markTable(), sections},
                        {QStringLiteral("SinhvienLopHP"), sections},
                        {QStringLiteral("Nhapdiem"), sections},
                        {QStringLiteral("Ketqua"), {s.maHP}}},
                       {},
                       {}};
    // The formula the grades are computed with: its page waits, and is waited for.
    if (!s.formula.trimmed().isEmpty())
        plan.reads.append({QStringLiteral("Congthuc%1CT").arg(s.variant.kind == 2 ? 2 : 1), QStringList{s.formula}});
    return plan;
}

// Under the sections' and the formula's locks: the sections written still
// name the formula the sheet was built from and it still holds what the
// sheet read, else the grades the sheet computed are no longer the formula's.
void requireFormulaAsRead(const Sheet &s, const Access &access)
{
    bool same = true;
    // The sections' formulas as read with their lock.
    for (const QString &c : sectionsOf(s)) {
        const auto it = access.sections.constFind(c.toUpper());
        if (!access.writable.contains(c.toUpper()) || it == access.sections.constEnd())
            continue;
        const QString formula = s.variant.kind == 2 ? it->formula2 : it->formula1;
        same = same && formula.trimmed().compare(s.formula.trimmed(), Qt::CaseInsensitive) == 0;
    }
    if (same && detailsText(s.variant.kind, formulaDetails(s.variant.kind, s.formula)) == s.formulaRead)
        return;
    const QString where = s.variant.byRoom ? QStringLiteral("phòng thi ") + s.roomName : QStringLiteral("lớp học phần ") + s.tenlop;
    throw Stale(refusal::text(QStringLiteral("Công thức điểm của ") + where, refusal::Kind::Changed));
}

Access lockAndCheck(const Sheet &s, bool deleting)
{
    const QHash<QString, modDeclares::GradeSection> found = modDeclares::lockGradeSections(gConnection, sectionsOf(s));
    const QString a = QString::number(s.variant.attempt);
    bool coursework = false, exam = false;
    if (s.variant.byRoom || gLaQuantri) {
        const QString p = s.variant.byRoom ? QStringLiteral("P") : QString();
        const QString ktr = QStringLiteral("QL_KQHT_NDL%1%2_KTR").arg(a, p), thi = QStringLiteral("QL_KQHT_NDL%1%2_THI").arg(a, p);
        const QStringList held = modDeclares::rightsHeld({ktr, thi});
        coursework = held.contains(ktr, Qt::CaseInsensitive);
        exam = held.contains(thi, Qt::CaseInsensitive);
    } else {
        const db::Recordset flags = gConnection.query(
            QStringLiteral("SELECT NhapdiemKiemtraL%1, NhapdiemThiL%1 FROM LopHP WHERE MaLHP = ?").arg(a), {s.maLHP});
        coursework = !flags.isEmpty() && flags.at(0, 0).toInt() != 0;
        exam = !flags.isEmpty() && flags.at(0, 1).toInt() != 0;
    }
    const QString where = s.variant.byRoom ? QStringLiteral("phòng thi ") + s.roomName : QStringLiteral("lớp học phần ") + s.tenlop;
    const Refused noRight(QStringLiteral("Bạn không còn quyền nhập điểm %1, dữ liệu chưa được lưu.").arg(where));
    bool allowed = coursework || exam;
    if (deleting) {
        // The second attempt clears only its exam mark; the first clears every mark.
        allowed = s.variant.attempt == 2 ? exam : coursework && exam;
    } else {
        for (const Column &c : s.columns)
            if (c.editable && ((c.role == Role::Coursework && !coursework) || (c.role == Role::Exam && !exam)))
                allowed = false;
    }
    if (!allowed)
        throw noRight;

    Access out;
    out.sections = found;
    if (!s.variant.byRoom) {
        const auto it = found.constFind(s.maLHP.toUpper());
        if (it == found.constEnd())
            throw Refused(QStringLiteral("Không có lớp học phần %1.").arg(s.maLHP));
        if (!it->inScope) {
            if (!gLaQuantri && it->locked)
                throw Refused(QStringLiteral("Lớp học phần %1 đã khóa nhập điểm, dữ liệu chưa được lưu.").arg(s.tenlop));
            throw noRight;
        }
        out.writable.insert(s.maLHP.toUpper());
        return out;
    }
    for (const QString &code : sectionsOf(s)) {
        const auto it = found.constFind(code.toUpper());
        if (it != found.constEnd() && it->inScope)
            out.writable.insert(code.toUpper());
        else
            out.skipped << (it != found.constEnd() && !it->tenlop.isEmpty() ? it->tenlop : code);
    }
    return out;
}

// A typed input in the form a load of its stored value shows ("7.0", "07",
// " 8" and "6.50" become "7", "7", "8" and "6.5"), or a refusal: a mark must
// be empty or a number from 0 to 10, the forced fail empty, 0 or 1.
QString normalisedInput(const Student &st, const Column &c, const QString &text)
{
    const QString t = text.trimmed();
    const auto refuse = [&] {
        return Refused(QStringLiteral("Điểm không hợp lệ: %1, cột %2 (\"%3\"), dữ liệu chưa được lưu.").arg(nameOf(st), c.caption, t));
    };
    switch (c.role) {
    case Role::Coursework:
    case Role::Exam: {
        if (!validMark(t))
            throw refuse();
        if (t.isEmpty())
            return {};
        const float v = float(t.toDouble());
        return QString::number(v == 0.0f ? 0.0f : v, 'g', 7);
    }
    case Role::Fail:
        if (!t.isEmpty() && t != QLatin1String("0") && t != QLatin1String("1"))
            throw refuse();
        return t;
    case Role::Note:
        if (text.size() > kNoteLength)
            throw Refused(QStringLiteral("Ghi chú của %1 dài quá %2 ký tự, dữ liệu chưa được lưu.").arg(nameOf(st)).arg(kNoteLength));
        return text;
    default:
        return text;
    }
}

// Admitted to the second attempt: admitted to the first, graded, and below the
// pass mark, with the three-valued "and" of the database (an unknown first
// admission stays unknown unless another term is false).
QVariant secondAttempt(const Student &st, const QString &grade, float passMark)
{
    const QString g = grade.trimmed();
    const bool failed = !g.isEmpty() && g.toFloat() < passMark;
    if (st.thiL1 == 0 || !failed)
        return 0;
    return st.thiL1 == 1 ? QVariant(1) : QVariant(QMetaType(QMetaType::Int));
}

// The students of a section among rows, by section in first-seen order.
QVector<QPair<QString, QStringList>> bySection(const QVector<const Student *> &rows)
{
    QVector<QPair<QString, QStringList>> out;
    QHash<QString, int> at;
    for (const Student *st : rows) {
        const QString key = st->maLHP.toUpper();
        auto it = at.find(key);
        if (it == at.end()) {
            it = at.insert(key, int(out.size()));
            out.append({st->maLHP, {}});
        }
        out[*it].second << st->maSV;
    }
    return out;
}

// The type of a column's values in a list of rows: numbers, whole numbers or texts.
QString valueType(const Column &c)
{
    if (c.role == Role::Fail)
        return QStringLiteral("integer");
    if (c.role == Role::Letter || c.role == Role::Note)
        return QStringLiteral("text");
    return QStringLiteral("double precision");
}

// The rows' section and student codes, then their values, as one bound table V.
QString rowsOf(const QStringList &types, const QVector<const Student *> &rows,
               const std::function<void(const Student &, QVariantList &)> &values, db::Params &p)
{
    QVector<QVariantList> table;
    table.reserve(rows.size());
    for (const Student *st : rows) {
        QVariantList row{st->maLHP, st->maSV};
        values(*st, row);
        table << row;
    }
    return db::dialect::rowsTable(gConnection, QStringList{QStringLiteral("code"), QStringLiteral("code")} + types, table, p);
}

// Sets the columns of existing rows of a table, keyed by section and student,
// in one statement: each row is changed once in the save.
void updateRows(const QString &table, const QStringList &columns, const QStringList &types,
                const QVector<const Student *> &rows, const std::function<void(const Student &, QVariantList &)> &values)
{
    if (rows.isEmpty())
        return;
    QStringList sets;
    for (int k = 0; k < columns.size(); ++k)
        sets << QStringLiteral("%1 = V.column%2").arg(columns.at(k)).arg(k + 3);
    db::Params p;
    gConnection.exec(QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %1.MaLHP = V.column1 AND %1.MaSV = V.column2")
                         .arg(table, sets.join(QStringLiteral(", ")), rowsOf(types, rows, values, p)),
                     p);
}

// Whether an enrolment's stored values are those a save would write, each
// as a record save compares it; a real column reads back as the double of
// its single, and the same single is the same value. Anything else (a row
// not read, a value of another kind) is written.
bool sameStoredValues(const QVariantList &stored, const QVariantList &written)
{
    if (stored.size() != written.size())
        return false;
    for (int k = 0; k < stored.size(); ++k) {
        const QVariant &x = stored.at(k), &y = written.at(k);
        if (recordsave::sameStored(x, y))
            continue;
        if (db::Value(x).isNull() || db::Value(y).isNull())
            return false;
        const bool single = x.metaType().id() == QMetaType::Double || x.metaType().id() == QMetaType::Float;
        const double u = x.toDouble(), w = y.toDouble();
        if (!single || y.metaType().id() != QMetaType::Double || double(float(u)) != u || float(u) != float(w))
            return false;
    }
    return true;
}

// Turns what a write that met another workstation's can still run into into
// the window's own message.
template<typename F>
auto guarded(F f)
{
    try {
        return f();
    } catch (const Refused &) {
        throw;
    } catch (const db::DbError &e) {
        if (e.isClash())
            throw Stale(kSavedElsewhere);
        throw;
    }
}

} // namespace

SaveResult save(Sheet &s, const QString &window)
{
    if (s.variant.byRoom && s.room.isEmpty())
        throw Refused(QStringLiteral("Chưa chọn phòng thi."));
    // Typed inputs are checked and brought to their stored form once, here;
    // what the account may not type stays as it was read.
    for (Student &st : s.students)
        for (int i = 0; i < s.columns.size(); ++i) {
            const Column &c = s.columns.at(i);
            if (isInput(c.role))
                st.cells[i] = c.editable ? normalisedInput(st, c, st.cells.at(i)) : st.loaded.at(i);
        }
    computeAll(s);

    // What this account writes: the marks it may type and every computed grade.
    QVector<int> written, enrolCols;
    for (int i = 0; i < s.columns.size(); ++i) {
        const Column &c = s.columns.at(i);
        if (c.editable || !isInput(c.role))
            written << i;
        const bool grade = c.role == Role::AttemptGrade || c.role == Role::Grade || c.role == Role::Letter || c.role == Role::FourPoint;
        if (grade || (c.role == Role::Exam && c.editable))
            enrolCols << i;
    }

    // The enrolment columns it writes: the grades, the exam marks the account
    // typed and, after a first-attempt save, who sits the second.
    const bool first = s.variant.attempt == 1;
    QStringList enrolNames, enrolTypes;
    for (int i : enrolCols) {
        enrolNames << s.columns.at(i).key;
        enrolTypes << valueType(s.columns.at(i));
    }
    if (first) {
        enrolNames << QStringLiteral("ThiL2");
        enrolTypes << QStringLiteral("integer");
    }
    const int dhp1 = s.column(QStringLiteral("DHP1"));
    const auto enrolValues = [&](const Student &st, QVariantList &v) {
        for (int i : enrolCols)
            v << storedValue(s.columns.at(i), st.cells.at(i));
        if (first)
            v << secondAttempt(st, st.cells.at(dhp1), s.diemDat);
    };

    QSet<QString> writable, wrote;
    const SaveResult result = guarded([&] {
        SaveResult r;
        wrote.clear();
        QVector<const Student *> rows;
        QHash<QString, QVariantList> by;
        QHash<QString, QVariantList> enrolled; // the enrolments' stored values by student and section
        // The sections are held and the rows compared before the grade engine writes.
        const auto recheck = [&] {
            const Access access = lockAndCheck(s, false);
            writable = access.writable;
            r.skipped = access.skipped;
            requireFormulaAsRead(s, access);
            // A row is looked at again when the sheet changed it or had no
            // mark row for it: a row left as loaded keeps what another
            // workstation stored meanwhile, and is neither read nor written.
            const auto changedHere = [&](const Student &st) {
                for (int i : written)
                    if ((isInput(s.columns.at(i).role) || s.recomputed) && st.cells.at(i) != st.loaded.at(i))
                        return true;
                return false;
            };
            int inSections = 0;
            rows.clear();
            for (const Student &st : s.students)
                if (writable.contains(st.maLHP.toUpper())) {
                    ++inSections;
                    if (!st.stored || changedHere(st))
                        rows << &st;
                }

            // Marks another save wrote since this sheet was read must not be
            // overwritten: read again now that the sections are locked.
            QStringList keys{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
            for (const Column &c : s.columns)
                if (isInput(c.role))
                    keys << c.key;
            QVector<int> inputs;
            for (int i = 0; i < s.columns.size(); ++i)
                if (isInput(s.columns.at(i).role))
                    inputs << i;
            db::Params p;
            QString sections = db::codelist::in(gConnection, QStringLiteral("MaLHP"), sectionsOf(s), p);
            if (rows.size() < inSections) {
                QStringList students;
                for (const Student *st : std::as_const(rows))
                    students << st->maSV;
                sections += QStringLiteral(" AND ") + db::codelist::inOne(gConnection, QStringLiteral("MaSV"), students, p);
            }
            by.clear(); // stored inputs by student and section, as read
            if (!rows.isEmpty())
                gConnection.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(keys.join(QStringLiteral(", ")), s.markTable(), sections),
                                    p, [&](const QSqlQuery &q) {
                                        QVariantList values;
                                        values.reserve(inputs.size());
                                        for (int k = 0; k < inputs.size(); ++k)
                                            values << q.value(k + 2);
                                        by.insert(db::Value(q.value(0)).toString().toUpper() + QLatin1Char('|') +
                                                      db::Value(q.value(1)).toString().toUpper(),
                                                  values);
                                    });
            // Only the rows this sheet changed are checked and written: a row left
            // as loaded keeps what another workstation stored meanwhile. A row
            // without its mark row yet is made, as before.
            {
                // A grade the engine computes otherwise than the stored one (a
                // formula changed, marks imported) is no change of the user's
                // unless he asked for every grade to be computed again.
                QVector<const Student *> touched;
                for (const Student *st : rows)
                    if (!by.contains(keyOf(*st)) || changedHere(*st))
                        touched << st;
                rows = touched;
            }
            // Codes are given again at once: a row whose code another student
            // holds now is not the student the sheet showed.
            requireStudentsAsLoaded(rows, refusal::notSaved());
            // A student taken out of his section since the sheet was read gets
            // no marks: the removal read his grade under the same lock.
            // Read with the values the save writes into them, so that an
            // enrolment already holding them is not written again.
            {
                // Only the students it writes are read.
                enrolled.clear();
                QSet<QString> written;
                QStringList students;
                for (const Student *st : rows) {
                    written.insert(keyOf(*st));
                    students << st->maSV;
                }
                db::Params ep;
                const QString in = db::codelist::in(gConnection, QStringLiteral("MaLHP"), sectionsOf(s), ep);
                const QString who = db::codelist::inOne(gConnection, QStringLiteral("MaSV"), students, ep);
                if (!rows.isEmpty())
                    gConnection.forEach(QStringLiteral("SELECT MaSV, MaLHP, %1 FROM SinhvienLopHP WHERE %2 AND %3")
                                            .arg(enrolNames.join(QStringLiteral(", ")), in, who),
                                        ep, [&](const QSqlQuery &q) {
                                            const QString key = db::Value(q.value(0)).toString().toUpper() + QLatin1Char('|')
                                                                + db::Value(q.value(1)).toString().toUpper();
                                            if (!written.contains(key))
                                                return;
                                            QVariantList values;
                                            values.reserve(enrolNames.size());
                                            for (int k = 0; k < enrolNames.size(); ++k)
                                                values << q.value(k + 2);
                                            enrolled.insert(key, values);
                                        });
                QStringList gone;
                for (const Student *st : rows)
                    if (!enrolled.contains(keyOf(*st)))
                        gone << nameOf(*st);
                if (!gone.isEmpty())
                    throw Refused(QStringLiteral("Các sinh viên sau không còn trong lớp học phần, dữ liệu chưa được lưu. "
                                                 "Hãy nạp lại danh sách:\r\n")
                                  + gone.join(QStringLiteral("\r\n")));
            }

            // Only the rows it writes are compared, each cell as a load shows it.
            for (const Student *st : rows) {
                const auto it = by.constFind(keyOf(*st));
                for (int k = 0; k < inputs.size(); ++k)
                    if ((it == by.constEnd() ? QString() : cellText(s.columns.at(inputs.at(k)), db::Value(it->at(k))))
                        != st->loaded.at(inputs.at(k))) {
                        r.conflicts << nameOf(*st);
                        break;
                    }
            }
        };
        db::lockedWrite(gConnection, gradePlan(s, QStringLiteral("grade save")), recheck, [&] {
            if (!r.conflicts.isEmpty())
                return;

            // The mark rows: those read above rewritten, the others made, a few
            // hundred per statement.
            QStringList names, types;
            for (int i : written) {
                names << s.columns.at(i).key;
                types << valueType(s.columns.at(i));
            }
            const auto markValues = [&](const Student &st, QVariantList &v) {
                for (int i : written)
                    v << storedValue(s.columns.at(i), st.cells.at(i));
            };
            QVector<const Student *> existing, missing;
            for (const Student *st : rows)
                (by.contains(keyOf(*st)) ? existing : missing) << st;
            updateRows(s.markTable(), names, types, existing, markValues);
            if (!missing.isEmpty()) {
                QStringList excluded, picked;
                for (int k = 0; k < names.size(); ++k) {
                    excluded << QStringLiteral("%1 = excluded.%1").arg(names.at(k));
                    picked << QStringLiteral("V.column%1").arg(k + 3);
                }
                db::Params v;
                // A row another writer made meanwhile is rewritten, not refused.
                gConnection.exec(QStringLiteral("INSERT INTO %1 (MaLHP, MaSV, %2) SELECT V.column1, V.column2, %3 FROM %4 WHERE 1 = 1 "
                                                "ON CONFLICT (MaLHP, MaSV) DO UPDATE SET %5")
                                     .arg(s.markTable(), names.join(QStringLiteral(", ")), picked.join(QStringLiteral(", ")),
                                          rowsOf(types, missing, markValues, v), excluded.join(QStringLiteral(", "))),
                                 v);
            }

            // The enrolments whose stored values differ from those computed
            // (a row made with no mark typed leaves its enrolment as it is).
            QVector<const Student *> enrolChanged;
            for (const Student *st : rows) {
                QVariantList values;
                enrolValues(*st, values);
                if (!sameStoredValues(enrolled.value(keyOf(*st)), values))
                    enrolChanged << st;
            }
            updateRows(QStringLiteral("SinhvienLopHP"), enrolNames, enrolTypes, enrolChanged, enrolValues);

            // The course results of those students follow (under the course's
            // lock of the plan); an enrolment left as it was leaves them as they are.
            QStringList students;
            for (const Student *st : enrolChanged)
                students << st->maSV;
            modDiem::updateCourseResults(students, s.maHP);

            if (gLaQuantri && s.variant.attempt == 1 && !s.variant.byRoom)
                gConnection.exec(QStringLiteral("INSERT INTO Nhapdiem (MaLHP, MaUser, Thoigian) VALUES (?, ?, %1) "
                                                "ON CONFLICT (MaLHP, MaUser) DO UPDATE SET Thoigian = excluded.Thoigian")
                                     .arg(db::dialect::now(gConnection)),
                                 {s.maLHP, gMaUser});
            modHethong::GhiNhatky(window, logAction(s, QStringLiteral("Lưu")), logNote(s));
        });
        if (!r.conflicts.isEmpty())
            return r;
        r.written = int(rows.size());
        for (const Student *st : std::as_const(rows))
            wrote.insert(keyOf(*st));
        return r;
    });
    if (!result.conflicts.isEmpty())
        return result;
    // The baseline of the next save is what was stored, as a load shows it;
    // a row not written, a section left out by room among them, shows its
    // stored marks and grades again, never what was typed and not stored.
    s.recomputed = false;
    for (Student &st : s.students) {
        const bool stored = wrote.contains(keyOf(st));
        st.stored = st.stored || stored;
        for (int i : std::as_const(written)) {
            if (stored)
                st.loaded[i] = st.cells.at(i);
            else
                st.cells[i] = st.loaded.at(i);
        }
    }
    return result;
}

namespace {

// Removes the second attempt of the rows: the first attempt's grade is the
// course grade again. Returns the students whose course result must follow.
QStringList clearSecondAttempt(const Sheet &s, const QString &where, const db::Params &params)
{
    QStringList touched;
    const db::Recordset rows = gConnection.query(
        QStringLiteral("SELECT MaSV, MaLHP, DHP1, DiemF FROM %1 WHERE (CT2 IS NOT NULL OR DHP2 IS NOT NULL) AND %2").arg(s.markTable(), where),
        params);
    const QVariant none(QMetaType(QMetaType::Double));
    for (int r = 0; r < rows.rowCount(); ++r) {
        const float g1 = rows.at(r, 2).isNull() ? modDiem::kNoGrade : rows.at(r, 2).toFloat();
        const modDiem::GradeRow fin = modDiem::finalGrade(g1, modDiem::kNoGrade, rows.at(r, 3).toInt() == 1);
        const db::Params p{none, modDiem::hasGrade(fin.dhp) ? QVariant(double(fin.dhp)) : none,
                           modDiem::hasGrade(fin.dhpBon) ? QVariant(double(fin.dhpBon)) : none,
                           fin.dhpChu.isEmpty() ? QVariant() : QVariant(fin.dhpChu), rows.at(r, 1).variant(), rows.at(r, 0).variant()};
        for (const QString &table : {s.markTable(), QStringLiteral("SinhvienLopHP")})
            gConnection.exec(QStringLiteral("UPDATE %1 SET CT2 = NULL, DHP2 = ?, DHP = ?, DHPBon = ?, DHPChu = ? "
                                            "WHERE MaLHP = ? AND MaSV = ?")
                                 .arg(table),
                             p);
        touched << rows.at(r, 0).toString();
    }
    return touched;
}

const QString kClearEnrolment = QStringLiteral("UPDATE SinhvienLopHP SET CT1 = NULL, CT2 = NULL, DHP1 = NULL, DHP2 = NULL, "
                                               "DHP = NULL, DHPBon = NULL, DHPChu = NULL, ThiL2 = NULL WHERE ");

// Under the sections' lock, before a Delete: every student the sheet lists
// must be the one it loaded, and his mark row hold what the sheet loaded
// (none for a student without marks then); a row changed, made or cleared
// elsewhere since refuses the whole Delete.
void requireMarksAsLoaded(const Sheet &s, const QSet<QString> &sections)
{
    QVector<const Student *> listed;
    for (const Student &st : s.students)
        if (sections.contains(st.maLHP.toUpper()))
            listed << &st;
    requireStudentsAsLoaded(listed, QStringLiteral("Chưa xóa điểm nào."));

    QVector<int> inputs;
    QStringList keys{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
    for (int i = 0; i < s.columns.size(); ++i)
        if (isInput(s.columns.at(i).role)) {
            inputs << i;
            keys << s.columns.at(i).key;
        }
    QStringList codes;
    for (const QString &c : sectionsOf(s))
        if (sections.contains(c.toUpper()))
            codes << c;
    if (codes.isEmpty())
        return;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaLHP"), codes, p);
    QHash<QString, QStringList> stored;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3").arg(keys.join(QStringLiteral(", ")), s.markTable(), in), p,
                        [&](const QSqlQuery &q) {
                            QStringList cells;
                            for (int k = 0; k < inputs.size(); ++k)
                                cells << cellText(s.columns.at(inputs.at(k)), db::Value(q.value(k + 2)));
                            stored.insert(db::Value(q.value(0)).toString().toUpper() + QLatin1Char('|') +
                                              db::Value(q.value(1)).toString().toUpper(),
                                          cells);
                        });
    QStringList conflicts;
    for (const Student &st : s.students) {
        if (!sections.contains(st.maLHP.toUpper()))
            continue;
        const QStringList now = stored.value(keyOf(st));
        for (int k = 0; k < inputs.size(); ++k)
            if (now.value(k) != st.loaded.value(inputs.at(k))) {
                conflicts << nameOf(st);
                break;
            }
    }
    if (!conflicts.isEmpty())
        throw Stale(refusal::text(marksOf(conflicts), refusal::Kind::Changed, QStringLiteral("Chưa xóa điểm nào.")));
}

} // namespace

QStringList deleteGrades(Sheet &s, const QString &window)
{
    if (s.variant.byRoom && s.room.isEmpty())
        throw Refused(QStringLiteral("Chưa chọn phòng thi."));
    const QStringList skipped = guarded([&] {
        Access access;
        const auto recheck = [&] {
            access = lockAndCheck(s, true);
            requireMarksAsLoaded(s, s.variant.byRoom ? access.writable : QSet<QString>{s.maLHP.toUpper()});
        };
        db::lockedWrite(gConnection, gradePlan(s, QStringLiteral("grade sheet delete")), recheck, [&] {
            QStringList touched;
            if (s.variant.byRoom) {
                // Only the candidates listed, each in his own section.
                QVector<const Student *> rows;
                for (const Student &st : s.students)
                    if (access.writable.contains(st.maLHP.toUpper()))
                        rows << &st;
                for (const auto &section : bySection(rows)) {
                    db::Params p{section.first};
                    const QString where =
                        QStringLiteral("MaLHP = ? AND ") + db::codelist::inOne(gConnection, QStringLiteral("MaSV"), section.second, p);
                    if (s.variant.attempt == 1) {
                        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2").arg(s.markTable(), where), p);
                        gConnection.exec(kClearEnrolment + where, p);
                    } else {
                        clearSecondAttempt(s, where, p);
                    }
                    touched << section.second;
                }
            } else {
                for (const Student &st : s.students)
                    touched << st.maSV;
                if (s.variant.attempt == 1) {
                    gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {s.maLHP});
                    gConnection.exec(QStringLiteral("DELETE FROM Nhapdiem WHERE MaLHP = ?"), {s.maLHP});
                    gConnection.exec(kClearEnrolment + QStringLiteral("MaLHP = ?"), {s.maLHP});
                } else {
                    // Every second attempt of the section goes, listed or not, and each
                    // changed student's course result follows.
                    touched << clearSecondAttempt(s, QStringLiteral("MaLHP = ?"), {s.maLHP});
                }
            }
            touched.removeDuplicates();
            modDiem::updateCourseResults(touched, s.maHP);
            modHethong::GhiNhatky(window, logAction(s, QStringLiteral("Xóa")), logNote(s));
        });
        return access.skipped;
    });
    // The columns stay those the window shows; its own reload reads the formula.
    readSheet(s);
    return skipped;
}

} // namespace gradeentry
