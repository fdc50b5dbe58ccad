// The add, edit and delete buttons of the four trees. Adding and editing
// open the catalogue dialogs of other subsystems; deleting runs here: right,
// refusal tests, question, the delete in one transaction, then the log entry,
// the rebuilt tree and the done notice.
#include "mainwindow/frmMain.h"
#include "mainwindow/modMain.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

#include <QDialog>
#include <QEventLoop>
#include <QPointer>

namespace {

QString rootCaption()
{
    return QStringLiteral("Tổ chức lớp sinh hoạt");
}

// The right base + "_" + action of the signed-in account.
bool KiemtraQuyen(const QString &base, const QString &action)
{
    return modDeclares::CheckRight(base + QLatin1Char('_') + action);
}

bool refused()
{
    modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
    return false;
}

bool hasRight(const char *base, const char *action)
{
    return KiemtraQuyen(QLatin1String(base), QLatin1String(action)) || refused();
}

} // namespace

bool frmMain::ShowModal(const QString &formName)
{
    if (!forms::isRegistered(formName)) {
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return false;
    }
    QWidget *w = forms::create(formName);
    if (auto *d = qobject_cast<QDialog *>(w)) {
        d->exec();
        return true;
    }
    // A window that is no dialog is shown modally until it closes.
    QPointer<QWidget> p(w);
    w->setWindowModality(Qt::ApplicationModal);
    w->show();
    QEventLoop loop;
    connect(w, &QObject::destroyed, &loop, &QEventLoop::quit);
    while (p && p->isVisible())
        loop.processEvents(QEventLoop::WaitForMoreEvents | QEventLoop::AllEvents, 100);
    if (p)
        p->close();
    return true;
}

namespace {

// Runs a delete with the hourglass; a failure shows its text and touches nothing.
bool runDelete(frmMain *main, const std::function<void()> &del)
{
    main->SetEnabled(false);
    try {
        del();
    } catch (const db::DbError &e) {
        main->SetEnabled(true);
        modMessage::MsgCritical(QStringLiteral("Không xóa được: ") + e.text());
        return false;
    }
    return true;
}

} // namespace

void frmMain::cmdAdd_Click()
{
    const QString k = gKeyLSH;
    if (k == QLatin1String("C") || k == QLatin1String("T")) {
        if (hasRight("TC_LSH_KH", "ADD")) {
            gThemMoi = true;
            ShowModal(k == QLatin1String("C") ? QStringLiteral("frmKhoahoc") : QStringLiteral("frmKhoahocThS"));
        }
    } else if (k.size() == 3) {
        if (hasRight("TC_LSH_NG", "ADD")) {
            gThemMoi = true;
            ShowModal(QStringLiteral("frmNganhhoc"));
        }
    } else if (k.size() == 6) {
        if (hasRight("TC_LSH_LO", "ADD")) {
            gThemMoi = true;
            ShowModal(QStringLiteral("frmLophoc"));
        }
    } else {
        modMessage::MsgWarning(QStringLiteral("Cần chọn mục chứa bộ phận cần thêm."));
    }
    bmTreeLSH->setFocus();
}

void frmMain::cmdEdit_Click()
{
    const QString k = gKeyLSH;
    if (k.size() == 3) {
        if (hasRight("TC_LSH_KH", "EDT")) {
            gThemMoi = false;
            if (k.startsWith(QLatin1Char('C')))
                ShowModal(QStringLiteral("frmKhoahoc"));
            else if (k.startsWith(QLatin1Char('T')))
                ShowModal(QStringLiteral("frmKhoahocThS"));
        }
    } else if (k.size() == 6) {
        if (hasRight("TC_LSH_NG", "EDT")) {
            gThemMoi = false;
            ShowModal(QStringLiteral("frmNganhhoc"));
        }
    } else if (k.size() == 8) {
        if (hasRight("TC_LSH_LO", "EDT")) {
            gThemMoi = false;
            ShowModal(QStringLiteral("frmLophoc"));
        }
    } else {
        modMessage::MsgWarning(QStringLiteral("Phải chọn mục cần sửa."));
    }
}

