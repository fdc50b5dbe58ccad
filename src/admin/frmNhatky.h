#pragma once
// The activity log over a span of days, for all accounts or one, newest
// first: tick and delete rows, copy, print, export, sort and filter.
#include "admin/modNhatky.h"
#include "shared/ListWindow.h"

class QDateEdit;

class frmNhatky : public ListWindow {
    Q_OBJECT
public:
    // The span shown at first: the ten days up to today unless given.
    explicit frmNhatky(const QDate &first = {}, const QDate &last = {}, QWidget *parent = nullptr);

    enum Column { colStt = 1, colChon, colThoigian, colUser, colCuaso, colCongviec, colGhichu, colID };

    QDateEdit *fromDay = nullptr;
    QDateEdit *toDay = nullptr;
    bmTxCombo *cboUser = nullptr;
    QToolButton *cmdRefresh = nullptr, *cmdCheck = nullptr, *cmdDel = nullptr, *cmdCopy = nullptr, *cmdPrint = nullptr,
                *cmdExcel = nullptr, *cmdSX = nullptr, *cmdFilter = nullptr;

    void SetupGrid() override;
    void SetRight() override;
    // Rebuilds the account chooser for the span and loads every account's rows.
    void Refresh();
    // Loads the rows of the chosen account.
    void Load();
    void cmdCheck_Click();
    void cmdDel_Click();

private:
    // Fills the grid with the rows of one account (or all); counts the rows
    // of each account into *counts when given.
    void fill(const QString &key, QHash<QString, qint64> *counts);

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
};
