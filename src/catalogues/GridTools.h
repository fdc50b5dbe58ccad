#pragma once

class bmSheet;

// What the list buttons of the catalogue windows call: sort (cmdSX), export
// to a spreadsheet (cmdExcel) and paste from the clipboard (cmdPaste). Each
// hands the grid to the shared grid tool of the same job.
namespace catalogues::gridtools {

void SortGrid(bmSheet *grid);
void ExportGrid(bmSheet *grid);
void PasteIntoGrid(bmSheet *grid);

} // namespace catalogues::gridtools
