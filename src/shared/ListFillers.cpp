/*
 * Fills combo boxes and code lists with school years, terms, people, classes, units and catalogue
 * rows. An item generally carries a shown text and a key; the key is passed to AddItem after the
 * text and is what FindItem searches with bmSItemText when a default has to be selected. The year
 * lists share one range, from FirstSchoolYear to LastSchoolYear, and build their keys from
 * two-digit years. Table and column names given by a caller go through the catalogue checks before
 * they enter SQL text, while values are bound as parameters.
 */
#include "shared/ListFillers.h"
#include "shared/db/Dialect.h"
#include "shared/Bilingual.h"
#include "shared/modGlobal.h"

#include "shared/Terms.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"

#include <QDate>
#include <QSqlQuery>
#include <QRegularExpression>

namespace {

// A school year is named by its first calendar year: 2024 gives "2024 - 2025".
QString yearText(int y)
{
    return QStringLiteral("%1 - %2").arg(y).arg(y + 1);
}

// Pads to two digits, so 2005 gives "05" and not "5"; year and term keys depend on this fixed
// width.
QString yy(int y)
{
    return QStringLiteral("%1").arg(y % 100, 2, 10, QLatin1Char('0'));
}

// Takes the first two digits of the running term's code: "241" gives 2024. A code that does not
// start with a number gives 2000, because toInt then returns 0.
int runningSchoolYear()
{
    return 2000 + terms::runningTerm().left(2).toInt();
}

// The first year of a code that starts with two digits of a year after 2000.
int yearOfCode(const db::Value &v)
{
    // 0 means no year. "241" gives 2024; "7" parses but is too short, so it gives 0, which
    // FirstSchoolYear ignores.
    const QString s = v.toString();
    bool ok = false;
    const int n = s.left(2).toInt(&ok);
    return ok && s.size() >= 2 ? 2000 + n : 0;
}

// The connection is tested first, so without an open one the answer is false and the catalogue is
// not asked.
bool openHasColumn(const QString &table, const QString &column)
{
    return gConnection.isOpen() && modGlobal::KiemtraCotSys(table, column);
}

// Adds the year as a heading with its own key, then its terms. For 2024 with two terms the keys
// are "24", "241" and "242".
void addYearWithTerms(bmTxCombo *combo, int y, int terms)
{
    combo->AddItem(yearText(y), -1, false, -1, yy(y));
    for (int i = 1; i <= terms; ++i)
        combo->AddItem(QStringLiteral("- Học kỳ %1").arg(i), -1, false, -1, yy(y) + QString::number(i));
}

} // namespace

namespace modGlobal {

// One year past the running one, so the lists also offer the coming school year.
int LastSchoolYear()
{
    return runningSchoolYear() + 1;
}

// Starts from the running school year and only moves back, so the result is never later than it,
// even with empty tables or no connection.
int FirstSchoolYear()
{
    int first = runningSchoolYear();
    // The lower bound drops the 0 that stands for a missing or unreadable year.
    const auto consider = [&first](int y) {
        if (y >= 2000 && y < first)
            first = y;
    };
    // The first of each that the database has, in one read.
    const bool terms = openHasColumn(QStringLiteral("Hocky"), QStringLiteral("MaHK"));
    const bool sections = openHasColumn(QStringLiteral("LopHP"), QStringLiteral("MaLHP"));
    const bool years = openHasColumn(QStringLiteral("Khoahoc"), QStringLiteral("Nam"));
    if (!terms && !sections && !years)
        return first;
    // A table the database lacks would make the whole statement fail, so NULL takes its place.
    // This also keeps the three results at positions 0, 1 and 2.
    const QString none = QStringLiteral("NULL");
    const db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT %1, %2, %3")
            .arg(terms ? QStringLiteral("(SELECT MIN(MaHK) FROM Hocky)") : none,
                 sections ? QStringLiteral("(SELECT MIN(MaLHP) FROM LopHP)") : none,
                 years ? QStringLiteral("(SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000)") : none));
    if (terms)
        consider(yearOfCode(rs.at(0, 0)));
    if (sections)
        consider(yearOfCode(rs.at(0, 1)));
    if (years)
        consider(rs.at(0, 2).toInt());
    return first;
}

