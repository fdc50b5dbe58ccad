/*
 * Holds two read-only statistics windows over a list of classes: one shows forecast student
 * numbers per course for a term, the other counts each class's students by status. Both build the
 * same bar, fill the term chooser and load at once if a term is selected, then load again on its
 * Click or on refresh. The forecast is worked out by modThongkeDK::DuBaoMolop and only written out
 * here, while the class counts are gathered here from two queries. Both report a database error in
 * a message and leave the window open.
 */
#include "registration/frmSoluongMolop.h"

#include "registration/StatisticsWindow.h"
#include "registration/modThongkeDK.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QHash>
#include <QSqlQuery>

frmSoluongMolop::frmSoluongMolop(const QStringList &classes, const QString &title, QWidget *parent)
    : ListWindow(parent), m_title(title)
{
    setObjectName(QStringLiteral("frmSoluongMolop"));
    DSLop = classes;
    // The grid is not editable, so closing cannot lose any input.
    asksBeforeClosing = false;
    registrationwin::statisticsBar(this, cboHocky, cmdRefresh, cmdPrint, cmdSX, cmdFilter, cmdExcel, bmBar, barLayout,
                                   [this](const QString &n, const QString &tip, const QString &t, const std::function<void()> &h) {
                                       return addButton(n, tip, t, h);
                                   },
                                   [this] { NapHocky(); });
    barLayout->addStretch(1);
    reload = [this] { NapHocky(); };
    connect(cboHocky, &bmTxCombo::Click, this, [this] { NapHocky(); });
    // An edit of the term text drops the loaded term, so the print title stops carrying it;
    // NapHocky sets it again once KiemtraHocky passes.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this] { m_maHK.clear(); });
    connectGrid();
    Grid->setEditable(false);
    SetupGrid();
    // The first character of the first class code is handed to the filler; with no classes it gets
    // an empty string.
    modGlobal::LoadComboHocky(cboHocky, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    // A selected line whose code is not three characters long is not loaded on opening.
    if (cboHocky->ListIndex() >= 0 && cboHocky->SelItemText().size() == 3)
        NapHocky();
}

// The columns do not depend on the data, so this runs once from the constructor and NapHocky
// clears only the rows.
void frmSoluongMolop::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Học phần"), S::AlignLeft, 300, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("SLSV đã tích lũy"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("SLSV nợ điểm HP"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("SLSV đủ đk chưa học"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("SLSV đủ đk cần học"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("SLSV đủ đk dự kiến học"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Tổng SLSV dự kiến học"), S::AlignCenter, 80, true, S::KindFixedNumber);
}

void frmSoluongMolop::NapHocky()
{
    if (!KiemtraHocky())
        return;
    m_maHK = cboHocky->SelItemText();
    setProperty("loading", true);
    try {
        Busy busy(this);
        // Cleared before the query runs, so after a database error the grid is empty instead of
        // showing the previous term's numbers under the new term.
        Grid->ClearRows();
        DropFilters();
        const QVector<modThongkeDK::DongDuBao> rows = modThongkeDK::DuBaoMolop(DSLop, m_maHK);
        for (const modThongkeDK::DongDuBao &d : rows) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaHP, d.maHP);
            Grid->setCellText(r, colHocphan, d.tenHP);
            Grid->setCellText(r, colTichluy, QString::number(d.tichluy));
            Grid->setCellText(r, colNodiem, QString::number(d.nodiem));
            Grid->setCellText(r, colDudieukien, QString::number(d.dudieukien));
            Grid->setCellText(r, colCanhoc, QString::number(d.canhoc));
            Grid->setCellText(r, colDukien, QString::number(d.dukien));
            Grid->setCellText(r, colTong, QString::number(d.tong()));
        }
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text(), false);
    }
    setProperty("loading", false);
}

void frmSoluongMolop::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Thống kê số lượng mở lớp ") + modGlobal::TenHocky(m_maHK, false);
    tieude2 = m_title;
}

CAD_REGISTER_FORM(frmSoluongMolop, {}, registrationwin::openStatistics<frmSoluongMolop>)

