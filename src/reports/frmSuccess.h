#pragma once
#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QTimer;
class fFadeRect;

// The brief "done" notice: shows gThamso and closes itself 700 ms after
// each showing. It is no modal dialog and takes neither focus nor input.
class frmSuccess : public QDialog {
    Q_OBJECT
public:
    explicit frmSuccess(QWidget *parent = nullptr);
    ~frmSuccess() override;

    QLabel *lblSuccess = nullptr;
    // Shows the notice (anew when it still shows) for 700 ms.
    void showNotice();

public slots:
    void done(int r) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    QTimer *m_close = nullptr;
    QPointer<fFadeRect> m_fade;
    // The notice's picture for its fade, kept while its text and size hold.
    QPixmap m_picture;
    QString m_pictureText;
};
