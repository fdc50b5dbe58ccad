#include "transcripts/rptTermTranscript.h"

#include "grades/modDiem.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/RecordText.h"
#include "shared/db/CodeKey.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modFillbar.h"
#include "shared/modGlobal.h"
#include "transcripts/TranscriptFlow.h"
#include "shared/db/Dialect.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace transcripts {
namespace {

const QString kFont = QStringLiteral("Arial");
const QString kDetail = QStringLiteral("Detail");

float sectionHeight(const QString &maBC, const QString &column, float fallback)
{
    bool ok = false;
    const float v = modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), maBC, column).toFloat(&ok);
    return ok && v > 0 ? v : fallback;
}

Row rowOf(const QSqlQuery &q)
{
    Row r;
    const QSqlRecord rec = q.record();
    for (int i = 0; i < rec.count(); ++i)
        r.insert(rec.fieldName(i).toLower(), q.value(i));
    return r;
}

QString key(const QString &maSV, const QString &maLHP)
{
    return db::codeKey(maSV) + QLatin1Char('|') + db::codeKey(maLHP);
}

QString numberOrEmpty(const QVariant &v)
{
    return v.isNull() ? QString() : plainNumber(db::Value(v).toDouble());
}

} // namespace

QString reportCodeOf(Period period)
{
    switch (period) {
    case Period::Term: return QStringLiteral("BDSVHK");
    case Period::Year: return QStringLiteral("BDSVNH");
    case Period::WholeCourse: return QStringLiteral("BDSVQT");
    }
    return {};
}

QStringList gradeTexts(const SectionLine &line)
{
    QStringList t(8);
    if (line.graded) {
        if (!line.dhp2.isNull() && !line.dhp1.isNull()) {
            t[0] = modDiem::gradeText(db::Value(line.dhp1).toFloat());
            // Derived from the grade as printed: 5.46 shows 5.5 and the letter of 5.5.
            const float shown = t[0].toFloat();
            t[1] = modDiem::DiemChu(shown);
            t[2] = plainNumber(modDiem::DiemBon(shown));
        }
        t[3] = line.dhp.isNull() ? QString() : modDiem::gradeText(db::Value(line.dhp).toFloat());
        t[4] = text(line.dhpChu);
        t[5] = numberOrEmpty(line.dhpBon);
        t[7] = text(line.ghichu);
    }
    t[6] = line.isNew ? QStringLiteral("x") : QString();
    return t;
}

TermFigures termFigures(const grades::StudentRecord &record, const QString &maHK)
{
    TermFigures f;
    const grades::Figure term = grades::termAverage(record, maHK, grades::GradeColumn::DHPBon);
    const grades::Figure total = grades::cumulative(record, maHK, grades::GradeColumn::DHPBon);
    f.termAverage = averageText(grades::averageValue(term.value));
    f.cumulativeAverage = averageText(grades::averageValue(total.value));
    f.accumulatedCredits = numberOrEmpty(grades::creditsValue(total.value == grades::kNoGrade ? grades::kNoGrade : total.credits));
    return f;
}

QString yearCumulative(const QHash<QString, Row> &termRows, const QString &maNH)
{
    for (const char digit : {'3', '2', '1'}) {
        const Row r = termRows.value(db::codeKey(maNH + QLatin1Char(digit)));
        const QVariant v = r.value(QStringLiteral("dtbtl"));
        if (!v.isNull())
            return averageText(v);
    }
    return {};
}

rptTermTranscript::rptTermTranscript(Period period) : m_period(period)
{
    reportCode = reportCodeOf(period);
}

float rptTermTranscript::width(int entry) const
{
    return entry >= 1 && entry <= gDorongcot.count() ? float(gDorongcot[entry]) : 0.0f;
}

