#pragma once
// The decision assigning a thesis topic and supervisor, one document per
// chosen student, each on a page of its own. Every wording comes from the
// report's texts (NoidungBC) in the report language; the designer fixes the
// order of the lines and fills in the student's data. The committee decision
// prints the same page with its own data.
#include "reports/Report.h"
#include "theses/modLuanvan.h"

#include <QString>
#include <QStringList>

class rptQDGiaodetaiLV : public report::Report {
public:
    rptQDGiaodetaiLV();

    // sMaSVs: the chosen students as a quoted code list.
    void SetupReport(const QString &sMaSVs);
    void ReportStart() override;

    // One student's document from top down; returns the Y below it.
    virtual float VeQuyetdinh(const modLuanvan::Detai &sv, float top);
    // The decision-number line of the header.
    QString GetSoQD(const modLuanvan::Detai &sv) const;
    // The decision date (dd/MM/yyyy), "" when none.
    QString GetNgayQD(const modLuanvan::Detai &sv) const;
    // The supervisor with titles, and the workplace after a comma.
    static QString GetCanboHD(const modLuanvan::Detai &sv);

    int documents() const { return m_documents; }
    // Printable width (twips) after the page settings.
    float printableWidth() const { return m_W; }

protected:
    explicit rptQDGiaodetaiLV(const QString &maBC);
    // What a designer reads beside the common settings, once the texts are loaded.
    virtual void Prepare(const QStringList &maSVs) { Q_UNUSED(maSVs); }
    // The decision page: the header with the number and date, the title, the
    // legal bases, the articles with the student's topic and major, the line
    // under the major, the recipients and the signers. Returns the Y below it.
    float VeTrangQuyetdinh(const modLuanvan::Detai &sv, float top, const QString &soQD, const QString &ngayQD,
                           const QString &dongSauNganh);
    // A label of the Detail section in Arial, not underlined, without borders.
    report::Label *dong(float x, float y, float w, float h, const QString &text, bool bold, float size, int align,
                        int valign, const QString &key);
    // The number template of the header with the number filled in.
    static QString SoQD(const QString &number);
    // What names a student's documents on every page: name and student number.
    static QStringList studentIdentity(const modLuanvan::Detai &sv);

    QString m_maBC;
    float m_W = 0;
    // The issuing body named after the head's title.
    QString m_coquan;

private:
    int m_documents = 0;
};
