#pragma once
#include <QTimer>
#include <QWidget>

class QLabel;

// The small "please wait" notice: no caption, not in the taskbar, centred on
// the screen, with dots that grow while it is shown.
class frmWaiting : public QWidget {
    Q_OBJECT
public:
    explicit frmWaiting(QWidget *owner = nullptr);
    QString dots() const;
    // One step of the dots: after three steps they start again from empty.
    void tick();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    QLabel *m_text;
    QLabel *m_dots;
    QTimer m_timer;
    int m_steps = 3;
};
