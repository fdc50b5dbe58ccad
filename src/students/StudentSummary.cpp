/*
 * Gathers one student's course results, fees and term summaries from the database into rows ready
 * for display. The three loaders are independent of each other and keep no state between calls.
 * Where one statement does not cover a row, partial results are collected in maps keyed by term
 * and merged while the rows are built. The class and the level are cut from the front of the
 * student code, eight characters and one. Terms are limited and ordered by comparing their codes
 * as text, so the codes must sort in time order.
 */
#include "students/StudentSummary.h"

#include "fees/modHocphi.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"

#include <QHash>
#include <QMap>

namespace studentsummary {

namespace {

// A grade as the lists show it: one decimal.
QString gradeText(const db::Value &v)
{
    // A missing value stays blank, so that it is not mistaken for a zero grade; 8 shows as "8.0".
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 1);
}

QString twoDecimals(const db::Value &v)
{
    // Blank for null like gradeText; 7.456 shows as "7.46".
    return v.isNull() ? QString() : QString::number(v.toDouble(), 'f', 2);
}

// Curriculum credits of the student's class (common part and the student's specialisation).
QHash<QString, double> curriculumCredits(const QString &maSV)
{
    QHash<QString, double> credits;
    const QString spec = GetMaCNGSV(maSV);
    gConnection.forEach(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE MaL = ? AND (MaCN = '000' OR MaCN = ?) "
                                       "ORDER BY MaCN"),
                        {maSV.left(8), spec}, [&credits](const QSqlQuery &q) {
                            const QString hp = q.value(0).toString();
                            // The first row of a course wins. As '000' sorts first, a course
                            // listed with 3 credits in the common part and 2 in the specialisation
                            // counts 3.
                            if (!credits.contains(hp))
                                credits.insert(hp, db::Value(q.value(1)).toDouble());
                        });
    return credits;
}

// "kind: reason" of each row of a term, joined by ", ".
QHash<QString, QString> termNotes(const QString &table, const QString &kindTable, const QString &kindKey, const QString &kindName,
                                  const QString &maSV)
{
    QHash<QString, QString> notes;
    // Table and column names cannot be bound as parameters, so they are put into the text; they
    // must come from constants in the code, as LoadTongket passes them, and never from input. Only
    // the student code is bound.
    gConnection.forEach(QStringLiteral("SELECT A.MaHK, B.%4, A.Lydo FROM %1 A INNER JOIN %2 B ON A.%3 = B.%3 WHERE A.MaSV = ? "
                                       "ORDER BY A.MaHK, A.TT")
                            .arg(table, kindTable, kindKey, kindName),
                        {maSV}, [&notes](const QSqlQuery &q) {
                            // The first row of a term creates an empty entry, so the separator is
                            // written only from the second row on.
                            QString &n = notes[q.value(0).toString()];
                            if (!n.isEmpty())
                                n += QStringLiteral(", ");
                            n += db::Value(q.value(1)).toString() + QStringLiteral(": ") + db::Value(q.value(2)).toString();
                        });
    return notes;
}

} // namespace

bool LetterPasses(const QString &letter, const QString &passLetter)
{
    // Runs from best to worst, so a smaller index is a better grade. With pass letter "D" (index
    // 7), "C+" (4) passes and "F" (8) does not.
    static const QStringList order{QStringLiteral("A+"), QStringLiteral("A"), QStringLiteral("B+"), QStringLiteral("B"),
                                   QStringLiteral("C+"), QStringLiteral("C"), QStringLiteral("D+"), QStringLiteral("D"),
                                   QStringLiteral("F")};
    const QString l = letter.trimmed().toUpper();
    // No letter counts as passed too. LoadKetqua leaves it empty for a course without a result, so
    // true there means "not failed" rather than "completed".
    if (l.isEmpty() || l == QLatin1String("M"))
        return true;
    const int rank = int(order.indexOf(l));
    const int pass = int(order.indexOf(passLetter.trimmed().toUpper()));
    // A letter not in the list has index -1 and would compare as better than "A+", hence the tests
    // for >= 0; an unknown grade or pass letter gives false.
    return rank >= 0 && pass >= 0 && rank <= pass;
}

