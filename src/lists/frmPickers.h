#pragma once
// Two small pickers list windows open: the column and row chooser of the grid
// in gGrid, and the class picker that returns a home class in gLopChon.
#include <QDialog>

class bmImageList;
class bmSheet;
class bmTreeView;
class QPushButton;
class QTabWidget;

// Shows the columns and rows of gGrid with a tick each; OK shows or hides
// them (gDongY true), Thoát changes nothing. gGrid is released on closing.
class frmShowColumn : public QDialog {
    Q_OBJECT
public:
    explicit frmShowColumn(QWidget *parent = nullptr);
    ~frmShowColumn() override;

    QTabWidget *bmTab = nullptr;
    bmSheet *Grid = nullptr;  // columns
    bmSheet *GridH = nullptr; // rows
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdExit = nullptr;

    void cmdOK_Click();
    void cmdExit_Click();

private:
    bmSheet *m_target = nullptr;
};

// The home-class tree the account may see (admission classes left out). OK
// closes only on a class and leaves its code in gLopChon; Thoát empties it.
class frmBrowLop : public QDialog {
    Q_OBJECT
public:
    explicit frmBrowLop(QWidget *parent = nullptr);

    bmTreeView *bmTree = nullptr;
    QPushButton *cmdOk = nullptr;
    QPushButton *cmdExit = nullptr;

    void cmdOk_Click();
    void cmdExit_Click();
    // Leaving in any way but choosing (Esc, the title bar) picks nothing.
    void done(int r) override;

private:
    bmImageList *m_images = nullptr;
};
