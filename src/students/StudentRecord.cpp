#include "students/StudentRecord.h"

#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/DbError.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Recordset.h"
#include "shared/grid/CellText.h"
#include "shared/modFiles.h"
#include "shared/modDocso.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "students/StudentList.h"

namespace studentrecord {

namespace {

// How a grid cell maps to its table column.
enum class CellKind {
    Code,       // the cell's data (a lookup code); the shown name comes from the join
    Term,       // a term code as data, its short name as text
    Text,       // the text as it stands
    TextOrNull, // the text; Null when empty
    Number,     // the text's leading number (0 when none)
    Date,       // a date, required
    DateOrNull, // a date; Null when empty
};

struct SubColumn {
    const char *column;
    CellKind kind;
    const char *nameColumn = nullptr; // shown text of a code column
};

struct SubTable {
    const char *table;
    int tab;
    const char *lookup;  // joined lookup table (inner join, as the form reads them)
    const char *lookupKey;
    const char *order;
    QVector<SubColumn> columns; // grid columns 2 .. n-1
};

const SubTable &subTable(Sub s)
{
    static const SubTable tables[SubCount] = {
        {"QuanheGD", 1, "Quanhe", "MaQH", "B.TT, A.TT, A.ID",
         {{"MaQH", CellKind::Code, "Quanhe"},
          {"Hoten", CellKind::Text},
          {"Namsinh", CellKind::TextOrNull},
          {"Nghenghiep", CellKind::TextOrNull},
          {"Hokhau", CellKind::TextOrNull},
          {"Ghichu", CellKind::TextOrNull}}},
        {"QTCongtac", 2, nullptr, nullptr, "A.TT, A.ID",
         {{"Tunam", CellKind::Number},
          {"Dennam", CellKind::Number},
          {"Lamgi", CellKind::Text},
          {"Odau", CellKind::TextOrNull},
          {"Chucvu", CellKind::TextOrNull}}},
        {"QTTamtru", 3, "HinhthucTT", "MaHTTT", "A.Ngay, A.ID",
         {{"Ngay", CellKind::Date},
          {"MaHTTT", CellKind::Code, "HinhthucTT"},
          {"Diachi", CellKind::Text},
          {"Dienthoai", CellKind::TextOrNull},
          {"Chunha", CellKind::TextOrNull},
          {"Ghichu", CellKind::TextOrNull}}},
        {"QTKhenthuong", 5, "HinhthucKT", "MaHTKT", "A.MaHK, A.TT, A.ID",
         {{"MaHK", CellKind::Term},
          {"MaHTKT", CellKind::Code, "HinhthucKT"},
          {"Lydo", CellKind::TextOrNull},
          {"Quyetdinh", CellKind::TextOrNull},
          {"Ngay", CellKind::DateOrNull},
          {"Ghichu", CellKind::TextOrNull}}},
        {"QTKyluat", 6, "HinhthucKL", "MaHTKL", "A.MaHK, A.TT, A.ID",
         {{"MaHK", CellKind::Term},
          {"MaHTKL", CellKind::Code, "HinhthucKL"},
          {"Lydo", CellKind::TextOrNull},
          {"Quyetdinh", CellKind::TextOrNull},
          {"Tungay", CellKind::DateOrNull},
          {"Denngay", CellKind::DateOrNull}}},
    };
    return tables[s];
}

QString cellText(const db::Value &v, CellKind kind)
{
    if (v.isNull())
        return {};
    if (kind == CellKind::Date || kind == CellKind::DateOrNull)
        return studentlist::DateValueText(v);
    return v.toString();
}

QVariant cellValue(const SubRow &row, int i, CellKind kind)
{
    const QString text = row.texts.value(i);
    switch (kind) {
    case CellKind::Code:
    case CellKind::Term:
        return row.datas.value(i).isEmpty() ? QVariant() : QVariant(row.datas.value(i));
    case CellKind::Text:
        return text.isNull() ? QString(QLatin1String("")) : text;
    case CellKind::TextOrNull:
        return text.isEmpty() ? QVariant() : QVariant(text);
    case CellKind::Number:
        return LeadingNumber(text);
    case CellKind::Date:
    case CellKind::DateOrNull: {
        if (text.trimmed().isEmpty())
            return {};
        const QDateTime d = studentlist::CellDate(text);
        if (!d.isValid())
            throw db::DbError(QStringLiteral("Ngày tháng không hợp lệ: %1.").arg(text));
        return d;
    }
    }
    return {};
}

// Writes one grid row: the row of its key when it is this student's (mine:
// known to be, as the save compared it), else a new row.
QString writeSubRow(Sub s, const SubRow &row, int tt, const QString &maSV, bool mine)
{
    const SubTable &t = subTable(s);
    QStringList names;
    db::Params values;
    for (int i = 0; i < t.columns.size(); ++i) {
        names << QLatin1String(t.columns.at(i).column);
        values << cellValue(row, i, t.columns.at(i).kind);
    }
    names << QStringLiteral("TT");
    values << tt;
    bool ok = false;
    const qint64 id = row.id.trimmed().toLongLong(&ok);
    if (ok && (mine || !gConnection
                            .scalar(QStringLiteral("SELECT 1 FROM %1 WHERE ID = ? AND MaSV = ?").arg(QLatin1String(t.table)), {id, maSV})
                            .isNull())) {
        db::Params p = values;
        p << id;
        gConnection.exec(QStringLiteral("UPDATE %1 SET %2 WHERE ID = ?").arg(QLatin1String(t.table), studentlist::SetList(names)), p);
        return QString::number(id);
    }
    names << QStringLiteral("MaSV");
    values << maSV;
    // The key the database gives the row goes back into the grid.
    const db::Value key = gConnection.scalar(studentlist::InsertSql(QLatin1String(t.table), names, QStringLiteral("ID")), values);
    return key.toString();
}

// A value read to be written again: a Null stays Null (a Null text would be
// bound as an empty one).
QVariant orNull(const db::Value &v)
{
    return v.isNull() ? QVariant() : v.variant();
}

// The student row's columns that copy the father's and mother's names,
// jobs and notes, then the latest residence.
const QStringList &copyColumns()
{
    static const QStringList columns{
        QStringLiteral("HotenBo"),      QStringLiteral("NghenghiepBo"),   QStringLiteral("GhichuBo"),
        QStringLiteral("HotenMe"),      QStringLiteral("NghenghiepMe"),   QStringLiteral("GhichuMe"),
        QStringLiteral("Ngaytamtru"),   QStringLiteral("Hinhthuctamtru"), QStringLiteral("Diachitamtru"),
        QStringLiteral("Dienthoaitamtru"), QStringLiteral("Chunhatamtru"), QStringLiteral("Ghichutamtru")};
    return columns;
}

// The family and residence copies kept in the student row, column by
// column, as the student's rows give them: the first father's and mother's
// rows and the latest residence.
QVector<QPair<QString, QVariant>> copiesOf(const QString &maSV)
{
    // One read: the latest residence, then the first father's and mother's rows.
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT 2 AS K, NULL AS Hoten, NULL AS Nghenghiep, NULL AS Ghichu, R.* FROM "
                       "(SELECT A.Ngay, B.HinhthucTT, A.Diachi, A.Dienthoai, A.Chunha, A.Ghichu AS GhichuTT FROM QTTamtru A "
                       "INNER JOIN HinhthucTT B ON A.MaHTTT = B.MaHTTT WHERE A.MaSV = ? ORDER BY A.Ngay DESC NULLS LAST, A.ID DESC LIMIT 1) R "
                       "UNION ALL SELECT 0, F.*, NULL, NULL, NULL, NULL, NULL, NULL FROM "
                       "(SELECT Hoten, Nghenghiep, Ghichu FROM QuanheGD WHERE MaSV = ? AND MaQH = 'BO' ORDER BY TT, ID LIMIT 1) F "
                       "UNION ALL SELECT 1, M.*, NULL, NULL, NULL, NULL, NULL, NULL FROM "
                       "(SELECT Hoten, Nghenghiep, Ghichu FROM QuanheGD WHERE MaSV = ? AND MaQH = 'ME' ORDER BY TT, ID LIMIT 1) M"),
        {maSV, maSV, maSV});
    QVariant copies[12];
    for (int r = 0; r < rs.rowCount(); ++r) {
        const int k = rs.at(r, 0).toInt();
        if (k == 2)
            for (int i = 0; i < 6; ++i)
                copies[6 + i] = orNull(rs.at(r, 4 + i));
        else
            for (int i = 0; i < 3; ++i)
                copies[k * 3 + i] = orNull(rs.at(r, 1 + i));
    }
    const QStringList &columns = copyColumns();
    QVector<QPair<QString, QVariant>> out;
    for (int i = 0; i < 12; ++i)
        out.append({columns.at(i), copies[i]});
    return out;
}

