/*
 * Shows a finished report on screen and sends its pages to a printer or a file. A viewer holds the
 * report and runs it. Preview, printing and export all draw from that same list of pages, so what
 * is seen is what comes out. One flag decides whether output is allowed: it greys the tools and is
 * checked again in their handlers. The embedded window sets that flag from the account's right
 * when it is built, so the report's right code must be in the global before then, while the modal
 * window leaves it on.
 */
#include "reports/frmPrev.h"

#include "reports/Render.h"
#include "shared/Globals.h"
#include "shared/modFiles.h"
#include "shared/modMessage.h"

#include <QAction>
#include <QDir>
#include <QLabel>
#include <QMdiSubWindow>
#include <QPrintDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QScreen>
#include <QKeyEvent>
#include <QToolBar>
#include <QVBoxLayout>

bool KiemtraQuyenBC()
{
    if (gLaQuantri) {
        // A null result counts as no right, so output is allowed only when a non-zero Ok comes
        // back for this user and this right code.
        const db::Value ok = gConnection.scalar(QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"),
                                                {gMaUser, gMaNDBaocao});
        return !ok.isNull() && ok.toInt() != 0;
    }
    // Here the right depends on the report code alone: the database is not asked, and any other
    // code is refused.
    return gMaNDBaocao == QLatin1String("BC_BDLHP") || gMaNDBaocao == QLatin1String("BC_DSDDA")
           || gMaNDBaocao == QLatin1String("BC_DSGRID");
}

namespace {
// The caption serves as button text, as lookup key and, after "act", as the action's object name,
// so changing one also means changing the comparisons in exportTo.
struct ExportKind {
    const char *caption;
    const char *extension;
};
// Spreadsheets are written as .xlsx and pictures as PNG, one file per page.
constexpr ExportKind kExports[] = {
    {"Excel", ".xlsx"},
    {"Acrobat", ".pdf"},
    {"Html", ".html"},
    {"Picture", ".png"},
};

// Matches the caption exactly, including case, and returns null for an unknown one, which callers
// treat as nothing to do.
const ExportKind *exportKind(const QString &caption)
{
    for (const ExportKind &k : kExports)
        if (caption == QLatin1String(k.caption))
            return &k;
    return nullptr;
}
} // namespace

ReportViewer::ReportViewer(QWidget *parent)
    : QWidget(parent), m_printer(std::make_unique<QPrinter>(QPrinter::HighResolution))
{
    setObjectName(QStringLiteral("ARV"));
    m_toolbar = new QToolBar(this);
    m_preview = new QPrintPreviewWidget(m_printer.get(), this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_toolbar);
    layout->addWidget(m_preview, 1);

    m_print = m_toolbar->addAction(QStringLiteral("In"), this, &ReportViewer::onPrint);
    m_print->setObjectName(QStringLiteral("actPrint"));
    m_toolbar->addSeparator();
    // Page numbers in the preview widget start at 1, so the last page equals pageCount().
    m_toolbar->addAction(QStringLiteral("Trang đầu"), m_preview, [this] { m_preview->setCurrentPage(1); });
    m_toolbar->addAction(QStringLiteral("Trang trước"), m_preview,
                         [this] { m_preview->setCurrentPage(m_preview->currentPage() - 1); });
    m_toolbar->addAction(QStringLiteral("Trang sau"), m_preview,
                         [this] { m_preview->setCurrentPage(m_preview->currentPage() + 1); });
    m_toolbar->addAction(QStringLiteral("Trang cuối"), m_preview,
                         [this] { m_preview->setCurrentPage(m_preview->pageCount()); });
    m_toolbar->addSeparator();
    m_toolbar->addAction(QStringLiteral("Phóng to"), m_preview, [this] { m_preview->zoomIn(); });
    m_toolbar->addAction(QStringLiteral("Thu nhỏ"), m_preview, [this] { m_preview->zoomOut(); });
    m_toolbar->addAction(QStringLiteral("Vừa trang"), m_preview, [this] { m_preview->fitInView(); });
    m_toolbar->addAction(QStringLiteral("Vừa chiều rộng"), m_preview, [this] { m_preview->fitToWidth(); });
    m_toolbar->addSeparator();
    for (const ExportKind &k : kExports) {
        const QString caption = QLatin1String(k.caption);
        // The caption is captured by value because the local string is gone by the time the button
        // is clicked.
        QAction *a = m_toolbar->addAction(caption, this, [this, caption] { onExport(caption); });
        a->setObjectName(QStringLiteral("act") + caption);
        m_exports << a;
    }
    // The preview widget draws nothing itself: on each refresh it hands over a printer, and the
    // report's pages are painted onto it. Before a report is set there is nothing to paint.
    connect(m_preview, &QPrintPreviewWidget::paintRequested, this, [this](QPrinter *printer) {
        if (m_report)
            report::printPages(m_report->run(), *printer);
    });
}

ReportViewer::~ReportViewer() = default;

void ReportViewer::setReport(std::shared_ptr<report::Report> r)
{
    m_report = std::move(r);
    if (!m_report)
        return;
    // The pages are needed before the refresh, because the first one gives the paper size and
    // orientation for the whole preview. An empty report keeps the printer's current layout.
    const QVector<report::Page> &p = m_report->run();
    if (!p.isEmpty()) {
        m_printer->setFullPage(true);
        m_printer->setPageLayout(report::pageLayoutOf(p.first()));
    }
    m_preview->updatePreview();
    m_preview->fitToWidth();
}

