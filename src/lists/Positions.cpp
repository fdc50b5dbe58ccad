/*
 * Reads and stores the position code (MaCVSV) a student holds, either in a course section
 * (SinhvienLopHP) or in a class for one term (TongketHK). Place.section() picks the branch in
 * loading, saving and looking back. Load fills the rows to edit, Catalogue gives the codes to
 * choose from, and saveTable describes how edited codes are written and logged. Queries bind their
 * values by position, so the parameter order must follow the question marks in the SQL text.
 */
#include "lists/Positions.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/ListColumns.h"
#include "shared/db/Value.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSqlQuery>

namespace positions {

namespace {

// Appends one parameter per mark, so the clause must stand after all marks already bound in
// params. Statuses 1 and 3 give "A.Tinhtrang IN (?, ?)" and append 1, 3. An empty list gives 1=0,
// which matches no row, because IN () is not valid SQL.
QString statusIn(const QList<int> &statuses, db::Params &params)
{
    QStringList marks;
    for (int s : statuses) {
        marks << QStringLiteral("?");
        params << s;
    }
    return marks.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("A.Tinhtrang IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

// Depends on the column order that both SELECTs in Load share; change all three together.
Row readRow(const QSqlQuery &q)
{
    Row r;
    r.maSV = db::Value(q.value(0)).toString();
    r.maso = db::Value(q.value(1)).toString();
    r.holot = db::Value(q.value(2)).toString();
    r.ten = db::Value(q.value(3)).toString();
    r.ngaysinh = listcols::DateValueText(db::Connection::dateValue(q.value(4)));
    r.code = db::Value(q.value(5)).toString().trimmed();
    r.name = db::Value(q.value(6)).toString();
    r.person = persons::fromQuery(q, 1, r.maSV);
    return r;
}

void checkTerm(const Place &place)
{
    // A position without a term would be stored under an empty term code.
    if (!place.section() && place.maHK.trimmed().size() != 3)
        throw db::DbError(QStringLiteral("Chưa chọn học kỳ."));
}

} // namespace

// Codes are trimmed here as in readRow, so a row's code compares equal to its catalogue entry
// despite padding.
QVector<Item> Catalogue()
{
    QVector<Item> out;
    gConnection.forEach(QStringLiteral("SELECT MaCVSV, ChucvuSV FROM ChucvuSV ORDER BY TT, MaCVSV"), {}, [&out](const QSqlQuery &q) {
        out.append({db::Value(q.value(0)).toString().trimmed(), db::Value(q.value(1)).toString()});
    });
    return out;
}

// The statuses narrow only the class list; a section lists its students whatever their status.
QVector<Row> Load(const Place &place, const QList<int> &statuses)
{
    QVector<Row> rows;
    const auto add = [&rows](const QSqlQuery &q) { rows << readRow(q); };
    if (place.section()) {
        gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.MaCVSV, C.ChucvuSV "
                                           "FROM SinhvienLopHP B INNER JOIN Sinhvien A ON A.MaSV = B.MaSV "
                                           "LEFT JOIN ChucvuSV C ON C.MaCVSV = B.MaCVSV WHERE B.MaLHP = ? "
                                           "ORDER BY B.TT NULLS LAST, A.MaSV"),
                            {place.maLHP}, add);
        return rows;
    }
    // The term is bound first because its mark stands in the join, ahead of the class in WHERE.
    // Testing it in the join keeps students who have no TongketHK row for that term.
    db::Params params{place.maHK, place.maL};
    const QString status = statusIn(statuses, params);
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.MaCVSV, C.ChucvuSV "
                                       "FROM Sinhvien A LEFT JOIN TongketHK B ON B.MaSV = A.MaSV AND B.MaHK = ? "
                                       "LEFT JOIN ChucvuSV C ON C.MaCVSV = B.MaCVSV WHERE A.MaL = ? AND %1 "
                                       "ORDER BY A.TT NULLS LAST, A.MaSV")
                            .arg(status),
                        params, add);
    return rows;
}

gridsave::Table saveTable(const Place &place, const QString &logWindow, const QString &logAction, const QString &logNote)
{
    checkTerm(place);
    const QString stale =
        QStringLiteral("Chức vụ của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại.");
    const QVector<gridsave::Column> columns{{QStringLiteral("MaCVSV"), gridsave::Kind::Code}};
    gridsave::Table t;
    if (place.section()) {
        gridsave::Columns c;
        c.table = QStringLiteral("SinhvienLopHP");
        c.keys = QStringList{QStringLiteral("MaSV")};
        // The key is MaSV alone, so this fixed value ties the write to one section; a student can
        // be in several.
        c.fixed = {{QStringLiteral("MaLHP"), place.maLHP}};
        c.columns = columns;
        t = gridsave::columnsTable(c, stale);
    } else {
        t = grades::summaryTable(place.maHK, columns, stale);
    }
    // Captures by copy, since it runs after the arguments' scope has ended.
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    return t;
}

// Keys are lower-cased student codes, so look-ups must lower-case too. Sections give an empty
// result, and blank codes are left out.
QHash<QString, Item> PreviousPositions(const Place &place)
{
    checkTerm(place);
    QHash<QString, Item> held;
    if (place.section())
        return held;
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaCVSV, C.ChucvuSV FROM TongketHK A INNER JOIN Sinhvien B ON B.MaSV = A.MaSV "
                                       "LEFT JOIN ChucvuSV C ON C.MaCVSV = A.MaCVSV "
                                       "WHERE B.MaL = ? AND A.MaHK = ? AND A.MaCVSV IS NOT NULL"),
                        {place.maL, modDiem::HockyTruoc(place.maHK)}, [&held](const QSqlQuery &q) {
                            const QString code = db::Value(q.value(1)).toString().trimmed();
                            if (!code.isEmpty())
                                held.insert(db::Value(q.value(0)).toString().toLower(), {code, db::Value(q.value(2)).toString()});
                        });
    return held;
}

} // namespace positions
