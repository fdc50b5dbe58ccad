#include "shared/frmWaiting.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QScreen>

namespace {

// A text of the notice, painted from a picture of it over the notice's
// colour, made once per text and size by a plain label like it: the notice
// shows at every busy spell, and laying out its texts was the most of its
// painting.
class NoticeText : public QLabel {
public:
    NoticeText(const QString &text, QWidget *parent) : QLabel(text, parent) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        const qreal dpr = devicePixelRatioF();
        if (m_size != size() || m_dpr != dpr) {
            m_pictures.clear();
            m_size = size();
            m_dpr = dpr;
        }
        QPixmap &picture = m_pictures[text()];
        if (picture.isNull()) {
            QLabel plain(text());
            plain.setPalette(palette());
            plain.setFont(font());
            plain.setAlignment(alignment());
            plain.resize(size());
            picture = QPixmap(size() * dpr);
            picture.setDevicePixelRatio(dpr);
            picture.fill(parentWidget()->palette().color(QPalette::Window));
            plain.render(&picture, QPoint(), QRegion(), RenderFlags());
        }
        QPainter p(this);
        p.drawPixmap(0, 0, picture);
    }

private:
    QHash<QString, QPixmap> m_pictures;
    QSize m_size;
    qreal m_dpr = 0;
};

} // namespace

frmWaiting::frmWaiting(QWidget *owner)
    // A tip's kind of window, never the active one on any platform: a tool
    // window is made active where the platform ignores "show without
    // activating", and the window that works, made inactive and active again
    // around each busy spell, repaints all of itself twice.
    : QWidget(owner, Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus)
{
    setObjectName(QStringLiteral("frmWaiting"));
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFixedSize(190, 56); // 2850 x 840 twips
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(0xCD, 0xE0, 0xF9));
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);
    QFont f(QStringLiteral("Arial"));
    f.setPointSize(9);
    m_text = new NoticeText(QStringLiteral("Xin vui lòng đợi"), this);
    m_text->setFont(f);
    m_text->move(40, 18);
    m_text->resize(100, 20);
    m_dots = new NoticeText(QStringLiteral(". . ."), this);
    m_dots->setFont(f);
    m_dots->move(128, 18);
    m_dots->resize(60, 20);
    m_timer.setInterval(500);
    connect(&m_timer, &QTimer::timeout, this, &frmWaiting::tick);
}

QString frmWaiting::dots() const
{
    return m_dots->text();
}

void frmWaiting::tick()
{
    if (m_steps >= 3) {
        m_dots->clear();
        m_steps = 0;
    } else {
        m_dots->setText(m_dots->text() + QStringLiteral(". "));
        ++m_steps;
    }
}

void frmWaiting::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (QScreen *s = screen() ? screen() : QGuiApplication::primaryScreen()) {
        const QRect g = s->geometry();
        move(g.x() + (g.width() - width()) / 2, g.y() + (g.height() - height()) / 2);
    }
    m_timer.start();
}

void frmWaiting::hideEvent(QHideEvent *event)
{
    m_timer.stop();
    QWidget::hideEvent(event);
}
