#include "transcripts/rptCertificate.h"

#include "grades/modDiem.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Connection.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <QSqlQuery>
#include <QSqlRecord>

namespace transcripts {
namespace {

const QString kCertFont = QStringLiteral("Arial");
const QString kCertDetail = QStringLiteral("Detail");

QString dateText(const QVariant &v)
{
    return v.isNull() ? QString() : FormatNgayRpt(db::Value(v).toDate().toString(QStringLiteral("dd/MM/yyyy")), false);
}

bool flagOf(const QString &v)
{
    return v.toInt() != 0 || v.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0;
}

} // namespace

QString reportCodeOf(CertificateLayout layout)
{
    switch (layout) {
    case CertificateLayout::Certificate: return QStringLiteral("GCN");
    case CertificateLayout::Certificate2: return QStringLiteral("GCN2");
    case CertificateLayout::ProvisionalGraduation: return QStringLiteral("GCNTNTT");
    }
    return {};
}

rptCertificate::rptCertificate(CertificateLayout layout) : m_layout(layout)
{
    reportCode = reportCodeOf(layout);
}

QString rptCertificate::logWindow() const
{
    switch (m_layout) {
    case CertificateLayout::Certificate: return QStringLiteral("Giấy chứng nhận");
    case CertificateLayout::Certificate2: return QStringLiteral("Giấy chứng nhận 2");
    case CertificateLayout::ProvisionalGraduation: return QStringLiteral("Giấy chứng nhận TN tạm thời");
    }
    return {};
}

void rptCertificate::SetupReport(const QString &sMaSVs)
{
    mMaBC = reportCodeOf(m_layout);
    mDSMaSV = sMaSVs;
    const QStringList codes = db::codelist::parse(sMaSVs);
    mMaSVDau = codes.isEmpty() ? QString() : codes.first();
    const auto setting = [&](const char *field) {
        return modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), mMaBC, QLatin1String(field));
    };
    bool ok = false;
    mChieucaoDong = setting("RowHeight").toFloat(&ok);
    if (!ok || mChieucaoDong < 0)
        mChieucaoDong = 300;
    const bool dvCT = m_layout != CertificateLayout::Certificate2 && flagOf(setting("DvCT"));
    LoadNoidungBC(mMaBC);
    if (m_layout == CertificateLayout::Certificate) {
        mMauNoidung = GetNoidungBC(QStringLiteral("noidung"));
    } else {
        mMauNoidung = GetNoidungBC(QStringLiteral("noidung1"));
        mMauNoidung2 = GetNoidungBC(QStringLiteral("noidung2"));
    }
    mTieude = GetTruongBaocao(mMaBC, QStringLiteral("Tieude")).toUpper();
    const QString issuer = dvCT ? (gTiengViet ? gDonviCQ : gDonviCQEN) : (gTiengViet ? gDonviKy : gDonviKyEN);
    mNguoiCN = (GetNoidungBC(QStringLiteral("hieutruong")) + QLatin1Char(' ') + issuer).toUpper();
    mChungnhan = GetNoidungBC(QStringLiteral("chungnhan")).toUpper();

    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, p);
    m_rows.clear();
    gConnection.forEach(QStringLiteral("SELECT * FROM Sinhvien WHERE %1 ORDER BY %2, %3")
                            .arg(in, db::dialect::orderText(gConnection, QStringLiteral("Ten")),
                                 db::dialect::orderText(gConnection, QStringLiteral("Holot"))),
                        p, [&](const QSqlQuery &q) {
                            Row r;
                            const QSqlRecord rec = q.record();
                            for (int i = 0; i < rec.count(); ++i)
                                r.insert(rec.fieldName(i).toLower(), q.value(i));
                            m_rows.append(r);
                        });
    m_next = 0;
    m_notes.clear();
}