// Each year gets the number of terms that GetLoaiBang gives for the level. The running term is
// selected by its key, after the items exist; without selectCurrent no index is set here.
void LoadComboHocky(bmTxCombo *combo, const QString &bacDT, bool countSummer, bool selectCurrent)
{
    combo->Clear();
    const int n = GetLoaiBang(bacDT, countSummer);
    const int last = LastSchoolYear();
    for (int y = FirstSchoolYear(); y <= last; ++y)
        addYearWithTerms(combo, y, n);
    if (selectCurrent)
        combo->setListIndex(combo->FindItem(terms::runningTerm(), bmTxCombo::bmSItemText));
}

void LoadComboHockyLop(bmTxCombo *combo, const QString &maL)
{
    // The key of Nganhhoc is the class code's first letter plus its fourth to sixth characters:
    // "C24ABC1" gives "CABC".
    const QString maNG = maL.left(1) + maL.mid(3, 3);
    bool ok = false;
    const int terms = gConnection.scalar(QStringLiteral("SELECT SoHK FROM Nganhhoc WHERE MaNG = ?"), {maNG})
                          .toString()
                          .trimmed()
                          .toInt(&ok);
    // An empty text fails to parse too, so a missing number of terms stops here, before the combo
    // is cleared.
    if (!ok)
        throw db::DbError(QStringLiteral("Số học kỳ của ngành %1 không hợp lệ.").arg(maNG));
    int y = 0;
    // Codes starting with C carry the year themselves ("C24..." gives 2024); for others the first
    // three characters are looked up in Khoahoc.
    if (maL.startsWith(QLatin1Char('C'))) {
        y = 2000 + maL.mid(1, 2).toInt(&ok);
    } else {
        y = gConnection.scalar(QStringLiteral("SELECT Nam FROM Khoahoc WHERE MaKH = ?"), {maL.left(3)})
                .toString()
                .trimmed()
                .toInt(&ok);
    }
    if (!ok)
        throw db::DbError(QStringLiteral("Năm bắt đầu của lớp %1 không hợp lệ.").arg(maL));
    combo->Clear();
    // Each step covers two terms of the programme, hence one school year. With 5 terms, i runs 1,
    // 3, 5 and the last year gets a single term; with 8 it runs 1, 3, 5, 7 and each year gets the
    // full number from GetLoaiBang, called here with its second argument true.
    for (int i = 1; i <= terms; i += 2) {
        const int n = i == terms ? 1 : GetLoaiBang(maNG.left(1), true);
        addYearWithTerms(combo, y, n);
        ++y;
    }
}

// The keys are two-digit years. The running year lies within the range, so its key is among the
// items when it is selected.
void LoadComboNamhoc(bmTxCombo *combo)
{
    combo->Clear();
    const int last = LastSchoolYear();
    for (int y = FirstSchoolYear(); y <= last; ++y)
        combo->AddItem(yearText(y), -1, false, -1, yy(y));
    combo->setListIndex(combo->FindItem(yy(runningSchoolYear()), bmTxCombo::bmSItemText));
}

// Lists calendar years, with the four-digit year as both text and key. Starting at the smaller of
// the two years keeps the current year in the list even if the first school year were later.
void LoadComboNam(bmTxCombo *combo, bool selectCurrent)
{
    combo->Clear();
    const int current = QDate::currentDate().year();
    for (int y = std::min(FirstSchoolYear(), current); y <= current + 1; ++y)
        combo->AddItem(QString::number(y), -1, false, -1, QString::number(y));
    if (selectCurrent)
        combo->setListIndex(combo->FindItem(QString::number(current), bmTxCombo::bmSItemText));
}

