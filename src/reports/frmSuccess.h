#pragma once
#include <QDialog>

class QLabel;

// The brief "done" notice: shows gThamso and closes itself after 700 ms.
class frmSuccess : public QDialog {
    Q_OBJECT
public:
    explicit frmSuccess(QWidget *parent = nullptr);

    QLabel *lblSuccess = nullptr;

public slots:
    void done(int r) override;

protected:
    void paintEvent(QPaintEvent *event) override;
};
