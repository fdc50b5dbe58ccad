/*
 * Lays out the registration result of a group of students for one term, one student after another
 * on a single vertical strip, each starting a page. SetupReport reads page settings, column
 * widths, students and sections first, then draws; VeKetquaSV draws one student from a given
 * height and returns the height where it ended, which becomes the next student's start. The column
 * widths come from a shared global that must be loaded before SetupReport runs, which the show
 * routine registered at the end takes care of.
 */
#include "registration/rptKQDangkyhoc.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "reports/ShowReport.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modDocso.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"

#include <QHash>
#include <QSqlQuery>

namespace {

const QString kKQDKH = QStringLiteral("KQDKH");
// The order is that of the printed columns. These names fetch the heading texts, and the
// alignments, the widths and the cells array in VeKetquaSV follow the same ten positions, so a
// column has to be moved in all of them.
const char *const kCotKQDKH[] = {"stt", "malhp", "tenlhp", "hocphan", "giaovien", "sotc", "tkb", "tuanhoc", "hocphi", "ghichu"};
// Alignment of each column's row cells: 0 left, 1 right, 2 centre.
const int kCanhKQDKH[] = {2, 2, 2, 0, 0, 2, 0, 0, 1, 2};

QString kqText(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

// Falls back when the stored value is not a number or is not above zero, so an empty or "0"
// RowHeight gives rows of 300 rather than rows without height.
float kqSetting(const QString &column, float fallback)
{
    bool ok = false;
    const float v = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), kKQDKH, column).toFloat(&ok);
    return ok && v > 0 ? v : fallback;
}

// A table cell: thin left and top edges, the right edge on the last column,
// the bottom edge on the total row.
report::Label *kqCell(report::Report &r, float x, float y, float w, float h, const QString &text, bool bold, int align,
                      const QString &key, bool right, bool bottom)
{
    // A cell leaves its right edge to the left edge of its neighbour, which is why just the last
    // column asks for one.
    return AddRptLabel(r, x, y, w, h, text, QStringLiteral("Arial"), bold, false, false, 10, align, 1, key, 1, right ? 1 : 0, 1,
                       bottom ? 1 : 0, QStringLiteral("Detail"));
}

// Numbers are never broken over lines: a number too long for its cell is set smaller.
void kqNumber(report::Label *l)
{
    if (l)
        l->wordWrap = false;
}

} // namespace

