#pragma once
// The four list windows of the main window's left tabs: students of classes
// (frmDS), course sections and their students (frmDSLHP), teachers of units
// (frmDSGV) and rooms of room groups (frmDSPH). They belong to other
// subsystems and open by form name when they exist; the main window reaches
// them only through the members named here:
//
//   grid                  a child bmSheet named "Grid"
//   ttMaSV, ttMaGV,       grid columns of the code and of the family and given
//   ttHolot, ttTen        names (properties, or what an adapter answers)
//   frmDS:    SetupGrid(), LoadDanhsach(), SetRight()
//   frmDSLHP: LoadData(), cmdDel_Click()
//   frmDSGV:  SapxepDS(QString units, QString field, bool ascending, bool renumber),
//             ThemHoso(), bool KiemtraHoso(int first, int last), LuuHoso(int row),
//             bool TontaiDulieuGV(QString code), XoaGV(QString code)
//   frmDSPH:  LoadData(QString groups), cmdNew_Click(), cmdSave_Click(),
//             cmdDel_Click(), cmdTKB_Click(), cmdMove_Click()
//
// Members are found by name among the window's invokable methods; a window
// class whose members are plain C++ registers an adapter that reaches them.
#include <QString>
#include <QVariant>
#include <functional>

class QWidget;
class bmSheet;

namespace mainlists {

inline constexpr int kTabs = 4;
// Form name and caption of the list window of tab 1 to 4.
QString formName(int tab);
QString caption(int tab);

// An adapter answers for the windows of its class: column -1 and call false
// leave the window to the lookup by name.
struct Adapter {
    std::function<int(QWidget *, const QString &column)> column;
    std::function<bool(QWidget *, const QString &method, const QVariantList &args, QVariant *result)> call;
};
void registerAdapter(const QString &formName, Adapter adapter);

bmSheet *grid(QWidget *w);
// A column number by its member name; 0 when the window has none.
int column(QWidget *w, const QString &name);
// Calls a member; false when the window has no such member.
bool call(QWidget *w, const QString &method, const QVariantList &args = {}, QVariant *result = nullptr);

} // namespace mainlists
