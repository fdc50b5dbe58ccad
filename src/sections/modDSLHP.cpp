/*
 * Reads the section list a given viewer may see and describes what the list window can save back.
 * DanhsachLHP turns a key prefix, a training level and a viewer into one query and one row per
 * section. BangKhoaDK and BangThutu build the gridsave descriptions for the registration locks and
 * for the student order.
 */
#include "sections/modDSLHP.h"

#include "shared/db/Dialect.h"

namespace modDSLHP {

NguoiXem NguoiXemHientai()
{
    return {gLaQuantri, gMaUser, gMaGV};
}

// A level other than "C" or "T" returns an empty list without a query. The level is told from the
// course code, characters 7 to 10 of the section code.
QVector<DongLHP> DanhsachLHP(const QString &key, const QString &bacDT, const NguoiXem &who)
{
    QVector<DongLHP> rows;
    QString level;
    if (bacDT == QLatin1String("C"))
        level = db::dialect::courseLevel(QStringLiteral("substr(A.MaLHP, 7, 4)"), '0', '2');
    else if (bacDT == QLatin1String("T"))
        level = db::dialect::courseLevel(QStringLiteral("substr(A.MaLHP, 7, 4)"), '3', '4');
    else
        return rows;
    // The values must follow the order of the placeholders in the final text: the key prefix
    // first, then the viewer's code from scope.
    db::Params params{db::dialect::likePrefix(key)};
    QString scope;
    // Staff see the sections ticked for their account; a teacher sees only their own, and only
    // while LockND is 0.
    if (who.staff) {
        scope = QStringLiteral("EXISTS (SELECT 1 FROM RightsLopHP R WHERE R.MaLHP = A.MaLHP AND R.MaUser = ? AND R.Ok = 1)");
        params << who.maUser;
    } else {
        scope = QStringLiteral("A.MaGV = ? AND A.LockND = 0");
        params << who.maGV;
    }
    const QString sql =
        QStringLiteral("SELECT A.MaLHP, A.Tenlop, H.Hocphan, G.Hoten, A.MaGV, A.Soluong, A.Dadangky, "
                       "(SELECT count(*) FROM Dangkyhoc D WHERE D.MaLHP = A.MaLHP AND D.Capnhat = 0), "
                       "A.TKB, A.Tuanhoc, A.LockDK, A.LockND, A.SoTC, A.Tongsotiet, "
                       "(SELECT sum(T.Sotiet) FROM TKB T WHERE T.MaLHP = A.MaLHP) "
                       "FROM LopHP A JOIN Hocphan H ON H.MaHP = A.MaHP LEFT JOIN Giaovien G ON G.MaGV = A.MaGV "
                       "WHERE %1 AND %2 AND %3 ORDER BY A.Tenlop, A.MaLHP")
            .arg(db::dialect::likeLiteral(QStringLiteral("A.MaLHP")), level, scope);
    // Values are read by position, so a change to the SELECT list must be matched here. A section
    // without timetable entries has a null sum, which becomes 0.
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        DongLHP r;
        r.maLHP = q.value(0).toString();
        r.tenlop = q.value(1).toString();
        r.hocphan = q.value(2).toString();
        r.giaovien = q.value(3).toString();
        r.maGV = q.value(4).toString();
        r.soluong = q.value(5);
        r.dadangky = q.value(6);
        r.chuaCapnhat = q.value(7).toInt();
        r.tkb = q.value(8);
        r.tuanhoc = q.value(9);
        r.lockDK = q.value(10);
        r.lockND = q.value(11);
        r.soTC = q.value(12);
        r.tongsotiet = q.value(13);
        r.sotietTKB = q.value(14).toInt();
        rows << r;
    });
    return rows;
}

gridsave::Table BangKhoaDK()
{
    gridsave::Columns c;
    c.table = QStringLiteral("LopHP");
    c.keys = QStringList{QStringLiteral("MaLHP")};
    c.columns = {{QStringLiteral("LockDK"), gridsave::Kind::Tick}};
    c.lockTable = QStringLiteral("LopHP");
    c.lockKey = QStringLiteral("MaLHP");
    return gridsave::columnsTable(
        c, QStringLiteral("Khóa đăng ký của lớp học phần %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách "
                          "rồi sửa lại."));
}

// Limited to one section, because a student has a separate TT in each section.
gridsave::Table BangThutu(const QString &maLHP)
{
    return gridsave::orderTable(
        QStringLiteral("SinhvienLopHP"), QStringLiteral("MaSV"), {{QStringLiteral("MaLHP"), maLHP}}, QStringLiteral("TT"),
        QStringLiteral("Thứ tự của sinh viên %1 trong lớp học phần vừa được sửa hoặc sinh viên đã bị xóa khỏi lớp ở máy khác hoặc cửa sổ khác. "
                       "Thứ tự chưa được lưu; hãy nạp lại danh sách."));
}

} // namespace modDSLHP
