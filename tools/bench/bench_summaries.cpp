// The cumulative summary of a whole course year on the generated institution:
// the window loaded for the year's latest graded term, and its sheet laid out
// and written to PDF, each beside a plain read of the rows it reads (and for
// the sheet, its pages written by a plain painter). Figures only.
#include "BenchKit.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "results/modRenluyen.h"
#include "students/StudentList.h"

#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/modGlobal.h"
#include "summaries/frmTongket.h"
#include "summaries/rptTongket.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>

namespace {

struct Pick {
    QStringList classes;
    QString term;
    qint64 students = 0;
};

// The course year (level C) with the most students among those already graded,
// its classes and its latest graded term. The newest intake has no grade yet:
// its summary is empty and would time nothing.
Pick pickYear(db::Connection &c)
{
    Pick p;
    QString year;
    c.forEach(QStringLiteral("SELECT substr(MaL, 1, 3), count(*) FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL NOT LIKE '%TS' "
                             "AND substr(MaL, 1, 3) IN (SELECT DISTINCT substr(MaSV, 1, 3) FROM SinhvienLopHP WHERE DHP IS NOT NULL) "
                             "GROUP BY substr(MaL, 1, 3) ORDER BY count(*) DESC, substr(MaL, 1, 3) LIMIT 1"),
              {}, [&](const QSqlQuery &q) {
                  year = q.value(0).toString();
                  p.students = q.value(1).toLongLong();
              });
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE ? AND MaL NOT LIKE '%TS' ORDER BY Tenlop, MaL"), {year + QLatin1Char('%')},
              [&](const QSqlQuery &q) { p.classes << q.value(0).toString(); });
    p.term = c.scalar(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                     "WHERE A.DHP IS NOT NULL AND A.MaSV LIKE ?"),
                      {year + QLatin1Char('%')})
                 .toString();
    return p;
}

// The rows of the summary's own reads, for a floor that uses them: the
// students shown (code, number, names, birth date, class, its name, status),
// the stored term figures and the stored year figures.
struct Uses {
    std::function<void(const QSqlQuery &)> students, term, year;
    benchkit::RecordRow records;
};

// What the summary reads, once for all its classes: the look-ups the
// window opens with (not the sheet), the students with their names and classes, their
// records (curriculum, enrolments, results), the short names of the
// curriculum's courses, and the stored term and year figures it shows.
qint64 readRows(db::Connection &c, const Pick &p, bool window, const Uses *uses = nullptr)
{
    db::Params classes;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, classes);
    const auto with = [&](db::Params extra) { return extra + classes; };
    QList<QPair<QString, db::Params>> reads;
    if (window)
        reads = {
            {QStringLiteral("SELECT MIN(MaHK) FROM Hocky"), {}},
            {QStringLiteral("SELECT MIN(MaLHP) FROM LopHP"), {}},
            {QStringLiteral("SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000"), {}},
            {QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("TK_TL")}},
        };
    reads += {
        {QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.MaL, L.Tenlop, S.Tinhtrang FROM Sinhvien S "
                        "LEFT JOIN Lop L ON S.MaL = L.MaL WHERE %1 ORDER BY S.TT, S.MaSV")
             .arg(in),
         classes},
        {QStringLiteral("SELECT MaHP, Viettat, ViettatEN FROM Hocphan WHERE MaHP IN (SELECT S.MaHP FROM CTDTLop S WHERE %1)").arg(in),
         classes},
        {QStringLiteral("SELECT T.MaSV, T.DTB, T.DTB1, T.DTB2, T.DTBBon, T.DTBTL, T.DTBTLBon, T.SotinchiTL, T.DiemRL, T.Ghichu, "
                        "T.GhichuTL FROM TongketHK T JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.MaHK = ? AND %1")
             .arg(in),
         with({p.term})},
        {QStringLiteral("SELECT T.MaSV, T.DTB, T.DTB1, T.DTB2, T.DTBBon, T.DiemRL, T.DiemRLTL, T.Ghichu FROM TongketNH T "
                        "JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.MaNH = ? AND %1")
             .arg(in),
         with({p.term.left(2)})},
    };
    qint64 rows = benchkit::readRecords(c, p.classes, grades::Curriculum | grades::Enrolments | grades::Results,
                                        uses ? uses->records : benchkit::RecordRow());
    // The students, their names and the term and year figures come last.
    const int first = int(reads.size()) - 4;
    for (int i = 0; i < int(reads.size()); ++i) {
        const auto &r = reads.at(i);
        const std::function<void(const QSqlQuery &)> *use = nullptr;
        if (uses && i == first)
            use = &uses->students;
        else if (uses && i == first + 2)
            use = &uses->term;
        else if (uses && i == first + 3)
            use = &uses->year;
        if (!use) {
            rows += benchkit::readAll(c, r.first, r.second);
            continue;
        }
        benchkit::forEach(c, r.first, r.second, [&](const QSqlQuery &q) {
            (*use)(q);
            ++rows;
        });
    }
    return rows;
}

