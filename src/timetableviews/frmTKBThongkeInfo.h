#pragma once
#include "timetableviews/modTKBThongke.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

class QLabel;
class QPushButton;
class QToolButton;
class bmSheet;

// Who of a list of students (frmTKBThongkeSVInfo) or teachers
// (frmTKBThongkeGVInfo) is busy at one day and period: a row per person and
// class slot or exam sitting, with course, room, time, class and section. A
// double-click jumps to the person or the section in the main window.
class frmTKBThongkeInfo : public QDialog {
    Q_OBJECT
public:
    frmTKBThongkeInfo(modTKBThongke::Ai ai, const QStringList &codes, const QDate &ngay, int tiet, QWidget *parent = nullptr);

    void SetupGrid();
    void LoadData();
    void Grid_DblClick(int row, int col);

    // Columns of the section and of the exam room's label (the teacher window has no home class).
    int colLopHP() const;
    int colPhongthi() const { return colLopHP() + 1; }

    QLabel *lblTitle = nullptr;
    bmSheet *Grid = nullptr;
    QToolButton *cmdSX = nullptr, *cmdExcel = nullptr;
    QPushButton *cmdThoat = nullptr;

private:
    modTKBThongke::Ai m_ai;
    QStringList m_codes;
    QDate m_ngay;
    int m_tiet = 0;
};

class frmTKBThongkeSVInfo : public frmTKBThongkeInfo {
    Q_OBJECT
public:
    frmTKBThongkeSVInfo(const QStringList &maSVs, const QDate &ngay, int tiet, QWidget *parent = nullptr)
        : frmTKBThongkeInfo(modTKBThongke::Ai::SinhVien, maSVs, ngay, tiet, parent) {}
};

class frmTKBThongkeGVInfo : public frmTKBThongkeInfo {
    Q_OBJECT
public:
    frmTKBThongkeGVInfo(const QStringList &maGVs, const QDate &ngay, int tiet, QWidget *parent = nullptr)
        : frmTKBThongkeInfo(modTKBThongke::Ai::GiaoVien, maGVs, ngay, tiet, parent) {}
};
