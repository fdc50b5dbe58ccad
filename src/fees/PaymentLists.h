#pragma once
// The lists of fee payments: the plain list by collection date or by a range
// of receipt numbers, numbered 1, 2, ... in list order and printed on one
// sheet or on sheets of a chosen number of lines, and the list grouped by
// home class or by cashier with group sums. Printing writes nothing: the
// numbers are made in memory.
#include "reports/Report.h"
#include "reports/ShowReport.h"

#include <QDate>
#include <QPair>
#include <QString>
#include <QVariant>
#include <QVector>

namespace modHocphi {

// A ticked fee item and major: the major is the first letter and the
// characters 4 to 6 of a student code (C12ABC01... gives CABC).
struct FeeMajor {
    QString maKT;
    QString major;
    bool operator==(const FeeMajor &o) const { return maKT == o.maKT && major == o.major; }
};

enum class ListOrder { SoCT, Ngaynop, Hoten };

struct PaymentListFilter {
    QVector<FeeMajor> items;
    bool byDate = true;
    QDate from, to;          // by date; both days included (the day's start)
    int year = 0;            // by receipt number: the calendar year of payment
    qint64 fromSoCT = 0, toSoCT = 0;
    ListOrder order = ListOrder::SoCT;
    bool descending = false;
};

struct PaymentListRow {
    int tt = 0; // number in the list, from 1
    QString maSV, maso, holot, ten, ngaysinh, noisinh, lydo, ghichu, tenlop, tenKH;
    QDate ngaynop;
    qint64 soCT = 0;
    QVariant sotienthu; // Null when the payment has no amount
};

// The chosen payments in list order, numbered from 1.
QVector<PaymentListRow> DanhsachNopHphi(const PaymentListFilter &f);

// The sheets of a list: [first, last] numbers of each, at most `lines` lines
// to a sheet (lines >= 1).
QVector<QPair<int, int>> SheetsOf(int count, int lines);

// The grouped list.
struct GroupedListOptions {
    bool byTerm = false;
    QDate from, to;          // by dates, both included
    QString maHK;            // by term
    QString maL = QStringLiteral("ALL");
    QString maUser = QStringLiteral("ALL");
    int phannhom = 1;        // 1 by home class, 2 by cashier
    QString tieude1, tieude2;
};

struct GroupedListRow {
    QString maLop, tenLop, maUser, name;
    QString maso, holot, ten, ngaysinh, lydo, ghichu;
    QDate ngaynop;
    qint64 soCT = 0;
    qint64 sotienthu = 0;
};

// The payments of the options, by class code or cashier name, then receipt number.
QVector<GroupedListRow> DanhsachNopHphiNhom(const GroupedListOptions &o);

} // namespace modHocphi

// One sheet of the plain list (report code BK_HP): the shown columns of the
// report's column set, the sheet's total in figures and in words and the
// signature block, under the standard header and two titles; "<stt>", "<tu>"
// and "<den>" in the second title become the sheet's number and the date (or
// receipt number) of its first and last line.
class rptDSNopHphi : public report::Report {
public:
    rptDSNopHphi();
    void SetupReport(int sheet, const QString &tieude1, const QString &tieude2, const QVector<modHocphi::PaymentListRow> &rows,
                     bool byDate);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    report::Label *lblTieude = nullptr, *lblLop = nullptr, *lblTongcong = nullptr, *lblSum = nullptr,
                  *lblRight = nullptr, *lblBangchu = nullptr;

private:
    struct Column {
        QString key, heading;
        float width = 0;
        int align = 0;
    };
    QVector<Column> m_columns;
    QVector<report::Label *> m_cells;
    QVector<modHocphi::PaymentListRow> m_rows;
    int m_next = 0;
    qint64 m_total = 0;
    int m_rowHeight = 0, m_headerHeight = 0;
};

// The list grouped by home class or by cashier (report code BK_HPN): each
// group opens with a rule, its name and the headings, numbers its lines from
// 1 and closes with its total in words and figures; the grand total and the
// signature block end it.
class rptDSNopHphiNhom : public report::Report {
public:
    rptDSNopHphiNhom();
    void SetupReport(const modHocphi::GroupedListOptions &o);
    void ReportStart() override;
    void FetchData(bool &eof) override;

    report::Label *lblTieude = nullptr, *lblLop = nullptr;

private:
    QString groupOf(const modHocphi::GroupedListRow &r) const { return m_options.phannhom == 1 ? r.maLop : r.maUser; }
    modHocphi::GroupedListOptions m_options;
    QVector<modHocphi::GroupedListRow> m_rows;
    QVector<report::Label *> m_cells;
    report::Label *m_groupName = nullptr, *m_groupWords = nullptr, *m_groupSum = nullptr, *m_allWords = nullptr,
                  *m_allSum = nullptr;
    int m_next = 0, m_running = 0;
    qint64 m_groupTotal = 0, m_allTotal = 0;
    QString m_groupTitle; // the open group as its total line names it
};

namespace modHocphi {
// Prepared reports of the lists (the show-routines).
report::PreparedReport makeDSNopHphi(int sheet, const QString &tieude1, const QString &tieude2,
                                     const QVector<PaymentListRow> &rows, bool byDate);
report::PreparedReport makeDSNopHphiNhom(const GroupedListOptions &o);
// Registers ShowRptDSNopHphi and ShowRptDSNopHphiNhom.
void RegisterListRoutines();
} // namespace modHocphi
