/*
 * Supplies the student list with its data, its numbering and the rules for saving it. ReadList
 * fetches the students of the chosen classes and, for those on leave or out, the decision from the
 * history; its sorted codes feed NextStudentCode, whose proposal InsertNewStudent checks again
 * when it stores the row. SaveTable, DeleteTable and OrderTable write nothing themselves: they
 * return descriptions whose callbacks do the locking, writing and logging when the save runs. Much
 * of the column work is passed to listcols through shapeOf, which relies on the lookups
 * LoadDSTruongSV puts into the globals.
 */
#include "students/StudentList.h"
#include "shared/db/Dialect.h"

#include "shared/CodeMaker.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/OwnerLock.h"
#include "shared/grid/CellText.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "shared/modSQLsys.h"

#include <QSet>
#include <algorithm>
#include <cmath>

namespace studentlist {

namespace {

const QString kSinhvien = QStringLiteral("Sinhvien");

// The student list as the shared list machinery sees it.
listcols::ListShape shapeOf(const QString &set)
{
    listcols::ListShape s;
    s.table = kSinhvien;
    s.set = set;
    // The user's own column set has the same name with a 2 after it: TabCfg goes with TabCfg2.
    s.userSet = set + QLatin1Char('2');
    s.fields = ListFields();
    s.codeKey = QStringLiteral("MaSV");
    s.autoNumberOption = QStringLiteral("TaoMaSV");
    // Takes the first gSoTruongSV entries, so LoadDSTruongSV has to run before a shape is built or
    // the lookups are missing from it.
    s.lookups = gDSTruongSV.mid(0, gSoTruongSV);
    return s;
}

// The student row of the decision shown for a status: the latest history row
// of that status, else (older data) the latest row.
struct StatusRow {
    QString quyetdinh, batdau, ketthuc;
    // Set once a row of the student's present status is taken; older rows are then ignored. found
    // alone marks a stand-by row that may still be replaced.
    bool ofStatus = false;
    bool found = false;
};

} // namespace

QDateTime CellDate(const QString &text)
{
    return listcols::CellDate(text);
}

QString DateValueText(const QVariant &v)
{
    return listcols::DateValueText(v);
}

// List and count are set together, since shapeOf cuts the list by the count.
void LoadDSTruongSV()
{
    gDSTruongSV = listcols::ForeignKeys(kSinhvien, ListFields());
    gSoTruongSV = int(gDSTruongSV.size());
}

LookupItems LoadLookupItems(const TruongFK &fk)
{
    return listcols::LoadLookupItems(fk);
}

// Parsed once and kept. The same list decides which foreign keys are loaded and which fields a
// list shape knows, so a new field of the student list has to be entered here.
QStringList ListFields()
{
    static const QStringList fields = db::codelist::parse(QStringLiteral(
        "'MaSV','Maso','Holot','Ten','Tenthuonggoi','Gioitinh','Ngaysinh','Noisinh','Nguyenquan','Hokhau','Diachi',"
        "'Dienthoai','Email','MaQT','MaDT','MaTG','MaKV','MaDTCS','MaDCS','MaTPGD','TrinhdoVH','NgayDoanTN',"
        "'NgayDangCS','NgayDangCSCT','SoCMND','NgaycapCMND','NoicapCMND','Sotaikhoan','Khenthuong','Ghichu',"
        "'SBDThiDH','Mon1','Mon2','Mon3','DiemUt','Thuong','Tong'"));
    return fields;
}

// Level "T" reads the columns from TabCfgHV, any other level from TabCfg.
QVector<ListColumn> ColumnSet(const QString &level)
{
    return listcols::ColumnSet(shapeOf(level == QLatin1String("T") ? QStringLiteral("TabCfgHV") : QStringLiteral("TabCfg")));
}

// These texts are also stored in QTHoctap.Noidung and searched for there. Changing one cuts the
// existing history rows off from their status. Status 0 and unknown numbers give an empty text.
QString TenTinhtrang(int tinhtrang)
{
    switch (tinhtrang) {
    case 1:
        return QStringLiteral("Bảo lưu");
    case 2:
        return QStringLiteral("Thôi học");
    case 3:
        return QStringLiteral("Tốt nghiệp");
    default:
        return {};
    }
}

// Parts that are no number and repeats are dropped: "0, 1,x,1" gives 0 and 1. If nothing is left,
// status 0 is shown, so the list does not come up empty because of a bad setting.
QList<int> ShownStatuses()
{
    QList<int> out;
    for (const QString &s : gTinhtrangHienthi.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int v = s.trimmed().toInt(&ok);
        if (ok && !out.contains(v))
            out << v;
    }
    if (out.isEmpty())
        out << 0;
    return out;
}

ListData ReadList(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QStringList &classes,
                  const QList<int> &statuses)
{
    ListData data;
    // No class means no students; this also keeps an empty code list out of the query.
    if (classes.isEmpty())
        return data;
    QString select = QStringLiteral("SELECT S.MaSV, S.MaL, S.Tinhtrang, S.QD, S.NgaykyQD, L.Tenlop");
    // A column name cannot be bound, so it is checked against the table before it enters the SQL
    // text. Its alias C0, C1 and so on follows its place in columns.
    for (int i = 0; i < columns.size(); ++i)
        select += QStringLiteral(", S.%1 AS C%2").arg(db::checkedColumn(gConnection, kSinhvien, columns.at(i).key)).arg(i);
    // Six fixed values come first, then the list's columns, then TT and the identity columns. With
    // 3 columns these lie at 6 to 8, TT at 9 and the identity from 10. A change to the fixed part
    // of the SELECT must be followed here and in ReadCells' start of 6.
    const int ttAt = 6 + int(columns.size());
    select += QStringLiteral(", S.TT, ") + persons::columns(QStringLiteral("S"));
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("S.MaL"), classes, params);
    QVector<QPair<QString, QVariant>> order;
    const QSet<int> shown(statuses.begin(), statuses.end());
    QSet<QString> onLeaveOrOut;
    QHash<QString, int> rowOf;
    QVector<bool> dates;

