/*
 * Numbers new rooms and room groups, checks typed rooms, and describes the Phonghoc table to the
 * shared grid save. That save gets a write step which sends stored rows and added rows down
 * different paths. The delete description is built from the save's, so both work on the same
 * columns, and it ends in DeleteRoom. DeleteRoom and SaveGroup open their own transaction on
 * gConnection. An added room takes its code and is inserted inside the grid save's write step, so
 * a transaction has to be open around it for the code to stay reserved.
 */
#include "timetableviews/modPhonghoc.h"

#include "catalogues/AccountTicks.h"
#include "catalogues/Common.h"
#include "shared/RecordSave.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

#include <QSqlQuery>
#include <algorithm>
#include <optional>

namespace phonghoc {

QString LogRooms() { return QStringLiteral("DS phòng học"); }
QString LogGroups() { return QStringLiteral("Nhóm phòng"); }

// Reads the whole column and keeps the highest code made of exactly three digits. With 001, 007
// and X12 stored, X12 is passed over, the highest is 7 and the next code is 008. Gaps below the
// highest are not filled.
QString NextCode(const QString &table, const QString &column)
{
    // Held until the saving transaction commits (nothing outside one).
    db::dialect::lockName(gConnection, table, column);
    // Stays 0 when no stored code fits, so numbering then starts at 001.
    int highest = 0;
    gConnection.forEach(QStringLiteral("SELECT %1 FROM %2").arg(column, table), {}, [&highest](const QSqlQuery &q) {
        const QString code = q.value(0).toString().trimmed();
        bool ok = code.size() == 3;
        // QChar::isDigit is also true for decimal digits of other scripts; the limit of 128 leaves
        // only 0 to 9.
        for (const QChar ch : code)
            ok = ok && ch.isDigit() && ch.unicode() < 128;
        if (ok)
            highest = std::max(highest, code.toInt());
    });
    return catalogues::nextSerial(highest, 3, 999);
}

QString TaoMaPH() { return NextCode(QStringLiteral("Phonghoc"), QStringLiteral("MaPH")); }
QString TaoMaNP() { return NextCode(QStringLiteral("Nhomphong"), QStringLiteral("MaNP")); }

// Goes row by row and, within a row, from name to seats to type, stopping at the first fault. A
// seat count of 0 passes and -1 does not; code and note are not checked.
RoomFault CheckRooms(const QVector<Room> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Room &r = rows[i];
        if (r.name.trimmed().isEmpty())
            return {i, 3, QStringLiteral("Chưa nhập tên phòng.")};
        if (r.seats.trimmed().isEmpty())
            return {i, 4, QStringLiteral("Chưa nhập số chỗ.")};
        int seats = 0;
        if (!catalogues::wholeNumber(r.seats, seats) || seats < 0)
            return {i, 4, QStringLiteral("Số chỗ phải là số nguyên không âm.")};
        if (r.maLP.trimmed().isEmpty())
            return {i, 5, QStringLiteral("Chưa chọn loại phòng.")};
    }
    return {};
}

gridsave::Table roomsTable(const QString &maNP, bool mayEdit)
{
    gridsave::Columns c;
    c.table = QStringLiteral("Phonghoc");
    c.keys = QStringList{QStringLiteral("MaPH")};
    gridsave::Column seats(QStringLiteral("Socho"), gridsave::Kind::Trimmed);
    // The result of wholeNumber is not looked at here, so the text must have passed CheckRooms
    // before the save.
    seats.store = [](const QString &value, const gridsave::Row &) {
        int n = 0;
        catalogues::wholeNumber(value, n);
        return n;
    };
    // This order fixes the positions in Row::values that the insert below and deleteTable read: 0
    // name, 1 seats, 2 type, 3 note.
    c.columns = {{QStringLiteral("Tenphong"), gridsave::Kind::Text}, seats, {QStringLiteral("MaLP"), gridsave::Kind::Trimmed},
                 {QStringLiteral("Ghichu"), gridsave::Kind::Text}};
    c.lockTable = QStringLiteral("Phonghoc");
    c.lockKey = QStringLiteral("MaPH");
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Phòng %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // Copied before t.write is replaced, so the new function calls the original write and not
    // itself.
    const auto write = t.write;
    t.write = [write, seats, maNP, mayEdit](gridsave::Row &r) {
        // mayEdit holds back stored rows only: without it they are passed over with no error,
        // while added rows are still inserted.
        if (!r.added) {
            if (mayEdit)
                write(r);
            return;
        }
        // A group deleted since the list showed it takes no room.
        recordsave::requireParents(gConnection, {{QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), maNP, QStringLiteral("Nhóm phòng ") + maNP}});
        // Taken row by row, after the earlier inserts: two rooms added in one save get, say, 008
        // and then 009.
        const QString code = TaoMaPH();
        if (code.isEmpty())
            throw db::DbError(QStringLiteral("Đã dùng hết mã phòng (001 đến 999)."));
        gConnection.exec(QStringLiteral("INSERT INTO Phonghoc (MaPH, Tenphong, Socho, MaLP, Ghichu, MaNP) VALUES (?, ?, ?, ?, ?, ?)"),
                         {code, r.values.at(0), seats.stored(r.values.at(1), r), r.values.at(2).trimmed(),
                          gridsave::storedValue(gridsave::Kind::Text, r.values.at(3), r), maNP});
        modHethong::GhiNhatky(LogRooms(), QStringLiteral("Thêm phòng"), r.values.at(0));
        r.key = QStringList{code};
    };
    return t;
}

