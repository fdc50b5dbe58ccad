/*
 * Lists the rooms of the chosen room groups in a grid and writes additions, edits and deletions
 * back to the database. LoadData fills the grid and the map of each room's group; rooms() reads
 * the grid back, and Save checks the rows before SaveRows stores them. New rooms go to the group
 * in the global gKeyNP, while the current room is shared through gMaPHChon, which also brings the
 * cursor back after a reload. A move is only prepared here, by leaving the room as shown in a
 * global.
 */
#include "timetableviews/frmDSPH.h"

#include "mainwindow/modMain.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QPointer>
#include <QSqlQuery>
#include <QToolButton>
#include <memory>

namespace {

QString chuaChonPhong() { return QStringLiteral("Chưa chọn phòng."); }

bool hasRight(const char *right) { return modDeclares::CheckRight(QString::fromLatin1(right)); }

} // namespace

frmDSPH::frmDSPH(QWidget *parent) : ListWindow(parent)
{
    setObjectName(QStringLiteral("frmDSPH"));
    setWindowTitle(QStringLiteral("Ds phòng"));
    popupMenu = QStringLiteral("mnuPH");
    // A reload replaces the rows without asking.
    asksBeforeClosing = false;
    // Reads m_groups when it runs, so a reload repeats whichever groups LoadData was last given.
    reload = [this] { LoadData(m_groups); };

    cmdSave = addButton(QStringLiteral("cmdSave"), QStringLiteral("Lưu kết quả"), QStringLiteral("Lưu"), [this] { cmdSave_Click(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    cmdSX = addButton(QStringLiteral("cmdSX"), QStringLiteral("Sắp xếp danh sách"), QStringLiteral("Sắp xếp"), [this] { cmdSX_Click(); });
    // The check for an empty grid sits in this lambda and not in cmdPrint_Click, so it covers the
    // button only.
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"), [this] {
        if (Grid->Cols() == 0 || Grid->Rows() == 0) {
            modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
            return;
        }
        cmdPrint_Click();
    });
    cmdFilter = addButton(QStringLiteral("cmdFilter"), QStringLiteral("Lọc danh sách"), QStringLiteral("Lọc"),
                          [this] { cmdFilter_Click(); });
    cmdDel = addButton(QStringLiteral("cmdDel"), QStringLiteral("Xóa phòng"), QStringLiteral("Xóa"), [this] { cmdDel_Click(); });
    cmdNew = addButton(QStringLiteral("cmdNew"), QStringLiteral("Thêm phòng"), QStringLiteral("Thêm"), [this] { cmdNew_Click(); });
    cmdEdit = addButton(QStringLiteral("cmdEdit"), QStringLiteral("Sửa danh sách"), QStringLiteral("Sửa"), [this] { cmdEdit_Click(); });
    cmdTKB = addButton(QStringLiteral("cmdTKB"), QStringLiteral("Thời khóa biểu phòng"), QStringLiteral("TKB"), [this] { cmdTKB_Click(); });
    cmdMove = addButton(QStringLiteral("cmdMove"), QStringLiteral("Chuyển nhóm"), QStringLiteral("Chuyển nhóm"),
                        [this] { cmdMove_Click(); });
    barLayout->addStretch();

    // Created before SetupGrid runs, because SetupGrid hands it to the room type column as its
    // list. It stays hidden as a control of the window itself.
    cboLoaiphong = new bmTxCombo(this);
    cboLoaiphong->setObjectName(QStringLiteral("cboLoaiphong"));
    cboLoaiphong->setDisplayEllipsis(true);
    cboLoaiphong->hide();

    connectGrid();
    // Row 0 or below is no room, so the last choice is kept. A row added but not yet saved has no
    // code and leaves gMaPHChon empty.
    connect(Grid, &bmSheet::RowChange, this, [this](int row) {
        if (row > 0)
            gMaPHChon = Grid->CellText(row, colMaPH);
    });

    SetupGrid();
    // Each type goes in with its name as the text and its MaLP beside it; rooms() later reads the
    // code and not the name.
    gConnection.forEach(QStringLiteral("SELECT MaLP, Loaiphong FROM Loaiphong ORDER BY TT"), {}, [this](const QSqlQuery &q) {
        cboLoaiphong->AddItem(q.value(1).toString(), -1, false, -1, q.value(0).toString());
    });
    cboLoaiphong->setListIndex(-1);
    SetRight();
}

void frmDSPH::SetupGrid()
{
    Grid->ClearRows(true);
    // Columns count from 1, so this one is 1 and the next is colMaPH, 2. The col constants in the
    // header must follow the order of these calls.
    Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("MaPH"), QStringLiteral("MaPH"), bmSheet::AlignLeft, 80, false, bmSheet::KindFixedText);
    Grid->AddColumn(QStringLiteral("Tenphong"), QStringLiteral("Tên phòng"), bmSheet::AlignLeft, 150, true, bmSheet::KindText);
    Grid->AddColumn(QStringLiteral("Socho"), QStringLiteral("Số chỗ"), bmSheet::AlignRight, 80, true, bmSheet::KindNumber);
    const int type = Grid->AddColumn(QStringLiteral("MaLP"), QStringLiteral("Loại phòng"), bmSheet::AlignLeft, 200, true,
                                     bmSheet::KindLookup);
    Grid->setColCombo(type, cboLoaiphong);
    Grid->AddColumn(QStringLiteral("Ghichu"), QStringLiteral("Ghi chú"), bmSheet::AlignLeft, 200, true, bmSheet::KindText);
    // MaPH is the key and the four editable columns are the stored fields. The Stt column is left
    // out because it is only a running number.
    SavedRows.bind(Grid, {colMaPH},
                   {{QStringLiteral("Tenphong"), colTen}, {QStringLiteral("Socho"), colSocho}, {QStringLiteral("MaLP"), colLoai},
                    {QStringLiteral("Ghichu"), colGhichu}},
                   [this](int row) { return Grid->CellText(row, colTen); });
}

