/*
 * Chooses the wording of a report by the language mode in its Baocao row. Pairs of Vietnamese and
 * English text meet in ChonNgonngu, whether they come from NoidungBC, from Baocao or from the row
 * of a recordset. LoadNoidungBC fills the shared gNoidungBC, gSoNoidungBC and gTiengViet for one
 * report at a time; GetChieucaoND reads gTiengViet, so it has to follow the load of the same
 * report. The title functions read Baocao afresh at each call and fall back on built-in titles.
 */
#include "reports/ReportText.h"

#include "shared/Bilingual.h"
#include "shared/Globals.h"
#include "shared/db/Catalogue.h"
#include "shared/modGlobal.h"
#include "vlxmsg/clsMsg.h"

#include <QHash>
#include <cmath>

QString ChonNgonngu(int mode, const QString &vn, const QString &en)
{
    switch (mode) {
    case 0:
        return vn;
    case 1:
        return en;
    case 2:
        return NoiVNEN(vn, en);
    case 3:
        // Swapping the arguments puts the English half first; the joining itself is the same as in
        // mode 2.
        return NoiVNEN(en, vn);
    default:
        return {};
    }
}

namespace {

int languageMode(const QString &maBC)
{
    return int(std::lround(vlx::Val(modGlobal::GetFieldValue(QStringLiteral("Baocao"), QStringLiteral("MaBC"), maBC,
                                                             QStringLiteral("Ngonngu")))));
}

} // namespace

ReportLanguage reportLanguageOf(const QString &maBC)
{
    // Even modes count as Vietnamese and odd ones as English, so a two-language report goes by its
    // first half: 2 is Vietnamese, 3 is English. LoadNoidungBC sets gTiengViet by the same test,
    // and the two must stay in step.
    return languageMode(maBC) % 2 == 0 ? ReportLanguage::Vietnamese : ReportLanguage::English;
}

void LoadNoidungBC(const QString &maBC)
{
    const int mode = languageMode(maBC);
    gTiengViet = mode % 2 == 0;
    // Emptied first, so a report without rows does not keep the texts of the one loaded before;
    // the count grows with each append and stays equal to the length of the list.
    gNoidungBC.clear();
    gSoNoidungBC = 0;
    gConnection.forEach(QStringLiteral("SELECT MaNDBC, NoidungVN, NoidungEN FROM NoidungBC WHERE MaBC = ?"), {maBC},
                        [&](const QSqlQuery &q) {
                            // The mode is applied here, once: a later change of Ngonngu shows only
                            // after another load.
                            gNoidungBC.append({q.value(0).toString(),
                                               ChonNgonngu(mode, db::Value(q.value(1)).toString(),
                                                           db::Value(q.value(2)).toString())});
                            ++gSoNoidungBC;
                        });
}

QString GetTruongVNEN(const db::Recordset &rs, const QString &column, int mode)
{
    QString vn, en;
    // Without a current row both halves stay empty and no column is read.
    if (!rs.Eof() && !rs.Bof()) {
        vn = rs.value(column).toString().trimmed();
        en = rs.value(column + QStringLiteral("EN")).toString().trimmed();
    }
    // A value without an English name prints its Vietnamese one in English.
    return ChonNgonngu(mode, vn, mode == 1 && en.isEmpty() ? vn : en);
}

QString defaultEnglishTitle(const QString &maBC)
{
    // Each report's own English title, for settings whose English title was
    // never filled in: an English report is never left without its title.
    static const QHash<QString, QString> titles{
        {QStringLiteral("BDLHP1"), QStringLiteral("Course grade sheet")},
        {QStringLiteral("BDLHP2"), QStringLiteral("Course grade sheet")},
        {QStringLiteral("BDSVHK"), QStringLiteral("Academic transcript")},
        {QStringLiteral("BDSVNH"), QStringLiteral("Academic transcript")},
        {QStringLiteral("BDSVQT"), QStringLiteral("Transcript of studies")},
        {QStringLiteral("BDSVTL"), QStringLiteral("Cumulative transcript")},
        {QStringLiteral("BDSVHT"), QStringLiteral("Academic transcript")},
        {QStringLiteral("BDSVTN"), QStringLiteral("Graduation transcript")},
        {QStringLiteral("BDSVTLTHS"), QStringLiteral("Cumulative transcript")},
        {QStringLiteral("BDSVHTTHS"), QStringLiteral("Academic transcript")},
        {QStringLiteral("BDSVTNTHS"), QStringLiteral("Master's transcript")},
        {QStringLiteral("BK_HP"), QStringLiteral("Tuition payment list")},
        {QStringLiteral("BK_HPN"), QStringLiteral("Tuition payment list")},
        {QStringLiteral("B_LAI"), QStringLiteral("Receipt")},
        {QStringLiteral("BTKHK"), QStringLiteral("Summary of results")},
        {QStringLiteral("BTKNH"), QStringLiteral("Summary of results")},
        {QStringLiteral("BTKTL"), QStringLiteral("Cumulative summary of results")},
        {QStringLiteral("DSBTN"), QStringLiteral("Register of graduation diplomas")},
        {QStringLiteral("DSBTNTHS"), QStringLiteral("Register of master's diplomas")},
        {QStringLiteral("DSDDA"), QStringLiteral("Attendance list")},
        {QStringLiteral("DSGRID"), QStringLiteral("List")},
        {QStringLiteral("DSLOP"), QStringLiteral("Student list")},
        {QStringLiteral("DSTHI"), QStringLiteral("Exam list")},
        {QStringLiteral("DSTHIGD1"), QStringLiteral("Exam attendance and grade sheet")},
        {QStringLiteral("GCN"), QStringLiteral("Certificate")},
        {QStringLiteral("GCN2"), QStringLiteral("Certificate")},
        {QStringLiteral("GCNKQHT"), QStringLiteral("Certificate of academic results")},
        {QStringLiteral("GCNTNTT"), QStringLiteral("Certificate of graduation")},
        {QStringLiteral("GCNTNTHS"), QStringLiteral("Certificate of graduation")},
        {QStringLiteral("KQDKH"), QStringLiteral("Course registration results")},
        {QStringLiteral("PLHDGD"), QStringLiteral("Teaching contract annex")},
        {QStringLiteral("QDCNTNDS"),
         QStringLiteral("List of students recognised as graduates and awarded the master's degree")},
        {QStringLiteral("QDGDTLV"), QStringLiteral("Decision")},
        {QStringLiteral("QDGDTLVDS"), QStringLiteral("List of master's thesis topics and supervisors")},
        {QStringLiteral("QDHDCLV"), QStringLiteral("Decision")},
        {QStringLiteral("QDHDCLVDS"), QStringLiteral("Fees of the master's thesis examination committees")},
        {QStringLiteral("TH_SV"), QStringLiteral("Student card")},
        {QStringLiteral("TKBGV"), QStringLiteral("Timetable")},
        {QStringLiteral("TKBLHP"), QStringLiteral("Timetable")},
        {QStringLiteral("TKBPH"), QStringLiteral("Timetable")},
        {QStringLiteral("TKBSV"), QStringLiteral("Timetable")},
        {QStringLiteral("TMHDTHS"), QStringLiteral("Letter of invitation")},
        {QStringLiteral("TUIBAITHI"), QStringLiteral("Answer script envelope")},
        {QStringLiteral("TUIDETHI"), QStringLiteral("Exam paper envelope")},
    };
    // The keys are in capitals, so the code is brought to that form first: " bdsvhk " finds the
    // entry BDSVHK.
    return titles.value(maBC.trimmed().toUpper());
}

