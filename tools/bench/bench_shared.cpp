// Shared services on the generated institution: a Recordset walk, the four
// trees and a cascaded delete,
// each beside a plain read of what it reads (for a walk, the same statement).
// Figures only; nothing is asserted.
#include "BenchKit.h"

#include "shared/Globals.h"
#include "shared/modMessage.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modHoso.h"
#include "shared/modTree.h"

#include <QCoreApplication>

namespace {

// A walk reads two fields of every row; its statement names them, as a
// window's statement names the columns it shows.
const QString kFields = QStringLiteral("MaSV, TT");

// 100,000 enrolments in the order the table holds them.
const QString kWalk = QStringLiteral("SELECT %1 FROM SinhvienLopHP LIMIT 100000").arg(kFields);

// Walks a snapshot the way windows do: every row, a few fields by name.
void walk(benchmark::State &st, const QString &sql, const db::Params &params)
{
    qint64 rows = 0;
    for (auto _ : st) {
        db::Recordset rs;
        modDeclares::OpenRS(rs, sql, params);
        rows = 0;
        for (rs.MoveFirst(); !rs.Eof(); rs.MoveNext()) {
            benchmark::DoNotOptimize(rs[QStringLiteral("MaSV")].toString());
            benchmark::DoNotOptimize(rs[QStringLiteral("TT")].toInt());
            ++rows;
        }
    }
    st.counters["rows"] = double(rows);
}

// The walk's floor: the same statement, read once with a plain query.
void walkFloor(benchmark::State &st, db::Connection &c, const QString &sql, const db::Params &params)
{
    qint64 rows = 0;
    for (auto _ : st)
        rows = benchkit::readAll(c, sql, params);
    st.counters["rows"] = double(rows);
}

const bool registered = [] {
    benchkit::figure(
        "OpenRS walk, 100,000 rows", [](benchmark::State &st, db::Connection &) { walk(st, kWalk, {}); },
        [](benchmark::State &st, db::Connection &c) { walkFloor(st, c, kWalk, {}); });

    // The main window's trees, as the administrator sees them.
    const auto tree = [](void (*build)(bmTreeView *)) {
        return [build](benchmark::State &st, db::Connection &) {
            bmTreeView view;
            // Shown and painted as its user sees it, the size of the floor's window.
            benchkit::showAsUser(view);
            int nodes = 0;
            for (auto _ : st) {
                build(&view);
                QCoreApplication::processEvents();
                nodes = view.NodeCount();
            }
            st.counters["nodes"] = nodes;
        };
    };
    // Each tree's floor reads its rows in its order (by name in the
    // Vietnamese collation where it sorts by name) and builds the same nodes
    // with a plain model, painted in a plain view shown as a window.
    const auto treeFloor = [](const std::function<int(db::Connection &, benchkit::PlainTree &)> &build) {
        return [build](benchmark::State &st, db::Connection &c) {
            benchkit::PlainTree tree;
            tree.showWindow();
            int nodes = 0;
            for (auto _ : st) {
                // The waiting notice up while it builds, as the tree's.
                modMessage::ShowWaiting();
                nodes = build(c, tree);
                modMessage::HideWaiting();
                QCoreApplication::processEvents();
            }
            st.counters["nodes"] = nodes;
        };
    };
    const auto groupTree = [](const QString &sql, const QString &nameColumn, const QString *kept) {
        return [sql, nameColumn, kept](db::Connection &c, benchkit::PlainTree &tree) {
            return benchkit::groupTreeFloor(c, tree, sql.arg(db::dialect::orderText(c, nameColumn)), {gMaUser}, *kept);
        };
    };
    benchkit::figure("Tree of home classes",
                     tree([](bmTreeView *t) { modTree::LoadTreeLop(t, nullptr, QStringLiteral("Lớp"), true, false); }),
                     treeFloor(benchkit::classTreeFloor));
    benchkit::figure("Tree of course sections", tree([](bmTreeView *t) { modTree::LoadTreeLopHP(t, nullptr); }),
                     treeFloor(benchkit::sectionTreeFloor));
    benchkit::figure("Tree of units", tree([](bmTreeView *t) { modTree::LoadTreeDonvi(t, nullptr); }),
                     treeFloor(groupTree(QStringLiteral("SELECT MaDV, Donvi, MaDVcha FROM Donvi WHERE MaDV IN "
                                                        "(SELECT MaDV FROM RightsDonvi WHERE MaUser = ? AND Ok = 1) ORDER BY %1, MaDV"),
                                         QStringLiteral("Donvi"), &gKeyDVLuu)));
    benchkit::figure("Tree of room groups", tree([](bmTreeView *t) { modTree::LoadTreeNhomphong(t, nullptr); }),
                     treeFloor(groupTree(QStringLiteral("SELECT MaNP, Nhomphong, MaNPcha FROM Nhomphong WHERE MaNP IN "
                                                        "(SELECT MaNP FROM RightsNhomphong WHERE MaUser = ? AND Ok = 1) ORDER BY %1, MaNP"),
                                         QStringLiteral("Nhomphong"), &gKeyNPLuu)));

    // Deleting a graduate with the whole of a student's history, committed as
    // the user's delete is and put back after each run (untimed); the floor
    // deletes the same rows table by table, committed.
    const auto graduate = [](db::Connection &c) {
        return c.scalar(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE Tinhtrang = 3 ORDER BY MaSV LIMIT 1")).toString();
    };
    // Every table the delete empties of the student's rows, children last.
    static const char *const tables[] = {"Sinhvien",     "SinhvienLopHP", "Dangkyhoc",      "Diemdanh",       "Danhsachthu",
                                         "Hocphi",       "Ketqua",        "KetquaLopHP1",   "KetquaLopHP2",   "KetquaLopHP1DC",
                                         "KetquaLopHP2DC", "QTCongtac",   "QTHoctap",       "QTKhenthuong",   "QTKyluat",
                                         "QTTamtru",     "QuanheGD",      "TongketHK",      "TongketNH",      "Baove",
                                         "Hoidong"};
    // The student's rows, the enrolment counts of his sections, which the
    // delete lowers, and the delete's log row.
    const auto keepStudent = [](benchkit::Keep &keep, const QString &sv) {
        db::Connection &c = gConnection;
        QStringList sections;
        c.forEach(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ?"), {sv},
                  [&](const QSqlQuery &q) { sections << q.value(0).toString(); });
        db::Params p;
        keep.add(QStringLiteral("LopHP"), db::codelist::in(c, QStringLiteral("MaLHP"), sections, p), p);
        for (const char *t : tables)
            keep.add(QLatin1String(t), QStringLiteral("MaSV = ?"), {sv});
        keep.addLog();
        keep.take();
    };
    benchkit::figure(
        "Cascaded delete of a student",
        [graduate, keepStudent](benchmark::State &st, db::Connection &c) {
            const QString sv = graduate(c);
            benchkit::Keep keep(c);
            keepStudent(keep, sv);
            for (auto _ : st) {
                modHoso::XoaSVHet(sv);
                keep.putBack(st);
            }
        },
        [graduate, keepStudent](benchmark::State &st, db::Connection &c) {
            const QString sv = graduate(c);
            benchkit::Keep keep(c);
            keepStudent(keep, sv);
            benchkit::noteFloor("his sections' enrolment counts lowered, the student's rows deleted table by table and the delete's "
                                "log line, committed");
            // The log line as the delete writes it, learnt from one untimed delete.
            QVariantList line;
            {
                const benchkit::Untimed learn;
                modHoso::XoaSVHet(sv);
                c.forEach(QStringLiteral("SELECT MaUser, Cuaso, Congviec, Ghichu FROM Nhatky WHERE ID = (SELECT MAX(ID) FROM Nhatky)"), {},
                          [&](const QSqlQuery &q) { line = {q.value(0), q.value(1), q.value(2), q.value(3)}; });
                keep.putBack();
            }
            qint64 rows = 0;
            for (auto _ : st) {
                rows = 0;
                db::Transaction tx(c);
                c.exec(QStringLiteral("UPDATE LopHP SET Dadangky = Dadangky - 1 WHERE Dadangky > 0 AND MaLHP IN "
                                      "(SELECT MaLHP FROM SinhvienLopHP WHERE MaSV = ?)"),
                       {sv});
                for (int i = int(std::size(tables)) - 1; i >= 0; --i)
                    rows += c.exec(QStringLiteral("DELETE FROM %1 WHERE MaSV = ?").arg(QLatin1String(tables[i])), {sv});
                benchkit::exec(c, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec, Ghichu) VALUES (%1, ?, ?, ?, ?)")
                                      .arg(db::dialect::now(c)),
                               line);
                tx.commit();
                keep.putBack(st);
            }
            st.counters["rows"] = double(rows);
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
