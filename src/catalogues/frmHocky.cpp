/*
 * Two small modal pickers, one for a term and one for a school year, which share one layout
 * helper. Each fills its list in the constructor, and its confirm handler refuses to close until
 * an entry is chosen. The answer goes back through globals: a flag says whether the user
 * confirmed, and a key holds the choice. Callers should test the flag first, because a cancelled
 * dialog leaves the earlier key in place.
 */
#include "catalogues/frmHocky.h"

#include "catalogues/Common.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"

#include <QFormLayout>
#include <QPushButton>

namespace {

// The two buttons are the only ways out: no close box.
constexpr Qt::WindowFlags kPickerFlags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;

// Label, list and the two buttons; returns the list.
bmTxCombo *buildPicker(QDialog *d, const QString &label, const char *listName, QPushButton *&ok, QPushButton *&exit)
{
    auto *list = new bmTxCombo(d);
    list->setObjectName(QLatin1String(listName));
    list->setMinimumWidth(180);
    // ok and exit are references to the caller's pointers, so the dialog's members are set here.
    // The constructors must call this helper before they connect the buttons.
    ok = catalogues::pushButton(d, "cmdOk", QStringLiteral("Đồng ý"));
    // Enter confirms the choice.
    ok->setDefault(true);
    exit = catalogues::pushButton(d, "cmdThoat", QStringLiteral("Thoát"));
    auto *form = new QFormLayout;
    form->addRow(label, list);
    catalogues::layOutDialog(d, form, {ok, exit});
    return list;
}

} // namespace

frmHocky::frmHocky(QWidget *parent) : QDialog(parent, kPickerFlags)
{
    setObjectName(QStringLiteral("frmHocky"));
    setWindowTitle(QStringLiteral("Học kỳ"));
    cboHocky = buildPicker(this, QStringLiteral("Học kỳ :"), "cboHocky", cmdOk, cmdThoat);
    connect(cmdOk, &QPushButton::clicked, this, &frmHocky::cmdOk_Click);
    connect(cmdThoat, &QPushButton::clicked, this, &frmHocky::cmdThoat_Click);
    connect(this, &QDialog::rejected, this, [] { gDongY = false; }); // Esc as Thoát
    modHethong::CenterForm(this, false, true);
    modGlobal::LoadComboHocky(cboHocky, QStringLiteral("C"), true, true);
}

// Both tests come before any global is written, so a refused press leaves the dialog open and the
// earlier term untouched.
void frmHocky::cmdOk_Click()
{
    const int i = cboHocky->ListIndex();
    if (i < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học kỳ."));
        cboHocky->setFocus();
        return;
    }
    const QString key = cboHocky->ItemText(i);
    // The list can hold entries that are not a single term. Only a key of exactly three characters
    // is taken; one of two characters gets the warning.
    if (key.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        cboHocky->setFocus();
        return;
    }
    gDongY = true;
    gMaHK = key;
    accept();
}

void frmHocky::cmdThoat_Click()
{
    // The rejected signal clears the flag too; that connection is what covers Esc.
    gDongY = false;
    reject();
}

frmNamhoc::frmNamhoc(QWidget *parent) : QDialog(parent, kPickerFlags)
{
    setObjectName(QStringLiteral("frmNamhoc"));
    setWindowTitle(QStringLiteral("Năm học"));
    cboNamhoc = buildPicker(this, QStringLiteral("Năm học :"), "cboNamhoc", cmdOk, cmdThoat);
    connect(cmdOk, &QPushButton::clicked, this, &frmNamhoc::cmdOk_Click);
    connect(cmdThoat, &QPushButton::clicked, this, &frmNamhoc::cmdThoat_Click);
    connect(this, &QDialog::rejected, this, [] { gDongY = false; });
    modHethong::CenterForm(this, false, true);
    modGlobal::LoadComboNamhoc(cboNamhoc);
}

// Works like the term picker but without a test of the key's length: whichever entry is chosen is
// accepted.
void frmNamhoc::cmdOk_Click()
{
    const int i = cboNamhoc->ListIndex();
    if (i < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn năm học."));
        cboNamhoc->setFocus();
        return;
    }
    gDongY = true;
    gMaNH = cboNamhoc->ItemText(i);
    accept();
}

void frmNamhoc::cmdThoat_Click()
{
    gDongY = false;
    reject();
}

// Neither picker reads input from globals, so the arguments are ignored.
CAD_REGISTER_FORM(frmHocky, {}, [](const forms::Args &) { return new frmHocky; })
CAD_REGISTER_FORM(frmNamhoc, {}, [](const forms::Args &) { return new frmNamhoc; })