QVector<CourseRow> LoadKetqua(const QString &maSV, const QString &scale)
{
    QVector<CourseRow> rows;
    const QString pass = modGlobal::GetDiemChuDat(maSV.left(1));
    // Any scale other than "Bon" reads the K.DHP column. The choice is between two fixed column
    // names, so it can go straight into the statement.
    const QString grade = scale == QLatin1String("Bon") ? QStringLiteral("K.DHPBon") : QStringLiteral("K.DHP");
    // Starts from the curriculum, so courses without a result are listed too. That holds because
    // the student is matched in the join condition; in the WHERE clause it would drop them. The
    // parameters follow the order of the question marks: student, class, specialisation.
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT A.MaHP, B.Hocphan, A.Sotinchi, A.Dieukien, N.NhomHPTC, A.MaNHPTC, K.MaSV, K.Loai, %1, K.DHPChu "
                       "FROM CTDTLop A INNER JOIN Hocphan B ON A.MaHP = B.MaHP "
                       "LEFT JOIN NhomHPTC N ON N.MaNHPTC = A.MaNHPTC "
                       "LEFT JOIN Ketqua K ON K.MaHP = A.MaHP AND K.MaSV = ? "
                       "WHERE A.MaL = ? AND (A.MaCN = '000' OR A.MaCN = ?) ORDER BY A.MaCN, A.Hocky, A.ID")
            .arg(grade),
        {maSV, maSV.left(8), GetMaCNGSV(maSV)});
    for (int r = 0; r < rs.rowCount(); ++r) {
        CourseRow c;
        c.maHP = rs.at(r, 0).toString();
        c.hocphan = rs.at(r, 1).toString();
        c.sotinchi = rs.at(r, 2).toDouble();
        c.dieukien = rs.at(r, 3).toBool();
        if (!rs.at(r, 5).isNull())
            c.nhom = rs.at(r, 4).toString();
        // A null student code means the join found no result, and grade and letter stay empty. A
        // result with Loai 1 shows "M" in place of both, which LetterPasses accepts.
        if (!rs.at(r, 6).isNull()) {
            if (rs.at(r, 7).toInt() == 1) {
                c.grade = c.letter = QStringLiteral("M");
            } else {
                c.grade = gradeText(rs.at(r, 8));
                c.letter = rs.at(r, 9).toString();
            }
        }
        c.passed = LetterPasses(c.letter, pass);
        rows << c;
    }
    return rows;
}

QVector<FeeRow> LoadHocphi(const QString &maSV, const QString &currentTerm)
{
    // Amounts per term of the sections (LopHP.MaHK) and tuition paid per term.
    struct Sums {
        // Zero defaults let a term that has only payments, or only sections, enter the sums
        // without special handling.
        qint64 hocphi = 0, miengiam = 0, phainop = 0, danop = 0;
    };
    // A sorted map, because the running balance below walks the terms in order and stops at the
    // current one.
    QMap<QString, Sums> byTerm;
    gConnection.forEach(QStringLiteral("SELECT L.MaHK, SUM(S.Hocphi), SUM(S.HocphiMiengiam), SUM(S.HocphiPhainop) "
                                       "FROM SinhvienLopHP S INNER JOIN LopHP L ON L.MaLHP = S.MaLHP WHERE S.MaSV = ? GROUP BY L.MaHK"),
                        {maSV}, [&byTerm](const QSqlQuery &q) {
                            Sums &s = byTerm[q.value(0).toString()];
                            s.hocphi = db::Value(q.value(1)).toLongLong();
                            s.miengiam = db::Value(q.value(2)).toLongLong();
                            s.phainop = db::Value(q.value(3)).toLongLong();
                        });
    // Only payments of the tuition kind count. A term without sections gets its own entry here and
    // so still enters the running balance.
    gConnection.forEach(QStringLiteral("SELECT MaHK, SUM(Sotien) FROM Hocphi WHERE MaSV = ? AND MaKT = ? GROUP BY MaHK"),
                        {maSV, modHocphi::MaKTHocphi},
                        [&byTerm](const QSqlQuery &q) { byTerm[q.value(0).toString()].danop = db::Value(q.value(1)).toLongLong(); });
    // The terms listed: those of the student's sections by the section code.
    QStringList terms;
    gConnection.forEach(QStringLiteral("SELECT substr(MaLHP, 1, 3) AS MaHK FROM SinhvienLopHP WHERE MaSV = ? "
                                       "AND substr(MaLHP, 1, 3) <= ? GROUP BY substr(MaLHP, 1, 3) ORDER BY MaHK"),
                        {maSV, currentTerm}, [&terms](const QSqlQuery &q) { terms << q.value(0).toString(); });
    QVector<FeeRow> rows;
    for (const QString &t : std::as_const(terms)) {
        FeeRow f;
        f.maHK = t;
        // value() returns zeros for a term without sums and, unlike operator[], adds no entry.
        const Sums s = byTerm.value(t);
        f.hocphi = s.hocphi;
        f.miengiam = s.miengiam;
        f.phainop = s.phainop;
        f.danop = s.danop;
        f.conthieu = s.phainop - s.danop;
        // The balance of all terms up to this one, including terms that get no row of their own.
        // With 5,000,000 due and 4,000,000 paid in the first term and 3,000,000 due and paid in
        // the second, the second row shows 0 for its own term and 1,000,000 here. Overpayment
        // makes it negative.
        for (auto it = byTerm.cbegin(); it != byTerm.cend() && it.key() <= t; ++it)
            f.conthieuDen += it->phainop - it->danop;
        rows << f;
    }
    return rows;
}

