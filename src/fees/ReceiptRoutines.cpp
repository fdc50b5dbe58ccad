// The receipt print routines and their show-routines: the payment windows
// print through the modal preview, the renderer and the batch tools by name.
#include "fees/ReceiptKit.h"
#include "fees/modHocphi.h"
#include "fees/rptPhieuthu.h"
#include "reports/ReportSamples.h"

#include "shared/Globals.h"

#include <memory>

namespace {

const QString kTitle = QStringLiteral("Phiếu thu");
// The reason of the samples: as long as the receipt's one-line field takes.
const QString kLongReason = QStringLiteral("Học phí học kỳ 1 năm học 2024-2025 và bảo hiểm y tế, bảo hiểm tai nạn");

// Builds the report ready to show. gBaocao is pointed at the new report before SetupReport runs,
// so code reached from the setup finds this receipt there and not the previous one. The returned
// value shares ownership with the local pointer, which keeps the report alive after this function
// ends. The other two makers follow the same order.
report::PreparedReport makePhieuthu(const QString &soCT, const QDate &ngay, const QString &maSV, const QString &noidungthu,
                                    qint64 sotien, bool bansao, bool inmau, bool innoidung)
{
    auto r = std::make_shared<rptPhieuthu>();
    gBaocao = r;
    r->SetupReport(soCT, ngay, maSV, noidungthu, sotien, bansao, inmau, innoidung);
    return {r, kTitle};
}

report::PreparedReport makePhieuthu153(const QString &loaiphi, const QString &hinhthuc, const QString &soCT,
                                       const QDate &ngay, const QString &maSV, const QString &lydo, qint64 sotien,
                                       bool bansao, bool inmau, bool innoidung)
{
    auto r = std::make_shared<rptPhieuthu153>();
    gBaocao = r;
    r->SetupReport(loaiphi, hinhthuc, soCT, ngay, maSV, lydo, sotien, bansao, inmau, innoidung);
    return {r, kTitle};
}

// Takes only the key of a payment (student, term, Lan) and the copy flag; no amount, date or
// reason is handed over, unlike the other two receipts.
report::PreparedReport makePhieuthuGTGT(const QString &maSV, const QString &maHK, qint64 lan, bool bansao)
{
    auto r = std::make_shared<rptPhieuthuGTGT>();
    gBaocao = r;
    r->SetupReport(maSV, maHK, lan, bansao);
    return {r, QStringLiteral("Phiếu thu GTGT")};
}

// Stops an invalid date before a receipt is built. It is evaluated as an argument of the maker, so
// when it throws, no report has been created and gBaocao still points at the earlier one.
QDate checkedDate(const QDate &d)
{
    if (!d.isValid())
        throw db::DbError(QStringLiteral("Ngày nộp không hợp lệ."));
    return d;
}

} // namespace

namespace modHocphi {

void InPhieuthu(const QString &soCT, const QDate &ngay, const QString &maSV, const QString &noidungthu, qint64 sotien,
                bool bansao, bool inmau, bool innoidung)
{
    // Set before the report is built and shown, with the same code that RegisterShowRoutines
    // passes as the right of the show-routines. It stays set when the date check on the next line
    // throws.
    gMaNDBaocao = QStringLiteral("BC_BLAI");
    report::ShowPreviewModal(makePhieuthu(soCT, checkedDate(ngay), maSV, noidungthu, sotien, bansao, inmau, innoidung));
}

void InPhieuthu153(const QString &loaiphi, const QString &hinhthuc, const QString &soCT, const QDate &ngay,
                   const QString &maSV, const QString &lydo, qint64 sotien, bool bansao, bool inmau, bool innoidung)
{
    gMaNDBaocao = QStringLiteral("BC_BLAI");
    // The maker runs to its end before the preview is called, so an error in the date or the setup
    // reaches the payment window without a preview having opened.
    report::ShowPreviewModal(
        makePhieuthu153(loaiphi, hinhthuc, soCT, checkedDate(ngay), maSV, lydo, sotien, bansao, inmau, innoidung));
}

void InPhieuthuGTGT(const QString &maSV, const QString &maHK, qint64 lan, bool bansao)
{
    // No date check is needed here, since the caller passes none.
    gMaNDBaocao = QStringLiteral("BC_BLAI");
    report::ShowPreviewModal(makePhieuthuGTGT(maSV, maHK, lan, bansao));
}

} // namespace modHocphi

