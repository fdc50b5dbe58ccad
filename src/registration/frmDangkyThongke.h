#pragma once
// For the chosen home classes and a term: one row per student, one column per
// course of their curricula with registrations in the term, and in each cell
// the student's section of that course, from the enrolments or the requests.
#include "registration/modThongkeDK.h"
#include "shared/ListWindow.h"

class QRadioButton;

class frmDangkyThongke : public ListWindow {
    Q_OBJECT
public:
    frmDangkyThongke(const QStringList &classes, const QString &title, QWidget *parent = nullptr);

    enum { colMaSV = 2, colMaso, colHolot, colTen, colNgaysinh, colFirstCourse };

    void SetupGrid() override;
    // The term chooser's Click, the refresh button and the data options.
    void NapHocky();
    int courseCount() const { return int(m_data.courses.size()); }
    QString termCode() const { return m_maHK; }

    QToolButton *cmdRefresh = nullptr, *cmdPrint = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr, *cmdExcel = nullptr;
    QRadioButton *optCapnhat = nullptr, *optDangky = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    void cellEvent(int row, int col);

    QString m_title, m_maHK;
    modThongkeDK::Nguon m_nguon = modThongkeDK::Nguon::Capnhat;
    modThongkeDK::Thongke m_data;
};
