// Preview windows: rights on printing and export, exports from the viewer, and
// the success notice.
#include "ReportFixture.h"

#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "reports/frmSuccess.h"
#include "reports/frmPrev.h"

#include <QAction>
#include <QPrintPreviewWidget>
#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QFile>
#include <QGraphicsView>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTemporaryDir>

using namespace reporttest;

namespace {

class Preview : public ReportDbTest {
protected:
    // The rights are decided from globals that outlive a test, so they are emptied here; otherwise
    // the user or report code of one test would decide what the next one may print.
    void TearDown() override
    {
        gMaUser.clear();
        gLaQuantri = false;
        gMaNDBaocao.clear();
        ReportDbTest::TearDown();
    }
    // Each call builds a new report, so two previews never share one. Its single label keeps it to
    // one page, which the page counts in ShowAndExport rely on.
    static std::shared_ptr<report::Report> smallReport()
    {
        auto r = std::make_shared<report::Report>();
        report::Label *l = r->detail().addLabel();
        l->caption = QStringLiteral("Bảng điểm học phần");
        l->width = 4000;
        l->height = 300;
        l->borderBottom = report::BorderThin;
        return r;
    }
};

TEST_P(Preview, RightsOnPrintAndExport)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES ('an', 'BC_DSLOP', 1), "
                               "('an', 'BC_DSTHI', 0), ('an', 'BC_BDLHP', NULL), ('binh', 'BC_DSLOP', 1)"));
    struct Case {
        bool staff;
        const char *user;
        const char *right;
        bool allowed;
    };
    // The quoted user code must be looked up as plain text and match no row. The last two cases
    // show that a teacher's right does not come from Rights, where 'an' does hold BC_DSLOP, and
    // that the report code is compared with its case.
    const Case cases[] = {
        {true, "an", "BC_DSLOP", true},
        {true, "an", "BC_DSTHI", false},   // Ok false
        {true, "an", "BC_BDLHP", false},   // Ok Null
        {true, "an", "BC_TKB", false},     // no row
        {true, "an' OR '1'='1", "BC_DSTHI", false},
        {false, "gv01", "BC_BDLHP", true}, // teachers: three reports, whatever Rights holds
        {false, "gv01", "BC_DSDDA", true},
        {false, "gv01", "BC_DSGRID", true},
        {false, "an", "BC_DSLOP", false},
        {false, "gv01", "bc_dsgrid", false},
    };
    for (const Case &c : cases) {
        gLaQuantri = c.staff;
        gMaUser = QString::fromUtf8(c.user);
        gMaNDBaocao = QLatin1String(c.right);
        EXPECT_EQ(KiemtraQuyenBC(), c.allowed) << c.user << " " << c.right;
        // Built after the three globals are set, and anew for each case, so its tools reflect the
        // rights of this case.
        frmPrev w;
        EXPECT_EQ(w.ARV->printTool()->isEnabled(), c.allowed);
        for (const char *tool : {"Excel", "Acrobat", "Html", "Picture"}) {
            ASSERT_NE(w.ARV->tool(QLatin1String(tool)), nullptr);
            EXPECT_EQ(w.ARV->tool(QLatin1String(tool))->isEnabled(), c.allowed) << tool;
        }
    }
    // The modal preview always offers them.
    gLaQuantri = true;
    // This user has no row in Rights, so the same globals would leave the tools of frmPrev
    // disabled.
    gMaUser = QStringLiteral("nobody");
    frmPrev2 modal;
    EXPECT_TRUE(modal.ARV->printTool()->isEnabled());
    EXPECT_TRUE(modal.ARV->tool(QStringLiteral("Excel"))->isEnabled());
}

