// The graduation review of a generated undergraduate class of the graduating
// course year (the earliest one: a curriculum, results, conduct scores, fees
// and disciplines), the one with nearest 80 students outside a specialisation
// (those the review takes without one), every status listed, beside
// a plain read of the rows the review reads. Figures only.
#include "BenchKit.h"

#include "graduation/modXetTN.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"

namespace {

QString pickClass(db::Connection &c)
{
    return c.scalar(QStringLiteral("SELECT S.MaL FROM Sinhvien S WHERE S.MaL LIKE 'C%' AND S.MaCNG IS NULL "
                                   "AND EXISTS (SELECT 1 FROM CTDTLop L WHERE L.MaL = S.MaL) "
                                   "AND EXISTS (SELECT 1 FROM Ketqua K WHERE K.MaSV = S.MaSV) "
                                   "AND EXISTS (SELECT 1 FROM TongketNH T WHERE T.MaSV = S.MaSV AND T.DiemRLTL IS NOT NULL) "
                                   "AND EXISTS (SELECT 1 FROM Hocphi H WHERE H.MaSV = S.MaSV) "
                                   "GROUP BY S.MaL ORDER BY substr(S.MaL, 1, 3), abs(count(*) - 80), S.MaL LIMIT 1"))
        .toString();
}

const QStringList &storedFigures()
{
    static const QStringList columns{QStringLiteral("DTBTLBon"), QStringLiteral("DTBTL"), QStringLiteral("SotinchiTL"),
                                     QStringLiteral("DiemRLTL")};
    return columns;
}

void keepFigures(benchkit::Keep &keep, const QString &maL)
{
    keep.add(QStringLiteral("Sinhvien"), QStringLiteral("MaL = ?"), {maL});
    keep.stale(QStringLiteral("Sinhvien"), storedFigures(), QStringLiteral("MaL = ?"), {maL});
    keep.take();
}

int reviewOnce(const QString &maL)
{
    const graduation::Requirements req = graduation::loadRequirements(maL, {});
    return int(graduation::reviewClass(req, {0, 1, 2, 3}, graduation::ReviewOptions{}).size());
}

void review(benchmark::State &st, db::Connection &c)
{
    const QString maL = pickClass(c);
    // Every run stores the students' whole-course figures, as after a change
    // of their grades; they are put back after each run.
    benchkit::Keep keep(c);
    keepFigures(keep, maL);
    int rows = 0;
    for (auto _ : st) {
        rows = reviewOnce(maL);
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = rows;
}

// The review's floor: what the review reads (the class's curriculum with
// the courses' short names, its elective groups, its students' stored
// figures, their records: curriculum, enrolments, results and disciplines,
// their latest conduct score, their fees due and paid) and what it computes
// from them, plainly: each student's credit-weighted four-point average and
// credits earned over the curriculum, courses taken more than once,
// disciplines, conduct and what he owes, students and courses numbered once;
// and the figures the review stores, written as one update.
void readRows(benchmark::State &st, db::Connection &c)
{
    const QString maL = pickClass(c);
    db::Params students;
    const QString codes = graduation::codesOfClass(maL, students);
    students << 0 << 1 << 2 << 3;
    const QString sql = QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.DTBTL, A.DTBTLBon, A.SotinchiTL, A.DiemRLTL, "
                                       "A.Totnghiep, A.MaHKTN, A.GhichuHV, A.MaHKdau FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 "
                                       "AND A.MaCNG IS NULL AND A.Tinhtrang IN (?, ?, ?, ?) ORDER BY A.MaL, A.TT, A.MaSV")
                            .arg(codes);
    struct Student {
        double points = 0, weights = 0, earned = 0, due = 0, paid = 0, conduct = -1;
        int retakes = 0, disciplines = 0;
        QHash<int, int> taken; // course number -> enrolments
    };
    qint64 rows = 0;
    double sum = 0;
    // What the review stores, learnt from one untimed run: written by each run.
    benchkit::Keep keep(c);
    keepFigures(keep, maL);
    const QVector<QVariantList> stored = benchkit::writtenBy(keep, c, QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")}, storedFigures(),
                                                             QStringLiteral("MaL = ?"), {maL}, [&] { reviewOnce(maL); });
    for (auto _ : st) {
        QHash<QString, int> course;
        QVector<float> credits;
        const auto courseOf = [&](const QString &code) { return course.value(code.toUpper(), -1); };
        rows = 0;
        benchkit::forEach(c, QStringLiteral("SELECT A.MaHP, A.MaCN, A.Sotinchi, A.Dieukien, A.MaNHPTC, B.Viettat, B.MaHP "
                                            "FROM CTDTLop A LEFT JOIN Hocphan B ON A.MaHP = B.MaHP "
                                            "WHERE A.MaL = ? AND (A.MaCN = ? OR A.MaCN = ?) ORDER BY A.MaCN, A.ID, A.MaHP"),
                          {maL, QStringLiteral("000"), QString()}, [&](const QSqlQuery &q) {
                              ++rows;
                              if (!course.contains(q.value(0).toString().toUpper())) {
                                  course.insert(q.value(0).toString().toUpper(), int(credits.size()));
                                  credits.append(q.value(2).toFloat());
                              }
                          });
        rows += benchkit::readAll(c, QStringLiteral("SELECT A.MaNHPTC, A.SoTCchon, A.Dieukienchon, B.NhomHPTC FROM NhomHPTCLop A "
                                                    "LEFT JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE A.MaL = ?"),
                                  {maL});
        QHash<QString, int> number;
        QVector<Student> all;
        QStringList codes;
        benchkit::forEach(c, sql, students, [&](const QSqlQuery &q) {
            for (int i = 1; i < 13; ++i)
                benchmark::DoNotOptimize(q.value(i));
            codes << q.value(0).toString();
            number.insert(codes.last().toUpper(), int(all.size()));
            all.append(Student());
        });
        // The students' codes bound as one value, as the grade engine binds
        // them: a subquery on the class in every read leads PostgreSQL's
        // kept plan to scan the enrolments and results whole.
        const auto of = [&](const char *column, db::Params &bound) { return db::codelist::inOne(c, QLatin1String(column), codes, bound); };
        db::Params e, r, d, t, f{QStringLiteral("555")};
        const auto studentOf = [&](const QSqlQuery &q) -> Student * {
            const int n = number.value(q.value(0).toString().toUpper(), -1);
            return n < 0 ? nullptr : &all[n];
        };
        rows += all.size();
        rows += benchkit::readAll(c, QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, Tienquyet, Hoctruoc, Songhanh "
                                                    "FROM CTDTLop WHERE MaL = ? ORDER BY MaL, MaHP, MaCN"),
                                  {maL});
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi, "
                                            "A.HocphiPhainop FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                              .arg(of("A.MaSV", e)),
                          e, [&](const QSqlQuery &q) {
                              ++rows;
                              if (Student *s = studentOf(q)) {
                                  s->due += q.value(10).toDouble();
                                  const int k = courseOf(q.value(1).toString());
                                  if (k >= 0 && ++s->taken[k] == 2)
                                      ++s->retakes;
                              }
                          });
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP")
                              .arg(of("MaSV", r)),
                          r, [&](const QSqlQuery &q) {
                              ++rows;
                              Student *s = studentOf(q);
                              const int k = courseOf(q.value(1).toString());
                              if (!s || k < 0)
                                  return;
                              if (q.value(2).toInt() == 1 || q.value(4).toDouble() >= 5.0)
                                  s->earned += credits.at(k);
                              if (q.value(2).toInt() != 1 && !q.value(5).isNull()) {
                                  s->points += credits.at(k) * q.value(5).toDouble();
                                  s->weights += credits.at(k);
                              }
                          });
        benchkit::forEach(c, QStringLiteral("SELECT K.MaSV, K.MaHK, H.XetHV, H.XetTN, K.Denngay, H.HinhthucKL, K.Lydo FROM QTKyluat K "
                                            "LEFT JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL WHERE %1 ORDER BY K.MaSV, K.MaHK, K.TT")
                              .arg(of("K.MaSV", d)),
                          d, [&](const QSqlQuery &q) {
                              ++rows;
                              if (Student *s = studentOf(q))
                                  ++s->disciplines;
                          });
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, DiemRLTL FROM TongketNH WHERE %1 AND DiemRLTL IS NOT NULL ORDER BY MaSV, MaNH DESC")
                              .arg(of("MaSV", t)),
                          t, [&](const QSqlQuery &q) {
                              ++rows;
                              Student *s = studentOf(q);
                              if (s && s->conduct < 0)
                                  s->conduct = q.value(1).toDouble();
                          });
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE MaKT = ? AND %1 GROUP BY MaSV")
                              .arg(of("MaSV", f)),
                          f, [&](const QSqlQuery &q) {
                              ++rows;
                              if (Student *s = studentOf(q))
                                  s->paid = q.value(1).toDouble();
                          });
        sum = 0;
        for (const Student &s : std::as_const(all))
            sum += (s.weights > 0 ? s.points / s.weights : 0) + s.earned + s.retakes + s.disciplines + s.conduct + (s.due - s.paid);
        {
            db::Transaction tx(c);
            benchkit::updateRows(c, QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")}, storedFigures(), db::ColumnType::Real, stored);
            tx.commit();
        }
        keep.putBack(st);
    }
    keep.putBack();
    benchmark::DoNotOptimize(sum);
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Graduation review of a graduating class", review, readRows);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
