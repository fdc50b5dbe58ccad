#include "students/StudentList.h"
#include "shared/db/Dialect.h"

#include "shared/CodeMaker.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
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

// A name as the student columns spell it (PostgreSQL's catalogue gives lower case).
QString studentSpelling(const QString &name)
{
    for (const QString &f : ListFields())
        if (f.compare(name, Qt::CaseInsensitive) == 0)
            return f;
    for (const QString &c : gConnection.columns(kSinhvien))
        if (c.compare(name, Qt::CaseInsensitive) == 0)
            return c;
    return name;
}

int lookupIndexOf(const QString &key)
{
    for (int i = 0; i < gDSTruongSV.size() && i < gSoTruongSV; ++i)
        if (gDSTruongSV.at(i).KeyColumn.compare(key, Qt::CaseInsensitive) == 0)
            return i + 1;
    return 0;
}

bool isIntegerType(int xtype)
{
    return xtype == 48 || xtype == 52 || xtype == 56 || xtype == 104 || xtype == 127;
}

// The student row of the decision shown for a status: the latest history row
// of that status, else (older data) the latest row.
struct StatusRow {
    QString quyetdinh, batdau, ketthuc;
    bool ofStatus = false;
    bool found = false;
};

} // namespace

QDateTime CellDate(const QString &text)
{
    const QDateTime utc = celltext::parseDate(text);
    return utc.isValid() ? QDateTime(utc.date(), utc.time()) : QDateTime();
}

QString DateValueText(const QVariant &v)
{
    const db::Value value(v);
    const QDate d = value.toDate();
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : value.toString();
}

QString LookupItems::nameOf(const QString &code) const
{
    const auto it = byCode.constFind(code.toLower());
    return it == byCode.constEnd() ? QString() : names.at(*it);
}

void LoadDSTruongSV()
{
    gDSTruongSV.clear();
    for (const db::ForeignKeyInfo &fk : db::foreignKeysOf(gConnection, kSinhvien)) {
        if (fk.columns.size() != 1 || fk.refColumns.size() != 1)
            continue;
        const QVector<db::ColumnInfo> cols = db::columnsOf(gConnection, fk.refTable);
        QString nameColumn;
        for (int i = 0; i + 1 < cols.size(); ++i)
            if (cols.at(i).name.compare(fk.refColumns.first(), Qt::CaseInsensitive) == 0)
                nameColumn = cols.at(i + 1).name;
        // A referenced table with nothing after its key has no names to show.
        if (nameColumn.isEmpty())
            continue;
        gDSTruongSV.append({studentSpelling(fk.columns.first()), nameColumn, fk.refTable});
    }
    gSoTruongSV = int(gDSTruongSV.size());
}

LookupItems LoadLookupItems(const TruongFK &fk)
{
    LookupItems items;
    const QString table = db::checkedTable(gConnection, fk.Table);
    const QString name = db::checkedColumn(gConnection, table, fk.NameColumn);
    // The referenced column bears the student column's name.
    const QString key = db::checkedColumn(gConnection, table, fk.KeyColumn);
    gConnection.forEach(QStringLiteral("SELECT %1, %2 FROM %3 ORDER BY %4").arg(key, name, table, db::dialect::orderText(gConnection, name)), {},
                        [&](const QSqlQuery &q) {
                            const QString code = q.value(0).toString();
                            items.byCode.insert(code.toLower(), int(items.codes.size()));
                            items.codes << code;
                            items.names << db::Value(q.value(1)).toString();
                        });
    return items;
}

QStringList ListFields()
{
    static const QStringList fields = db::codelist::parse(QStringLiteral(
        "'MaSV','Maso','Holot','Ten','Tenthuonggoi','Gioitinh','Ngaysinh','Noisinh','Nguyenquan','Hokhau','Diachi',"
        "'Dienthoai','Email','MaQT','MaDT','MaTG','MaKV','MaDTCS','MaDCS','MaTPGD','TrinhdoVH','NgayDoanTN',"
        "'NgayDangCS','NgayDangCSCT','SoCMND','NgaycapCMND','NoicapCMND','Sotaikhoan','Khenthuong','Ghichu',"
        "'SBDThiDH','Mon1','Mon2','Mon3','DiemUt','Thuong','Tong'"));
    return fields;
}