namespace receipts {

// Registers each receipt under a name with its right, a function that builds it from text
// arguments and a function that gives sample arguments. Registrations.cpp calls this while a
// namespace-scope constant is initialised, when globals of other source files may not exist yet.
// The connection, the titles and the sample reason are therefore touched only inside the lambdas;
// keep it so when adding a routine.
void RegisterShowRoutines()
{
    using report::ReportArgs;
    const QString right = QStringLiteral("BC_BLAI");
    // Arguments: SoCT, Ngay (dd/MM/yyyy, today when empty), MaSV, Noidungthu,
    // Sotien, Bansao, Inmau, Innoidung (0/1; the whole receipt by default).
    report::registerShowRoutine(QStringLiteral("ShowRptPhieuthu"), right, [](const ReportArgs &a) {
        // The date passes two steps: argDate gives today for empty text and an invalid date for
        // text it can't read, and checkedDate turns the latter into an error. "31/02/2024" thus
        // stops the print instead of falling back to today.
        return makePhieuthu(a.value(QStringLiteral("SoCT")), checkedDate(argDate(a, QStringLiteral("Ngay"))),
                            a.value(QStringLiteral("MaSV")), a.value(QStringLiteral("Noidungthu")),
                            argMoney(a, QStringLiteral("Sotien")), argFlag(a, QStringLiteral("Bansao"), false),
                            argFlag(a, QStringLiteral("Inmau"), true), argFlag(a, QStringLiteral("Innoidung"), true));
    }, [] {
        using namespace report::samples;
        // The flags are left out, so the defaults above apply: not a copy, with both Inmau and
        // Innoidung on. The fixed date keeps the sample the same from day to day.
        return QVector<report::ReportSample>{sample(
            QStringLiteral("long name and reason, large amount"),
            {{QStringLiteral("SoCT"), QStringLiteral("123456")}, {QStringLiteral("Ngay"), QStringLiteral("05/09/2024")},
             {QStringLiteral("MaSV"), longestNamedStudents(1).value(0)}, {QStringLiteral("Sotien"), QStringLiteral("187654321")},
             {QStringLiteral("Noidungthu"), kLongReason}})};
    });
    // The same with Loaiphi, Hinhthuc and Lydo in place of Noidungthu.
    report::registerShowRoutine(QStringLiteral("ShowRptPhieuthu153"), right, [](const ReportArgs &a) {
        // The first two texts are passed on as given; the date, amount and flags go through the
        // same helpers and defaults as in ShowRptPhieuthu.
        return makePhieuthu153(a.value(QStringLiteral("Loaiphi")), a.value(QStringLiteral("Hinhthuc")),
                               a.value(QStringLiteral("SoCT")), checkedDate(argDate(a, QStringLiteral("Ngay"))),
                               a.value(QStringLiteral("MaSV")), a.value(QStringLiteral("Lydo")),
                               argMoney(a, QStringLiteral("Sotien")), argFlag(a, QStringLiteral("Bansao"), false),
                               argFlag(a, QStringLiteral("Inmau"), true), argFlag(a, QStringLiteral("Innoidung"), true));
    }, [] {
        using namespace report::samples;
        // Loaiphi takes the constant the tuition sums use to pick tuition payments, so the sample
        // follows it if that code changes.
        return QVector<report::ReportSample>{sample(
            QStringLiteral("long name and reason, large amount"),
            {{QStringLiteral("SoCT"), QStringLiteral("123456")}, {QStringLiteral("Ngay"), QStringLiteral("05/09/2024")},
             {QStringLiteral("MaSV"), longestNamedStudents(1).value(0)}, {QStringLiteral("Sotien"), QStringLiteral("187654321")},
             {QStringLiteral("Loaiphi"), modHocphi::MaKTHocphi}, {QStringLiteral("Hinhthuc"), QStringLiteral("Tiền mặt")},
             {QStringLiteral("Lydo"), kLongReason}})};
    });
    // The stored payment MaSV, MaHK, Lan; Bansao.
    report::registerShowRoutine(QStringLiteral("ShowRptPhieuthuGTGT"), right, [](const ReportArgs &a) {
        // Lan is read as a whole number; empty or non-numeric text gives 0, which is passed on as
        // it is.
        return makePhieuthuGTGT(a.value(QStringLiteral("MaSV")), a.value(QStringLiteral("MaHK")),
                                a.value(QStringLiteral("Lan")).toLongLong(), argFlag(a, QStringLiteral("Bansao"), false));
    }, [] {
        using namespace report::samples;
        // The stored payment of the student with the longest name.
        const db::Recordset rs = gConnection.query(
            QStringLiteral("SELECT H.MaSV, H.MaHK, H.Lan FROM Hocphi H JOIN Sinhvien A ON A.MaSV = H.MaSV "
                           "ORDER BY length(A.Holot) + length(A.Ten) DESC, H.MaSV, H.MaHK, H.Lan LIMIT 1"));
        // Without a stored payment there is no key to build a sample from, and reading row 0 below
        // needs a row. The inner join also leaves out payments whose student is not in Sinhvien.
        // The codes at the end of the ordering settle ties between equally long names, so the same
        // data gives the same sample.
        if (rs.isEmpty())
            return QVector<report::ReportSample>();
        // The column numbers follow the SELECT list: student, term, Lan. Lan goes out as text
        // because arguments are text, and the routine above converts it back.
        return QVector<report::ReportSample>{sample(QStringLiteral("long name"), {{QStringLiteral("MaSV"), rs.at(0, 0).toString()},
                                                                                   {QStringLiteral("MaHK"), rs.at(0, 1).toString()},
                                                                                   {QStringLiteral("Lan"), rs.at(0, 2).toString()}})};
    });
}

} // namespace receipts
