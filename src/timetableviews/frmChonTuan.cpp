/*
 * Lets the user pick a run of weeks and hands it back through the globals gTuantu, gTuanden and
 * gMaHKTuan. Two sets of three combos, one for a term and one for a calendar year, lie in the same
 * grid cells, and the chkHocky box decides which set is shown and read. The constructor preselects
 * from the caller's key and then runs the click handlers itself, so the week lists are filled
 * before the dialog is shown. Nothing is written to the globals by OK until every check has
 * passed.
 */
#include "timetableviews/frmChonTuan.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"
#include "timetable/SectionCounts.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

bmTxCombo *weekCombo(QWidget *parent, const char *name)
{
    auto *c = new bmTxCombo(parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setMinimumWidth(220);
    return c;
}

// The dialog's levels: term dates exist per level "" (all), "C" and "T" only.
QString knownLevel(const QString &bacDT)
{
    // The match is exact after trimming: " C " gives "C", while "c" or "D" falls back to the empty
    // level.
    const QString l = bacDT.trimmed();
    return (l == QLatin1String("C") || l == QLatin1String("T")) ? l : QString();
}

// The message comes first and the focus after it, so the cursor ends on the control to correct.
// The result is false every time; cmdOK_Click casts it to void to warn and leave in one statement.
bool warnAt(QWidget *focus, const QString &text)
{
    modMessage::MsgWarning(text);
    focus->setFocus();
    return false;
}

} // namespace

frmChonTuan::frmChonTuan(const QString &bacDT, const QString &maHKNam, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), m_bacDT(knownLevel(bacDT))
{
    setObjectName(QStringLiteral("frmChonTuan"));
    setWindowTitle(QStringLiteral("Chọn tuần"));
    chkHocky = new QCheckBox(QStringLiteral("Học kỳ"), this);
    chkHocky->setObjectName(QStringLiteral("chkHocky"));
    chkHocky->setChecked(true);
    cboHocky = weekCombo(this, "cboHocky");
    cboTuantu = weekCombo(this, "cboTuantu");
    cboTuanden = weekCombo(this, "cboTuanden");
    cboNam = weekCombo(this, "cboNam");
    cboTuantunam = weekCombo(this, "cboTuantunam");
    cboTuandennam = weekCombo(this, "cboTuandennam");
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));

    auto *grid = new QGridLayout;
    grid->addWidget(chkHocky, 0, 0);
    grid->addWidget(cboHocky, 0, 1);
    // cboNam takes the same cell as cboHocky, and the year's week combos do likewise below. Only
    // the visibility set in chkHocky_Click keeps them from lying over each other.
    grid->addWidget(cboNam, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Từ tuần :"), this), 1, 0);
    grid->addWidget(cboTuantu, 1, 1);
    grid->addWidget(cboTuantunam, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("Đến tuần :"), this), 2, 0);
    grid->addWidget(cboTuanden, 2, 1);
    grid->addWidget(cboTuandennam, 2, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *main = new QVBoxLayout(this);
    main->addLayout(grid);
    main->addLayout(buttons);

    connect(chkHocky, &QCheckBox::clicked, this, &frmChonTuan::chkHocky_Click);
    connect(cboHocky, &bmTxCombo::Click, this, &frmChonTuan::cboHocky_Click);
    connect(cboNam, &bmTxCombo::Click, this, &frmChonTuan::cboNam_Click);
    connect(cmdOK, &QPushButton::clicked, this, &frmChonTuan::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmChonTuan::cmdExit_Click);
    // Esc rejects the dialog without going through cmdExit_Click, so the week globals are emptied
    // here too and both ways out look the same to the caller.
    connect(this, &QDialog::rejected, this, [] {
        gTuantu.clear();
        gTuanden.clear();
    });

    modHethong::CenterForm(this, false, true);
    const QString key = maHKNam.trimmed();
    // The length of the key tells its kind: three characters preselect a term, four a year
    // ("2024"). Any other length preselects nothing and leaves the dialog in term mode.
    if (key.size() == 3) {
        modGlobal::LoadComboHocky(cboHocky, m_bacDT, true, false);
        cboHocky->setListIndex(cboHocky->FindItem(key, bmTxCombo::bmSItemText));
        modGlobal::LoadComboNam(cboNam, true);
    } else if (key.size() == 4) {
        // setChecked does not emit clicked, so the combos swap only when chkHocky_Click is called
        // at the end of the constructor.
        chkHocky->setChecked(false);
        modGlobal::LoadComboHocky(cboHocky, m_bacDT, true, true);
        modGlobal::LoadComboNam(cboNam, false);
        cboNam->setListIndex(cboNam->FindItem(key, bmTxCombo::bmSItemText));
    } else {
        modGlobal::LoadComboHocky(cboHocky, m_bacDT, true, true);
        modGlobal::LoadComboNam(cboNam, true);
    }
    // A selection made here acts as the user's would.
    cboHocky_Click();
    // Both sets are filled whichever mode is on, so ticking the box later only swaps the visible
    // combos and keeps what was chosen in each.
    cboNam_Click();
    chkHocky_Click();
}