frmSoluongLop::frmSoluongLop(const QStringList &classes, const QString &title, QWidget *parent) : ListWindow(parent), m_title(title)
{
    setObjectName(QStringLiteral("frmSoluongLop"));
    DSLop = classes;
    asksBeforeClosing = false;
    registrationwin::statisticsBar(this, cboHocky, cmdRefresh, cmdPrint, cmdSX, cmdFilter, cmdExcel, bmBar, barLayout,
                                   [this](const QString &n, const QString &tip, const QString &t, const std::function<void()> &h) {
                                       return addButton(n, tip, t, h);
                                   },
                                   [this] { NapHocky(); });
    barLayout->addStretch(1);
    reload = [this] { NapHocky(); };
    connect(cboHocky, &bmTxCombo::Click, this, [this] { NapHocky(); });
    connect(cboHocky, &QComboBox::editTextChanged, this, [this] { m_maHK.clear(); });
    connectGrid();
    Grid->setEditable(false);
    SetupGrid();
    // The term chooser is filled as in the sibling windows, so a term can be chosen.
    modGlobal::LoadComboHocky(cboHocky, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    if (cboHocky->ListIndex() >= 0 && cboHocky->SelItemText().size() == 3)
        NapHocky();
}

// The five number columns must stay side by side, in the order total, then status 0 to 3, because
// NapHocky writes them as colTong + i. MaL is hidden but still filled.
void frmSoluongLop::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaL"), S::AlignCenter, 100, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Lớp"), S::AlignLeft, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tổng số lượng"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số lượng đang học"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số lượng bảo lưu"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số lượng thôi học"), S::AlignCenter, 80, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số lượng tốt nghiệp"), S::AlignCenter, 80, true, S::KindFixedNumber);
}

// Counts first, then lists the classes and looks up each one's counts. A valid term is required
// and appears in the print title, but neither query filters by it, so the numbers are the same for
// every term.
void frmSoluongLop::NapHocky()
{
    if (!KiemtraHocky())
        return;
    m_maHK = cboHocky->SelItemText();
    setProperty("loading", true);
    try {
        Busy busy(this);
        Grid->ClearRows();
        DropFilters();
        // The students of each class by their status (0 studying, 1 on leave,
        // 2 dropped out, 3 graduated), counted in one query.
        QHash<QString, QVector<int>> counts;
        // db::codelist::in returns the condition and fills the parameters that go with it, so each
        // of the two queries gets its own pair.
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), DSLop, p);
        gConnection.forEach(QStringLiteral("SELECT MaL, Tinhtrang, count(*) FROM Sinhvien WHERE %1 GROUP BY MaL, Tinhtrang").arg(in), p,
                            [&](const QSqlQuery &q) {
                                // The first group of a class creates its entry, and resize fills
                                // it with five zeros; for later groups of that class it changes
                                // nothing. The key is upper-cased to match the lookup below.
                                QVector<int> &c = counts[q.value(0).toString().toUpper()];
                                c.resize(5);
                                const int n = q.value(2).toInt();
                                // Added before the status is tested, so students whose status is
                                // NULL or outside 0 to 3 count in the total alone. With 30
                                // students of status 0, 2 of status 1 and 1 of NULL the slots
                                // become 33, 30, 2, 0, 0.
                                c[0] += n;
                                const int status = q.value(1).toInt();
                                // toInt gives 0 for NULL, so without the isNull test such students
                                // would be counted as studying.
                                if (!q.value(1).isNull() && status >= 0 && status <= 3)
                                    c[1 + status] += n;
                            });
        db::Params pl;
        const QString inLop = db::codelist::in(gConnection, QStringLiteral("MaL"), DSLop, pl);
        // The rows come from Lop, not from the counts, so a class without students is still
        // listed. The numbering follows this sort order.
        gConnection.forEach(QStringLiteral("SELECT MaL, Tenlop FROM Lop WHERE %1 ORDER BY Tenlop, MaL").arg(inLop), pl,
                            [&](const QSqlQuery &q) {
                                const int r = Grid->AddRow();
                                Grid->setCellText(r, 1, QString::number(r));
                                Grid->setCellText(r, colMaL, q.value(0).toString());
                                Grid->setCellText(r, colTenlop, db::Value(q.value(1)).toString());
                                // value() gives an empty vector for a class that was not counted
                                // and adds nothing to the hash; resize then turns it into five
                                // zeros, so at(i) stays in range.
                                QVector<int> c = counts.value(q.value(0).toString().toUpper());
                                c.resize(5);
                                for (int i = 0; i < 5; ++i)
                                    Grid->setCellText(r, colTong + i, QString::number(c.at(i)));
                            });
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text(), false);
    }
    setProperty("loading", false);
}

void frmSoluongLop::PrintTitles(QString &tieude1, QString &tieude2) const
{
    // Uses the term of the last accepted load, not the text now in the chooser.
    tieude1 = QStringLiteral("Thống kê số lượng sinh viên ") + modGlobal::TenHocky(m_maHK, false);
    tieude2 = m_title;
}

CAD_REGISTER_FORM(frmSoluongLop, {}, registrationwin::openStatistics<frmSoluongLop>)