// Writes the copies as the rows give them.
void writeCopies(const QString &maSV)
{
    QStringList columns;
    db::Params p;
    for (const auto &[column, value] : copiesOf(maSV)) {
        columns << column;
        p << value;
    }
    p << maSV;
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET %1 WHERE MaSV = ?").arg(studentlist::SetList(columns)), p);
}

// A student's rows of one history table as the form shows them, with their places.
QVector<SubRow> loadRows(Sub s, const QString &maSV)
{
    const SubTable &t = subTable(s);
    QStringList select;
    for (const SubColumn &c : t.columns) {
        select << QStringLiteral("A.") + QLatin1String(c.column);
        if (c.nameColumn)
            select << QStringLiteral("B.") + QLatin1String(c.nameColumn);
    }
    select << QStringLiteral("A.ID") << QStringLiteral("A.TT");
    QString from = QStringLiteral("%1 A").arg(QLatin1String(t.table));
    if (t.lookup)
        from += QStringLiteral(" INNER JOIN %1 B ON A.%2 = B.%2").arg(QLatin1String(t.lookup), QLatin1String(t.lookupKey));
    db::Recordset rows = gConnection.query(QStringLiteral("SELECT %1 FROM %2 WHERE A.MaSV = ? ORDER BY %3")
                                               .arg(select.join(QStringLiteral(", ")), from, QLatin1String(t.order)),
                                           {maSV});
    QVector<SubRow> out;
    for (int k = 0; k < rows.rowCount(); ++k) {
        SubRow row;
        int f = 0;
        for (const SubColumn &c : t.columns) {
            const db::Value v = rows.at(k, f++);
            if (c.kind == CellKind::Code) {
                row.datas << v.toString();
                row.texts << rows.at(k, f++).toString();
            } else if (c.kind == CellKind::Term) {
                row.datas << v.toString();
                row.texts << (v.isNull() ? QString() : modGlobal::TenHocky(v.toString(), true));
            } else {
                row.datas << QString();
                row.texts << cellText(v, c.kind);
            }
        }
        row.id = rows.at(k, f++).toString();
        row.tt = rows.at(k, f).toString();
        out << row;
    }
    return out;
}