    gConnection.forEach(
        select + QStringLiteral(" FROM Sinhvien S LEFT JOIN Lop L ON L.MaL = S.MaL WHERE %1 "
                                "ORDER BY S.MaL, S.TT NULLS FIRST, S.MaSV")
                     .arg(in),
        params, [&](const QSqlQuery &q) {
            // The date columns are worked out from the first row's query and kept for the rest.
            // The test relies on allCodes still being empty, so it has to stand before the append.
            if (data.allCodes.isEmpty())
                dates = db::Connection::dateColumns(q);
            const QString maSV = q.value(0).toString();
            // Codes, order and identities are collected before the status filter. Hidden students
            // thus still count when a free code is sought or the order is compared.
            data.allCodes << maSV;
            order.append({maSV, q.value(ttAt)});
            persons::add(data.persons, persons::fromQuery(q, ttAt + 1, maSV));
            // A Null status counts as 0.
            const int tinhtrang = q.value(2).isNull() ? 0 : q.value(2).toInt();
            if (!shown.contains(tinhtrang))
                return;
            ListRow r;
            r.maSV = maSV;
            r.maL = q.value(1).toString();
            r.tinhtrang = tinhtrang;
            r.tenlop = db::Value(q.value(5)).toString();
            r.identity = persons::fromQuery(q, ttAt + 1, maSV);
            listcols::ReadCells(q, 6, dates, columns, lookups, r.texts, r.datas);
            // A graduate's decision is on his own row and needs no second query.
            if (tinhtrang == 3) {
                r.quyetdinh = db::Value(q.value(3)).toString();
                r.batdau = q.value(4).isNull() ? QString() : DateValueText(db::Connection::readValue(q, 4, dates));
            } else if (tinhtrang == 1 || tinhtrang == 2) {
                // Only their rows take a decision from the history below.
                onLeaveOrOut.insert(maSV);
                // The size before the append is the index the row is about to get.
                rowOf.insert(maSV, int(data.rows.size()));
            }
            data.rows << r;
        });
    // The query sorts by class and place; NextStudentCode needs the codes ascending.
    std::sort(data.allCodes.begin(), data.allCodes.end());
    data.order = gridsave::orderAsRead(order);

