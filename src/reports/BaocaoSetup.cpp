#include "reports/BaocaoSetup.h"
#include "shared/db/Dialect.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modHethong.h"
#include "vlxmsg/clsMsg.h"

#include <QDate>
#include <QStringList>
#include <algorithm>

namespace modBaocaoSetup {

namespace {

const QString kDateFormat = QStringLiteral("dd/MM/yyyy");

void requireRight(const QString &maBC)
{
    if (!MayChange(maBC))
        throw db::DbError(QStringLiteral("Bạn không có quyền thay đổi thiết lập báo cáo."));
}

const QStringList &teacherReports()
{
    static const QStringList codes{QStringLiteral("BDLHP1"), QStringLiteral("BDLHP2"), QStringLiteral("DSDDA"),
                                   QStringLiteral("DSGRID"), QStringLiteral("DSTHIGD1")};
    return codes;
}

QVariant textOrNull(const QString &text)
{
    return text.isEmpty() ? QVariant() : QVariant(text);
}

QImage pictureOf(const db::Recordset &rs, const QString &column)
{
    try {
        return modSaveBitmap::LoadPictureField(rs, column);
    } catch (const db::DbError &) {
        return {}; // not a picture: shown empty, kept unless the user replaces it
    }
}

} // namespace

double numberOf(const QString &text)
{
    return vlx::Val(text);
}

bool isDate(const QString &text)
{
    return QDate::fromString(text.trimmed(), kDateFormat).isValid();
}

bool MayChange(const QString &maBC)
{
    if (gLaQuantri)
        return modDeclares::CheckRight(kRight);
    // A signed-in teacher changes the settings of the reports the list offers.
    return !gMaUser.isEmpty() && teacherReports().contains(maBC.trimmed(), Qt::CaseInsensitive);
}

QVector<ReportItem> ReportList()
{
    QString where = QStringLiteral("1=1");
    if (!gLaQuantri)
        where = QStringLiteral("MaBC IN ('BDLHP1', 'BDLHP2', 'DSDDA', 'DSGRID', 'DSTHIGD1')");
    QVector<ReportItem> out;
    gConnection.forEach(QStringLiteral("SELECT MaBC, TenBC FROM Baocao WHERE %1 ORDER BY %2").arg(where, db::dialect::orderText(gConnection, QStringLiteral("TenBC"))), {},
                        [&](const QSqlQuery &q) {
                            out.append({q.value(0).toString(), db::Value(q.value(1)).toString()});
                        });
    return out;
}

General LoadGeneral(const QString &maBC)
{
    General g;
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT * FROM Baocao WHERE MaBC = ?"), {maBC});
    if (rs.Eof())
        return g;
    g.exists = true;
    auto text = [&](const char *c) { return rs.value(QLatin1String(c)).toString(); };
    g.tieude = GetTruongRS(rs, QStringLiteral("Tieude"));
    g.noiky = GetTruongRS(rs, QStringLiteral("Noiky"));
    const db::Value ngayky = rs.value(QStringLiteral("Ngayky"));
    g.ngayky = ngayky.isNull() ? QString() : ngayky.toDate().toString(kDateFormat);
    const db::Value sysDate = rs.value(QStringLiteral("SysDate"));
    g.sysDate = sysDate.isNull() || sysDate.toInt() != 0;
    g.rowHeight = text("RowHeight");
    g.headerHeight = text("HeaderHeight");
    g.tl = GetTruongRS(rs, QStringLiteral("TL"));
    g.tl2 = GetTruongRS(rs, QStringLiteral("TL2"));
    g.cv = GetTruongRS(rs, QStringLiteral("CVNguoiky"));
    g.ht = GetTruongRS(rs, QStringLiteral("Nguoiky"));
    g.tlLeft = GetTruongRS(rs, QStringLiteral("TLLeft"));
    g.tlLeft2 = GetTruongRS(rs, QStringLiteral("TLLeft2"));
    g.cvLeft = GetTruongRS(rs, QStringLiteral("CVNguoikyLeft"));
    g.htLeft = GetTruongRS(rs, QStringLiteral("NguoikyLeft"));
    for (const char *side : {"ChukyLeft", "ChukyRight"}) {
        const bool left = qstrcmp(side, "ChukyLeft") == 0;
        const bool stored = !rs.value(QLatin1String(side)).isNull();
        (left ? g.chukyLeft : g.chukyRight) = stored ? kHavePicture : QString();
        (left ? g.pictureLeft : g.pictureRight) = stored ? pictureOf(rs, QLatin1String(side)) : QImage();
    }
    g.horizontal = rs.value(QStringLiteral("Horizontal")).toInt() != 0;
    const db::Value maKG = rs.value(QStringLiteral("MaKG"));
    g.maKG = maKG.isNull() ? -1 : maKG.toInt();
    const db::Value dvtt = rs.value(QStringLiteral("Dvtructhuoc"));
    const db::Value dvct = rs.value(QStringLiteral("DvCT"));
    if (!dvtt.isNull()) {
        g.capBanhanh = 2;
        g.donvitructhuoc = dvtt.toString();
    } else {
        g.capBanhanh = dvct.isNull() ? -1 : dvct.toInt() != 0 ? 0 : 1;
    }
    const db::Value ngonngu = rs.value(QStringLiteral("Ngonngu"));
    g.ngonngu = ngonngu.isNull() ? -1 : ngonngu.toInt();
    g.tiengAnh = rs.value(QStringLiteral("TiengAnh")).toInt() != 0;
    return g;
}

QVector<FontRow> LoadFonts(const QString &maBC)
{
    QVector<FontRow> rows;
    gConnection.forEach(QStringLiteral("SELECT MaKC, TenKC FROM Kieuchu ORDER BY TT"), {}, [&](const QSqlQuery &q) {
        FontRow r;
        r.maKC = q.value(0).toString();
        r.tenKC = db::Value(q.value(1)).toString();
        rows << r;
    });
    gConnection.forEach(QStringLiteral("SELECT MaKC, Font, SizeA FROM Dinhdang WHERE MaBC = ?"), {maBC},
                        [&](const QSqlQuery &q) {
                            const QString maKC = q.value(0).toString();
                            for (FontRow &r : rows) {
                                if (r.maKC.compare(maKC, Qt::CaseInsensitive) != 0)
                                    continue;
                                r.on = true;
                                r.font = db::Value(q.value(1)).toString();
                                r.size = q.value(2).isNull() ? QString() : db::numberText(q.value(2).toDouble());
                                break;
                            }
                        });
    return rows;
}

QVector<ColumnRow> LoadColumns(const QString &maBC)
{
    QVector<ColumnRow> rows;
    const bool bk = maBC.compare(kBangkeHP, Qt::CaseInsensitive) == 0;
    gConnection.forEach(QStringLiteral("SELECT MaCot, Tencot, Tenhienthi, Dorong, Show FROM Dorongcot WHERE MaBC = ? ORDER BY TT"),
                        {maBC}, [&](const QSqlQuery &q) {
                            ColumnRow r;
                            r.maCot = q.value(0).toString();
                            r.tencot = db::Value(q.value(1)).toString();
                            r.tenhienthi = db::Value(q.value(2)).toString();
                            r.defaultWidth = db::Value(q.value(3)).toString();
                            r.show = q.value(4).toInt() != 0;
                            r.width = bk ? r.defaultWidth : modDeclares::ReadIni(maBC, r.maCot, r.defaultWidth);
                            rows << r;
                        });
    return rows;
}

QVector<TextRow> LoadTexts(const QString &maBC)
{
    QVector<TextRow> rows;
    gConnection.forEach(QStringLiteral("SELECT MaNDBC, Noidung, NoidungVN, NoidungEN FROM NoidungBC WHERE MaBC = ? ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("Noidung"))),
                        {maBC}, [&](const QSqlQuery &q) {
                            rows.append({q.value(0).toString(), db::Value(q.value(1)).toString(),
                                         db::Value(q.value(2)).toString(), db::Value(q.value(3)).toString()});
                        });
    return rows;
}

Problem KiemtraNhap(const QString &maBC, const General &g)
{
    if (maBC.isEmpty())
        return {1, QStringLiteral("Chưa chọn báo cáo."), 0, QStringLiteral("cboBaocao")};
    if (g.tieude.isEmpty())
        return {2, QStringLiteral("Chưa nhập tiêu đề báo cáo."), 0, QStringLiteral("txtTieude")};
    if (g.capBanhanh == 2 && g.donvitructhuoc.trimmed().isEmpty())
        return {3, QStringLiteral("Chưa nhập đơn vị trực thuộc."), 1, QStringLiteral("txtDonvitructhuoc")};
    if (g.maKG < 0)
        return {4, QStringLiteral("Chưa chọn khổ giấy."), 1, QStringLiteral("cboKG")};
    // An invalid date refuses the save even while the system date is ticked.
    if (!g.ngayky.trimmed().isEmpty() && !isDate(g.ngayky))
        return {5, QStringLiteral("Ngày không hợp lệ."), 1, g.sysDate ? QString() : QStringLiteral("txtNgayky")};
    if (g.noiky.trimmed().isEmpty())
        return {6, QStringLiteral("Chưa nhập địa danh."), 1, QStringLiteral("txtNoiky")};
    if (numberOf(g.rowHeight) <= 0)
        return {7, QStringLiteral("Độ cao hàng không hợp lệ."), 1, QStringLiteral("txtRowHeight")};
    if (numberOf(g.headerHeight) <= 0)
        return {8, QStringLiteral("Độ cao hàng tiêu đề không hợp lệ."), 1, QStringLiteral("txtHeaderHeight")};
    if (g.cv.trimmed().isEmpty())
        return {9, QStringLiteral("Chưa nhập chức vụ người ký."), 2, QStringLiteral("txtCv")};
    return {};
}

bool Save(const QString &maBC, const QString &reportName, const General &g, const QVector<FontRow> &fonts,
          const QVector<ColumnRow> &columns, const QVector<TextRow> &texts)
{
    requireRight(maBC);
    const bool bk = maBC.compare(kBangkeHP, Qt::CaseInsensitive) == 0;
    // Typed numbers are checked before anything is written.
    for (const ColumnRow &c : columns) {
        bool ok = false;
        const double w = c.width.trimmed().toDouble(&ok);
        if (!ok || w < 0)
            throw db::DbError(QStringLiteral("Độ rộng cột \"%1\" không hợp lệ.").arg(c.tencot));
    }

    db::Connection &c = gConnection;
    db::Transaction tx(c);
    db::Recordset rs = db::Recordset::openTable(c, QStringLiteral("Baocao"), QStringLiteral("MaBC = ?"), {maBC});
    if (rs.Eof())
        return false;
    rs.set(QStringLiteral("DvCT"), g.capBanhanh == 0 ? 1 : 0);
    rs.set(QStringLiteral("Dvtructhuoc"), g.capBanhanh == 2 ? QVariant(g.donvitructhuoc) : QVariant());
    SetTruongRS(rs, QStringLiteral("Tieude"), g.tieude);
    SetTruongRS(rs, QStringLiteral("Noiky"), g.noiky);
    const QString ngayky = g.ngayky.trimmed();
    rs.set(QStringLiteral("Ngayky"), ngayky.isEmpty() ? QVariant() : QVariant(QDate::fromString(ngayky, kDateFormat)));
    rs.set(QStringLiteral("SysDate"), g.sysDate ? 1 : 0);
    rs.set(QStringLiteral("RowHeight"), int(numberOf(g.rowHeight)));
    rs.set(QStringLiteral("HeaderHeight"), int(numberOf(g.headerHeight)));
    const std::pair<const char *, const QString *> pairs[] = {
        {"TL", &g.tl},         {"TL2", &g.tl2},         {"CVNguoiky", &g.cv},         {"Nguoiky", &g.ht},
        {"TLLeft", &g.tlLeft}, {"TLLeft2", &g.tlLeft2}, {"CVNguoikyLeft", &g.cvLeft}, {"NguoikyLeft", &g.htLeft}};
    for (const auto &[column, value] : pairs)
        SetTruongRS(rs, QLatin1String(column), *value);
    modHethong::GhiNhatky(QStringLiteral("Định dạng báo cáo"), QStringLiteral("Lưu"), reportName);
    for (const auto &[column, state] : {std::pair{"ChukyLeft", &g.chukyLeft}, std::pair{"ChukyRight", &g.chukyRight}}) {
        if (*state == kHavePicture)
            continue;
        if (state->isEmpty())
            rs.set(QLatin1String(column), QVariant());
        else
            modSaveBitmap::SavePictureField(rs, QLatin1String(column), *state);
    }
    if (maBC.compare(QStringLiteral("TH_SV"), Qt::CaseInsensitive) == 0) {
        // The student card prints these texts as they stand, "/" and all.
        const std::pair<QString, QString> card[] = {{QStringLiteral("lblDN"), g.noiky + QStringLiteral(", ngày")},
                                                     {QStringLiteral("lblCvNky"), g.cv},
                                                     {QStringLiteral("lblNky"), g.ht},
                                                     {QStringLiteral("tieude"), g.tieude}};
        for (const auto &[obj, caption] : card)
            c.exec(QStringLiteral("UPDATE TheSV SET Caption = ? WHERE MaObj = ?"), {caption, obj});
    }
    rs.set(QStringLiteral("Horizontal"), g.horizontal ? 1 : 0);
    rs.set(QStringLiteral("MaKG"), g.maKG);
    rs.Update();

    c.exec(QStringLiteral("DELETE FROM Dinhdang WHERE MaBC = ?"), {maBC});
    for (const FontRow &f : fonts)
        if (f.on)
            // An empty size stays Null (the design's size); only a 0 hides the style.
            c.exec(QStringLiteral("INSERT INTO Dinhdang (MaBC, MaKC, Font, SizeA) VALUES (?, ?, ?, ?)"),
                   {maBC, f.maKC, f.font, f.size.trimmed().isEmpty() ? QVariant() : QVariant(numberOf(f.size))});

    if (bk) {
        for (int i = 0; i < columns.size(); ++i) {
            const ColumnRow &col = columns.at(i);
            c.exec(QStringLiteral("UPDATE Dorongcot SET TT = ?, Tenhienthi = ?, Dorong = ?, Show = ? WHERE MaBC = ? AND MaCot = ?"),
                   {i + 1, col.tenhienthi, int(numberOf(col.width)), col.show ? 1 : 0, maBC, col.maCot});
        }
    }
    for (const TextRow &t : texts)
        c.exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = ?, NoidungEN = ? WHERE MaBC = ? AND MaNDBC = ?"),
               {textOrNull(t.vn), textOrNull(t.en), maBC, t.maNDBC});
    if (g.ngonngu >= 0)
        c.exec(QStringLiteral("UPDATE Baocao SET Ngonngu = ? WHERE MaBC = ?"), {std::clamp(g.ngonngu, 0, 3), maBC});
    tx.commit();

    // This workstation's widths go to its own file once the database has the rest.
    if (!bk)
        for (const ColumnRow &col : columns)
            if (const filewrite::Written w = modDeclares::WriteIni(maBC, col.maCot, QString::number(int(numberOf(col.width)))); !w)
                throw db::DbError(w.error
                                  + QStringLiteral("\r\nCác thiết lập khác của báo cáo đã được lưu; độ rộng cột trên máy này chưa được lưu đủ."));
    return true;
}

namespace {

recordsave::RowRef reportRow(const QString &maBC)
{
    return {QStringLiteral("Baocao"), {{QStringLiteral("MaBC"), maBC}}};
}

} // namespace

recordsave::Snapshot ReadBaocao(const QString &maBC, const QStringList &columns)
{
    return recordsave::readRow(gConnection, reportRow(maBC), columns);
}

void SaveLegiay(const QString &maBC, double trai, double phai, double tren, double duoi, const recordsave::Snapshot &loaded)
{
    db::Transaction tx(gConnection);
    requireRight(maBC);
    recordsave::requireRowAsLoaded(gConnection, reportRow(maBC), loaded);
    gConnection.exec(QStringLiteral("UPDATE Baocao SET Letrai = ?, Lephai = ?, Letren = ?, Leduoi = ? WHERE MaBC = ?"),
                     {trai, phai, tren, duoi, maBC});
    tx.commit();
}

void SaveKhogiay(const QString &maBC, double width, double height, const recordsave::Snapshot &loaded)
{
    db::Transaction tx(gConnection);
    requireRight(maBC);
    recordsave::requireRowAsLoaded(gConnection, reportRow(maBC), loaded);
    gConnection.exec(QStringLiteral("UPDATE Baocao SET Width = ?, Height = ? WHERE MaBC = ?"), {int(width), int(height), maBC});
    tx.commit();
}

namespace {

recordsave::RowRef noidungRow(const QString &maBC, const QString &maNDBC)
{
    return {QStringLiteral("NoidungBC"), {{QStringLiteral("MaBC"), maBC}, {QStringLiteral("MaNDBC"), maNDBC}}};
}

} // namespace

recordsave::Snapshot ReadNoidungBC(const QString &maBC, const QString &maNDBC)
{
    return recordsave::readRow(gConnection, noidungRow(maBC, maNDBC),
                               {QStringLiteral("NoidungVN"), QStringLiteral("ChieucaoVN"), QStringLiteral("NoidungEN"),
                                QStringLiteral("ChieucaoEN")});
}

void SaveNoidungBC(const QString &maBC, const QString &maNDBC, const recordsave::Snapshot &loaded, const QString &vn,
                   const QString &chieucaoVN, const QString &en, const QString &chieucaoEN)
{
    auto height = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(int(numberOf(t))); };
    auto text = [](const QString &t) { return t.trimmed().isEmpty() ? QVariant() : QVariant(t); };
    db::Transaction tx(gConnection);
    requireRight(maBC);
    recordsave::requireRowAsLoaded(gConnection, noidungRow(maBC, maNDBC), loaded);
    gConnection.exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = ?, ChieucaoVN = ?, NoidungEN = ?, ChieucaoEN = ? "
                                    "WHERE MaBC = ? AND MaNDBC = ?"),
                     {text(vn), height(chieucaoVN), text(en), height(chieucaoEN), maBC, maNDBC});
    tx.commit();
}

} // namespace modBaocaoSetup
