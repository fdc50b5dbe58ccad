/*
 * Loads one teacher with his work history and family rows, checks an edited copy, then adds,
 * updates or deletes it. LoadRecord reads the row and both grids, and SnapshotOf reduces that to
 * comparable values, which SaveRecord and DeleteRecord hold against a fresh read before they
 * write. CheckRecord is meant to run before SaveRecord: it trims the name and number in place and
 * guarantees the space at which the save splits the name. SaveRecord repeats the number and login
 * checks under its locks, since other workstations may have stored something in between.
 * BoundFields and LookupBoxes drive loading, comparing and writing alike, so a column added there
 * takes part in the snapshot and the save.
 */
#include "teachers/TeacherRecord.h"

#include "shared/CodeMaker.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/RecordText.h"
#include "shared/db/DbError.h"
#include "shared/db/Recordset.h"
#include "shared/grid/CellText.h"
#include "shared/modDocso.h"
#include "shared/modFiles.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "teachers/TeacherList.h"
#include "shared/db/Dialect.h"

namespace teacherrecord {

namespace {

// Tests for empty without trimming, so a text of blanks is stored as it is; callers that want
// blanks as NULL must trim first.
QVariant recordTextOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QString recordValueText(const QVariant &v)
{
    return v.isNull() ? QString() : v.toString();
}

// The record's sub-tables, written with it (and deleted with it).
QStringList subTables()
{
    // The first entry is dropped because the callers name Giaovien themselves, as the checked
    // table or at the head of the list.
    return modHoso::TeacherDeleteTables().mid(1);
}

} // namespace

// Built once, on the first call. The MaGV entry is compared in the snapshot, but the save skips it
// because it is the row's key.
const QVector<BoundField> &BoundFields()
{
    static const QVector<BoundField> fields = [] {
        QVector<BoundField> v;
        const std::pair<const char *, const char *> boxes[] = {
            {"txtMaso", "Maso"},           {"txtMaGV", "MaGV"},           {"txtTenthuonggoi", "Viettat"},
            {"txtNgaysinh", "Ngaysinh"},   {"txtNoisinh", "Noisinh"},     {"txtNguyenquan", "Nguyenquan"},
            {"txtHokhau", "Hokhau"},       {"txtNgayDoan", "DoanTN"},     {"txtNgayDang", "DangCS"},
            {"txtNgayDangCT", "DangCSCT"}, {"txtSoCMND", "SoCMND"},       {"txtNgaycapCMND", "NgaycapCMND"},
            {"txtNoicapCMND", "NoicapCMND"}, {"txtHs", "Coquancongtac"},  {"txtKhenthuong", "Khenthuong"},
            {"txtDiachi", "Diachi"},       {"txtDienthoai", "Dienthoai"}, {"txtEmail", "Email"},
            {"txtGhichu", "Ghichu"}};
        for (const auto &[control, column] : boxes) {
            const QString name = QLatin1String(control);
            // The date flag comes from the control's name, not the column's: txtNgayDoan makes
            // DoanTN a date, while txtNoicapCMND stays text. Renaming a control without "Ngay"
            // would turn off the date check and the date conversion for its column.
            v.append({name, QLatin1String(column), name.contains(QLatin1String("Ngay"))});
        }
        return v;
    }();
    return fields;
}

// SnapshotOf and SaveRecord use the code column of each entry. In the cboDCS entry the last two
// names differ (Chinhsach, TenDCS); in the others they are the same.
const QVector<LookupBox> &LookupBoxes()
{
    static const QVector<LookupBox> boxes{
        {QStringLiteral("cboCV"), QStringLiteral("MaCV"), QStringLiteral("Chucvu"), QStringLiteral("Chucvu")},
        {QStringLiteral("cboHH"), QStringLiteral("MaHH"), QStringLiteral("Hocham"), QStringLiteral("Hocham")},
        {QStringLiteral("cboHV"), QStringLiteral("MaHV"), QStringLiteral("Hocvi"), QStringLiteral("Hocvi")},
        {QStringLiteral("cboDT"), QStringLiteral("MaDT"), QStringLiteral("Dantoc"), QStringLiteral("Dantoc")},
        {QStringLiteral("cboTG"), QStringLiteral("MaTG"), QStringLiteral("Tongiao"), QStringLiteral("Tongiao")},
        {QStringLiteral("cboDCS"), QStringLiteral("MaDCS"), QStringLiteral("Chinhsach"), QStringLiteral("TenDCS")},
        {QStringLiteral("cboTPGD"), QStringLiteral("MaTPGD"), QStringLiteral("TPGD"), QStringLiteral("TPGD")},
    };
    return boxes;
}

// Returns a record with found false and nothing else filled when no row has the code. With
// decodePhoto false the picture is not decoded, which is enough for a snapshot, since that
// compares the stored Hinh_anh value itself.
LoadedRecord LoadRecord(const QString &maGV, bool decodePhoto)
{
    LoadedRecord r;
    db::Recordset rs = db::Recordset::open(gConnection, QStringLiteral("SELECT * FROM Giaovien WHERE MaGV = ?"), {maGV});
    if (rs.isEmpty())
        return r;
    r.found = true;
    // Keys are lower-cased here, and SnapshotOf lower-cases its own, so the spelling the database
    // returns for a column name does not matter.
    for (int i = 0; i < rs.fieldCount(); ++i)
        r.fields.insert(rs.fieldName(i).toLower(), rs.value(i).variant());
    // Taken from the stored value before decoding, so it stays true for bytes that turn out to be
    // no picture.
    r.hasPhoto = !r.field(QStringLiteral("Hinh_anh")).isNull();
    try {
        if (decodePhoto)
            r.photo = modSaveBitmap::LoadPictureField(rs, QStringLiteral("Hinh_anh"));
    } catch (const db::DbError &) {
        // Stored bytes that are no picture stay as they are and are not shown.
    }
    gConnection.forEach(QStringLiteral("SELECT Tunam, Dennam, Lamgi, Odau, Chucvu FROM QTCongtacGV WHERE MaGV = ? ORDER BY TT"),
                        {maGV}, [&r](const QSqlQuery &q) {
                            GridRow row;
                            // Work rows have no key; texts 0 to 4 are Tunam, Dennam, Lamgi, Odau,
                            // Chucvu, the positions SaveRecord reads back.
                            for (int i = 0; i < 5; ++i)
                                row.texts << recordValueText(q.value(i));
                            r.rows[Work] << row;
                        });
    // A member whose relation code is missing from Quanhe is still shown (by
    // its code), so the next save does not drop it.
    gConnection.forEach(QStringLiteral("SELECT A.MaQH, B.Quanhe, A.Hoten, A.Namsinh, A.Nghenghiep, A.Hokhau, A.Ghichu "
                                       "FROM QuanheGDGV A LEFT JOIN Quanhe B ON A.MaQH = B.MaQH WHERE A.MaGV = ? "
                                       "ORDER BY B.TT NULLS LAST, A.TT"),
                        {maGV}, [&r](const QSqlQuery &q) {
                            GridRow row;
                            // The key carries MaQH, which is what gets saved; texts 0 is display
                            // only. Texts 1 to 5 are Hoten, Namsinh, Nghenghiep, Hokhau and
                            // Ghichu.
                            row.key = recordValueText(q.value(0));
                            const QString name = recordValueText(q.value(1));
                            row.texts << (q.value(1).isNull() ? row.key : name);
                            for (int i = 2; i < 7; ++i)
                                row.texts << recordValueText(q.value(i));
                            r.rows[Family] << row;
                        });
    return r;
}

// Flattens a record into one value per column plus one entry per grid row, such as "QuanheGDGV#0"
// for the first family member. Because the row's index is part of the name, a row moved, added or
// removed elsewhere shows up as a difference, just like an edited cell. A record not found gives
// an empty snapshot.
recordsave::Snapshot SnapshotOf(const LoadedRecord &r)
{
    recordsave::Snapshot s;
    if (!r.found)
        return s;
    QStringList columns{QStringLiteral("MaDV"), QStringLiteral("Holot"), QStringLiteral("Ten"), QStringLiteral("Hoten"),
                        QStringLiteral("Gioitinh"), QStringLiteral("Hinh_anh")};
    for (const BoundField &b : BoundFields())
        columns << b.column;
    for (const LookupBox &b : LookupBoxes())
        columns << b.column;
    // Who the record is: a deleted teacher's code goes to the unit's next new teacher.
    columns << persons::columnNames();
    for (const QString &c : std::as_const(columns))
        s.insert(c.toLower(), recordsave::comparable(r.field(c)));
    // The grids' rows are written again whole, in their order.
    for (int g = 0; g < GridCount; ++g)
        for (int i = 0; i < r.rows[g].size(); ++i)
            s.insert(QStringLiteral("%1#%2").arg(g == Family ? QStringLiteral("QuanheGDGV") : QStringLiteral("QTCongtacGV")).arg(i),
                     QStringList{r.rows[g].at(i).key} + r.rows[g].at(i).texts);
    return s;
}

// Strips the unit from its teachers' numbers and looks for a free serial. With width 2, unit K01
// and stored K0101, K0102 and K0104, the serials are 01, 02, 04 and the result is K0103, or a
// later one if somebody already holds that.
QString MakeNumber(const QString &unit, QString *message)
{
    QStringList serials;
    gConnection.forEach(QStringLiteral("SELECT Maso FROM Giaovien WHERE MaDV = ? AND Maso IS NOT NULL"), {unit},
                        [&](const QSqlQuery &q) {
                            const QString n = q.value(0).toString();
                            // Numbers that do not begin with the unit are left out of the run, as
                            // their remainder would be no serial of this unit.
                            if (n.startsWith(unit, Qt::CaseInsensitive))
                                serials << n.mid(unit.size());
                        });
    // The test is made on the full number, unit included, so a holder outside this unit, or a
    // student, also blocks a serial.
    const QString serial = teacherlist::NextTeacherNumber(
        teacherlist::SerialWidth(), serials, [&unit](const QString &s) { return teacherlist::NumberTaken(unit + s); }, message);
    // An empty serial must not become the bare unit code; the callers take "" as failure and show
    // the message.
    return serial.isEmpty() ? QString() : unit + serial;
}

// Stops at the first failure and returns its message, with the column where one is to blame; an
// untouched result means the record passed. Changes d as it goes: the name and number are trimmed,
// and an automatic number may be replaced.
CheckFailure CheckRecord(RecordData &d)
{
    CheckFailure f;
    d.hoten = d.hoten.trimmed();
    // After the trim, a space left in the name has words on both sides. SaveRecord relies on this:
    // without a space it would put the whole name in both Holot and Ten.
    if (d.hoten.isEmpty() || !d.hoten.contains(QLatin1Char(' '))) {
        f.message = QStringLiteral("Họ tên rỗng hoặc không đầy đủ phần họ lót và tên.");
        f.column = QStringLiteral("Hoten");
        return f;
    }
    QString maso = d.texts.value(QStringLiteral("Maso")).trimmed();
    d.texts.insert(QStringLiteral("Maso"), maso);
    // An empty number is allowed. A taken one is refused if typed by hand, but simply made again
    // if automatic.
    if (!maso.isEmpty() && modHoso::TrungMasoGV(maso, d.maGV, d.bThem)) {
        if (!d.autoNumber) {
            f.message = teacherlist::MsgNumberTaken();
            f.column = QStringLiteral("Maso");
            return f;
        }
        QString message;
        maso = MakeNumber(d.unit, &message);
        d.texts.insert(QStringLiteral("Maso"), maso);
        if (maso.isEmpty()) {
            f.message = message;
            return f;
        }
    }
    // When adding, no code is passed, because the proposed code does not belong to a stored
    // teacher yet.
    if (const QString clash = modHethong::TeacherLoginProblem(maso, d.bThem ? QString() : d.maGV); !clash.isEmpty()) {
        f.message = clash;
        f.column = QStringLiteral("Maso");
        return f;
    }
    // Empty dates pass and are stored as NULL; the rest must parse here because SaveRecord
    // converts the same trimmed text without checking it.
    for (const BoundField &b : BoundFields()) {
        if (!b.date)
            continue;
        const QString text = d.texts.value(b.column).trimmed();
        if (!text.isEmpty() && !celltext::isDate(text)) {
            f.message = QStringLiteral("Ngày tháng không hợp lệ.");
            f.column = b.column;
            return f;
        }
    }
    return f;
}

// Places are counted over codes beginning with the prefix, not over MaDV, so a teacher who moved
// to another unit still counts under his old code's unit.
int TaoTTGV(const QString &prefix)
{
    // Under the unit's lock, as the list's add and order save take it.
    return db::placeInOwner(gConnection, QStringLiteral("Donvi"), prefix,
                            QStringLiteral("SELECT MAX(TT) FROM Giaovien WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaGV"))),
                            {db::dialect::likePrefix(prefix)}, 0);
}

