// Grade entry and grade sheets on the generated institution: the window of a
// section of about 120 students opened and shown, and saved in its window
// (the grid refilled) with a mark typed for each or for one, and the grade
// sheets of 50 sections laid out and written to PDF, each beside a plain
// read of the rows it reads (for the opening, its cells shown in a plain
// grid; for the save, also a plain update of the rows it writes, committed;
// for the sheets, the same pages written by a plain painter).
// Figures only.
#include "BenchKit.h"
#include "Floors.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "results/GradeEntry.h"
#include "results/frmNhapdiem.h"
#include "shared/controls/bmSheet.h"
#include "results/rptBDMon.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <memory>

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

// The window opened on the section, shown and painted; closed untimed.
void loadSection(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    benchkit::quietPlatform();
    int rows = 0;
    for (auto _ : st) {
        auto w = std::make_unique<frmNhapdiem>(section, gradeentry::Variant{1, 1});
        benchkit::showAsUser(*w);
        rows = w->grid()->Rows();
        const benchkit::BetweenRuns between(st);
        w.reset();
    }
    st.counters["rows"] = rows;
}

// The section's rows a save may touch, put back after each run.
void keepSection(benchkit::Keep &keep, const QString &section)
{
    keep.add(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaLHP = ?"), {section});
    keep.add(QStringLiteral("KetquaLopHP1"), QStringLiteral("MaLHP = ?"), {section});
    keep.add(QStringLiteral("Nhapdiem"), QStringLiteral("MaLHP = ?"), {section});
    // The course results a save stores for the section's students.
    keep.add(QStringLiteral("Ketqua"),
             QStringLiteral("MaHP = (SELECT MaHP FROM LopHP WHERE MaLHP = ?) AND MaSV IN (SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?)"),
             {section, section});
    keep.addLog();
    keep.take();
}

// The sheet column of the first coursework mark the account may type; -1 for none.
int typedColumn(const gradeentry::Sheet &sheet)
{
    for (int i = 0; i < sheet.columns.size(); ++i)
        if (sheet.columns.at(i).editable && sheet.columns.at(i).role == gradeentry::Role::Coursework)
            return i;
    return -1;
}

// A mark typed for the first `students` students of the sheet (every one
// for -1): that mark changed (a save writes only the rows changed since the
// load).
int typeMarks(gradeentry::Sheet &sheet, int students = -1)
{
    const int column = typedColumn(sheet);
    if (column < 0)
        return 0;
    int typed = 0;
    for (gradeentry::Student &s : sheet.students) {
        if (students >= 0 && typed >= students)
            break;
        s.cells[column] = s.loaded.at(column) == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7");
        ++typed;
    }
    return typed;
}

// The same typed into the window's grid, as its user types them.
int typeMarks(frmNhapdiem &w, int students)
{
    const int column = typedColumn(w.sheet());
    if (column < 0)
        return 0;
    // The grid shows the sheet's columns after its seven fixed ones.
    constexpr int kFirstMark = 7;
    w.grid()->setFocus(); // where the user types
    int typed = 0;
    for (int row = 1; row <= w.grid()->Rows() && (students < 0 || typed < students); ++row, ++typed) {
        const QString loaded = w.sheet().students.at(row - 1).loaded.at(column);
        w.grid()->setCellText(row, column + kFirstMark, loaded == QLatin1String("7") ? QStringLiteral("8") : QStringLiteral("7"));
    }
    return typed;
}

// A later save's section: saved once before with the same marks typed (its
// mark rows made, its results stored), untimed; put back as found when the
// figure is done. For a first save, nothing.
class SavedBefore {
public:
    SavedBefore(db::Connection &c, const QString &section, int students, bool later)
    {
        if (!later)
            return;
        const benchkit::Untimed setup;
        m_found = std::make_unique<benchkit::Keep>(c);
        keepSection(*m_found, section);
        gradeentry::Sheet sheet = gradeentry::load(section, {1, 1});
        typeMarks(sheet, students);
        gradeentry::save(sheet, QStringLiteral("bench"));
    }
    ~SavedBefore()
    {
        if (m_found) {
            const benchkit::Untimed setup;
            m_found->putBack();
        }
    }

private:
    std::unique_ptr<benchkit::Keep> m_found;
};

// The window's Save, as its user presses it after typing: the save and the
// grid refilled with what was stored, on the window shown. The window is
// opened and shown, the marks typed and the window left idle before each
// run, untimed; all is put back after it. later: the section was saved
// before (a teacher's usual save), else this is its first save.
benchkit::Body saveSection(int students, bool later = false)
{
    return [students, later](benchmark::State &st, db::Connection &c) {
        const QString section = sectionNear120(c);
        const SavedBefore before(c, section, students, later);
        benchkit::Keep keep(c);
        keepSection(keep, section);
        int typed = 0;
        for (auto _ : st) {
            st.PauseTiming();
            auto w = std::make_unique<frmNhapdiem>(section, gradeentry::Variant{1, 1});
            benchkit::showAsUser(*w); // as the floor's grid
            typed = typeMarks(*w, students);
            benchkit::idle();
            // The "saved" notice is timed until it shows; it takes no input and goes by itself.
            st.ResumeTiming();
            if (!w->SaveGrades())
                st.SkipWithError("refused");
            st.PauseTiming();
            w.reset();
            keep.putBack();
            st.ResumeTiming();
        }
        if (typed == 0)
            st.SkipWithError("no mark the account may type");
        st.counters["rows"] = double(typed);
    };
}

// The load's floor (benchkit::GradeEntryFloor): the window's reads and its
// shown cells in a plain grid shown as a window.
void readSection(benchmark::State &st, db::Connection &c)
{
    const benchkit::GradeEntryFloor floor(c, sectionNear120(c));
    benchkit::quietPlatform();
    qint64 rows = 0;
    for (auto _ : st) {
        auto grid = std::make_unique<benchkit::PlainGrid>();
        rows = floor.run(c, *grid);
        grid->showWindow();
        const benchkit::BetweenRuns between(st);
        grid.reset();
    }
    st.counters["rows"] = double(rows);
}

// Painting as a figure of its own: the shown window painted again whole,
// beside its floor's plain grid of the same cells painted again (the load's
// figures pay for one painting each; a floor must not draw dearer).
void paintSection(benchmark::State &st, db::Connection &c)
{
    const QString section = sectionNear120(c);
    benchkit::quietPlatform();
    frmNhapdiem w(section, gradeentry::Variant{1, 1});
    benchkit::showAsUser(w);
    benchkit::idle();
    for (auto _ : st)
        w.repaint();
    st.counters["rows"] = w.grid()->Rows();
}

void paintSectionFloor(benchmark::State &st, db::Connection &c)
{
    const benchkit::GradeEntryFloor floor(c, sectionNear120(c));
    benchkit::quietPlatform();
    benchkit::PlainGrid grid;
    const qint64 rows = floor.run(c, grid);
    grid.showWindow();
    benchkit::idle();
    for (auto _ : st)
        grid.view()->repaint();
    st.counters["rows"] = double(rows);
}

// The save's floor: the reads a save cannot do without (the section's
// header, the rights, its students, their typed marks as stored, the
// enrolments in the course's sections its results are chosen from) and
// its writes, committed as one transaction: a plain multi-row update of every
// student's mark row and of his enrolment, each in the columns the save
// writes, of his course result, the entry's record and a log line, each with
// its stored values (on SQLite the commit's flush to disk is most of it).
benchkit::Body saveFloor(int typedStudents, bool later = false)
{
    return [typedStudents, later](benchmark::State &st, db::Connection &c) {
        const QString section = sectionNear120(c);
        const SavedBefore before(c, section, typedStudents, later);
        QString course;
        QStringList typedCodes; // the students whose marks are typed
        QVector<QString> shownCells; // the sheet's cells as the refilled grid shows them
        int shownColumns = 0, typedRows = 0;
        QStringList markNumbers, markTexts, enrolNumbers, enrolTexts, inputs;
        {
            const benchkit::Untimed setup; // what the floor writes, learnt from the window's own columns
            course = c.scalar(QStringLiteral("SELECT MaHP FROM LopHP WHERE MaLHP = ?"), {section}).toString();
            gradeentry::Sheet sheet = gradeentry::load(section, {1, 1});
            typedRows = typeMarks(sheet, typedStudents);
            shownColumns = int(sheet.columns.size());
            for (int i = 0; i < sheet.students.size(); ++i) {
                if (typedStudents < 0 || i < typedStudents)
                    typedCodes << sheet.students.at(i).maSV;
                for (const QString &cell : std::as_const(sheet.students.at(i).cells))
                    shownCells << cell;
            }
            using R = gradeentry::Role;
            for (const gradeentry::Column &col : sheet.columns) {
                const bool input = col.role == R::Coursework || col.role == R::Exam || col.role == R::Fail || col.role == R::Note;
                const bool text = col.role == R::Letter || col.role == R::Note;
                if (col.editable || !input)
                    (text ? markTexts : markNumbers) << col.key;
                if (input)
                    inputs << col.key;
                if (col.role == R::AttemptGrade || col.role == R::Grade || col.role == R::Letter || col.role == R::FourPoint)
                    (text ? enrolTexts : enrolNumbers) << col.key;
            }
            enrolNumbers << QStringLiteral("ThiL2");
        }
        // Rows of values as one bound table V, keys first, as the save binds them.
        const auto valuesOf = [&](int keys, int numbers, int texts, const QVector<QVariantList> &rows, db::Params &p) {
            QStringList types;
            for (int k = 0; k < keys; ++k)
                types << QStringLiteral("code");
            for (int k = 0; k < numbers; ++k)
                types << QStringLiteral("double precision");
            for (int k = 0; k < texts; ++k)
                types << QStringLiteral("text");
            return db::dialect::rowsTable(c, types, rows, p);
        };
        // Stored values written back in one statement.
        const auto update = [&](const QString &table, const QStringList &keys, const QStringList &numbers, const QStringList &texts,
                                const QVector<QVariantList> &rows) {
            if (rows.isEmpty() || numbers.size() + texts.size() == 0)
                return;
            QStringList sets, where;
            const QStringList columns = numbers + texts;
            for (int k = 0; k < columns.size(); ++k)
                sets << QStringLiteral("%1 = V.column%2").arg(columns.at(k)).arg(keys.size() + k + 1);
            for (int k = 0; k < keys.size(); ++k)
                where << QStringLiteral("%1.%2 = V.column%3").arg(table, keys.at(k)).arg(k + 1);
            db::Params p;
            const QString values = valuesOf(int(keys.size()), int(numbers.size()), int(texts.size()), rows, p);
            benchkit::exec(c, QStringLiteral("UPDATE %1 SET %2 FROM %3 WHERE %4")
                       .arg(table, sets.join(QStringLiteral(", ")), values, where.join(QStringLiteral(" AND "))),
                   p);
        };
        // The rows as they are stored, each once, read untimed.
        const auto stored = [&](const QString &sql, const db::Params &params) {
            QVector<QVariantList> out;
            const benchkit::Untimed setup;
            c.forEach(sql, params, [&](const QSqlQuery &q) {
                QVariantList r;
                for (int i = 0; i < q.record().count(); ++i)
                    r << q.value(i);
                out << r;
            });
            return out;
        };
        const auto list = [](const QStringList &a, const QStringList &b) { return (a + b).join(QStringLiteral(", ")); };
        // The mark rows as a save leaves them (made where the section had none),
        // learnt from one untimed save; each run makes or rewrites them and they
        // are put back after it, as the save's own figure does.
        benchkit::Keep keep(c);
        keepSection(keep, section);
        QVector<QVariantList> marks;
        {
            gradeentry::Sheet sheet = gradeentry::load(section, {1, 1});
            typeMarks(sheet, typedStudents);
            marks = benchkit::rowsChangedBy(c,
                                            QStringLiteral("SELECT MaLHP, MaSV, %1 FROM KetquaLopHP1 WHERE MaLHP = ?")
                                                .arg(list(markNumbers, markTexts)),
                                            {section}, 2, [&] { gradeentry::save(sheet, QStringLiteral("bench")); });
            keep.putBack();
        }
        db::Params e{section}, r{section, course};
        const QVector<QVariantList> enrolments =
            stored(QStringLiteral("SELECT MaLHP, MaSV, %1 FROM SinhvienLopHP WHERE MaLHP = ? AND %2")
                       .arg(list(enrolNumbers, enrolTexts), db::codelist::in(c, QStringLiteral("MaSV"), typedCodes, e)),
                   e);
        const QVector<QVariantList> results = stored(QStringLiteral("SELECT K.MaSV, K.MaHP, K.DHP, K.DHPBon, K.DHPChu FROM Ketqua K "
                                                                    "JOIN SinhvienLopHP B ON B.MaSV = K.MaSV WHERE B.MaLHP = ? AND K.MaHP = ? AND %1")
                                                         .arg(db::codelist::in(c, QStringLiteral("K.MaSV"), typedCodes, r)),
                                                     r);
        const auto upsertMarks = [&] {
            if (marks.isEmpty())
                return;
            const QStringList columns = markNumbers + markTexts;
            QStringList excluded, picked;
            for (int k = 0; k < columns.size(); ++k) {
                excluded << QStringLiteral("%1 = excluded.%1").arg(columns.at(k));
                picked << QStringLiteral("V.column%1").arg(k + 3);
            }
            db::Params p;
            const QString values = valuesOf(2, int(markNumbers.size()), int(markTexts.size()), marks, p);
            benchkit::exec(c, QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, %1) SELECT V.column1, V.column2, %2 FROM %3 WHERE 1 = 1 "
                                  "ON CONFLICT (MaLHP, MaSV) DO UPDATE SET %4")
                       .arg(columns.join(QStringLiteral(", ")), picked.join(QStringLiteral(", ")), values, excluded.join(QStringLiteral(", "))),
                   p);
        };
        benchkit::noteFloor("one committed multi-row update of the marks, the enrolments and the course results it saves, the entry's "
                            "record and a log line; the typed rows shown again in a plain grid shown as a window; the job's waiting notice "
                            "while it works and its \"saved\" notice after it");
        benchkit::PlainGrid grid;
        grid.show(shownColumns, QVector<QString>(shownCells));
        grid.showWindow();
        benchkit::PlainNotices notices;
        qint64 read = 0;
        for (auto _ : st) {
            notices.waiting();
            read = benchkit::readAll(c, QStringLiteral("SELECT MaLHP, Tenlop, MaHP, MaGV, MaHK, MaKND, LockND FROM LopHP WHERE MaLHP = ?"),
                                     {section})
                   + benchkit::readAll(c, QStringLiteral("SELECT MaND, Ok FROM Rights WHERE MaUser = ? AND MaND IN (?, ?)"),
                                       {gMaUser, QStringLiteral("QL_KQHT_NDL1_KTR"), QStringLiteral("QL_KQHT_NDL1_THI")})
                   + benchkit::readAll(c, QStringLiteral("SELECT Ok FROM RightsLopHP WHERE MaUser = ? AND MaLHP = ?"), {gMaUser, section});
            c.begin();
            // The section's students, their typed marks as stored (a save
            // refuses a row changed meanwhile), and the enrolments their results
            // come from, the students bound as one table as the save binds them:
            // PostgreSQL then finds them by student; a subquery on the section
            // or a list of codes leads it through every section of the course,
            // several times the save's read on a small institution.
            QVector<QVariantList> codes;
            benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaLHP FROM SinhvienLopHP WHERE MaLHP = ?"), {section},
                              [&](const QSqlQuery &q) { codes.append({q.value(0).toString()}); });
            read += codes.size();
            read += benchkit::readAll(c, QStringLiteral("SELECT MaLHP, MaSV, %1 FROM KetquaLopHP1 WHERE MaLHP = ?").arg(inputs.join(QStringLiteral(", "))),
                                      {section});
            db::Params taken{course};
            const QString held = db::dialect::rowsTable(c, {QStringLiteral("code")}, codes, taken, QStringLiteral("S"));
            read += benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHK, A.DHP, A.DHPBon, A.DHPChu FROM SinhvienLopHP A "
                                                        "JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaHP = ? AND A.MaSV IN (SELECT S.column1 FROM %1)")
                                          .arg(held),
                                      taken);
            upsertMarks();
            update(QStringLiteral("SinhvienLopHP"), {QStringLiteral("MaLHP"), QStringLiteral("MaSV")}, enrolNumbers, enrolTexts, enrolments);
            update(QStringLiteral("Ketqua"), {QStringLiteral("MaSV"), QStringLiteral("MaHP")},
                   {QStringLiteral("DHP"), QStringLiteral("DHPBon")}, {QStringLiteral("DHPChu")}, results);
            benchkit::exec(c, QStringLiteral("INSERT INTO Nhapdiem (MaLHP, MaUser, Thoigian) VALUES (?, ?, %1) "
                                             "ON CONFLICT (MaLHP, MaUser) DO UPDATE SET Thoigian = excluded.Thoigian")
                                  .arg(db::dialect::now(c)),
                           {section, gMaUser});
            benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                                  .arg(db::dialect::now(c)),
                           {gMaUser, QStringLiteral("bench"), QStringLiteral("Lưu"), section});
            c.commit();
            grid.changed(0, typedRows);
            notices.done(QStringLiteral("Lưu xong"));
            // Put back, and idle as the job's window is before its click.
            const benchkit::BetweenRuns between(st);
            keep.again();
            benchkit::idle();
        }
        st.counters["rows"] = double(read);
    };
}

