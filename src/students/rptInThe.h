#pragma once
// Student identity cards of the working list, two side by side in each row.
// Every element of a card is placed by a layout row of TheSV. The cards are
// built when the report starts, then handed out one row of two per detail
// band, so the report paginates like any other.
#include "reports/Report.h"
#include "reports/ShowReport.h"

#include <QHash>
#include <QImage>
#include <QStringList>
#include <memory>
#include <vector>

namespace db {
class Connection;
}

class rptInThe : public report::Report {
public:
    static constexpr float kCardWidth = 5103;  // 90 mm
    static constexpr float kCardHeight = 3062; // 54 mm
    static constexpr float kGap = 270;

    void SetupReport();
    void ReportStart() override;
    void FetchData(bool &eof) override;
    void ReportEnd() override;

    // The cards built (after the report has run).
    int cardCount() const { return m_cards; }

private:
    void VeThe(float x, const QString &maSV, const QString &hoten, const QString &ngaysinh, const QString &tenlop,
               const QString &maso, const QImage &photo);
    struct LayoutRow {
        float x = 0, y = 0, w = 0, h = 0;
        QString caption;
    };
    const LayoutRow *layoutRow(const QString &key) const;
    report::Label *VeLabel(const QString &key, float cardX, const QString &text, const QString &font, bool bold, bool italic,
                 float size, int alignment, const QString &formatKey);
    void VeLine(const QString &key, float cardX, int style);
    void VeShape(const QString &key, float cardX, bool rounded);

    db::Recordset m_students;
    QHash<QString, LayoutRow> m_layout; // by lower-case MaObj
    QImage m_signature;
    bool m_photos = true;
    int m_cards = 0;
    int m_row = 0;
    QStringList m_notes;
    QHash<QString, QString> m_classNames; // class code -> name, for the log
    std::vector<std::vector<std::unique_ptr<report::Control>>> m_rows;
    // The names and codes of each pair of cards, and of the pair printing now.
    QVector<QStringList> m_pairs;
    QStringList m_pair;
};

namespace studentcards {

// Replaces this program's working list with the codes, numbered from 1.
void FillWorkingList(const QStringList &codes);
// The default layout of a card, for a database without one.
void SeedDefaultLayout(db::Connection &c);
// Makes and sets up the card report; the argument MaL first fills the
// working list with that class's students.
report::PreparedReport MakeRptInThe(const report::ReportArgs &args);
// ShowRptInThe in the show-routine registry (right code "BC_THESV").
void RegisterShowRoutines();

} // namespace studentcards