    if (!onLeaveOrOut.isEmpty()) {
        db::Params p;
        const QString students = db::codelist::in(gConnection, QStringLiteral("MaSV"), QStringList(onLeaveOrOut.begin(), onLeaveOrOut.end()), p);
        QHash<QString, StatusRow> found;
        QVector<bool> historyDates;
        // Newest first within each student, so the callback can settle on the first suitable row
        // and skip the older ones.
        gConnection.forEach(QStringLiteral("SELECT MaSV, Noidung, Quyetdinh, Ngaybatdau, Ngayketthuc FROM QTHoctap WHERE %1 "
                                           "ORDER BY MaSV, Thoigian DESC NULLS LAST")
                                .arg(students),
                            p, [&](const QSqlQuery &q) {
                                if (historyDates.isEmpty())
                                    historyDates = db::Connection::dateColumns(q);
                                const QString maSV = q.value(0).toString();
                                StatusRow &s = found[maSV];
                                if (s.ofStatus)
                                    return;
                                const ListRow &r = data.rows.at(rowOf.value(maSV));
                                const bool ofStatus = db::Value(q.value(1)).toString().compare(TenTinhtrang(r.tinhtrang),
                                                                                                Qt::CaseInsensitive) == 0;
                                // The newest row is taken as a stand-by, and a later one replaces
                                // it just when it has the status's text. For a student on leave
                                // with "Hủy bảo lưu" above "Bảo lưu", the first is taken, then
                                // overwritten by the second, and anything older is skipped.
                                if (s.found && !ofStatus)
                                    return;
                                const QVariant start = db::Connection::readValue(q, 3, historyDates);
                                const QVariant end = db::Connection::readValue(q, 4, historyDates);
                                s.quyetdinh = db::Value(q.value(2)).toString();
                                s.batdau = start.isNull() ? QString() : DateValueText(start);
                                s.ketthuc = end.isNull() ? QString() : DateValueText(end);
                                s.found = true;
                                s.ofStatus = ofStatus;
                            });
        // Done after the query has ended. A student without any history is not in found and keeps
        // empty decision fields.
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            ListRow &r = data.rows[rowOf.value(it.key())];
            r.quyetdinh = it->quyetdinh;
            r.batdau = it->batdau;
            r.ketthuc = it->ketthuc;
        }
    }
    return data;
}

// Finds the lowest free number of a class from the codes given, without asking the database, so
// the result is a proposal. An empty text means that the class code is not 8 characters long or
// that no number up to 999 is left by this count.
QString NextStudentCode(const QString &maL, const QStringList &sortedCodes)
{
    if (maL.size() != 8)
        return {};
    const QString prefix = maL + QLatin1Char('_');
    int previous = 0;
    for (const QString &code : sortedCodes) {
        if (!code.startsWith(prefix, Qt::CaseInsensitive))
            continue;
        const int n = int(LeadingNumber(code.right(3)));
        // With 001, 002 and 004 present, 4 exceeds 2 + 1, the walk stops and 003 is returned. If
        // the first code is 002, the answer is 001. This holds for ascending codes only.
        if (n > previous + 1)
            break;
        previous = n;
    }
    if (previous + 1 > 999)
        return {};
    return prefix + QStringLiteral("%1").arg(previous + 1, 3, 10, QLatin1Char('0'));
}

