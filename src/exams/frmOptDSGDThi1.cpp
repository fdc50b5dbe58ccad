/*
 * Asks for a grade formula and a number of exam attempts, and keeps both for the list printed
 * afterwards. The constructor builds the controls by hand and preselects the stored answers.
 * Confirming writes both answers to the INI file before the global gDongY turns true, so a caller
 * that sees gDongY set can read them back. Cancelling sets gDongY to false and writes nothing.
 */
#include "exams/frmOptDSGDThi1.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/WindowManagement.h"
#include "shared/modMessage.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

namespace {

const QString kSection = QStringLiteral("frmOptDSGDThi1");

// Scales layout units to pixels at 15 units each, with integer division: a left of 1830 becomes
// 122 and a height of 315 becomes 21. Positions are relative to the widget's parent, so controls
// inside the frame count from the frame's corner.
void placeOpt(QWidget *w, int left, int top, int width, int height)
{
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

frmOptDSGDThi1::frmOptDSGDThi1(QWidget *parent) : QDialog(parent)
{
    setObjectName(kSection);
    setWindowTitle(QStringLiteral("Danh sách thi, ghi điểm"));
    // No close box: the two buttons close the dialog.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    setFixedSize(4800 / 15, 2100 / 15);
    auto *frame = new QGroupBox(QStringLiteral("Thông tin"), this);
    frame->setObjectName(QStringLiteral("fraThongtin"));
    placeOpt(frame, 120, 60, 4560, 1320);
    auto *lblCongthuc = new QLabel(QStringLiteral("Công thức điểm :"), frame);
    placeOpt(lblCongthuc, 150, 360, 1650, 285);
    cboCongthuc = new bmTxCombo(frame);
    cboCongthuc->setObjectName(QStringLiteral("cboCongthuc"));
    placeOpt(cboCongthuc, 1830, 330, 2580, 315);
    auto *lblLanthi = new QLabel(QStringLiteral("Số lần thi :"), frame);
    placeOpt(lblLanthi, 150, 810, 1650, 285);
    cboLanthi = new bmTxCombo(frame);
    cboLanthi->setObjectName(QStringLiteral("cboLanthi"));
    placeOpt(cboLanthi, 1830, 780, 900, 315);
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    placeOpt(cmdOK, 1080, 1560, 1215, 345);
    cmdThoat = new QPushButton(QStringLiteral("Thoát"), this);
    cmdThoat->setObjectName(QStringLiteral("cmdThoat"));
    placeOpt(cmdThoat, 2430, 1560, 1215, 345);
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdThoat, &QPushButton::clicked, this, [this] { cmdThoat_Click(); });

    const QString maCT1 = modDeclares::ReadIni(kSection, QStringLiteral("MaCT1"), QString());
    // Falls back to 2 when nothing is stored. Text that is not a number converts to 0, which the
    // range test below turns into no selection.
    const int solanthi = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("2")).toInt();
    modDeclares::LoadCombo(cboCongthuc, QStringLiteral("Congthuc1"), QStringLiteral("Congthuc"), QStringLiteral("MaCT1"));
    // Only the stored formula is preselected, never the table's default row.
    cboCongthuc->setListIndex(maCT1.isEmpty() ? -1 : cboCongthuc->FindItem(maCT1, bmTxCombo::bmSItemText));
    // The index is the count less one, so a stored 2 selects index 1. Keep the entries consecutive
    // from 1, or that arithmetic picks the wrong one.
    for (const char *n : {"1", "2", "3"})
        cboLanthi->AddItem(QLatin1String(n), -1, false, -1, QLatin1String(n));
    // A stored count outside 1 to 3 leaves the box to be chosen.
    cboLanthi->setListIndex(solanthi >= 1 && solanthi <= 3 ? solanthi - 1 : -1);
    if (gLaQuantri)
        cmdOK->setEnabled(modDeclares::CheckRight(QStringLiteral("BC_DSTHIGD1")));
    modHethong::CenterForm(this, false, true);
}

// Checks the formula first, then the attempts, and puts the focus on the box that still needs an
// answer.
bool frmOptDSGDThi1::cmdOK_Click()
{
    if (cboCongthuc->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn công thức điểm."));
        cboCongthuc->setFocus();
        return false;
    }
    if (cboLanthi->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn số lần thi."));
        cboLanthi->setFocus();
        return false;
    }
    // The list that follows reads both back: without them it would print with others.
    const QString notPrinted = QStringLiteral("Danh sách chưa được in.");
    // Both values go in one call. When it fails, the dialog stays open and gDongY is left as it
    // was.
    if (!modDeclares::WriteIniOrWarn({{kSection, QStringLiteral("MaCT1"), cboCongthuc->SelItemText()},
                                      {QStringLiteral("OPTION"), QStringLiteral("Solanthi"), cboLanthi->ItemText(cboLanthi->ListIndex())}},
                                     notPrinted))
        return false;
    // Set before accept() so that the flag already holds when exec() returns to the caller.
    gDongY = true;
    accept();
    return true;
}

void frmOptDSGDThi1::cmdThoat_Click()
{
    gDongY = false;
    reject();
}

CAD_REGISTER_FORM(frmOptDSGDThi1, {}, [](const forms::Args &) -> QWidget * { return new frmOptDSGDThi1(); })
