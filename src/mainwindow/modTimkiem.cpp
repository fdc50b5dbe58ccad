/*
 * Offers the searchable fields and turns a typed text into one SQL statement with bound values.
 * The caller gets a field list from TruongSV, TruongGV or TruongPH and hands it back to TimKiem
 * with the chosen index. TimKiem lays down the tables, rights conditions and order for the frame,
 * lets nameCondition or condition add the test for the text, and makes a Dong of each row it
 * keeps. The pieces meet in one Sql value, whose parameters must be added in the order their
 * placeholders appear. The connection, the user code and the lookup lists are globals.
 */
#include "mainwindow/modTimkiem.h"

#include "students/StudentList.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/modDocso.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace modTimkiem {

namespace {

QString tenTimkiem()
{
    return QStringLiteral("Họ và tên");
}

// Dates, bits and the text types are absent because condition handles them in earlier branches.
bool isNumberType(int xtype)
{
    switch (xtype) {
    case 48:  // tinyint
    case 52:  // smallint
    case 56:  // int
    case 59:  // real
    case 60:  // money
    case 62:  // float
    case 106: // decimal
    case 108: // numeric
    case 122: // smallmoney
    case 127: // bigint
        return true;
    default:
        return false;
    }
}

// The padded form is tried first, then the short one: 5/3/2024 fails the first and is read by the
// second as 5 March 2024. A day that does not exist, such as 31/02/2024, fails both and gives an
// invalid date, which condition reports as BadValue.
QDate parseDate(const QString &text)
{
    for (const char *f : {"dd/MM/yyyy", "d/M/yyyy"}) {
        const QDate d = QDate::fromString(text, QLatin1String(f));
        if (d.isValid())
            return d;
    }
    return {};
}

// Fields of a column set whose column exists, with their types, in the set's order.
void addColumnSet(QVector<Truong> &out, const QString &sql, const db::Params &params, const QString &table)
{
    const QVector<db::ColumnInfo> cols = db::columnsOf(gConnection, table);
    QHash<QString, int> types;
    // Upper-case keys let the configured field name differ in case from the table's own spelling.
    for (const db::ColumnInfo &c : cols)
        types.insert(c.name.toUpper(), c.xtype);
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        const QString field = db::Value(q.value(0)).toString().trimmed();
        const QString caption = db::Value(q.value(1)).toString();
        // A row naming a column the table lacks could never be searched.
        if (field.isEmpty() || !types.contains(field.toUpper()))
            return;
        // The field keeps the spelling of the configuration row. That matters in condition, where
        // it is compared with a lookup's KeyColumn case by case.
        out << Truong{caption, field, types.value(field.toUpper())};
    });
}

// The parts of the statement while it is being built. The first condition is set without a leading
// AND and each later one brings its own, so where must not be empty when a condition is appended.
struct Sql {
    QString from;  // tables and joins
    QString where; // conditions
    db::Params params;
};

