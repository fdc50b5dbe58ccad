#pragma once
// The teacher list of the units chosen in the units tree: one row per
// teacher, the columns of the teacher column set and the institution's own
// teacher columns, editing, paste, checks, saving, deleting and ordering.
// One instance lives for the whole run; the main window's teacher menu acts
// on its current row.
#include "shared/ListWindow.h"
#include "teachers/TeacherList.h"

#include <QSet>
#include <QVariantMap>

class QCheckBox;

class frmDSGV : public ListWindow {
    Q_OBJECT
    // The main window reaches the list by these names (mainwindow/MainLists.h).
    Q_PROPERTY(int ttMaGV MEMBER ttMaGV)
    Q_PROPERTY(int ttHolot MEMBER ttHolot)
    Q_PROPERTY(int ttTen MEMBER ttTen)
public:
    explicit frmDSGV(QWidget *parent = nullptr);
    ~frmDSGV() override;

    // The teacher list of the program (the last one opened), or nullptr.
    static frmDSGV *instance();

    // Grid columns of the code, family name, given name and number; 0 when not shown.
    int ttMaGV = 0;
    int ttHolot = 0;
    int ttTen = 0;
    int ttMaso = 0;

    // Empties the grid and builds its columns from the two column sets.
    Q_INVOKABLE void SetupGrid() override;
    // Lists the teachers of the units (a quoted code list) in the order of
    // the field, after writing that order into TT when renumber is set.
    Q_INVOKABLE void SapxepDS(const QString &units, const QString &field, bool ascending, bool renumber);
    // Lists the last listing again.
    Q_INVOKABLE void LoadDanhsach();
    // One load of the rows, with the column set read again; throws db::DbError.
    void loadRows();
    Q_INVOKABLE void SetRight() override;

    // The next teacher code of the chosen unit; "" without a chosen unit.
    Q_INVOKABLE QString TaoMaGV();
    // A new teacher row of the chosen unit (edit mode, code and number made).
    Q_INVOKABLE void ThemHoso();
    // Checks rows first..last (from 1); on a failure shows it, makes the row current and returns false.
    Q_INVOKABLE bool KiemtraHoso(int first, int last);
    // Writes one row (its own transaction).
    Q_INVOKABLE void LuuHoso(int row);
    // Deletes a teacher with the dependent rows (refused while anything
    // names the teacher, or when he changed elsewhere since the list's load)
    // and drops the code from the list's codes; false when refused.
    Q_INVOKABLE bool XoaGV(const QString &maGV);
    // Something still names the teacher: a section, an exam room, a thesis, a committee.
    Q_INVOKABLE bool TontaiDulieuGV(const QString &maGV);

    // The lookup items of entry i (1-based) of gDSTruongGV.
    const teacherlist::LookupItems &lookupItems(int entry) const;
    const QVector<teacherlist::ListColumn> &setColumns() const { return m_columns; }
    // The sorted codes of the listed teachers and those made since.
    const QStringList &lstMaGV() const { return m_lstMaGV; }
    int rowOf(const QString &maGV) const;
    // A row as the list showed it, for a move to compare: "code", the
    // "owner" unit and the teacher's identity (personshown) as loaded or
    // last saved, whatever columns the list shows.
    Q_INVOKABLE QVariantMap ShownRow(int row) const;

    bool Save() override; // cmdSave: the whole list, one transaction
    void cmdDel_Click();
    void cmdEdit_Click();
    void cmdThem_Click();
    void cmdNext_Click();
    void cmdPrev_Click();
    void cmdSaveSX_Click();

    QToolButton *cmdSave = nullptr, *cmdDel = nullptr, *cmdPaste = nullptr, *cmdSaveSX = nullptr, *cmdPrint = nullptr,
                *cmdExcel = nullptr, *cmdNext = nullptr, *cmdPrev = nullptr, *cmdEdit = nullptr, *cmdThem = nullptr,
                *cmdSX = nullptr, *cmdFilter = nullptr, *cmdCopy = nullptr, *cmdTKB = nullptr, *cmdMove = nullptr;
    QCheckBox *chkDichuyen = nullptr;

protected:
    void BeforePaste() override;
    void AfterPaste() override;
    void PrintTitles(QString &tieude1, QString &tieude2) const override;
    // A save that adds teachers stores the list's order as shown with them.
    std::optional<gridsave::ShownOrder> OrderOfRows() override;

private:
    QString TaoMasoGV();
    // Gives pasted look-up names their codes; warns about the first unknown one.
    void GanMaFK();
    bool unitChosen() const;
    // Saves the rows changed since the load (only: that grid row alone).
    bool saveRows(int only);
    teacherlist::EditRow editRow(int row) const;
    QVector<teacherlist::EditRow> editRows() const;
    void addCode(const QString &maGV);
    // The rows of the order (ListedRows).
    QVector<gridsave::Listed> listedRows(const QVector<gridsave::Row> *written = nullptr) const;
    // m_order, made from the values read at the load when first needed.
    QHash<QString, QString> &orderAsLoaded();

    QVector<teacherlist::ListColumn> m_columns;
    listcols::Lookups m_lookups;
    QVector<bmTxCombo *> cboFKs; // by entry; made when its lookup is read
    QStringList m_lstMaGV;
    // Codes with a Giaovien row (lower case), made from the loaded codes when first asked for.
    QSet<QString> &stored() const;
    mutable QSet<QString> m_stored;
    mutable bool m_storedMade = true;
    QStringList m_loadedCodes;
    QHash<QString, QString> m_unitOf; // each listed teacher's unit as loaded or saved, by upper-case code
    persons::Loaded m_identityOf; // each listed teacher's identity as loaded
    // Each listed teacher's stored order (TT) as loaded, by gridsave::idOf;
    // made from the values read when the order is first saved.
    QHash<QString, QString> m_order;
    QVector<QPair<QString, QVariant>> m_orderRead;
    // The last listing.
    QString m_units;
    QString m_field = QStringLiteral("TT");
    bool m_ascending = true;
};
