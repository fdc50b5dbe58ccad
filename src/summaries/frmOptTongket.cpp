/*
 * Asks for the period, exam attempt, mark scale and titles of a summary sheet, then opens its
 * preview. One dialog class serves three sheets: the Kind given to the constructor selects a
 * modTongket::Spec, which decides the controls and the show-routine. Changing the period or
 * attempt rewrites the first title, and the attempt also decides whether the scale can be chosen.
 * On OK the choices travel as string arguments to the routine, while the titles go through
 * globals. The classes and students come from gDSLop and gDSSV, so these must be set before the
 * dialog is made.
 */
#include "summaries/frmOptTongket.h"

#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Headings.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"
#include "summaries/rptTongket.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

using modTongket::Kind;

namespace {

// Places in twips, as the dialog is drawn; a twip is 1/15 of a pixel at 96 dpi.
void place(QWidget *w, int left, int top, int width, int height)
{
    // Whole-number division drops any remainder: a top of 570 - 405 = 165 twips becomes 11 pixels.
    w->setGeometry(left / 15, top / 15, width / 15, height / 15);
}

} // namespace

// Builds the controls, connects them, then loads the start values. The handlers write to txtHdr0
// and the scale buttons, so these must exist before a Click can arrive.
frmOptTongket::frmOptTongket(Kind kind, QWidget *parent) : QDialog(parent), m_kind(kind)
{
    const modTongket::Spec &sp = modTongket::spec(kind);
    m_maBC = QLatin1String(sp.reportCode);
    setObjectName(QLatin1String(sp.optForm));
    setWindowTitle(QString::fromUtf8(sp.sheetName));
    setFixedSize(5595 / 15, (3075 - 405) / 15);
    setStyleSheet(QStringLiteral("QDialog { background: #E4EBFC; }"));
    const int dy = -405; // the title bar is the window's own
    const bool hasLan = sp.hasAttempt;
    // The year dialog's controls stand a little further right.
    const int shift = kind == Kind::Year ? 180 : 0;

    auto *lblHocky = new QLabel(sp.yearly ? QStringLiteral("Năm học :") : QStringLiteral("Học kỳ :"), this);
    lblHocky->setObjectName(QStringLiteral("lblHocky"));
    place(lblHocky, 150, 570 + dy, 1005, 285);
    cboPeriod = new bmTxCombo(this);
    cboPeriod->setObjectName(sp.yearly ? QStringLiteral("cboNamhoc") : QStringLiteral("cboHocky"));
    place(cboPeriod, 930 + shift, 540 + dy, 1500, 315);
    if (hasLan) {
        auto *lblLan = new QLabel(QStringLiteral("Lần :"), this);
        lblLan->setObjectName(QStringLiteral("bmLabel1"));
        place(lblLan, 150, 960 + dy, 1005, 285);
        cboLan = new bmTxCombo(this);
        cboLan->setObjectName(QStringLiteral("cboLan"));
        place(cboLan, 930 + shift, 930 + dy, 1500, 315);
        cboLan->AddItem(QStringLiteral("1"), -1, false, -1, QStringLiteral("1"));
        cboLan->AddItem(QStringLiteral("2"), -1, false, -1, QStringLiteral("2"));
        // The final result carries an empty key, and showScale and showArgs recognise it by that.
        cboLan->AddItem(QStringLiteral("Cuối"), -1, false, -1, QString());
    }
    lblThang = new QLabel(QStringLiteral("Thang điểm"), this);
    lblThang->setObjectName(QStringLiteral("lblThang"));
    optThang4 = new QRadioButton(QStringLiteral("4"), this);
    optThang4->setObjectName(QStringLiteral("optThang4"));
    optThang10 = new QRadioButton(QStringLiteral("10"), this);
    optThang10->setObjectName(QStringLiteral("optThang10"));
    optThangChu = new QRadioButton(QStringLiteral("Chữ"), this);
    optThangChu->setObjectName(QStringLiteral("optThangChu"));
    auto *group = new QButtonGroup(this);
    for (QRadioButton *b : {optThang4, optThang10, optThangChu})
        group->addButton(b);
    // With an attempt box the scale stands to its right on the same row; without one it takes that
    // row from the left edge.
    if (hasLan) {
        place(lblThang, 2490 + shift, 960 + dy, 1215, 285);
        place(optThang4, 3630 + shift, 960 + dy, 420, 285);
        place(optThang10, 4050 + shift, 960 + dy, 540, 285);
        place(optThangChu, 4590 + shift, 960 + dy, 750, 285);
    } else {
        place(lblThang, 150, 960 + dy, 1215, 285);
        place(optThang4, 1290, 960 + dy, 420, 285);
        place(optThang10, 1710, 960 + dy, 540, 285);
        place(optThangChu, 2250, 960 + dy, 750, 285);
    }
    optThang10->setChecked(true);
    auto *lblTieude = new QLabel(QStringLiteral("Tiêu đề báo cáo :"), this);
    lblTieude->setObjectName(QStringLiteral("bmLabel7"));
    place(lblTieude, 150, 1350 + dy, 1500, 285);
    txtHdr0 = new QLineEdit(this);
    txtHdr0->setObjectName(QStringLiteral("txtHdr0"));
    txtHdr0->setAlignment(Qt::AlignCenter);
    QFont bold = txtHdr0->font();
    bold.setBold(true);
    txtHdr0->setFont(bold);
    place(txtHdr0, 210, 1620 + dy, 5175, 315);
    txtHdr1 = new QLineEdit(this);
    txtHdr1->setObjectName(QStringLiteral("txtHdr1"));
    txtHdr1->setAlignment(Qt::AlignCenter);
    place(txtHdr1, 210, 2010 + dy, 5175, 315);
    cmdPageSetup = new QPushButton(QStringLiteral("Thiết lập"), this);
    cmdPageSetup->setObjectName(QStringLiteral("cmdPageSetup"));
    place(cmdPageSetup, 900, 2490 + dy, 1215, 345);
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdOK->setDefault(true);
    place(cmdOK, 2190, 2490 + dy, 1215, 345);
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    place(cmdExit, 3480, 2490 + dy, 1215, 345);

    connect(cboPeriod, &bmTxCombo::Click, this, [this] { CapnhatTieude(); });
    if (cboLan)
        connect(cboLan, &bmTxCombo::Click, this, [this] {
            showScale();
            CapnhatTieude();
        });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdPageSetup, &QPushButton::clicked, this, [this] { cmdPageSetup_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Load: the report's texts and language, the running period, the final result.
    LoadNoidungBC(m_maBC);
    if (sp.yearly)
        modGlobal::LoadComboNamhoc(cboPeriod);
    else
        modGlobal::LoadComboHocky(cboPeriod, modHethong::CatMa8(gDSLop).left(1), true, true);
    // Index 2 is the final result, the third item added above, so the scale buttons start visible.
    if (cboLan)
        cboLan->setListIndex(2);
    showScale();
    CapnhatTieude();
    // Set only here, so an edit to the second title survives later changes of period or attempt.
    txtHdr1->setText(sheetClassTitle(m_kind, db::codelist::parse(gDSLop)));
    modHethong::CenterForm(this, false, true);
}

void frmOptTongket::showScale()
{
    // A sheet without an attempt box is always final. With the box, an index below 0 means nothing
    // is chosen, which must not pass for the empty key of the final result.
    const bool final = !cboLan || (cboLan->ListIndex() >= 0 && cboLan->SelItemText().isEmpty());
    // The casts give the list one element type; a label and radio buttons mixed would not compile.
    for (QWidget *w : {static_cast<QWidget *>(lblThang), static_cast<QWidget *>(optThang4), static_cast<QWidget *>(optThang10),
                       static_cast<QWidget *>(optThangChu)})
        w->setVisible(final);
}

// Rebuilds the first title from the current choices and replaces whatever the user typed there. An
// unchosen period or attempt is passed as empty text.
void frmOptTongket::CapnhatTieude()
{
    const QString key = cboPeriod->ListIndex() >= 0 ? cboPeriod->SelItemText() : QString();
    txtHdr0->setText(sheetTitle(m_kind, key, cboLan && cboLan->ListIndex() >= 0 ? cboLan->SelItemText() : QString()));
}

// Packs the choices under the names makeSheet reads. sMaSVs is always present, even when empty, so
// makeSheet does not fall back to listing the students of the classes. The test for the final
// result skips the index check, as cmdOK_Click has already refused an unchosen attempt.
QMap<QString, QString> frmOptTongket::showArgs() const
{
    QMap<QString, QString> a;
    const bool final = !cboLan || cboLan->SelItemText().isEmpty();
    a.insert(QStringLiteral("sMaLs"), gDSLop);
    a.insert(QStringLiteral("sMaSVs"), gDSSV);
    a.insert(QStringLiteral("Period"), cboPeriod->SelItemText());
    a.insert(QStringLiteral("sLanthi"), cboLan ? cboLan->SelItemText() : QString());
    // The scale options count for the final result only.
    a.insert(QStringLiteral("sThang"), final && (optThang4->isChecked() || optThangChu->isChecked()) ? QStringLiteral("Bon") : QString());
    // Letters send "Bon" with "1", scale 4 sends "Bon" with "0", and scale 10 sends an empty text
    // with "0". For attempt 1 or 2 the hidden buttons may still be checked, so final blocks them.
    a.insert(QStringLiteral("bThangchu"), final && optThangChu->isChecked() ? QStringLiteral("1") : QStringLiteral("0"));
    return a;
}

// Returns true only after the preview call; a refused choice puts the focus on its box and leaves
// the dialog open.
bool frmOptTongket::cmdOK_Click()
{
    const modTongket::Spec &sp = modTongket::spec(m_kind);
    if (cboPeriod->ListIndex() < 0) {
        modMessage::MsgWarning(sp.yearly ? QStringLiteral("Chưa chọn năm học.") : QStringLiteral("Chưa chọn học kỳ."));
        cboPeriod->setFocus();
        return false;
    }
    // A term key has three characters, so a two-character one like the year sheet's is refused
    // here.
    if (!sp.yearly && cboPeriod->SelItemText().size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần phải chọn học kỳ."));
        cboPeriod->setFocus();
        return false;
    }
    if (cboLan && cboLan->ListIndex() < 0) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lần thi."));
        cboLan->setFocus();
        return false;
    }
    gTieude1 = txtHdr0->text();
    gTieude2 = txtHdr1->text();
    // The same right code under which Registrations.cpp registers the sheet's routine. It and the
    // titles are stored before make() builds the report.
    gMaNDBaocao = QStringLiteral("BC_") + m_maBC;
    const report::ShowRoutineEntry *e = report::findShowRoutine(QLatin1String(sp.routine));
    if (!e)
        return false;
    report::ShowPreview(e->make(showArgs()), objectName());
    accept();
    return true;
}

// Opens the page setup for this report's code by form name; nothing happens when the registry
// gives back no dialog.
void frmOptTongket::cmdPageSetup_Click()
{
    if (auto *d = qobject_cast<QDialog *>(forms::create(QStringLiteral("frmBaocaoSetup"), {{QStringLiteral("MaBC"), m_maBC}})))
        d->exec();
}

// Three form names lead to one class and differ only in Kind. The form arguments are ignored, as
// the dialog takes its input from globals.
CAD_REGISTER_FORM(frmOptTongketHK, {}, [](const forms::Args &) { return new frmOptTongket(Kind::Term); })
CAD_REGISTER_FORM(frmOptTongketNH, {}, [](const forms::Args &) { return new frmOptTongket(Kind::Year); })
CAD_REGISTER_FORM(frmOptTongketTL, {}, [](const forms::Args &) { return new frmOptTongket(Kind::Cumulative); })
