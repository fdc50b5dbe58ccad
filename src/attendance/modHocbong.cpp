/*
 * Builds the scholarship review rows of one or more home classes and brings the stored averages up
 * to date on the way. The class roster supplies the student codes. Under a lock, the averages are
 * then recomputed and written where they differ, and low marks, awards and discipline are read
 * afterwards. These results sit in hashes keyed by the upper-case student code, and a last pass
 * over the roster joins them into rows. The editable notes take a separate path, through a grid
 * save description with its own rights check and log entry.
 */
#include "attendance/modHocbong.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "results/Roster.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Connection.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSqlQuery>

namespace scholarship {

namespace {

// A student's stored summary as held in memory. The recomputation changes dtbhb here as well as
// queuing the write, so the rows built later show the new average without a second read.
struct Summary {
    QVariant diemRL, dtbhb;
    QString ghichu;
};

// Goes together with summaryKey: both choose by the length of the same code, so table and key
// column must be taken from one code or the SQL names a column of the other table.
QString summaryTable(const QString &code)
{
    return isYear(code) ? QStringLiteral("TongketNH") : QStringLiteral("TongketHK");
}

QString summaryKey(const QString &code)
{
    return isYear(code) ? QStringLiteral("MaNH") : QStringLiteral("MaHK");
}

// The terms of a school year whose lists are joined term by term.
QStringList yearTerms(const QString &code)
{
    // A term code stands for itself. A year gets the digits 1 to 3 appended: "23" gives "231",
    // "232" and "233".
    if (!isYear(code))
        return {code};
    return {code + QLatin1Char('1'), code + QLatin1Char('2'), code + QLatin1Char('3')};
}

// Sections of the term, or of every term of the year.
QString termTest(const QString &column, const QString &code)
{
    // Either form holds exactly one placeholder, so callers bind the code once whether it is a
    // term or a year. For year "23" the first two characters of "231" match.
    return isYear(code) ? QStringLiteral("substr(%1, 1, 2) = ?").arg(column) : QStringLiteral("%1 = ?").arg(column);
}

// "kind: reason" entries of awards or discipline per student and term, in record order.
QHash<QString, QString> recordLists(const QString &table, const QString &kindTable, const QString &kindKey,
                                    const QStringList &students, const QString &code)
{
    // The codes go into params first and the term or year after them, the order in which their
    // placeholders stand in the WHERE clause below. Swapping either side would bind the wrong
    // values.
    db::Params params;
    const QString ofStudents = db::codelist::inOne(gConnection, QStringLiteral("K.MaSV"), students, params);
    params << code;
    QHash<QString, QHash<QString, QStringList>> byTerm;
    // The kind table's name is passed twice, since the column holding the kind's text bears the
    // same name as its table.
    gConnection.forEach(QStringLiteral("SELECT K.MaSV, K.MaHK, H.%3, K.Lydo FROM %1 K JOIN %2 H ON K.%4 = H.%4 "
                                       "WHERE %5 AND %6 ORDER BY K.TT, K.ID")
                            .arg(table, kindTable, kindTable, kindKey, ofStudents, termTest(QStringLiteral("K.MaHK"), code)),
                        params, [&](const QSqlQuery &q) {
                            // Both hash keys are put in upper case, as at the lookups, so codes
                            // that differ only in case meet in one entry.
                            byTerm[q.value(0).toString().toUpper()][q.value(1).toString().toUpper()]
                                << db::Value(q.value(2)).toString() + QStringLiteral(": ") + db::Value(q.value(3)).toString();
                        });
    QHash<QString, QString> out;
    const QStringList terms = yearTerms(code);
    // Walking the terms in fixed order puts the entries of term 1 before those of term 2 whatever
    // the row order; inside a term the order of the query stays.
    for (auto it = byTerm.cbegin(); it != byTerm.cend(); ++it) {
        QStringList parts;
        for (const QString &t : terms) {
            const QStringList entries = it->value(t.toUpper());
            if (!entries.isEmpty())
                parts << entries.join(QStringLiteral(", "));
        }
        out.insert(it.key(), parts.join(QStringLiteral(", ")));
    }
    return out;
}

} // namespace

// Count and list grow together, so count is the number of items in list. The separator goes before
// every item but the first, which leaves none at the end.
void LowMarks::add(const QString &tenlop, const QString &viettat, float mark)
{
    ++count;
    if (!list.isEmpty())
        list += QStringLiteral(", ");
    list += tenlop + QLatin1Char('-') + viettat + QLatin1Char('-') + modDiem::gradeText(mark);
}

// A null average gives an empty text; without that test it would turn into 0 and be classified as
// a real mark. On the "Bon" scale the average passes through DiemBon first, otherwise it is
// classified as it stands.
QString classify(const QVariant &dtbhb)
{
    if (dtbhb.isNull())
        return {};
    const float v = float(dtbhb.toDouble());
    if (gThangXeploai == QLatin1String("Bon"))
        return modDiem::Xeploai(modDiem::DiemBon(v), gThangXeploai);
    return modDiem::Xeploai(v, gThangXeploai);
}

QVector<QVector<Row>> loadClasses(const QStringList &classes, const QString &code)
{
    const bool year = isYear(code);
    const QString table = summaryTable(code), key = summaryKey(code);
    const QVector<QVector<results::Student>> students = results::classesStudents(classes);
    QStringList codes;
    for (const QVector<results::Student> &ofClass : students)
        for (const results::Student &st : ofClass)
            codes << st.maSV;
    // The shown students are read, locked and written by their codes, bound
    // as one value: a join to the students on their classes leads PostgreSQL
    // through whole tables.
    db::Params ofStudents;
    // The condition names the column A.MaSV, so each query using it must give the alias A to the
    // table whose students it limits.
    const QString inStudents = db::codelist::inOne(gConnection, QStringLiteral("A.MaSV"), codes, ofStudents);

    QHash<QString, Summary> summary;
    QHash<QString, grades::StudentRecord> records;
    QVector<db::Params> missing;
    // The key values passed to update.add must follow the order given here: student code, then
    // term or year.
    db::RowUpdate update(gConnection, table, {QStringLiteral("MaSV"), key}, {{QStringLiteral("DTBHB"), db::ColumnType::Real}});
    // The scholarship averages are computed from the stored grades with the
    // classes' students and their sections held, and stored before letting go:
    // a grade save of another workstation comes before or after, never across.
    // Rows that hold the figure already stay untouched; the missing summary
    // rows go in one insert, the figures in one multi-row update, the classes
    // in one transaction.
    const auto compute = [&] {
        gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.DiemRL, A.DTBHB, A.GhichuHB FROM %1 A WHERE %2 AND A.%3 = ?")
                                .arg(table, inStudents, key),
                            ofStudents + db::Params{code}, [&](const QSqlQuery &q) {
                                summary.insert(q.value(0).toString().toUpper(),
                                               {q.value(1), q.value(2), db::Value(q.value(3)).toString()});
                            });
        // The loaded records outlive this lambda: the credit sums of the rows are taken from them
        // further down.
        for (grades::StudentRecord &s : grades::loadStudents(codes, grades::Curriculum | grades::Enrolments))
            records.insert(s.maSV.toUpper(), std::move(s));
        for (const QVector<results::Student> &ofClass : std::as_const(students)) {
            for (const results::Student &st : ofClass) {
                const auto rec = records.constFind(st.maSV.toUpper());
                // A student without a loaded record is passed over and keeps the average already
                // stored.
                if (rec == records.constEnd())
                    continue;
                const grades::Figure f = year ? grades::scholarshipYear(*rec, code) : grades::scholarshipTerm(*rec, code);
                const QVariant value = grades::averageValue(f.value);
                Summary *have = summary.contains(st.maSV.toUpper()) ? &summary[st.maSV.toUpper()] : nullptr;
                if (have && grades::sameFigures({have->dtbhb}, {value}))
                    continue;
                // With no stored row, only a figure marked createsRow starts one. Other students
                // stay without a summary row, and their average is shown as Null.
                if (!have && !f.createsRow)
                    continue;
                // Only a row not stored yet is inserted; a stored one is updated.
                if (!have)
                    missing << db::Params{st.maSV, code};
                update.add({st.maSV, code}, {value});
                // Entering the figure here also guards against a student listed twice: the second
                // time have is set, so the row is not queued for insertion again.
                Summary &s = summary[st.maSV.toUpper()];
                s.dtbhb = value;
            }
        }
    };
    const db::WritePlan plan{QStringLiteral("scholarship review"), {{table, codes}}, {db::gradesOf(gConnection, codes)}, {}};
    db::lockedWrite(gConnection, plan, compute, [&] {
        // New rows are inserted with their keys alone and get the average from the update, so the
        // insert must come before the flush.
        if (!missing.isEmpty())
            db::insertMissing(gConnection, table, {QStringLiteral("MaSV"), key}, missing);
        update.flush();
    });