// Lists people under a heading for their top unit and returns the same people as a
// persons::Loaded. Headings have no key and are not in the returned set.
persons::Loaded LoadComboGV(bmTxCombo *combo)
{
    // The inner join leaves out people whose unit has no row; the left join keeps those whose top
    // unit has none, under an empty heading. The columns from persons::columns follow the first
    // four and are read below at positions 4 to 7.
    db::Recordset rs = gConnection.query(QStringLiteral(
        "SELECT A.MaGV, A.Hoten, B.MaDVgoc, C.Donvi, %1 FROM Giaovien A INNER JOIN Donvi B ON A.MaDV = B.MaDV "
        "LEFT JOIN Donvi C ON C.MaDV = B.MaDVgoc ORDER BY B.MaDVgoc, %2")
        .arg(persons::columns(QStringLiteral("A")), db::dialect::orderText(gConnection, QStringLiteral("A.Hoten"))));
    persons::Loaded offered;
    combo->Clear();
    QString current;
    bool first = true;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const QString top = rs.at(r, 2).toString();
        // Rows come sorted by top unit, so a change of code starts a new group. The first flag is
        // needed because an empty code on the first row would equal the initial empty text and get
        // no heading.
        if (first || top.compare(current, Qt::CaseInsensitive) != 0) {
            combo->AddItem(rs.at(r, 3).toString());
            current = top;
            first = false;
        }
        combo->AddItem(QStringLiteral("- ") + rs.at(r, 1).toString(), -1, false, -1, rs.at(r, 0).toString());
        persons::add(offered, persons::fromValues(rs.at(r, 0).toString(), rs.at(r, 4).variant(), rs.at(r, 5).variant(),
                                                  rs.at(r, 6).variant(), rs.at(r, 7).variant()));
    }
    return offered;
}

// Replaces codes with the classes of gDSLop found in Lop, sorted by name, and returns their
// number. codelist::in fills p while building the condition, so it has to run before the query.
int LoadDSLop(QStringList &codes)
{
    codes.clear();
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), gDSLop, p);
    gConnection.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE %1 ORDER BY %2").arg(in, db::dialect::orderText(gConnection, QStringLiteral("Tenlop"))), p,
                        [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return int(codes.size());
}

