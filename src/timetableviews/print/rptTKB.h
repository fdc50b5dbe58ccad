#pragma once
// The printed timetables of course sections, teachers, students and rooms.
// The weekly report holds one week of many entities of one kind: under the
// heading and titles, the heading row of the week (repeated at the top of
// each page) and one block per entity busy that week, a name row and the
// bands of the parts of the day it uses. The term report holds a run of weeks
// of one entity: one block per week in which it is busy, a week title row, the
// heading row with that week's dates and the bands. The kind of entity is data
// (modInTKB::Kind); the eight designers below only name a kind. Each report
// loads its data in its set-up, in a few queries whatever the number of
// entities and weeks, and draws one block per printing of its detail.
#include "reports/Report.h"
#include "reports/ShowReport.h"
#include "timetableviews/print/Bands.h"
#include "timetableviews/print/modInTKB.h"

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>
#include <memory>

class WeeklyTimetableReport : public report::Report {
public:
    explicit WeeklyTimetableReport(modInTKB::WeekOf of);
    // tuan: the week's first day (dd/MM/yyyy); codes: a quoted list (or plain
    // codes joined by commas) of the entities.
    void SetupReport(const QString &tuan, const QString &codes, const QString &tieude2, const QString &tieude3);
    void FetchData(bool &eof) override;

    // The entities that get a block, in printing order.
    QStringList blockCodes() const;

private:
    // The entity's block at (x, y): name row, bands, closing line. Returns the
    // height of its bands (the name row not counted).
    float VeLich(const modInTKB::Entity &e, float x, float y);

    modInTKB::WeekOf m_of;
    modInTKB::GridStyle m_st;
    modInTKB::Data m_data;
    QDate m_tuan;
    float m_x = 0;
    QVector<modInTKB::Entity> m_blocks;
    int m_next = 0;
    // The entity the detail draws now.
    QStringList m_identity;
};

class TermTimetableReport : public report::Report {
public:
    explicit TermTimetableReport(modInTKB::WeekOf of);
    // tutuan, dentuan: first days of the first and the last week of the run.
    // Loads the entity's weeks unless given data that covers them (a run of
    // many entities loads once for all, see MakeTermReports).
    void SetupReport(const QString &code, const QString &tutuan, const QString &dentuan, const QString &tieude2,
                     const QString &tieude3, std::shared_ptr<const modInTKB::Data> loaded = {});
    void FetchData(bool &eof) override;

    // The numbers of the weeks that get a block, counted in the run from 1.
    QVector<int> blockWeeks() const;

private:
    // The week block at (x, y): title row, heading row, bands, closing line. Returns its height.
    float VeTuan(const QDate &first, int number, float x, float y);

    modInTKB::WeekOf m_of;
    modInTKB::GridStyle m_st;
    // Shared with the other reports of a run loaded at once; the blocks are drawn from it at layout.
    std::shared_ptr<const modInTKB::Data> m_data;
    QString m_code, m_weekWord;
    float m_x = 0;
    struct Block {
        QDate first;
        int number = 0;
    };
    QVector<Block> m_blocks;
    int m_next = 0;
};

// The designers of the four kinds.
class rptTKBTuan : public WeeklyTimetableReport {
public:
    rptTKBTuan() : WeeklyTimetableReport(modInTKB::WeekOf::Section) {}
};
class rptTKBTuanGV : public WeeklyTimetableReport {
public:
    rptTKBTuanGV() : WeeklyTimetableReport(modInTKB::WeekOf::Teacher) {}
};
class rptTKBTuanSV : public WeeklyTimetableReport {
public:
    rptTKBTuanSV() : WeeklyTimetableReport(modInTKB::WeekOf::Student) {}
};
class rptTKBTuanPH : public WeeklyTimetableReport {
public:
    rptTKBTuanPH() : WeeklyTimetableReport(modInTKB::WeekOf::Room) {}
};
class rptTKBHocky : public TermTimetableReport {
public:
    rptTKBHocky() : TermTimetableReport(modInTKB::WeekOf::Section) {}
};
class rptTKBHockyGV : public TermTimetableReport {
public:
    rptTKBHockyGV() : TermTimetableReport(modInTKB::WeekOf::Teacher) {}
};
class rptTKBHockySV : public TermTimetableReport {
public:
    rptTKBHockySV() : TermTimetableReport(modInTKB::WeekOf::Student) {}
};
class rptTKBHockyPH : public TermTimetableReport {
public:
    rptTKBHockyPH() : TermTimetableReport(modInTKB::WeekOf::Room) {}
};

namespace modInTKB {

// The second title of both reports: the text "hocky" and the short term name
// for a term code (3 characters), the year or text unchanged otherwise.
QString TieudeHocky(const QString &maHKTuan);
// The third title of the weekly report: "tungay" date "denngay" date + 6.
QString TieudeTuan(const QDate &first);

// Show-routines of the weekly and term reports of a kind (arguments as
// registered in Registrations.cpp).
report::PreparedReport MakeWeeklyReport(WeekOf of, const report::ReportArgs &args);
report::PreparedReport MakeTermReport(WeekOf of, const report::ReportArgs &args);
// The term reports of many entities, one per argument set, from one load of
// all their weeks; each goes to `each` as soon as it is built, and false from
// `each` stops the run.
void MakeTermReports(WeekOf of, const QVector<report::ReportArgs> &runs,
                     const std::function<bool(report::PreparedReport)> &each);

// Arguments that show a routine at its fullest on the database at hand: the
// entity of the kind with the most class periods in the term with the most,
// in its busiest week (weekly, with the entity of the longest name beside it,
// and one in a week holding a block of a single period)
// or over the term's first ten weeks (term). None without a timetable.
struct Sample {
    QString label;
    report::ReportArgs args;
};
QVector<Sample> Samples(WeekOf of, bool term);

} // namespace modInTKB
