#pragma once
#include "vlxmsg/Export.h"

#include <QObject>
#include <QPointer>
#include <stdexcept>

class QComboBox;
class QLineEdit;
class QTimer;
class QWidget;

namespace vlx {
// An error of the library with its number and source, as the component's
// errors carry them.
class VLXMSG_EXPORT Error : public std::runtime_error {
public:
    Error(quint32 number, const QString &source, const QString &description);
    quint32 number() const { return m_number; }
    QString source() const { return m_source; }
    QString description() const { return m_description; }

private:
    quint32 m_number;
    QString m_source, m_description;
};
} // namespace vlx

// A flat border for one control: a combo box or any other widget such as a text
// box. The border is drawn over the control in three looks: normal (flat), hot
// (the mouse is over the control or it has the focus) and dropped (the combo's
// list is open). A control that is not a combo is moved 2 pixels right and down
// and made 4 pixels narrower and lower to free the band the border takes.
class VLXMSG_EXPORT cFlatControl : public QObject {
    Q_OBJECT
public:
    enum Look { Normal = 1, Hot = 2, Dropped = 4 };

    explicit cFlatControl(QObject *parent = nullptr);
    ~cFlatControl() override;

    // Throws vlx::Error 0x80040419 when objthis is not a widget.
    void Attach(QObject *objthis);
    bool DroppedDown() const;
    // The look drawn last (0 before anything was drawn).
    int look() const { return m_look; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void release();
    void draw(int state);
    void stopHover();
    void checkMouse();
    bool hasFocus() const;

    QPointer<QWidget> m_control;
    QPointer<QLineEdit> m_edit;
    QPointer<QWidget> m_popup;
    QPointer<QWidget> m_overlay;
    bool m_combo = false;
    bool m_subclassed = false;
    bool m_mouseOver = false;
    int m_look = 0;
    QTimer *m_timer = nullptr;
};