// The key of a history row in a snapshot, and what the snapshot holds of it.
QString snapshotKey(Sub s, const QString &id)
{
    return TableOf(s) + QLatin1Char('#') + id;
}

QVariant snapshotValue(const SubRow &row, const QString &tt)
{
    return row.texts + row.datas + QStringList{tt};
}

// The student keeps the number he was loaded with, and the database holds
// each number once: it is his, no other student's (the save's compare
// refuses him when he was changed since).
bool keepsNumber(const RecordData &d, const QString &maso)
{
    return !d.bThem && !maso.isEmpty() && d.loaded.value(QStringLiteral("maso")).toString() == maso && modHoso::MasoSVDuynhat();
}

bool empty(const SubRow &r, int i, bool data)
{
    return (data ? r.datas.value(i) : r.texts.value(i)).trimmed().isEmpty();
}

} // namespace

const FieldSet &UndergraduateFields()
{
    static const FieldSet fields = [] {
        FieldSet f;
        for (const char *c : {"Maso", "MaSV", "Ngaysinh", "Noisinh", "Tenthuonggoi", "Nguyenquan", "Hokhau", "TrinhdoVH",
                              "NgayDoanTN", "NgayDangCS", "NgayDangCSCT", "SoCMND", "NgaycapCMND", "NoicapCMND", "Sotaikhoan",
                              "Email", "Diachi", "Dienthoai", "Ghichu", "SBDThiDH", "DiemUt", "Mon1", "Mon2", "Mon3", "Thuong",
                              "Tong"})
            f.columns << QLatin1String(c);
        for (const LookupBox &b : LookupBoxes())
            f.lookups << b.column;
        f.lookups << QStringLiteral("MaDD");
        f.numbers = QStringList{QStringLiteral("DiemUt"), QStringLiteral("Mon1"), QStringLiteral("Mon2"), QStringLiteral("Mon3"),
                                QStringLiteral("Thuong"), QStringLiteral("Tong")};
        f.admissionTotal = true;
        f.numberTaken = QStringLiteral("Mã SV này đã tồn tại.");
        return f;
    }();
    return fields;
}

bool IsDateField(const QString &column)
{
    return column.startsWith(QLatin1String("Ngay"));
}

