// The main window on the generated institution: its four trees built through
// their tabs, the class list of a whole level walked from the class tree, and
// a student search by name. Figures only; nothing is asserted.
#include "BenchKit.h"

#include "mainwindow/frmMain.h"
#include "mainwindow/modTimkiem.h"
#include "shared/Globals.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/MessageBox.h"
#include "shared/db/Dialect.h"

#include <QTimer>

namespace {

// One main window for the run; warnings of a check are answered without a screen.
frmMain *mainWindow()
{
    static frmMain *w = [] {
        controls::setMessageHandler([](const controls::MessageRequest &) { return int(controls::AnsOK); });
        auto *main = new frmMain;
        // The clock, the connection watchdog and the update check tick on
        // their own: their statements are no part of the figures.
        for (const char *name : {"Timer1", "Timer2", "timNetRenew"})
            if (auto *t = main->findChild<QTimer *>(QLatin1String(name)))
                t->stop();
        return main;
    }();
    return w;
}

const bool registered = [] {
    benchkit::figure(
        "Main window: the four trees through their tabs",
        [](benchmark::State &st, db::Connection &) {
            frmMain *w = mainWindow();
            int nodes = 0;
            for (auto _ : st) {
                nodes = 0;
                for (int tab = 1; tab <= 4; ++tab) {
                    w->tree(tab)->Clear();
                    w->ChonTab(tab);
                    nodes += w->tree(tab)->NodeCount();
                }
            }
            st.counters["nodes"] = nodes;
        },
        // The floor: the four trees' rows read in their order and the same
        // nodes built with a plain model.
        [](benchmark::State &st, db::Connection &c) {
            benchkit::PlainTree tree;
            const auto groups = [&](const QString &sql, const QString &name) {
                return benchkit::groupTreeFloor(c, tree, sql.arg(db::dialect::orderText(c, name)), {gMaUser});
            };
            int nodes = 0;
            for (auto _ : st) {
                nodes = benchkit::classTreeFloor(c, tree) + benchkit::sectionTreeFloor(c, tree);
                nodes += groups(QStringLiteral("SELECT MaDV, Donvi, MaDVcha FROM Donvi WHERE MaDV IN "
                                               "(SELECT MaDV FROM RightsDonvi WHERE MaUser = ? AND Ok = 1) ORDER BY %1, MaDV"),
                                QStringLiteral("Donvi"));
                nodes += groups(QStringLiteral("SELECT MaNP, Nhomphong, MaNPcha FROM Nhomphong WHERE MaNP IN "
                                               "(SELECT MaNP FROM RightsNhomphong WHERE MaUser = ? AND Ok = 1) ORDER BY %1, MaNP"),
                                QStringLiteral("Nhomphong"));
            }
            st.counters["nodes"] = nodes;
        });

    benchkit::figure("Main window: classes of a level from the class tree", [](benchmark::State &st, db::Connection &) {
        frmMain *w = mainWindow();
        w->ChonTab(1);
        qint64 classes = 0;
        for (auto _ : st) {
            gKeyLSH = QStringLiteral("C");
            w->SelectDSLop(0, false);
            classes = gDSLop.count(QLatin1Char(','));
        }
        st.counters["classes"] = double(classes);
    });

    // A common family name with a given-name fragment: many rows to show.
    const auto search = [](benchmark::State &st, db::Connection &) {
        const QVector<modTimkiem::Truong> fields = modTimkiem::TruongSV();
        qint64 rows = 0;
        for (auto _ : st)
            rows = modTimkiem::TimKiem(modTimkiem::Khung::SinhVien, fields, 0, QStringLiteral("Nguyễn h")).rows.size();
        st.counters["rows"] = double(rows);
    };
    benchkit::figure("Student search by name", search, [](benchmark::State &st, db::Connection &c) {
        qint64 rows = 0;
        for (auto _ : st)
            rows = benchkit::readAll(c, QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten FROM Sinhvien A WHERE %1 AND %2")
                                            .arg(db::dialect::likeLiteral(QStringLiteral("A.Holot")),
                                                 db::dialect::likeLiteral(QStringLiteral("A.Ten"))),
                                     {db::dialect::likePattern(QStringLiteral("Nguyễn")), db::dialect::likePattern(QStringLiteral("h"))});
        st.counters["rows"] = double(rows);
    });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
