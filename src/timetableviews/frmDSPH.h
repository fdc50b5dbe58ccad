#pragma once
// The room list of the room groups chosen in the main window's room-group
// tree: one row per room, added, edited, saved, deleted and moved to another
// group. One instance lives for the whole run.
#include "shared/ListWindow.h"
#include "timetableviews/modPhonghoc.h"

#include <QHash>
#include <QVariantMap>

class bmTxCombo;

class frmDSPH : public ListWindow {
    Q_OBJECT
public:
    explicit frmDSPH(QWidget *parent = nullptr);

    // Grid columns.
    static constexpr int colMaPH = 2, colTen = 3, colSocho = 4, colLoai = 5, colGhichu = 6;

    Q_INVOKABLE void SetupGrid() override;
    // Lists the rooms of the groups (a quoted code list) ordered by name.
    Q_INVOKABLE void LoadData(const QString &maNPs) override;
    Q_INVOKABLE void SetRight() override;
    Q_INVOKABLE void cmdNew_Click();
    Q_INVOKABLE void cmdEdit_Click();
    Q_INVOKABLE void cmdSave_Click();
    Q_INVOKABLE void cmdDel_Click();
    Q_INVOKABLE void cmdTKB_Click();
    Q_INVOKABLE void cmdMove_Click();

    bool Save() override;
    QVector<phonghoc::Room> rooms() const;
    // A row as the list showed it, for a move to compare: "code", the
    // "owner" room group and the "name", as loaded or last saved.
    Q_INVOKABLE QVariantMap ShownRow(int row) const;

    bmTxCombo *cboLoaiphong = nullptr;
    QToolButton *cmdSave = nullptr, *cmdExcel = nullptr, *cmdSX = nullptr, *cmdPrint = nullptr, *cmdFilter = nullptr,
                *cmdDel = nullptr, *cmdNew = nullptr, *cmdEdit = nullptr, *cmdTKB = nullptr, *cmdMove = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    // The current row, or 0 with "Chưa chọn phòng." shown.
    int chosenRow();
    QString m_groups;
    QHash<QString, QString> m_groupOf; // each listed room's group as loaded or saved, by upper-case code
};
