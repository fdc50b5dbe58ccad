#pragma once
#include <QString>

class bmTreeView;
class bmImageList;

// The navigation trees: home classes, course sections, units, room groups and
// majors, limited to what the signed-in account may see. Node keys:
//   classes:  "R", level "C"/"T", course year MaKH, MaKH + last 3 of MaNG, MaL
//   sections: level "C"/"T", then level + the first 2, 3, 6, 10 characters of
//             MaLHP (school year, term, unit, course), level + MaLHP
//   units / room groups: "0", then MaDV / MaNP
//   majors:   "R", level "C"/"T", MaNG
// While a tree is built gDangChonNut is set, so node clicks load nothing;
// afterwards the node of the tree's kept key is opened.
namespace modTree {

// What a tree lists: what the signed-in account sees (the main window), or
// every row of the institution (an administrator handing out scopes).
enum class Rows { Visible, All };

void SetupTree(bmTreeView *tree);
// showAdmission: list the admission classes ("TS" serial); showEmpty: keep
// course years and majors that have no classes.
void LoadTreeLop(bmTreeView *tree, bmImageList *images, const QString &rootCaption, bool showAdmission,
                 bool showEmpty, Rows rows = Rows::Visible);
// Rebuilds the main window's home-class tree, when it has lent one
// (mainhost::setTreeLop), as the catalogue dialogs do after a save: admission
// classes shown, course years and majors without classes pruned except on the
// path to gKeyLSHLuu, whose node is selected.
void ReloadTreeLop();
// Removes the children of a node that have no children themselves, except
// those whose key begins with the kept class key gKeyLSHLuu.
void ExpandTreeTo(bmTreeView *tree, int node);
void LoadTreeLopHP(bmTreeView *tree, bmImageList *images, Rows rows = Rows::Visible);
void LoadTreeDonvi(bmTreeView *tree, bmImageList *images, Rows rows = Rows::Visible);
void LoadTreeNhomphong(bmTreeView *tree, bmImageList *images, Rows rows = Rows::Visible);
void LoadTreeNganh(bmTreeView *tree, bmImageList *images, const QString &rootCaption);
// True when the account can see a class of the major that is not an admission class.
bool CoLopNganh(const QString &maNG);

} // namespace modTree
