// The academic-standing review window on the generated institution: two
// classes of about 50 students reviewed and listed for their eighth term,
// beside a plain read of the columns and rows the review reads. Figures only.
#include "BenchKit.h"

#include "grades/StudentRecord.h"

#include "results/frmXetHocvu.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"

#include <QApplication>
#include <QSqlQuery>
#include <memory>

namespace {

// Two classes of the same course year whose sizes are nearest 50, and their eighth term.
struct Pick {
    // At most two class codes, the best match first.
    QStringList classes;
    // Two digits of the year and one of the term, such as 212; empty when no class qualifies.
    QString term;
};

Pick pickClasses(db::Connection &c)
{
    Pick p;
    // The latest course year that has reached its eighth term.
    const int lastYear = c.scalar(QStringLiteral("SELECT MAX(MaHK) FROM LopHP")).toString().left(2).toInt();
    // The eighth term falls three years after the start year, so classes must have started by
    // lastYear - 3. With a latest term of 213 this gives 190, and the text comparison lets 183
    // through but not 191.
    const QString before = QStringLiteral("%1").arg(lastYear - 2, 2, 10, QLatin1Char('0')) + QLatin1Char('0');
    // The latest starters come first, then the sizes nearest 50: of 48, 53 and 51 students, 51 and
    // 48 are taken. The class code settles ties, so repeated benchmarks pick the same classes.
    c.forEach(QStringLiteral("SELECT MaL, count(*), MAX(MaHKdau) FROM Sinhvien WHERE MaHKdau < ? GROUP BY MaL "
                             "ORDER BY MAX(MaHKdau) DESC, abs(count(*) - 50), MaL"),
              {before}, [&p](const QSqlQuery &q) {
                  if (p.classes.size() < 2)
                      p.classes << q.value(0).toString();
                  // Set from the first row, the best match. At two terms a year the eighth is the
                  // second term of the fourth year: a start in 181 gives 18 + 3 = 21, then 2, so
                  // 212.
                  if (p.term.isEmpty())
                      p.term = QStringLiteral("%1%2").arg(q.value(2).toString().left(2).toInt() + 3, 2, 10, QLatin1Char('0')).arg(2);
              });
    return p;
}

// The term figures the review stores.
const QStringList kFigures{QStringLiteral("DTB"),      QStringLiteral("DTBTL"), QStringLiteral("DTBBon"),  QStringLiteral("DTBTLBon"),
                           QStringLiteral("SotinchiTL"), QStringLiteral("XHnam"), QStringLiteral("XHhoc"), QStringLiteral("SttHK"),
                           QStringLiteral("KQxetHV"),  QStringLiteral("GhichuKQxetHV")};

// The classes' rows of the term, their figures made stale before every run
// (as grades changed since the last review leave them), so that every run
// stores them as the user's first review after a change does. Returns the
// condition on the rows (its values in params).
QString keepFigures(benchkit::Keep &keep, db::Connection &c, const Pick &p, db::Params &params)
{
    // The term goes in first because its placeholder stands before those of the class list, whose
    // values follow it.
    params = {p.term};
    const QString rows = QStringLiteral("MaHK = ? AND MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)")
                             .arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, params));
    // Both the review and its floor come through here, so the two start from the same stale rows
    // and have the same update to do.
    keep.add(QStringLiteral("TongketHK"), rows, params);
    keep.stale(QStringLiteral("TongketHK"), kFigures, rows, params);
    keep.take();
    return rows;
}

// The window as its user meets it: opened on the classes and shown, the
// term chosen (its Click runs the review), and the result painted.
std::unique_ptr<frmXetHocvu> review(const Pick &p)
{
    auto w = std::make_unique<frmXetHocvu>(p.classes, QStringLiteral("bench"));
    benchkit::showAsUser(*w);
    w->cboHocky->setListIndex(w->cboHocky->FindItem(p.term, bmTxCombo::bmSItemText));
    w->XetHocvu();
    // Painting waits for the event loop, so the events are handled here to bring it into the timed
    // part.
    QCoreApplication::processEvents();
    // Handed to the caller alive, so that closing the window can be kept apart from the run.
    return w;
}

