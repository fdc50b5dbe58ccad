#pragma once
// The record-form family: one record of a group (a class's student, a unit's
// teacher) with its photo, the boxes bound to the record's columns, look-up
// lists, history grids on tabs, and a toolbar to save, add, delete and step
// through the group. This frame does the stepping, the new record, the busy
// state, the title, the shortcuts, the unsaved-changes question, the photo and
// the showing of the stored row, and the rules of a record held by stale
// windows on several workstations: a save updates only the record the window
// loaded or stored, as it loaded it, and inserts only in add mode; a delete
// deletes only that record. A member states its fields and grids and how its
// record is read, checked, written and deleted.
#include "shared/ListFillers.h"
#include "shared/RecordSave.h"
#include "shared/WindowManagement.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <QWidget>

class QFrame;
class QGridLayout;
class QLabel;
class QLineEdit;
class QRadioButton;
class QScrollArea;
class QTabWidget;
class QToolButton;
class bmTxCombo;
namespace modDeclares {
class Rights;
}

class RecordForm : public QWidget, public modHethong::HoldsEdits {
    Q_OBJECT
public:
    // What a member of the family is.
    struct Kind {
        QString codeColumn;    // the record's key column: its box shows the code
        QString addRight, editRight, deleteRight;
        QString titlePrefix;   // before the name in the title
        // How a refusal names the record: the noun, and the loaded column of
        // the number the user knows it by (none: the code).
        QString noun = QStringLiteral("Hồ sơ");
        QString numberColumn;
        QString saveQuestion;  // asked before unsaved changes are lost
        QString deleteQuestion;
        QString noGroup;       // a new record without a group
        bool photoIsChange = false; // choosing or removing the photo marks the record changed
        bool deleteNotice = false;  // "Xóa xong" after a delete
    };
    // A look-up box: its control, the record's column, the look-up table and
    // its shown column (no table: the member fills the box itself).
    struct Lookup {
        QString control;
        QString column;
        QString table;
        QString nameColumn;
    };

    ~RecordForm() override;

    bool bThem = false; // the record shown is new, not stored yet
    QString strAnhHs;   // "HavePicture", "" or the chosen picture file
    bool DaSua = false; // unsaved changes
    const QString &code() const { return m_code; }
    QString group() const { return m_group; }
    const QStringList &navigation() const { return m_list; }
    int position() const { return m_pos; } // 0-based; -1 for none

    // Asks before unsaved changes are lost; false when a save was refused or
    // failed, so the caller stays on the record. An account that may not save
    // is told so and goes on without the changes.
    bool TestSave();
    bool AskToSave() override { return TestSave(); }
    void SetRight();
    // False: busy (waiting notice, hourglass, record buttons off); true: ready.
    void SetBusy(bool ready);
    void SetTieude(const QString &name);

    // The save; false when refused by its checks or failed (nothing written).
    // A record changed or deleted on another workstation since it was loaded
    // is not written: the window says so and offers to load it again.
    bool cmdSave_Click();
    void cmdNew_Click();
    void cmdDel_Click();
    void cmdPrev_Click();
    void cmdNext_Click();
    void cmdChonanhHS_Click();
    void cmdXoaanhHS_Click();
    // Takes a picture file as the record's photo: a JPEG or GIF that can be
    // read; anything else leaves the photo as it was.
    bool ChonAnh(const QString &path);
    void showTab(int tab); // 1-based

    QLineEdit *field(const QString &column) const { return m_fields.value(column); }
    bmTxCombo *lookupBox(const QString &column) const { return m_boxes.value(column); }
    QLineEdit *txtHoten = nullptr;
    QLineEdit *txtMaso = nullptr; // the record's number
    QRadioButton *optGT[2] = {};
    QLabel *picAnhHsIn = nullptr;
    QLabel *lblThutu = nullptr;
    QToolButton *cmdSave = nullptr, *cmdNew = nullptr, *cmdDel = nullptr, *cmdPrev = nullptr, *cmdNext = nullptr,
                *cmdPrintSYLL = nullptr, *cmdChonanhHS = nullptr, *cmdXoaanhHS = nullptr;
    QTabWidget *bmTab = nullptr;
    // The grid row buttons of a member that has them (enabled with the save).
    QToolButton *cmdThem = nullptr, *cmdXoa = nullptr;

protected:
    RecordForm(const QString &name, Kind kind, QWidget *parent);

    // ----- building, from the member's constructor -----
    // The sheet under the toolbar: a grid of labels and fields, then the tabs.
    QWidget *sheet() const { return m_sheet; }
    QGridLayout *fieldGrid() const { return m_grid; }
    // The photo frame (placed by the member).
    QFrame *photoFrame();
    // The full-name box with the sex options beside it.
    QWidget *genderOptions();
    // A box bound to a column; control "txt" + column unless named. A box
    // whose name holds "Ngay" holds a date. An untracked box's typing does
    // not count as a change of the record.
    QLineEdit *addBox(const QString &column, bool tracked = true, const QString &control = QString());
    bmTxCombo *addCombo(const Lookup &lookup, bool tracked = true);
    QTabWidget *addTabs();
    // One row of the field grid from column `first`: a label and its field
    // across the row, or two label and field pairs; a label text is UTF-8.
    void addRow(int first, const char *label1, QWidget *field1, const char *label2 = nullptr, QWidget *field2 = nullptr);
    QLabel *addLabel(const char *text);
    // Opens the group with the chosen record (none: a new record), once the
    // fields are built: look-ups, grids, rights, the group's list, the code.
    void openGroup(const QString &group, const QString &chosen);

