/*
 * Edits the sitting of one exam room for one attempt and writes it back only if it has not changed
 * since it was read. The constructor builds the fields, NapDanhmuc fills the lists and loadRow
 * then selects the stored values in them, so the lists must be filled first. The snapshot
 * m_loaded, taken in loadRow, goes to both the save and the deletion, which throw
 * recordsave::Stale when they refuse; offerReload then offers reload, which takes a fresh
 * snapshot. gDongY tells code outside the dialog whether a save or deletion went through.
 */
#include "exams/frmPhongthiLichInfo.h"

#include "exams/Sitting.h"
#include "exams/modPhongthi.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/db/DbError.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "timetable/PeriodGrid.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

const QString kLichTag = QStringLiteral("Lịch phòng thi");

// The code of the chosen item; a unit heading (no code) is no choice.
QString chosenCode(const bmTxCombo *c)
{
    return c->ListIndex() < 0 ? QString() : c->ItemText(c->ListIndex());
}

// An empty code leaves the selection as it is, so the caller must clear the combo beforehand if an
// older choice could still be showing.
void chooseCode(bmTxCombo *c, const QString &code)
{
    if (!code.isEmpty())
        c->setListIndex(c->FindItem(code, bmTxCombo::bmSItemText));
}

} // namespace

frmPhongthiLichInfo::frmPhongthiLichInfo(const QString &maPT, int lan, bool choSua, QWidget *parent)
    : QDialog(parent), m_maPT(maPT), m_lan(lan)
{
    setObjectName(QStringLiteral("frmPhongthiLichInfo"));
    setWindowTitle(QStringLiteral("Lịch thi"));
    // Closed only through its buttons.
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    auto *grid = new QGridLayout(this);
    const auto label = [&](const char *text, int row, int col) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), row, col);
    };
    const auto combo = [&](const char *name) {
        auto *c = new bmTxCombo(this);
        c->setObjectName(QLatin1String(name));
        return c;
    };
    licNgay = new QLineEdit(this);
    licNgay->setObjectName(QStringLiteral("licNgay"));
    licNgay->setPlaceholderText(QStringLiteral("dd/MM/yyyy"));
    cboGio = combo("cboGio");
    cboPhut = combo("cboPhut");
    cboThoigian = combo("cboThoigian");
    cboCBCT1 = combo("cboCBCT1");
    cboCBCT2 = combo("cboCBCT2");
    cboPhong = combo("cboPhong");
    cboGVCT = combo("cboGVCT");
    txtGhichu = new QLineEdit(this);
    txtGhichu->setObjectName(QStringLiteral("txtGhichu"));
    label("Ngày thi :", 0, 0);
    grid->addWidget(licNgay, 0, 1);
    label("Giờ thi :", 1, 0);
    auto *time = new QHBoxLayout;
    time->addWidget(cboGio);
    time->addWidget(new QLabel(QStringLiteral(":"), this));
    time->addWidget(cboPhut);
    time->addWidget(new QLabel(QStringLiteral("Th.gian :"), this));
    time->addWidget(cboThoigian);
    time->addWidget(new QLabel(QStringLiteral("phút"), this));
    grid->addLayout(time, 1, 1);
    label("CB coi thi 1 :", 2, 0);
    grid->addWidget(cboCBCT1, 2, 1);
    label("CB coi thi 2 :", 3, 0);
    grid->addWidget(cboCBCT2, 3, 1);
    label("Phòng thi :", 4, 0);
    grid->addWidget(cboPhong, 4, 1);
    label("GV chấm thi :", 5, 0);
    grid->addWidget(cboGVCT, 5, 1);
    label("Ghi chú :", 6, 0);
    grid->addWidget(txtGhichu, 6, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdSave = new QPushButton(QStringLiteral("Lưu"), this);
    cmdSave->setObjectName(QStringLiteral("cmdSave"));
    cmdDel = new QPushButton(QStringLiteral("Xóa"), this);
    cmdDel->setObjectName(QStringLiteral("cmdDel"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    buttons->addWidget(cmdSave);
    buttons->addWidget(cmdDel);
    buttons->addWidget(cmdExit);
    grid->addLayout(buttons, 7, 0, 1, 2);
    connect(cmdSave, &QPushButton::clicked, this, [this] { cmdSave_Click(); });
    connect(cmdDel, &QPushButton::clicked, this, [this] { cmdDel_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, [this] { cmdExit_Click(); });

    NapDanhmuc();
    loadRow();
    // A bad attempt has no table: nothing can be written then.
    const bool edit = choSua && exams::attempt(m_lan);
    // Both handlers test these enabled states again, so disabling the buttons also blocks a direct
    // call to cmdSave_Click or cmdDel_Click.
    cmdSave->setEnabled(edit);
    cmdDel->setEnabled(edit);
    // Starts as false so that closing the dialog without a completed save or deletion reads as no
    // change.
    gDongY = false;
}

void frmPhongthiLichInfo::NapDanhmuc()
{
    licNgay->clear();
    exams::termOfRoom(m_maPT, m_start, m_end);
    // The hour equals its list index, so loadRow and cmdSave_Click use the index with no
    // conversion.
    for (int h = 0; h <= 23; ++h)
        cboGio->AddItem(QString::number(h));
    // Minutes go in steps of 15, giving indexes 0 to 3; the save turns an index back with index *
    // 15, so index 3 is 45.
    for (int m = 0; m <= 45; m += 15)
        cboPhut->AddItem(QString::number(m));
    // Seven lengths from 30 to 120 minutes: index 4 is 4 * 15 + 30 = 90. A change of start or step
    // must be repeated in loadRow and cmdSave_Click.
    for (int d = 30; d <= 120; d += 15)
        cboThoigian->AddItem(QString::number(d));
    // No entry is preselected, so a room without a stored time shows none and the save passes -1
    // rather than hour 0, minute 0 or 30 minutes.
    for (bmTxCombo *c : {cboGio, cboPhut, cboThoigian})
        c->setListIndex(-1);
    modDeclares::LoadCombo(cboPhong, QStringLiteral("Phonghoc"), QStringLiteral("Tenphong"), QStringLiteral("MaPH"));
    for (bmTxCombo *c : {cboCBCT1, cboCBCT2, cboGVCT}) {
        m_teachers = modGlobal::LoadComboGV(c);
        c->setListIndex(-1);
    }
}

void frmPhongthiLichInfo::loadRow()
{
    // Taken before the fields are read: a change made in between makes the
    // save refuse rather than write over it.
    m_loaded = exams::sittingSnapshot(gConnection, m_maPT, m_lan);
    exams::ExamRoom r;
    if (!exams::loadRoom(gConnection, m_maPT, m_lan, r))
        return;
    // Characters 4 to 7 of the room code are the course code: a code starting "0511234" gives
    // "1234", whose name is looked up for the title.
    if (!r.phongthi.isEmpty())
        setWindowTitle(windowTitle() + QStringLiteral(" - ") + r.phongthi + QStringLiteral(" - ") +
                       modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), m_maPT.mid(3, 4),
                                                QStringLiteral("Hocphan")));
    if (r.ngay.isValid())
        licNgay->setText(modTKB::NgayText(r.ngay));
    // Stored values read as the lists index them; one off the lists chooses nothing.
    if (r.gioSet && r.gio >= 0 && r.gio <= 23)
        cboGio->setListIndex(r.gio);
    if (r.phutSet && r.phut >= 0 && r.phut / 15 < cboPhut->ListCount())
        cboPhut->setListIndex(r.phut / 15);
    // The test for at least 30 is needed because integer division truncates towards zero: 20 would
    // give -10 / 15 = 0 and select 30 minutes. At the other end, 135 gives index 7, which equals
    // the list count and is left out.
    if (r.coThoigian && r.thoigian >= 30 && (r.thoigian - 30) / 15 < cboThoigian->ListCount())
        cboThoigian->setListIndex((r.thoigian - 30) / 15);
    chooseCode(cboCBCT1, r.maGV1);
    chooseCode(cboCBCT2, r.maGV2);
    chooseCode(cboPhong, r.maPH);
    chooseCode(cboGVCT, r.maGVCT);
    txtGhichu->setText(r.ghichu);
}

bool frmPhongthiLichInfo::cmdSave_Click()
{
    if (!cmdSave->isEnabled())
        return false;
    exams::SittingInput in;
    in.ngay = licNgay->text();
    in.gio = cboGio->ListIndex();
    // -1 stands for no choice and must be kept apart from index 0, which is a real value: minute 0
    // here, 30 minutes for the length below. cboGio needs no conversion, since its index is -1
    // already.
    in.phut = cboPhut->ListIndex() < 0 ? -1 : cboPhut->ListIndex() * 15;
    in.thoigian = cboThoigian->ListIndex() < 0 ? -1 : cboThoigian->ListIndex() * 15 + 30;
    in.maGV1 = chosenCode(cboCBCT1);
    in.maGV2 = chosenCode(cboCBCT2);
    in.maPH = chosenCode(cboPhong);
    in.maGVCT = chosenCode(cboGVCT);
    in.ghichu = txtGhichu->text();
    // The save gets the teachers as they were read for the combos; a chosen one who has gone, or
    // whose code has passed to another, ends in ParentGone below.
    in.teachers = m_teachers;
    const exams::SittingCheck check = exams::checkSitting(in, m_start, m_end);
    if (!check.message.isEmpty()) {
        modMessage::MsgWarning(check.message);
        switch (check.field) {
        case exams::SittingField::Date: licNgay->setFocus(); break;
        case exams::SittingField::Hour: cboGio->setFocus(); break;
        case exams::SittingField::Minute: cboPhut->setFocus(); break;
        case exams::SittingField::Duration: cboThoigian->setFocus(); break;
        case exams::SittingField::Room: cboPhong->setFocus(); break;
        case exams::SittingField::Teacher1: cboCBCT1->setFocus(); break;
        case exams::SittingField::None: break;
        }
        return false;
    }
    exams::SittingSave saved;
    try {
        saved = exams::saveSitting(gConnection, m_maPT, m_lan, in, m_loaded, kLichTag, cmdSave->text(),
                                   GetPhongthiHienthi(m_maPT, m_lan));
    } catch (const recordsave::Stale &stale) {
        offerReload(stale, recordsave::notSavedText());
        return false;
    } catch (const recordsave::ParentGone &gone) {
        // A teacher chosen went, or his code is another's: Nạp lại offers them as they are now.
        refusal::offer(gone.text(), [this] { reload(); });
        return false;
    } catch (const db::DbError &err) {
        modMessage::MsgCritical(err.text());
        return false;
    }
    // A clash comes back as text in the result, not as an exception. It is tested before
    // saved.saved so that it is not reported as a deleted room.
    if (!saved.clash.isEmpty()) {
        modMessage::MsgWarning(saved.clash);
        return false;
    }
    // No clash and yet nothing saved is treated as the room having been deleted, so a Stale of
    // that kind is built by hand to reuse the reload offer.
    if (!saved.saved) {
        offerReload(recordsave::Stale(recordsave::Stale::Deleted, m_maPT), recordsave::notSavedText());
        return false;
    }
    ShowSuccess(QStringLiteral("Lưu xong"));
    gDongY = true;
    accept();
    return true;
}

void frmPhongthiLichInfo::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || !modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa dữ liệu?")))
        return;
    try {
        // Given the same m_loaded as a save, so a sitting changed elsewhere is refused as stale
        // instead of being cleared unseen.
        exams::clearSitting(gConnection, m_maPT, m_lan, m_loaded, kLichTag, cmdDel->text(), GetPhongthiHienthi(m_maPT, m_lan));
    } catch (const recordsave::Stale &stale) {
        offerReload(stale, QStringLiteral("Dữ liệu chưa được xóa."));
        return;
    } catch (const db::DbError &err) {
        modMessage::MsgCritical(err.text());
        return;
    }
    ShowSuccess(QStringLiteral("Xóa xong"));
    gDongY = true;
    accept();
}

