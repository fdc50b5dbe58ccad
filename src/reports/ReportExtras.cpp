/*
 * Writes extra print rows to the local DataAdd table and draws the course note into a report
 * footer. A row is first collected cell by cell with AddColDef; SaveDataAdd then stores the
 * collected cells as one record and empties the list for the next row. The note is built directly
 * on the report: settings decide whether and how wide it is, the course names are read in one
 * query, the labels are laid out as a grid, and stored fonts are applied last, when the labels
 * exist.
 */
#include "reports/ReportExtras.h"

#include "reports/GridPrint.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "reports/ReportText.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"

#include <QHash>

namespace {

// More note columns than this would make labels too narrow to read.
constexpr int kMaxNoteColumns = 12;
constexpr float kNoteRow = 270;

// Text that is not a number gives def, and a fraction is cut, so "3.7" gives 3.
int iniNumber(const QString &key, int def)
{
    bool ok = false;
    const double v = modDeclares::ReadIni(QStringLiteral("OPTION"), key, QString::number(def)).toDouble(&ok);
    return ok ? int(v) : def;
}

// DataAdd belongs to this workstation's scratch file; its cell columns are
// added as rows need them, so a long row never runs out of fields.
void ensureDataAdd(db::Connection &c, int cells)
{
    using namespace db::dialect;
    // Read once before the loop, which is enough because each pass tests and adds only names of
    // its own number.
    const QStringList have = c.columns(QStringLiteral("DataAdd"));
    auto missing = [&](const QString &name) { return !have.contains(name, Qt::CaseInsensitive); };
    for (int i = 1; i <= cells; ++i) {
        if (missing(QStringLiteral("Fld%1").arg(i)))
            c.exec(QStringLiteral("ALTER TABLE DataAdd ADD Fld%1 %2").arg(i).arg(typeLongText(c)));
        if (missing(QStringLiteral("Col%1").arg(i)))
            c.exec(QStringLiteral("ALTER TABLE DataAdd ADD Col%1 %2").arg(i).arg(typeInt(c)));
        if (missing(QStringLiteral("Align%1").arg(i)))
            c.exec(QStringLiteral("ALTER TABLE DataAdd ADD Align%1 %2").arg(i).arg(typeInt(c)));
    }
}

} // namespace

void AddColDef(ColDefs &cells, const QString &text, int columns, int alignment)
{
    cells.append({text, columns, alignment});
}

void SaveDataAdd(ColDefs &cells)
{
    db::Connection &c = modGridPrint::localTables();
    db::Transaction tx(c);
    // Must come before the INSERT, which names Fld, Col and Align columns up to the number of
    // cells.
    ensureDataAdd(c, int(cells.size()));
    const int tt = c.scalar(QStringLiteral("SELECT MAX(TT) FROM DataAdd")).toInt() + 1;
    QStringList columns{QStringLiteral("TT"), QStringLiteral("CntCol")};
    db::Params params{tt, int(cells.size())};
    // Values are appended in the same order as the column names. Two cells give 2 + 2 * 3 = 8
    // names, 8 values and 8 marks.
    for (int i = 0; i < cells.size(); ++i) {
        columns << QStringLiteral("Fld%1").arg(i + 1) << QStringLiteral("Col%1").arg(i + 1)
                << QStringLiteral("Align%1").arg(i + 1);
        params << cells.at(i).text << cells.at(i).columns << cells.at(i).alignment;
    }
    const QString marks = QStringLiteral("?,").repeated(int(params.size())).chopped(1);
    c.exec(QStringLiteral("INSERT INTO DataAdd (%1) VALUES (%2)").arg(columns.join(QLatin1Char(',')), marks), params);
    tx.commit();
    // Emptied only after the commit, so the caller still has its cells if an earlier step throws.
    cells.clear();
}

void AddGhichuBangdiem(report::Report &r, const QString &maBC, const QString &maHPs, float top)
{
    if (iniNumber(QStringLiteral("ShowGhichuBangdiem"), 0) == 0)
        return;
    // The lower bound of 1 keeps the division for K valid. Fewer courses than columns widen the
    // labels: a setting of 4 with 3 courses gives thirds of the width.
    int columns = std::clamp(iniNumber(QStringLiteral("SocotGhichuBangdiem"), 4), 1, kMaxNoteColumns);
    const QStringList codes = db::codelist::parse(maHPs);
    if (!codes.isEmpty() && codes.size() < columns)
        columns = int(codes.size());
    const float W = PrintWidthOf(r);
    const float K = W / columns;
    const QString footer = QStringLiteral("ReportFooter");
    const QString key = QStringLiteral("GHICHU");

    AddRptLine(r, 0, top, W, top, 1, 1, footer);
    AddRptLabel(r, 0, top, K, kNoteRow, GetNoidungBC(QStringLiteral("ghichu")) + QLatin1Char(':'),
                QStringLiteral("Arial"), true, false, false, 10, 0, 1, key, 0, 0, 0, 0, footer);

    // Keyed by upper-case code, as the lookup below is, so a difference in case between list and
    // table does no harm.
    QHash<QString, std::pair<QString, QString>> names;
    if (!codes.isEmpty()) {
        db::Params params;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaHP"), codes, params);
        const QString cols = gTiengViet ? QStringLiteral("Viettat, Hocphan") : QStringLiteral("ViettatEN, HocphanEN");
        gConnection.forEach(QStringLiteral("SELECT MaHP, %1 FROM Hocphan WHERE %2").arg(cols, in), params,
                            [&](const QSqlQuery &q) {
                                names.insert(q.value(0).toString().toUpper(),
                                             {db::Value(q.value(1)).toString(), db::Value(q.value(2)).toString()});
                            });
    }
    for (int i = 0; i < codes.size(); ++i) {
        const auto name = names.value(codes.at(i).toUpper());
        // Fills row by row below the title. With 4 columns the sixth course (i = 5) gets left = K
        // and y = top + 270 * 2.
        const float left = float(i % columns) * K;
        const float y = top + kNoteRow * float(1 + i / columns);
        // Numbers follow the order of the list, not of the query. A code without a row in Hocphan
        // keeps its number with empty names.
        report::Label *l = AddRptLabel(r, left, y, K, kNoteRow,
                                       QStringLiteral("(%1) %2: %3").arg(i + 1).arg(name.first, name.second),
                                       QStringLiteral("Arial"), false, false, false, 9, 0, 1, key, 0, 0, 0, 0, footer);
        // Each label has a single row of height, so a long name must not wrap. The footer is a
        // known section, so l is not nullptr.
        l->wordWrap = false;
    }

    // The notes take the font of the report's own note style.
    ApplyDinhdang(maBC, {&r.reportFooter()}, key);
}