void printSheets(benchmark::State &st, db::Connection &c)
{
    const QStringList sections = fiftySections(c);
    // Each printed sheet logs a line: put back after every run.
    benchkit::Keep keep(c);
    keep.addLog();
    keep.take();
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
        keep.putBack(st);
    }
    st.counters["pages"] = pages;
    shares.report(st);
}

// The sheets' reads, each once for the 50 sections: the report's settings
// (one report for all), the sections with their courses, teachers and
// formulas, the formulas' weights, the students in their order with their
// classes' names and exam dates, the class dates and the marks whole (as
// the sheet reads them). Returns the rows.
qint64 readSheets(db::Connection &c, const QStringList &sections)
{
    qint64 rows = benchkit::readReportSettings(c, QStringLiteral("BDLHP1"));
    const auto of = [&](const char *column, db::Params &p) { return db::codelist::inOne(c, QLatin1String(column), sections, p); };
    db::Params p1, p2, p3, p4, p5;
    QStringList formulas;
    benchkit::forEach(c, QStringLiteral("SELECT A.MaLHP, A.Tenlop, A.MaCT1, A.Tongsotiet, B.Hocphan, G.Hoten FROM LopHP A "
                                        "LEFT JOIN Hocphan B ON A.MaHP = B.MaHP LEFT JOIN Giaovien G ON A.MaGV = G.MaGV WHERE %1")
                          .arg(of("A.MaLHP", p1)),
                      p1, [&](const QSqlQuery &q) {
                          for (int i = 0; i < 6; ++i)
                              benchmark::DoNotOptimize(q.value(i));
                          if (!formulas.contains(q.value(2).toString(), Qt::CaseInsensitive))
                              formulas << q.value(2).toString();
                          ++rows;
                      });
    rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaCT1, B.MaLD, B.Viettat, A.Trongso FROM Congthuc1CT A JOIN Loaidiem B "
                                                "ON A.MaLD = B.MaLD WHERE %1 ORDER BY A.MaCT1, B.TT, B.MaLD")
                                     .arg(db::codelist::in(c, QStringLiteral("A.MaCT1"), formulas, p2)),
                              p2);
    rows += benchkit::readAll(c, QStringLiteral("SELECT B.MaLHP, A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, L.Tenlop, B.CT2, P.Ngay "
                                                "FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV LEFT JOIN Lop L ON L.MaL = A.MaL "
                                                "LEFT JOIN Phongthi1 P ON P.MaPT1 = B.MaPT1 WHERE %1 ORDER BY B.MaLHP, B.TT, A.MaSV")
                                     .arg(of("B.MaLHP", p3)),
                              p3);
    rows += benchkit::readAll(c, QStringLiteral("SELECT MaLHP, MIN(Ngay), MAX(Ngay) FROM TKB WHERE %1 GROUP BY MaLHP").arg(of("MaLHP", p4)), p4);
    rows += benchkit::readAll(c, QStringLiteral("SELECT * FROM KetquaLopHP1 WHERE %1").arg(of("MaLHP", p5)), p5);
    return rows;
}

