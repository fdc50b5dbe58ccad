// The student list window on the generated institution: the list of one
// class of the 2022 intake, of that whole intake, of about 2,000 students and
// of 20,000, each opened whole (lookups, column set, the class load and the
// grid) with eleven columns shown, five of them lookups, beside a plain read
// of what the window reads: its column sets and rights, the shown columns of
// the same rows and the shown lookups, in a plain grid. And a student's record
// window opened, and saved with one change. Figures only.
#include "BenchKit.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordForm.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "students/StudentList.h"
#include "students/frmDS.h"

#include <QApplication>
#include <QLineEdit>
#include <QSqlRecord>
#include <QTimer>
#include <QVBoxLayout>
#include <memory>

namespace {

// The columns the lists show while timing: names, dates and the lookups.
const char *const kShown[] = {"MaSV", "Maso", "Holot", "Ten", "Gioitinh", "Ngaysinh", "MaQT", "MaDT", "MaTG", "MaKV", "MaDTCS"};

// The column set is put back once the figure is done.
void showColumns(db::Connection &c, benchkit::Keep &keep)
{
    keep.add(QStringLiteral("TabCfg"), QStringLiteral("1 = 1"));
    keep.take();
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

using Classes = std::function<QStringList(db::Connection &)>;

Classes about(int wanted)
{
    return [wanted](db::Connection &c) { return classesFor(c, wanted); };
}

// Classes of the 2022 intake in code order, at most limit of them.
Classes intake(int limit)
{
    return [limit](db::Connection &c) {
        QStringList out;
        c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE 'C22%' AND Tuyensinh = 0 ORDER BY MaL LIMIT %1").arg(limit), {},
                  [&](const QSqlQuery &q) { out << q.value(0).toString(); });
        return out;
    };
}

benchkit::Body openList(const Classes &chosen)
{
    return [chosen](benchmark::State &st, db::Connection &c) {
        benchkit::Keep keep(c);
        showColumns(c, keep);
        const QStringList classes = chosen(c);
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
        keep.putBack();
        st.counters["rows"] = rows;
        st.counters["classes"] = double(classes.size());
    };
}

// The floor: the window's frame (column sets, rights, the shown look-ups),
// its students with the shown columns and what the list shows beside them
// (class, status and its decision), in its order, and the latest status
// entry of those on leave or gone, the rows in a plain grid.
benchkit::Body readList(const Classes &chosen)
{
    return [chosen](benchmark::State &st, db::Connection &c) {
        benchkit::Keep keep(c);
        showColumns(c, keep);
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
        const QStringList classes = chosen(c);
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
        keep.putBack();
        st.counters["rows"] = double(rows);
    };
}

// The student whose record holds the most history rows (family, work,
// residence, awards, discipline, study), and his class.
QPair<QString, QString> fullRecord(db::Connection &c)
{
    QPair<QString, QString> out;
    c.forEach(QStringLiteral("SELECT S.MaSV, S.MaL FROM Sinhvien S JOIN (SELECT MaSV, count(*) AS n FROM (SELECT MaSV FROM QuanheGD "
                             "UNION ALL SELECT MaSV FROM QTCongtac UNION ALL SELECT MaSV FROM QTTamtru UNION ALL SELECT MaSV FROM QTKhenthuong "
                             "UNION ALL SELECT MaSV FROM QTKyluat UNION ALL SELECT MaSV FROM QTHoctap) H GROUP BY MaSV) N ON N.MaSV = S.MaSV "
                             "ORDER BY N.n DESC, S.MaSV LIMIT 1"),
              {}, [&](const QSqlQuery &q) { out = {q.value(0).toString(), q.value(1).toString()}; });
    return out;
}

std::unique_ptr<RecordForm> openRecord(const QPair<QString, QString> &student)
{
    return std::unique_ptr<RecordForm>(
        qobject_cast<RecordForm *>(forms::create(QStringLiteral("frmHoso"), {{QStringLiteral("MaSV"), student.first}, {QStringLiteral("Key"), student.second}})));
}

// The record window opened on the student: his row with the photo, the
// look-up lists of its boxes, and the six history grids.
void openRecordWindow(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    int rows = 0;
    for (auto _ : st) {
        const auto w = openRecord(student);
        if (!w || w->code().isEmpty()) {
            st.SkipWithError("the record did not open");
            break;
        }
        rows = 0;
        for (bmSheet *g : w->findChildren<bmSheet *>())
            rows += g->Rows();
    }
    st.counters["rows"] = rows;
}

// Its floor: the student's row whole, the names of the register's look-ups
// in one statement, and the history tables read as the window reads them,
// each shown in a plain grid, the fields in plain boxes.
void readRecord(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    studentlist::LoadDSTruongSV();
    QStringList lookups;
    for (const TruongFK &fk : gDSTruongSV.mid(0, gSoTruongSV))
        lookups << QStringLiteral("SELECT %1, %2 FROM %3").arg(fk.KeyColumn, fk.NameColumn, fk.Table);
    lookups.removeDuplicates();
    const QStringList history{
        QStringLiteral("SELECT A.MaQH, B.Quanhe, A.Hoten, A.Namsinh, A.Nghenghiep, A.Hokhau, A.Ghichu, A.ID FROM QuanheGD A "
                       "INNER JOIN Quanhe B ON A.MaQH = B.MaQH WHERE A.MaSV = ? ORDER BY B.TT, A.TT, A.ID"),
        QStringLiteral("SELECT A.Tunam, A.Dennam, A.Lamgi, A.Odau, A.Chucvu, A.ID FROM QTCongtac A WHERE A.MaSV = ? ORDER BY A.TT, A.ID"),
        QStringLiteral("SELECT A.Ngay, A.MaHTTT, B.HinhthucTT, A.Diachi, A.Dienthoai, A.Chunha, A.Ghichu, A.ID FROM QTTamtru A "
                       "INNER JOIN HinhthucTT B ON A.MaHTTT = B.MaHTTT WHERE A.MaSV = ? ORDER BY A.Ngay, A.ID"),
        QStringLiteral("SELECT A.MaHK, A.MaHTKT, B.HinhthucKT, A.Lydo, A.Quyetdinh, A.Ngay, A.Ghichu, A.ID FROM QTKhenthuong A "
                       "INNER JOIN HinhthucKT B ON A.MaHTKT = B.MaHTKT WHERE A.MaSV = ? ORDER BY A.MaHK, A.TT, A.ID"),
        QStringLiteral("SELECT A.MaHK, A.MaHTKL, B.HinhthucKL, A.Lydo, A.Quyetdinh, A.Tungay, A.Denngay, A.ID FROM QTKyluat A "
                       "INNER JOIN HinhthucKL B ON A.MaHTKL = B.MaHTKL WHERE A.MaSV = ? ORDER BY A.MaHK, A.TT, A.ID"),
        QStringLiteral("SELECT Thoigian, Noidung, Ghichu FROM QTHoctap WHERE MaSV = ? ORDER BY Thoigian")};
    qint64 rows = 0;
    for (auto _ : st) {
        QWidget form;
        auto *layout = new QVBoxLayout(&form);
        rows = 0;
        benchkit::forEach(c, QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = ?"), {student.first}, [&](const QSqlQuery &q) {
            for (int i = 0; i < q.record().count(); ++i)
                layout->addWidget(new QLineEdit(q.value(i).toString(), &form));
            ++rows;
        });
        if (!lookups.isEmpty())
            rows += benchkit::readAll(c, lookups.join(QStringLiteral(" UNION ALL ")));
        std::vector<std::unique_ptr<benchkit::PlainGrid>> grids;
        for (const QString &sql : history) {
            grids.push_back(std::make_unique<benchkit::PlainGrid>());
            rows += grids.back()->fill(c, sql, {student.first});
        }
    }
    st.counters["rows"] = double(rows);
}