// Goes by MaDV, so a moved teacher appears under his present unit. Teachers without a place come
// first, and the code settles equal places.
QStringList NavigationList(const QString &unit)
{
    QStringList codes;
    gConnection.forEach(QStringLiteral("SELECT MaGV FROM Giaovien WHERE MaDV = ? ORDER BY TT NULLS FIRST, MaGV"), {unit},
                        [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return codes;
}

// Writes the teacher, photo and both grids in one transaction, and returns the code and number
// really used, which can differ from those in d. The order matters: locks, comparison with the
// loaded state, number and login checks, then the writes. Refusals are thrown, so the commit at
// the end is not reached.
SaveResult SaveRecord(const RecordData &d)
{
    SaveResult result;
    // Splits at the last space: "Tran Van A" has it at 8, giving Holot "Tran Van" and Ten "A".
    const int cut = int(d.hoten.lastIndexOf(QLatin1Char(' ')));
    // names and values run in parallel; each column appended to one needs its value appended to
    // the other at the same step.
    QStringList names{QStringLiteral("Holot"), QStringLiteral("Ten"), QStringLiteral("Hoten"), QStringLiteral("Gioitinh")};
    db::Params values{d.hoten.left(cut).trimmed(), d.hoten.mid(cut + 1).trimmed(), d.hoten, d.gioitinh};
    for (const BoundField &b : BoundFields()) {
        if (b.column == QLatin1String("MaGV"))
            continue;
        const QString text = d.texts.value(b.column).trimmed();
        names << b.column;
        if (text.isEmpty())
            values << QVariant();
        else if (b.date)
            values << listcols::CellDate(text);
        else
            values << text;
    }
    for (const LookupBox &b : LookupBoxes()) {
        names << b.column;
        values << recordTextOrNull(d.codes.value(b.column));
    }

    db::Transaction tx(gConnection);
    // When editing, the unit comes from the code, not from the form, since the lock taken with it
    // guards the codes of that prefix.
    const QString unit = d.bThem ? (d.unit.isEmpty() ? d.maGV.left(3) : d.unit) : d.maGV.left(3);
    // The account names first, against which the login is checked and under
    // which numbers are made, as the teacher list takes them; then the unit's
    // lock: its codes are made one save after another.
    modHethong::LockAccountNames();
    modHoso::LockTeacherCodes(unit);
    QString maGV = d.maGV;
    // Held by the lock (and, when editing, compared): the record save's writes.
    if (!d.bThem)
        recordsave::requireAsLoaded(gConnection, QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, d.loaded,
                                    [&] { return SnapshotOf(LoadRecord(maGV, false)); }, false, subTables());
    else
        recordsave::adding(gConnection, QStringList{QStringLiteral("Giaovien")} + subTables());

    // The number, checked (and made) again inside the save; a typed number is
    // held by its own lock, so two units' saves of one number do not pass together.
    QString maso = d.texts.value(QStringLiteral("Maso")).trimmed();
    // This takes the number's own lock, so it has to stay after the account names and the unit's
    // codes; another order could deadlock with the teacher list's save.
    if (!maso.isEmpty() && !d.autoNumber && teacherlist::TypedNumberTaken(maso, maGV, d.bThem))
        throw recordsave::Refused(teacherlist::MsgNumberTaken(), QStringLiteral("Maso"));
    // The number may have been free in CheckRecord and taken since; under the locks it can be
    // replaced by one that stays free until the commit.
    if (!maso.isEmpty() && d.autoNumber && modHoso::TrungMasoGV(maso, maGV, d.bThem)) {
        QString message;
        maso = MakeNumber(d.unit.isEmpty() ? unit : d.unit, &message);
        if (maso.isEmpty())
            throw recordsave::Refused(message);
    }
    // The login (the number) is checked again where it is written, against
    // staff names made meanwhile.
    if (const QString clash = modHethong::TeacherLoginProblem(maso, d.bThem ? QString() : d.maGV); !clash.isEmpty())
        throw db::DbError(clash);
    result.maso = maso;
    // values was filled from the form's text before the number was settled, so its Maso entry is
    // replaced here.
    values[names.indexOf(QStringLiteral("Maso"))] = maso.isEmpty() ? QVariant() : QVariant(maso);

    if (!d.bThem) {
        // An existing row keeps its unit, so a teacher moved elsewhere stays there.
        db::Params p = values;
        p << maGV;
        gConnection.exec(QStringLiteral("UPDATE Giaovien SET %1 WHERE MaGV = ?").arg(listcols::SetList(names)), p);
    } else {
        // Used for the proposed code and for codes made by ThemGVDonvi alike, so unit and place
        // are derived from the code handed in, not from the form.
        const auto insert = [&](const QString &code) {
            // A unit deleted since the form offered it takes no teacher.
            recordsave::requireParents(gConnection, {{QStringLiteral("Donvi"), QStringLiteral("MaDV"), code.left(3),
                                                      QStringLiteral("Đơn vị ") + code.left(3)}});
            db::Params p = values;
            p << code << code.left(3) << TaoTTGV(code.left(3));
            gConnection.exec(listcols::InsertSql(QStringLiteral("Giaovien"),
                                                 names + QStringList{QStringLiteral("MaGV"), QStringLiteral("MaDV"), QStringLiteral("TT")}),
                             p);
        };
        // A proposal that is only the three-character unit, or one stored by somebody else
        // meanwhile, gets a newly made code instead. From here on maGV must be the code really
        // inserted, as the photo, log and grid rows are keyed by it.
        if (maGV.size() > 3 && !modHoso::TontaiMaGV(maGV))
            insert(maGV);
        else
            maGV = modHoso::ThemGVDonvi(unit, insert);
        result.inserted = true;
    }
    result.maGV = maGV;

    modSaveBitmap::StorePhoto(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, d.anhHs);
    // The saved teacher's own row: other teachers' rows are theirs to save.
    gConnection.exec(QStringLiteral("UPDATE Giaovien SET Viettat = Ten WHERE MaGV = ? AND Viettat IS NULL"), {maGV});
    modHethong::GhiNhatky(QString(), result.inserted ? QStringLiteral("Thêm giáo viên") : QStringLiteral("Sửa giáo viên"),
                          GetGVHienthi(maGV));

    // Only rows with their required cells are kept; TT is the grid row.
    gConnection.exec(QStringLiteral("DELETE FROM QTCongtacGV WHERE MaGV = ?"), {maGV});
    const QVector<GridRow> &work = d.rows[Work];
    for (int i = 0; i < work.size(); ++i) {
        const QStringList &t = work.at(i).texts;
        // The first three cells are required. A skipped row leaves a gap in TT: if the second of
        // three rows is incomplete, the others get 1 and 3, which keeps their order.
        if (t.value(0).trimmed().isEmpty() || t.value(1).trimmed().isEmpty() || t.value(2).trimmed().isEmpty())
            continue;
        gConnection.exec(QStringLiteral("INSERT INTO QTCongtacGV (MaGV, Tunam, Dennam, Lamgi, Odau, Chucvu, TT) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                         {maGV, qint64(LeadingNumber(t.value(0))), qint64(LeadingNumber(t.value(1))), t.value(2),
                          recordTextOrNull(t.value(3)), recordTextOrNull(t.value(4)), i + 1});
    }
    gConnection.exec(QStringLiteral("DELETE FROM QuanheGDGV WHERE MaGV = ?"), {maGV});
    const QVector<GridRow> &family = d.rows[Family];
    for (int i = 0; i < family.size(); ++i) {
        const GridRow &r = family.at(i);
        // Needs the relation code and the member's name. The relation's displayed text in texts 0
        // is not written, so an unknown code survives a load and save unchanged.
        if (r.key.trimmed().isEmpty() || r.texts.value(1).trimmed().isEmpty())
            continue;
        gConnection.exec(QStringLiteral("INSERT INTO QuanheGDGV (MaGV, MaQH, Hoten, Namsinh, Nghenghiep, Hokhau, Ghichu, TT) "
                                        "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                         {maGV, r.key, r.texts.value(1), recordTextOrNull(r.texts.value(2)), recordTextOrNull(r.texts.value(3)),
                          recordTextOrNull(r.texts.value(4)), recordTextOrNull(r.texts.value(5)), i + 1});
    }
    // Read back rather than built from d, because the stored values can differ from the typed
    // ones: converted dates, a new number, dropped grid rows. It is read before the commit, while
    // the locks are still held, so nobody else's later change slips into the state the next save
    // compares with.
    result.stored = SnapshotOf(LoadRecord(maGV, false));
    tx.commit();
    return result;
}

// The comparison comes first, so a code that was deleted and given to a new teacher since the load
// does not cost that teacher his record. DeleteTeacher then refuses by DbError while the teacher
// is still named somewhere.
void DeleteRecord(const QString &maGV, const recordsave::Snapshot &loaded)
{
    db::Transaction tx(gConnection);
    recordsave::requireAsLoaded(gConnection, QStringLiteral("Giaovien"), QStringLiteral("MaGV"), maGV, loaded,
                                [&] { return SnapshotOf(LoadRecord(maGV, false)); }, true, subTables());
    teacherlist::DeleteTeacher(maGV);
    tx.commit();
}

} // namespace teacherrecord