const QVector<LookupBox> &LookupBoxes()
{
    static const QVector<LookupBox> boxes{
        {QStringLiteral("cboQT"), QStringLiteral("MaQT"), QStringLiteral("Quoctich"), QStringLiteral("Quoctich")},
        {QStringLiteral("cboDT"), QStringLiteral("MaDT"), QStringLiteral("Dantoc"), QStringLiteral("Dantoc")},
        {QStringLiteral("cboTG"), QStringLiteral("MaTG"), QStringLiteral("Tongiao"), QStringLiteral("Tongiao")},
        {QStringLiteral("cboDTCS"), QStringLiteral("MaDTCS"), QStringLiteral("DTCS"), QStringLiteral("DTCS")},
        {QStringLiteral("cboKV"), QStringLiteral("MaKV"), QStringLiteral("Khuvuc"), QStringLiteral("Khuvuc")},
        {QStringLiteral("cboDCS"), QStringLiteral("MaDCS"), QStringLiteral("Chinhsach"), QStringLiteral("TenDCS")},
        {QStringLiteral("cboTPGD"), QStringLiteral("MaTPGD"), QStringLiteral("TPGD"), QStringLiteral("TPGD")},
    };
    return boxes;
}

const QVector<QPair<QString, QString>> &ConductGrades()
{
    static const QVector<QPair<QString, QString>> grades{{QStringLiteral("1"), QStringLiteral("Tốt")},
                                                          {QStringLiteral("2"), QStringLiteral("Khá")},
                                                          {QStringLiteral("3"), QStringLiteral("T.bình")},
                                                          {QStringLiteral("4"), QStringLiteral("Yếu")}};
    return grades;
}

int TabOf(Sub s)
{
    return subTable(s).tab;
}

QString TableOf(Sub s)
{
    return QLatin1String(subTable(s).table);
}

namespace {

QStringList snapshotColumns(const FieldSet &fields);

// The record with the given columns of the student row ("*": all).
LoadedRecord loadRecord(const QString &maSV, const QString &columns, bool fieldsOnly, bool decodePhoto)
{
    LoadedRecord r;
    db::Recordset rs = db::Recordset::open(gConnection, QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(columns), {maSV});
    if (rs.isEmpty())
        return r;
    r.found = true;
    for (int i = 0; i < rs.fieldCount(); ++i)
        r.fields.insert(rs.fieldKey(i), rs.value(i).variant());
    if (fieldsOnly)
        return r;
    try {
        if (decodePhoto)
            r.photo = modSaveBitmap::LoadPictureField(rs, QStringLiteral("Hinh_anh"));
    } catch (const db::DbError &) {
        // Stored bytes that are no picture are kept as they are and not shown.
    }
    for (int s = 0; s < SubCount; ++s)
        r.rows[s] = loadRows(Sub(s), maSV);
    return r;
}

} // namespace

LoadedRecord LoadRecord(const QString &maSV, bool fieldsOnly, bool decodePhoto)
{
    return loadRecord(maSV, QStringLiteral("*"), fieldsOnly, decodePhoto);
}

LoadedRecord LoadShown(const QString &maSV, const FieldSet &fields)
{
    return loadRecord(maSV, snapshotColumns(fields).join(QStringLiteral(", ")), false, true);
}