void frmMain::cmdDel_Click()
{
    const QString key = gKeyLSH;
    if (key.size() <= 1) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn mục cần xóa."));
        return;
    }
    const int node = bmTreeLSH->FindKey(key);
    // The rebuilt tree opens at the parent, also when the delete goes no further.
    gKeyLSHLuu = bmTreeLSH->NodeKey(bmTreeLSH->Parent(node));
    const QString text = bmTreeLSH->NodeText(node);
    QString action, note;
    std::function<void()> del;
    switch (key.size()) {
    case 3:
        if (!hasRight("TC_LSH_KH", "DEL"))
            return;
        if (modMain::TontaiLopKhoa(key)) {
            modMessage::MsgWarning(QStringLiteral("Không thể xóa vì còn chứa lớp."));
            return;
        }
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa ") + text + QStringLiteral(" không?")))
            return;
        del = [key] { modMain::XoaKhoahoc(key); };
        action = QStringLiteral("Xóa khóa học");
        note = text;
        break;
    case 6:
        if (!hasRight("TC_LSH_NG", "DEL"))
            return;
        if (modMain::TontaiLopNganh(key)) {
            modMessage::MsgWarning(QStringLiteral("Không thể xóa vì còn chứa lớp."));
            return;
        }
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa ngành ") + text + QStringLiteral(" không?")))
            return;
        del = [key] { modMain::XoaNganh(key.left(1) + key.mid(3, 3)); };
        action = QStringLiteral("Xóa ngành");
        note = text + QStringLiteral(" - ") + key;
        break;
    case 8:
        if (!hasRight("TC_LSH_LO", "DEL"))
            return;
        if (modMain::TontaiSVLop(key)) {
            modMessage::MsgWarning(QStringLiteral("Không thể xóa vì còn chứa sinh viên."));
            return;
        }
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa lớp ") + text + QStringLiteral(" không?")))
            return;
        del = [key] { modMain::XoaLop(key); };
        action = QStringLiteral("Xóa lớp");
        note = text + QStringLiteral(" - ") + key;
        break;
    default:
        return;
    }
    if (!runDelete(this, del))
        return;
    modHethong::GhiNhatky(modMain::LogWindow(), action, note);
    modTree::LoadTreeLop(bmTreeLSH, imgListTree, rootCaption(), true, false);
    SetEnabled(true);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmMain::cmdTT_Click()
{
    if (gKeyLSH.size() != 6) {
        modMessage::MsgWarning(QStringLiteral("Cần chọn khóa học và ngành học chứa các lớp."));
        return;
    }
    const bool add = KiemtraQuyen(QStringLiteral("TC_LSH_LO"), QStringLiteral("ADD"));
    const bool edit = KiemtraQuyen(QStringLiteral("TC_LSH_LO"), QStringLiteral("EDT"));
    if (!add && !edit) {
        refused();
        return;
    }
    gDSLop.clear();
    TaoDSLop(bmTreeLSH->FindKey(gKeyLSH));
    ShowModal(QStringLiteral("frmThutuLop"));
}

void frmMain::cmdViewall_Click()
{
    SetEnabled(false);
    try {
        modTree::LoadTreeLop(bmTreeLSH, imgListTree, rootCaption(), true, true);
    } catch (...) {
        SetEnabled(true);
        throw;
    }
    SetEnabled(true);
}

void frmMain::cmdAddLHP_Click()
{
    if (!hasRight("TC_LHP", "ADD"))
        return;
    gThemMoi = true;
    gDongY = false;
    if (ShowModal(QStringLiteral("frmLopHP")) && gDongY)
        modTree::LoadTreeLopHP(bmTreeLHP, imgListTree);
    bmTreeLHP->setFocus();
}

void frmMain::cmdEditLHP_Click()
{
    if (gKeyLHP.size() != 12) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
        return;
    }
    if (!hasRight("TC_LHP", "EDT"))
        return;
    gThemMoi = false;
    gDongY = false;
    if (ShowModal(QStringLiteral("frmLopHP")) && gDongY)
        modTree::LoadTreeLopHP(bmTreeLHP, imgListTree);
}

