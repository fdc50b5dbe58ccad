// The term scholarship review of two classes of about 50 students and the
// attendance window of a busy section over its whole timetable, on the
// generated institution, each beside a plain read of the rows it reads.
// Figures only.
#include "BenchKit.h"

#include "attendance/frmDiemdanh.h"
#include "attendance/frmHocbong.h"
#include "attendance/modHocbong.h"
#include "grades/modDiem.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"

#include <QApplication>
#include <QSqlQuery>
#include <algorithm>
#include <memory>

namespace {

struct Pick {
    QStringList classes;
    QString term;
};

// Two classes whose sizes are nearest 50 and the term in which they have the most grades.
Pick pickClasses(db::Connection &c)
{
    Pick p;
    c.forEach(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY abs(count(*) - 50), MaL LIMIT 2"), {},
              [&p](const QSqlQuery &q) { p.classes << q.value(0).toString(); });
    db::Params params;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, params);
    p.term = c.scalar(QStringLiteral("SELECT B.MaHK FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP JOIN Sinhvien S "
                                     "ON A.MaSV = S.MaSV WHERE %1 AND A.DHP1 IS NOT NULL GROUP BY B.MaHK "
                                     "ORDER BY count(*) DESC, B.MaHK LIMIT 1")
                          .arg(in),
                      params)
                 .toString();
    return p;
}

// The window as its user meets it: opened on the classes and shown, the
// term chosen (its Click runs the review), and the result painted.
std::unique_ptr<frmHocbong> review(const Pick &p)
{
    auto w = std::make_unique<frmHocbong>(frmHocbong::Period::Term, p.classes, QStringLiteral("bench"));
    benchkit::showAsUser(*w);
    w->cboHocky->setListIndex(w->cboHocky->FindItem(p.term, bmTxCombo::bmSItemText));
    w->ChonKy();
    QCoreApplication::processEvents();
    return w;
}

// The students' term rows, their scholarship averages made stale before every
// run (as grades changed since the last review leave them), so that every run
// stores them as the user's first review after a change does.
QString keepAverages(benchkit::Keep &keep, db::Connection &c, const Pick &p, db::Params &params)
{
    params = {p.term};
    const QString rows = QStringLiteral("MaHK = ? AND MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)")
                             .arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, params));
    keep.add(QStringLiteral("TongketHK"), rows, params);
    keep.stale(QStringLiteral("TongketHK"), {QStringLiteral("DTBHB")}, rows, params);
    keep.take();
    return rows;
}