// Seeks a free number with this prefix, first in the gaps of the given numbers and then after the
// last one. taken reports numbers in use that the list may not hold. When none is left the result
// is empty and message, which may be null, receives the text.
QString NextStudentNumber(const QString &prefix, int width, const QStringList &numbers,
                          const std::function<bool(const QString &)> &taken, QString *message)
{
    // The largest serial of the width: 3 gives 999. The clamp to 1..9 bounds the power and with it
    // the search below.
    const qint64 largest = qint64(std::pow(10.0, std::clamp(width, 1, 9))) - 1;
    const auto make = [&](qint64 n) { return prefix + QStringLiteral("%1").arg(n, width, 10, QLatin1Char('0')); };
    const auto overflow = [&]() {
        if (message)
            *message = modHoso::MsgSTTQuaDai();
        return QString();
    };
    QStringList mine;
    for (const QString &n : numbers)
        if (!n.isEmpty() && n.startsWith(prefix))
            mine << n;
    // Sorted as text, which agrees with the order of the numbers as long as the serials have the
    // same width.
    std::sort(mine.begin(), mine.end());
    if (mine.isEmpty())
        return make(1);
    qint64 previous = 0;
    for (const QString &n : std::as_const(mine)) {
        const qint64 serial = qint64(LeadingNumber(n.mid(prefix.size())));
        // One number is tried per gap. With prefix K, width 2 and K01, K02, K05, the candidate is
        // K03; if that is taken, the walk goes on from 5 and the loop below tries K06.
        if (serial > previous + 1 && previous + 1 <= largest) {
            const QString candidate = make(previous + 1);
            if (!taken(candidate))
                return candidate;
        }
        previous = serial;
    }
    for (qint64 n = previous + 1; n <= largest; ++n) {
        const QString candidate = make(n);
        if (!taken(candidate))
            return candidate;
    }
    return overflow();
}

int SerialWidth()
{
    const int w = int(LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("2"))));
    // A width below 1 falls back to 2 and one above 9 becomes 9, e.g. 0 gives 2 and 12 gives 9.
    // This agrees with the limits in NextStudentNumber.
    return w < 1 ? 2 : std::min(w, 9);
}

bool AutoNumbers()
{
    // Off unless the setting's leading number differs from 0. shapeOf names the same option for
    // the shared list code.
    return LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("0"))) != 0;
}

// The database form of TinhTong; both must follow the same rule, or the total on screen differs
// from the stored one. COALESCE is needed because a single Null would make the whole sum Null.
QString TongSql()
{
    return QStringLiteral("CASE WHEN Mon1 IS NULL OR Mon2 IS NULL OR Mon3 IS NULL THEN NULL "
                          "ELSE Mon1 + Mon2 + Mon3 + COALESCE(DiemUT, 0) + COALESCE(Thuong, 0) END");
}

// All three marks are required, the two bonuses count as 0 when missing: 7, 6.5 and 8 with no
// DiemUT and a Thuong of 1 give 22.5. Without one of the marks the result is an invalid value, not
// 0.
QVariant TinhTong(const QVariant &mon1, const QVariant &mon2, const QVariant &mon3, const QVariant &diemUT,
                  const QVariant &thuong)
{
    const auto missing = [](const QVariant &v) { return v.isNull() || !v.isValid(); };
    if (missing(mon1) || missing(mon2) || missing(mon3))
        return {};
    double sum = mon1.toDouble() + mon2.toDouble() + mon3.toDouble();
    for (const QVariant *v : {&diemUT, &thuong})
        if (!missing(*v))
            sum += v->toDouble();
    return sum;
}

CheckResult CheckRows(const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first, int last)
{
    // The rows are repacked by position for the shared check, so this list must match the field
    // order of listcols::EditRow. Their order is kept, which lets the row in the result point into
    // the caller's own rows.
    QVector<listcols::EditRow> shared;
    shared.reserve(rows.size());
    for (const EditRow &r : rows)
        shared.append({r.maSV, r.isNew, r.tt, r.texts, r.datas, r.loadedNumber});
    const listcols::CheckResult c = listcols::CheckRows(shapeOf(QStringLiteral("TabCfg")), columns, shared, first, last,
                                                        QStringLiteral("Mã SV đã tồn tại."));
    return {c.row, c.col, c.message};
}