bool frmChonTuan::termMode() const { return chkHocky->isChecked(); }

void frmChonTuan::chkHocky_Click()
{
    const bool term = termMode();
    for (QWidget *w : {static_cast<QWidget *>(cboHocky), static_cast<QWidget *>(cboTuantu),
                       static_cast<QWidget *>(cboTuanden)})
        w->setVisible(term);
    for (QWidget *w : {static_cast<QWidget *>(cboNam), static_cast<QWidget *>(cboTuantunam),
                       static_cast<QWidget *>(cboTuandennam)})
        w->setVisible(!term);
}

void frmChonTuan::cboHocky_Click()
{
    const QString key = cboHocky->SelItemText();
    for (bmTxCombo *c : {cboTuantu, cboTuanden}) {
        // Cleared before the size test, so weeks of the former term cannot stay behind and be
        // accepted with a line that has none.
        c->Clear();
        // Only a term has weeks; a school-year line leaves the lists empty.
        if (key.size() == 3)
            modTKB::NapTuanHocky(key, *c, m_bacDT);
    }
}

void frmChonTuan::cboNam_Click()
{
    bool ok = false;
    const int year = cboNam->SelItemText().toInt(&ok);
    for (bmTxCombo *c : {cboTuantunam, cboTuandennam}) {
        c->Clear();
        // A selection that is not a number leaves ok false and both week lists empty.
        if (ok)
            modTKB::NapTuanNam(year, *c);
    }
}

void frmChonTuan::cmdOK_Click()
{
    // Starts with the year's combos and switches to the term's below, so the week checks that
    // follow serve both modes.
    bmTxCombo *from = cboTuantunam, *to = cboTuandennam;
    if (termMode()) {
        if (cboHocky->ListIndex() < 0)
            return (void)warnAt(cboHocky, QStringLiteral("Chưa chọn học kỳ."));
        // A line can be selected and still be no term: a school-year line has another length and
        // no weeks to choose.
        if (cboHocky->SelItemText().size() != 3)
            return (void)warnAt(cboHocky, QStringLiteral("Cần chọn học kỳ."));
        from = cboTuantu;
        to = cboTuanden;
    } else if (cboNam->ListIndex() < 0) {
        return (void)warnAt(cboNam, QStringLiteral("Chưa chọn năm."));
    }
    if (from->ListIndex() < 0)
        return (void)warnAt(from, QStringLiteral("Chưa chọn từ tuần."));
    if (to->ListIndex() < 0)
        return (void)warnAt(to, QStringLiteral("Chưa chọn đến tuần."));
    // Both lists are filled by the same call with the same key, so their positions can be
    // compared. Equal positions mean a single week; from 5 to 4 is refused.
    if (to->ListIndex() < from->ListIndex())
        return (void)warnAt(from, QStringLiteral("Từ tuần lớn hơn đến tuần."));
    gTuantu = from->SelItemText();
    gTuanden = to->SelItemText();
    // gMaHKTuan gets a term or a year depending on the mode, and its reader can tell them apart by
    // length.
    gMaHKTuan = termMode() ? cboHocky->SelItemText() : cboNam->SelItemText();
    accept();
}

void frmChonTuan::cmdExit_Click()
{
    gTuantu.clear();
    gTuanden.clear();
    reject();
}

CAD_REGISTER_FORM(frmChonTuan, {}, [](const forms::Args &a) {
    // Opened by name: --arg BacDT=<level> --arg MaHKNam=<term or year>.
    return new frmChonTuan(a.value(QStringLiteral("BacDT")), a.value(QStringLiteral("MaHKNam")));
})
