// The student list window on the generated institution: the list of one
// class of the 2022 intake, of that whole intake, of about 2,000 students and
// of 20,000, each opened whole (lookups, column set, the class load and the
// grid) with eleven columns shown, five of them lookups, beside a plain read
// of what the window reads: its column sets and rights, the shown columns of
// the same rows and the shown lookups, in a plain grid. And a student's record
// window opened and shown, and saved with one change. Figures only.
#include "BenchKit.h"
#include "Floors.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordForm.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "students/StudentList.h"
#include "students/StudentRecord.h"
#include "students/frmDS.h"

#include <QApplication>
#include <QLineEdit>
#include <QTimer>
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
        benchkit::quietPlatform();
        int rows = 0;
        for (auto _ : st) {
            auto w = std::make_unique<frmDS>();
            w->SetupGrid();
            w->LoadDanhsach();
            benchkit::showAsUser(*w);
            rows = w->Grid->Rows();
            const benchkit::BetweenRuns between(st);
            w.reset();
        }
        keep.putBack();
        st.counters["rows"] = rows;
        st.counters["classes"] = double(classes.size());
    };
}

// The floor (benchkit::StudentListFloor): the window's frame, its students
// with the set's columns in its order, the cells it shows in a plain grid
// shown as a window.
benchkit::Body readList(const Classes &chosen)
{
    return [chosen](benchmark::State &st, db::Connection &c) {
        benchkit::Keep keep(c);
        showColumns(c, keep);
        gTinhtrangHienthi = QStringLiteral("0,1,2,3"); // as the job lists them
        const benchkit::StudentListFloor floor(c, chosen(c));
        benchkit::quietPlatform();
        qint64 rows = 0;
        for (auto _ : st) {
            auto grid = std::make_unique<benchkit::PlainGrid>();
            rows = floor.run(c, *grid);
            grid->showWindow();
            const benchkit::BetweenRuns between(st);
            grid.reset();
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

// The record window opened on the student, shown and painted: his row with
// the photo, the look-up lists of its boxes, and the six history grids (one
// tab shown); closed untimed.
void openRecordWindow(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    benchkit::quietPlatform();
    int rows = 0;
    for (auto _ : st) {
        auto w = openRecord(student);
        if (!w || w->code().isEmpty()) {
            st.SkipWithError("the record did not open");
            break;
        }
        benchkit::showAsUser(*w);
        rows = 0;
        for (bmSheet *g : w->findChildren<bmSheet *>())
            rows += g->Rows();
        const benchkit::BetweenRuns between(st);
        w.reset();
    }
    st.counters["rows"] = rows;
}

// Its floor (benchkit::RecordFloor): the student's shown columns in plain
// boxes, the register's look-ups, the rights and the class's list, the
// history tables in plain grids on tabs, the form shown as a window.
void readRecord(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    const benchkit::RecordFloor floor(student.first, student.second);
    benchkit::quietPlatform();
    qint64 rows = 0;
    for (auto _ : st) {
        auto form = std::make_unique<QWidget>();
        std::vector<std::unique_ptr<benchkit::PlainGrid>> grids;
        rows = floor.run(c, *form, grids);
        benchkit::showAsUser(*form);
        const benchkit::BetweenRuns between(st);
        grids.clear();
        form.reset();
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
// opened and shown before each run untimed and idle; the "saved" notice
// timed until it is shown (it stays 0.7 s without holding the user).
void saveRecord(benchmark::State &st, db::Connection &c)
{
    const auto student = fullRecord(c);
    benchkit::Keep keep(c);
    keepRecord(keep, student.first);
    for (auto _ : st) {
        std::unique_ptr<RecordForm> w;
        {
            const benchkit::BetweenRuns between(st);
            w = openRecord(student);
            benchkit::showAsUser(*w);
            w->txtHoten->setText(w->txtHoten->text() + QStringLiteral(" An"));
            w->DaSua = true;
            benchkit::idle();
        }
        const bool saved = w->cmdSave_Click();
        {
            const benchkit::BetweenRuns between(st);
            w.reset();
            keep.putBack();
        }
        if (!saved) {
            st.SkipWithError("the save was refused");
            break;
        }
    }
}

// Its floor: the account's rights read (a save checks them where it runs),
// the record read again under its lock and compared, the changed names
// written and the log line, committed; what the user sees of it, the
// job's own waiting notice while it works and its "saved" notice after it
// (benchkit::PlainNotices), over the shown window.
// The record is the student row (the columns a save compares and keeps) and
// his five history tables: the save must compare them all, as the window
// showed and may write each of them, and a record changed elsewhere since it
// was loaded is refused, not written over. Around each run, untimed, the
// record window is opened, shown and closed as the job's is: both are timed
// after the same work.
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
    benchkit::noteFloor("the account's rights read, the row and its history rows read under its lock and compared, the changed name "
                        "and a log line written, committed; the job's waiting notice while it works and its \"saved\" notice after it; "
                        "the job's record window opened and shown before each run and closed after it, untimed");
    db::Params rights{gMaUser};
    const QString held = db::codelist::in(
        c, QStringLiteral("MaND"), {QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT"), QStringLiteral("QL_HS_SV_DEL")}, rights);
    const QString row = QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?")
                            .arg(studentrecord::SavedColumns(studentrecord::UndergraduateFields()).join(QStringLiteral(", ")));
    benchkit::PlainNotices notices;
    for (auto _ : st) {
        // The job's window opened and closed around each run, untimed.
        std::unique_ptr<RecordForm> w;
        {
            const benchkit::BetweenRuns between(st);
            w = openRecord(student);
            benchkit::showAsUser(*w);
            benchkit::idle();
        }
        notices.waiting();
        // The right to save is checked where the save runs.
        benchkit::readAll(c, QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok <> 0 AND %1").arg(held), rights);
        db::Transaction tx(c);
        db::dialect::lockRows(c, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {student.first});
        benchkit::readAll(c, row, {student.first});
        for (const char *t : {"QuanheGD", "QTCongtac", "QTTamtru", "QTKhenthuong", "QTKyluat"})
            benchkit::readAll(c, QStringLiteral("SELECT * FROM %1 WHERE MaSV = ?").arg(QLatin1String(t)), {student.first});
        benchkit::exec(c, QStringLiteral("UPDATE Sinhvien SET Holot = ?, Ten = ? WHERE MaSV = ?"),
                       {holot + QLatin1Char(' ') + ten, QStringLiteral("An"), student.first});
        benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                              .arg(db::dialect::now(c)),
                       {gMaUser, QStringLiteral("Hồ sơ sinh viên"), QStringLiteral("Sửa"), student.first});
        tx.commit();
        notices.done(QStringLiteral("Lưu xong"));
        const benchkit::BetweenRuns between(st);
        w.reset();
        keep.putBack();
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