// The cumulative figures the summary stores.
const QStringList kFigures{QStringLiteral("DTBTL"), QStringLiteral("DTBTLBon"), QStringLiteral("SotinchiTL")};

// The students' rows of the term, their cumulative figures made stale before
// every run (as grades changed since the summary was last shown leave them),
// so that every run stores them as the first summary after a change does;
// and the log. Returns the condition on the term rows (its values in params).
QString keepFigures(benchkit::Keep &keep, db::Connection &c, const Pick &p, db::Params &params)
{
    params = {p.term};
    const QString rows = QStringLiteral("MaHK = ? AND MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)")
                             .arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, params));
    keep.add(QStringLiteral("TongketHK"), rows, params);
    keep.stale(QStringLiteral("TongketHK"), kFigures, rows, params);
    keep.addLog();
    keep.take();
    return rows;
}

// The rows the job stores, learnt from one untimed run: the floor writes them.
QVector<QVariantList> written(benchkit::Keep &keep, db::Connection &c, const QString &rows, const db::Params &params,
                              const std::function<void()> &job)
{
    return benchkit::writtenBy(keep, c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, kFigures, rows,
                               params, job);
}

// The floor's write of them, committed.
void writeFigures(db::Connection &c, const QVector<QVariantList> &rows)
{
    db::Transaction tx(c);
    benchkit::updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, kFigures, db::ColumnType::Real,
                         rows);
    tx.commit();
}

int showWindow(const Pick &p)
{
    frmTongket w(modTongket::Kind::Cumulative, p.classes, QStringLiteral("bench"));
    w.cboPeriod->setListIndex(w.cboPeriod->FindItem(p.term, bmTxCombo::bmSItemText));
    w.Reload();
    return w.Grid->Rows();
}