CheckFailure CheckRecord(RecordData &d)
{
    CheckFailure f;
    d.hoten = d.hoten.trimmed();
    if (d.hoten.isEmpty() || !d.hoten.contains(QLatin1Char(' '))) {
        f.message = QStringLiteral("Họ tên rỗng hoặc không đầy đủ phần họ lót và tên.");
        f.column = QStringLiteral("Hoten");
        return f;
    }
    QString maso = d.texts.value(QStringLiteral("Maso")).trimmed();
    d.texts.insert(QStringLiteral("Maso"), maso);
    const bool taken = !maso.isEmpty() && !keepsNumber(d, maso) && modHoso::TrungMasoSV(maso, d.maSV, d.bThem);
    if (taken && !d.autoNumber) {
        f.message = d.fieldSet->numberTaken;
        return f;
    }
    // A made number that is taken, or that could not be made when the record
    // was opened, is made again; when none is left the record is not saved.
    if (d.autoNumber && (taken || (maso.isEmpty() && d.bThem && !d.masoPrefix.isEmpty()))) {
        QString message;
        maso = modHoso::TaoMasoSV(d.masoPrefix, &message);
        d.texts.insert(QStringLiteral("Maso"), maso);
        if (maso.isEmpty()) {
            f.message = message.isEmpty() ? modHoso::MsgSTTQuaDai() : message;
            f.column = QStringLiteral("Maso");
            return f;
        }
    }
    for (const QString &column : d.fieldSet->columns) {
        if (!IsDateField(column))
            continue;
        const QString text = d.texts.value(column).trimmed();
        if (!text.isEmpty() && !celltext::isDate(text)) {
            f.message = QStringLiteral("Ngày tháng không hợp lệ.");
            f.column = column;
            return f;
        }
    }
    const auto fail = [&](Sub s, int row, const QString &message) {
        f.sub = s;
        f.row = row;
        f.message = message;
        return f;
    };
    const QString dates = QStringLiteral("Ngày tháng không hợp lệ.");
    const auto badDate = [](const SubRow &r, int i) {
        const QString t = r.texts.value(i).trimmed();
        return !t.isEmpty() && !celltext::isDate(t);
    };
    for (int i = 0; i < d.rows[QHGD].size(); ++i) {
        const SubRow &r = d.rows[QHGD].at(i);
        if (empty(r, 0, true) || empty(r, 1, false))
            return fail(QHGD, i, QStringLiteral("Phải nhập quan hệ, họ tên."));
    }
    for (int i = 0; i < d.rows[QTHT].size(); ++i) {
        const SubRow &r = d.rows[QTHT].at(i);
        if (empty(r, 0, false) || empty(r, 1, false) || empty(r, 2, false))
            return fail(QTHT, i, QStringLiteral("Phải nhập từ năm, đến năm, làm gì."));
    }
    for (int i = 0; i < d.rows[TT].size(); ++i) {
        const SubRow &r = d.rows[TT].at(i);
        if (empty(r, 0, false) || empty(r, 1, true) || empty(r, 2, false))
            return fail(TT, i, QStringLiteral("Phải nhập ngày, hình thức, địa chỉ."));
        if (badDate(r, 0))
            return fail(TT, i, dates);
    }
    const QString award = QStringLiteral("Phải nhập học kỳ, hình thức, lý do, ngày.");
    for (int i = 0; i < d.rows[KT].size(); ++i) {
        const SubRow &r = d.rows[KT].at(i);
        if (empty(r, 0, true) || empty(r, 1, true) || empty(r, 2, false) || empty(r, 4, false))
            return fail(KT, i, award);
        if (badDate(r, 4))
            return fail(KT, i, dates);
    }
    for (int i = 0; i < d.rows[KL].size(); ++i) {
        const SubRow &r = d.rows[KL].at(i);
        if (empty(r, 0, true) || empty(r, 1, true) || empty(r, 2, false) || empty(r, 4, false) || empty(r, 5, false))
            return fail(KL, i, award);
        if (badDate(r, 4) || badDate(r, 5))
            return fail(KL, i, dates);
        if (studentlist::CellDate(r.texts.value(5)) < studentlist::CellDate(r.texts.value(4)))
            return fail(KL, i, QStringLiteral("Từ ngày > đến ngày."));
    }
    return f;
}

namespace {

// The columns of the student row a save compares.
QStringList snapshotColumns(const FieldSet &fields)
{
    QStringList columns{QStringLiteral("MaL"), QStringLiteral("Holot"), QStringLiteral("Ten"), QStringLiteral("Gioitinh"),
                        QStringLiteral("Hinh_anh")};
    columns += fields.columns;
    columns += fields.lookups;
    // Who the record is, whatever fields the form shows: a code is reused at once.
    columns += persons::columnNames();
    columns.removeDuplicates();
    return columns;
}

} // namespace

recordsave::Snapshot SnapshotOf(const LoadedRecord &r, const FieldSet &fields)
{
    recordsave::Snapshot s;
    if (!r.found)
        return s;
    const QStringList columns = snapshotColumns(fields);
    for (const QString &c : columns) {
        const QString key = c.toLower();
        s.insert(key, recordsave::comparable(r.fields.value(key)));
    }
    for (int k = 0; k < SubCount; ++k)
        for (const SubRow &row : r.rows[k])
            s.insert(snapshotKey(Sub(k), row.id), snapshotValue(row, row.tt));
    return s;
}

QStringList SavedColumns(const FieldSet &fields)
{
    return snapshotColumns(fields) + copyColumns();
}