// The order matters: the page is set up before its print width is read, and the texts are loaded
// before drawing asks for them. Both queries finish before the first label is placed.
void rptKQDangkyhoc::SetupReport(const QString &sMaSVs, const QString &maHK)
{
    reportCode = kKQDKH;
    SetupPage(*this, kKQDKH);
    mRong = PrintWidthOf(*this);
    mChieucaoDong = kqSetting(QStringLiteral("RowHeight"), 300);
    mChieucaoTieude = kqSetting(QStringLiteral("HeaderHeight"), 600);
    LoadNoidungBC(kKQDKH);
    // Stops before anything is drawn, as the drawing code indexes ten widths without checking.
    if (gDorongcot.count() < 10)
        throw db::DbError(QStringLiteral("Báo cáo KQDKH chưa có đủ độ rộng của 10 cột."));
    mDorong.clear();
    // The global counts its columns from 1 and mDorong from 0, so gDorongcot[1] becomes
    // mDorong.at(0).
    for (int i = 1; i <= 10; ++i)
        mDorong << float(gDorongcot[i]);

    // The group's students and their sections of the term, read once.
    const QStringList codes = db::codelist::parse(sMaSVs);
    QVector<SinhvienKQ> students;
    // Maps the upper-cased student code to an index in students, which stays valid while the
    // vector grows; a pointer to an element would not.
    QHash<QString, int> at;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), codes, p);
    // The sort here fixes the order of the pages: class name, then TT, then student code. A
    // student whose MaL has no row in Lop is left out.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten, A.Maso, A.Ngaysinh, B.Tenlop FROM Sinhvien A, Lop B "
                                       "WHERE A.MaL = B.MaL AND %1 ORDER BY B.Tenlop, A.TT, A.MaSV")
                            .arg(in),
                        p, [&](const QSqlQuery &q) {
                            SinhvienKQ s;
                            s.maSV = q.value(0).toString();
                            s.hoten = (kqText(q.value(1)) + QLatin1Char(' ') + kqText(q.value(2))).toUpper();
                            s.maso = kqText(q.value(3));
                            const QDate born = db::Value(q.value(4)).toDate();
                            s.ngaysinh = born.isValid() ? FormatNgayRpt(born.toString(QStringLiteral("dd/MM/yyyy")), false) : QString();
                            s.lop = kqText(q.value(5));
                            at.insert(s.maSV.toUpper(), int(students.size()));
                            students << s;
                        });
    // The second statement reuses the same IN clause, so it needs the same values again, with the
    // term added for the placeholder behind it.
    db::Params pr = p;
    pr << maHK;
    // The left joins keep a section whose course or teacher is not found, and its cells are
    // printed blank. Within a student the rows follow Thoidiem, which is the order they are
    // numbered in.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaLHP, B.Tenlop, H.Hocphan, G.Hoten, B.SoTC, B.TKB, B.Tuanhoc, "
                                       "A.HocphiPhainop FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                       "LEFT JOIN Hocphan H ON H.MaHP = B.MaHP LEFT JOIN Giaovien G ON G.MaGV = B.MaGV "
                                       "WHERE %1 AND B.MaHK = ? ORDER BY A.MaSV, A.Thoidiem, A.MaLHP")
                            .arg(in),
                        pr, [&](const QSqlQuery &q) {
                            const auto it = at.constFind(q.value(0).toString().toUpper());
                            // Drops sections of students the first query did not return, for
                            // instance for want of a class row.
                            if (it == at.constEnd())
                                return;
                            // The values are matched to the fields by position, not in the order
                            // of the query: column 5 (SoTC) comes after 6 and 7. It and the fee
                            // stay variants so that a null can still be told from zero.
                            students[it.value()].rows << Dong{q.value(1).toString(), SectionClasses(kqText(q.value(2)), kqText(q.value(3))),
                                                              kqText(q.value(3)),
                                                              kqText(q.value(4)), kqText(q.value(6)), kqText(q.value(7)),
                                                              q.value(5), q.value(8)};
                        });

    modFillbar::Progress progress(qint32(students.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
    // One strip, each student starting a page.
    float origin = 0;
    for (const SinhvienKQ &s : std::as_const(students)) {
        // The first student starts at 0 and needs no break. If he ends at 9000, the page break and
        // the second student both start at 9000.
        if (origin > 0)
            detail().newPageAt(origin);
        origin = VeKetquaSV(s, maHK, origin);
        progress.step();
    }
}

// Uses mRong, so SetupReport must have run before.
void rptKQDangkyhoc::ReportStart()
{
    SetupRptHeader(*this, kKQDKH, mRong);
    ClearHyperlinks(*this);
}

float rptKQDangkyhoc::headerRow(float y)
{
    float x = 0;
    float total = 0;
    for (float w : std::as_const(mDorong))
        total += w;
    // Centres the table: a print width of 11000 with columns adding up to 10000 starts at 500.
    // VeKetquaSV works out the same left edge for its rows, and the two must agree for headings
    // and cells to line up.
    x = (mRong - total) / 2;
    for (int i = 0; i < 10; ++i) {
        kqCell(*this, x, y, mDorong.at(i), mChieucaoTieude, GetNoidungBC(QLatin1String(kCotKQDKH[i])), true, 2,
               QStringLiteral("TDTAB"), i == 9, false);
        x += mDorong.at(i);
    }
    return y + mChieucaoTieude;
}

// Moves y down block by block: report header, title and term, identity lines, table with its
// total, signatures. Heights are measured on the common strip, not from the top of a page.
float rptKQDangkyhoc::VeKetquaSV(const SinhvienKQ &s, const QString &maHK, float origin)
{
    float y = origin;
    detail().startDocument(origin, {s.hoten, s.maso});
    BuildRptHeader(*this, kKQDKH, y, QStringLiteral("No"), QStringLiteral("No"), QStringLiteral("Detail"));
    y += 300;
    AddLabelDetail(*this, 0, y, mRong, 360, GetTruongBaocao(kKQDKH, QStringLiteral("Tieude")).toUpper(), QStringLiteral("Arial"),
                   true, false, false, 14, 2, 0, QStringLiteral("TDBC1"));
    y += 360;
    AddLabelDetail(*this, 0, y, mRong, 300, GetNoidungBC(QStringLiteral("hocky")) + QLatin1Char(' ') + modGlobal::TenHockyNgan(maHK, false),
                   QStringLiteral("Arial"), true, false, false, 11, 2, 0, QStringLiteral("TDBC2"));
    // The identity block is 8500 wide: 1500 for a label and 3500 for its value, then from 5000
    // another label of 1500 and a value of 2000.
    const float x0 = (mRong - 8500) / 2;
    const auto identity = [&](float top, const QString &label, const QString &value, float x, float w, bool bold) {
        AddLabelDetail(*this, x, top, 1500, 300, GetNoidungBC(label) + QStringLiteral(" :"), QStringLiteral("Arial"), false, false,
                       false, 10, 0, 1, QStringLiteral("TD"));
        AddLabelDetail(*this, x + 1500, top, w, 300, value, QStringLiteral("Arial"), bold, false, false, 10, 0, 1, QStringLiteral("ND"));
    };
    y += 400;
    identity(y, QStringLiteral("hovaten"), s.hoten, x0, 3500, true);
    identity(y, QStringLiteral("masv"), s.maso, x0 + 5000, 2000, false);
    y += 300;
    identity(y, QStringLiteral("ngaysinh"), s.ngaysinh, x0, 3500, false);
    identity(y, QStringLiteral("lop"), s.lop, x0 + 5000, 2000, false);
    y += 400;

    // Kept so that the heading's extent can be given to repeatHeading once the end of the table is
    // known.
    const float headingTop = y;
    y = headerRow(y);
    float tableLeft = mRong;
    for (float w : std::as_const(mDorong))
        tableLeft -= w;
    tableLeft /= 2;
    double credits = 0;
    qint64 fee = 0;
    int n = 0;
    // Begins at the total row's position, so for a student without sections the block kept
    // together starts there.
    float lastRow = y;
    for (const Dong &d : s.rows) {
        lastRow = y;
        // A missing fee prints as a blank cell and adds nothing to the sum, while a stored zero is
        // still formatted as a number.
        const QString fees = d.hocphi.isNull() ? QString() : FormatSo(d.hocphi.toLongLong());
        // Ten texts in column order. The last one, the remark, is left empty on every row.
        const QString cells[10] = {QString::number(++n), d.maLHP,  d.tenlop,  d.hocphan, d.giaovien,
                                   d.soTC.isNull() ? QString() : QString::number(d.soTC.toDouble()),
                                   d.tkb,                d.tuanhoc, fees,      QString()};
        if (!d.soTC.isNull())
            credits += d.soTC.toDouble();
        if (!d.hocphi.isNull())
            fee += d.hocphi.toLongLong();
        float x = tableLeft;
        for (int i = 0; i < 10; ++i) {
            report::Label *l = kqCell(*this, x, y, mDorong.at(i), mChieucaoDong, cells[i], false, kCanhKQDKH[i],
                                      QStringLiteral("NDTAB"), i == 9, true);
            // The running number, the credits and the fee.
            if (i == 0 || i == 5 || i == 8)
                kqNumber(l);
            x += mDorong.at(i);
        }
        y += mChieucaoDong;
    }
    // In the total row the first five columns merge into one cell for the caption and columns
    // seven and eight into a blank one, so its five cells span the same width as the ten above.
    const float w15 = mDorong.at(0) + mDorong.at(1) + mDorong.at(2) + mDorong.at(3) + mDorong.at(4);
    const float w78 = mDorong.at(6) + mDorong.at(7);
    float x = tableLeft;
    kqCell(*this, x, y, w15, mChieucaoDong, GetNoidungBC(QStringLiteral("tongcong")) + QStringLiteral(" :"), false, 2,
           QStringLiteral("NDTAB"), false, true);
    x += w15;
    kqNumber(kqCell(*this, x, y, mDorong.at(5), mChieucaoDong, QString::number(credits), false, 2, QStringLiteral("NDTAB"), false, true));
    x += mDorong.at(5);
    kqCell(*this, x, y, w78, mChieucaoDong, QString(), false, 0, QStringLiteral("NDTAB"), false, true);
    x += w78;
    kqNumber(kqCell(*this, x, y, mDorong.at(8), mChieucaoDong, FormatSo(fee), false, 1, QStringLiteral("NDTAB"), false, true));
    x += mDorong.at(8);
    kqCell(*this, x, y, mDorong.at(9), mChieucaoDong, QString(), false, 2, QStringLiteral("NDTAB"), true, true);
    y += mChieucaoDong;
    // Rows running onto the next page go under the header row again; the last
    // row, the total and the signatures stay together.
    detail().repeatHeading(headingTop, headingTop + mChieucaoTieude, y);
    y += 100;
    BuildRptSignature(kKQDKH, *this, y, GetNgayky(kKQDKH), QStringLiteral("Detail"));
    // Called after the signatures so that the block reaches from the last section row to the end
    // of the student's part.
    detail().keepTogether(lastRow, y);
    return y;
}

namespace {

// Nothing reads this constant; its initialiser is there to register the routine under its name
// while static objects are set up. The first function prepares the report from its arguments, the
// second supplies sample arguments.
[[maybe_unused]] const bool kKQDangkyhocRoutine = [] {
    report::registerShowRoutine(QStringLiteral("ShowRptKQDangkyhoc"), QStringLiteral("BC_KQDKH"), [](const report::ReportArgs &args) {
        // Fills the widths SetupReport reads. Without it, the report would be laid out with
        // whatever the shared global last held, or be refused for having fewer than ten.
        modGlobal::LoadDorongcot(kKQDKH);
        auto r = std::make_shared<rptKQDangkyhoc>();
        gBaocao = r;
        r->SetupReport(args.value(QStringLiteral("MaSVs")), args.value(QStringLiteral("MaHK")));
        return report::PreparedReport{r, QStringLiteral("Kq đăng ký")};
    }, [] {
        using namespace report::samples;
        const QStringList students = longestNamedStudents(3, QStringLiteral("C"));
        // value(0) gives an empty text when no student was found, where first() on an empty list
        // would be invalid. The whole-class sample tests for an empty list itself and can use
        // first().
        QVector<report::ReportSample> out{sample(QStringLiteral("long names"), {{QStringLiteral("MaSVs"), quoted(students)},
                                                                                {QStringLiteral("MaHK"), busiestTermOf(students.value(0))}})};
        const QStringList wholeClass = largestClass(50, QStringLiteral("C"));
        if (!wholeClass.isEmpty())
            out << sample(QStringLiteral("a whole class"), {{QStringLiteral("MaSVs"), quoted(wholeClass)},
                                                            {QStringLiteral("MaHK"), busiestTermOf(wholeClass.first())}});
        return out;
    });
    return true;
}();

} // namespace
