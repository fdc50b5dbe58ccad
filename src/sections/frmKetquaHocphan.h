#pragma once
// Every section of one course a student was enrolled in up to a term, with
// the course grade on both scales. Opened modally after gMaSVChon, gMaHPChon
// and gMaHK are set.
#include <QDialog>

class bmSheet;
class QLabel;
class QPushButton;

class frmKetquaHocphan : public QDialog {
    Q_OBJECT
public:
    explicit frmKetquaHocphan(QWidget *parent = nullptr);

    void LoadData(const QString &maSV, const QString &maHP, const QString &maHK);

    QLabel *lblHocphan = nullptr;
    bmSheet *Grid = nullptr;
    QPushButton *cmdThoat = nullptr;

private:
    void SetupGrid();
    void cellEvent(int row, int col);

    QString m_maSV;
};