// The condition on a field of table A (students or teachers) for the typed text.
KetQua condition(const QString &table, const Truong &f, const QString &text, const QVector<TruongFK> &lookups,
                 int lookupCount, const QString &alias, Sql &sql)
{
    KetQua r;
    const QString column = db::checkedColumn(gConnection, table, f.field);
    // A column that names a catalogue: its name column must hold the text.
    for (int i = 0; i < lookups.size() && i < lookupCount; ++i) {
        // The first lookup whose key column is spelled like the field is used. The count is kept
        // apart from the list, so the loop stops at whichever of the two ends first.
        if (lookups.at(i).KeyColumn != f.field)
            continue;
        const TruongFK &fk = lookups.at(i);
        const QString t = db::checkedTable(gConnection, fk.Table);
        const QString key = db::checkedColumn(gConnection, t, fk.KeyColumn);
        const QString name = db::checkedColumn(gConnection, t, fk.NameColumn);
        // The text is matched against the catalogue's name, not the code held in table A. Because
        // the join is an inner one, a row whose code has no catalogue entry is not found. The join
        // has no placeholder, so adding it after other parameters are bound does not disturb their
        // order.
        sql.from += QStringLiteral(" INNER JOIN %1 %2 ON %2.%3 = A.%4").arg(t, alias, key, column);
        sql.where += QStringLiteral(" AND ") + db::dialect::likeLiteral(alias + QLatin1Char('.') + name);
        sql.params << db::dialect::likePattern(text);
        return r;
    }
    const QString a = QStringLiteral("A.") + column;
    // The type code picks the comparison, and a text that cannot be read as a date or a number
    // ends the search before the main query.
    if (f.xtype == 61) {
        const QDate d = parseDate(text);
        if (!d.isValid()) {
            r.status = KetQua::BadValue;
            r.message = QStringLiteral("Ngày không hợp lệ, cần nhập theo dạng ngày/tháng/năm.");
            return r;
        }
        sql.where += QStringLiteral(" AND %1 = ?").arg(db::dialect::dateOnly(gConnection, a));
        // The bound value is midnight of the typed day, which is why the column goes through
        // dateOnly on the other side of the comparison.
        sql.params << QDateTime(d, QTime(0, 0));
    } else if (f.xtype == 104) {
        sql.where += QStringLiteral(" AND %1 = ?").arg(a);
        // A bit column takes 1 for a text whose leading number is not zero and 0 for the rest, so
        // 1 and 5 both search for set bits.
        sql.params << (LeadingNumber(text) != 0.0 ? 1 : 0);
    } else if (f.xtype == 231 || f.xtype == 99 || f.xtype == 167 || f.xtype == 175 || f.xtype == 239) {
        // Type 231 is matched by pattern, while the other four text types must equal the whole
        // typed text.
        if (f.xtype == 231) {
            sql.where += QStringLiteral(" AND ") + db::dialect::likeLiteral(a);
            sql.params << db::dialect::likePattern(text);
        } else {
            sql.where += QStringLiteral(" AND %1 = ?").arg(a);
            sql.params << text;
        }
    } else if (isNumberType(f.xtype)) {
        bool ok = false;
        const double v = text.toDouble(&ok);
        if (!ok) {
            r.status = KetQua::BadValue;
            r.message = QStringLiteral("Giá trị cần tìm phải là một số.");
            return r;
        }
        sql.where += QStringLiteral(" AND %1 = ?").arg(a);
        sql.params << v;
    } else {
        // A type with no rule of its own is compared with the text as typed, leaving the
        // conversion to the database.
        sql.where += QStringLiteral(" AND %1 = ?").arg(a);
        sql.params << text;
    }
    return r;
}

// Family and given name of the name search: the text split at its last blank.
bool nameCondition(const QString &text, Sql &sql)
{
    // The text "a b c" gives the family name "a b" and the given name "c". TimKiem has trimmed the
    // text already, so neither half can be empty. Without a blank the function returns false and
    // leaves sql untouched.
    const int blank = text.lastIndexOf(QLatin1Char(' '));
    if (blank < 0)
        return false;
    sql.where += QStringLiteral(" AND ") + db::dialect::likeLiteral(QStringLiteral("A.Holot")) + QStringLiteral(" AND ")
                 + db::dialect::likeLiteral(QStringLiteral("A.Ten"));
    sql.params << db::dialect::likePattern(text.left(blank).trimmed()) << db::dialect::likePattern(text.mid(blank + 1).trimmed());
    return true;
}

QString person(const db::Value &holot, const db::Value &ten, const db::Value &where)
{
    return holot.toString() + QLatin1Char(' ') + ten.toString() + QStringLiteral(" (") + where.toString()
           + QLatin1Char(')');
}

// A person found, as a move compares him: the class or unit and the name
// (columns 1 and 2 of the row).
QVariantMap shownPerson(const QSqlQuery &q, const QString &owner)
{
    // The owner is passed in because its column differs: 3 for students, 4 for teachers. Runs of
    // blanks are collapsed so that spacing alone does not make two names differ.
    return {{QStringLiteral("owner"), owner},
            {QStringLiteral("name"), (db::Value(q.value(1)).toString() + QLatin1Char(' ') + db::Value(q.value(2)).toString()).simplified()}};
}

} // namespace

int GetFieldXType(const QString &table, const QString &column)
{
    // The name must pass as an identifier before the database is asked about it. A bad name, an
    // unknown table and an unknown column all give -1.
    if (!db::isIdentifier(table) || !gConnection.tableExists(table))
        return -1;
    for (const db::ColumnInfo &c : db::columnsOf(gConnection, table))
        if (c.name.compare(column, Qt::CaseInsensitive) == 0)
            return c.xtype;
    return -1;
}

QVector<Truong> TruongSV()
{
    // The name search comes first with an empty field, and TimKiem recognises it by that empty
    // field rather than by its position.
    QVector<Truong> out{Truong{tenTimkiem(), QString(), 0}};
    const QStringList fields = db::codelist::parse(gTruongSV);
    db::Params params;
    // The call fills params while it writes the condition, so it must come before params is handed
    // to addColumnSet.
    const QString in = db::codelist::in(gConnection, QStringLiteral("FldName"), fields, params);
    addColumnSet(out,
                 QStringLiteral("SELECT FldName, Tengoi FROM TabCfg WHERE %1 AND TblName = 'Sinhvien' ORDER BY ID").arg(in),
                 params, QStringLiteral("Sinhvien"));
    // TabCfg2 is optional: without it the list ends after the configured columns.
    if (gConnection.tableExists(QStringLiteral("TabCfg2")))
        addColumnSet(out, QStringLiteral("SELECT FldName, Tencot FROM TabCfg2 WHERE Show = 1 ORDER BY TT"), {},
                     QStringLiteral("Sinhvien"));
    return out;
}

