#pragma once
// The record list: the full records of chosen students, one row each, in the
// workstation's record columns, the institution's own columns and the
// student's class. The user filters, sorts, hides columns and rows, prints,
// exports and moves the students still shown into the main window's chosen
// list; the column layout is kept per workstation when the window closes.
#include "lists/RecordList.h"
#include "shared/ListWindow.h"

class frmFilter : public ListWindow {
    Q_OBJECT
public:
    explicit frmFilter(const recordlist::Source &source, QWidget *parent = nullptr);

    void SetupGrid() override;
    void LoadData();
    void SetRight() override;

    // Lists other students (the chosen list handed over again); nothing
    // happens when they are the ones listed.
    Q_INVOKABLE void ShowStudents(const QString &quotedCodes);

    void cmdShowHide_Click();
    void cmdCopy_Click();
    // Replaces the main window's chosen list by the rows still shown.
    void cmdDSchon_Click();
    // Keeps the layout of the record columns in the local file.
    void SaveLayout();

    QToolButton *cmdFilter = nullptr, *cmdExcel = nullptr, *cmdPrint = nullptr, *cmdShowHide = nullptr, *cmdSX = nullptr,
                *cmdCopy = nullptr, *cmdRefresh = nullptr, *cmdDSchon = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    void closeEvent(QCloseEvent *event) override;

private:
    recordlist::Source m_source;
    QVector<recordlist::Column> m_columns;
    QString m_keyLSH;
};
