#include "catalogues/GridTools.h"

#include "shared/controls/bmSheet.h"
#include "shared/modMessage.h"

namespace catalogues::gridtools {

namespace {
// The shared sort dialog, spreadsheet export and paste are not in this build yet.
void notYet()
{
    modMessage::MsgInfo(QStringLiteral("Chức năng này chưa có trong phiên bản hiện tại."));
}
} // namespace

void SortGrid(bmSheet *)
{
    notYet();
}

void ExportGrid(bmSheet *)
{
    notYet();
}

void PasteIntoGrid(bmSheet *grid)
{
    if (!grid->Editable()) {
        modMessage::MsgWarning(QStringLiteral("Danh sách không cho phép dán dữ liệu."));
        return;
    }
    notYet();
}

} // namespace catalogues::gridtools