void frmDSPH::LoadData(const QString &maNPs)
{
    // On a reload maNPs refers to m_groups itself; assigning a QString to itself leaves it
    // unchanged.
    m_groups = maNPs;
    Busy busy(this);
    Grid->ClearRows();
    // Each load closes the grid for editing again, until cmdEdit_Click or cmdNew_Click opens it.
    Grid->setEditable(false);
    db::Params params;
    // Gets params to fill while it builds the condition used as %1, so it has to run before the
    // query is sent.
    const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaNP"), maNPs, params);
    struct Row {
        QString code, name, seats, maLP, type, note;
    };
    // The records are gathered first, since their number is needed to size the grid before the
    // first cell is set.
    QVector<Row> rows;
    m_groupOf.clear();
    // The inner join lists only rooms whose type exists.
    gConnection.forEach(QStringLiteral("SELECT A.MaPH, A.Tenphong, A.Socho, A.MaLP, B.Loaiphong, A.Ghichu, A.MaNP FROM Phonghoc A "
                                       "INNER JOIN Loaiphong B ON A.MaLP = B.MaLP WHERE %1 ORDER BY %2, A.MaPH")
                            .arg(in, db::dialect::orderText(gConnection, QStringLiteral("A.Tenphong"))),
                        params, [this, &rows](const QSqlQuery &q) {
                            // A null seat count or note becomes an empty text, so its cell stays
                            // blank.
                            rows.push_back({q.value(0).toString(), q.value(1).toString(),
                                            q.value(2).isNull() ? QString() : q.value(2).toString(), q.value(3).toString(),
                                            q.value(4).toString(), q.value(5).isNull() ? QString() : q.value(5).toString()});
                            // Uses the record just pushed, so it must follow push_back. The
                            // upper-case key makes later lookups independent of the case of the
                            // code.
                            m_groupOf.insert(rows.last().code.toUpper(), db::Value(q.value(6)).toString());
                        });
    // Grid rows start at 1, so 0 means that the room chosen before is not in this list and the
    // cursor is left alone.
    int chosen = 0;
    Grid->setRedraw(false);
    Grid->setRows(int(rows.size()));
    for (int i = 0; i < rows.size(); ++i) {
        const Row &rec = rows.at(i);
        // Record 0 goes to grid row 1, and the same number is shown as its Stt.
        const int r = i + 1;
        Grid->SetCell(r, 1, QString::number(r));
        Grid->SetCell(r, colMaPH, rec.code);
        Grid->SetCell(r, colTen, rec.name);
        Grid->SetCell(r, colSocho, rec.seats);
        Grid->SetCell(r, colLoai, rec.type, rec.maLP);
        Grid->SetCell(r, colGhichu, rec.note);
        if (!gMaPHChon.isEmpty() && rec.code == gMaPHChon)
            chosen = r;
    }
    Grid->setRedraw(true);
    if (chosen > 0) {
        Grid->setCurrentCell(chosen, colTen);
        Grid->setFocus();
    }
    // Comes after every cell is filled, so that what is marked as loaded is the complete stored
    // row.
    Grid->MarkLoaded();
}

