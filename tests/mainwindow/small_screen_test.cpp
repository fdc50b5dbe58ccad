// The program on a 1366 x 768 screen, as on many office laptops: the main
// window within the screen; the tree pane one width, its names whole and its
// four tabs in sight, with each tab and each window in front; the record form
// whole or scrolled, never cut; a record deleted elsewhere reloaded; the
// preview's export dialog in Vietnamese with the program's overwrite
// question; no shadow or fade where no compositor draws them.
// ctest runs these as mainwindow_x_small on a virtual X server of that size.
#include "OnScreen.h"

#include "reports/ShowReport.h"
#include "reports/frmPrev.h"
#include "reports/frmSuccess.h"
#include "shared/RecordForm.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/frmDropShadow.h"
#include "shared/modFiles.h"
#include "students/StudentRecord.h"

#include <QAction>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTreeView>
#include <cstdlib>
#include <cstring>
#include <xcb/xcb.h>

namespace on_screen_test {

const QString kStudent = kClass + QStringLiteral("_004");

class OnSmallScreen : public OnScreen {
protected:
    void SetUp() override
    {
        OnScreen::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        const QScreen *s = QGuiApplication::primaryScreen();
        if (!s || s->geometry().size() != QSize(1366, 768))
            GTEST_SKIP() << "needs a 1366 x 768 screen: ctest runs these as mainwindow_x_small";
        // Names as an institution writes them.
        row("Lop", {{"MaL", "C20CNT02"}, {"Tenlop", "DH22KTDN1 Kế toán doanh nghiệp khóa 22"}, {"TT", 2}, {"MaNG", "CCNT"}});
        row("Lop", {{"MaL", "C20CNT03"}, {"Tenlop", "DH22KTDN2 Kế toán doanh nghiệp khóa 22"}, {"TT", 3}, {"MaNG", "CCNT"}});
        for (const char *l : {"C20CNT02", "C20CNT03"})
            row("RightsLop", {{"MaUser", "daotao"}, {"MaL", l}, {"Ok", 1}});
        row("Quoctich", {{"MaQT", "VN"}, {"Quoctich", "Việt Nam"}});
        row("Tongiao", {{"MaTG", "PG"}, {"Tongiao", "Phật giáo"}});
        row("Sinhvien", {{"MaSV", kStudent}, {"MaL", kClass}, {"TT", 4}, {"Maso", "22100104"}, {"Holot", "Phạm Thị"},
                         {"Ten", "Dung"}, {"Tinhtrang", 0}, {"Noisinh", "Thừa Thiên Huế"}, {"MaQT", "VN"}, {"MaTG", "PG"},
                         {"Email", "dung.pt@sv.edu.vn"}, {"Ghichu", "Lớp trưởng"}, {"SBDThiDH", "17576671"}});
    }

    // The record form of the student, in front of the work area.
    QPointer<RecordForm> openRecord()
    {
        QPointer<RecordForm> form = qobject_cast<RecordForm *>(
            forms::open(QStringLiteral("frmHoso"), {{QStringLiteral("MaSV"), kStudent}, {QStringLiteral("Key"), kClass}}));
        waitFor([] { return false; }, 400);
        return form;
    }