QString GetTruongBaocao(const QString &maBC, const QString &column)
{
    // A column name cannot be bound as a value, so both names pass through checkedColumn before
    // they are put into the SQL text.
    const QString col = db::checkedColumn(gConnection, QStringLiteral("Baocao"), column);
    const QString colEN = db::checkedColumn(gConnection, QStringLiteral("Baocao"), column + QStringLiteral("EN"));
    db::Recordset rs = gConnection.query(
        QStringLiteral("SELECT Ngonngu, %1, %2 FROM Baocao WHERE MaBC = ?").arg(col, colEN), {maBC});
    if (rs.Eof())
        return ChonNgonngu(0, QString(), QString());
    QString en = rs.value(2).toString().trimmed();
    // Only the title column has a built-in English text; an empty English half of another column
    // stays empty.
    if (en.isEmpty() && col.compare(QLatin1String("Tieude"), Qt::CaseInsensitive) == 0)
        en = defaultEnglishTitle(maBC);
    return ChonNgonngu(rs.value(0).toInt(), rs.value(1).toString().trimmed(), en);
}

QString GetTieudeBaocao(const QString &maBC, const QString &defaultVN, const QString &defaultEN)
{
    const QString colEN = db::checkedColumn(gConnection, QStringLiteral("Baocao"), QStringLiteral("TieudeEN"));
    db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Ngonngu, Tieude, %1 FROM Baocao WHERE MaBC = ?").arg(colEN), {maBC});
    // A report without a Baocao row prints in mode 0, that is with defaultVN alone.
    const int mode = rs.Eof() ? 0 : rs.value(0).toInt();
    const QString vn = rs.Eof() ? QString() : rs.value(1).toString().trimmed();
    const QString en = rs.Eof() ? QString() : rs.value(2).toString().trimmed();
    // The caller's English default goes before the built-in one. In mode 2 with Tieude empty and
    // TieudeEN filled, defaultVN is joined with the stored English title.
    const QString fallbackEN = defaultEN.isEmpty() ? defaultEnglishTitle(maBC) : defaultEN;
    return ChonNgonngu(mode, vn.isEmpty() ? defaultVN : vn, en.isEmpty() ? fallbackEN : en);
}

float GetChieucaoND(const QString &maBC, const QString &maNDBC)
{
    // Two-language reports take one height too: ChieucaoVN in mode 2, ChieucaoEN in mode 3, as
    // gTiengViet was set by the load.
    const QString v = modGlobal::GetFieldValue2(QStringLiteral("NoidungBC"), QStringLiteral("MaBC"), maBC,
                                                QStringLiteral("MaNDBC"), maNDBC,
                                                gTiengViet ? QStringLiteral("ChieucaoVN") : QStringLiteral("ChieucaoEN"));
    return float(vlx::Val(v));
}

QString SectionClasses(const QString &section, const QString &course)
{
    // For "Toán - DH24A01, DH24A02" and course "Toán" the head is "Toán - ", 7 characters, and
    // "DH24A01, DH24A02" is left. The dash belongs to the match, so a section of "Toán cao cấp" is
    // not cut. A blank course or another start returns the section as it stands.
    const QString head = course.trimmed() + QStringLiteral(" - ");
    return course.trimmed().isEmpty() || !section.startsWith(head) ? section : section.mid(head.size()).trimmed();
}