    // ----- what a member does -----
    virtual QStringList loadNavigation(const QString &group) = 0;
    // The next free code of the group; "" when the group is full.
    virtual QString makeCode(const QString &group) = 0;
    virtual QString groupFullMessage() const = 0;
    virtual bool autoNumbers() const = 0;
    // A number for a new record; "" and *message when none can be made.
    virtual QString makeNumber(QString *message) = 0;
    virtual void setupGrids() = 0;
    // Lists of the grids read with the look-up boxes, in the same statement,
    // when the group opens.
    virtual QVector<modDeclares::ComboFill> pickLists() { return {}; }
    // Shows the stored record and remembers it (remember()); false (nothing
    // changed) when it has no row.
    virtual bool loadRecord(const QString &code) = 0;
    // Checks and writes the record shown (saying why when it does not): the
    // code it was stored under, whether it was added and the record as
    // stored. An update compares the stored record with loaded() inside the
    // save's transaction and throws recordsave::Stale when it differs; a
    // check repeated there throws recordsave::Refused.
    struct Saved {
        bool ok = false;
        QString code;
        bool inserted = false;
        recordsave::Snapshot stored;
    };
    virtual Saved saveRecord() = 0;
    // Refuses (saying why) before the delete question is asked.
    virtual bool mayDelete(const QString &) { return true; }
    // Deletes the stored record with what depends on it, when it is still as
    // loaded (else throws recordsave::Stale); false (after saying why) when
    // refused or failed.
    virtual bool deleteStored(const QString &code, const recordsave::Snapshot &loaded) = 0;
    // Keep the group's list window in step.
    virtual void listRowSaved(const QString &) {}
    virtual void listRowDeleted(const QString &) {}
    // Emptying the record shown; members extend it for their own boxes.
    virtual void clearRecord();
    // The brief "done" notice of the reports layer.
    virtual void doneNotice(const QString &text) = 0;

    // ----- for the members -----
    // Shows the stored row: the name, the bound boxes, the sex, the look-ups
    // and the photo (fields by lower-case column).
    void showRow(const QHash<QString, QVariant> &fields, const QImage &photo, bool hasPhoto);
    QHash<QString, QString> boxTexts() const;
    QHash<QString, QString> boxCodes() const;
    int gioitinh() const;
    void showPosition();
    void showPhoto(const QImage &image);
    static void ChonMaCombo(bmTxCombo *box, const QString &code);
    static int GetMacdinh(const bmTxCombo *box);
    // Focus after a refused check: a bound column or "Hoten".
    void focusColumn(const QString &column);
    bool loading() const { return m_loading; }
    // The group is being opened (openGroup): its lists were just read.
    bool opening() const { return m_opening; }
    void setLoading(bool on) { m_loading = on; }
    void setCode(const QString &code);
    const Kind &kind() const { return m_kind; }
    // The stored record the window shows, as it was loaded or stored.
    void remember(const QString &code, const recordsave::Snapshot &stored);
    const recordsave::Snapshot &loaded() const { return m_loaded; }
    recordsave::Snapshot &loaded() { return m_loaded; }
    // The record shown is one this window loaded or stored.
    bool holdsStored() const { return !bThem && !m_loadedCode.isEmpty() && m_loadedCode == m_code; }
    // The shared refusal of a record not as loaded, naming the fields that
    // changed: "Nạp lại" loads it again; a record deleted elsewhere is said
    // to be so and its window empties and closes.
    void offerReload(const recordsave::Stale &stale, const QString &outcome);
    // The record as the refusal names it: noun, number and name as shown.
    QString shownIdentity() const;
    // The fields a stale record changed, by their labels on the sheet
    // ("Nơi sinh, Email"); "" when none is known.
    QString changedFields(const recordsave::Stale &stale) const;
    // What a compared value that is no field of the sheet names (a grid row
    // on a tab: the tab's caption), "" when nothing.
    virtual QString partOf(const QString &) const { return {}; }

private:
    void buildToolbar();
    // The record was found deleted elsewhere: the window empties and closes.
    void closeGone();
    bool navigate(int step);
    void showCode(const QString &code);
    void proposeNumber();
    bool mayWrite() const;
    // The add, edit and delete rights of the account, read at once.
    modDeclares::Rights rights() const;
    void applyRights(const modDeclares::Rights &rights);
    // SetBusy; going idle applies the rights known (read again without them).
    void setBusy(bool ready, const modDeclares::Rights *known);
    // A new record in add mode under the group's next free code.
    void startNew();
    // Shows the entry at the position of the group's list, or a new record
    // when the list is empty.
    void showEntryOrNew();

    Kind m_kind;
    QVector<Lookup> m_lookups;
    QHash<QString, QLineEdit *> m_fields;
    QHash<QString, bmTxCombo *> m_boxes;
    QWidget *m_sheet = nullptr;
    QGridLayout *m_grid = nullptr;
    QFrame *picAnhHsOut = nullptr;
    QString m_code;
    QString m_group;
    QStringList m_list;
    int m_pos = -1;
    bool m_loading = false;
    bool m_opening = false;
    int m_row = 0;
    QString m_loadedCode;
    recordsave::Snapshot m_loaded;
    QString m_shownName;
    bool m_gone = false;

protected:
    void closeEvent(QCloseEvent *event) override;
};
