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

QString statusIn(const QList<int> &statuses, db::Params &params)
{
    QStringList marks;
    for (int s : statuses) {
        marks << QStringLiteral("?");
        params << s;
    }
    return marks.isEmpty() ? QStringLiteral("1=0") : QStringLiteral("A.Tinhtrang IN (%1)").arg(marks.join(QStringLiteral(", ")));
}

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
    return r;
}

void checkTerm(const Place &place)
{
    // A position without a term would be stored under an empty term code.
    if (!place.section() && place.maHK.trimmed().size() != 3)
        throw db::DbError(QStringLiteral("Chưa chọn học kỳ."));
}

// Writes one student's position of the class term or the section.
void write(const Place &place, const QString &maSV, const QString &code)
{
    const QVariant value = code.isEmpty() ? QVariant() : QVariant(code);
    if (place.section()) {
        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET MaCVSV = ? WHERE MaSV = ? AND MaLHP = ?"), {value, maSV, place.maLHP});
        return;
    }
    if (!code.isEmpty())
        modDiem::TaoTongketHK(maSV, place.maHK);
    gConnection.exec(QStringLiteral("UPDATE TongketHK SET MaCVSV = ? WHERE MaSV = ? AND MaHK = ?"), {value, maSV, place.maHK});
}

} // namespace

QVector<Item> Catalogue()
{
    QVector<Item> out;
    gConnection.forEach(QStringLiteral("SELECT MaCVSV, ChucvuSV FROM ChucvuSV ORDER BY TT, MaCVSV"), {}, [&out](const QSqlQuery &q) {
        out.append({db::Value(q.value(0)).toString().trimmed(), db::Value(q.value(1)).toString()});
    });
    return out;
}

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
        QStringLiteral("Chức vụ của %1 vừa được sửa hoặc xóa ở máy khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại.");
    const QVector<gridsave::Column> columns{{QStringLiteral("MaCVSV"), gridsave::Kind::Code}};
    gridsave::Table t;
    if (place.section()) {
        gridsave::Columns c;
        c.table = QStringLiteral("SinhvienLopHP");
        c.keys = QStringList{QStringLiteral("MaSV")};
        c.fixed = {{QStringLiteral("MaLHP"), place.maLHP}};
        c.columns = columns;
        t = gridsave::columnsTable(c, stale);
    } else {
        t = grades::summaryTable(place.maHK, columns, stale);
    }
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    return t;
}

void CopyPrevious(const Place &place, const QStringList &students)
{
    checkTerm(place);
    if (place.section())
        return;
    const QString previous = modDiem::HockyTruoc(place.maHK);
    QHash<QString, QString> held; // lower-case code -> position
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaCVSV FROM TongketHK A INNER JOIN Sinhvien B ON B.MaSV = A.MaSV "
                                       "WHERE B.MaL = ? AND A.MaHK = ? AND A.MaCVSV IS NOT NULL"),
                        {place.maL, previous}, [&held](const QSqlQuery &q) {
                            held.insert(db::Value(q.value(0)).toString().toLower(), db::Value(q.value(1)).toString().trimmed());
                        });
    db::Transaction tx(gConnection);
    for (const QString &maSV : students)
        write(place, maSV, held.value(maSV.toLower()));
    tx.commit();
}

} // namespace positions
