#pragma once
// The student list of the home classes chosen in the class tree: one row per
// student, the columns of the level's column set, editing, paste, checks,
// saving, deleting and ordering of the class's students. One instance lives
// for the whole run; the record form and the main window's student menu act
// on its current row.
#include "shared/ListWindow.h"
#include "students/StudentList.h"

#include <QPointer>
#include <QSet>
#include <QVariantMap>

class QCheckBox;

class frmDS : public ListWindow {
    Q_OBJECT
    // The main window reaches the list by these names (mainwindow/MainLists.h).
    Q_PROPERTY(int ttMaSV MEMBER ttMaSV)
    Q_PROPERTY(int ttHolot MEMBER ttHolot)
    Q_PROPERTY(int ttTen MEMBER ttTen)
public:
    explicit frmDS(QWidget *parent = nullptr);
    ~frmDS() override;

    // The student list of the program (the last one opened), or nullptr.
    static frmDS *instance();

    // Positions of the code, family name, given name and student number
    // columns; ttMaso is 0 when the column set does not show the number.
    int ttMaSV = 0;
    int ttHolot = 0;
    int ttTen = 0;
    int ttMaso = 0;

    // Builds the columns for the level of gKeyLSH; the grid is left empty.
    Q_INVOKABLE void SetupGrid() override;
    // Fills the grid with the students of gDSLop whose status is shown.
    Q_INVOKABLE void LoadDanhsach();
    // One load of the rows, with the column set read again; throws db::DbError.
    void loadRows();
    Q_INVOKABLE void SetRight() override;

    // A new student row of the chosen class (edit mode, code and number made).
    Q_INVOKABLE void ThemHoso();
    // The next free code of the chosen class; "" without a chosen class.
    QString TaoMaSV();
    // Checks rows first..last (from 1); on a failure shows it, makes the row
    // current and returns false.
    Q_INVOKABLE bool KiemtraHoso(int first, int last);
    // Writes one row (its own transaction).
    Q_INVOKABLE void LuuHoso(int row);
    // Deletes a student of the list with everything that refers to the
    // student, only while he is stored as the list shows him; a refusal is
    // shown and false returned. The grid row stays.
    Q_INVOKABLE bool XoaSV(const QString &maSV);
    // Shows or hides the five trailing columns.
    void HienCotCodinh(bool showing);
    // A row as the list showed it, for a move to compare: "code", the
    // "owner" class and the student's identity (personshown) as loaded or
    // last saved, whatever columns the list shows.
    Q_INVOKABLE QVariantMap ShownRow(int row) const;

    // The lookup items of entry i (1-based) of gDSTruongSV.
    const studentlist::LookupItems &lookupItems(int entry) const;
    // The columns of the set now shown (grid column = index + 2).
    const QVector<studentlist::ListColumn> &setColumns() const { return m_columns; }
    // The sorted codes of every student of the listed classes.
    const QStringList &lstMaSV() const { return m_lstMaSV; }
    // The row of a student code (column 2), 0 when none.
    int rowOf(const QString &maSV) const;

    // Buttons.
    bool Save() override; // cmdSave: the whole list, one transaction
    void cmdDel_Click();
    void cmdEdit_Click();
    void cmdThem_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdSaveSX_Click() { SaveOrder(); }
    // "Lưu thứ tự": false when refused or failed.
    bool SaveOrder() override;
    // A move counts as unsaved only where the order may be saved.
    bool OrderMoved() const override;
    // A save that adds students stores the class's order as shown with them.
    std::optional<gridsave::ShownOrder> OrderOfRows() override;
    void cmdListPrint_Click();

    QToolButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdPaste = nullptr, *cmdSaveSX = nullptr, *cmdPrint = nullptr,
                *cmdExcel = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr, *cmdEdit = nullptr, *cmdThem = nullptr,
                *cmdSX = nullptr, *cmdFilter = nullptr, *cmdCopy = nullptr, *cmdTKB = nullptr, *cmdMove = nullptr,
                *cmdDangky = nullptr;
    QCheckBox *chkDichuyen = nullptr;

protected:
    void BeforePaste() override;
    void AfterPaste() override;
    void showEvent(QShowEvent *event) override;

private:
    QString TaoMaso();
    void applyRights(bool add, bool edit, bool del, bool dangky, bool move);
    void GanMaFK();
    bool classChosen(bool warn) const;
    // Saves the rows changed since the load (only: that grid row alone).
    bool saveRows(int only);
    studentlist::EditRow editRow(int row) const;
    QVector<studentlist::EditRow> editRows() const;
    void putCode(int row, const QString &maSV);
    void addCode(const QString &maSV);
    // The rows of the order (ListedRows).
    QVector<gridsave::Listed> listedRows(const QVector<gridsave::Row> *written = nullptr) const;

    QVector<studentlist::ListColumn> m_columns;
    listcols::Lookups m_lookups;
    QVector<bmTxCombo *> cboFKs; // by entry; made when its lookup is read
    QStringList m_lstMaSV;
    QSet<QString> m_stored; // codes with a Sinhvien row (lower case)
    // The stored order of every student of the listed classes, read with the rows.
    QHash<QString, QString> m_order;
    QStringList m_orderClasses; // the classes the list loaded, whose students share the order
    QHash<QString, QString> m_classOf; // each listed student's class as loaded or saved, by upper-case code
    persons::Loaded m_identityOf; // each listed student's identity as loaded
    QString m_level;
    bool m_rightsRead = false; // the buttons follow the account's rights as last read
};
