#pragma once
// The decision setting up a thesis defence committee, one document per
// chosen student: the decision page of the topic decision with the number
// and date of the student's latest defence attempt, and on the next page the
// list of that attempt's committee members with their roles, as a table with
// borders.
#include "theses/rptQDGiaodetaiLV.h"

#include <QHash>

class rptQDHoidongCLV : public rptQDGiaodetaiLV {
public:
    rptQDHoidongCLV();

    float VeQuyetdinh(const modLuanvan::Detai &sv, float top) override;
    // The number line and the date of an attempt's decision.
    static QString GetSoQD(const modLuanvan::Dotbaove &dot);
    static QString GetNgayQD(const modLuanvan::Dotbaove &dot);
    // The member list's subtitle with the attempt's number and long date.
    static QString GetBanhanhKemtheo(const modLuanvan::Dotbaove &dot);
    // The last shown column of the member table (5, 4 or 3), 0 when none is.
    static int GetCotCuoi();

    // The latest attempt of a student as the report reads it (attempt 0 when none).
    modLuanvan::Dotbaove dotbaove(const QString &maSV) const;

protected:
    void Prepare(const QStringList &maSVs) override;

private:
    float m_rowHeight = 700, m_headerHeight = 700;
    QString m_suffix; // "" or "EN": the role column printed
    int m_cotCuoi = 0;
    QHash<QString, modLuanvan::Dotbaove> m_dot;
};
