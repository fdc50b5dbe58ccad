#pragma once
// Condition statistics: every saved condition set with the number of
// students of the chosen classes it selects and their share of the classes'
// students. From here sets are created, edited, deleted and ordered (with
// the right CC_TKSL), and a set is run into this program's working list,
// whose students open in a record list.
#include "shared/ListWindow.h"

#include <QHash>
#include <QStringList>

class frmFilterDK : public ListWindow {
    Q_OBJECT
public:
    // The node of the class tree and the classes under it, fixed for the window's life.
    frmFilterDK(const QString &nodeKey, const QStringList &classes, QWidget *parent = nullptr);

    enum Column { colStt = 1, colIDTT, colThongtin, colSoluong, colTile };

    void SetupGrid() override;
    void LoadData();
    void SetRight() override;
    qint64 classSize() const { return m_classSize; }

    // Recounts every set (the derived year columns of the node's students first).
    void cmdRefresh_Click();
    // Runs the set of the row into the working list and opens its students.
    void TaoDanhsach(int row);
    void cmdXemDS_Click();
    void cmdNew_Click();
    void cmdEdit_Click();
    void cmdDel_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdSaveSX_Click();

    QToolButton *cmdExcel = nullptr, *cmdRefresh = nullptr, *cmdXemDS = nullptr, *cmdPrint = nullptr, *cmdDel = nullptr,
                *cmdEdit = nullptr, *cmdNew = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr, *cmdSaveSX = nullptr;

protected:
    void PrintTitles(QString &tieude1, QString &tieude2) const override;

private:
    bool mayChange() const;
    // Shows the editor on a key ("000" for a new set), then recounts.
    void editSet(const QString &key);

    QString m_nodeKey;
    QStringList m_classes;
    qint64 m_classSize = 0;
    // Each whole set and its stored order as the list loaded them, by gridsave::idOf.
    QHash<QString, QString> m_loadedText, m_order;
};
