/*
 * Asks for one week of a given term and returns it in gTuanChon, with gDongY telling whether it
 * was accepted. The constructor builds the window and fills the week list once from the term and
 * level passed in. The two button handlers set both globals before they close the dialog, so the
 * caller can read them as soon as it returns.
 */
#include "timetableviews/frmChonTuan2.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"
#include "timetable/SectionCounts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

frmChonTuan2::frmChonTuan2(const QString &bacDT, const QString &maHK, const QString &noidung, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("frmChonTuan2"));
    setWindowTitle(QStringLiteral("Chọn tuần"));
    lblNoidung = new QLabel(noidung.isEmpty() ? QStringLiteral("Chọn tuần") : noidung, this);
    lblNoidung->setObjectName(QStringLiteral("lblNoidung"));
    cboTuan = new bmTxCombo(this);
    cboTuan->setObjectName(QStringLiteral("cboTuan"));
    cboTuan->setMinimumWidth(220);
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    // A frameless window has no title bar, so the heading is a label inside it.
    auto *title = new QLabel(QStringLiteral("<b>Chọn tuần</b>"), this);
    auto *row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Tuần :"), this));
    row->addWidget(cboTuan, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *main = new QVBoxLayout(this);
    main->addWidget(title);
    main->addWidget(lblNoidung);
    main->addLayout(row);
    main->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmChonTuan2::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmChonTuan2::cmdExit_Click);

    modHethong::CenterForm(this, false, true);
    const QString level = bacDT.trimmed();
    // The whole test before the question mark picks the level: "T" is passed on, while "D" or an
    // empty text becomes the empty level.
    modTKB::NapTuanHocky(maHK.trimmed(), *cboTuan,
                         level == QLatin1String("C") || level == QLatin1String("T") ? level : QString());
}

void frmChonTuan2::cmdOK_Click()
{
    // Also catches a term whose week list came out empty. The dialog stays open and the globals
    // keep their values.
    if (cboTuan->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn tuần."));
        cboTuan->setFocus();
        return;
    }
    gTuanChon = cboTuan->SelItemText();
    gDongY = true;
    accept();
}

void frmChonTuan2::cmdExit_Click()
{
    gTuanChon.clear();
    gDongY = false;
    reject();
}

CAD_REGISTER_FORM(frmChonTuan2, {"MaHK"}, [](const forms::Args &a) {
    return new frmChonTuan2(a.value(QStringLiteral("BacDT")), a.value(QStringLiteral("MaHK")), a.value(QStringLiteral("Noidung")));
})
