/*
 * Sets up the status bar's two widgets in code: the bar gets its look through a PropertyBag, the
 * label takes the stretch, and both pointers then go to mainhost.
 */
#include "fillbar/StatusBar.h"

#include "fillbar/Fillbar.h"
#include "shared/MainHost.h"
#include "shared/controls/bmLabel.h"

#include <QStatusBar>

namespace fillbar {

void installStatusBar(QStatusBar *statusBar)
{
    // Both widgets have the status bar as their parent, so Qt deletes them with it and nothing
    // here has to.
    auto *label = new bmLabel(statusBar);
    label->setObjectName(QStringLiteral("BoxStatus"));
    auto *bar = new Fillbar(statusBar);
    bar->setObjectName(QStringLiteral("ProgressBar"));
    // The main window's saved settings of its ProgressBar.
    PropertyBag bag;
    bag.write(QStringLiteral("Appearance"), 1);
    // 0x80000012 does not fit a signed 32-bit int; as qlonglong it stays positive, 2147483666.
    bag.write(QStringLiteral("ForeColor"), qlonglong(0x80000012));
    bag.write(QStringLiteral("BackColor"), qlonglong(0x00EFC7AA));
    bag.write(QStringLiteral("FillColor"), qlonglong(0x00C67542));
    bag.write(QStringLiteral("BorderStyle"), 0);
    bag.write(QStringLiteral("CaptionStyle"), 2);
    bag.write(QStringLiteral("Caption"), QString());
    QFont f(QStringLiteral("MS Sans Serif"));
    f.setPointSizeF(8.25);
    bag.write(QStringLiteral("CaptionFont"), f.toString());
    bar->ReadProperties(bag);
    bar->setFixedWidth(240);
    statusBar->addWidget(label, 1);
    statusBar->addPermanentWidget(bar);
    mainhost::setStatusBar(bar, label);
}

} // namespace fillbar