// Times the real window, while readReview times the plain work it is held against. The classes and
// the stale figures are prepared before the loop, so neither counts towards the review.
void openReview(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickClasses(c);
    // The same four student states that the floor's query for the shown students lists; change
    // both together, or the two would list different students.
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    int rows = 0;
    for (auto _ : st) {
        auto w = review(p);
        // Read before the window is destroyed, since the grid goes with it.
        rows = w->Grid->Rows();
        {
            // The braces end this object right after the window is closed, so that closing falls
            // between the runs.
            const benchkit::BetweenRuns between(st);
            w.reset();
        }
        // The review has just stored fresh figures; without this the next run would not find the
        // stale ones.
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = rows;
}

// The review's reads, each once for both classes: the look-ups the window
// opens with, the students and their records, the term's stored figures,
// the term's discipline, and their tuition due and paid up to the term; and
// the window's shown cells made from them in a plain grid shown as a window.
void readReview(benchmark::State &st, db::Connection &c)
{
    // Prepares the statements and the figures to be stored before the loop, then does the review's
    // work plainly in each run: records and averages, look-ups, the cells of the listed students,
    // one update and a grid. The cells are filled by several queries in turn, joined by student
    // code in upper case.
    benchkit::quietPlatform();
    const Pick p = pickClasses(c);
    db::Params classes;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, classes);
    // The %1 stays open for the student column, which differs from table to table; the class
    // values belong to the inner query.
    const QString students = QStringLiteral("%1 IN (SELECT S.MaSV FROM Sinhvien S WHERE ") + in + QLatin1Char(')');
    // Extra values go after the class values, so in the statements that use this the class
    // condition must stand before the other placeholders.
    const auto with = [&](db::Params extra) { return classes + extra; };
    const QList<QPair<QString, db::Params>> lookups = {
        {QStringLiteral("SELECT MIN(MaHK) FROM Hocky"), {}},
        {QStringLiteral("SELECT MIN(MaLHP) FROM LopHP"), {}},
        {QStringLiteral("SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000"), {}},
        {QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("TK_XETHVHK")}},
    };
    const QString names = QStringLiteral("SELECT S.MaL, Tenlop FROM Lop S WHERE ") + in;
    // The row lambda below reads these columns by position, and the sort order gives the students
    // their running numbers.
    const QString shown = QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.MaL FROM Sinhvien S WHERE %1 "
                                         "AND S.Tinhtrang IN (0, 1, 2, 3) ORDER BY S.MaL, S.TT, S.MaSV")
                              .arg(in);
    const QString stored = QStringLiteral("SELECT A.MaSV, A.DiemRL, A.GhichuHV FROM TongketHK A JOIN Sinhvien S ON A.MaSV = S.MaSV "
                                          "WHERE %1 AND A.MaHK = ?")
                               .arg(in);
    // Sorted within a student so that the measures join into one cell in a steady order.
    const QString measures = QStringLiteral("SELECT K.MaSV, H.HinhthucKL, K.Lydo FROM QTKyluat K JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL "
                                            "WHERE %1 AND K.MaHK = ? ORDER BY K.MaSV, K.TT, K.ID")
                                 .arg(students.arg(QStringLiteral("K.MaSV")));
    const QString due = QStringLiteral("SELECT B.MaSV, SUM(B.HocphiPhainop) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                                       "AND A.MaHK <= ? GROUP BY B.MaSV")
                            .arg(students.arg(QStringLiteral("B.MaSV")));
    const QString paid = QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE %1 AND MaHK <= ? AND MaKT = ? GROUP BY MaSV")
                             .arg(students.arg(QStringLiteral("MaSV")));
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params kept;
    const QString stale = keepFigures(keep, c, p, kept);
    // Runs the real review once, untimed, and takes the figures it stored. Each row holds the two
    // keys first and then the figures in the order of kFigures, so figure k is at index k + 2.
    const QVector<QVariantList> written = benchkit::writtenBy(keep, c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                                                              kFigures, stale, kept, [&] { review(p); });
    // Must keep the order of kFigures, because the values in written are matched to these columns
    // by position after the two keys.
    const QVector<db::RowUpdate::Column> columns{
        {QStringLiteral("DTB"), db::ColumnType::Real},      {QStringLiteral("DTBTL"), db::ColumnType::Real},
        {QStringLiteral("DTBBon"), db::ColumnType::Real},   {QStringLiteral("DTBTLBon"), db::ColumnType::Real},
        {QStringLiteral("SotinchiTL"), db::ColumnType::Real}, {QStringLiteral("XHnam"), db::ColumnType::Int},
        {QStringLiteral("XHhoc"), db::ColumnType::Int},     {QStringLiteral("SttHK"), db::ColumnType::Int},
        {QStringLiteral("KQxetHV"), db::ColumnType::Text},  {QStringLiteral("GhichuKQxetHV"), db::ColumnType::Text}};
    // The shown columns of the window (its codes and, for one class, its class hidden), the class last.
    enum { Stt, Maso, Holot, Ten, Ngaysinh, Renluyen, TCDangky, TCMoi, DTB, DTBTL, TCTL, XHnam, XHhoc, SttHK, Kyluat, SoKyluat, Hocphi, KQ,
           GhichuKQ, Ghichu, Lop, Columns };
    // The class column is last so that one class can drop it without moving the others: 21 columns
    // for two classes, 20 for one.
    const int shownColumns = p.classes.size() > 1 ? Columns : Columns - 1;
    benchkit::noteFloor("computes the term's term and cumulative averages plainly, and a warning where they fall short");
    benchkit::noteFloor("the figures the job stores, in one committed multi-row update");
    benchkit::noteFloor("the window's shown cells in a plain grid shown as a window");
    qint64 rows = 0;
    int warned = 0, listed = 0;
    for (auto _ : st) {
        benchkit::PlainAverages averages({p.term});
        // Passes the record rows on to the averages, so one read serves both them and the credit
        // sums below.
        const benchkit::RecordRow averaged = averages.row();
        // A course's credits by home class, then each student's credits of the term, all and new.
        QHash<QString, float> creditOf;
        QHash<QString, std::pair<float, float>> termCredits;
        rows = benchkit::readRecords(c, p.classes,
                                     grades::Curriculum | grades::Enrolments | grades::Results | grades::Disciplines | grades::Terms,
                                     [&](unsigned part, const QSqlQuery &q) {
                                         averaged(part, q);
                                         if (part == grades::Curriculum) {
                                             // Class and course in upper case with a bar between;
                                             // when a pair comes again, its first credits stay.
                                             const QString key = q.value(0).toString().toUpper() + QLatin1Char('|') + q.value(1).toString().toUpper();
                                             if (!creditOf.contains(key))
                                                 creditOf.insert(key, q.value(3).toFloat());
                                         } else if (part == grades::Enrolments && q.value(2).toString().compare(p.term, Qt::CaseInsensitive) == 0) {
                                             const QString code = q.value(0).toString().toUpper();
                                             // The first eight characters of the student code are
                                             // the class, as C09CNT01 in C09CNT01_007. The
                                             // curriculum rows must have come before the
                                             // enrolments, since a course not yet known counts 0
                                             // credits.
                                             const float k = creditOf.value(code.left(8) + QLatin1Char('|') + q.value(1).toString().toUpper());
                                             auto &t = termCredits[code];
                                             t.first += k;
                                             // A new course counts in both sums: 3 new credits and
                                             // 2 others give 5 and 3.
                                             if (q.value(9).toInt() != 0)
                                                 t.second += k;
                                         }
                                     });
        // Set back in each run, so the counter shows one run and not their sum.
        warned = 0;
        const auto &computed = averages.compute();
        QHash<QString, int> figuresOf;
        for (int i = 0; i < averages.students(); ++i) {
            figuresOf.insert(averages.student(i).toUpper(), i);
            // A negative average means there is none and doesn't warn. A cumulative 1.1 warns
            // whatever the term's average is, and a term average of 0.5 warns even without a
            // cumulative one.
            for (const auto &f : computed.at(i))
                warned += (f.cumulativeBon >= 0 && f.cumulativeBon < 1.2f) || (f.termBon >= 0 && f.termBon < 0.8f);
        }
        for (const auto &r : lookups)
            rows += benchkit::readAll(c, r.first, r.second);
        QHash<QString, QString> className;
        benchkit::forEach(c, names, classes, [&](const QSqlQuery &q) {
            className.insert(q.value(0).toString().toUpper(), q.value(1).toString());
            ++rows;
        });
        // One flat array, row after row: with 21 columns, the DTB cell (8) of the student at index
        // 2 is at 2 * 21 + 8 = 50.
        QVector<QString> cells;
        QHash<QString, int> at;
        benchkit::forEach(c, shown, classes, [&](const QSqlQuery &q) {
            const QString code = q.value(0).toString().toUpper();
            // The number of students so far is the new one's row, which holds as long as the query
            // gives each student once.
            const int n = int(at.size());
            at.insert(code, n);
            cells.resize(cells.size() + shownColumns);
            // Taken after the resize, which may move the array and leave older pointers dangling.
            QString *row = cells.data() + qsizetype(n) * shownColumns;
            row[Stt] = QString::number(n + 1);
            row[Maso] = q.value(1).toString();
            row[Holot] = q.value(2).toString();
            row[Ten] = q.value(3).toString();
            const QDate born = db::Value(db::Connection::dateValue(q.value(4))).toDate();
            row[Ngaysinh] = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
            // With one class there is no such column, and writing it would land in the next
            // student's first cell or past the end.
            if (shownColumns == Columns)
                row[Lop] = className.value(q.value(5).toString().toUpper());
            // A student without enrolments in the term gets the default pair and shows 0 in both
            // cells.
            const auto credits = termCredits.value(code);
            row[TCDangky] = QString::number(double(credits.first));
            row[TCMoi] = QString::number(double(credits.second));
            if (const int i = figuresOf.value(code, -1); i >= 0) {
                // The averages were asked for one term, so index 0 is that term. Negative averages
                // leave their cells empty.
                const auto &f = computed.at(i).at(0);
                row[DTB] = f.termBon < 0 ? QString() : QString::number(double(f.termBon), 'f', 2);
                row[DTBTL] = f.cumulativeBon < 0 ? QString() : QString::number(double(f.cumulativeBon), 'f', 2);
                row[TCTL] = QString::number(double(f.credits));
            }
            ++rows;
        });
        // What the review decides besides the averages: the figures it stores.
        for (const QVariantList &w : written) {
            // Stored figures also cover students whose state keeps them off the list; those have
            // no row and are passed over.
            const int n = at.value(w.at(0).toString().toUpper(), -1);
            if (n < 0)
                continue;
            QString *row = cells.data() + qsizetype(n) * shownColumns;
            // After the two keys, XHnam is the sixth figure and so at index 7; the others follow
            // in the order of kFigures.
            row[XHnam] = w.at(7).toString();
            if (!w.at(8).isNull())
                row[XHhoc] = w.at(8).toInt() == 0 ? QStringLiteral("Yếu") : QStringLiteral("Bình thường");
            row[SttHK] = w.at(9).toString();
            row[KQ] = w.at(10).toString();
            row[GhichuKQ] = w.at(11).toString();
        }
        // Counts the row read even if its student isn't listed, and returns null for such a
        // student. The pointer is good until the cells are moved into the grid.
        const auto cellsOf = [&](const QSqlQuery &q) -> QString * {
            ++rows;
            const int n = at.value(q.value(0).toString().toUpper(), -1);
            return n < 0 ? nullptr : cells.data() + qsizetype(n) * shownColumns;
        };
        benchkit::forEach(c, stored, with({p.term}), [&](const QSqlQuery &q) {
            if (QString *row = cellsOf(q)) {
                if (!q.value(1).isNull())
                    row[Renluyen] = modRenluyen::XeploaiRL(QString::number(q.value(1).toDouble()));
                row[Ghichu] = q.value(2).toString();
            }
        });
        QVector<int> measured(at.size());
        benchkit::forEach(c, measures, with({p.term}), [&](const QSqlQuery &q) {
            if (QString *row = cellsOf(q)) {
                // The separator goes in from the second measure on, so two of them read as "A, B".
                if (!row[Kyluat].isEmpty())
                    row[Kyluat] += QStringLiteral(", ");
                row[Kyluat] += q.value(1).toString();
                // The distance from the start divided by the row width gives the student's index:
                // 42 / 21 = 2.
                ++measured[int((row - cells.data()) / shownColumns)];
            }
        });
        // Starts at 0 for each listed student; the due sums are added and the paid sums taken off.
        QVector<qint64> owed(at.size());
        benchkit::forEach(c, due, with({p.term}), [&](const QSqlQuery &q) {
            if (cellsOf(q))
                owed[at.value(q.value(0).toString().toUpper())] += q.value(1).toLongLong();
        });
        benchkit::forEach(c, paid, with({p.term, QStringLiteral("555")}), [&](const QSqlQuery &q) {
            if (cellsOf(q))
                owed[at.value(q.value(0).toString().toUpper())] -= q.value(1).toLongLong();
        });
        for (int n = 0; n < int(at.size()); ++n) {
            QString *row = cells.data() + qsizetype(n) * shownColumns;
            row[SoKyluat] = QString::number(measured.at(n));
            // Overpayment shows as 0: 500 due and 600 paid leave -100, which is raised to 0.
            row[Hocphi] = QString::number(qMax<qint64>(owed.at(n), 0));
        }
        // The review stores its figures within the timed part, so the floor's update and its
        // commit are timed as well.
        db::Transaction tx(c);
        benchkit::updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, columns, written);
        tx.commit();
        auto grid = std::make_unique<benchkit::PlainGrid>();
        listed = int(at.size());
        // Gives the cells away, so the row pointers must not be used from here on.
        grid->show(shownColumns, std::move(cells));
        grid->showWindow();
        {
            const benchkit::BetweenRuns between(st);
            grid.reset();
        }
        // Makes the rows stale again, so the next run's update has the same changes to write.
        keep.putBack(st);
    }
    keep.putBack();
    // The count of the last run, since readRecords assigns it afresh each time.
    st.counters["rows"] = double(rows);
    st.counters["written"] = double(written.size());
    st.counters["warned"] = warned;
    st.counters["listed"] = listed;
}

// The initialiser runs before main, so the figure is registered by then; the variable exists just
// to make that happen. The job comes first and its floor second.
const bool registered = [] {
    benchkit::figure("Standing review of two classes of 50, eighth term", openReview, readReview);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
