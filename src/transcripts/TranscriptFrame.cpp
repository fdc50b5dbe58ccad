/*
 * Draws the parts that surround a transcript's course table: the student's particulars above it
 * and the notes on marks below it. Both layout functions add labels to the report's detail at a
 * given height and return a height from which the caller goes on. Names that need a look-up pass
 * through an optional cache owned by the caller, so that students of one run can share them. The
 * small text helpers turn database values into printable strings.
 */
#include "transcripts/TranscriptFrame.h"

#include "grades/modDiem.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportText.h"
#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeKey.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"

namespace transcripts {

QString text(const QVariant &v)
{
    return db::Value(v).toString();
}

QString plainNumber(double v)
{
    // Keeps at most 7 significant digits and no trailing zeros, so 8.50 prints as 8.5; 12345678
    // would switch to exponent form.
    return QString::number(v, 'g', 7);
}

QString averageText(const QVariant &v)
{
    // A null average stays blank, so it can't be mistaken for a real 0.00.
    return v.isNull() ? QString() : QString::number(db::Value(v).toDouble(), 'f', 2);
}

namespace {

// A lookup through the cache when there is one.
template <typename T, typename F>
T cached(QHash<QString, T> *cache, const QString &key, F read)
{
    if (!cache)
        return read();
    const auto it = cache->constFind(db::codeKey(key));
    if (it != cache->constEnd())
        return it.value();
    // The result is stored even when it is empty, so a look-up that found nothing is not repeated
    // while the cache lives.
    const T v = read();
    cache->insert(db::codeKey(key), v);
    return v;
}

} // namespace

QStringList studentIdentity(const Row &student, const QString &maSV)
{
    const QString name = (text(student.value(QStringLiteral("holot"))) + QLatin1Char(' ') + text(student.value(QStringLiteral("ten"))))
                             .trimmed()
                             .toUpper();
    const QString number = text(student.value(QStringLiteral("maso"))).trimmed();
    return {name, number.isEmpty() ? maSV : number};
}

float layoutParticulars(report::Report &r, const Particulars &p, const Row &student, const QString &maSV, float y)
{
    const QString arial = QStringLiteral("Arial");
    const QString detail = QStringLiteral("Detail");
    auto pair = [&](float x, float w, const QString &key, const QString &value, float vw, bool bold) {
        AddRptLabel(r, x, y, w, p.rowHeight, GetNoidungBC(key) + QStringLiteral(" :"), arial, false, false, false, 10, 0,
                    1, QStringLiteral("TD"), 0, 0, 0, 0, detail);
        AddRptLabel(r, x + w, y, vw, p.rowHeight, value, arial, bold, false, false, 10, 0, 1, QStringLiteral("ND"), 0, 0,
                    0, 0, detail);
    };
    auto field = [&](const char *name) { return student.value(QString::fromLatin1(name).toLower()); };
    const float right = p.x0 + p.w1 + p.w2;
    pair(p.x0, p.w1, QStringLiteral("hovaten"), (text(field("Holot")) + QLatin1Char(' ') + text(field("Ten"))).toUpper(), p.w2,
         true);
    pair(right, p.w3, p.numberKey, text(field("Maso")), p.w4, false);
    y += p.rowHeight;
    const QVariant born = field("Ngaysinh");
    const QString bornText =
        born.isNull() ? QString() : FormatNgayRpt(db::Value(born).toDate().toString(QStringLiteral("dd/MM/yyyy")), false);
    pair(p.x0, p.w1, QStringLiteral("ngaysinh"), bornText, p.w2, false);
    pair(right, p.w3, QStringLiteral("noisinh"), text(field("Noisinh")), p.w4, false);
    y += p.rowHeight;
    ParticularsCache *c = p.cache;
    const QString maL = text(field("MaL"));
    // The key joins the first character of the student code with its fourth to sixth: C23ABC01
    // gives CABC.
    const QString major = maSV.left(1) + maSV.mid(3, 3);
    pair(p.x0, p.w1, QStringLiteral("lop"), cached(c ? &c->classes : nullptr, maL, [&] { return GetTenlop(maL); }), p.w2, false);
    // A college student's course years follow the student's own first term and the major's length.
    const bool byIntake = !maSV.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
    const QString intakeKey = byIntake ? maSV.left(3) : major + QLatin1Char('|') + text(field("MaHKdau"));
    // A college student's entry is cached only if the row carries mahkdau. Without that column the
    // key would end at the bar, and students of one major with different first terms would share
    // one result.
    pair(right, p.w3, QStringLiteral("khoahoc"),
         cached(c && (byIntake || student.contains(QStringLiteral("mahkdau"))) ? &c->intakes : nullptr, intakeKey, [&] { return modGlobal::GetKhoahocSV(maSV); }), p.w4, false);
    y += p.rowHeight;
    pair(p.x0, p.w1, QStringLiteral("bacdaotao"), cached(c ? &c->degrees : nullptr, major, [&] { return GetTenBang(major); }),
         p.w2, false);
    pair(right, p.w3, QStringLiteral("hedaotao"), GetNoidungBC(QStringLiteral("chinhquy")), p.w4, false);
    y += p.rowHeight;
    // GetNganhSV reads by student, yet its result is shared by key, so the key has to hold both
    // the major and MaCNG.
    const auto [nganh, chuyennganh] =
        cached(c ? &c->majors : nullptr, major + QLatin1Char('|') + text(field("MaCNG")), [&] {
            QPair<QString, QString> names;
            GetNganhSV(maSV, names.first, names.second);
            return names;
        });
    pair(p.x0, p.w1, QStringLiteral("nganhdaotao"), nganh, p.w2, false);
    if (!chuyennganh.isEmpty())
        pair(right, p.w3, QStringLiteral("chuyennganh"), chuyennganh, p.w4, false);
    // This is the top of the fifth and last row, not the space below it: from y = 0 with rows of
    // 300 it returns 1200.
    return y;
}

float layoutNotes(report::Report &r, float top, float width)
{
    const QString arial = QStringLiteral("Arial");
    AddRptLabel(r, 0, top + 200, width, 300, gTiengViet ? QStringLiteral("Ghi chú:") : QStringLiteral("Notes:"), arial,
                false, false, true, 10, 0, 1, QStringLiteral("NDKHAC"), 0, 0, 0, 0, QStringLiteral("Detail"));
    AddRptLabel(r, 0, top + 500, width, 300, modDiem::ChuthichThang10(), arial, false, false, false, 10, 0, 1,
                QStringLiteral("NDKHAC"), 0, 0, 0, 0, QStringLiteral("Detail"));
    // The 800 is a gap of 200 and two labels of 300. Keeping the range together stops a page break
    // from parting the notes' heading from their text.
    r.detail().keepTogether(top, top + 800);
    return top + 800;
}

} // namespace transcripts