report::Label *rptCertificate::value(float x, float y, float w, const QString &name, bool bold, float h)
{
    report::Label *l = AddRptLabel(*this, x, y, w, h < 0 ? mChieucaoDong : h, QString(), kCertFont, bold, false, false, 10, 0,
                                   1, QStringLiteral("ND"), 0, 0, 0, 0, kCertDetail);
    if (l)
        l->name = name;
    return l;
}

void rptCertificate::caption(float x, float y, float w, const QString &text, float h)
{
    AddRptLabel(*this, x, y, w, h < 0 ? mChieucaoDong : h, text, kCertFont, false, false, false, 10, 0, 1, QStringLiteral("TD"),
                0, 0, 0, 0, kCertDetail);
}

void rptCertificate::TaoGiayCN()
{
    auto w = [](int entry) { return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f; };
    auto key = [](const QString &k) { return GetNoidungBC(k) + QStringLiteral(" :"); };
    const float P = PrintWidthOf(*this);
    const float rh = mChieucaoDong;
    // The designed title lines, widened across the page below.
    auto designed = [&](float top, float width, float height, const QString &text, const char *format, float size, bool bold) {
        report::Label *l = AddRptLabel(*this, 540, top, width, height, text, kCertFont, bold, false, false, size, 2, 0,
                                       QLatin1String(format), 0, 0, 0, 0, kCertDetail);
        if (l)
            l->tag = QStringLiteral("tde");
    };
    if (m_layout == CertificateLayout::Certificate2) {
        designed(1770, 9225, 405, mTieude, "TDBC1", 16, true);
    } else {
        designed(1620, 9225, 405, mTieude, "TDBC1", 16, true);
        designed(2400, 9270, 360, mNguoiCN, "TDBC3", 13, false);
        designed(2760, 9270, 360, mChungnhan, "TDBC3", 12, false);
    }
    float top = 0;
    BuildRptHeader(*this, mMaBC, top, GetNoidungBC(QStringLiteral("so")), GetNgayky(mMaBC), kCertDetail);
    KeoTieudeRpt(*this);

    float y = 0;
    switch (m_layout) {
    case CertificateLayout::Certificate: {
        const float W = w(1) + w(2) + w(3) + w(4), x0 = (P - W) / 2;
        y = 3500;
        const QString rows[3][4] = {{GetTuSinhvien(mMaSVDau) + QStringLiteral(" :"), QStringLiteral("mNhanHoten"), key(QStringLiteral("masv")), QStringLiteral("mNhanMaso")},
                                    {key(QStringLiteral("ngaysinh")), QStringLiteral("mNhanNgaysinh"), key(QStringLiteral("noisinh")), QStringLiteral("mNhanNoisinh")},
                                    {key(QStringLiteral("socmnd")), QStringLiteral("mNhanSoCMND"), key(QStringLiteral("ngaycapcmnd")), QStringLiteral("mNhanNgaycapCMND")}};
        for (int i = 0; i < 3; ++i) {
            caption(x0, y, w(1), rows[i][0]);
            value(x0 + w(1), y, w(2), rows[i][1], i == 0);
            caption(x0 + w(1) + w(2), y, w(3), rows[i][2]);
            value(x0 + w(1) + w(2) + w(3), y, w(4), rows[i][3], false);
            y += rh;
        }
        y = 3500 + 3 * rh + 100;
        const float h = GetChieucaoND(mMaBC, QStringLiteral("noidung"));
        value(x0 - 500, y, W + 500, QStringLiteral("mNhanNoidung"), false, h);
        y += h + 100;
        break;
    }
    case CertificateLayout::Certificate2: {
        const float W = w(1) + w(2), x0 = (P - W) / 2;
        const float h1 = GetChieucaoND(mMaBC, QStringLiteral("noidung1"));
        value(750, 2600, P - 1500, QStringLiteral("mNhanNoidung1"), false, h1);
        y = 2600 + h1 + 100;
        const QString rows[5][2] = {{GetTuSinhvien(mMaSVDau) + QStringLiteral(" :"), QStringLiteral("mNhanHoten")},
                                    {key(QStringLiteral("ngaysinh")), QStringLiteral("mNhanNgaysinh")},
                                    {key(QStringLiteral("masv")), QStringLiteral("mNhanMaso")},
                                    {key(QStringLiteral("khoahoc")), QStringLiteral("mNhanKhoahoc")},
                                    {key(QStringLiteral("nganhhoc")), QStringLiteral("mNhanNganhhoc")}};
        for (const auto &row : rows) {
            caption(x0, y, w(1), row[0]);
            value(x0 + w(1), y, w(2), row[1], true);
            y += rh;
        }
        y += 100;
        const float h2 = GetChieucaoND(mMaBC, QStringLiteral("noidung2"));
        value(750, y, P - 1500, QStringLiteral("mNhanNoidung2"), false, h2);
        y += h2 + 100;
        break;
    }
    case CertificateLayout::ProvisionalGraduation: {
        const float W = w(1) + w(2) + w(3) + w(4), x0 = (P - W) / 2;
        y = 3500;
        const QString rows[4][4] = {{QStringLiteral("sinhvien"), QStringLiteral("mNhanHoten"), QStringLiteral("gioitinh"), QStringLiteral("mNhanGioitinh")},
                                    {QStringLiteral("ngaysinh"), QStringLiteral("mNhanNgaysinh"), QStringLiteral("noisinh"), QStringLiteral("mNhanNoisinh")},
                                    {QStringLiteral("lop"), QStringLiteral("mNhanLop"), QStringLiteral("masv"), QStringLiteral("mNhanMaso")},
                                    {QStringLiteral("hedaotao"), QStringLiteral("mNhanHedaotao"), QStringLiteral("khoahoc"), QStringLiteral("mNhanKhoahoc")}};
        for (int i = 0; i < 4; ++i) {
            caption(x0, y, w(1), key(rows[i][0]));
            value(x0 + w(1), y, w(2), rows[i][1], i == 0);
            caption(x0 + w(1) + w(2), y, w(3), key(rows[i][2]));
            value(x0 + w(1) + w(2) + w(3), y, w(4), rows[i][3], false);
            y += rh;
        }
        caption(x0, y, w(1), key(QStringLiteral("nganhhoc")));
        value(x0 + w(1), y, P - x0 - w(1), QStringLiteral("mNhanNganhhoc"), false);
        y = 3500 + 5 * rh + 100;
        const float h1 = GetChieucaoND(mMaBC, QStringLiteral("noidung1"));
        value(750, y, P - 1500, QStringLiteral("mNhanNoidung1"), false, h1);
        y += h1 + 100;
        caption(x0, y, w(5), key(QStringLiteral("dtbtn")));
        value(x0 + w(5), y, 2000, QStringLiteral("mNhanDiemTB"), true);
        caption(x0 + w(1) + w(2), y, w(6), key(QStringLiteral("xeploaitn")));
        value(x0 + w(1) + w(2) + w(6), y, 2000, QStringLiteral("mNhanXeploai"), true);
        y += rh;
        caption(x0, y, w(7), key(QStringLiteral("quyetdinhtn")));
        value(x0 + w(7), y, P - x0 - w(7), QStringLiteral("mNhanQuyetdinh"), false);
        y += rh + 100;
        const float h2 = GetChieucaoND(mMaBC, QStringLiteral("noidung2"));
        value(750, y, P - 1500, QStringLiteral("mNhanNoidung2"), false, h2);
        y += h2 + 100;
        break;
    }
    }
    BuildRptSignature(mMaBC, *this, y, QStringLiteral("No"), kCertDetail);
    SetupRptHeader(*this, mMaBC, P);
    ClearHyperlinks(*this);
}