void rptTermTranscript::SetupReport(const QString &sMaSVs, const QString &period)
{
    // Settings and names repeat from student to student: each is read once.
    db::Connection::ReadsKept keep(gConnection);
    m_lookups.clear();
    mMaBC = reportCodeOf(m_period);
    mDSMaSV = sMaSVs;
    mKy = m_period == Period::WholeCourse ? QString() : period.trimmed();
    SetupPage(*this, mMaBC);
    mRong = PrintWidthOf(*this);
    mChieucaoDong = sectionHeight(mMaBC, QStringLiteral("RowHeight"), 300);
    mChieucaoTieude = sectionHeight(mMaBC, QStringLiteral("HeaderHeight"), 600);
    LoadNoidungBC(mMaBC);
    mNgonngu = !gTiengViet ? QStringLiteral("EN") : (profile().DaotaoTiengAnh ? QStringLiteral("VN") : QString());
    mCotCuoi = TimCotCuoi(gDorongcot, 18, 5);
    mShowRenluyen = modRenluyen::GetShowRenluyen();

    const QVector<TermStudent> students = loadGroup(db::codelist::parse(sMaSVs));
    modFillbar::Progress progress(qint32(students.size()), QStringLiteral(" Đang tạo báo cáo . . ."));
    // One strip, each student starting a page.
    float y = 0;
    for (const TermStudent &s : students) {
        if (y > 0)
            detail().newPageAt(y);
        y = TaoBangdiem(s, y);
        if (profile().DaotaoTiengAnh)
            y = layoutNotes(*this, y, mRong);
        progress.step();
    }
}

void rptTermTranscript::ReportStart()
{
    SetupRptHeader(*this, mMaBC, mRong);
    ClearHyperlinks(*this);
}

QVector<TermStudent> rptTermTranscript::loadGroup(const QStringList &codes) const
{
    QVector<TermStudent> out;
    QHash<QString, int> at;
    {
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), codes, p);
        gConnection.forEach(QStringLiteral("SELECT A.* FROM Sinhvien A, Lop B WHERE A.MaL = B.MaL AND %1 ORDER BY B.Tenlop, A.TT").arg(in),
                            p, [&](const QSqlQuery &q) {
                                TermStudent s;
                                s.row = rowOf(q);
                                s.maSV = text(s.row.value(QStringLiteral("masv")));
                                s.hasRow = true;
                                at.insert(db::codeKey(s.maSV), int(out.size()));
                                out.append(s);
                            });
    }
    if (out.isEmpty())
        return out;
    QStringList found;
    for (const TermStudent &s : std::as_const(out))
        found << s.maSV;
    const unsigned parts = grades::Curriculum | grades::Enrolments | (m_period == Period::WholeCourse ? grades::Results : 0u);
    for (grades::StudentRecord &r : grades::loadStudents(found, parts))
        out[at.value(db::codeKey(r.maSV))].record = std::move(r);

    // The period's enrolments: one term, the terms of a year, or all.
    QString periodTest;
    db::Params periodParams;
    if (m_period == Period::Term) {
        periodTest = QStringLiteral(" AND B.MaHK = ?");
        periodParams << mKy;
    } else if (m_period == Period::Year) {
        periodTest = QStringLiteral(" AND ") + db::dialect::likeLiteral(QStringLiteral("B.MaHK"));
        periodParams << db::dialect::likePrefix(mKy);
    }
    QString nameColumn = QStringLiteral("Hocphan") + mNgonngu;
    if (!mNgonngu.isEmpty() && !modGlobal::KiemtraCot(QStringLiteral("Hocphan"), nameColumn))
        nameColumn = QStringLiteral("Hocphan");
    QHash<QString, SectionLine *> byKey;
    {
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("A.MaSV"), found, p);
        p << periodParams;
        gConnection.forEach(
            QStringLiteral("SELECT A.MaSV, A.MaLHP, A.Dangkymoi, A.Thoidiem, B.Tenlop, B.MaHP, B.MaHK, C.Maso, C.%1, C.Hocphan "
                           "FROM SinhvienLopHP A INNER JOIN LopHP B ON A.MaLHP = B.MaLHP LEFT JOIN Hocphan C ON B.MaHP = C.MaHP "
                           "WHERE %2%3")
                .arg(nameColumn, in, periodTest),
            p, [&](const QSqlQuery &q) {
                SectionLine l;
                l.maLHP = text(q.value(1));
                l.isNew = db::Value(q.value(2)).toInt() != 0;
                l.thoidiem = q.value(3);
                l.tenlop = SectionClasses(text(q.value(4)), text(q.value(9)));
                l.maHP = text(q.value(5));
                l.maHK = text(q.value(6));
                l.maso = text(q.value(7));
                l.name = text(q.value(8));
                out[at.value(db::codeKey(text(q.value(0))))].sections.append(l);
            });
    }
    for (TermStudent &s : out) {
        std::stable_sort(s.sections.begin(), s.sections.end(), [](const SectionLine &a, const SectionLine &b) {
            if (a.maHK != b.maHK)
                return a.maHK < b.maHK;
            const QDateTime ta = db::Value(a.thoidiem).toDateTime(), tb = db::Value(b.thoidiem).toDateTime();
            if (ta != tb)
                return ta < tb;
            return a.maLHP < b.maLHP;
        });
        for (SectionLine &l : s.sections)
            byKey.insert(key(s.maSV, l.maLHP), &l);
    }
    // Grade rows from the marks table of each section's grading kind; only the two known tables.
    for (const int kind : {1, 2}) {
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("K.MaSV"), found, p);
        p << kind << periodParams;
        gConnection.forEach(QStringLiteral("SELECT K.MaSV, K.MaLHP, K.DHP1, K.DHP2, K.DHP, K.DHPChu, K.DHPBon, K.Ghichu "
                                           "FROM KetquaLopHP%1 K INNER JOIN LopHP B ON K.MaLHP = B.MaLHP "
                                           "WHERE %2 AND B.MaKND = ?%3")
                                .arg(QString::number(kind), in, periodTest),
                            p, [&](const QSqlQuery &q) {
                                SectionLine *l = byKey.value(key(text(q.value(0)), text(q.value(1))));
                                if (!l)
                                    return;
                                l->graded = true;
                                l->dhp1 = q.value(2);
                                l->dhp2 = q.value(3);
                                l->dhp = q.value(4);
                                l->dhpChu = q.value(5);
                                l->dhpBon = q.value(6);
                                l->ghichu = q.value(7);
                            });
    }
    {
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), found, p);
        gConnection.forEach(QStringLiteral("SELECT * FROM TongketHK WHERE %1").arg(in), p, [&](const QSqlQuery &q) {
            const Row r = rowOf(q);
            out[at.value(db::codeKey(text(r.value(QStringLiteral("masv")))))].termRows.insert(
                db::codeKey(text(r.value(QStringLiteral("mahk")))), r);
        });
    }
    if (m_period == Period::Year) {
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), found, p);
        p << mKy;
        gConnection.forEach(QStringLiteral("SELECT * FROM TongketNH WHERE %1 AND MaNH = ?").arg(in), p, [&](const QSqlQuery &q) {
            const Row r = rowOf(q);
            out[at.value(db::codeKey(text(r.value(QStringLiteral("masv")))))].yearRow = r;
        });
    }
    return out;
}

