// The add, edit and delete buttons of the four trees. Adding and editing
// open the catalogue dialogs of other subsystems; deleting runs here: right,
// refusal tests, question, the delete in one transaction, then the log entry,
// the rebuilt tree and the done notice.
#include "mainwindow/frmMain.h"
#include "catalogues/Common.h"
#include "mainwindow/modMain.h"
#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/StaleRefusal.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/DbError.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

namespace {

// The right base + "_" + action of the signed-in account; refused with the warning.
bool hasRight(const char *base, const char *action)
{
    return catalogues::requireRight(QLatin1String(base) + QLatin1Char('_') + QLatin1String(action));
}

} // namespace

bool frmMain::ShowModal(const QString &formName, const QMap<QString, QString> &args)
{
    if (!forms::isRegistered(formName)) {
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return false;
    }
    modHethong::ShowModalWindow(forms::create(formName, args));
    return true;
}

namespace {

// Runs a delete with the hourglass; a failure shows its text and touches nothing.
// Warns and returns true while rows still hang on the node.
bool refused(modMain::Node node, const QString &code)
{
    const QString warning = modMain::DeleteRefusal(node, code);
    if (warning.isEmpty())
        return false;
    modMessage::MsgWarning(warning);
    return true;
}

// A node changed or deleted elsewhere since its tree showed it: the shared
// refusal, whose reload builds the tree again.
bool runDelete(frmMain *main, const std::function<void()> &del, const std::function<void()> &reload)
{
    main->SetEnabled(false);
    try {
        del();
    } catch (const modMain::NodeChanged &e) {
        main->SetEnabled(true);
        refusal::offer(e.text(), reload);
        return false;
    } catch (const modMain::DeleteRefused &e) {
        // Something was saved under the node after the question.
        main->SetEnabled(true);
        modMessage::MsgWarning(e.text());
        return false;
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
    // The node as the tree shows it, for the delete to compare.
    modMain::ShownNode shown{key, text, std::nullopt, std::nullopt};
    QString action, note;
    std::function<void()> del;
    switch (key.size()) {
    case 3:
        if (!hasRight("TC_LSH_KH", "DEL"))
            return;
        if (refused(modMain::Node::Khoahoc, key))
            return;
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa ") + text + QStringLiteral(" không?")))
            return;
        del = [shown] { modMain::XoaKhoahoc(shown); };
        action = QStringLiteral("Xóa khóa học");
        note = text;
        break;
    case 6:
        if (!hasRight("TC_LSH_NG", "DEL"))
            return;
        if (refused(modMain::Node::Nganh, key))
            return;
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa ngành ") + text + QStringLiteral(" không?")))
            return;
        shown.code = key.left(1) + key.mid(3, 3);
        del = [shown] { modMain::XoaNganh(shown); };
        action = QStringLiteral("Xóa ngành");
        note = text + QStringLiteral(" - ") + key;
        break;
    case 8:
        if (!hasRight("TC_LSH_LO", "DEL"))
            return;
        if (refused(modMain::Node::Lop, key))
            return;
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa lớp ") + text + QStringLiteral(" không?")))
            return;
        del = [shown] { modMain::XoaLop(shown); };
        action = QStringLiteral("Xóa lớp");
        note = text + QStringLiteral(" - ") + key;
        break;
    default:
        return;
    }
    if (!runDelete(this, del, [this] { modTree::LoadTreeLop(bmTreeLSH, imgListTree, classTreeCaption(), true, false); }))
        return;
    modHethong::GhiNhatky(modMain::LogWindow(), action, note);
    modTree::LoadTreeLop(bmTreeLSH, imgListTree, classTreeCaption(), true, false);
    SetEnabled(true);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmMain::cmdTT_Click()
{
    if (gKeyLSH.size() != 6) {
        modMessage::MsgWarning(QStringLiteral("Cần chọn khóa học và ngành học chứa các lớp."));
        return;
    }
    if (!catalogues::requireAnyRight(QStringLiteral("TC_LSH_LO_ADD"), QStringLiteral("TC_LSH_LO_EDT")))
        return;
    gDSLop.clear();
    TaoDSLop(bmTreeLSH->FindKey(gKeyLSH));
    ShowModal(QStringLiteral("frmThutuLop"));
}

void frmMain::cmdViewall_Click()
{
    SetEnabled(false);
    try {
        modTree::LoadTreeLop(bmTreeLSH, imgListTree, classTreeCaption(), true, true);
    } catch (...) {
        SetEnabled(true);
        throw;
    }
    SetEnabled(true);
}

namespace {

// The add or edit button of the section, unit and room-group trees: node test
// (its warning), right, the dialog with gThemMoi, the tree rebuilt when the
// dialog saved.
struct DialogButton {
    bool nodeOk;
    const char *nodeWarning;
    const char *base;
    bool add;
    const char *form;
    std::function<void()> rebuild;
    QWidget *focus;
};

void openDialog(frmMain &m, const DialogButton &b)
{
    if (!b.nodeOk) {
        modMessage::MsgWarning(QString::fromUtf8(b.nodeWarning));
        return;
    }
    if (!hasRight(b.base, b.add ? "ADD" : "EDT"))
        return;
    gThemMoi = b.add;
    gDongY = false;
    if (m.ShowModal(QLatin1String(b.form)) && gDongY)
        b.rebuild();
    if (b.focus)
        b.focus->setFocus();
}

// The delete button of the section, unit and room-group trees: node test,
// right, refusal tests in order, question, the delete in one transaction,
// one log entry, the rebuilt tree and the done notice.
struct DeleteButton {
    modMain::ShownNode shown; // the node as the tree shows it
    bool nodeOk;
    const char *nodeWarning;
    const char *base;
    modMain::Node node;
    const char *question;
    std::function<void()> beforeDelete; // sets the kept key
    void (*del)(const modMain::ShownNode &);
    const char *action;
    std::function<void()> afterLog;     // sets the kept key
    std::function<void()> rebuild;
};

void deleteNode(frmMain &m, const DeleteButton &b)
{
    if (!b.nodeOk) {
        modMessage::MsgWarning(QString::fromUtf8(b.nodeWarning));
        return;
    }
    if (!hasRight(b.base, "DEL"))
        return;
    if (refused(b.node, b.shown.code))
        return;
    if (!modMessage::MsgYesNo(QString::fromUtf8(b.question)))
        return;
    if (b.beforeDelete)
        b.beforeDelete();
    if (!runDelete(&m, [&b] { b.del(b.shown); }, b.rebuild))
        return;
    modHethong::GhiNhatky(modMain::LogWindow(), QString::fromUtf8(b.action), b.shown.text + QStringLiteral(" - ") + b.shown.code);
    if (b.afterLog)
        b.afterLog();
    b.rebuild();
    m.SetEnabled(true);
    ShowSuccess(QStringLiteral("Xóa xong"));
}

} // namespace

void frmMain::cmdAddLHP_Click()
{
    openDialog(*this, {true, "", "TC_LHP", true, "frmLopHP", [this] { LoadTreeLHP(); }, bmTreeLHP});
}

void frmMain::cmdEditLHP_Click()
{
    openDialog(*this, {gKeyLHP.size() == 12, "Chưa chọn lớp học phần.", "TC_LHP", false, "frmLopHP",
                       [this] { LoadTreeLHP(); }, nullptr});
}

void frmMain::cmdDelLHP_Click()
{
    const QString code = gKeyLHP;
    modMain::ShownNode shown{code, bmTreeLHP->NodeText(bmTreeLHP->FindKey(gBacDTLHP + code)), std::nullopt, std::nullopt};
    if (m_sectionKey == code)
        shown.rows = m_sectionRows;
    deleteNode(*this, {shown, code.size() == 12, "Chưa chọn lớp học phần.", "TC_LHP",
                       modMain::Node::LopHP,
                       "Bạn muốn xóa lớp hiện tại không?", {}, modMain::XoaLopHP, "Xóa lớp HP",
                       [code] {
                           // The tree opens again at the section's course.
                           gKeyLHPLuu = code.left(10);
                           gBacDTLHPLuu = gBacDTLHP;
                       },
                       [this] { LoadTreeLHP(); }});
}

void frmMain::cmdAddDV_Click()
{
    openDialog(*this, {!gKeyDV.isEmpty(), "Chưa chọn đơn vị cha.", "TC_DV", true, "frmDonvi",
                       [this] { modTree::LoadTreeDonvi(bmTreeDV, imgListTree); }, bmTreeDV});
}

void frmMain::cmdEditDV_Click()
{
    openDialog(*this, {gKeyDV.size() == 3, "Chưa chọn đơn vị.", "TC_DV", false, "frmDonvi",
                       [this] { modTree::LoadTreeDonvi(bmTreeDV, imgListTree); }, bmTreeDV});
}

void frmMain::cmdDelDV_Click()
{
    const QString code = gKeyDV;
    const int node = bmTreeDV->FindKey(code);
    deleteNode(*this, {{code, bmTreeDV->NodeText(node), bmTreeDV->NodeKey(bmTreeDV->Parent(node)), std::nullopt}, code.size() == 3, "Chưa chọn đơn vị.", "TC_DV",
                       modMain::Node::Donvi,
                       "Bạn muốn xóa đơn vị hiện tại không?",
                       [this, node] { gKeyDVLuu = bmTreeDV->NodeKey(bmTreeDV->Parent(node)); }, modMain::XoaDonvi,
                       "Xóa đơn vị", {},
                       [this] { modTree::LoadTreeDonvi(bmTreeDV, imgListTree); }});
}

void frmMain::cmdAddNP_Click()
{
    openDialog(*this, {!gKeyNP.isEmpty(), "Chưa chọn nhóm cha.", "TC_NP", true, "frmNhomphong",
                       [this] { modTree::LoadTreeNhomphong(bmTreeNP, imgListTree); }, bmTreeNP});
}

void frmMain::cmdEditNP_Click()
{
    openDialog(*this, {gKeyNP.size() == 3, "Chưa chọn nhóm.", "TC_NP", false, "frmNhomphong",
                       [this] { modTree::LoadTreeNhomphong(bmTreeNP, imgListTree); }, bmTreeNP});
}

void frmMain::cmdDelNP_Click()
{
    const QString code = gKeyNP;
    const int node = bmTreeNP->FindKey(code);
    deleteNode(*this, {{code, bmTreeNP->NodeText(node), bmTreeNP->NodeKey(bmTreeNP->Parent(node)), std::nullopt}, code.size() == 3, "Chưa chọn nhóm.", "TC_NP",
                       modMain::Node::Nhomphong,
                       "Bạn muốn xóa nhóm hiện tại không?",
                       [this, node] { gKeyNPLuu = bmTreeNP->NodeKey(bmTreeNP->Parent(node)); }, modMain::XoaNhomphong,
                       "Xóa nhóm phòng", {},
                       [this] { modTree::LoadTreeNhomphong(bmTreeNP, imgListTree); }});
}