QVector<ListColumn> ColumnSet(const QString &level)
{
    const bool master = level == QLatin1String("T");
    const QString set = master ? QStringLiteral("TabCfgHV") : QStringLiteral("TabCfg");
    QVector<ListColumn> out;
    QSet<QString> taken;
    // One catalogue read gives the type of every column.
    QHash<QString, int> xtypes; // lower-case column -> type code
    for (const db::ColumnInfo &ci : db::columnsOf(gConnection, kSinhvien))
        xtypes.insert(ci.name.toLower(), ci.xtype);
    const auto add = [&](const QString &fld, const QString &caption, int align, int width, bool user) {
        const QString key = studentSpelling(fld.trimmed());
        if (key.isEmpty() || taken.contains(key.toLower()))
            return;
        ListColumn c;
        c.key = key;
        c.caption = caption;
        c.align = align >= 0 && align <= 2 ? align : 0;
        c.width = std::max(0, width);
        c.lookup = user ? 0 : lookupIndexOf(key);
        const int xtype = xtypes.value(key.toLower(), -1);
        c.kind = c.lookup ? int(bmSheet::KindLookup) : modSQLsys::KieuCotOf(xtype, key);
        // The integer columns take whole numbers.
        c.integer = isIntegerType(xtype);
        taken.insert(key.toLower());
        out << c;
    };
    // Rows are read first: the catalogue questions below are queries of their own.
    struct SetRow {
        QString fld, caption;
        int align, width;
        bool user;
    };
    QVector<SetRow> rows;
    const auto read = [&rows](bool user) {
        return [&rows, user](const QSqlQuery &q) {
            rows.append({q.value(0).toString().trimmed(), db::Value(q.value(1)).toString(), q.value(2).toInt(),
                         q.value(3).toInt(), user});
        };
    };
    if (gConnection.tableExists(set))
        gConnection.forEach(QStringLiteral("SELECT FldName, TenCot, Align, Width FROM %1 WHERE TblName = ? AND Show = 1 "
                                           "ORDER BY STT, ID")
                                .arg(set),
                            {kSinhvien}, read(false));
    const QString userSet = set + QLatin1Char('2');
    if (gConnection.tableExists(userSet))
        gConnection.forEach(QStringLiteral("SELECT FldName, Tencot, Align, Width FROM %1 WHERE Show = 1 ORDER BY TT").arg(userSet),
                            {}, read(true));
    const QStringList fields = ListFields();
    for (const SetRow &r : std::as_const(rows)) {
        if (r.user) {
            if (db::isIdentifier(r.fld) && modGlobal::KiemtraCotSys(kSinhvien, r.fld))
                add(r.fld, r.caption, r.align, r.width, true);
            continue;
        }
        bool listed = false;
        for (const QString &f : fields)
            listed = listed || f.compare(r.fld, Qt::CaseInsensitive) == 0;
        if (listed)
            add(r.fld, r.caption, r.align, r.width, false);
    }
    // Rows are addressed by their code: it leads the columns, hidden when the set does not show it.
    const auto code = std::find_if(out.begin(), out.end(), [](const ListColumn &c) { return c.key == QLatin1String("MaSV"); });
    if (code == out.end()) {
        ListColumn c;
        c.key = QStringLiteral("MaSV");
        c.caption = QStringLiteral("ID");
        c.kind = bmSheet::KindFixedText;
        out.prepend(c);
    } else if (code != out.begin()) {
        const ListColumn c = *code;
        out.erase(code);
        out.prepend(c);
    }
    return out;
}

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
    if (classes.isEmpty())
        return data;
    QString select = QStringLiteral("SELECT S.MaSV, S.MaL, S.Tinhtrang, S.QD, S.NgaykyQD, L.Tenlop");
    for (int i = 0; i < columns.size(); ++i)
        select += QStringLiteral(", S.%1 AS C%2").arg(db::checkedColumn(gConnection, kSinhvien, columns.at(i).key)).arg(i);
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("S.MaL"), classes, params);
    const QSet<int> shown(statuses.begin(), statuses.end());
    QSet<QString> onLeaveOrOut;
    QHash<QString, int> rowOf;
    QVector<bool> dates;

    gConnection.forEach(
        select + QStringLiteral(" FROM Sinhvien S LEFT JOIN Lop L ON L.MaL = S.MaL WHERE %1 "
                                "ORDER BY S.MaL, S.TT NULLS FIRST, S.MaSV")
                     .arg(in),
        params, [&](const QSqlQuery &q) {
            if (data.allCodes.isEmpty())
                dates = db::Connection::dateColumns(q);
            const QString maSV = q.value(0).toString();
            data.allCodes << maSV;
            const int tinhtrang = q.value(2).isNull() ? 0 : q.value(2).toInt();
            if (!shown.contains(tinhtrang))
                return;
            ListRow r;
            r.maSV = maSV;
            r.maL = q.value(1).toString();
            r.tinhtrang = tinhtrang;
            r.tenlop = db::Value(q.value(5)).toString();
            r.texts.reserve(columns.size());
            r.datas.reserve(columns.size());
            for (int i = 0; i < columns.size(); ++i) {
                const QVariant v = db::Connection::readValue(q, 6 + i, dates);
                const ListColumn &c = columns.at(i);
                QString text, code;
                if (!v.isNull()) {
                    if (c.lookup > 0 && c.lookup <= lookups.size()) {
                        code = db::Value(v).toString();
                        text = lookups.at(c.lookup - 1).nameOf(code);
                        if (text.isEmpty())
                            code.clear();
                    } else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck) {
                        text = db::Value(v).toBool() ? QStringLiteral("1") : QStringLiteral("0");
                    } else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate) {
                        text = DateValueText(v);
                    } else {
                        text = db::Value(v).toString();
                    }
                }
                r.texts << text;
                r.datas << code;
            }
            if (tinhtrang == 3) {
                r.quyetdinh = db::Value(q.value(3)).toString();
                r.batdau = q.value(4).isNull() ? QString() : DateValueText(db::Connection::readValue(q, 4, dates));
            } else if (tinhtrang == 1 || tinhtrang == 2) {
                onLeaveOrOut.insert(maSV);
            }
            rowOf.insert(maSV, int(data.rows.size()));
            data.rows << r;
        });
    std::sort(data.allCodes.begin(), data.allCodes.end());

    if (!onLeaveOrOut.isEmpty()) {
        db::Params p;
        const QString students = db::codelist::in(gConnection, QStringLiteral("MaSV"), QStringList(onLeaveOrOut.begin(), onLeaveOrOut.end()), p);
        QHash<QString, StatusRow> found;
        QVector<bool> historyDates;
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
        for (auto it = found.cbegin(); it != found.cend(); ++it) {
            ListRow &r = data.rows[rowOf.value(it.key())];
            r.quyetdinh = it->quyetdinh;
            r.batdau = it->batdau;
            r.ketthuc = it->ketthuc;
        }
    }
    return data;
}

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
        if (n > previous + 1)
            break;
        previous = n;
    }
    if (previous + 1 > 999)
        return {};
    return prefix + QStringLiteral("%1").arg(previous + 1, 3, 10, QLatin1Char('0'));
}