void rptTermTranscript::TaoTieudeBang(float top)
{
    float x = mLe;
    auto cell = [&](float w, float y, float h, const QString &k, int right) {
        AddRptLabel(*this, x, y, w, h, GetNoidungBC(k), kFont, true, false, false, 10, 2, 1, QStringLiteral("TDTAB"), 1, right,
                    1, 0, kDetail);
    };
    const char *singles[] = {"stt", "malhp", "tenlhp", "mahp", "hocphan", "sotc"};
    for (int e = 5; e <= 10; ++e) {
        cell(width(e), top, mChieucaoTieude, QLatin1String(singles[e - 5]), CoCotCuoi(mCotCuoi, e));
        x += width(e);
    }
    const char *subs[] = {"diem10", "diemchu", "diem4"};
    for (const int first : {11, 14}) {
        const QString group = first == 11 ? QStringLiteral("dhpl1") : QStringLiteral("dhp");
        int count = 0;
        float w = 0;
        for (int e = first; e < first + 3; ++e) {
            w += width(e);
            count += width(e) != 0 ? 1 : 0;
        }
        // The group closes the table when its last visible column does.
        const int right = CoCotCuoi(mCotCuoi, first, first + 2);
        if (count == 1) {
            cell(w, top, mChieucaoTieude, group, right);
            x += w;
            continue;
        }
        const float gx = x;
        // A low heading row still splits in two: the layout grows both halves to their text.
        const float split = std::min(300.0f, mChieucaoTieude / 2);
        cell(w, top, split, group, right);
        x = gx;
        for (int e = first; e < first + 3; ++e) {
            cell(width(e), top + split, mChieucaoTieude - split, QLatin1String(subs[e - first]), CoCotCuoi(mCotCuoi, e));
            x += width(e);
        }
    }
    cell(width(17), top, mChieucaoTieude, QStringLiteral("dkmoi"), CoCotCuoi(mCotCuoi, 17));
    x += width(17);
    cell(width(18), top, mChieucaoTieude, QStringLiteral("ghichu"), CoCotCuoi(mCotCuoi, 18));
}

