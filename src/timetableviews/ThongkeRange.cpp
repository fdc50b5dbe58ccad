/*
 * Builds the bar with the two calendars and the buttons, and sends every way of loading through
 * Refresh: the start, the button, the reload hook and a change in either calendar. Refresh checks
 * the range, keeps it in m_tu and m_den and then calls the derived class's Load, which can read it
 * through tungay() and denngay().
 */
#include "timetableviews/ThongkeRange.h"

#include "shared/DayBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/DbError.h"
#include "shared/modMessage.h"

#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>

ThongkeRange::ThongkeRange(QWidget *parent) : ListWindow(parent)
{
    asksBeforeClosing = false;
    reload = [this] { Refresh(); };
    auto *lblNgay = new QLabel(QStringLiteral("Từ ngày :"), bmBar);
    lblNgay->setObjectName(QStringLiteral("lblNgay"));
    barLayout->addWidget(lblNgay);
    licTungay = listwin::DayBox(bmBar, QStringLiteral("licTungay"));
    barLayout->addWidget(licTungay);
    auto *lblDen = new QLabel(QStringLiteral("Đến ngày :"), bmBar);
    lblDen->setObjectName(QStringLiteral("bmLabel1"));
    barLayout->addWidget(lblDen);
    licDenngay = listwin::DayBox(bmBar, QStringLiteral("licDenngay"));
    barLayout->addWidget(licDenngay);
    cmdRefresh = addButton(QStringLiteral("cmdRefresh"), QStringLiteral("Cập nhật lại danh sách"), QStringLiteral("Nạp lại"),
                           [this] { Refresh(); });
    cmdPrint = addButton(QStringLiteral("cmdPrint"), QStringLiteral("In danh sách từ Grid"), QStringLiteral("In"),
                         [this] { Print(); });
    cmdExcel = addButton(QStringLiteral("cmdExcel"), QStringLiteral("Chuyển sang Excel"), QStringLiteral("Excel"),
                         [this] { cmdExcel_Click(); });
    barLayout->addStretch(1);
    Grid->setEditable(false);
    const QDate today = QDate::currentDate();
    // The defaults are set before the signals are connected. The other way round, setDate would
    // run Refresh inside this constructor, where the derived Load can't be called yet.
    licTungay->setDate(today);
    licDenngay->setDate(today.addDays(10));
    connect(licTungay, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            Refresh();
    });
    connect(licDenngay, &QDateEdit::dateChanged, this, [this] {
        if (!m_setting)
            Refresh();
    });
}

void ThongkeRange::Start()
{
    // For the derived class to call once it is built, since Load is virtual and the base
    // constructor can't reach it.
    Refresh();
}

bool ThongkeRange::KiemtraNgay()
{
    const modTKBThongke::Loi loi = modTKBThongke::KiemtraNgay(licTungay->date(), licDenngay->date());
    if (loi == modTKBThongke::Loi::None)
        return true;
    modMessage::MsgWarning(modTKBThongke::ThongbaoNgay(loi));
    (modTKBThongke::LoiODenngay(loi) ? licDenngay : licTungay)->setFocus();
    return false;
}

void ThongkeRange::Refresh()
{
    if (!KiemtraNgay())
        return;
    // Kept before Load runs, so a load that fails with a DbError still leaves the new range in
    // place.
    m_tu = licTungay->date();
    m_den = licDenngay->date();
    setProperty("loading", true);
    try {
        Busy busy(this);
        Load();
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
    }
    // Reached after a DbError too, as the handler above doesn't rethrow.
    setProperty("loading", false);
}

void ThongkeRange::SetRange(const QDate &tu, const QDate &den)
{
    // Silences both dateChanged handlers. Without it the first setDate would check and load a
    // range made of the new start and the old end.
    m_setting = true;
    licTungay->setDate(tu);
    licDenngay->setDate(den);
    m_setting = false;
    Refresh();
}

void ThongkeRange::Print()
{
    // A refused range stops the print; an accepted one isn't loaded again here.
    if (checksRangeOnPrint && !KiemtraNgay())
        return;
    cmdPrintRows_Click();
}
