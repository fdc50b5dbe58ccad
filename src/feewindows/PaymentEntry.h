#pragma once
// What the two payment windows share: the student search over the list read
// when the window opens, the payments grid and the fields of one payment,
// the checks of a save, the receipt printed after the commit and the
// settings kept between sessions.
#include "fees/Payments.h"

#include <QDialog>
#include <QVector>

class bmSheet;
class bmTxCombo;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QGridLayout;
class QVBoxLayout;

class PaymentEntry : public QDialog {
    Q_OBJECT
public:
    struct StudentItem {
        persons::Identity person; // as the list read him
        QString tenlop;
    };

    QString currentStudent() const { return m_maSV; }
    bool newMode() const { return m_new; }

    // Fills the students grid with the list's matches of the search text.
    void TimSV();
    // Chooses the student of a row of the students grid.
    void chooseStudent(int row);
    // The collected amount from the amount and tax boxes.
    void TinhSotienthu();
    // Resets the payment fields for a new payment.
    virtual void XoaTrang() = 0;
    void cmdNew_Click();
    void cmdExit_Click();

    QRadioButton *optTheo[3] = {};
    QLineEdit *txtNoidung = nullptr;
    bmSheet *GridSV = nullptr;
    bmSheet *GridLN = nullptr;
    QLineEdit *txtSophieu = nullptr, *txtNgaynop = nullptr, *txtSotien = nullptr, *txtThue = nullptr, *txtSotienthu = nullptr,
              *txtLydo = nullptr, *txtHinhthuc = nullptr, *txtGhichu = nullptr;
    bmTxCombo *cboLoaiphieu = nullptr;
    QPushButton *cmdNew = nullptr, *cmdSave = nullptr, *cmdDel = nullptr, *cmdExit = nullptr;

protected:
    PaymentEntry(const QString &formName, const QString &title, QWidget *parent);
    // Builds the search part, then the window's own middle part (middle), then
    // the payments grid and fields; extraField is placed first among them.
    void buildLayout(QWidget *middle, QWidget *extraLabel, QWidget *extraField);
    // Reads the options and the student list; preselects gMaSVThu.
    void LoadDSSV();
    // After a refusal, when the student shown no longer holds his code as
    // shown: reads the student list again and shows the search's matches with
    // no student chosen (true). False when he does, nothing done.
    bool reloadStudentsIfAnother();

    virtual void studentChosen() = 0;
    virtual QString iniSection() const = 0;
    // The checks before the common ones; false stops the save.
    virtual bool checkOwn() = 0;

    // The payment fields as typed, validated in the order of the window; the
    // first failure is shown and focused, and nothing comes back.
    std::optional<modHocphi::Payment> paymentFromFields();
    void resetFields();
    void showPayment(const modHocphi::Payment &p);
    // Save and Delete for the payment's own account only.
    void setOwnerButtons(const QString &maUser);
    // Prints the receipt of a stored payment when the workstation is set to.
    void printReceipt(const modHocphi::Payment &p, bool copy, const QString &loaiphi);
    modHocphi::PaymentLog logFor(const QString &cuaso, const QString &action) const;
    void chooseReceiptType();
    void SetBusy(bool idle);

    QString m_maSV;
    // The student shown, as the list read him; every payment write compares him.
    persons::Identity m_person;
    // The payment shown as it was read: a rewrite is refused when another workstation changed it since.
    std::optional<modHocphi::Payment> m_shown;
    bool m_new = false;
    bool m_busy = false;
    bool m_autoNumber = false;
    int m_printMode = 1;
    QVector<StudentItem> m_students;

private:
    void readStudents();
    const StudentItem *listed(const QString &maSV) const;
    void addStudentRow(const StudentItem &s);
    // The student of that code shown: as the list read him, else as stored now.
    void setStudent(const QString &maSV);
};
