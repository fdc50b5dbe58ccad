#pragma once
// The diploma register of the classes chosen in the class tree: the graduates
// with the diploma's entry and serial number, its signer and date, and the
// graduation decision's number, date and signer, edited in the grid, pasted
// from the clipboard, saved together and printed as the register report.
#include "shared/ListWindow.h"

class QCheckBox;

class frmBangTN : public ListWindow {
    Q_OBJECT
public:
    // classes: the quoted class list of the tree node; key: the node's key; title: its text.
    frmBangTN(const QString &classes, const QString &key, const QString &title, QWidget *parent = nullptr);

    enum Column {
        colStt = 1,
        colMaSV,
        colMaso,
        colHolot,
        colTen,
        colNgaysinh,
        colSovaoso,
        colSohieu,
        colNguoiky,
        colNgayky,
        colQD,
        colNgaykyQD,
        colNguoikyQD,
        colLop,
        colGhichu
    };

    void SetupGrid() override;
    void LoadData(const QString &maL) override;
    void SetRight() override;
    bool Save() override;
    void cmdDel_Click();
    // The diploma fields of the grid's students, held where they are written
    // by the diploma right.
    gridsave::Table diplomaTable(const QString &staleText) const;
    void cmdDSchon_Click();
    void cmdPrintRegister();

    // The text of a date cell as a date: day/month/year; invalid for an impossible date.
    static QDate cellDate(const QString &text);

    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdRefresh = nullptr, *cmdCopy = nullptr, *cmdPaste = nullptr,
                *cmdDel = nullptr, *cmdSX = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr, *cmdDSchon = nullptr;
    QCheckBox *chkAll = nullptr, *chkNgang = nullptr;

private:
    QString m_classes, m_key, m_title;
    bool m_all = false;
};
