#pragma once
// Registers a list of students of one home class into one course section in
// a single action: every student is tested first, and the list is written
// only when all pass. The list is handed over in memory by the window that
// opens this one.
#include "shared/db/PersonIdentity.h"

#include <QDialog>
#include <QVector>
#include <QStringList>

class bmSheet;
class bmTxCombo;
class QPushButton;

class frmDangkyMul : public QDialog {
    Q_OBJECT
public:
    // The students as the list that hands them over showed them.
    explicit frmDangkyMul(const QVector<persons::Identity> &students, QWidget *parent = nullptr);
    // The students of these codes as stored when the window opens.
    explicit frmDangkyMul(const QStringList &students, QWidget *parent = nullptr);

    enum { colMaLHP = 2, colTenlop, colGiaovien, colSoluong, colDadangky, colTKB, colTuanhoc };

    void SetupGrid();
    void SetBusy(bool on);
    void SetRight();
    // The choosers' Click: a term loads its courses, a course its sections.
    void cboHocky_Click();
    void cboHocphan_Click();
    void LoadHocphan();
    void LoadLHPHocphan(const QString &maHK, const QString &maHP);
    bool KiemtraChon();
    // Registers the list; true when it was written.
    bool cmdDangky_Click();

    QString classCode() const { return m_maL; }

    bmTxCombo *cboHocky = nullptr, *cboHocphan = nullptr;
    bmSheet *GridLHP = nullptr;
    QPushButton *cmdDangky = nullptr, *cmdExit = nullptr;

private:
    // Each student as shown, compared by the registration.
    QVector<persons::Identity> m_students;
    QString m_maL, m_maHK, m_maHP;
};