void rptTermTranscript::sectionRow(const TermStudent &s, const SectionLine &line, int number, float y)
{
    QStringList cells;
    // The running number keeps a sign position in the period tables.
    cells << (m_period == Period::WholeCourse ? QString::number(number) : QLatin1Char(' ') + QString::number(number));
    cells << line.maLHP << line.tenlop << line.maso << line.name << plainNumber(grades::credits(s.record, line.maHP));
    cells << gradeTexts(line);
    float x = mLe;
    for (int e = 5; e <= 18; ++e) {
        // A long name wraps; the layout makes the whole row taller.
        AddRptLabel(*this, x, y, width(e), mChieucaoDong, cells[e - 5], kFont, false, false, false, 10, e == 9 ? 0 : 2, 1,
                    QStringLiteral("NDTAB"), 1, CoCotCuoi(mCotCuoi, e), 1, 1, kDetail);
        x += width(e);
    }
}

void rptTermTranscript::fullRow(float y, const QString &caption, bool bold, const QString &formatKey)
{
    AddRptLabel(*this, mLe, y, mTongRong, mChieucaoDong, caption, kFont, bold, false, false, 10, 0, 1, formatKey, 1, 1, 1, 1,
                kDetail);
}

QString rptTermTranscript::termLine(const TermStudent &s, const QString &term) const
{
    const TermFigures f = termFigures(s.record, term);
    const Row stored = s.termRows.value(db::codeKey(term));
    const QString parts[][2] = {
        {QStringLiteral("sotcdangky"), plainNumber(grades::creditsOfTerm(s.record, term, false))},
        {QStringLiteral("sotcmoi"), plainNumber(grades::creditsOfTerm(s.record, term, true))},
        {QStringLiteral("dtbhocky"), f.termAverage},
        {QStringLiteral("dtbtichluy"), f.cumulativeAverage},
        {QStringLiteral("sotctichluytudau"), f.accumulatedCredits},
        {QStringLiteral("diemrenluyen"), numberOrEmpty(stored.value(QStringLiteral("diemrl")))},
    };
    // A figure the term does not have yet (a term under way) is left out, not printed empty.
    QStringList shown;
    for (const auto &p : parts)
        if (!p[1].isEmpty())
            shown << GetNoidungBC(p[0]) + QStringLiteral(": ") + p[1];
    return GetNoidungBC(QStringLiteral("ketqua")) + QStringLiteral(": ") + shown.join(QStringLiteral("; "));
}

float rptTermTranscript::sectionTable(const TermStudent &s, float top)
{
    mTongRong = 0;
    for (int e = 5; e <= 18; ++e)
        mTongRong += width(e);
    mLe = (mRong - mTongRong) / 2;
    // The rows one under the other; the layout repeats the header row over
    // the rows that run onto the next page.
    const float headerTop = top;
    TaoTieudeBang(top);
    float y = top + mChieucaoTieude;
    if (m_period != Period::WholeCourse) {
        for (int i = 0; i < s.sections.size(); ++i) {
            mDongCuoi = y;
            sectionRow(s, s.sections[i], i + 1, y);
            y += mChieucaoDong;
        }
        detail().repeatHeading(headerTop, headerTop + mChieucaoTieude, y);
        return y;
    }
    // Term by term: a heading row, the term's sections, its summary line.
    int number = 0;
    for (int i = 0; i < s.sections.size(); ++i) {
        const QString term = s.sections[i].maHK;
        if (i == 0 || term != s.sections[i - 1].maHK) {
            number = 0;
            fullRow(y, modGlobal::TenHocky(term, false), true, QStringLiteral("TDTAB"));
            // A term's heading row goes with its first section.
            detail().keepTogether(y, y + 2 * mChieucaoDong);
            y += mChieucaoDong;
        }
        mDongCuoi = y;
        sectionRow(s, s.sections[i], ++number, y);
        y += mChieucaoDong;
        if (i == s.sections.size() - 1 || s.sections[i + 1].maHK != term) {
            fullRow(y, termLine(s, term), false, QStringLiteral("NDKHAC"));
            y += mChieucaoDong;
        }
    }
    detail().repeatHeading(headerTop, headerTop + mChieucaoTieude, y);
    return y;
}