    // Everything the user should read with this window in front: the main
    // window within the screen, the pane at its width with its names whole
    // and its four tabs in sight, the window whole or scrolled.
    void expectReadable(int pane, const std::string &when)
    {
        const QRect free = m_main->screen()->availableGeometry();
        EXPECT_TRUE(free.contains(m_main->frameGeometry()))
            << when << ": the window at " << m_main->frameGeometry().width() << "x" << m_main->frameGeometry().height();
        EXPECT_EQ(m_main->LeftPan->width(), pane) << when;
        const QTabBar *tabs = m_main->bmTab->tabBar();
        EXPECT_LE(tabs->tabRect(tabs->count() - 1).right(), tabs->width()) << when << ": the last tab is cut";
        expectNamesWhole(m_main->currentTab(), when);
        expectFrontWholeOrScrolled(when);
    }
};

TEST_P(OnSmallScreen, TheMainWindowFitsAndEveryNameAndFieldCanBeRead)
{
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    const QRect free = m_main->screen()->availableGeometry();
    EXPECT_TRUE(free.contains(m_main->frameGeometry()));
    // The class tree open on its classes, as a user finds them.
    bmTreeView *classes = m_main->bmTreeLSH;
    for (int n = 1; n <= classes->NodeCount(); ++n)
        classes->scrollToItem(classes->item(n));
    QTabBar *tabs = m_main->bmTab->tabBar();
    for (int tab = 1; tab <= 4; ++tab) {
        ASSERT_TRUE(clickAt(tabs, tabs->tabRect(tab - 1)));
        ASSERT_TRUE(waitFor([this, tab] { return m_main->currentTab() == tab; }));
        waitFor([] { return false; }, 300);
        expectNamesWhole(tab, "tab " + std::to_string(tab));
    }
    ASSERT_TRUE(clickAt(tabs, tabs->tabRect(0)));
    ASSERT_TRUE(waitFor([this] { return m_main->currentTab() == 1; }));
    waitFor([] { return false; }, 300);
    // From here the pane keeps its width, whatever comes in front.
    const int pane = m_main->LeftPan->width();
    for (int tab = 1; tab <= 4; ++tab) {
        m_main->ShowListWindow(tab);
        waitFor([] { return false; }, 300);
        expectReadable(pane, "list " + std::to_string(tab) + " in front");
    }
    QPointer<RecordForm> form = openRecord();
    ASSERT_TRUE(form);
    expectReadable(pane, "the record form in front");
    // Each field shows its value whole, and the sheet is never squeezed: a
    // form narrower than it scrolls.
    const auto *scroll = form->findChild<QScrollArea *>(QStringLiteral("picNen"));
    ASSERT_TRUE(scroll);
    const QWidget *sheet = scroll->widget();
    EXPECT_GE(sheet->width(), sheet->sizeHint().width());
    if (sheet->width() > scroll->viewport()->width()) {
        EXPECT_TRUE(scroll->horizontalScrollBar()->isVisible());
    }
    for (const char *column : {"Noisinh", "Email", "Ghichu", "SBDThiDH", "Maso"}) {
        const QLineEdit *e = form->field(QLatin1String(column));
        ASSERT_TRUE(e) << column;
        EXPECT_FALSE(e->text().isEmpty()) << column;
        EXPECT_GE(e->width() - 8, e->fontMetrics().horizontalAdvance(e->text())) << column << ": " << e->text().toStdString();
    }
    for (const char *column : {"MaQT", "MaTG"})
        EXPECT_FALSE(form->lookupBox(QLatin1String(column))->SelItemText().isEmpty()) << column;
    // Its tool bar folds what does not fit, and every button stays reachable.
    for (const char *button : {"cmdSave", "cmdNew", "cmdDel", "cmdXoaanhHS"})
        EXPECT_TRUE(form->findChild<QToolButton *>(QLatin1String(button))) << button;

    QWidget *log = forms::open(QStringLiteral("frmNhatky"));
    ASSERT_TRUE(log);
    waitFor([] { return false; }, 300);
    expectReadable(pane, "the activity log in front");
    EXPECT_TRUE(messages.isEmpty()) << messages.join(QLatin1Char('\n')).toStdString();
}

// Lưu on a record another workstation deleted, then Nạp lại: the window says
// the record is gone, naming the student as it showed him, and closes;
// no other student takes his place in it.
TEST_P(OnSmallScreen, NapLaiOnARecordDeletedElsewhereClosesItsWindow)
{
    for (const char *right : {"QL_HS_SV_ADD", "QL_HS_SV_EDT"})
        row("Rights", {{"MaUser", "daotao"}, {"MaND", right}, {"Ok", 1}});
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    QPointer<RecordForm> form = openRecord();
    ASSERT_TRUE(form);
    ASSERT_TRUE(form->cmdSave->isEnabled());
    const studentrecord::FieldSet &fields = studentrecord::UndergraduateFields();
    studentrecord::DeleteRecord(kStudent, studentrecord::SnapshotOf(studentrecord::LoadRecord(kStudent), fields), fields);

    QLineEdit *place = form->field(QStringLiteral("Noisinh"));
    ASSERT_TRUE(clickAt(place, place->rect()));
    ASSERT_TRUE(waitFor([place] { return place->hasFocus(); }));
    ASSERT_TRUE(xdotool({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), QStringLiteral(" x")}));
    ASSERT_TRUE(waitFor([&form] { return form->DaSua; }));
    answer = true; // Nạp lại
    ASSERT_TRUE(clickAt(form->cmdSave, form->cmdSave->rect()));
    EXPECT_TRUE(waitFor([&form] { return !form || !form->isVisible(); })) << messages.join(QLatin1Char('|')).toStdString();
    const QString said = messages.join(QLatin1Char('|'));
    EXPECT_TRUE(said.contains(QStringLiteral("22100104 Phạm Thị Dung vừa bị xóa ở máy khác hoặc cửa sổ khác"))) << said.toStdString();
    EXPECT_FALSE(said.contains(kStudent)) << said.toStdString();
    for (const QMdiSubWindow *sub : m_main->MDITab->subWindowList())
        EXPECT_FALSE(sub->widget() && sub->widget()->inherits("RecordForm"));
}

