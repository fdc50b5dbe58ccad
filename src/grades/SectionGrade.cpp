#include "grades/modDiem.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <optional>

namespace modDiem {

namespace {

// Stored marks and grades: Null and the in-computation "none" value -1 are both missing.
float storedGrade(const db::Value &v)
{
    return v.isNull() ? kNoGrade : v.toFloat();
}

QVariant gradeValue(float g)
{
    if (!hasGrade(g))
        return QVariant(QMetaType(QMetaType::Double));
    return gradeText(g).toDouble();
}

QVariant letterValue(const QString &letter)
{
    return letter.isEmpty() ? QVariant() : QVariant(letter);
}

QString markColumn(int number)
{
    return QStringLiteral("C%1").arg(number, 2, 10, QLatin1Char('0'));
}

// Marks numbered 1..39 in a mark table; a formula of more cannot be stored.
constexpr int kMarkColumns = 39;

GradeRow kind1(const MarkRow &row)
{
    GradeRow out;
    float sum = 0.0f;
    float examWeight = 1.0f;
    int filled = 0;
    const int n = int(row.weights.size());
    for (int k = 0; k < n; ++k) {
        examWeight -= row.weights.at(k);
        const float mark = k < row.marks.size() ? row.marks.at(k) : kNoGrade;
        if (hasGrade(mark)) {
            const float product = mark * row.weights.at(k);
            sum += product;
            ++filled;
        }
    }
    // A formula without components besides the exam gives no grade.
    if (n > 0 && filled == n) {
        for (int a = 0; a < 2; ++a) {
            if (!hasGrade(row.exam[a]))
                continue;
            if (row.forcedFail) {
                out.attempt[a] = 0.0f;
                continue;
            }
            const float product = row.exam[a] * examWeight;
            const float total = sum + product;
            // The small amount keeps a total such as 6.4499998 on the 6.45 it stands for.
            const float corrected = float(double(total) + 0.000001);
            out.attempt[a] = round1(corrected);
        }
    }
    return out;
}

GradeRow kind2(const MarkRow &row)
{
    GradeRow out;
    float sum = 0.0f;
    int divisor = 0;
    for (int c = 0; c < 3; ++c)
        for (float mark : row.coursework[size_t(c)])
            if (hasGrade(mark)) {
                sum += float(double(c + 1) * double(mark));
                divisor += c + 1;
            }
    if (divisor != 0)
        out.tbhs = round1(sum / float(divisor));
    float wTB, wThi;
    TrongsoDHP(wTB, wThi);
    for (int a = 0; a < 2; ++a) {
        const float exam = row.exam[a];
        float g = kNoGrade;
        if (row.forcedFail)
            g = 0.0f;
        else if (hasGrade(exam) && hasGrade(out.tbhs))
            g = float(double(exam) * double(wThi) + double(out.tbhs) * double(wTB));
        else if (hasGrade(exam))
            g = exam;
        else if (hasGrade(out.tbhs))
            g = out.tbhs;
        if (!hasGrade(exam) && a == 1)
            g = kNoGrade;
        out.attempt[a] = round1(g);
    }
    return out;
}

struct SectionFacts {
    int kind = 0;
    QString formula;
};

SectionFacts sectionFacts(const QString &maLHP, int kind)
{
    SectionFacts f;
    f.kind = kind;
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaCT1, MaCT2 FROM LopHP WHERE MaLHP = ?"), {maLHP});
    if (!rs.isEmpty())
        f.formula = rs.at(0, kind == 1 ? 0 : 1).toString();
    return f;
}

// The marks of one row of a mark table, with the section's formula.
MarkRow readMarks(const db::Recordset &row, int kind, const QString &formula)
{
    MarkRow m;
    m.kind = kind;
    if (kind == 1) {
        if (!formula.isEmpty()) {
            const db::Recordset parts = gConnection.query(
                QStringLiteral("SELECT A.Trongso FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                               "WHERE A.MaCT1 = ? AND B.MaLD <> '001' ORDER BY B.TT, B.MaLD"),
                {formula});
            if (parts.rowCount() > kMarkColumns)
                throw db::DbError(QStringLiteral("Công thức %1 có quá %2 thành phần điểm.").arg(formula).arg(kMarkColumns));
            for (int k = 0; k < parts.rowCount(); ++k) {
                m.weights << parts.at(k, 0).toFloat();
                m.marks << storedGrade(row.at(0, markColumn(k + 1)));
            }
        }
    } else {
        int counts[3] = {0, 0, 0};
        if (!formula.isEmpty()) {
            const db::Recordset f =
                gConnection.query(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT WHERE MaCT2 = ?"), {formula});
            if (!f.isEmpty())
                for (int c = 0; c < 3; ++c)
                    counts[c] = qBound(0, f.at(0, c).toInt(), 9);
        }
        for (int c = 0; c < 3; ++c)
            for (int b = 1; b <= counts[c]; ++b)
                m.coursework[size_t(c)] << storedGrade(row.at(0, QStringLiteral("C%1%2").arg(c + 1).arg(b)));
    }
    m.exam[0] = storedGrade(row.at(0, QStringLiteral("CT1")));
    m.exam[1] = storedGrade(row.at(0, QStringLiteral("CT2")));
    m.forcedFail = row.at(0, QStringLiteral("DiemF")).toInt() == 1;
    return m;
}

void recompute(const QString &maSV, const QString &maLHP, int kind, int lanThi)
{
    if (lanThi != 1 && lanThi != 2)
        return;
    const QString table = kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2");
    db::Transaction tx(gConnection);
    const db::Recordset row =
        gConnection.query(QStringLiteral("SELECT * FROM %1 WHERE MaSV = ? AND MaLHP = ?").arg(table), {maSV, maLHP});
    if (row.isEmpty())
        return;
    const SectionFacts facts = sectionFacts(maLHP, kind);
    GradeRow computed = TinhDiemHP(readMarks(row, kind, facts.formula));
    // A kind-1 section without a formula has no grade to give.
    if (kind == 1 && facts.formula.isEmpty())
        computed.attempt[0] = computed.attempt[1] = kNoGrade;
    const int a = lanThi - 1;
    float attempts[2] = {storedGrade(row.at(0, QStringLiteral("DHP1"))), storedGrade(row.at(0, QStringLiteral("DHP2")))};
    attempts[a] = computed.attempt[a];
    const GradeRow fin = finalGrade(attempts[0], attempts[1], row.at(0, QStringLiteral("DiemF")).toInt() == 1);
    const QString dhpN = QStringLiteral("DHP%1").arg(lanThi);
    const QString ctN = QStringLiteral("CT%1").arg(lanThi);
    gConnection.exec(
        QStringLiteral("UPDATE %1 SET %2 = ?, DHP = ?, DHPBon = ?, DHPChu = ? WHERE MaSV = ? AND MaLHP = ?").arg(table, dhpN),
        {gradeValue(attempts[a]), gradeValue(fin.dhp), gradeValue(fin.dhpBon), letterValue(fin.dhpChu), maSV, maLHP});
    gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = ?, %2 = ?, DHP = ?, DHPBon = ?, DHPChu = ? "
                                    "WHERE MaSV = ? AND MaLHP = ?")
                         .arg(ctN, dhpN),
                     // A missing mark stays Null (an empty text would be stored on SQLite).
                     {row.at(0, ctN).isNull() ? QVariant() : row.at(0, ctN).variant(), gradeValue(attempts[a]), gradeValue(fin.dhp), gradeValue(fin.dhpBon),
                      letterValue(fin.dhpChu), maSV, maLHP});
    CapnhatKetqua(maSV, maLHP.mid(6, 4));
    tx.commit();
}

} // namespace

GradeRow finalGrade(float attempt1, float attempt2, bool forcedFail)
{
    GradeRow out;
    out.attempt[0] = attempt1;
    out.attempt[1] = attempt2;
    float best = forcedFail ? 0.0f : kNoGrade;
    for (float g : {attempt1, attempt2})
        if (hasGrade(g) && (g > best || !hasGrade(best)))
            best = g;
    if (hasGrade(best)) {
        out.dhp = best;
        out.dhpBon = DiemBon(best);
        out.dhpChu = DiemChu(best);
    }
    return out;
}

GradeRow TinhDiemHP(const MarkRow &row)
{
    const GradeRow attempts = row.kind == 2 ? kind2(row) : kind1(row);
    GradeRow out = finalGrade(attempts.attempt[0], attempts.attempt[1], row.forcedFail);
    out.tbhs = attempts.tbhs;
    return out;
}

void TrongsoDHP(float &trongsoTB, float &trongsoThi)
{
    if (profile().TrongsoThi70) {
        trongsoTB = 0.3f;
        trongsoThi = 0.7f;
    } else {
        trongsoTB = 0.5f;
        trongsoThi = 0.5f;
    }
}

void TinhDiemLHP(const QString &maSV, const QString &maLHP, int maKND, int lanThi)
{
    if (maKND == 1)
        TinhDiemLHP1(maSV, maLHP, lanThi);
    else if (maKND == 2)
        TinhDiemLHP2(maSV, maLHP, lanThi);
}

void TinhDiemLHP1(const QString &maSV, const QString &maLHP, int lanThi)
{
    recompute(maSV, maLHP, 1, lanThi);
}

void TinhDiemLHP2(const QString &maSV, const QString &maLHP, int lanThi)
{
    recompute(maSV, maLHP, 2, lanThi);
}

QString TBThanhphanLHP2(const QString &maSV, const QString &maLHP)
{
    // The mean over the formula's own columns, the one the grade is computed from.
    const db::Recordset row =
        gConnection.query(QStringLiteral("SELECT * FROM KetquaLopHP2 WHERE MaLHP = ? AND MaSV = ?"), {maLHP, maSV});
    if (row.isEmpty())
        return {};
    const MarkRow marks = readMarks(row, 2, sectionFacts(maLHP, 2).formula);
    const float mean = kind2(marks).tbhs;
    if (!hasGrade(mean))
        return {};
    QString text = gradeText(mean);
    if (text.endsWith(QLatin1String(".0")))
        text.chop(2);
    return text;
}

namespace {

// The section that gives a student his course result: the best graded one
// (ungraded ones after the graded, ties by the higher code), or under the
// latest-section rule the one of the latest term. Codes compare as the
// database compares them, without regard to case.
struct Enrolment {
    QString maLHP, maHK;
    QVariant dhp, dhpBon, dhpChu;
};

// Up to this many students are listed by code in the read of their enrolments.
constexpr int kFewStudents = 16;

bool comesFirst(const Enrolment &a, const Enrolment &b, bool latest)
{
    const int byCode = a.maLHP.toLower().compare(b.maLHP.toLower());
    if (latest) {
        const int byTerm = a.maHK.toLower().compare(b.maHK.toLower());
        return byTerm != 0 ? byTerm > 0 : byCode > 0;
    }
    const bool ga = !a.dhp.isNull(), gb = !b.dhp.isNull();
    if (ga != gb)
        return ga;
    if (ga && a.dhp.toDouble() != b.dhp.toDouble())
        return a.dhp.toDouble() > b.dhp.toDouble();
    return byCode > 0;
}

} // namespace

void CapnhatKetqua(const QString &maSV, const QString &maHP)
{
    updateCourseResults({maSV}, maHP);
}

void updateCourseResults(const QStringList &students, const QString &maHP)
{
    if (students.isEmpty())
        return;
    const bool lastRule = profile().KetquaLanCuoi;
    // Its own transaction when called alone; a caller's otherwise, without a savepoint's round trips.
    std::optional<db::Transaction> tx;
    if (gConnection.transactionDepth() == 0)
        tx.emplace(gConnection);
    QHash<QString, Enrolment> chosen;
    {
        db::Params p{maHP};
        // A few students (the grades a teacher changed) are listed, so that
        // PostgreSQL finds their own enrolments by student; bound as one table
        // it expects a hundred and reads every section of the course, which
        // grows with the institution. Many are bound as one table: a long
        // list costs more to plan than the read.
        QString which;
        if (students.size() <= kFewStudents) {
            which = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), students, p);
        } else {
            QVector<QVariantList> rows;
            for (const QString &maSV : students)
                rows << QVariantList{maSV};
            which = QStringLiteral("A.MaSV IN (SELECT S.column1 FROM %1)")
                        .arg(db::dialect::rowsTable(gConnection, {QStringLiteral("code")}, rows, p, QStringLiteral("S")));
        }
        gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHK, A.DHP, A.DHPBon, A.DHPChu FROM SinhvienLopHP A "
                                           "JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHP = ? AND %1")
                                .arg(which),
                            p, [&](const QSqlQuery &q) {
                                const QString maSV = db::Value(q.value(0)).toString();
                                // The latest section counts for the students of the college and university levels.
                                const bool latest = lastRule && maSV.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
                                const Enrolment e{db::Value(q.value(1)).toString(), db::Value(q.value(2)).toString(),
                                                  db::Value(q.value(3)).variant(), db::Value(q.value(4)).variant(),
                                                  db::Value(q.value(5)).variant()};
                                auto it = chosen.find(maSV.toUpper());
                                if (it == chosen.end())
                                    chosen.insert(maSV.toUpper(), e);
                                else if (comesFirst(e, *it, latest))
                                    *it = e;
                            });
    }
    // Graded: the result row is made or rewritten; otherwise only a section
    // result goes: an exemption or a transferred grade is kept.
    QVector<QPair<QString, Enrolment>> graded;
    QStringList ungraded;
    QSet<QString> seen;
    for (const QString &maSV : students) {
        if (seen.contains(maSV.toUpper()))
            continue;
        seen.insert(maSV.toUpper());
        const auto it = chosen.constFind(maSV.toUpper());
        if (it != chosen.constEnd() && !it->dhp.isNull())
            graded.append({maSV, *it});
        else
            ungraded << maSV;
    }
    // Rows in one order for every writer, so two saves never wait on each other crosswise.
    std::sort(graded.begin(), graded.end(), [](const auto &a, const auto &b) { return a.first.toLower() < b.first.toLower(); });
    if (!graded.isEmpty()) {
        QVector<QVariantList> rows;
        rows.reserve(graded.size());
        for (const auto &g : std::as_const(graded))
            rows << QVariantList{g.first, g.second.dhp, g.second.dhpBon, g.second.dhpChu, g.second.maLHP, g.second.maLHP.left(3)};
        db::Params p{maHP};
        const QString code = QStringLiteral("code"), number = QStringLiteral("double precision"), text = QStringLiteral("text");
        const QString table = db::dialect::rowsTable(gConnection, {code, number, number, text, code, code}, rows, p);
        gConnection.exec(QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP, DHP, DHPBon, DHPChu, MaLHP, MaHK, Loai, Ghichu) "
                                        "SELECT V.column1, %2, V.column2, V.column3, V.column4, V.column5, V.column6, 0, NULL FROM %1 "
                                        "WHERE 1 = 1 ON CONFLICT (MaSV, MaHP) DO UPDATE SET DHP = excluded.DHP, DHPBon = excluded.DHPBon, "
                                        "DHPChu = excluded.DHPChu, MaLHP = excluded.MaLHP, MaHK = excluded.MaHK, Loai = 0, Ghichu = NULL")
                             .arg(table, db::dialect::codeParameter(gConnection)),
                         p);
    }
    if (!ungraded.isEmpty()) {
        db::Params p{maHP};
        const QString in = db::codelist::inOne(gConnection, QStringLiteral("MaSV"), ungraded, p);
        gConnection.exec(QStringLiteral("DELETE FROM Ketqua WHERE MaHP = ? AND COALESCE(Loai, 0) = 0 AND %1").arg(in), p);
    }
    if (tx)
        tx->commit();
}

} // namespace modDiem
