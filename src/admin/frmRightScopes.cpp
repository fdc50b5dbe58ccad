// The four scope trees of the rights editor: built by the navigation trees'
// own builders, every row for an administrator and otherwise what the
// signed-in account sees itself; and their shortened view.
#include "admin/frmRight.h"

#include "shared/ListWindow.h"
#include "shared/controls/bmTreeView.h"
#include "shared/modTree.h"

#include <functional>

using modRight::Grant;

void frmRight::LoadScopeTrees()
{
    const modTree::Rows rows = m_administrator ? modTree::Rows::All : modTree::Rows::Visible;
    modTree::LoadTreeLop(bmTreeLSH, m_images, QStringLiteral("Tổ chức lớp sinh hoạt"), true, false, rows);
    modTree::LoadTreeLopHP(bmTreeLHP, m_images, rows);
    modTree::LoadTreeDonvi(bmTreeDV, m_images, rows);
    modTree::LoadTreeNhomphong(bmTreeNP, m_images, rows);
    for (Grant g : {Grant::Lop, Grant::LopHP, Grant::Donvi, Grant::Nhomphong}) {
        tree(g)->setCheckBoxes(true);
        indexTree(g);
    }
    DaRutgon = false;
}

void frmRight::cmdRutgon_Click()
{
    listwin::BusyScope busy([this](bool idle) { SetBusy(idle); });
    DaRutgon = true;
    // Nodes are hidden, not removed: the save still sees every node offered.
    for (Grant g : {Grant::Lop, Grant::LopHP, Grant::Donvi, Grant::Nhomphong}) {
        bmTreeView *t = tree(g);
        // True when the node stays in sight.
        const std::function<bool(int)> shorten = [&](int node) {
            bool anyShown = false;
            for (int child : t->ChildNodes(node))
                anyShown = shorten(child) || anyShown;
            const bool item = !nodeCode(g, node).isEmpty();
            const bool keep = item ? t->Checked(node) : anyShown;
            t->item(node)->setHidden(!keep);
            return keep;
        };
        for (int top : t->ChildNodes(0))
            shorten(top);
    }
}

void frmRight::showAllNodes()
{
    for (Grant g : {Grant::Lop, Grant::LopHP, Grant::Donvi, Grant::Nhomphong}) {
        bmTreeView *t = tree(g);
        QVector<int> todo = t->ChildNodes(0);
        while (!todo.isEmpty()) {
            const int node = todo.takeLast();
            t->item(node)->setHidden(false);
            todo << t->ChildNodes(node);
        }
    }
    DaRutgon = false;
}
