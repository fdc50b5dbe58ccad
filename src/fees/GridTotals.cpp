/*
 * Adds up one column of a fee sheet over its selected rows, numbered from 1.
 */
#include "fees/modHocphi.h"

#include "shared/controls/bmSheet.h"

namespace modHocphi {

double TongCotChon(const bmSheet &grid, int col)
{
    double total = 0;
    for (int r = 1; r <= grid.Rows(); ++r)
        if (grid.RowSelected(r))
            total += grid.CellNumber(r, col);
    return total;
}

} // namespace modHocphi
