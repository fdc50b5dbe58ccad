#pragma once
// The grade sheet and the mark list of one course section. The two formula
// kinds share the frame (titles, identity columns, blank rows, signature)
// and differ in the mark columns: kind 1 has one column per weighted component
// under a three-row header, kind 2 the marks of each coefficient, their mean
// and a two-row header. Everything the rows need is read when the sheet is set
// up, in a few queries for the whole section.
#include "reports/Report.h"
#include "reports/ShowReport.h"
#include "shared/db/Recordset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

class rptBDMon : public report::Report {
public:
    // The grade sheet of attempt nLan (1 or 2): the second lists only the
    // students with a second-attempt exam mark.
    void SetupReportBD(const QString &sMaLHP, int nLan);
    // A mark list with nSolanthi attempt columns: the section's students then
    // RowAdds blank rows, or (bDstrong) nSohang blank rows only.
    void SetupReportDS(const QString &sMaLHP, const QString &sMaCT, int nSolanthi, bool bDstrong, int nSohang);
    // A mark list of this program's working list of students.
    void SetupReportDS_Chon(const QString &sMaLHP);

    void ReportStart() override;
    void FetchData(bool &eof) override;

    int kind() const { return m_kind; }
    // The caption of the second title line (class and course), for titles.
    QString sectionTitle() const { return m_tieude2; }

protected:
    explicit rptBDMon(int kind);

private:
    struct Student {
        QString maSV, maso, holot, ten, ngaysinh, lop;
    };
    struct Component {
        QString caption;
    };

    void storeArgs(const QString &maLHP, const QString &maCT, int attempts, int lan, bool withMarks);
    void LoadThongtinBD();
    void loadStudents(const QString &filter, const QVariantList &params, const QString &joinTable);
    void loadMarks();
    float width(int position) const;
    void SetupRpt();
    float headerKind1(float top);
    float headerKind2(float top);
    void detailCells(float x);
    void ClearDetail();
    void fillMarks(const Student &s);
    report::Label *titleLabel(const char *name, const char *key, float top, float height, float size, bool bold);

    const int m_kind;
    QString m_code; // BDLHP1 or BDLHP2
    QString sMaLHP, m_maCT;
    int nSolanthi = 0;
    int nLan = 0;
    bool bCoDiem = false;
    float m_rowHeight = 0, m_headerHeight = 0;
    // Kind 1: captions of the components, the exam last; kind 2: marks of each coefficient.
    QStringList TenLD;
    std::array<int, 3> m_counts{0, 0, 0};
    QString m_tieude2;

    QVector<Student> m_students;
    int m_blankRows = 0;
    int m_next = 0, m_blanksDone = 0;
    int nSTT = 0;
    db::Recordset m_marks;
    QHash<QString, int> m_markRow;

    report::Label *lblTieude1 = nullptr, *lblTieude2 = nullptr, *lblTieude3 = nullptr, *lblThoigian = nullptr;
    report::Label *lblSTT = nullptr, *lblMaso = nullptr, *lblHolot = nullptr, *lblTen = nullptr, *lblNgaysinh = nullptr,
                  *lblLop = nullptr, *lblGhichu = nullptr, *lblDTB = nullptr;
    QVector<report::Label *> lblDiem; // kind 1: one per component before the exam; kind 2: every mark
    QVector<report::Label *> lblThi, lblDHP;
};

class rptBDMon1 : public rptBDMon {
public:
    rptBDMon1() : rptBDMon(1) {}
};

class rptBDMon2 : public rptBDMon {
public:
    rptBDMon2() : rptBDMon(2) {}
};

namespace gradesheet {

// Default column widths of the two sheets, for a new database.
void SeedColumns(db::Connection &c);
// The show-routines of the grade sheets and mark lists.
report::PreparedReport MakeRptBangdiem(int kind, const report::ReportArgs &args);
report::PreparedReport MakeRptDSGhidiem(int kind, const report::ReportArgs &args);

} // namespace gradesheet
