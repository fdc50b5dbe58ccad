#pragma once
// Grid cells that name a teacher (the supervisor of the topics window, the
// members of the committees window): the shown text is the teacher's name,
// the cell's data the teacher code, which is what the windows save.
#include <QList>
#include <QString>
#include <QVector>

class bmSheet;
class bmTxCombo;

namespace teachercells {

// The item chosen in the teacher list laid over the grid's current cell: a
// teacher gives the cell its name (the item's text without the leading "- ")
// and its code; a unit heading warns "Cần chọn giáo viên." and empties the cell.
void ChonGiaovien(bmSheet *grid, bmTxCombo *cboGV);

// The teacher code of a pasted text: a teacher code, or the name of exactly
// one teacher of the list (letter case aside); "" when it names none or
// several.
QString MaGiaovien(const bmTxCombo *cboGV, const QString &text);

// A paste writes only the cells' texts. Taken before the paste, this keeps
// the teacher cells of the columns; after it, every cell whose text changed
// takes the code of the teacher it names, an emptied cell loses its code,
// and a text that names no single teacher is refused: the cell gets back
// what it held and one warning lists the refused texts.
class PastedTeachers {
public:
    void before(const bmSheet *grid, const QList<int> &cols);
    // Returns the number of refused cells.
    int after(bmSheet *grid, const bmTxCombo *cboGV);

private:
    struct Cell {
        int row, col;
        QString text, data;
    };
    QVector<Cell> m_cells;
};

} // namespace teachercells