// Works as LoadDSLop does, for the units of gDSDonvi in Donvi.
int LoadDSDonvi(QStringList &codes)
{
    codes.clear();
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaDV"), gDSDonvi, p);
    gConnection.forEach(QStringLiteral("SELECT MaDV FROM Donvi WHERE %1 ORDER BY %2").arg(in, db::dialect::orderText(gConnection, QStringLiteral("Donvi"))), p,
                        [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
    return int(codes.size());
}

} // namespace modGlobal

namespace modDeclares {

void LoadCombo(bmTxCombo *combo, const QString &table, const QString &displayColumn, const QString &keyColumn,
               const QString &sort)
{
    // Identifiers cannot be bound as parameters, so the table and column names are checked before
    // they are put into the SQL text. A failed check leaves the combo as it was.
    const QString t = db::checkedTable(gConnection, table);
    const QString display = db::checkedColumn(gConnection, t, displayColumn);
    const QString key = db::checkedColumn(gConnection, t, keyColumn);
    const bool hasDefault = openHasColumn(t, QStringLiteral("Macdinh"));
    QString order;
    if (!sort.trimmed().isEmpty()) {
        // Only catalogue columns, each with an optional direction.
        static const QRegularExpression item(QStringLiteral("^\\s*(\\w+)(?:\\s+(asc|desc))?\\s*$"),
                                             QRegularExpression::CaseInsensitiveOption);
        QStringList parts;
        // "TT desc, Ten" becomes two checked columns, the first followed by DESC. A piece of
        // another form throws, and so does the empty piece after a trailing comma.
        for (const QString &piece : sort.split(QLatin1Char(','))) {
            const QRegularExpressionMatch m = item.match(piece);
            if (!m.hasMatch())
                throw db::DbError(QStringLiteral("Thứ tự sắp xếp không hợp lệ: %1").arg(sort));
            QString col = db::checkedColumn(gConnection, t, m.captured(1));
            if (!m.captured(2).isEmpty())
                col += QLatin1Char(' ') + m.captured(2).toUpper();
            parts << col;
        }
        order = parts.join(QStringLiteral(", "));
    } else {
        // Without a sort given, the TT column decides the order if the table has one, otherwise
        // the shown text does.
        order = openHasColumn(t, QStringLiteral("TT")) ? QStringLiteral("TT") : db::dialect::orderText(gConnection, display);
    }
    // All columns are read and then found by name, since Macdinh exists in some tables only.
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM %1 ORDER BY %2").arg(t, order));
    const int dCol = rs.fieldIndex(display);
    const int kCol = rs.fieldIndex(key);
    const int mCol = hasDefault ? rs.fieldIndex(QStringLiteral("Macdinh")) : -1;
    combo->Clear();
    QString defaultKey;
    bool anyDefault = false;
    for (int r = 0; r < rs.rowCount(); ++r) {
        const db::Value m = mCol >= 0 ? rs.at(r, mCol) : db::Value();
        const bool isDefault = mCol >= 0 && !m.isNull() && m.toBool();
        const QString k = rs.at(r, kCol).toString();
        // If several rows are marked as default, the last one in the sort order wins.
        if (isDefault) {
            defaultKey = k;
            anyDefault = true;
        }
        combo->AddItem(rs.at(r, dCol).toString(), -1, false, -1, k, isDefault ? 1 : 0);
    }
    // The selection waits until the items are in; with no default row the index is set to -1.
    combo->setListIndex(anyDefault ? combo->FindItem(defaultKey, bmTxCombo::bmSItemText) : -1);
}

// Fills several combos from one statement: a SELECT for each fill, joined by UNION ALL. Repeating
// a table is fine, since rows are told apart by the fill's number and not by the table.
void LoadCombos(const QVector<ComboFill> &fills)
{
    if (fills.isEmpty())
        return;
    // Each table numbered in its own order, so that one read gives every
    // list as its own statement would.
    QStringList tables;
    for (const ComboFill &f : fills)
        tables << f.table;
    // Passes all the tables in one call ahead of the loop, whose checks ask about each of them in
    // turn.
    gConnection.knowTables(tables);
    QStringList parts;
    for (int i = 0; i < fills.size(); ++i) {
        const ComboFill &f = fills.at(i);
        const QString t = db::checkedTable(gConnection, f.table);
        const QString display = db::checkedColumn(gConnection, t, f.displayColumn);
        const QString key = db::checkedColumn(gConnection, t, f.keyColumn);
        // A fill without a sort column uses the table's own order and its default row. One with a
        // sort column gets neither, so its combo ends with index -1.
        const bool own = f.sortColumn.isEmpty();
        const QString order = !own ? db::checkedColumn(gConnection, t, f.sortColumn)
                              : openHasColumn(t, QStringLiteral("TT")) ? QStringLiteral("TT")
                                                                       : db::dialect::orderText(gConnection, display);
        // The branches of a UNION need the same number of columns, so a constant 0 fills in where
        // no default applies.
        const QString isDefault = own && openHasColumn(t, QStringLiteral("Macdinh"))
                                      ? QStringLiteral("CASE WHEN Macdinh <> 0 THEN 1 ELSE 0 END")
                                      : QStringLiteral("0");
        // K is the index of the fill and R the row's place within it. The ORDER BY at the end
        // applies to the whole union and cannot use each table's own columns, so each order is
        // turned into a number first.
        parts << QStringLiteral("SELECT %1 AS K, %2 AS C, %3 AS N, %4 AS D, ROW_NUMBER() OVER (ORDER BY %5) AS R FROM %6")
                     .arg(QString::number(i), key, display, isDefault, order, t);
    }
    // Comes after the checks, so a wrong name throws while the lists are still intact. Clearing
    // before the read also lets the callback simply append.
    for (const ComboFill &f : fills)
        f.combo->Clear();
    QVector<QString> defaults(fills.size());
    QVector<bool> anyDefault(fills.size(), false);
    gConnection.forEach(parts.join(QStringLiteral(" UNION ALL ")) + QStringLiteral(" ORDER BY K, R"), {},
                        [&](const QSqlQuery &q) {
                            // K leads back to the fill, and through it to the combo that receives
                            // the row.
                            const int i = q.value(0).toInt();
                            const QString k = db::Value(q.value(1)).toString();
                            const bool isDefault = q.value(3).toInt() != 0;
                            if (isDefault) {
                                defaults[i] = k;
                                anyDefault[i] = true;
                            }
                            fills.at(i).combo->AddItem(db::Value(q.value(2)).toString(), -1, false, -1, k, isDefault ? 1 : 0);
                        });
    // Runs after the read, because FindItem needs the items in place. As in LoadCombo, the last
    // default row wins.
    for (int i = 0; i < fills.size(); ++i) {
        bmTxCombo *combo = fills.at(i).combo;
        combo->setListIndex(!anyDefault.at(i) ? -1 : combo->FindItem(defaults.at(i), bmTxCombo::bmSItemText));
    }
}

// Compares exactly, letter case included, with the keys or the shown texts. The result is 0 both
// for a match on the first item and for no match, so a caller cannot tell these apart.
int TimTrongCombo(const bmTxCombo *combo, const QString &text, bool searchKeys)
{
    for (int i = 0; i < combo->ListCount(); ++i)
        if ((searchKeys ? combo->ItemText(i) : combo->List(i)) == text)
            return i;
    return 0;
}

} // namespace modDeclares

namespace modHethong {

// A fixed list with the keys C and T; the first item is selected.
void LoadComboHeDT(bmTxCombo *combo)
{
    combo->Clear();
    combo->AddItem(QStringLiteral("Đại học, Cao đẳng"), -1, false, -1, QStringLiteral("C"));
    combo->AddItem(QStringLiteral("Thạc sĩ"), -1, false, -1, QStringLiteral("T"));
    combo->setListIndex(0);
}

// Rows without a name are left out. The first item is selected only if there is one.
void LoadComboChuyennganh(bmTxCombo *combo, const QString &maNG)
{
    combo->Clear();
    gConnection.forEach(
        QStringLiteral("SELECT Chuyennganh, MaCNG FROM Chuyennganh WHERE MaNG = ? AND Chuyennganh IS NOT NULL "
                       "ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("Chuyennganh"))),
        {maNG}, [combo](const QSqlQuery &q) {
            combo->AddItem(q.value(0).toString(), -1, false, -1, q.value(1).toString());
        });
    if (combo->ListCount() > 0)
        combo->setListIndex(0);
}

namespace {
// Turns a quoted list into codes run together: "'AB','CD'" gives "ABCD". Blanks stay, so the
// callers that cut or count by width rely on a list without them.
QString stripped(const QString &list)
{
    QString s = list;
    s.remove(QLatin1Char('\''));
    s.remove(QLatin1Char(','));
    return s;
}
} // namespace

// Gives the first code of a list of 12-character codes; a shorter text comes back whole.
QString CatMa12(const QString &list)
{
    return stripped(list).left(12);
}

QString CatMa12b(const QString &list)
{
    return CatMa12(list);
}

// As CatMa12, for codes of 8 characters.
QString CatMa8(const QString &list)
{
    return stripped(list).left(8);
}

// Counts by length, so it holds only for 12-character codes: 24 characters give 2, and a remainder
// is dropped, so 30 also give 2.
int DemMa12(const QString &list)
{
    return int(stripped(list).size() / 12);
}

// The names come in name order, not in the order of the list, and a code without a row in LopHP
// adds nothing.
QString GetTenLopHPs(const QString &list)
{
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaLHP"), list, p);
    QStringList names;
    gConnection.forEach(QStringLiteral("SELECT Tenlop FROM LopHP WHERE %1 ORDER BY %2").arg(in, db::dialect::orderText(gConnection, QStringLiteral("Tenlop"))), p,
                        [&names](const QSqlQuery &q) { names << db::Value(q.value(0)).toString(); });
    return names.join(QStringLiteral(", "));
}

bool HasAt(const QString &text)
{
    return text.contains(QLatin1Char('@'));
}

} // namespace modHethong

namespace modHocphan {

// MaHPLevelCondition supplies the SQL condition that limits the codes to the level. The query runs
// before the combo is cleared, so a failed read keeps the old items; no item is selected here.
void LoadComboHocphan(bmTxCombo *combo, const QString &bacDT)
{
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT Hocphan, MaHP FROM Hocphan WHERE %1 ORDER BY %2")
                                             .arg(MaHPLevelCondition(QStringLiteral("MaHP"), bacDT), db::dialect::orderText(gConnection, QStringLiteral("Hocphan"))));
    combo->Clear();
    for (int r = 0; r < rs.rowCount(); ++r)
        combo->AddItem(rs.at(r, 0).toString(), -1, false, -1, rs.at(r, 1).toString());
}

} // namespace modHocphan