// The floor: the sections' rows read once, the same 50 files of the same
// pages and texts written with a plain painter, and the log line each
// printed sheet commits, as the job's (put back after each run, untimed).
void sheetsFloor(benchmark::State &st, db::Connection &c)
{
    const QStringList sections = fiftySections(c);
    // Laying the sheets out logs a line each, as the job's run does: put back.
    benchkit::Keep keep(c);
    keep.addLog();
    keep.take();
    QVector<benchkit::PlainPages> sheets;
    QStringList titles;
    {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        for (const QString &s : sections) {
            const report::PreparedReport r = gradesheet::MakeRptBangdiem(1, {{QStringLiteral("sMaLHP"), s}});
            titles << std::static_pointer_cast<rptBDMon>(r.report)->sectionTitle(); // the note of its log line
            sheets.append(benchkit::PlainPages(report::Layout(*r.report).run()));
        }
    }
    keep.putBack();
    benchkit::noteFloor("a committed log line per sheet, as the job's");
    QTemporaryDir dir;
    qint64 rows = 0;
    for (auto _ : st) {
        rows = readSheets(c, sections);
        for (int i = 0; i < sheets.size(); ++i) {
            benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                                  .arg(db::dialect::now(c)),
                           {gMaUser, QStringLiteral("In bảng điểm"), QString(), titles.at(i)});
            sheets.at(i).write(dir.filePath(sections.at(i) + QStringLiteral(".pdf")));
        }
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Grade entry: load a section of about 120", loadSection, readSection);
    benchkit::figure("Grade entry: paint a shown section of about 120", paintSection, paintSectionFloor);
    benchkit::figure("Grade entry: save a section of about 120", saveSection(-1), saveFloor(-1));
    benchkit::figure("Grade entry: save one grade", saveSection(1), saveFloor(1));
    benchkit::figure("Grade entry: save one grade again", saveSection(1, true), saveFloor(1, true));
    benchkit::figure("Grade sheets of 50 sections to PDF", printSheets, sheetsFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