QString NextStudentNumber(const QString &prefix, int width, const QStringList &numbers,
                          const std::function<bool(const QString &)> &taken, QString *message)
{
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
    std::sort(mine.begin(), mine.end());
    if (mine.isEmpty())
        return make(1);
    qint64 previous = 0;
    for (const QString &n : std::as_const(mine)) {
        const qint64 serial = qint64(LeadingNumber(n.mid(prefix.size())));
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
    return w < 1 ? 2 : std::min(w, 9);
}

bool AutoNumbers()
{
    return LeadingNumber(modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("0"))) != 0;
}

QVariant CellValue(const ListColumn &column, const QString &cellText, const QString &data, bool *skip)
{
    *skip = false;
    const QString text = cellText.trimmed();
    switch (column.kind) {
    case bmSheet::KindFixedNumber:
    case bmSheet::KindFixedDate:
    case bmSheet::KindFixedCheck:
        *skip = true;
        return {};
    case bmSheet::KindCheck: {
        const double v = LeadingNumber(text);
        return column.integer ? QVariant(qint64(std::llround(v))) : QVariant(v);
    }
    case bmSheet::KindLookup:
        return data.isEmpty() ? QVariant() : QVariant(data);
    case bmSheet::KindNumber: {
        if (text.isEmpty())
            return {};
        const double v = celltext::leadingNumber(text);
        return column.integer ? QVariant(qint64(std::llround(v))) : QVariant(v);
    }
    case bmSheet::KindDate: {
        if (text.isEmpty())
            return {};
        const QDateTime d = CellDate(text);
        return d.isValid() ? QVariant(d) : QVariant(text);
    }
    default:
        if (text.isEmpty())
            return {};
        // A birth date kept as text is stored in one form.
        if (column.key.compare(QLatin1String("Ngaysinh2"), Qt::CaseInsensitive) == 0) {
            const QDateTime d = CellDate(text);
            if (d.isValid())
                return d.date().toString(QStringLiteral("dd/MM/yyyy"));
        }
        return text;
    }
}