namespace {

// The record as a save reads it again: its saved columns, not the whole
// row, and the history rows.
LoadedRecord loadCompared(const QString &maSV, const FieldSet &fields)
{
    return loadRecord(maSV, SavedColumns(fields).join(QStringLiteral(", ")), false, false);
}

// The record read again inside the save, as the comparison sees it.
recordsave::Snapshot storedNow(const QString &maSV, const FieldSet &fields)
{
    return SnapshotOf(loadCompared(maSV, fields), fields);
}

// What an edit's save wrote of the student row, read back in one read with
// the row's log text (SVHienthiColumns): the columns it set, and the photo
// when it wrote one.
db::Recordset readBack(const QString &maSV, const QStringList &set, bool photoWritten)
{
    QStringList columns{SVHienthiColumns()};
    for (const QString &c : set)
        if (c.compare(QLatin1String("Holot"), Qt::CaseInsensitive) != 0 && c.compare(QLatin1String("Ten"), Qt::CaseInsensitive) != 0
            && c.compare(QLatin1String("Maso"), Qt::CaseInsensitive) != 0)
            columns << c;
    if (photoWritten)
        columns << QStringLiteral("Hinh_anh");
    return db::Recordset::open(gConnection, QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(columns.join(QStringLiteral(", "))),
                               {maSV.left(8), maSV});
}

// The record as an edit's save that wrote the history tables `written` left
// it: the student row as read under the lock (`before`) with the columns read
// back over it (the rest are held unchanged since), those tables read back,
// the other tables' rows as loaded.
recordsave::Snapshot storedAfter(const QString &maSV, const FieldSet &fields, const recordsave::Snapshot &loaded,
                                 const bool (&written)[SubCount], const LoadedRecord &before, const db::Recordset &back)
{
    LoadedRecord r;
    r.found = !back.isEmpty();
    if (r.found)
        r.fields = before.fields;
    for (int i = 0; r.found && i < back.fieldCount(); ++i)
        r.fields.insert(back.fieldKey(i), back.value(i).variant());
    for (int k = 0; k < SubCount; ++k)
        if (written[k])
            r.rows[k] = loadRows(Sub(k), maSV);
    recordsave::Snapshot out = SnapshotOf(r, fields);
    for (int k = 0; k < SubCount; ++k) {
        if (written[k])
            continue;
        const QString prefix = snapshotKey(Sub(k), QString());
        for (auto it = loaded.lowerBound(prefix); it != loaded.cend() && it.key().startsWith(prefix); ++it)
            out.insert(it.key(), it.value());
    }
    return out;
}

// One attempt of the save, in its own transaction.
SaveResult writeRecord(const RecordData &d, const QString &cuaso, const QStringList &names, const db::Params &values)
{
    SaveResult result;
    const FieldSet &fs = *d.fieldSet;
    db::Transaction tx(gConnection);
    // The class's lock first: the codes and the numbers of the class are made
    // one save after another. A new student's class is held, as stored, first.
    if (d.bThem && d.classCode.size() != 8)
        throw db::DbError(QStringLiteral("Phải chọn lớp."));
    if (d.bThem)
        modHoso::HoldClassForNewStudents(d.classCode);
    else
        modHoso::LockClassCodes(d.maSV.left(8));
    // Held by the lock (and, when editing, compared): the record save's
    // writes, of the record, its sub-tables and its study history.
    QStringList tables{QStringLiteral("Sinhvien"), QStringLiteral("QTHoctap")};
    for (int k = 0; k < SubCount; ++k)
        tables << TableOf(Sub(k));
    LoadedRecord now; // the record as stored now, when editing
    if (!d.bThem)
        recordsave::requireAsLoaded(
            gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), d.maSV, d.loaded,
            [&] {
                now = loadCompared(d.maSV, fs);
                return SnapshotOf(now, fs);
            },
            false, tables.mid(1));
    else
        recordsave::adding(gConnection, tables);

    // The number, checked (and made) again now that no other save of the
    // class runs; the unique index refuses one another class took.
    QString maso = d.texts.value(QStringLiteral("Maso")).trimmed();
    const bool taken = !maso.isEmpty() && !keepsNumber(d, maso) && modHoso::TrungMasoSV(maso, d.maSV, d.bThem);
    if (taken && !d.autoNumber)
        throw recordsave::Refused(fs.numberTaken);
    if (d.autoNumber && (taken || (maso.isEmpty() && d.bThem && !d.masoPrefix.isEmpty()))) {
        QString message;
        maso = modHoso::TaoMasoSV(d.masoPrefix, &message);
        if (maso.isEmpty())
            throw recordsave::Refused(message.isEmpty() ? modHoso::MsgSTTQuaDai() : message);
    }
    result.maso = maso;
    db::Params row = values;
    if (const qsizetype at = names.indexOf(QStringLiteral("Maso")); at >= 0)
        row[at] = maso.isEmpty() ? QVariant() : QVariant(maso);

