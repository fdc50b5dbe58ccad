#pragma once
#include <QTimer>
#include <QWidget>

class ClickLabel;
class QLabel;

// The splash window: the institution's names and the program title on the
// installation picture while the program starts. Its timer counts 61 ticks of
// 10 ms and then reports timeUp once; it stays on screen until the main window
// is shown or the start ends, and fades out when it closes. It can be dragged
// with the mouse.
class frmSplash : public QWidget {
    Q_OBJECT
public:
    explicit frmSplash(QWidget *parent = nullptr);

    QLabel *bmCadmostel = nullptr;
    QLabel *lblDonvi = nullptr;
    QLabel *lblDonviCQ = nullptr;
    QTimer Timer1;

    int ticks() const { return m_ticks; }
    // Lets events run until the timer has run out (at once when it already has).
    void waitTimeUp();

signals:
    void timeUp();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void Timer1_Timer();

    int m_ticks = 0;
    bool m_timeUp = false;
    bool m_branded = true;
    QPoint m_dragFrom;
};
