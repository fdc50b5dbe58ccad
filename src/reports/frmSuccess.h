#pragma once
#include <QDialog>
#include <QPixmap>
#include <QPointer>

class QLabel;
class QTimer;
class fFadeRect;

// The brief "done" notice: shows gThamso and closes itself 700 ms after
// each showing.
class frmSuccess : public QDialog {
    Q_OBJECT
public:
    explicit frmSuccess(QWidget *parent = nullptr);
    ~frmSuccess() override;

    QLabel *lblSuccess = nullptr;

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