const QVector<report::Page> &ReportViewer::pages() const
{
    // A static empty list lets the method return a reference that stays valid when there is no
    // report or it has not run yet; asking for pages never starts a run.
    static const QVector<report::Page> none;
    return m_report && m_report->hasRun() ? m_report->run() : none;
}

void ReportViewer::setOutputAllowed(bool allowed)
{
    m_allowed = allowed;
    m_print->setEnabled(allowed);
    for (QAction *a : std::as_const(m_exports))
        a->setEnabled(allowed);
}

QAction *ReportViewer::tool(const QString &caption) const
{
    for (QAction *a : m_exports)
        if (a->text() == caption)
            return a;
    return nullptr;
}

void ReportViewer::exportTo(const QString &caption, const QString &path)
{
    // An unknown caption, no report or an empty report writes no file and raises no error. Since
    // the caption is checked here, the last branch below can only be Picture.
    if (!exportKind(caption) || !m_report)
        return;
    const QVector<report::Page> &p = pages();
    if (p.isEmpty())
        return;
    const QString title = windowTitle();
    if (caption == QLatin1String("Excel"))
        report::exportXlsx(p, path);
    else if (caption == QLatin1String("Acrobat"))
        report::exportPdf(p, path, title);
    else if (caption == QLatin1String("Html"))
        report::exportHtml(p, path, title);
    else
        report::exportPng(p, path);
}

void ReportViewer::onExport(const QString &caption)
{
    const ExportKind *k = exportKind(caption);
    if (!k || !m_allowed)
        return;
    // The name is used as typed: no extension is added to it.
    const QString path = modFiles::ShowSaveDialog(QLatin1String(k->extension), this, QStringLiteral("Xuất báo cáo"));
    // An empty path means no file was chosen.
    if (path.isEmpty())
        return;
    try {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        exportTo(caption, path);
        QGuiApplication::restoreOverrideCursor();
    } catch (const std::exception &e) {
        // The wait cursor is a stacked override, so it must be popped on the failure path too, and
        // before the message box so that the box shows a normal cursor.
        QGuiApplication::restoreOverrideCursor();
        modMessage::MsgCritical(QString::fromUtf8(e.what()));
    }
}

void ReportViewer::onPrint()
{
    if (!m_allowed || !m_report)
        return;
    // A separate printer keeps the choices made in the dialog away from the one behind the
    // preview. Its layout is set before the dialog opens, so the dialog starts from the report's
    // own paper.
    QPrinter printer(QPrinter::HighResolution);
    printer.setFullPage(true);
    if (!pages().isEmpty())
        printer.setPageLayout(report::pageLayoutOf(pages().first()));
    QPrintDialog dialog(&printer, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    try {
        report::printPages(pages(), printer);
    } catch (const std::exception &e) {
        modMessage::MsgCritical(QString::fromUtf8(e.what()));
    }
}

namespace {

// Esc closes the preview as it closes every dialog, with its frame when it
// sits in the work area. Keys the page view and the tools leave reach here.
class EscCloses : public QObject {
public:
    // The filter is a child of the window it watches, so it is freed together with it and needs no
    // other owner.
    explicit EscCloses(QWidget *preview) : QObject(preview), m_preview(preview) { preview->installEventFilter(this); }

protected:
    bool eventFilter(QObject *, QEvent *e) override
    {
        if (e->type() != QEvent::KeyPress)
            return false;
        const auto *k = static_cast<QKeyEvent *>(e);
        // Esc with a modifier held is passed on like any other key.
        if (k->key() != Qt::Key_Escape || k->modifiers() != Qt::NoModifier)
            return false;
        // Inside an MDI area the parent widget is the subwindow frame, so the frame is closed.
        // With any other parent, or none, the cast gives null and the preview itself is closed.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(m_preview->parentWidget()))
            frame->close();
        else
            m_preview->close();
        return true;
    }

private:
    QWidget *m_preview;
};

} // namespace

frmPrev::frmPrev(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmPrev"));
    // Closing the window deletes it, so a pointer to it must not be used afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    setStyleSheet(QStringLiteral("frmPrev { background: #CDE0F9; }"));
    ARV = new ReportViewer(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->addWidget(ARV);
    // The right is read once, here; changing the global code later does not affect a window
    // already open.
    ARV->setOutputAllowed(KiemtraQuyenBC());
    new EscCloses(this);
}

frmPrev2::frmPrev2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPrev2"));
    setModal(true);
    setStyleSheet(QStringLiteral("frmPrev2 { background: #E4EBFC; }"));
    bmSkin = new QLabel(QStringLiteral("Bản in dữ liệu"), this);
    bmSkin->setObjectName(QStringLiteral("bmSkin"));
    bmSkin->setFixedHeight(27);
    bmSkin->setContentsMargins(6, 0, 6, 0);
    ARV = new ReportViewer(this);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->addWidget(bmSkin);
    layout->addWidget(ARV, 1);
    setWindowTitle(bmSkin->text());
    if (const QScreen *screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Integer arithmetic: an available area of 1920 by 1040 gives a window of 1536 by 936.
        resize(area.width() * 4 / 5, area.height() * 9 / 10);
        // Subtracting the window's own centre from the area's centre gives the top-left corner, so
        // the resize must come first. With the area above starting at 0,0 that is (959,519) minus
        // (767,467), or (192,52).
        move(area.center() - rect().center());
    }
}