    QHash<QString, LowMarks> lowGrades, lowExams;
    // The left join keeps a section whose course is not found, with an empty short name. A null
    // mark never satisfies "< 5", so a row comes through only when at least one of its two marks
    // is present and low.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, C.Tenlop, D.Viettat, A.DHP1, A.CT1 FROM SinhvienLopHP A "
                                       "JOIN LopHP C ON A.MaLHP = C.MaLHP LEFT JOIN Hocphan D ON C.MaHP = D.MaHP "
                                       "WHERE %1 AND %2 AND (A.DHP1 < 5 OR A.CT1 < 5) "
                                       "ORDER BY A.Thoidiem NULLS FIRST, A.MaLHP")
                            .arg(inStudents, termTest(QStringLiteral("C.MaHK"), code)),
                        ofStudents + db::Params{code}, [&](const QSqlQuery &q) {
                            const QString sv = q.value(0).toString().toUpper();
                            const QString tenlop = db::Value(q.value(1)).toString();
                            const QString viettat = db::Value(q.value(2)).toString();
                            // The OR in the query lets a row in for either mark, so each is tested
                            // again. With DHP1 6 and CT1 4 only lowExams gets an item. The null
                            // test matters because a null would read as 0.
                            if (!q.value(3).isNull() && q.value(3).toDouble() < 5)
                                lowGrades[sv].add(tenlop, viettat, float(q.value(3).toDouble()));
                            if (!q.value(4).isNull() && q.value(4).toDouble() < 5)
                                lowExams[sv].add(tenlop, viettat, float(q.value(4).toDouble()));
                        });

    const QHash<QString, QString> awards =
        recordLists(QStringLiteral("QTKhenthuong"), QStringLiteral("HinhthucKT"), QStringLiteral("MaHTKT"), codes, code);
    const QHash<QString, QString> discipline =
        recordLists(QStringLiteral("QTKyluat"), QStringLiteral("HinhthucKL"), QStringLiteral("MaHTKL"), codes, code);

    QVector<QVector<Row>> out;
    out.reserve(students.size());
    // The roster, not the hashes, drives this loop, which keeps the class order and gives a row
    // even to students for whom nothing else was found.
    for (const QVector<results::Student> &ofClass : std::as_const(students)) {
        QVector<Row> &rows = out.emplace_back();
        rows.reserve(ofClass.size());
        for (const results::Student &st : ofClass) {
            const QString k = st.maSV.toUpper();
            Row r;
            r.maSV = st.maSV;
            r.maso = st.maso;
            r.holot = st.holot;
            r.ten = st.ten;
            r.ngaysinh = st.ngaysinh;
            r.person = st.person;
            r.maHKdau = st.maHKdau;
            if (const auto s = summary.constFind(k); s != summary.constEnd()) {
                r.diemRL = s->diemRL;
                r.dtbhb = s->dtbhb;
                r.ghichu = s->ghichu;
            }
            if (const auto rec = records.constFind(k); rec != records.constEnd()) {
                // For a year the credits of its three terms are added up; for a term the loop runs
                // once.
                for (const QString &t : yearTerms(code)) {
                    r.tcDangky += grades::creditsOfTerm(*rec, t, false);
                    r.tcMoi += grades::creditsOfTerm(*rec, t, true);
                }
            }
            r.lowGrades = lowGrades.value(k);
            r.lowExams = lowExams.value(k);
            // Without a first term the count is unknown, not counted from year 00.
            if (!st.maHKdau.trimmed().isEmpty())
                r.soKy = QString::number(year ? modDiem::SonamGiua(st.maHKdau, code) : modDiem::SohockyGiua(st.maHKdau, code));
            r.khenthuong = awards.value(k);
            r.kyluat = discipline.value(k);
            rows.append(r);
        }
    }
    return out;
}

QVector<Row> loadClass(const QString &maL, const QString &code)
{
    // constFirst needs a non-empty result, which rests on the roster returning a list for the
    // class even when it has no students.
    return loadClasses({maL}, code).constFirst();
}

// The hooks below capture by value because the returned table is used after this call has ended,
// when references to the arguments would dangle.
gridsave::Table notesTable(const QString &code, const QString &window, const QString &action, const QString &subject)
{
    gridsave::Table t = grades::summaryTable(
        code, {{QStringLiteral("GhichuHB"), gridsave::Kind::Text}},
        QStringLiteral("Ghi chú học bổng của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // Throwing Refused is how this hook stops the save. The right asked for follows the code:
    // TK_XETHBNH for a year, TK_XETHBHK for a term.
    t.check = [code](const QVector<gridsave::Row> &) {
        // The right may have been taken since the window was opened.
        if (!modDeclares::CheckRight(isYear(code) ? QStringLiteral("TK_XETHBNH") : QStringLiteral("TK_XETHBHK")))
            throw gridsave::Refused(QStringLiteral("Bạn không có quyền lưu kết quả xét học bổng, dữ liệu chưa được lưu."));
    };
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(window, action, subject); };
    return t;
}

} // namespace scholarship
