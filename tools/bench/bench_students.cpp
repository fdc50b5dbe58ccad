// The student list window on the generated institution: a list of about
// 2,000 students and one of 20,000, each opened whole (lookups, column set,
// the class load and the grid) with eleven columns shown, five of them
// lookups, beside a plain read of the shown columns of the same rows and of
// the lookups. Figures only.
#include "BenchKit.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "students/StudentList.h"
#include "students/frmDS.h"

namespace {

// The columns the lists show while timing: names, dates and the lookups.
const char *const kShown[] = {"MaSV", "Maso", "Holot", "Ten", "Gioitinh", "Ngaysinh", "MaQT", "MaDT", "MaTG", "MaKV", "MaDTCS"};

void showColumns(db::Connection &c)
{
    int stt = 1;
    for (const char *f : kShown) {
        const QString fld = QLatin1String(f);
        const int width = fld == QLatin1String("MaSV") ? 0 : 80;
        if (c.exec(QStringLiteral("UPDATE TabCfg SET Show = 1, Width = ?, STT = ? WHERE FldName = ?"), {width, stt, fld}) == 0)
            c.exec(QStringLiteral("INSERT INTO TabCfg (FldName, TblName, Tengoi, TenCot, Width, Show, Align, STT) "
                                  "VALUES (?, 'SinhVien', ?, ?, ?, 1, 0, ?)"),
                   {fld, fld, fld, width, stt});
        ++stt;
    }
}

// Classes in code order until their students reach the number wanted.
QStringList classesFor(db::Connection &c, int wanted)
{
    QStringList classes;
    int students = 0;
    c.forEach(QStringLiteral("SELECT MaL, count(*) FROM Sinhvien GROUP BY MaL ORDER BY MaL"), {}, [&](const QSqlQuery &q) {
        if (students >= wanted)
            return;
        classes << q.value(0).toString();
        students += q.value(1).toInt();
    });
    return classes;
}

// The floor reads the shown columns and what the list orders and filters by,
// not the whole of each student's row.
QString listQuery(db::Connection &c, const QStringList &classes, db::Params &params)
{
    QStringList columns;
    for (const char *f : kShown)
        columns << QLatin1String(f);
    columns << QStringLiteral("MaL") << QStringLiteral("TT") << QStringLiteral("Tinhtrang");
    return QStringLiteral("SELECT %1 FROM Sinhvien WHERE %2 ORDER BY MaL, TT")
        .arg(columns.join(QStringLiteral(", ")), db::codelist::in(c, QStringLiteral("MaL"), classes, params));
}

// Code and name of each lookup a shown column names.
QStringList lookupQueries()
{
    studentlist::LoadDSTruongSV();
    QStringList out;
    for (const TruongFK &fk : std::as_const(gDSTruongSV))
        for (const char *f : kShown)
            if (fk.KeyColumn.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
                out << QStringLiteral("SELECT %1, %2 FROM %3").arg(fk.KeyColumn, fk.NameColumn, fk.Table);
    return out;
}

benchkit::Body openList(int wanted)
{
    return [wanted](benchmark::State &st, db::Connection &c) {
        showColumns(c);
        const QStringList classes = classesFor(c, wanted);
        gDSLop = db::codelist::make(classes);
        gKeyLSH = classes.value(0).left(1);
        gTinhtrangHienthi = QStringLiteral("0,1,2,3");
        int rows = 0;
        for (auto _ : st) {
            frmDS w;
            w.SetupGrid();
            w.LoadDanhsach();
            rows = w.Grid->Rows();
        }
        st.counters["rows"] = rows;
        st.counters["classes"] = double(classes.size());
    };
}

benchkit::Body readList(int wanted)
{
    return [wanted](benchmark::State &st, db::Connection &c) {
        db::Params params;
        const QString sql = listQuery(c, classesFor(c, wanted), params);
        const QStringList lookups = lookupQueries();
        qint64 rows = 0;
        for (auto _ : st) {
            rows = benchkit::readAll(c, sql, params);
            for (const QString &l : lookups)
                benchkit::readAll(c, l);
        }
        st.counters["rows"] = double(rows);
    };
}

const bool registered = [] {
    benchkit::figure("Student list of 2,000 students", openList(2000), readList(2000));
    benchkit::figure("Student list of 20,000 students", openList(20000), readList(20000));
    return true;
}();

} // namespace

BENCHKIT_MAIN()