float rptTermTranscript::summary(const TermStudent &s, float top)
{
    const float w12 = width(1) + width(2), w34 = width(3) + width(4);
    mLe = (mRong - (w12 + w34)) / 2;
    float y = top + 200;
    auto line = [&](float x, float w, const QString &caption) {
        AddRptLabel(*this, x, y, w, mChieucaoDong, caption, kFont, false, false, false, 10, 0, 1, QStringLiteral("TD"), 0, 0, 0,
                    0, kDetail);
    };
    auto k = [](const char *name) { return GetNoidungBC(QLatin1String(name)) + QStringLiteral(" : "); };
    float all = 0, fresh = 0;
    QString average, cumulativeAverage, conduct;
    if (m_period == Period::Term) {
        all = grades::creditsOfTerm(s.record, mKy, false);
        fresh = grades::creditsOfTerm(s.record, mKy, true);
        const Row r = s.termRows.value(db::codeKey(mKy));
        average = averageText(r.value(QStringLiteral("dtb")));
        cumulativeAverage = averageText(r.value(QStringLiteral("dtbtl")));
        conduct = modRenluyen::XeploaiRL(text(r.value(QStringLiteral("diemrl"))));
    } else {
        for (const char digit : {'1', '2', '3'}) {
            all += grades::creditsOfTerm(s.record, mKy + QLatin1Char(digit), false);
            fresh += grades::creditsOfTerm(s.record, mKy + QLatin1Char(digit), true);
        }
        average = averageText(s.yearRow.value(QStringLiteral("dtb")));
        cumulativeAverage = yearCumulative(s.termRows, mKy);
        conduct = modRenluyen::XeploaiRL(text(s.yearRow.value(QStringLiteral("diemrl"))));
    }
    const QString averageKey = m_period == Period::Term ? QStringLiteral("dtbhocky") : QStringLiteral("dtbnamhoc");
    line(mLe, w12, k("sotcdangky") + plainNumber(all));
    line(mLe + w12, w34, GetNoidungBC(averageKey) + QStringLiteral(" : ") + average);
    y += mChieucaoDong;
    line(mLe, w12, k("sotcmoi") + plainNumber(fresh));
    line(mLe + w12, w34, k("dtbtichluy") + cumulativeAverage);
    y += mChieucaoDong;
    if (mShowRenluyen) {
        line(mLe, w12, k("ketquarenluyen") + conduct);
        y += mChieucaoDong;
    }
    return y;
}

float rptTermTranscript::TaoBangdiem(const TermStudent &s, float top)
{
    float y = top;
    Particulars p;
    p.w1 = width(1);
    p.w2 = width(2);
    p.w3 = width(3);
    p.w4 = width(4);
    p.x0 = (mRong - (p.w1 + p.w2 + p.w3 + p.w4)) / 2;
    p.rowHeight = mChieucaoDong;
    p.cache = &m_lookups;
    if (m_period == Period::WholeCourse)
        p.numberKey = QStringLiteral("maso");
    detail().startDocument(top, studentIdentity(s.row, s.maSV));
    BuildRptHeader(*this, mMaBC, y, GetNoidungBC(QStringLiteral("so")), GetNgayky(mMaBC), kDetail);
    y += 400;
    AddRptLabel(*this, 0, y, mRong, 360, GetTruongBaocao(mMaBC, QStringLiteral("Tieude")).toUpper(), kFont, true, false, false,
                14, 2, 0, QStringLiteral("TDBC1"), 0, 0, 0, 0, kDetail);
    y += 360;
    if (m_period != Period::WholeCourse) {
        const QString caption = m_period == Period::Term
                                    ? GetNoidungBC(QStringLiteral("hocky")) + QLatin1Char(' ') + modGlobal::TenHockyNgan(mKy, false)
                                    : GetNoidungBC(QStringLiteral("namhoc")) + QLatin1Char(' ') + modGlobal::TenNamhoc(mKy, true);
        AddRptLabel(*this, 0, y, mRong, 300, caption, kFont, true, false, false, 11, 2, 0, QStringLiteral("TDBC2"), 0, 0, 0, 0,
                    kDetail);
        y += 300;
    }
    y += 300;
    if (s.hasRow)
        y = layoutParticulars(*this, p, s.row, s.maSV, y);
    y += mChieucaoDong + 200;
    mDongCuoi = -1;
    y = sectionTable(s, y);
    // The last section row, the figures and the signatures stay on one page.
    const float lastRow = mDongCuoi >= 0 ? mDongCuoi : y - mChieucaoDong;
    if (m_period != Period::WholeCourse)
        y = summary(s, y);
    y += 200;
    BuildRptSignature(mMaBC, *this, y, QStringLiteral("No"), kDetail);
    detail().keepTogether(lastRow, y);
    return y;
}

} // namespace transcripts