gridsave::Table deleteTable(const QString &maNP)
{
    gridsave::Table t = roomsTable(maNP, false);
    t.staleText = QStringLiteral("Phòng %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa phòng nào; hãy nạp lại danh sách.");
    // Key 0 is the room's code and value 0 its name as loaded, which the log entry needs. A false
    // from DeleteRoom has to become an exception here, as this function returns nothing.
    t.remove = [](const gridsave::Row &r) {
        if (!DeleteRoom(r.key.value(0), r.values.value(0)))
            throw gridsave::Refused(QStringLiteral("Không thể xóa vì phòng đã được sử dụng."));
    };
    t.rights = QStringList{QStringLiteral("DL_PH_DEL")};
    t.noRightText = QStringLiteral("Không được phân quyền sử dụng.");
    return t;
}

bool KiemtraSudung(const QString &maPH)
{
    // A further table that stores MaPH has to be added to this list, or a room named there could
    // be deleted.
    return catalogues::codeUsedIn({"TKB", "Phongthi1", "Phongthi2"}, "MaPH", maPH);
}

// The use check comes first inside the transaction, so the early return leaves before anything was
// written.
bool DeleteRoom(const QString &maPH, const QString &name)
{
    db::Transaction tx(gConnection);
    if (KiemtraSudung(maPH))
        return false;
    gConnection.exec(QStringLiteral("DELETE FROM Phonghoc WHERE MaPH = ?"), {maPH});
    modHethong::GhiNhatky(LogRooms(), QStringLiteral("Xoá phòng"), name);
    tx.commit();
    return true;
}

recordsave::Snapshot LoadGroup(const QString &maNP)
{
    return recordsave::readRow(gConnection, catalogues::rowOf(QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), maNP),
                               {QStringLiteral("Nhomphong")});
}

// nodeKey is the parent group when adding and the group itself when renaming. A rename changes the
// name and the ticks, not the group's place in the tree.
QString SaveGroup(bool adding, const QString &nodeKey, const QString &name, const recordsave::Snapshot &loaded,
                  const QVector<gridsave::Row> &ticks)
{
    db::Transaction tx(gConnection);
    const QStringList tables{QStringLiteral("Nhomphong"), QStringLiteral("RightsNhomphong")};
    QString code = nodeKey;
    if (adding) {
        // A group deleted since the tree showed it takes no group under it.
        if (nodeKey != QLatin1String("0"))
            recordsave::requireParents(gConnection, {{QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), nodeKey,
                                                      QStringLiteral("Nhóm phòng ") + nodeKey}});
        code = TaoMaNP();
        // An add has no stored record to compare: its writes are the record save's.
        recordsave::adding(gConnection, tables);
        if (code.isEmpty())
            throw db::DbError(QStringLiteral("Đã dùng hết mã nhóm phòng (001 đến 999)."));
        // MaNPgoc holds the top group of the branch. A new group 012 under "0" is its own top;
        // under 005, whose top is 002, it gets 002. If no top is found for the parent, the parent
        // itself is used.
        QString top = code;
        if (nodeKey != QLatin1String("0")) {
            top = modGlobal::GetNhomphongGoc(nodeKey);
            if (top.isEmpty())
                top = nodeKey;
        }
        gConnection.exec(QStringLiteral("INSERT INTO Nhomphong (MaNP, Nhomphong, MaNPcha, MaNPgoc) VALUES (?, ?, ?, ?)"),
                         {code, name, nodeKey, top});
    } else {
        // Has to run before the UPDATE, which changes the very row being compared. tables.mid(1)
        // passes on RightsNhomphong alone, since rowOf already names Nhomphong.
        recordsave::requireRowAsLoaded(gConnection, catalogues::rowOf(QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), code),
                                       loaded, false, tables.mid(1));
        gConnection.exec(QStringLiteral("UPDATE Nhomphong SET Nhomphong = ? WHERE MaNP = ?"), {name, code});
    }
    modHethong::GhiNhatky(LogGroups(), QStringLiteral("Lưu"), name);
    // Uses code and not nodeKey, which on an add is the parent group. It follows the insert, so
    // the group's row is there before its ticks.
    catalogues::SaveTicks(QStringLiteral("RightsNhomphong"), QStringLiteral("MaNP"), code, adding, ticks);
    tx.commit();
    return code;
}

} // namespace phonghoc
