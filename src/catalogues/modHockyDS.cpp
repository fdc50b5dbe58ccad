/*
 * Keeps the dates of a school year's terms, where each Hocky row serves two levels through two
 * sets of three columns. columnsOf picks the set, and a term's code is the year key followed by
 * its number, so position i in a list of rows is term i + 1. Check validates the typed rows and
 * fills in their end dates; saveTable's callbacks then store them, working out the end dates
 * afresh. deleteTable reuses that object's lock and read and puts a removal in place of the
 * checks.
 */
#include "catalogues/modHockyDS.h"

#include "shared/RecordSave.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

namespace catalogues::hocky {

namespace {

// The level's three columns: a fixed list, never a typed name.
struct Columns {
    QString start, end, weeks;
};
// Every level other than "T", an empty one included, gets the second set. These names are placed
// directly into SQL text, so they must come from here.
Columns columnsOf(const QString &level)
{
    if (level == QLatin1String("T"))
        return {QStringLiteral("NgaybatdauT"), QStringLiteral("NgayketthucT"), QStringLiteral("SotuanT")};
    return {QStringLiteral("Ngaybatdau"), QStringLiteral("Ngayketthuc"), QStringLiteral("Sotuan")};
}

QString termCode(const QString &yearKey, int n)
{
    return yearKey + QString::number(n);
}

} // namespace

int TermCount(const QString &level)
{
    return GetLoaiBang(level, true);
}

QVector<Row> Load(const QString &level, const QString &yearKey)
{
    const Columns c = columnsOf(level);
    const int n = TermCount(level);
    QStringList codes;
    for (int i = 1; i <= n; ++i)
        codes << termCode(yearKey, i);
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaHK"), codes, p);
    db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT MaHK, %1, %2, %3 FROM Hocky WHERE %4").arg(c.start, c.end, c.weeks, in), p);
    // Starts with a blank row for each term, so the result has n rows in term order even when some
    // are not stored. The query needs no ORDER BY, because each record is placed by its code.
    QVector<Row> rows(n);
    for (int r = 0; r < rs.rowCount(); ++r) {
        const qsizetype i = codes.indexOf(rs.at(r, 0).toString().trimmed());
        if (i >= 0)
            rows[i] = {rs.at(r, 1).toString(), rs.at(r, 2).toString(), rs.at(r, 3).toString()};
    }
    return rows;
}

QDate TinhNgayKetthuc(const QDate &start, int weeks)
{
    // The last day belongs to the term: 2 weeks from a Monday add 13 days and end on a Sunday. The
    // product is taken in 64 bits, so a large number of weeks does not overflow int.
    return start.addDays(7 * qint64(weeks) - 1);
}

bool KiemtraDulieuHocky(int, const QDate &, const QDate &)
{
    return false;
}

bool HockyDaSudung(const QString &maHK)
{
    // Asks by term code alone, so data entered for either level counts as use.
    return codeUsedIn({"LopHP", "TongketHK", "Hocphi"}, "MaHK", maHK);
}

// Changes its input: each row that passes its own tests gets its end date written into r.end, even
// if a later test then fails.
Fault Check(const QString &level, const QString &yearKey, QVector<Row> &rows)
{
    if (yearKey.isEmpty())
        return faultAt(QStringLiteral("Chưa chọn năm học."), QStringLiteral("cboNamhoc"));
    if (level.isEmpty())
        return faultAt(QStringLiteral("Chưa chọn bậc đào tạo."), QStringLiteral("cboBacDTHK"));
    QVector<QDate> starts, ends;
    for (int i = 0; i < rows.size(); ++i) {
        Row &r = rows[i];
        if (r.start.trimmed().isEmpty())
            return fault(QStringLiteral("Chưa nhập ngày đầu kỳ."), i + 1, 3);
        int weeks = 0;
        if (!wholeNumber(r.weeks, weeks) || weeks <= 0)
            return fault(QStringLiteral("Số tuần không hợp lệ."), i + 1, 5);
        const QDate start = parseDate(r.start);
        if (!start.isValid())
            return fault(QStringLiteral("Ngày đầu kỳ không hợp lệ."), i + 1, 3);
        if (start.dayOfWeek() != 1)
            return fault(QStringLiteral("Đầu kỳ phải là Thứ 2 (hiện nay là %1).").arg(tenThu(start)), i + 1, 3);
        const QDate end = TinhNgayKetthuc(start, weeks);
        r.end = end.toString(QStringLiteral("dd/MM/yyyy"));
        starts << start;
        ends << end;
    }
    // Equal starts pass this loop; the next one catches them as an overlap.
    for (int a = 0; a < rows.size(); ++a)
        for (int b = a + 1; b < rows.size(); ++b)
            if (starts.at(b) < starts.at(a))
                return fault(QStringLiteral("Ngày đầu học kỳ %1 lớn hơn học kỳ %2.").arg(a + 1).arg(b + 1), b + 1, 3);
    // Starts are in ascending order by now, so comparing neighbours is enough. End dates are
    // inclusive: if term 1 covers days 1 to 14, term 2 may start on day 15 at the earliest.
    for (int n = 1; n < rows.size(); ++n)
        if (starts.at(n) <= ends.at(n - 1))
            return fault(QStringLiteral("Trùng thời gian giữa học kỳ %1 và %2.").arg(n + 1).arg(n), n + 1, 3);
    return {};
}

gridsave::Table saveTable(const QString &level, const QString &yearKey, const QString &yearText, const QString &levelText)
{
    // Positions in r.values; they must follow the order of t.fields and of the lists that read
    // returns.
    enum { fStart, fEnd, fWeeks };
    const Columns c = columnsOf(level);
    gridsave::Table t;
    t.tables = QStringList{QStringLiteral("Hocky")};
    // The same three names serve both levels; the columns really written are those in c.
    t.fields = QStringList{QStringLiteral("Ngaybatdau"), QStringLiteral("Ngayketthuc"), QStringLiteral("Sotuan")};
    // %1: the terms as the page names them ("Học kỳ 2").
    t.staleText = QStringLiteral("%1 vừa được sửa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại rồi sửa lại.");
    // Locks the year, not the level, because both levels write to the same Hocky rows.
    t.lock = [yearKey](const QVector<gridsave::Row> &) { db::dialect::lockName(gConnection, QStringLiteral("Hocky"), yearKey); };
    t.read = [level, yearKey](const QVector<gridsave::Row> &rows) {
        // Every term of the year, stored or not, as the page shows it.
        QHash<QString, QStringList> out;
        const QVector<Row> stored = Load(level, yearKey);
        for (const gridsave::Row &r : rows) {
            // The row key is the term number from 1, while Load's list counts from 0. A term not
            // stored yet yields three empty texts, not a missing entry.
            const Row s = stored.value(r.key.value(0).toInt() - 1);
            out.insert(r.id(), {s.start, s.end, s.weeks});
        }
        return out;
    };
    t.write = [c, yearKey](gridsave::Row &r) {
        const QDate start = parseDate(r.values.at(fStart));
        int weeks = 0;
        wholeNumber(r.values.at(fWeeks), weeks);
        // The end date is worked out again from start and weeks; the text in the fEnd field is not
        // used.
        const QDate end = TinhNgayKetthuc(start, weeks);
        const QString code = termCode(yearKey, r.key.value(0).toInt());
        const QString name = modGlobal::TenHocky(code, true);
        // Updates first and inserts only when no row matched. The row may already exist through
        // the other level, whose three columns neither statement touches.
        if (gConnection.exec(QStringLiteral("UPDATE Hocky SET Hocky = ?, %1 = ?, %2 = ?, %3 = ? WHERE MaHK = ?").arg(c.start, c.end, c.weeks),
                             {name, start, end, weeks, code})
            == 0)
            gConnection.exec(QStringLiteral("INSERT INTO Hocky (MaHK, Hocky, %1, %2, %3) VALUES (?, ?, ?, ?, ?)").arg(c.start, c.end, c.weeks),
                             {code, name, start, end, weeks});
    };
    t.finish = [yearText, levelText](const QVector<gridsave::Row> &) {
        modHethong::GhiNhatky(kLogDataSys, QStringLiteral("&Lưu"), QStringLiteral("Năm học ") + yearText + QStringLiteral(" - ") + levelText);
    };
    return t;
}

// Clears one level's dates, and removes the row itself only when the other level has none either.
DeleteResult Delete(const QString &level, const QString &maHK)
{
    db::Transaction tx(gConnection);
    // Held against a section saved in the term meanwhile (it holds the term
    // while it saves), so the question below sees it.
    recordsave::holdParent(gConnection, QStringLiteral("Hocky"), QStringLiteral("MaHK"), maHK);
    if (HockyDaSudung(maHK))
        return DeleteResult::InUse;
    const Columns c = columnsOf(level);
    // "C" stands for any level that is not "T"; columnsOf makes no finer distinction.
    const Columns other = columnsOf(level == QLatin1String("T") ? QStringLiteral("C") : QStringLiteral("T"));
    gConnection.exec(QStringLiteral("UPDATE Hocky SET %1 = NULL, %2 = NULL, %3 = NULL WHERE MaHK = ?").arg(c.start, c.end, c.weeks),
                     {maHK});
    // Runs after the clearing, so only the other level's columns need testing. If T is cleared
    // while Ngaybatdau still holds a date, the row stays.
    gConnection.exec(QStringLiteral("DELETE FROM Hocky WHERE MaHK = ? AND %1 IS NULL AND %2 IS NULL AND %3 IS NULL")
                         .arg(other.start, other.end, other.weeks),
                     {maHK});
    modHethong::GhiNhatky(kLogDataSys, QStringLiteral("Xoá học kỳ"), maHK);
    tx.commit();
    return DeleteResult::Deleted;
}

gridsave::Table deleteTable(const QString &level, const QString &yearKey, const QString &yearText, const QString &levelText)
{
    // Takes over the lock, the read and the stale text, so a delete is guarded against changes
    // made elsewhere just as a save is.
    gridsave::Table t = saveTable(level, yearKey, yearText, levelText);
    // The save's checks and log entry are about what it writes; the delete logs its own.
    t.check = nullptr;
    t.finish = nullptr;
    t.remove = [level, yearKey](const gridsave::Row &r) {
        // Turns the InUse result into an exception, since this callback has no return value
        // through which to report a refusal.
        if (Delete(level, termCode(yearKey, r.key.value(0).toInt())) == DeleteResult::InUse)
            throw gridsave::Refused(QStringLiteral("Học kỳ đã có dữ liệu, không thể xóa."));
    };
    return t;
}

} // namespace catalogues::hocky
