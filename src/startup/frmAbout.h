#pragma once
#include <QDialog>

class ClickLabel;

// The about box: the splash's picture, program title and institution names
// over the main window. A click on the background or on the institution's
// name closes it.
class frmAbout : public QDialog {
    Q_OBJECT
public:
    explicit frmAbout(QWidget *parent = nullptr);

    ClickLabel *bmCadmos = nullptr;
    ClickLabel *lblDonvi = nullptr;
    ClickLabel *lblDonviCQ = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool m_branded = true;
    bool m_placed = false;
};