void frmPhongthiLichInfo::offerReload(const recordsave::Stale &stale, const QString &outcome)
{
    // A room deleted is named as the room, a sitting changed as its schedule.
    const QString room = GetPhongthiHienthi(m_maPT, m_lan);
    const QString what = stale.kind() == recordsave::Stale::Deleted ? QStringLiteral("Phòng thi %1").arg(room)
                                                                    : QStringLiteral("Lịch thi của phòng thi %1").arg(room);
    recordsave::refuse(stale, what, [this] { reload(); }, outcome);
}

void frmPhongthiLichInfo::reload()
{
    // loadRow sets a time or a code only where a usable value is stored, so old choices must be
    // cleared first or they would pass for reloaded ones.
    for (bmTxCombo *c : {cboGio, cboPhut, cboThoigian, cboPhong})
        c->setListIndex(-1);
    // The teachers as they are now: a code may name another teacher by now.
    for (bmTxCombo *c : {cboCBCT1, cboCBCT2, cboGVCT}) {
        m_teachers = modGlobal::LoadComboGV(c);
        c->setListIndex(-1);
    }
    licNgay->clear();
    txtGhichu->clear();
    // Also replaces m_loaded, so the next save compares with the sitting now on screen.
    loadRow();
}

void frmPhongthiLichInfo::cmdExit_Click()
{
    gDongY = false;
    reject();
}