void openWindow(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    int rows = 0;
    for (auto _ : st) {
        rows = showWindow(p);
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = rows;
    st.counters["classes"] = double(p.classes.size());
}

QVector<report::Page> sheetPages(const Pick &p, const QString &students, benchkit::Shares *shares = nullptr)
{
    modGlobal::LoadDorongcot(QStringLiteral("BTKTL"));
    LoadNoidungBC(QStringLiteral("BTKTL"));
    rptTongket r(modTongket::Kind::Cumulative);
    r.SetupReport(db::codelist::make(p.classes), p.term, {}, {}, false, students);
    if (shares)
        shares->lap("query");
    QVector<report::Page> out = report::Layout(r).run();
    if (shares)
        shares->lap("layout");
    return out;
}

void printSheet(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const QString students = db::codelist::make(modTongket::studentsOfClasses(p.classes));
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    QTemporaryDir dir;
    int pages = 0;
    benchkit::Shares shares;
    for (auto _ : st) {
        shares.start();
        const QVector<report::Page> out = sheetPages(p, students, &shares);
        report::exportPdf(out, dir.filePath(QStringLiteral("BTKTL.pdf")));
        shares.lap("pdf");
        pages = int(out.size());
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["pages"] = pages;
    shares.report(st);
}

// The sheet's floor: its rows read once, its pages and texts written by a
// plain painter, and what it stores (the figures, its log line) committed.
void sheetFloor(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const QString students = [&] {
        const benchkit::Untimed choice;
        return db::codelist::make(modTongket::studentsOfClasses(p.classes));
    }();
    benchkit::Keep keep(c);
    db::Params params;
    const QString rows = keepFigures(keep, c, p, params);
    const QVector<QVariantList> figures = written(keep, c, rows, params, [&] { sheetPages(p, students); });
    QString title;
    const benchkit::PlainPages pages = [&] {
        const benchkit::Untimed layout; // the job's own pages: laying them out is none of the floor's reads
        const QVector<report::Page> out = sheetPages(p, students);
        title = c.scalar(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE ID = (SELECT MAX(ID) FROM Nhatky)")).toString();
        keep.again();
        return benchkit::PlainPages(out);
    }();
    benchkit::noteFloor("computes the cumulative averages plainly");
    benchkit::noteFloor("the figures the job stores, in one committed multi-row update, and its log line");
    const auto read = [&] {
        benchkit::PlainAverages averages({p.term});
        Uses uses;
        uses.records = averages.row();
        uses.students = uses.term = uses.year = [](const QSqlQuery &q) {
            for (int i = 0; i < q.record().count(); ++i)
                benchmark::DoNotOptimize(q.value(i));
        };
        const qint64 rows = readRows(c, p, false, &uses);
        benchmark::DoNotOptimize(averages.compute());
        return rows;
    };
    benchkit::pagesFloor(st, pages, read,
                         [&] {
                             writeFigures(c, figures);
                             benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                                                   .arg(db::dialect::now(c)),
                                            {gMaUser, QString::fromUtf8(modTongket::spec(modTongket::Kind::Cumulative).sheetName), QString(), title});
                             keep.putBack(st);
                         });
    keep.putBack();
}

// The window's floor: what it reads, its figures computed with plain code
// on the rows read (each course's best mark up to the term, else its
// recorded result; the credit-weighted mean of the curriculum's marked
// courses, its classification and credits; the conduct band, the note) and
// every cell the window shows laid out as texts in a plain grid. The course
// columns are the window's own, taken once untimed as a list floor takes its
// shown columns.
void windowFloor(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickYear(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    const bool bon = gThangXeploai == QLatin1String("Bon");
    QHash<QString, int> columnOf; // upper-case course code -> column
    QList<int> statuses;
    {
        benchkit::Untimed untimed;
        modTongket::Options o;
        o.kind = modTongket::Kind::Cumulative;
        o.period = p.term;
        o.scale = bon ? QStringLiteral("Bon") : QString();
        const QVector<modTongket::Course> courses = modTongket::courseColumns(o, p.classes);
        for (int i = 0; i < int(courses.size()); ++i)
            columnOf.insert(courses.at(i).maHP.toUpper(), i);
        statuses = studentlist::ShownStatuses();
    }
    const int courses = int(columnOf.size());
    const int columns = frmTongket::kFixedColumns + courses + 6;
    QHash<QString, int> classAt;
    for (int i = 0; i < int(p.classes.size()); ++i)
        classAt.insert(p.classes.at(i).toUpper(), i);

    struct Student {
        QString texts[6]; // code, number, family names, name, birth date, class name
        int classAt = -1;
        bool shown = false;
        QString note, conduct;
    };
    benchkit::Keep keep(c);
    db::Params params;
    const QVector<QVariantList> figures = written(keep, c, keepFigures(keep, c, p, params), params, [&] { showWindow(p); });
    benchkit::noteFloor("the figures the job stores, in one committed multi-row update");
    qint64 rows = 0;
    for (auto _ : st) {
        benchkit::PlainGrid grid;
        QVector<Student> students;
        QHash<QString, int> studentAt; // code as read -> index
        QHash<QString, int> homeAt;    // home class -> index
        QVector<QVector<float>> credits; // per home class and column; -1 outside its curriculum
        QVector<float> best;              // per student and column
        QVector<char> result;             // per student and column: 1 a mark, 2 exempted
        QString lastCode;
        int last = -1;
        const auto studentOf = [&](const QSqlQuery &q) {
            const QString code = q.value(0).toString();
            if (code != lastCode) {
                lastCode = code;
                last = studentAt.value(code, -1);
            }
            return last;
        };
        Uses uses;
        uses.records = [&](unsigned part, const QSqlQuery &q) {
            if (part == 0) {
                studentAt.insert(q.value(0).toString(), int(students.size()));
                students.append(Student());
                best.resize(students.size() * courses, modDiem::kNoGrade);
                result.resize(students.size() * courses, 0);
                return;
            }
            const auto column = columnOf.constFind(q.value(1).toString().toUpper());
            if (column == columnOf.constEnd())
                return;
            if (part == grades::Curriculum) {
                const QString home = q.value(0).toString().toUpper();
                auto h = homeAt.constFind(home);
                if (h == homeAt.constEnd()) {
                    h = homeAt.insert(home, int(credits.size()));
                    credits.append(QVector<float>(courses, -1));
                }
                float &k = credits[h.value()][column.value()];
                if (k < 0)
                    k = float(q.value(3).toDouble());
                return;
            }
            const int s = studentOf(q);
            if (s < 0)
                return;
            const qsizetype at = qsizetype(s) * courses + column.value();
            if (part == grades::Enrolments) {
                if (q.value(2).toString() > p.term || q.value(6 + int(bon)).isNull())
                    return;
                const float v = float(q.value(6 + int(bon)).toDouble());
                if (v > best[at])
                    best[at] = v;
            } else if (part == grades::Results && result[at] == 0 && !q.value(3).isNull() && q.value(3).toString() <= p.term) {
                const int kind = q.value(2).toInt();
                if (kind == 1)
                    result[at] = 2;
                else if (kind != 0 && !q.value(4 + int(bon)).isNull()) {
                    result[at] = 1;
                    if (!modDiem::hasGrade(best[at]))
                        best[at] = float(q.value(4 + int(bon)).toDouble());
                }
            }
        };
        uses.students = [&](const QSqlQuery &q) {
            const int s = studentAt.value(q.value(0).toString(), -1);
            if (s < 0)
                return;
            Student &x = students[s];
            const QDate born = db::Value(q.value(4)).toDate();
            x.texts[0] = q.value(0).toString();
            x.texts[1] = q.value(1).toString();
            x.texts[2] = q.value(2).toString();
            x.texts[3] = q.value(3).toString();
            x.texts[4] = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            x.texts[5] = q.value(6).toString();
            x.classAt = classAt.value(q.value(5).toString().toUpper(), -1);
            x.shown = statuses.contains(q.value(7).toInt());
        };
        uses.term = [&](const QSqlQuery &q) {
            const int s = studentOf(q);
            if (s >= 0)
                students[s].note = q.value(10).toString();
        };
        uses.year = [&](const QSqlQuery &q) {
            const int s = studentOf(q);
            if (s >= 0 && !q.value(6).isNull())
                students[s].conduct = modRenluyen::TenXeploaiRL(modRenluyen::bandNumber(q.value(6).toDouble()));
        };
        rows = readRows(c, p, true, &uses);

        // Class by class, as the window lists them.
        QVector<QVector<int>> byClass(p.classes.size());
        for (int s = 0; s < int(students.size()); ++s)
            if (students.at(s).shown && students.at(s).classAt >= 0)
                byClass[students.at(s).classAt] << s;
        QVector<QString> cells;
        cells.reserve(students.size() * columns);
        int number = 0;
        for (const QVector<int> &list : std::as_const(byClass))
            for (const int s : list) {
                const Student &x = students.at(s);
                cells << QString::number(++number);
                for (const QString &t : x.texts)
                    if (&t != &x.texts[5])
                        cells << t;
                const auto h = homeAt.constFind(x.texts[0].left(8).toUpper());
                const QVector<float> *own = h == homeAt.constEnd() ? nullptr : &credits.at(h.value());
                double sum = 0, weight = 0;
                for (int k = 0; k < courses; ++k) {
                    const qsizetype at = qsizetype(s) * courses + k;
                    const float v = best.at(at);
                    cells << (modDiem::hasGrade(v) ? modDiem::gradeText(v) : result.at(at) == 2 ? QStringLiteral("M") : QString());
                    if (modDiem::hasGrade(v) && own && own->at(k) > 0) {
                        sum += double(v) * own->at(k);
                        weight += own->at(k);
                    }
                }
                const float mean = weight > 0 ? float(sum / weight) : modDiem::kNoGrade;
                cells << (modDiem::hasGrade(mean) ? QString::number(double(mean), 'f', 2) : QString());
                cells << (modDiem::hasGrade(mean) ? modDiem::Xeploai(mean, gThangXeploai) : QString());
                cells << (weight > 0 ? db::numberText(weight) : QString());
                cells << x.conduct << x.texts[5] << x.note;
            }
        grid.show(columns, std::move(cells));
        benchmark::DoNotOptimize(grid);
        writeFigures(c, figures);
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
    st.counters["students"] = double(p.students);
}

const bool registered = [] {
    benchkit::figure("Cumulative summary window of a course year", openWindow, windowFloor);
    benchkit::figure("Cumulative summary sheet of a course year to PDF", printSheet, sheetFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
