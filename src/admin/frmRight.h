#pragma once
// The staff accounts with their function rights and, on four tabs, their
// scopes: home classes, course sections, units and room groups. The trees
// offer what the signed-in account may hand out.
#include "admin/modRight.h"
#include "shared/RecordSave.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QTabWidget;
class QToolButton;
class bmImageList;
class bmTreeView;

class frmRight : public QDialog {
    Q_OBJECT
public:
    explicit frmRight(QWidget *parent = nullptr);

    QListWidget *lstUser = nullptr;
    QLineEdit *txtUser = nullptr;
    QLineEdit *txtPass = nullptr;
    QLineEdit *txtName = nullptr;
    QCheckBox *chkQuantri = nullptr;
    QCheckBox *chkDoichung = nullptr;
    bmTreeView *bmTreeRight = nullptr;
    QPushButton *cmdThem = nullptr, *cmdLuu = nullptr, *cmdXoa = nullptr, *cmdClose = nullptr;
    QTabWidget *bmTab = nullptr;
    QWidget *picLSH = nullptr, *picLHP = nullptr, *picDV = nullptr, *picNP = nullptr;
    bmTreeView *bmTreeLSH = nullptr, *bmTreeLHP = nullptr, *bmTreeDV = nullptr, *bmTreeNP = nullptr;
    QToolButton *cmdRutgon = nullptr;

    // New-account mode.
    bool UserMoi = false;
    // The scope trees show only the ticked items and what lies above them.
    bool DaRutgon = false;

    void LoadUsers();
    // Shows the list's current account; Save and Delete then act on it.
    void lstUser_Click();
    void cmdThem_Click();
    // False when the save was refused.
    bool cmdLuu_Click();
    void cmdXoa_Click();
    void cmdRutgon_Click();
    void SetRight();
    // False: busy; true: idle with the rights applied again.
    void SetBusy(bool idle);

    // The tree of each kind of grant (the function tree first).
    bmTreeView *tree(modRight::Grant g) const;
    // The code a node stands for in its grant table; "" for a node that only groups others.
    QString nodeCode(modRight::Grant g, int node) const;
    // The node of a code (any case); 0 when the tree has none.
    int codeNode(modRight::Grant g, const QString &code) const;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void buildLayout();
    void SetupCayChucnang();
    void LoadScopeTrees();
    void indexTree(modRight::Grant g);
    void showAccount(const modRight::Account &a);
    void clearTicks();
    void treeTicked(modRight::Grant g, int node);
    void chkDoichung_Click();
    modRight::Edit edit() const;
    void showAllNodes();
    // Why Save or Delete may not act: no account shown, or the list's current
    // entry is not the account shown; "" when they may.
    QString shownDiffers() const;

    bmImageList *m_images = nullptr;
    bool m_placed = false;
    bool m_administrator = false;
    // Per grant: upper-case code -> node, and the nodes that stand for a code.
    std::array<QHash<QString, int>, modRight::kGrants> m_nodeOf;
    std::array<QVector<int>, modRight::kGrants> m_codeNodes;
    // Function-tree nodes of rights the signed-in account cannot hand out,
    // with the tick the shown account has there.
    QHash<int, bool> m_fixed;
    // The stored name of the account the boxes show ("" for none).
    QString m_shown;
    // That account as it was loaded: Save and Delete act only while it is stored so.
    modRight::Account m_loaded;
    // After a refused stale save or delete: the shared refusal, reloading the account (or the list).
    void offerReload(const recordsave::Stale &stale, const QString &notDone = recordsave::notSavedText());
};