void openScholarship(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickClasses(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params params;
    keepAverages(keep, c, p, params);
    int rows = 0;
    for (auto _ : st) {
        auto w = review(p);
        rows = w->Grid->Rows();
        {
            const benchkit::BetweenRuns between(st);
            w.reset();
        }
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = rows;
}

// The review's reads, each once for both classes, and what it computes from
// them: the look-ups the window opens with, the classes' names, their
// students (every status: the grades are read for all, the shown ones
// kept), their curriculum, and the students' enrolments (their credits and
// scholarship average of the term counted plainly), term rows, low marks of
// the term, awards and discipline. The students' codes are bound as one value, as the grade
// engine binds them: a join to Sinhvien on two classes in every read leads
// PostgreSQL to scan the students in parallel workers, which the job, one
// class a statement, never does.
void readScholarship(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const Pick p = pickClasses(c);
    const QList<QPair<QString, db::Params>> lookups = {
        {QStringLiteral("SELECT MIN(MaHK) FROM Hocky"), {}},
        {QStringLiteral("SELECT MIN(MaLHP) FROM LopHP"), {}},
        {QStringLiteral("SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000"), {}},
        {QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("TK_XETHBHK")}},
    };
    db::Params classes;
    const QString in = db::codelist::in(c, QStringLiteral("MaL"), p.classes, classes);
    const QString names = QStringLiteral("SELECT MaL, Tenlop FROM Lop WHERE ") + in;
    const QString students = QStringLiteral("SELECT MaSV, Maso, Holot, Ten, Ngaysinh, MaHKdau, MaL, MaCNG, Tinhtrang FROM Sinhvien "
                                            "WHERE %1 ORDER BY MaL, TT, MaSV")
                                 .arg(in);
    // A table of records, its kinds, the kinds' name column (named as the table) and key; the students left as %4.
    const QString awards = QStringLiteral("SELECT K.MaSV, K.MaHK, H.%2, K.Lydo FROM %1 K JOIN %2 H ON K.%3 = H.%3 WHERE %4 AND K.MaHK = ? "
                                          "ORDER BY K.TT, K.ID");
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params kept;
    const QString stale = keepAverages(keep, c, p, kept);
    const QVector<QVariantList> written = benchkit::writtenBy(keep, c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                                                              {QStringLiteral("DTBHB")}, stale, kept, [&] { review(p); });
    // The shown columns of the window (its codes, the lists of low marks and, for one class, its class hidden), the class last.
    enum { Stt, Maso, Holot, Ten, Ngaysinh, Renluyen, TCDangky, TCMoi, DTBHB, Xeploai, SoHP, SoThi, SoKy, Khenthuong, Kyluat, Ghichu,
           Lop, Columns };
    const int shownColumns = p.classes.size() > 1 ? Columns : Columns - 1;
    benchkit::noteFloor("the averages the job stores, in one committed multi-row update");
    benchkit::noteFloor("the window's shown cells in a plain grid shown as a window");
    qint64 rows = 0;
    int listed = 0;
    for (auto _ : st) {
        rows = 0;
        for (const auto &r : lookups)
            rows += benchkit::readAll(c, r.first, r.second);
        QHash<QString, QString> className;
        benchkit::forEach(c, names, classes, [&](const QSqlQuery &q) {
            className.insert(q.value(0).toString().toUpper(), q.value(1).toString());
            ++rows;
        });
        // Students, home classes and courses numbered once; each student's
        // credits of the term, new credits and credit-weighted first-attempt
        // grade of his new courses counted by number, as the review does.
        QStringList codes, homes;
        QHash<QString, int> number, homeOf, course;
        QVector<int> home;
        // Each student's row of the grid (-1 for one not shown) and the shown rows' cells.
        QVector<int> shownAt;
        QVector<QString> cells;
        int shown = 0;
        benchkit::forEach(c, students, classes, [&](const QSqlQuery &q) {
            benchmark::DoNotOptimize(q.value(7));
            const QString code = q.value(0).toString();
            const int status = q.value(8).toInt();
            if (status >= 0 && status <= 3) {
                shownAt << shown;
                cells.resize(cells.size() + shownColumns);
                QString *row = cells.data() + qsizetype(shown) * shownColumns;
                const QDate born = db::Value(db::Connection::dateValue(q.value(4))).toDate();
                row[Stt] = QString::number(++shown);
                row[Maso] = q.value(1).toString();
                row[Holot] = q.value(2).toString();
                row[Ten] = q.value(3).toString();
                row[Ngaysinh] = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
                const QString first = q.value(5).toString();
                row[SoKy] = first.trimmed().isEmpty() ? QString() : QString::number(modDiem::SohockyGiua(first, p.term));
                if (shownColumns == Columns)
                    row[Lop] = className.value(q.value(6).toString().toUpper());
            } else {
                shownAt << -1;
            }
            number.insert(code.toUpper(), int(codes.size()));
            codes << code;
            const QString h = code.left(8).toUpper();
            if (!homeOf.contains(h)) {
                homeOf.insert(h, int(homes.size()));
                homes << code.left(8);
            }
            home << homeOf.value(h);
            ++rows;
        });
        const auto cellsOf = [&](int n) -> QString * {
            return n < 0 || shownAt.at(n) < 0 ? nullptr : cells.data() + qsizetype(shownAt.at(n)) * shownColumns;
        };
        struct Credit {
            float credits = 0;
            bool averaged = true;
        };
        QHash<quint64, Credit> credit; // home class and course numbers
        const auto courseOf = [&](const QString &code) {
            const auto it = course.constFind(code.toUpper());
            return it != course.constEnd() ? *it : *course.insert(code.toUpper(), int(course.size()));
        };
        db::Params h, e;
        benchkit::forEach(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, "
                                            "Songhanh FROM CTDTLop WHERE %1 ORDER BY MaL, MaHP, MaCN")
                              .arg(db::codelist::in(c, QStringLiteral("MaL"), homes, h)),
                          h, [&](const QSqlQuery &q) {
                              for (int i = 2; i < 10; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              const quint64 key = quint64(homeOf.value(q.value(0).toString().toUpper())) << 32 | quint64(courseOf(q.value(1).toString()));
                              if (!credit.contains(key))
                                  credit.insert(key, {q.value(3).toFloat(), q.value(6).toInt() == 0});
                              ++rows;
                          });
        struct Figures {
            float registered = 0, fresh = 0, weights = 0, points = 0;
        };
        QVector<Figures> figures(codes.size());
        const auto of = [&](const char *column, db::Params &bound) { return db::codelist::inOne(c, QLatin1String(column), codes, bound); };
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, "
                                            "A.Dangkymoi FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                                            "ORDER BY A.MaSV, A.MaLHP")
                              .arg(of("A.MaSV", e)),
                          e, [&](const QSqlQuery &q) {
                              for (int i = 3; i < 9; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              ++rows;
                              const int n = number.value(q.value(0).toString().toUpper(), -1);
                              if (n < 0 || q.value(2).toString().compare(p.term, Qt::CaseInsensitive) != 0)
                                  return;
                              const Credit k = credit.value(quint64(home.at(n)) << 32 | quint64(courseOf(q.value(1).toString())));
                              const bool fresh = q.value(9).toInt() != 0;
                              Figures &f = figures[n];
                              f.registered += k.credits;
                              if (!fresh)
                                  return;
                              f.fresh += k.credits;
                              if (k.averaged && !q.value(4).isNull()) {
                                  f.weights += k.credits;
                                  f.points += k.credits * q.value(4).toFloat();
                              }
                          });
        QVector<int> lowGrades(shown), lowExams(shown);
        for (int n = 0; n < int(figures.size()); ++n) {
            QString *row = cellsOf(n);
            if (!row)
                continue;
            const Figures &f = figures.at(n);
            row[TCDangky] = QString::number(double(f.registered));
            row[TCMoi] = QString::number(double(f.fresh));
            if (f.weights > 0) {
                const double average = f.points / f.weights;
                row[DTBHB] = QString::number(average, 'f', 2);
                row[Xeploai] = scholarship::classify(average);
            }
        }
        // The codes first, then the term, as the texts bind them; each row handed to fn with its student's cells.
        const auto ofTerm = [&](const QString &sql, const char *column, const std::function<void(const QSqlQuery &, QString *)> &fn) {
            db::Params bound;
            const QString text = sql.arg(of(column, bound));
            bound << p.term;
            benchkit::forEach(c, text, bound, [&](const QSqlQuery &q) {
                ++rows;
                if (QString *row = cellsOf(number.value(q.value(0).toString().toUpper(), -1)))
                    fn(q, row);
            });
        };
        ofTerm(QStringLiteral("SELECT MaSV, MaHK, DiemRL, DTBHB, GhichuHB FROM TongketHK WHERE %1 AND MaHK = ?"), "MaSV",
               [&](const QSqlQuery &q, QString *row) {
                   if (!q.value(2).isNull())
                       row[Renluyen] = modRenluyen::XeploaiRL(QString::number(q.value(2).toDouble()));
                   row[Ghichu] = q.value(4).toString();
               });
        ofTerm(QStringLiteral("SELECT A.MaSV, C.Tenlop, D.Viettat, A.DHP1, A.CT1 FROM SinhvienLopHP A "
                              "JOIN LopHP C ON A.MaLHP = C.MaLHP LEFT JOIN Hocphan D ON C.MaHP = D.MaHP "
                              "WHERE %1 AND C.MaHK = ? AND (A.DHP1 < 5 OR A.CT1 < 5) ORDER BY A.Thoidiem NULLS FIRST, A.MaLHP"),
               "A.MaSV", [&](const QSqlQuery &q, QString *row) {
                   const int n = int((row - cells.data()) / shownColumns);
                   benchmark::DoNotOptimize(q.value(1));
                   benchmark::DoNotOptimize(q.value(2));
                   lowGrades[n] += !q.value(3).isNull() && q.value(3).toDouble() < 5;
                   lowExams[n] += !q.value(4).isNull() && q.value(4).toDouble() < 5;
               });
        const auto textsOf = [](int cell) {
            return [cell](const QSqlQuery &q, QString *row) {
                if (!row[cell].isEmpty())
                    row[cell] += QStringLiteral(", ");
                row[cell] += q.value(2).toString();
            };
        };
        ofTerm(awards.arg(QStringLiteral("QTKhenthuong"), QStringLiteral("HinhthucKT"), QStringLiteral("MaHTKT")), "K.MaSV", textsOf(Khenthuong));
        ofTerm(awards.arg(QStringLiteral("QTKyluat"), QStringLiteral("HinhthucKL"), QStringLiteral("MaHTKL")), "K.MaSV", textsOf(Kyluat));
        for (int n = 0; n < shown; ++n) {
            QString *row = cells.data() + qsizetype(n) * shownColumns;
            row[SoHP] = QString::number(lowGrades.at(n));
            row[SoThi] = QString::number(lowExams.at(n));
        }
        db::Transaction tx(c);
        benchkit::updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, {QStringLiteral("DTBHB")},
                             db::ColumnType::Real, written);
        tx.commit();
        auto grid = std::make_unique<benchkit::PlainGrid>();
        grid->show(shownColumns, std::move(cells));
        grid->showWindow();
        listed = shown;
        {
            const benchkit::BetweenRuns between(st);
            grid.reset();
        }
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
    st.counters["written"] = double(written.size());
    st.counters["listed"] = listed;
}

QString busySection(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT MaLHP FROM Diemdanh GROUP BY MaLHP ORDER BY count(*) DESC, MaLHP LIMIT 1")).toString();
}

// The window as its user meets it: opened on the section and shown, every
// week chosen, and the result painted.
void openAttendance(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const QString section = busySection(c);
    int cells = 0;
    for (auto _ : st) {
        auto w = std::make_unique<frmDiemdanh>(section, QStringLiteral("bench"));
        benchkit::showAsUser(*w);
        w->cboTuan->setListIndex(w->cboTuan->FindItem(QStringLiteral("All"), bmTxCombo::bmSItemText));
        w->ChonTuan();
        QCoreApplication::processEvents();
        cells = w->Grid->Rows() * w->Grid->Cols();
        const benchkit::BetweenRuns between(st);
        w.reset();
    }
    st.counters["cells"] = cells;
}

// The window's reads: the term's dates, the section's class dates, its
// students in their order and its attendance rows; and the cells the window
// shows made from them (number, student number, names, birth date, one
// text per class date, the two totals) in a plain grid shown as a window.
void readAttendance(benchmark::State &st, db::Connection &c)
{
    benchkit::quietPlatform();
    const QString section = busySection(c);
    const QString term = section.left(3); // a section's code begins with its term's
    benchkit::PlainNotices notices;
    qint64 rows = 0;
    for (auto _ : st) {
        auto grid = std::make_unique<benchkit::PlainGrid>();
        // The window's waiting notice, up while it loads.
        notices.waiting();
        rows = benchkit::readAll(c, QStringLiteral("SELECT Ngaybatdau, NgaybatdauT, Ngayketthuc, NgayketthucT FROM Hocky WHERE MaHK = ?"),
                                 {term});
        QVector<QDate> dates;
        benchkit::forEach(c, QStringLiteral("SELECT DISTINCT Ngay FROM TKB WHERE MaLHP = ? ORDER BY Ngay"), {section},
                          [&](const QSqlQuery &q) {
                              const QDate d = db::Value(db::Connection::dateValue(q.value(0))).toDate();
                              if (d.isValid() && (dates.isEmpty() || dates.last() != d))
                                  dates << d;
                              ++rows;
                          });
        // The student's code is read, not shown (the window hides its column).
        const int columns = 5 + int(dates.size()) + 2;
        QVector<QString> cells;
        QHash<QString, int> at;
        int students = 0;
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh FROM Sinhvien A "
                                            "JOIN SinhvienLopHP B ON A.MaSV = B.MaSV WHERE B.MaLHP = ? "
                                            "ORDER BY B.TT NULLS FIRST, A.MaSV"),
                          {section}, [&](const QSqlQuery &q) {
                              const QString code = q.value(0).toString();
                              at.insert(code.toUpper(), students++);
                              const QDate born = db::Value(db::Connection::dateValue(q.value(4))).toDate();
                              cells << QString::number(students) << q.value(1).toString() << q.value(2).toString()
                                    << q.value(3).toString() << (born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString());
                              cells.resize(cells.size() + columns - 5);
                          });
        rows += students;
        // Per student and date the parts' letter, periods and excuse, ordered
        // by part; per student the ticked periods, excused and not.
        struct Part {
            int buoi, periods;
            bool phep;
        };
        QVector<QVector<Part>> days(students * dates.size());
        QVector<int> phep(students), khong(students);
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, Ngay, Buoi, Sotietvang, Phep, Tiet1, Tiet2, Tiet3, Tiet4, Tiet5, Tiet6 "
                                            "FROM Diemdanh WHERE MaLHP = ?"),
                          {section}, [&](const QSqlQuery &q) {
                              ++rows;
                              const int n = at.value(q.value(0).toString().toUpper(), -1);
                              if (n < 0)
                                  return;
                              const QDate d = db::Value(db::Connection::dateValue(q.value(1))).toDate();
                              const int flag = db::Value(q.value(4)).toInt();
                              const auto i = std::lower_bound(dates.cbegin(), dates.cend(), d);
                              if (i != dates.cend() && *i == d)
                                  days[n * dates.size() + (i - dates.cbegin())].append(
                                      {db::Value(q.value(2)).toInt(), db::Value(q.value(3)).toInt(), flag == 1});
                              int ticks = 0;
                              for (int k = 5; k < 11; ++k)
                                  ticks += db::Value(q.value(k)).toInt() != 0;
                              if (flag == 1)
                                  phep[n] += ticks;
                              else if (flag == 0)
                                  khong[n] += ticks;
                          });
        for (int n = 0; n < students; ++n) {
            QString *row = cells.data() + qsizetype(n) * columns;
            for (int i = 0; i < int(dates.size()); ++i) {
                QVector<Part> &parts = days[n * dates.size() + i];
                std::stable_sort(parts.begin(), parts.end(), [](const Part &x, const Part &y) { return x.buoi < y.buoi; });
                QString text;
                for (const Part &p : std::as_const(parts)) {
                    if (!text.isEmpty())
                        text += QLatin1Char(' ');
                    text += QLatin1Char(p.buoi == 0 ? 'S' : p.buoi == 1 ? 'C' : 'T') + QStringLiteral(":") + QString::number(p.periods)
                            + QLatin1Char(p.phep ? 'P' : 'K');
                }
                row[5 + i] = text;
            }
            row[columns - 2] = phep[n] ? QString::number(phep[n]) : QString();
            row[columns - 1] = khong[n] ? QString::number(khong[n]) : QString();
        }
        grid->show(columns, std::move(cells));
        notices.ready();
        grid->showWindow();
        const benchkit::BetweenRuns between(st);
        grid.reset();
    }
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Term scholarship review of two classes of 50", openScholarship, readScholarship);
    benchkit::figure("Attendance of the busiest section, every class date", openAttendance, readAttendance);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
