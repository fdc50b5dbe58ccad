#include "results/GradeEntry.h"

#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QHash>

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

void buildColumns(Sheet &s, const QString &formula)
{
    s.columns.clear();
    const bool second = s.variant.attempt == 2;
    QString examCaption = QStringLiteral("Thi");
    float examWeight = 1.0f;
    if (s.variant.kind == 1) {
        if (!formula.isEmpty()) {
            // The components in the order the grade engine reads them.
            const db::Recordset parts = gConnection.query(
                QStringLiteral("SELECT A.Trongso, B.Viettat FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                               "WHERE A.MaCT1 = ? AND B.MaLD <> '001' ORDER BY B.TT, B.MaLD"),
                {formula});
            if (parts.rowCount() > kMostComponents)
                throw db::DbError(QStringLiteral("Công thức %1 có quá %2 thành phần điểm.").arg(formula).arg(kMostComponents));
            for (int k = 0; k < parts.rowCount(); ++k) {
                Column c = makeColumn(QStringLiteral("C%1").arg(k + 1, 2, 10, QLatin1Char('0')), parts.at(k, 1).toString(),
                                      Role::Coursework);
                c.weight = parts.at(k, 0).toFloat();
                examWeight -= c.weight;
                c.editable = s.mayEditCoursework && !second;
                s.columns << c;
            }
        }
        examCaption = gConnection.scalar(QStringLiteral("SELECT Viettat FROM Loaidiem WHERE MaLD = '001'")).toString();
    } else {
        int counts[3] = {0, 0, 0};
        if (!formula.isEmpty()) {
            const db::Recordset f =
                gConnection.query(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT WHERE MaCT2 = ?"), {formula});
            if (!f.isEmpty())
                for (int k = 0; k < 3; ++k)
                    counts[k] = qBound(0, f.at(0, k).toInt(), kMostPerCoefficient);
        }
        for (int k = 1; k <= 3; ++k)
            for (int n = 1; n <= counts[k - 1]; ++n) {
                Column c = makeColumn(QStringLiteral("C%1%2").arg(k).arg(n), QString::number(k), Role::Coursework);
                c.coefficient = k;
                c.editable = s.mayEditCoursework && !second;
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

Sheet load(const QString &maLHP, Variant variant)
{
    Sheet s;
    s.variant = variant;
    s.maLHP = maLHP;
    const QString a = QString::number(variant.attempt == 2 ? 2 : 1);
    const db::Recordset sec = gConnection.query(
        QStringLiteral("SELECT Tenlop, MaHP, MaCT1, MaCT2, NhapdiemKiemtraL%1, NhapdiemThiL%1 FROM LopHP WHERE MaLHP = ?").arg(a),
        {maLHP});
    if (sec.isEmpty())
        throw db::DbError(QStringLiteral("Không có lớp học phần %1.").arg(maLHP));
    s.tenlop = sec.at(0, 0).toString();
    s.maHP = sec.at(0, 1).toString();
    s.diemDat = modGlobal::GetDiemDat(GetBacDTHP(s.maHP));
    if (gLaQuantri) {
        s.mayEditCoursework = modDeclares::CheckRight(QStringLiteral("QL_KQHT_NDL%1_KTR").arg(a));
        s.mayEditExam = modDeclares::CheckRight(QStringLiteral("QL_KQHT_NDL%1_THI").arg(a));
    } else {
        s.mayEditCoursework = sec.at(0, 4).toInt() != 0;
        s.mayEditExam = sec.at(0, 5).toInt() != 0;
    }
    // Only the exam mark is typed in the second attempt.
    if (variant.attempt == 2)
        s.mayEditCoursework = false;
    buildColumns(s, sec.at(0, variant.kind == 2 ? 3 : 2).toString());
    reload(s);
    return s;
}

void reload(Sheet &s)
{
    s.students.clear();
    const db::Recordset st = gConnection.query(
        QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.ThiL1 FROM SinhvienLopHP B "
                       "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaLHP = ? ORDER BY B.TT, A.MaSV"),
        {s.maLHP});
    const db::Recordset marks =
        gConnection.query(QStringLiteral("SELECT * FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {s.maLHP});
    const QHash<QString, int> by = rowsByStudent(marks);
    for (int r = 0; r < st.rowCount(); ++r) {
        Student x;
        x.maSV = st.at(r, 0).toString();
        x.maso = st.at(r, 1).toString();
        x.holot = st.at(r, 2).toString();
        x.ten = st.at(r, 3).toString();
        x.ngaysinh = st.at(r, 4).variant().toDate();
        x.thiL1 = st.at(r, 5).toInt() != 0;
        x.cells = cellsOf(s, marks, by.value(x.maSV.toUpper(), -1));
        x.loaded = x.cells;
        s.students << x;
    }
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
    const db::Recordset rs = gConnection.query(kCheckCopyRows, {s.maLHP});
    for (int r = 0; r < rs.rowCount(); ++r)
        for (const Column &c : s.columns)
            if ((c.role == Role::Coursework || (c.role == Role::Exam && c.attempt == 1)) && !rs.at(r, c.key).isNull())
                return true;
    return false;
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

QStringList save(Sheet &s, const QString &window)
{
    computeAll(s);
    db::Transaction tx(gConnection);
    // Marks another save wrote since this sheet was read must not be overwritten.
    const db::Recordset now =
        gConnection.query(QStringLiteral("SELECT * FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {s.maLHP});
    const QHash<QString, int> by = rowsByStudent(now);
    QStringList conflicts;
    for (const Student &st : s.students) {
        const QStringList current = cellsOf(s, now, by.value(st.maSV.toUpper(), -1));
        for (int i = 0; i < s.columns.size(); ++i)
            if (isInput(s.columns.at(i).role) && current.at(i) != st.loaded.at(i)) {
                conflicts << nameOf(st);
                break;
            }
    }
    if (!conflicts.isEmpty())
        return conflicts;

    // What this account writes: the marks it may type and every computed grade.
    QVector<int> written;
    for (int i = 0; i < s.columns.size(); ++i) {
        const Column &c = s.columns.at(i);
        if (c.editable || !isInput(c.role))
            written << i;
    }
    QStringList sets, names;
    for (int i : written) {
        sets << s.columns.at(i).key + QStringLiteral(" = ?");
        names << s.columns.at(i).key;
    }
    const QString update = QStringLiteral("UPDATE %1 SET %2 WHERE MaLHP = ? AND MaSV = ?").arg(s.markTable(), sets.join(QStringLiteral(", ")));
    const QString insert = QStringLiteral("INSERT INTO %1 (%2, MaLHP, MaSV) VALUES (%3?, ?)")
                               .arg(s.markTable(), names.join(QStringLiteral(", ")), QStringLiteral("?, ").repeated(int(names.size())));

    QStringList enrolSets;
    QVector<int> enrolCols;
    for (int i = 0; i < s.columns.size(); ++i) {
        const Column &c = s.columns.at(i);
        const bool grade = c.role == Role::AttemptGrade || c.role == Role::Grade || c.role == Role::Letter || c.role == Role::FourPoint;
        if (grade || (c.role == Role::Exam && c.editable)) {
            enrolSets << c.key + QStringLiteral(" = ?");
            enrolCols << i;
        }
    }
    const bool first = s.variant.attempt == 1;
    if (first)
        enrolSets << QStringLiteral("ThiL2 = ?");
    const QString enrol =
        QStringLiteral("UPDATE SinhvienLopHP SET %1 WHERE MaLHP = ? AND MaSV = ?").arg(enrolSets.join(QStringLiteral(", ")));
    const int dhp1 = s.column(QStringLiteral("DHP1"));

    for (const Student &st : s.students) {
        db::Params p;
        for (int i : written)
            p << storedValue(s.columns.at(i), st.cells.at(i));
        p << s.maLHP << st.maSV;
        if (gConnection.exec(update, p) == 0)
            gConnection.exec(insert, p);
        db::Params e;
        for (int i : enrolCols)
            e << storedValue(s.columns.at(i), st.cells.at(i));
        if (first) {
            const QString g = st.cells.at(dhp1).trimmed();
            e << int(st.thiL1 && !g.isEmpty() && g.toFloat() < s.diemDat);
        }
        e << s.maLHP << st.maSV;
        gConnection.exec(enrol, e);
        modDiem::CapnhatKetqua(st.maSV, s.maHP);
    }
    if (gLaQuantri && first) {
        const QString stamp = db::dialect::now(gConnection);
        if (gConnection.exec(QStringLiteral("UPDATE Nhapdiem SET Thoigian = %1 WHERE MaLHP = ? AND MaUser = ?").arg(stamp),
                             {s.maLHP, gMaUser}) == 0)
            gConnection.exec(QStringLiteral("INSERT INTO Nhapdiem (MaLHP, MaUser, Thoigian) VALUES (?, ?, %1)").arg(stamp),
                             {s.maLHP, gMaUser});
    }
    modHethong::GhiNhatky(window, QStringLiteral("Lưu nhập điểm"), s.tenlop);
    tx.commit();
    for (Student &st : s.students)
        st.loaded = st.cells;
    return {};
}

void deleteGrades(Sheet &s, const QString &window)
{
    db::Transaction tx(gConnection);
    if (s.variant.attempt == 1) {
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {s.maLHP});
        gConnection.exec(QStringLiteral("DELETE FROM Nhapdiem WHERE MaLHP = ?"), {s.maLHP});
        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET CT1 = NULL, CT2 = NULL, DHP1 = NULL, DHP2 = NULL, DHP = NULL, "
                                        "DHPBon = NULL, DHPChu = NULL, ThiL2 = NULL WHERE MaLHP = ?"),
                         {s.maLHP});
    } else {
        // The second attempt goes; the first attempt's grade becomes the course grade again.
        const db::Recordset rows = gConnection.query(
            QStringLiteral("SELECT MaSV, DHP1, DiemF FROM %1 WHERE MaLHP = ? AND (CT2 IS NOT NULL OR DHP2 IS NOT NULL)")
                .arg(s.markTable()),
            {s.maLHP});
        for (int r = 0; r < rows.rowCount(); ++r) {
            const float g1 = rows.at(r, 1).isNull() ? modDiem::kNoGrade : rows.at(r, 1).toFloat();
            const modDiem::GradeRow fin = modDiem::finalGrade(g1, modDiem::kNoGrade, rows.at(r, 2).toInt() == 1);
            const db::Params p{QVariant(QMetaType(QMetaType::Double)),
                               modDiem::hasGrade(fin.dhp) ? QVariant(double(fin.dhp)) : QVariant(QMetaType(QMetaType::Double)),
                               modDiem::hasGrade(fin.dhpBon) ? QVariant(double(fin.dhpBon)) : QVariant(QMetaType(QMetaType::Double)),
                               fin.dhpChu.isEmpty() ? QVariant() : QVariant(fin.dhpChu),
                               s.maLHP, rows.at(r, 0).variant()};
            for (const QString &table : {s.markTable(), QStringLiteral("SinhvienLopHP")})
                gConnection.exec(QStringLiteral("UPDATE %1 SET CT2 = NULL, DHP2 = ?, DHP = ?, DHPBon = ?, DHPChu = ? "
                                                "WHERE MaLHP = ? AND MaSV = ?")
                                     .arg(table),
                                 p);
        }
    }
    for (const Student &st : s.students)
        modDiem::CapnhatKetqua(st.maSV, s.maHP);
    modHethong::GhiNhatky(window, QStringLiteral("Xóa nhập điểm"), s.tenlop);
    tx.commit();
    reload(s);
}

} // namespace gradeentry
