// Grade entry and grade sheets on the generated institution: a section of
// about 120 students loaded, and saved with a mark typed for each, and the grade sheets of 50
// sections laid out and written to PDF, each beside a plain read of the rows
// it reads (for the save, also a plain update of the rows it writes, committed;
// for the sheets, the same pages written by a plain painter).
// Figures only.
#include "BenchKit.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "results/GradeEntry.h"
#include "results/rptBDMon.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"

#include <QTemporaryDir>

namespace {

QString sectionNear120(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT A.MaLHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaKND = 1 "
                                   "GROUP BY A.MaLHP ORDER BY abs(count(*) - 120), A.MaLHP LIMIT 1"))
        .toString();
}

QStringList fiftySections(db::Connection &c)
{
    QStringList out;
    c.forEach(QStringLiteral("SELECT A.MaLHP FROM KetquaLopHP1 A GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 50"), {},
              [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

qint64 readSections(db::Connection &c, const QStringList &sections)
{
    db::Params p1, p2;
    // The columns the sheet shows of the student and his enrolment; the marks whole, as the entry edits them.
    const QString students = QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.ThiL1, B.MaLHP FROM SinhvienLopHP B "
                                            "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE %1")
                                 .arg(db::codelist::in(c, QStringLiteral("B.MaLHP"), sections, p1));
    const QString marks = QStringLiteral("SELECT * FROM KetquaLopHP1 WHERE %1").arg(db::codelist::in(c, QStringLiteral("MaLHP"), sections, p2));
    return benchkit::readAll(c, students, p1) + benchkit::readAll(c, marks, p2);
}

void loadSection(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    int rows = 0;
    for (auto _ : st)
        rows = int(gradeentry::load(section, {1, 1}).students.size());
    st.counters["rows"] = rows;
}

// The section's rows a save may touch, put back after each run.
void keepSection(benchkit::Keep &keep, const QString &section)
{
    keep.add(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaLHP = ?"), {section});
    keep.add(QStringLiteral("KetquaLopHP1"), QStringLiteral("MaLHP = ?"), {section});
    keep.take();
}

// A mark typed for every student of the sheet: the first coursework mark the
// account may type, changed (a save writes only the rows changed since the load).
int typeMarks(gradeentry::Sheet &sheet)
{
    int column = -1;
    for (int i = 0; i < sheet.columns.size() && column < 0; ++i)
        if (sheet.columns.at(i).editable && sheet.columns.at(i).role == gradeentry::Role::Coursework)
            column = i;
    if (column < 0)
        return 0;
    for (gradeentry::Student &s : sheet.students)
        s.cells[column] = s.loaded.at(column) == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7");
    return int(sheet.students.size());
}

void saveSection(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    benchkit::Keep keep(c);
    keepSection(keep, section);
    gradeentry::Sheet sheet = gradeentry::load(section, {1, 1});
    int typed = typeMarks(sheet), written = 0;
    for (auto _ : st) {
        // Every row changed: its marks, grades and course result are written.
        const gradeentry::SaveResult r = gradeentry::save(sheet, QStringLiteral("bench"));
        if (!r.conflicts.isEmpty())
            st.SkipWithError("refused");
        written = r.written;
        st.PauseTiming();
        keep.putBack();
        sheet = gradeentry::load(section, {1, 1});
        typed = typeMarks(sheet);
        st.ResumeTiming();
    }
    if (typed == 0)
        st.SkipWithError("no mark the account may type");
    st.counters["rows"] = double(written);
}

// The load's floor: the section's header and its weights' names, the right
// the window checks, its students in their order and its mark rows.
void readSection(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    const QString formula = [&] {
        const benchkit::Untimed choice; // the bench's look-up, not the floor's read
        return c.scalar(QStringLiteral("SELECT MaCT1 FROM LopHP WHERE MaLHP = ?"), {section}).toString();
    }();
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, QStringLiteral("SELECT Tenlop, MaHP, MaCT1, MaCT2, NhapdiemKiemtraL1, NhapdiemThiL1 FROM LopHP WHERE MaLHP = ?"),
                                 {section})
               + benchkit::readAll(c, QStringLiteral("SELECT A.Trongso, B.Viettat FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                                                     "WHERE A.MaCT1 = ? AND B.MaLD <> '001' ORDER BY B.TT, B.MaLD"),
                                   {formula})
               + benchkit::readAll(c, QStringLiteral("SELECT Viettat FROM Loaidiem WHERE MaLD = '001'"))
               + benchkit::readAll(c, QStringLiteral("SELECT MaND, Ok FROM Rights WHERE MaUser = ? AND MaND IN (?, ?)"),
                                   {gMaUser, QStringLiteral("QL_KQHT_NDL1_KTR"), QStringLiteral("QL_KQHT_NDL1_THI")})
               + benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.ThiL1, B.MaLHP FROM SinhvienLopHP B "
                                                     "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaLHP = ? ORDER BY B.TT, A.MaSV"),
                                   {section})
               + benchkit::readAll(c, QStringLiteral("SELECT * FROM KetquaLopHP1 WHERE MaLHP = ?"), {section});
    st.counters["rows"] = double(rows);
}

// The save's floor: the same read, and the writes a save cannot do without,
// committed as one transaction: a plain multi-row update of every student's
// mark row and of his enrolment, each with its stored values (on SQLite the
// commit's flush to disk is most of it).
void saveFloor(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    struct Row {
        QString maSV;
        QVariant ct1, dhp;
    };
    QVector<Row> rows;
    c.forEach(QStringLiteral("SELECT B.MaSV, K.CT1, B.DHP FROM SinhvienLopHP B LEFT JOIN KetquaLopHP1 K ON K.MaLHP = B.MaLHP AND "
                             "K.MaSV = B.MaSV WHERE B.MaLHP = ?"),
              {section}, [&](const QSqlQuery &q) {
                  // A missing mark stays missing: a typed Null would bind as an empty text, which casts to 0.
                  const auto value = [&q](int i) { return q.value(i).isNull() ? QVariant() : q.value(i); };
                  rows.append({q.value(0).toString(), value(1), value(2)});
              });
    const QString code = c.isSQLite() ? QStringLiteral("?") : QStringLiteral("CAST(? AS citext)");
    const QString row = QStringLiteral("(%1, %1, CAST(? AS DOUBLE PRECISION))").arg(code);
    const auto update = [&](const QString &table, const QString &column, auto value) {
        QStringList values;
        db::Params p;
        for (const Row &r : rows) {
            values << row;
            p << section << r.maSV << value(r);
        }
        c.exec(QStringLiteral("UPDATE %1 SET %2 = v.column3 FROM (VALUES %3) AS v WHERE %1.MaLHP = v.column1 AND %1.MaSV = v.column2")
                   .arg(table, column, values.join(QStringLiteral(", "))),
               p);
    };
    benchkit::noteFloor("one committed multi-row update of the marks and of the enrolments it saves");
    qint64 read = 0;
    for (auto _ : st) {
        read = readSections(c, {section});
        c.begin();
        update(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), [](const Row &r) { return r.ct1; });
        update(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP"), [](const Row &r) { return r.dhp; });
        c.commit();
    }
    st.counters["rows"] = double(read);
}

QVector<report::Page> sheetOf(const QString &section)
{
    const report::PreparedReport r = gradesheet::MakeRptBangdiem(1, {{QStringLiteral("sMaLHP"), section}});
    return report::Layout(*r.report).run();
}

void printSheets(benchmark::State &st, db::Connection &c)
{
    const QStringList sections = fiftySections(c);
    QTemporaryDir dir;
    int pages = 0;
    benchkit::Shares shares;
    for (auto _ : st) {
        pages = 0;
        shares.start();
        for (const QString &s : sections) {
            const report::PreparedReport r = gradesheet::MakeRptBangdiem(1, {{QStringLiteral("sMaLHP"), s}});
            shares.lap("query");
            const QVector<report::Page> out = report::Layout(*r.report).run();
            shares.lap("layout");
            report::exportPdf(out, dir.filePath(s + QStringLiteral(".pdf")));
            shares.lap("pdf");
            pages += int(out.size());
        }
    }
    st.counters["pages"] = pages;
    shares.report(st);
}

// The floor: the sections' rows read once, and the same 50 files of the same
// pages and texts written with a plain painter.
void readSheets(benchmark::State &st, db::Connection &c)
{
    const QStringList sections = fiftySections(c);
    QVector<benchkit::PlainPages> sheets;
    for (const QString &s : sections)
        sheets.append(benchkit::PlainPages(sheetOf(s)));
    QTemporaryDir dir;
    qint64 rows = 0;
    for (auto _ : st) {
        rows = readSections(c, sections);
        for (int i = 0; i < sheets.size(); ++i)
            sheets.at(i).write(dir.filePath(sections.at(i) + QStringLiteral(".pdf")));
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Grade entry: load a section of about 120", loadSection, readSection);
    benchkit::figure("Grade entry: save a section of about 120", saveSection, saveFloor);
    benchkit::figure("Grade sheets of 50 sections to PDF", printSheets, readSheets);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