// Built like the student list from the teachers' own configuration table, with no user-added
// columns.
QVector<Truong> TruongGV()
{
    QVector<Truong> out{Truong{tenTimkiem(), QString(), 0}};
    const QStringList fields = db::codelist::parse(gTruongGV);
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("FldName"), fields, params);
    addColumnSet(out,
                 QStringLiteral("SELECT FldName, Tengoi FROM TabCfgGV WHERE %1 AND TblName = 'Giaovien' ORDER BY ID").arg(in),
                 params, QStringLiteral("Giaovien"));
    return out;
}

// These fields carry the table aliases of the room query. TimKiem compares them letter for letter,
// so a changed alias or name must be changed in both places.
QVector<Truong> TruongPH()
{
    return {Truong{QStringLiteral("Tên phòng"), QStringLiteral("A.Tenphong"), 231},
            Truong{QStringLiteral("Loại phòng"), QStringLiteral("B.Loaiphong"), 231}};
}

KetQua TimKiem(Khung khung, const QVector<Truong> &fields, int index, const QString &typed)
{
    KetQua r;
    // A missing text is reported before a missing field, and both before the database is read.
    const QString text = typed.trimmed();
    if (text.isEmpty()) {
        r.status = KetQua::NoText;
        r.message = QStringLiteral("Chưa nhập nội dung.");
        return r;
    }
    if (index < 0 || index >= fields.size()) {
        r.status = KetQua::NoField;
        r.message = QStringLiteral("Chưa chọn thông tin.");
        return r;
    }
    const Truong &f = fields.at(index);
    Sql sql;
    QString select, order;
    QSet<QString> visibleClasses;      // upper-case class codes (student search)
    QHash<QString, QVariant> classNames; // upper-case class code -> name
    const auto vi = [](const char *column) { return db::dialect::orderText(gConnection, QLatin1String(column)); };
    switch (khung) {
    case Khung::SinhVien: {
        // The classes the account sees and their names come in two small reads
        // and are matched in memory: joined in SQL, a server that cannot
        // estimate the name conditions picks a plan that loops over them.
        select = QStringLiteral("A.MaSV, A.Holot, A.Ten, A.MaL, A.Maso");
        sql.from = QStringLiteral("Sinhvien A");
        // A condition that is always true, so that the ones added below can each begin with AND.
        sql.where = QStringLiteral("1 = 1");
        gConnection.forEach(QStringLiteral("SELECT MaL FROM RightsLop WHERE MaUser = ? AND Ok = 1"), {gMaUser},
                            [&](const QSqlQuery &q) { visibleClasses.insert(db::Value(q.value(0)).toString().toUpper()); });
        gConnection.forEach(QStringLiteral("SELECT MaL, Tenlop FROM Lop"), {}, [&](const QSqlQuery &q) {
            classNames.insert(db::Value(q.value(0)).toString().toUpper(), q.value(1));
        });
        // The statuses the lists show, by the student list's one rule.
        QStringList statuses;
        for (int s : studentlist::ShownStatuses())
            statuses << QString::number(s);
        // The status values are bound here, ahead of the typed text, because their placeholders
        // come first in the WHERE part.
        sql.where += QStringLiteral(" AND ") + db::codelist::in(gConnection, QStringLiteral("A.Tinhtrang"), statuses, sql.params);
        // People are sorted by given name, then family name; the code comes last so that namesakes
        // keep a fixed order.
        order = vi("A.Ten") + QStringLiteral(", ") + vi("A.Holot") + QStringLiteral(", A.MaSV");
        break;
    }
    case Khung::LopHP:
        // A student enrolled in two visible sections appears twice, once for each, which is why
        // the section's code is read as well.
        select = QStringLiteral("A.MaSV, A.Holot, A.Ten, C.Tenlop, C.MaLHP");
        sql.from = QStringLiteral("Sinhvien A INNER JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                                  "INNER JOIN LopHP C ON B.MaLHP = C.MaLHP INNER JOIN RightsLopHP D ON C.MaLHP = D.MaLHP");
        sql.where = QStringLiteral("D.MaUser = ? AND D.Ok = 1");
        sql.params << gMaUser;
        order = QStringList{vi("A.Ten"), vi("A.Holot"), vi("C.Tenlop"), QStringLiteral("A.MaSV, C.MaLHP")}.join(QStringLiteral(", "));
        break;
    case Khung::GiaoVien:
        select = QStringLiteral("A.MaGV, A.Holot, A.Ten, E.Donvi, A.MaDV");
        // The inner join limits the teachers to units the account may see. The left join supplies
        // the unit's name and keeps a teacher whose unit has no row in Donvi.
        sql.from = QStringLiteral("Giaovien A INNER JOIN RightsDonvi B ON A.MaDV = B.MaDV LEFT JOIN Donvi E ON E.MaDV = A.MaDV");
        sql.where = QStringLiteral("B.MaUser = ? AND B.Ok = 1");
        sql.params << gMaUser;
        order = vi("A.Ten") + QStringLiteral(", ") + vi("A.Holot") + QStringLiteral(", A.MaGV");
        break;
    case Khung::Phong: {
        select = QStringLiteral("A.MaPH, A.Tenphong, N.Nhomphong");
        sql.from = QStringLiteral("Phonghoc A INNER JOIN Loaiphong B ON A.MaLP = B.MaLP "
                                  "INNER JOIN RightsNhomphong C ON A.MaNP = C.MaNP LEFT JOIN Nhomphong N ON N.MaNP = A.MaNP");
        sql.where = QStringLiteral("C.MaUser = ? AND C.Ok = 1");
        sql.params << gMaUser;
        // Only the two fields of the room list, never a name from elsewhere.
        if (f.field != QLatin1String("A.Tenphong") && f.field != QLatin1String("B.Loaiphong")) {
            r.status = KetQua::NoField;
            r.message = QStringLiteral("Chưa chọn thông tin.");
            return r;
        }
        // The field has matched one of the two names above, so it goes into the SQL text with its
        // alias as it stands.
        sql.where += QStringLiteral(" AND ") + db::dialect::likeLiteral(f.field);
        sql.params << db::dialect::likePattern(text);
        order = vi("A.Tenphong") + QStringLiteral(", A.MaPH");
        break;
    }
    }

    // The room search has its condition already; the other three frames get theirs here.
    if (khung != Khung::Phong) {
        if (f.field.isEmpty()) {
            if (!nameCondition(text, sql)) {
                r.status = KetQua::NotFound;
                r.message = QStringLiteral("Không tìm thấy dữ liệu.");
                return r;
            }
        } else {
            const bool teacher = khung == Khung::GiaoVien;
            const KetQua c = condition(teacher ? QStringLiteral("Giaovien") : QStringLiteral("Sinhvien"), f, text,
                                       teacher ? gDSTruongGV : gDSTruongSV, teacher ? gSoTruongGV : gSoTruongSV,
                                       // The section search already uses C for LopHP.
                                       khung == Khung::LopHP ? QStringLiteral("K") : QStringLiteral("C"), sql);
            // Found means here that the condition was added, not that rows exist. Another status
            // carries its message straight to the caller.
            if (c.status != KetQua::Found)
                return c;
        }
    }

    // The placeholders stand in the WHERE part. A section search by name binds the user code, then
    // the family name pattern, then the given name pattern.
    gConnection.forEach(QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4").arg(select, sql.from, sql.where, order),
                        sql.params, [&](const QSqlQuery &q) {
                            Dong d;
                            switch (khung) {
                            case Khung::SinhVien: {
                                const QString maL = db::Value(q.value(3)).toString().toUpper();
                                // Leaving the callback skips this one row and the reading goes on.
                                // A search whose matches all lie in hidden classes therefore ends
                                // as Found with no rows.
                                if (!visibleClasses.contains(maL))
                                    return;
                                d.text = person(q.value(1), q.value(2), classNames.value(maL));
                                d.data = db::Value(q.value(0)).toString();
                                d.shown = shownPerson(q, db::Value(q.value(3)).toString());
                                d.shown.insert(QStringLiteral("number"), db::Value(q.value(4)).toString());
                                break;
                            }
                            case Khung::GiaoVien:
                                d.text = person(q.value(1), q.value(2), q.value(3));
                                d.data = db::Value(q.value(0)).toString();
                                d.shown = shownPerson(q, db::Value(q.value(4)).toString());
                                break;
                            case Khung::LopHP:
                                d.text = person(q.value(1), q.value(2), q.value(3));
                                // The key is the student's code with the section's code joined on
                                // directly: SV01 and L7 give SV01L7. The shown map stays empty for
                                // sections and rooms.
                                d.data = db::Value(q.value(0)).toString() + db::Value(q.value(4)).toString();
                                break;
                            case Khung::Phong:
                                d.text = db::Value(q.value(1)).toString() + QStringLiteral(" (")
                                         + db::Value(q.value(2)).toString() + QLatin1Char(')');
                                d.data = db::Value(q.value(0)).toString();
                                break;
                            }
                            r.rows << d;
                        });
    return r;
}

} // namespace modTimkiem
