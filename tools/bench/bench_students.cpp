// The student list window on the generated institution: a list of about
// 2,000 students and one of 20,000, each opened whole (lookups, column set,
// the class load and the grid) with eleven columns shown, five of them
// lookups, beside a plain read of what the window reads: its column sets and
// rights, the shown columns of the same rows and the shown lookups. Figures
// only.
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

// The floor: the window's frame (column sets, rights, the shown look-ups),
// its students with the shown columns and what the list shows beside them
// (class, status and its decision), in its order, and the latest status
// entry of those on leave or gone, the rows in a plain grid.
benchkit::Body readList(int wanted)
{
    return [wanted](benchmark::State &st, db::Connection &c) {
        studentlist::LoadDSTruongSV();
        const benchkit::ListWindow window{QStringLiteral("Sinhvien"), QStringLiteral("TabCfg"), QStringLiteral("TabCfg2"),
                                          {QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT"), QStringLiteral("QL_HS_SV_DEL"),
                                           QStringLiteral("QL_DKHP"), QStringLiteral("QL_HS_SV_MOVE")},
                                          gDSTruongSV.mid(0, gSoTruongSV)};
        const QStringList shown = window.shown(c);
        QStringList columns{QStringLiteral("S.MaSV"), QStringLiteral("S.MaL"), QStringLiteral("S.Tinhtrang"), QStringLiteral("S.QD"),
                            QStringLiteral("S.NgaykyQD"), QStringLiteral("L.Tenlop")};
        for (const QString &f : shown)
            columns << QStringLiteral("S.") + f;
        const QStringList classes = classesFor(c, wanted);
        db::Params params, away;
        const QString sql = QStringLiteral("SELECT %1 FROM Sinhvien S LEFT JOIN Lop L ON L.MaL = S.MaL WHERE %2 "
                                           "ORDER BY S.MaL, S.TT NULLS FIRST, S.MaSV")
                                .arg(columns.join(QStringLiteral(", ")), db::codelist::in(c, QStringLiteral("S.MaL"), classes, params));
        const QString history = QStringLiteral("SELECT MaSV, Noidung, Quyetdinh, Ngaybatdau, Ngayketthuc FROM QTHoctap WHERE MaSV IN "
                                               "(SELECT MaSV FROM Sinhvien WHERE %1 AND Tinhtrang IN (1, 2)) "
                                               "ORDER BY MaSV, Thoigian DESC NULLS LAST")
                                    .arg(db::codelist::in(c, QStringLiteral("MaL"), classes, away));
        qint64 rows = 0;
        for (auto _ : st) {
            benchkit::PlainGrid grid;
            window.readFrame(c, shown);
            rows = grid.fill(c, sql, params);
            benchkit::readAll(c, history, away);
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
