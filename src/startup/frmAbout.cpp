/*
 * Shows a frameless, fixed-size modal box: the constructor sets up three labels, paintEvent draws
 * the artwork behind them, and a left click on the background or a click on lblDonvi closes it
 * through accept().
 */
#include "startup/frmAbout.h"

#include "shared/FormRegistry.h"
#include "shared/MainHost.h"
#include "shared/WindowManagement.h"
#include "startup/FormLook.h"
#include "startup/modLogin.h"

#include <QMouseEvent>
#include <QPainter>

using look::px;

frmAbout::frmAbout(QWidget *parent)
    : QDialog(parent ? parent : mainhost::mainWindow(), Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmAbout"));
    setWindowTitle(QString::fromLatin1(modLogin::kApplicationTitle));
    setModal(true);
    setFixedSize(px(4500), px(3180));
    look::setBackground(this, QColor(0xF7, 0xF7, 0xF7));

    bmCadmos = new ClickLabel(this);
    bmCadmos->setObjectName(QStringLiteral("bmCadmos"));
    lblDonviCQ = new ClickLabel(this);
    lblDonviCQ->setObjectName(QStringLiteral("lblDonviCQ"));
    lblDonvi = new ClickLabel(this);
    lblDonvi->setObjectName(QStringLiteral("lblDonvi"));
    // The result is kept because every repaint passes it to paintArtwork, along with the labels
    // set up here.
    m_branded = look::artworkLabels(bmCadmos, lblDonviCQ, lblDonvi);
    connect(lblDonvi, &ClickLabel::clicked, this, &QDialog::accept);
}

void frmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Qt sends a show event at each showing; the flag limits centring to the first, so later ones
    // leave the position alone.
    if (!m_placed) {
        m_placed = true;
        modHethong::CenterForm(this, false, true);
    }
}

void frmAbout::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    look::paintArtwork(p, rect(), m_branded);
}

void frmAbout::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        accept();
}

CAD_REGISTER_FORM(frmAbout, {}, [](const forms::Args &) { return new frmAbout; })