    QString maSV = d.maSV;
    if (d.bThem) {
        // A code another workstation took meanwhile gives way to the class's next free one.
        maSV = studentlist::InsertNewStudent(d.maSV, d.classCode, 0, names, row);
        result.inserted = true;
    }
    result.maSV = maSV;

    // A row of the record as loaded that keeps its cells and its place is
    // not written again.
    bool written[SubCount] = {};
    for (Sub s : {QTHT, QHGD, TT, KT, KL})
        for (int i = 0; i < d.rows[s].size(); ++i) {
            const SubRow &sub = d.rows[s].at(i);
            const auto was = d.bThem || sub.id.isEmpty() ? d.loaded.cend() : d.loaded.constFind(snapshotKey(s, sub.id));
            if (was != d.loaded.cend() && *was == snapshotValue(sub, QString::number(i + 1))) {
                result.ids[s] << sub.id;
                continue;
            }
            result.ids[s] << writeSubRow(s, sub, i + 1, maSV, was != d.loaded.cend());
            written[s] = true;
        }

    QStringList set; // the student row's columns an edit writes
    if (d.bThem) {
        writeCopies(maSV);
    } else {
        // The columns of the student row that differ from those stored, with
        // the family and residence copies that do. A column read just now
        // holding a value of the same kind and the same value is left alone:
        // its indexes then need no change.
        db::Params p;
        const auto differs = [&now](const QString &column, const QVariant &value) {
            const auto stored = now.fields.constFind(column.toLower());
            return stored == now.fields.cend() || !recordsave::sameStored(*stored, value);
        };
        const auto put = [&](const QString &column, const QVariant &value) {
            if (differs(column, value)) {
                set << column;
                p << value;
            }
        };
        put(QStringLiteral("MaL"), maSV.left(8));
        for (int i = 0; i < names.size(); ++i)
            put(names.at(i), row.at(i));
        for (const auto &[column, value] : copiesOf(maSV))
            if (recordsave::comparable(now.field(column)) != recordsave::comparable(value)) {
                set << column;
                p << value;
            }
        p << maSV;
        if (!set.isEmpty())
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET %1 WHERE MaSV = ?").arg(studentlist::SetList(set)), p);
    }

    // The photo: kept, removed (unless there was none), or the chosen file's whole content.
    const bool photoWritten = d.bThem || (d.anhHs != QLatin1String("HavePicture")
                                          && (!d.anhHs.isEmpty() || !recordsave::comparable(now.field(QStringLiteral("Hinh_anh"))).isNull()));
    if (photoWritten)
        modSaveBitmap::StorePhoto(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV, d.anhHs);

    if (result.inserted)
        modHoso::GhiQTHoctap(maSV, QStringLiteral("Nhập mới"), GetTenlop(maSV.left(8)));
    if (d.bThem) {
        modHethong::GhiNhatky(cuaso, QStringLiteral("Thêm hồ sơ"), GetSVHienthi(maSV));
        result.stored = storedNow(maSV, fs);
    } else {
        const db::Recordset back = readBack(maSV, set, photoWritten);
        modHethong::GhiNhatky(cuaso, QStringLiteral("Sửa hồ sơ"), SVHienthiText(back));
        result.stored = storedAfter(maSV, fs, d.loaded, written, now, back);
    }
    tx.commit();
    return result;
}

} // namespace