void frmMain::cmdDelLHP_Click()
{
    if (gKeyLHP.size() != 12) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
        return;
    }
    if (!hasRight("TC_LHP", "DEL"))
        return;
    const QString code = gKeyLHP;
    if (modMain::TontaiSVLopHP(code)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại sinh viên."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa lớp hiện tại không?")))
        return;
    const QString text = bmTreeLHP->NodeText(bmTreeLHP->FindKey(gBacDTLHP + code));
    if (!runDelete(this, [code] { modMain::XoaLopHP(code); }))
        return;
    modHethong::GhiNhatky(modMain::LogWindow(), QStringLiteral("Xóa lớp HP"), text + QStringLiteral(" - ") + code);
    // The tree opens again at the section's course.
    gKeyLHPLuu = code.left(10);
    gBacDTLHPLuu = gBacDTLHP;
    modTree::LoadTreeLopHP(bmTreeLHP, imgListTree);
    SetEnabled(true);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmMain::cmdAddDV_Click()
{
    if (gKeyDV.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị cha."));
        return;
    }
    if (!hasRight("TC_DV", "ADD"))
        return;
    gThemMoi = true;
    gDongY = false;
    if (ShowModal(QStringLiteral("frmDonvi")) && gDongY)
        modTree::LoadTreeDonvi(bmTreeDV, imgListTree);
    bmTreeDV->setFocus();
}

void frmMain::cmdEditDV_Click()
{
    if (gKeyDV.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị."));
        return;
    }
    if (!hasRight("TC_DV", "EDT"))
        return;
    gThemMoi = false;
    gDongY = false;
    if (ShowModal(QStringLiteral("frmDonvi")) && gDongY)
        modTree::LoadTreeDonvi(bmTreeDV, imgListTree);
    bmTreeDV->setFocus();
}

void frmMain::cmdDelDV_Click()
{
    if (gKeyDV.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị."));
        return;
    }
    if (!hasRight("TC_DV", "DEL"))
        return;
    const QString code = gKeyDV;
    if (modMain::TontaiDonviCon(code)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì chứa đơn vị con."));
        return;
    }
    if (modMain::TontaiGVDonvi(code)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì chứa giáo viên."));
        return;
    }
    if (modMain::TontaiLopHPDonvi(code)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì chứa lớp học phần."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa đơn vị hiện tại không?")))
        return;
    const int node = bmTreeDV->FindKey(code);
    const QString text = bmTreeDV->NodeText(node);
    gKeyDVLuu = bmTreeDV->NodeKey(bmTreeDV->Parent(node));
    if (!runDelete(this, [code] { modMain::XoaDonvi(code); }))
        return;
    modHethong::GhiNhatky(modMain::LogWindow(), QStringLiteral("Xóa đơn vị"), text + QStringLiteral(" - ") + code);
    modTree::LoadTreeDonvi(bmTreeDV, imgListTree);
    SetEnabled(true);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmMain::cmdAddNP_Click()
{
    if (gKeyNP.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm cha."));
        return;
    }
    if (!hasRight("TC_NP", "ADD"))
        return;
    gThemMoi = true;
    gDongY = false;
    if (ShowModal(QStringLiteral("frmNhomphong")) && gDongY)
        modTree::LoadTreeNhomphong(bmTreeNP, imgListTree);
    bmTreeNP->setFocus();
}

void frmMain::cmdEditNP_Click()
{
    if (gKeyNP.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm."));
        return;
    }
    if (!hasRight("TC_NP", "EDT"))
        return;
    gThemMoi = false;
    gDongY = false;
    if (ShowModal(QStringLiteral("frmNhomphong")) && gDongY)
        modTree::LoadTreeNhomphong(bmTreeNP, imgListTree);
    bmTreeNP->setFocus();
}

void frmMain::cmdDelNP_Click()
{
    if (gKeyNP.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm."));
        return;
    }
    if (!hasRight("TC_NP", "DEL"))
        return;
    const QString code = gKeyNP;
    if (modMain::TontaiNhomphongCon(code)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì chứa nhóm con."));
        return;
    }
    if (modMain::TontaiPhongNhom(code)) {
        modMessage::MsgWarning(QStringLiteral("Không thể xóa vì chứa phòng."));
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa nhóm hiện tại không?")))
        return;
    const int node = bmTreeNP->FindKey(code);
    const QString text = bmTreeNP->NodeText(node);
    gKeyNPLuu = bmTreeNP->NodeKey(bmTreeNP->Parent(node));
    if (!runDelete(this, [code] { modMain::XoaNhomphong(code); }))
        return;
    modHethong::GhiNhatky(modMain::LogWindow(), QStringLiteral("Xóa nhóm phòng"), text + QStringLiteral(" - ") + code);
    modTree::LoadTreeNhomphong(bmTreeNP, imgListTree);
    SetEnabled(true);
    ShowSuccess(QStringLiteral("Xóa xong"));
}