gridsave::Table SaveTable(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QString &cuaso)
{
    listcols::ListSave save;
    save.shape = shapeOf(QStringLiteral("TabCfg"));
    save.columns = columns;
    save.lookups = lookups;
    save.insert = [cuaso](gridsave::Row &row, const QStringList &names, const db::Params &values) {
        // The code in the grid is a proposal and its first 8 characters are the class. The stored
        // code may differ if the proposal was taken meanwhile, so row.key is replaced and the
        // history and log use the new one.
        const QString proposed = row.key.value(0);
        const QString code = InsertNewStudent(proposed, proposed.left(8), row.gridRow, names, values);
        row.key = QStringList{code};
        modHoso::GhiQTHoctap(code, QStringLiteral("Nhập mới"), GetTenlop(code.left(8)));
        modHethong::GhiNhatky(cuaso, QStringLiteral("Thêm sinh viên"), GetSVHienthi(code));
    };
    save.written = [](const gridsave::Row &row) {
        // Tong is computed by the database from the marks as they are stored, not taken from the
        // grid.
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Tong = %1 WHERE MaSV = ?").arg(TongSql()), {row.key.value(0)});
    };
    gridsave::Table t = listcols::SaveTable(save, QStringLiteral("Hồ sơ của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại "
                                                                 "danh sách rồi sửa lại."));
    t.rights = QStringList{QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT")};
    t.noRightText = QStringLiteral("Bạn không có quyền lưu hồ sơ sinh viên, dữ liệu chưa được lưu.");
    // A new student's record of study begins with the save.
    t.tables << QStringLiteral("QTHoctap");
    return t;
}

gridsave::Table DeleteTable(const QVector<ListColumn> &columns, const QVector<LookupItems> &lookups, const QString &cuaso)
{
    // Starts from the save's description, so the columns and lookups are set up the same way;
    // everything particular to saving is replaced below.
    gridsave::Table t = SaveTable(columns, lookups, cuaso);
    t.staleText = QStringLiteral("Hồ sơ của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa sinh viên nào; hãy nạp lại danh sách.");
    t.rights = QStringList{QStringLiteral("QL_HS_SV_DEL")};
    t.noRightText = QStringLiteral("Bạn không có quyền xóa hồ sơ sinh viên, dữ liệu chưa được xóa.");
    // Their sections, then the students, in the order every write of
    // enrolments and payments holds them (modHoso::HoldStudentForDelete).
    t.lock = [](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        // The condition stands twice in the UNION, so its values are bound twice: two students
        // need four values.
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p);
        db::Params both = p;
        both += p;
        db::dialect::lockRowsIn(gConnection, QStringLiteral("LopHP"), QStringLiteral("MaLHP"),
                                QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE %1 UNION SELECT MaLHP FROM Dangkyhoc WHERE %1").arg(in),
                                both);
        // The students are locked after the sections; swapping the two steps could deadlock with a
        // write that takes them in the shared order.
        db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), codes, db::dialect::RowLock::Delete);
    };
    // The save's checks and closing step are dropped, as rows to be deleted carry no input to
    // verify.
    t.check = nullptr;
    t.finish = nullptr;
    t.remove = [](const gridsave::Row &r) { modHoso::XoaSVHet(r.key.value(0)); };
    // Assigned, not appended: the list of the save, including QTHoctap, gives way to the tables a
    // deletion touches.
    t.tables = modHoso::StudentDeleteTables();
    return t;
}