// The rows come from TongketHK alone: a term with sections or awards but no row there is not
// listed. Everything else is looked up by term and stays zero or blank when absent.
QVector<TermRow> LoadTongket(const QString &maSV, const QString &currentTerm, const QString &scale)
{
    const QHash<QString, double> credits = curriculumCredits(maSV);
    QHash<QString, float> all, fresh;
    gConnection.forEach(QStringLiteral("SELECT L.MaHK, L.MaHP, S.Dangkymoi FROM SinhvienLopHP S INNER JOIN LopHP L "
                                       "ON L.MaLHP = S.MaLHP WHERE S.MaSV = ?"),
                        {maSV}, [&](const QSqlQuery &q) {
                            // A course outside the student's curriculum adds 0 credits. New
                            // registrations are counted in both sums, so the second is a part of
                            // the first.
                            const float c = float(credits.value(q.value(1).toString(), 0));
                            all[q.value(0).toString()] += c;
                            if (db::Value(q.value(2)).toInt() == 1)
                                fresh[q.value(0).toString()] += c;
                        });
    const QHash<QString, QString> awards =
        termNotes(QStringLiteral("QTKhenthuong"), QStringLiteral("HinhthucKT"), QStringLiteral("MaHTKT"), QStringLiteral("HinhthucKT"), maSV);
    const QHash<QString, QString> discipline =
        termNotes(QStringLiteral("QTKyluat"), QStringLiteral("HinhthucKL"), QStringLiteral("MaHTKL"), QStringLiteral("HinhthucKL"), maSV);
    QHash<QString, QString> conduct;
    gConnection.forEach(QStringLiteral("SELECT MaNH, DiemRLTL FROM TongketNH WHERE MaSV = ?"), {maSV},
                        [&conduct](const QSqlQuery &q) { conduct.insert(q.value(0).toString(), db::Value(q.value(1)).toString()); });

    const bool four = scale == QLatin1String("Bon");
    QVector<TermRow> rows;
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT MaHK, DTB, DTBBon, DTBTL, DTBTLBon, SotinchiTL, KQxetHV, GhichuKQxetHV, DiemRL FROM TongketHK "
                       "WHERE MaSV = ? AND MaHK <= ? ORDER BY MaHK"),
        {maSV, currentTerm});
    for (int r = 0; r < rs.rowCount(); ++r) {
        TermRow t;
        t.maHK = rs.at(r, 0).toString();
        t.tinchi = all.value(t.maHK);
        t.tinchiMoi = fresh.value(t.maHK);
        // The two scales sit side by side in the SELECT, so these indexes must change with its
        // column order.
        t.dtb = twoDecimals(rs.at(r, four ? 2 : 1));
        t.dtbtl = twoDecimals(rs.at(r, four ? 4 : 3));
        t.sotinchiTL = rs.at(r, 5).toString();
        t.kqXetHV = rs.at(r, 6).toString();
        t.ghichu = rs.at(r, 7).toString();
        t.diemRL = rs.at(r, 8).toString();
        t.khenthuong = awards.value(t.maHK);
        t.kyluat = discipline.value(t.maHK);
        // The year is the first two characters of the term code, so each term of a year shows the
        // same value: "231" and "232" both read "23".
        t.diemRLTL = conduct.value(t.maHK.left(2));
        rows << t;
    }
    return rows;
}

} // namespace studentsummary
