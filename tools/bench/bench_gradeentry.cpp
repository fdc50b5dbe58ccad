// Grade entry and grade sheets on the generated institution: a section of
// about 120 students loaded and saved whole, and the grade sheets of 50
// sections laid out and written to PDF, each beside a plain read of the rows
// it reads (and for the sheets, the same pages written by a plain painter).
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
    const QString students = QStringLiteral("SELECT A.*, B.* FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE %1")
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

void saveSection(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    gradeentry::Sheet sheet = gradeentry::load(section, {1, 1});
    for (auto _ : st) {
        // The marks as they are: every row's grades and results are written again.
        if (!gradeentry::save(sheet, QStringLiteral("bench")).isEmpty())
            st.SkipWithError("refused");
    }
    st.counters["rows"] = double(sheet.students.size());
}

void readSection(benchmark::State &st, db::Connection &c)
{
    const QStringList one{sectionNear120(c)};
    qint64 rows = 0;
    for (auto _ : st)
        rows = readSections(c, one);
    st.counters["rows"] = double(rows);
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
    benchkit::figure("Grade entry: save a section of about 120", saveSection, readSection);
    benchkit::figure("Grade sheets of 50 sections to PDF", printSheets, readSheets);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