QString InsertNewStudent(const QString &proposed, const QString &maL, int place, const QStringList &columns,
                         const db::Params &values)
{
    // The proposal gets a single chance. If inserting it fails because the code was taken, the
    // next round asks TaoMaSVLop for a new one instead of offering the same again.
    bool first = true;
    return db::insertWithFreshCode(
        gConnection,
        [&]() -> QString {
            // A class deleted since the list showed it takes no student.
            modHoso::HoldClassForNewStudents(maL);
            // The proposal must belong to this class and still be free. For class A21CNT02 a
            // proposal A21CNT02_003 can be kept, while one with another class in front is
            // replaced.
            const bool mine = first && proposed.startsWith(maL + QLatin1Char('_')) && !modHoso::TontaiMaSV(proposed);
            first = false;
            return mine ? proposed : modHoso::TaoMaSVLop(maL);
        },
        [&](const QString &code) {
            // The class's places are read under its lock (after its codes'):
            // a student added meanwhile elsewhere, or one the list does not
            // show, keeps his own.
            const int tt = db::placeInOwner(gConnection, QStringLiteral("Lop"), maL,
                                            QStringLiteral("SELECT MAX(TT) FROM Sinhvien WHERE MaL = ?"), {maL}, place);
            // Class and first term are derived from the code: A21CNT02_003 gives class A21CNT02
            // and term 211. These four values must stay in the order of the four column names
            // below, with the caller's values after them.
            db::Params p{code, code.left(8), code.mid(1, 2) + QLatin1Char('1'), tt};
            p += values;
            gConnection.exec(InsertSql(kSinhvien, QStringList{QStringLiteral("MaSV"), QStringLiteral("MaL"), QStringLiteral("MaHKdau"),
                                                               QStringLiteral("TT")} + columns),
                             p);
        },
        [](const QString &code) { return modHoso::TontaiMaSV(code); }, modHoso::MsgLopDu());
}

QString InsertSql(const QString &table, const QStringList &columns, const QString &returning)
{
    return listcols::InsertSql(table, columns, returning);
}

QString SetList(const QStringList &columns)
{
    return listcols::SetList(columns);
}

QStringList MissingCodes(const QStringList &codes)
{
    return listcols::MissingCodes(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), codes);
}

gridsave::Table OrderTable(const QStringList &classes, const QString &logWindow, const QString &note)
{
    // The class list limits the order to students of these classes.
    gridsave::Table t = gridsave::orderTable(
        QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), QStringLiteral("TT"),
        QStringLiteral("Thứ tự của sinh viên %1 vừa được sửa hoặc sinh viên đã bị xóa ở máy khác hoặc cửa sổ khác. Thứ tự chưa được lưu; hãy nạp "
                       "lại danh sách."),
        {QStringLiteral("MaL"), classes});
    t.rights = QStringList{QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT")};
    t.noRightText = QStringLiteral("Bạn không có quyền lưu hồ sơ sinh viên, dữ liệu chưa được lưu.");
    // The classes after their students, as a student's add takes them: one
    // added meanwhile is numbered after this order, not at a place it gives.
    t.lock = [students = t.lock, classes](const QVector<gridsave::Row> &rows) {
        // The lock made by gridsave::orderTable was copied into the capture before t.lock was
        // replaced, so it still runs, and runs first. Calling t.lock here instead would not reach
        // it.
        students(rows);
        db::lockOwners(gConnection, QStringLiteral("Lop"), classes);
    };
    // One log entry for the whole order, not one per student.
    t.finish = [logWindow, note](const QVector<gridsave::Row> &) {
        modHethong::GhiNhatky(logWindow, QStringLiteral("Lưu thứ tự danh sách"), note);
    };
    return t;
}

// Names a row for messages, with the number in brackets after the name. Maso is preferred and MaSV
// steps in when it is empty; if name or number is missing, the other stands alone.
QString RowName(const bmSheet *grid, int row)
{
    const auto cell = [grid, row](const char *key) {
        const int col = grid->ColIndex(QLatin1String(key));
        // A column the grid does not have, or one at index 0, counts as empty.
        return col > 0 ? grid->CellText(row, col).trimmed() : QString();
    };
    const QString name = (cell("Holot") + QLatin1Char(' ') + cell("Ten")).trimmed();
    QString number = cell("Maso");
    if (number.isEmpty())
        number = cell("MaSV");
    if (number.isEmpty())
        return name;
    // Both values are filled in by one call, so a percent sign and digit inside a name are not
    // taken for a placeholder.
    return name.isEmpty() ? number : QStringLiteral("%1 (%2)").arg(name, number);
}

} // namespace studentlist