void rptCertificate::ReportStart()
{
    SetupPage(*this, mMaBC);
    detail().clear();
    TaoGiayCN();
    // Each certificate takes a page of its own.
    detail().height = paperHeight() - pageSettings.topMargin - pageSettings.bottomMargin;
    detail().startsDocument = [this] { return m_identity; };
}

void rptCertificate::setValue(const QString &name, const QString &text)
{
    if (report::Label *l = detail().label(name))
        l->caption = text;
}

void rptCertificate::FetchData(bool &eof)
{
    if (m_next >= m_rows.size()) {
        eof = true;
        return;
    }
    const Row &r = m_rows.at(m_next++);
    auto f = [&](const char *name) { return r.value(QString::fromLatin1(name).toLower()); };
    const QString maSV = text(f("MaSV"));
    const QString born = gNgaysinhField.isEmpty() ? QStringLiteral("ngaysinh") : gNgaysinhField.toLower();
    const QString name = (text(f("Holot")) + QLatin1Char(' ') + text(f("Ten"))).toUpper();
    const QString birth = dateText(r.value(born));
    m_identity = QStringList{name, text(f("Maso")).isEmpty() ? maSV : text(f("Maso"))};
    setValue(QStringLiteral("mNhanHoten"), name);
    setValue(QStringLiteral("mNhanMaso"), text(f("Maso")));
    setValue(QStringLiteral("mNhanNgaysinh"), birth);
    switch (m_layout) {
    case CertificateLayout::Certificate:
        setValue(QStringLiteral("mNhanNoisinh"), text(f("Noisinh")));
        setValue(QStringLiteral("mNhanSoCMND"), text(f("SoCMND")));
        setValue(QStringLiteral("mNhanNgaycapCMND"), dateText(f("NgaycapCMND")));
        setValue(QStringLiteral("mNhanNoidung"), ThayTheTruongSV(maSV, mMauNoidung));
        break;
    case CertificateLayout::Certificate2:
        setValue(QStringLiteral("mNhanKhoahoc"), modGlobal::GetKhoahocSV(maSV));
        setValue(QStringLiteral("mNhanNganhhoc"), GetNganhSVText(maSV));
        setValue(QStringLiteral("mNhanNoidung1"), ThayTheTruongSV(maSV, mMauNoidung));
        setValue(QStringLiteral("mNhanNoidung2"), ThayTheTruongSV(maSV, mMauNoidung2));
        break;
    case CertificateLayout::ProvisionalGraduation: {
        const QVariant sex = f("Gioitinh");
        setValue(QStringLiteral("mNhanGioitinh"), sex.isNull() ? QString() : GetGioitinh(db::Value(sex).toInt()));
        setValue(QStringLiteral("mNhanNoisinh"), text(f("Noisinh")));
        setValue(QStringLiteral("mNhanLop"), GetTenlop(maSV.left(8)));
        setValue(QStringLiteral("mNhanHedaotao"), GetNoidungBC(QStringLiteral("chinhquy")));
        setValue(QStringLiteral("mNhanKhoahoc"), modGlobal::GetKhoahocSV(maSV));
        setValue(QStringLiteral("mNhanNganhhoc"), GetNganhSVText(maSV));
        setValue(QStringLiteral("mNhanNoidung1"), ThayTheTruongSV(maSV, mMauNoidung));
        setValue(QStringLiteral("mNhanNoidung2"), ThayTheTruongSV(maSV, mMauNoidung2));
        setValue(QStringLiteral("mNhanDiemTB"), averageText(f("DTBTL")));
        const QVariant rank = f("Hangtotnghiep");
        setValue(QStringLiteral("mNhanXeploai"), rank.isNull() ? QString() : modDiem::XeploaiTiengAnh(text(rank)));
        setValue(QStringLiteral("mNhanQuyetdinh"), GetQDSV(maSV));
        break;
    }
    }
    m_notes << name + QStringLiteral(" - ") + birth;
    eof = false;
}

void rptCertificate::ReportEnd()
{
    // One entry per printed student, written together after the pages.
    try {
        db::Transaction tx(gConnection);
        for (const QString &note : std::as_const(m_notes))
            modHethong::GhiNhatky(logWindow(), QString(), note);
        tx.commit();
    } catch (const db::DbError &) {
        // The log never stops a print.
    }
    m_notes.clear();
}

} // namespace transcripts
