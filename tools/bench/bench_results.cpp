// The academic-standing review window on the generated institution: two
// classes of about 50 students reviewed and listed for their eighth term,
// beside a plain read of the rows the review reads. Figures only.
#include "BenchKit.h"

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

void openReview(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickClasses(c);
    gTinhtrangHienthi = QStringLiteral("0,1,2,3");
    int rows = 0;
    for (auto _ : st) {
        frmXetHocvu w(p.classes, QStringLiteral("bench"));
        w.cboHocky->setListIndex(w.cboHocky->FindItem(p.term, bmTxCombo::bmSItemText));
        w.XetHocvu();
        rows = w.Grid->Rows();
    }
    st.counters["rows"] = rows;
}

void readReview(benchmark::State &st, db::Connection &c)
{
    const Pick p = pickClasses(c);
    db::Params p1, p2, p3;
    const QString students = QStringLiteral("SELECT * FROM Sinhvien WHERE %1").arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, p1));
    const QString enrolments = QStringLiteral("SELECT A.* FROM SinhvienLopHP A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE %1")
                                   .arg(db::codelist::in(c, QStringLiteral("B.MaL"), p.classes, p2));
    const QString summaries = QStringLiteral("SELECT A.* FROM TongketHK A INNER JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE %1")
                                  .arg(db::codelist::in(c, QStringLiteral("B.MaL"), p.classes, p3));
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, students, p1) + benchkit::readAll(c, enrolments, p2) + benchkit::readAll(c, summaries, p3);
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure("Standing review of two classes of 50, eighth term", openReview, readReview);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
