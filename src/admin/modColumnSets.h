#pragma once
// The column sets of the two main list windows, as the options window edits
// them: which columns of Sinhvien (TabCfg for university and college
// students, TabCfgHV for master's students) and of Giaovien (TabCfgGV) the
// lists show, with width, alignment and order. The key column's row is never
// listed or written here.
#include <QString>
#include <QVector>

namespace columnsets {

struct SetRow {
    qint64 id = 0;
    QString fldName;
    QString tengoi;
    bool show = false;
    int width = 0;
    int align = 0; // columnalign code
};

inline const QString kTabCfg = QStringLiteral("TabCfg");
inline const QString kTabCfgHV = QStringLiteral("TabCfgHV");
inline const QString kTabCfgGV = QStringLiteral("TabCfgGV");

// The student set of a level: TabCfg for "C", TabCfgHV for any other.
QString StudentSet(const QString &level);
// True for the three set tables (names compared without case).
bool IsSet(const QString &table);
// True for TabCfgGV.
bool IsTeacherSet(const QString &table);

// The set's rows of its list's table, the key column's row left out, in
// list order.
QVector<SetRow> Load(const QString &table);

// The signed-in account may change the set: QL_HS_SV_ADD or QL_HS_SV_EDT for
// the student sets, QL_HS_GV_ADD or QL_HS_GV_EDT for the teachers'.
bool MayEdit(const QString &table);

// One set as the window holds it.
struct SetEdit {
    QString table;
    QVector<SetRow> rows;
};
// Writes Show, Width, Align and STT (position + 2, after the key row) of
// every row, the given and family names always shown, in one transaction
// for all the sets. A set the account may not edit is left as it is stored.
// Returns the tables written. Throws db::DbError (nothing written) when a
// row's ID is no longer in its set.
QStringList Save(const QVector<SetEdit> &sets);

} // namespace columnsets
