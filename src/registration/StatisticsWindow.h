/*
 * Gives the statistics windows one common bar and one way to be opened by name. openStatistics
 * gets the class list and title from statisticsClasses, builds the window type W with them and,
 * when a term is given, selects it and loads it. W therefore needs a constructor taking both, and
 * an accessible cboHocky and NapHocky.
 */
#pragma once
// What the read-only statistics windows of registration share: the term
// chooser and buttons of their bar, and how they are opened by name.
#include "mainwindow/frmMain.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmTxCombo.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <functional>

namespace registrationwin {

using AddButton = std::function<QToolButton *(const QString &, const QString &, const QString &, const std::function<void()> &)>;

// The pointer references are outputs: they usually stand for the window's own members and are set
// here. The combo is only created, so filling it and reacting to a choice are left to the caller.
// The lambdas keep the plain pointer w, which has to outlive the buttons.
inline void statisticsBar(ListWindow *w, bmTxCombo *&cboHocky, QToolButton *&cmdRefresh, QToolButton *&cmdPrint,
                          QToolButton *&cmdSX, QToolButton *&cmdFilter, QToolButton *&cmdExcel, QWidget *bar,
                          QHBoxLayout *layout, const AddButton &add, const std::function<void()> &load)
{
    layout->addWidget(new QLabel(QStringLiteral("Học kỳ :"), bar));
    cboHocky = new bmTxCombo(bar);
    cboHocky->setObjectName(QStringLiteral("cboHocky"));
    cboHocky->setMinimumWidth(150);
    layout->addWidget(cboHocky);
    cmdRefresh = add(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"), load);
    cmdPrint = add(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"), [w] { w->cmdPrint_Click(); });
    cmdSX = add(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [w] { w->cmdSX_Click(); });
    cmdFilter = add(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"), [w] { w->cmdFilter_Click(); });
    cmdExcel = add(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"), [w] { w->cmdExcel_Click(); });
}

// Classes: the quoted class list (gDSLop when absent); Title: the node's text.
inline QStringList statisticsClasses(const forms::Args &a, QString &title)
{
    // LoadDSLop is given no list to read from and works from the global gDSLop, so the global is
    // exchanged for this one call and then put back for its other users.
    const QString saved = gDSLop;
    if (a.contains(QStringLiteral("Classes")))
        gDSLop = a.value(QStringLiteral("Classes"));
    QStringList classes;
    modGlobal::LoadDSLop(classes);
    gDSLop = saved;
    title = a.value(QStringLiteral("Title"));
    // Without a main window there is no tree node to ask, and the title stays empty.
    if (title.isEmpty())
        title = frmMain::instance() ? frmMain::instance()->SelectedNodeText() : QString();
    return classes;
}

// Builds a statistics window by name; MaHK chooses a term and loads it.
template <class W>
QWidget *openStatistics(const forms::Args &a)
{
    QString title;
    const QStringList classes = statisticsClasses(a, title);
    auto *w = new W(classes, title);
    const QString term = a.value(QStringLiteral("MaHK"));
    if (!term.isEmpty()) {
        // The term is matched by the item's text. It has to be selected before NapHocky runs.
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
        w->NapHocky();
    }
    return w;
}

} // namespace registrationwin