// What saving the record writes, put back after each run: his row, his
// history rows and the log.
void keepRecord(benchkit::Keep &keep, const QString &sv)
{
    for (const char *t : {"Sinhvien", "QuanheGD", "QTCongtac", "QTTamtru", "QTKhenthuong", "QTKyluat"})
        keep.add(QLatin1String(t), QStringLiteral("MaSV = ?"), {sv});
    keep.addLog();
    keep.take();
}

// The window's Save with one change typed (the student's name), the window
// opened before each run untimed; the "saved" notice, up 0.7 s by design,
// timed until it shows.
void saveRecord(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    benchkit::Keep keep(c);
    keepRecord(keep, student.first);
    for (auto _ : st) {
        st.PauseTiming();
        auto w = openRecord(student);
        w->txtHoten->setText(w->txtHoten->text() + QStringLiteral(" An"));
        w->DaSua = true;
        QTimer closer;
        closer.setInterval(0);
        QObject::connect(&closer, &QTimer::timeout, [] {
            if (QWidget *notice = QApplication::activeModalWidget(); notice && notice->objectName() == QLatin1String("frmSuccess"))
                notice->close();
        });
        closer.start();
        st.ResumeTiming();
        const bool saved = w->cmdSave_Click();
        st.PauseTiming();
        closer.stop();
        w.reset();
        keep.putBack();
        st.ResumeTiming();
        if (!saved) {
            st.SkipWithError("the save was refused");
            break;
        }
    }
}

// Its floor: the row read again under the record's lock and compared, the
// changed names written and the log line, committed.
void saveRecordFloor(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    benchkit::Keep keep(c);
    keepRecord(keep, student.first);
    QString holot, ten;
    c.forEach(QStringLiteral("SELECT Holot, Ten FROM Sinhvien WHERE MaSV = ?"), {student.first}, [&](const QSqlQuery &q) {
        holot = q.value(0).toString();
        ten = q.value(1).toString();
    });
    benchkit::noteFloor("the row read under its lock and compared, the changed name and a log line written, committed");
    for (auto _ : st) {
        db::Transaction tx(c);
        db::dialect::lockRows(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {student.first});
        benchkit::readAll(c, QStringLiteral("SELECT * FROM Sinhvien WHERE MaSV = ?"), {student.first});
        benchkit::exec(c, QStringLiteral("UPDATE Sinhvien SET Holot = ?, Ten = ? WHERE MaSV = ?"),
                       {holot + QLatin1Char(' ') + ten, QStringLiteral("An"), student.first});
        benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                              .arg(db::dialect::now(c)),
                       {gMaUser, QStringLiteral("Hồ sơ sinh viên"), QStringLiteral("Sửa"), student.first});
        tx.commit();
        keep.putBack(st);
    }
}

const bool registered = [] {
    benchkit::figure("Student list of a class", openList(intake(1)), readList(intake(1)));
    benchkit::figure("Student list of a course year", openList(intake(1000)), readList(intake(1000)));
    benchkit::figure("Student list of 2,000 students", openList(about(2000)), readList(about(2000)));
    benchkit::figure("Student list of 20,000 students", openList(about(20000)), readList(about(20000)));
    benchkit::figure("Open a student record with its history grids", openRecordWindow, readRecord);
    benchkit::figure("Save one changed student record", saveRecord, saveRecordFloor);
    return true;
}();

} // namespace

BENCHKIT_MAIN()
