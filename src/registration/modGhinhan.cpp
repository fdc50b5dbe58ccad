#include "registration/modGhinhan.h"

#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/Connection.h"
#include "shared/modHethong.h"

namespace modMienchuyen {

QString TenLoai(int loai)
{
    return loai == 1 ? kMienhoc : loai == 2 ? kChuyendiem : QString();
}

std::optional<Loi> Kiemtra(const QVector<Dong> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Dong &d = rows.at(i);
        const bool recognised = d.loai == 1 || d.loai == 2;
        QString text;
        if (!d.diemTL.isEmpty() && d.loai != 0) {
            text = QStringLiteral("Học phần đã có điểm.");
        } else if (d.diemTL.isEmpty() && recognised && d.maHK.isEmpty()) {
            text = QStringLiteral("Chưa chọn học kỳ.");
        } else if (d.diemTL.isEmpty() && d.loai == 2 && d.diemChuyen.trimmed().isEmpty()) {
            text = QStringLiteral("Chưa nhập ĐHP chuyển điểm.");
        } else if (d.loai == 2) {
            // A grade off the 10-point scale would store a letter and 4-point value of nonsense.
            bool ok = false;
            const double g = d.diemChuyen.trimmed().toDouble(&ok);
            if (!ok || g < 0 || g > 10)
                text = QStringLiteral("ĐHP chuyển điểm phải là số từ 0 đến 10.");
        }
        if (!text.isEmpty())
            return Loi{text, i + 1};
    }
    return std::nullopt;
}

void Luu(const QString &maSV, const QVector<Dong> &rows, const QString &logWindow, const QString &logAction,
         const QString &note)
{
    db::Transaction tx(gConnection);
    for (const Dong &d : rows) {
        if (d.loai == 1 || d.loai == 2) {
            QVariant dhp, dhpBon, dhpChu;
            if (d.loai == 2) {
                const float g = d.diemChuyen.trimmed().toFloat();
                dhp = double(g);
                dhpBon = double(modDiem::DiemBon(g));
                dhpChu = modDiem::DiemChu(g);
            }
            const QVariant ghichu = d.ghichu.isEmpty() ? QVariant() : QVariant(d.ghichu);
            const db::Params values{dhp, dhpBon, dhpChu, d.loai, d.maHK, ghichu, maSV, d.maHP};
            const int changed = gConnection.exec(QStringLiteral("UPDATE Ketqua SET DHP = ?, DHPBon = ?, DHPChu = ?, MaLHP = NULL, "
                                                                "Loai = ?, MaHK = ?, Ghichu = ? WHERE MaSV = ? AND MaHP = ?"),
                                                 values);
            if (changed == 0)
                gConnection.exec(QStringLiteral("INSERT INTO Ketqua (DHP, DHPBon, DHPChu, MaLHP, Loai, MaHK, Ghichu, MaSV, MaHP) "
                                                "VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?)"),
                                 values);
        } else if (d.loaiCu == 1 || d.loaiCu == 2) {
            // The recognised result was taken away: the row becomes a section
            // result again, rebuilt from the best graded section or dropped.
            gConnection.exec(QStringLiteral("UPDATE Ketqua SET Loai = 0 WHERE MaSV = ? AND MaHP = ?"), {maSV, d.maHP});
            modDiem::CapnhatKetqua(maSV, d.maHP);
        }
    }
    modHethong::GhiNhatky(logWindow, logAction, note);
    tx.commit();
}

} // namespace modMienchuyen

namespace modKhoiluong {

Chuan GetKLDKChuan()
{
    return profile().KhoiluongDKCao ? Chuan{18, 14} : Chuan{14, 10};
}

void MacdinhKLDK(const QString &xeploai, int &min, int &max)
{
    const Chuan c = GetKLDKChuan();
    if (xeploai == kBinhthuong) {
        min = c.chuan;
        max = 99;
    } else if (xeploai == kYeu) {
        min = c.yeu;
        max = c.chuan;
    } else {
        min = 0;
        max = 0;
    }
}

std::optional<modMienchuyen::Loi> Kiemtra(const QVector<Dong> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Dong &d = rows.at(i);
        if (d.dangky != 0 && (d.dangky < d.min || d.dangky > d.max))
            return modMienchuyen::Loi{QStringLiteral("Số TC đăng ký ngoài phạm vi."), i + 1};
        if (d.max < d.min)
            return modMienchuyen::Loi{QStringLiteral("Số TC tối thiểu > tối đa."), i + 1};
    }
    return std::nullopt;
}

void Luu(const QString &maHK, const QVector<Dong> &rows)
{
    db::Transaction tx(gConnection);
    for (const Dong &d : rows) {
        modDiem::TaoTongketHK(d.maSV, maHK);
        gConnection.exec(QStringLiteral("UPDATE TongketHK SET SotinchiMin = ?, SotinchiMax = ?, GhichuKLDK = ? "
                                        "WHERE MaSV = ? AND MaHK = ?"),
                         {d.min, d.max, d.ghichu.isEmpty() ? QVariant() : QVariant(d.ghichu.left(100)), d.maSV, maHK});
    }
    tx.commit();
}

} // namespace modKhoiluong

namespace modChuyennganh {

void Luu(const QVector<Dong> &rows, const QString &logWindow, const QString &logAction, const QString &note)
{
    db::Transaction tx(gConnection);
    for (const Dong &d : rows)
        gConnection.exec(QStringLiteral("UPDATE Sinhvien SET MaCNG = ? WHERE MaSV = ?"),
                         {d.maCNG.isEmpty() ? QVariant() : QVariant(d.maCNG), d.maSV});
    modHethong::GhiNhatky(logWindow, logAction, note);
    tx.commit();
}

} // namespace modChuyennganh
