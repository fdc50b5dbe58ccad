#pragma once
// Stand-ins for the four list windows of the main window, registered under
// their form names for the length of a test: each loads what the main window
// asks for into its grid and records the members called.
#include "shared/FormRegistry.h"

#include <QSet>
#include <QStringList>
#include <QWidget>

class bmSheet;

class FakeList : public QWidget {
    Q_OBJECT
public:
    explicit FakeList(const QString &name);
    bmSheet *Grid = nullptr;
    QStringList calls;

    Q_INVOKABLE void SetupGrid();
    Q_INVOKABLE void LoadDanhsach();
    Q_INVOKABLE void SetRight();
    Q_INVOKABLE void LoadData();
    Q_INVOKABLE void LoadData(const QString &groups);
    Q_INVOKABLE void SapxepDS(const QString &units, const QString &field, bool ascending, bool renumber);
    Q_INVOKABLE void cmdDel_Click();
    Q_INVOKABLE bool TontaiDulieuGV(const QString &code);
    Q_INVOKABLE void XoaGV(const QString &code);
    // The question before unsaved edits are lost: false keeps them (keepEdits).
    Q_INVOKABLE bool AskSave();
    // A row as a list shows it: its code and name (no owner or number).
    Q_INVOKABLE QVariantMap ShownRow(int row) const;
    bool keepEdits = false;
    int asked = 0;

private:
    void fill(const QString &sql, const QVariantList &params);
};

// Registers the four stand-ins (again) under the list windows' names.
void registerFakeLists();

// The windows the program itself registers, as they stood before the first
// stand-in replaced or added any.
const QSet<QString> &programForms();

// A working window or dialog of another subsystem, registered under its form
// name: a dialog closes itself as soon as it shows (with gDongY set to
// dialogAnswer), a child window stays. Each opening is recorded by name.
void registerFakeForm(const QString &name, bool dialog);
QStringList &openedForms();
// The arguments the last of them was opened with.
forms::Args &lastFormArgs();
inline bool dialogAnswer = true;