TEST_P(Preview, ShowAndExport)
{
    // A teacher with one of the three open reports may export without any row in Rights, so this
    // test seeds none.
    gLaQuantri = false;
    gMaNDBaocao = QStringLiteral("BC_DSGRID");
    auto first = smallReport();
    auto second = smallReport();
    frmPrev *a = report::ShowPreview({first, QStringLiteral("Danh sách 1")});
    frmPrev *b = report::ShowPreview({second, QStringLiteral("Danh sách 2")});
    // The global follows the preview shown last, while the first window keeps its own report and
    // title.
    EXPECT_EQ(gBaocao, second);
    EXPECT_EQ(a->windowTitle(), QStringLiteral("Danh sách 1"));
    EXPECT_EQ(a->ARV->pages().size(), 1);
    EXPECT_EQ(b->ARV->preview()->pageCount(), 1);
    // From here on a may be gone and is not touched again; the events are run so that whatever its
    // closing set off is done before b exports.
    a->close();
    QApplication::processEvents();
    // Closing one preview leaves the other working; a name without extension stays as typed.
    QTemporaryDir dir;
    for (const char *tool : {"Excel", "Acrobat", "Html", "Picture"}) {
        const QString path = dir.filePath(QLatin1String(tool));
        b->ARV->exportTo(QLatin1String(tool), path);
        QFile f(path);
        ASSERT_TRUE(f.exists()) << tool;
        EXPECT_GT(f.size(), 100) << tool;
    }
    // The path carries no extension, so the format has to come from the tool's name; the file's
    // first bytes prove it.
    QFile pdf(dir.filePath(QStringLiteral("Acrobat")));
    ASSERT_TRUE(pdf.open(QIODevice::ReadOnly));
    EXPECT_TRUE(pdf.read(5).startsWith("%PDF"));
    // The folder "missing" does not exist, and a file that cannot be written must reach the caller
    // as an exception.
    EXPECT_THROW(b->ARV->exportTo(QStringLiteral("Acrobat"), dir.filePath(QStringLiteral("missing/x.pdf"))),
                 std::runtime_error);
    b->close();
    QApplication::processEvents();
}

// Esc in the page view closes the preview, alone and in a work-area frame.
TEST_P(Preview, EscClosesThePreview)
{
    for (const bool framed : {false, true}) {
        SCOPED_TRACE(framed ? "framed" : "alone");
        QMdiArea area;
        // A QPointer turns null when its object is destroyed, which is how the test tells a
        // deleted window from one merely hidden.
        QPointer<frmPrev> p = report::ShowPreview({smallReport(), QStringLiteral("Danh sách")});
        QPointer<QMdiSubWindow> frame;
        if (framed) {
            frame = area.addSubWindow(p);
            // Without this attribute a closed frame would be hidden and live on in the area, and
            // the null check on frame would fail.
            frame->setAttribute(Qt::WA_DeleteOnClose);
            frame->show();
        }
        auto *view = p->ARV->preview()->findChild<QGraphicsView *>();
        ASSERT_TRUE(view);
        // The key goes to the viewport, the inner widget that has the page under it, so it must
        // find its way from there up to the window.
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &esc);
        // deleteLater() waits for an event loop, and none runs here, so the pending deletions are
        // delivered by hand before the pointers are read.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(p.isNull());
        EXPECT_TRUE(frame.isNull());
        // Does nothing once Esc has destroyed the window; if it has not, this keeps a failed round
        // from leaving its preview to the next.
        delete p;
    }
}

// The done notice does not hold the program: the action goes on at once
// while it shows its text, and it closes itself after 700 ms; shown again
// while up, with another text, it stays its full time again.
TEST_P(Preview, SuccessNoticeShowsWithoutWaitingAndClosesItself)
{
    // Looks for a visible notice, since a closed one may still exist as a hidden top-level widget.
    const auto shown = []() -> frmSuccess * {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *n = qobject_cast<frmSuccess *>(w); n && n->isVisible())
                return n;
        return nullptr;
    };
    QElapsedTimer t;
    t.start();
    ShowSuccess(QStringLiteral("Xóa xong"));
    EXPECT_LT(t.elapsed(), 400) << "the action waited for its notice";
    frmSuccess *notice = shown();
    ASSERT_TRUE(notice);
    EXPECT_EQ(notice->lblSuccess->text(), QStringLiteral("Xóa xong"));
    QTest::qWait(400);
    // Taken before the second call, when about 300 ms of the first 700 remain. A notice that kept
    // its old timer would close that soon and miss the 650 ms asked for at the end.
    const qint64 again = t.elapsed();
    ShowSuccess(QStringLiteral("Lưu xong"));
    EXPECT_EQ(gThamso, QStringLiteral("Lưu xong"));
    // The same window must take the new text; a second notice on top of the first would fail here.
    ASSERT_EQ(shown(), notice);
    EXPECT_EQ(notice->lblSuccess->text(), QStringLiteral("Lưu xong"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !notice->isVisible(); }, 5000));
    // 50 ms under the full 700, as leeway for a timer that fires a little early.
    EXPECT_GE(t.elapsed() - again, 650);
}

CAD_DB_TEST(Preview);

} // namespace
