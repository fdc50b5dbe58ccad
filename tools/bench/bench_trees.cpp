// The main window on the generated institution: its four trees built through
// their tabs, the class list of a whole level walked from the class tree, and
// a student search by name. Figures only; nothing is asserted.
#include "BenchKit.h"
#include "shared/modMessage.h"

#include "mainwindow/MainLists.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modTimkiem.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/MessageBox.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "students/StudentList.h"

#include <QBoxLayout>
#include <QCoreApplication>
#include <QGroupBox>
#include <QLineEdit>
#include <QStackedWidget>
#include <QTableView>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>

#include <array>
#include <functional>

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
        // Shown as the program opens it, fitted to the screen.
        benchkit::showAsOpened(*main);
        return main;
    }();
    return w;
}

// What the main window reads once, when it opens: the column sets of the
// student and teacher lists under the tabs with their captions, the names of
// the look-ups their columns show, the room types, and the rights of the
// tabs' actions.
void readWindowFrame(db::Connection &c)
{
    const QString user = gMaUser;
    // The captions of the lists' columns: the window asks for those of the
    // table's columns, which are the table's captions.
    const auto captions = [&](const char *table, const char *tableName) {
        benchkit::readAll(c, QStringLiteral("SELECT FldName, Tengoi FROM %1 WHERE TblName = ? ORDER BY ID").arg(QLatin1String(table)),
                          {QLatin1String(tableName)});
    };
    captions("TabCfg", "Sinhvien");
    captions("TabCfgGV", "Giaovien");
    benchkit::readAll(c, QStringLiteral("SELECT FldName, Tencot FROM TabCfg2 WHERE Show = 1 ORDER BY TT"));
    benchkit::readAll(c, QStringLiteral("SELECT FldName, TenCot, Align, Width FROM TabCfgGV WHERE TblName = ? AND Show = 1 ORDER BY STT, ID"),
                      {QStringLiteral("Giaovien")});
    benchkit::readAll(c, QStringLiteral("SELECT FldName, Tencot, Align, Width FROM TabCfgGV2 WHERE Show = 1 ORDER BY TT"));
    QStringList lookups;
    for (const auto &[key, name, table] : {std::tuple{"MaQT", "Quoctich", "Quoctich"}, std::tuple{"MaDT", "Dantoc", "Dantoc"},
                                           std::tuple{"MaTG", "Tongiao", "Tongiao"}, std::tuple{"MaKV", "Khuvuc", "Khuvuc"},
                                           std::tuple{"MaDTCS", "DTCS", "DTCS"}, std::tuple{"MaDCS", "TenDCS", "Chinhsach"},
                                           std::tuple{"MaTPGD", "TPGD", "TPGD"}, std::tuple{"MaCV", "Chucvu", "Chucvu"},
                                           std::tuple{"MaHV", "Hocvi", "Hocvi"}, std::tuple{"MaHH", "Hocham", "Hocham"}})
        lookups << QStringLiteral("SELECT CAST(%1 AS TEXT), CAST(%2 AS TEXT) FROM %3").arg(QLatin1String(key), QLatin1String(name), QLatin1String(table));
    benchkit::readAll(c, lookups.join(QStringLiteral(" UNION ALL ")));
    benchkit::readAll(c, QStringLiteral("SELECT MaLP, Loaiphong FROM Loaiphong ORDER BY TT"));
    QStringList rights;
    for (const char *right : {"QL_HS_SV_ADD", "QL_HS_SV_EDT", "QL_HS_SV_DEL", "QL_DKHP", "QL_HS_SV_MOVE", "TC_LHP_KHOADK", "TC_LHP_CNDS",
                              "TC_LHP_XOADS", "QL_HS_GV_ADD", "QL_HS_GV_EDT", "QL_HS_GV_DEL", "QL_HS_GV_MOVE", "DL_PH_ADD", "DL_PH_EDT",
                              "DL_PH_DEL", "DL_PH_MOVE"})
        rights << QLatin1String(right);
    db::Params p{user};
    benchkit::readAll(c, QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok <> 0 AND ") + db::codelist::inOne(c, QStringLiteral("MaND"), rights, p), p);
}

const bool registered = [] {
    benchkit::figure(
        "Main window: the four trees through their tabs",
        [](benchmark::State &st, db::Connection &) {
            frmMain *w = mainWindow();
            // Shown again for this figure's engine, untimed, at the size it
            // takes on the screen: its floor's window takes it.
            w->hide();
            benchkit::showAsOpened(*w);
            int nodes = 0;
            for (auto _ : st) {
                nodes = 0;
                for (int tab = 1; tab <= 4; ++tab) {
                    w->tree(tab)->Clear();
                    w->ChonTab(tab);
                    // Each tab's tree painted, as its user sees it.
                    QCoreApplication::processEvents();
                    nodes += w->tree(tab)->NodeCount();
                }
            }
            st.counters["nodes"] = nodes;
        },
        // The floor: what the window reads once when it opens (the lists'
        // column sets and their look-ups, the rights of the tabs), then, each
        // time, the account's rights and the four trees' rows read in their
        // order and the same nodes built with a plain model. Each tab is shown
        // as the window shows it: in a plain window of its size, the tree in
        // a pane of the width the window's pane takes on that tab, the tab's
        // search field under it, the tab's list (its columns, no rows yet)
        // brought to the front beside it and the tab's two tools in the tool
        // row, painted.
        [](benchmark::State &st, db::Connection &c) {
            readWindowFrame(c);
            // The window first: the tree and the lists laid out in it go before it.
            QWidget window;
            benchkit::PlainTree tree;
            // With the pictures the window's trees show.
            const std::unique_ptr<bmImageList> images(bmImageList::treeImages());
            tree.setImages(images.get());
            auto *rows = new QVBoxLayout(&window);
            rows->setContentsMargins(0, 0, 0, 0);
            // The row no wider than the window: the window folds its tools
            // where they do not fit; here they are cut off.
            auto *tools = new QWidget;
            tools->setMinimumWidth(1);
            auto *toolRow = new QHBoxLayout(tools);
            toolRow->setContentsMargins(0, 0, 0, 0);
            rows->addWidget(tools);
            // The tools every tab shows, then two of each tab's own.
            for (const char *text : {"Hồ sơ", "Danh sách", "Thoát"}) {
                auto *b = new QToolButton;
                b->setText(QString::fromUtf8(text));
                toolRow->addWidget(b);
            }
            QVector<QToolButton *> tabTools;
            for (const char *text : {"Hồ sơ SV", "Danh sách SV", "Sinh viên", "Danh sách LHP", "Giáo viên", "Danh sách GV", "Phòng học", "Danh sách phòng"}) {
                auto *b = new QToolButton;
                b->setText(QString::fromUtf8(text));
                toolRow->addWidget(b);
                tabTools << b;
            }
            toolRow->addStretch();
            auto *work = new QHBoxLayout;
            rows->addLayout(work, 1);
            auto *pane = new QWidget;
            auto *paneRows = new QVBoxLayout(pane);
            paneRows->setContentsMargins(0, 0, 0, 0);
            paneRows->addWidget(tree.view(), 3);
            auto *searches = new QStackedWidget;
            for (int tab = 1; tab <= 4; ++tab) {
                auto *box = new QGroupBox(QStringLiteral("Tìm kiếm"));
                (new QVBoxLayout(box))->addWidget(new QLineEdit);
                searches->addWidget(box);
            }
            paneRows->addWidget(searches, 1);
            work->addWidget(pane);
            // The lists under the tabs, their columns as the window shows
            // them before a node is chosen: students, sections, teachers, rooms.
            // What the window shows on each tab, read from it before the
            // timing: its pane's width and the columns its list shows.
            std::array<int, 4> paneWidths{}, columns{};
            {
                const benchkit::Untimed learn;
                frmMain *w = mainWindow();
                for (int tab = 1; tab <= 4; ++tab) {
                    w->ChonTab(tab);
                    QCoreApplication::processEvents();
                    paneWidths[tab - 1] = w->LeftPan->width();
                    if (const bmSheet *g = mainlists::grid(w->listWindow(tab)); g && g->model())
                        for (int k = 0; k < g->model()->columnCount(); ++k)
                            columns[tab - 1] += g->isColumnHidden(k) ? 0 : 1;
                }
            }
            std::array<benchkit::PlainGrid, 4> lists;
            auto *front = new QStackedWidget;
            for (int tab = 0; tab < 4; ++tab) {
                lists[tab].show(columns[tab], {});
                front->addWidget(lists[tab].view());
            }
            work->addWidget(front, 1);
            benchkit::showAsUser(window);

            // Each tree built under the waiting notice, as the window's, then its tab shown.
            const auto shown = [&](int tab, const std::function<int()> &build) {
                modMessage::ShowWaiting();
                const int built = build();
                modMessage::HideWaiting();
                pane->setFixedWidth(paneWidths[tab - 1]);
                searches->setCurrentIndex(tab - 1);
                for (int i = 0; i < tabTools.size(); ++i)
                    tabTools[i]->setVisible(i / 2 == tab - 1);
                front->setCurrentIndex(tab - 1);
                QCoreApplication::processEvents();
                return built;
            };
            const auto groups = [&](int tab, const QString &sql, const QString &name, const QString &kept) {
                return shown(tab, [&] { return benchkit::groupTreeFloor(c, tree, sql.arg(db::dialect::orderText(c, name)), {gMaUser}, kept); });
            };
            int nodes = 0;
            for (auto _ : st) {
                benchkit::readAll(c, QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok = 1"), {gMaUser});
                nodes = shown(1, [&] { return benchkit::classTreeFloor(c, tree); });
                nodes += shown(2, [&] { return benchkit::sectionTreeFloor(c, tree); });
                nodes += groups(3,
                                QStringLiteral("SELECT MaDV, Donvi, MaDVcha FROM Donvi WHERE MaDV IN "
                                               "(SELECT MaDV FROM RightsDonvi WHERE MaUser = ? AND Ok = 1) ORDER BY %1, MaDV"),
                                QStringLiteral("Donvi"), gKeyDVLuu);
                nodes += groups(4,
                                QStringLiteral("SELECT MaNP, Nhomphong, MaNPcha FROM Nhomphong WHERE MaNP IN "
                                               "(SELECT MaNP FROM RightsNhomphong WHERE MaUser = ? AND Ok = 1) ORDER BY %1, MaNP"),
                                QStringLiteral("Nhomphong"), gKeyNPLuu);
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
    // The search's floor: the classes the account sees and their names, and
    // the students of the shown statuses whose names match, in name order.
    benchkit::figure("Student search by name", search, [](benchmark::State &st, db::Connection &c) {
        QStringList statuses;
        for (int s : studentlist::ShownStatuses())
            statuses << QString::number(s);
        db::Params p;
        const QString shown = db::codelist::in(c, QStringLiteral("A.Tinhtrang"), statuses, p);
        p << db::dialect::likePattern(QStringLiteral("Nguyễn")) << db::dialect::likePattern(QStringLiteral("h"));
        const QString sql = QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten, A.MaL FROM Sinhvien A WHERE %1 AND %2 AND %3 ORDER BY %4, %5, A.MaSV")
                                .arg(shown, db::dialect::likeLiteral(QStringLiteral("A.Holot")), db::dialect::likeLiteral(QStringLiteral("A.Ten")),
                                     db::dialect::orderText(c, QStringLiteral("A.Ten")), db::dialect::orderText(c, QStringLiteral("A.Holot")));
        // The fields offered, read once as the search's are: the columns' captions and the user's column set.
        benchkit::readAll(c, QStringLiteral("SELECT FldName, Tengoi FROM TabCfg WHERE TblName = ? ORDER BY ID"), {QStringLiteral("Sinhvien")});
        benchkit::readAll(c, QStringLiteral("SELECT FldName, Tencot FROM TabCfg2 WHERE Show = 1 ORDER BY TT"));
        qint64 rows = 0;
        for (auto _ : st) {
            benchkit::readAll(c, QStringLiteral("SELECT MaL FROM RightsLop WHERE MaUser = ? AND Ok = 1"), {gMaUser});
            benchkit::readAll(c, QStringLiteral("SELECT MaL, Tenlop FROM Lop"));
            rows = benchkit::readAll(c, sql, p);
        }
        st.counters["rows"] = double(rows);
    });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
