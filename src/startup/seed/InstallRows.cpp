// Rows an installation starts with that no window edits: the paper sizes the
// report engine knows and the text styles its reports carry, so the report
// settings window has something to offer on a new database.
#include "reports/PaperSizes.h"
#include "reports/Report.h"
#include "startup/UpgradeSeeds.h"

namespace seed {

namespace {

struct StyleSeed {
    const char *maKC;
    const char *tenKC;
};

// The format keys of the standard heading and signature block, the report
// titles, the table cells and the other texts the report designers set.
const StyleSeed kStyles[] = {
    {"DV_CQ", "Tên cơ quan chủ quản"},
    {"DONVI", "Tên đơn vị"},
    {"QHIEU", "Quốc hiệu"},
    {"CHEDO", "Tiêu ngữ"},
    {"TDBC1", "Tiêu đề báo cáo 1"},
    {"TDBC2", "Tiêu đề báo cáo 2"},
    {"TDBC3", "Tiêu đề báo cáo 3"},
    {"TD", "Tiêu đề mục"},
    {"ND", "Nội dung mục"},
    {"TDTAB", "Tiêu đề bảng"},
    {"NDTAB", "Nội dung bảng"},
    {"NDKHAC", "Nội dung khác"},
    {"GHICHU", "Ghi chú"},
    {"NGAKY", "Nơi, ngày ký"},
    {"KY_TL", "Ký thay, thừa lệnh"},
    {"CVNKY", "Chức vụ người ký"},
    {"HTNKY", "Họ tên người ký"},
};

} // namespace

void InstallationRows(db::Connection &c)
{
    for (const report::PaperName &p : report::knownPapers())
        if (c.scalar(QStringLiteral("SELECT count(*) FROM KhoGiay WHERE MaKG = ?"), {p.code}).toInt() == 0)
            c.exec(QStringLiteral("INSERT INTO KhoGiay (MaKG, Khogiay) VALUES (?, ?)"), {p.code, p.name});
    const int custom = report::PageSettings::CustomPaper;
    if (c.scalar(QStringLiteral("SELECT count(*) FROM KhoGiay WHERE MaKG = ?"), {custom}).toInt() == 0)
        c.exec(QStringLiteral("INSERT INTO KhoGiay (MaKG, Khogiay) VALUES (?, ?)"),
               {custom, QStringLiteral("Khổ tùy chọn (rộng x cao)")});
    int tt = 0;
    for (const StyleSeed &s : kStyles) {
        ++tt;
        const QString key = QString::fromUtf8(s.maKC);
        if (c.scalar(QStringLiteral("SELECT count(*) FROM Kieuchu WHERE MaKC = ?"), {key}).toInt() == 0)
            c.exec(QStringLiteral("INSERT INTO Kieuchu (MaKC, TenKC, TT) VALUES (?, ?, ?)"),
                   {key, QString::fromUtf8(s.tenKC), tt});
    }
}

} // namespace seed