void frmDSPH::SetRight()
{
    const bool add = hasRight("DL_PH_ADD");
    const bool edit = hasRight("DL_PH_EDT");
    cmdNew->setEnabled(add);
    cmdEdit->setEnabled(edit);
    cmdDel->setEnabled(hasRight("DL_PH_DEL"));
    // Saving stores new rooms as well as changed ones, so either right opens the button; Save then
    // sorts out which is allowed.
    cmdSave->setEnabled(add || edit);
    cmdMove->setEnabled(hasRight("DL_PH_MOVE"));
}

int frmDSPH::chosenRow()
{
    const int r = Grid->Row();
    // The upper bound covers a current row beyond the end of the list, and an empty list fails it
    // for every row. Returning 0 cannot be mistaken for a room, as rows start at 1.
    if (r < 1 || r > Grid->Rows()) {
        modMessage::MsgWarning(chuaChonPhong());
        return 0;
    }
    return r;
}

void frmDSPH::cmdNew_Click()
{
    // Every handler checks its right: the menu runs them as well as the buttons.
    if (!hasRight("DL_PH_ADD")) {
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return;
    }
    // A room is filed in a group; the tree's root is none.
    if (gKeyNP.size() != 3) {
        modMessage::MsgWarning(QStringLiteral("Cần chọn nhóm phòng."));
        return;
    }
    const bool edit = hasRight("DL_PH_EDT");
    // Without the edit right the rooms already stored stay as they are.
    if (!edit)
        for (int r = 1; r <= Grid->Rows(); ++r)
            for (int c = colTen; c <= colGhichu; ++c)
                Grid->setCellLocked(r, c, true);
    // Added after the locking loop, so the cells of this new row are not locked by it.
    const int r = Grid->AddRow();
    Grid->SetCell(r, 1, QString::number(r));
    Grid->setEditable(true);
    Grid->setCurrentCell(r, colTen);
    Grid->setFocus();
}

void frmDSPH::cmdEdit_Click()
{
    if (!hasRight("DL_PH_EDT"))
        return;
    // Only opens the cells; nothing reaches the database before Save.
    Grid->setEditable(true);
}

QVector<phonghoc::Room> frmDSPH::rooms() const
{
    // Keeps the grid's order with one entry for each row, so entry i is grid row i + 1. Save
    // counts on this to find a faulty row. The type is taken from the cell's data, which holds the
    // MaLP.
    QVector<phonghoc::Room> out;
    for (int r = 1; r <= Grid->Rows(); ++r)
        out.push_back({Grid->CellText(r, colMaPH), Grid->CellText(r, colTen), Grid->CellText(r, colSocho),
                       Grid->CellData(r, colLoai), Grid->CellText(r, colGhichu)});
    return out;
}

