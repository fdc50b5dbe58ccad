#pragma once
// Envelope covers of an exam, two to a page, one per exam room of the chosen
// courses in the order of the room names: the exam-paper cover (lecturer and
// the table of allowed materials) and the answer-script cover (write-in counts,
// invigilators, grader and the handing-in deadline).
#include "reports/Report.h"

#include <QDate>
#include <QString>

namespace exams {
struct ExamRoom;
}

class rptTuithiBase : public report::Report {
public:
    // maPTs: quoted list of term+course codes (7 characters each).
    void SetupReport(const QString &maPTs, int lanthi);
    void ReportStart() override;

    // Height of one cover and the print width, as laid out.
    float coverHeight() const { return m_h; }
    float coverWidth() const { return m_w; }

protected:
    // The titles are those printed when the report's settings hold none in that language.
    rptTuithiBase(const QString &maBC, int columns, const QString &titleVN, const QString &titleEN);
    // The part of one cover below the information block, from y.
    virtual void TaoPhanduoi(const exams::ExamRoom &room, float y) = 0;
    report::Label *label(float left, float top, float width, float height, const QString &caption, bool bold,
                         float size, int align, int valign, const char *key, int borders = 0, int bottom = 0);
    QString caption(const char *code) const;

    float m_w = 0, m_h = 0, m_rh = 360, m_hh = 360;
    float m_x0 = 0;
    int m_c[6] = {0, 1500, 2500, 1500, 2000, 2000};
    int m_lan = 1;
    bool m_lecturer = false; // the exam-paper cover names the lecturer

private:
    void TaoNhanPhongthi(const exams::ExamRoom &room, float top);
    int m_columns;
    QString m_titleVN, m_titleEN;
};

class rptTuidethi : public rptTuithiBase {
public:
    rptTuidethi();

protected:
    void TaoPhanduoi(const exams::ExamRoom &room, float y) override;
};

class rptTuibaithi : public rptTuithiBase {
public:
    rptTuibaithi();

protected:
    void TaoPhanduoi(const exams::ExamRoom &room, float y) override;
};

// "dd/MM/yyyy" of the date plus the handing-in period, as the report prints it.
QString HanNopBaithi(const QDate &ngaythi);
