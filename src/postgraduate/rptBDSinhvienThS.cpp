/*
 * Adds the master's parts to the shared transcript, chiefly the lines that the graduation
 * transcript prints under the courses. loadMore gathers the latest defences and the committee
 * members' names for a whole batch of students into two maps, and closingLines looks each student
 * up there while printing, so loadMore has to run first for the same batch. The column queries at
 * the top tell where the course table ends.
 */
#include "postgraduate/rptBDSinhvienThS.h"

#include "grades/modDiem.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportText.h"
#include "reports/TextFit.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "transcripts/TranscriptFlow.h"
#include "transcripts/TranscriptFrame.h"

using transcripts::CourseLine;
using transcripts::StudentData;

namespace postgraduate {

QString diemLuanvan(const QVector<CourseLine> &results)
{
    // The first line with the thesis course code ends the search, even when it holds no grade.
    for (const CourseLine &c : results)
        if (c.maHP == QLatin1String(transcripts::kMaHPLuanvan)) {
            // Tested before the grade, so a line of this type prints "M" even if it also carries a
            // grade.
            if (c.loai == 1)
                return QStringLiteral("M");
            return c.hasDhp ? modDiem::gradeText(c.dhp) : QString();
        }
    return {};
}

} // namespace postgraduate

int rptThSTranscript::GetCotCuoi() const
{
    return transcripts::TimCotCuoi(gDorongcot, 13, 5);
}

int rptThSTranscript::KiemtraCotCuoi(int first, int &last) const
{
    // last is changed for the caller too: first 7 with last -1 tests 7 to 7 and hands back 7.
    if (last == -1)
        last = first;
    // An empty range such as 9 to 8 cannot hold the last column and gives 0 at once.
    return first > last ? 0 : transcripts::CoCotCuoi(mCotCuoi, first, last);
}

void rptBDSinhvienTNThS::loadMore(const QVector<StudentData> &students)
{
    QStringList codes;
    for (const StudentData &s : students)
        codes << s.maSV;
    m_defences = modLuanvan::DotbaoveCuoi(codes);
    QStringList teachers;
    // as_const keeps the loop from detaching the hash, which would copy it if it were shared.
    for (const modLuanvan::Dotbaove &d : std::as_const(m_defences))
        for (const modLuanvan::ThanhvienHD &m : d.thanhvien)
            teachers << m.maGV;
    // One teacher may sit on several committees of the batch; the name is asked for once.
    teachers.removeDuplicates();
    m_members = modGlobal::GetTenGVs(teachers);
}

// Prints downwards from y and returns the y below the block. With a student row and three members
// the block takes 1000 units plus six line heights: 200 above and 200 below, 600 for the title,
// and one line each for averages, thesis grade, defence and the three members.
float rptBDSinhvienTNThS::closingLines(const StudentData &s, float y, float credits)
{
    Q_UNUSED(credits)
    const QString arial = QStringLiteral("Arial");
    const QString detail = QStringLiteral("Detail");
    const QString td = QStringLiteral("TD"), nd = QStringLiteral("ND");
    const float w1 = width(1), w2 = width(2), w3 = width(3), w4 = width(4);
    const float x1 = detailsX();
    const float rh = mChieucaoDong;
    // y is captured by reference, so a label lands at the height y has when it is called.
    auto label = [&](float x, float w, float h, const QString &caption, const QString &key, int align = 0) {
        AddRptLabel(*this, x, y, w, h, caption, arial, false, false, false, 10, align, 0, key, 0, 0, 0, 0, detail);
    };
    auto caption = [](const char *code) { return GetNoidungBC(QLatin1String(code)) + QStringLiteral(" : "); };

    y += 200;
    if (s.hasRow) {
        label(x1, w1 + w2, rh, caption("dtbtichluy") + transcripts::averageText(s.field(QStringLiteral("DTBTL"))), td);
        label(x1 + w1 + w2, w3 + w4, rh, caption("sotctichluy") + transcripts::text(s.field(QStringLiteral("SotinchiTL"))), td);
        y += rh;
        label(x1, w1 + w2, rh, caption("diemluanvan") + postgraduate::diemLuanvan(s.results), td);
        y += rh;
        // The caption on one line, as wide as it prints; the title wraps under its right.
        const QString topicCaption = caption("detai");
        // 1000 is the least width, for short captions. The blank that caption() puts at the end is
        // trimmed before measuring.
        const float captionWidth =
            std::max(1000.0f, float(report::fontFor(arial, 10, false, false, false).advance(topicCaption.trimmed())) + 4 * report::kTextPad);
        label(x1, captionWidth, rh, topicCaption, td);
        // The title box ends at mRong whatever the caption's width. Its height of 600 has to match
        // the step added to y below, or the defence line would overlap it or leave a gap.
        label(x1 + captionWidth, mRong - captionWidth - x1, 600,
              nameInReportLanguage(transcripts::text(s.field(QStringLiteral("TenDetai"))),
                                   transcripts::text(s.field(QStringLiteral("TenDetaiEN")))),
              nd);
        y += 600;
    }

    // The map's keys are in upper case, so the code is raised before the look-up.
    const auto defence = m_defences.constFind(s.maSV.toUpper());
    const bool defended = defence != m_defences.constEnd();
    const QDate day = defended ? defence->baove.ngaybaove : QDate();
    const QString date = day.isValid() ? FormatNgayRpt(day.toString(QStringLiteral("dd/MM/yyyy")), false) : NgayTrongRpt();
    const float committeeTop = y;
    label(x1, blockWidth(), rh,
          GetNoidungBC(QStringLiteral("baovengay")) + QLatin1Char(' ') + date + QLatin1Char(' ') +
              GetNoidungBC(QStringLiteral("taihoidong")) + QStringLiteral(" :"),
          td);
    y += rh;
    if (defended) {
        int j = 0;
        for (const modLuanvan::ThanhvienHD &m : defence->thanhvien) {
            const float w14 = width(14), w15 = width(15), w16 = width(16);
            label(x1, w14, rh, QString::number(++j) + QLatin1Char('.'), nd, 2);
            label(x1 + w14, w15, rh, nameInReportLanguage(m.chuctrach, m.chuctrachEN), nd);
            // A teacher code without a name gives an empty cell; the row and its number still
            // print.
            label(x1 + w14 + w15, w16, rh, m_members.value(m.maGV.toUpper()), nd);
            y += rh;
        }
        // A long committee going on over a page is a list of the document:
        // its line comes again over the members left.
        if (j > 0)
            report::Report::detail().repeatHeading(committeeTop, committeeTop + rh, y);
    }
    return y + 200;
}
