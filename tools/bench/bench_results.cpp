// The academic-standing review window on the generated institution: two
// classes of about 50 students reviewed and listed for their eighth term,
// beside a plain read of the columns and rows the review reads. Figures only.
#include "BenchKit.h"

#include "grades/StudentRecord.h"

#include "results/frmXetHocvu.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"

namespace {

// Two classes of the same course year whose sizes are nearest 50, and their eighth term.
struct Pick {
    QStringList classes;
    QString term;
};

Pick pickClasses(db::Connection &c)
{
    Pick p;
    // The latest course year that has reached its eighth term.
    const int lastYear = c.scalar(QStringLiteral("SELECT MAX(MaHK) FROM LopHP")).toString().left(2).toInt();
    const QString before = QStringLiteral("%1").arg(lastYear - 2, 2, 10, QLatin1Char('0')) + QLatin1Char('0');
    c.forEach(QStringLiteral("SELECT MaL, count(*), MAX(MaHKdau) FROM Sinhvien WHERE MaHKdau < ? GROUP BY MaL "
                             "ORDER BY MAX(MaHKdau) DESC, abs(count(*) - 50), MaL"),
              {before}, [&p](const QSqlQuery &q) {
                  if (p.classes.size() < 2)
                      p.classes << q.value(0).toString();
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
    params = {p.term};
    const QString rows = QStringLiteral("MaHK = ? AND MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)")
                             .arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, params));
    keep.add(QStringLiteral("TongketHK"), rows, params);
    keep.stale(QStringLiteral("TongketHK"), kFigures, rows, params);
    keep.take();
    return rows;
}

int review(const Pick &p)
{
    frmXetHocvu w(p.classes, QStringLiteral("bench"));
    w.cboHocky->setListIndex(w.cboHocky->FindItem(p.term, bmTxCombo::bmSItemText));
    w.XetHocvu();
    return w.Grid->Rows();
}

void openReview(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickClasses(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params params;
    keepFigures(keep, c, p, params);
    int rows = 0;
    for (auto _ : st) {
        rows = review(p);
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = rows;
}

// The review's reads, each once for both classes: the look-ups the window
// opens with, the students and their records, the term's stored figures,
// the term's discipline, and their tuition due and paid up to the term.
void readReview(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickClasses(c);
    db::Params classes;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, classes);
    const QString students = QStringLiteral("%1 IN (SELECT S.MaSV FROM Sinhvien S WHERE ") + in + QLatin1Char(')');
    const auto with = [&](db::Params extra) { return classes + extra; };
    const QList<QPair<QString, db::Params>> reads = {
        {QStringLiteral("SELECT MIN(MaHK) FROM Hocky"), {}},
        {QStringLiteral("SELECT MIN(MaLHP) FROM LopHP"), {}},
        {QStringLiteral("SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000"), {}},
        {QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("TK_XETHVHK")}},
        {QStringLiteral("SELECT S.MaL, Tenlop FROM Lop S WHERE ") + in, classes},
        {QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.MaHKdau FROM Sinhvien S WHERE %1 "
                        "AND S.Tinhtrang IN (0, 1, 2, 3) ORDER BY S.MaL, S.TT, S.MaSV")
             .arg(in),
         classes},
        {QStringLiteral("SELECT A.MaSV, A.DiemRL, A.DTBBon, A.DTBTLBon, A.SotinchiTL, A.XHnam, A.XHhoc, A.SttHK, A.KQxetHV, "
                        "A.GhichuKQxetHV, A.GhichuHV FROM TongketHK A JOIN Sinhvien S ON A.MaSV = S.MaSV WHERE %1 AND A.MaHK = ?")
             .arg(in),
         with({p.term})},
        {QStringLiteral("SELECT K.MaSV, H.HinhthucKL, K.Lydo FROM QTKyluat K JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL WHERE %1 "
                        "AND K.MaHK = ? ORDER BY K.MaSV, K.TT, K.ID")
             .arg(students.arg(QStringLiteral("K.MaSV"))),
         with({p.term})},
        {QStringLiteral("SELECT B.MaSV, SUM(B.HocphiPhainop) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                        "AND A.MaHK <= ? GROUP BY B.MaSV")
             .arg(students.arg(QStringLiteral("B.MaSV"))),
         with({p.term})},
        {QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE %1 AND MaHK <= ? AND MaKT = ? GROUP BY MaSV")
             .arg(students.arg(QStringLiteral("MaSV"))),
         with({p.term, QStringLiteral("555")})},
    };
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    benchkit::Keep keep(c);
    db::Params kept;
    const QString stale = keepFigures(keep, c, p, kept);
    const QVector<QVariantList> written = benchkit::writtenBy(keep, c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")},
                                                              kFigures, stale, kept, [&] { review(p); });
    const QVector<db::RowUpdate::Column> columns{
        {QStringLiteral("DTB"), db::ColumnType::Real},      {QStringLiteral("DTBTL"), db::ColumnType::Real},
        {QStringLiteral("DTBBon"), db::ColumnType::Real},   {QStringLiteral("DTBTLBon"), db::ColumnType::Real},
        {QStringLiteral("SotinchiTL"), db::ColumnType::Real}, {QStringLiteral("XHnam"), db::ColumnType::Int},
        {QStringLiteral("XHhoc"), db::ColumnType::Int},     {QStringLiteral("SttHK"), db::ColumnType::Int},
        {QStringLiteral("KQxetHV"), db::ColumnType::Text},  {QStringLiteral("GhichuKQxetHV"), db::ColumnType::Text}};
    benchkit::noteFloor("computes the term's term and cumulative averages plainly, and a warning where they fall short");
    benchkit::noteFloor("the figures the job stores, in one committed multi-row update");
    qint64 rows = 0;
    int warned = 0;
    for (auto _ : st) {
        benchkit::PlainAverages averages({p.term});
        rows = benchkit::readRecords(c, p.classes,
                                     grades::Curriculum | grades::Enrolments | grades::Results | grades::Disciplines | grades::Terms,
                                     averages.row());
        warned = 0;
        for (const auto &student : averages.compute())
            for (const auto &f : student)
                warned += (f.cumulativeBon >= 0 && f.cumulativeBon < 1.2f) || (f.termBon >= 0 && f.termBon < 0.8f);
        for (const auto &r : reads)
            rows += benchkit::readAll(c, r.first, r.second);
        db::Transaction tx(c);
        benchkit::updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, columns, written);
        tx.commit();
        keep.putBack(st);
    }
    keep.putBack();
    st.counters["rows"] = double(rows);
    st.counters["written"] = double(written.size());
    st.counters["warned"] = warned;
}

const bool registered = [] {
    benchkit::figure("Standing review of two classes of 50, eighth term", openReview, readReview);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
