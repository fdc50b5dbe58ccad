#pragma once
#include <QDialog>
#include <QHash>

class QPushButton;
class QToolButton;
class bmSheet;

// The class order dialog: the classes of gDSLop (under the major node
// gKeyLSH) moved up and down and stored in their new order as Lop.TT; the
// save rebuilds the home-class tree with the major node selected.
class frmThutuLop : public QDialog {
    Q_OBJECT
public:
    explicit frmThutuLop(QWidget *parent = nullptr);
    void SetupGrid();
    void LoadData();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdChon_Click();

    bmSheet *Grid = nullptr;
    QToolButton *cmdNext = nullptr, *cmdPrev = nullptr;
    QPushButton *cmdChon = nullptr, *cmdExit = nullptr;

private:
    QString m_key;
    QHash<QString, QString> m_order; // each class's stored order as loaded

};