// The preview's export: the program's save dialog, in Vietnamese, typed into
// as a user does; a file that exists is replaced only after the program's
// own question, and No leaves it as it was.
TEST_P(OnSmallScreen, ThePreviewExportsThroughTheProgramsDialog)
{
    row("Rights", {{"MaUser", "daotao"}, {"MaND", "BC_DSGRID"}, {"Ok", 1}});
    openMain();
    if (HasFatalFailure() || IsSkipped())
        return;
    gMaNDBaocao = QStringLiteral("BC_DSGRID");
    auto report = std::make_shared<report::Report>();
    report::Label *label = report->detail().addLabel();
    label->caption = QStringLiteral("Danh sách lớp");
    label->width = 4000;
    label->height = 300;
    frmPrev *preview = report::ShowPreview({report, QStringLiteral("Danh sách lớp")});
    ASSERT_TRUE(preview);
    QAction *pdf = preview->ARV->tool(QStringLiteral("Acrobat"));
    ASSERT_TRUE(pdf && pdf->isEnabled());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("danhsach.pdf"));
    {
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    for (const bool replace : {false, true}) {
        SCOPED_TRACE(replace ? "Yes" : "No");
        // The dialog's texts, read while it is up.
        QStringList texts;
        QTimer reader;
        QObject::connect(&reader, &QTimer::timeout, [&texts] {
            auto *dlg = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            if (!dlg || !texts.isEmpty() || !dlg->isVisible())
                return;
            texts << dlg->windowTitle();
            for (const char *name : {"lookInLabel", "fileNameLabel", "fileTypeLabel"})
                if (const auto *l = dlg->findChild<QLabel *>(QLatin1String(name)))
                    texts << l->text();
            if (const auto *box = dlg->findChild<QDialogButtonBox *>())
                for (const QAbstractButton *b : box->buttons())
                    texts << b->text();
            if (const auto *details = dlg->findChild<QTreeView *>(QStringLiteral("treeView")))
                for (int c = 0; c < details->header()->count(); ++c)
                    texts << details->model()->headerData(c, Qt::Horizontal).toString();
        });
        reader.start(50);
        answer = replace;
        messages.clear();
        typedInto(QStringLiteral("Xuất báo cáo"),
                  {{QStringLiteral("sleep"), QStringLiteral("0.3")},
                   {QStringLiteral("key"), QStringLiteral("ctrl+a")},
                   {QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("10"), path},
                   {QStringLiteral("key"), QStringLiteral("Return")}},
                  [pdf] { pdf->trigger(); });
        reader.stop();
        EXPECT_EQ(texts, QStringList({"Xuất báo cáo", "Tìm trong:", "Tên tệp tin:", "Kiểu tệp tin:", "Lưu", "Hủy bỏ", "Tên",
                                      "Kích thước", "Kiểu", "Ngày sửa"}));
        EXPECT_EQ(messages, QStringList{modFiles::OverwriteQuestion()});
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.read(4), replace ? QByteArray("%PDF") : QByteArray("old"));
    }
    preview->close();
}

// Shadows and fades are translucent windows: with no compositing manager on
// the X server they would be opaque black, so none is made; once a manager
// holds the screen's selection they are.
TEST_P(OnSmallScreen, ShadowsAndFadesOnlyWhereACompositorDrawsThem)
{
    const auto shadowed = [] {
        QWidget dlg;
        dlg.resize(200, 100);
        dlg.show();
        modHethong::CenterForm(&dlg, false, true);
        return dlg.findChildren<frmDropShadow *>().size();
    };
    const auto fades = [] {
        auto *fade = new fFadeRect;
        fade->setForceFade(true);
        QPointer<fFadeRect> alive(fade);
        QPixmap source(40, 20);
        source.fill(Qt::white);
        fade->FadeRect(0, 0, 10, 10, 40, 20, source);
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        const bool shown = alive && alive->isVisible();
        delete alive.data();
        return shown;
    };
    ASSERT_FALSE(effects::Composited()) << "the virtual X server runs no compositing manager";
    EXPECT_EQ(shadowed(), 0);
    EXPECT_FALSE(fades());

    // A stand-in manager: a window of its own holding _NET_WM_CM_S0.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    ASSERT_FALSE(xcb_connection_has_error(c));
    const xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    const xcb_window_t owner = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, owner, screen->root, 0, 0, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, 0, nullptr);
    const char *const selection = "_NET_WM_CM_S0";
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(std::strlen(selection)), selection), nullptr);
    ASSERT_TRUE(atom);
    xcb_set_selection_owner(c, owner, atom->atom, XCB_CURRENT_TIME);
    std::free(atom);
    xcb_flush(c);
    EXPECT_TRUE(waitFor([] { return effects::Composited(); }, 3000));
    EXPECT_EQ(shadowed(), 2);
    EXPECT_TRUE(fades());
    xcb_disconnect(c);
    EXPECT_TRUE(waitFor([] { return !effects::Composited(); }, 3000));
}

} // namespace on_screen_test

using on_screen_test::OnSmallScreen;
CAD_DB_TEST(OnSmallScreen);
