#pragma once
// The opening forecast of a term for the chosen home classes: per course, the
// students who passed it, who owe it, who may take it, who still need it and
// who are expected to take it.
#include "shared/ListWindow.h"

class frmSoluongMolop : public ListWindow {
    Q_OBJECT
public:
    frmSoluongMolop(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum { colMaHP = 2, colHocphan, colTichluy, colNodiem, colDudieukien, colCanhoc, colDukien, colTong };

    void SetupGrid() override;
    void NapHocky();
    QString termCode() const { return m_maHK; }

    QToolButton *cmdRefresh = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QString m_title, m_maHK;
};

// The chosen home classes with their numbers of students in total and by status.
class frmSoluongLop : public ListWindow {
    Q_OBJECT
public:
    frmSoluongLop(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum { colMaL = 2, colTenlop, colTong, colDanghoc, colBaoluu, colThoihoc, colTotnghiep };

    void SetupGrid() override;
    void NapHocky();
    QString termCode() const { return m_maHK; }

    QToolButton *cmdRefresh = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    QString m_title, m_maHK;
};