SaveResult SaveRecord(const RecordData &d, const QString &cuaso)
{
    // The full name splits at its last blank.
    const int cut = int(d.hoten.lastIndexOf(QLatin1Char(' ')));
    const QString holot = d.hoten.left(cut).trimmed();
    const QString ten = d.hoten.mid(cut + 1).trimmed();

    QStringList names{QStringLiteral("Holot"), QStringLiteral("Ten"), QStringLiteral("Gioitinh")};
    db::Params values{holot, ten, d.gioitinh};
    const FieldSet &fs = *d.fieldSet;
    for (const QString &column : fs.columns) {
        if (column == QLatin1String("MaSV") || (fs.admissionTotal && column == QLatin1String("Tong")))
            continue;
        const QString text = d.texts.value(column).trimmed();
        QVariant v;
        if (!text.isEmpty()) {
            if (IsDateField(column))
                v = studentlist::CellDate(text);
            else if (fs.numbers.contains(column, Qt::CaseInsensitive))
                v = LeadingNumber(text);
            else
                v = text;
        }
        names << column;
        values << v;
    }
    if (fs.admissionTotal) {
        const auto number = [&](const char *column) {
            const QString t = d.texts.value(QLatin1String(column)).trimmed();
            return t.isEmpty() ? QVariant() : QVariant(LeadingNumber(t));
        };
        names << QStringLiteral("Tong");
        values << studentlist::TinhTong(number("Mon1"), number("Mon2"), number("Mon3"), number("DiemUt"), number("Thuong"));
    }
    for (const QString &column : fs.lookups) {
        names << column;
        const QString code = d.codes.value(column);
        values << (code.isEmpty() ? QVariant() : QVariant(code));
    }

    for (int attempt = 1;; ++attempt) {
        try {
            return writeRecord(d, cuaso, names, values);
        } catch (const db::DbError &e) {
            // Another class's save stored the same number meanwhile (the
            // class lock does not reach it): a made number is made again, a
            // typed one is refused.
            const QString maso = d.texts.value(QStringLiteral("Maso")).trimmed();
            if (e.kind() != db::DbError::Kind::Duplicate || attempt >= 3)
                throw;
            if (!d.autoNumber) {
                if (!maso.isEmpty() && modHoso::TrungMasoSV(maso, d.maSV, d.bThem))
                    throw recordsave::Refused(fs.numberTaken);
                throw;
            }
        }
    }
}

void DeleteRecord(const QString &maSV, const recordsave::Snapshot &loaded, const FieldSet &fields)
{
    db::Transaction tx(gConnection);
    // Held as the delete holds him, before he is compared.
    modHoso::HoldStudentForDelete(maSV);
    recordsave::requireAsLoaded(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), maSV, loaded,
                                [&] { return storedNow(maSV, fields); }, true, modHoso::StudentDeleteTables());
    modHoso::XoaSVHet(maSV);
    tx.commit();
}

bool DeleteSubRow(Sub s, qint64 id, const QString &maSV, const recordsave::Snapshot &loaded)
{
    // Under the student's lock, as his record's save: the row goes only as
    // the form loaded it, and the copies in his row are made from his rows
    // as they stand.
    const QStringList student{maSV};
    const db::WritePlan plan{QStringLiteral("history row delete"), {{TableOf(s), student}, {QStringLiteral("Sinhvien"), student}}, {}, {}};
    const QString key = snapshotKey(s, QString::number(id));
    const auto recheck = [&] {
        // The student the form showed, not whoever holds his code now.
        if (!persons::notAsLoaded(gConnection, persons::Kind::Student, {recordsave::identityOf(loaded, maSV)}).isEmpty())
            throw recordsave::Stale(recordsave::Stale::Changed, maSV, persons::columnNames());
        const auto was = loaded.constFind(key);
        if (was == loaded.cend())
            return;
        for (const SubRow &row : loadRows(s, maSV))
            if (row.id.trimmed() == QString::number(id) && snapshotValue(row, row.tt) != *was)
                throw recordsave::Stale(recordsave::Stale::Changed, maSV);
    };
    int deleted = 0;
    db::lockedWrite(gConnection, plan, recheck, [&] {
        deleted = gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE ID = ? AND MaSV = ?").arg(TableOf(s)), {id, maSV});
        if (deleted > 0)
            writeCopies(maSV);
    });
    return deleted > 0;
}

float GetDiemUT(const QString &maKV, const QString &maDTCS)
{
    const db::Value v =
        gConnection.scalar(QStringLiteral("SELECT DiemUT FROM DiemUT WHERE MaKV = ? AND MaDTCS = ?"), {maKV, maDTCS});
    return v.isNull() ? 0.0f : v.toFloat();
}

QString TongText(const QString &diemUt, const QString &mon1, const QString &mon2, const QString &mon3, const QString &thuong)
{
    const auto v = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(LeadingNumber(t)); };
    const QVariant sum = studentlist::TinhTong(v(mon1), v(mon2), v(mon3), v(diemUt), v(thuong));
    return sum.isValid() ? db::numberText(sum.toDouble()) : QString();
}

QStringList NavigationList(const QString &maL)
{
    QStringList codes;
    db::Params p{maL};
    QString in;
    for (int s : studentlist::ShownStatuses()) {
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        p << s;
    }
    gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND COALESCE(Tinhtrang, 0) IN (%1) "
                                       "ORDER BY TT NULLS FIRST, MaSV")
                            .arg(in),
                        p, [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

QString DateText(const QString &text)
{
    const QDateTime d = celltext::parseDate(text);
    return d.isValid() ? d.date().toString(QStringLiteral("dd/MM/yyyy")) : text;
}

} // namespace studentrecord
