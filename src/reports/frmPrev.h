#pragma once
// Report previews: the viewer (pages, zoom, print and the four exports) and
// the two windows around it: frmPrev, a child of the main window that offers
// printing and export by the report's right, and frmPrev2, a modal window
// that always offers them.
#include "reports/Layout.h"

#include <QDialog>
#include <QWidget>
#include <memory>

class QAction;
class QLabel;
class QPrinter;
class QPrintPreviewWidget;
class QToolBar;

// True when the signed-in account may print and export the report whose right
// code is gMaNDBaocao: a staff account by its Rights row, a teacher account for
// the section grade sheets, attendance lists and grid prints only.
bool KiemtraQuyenBC();

class ReportViewer : public QWidget {
    Q_OBJECT
public:
    explicit ReportViewer(QWidget *parent = nullptr);
    ~ReportViewer() override;

    // Runs the report (once) and shows its pages; the viewer keeps it alive.
    void setReport(std::shared_ptr<report::Report> report);
    std::shared_ptr<report::Report> report() const { return m_report; }
    const QVector<report::Page> &pages() const;

    // Printing and the four exports on or off together.
    void setOutputAllowed(bool allowed);
    bool outputAllowed() const { return m_allowed; }

    // The export tools by caption: "Excel", "Acrobat", "Html", "Picture".
    QAction *tool(const QString &caption) const;
    QAction *printTool() const { return m_print; }
    // Writes the shown report in the format of an export tool; throws on failure.
    void exportTo(const QString &caption, const QString &path);

    QToolBar *toolBar() const { return m_toolbar; }
    QPrintPreviewWidget *preview() const { return m_preview; }

private:
    void onExport(const QString &caption);
    void onPrint();

    std::shared_ptr<report::Report> m_report;
    std::unique_ptr<QPrinter> m_printer;
    QToolBar *m_toolbar = nullptr;
    QPrintPreviewWidget *m_preview = nullptr;
    QAction *m_print = nullptr;
    QList<QAction *> m_exports;
    bool m_allowed = true;
};

class frmPrev : public QWidget {
    Q_OBJECT
public:
    // Runs the rights check on gMaNDBaocao, which the opener sets first.
    explicit frmPrev(QWidget *parent = nullptr);
    ReportViewer *ARV = nullptr;
};

class frmPrev2 : public QDialog {
    Q_OBJECT
public:
    explicit frmPrev2(QWidget *parent = nullptr);
    QLabel *bmSkin = nullptr;
    ReportViewer *ARV = nullptr;
};