bool frmDSPH::Save()
{
    const bool add = hasRight("DL_PH_ADD");
    const bool edit = hasRight("DL_PH_EDT");
    if (!add && !edit) {
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return false;
    }
    QVector<phonghoc::Room> rows = rooms();
    // The fault's row counts from 0 and is negative when there is none: row 2 puts the cursor on
    // grid row 3. Its column is already a grid column.
    const phonghoc::RoomFault f = phonghoc::CheckRooms(rows);
    if (f.row >= 0) {
        Grid->setCurrentCell(f.row + 1, f.col);
        modMessage::MsgWarning(f.text);
        Grid->setFocus();
        return false;
    }
    // An empty code marks a room that has never been stored.
    bool newRows = false;
    for (const auto &r : rows)
        newRows = newRows || r.code.isEmpty();
    // New rooms need both the add right and a group of three characters. If the right is there,
    // the group must be what is missing, and the message is chosen on that.
    if (newRows && (!add || gKeyNP.size() != 3)) {
        modMessage::MsgWarning(add ? QStringLiteral("Cần chọn nhóm phòng.") : QStringLiteral("Không được phân quyền sử dụng."));
        return false;
    }
    // On failure the method leaves before the map is touched. After a success the loop below files
    // only rooms that have a code and are not yet in the map, so rooms listed earlier keep their
    // own group.
    if (!SaveRows(phonghoc::roomsTable(gKeyNP, edit)))
        return false;
    // A room added is filed in the group chosen.
    for (int r = 1; r <= Grid->Rows(); ++r)
        if (const QString code = Grid->CellText(r, colMaPH).toUpper(); !code.isEmpty() && !m_groupOf.contains(code))
            m_groupOf.insert(code, gKeyNP);
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

void frmDSPH::cmdSave_Click() { Save(); }

void frmDSPH::cmdDel_Click()
{
    if (!hasRight("DL_PH_DEL")) {
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return;
    }
    const int r = chosenRow();
    // Without a chosen row the question is not asked, as chosenRow has already warned.
    if (r == 0 || !modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa phòng hiện tại?")))
        return;
    // A row without a code exists only in the grid, so it skips the database and is just removed.
    const QString code = Grid->CellText(r, colMaPH);
    // A stored room as the list loaded it: one changed or deleted elsewhere meanwhile is refused.
    if (!code.isEmpty() && Grid->RowLoaded(r)) {
        const gridsave::Table table = phonghoc::deleteTable(gKeyNP);
        try {
            // Busy lives inside the try block, so it is gone before either handler shows its
            // message.
            Busy busy(this);
            gridsave::erase(table, {SavedRows.loadedRow(r, table.fields)});
        } catch (const gridsave::Refused &e) {
            // Both handlers return before RemoveRow, so a room that could not be deleted stays in
            // the list.
            listwin::ShowSaveError(SavedRows, e);
            return;
        } catch (const db::DbError &e) {
            modMessage::MsgCritical(e.text());
            return;
        }
    }
    Grid->RemoveRow(r);
    // The rows below have moved up by one. After deleting row 3 of 5, rows 3 and 4 are numbered
    // again; those above are already right.
    for (int i = r; i <= Grid->Rows(); ++i)
        Grid->SetCell(i, 1, QString::number(i));
    ShowSuccess(QStringLiteral("Xóa xong"));
}

void frmDSPH::cmdTKB_Click()
{
    const int r = chosenRow();
    if (r == 0)
        return;
    gMaPHChon = Grid->CellText(r, colMaPH);
    const QString form = QStringLiteral("frmTKBTuanPH");
    if (!forms::isRegistered(form)) {
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return;
    }
    // The form is created by its registered name, so this code does not depend on its class.
    std::unique_ptr<QWidget> w(forms::create(form, {{QStringLiteral("MaPH"), gMaPHChon}}));
    // Owned here: exec() would delete it on close as well.
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    // exec() returns only when the dialog is closed, so the pointer keeps it alive for that time.
    // A widget that is no dialog is destroyed without being shown.
    if (auto *d = qobject_cast<QDialog *>(w.get()))
        d->exec();
}

void frmDSPH::cmdMove_Click()
{
    if (!hasRight("DL_PH_MOVE")) {
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return;
    }
    const int r = chosenRow();
    if (r == 0)
        return;
    gMaPHChon = Grid->CellText(r, colMaPH);
    // The move compares the room as the list showed it.
    modMain::gChuyenTu = {{modMain::Shown::fromMap(ShownRow(r))}, false};
    // Nothing is moved yet: Yes sets the flag and the user then picks the target group, No clears
    // it. The room above is recorded in both cases, so the flag alone tells whether a move is
    // pending.
    gChuyenPH = modMessage::MsgYesNo(QStringLiteral("Bạn muốn chuyển phòng hiện tại?\r\nNếu có nhắp Yes rồi chọn nhóm chuyển tới."));
}

QVariantMap frmDSPH::ShownRow(int row) const
{
    if (row < 1 || row > Grid->Rows())
        return {};
    const QString code = Grid->CellText(row, colMaPH).trimmed();
    // simplified() trims the name and reduces inner runs of spaces to one, so "Lab   2 " is
    // compared as "Lab 2".
    QVariantMap shown{{QStringLiteral("code"), code},
                      {QStringLiteral("name"), gridsave::shownText(Grid, row, colTen).simplified()}};
    // A room not in the map, such as a row not yet saved, gets no "owner" entry at all instead of
    // an empty one.
    const auto owner = m_groupOf.constFind(code.toUpper());
    if (owner != m_groupOf.cend())
        shown.insert(QStringLiteral("owner"), *owner);
    return shown;
}

void frmDSPH::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Danh sách phòng");
    tieude2.clear();
}

// Key: the room group whose rooms are listed; without it the list opens empty.
CAD_REGISTER_FORM(frmDSPH, {}, [](const forms::Args &a) -> QWidget * {
    auto *w = new frmDSPH;
    const QString key = a.value(QStringLiteral("Key")).trimmed();
    if (!key.isEmpty()) {
        // Sets the global as well as loading, because cmdNew_Click and Save take the group of a
        // new room from gKeyNP.
        gKeyNP = key;
        w->LoadData(db::codelist::make({key}));
    }
    return w;
})