QString TongSql()
{
    return QStringLiteral("CASE WHEN Mon1 IS NULL AND Mon2 IS NULL AND Mon3 IS NULL AND DiemUT IS NULL AND Thuong IS NULL "
                          "THEN NULL ELSE COALESCE(Mon1, 0) + COALESCE(Mon2, 0) + COALESCE(Mon3, 0) + COALESCE(DiemUT, 0) "
                          "+ COALESCE(Thuong, 0) END");
}

QVariant TinhTong(const QVariant &mon1, const QVariant &mon2, const QVariant &mon3, const QVariant &diemUT,
                  const QVariant &thuong)
{
    double sum = 0;
    bool any = false;
    for (const QVariant *v : {&mon1, &mon2, &mon3, &diemUT, &thuong}) {
        if (v->isNull() || !v->isValid())
            continue;
        any = true;
        sum += v->toDouble();
    }
    return any ? QVariant(sum) : QVariant();
}

CheckResult CheckRows(const QVector<ListColumn> &columns, const QVector<EditRow> &rows, int first, int last)
{
    CheckResult result;
    int holot = -1, ten = -1, maso = -1;
    for (int i = 0; i < columns.size(); ++i) {
        if (columns.at(i).key == QLatin1String("Holot"))
            holot = i;
        else if (columns.at(i).key == QLatin1String("Ten"))
            ten = i;
        else if (columns.at(i).key == QLatin1String("Maso"))
            maso = i;
    }
    // Who holds the list's numbers in the database, read at once.
    QHash<QString, QStringList> holders;
    if (maso >= 0) {
        QStringList numbers;
        for (int r = first; r <= last && r < rows.size(); ++r) {
            const QString n = rows.at(r).texts.value(maso).trimmed();
            if (!n.isEmpty())
                numbers << n;
        }
        if (!numbers.isEmpty()) {
            db::Params p;
            const QString in = db::codelist::in(gConnection, QStringLiteral("Maso"), numbers, p);
            gConnection.forEach(QStringLiteral("SELECT Maso, MaSV FROM Sinhvien WHERE %1").arg(in), p,
                                [&](const QSqlQuery &q) { holders[q.value(0).toString().toLower()] << q.value(1).toString(); });
        }
    }
    QHash<QString, int> seen; // number -> first row of the list holding it
    if (maso >= 0)
        for (int r = 0; r < first && r < rows.size(); ++r) {
            const QString n = rows.at(r).texts.value(maso).trimmed().toLower();
            if (!n.isEmpty() && !seen.contains(n))
                seen.insert(n, r);
        }
    const auto fail = [&](int row, int col, const QString &message) {
        result.row = row;
        result.col = col;
        result.message = message;
        return result;
    };
    for (int r = first; r <= last && r < rows.size(); ++r) {
        const EditRow &row = rows.at(r);
        if (holot >= 0 && row.texts.value(holot).trimmed().isEmpty())
            return fail(r, holot, QStringLiteral("Họ lót không được rỗng."));
        if (ten >= 0 && row.texts.value(ten).trimmed().isEmpty())
            return fail(r, ten, QStringLiteral("Tên không được rỗng."));
        if (maso >= 0) {
            const QString n = row.texts.value(maso).trimmed();
            if (!n.isEmpty()) {
                const QString key = n.toLower();
                bool held = seen.contains(key);
                for (const QString &other : holders.value(key))
                    held = held || row.isNew || other.compare(row.maSV, Qt::CaseInsensitive) != 0;
                if (held)
                    return fail(r, maso, QStringLiteral("Mã SV đã tồn tại."));
                seen.insert(key, r);
            }
        }
        for (int c = 0; c < columns.size(); ++c) {
            const QString text = row.texts.value(c).trimmed();
            if (text.isEmpty())
                continue;
            if (columns.at(c).kind == bmSheet::KindNumber && !celltext::isNumeric(text))
                return fail(r, -1, QStringLiteral("Dữ liệu không phải là kiểu số."));
            if (columns.at(c).kind == bmSheet::KindDate && !celltext::isDate(text))
                return fail(r, -1, QStringLiteral("Dữ liệu không phải là kiểu ngày tháng."));
        }
    }
    return result;
}