// MaPT: the exam room; Lanthi: 1 or 2; ChoSua: "1" to edit. A timetable view
// that hands them over in section GLOBAL (and gChoSua) may pass none.
CAD_REGISTER_FORM(frmPhongthiLichInfo, {}, [](const forms::Args &a) -> QWidget * {
    // Each value falls back on its own: an argument given wins, even an empty one, and the GLOBAL
    // section is read only when the argument is absent.
    const QString maPT = a.contains(QStringLiteral("MaPT")) ? a.value(QStringLiteral("MaPT"))
                                                            : modDeclares::ReadIni(QStringLiteral("GLOBAL"), QStringLiteral("MaPT"), {});
    const QString lan = a.contains(QStringLiteral("Lanthi"))
                            ? a.value(QStringLiteral("Lanthi"))
                            : modDeclares::ReadIni(QStringLiteral("GLOBAL"), QStringLiteral("Lanthi"), QStringLiteral("1"));
    const bool edit = a.contains(QStringLiteral("ChoSua")) ? a.value(QStringLiteral("ChoSua")) == QLatin1String("1") : gChoSua;
    // A Lanthi that is not a number becomes 0 through toInt; the constructor's exams::attempt test
    // then decides whether editing is enabled.
    return new frmPhongthiLichInfo(maPT.trimmed(), lan.trimmed().toInt(), edit);
})
