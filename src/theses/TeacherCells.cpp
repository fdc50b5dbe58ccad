/*
 * Keeps the two halves of a teacher cell, shown name and stored code, in step whether the teacher
 * is picked from the list or pasted. A pick writes both at once. A paste is bracketed by before()
 * and after(): the first takes a snapshot, the second compares the cells with it and resolves
 * changed texts through MaGiaovien(). Picks and lookups read the combo box, where an item without
 * a code is a unit heading.
 */
#include "theses/TeacherCells.h"

#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"

#include <QStringList>

namespace teachercells {

void ChonGiaovien(bmSheet *grid, bmTxCombo *cboGV)
{
    const int row = grid->Row(), col = grid->Col();
    const int item = cboGV->ListIndex();
    if (row > 0 && col > 0) {
        grid->setRedraw(false);
        const QString code = item >= 0 ? cboGV->ItemText(item) : QString();
        if (!code.isEmpty()) {
            grid->SetCell(row, col, cboGV->List(item).mid(2), code);
        } else {
            modMessage::MsgWarning(QStringLiteral("Cần chọn giáo viên."));
            grid->SetCell(row, col, QString(), QString());
        }
        grid->setRedraw(true);
    }
    cboGV->hide();
    grid->setFocus();
}

QString MaGiaovien(const bmTxCombo *cboGV, const QString &text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return {};
    QString found;
    int names = 0;
    for (int i = 0; i < cboGV->ListCount(); ++i) {
        const QString code = cboGV->ItemText(i);
        if (code.isEmpty())
            continue; // a unit heading
        // A code match returns at once and so wins over names already matched; names need the
        // whole list, since a second match makes the text ambiguous.
        if (code.compare(t, Qt::CaseInsensitive) == 0)
            return code;
        if (cboGV->List(i).mid(2).compare(t, Qt::CaseInsensitive) == 0) {
            found = code;
            ++names;
        }
    }
    // Two teachers of one name: the paste cannot tell which is meant.
    return names == 1 ? found : QString();
}

void PastedTeachers::before(const bmSheet *grid, const QList<int> &cols)
{
    m_cells.clear();
    for (int c : cols)
        for (int r = 1; r <= grid->Rows(); ++r)
            m_cells.append({r, c, grid->CellText(r, c), grid->CellData(r, c)});
}

int PastedTeachers::after(bmSheet *grid, const bmTxCombo *cboGV)
{
    QStringList refused;
    for (const Cell &cell : std::as_const(m_cells)) {
        // The row count is read again: a snapshot row past the present end has no cell to restore.
        if (cell.row > grid->Rows())
            continue;
        const QString text = grid->CellText(cell.row, cell.col);
        // An unchanged text keeps its code without a lookup, so pasting a shared name over itself
        // is not refused.
        if (text == cell.text)
            continue;
        if (text.trimmed().isEmpty()) {
            grid->SetCell(cell.row, cell.col, QString(), QString());
            continue;
        }
        const QString code = MaGiaovien(cboGV, text);
        if (code.isEmpty()) {
            refused << text.trimmed();
            grid->SetCell(cell.row, cell.col, cell.text, cell.data);
            continue;
        }
        const int item = cboGV->FindItem(code, bmTxCombo::bmSItemText);
        grid->SetCell(cell.row, cell.col, cboGV->List(item).mid(2), code);
    }
    m_cells.clear();
    if (!refused.isEmpty()) {
        refused.removeDuplicates();
        modMessage::MsgWarning(QStringLiteral("Không xác định được giáo viên: %1.\r\nCác ô này giữ giá trị cũ.")
                                   .arg(refused.join(QStringLiteral(", "))));
    }
    return int(refused.size());
}

} // namespace teachercells