void WriteRow(const QVector<ListColumn> &columns, EditRow &row, const QString &cuaso)
{
    QStringList names;
    db::Params values;
    for (int i = 0; i < columns.size(); ++i) {
        const ListColumn &c = columns.at(i);
        if (c.key == QLatin1String("MaSV"))
            continue;
        bool skip = false;
        const QVariant v = CellValue(c, row.texts.value(i), row.datas.value(i), &skip);
        if (skip)
            continue;
        names << db::checkedColumn(gConnection, kSinhvien, c.key);
        values << v;
    }
    if (row.isNew) {
        const int tt = row.tt;
        const QString code = InsertNewStudent(row.maSV, row.maSV.left(8), [tt](const QString &) { return tt; }, names, values);
        row.maSV = code;
    } else {
        db::Params p{row.tt};
        p += values;
        p << row.maSV;
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET %1 WHERE MaSV = ?").arg(SetList(QStringList{QStringLiteral("TT")} + names)), p);
    }
    gConnection.exec(QStringLiteral("UPDATE Sinhvien SET Tong = %1 WHERE MaSV = ?").arg(TongSql()), {row.maSV});
    if (row.isNew) {
        modHoso::GhiQTHoctap(row.maSV, QStringLiteral("Nhập mới"), GetTenlop(row.maSV.left(8)));
        modHethong::GhiNhatky(cuaso, QStringLiteral("Thêm sinh viên"), GetSVHienthi(row.maSV));
        row.isNew = false;
    }
}

QString InsertNewStudent(const QString &proposed, const QString &maL, const std::function<int(const QString &)> &tt,
                         const QStringList &columns, const db::Params &values)
{
    bool first = true;
    return db::insertWithFreshCode(
        gConnection,
        [&]() -> QString {
            const bool mine = first && proposed.startsWith(maL + QLatin1Char('_')) && !modHoso::TontaiMaSV(proposed);
            first = false;
            return mine ? proposed : modHoso::TaoMaSVLop(maL);
        },
        [&](const QString &code) {
            db::Params p{code, code.left(8), code.mid(1, 2) + QLatin1Char('1'), tt(code)};
            p += values;
            gConnection.exec(InsertSql(kSinhvien, QStringList{QStringLiteral("MaSV"), QStringLiteral("MaL"), QStringLiteral("MaHKdau"),
                                                               QStringLiteral("TT")} + columns),
                             p);
        },
        [](const QString &code) { return modHoso::TontaiMaSV(code); }, modHoso::MsgLopDu());
}

QString InsertSql(const QString &table, const QStringList &columns, const QString &returning)
{
    QString marks = QStringLiteral("?");
    for (int i = 1; i < columns.size(); ++i)
        marks += QStringLiteral(", ?");
    QString sql = QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)").arg(table, columns.join(QStringLiteral(", ")), marks);
    if (!returning.isEmpty())
        sql += QStringLiteral(" RETURNING ") + returning;
    return sql;
}

QString SetList(const QStringList &columns)
{
    QStringList sets;
    for (const QString &c : columns)
        sets << c + QStringLiteral(" = ?");
    return sets.join(QStringLiteral(", "));
}

QStringList MissingCodes(const QStringList &codes)
{
    if (codes.isEmpty())
        return {};
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p);
    QSet<QString> stored;
    gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(in), p,
                        [&](const QSqlQuery &q) { stored.insert(q.value(0).toString().toLower()); });
    QStringList missing;
    for (const QString &c : codes)
        if (!stored.contains(c.toLower()))
            missing << c;
    return missing;
}

void SaveOrder(const QVector<QPair<QString, int>> &positions)
{
    db::Transaction tx(gConnection);
    for (const auto &p : positions)
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET TT = ? WHERE MaSV = ?"), {p.second, p.first});
    tx.commit();
}

} // namespace studentlist
