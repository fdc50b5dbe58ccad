#include "startup/frmAbout.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/Profile.h"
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
    bmCadmos->setFont(look::arial(9.75, true));
    bmCadmos->setAlignment(Qt::AlignCenter);
    bmCadmos->setGeometry(px(120), px(2580), px(4260), px(300));
    lblDonviCQ = new ClickLabel(this);
    lblDonviCQ->setObjectName(QStringLiteral("lblDonviCQ"));
    lblDonviCQ->setFont(look::tahoma(9));
    lblDonviCQ->setAlignment(Qt::AlignCenter);
    lblDonviCQ->setGeometry(px(120), px(720), px(4260), px(270));
    lblDonvi = new ClickLabel(this);
    lblDonvi->setObjectName(QStringLiteral("lblDonvi"));
    lblDonvi->setFont(look::tahoma(9, true));
    lblDonvi->setAlignment(Qt::AlignCenter);
    lblDonvi->setWordWrap(true);
    lblDonvi->setGeometry(px(120), px(990), px(4260), px(420));
    connect(lblDonvi, &ClickLabel::clicked, this, &QDialog::accept);

    QPalette pal = bmCadmos->palette();
    pal.setColor(QPalette::WindowText, look::productColour());
    bmCadmos->setPalette(pal);
    m_branded = !profile().AnThuonghieu();
    bmCadmos->setVisible(m_branded);
    lblDonvi->setText(gDonvi.toUpper());
    lblDonviCQ->setText(gDonviCQ.toUpper());
    bmCadmos->setText(gTieude);
}

void frmAbout::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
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
