/*
 * Shows the section each student of the chosen classes has in each course, for one term and one of
 * two data sources. The constructor builds the bar and loads at once if a term is already
 * selected; later the term chooser and the source buttons call NapHocky. NapHocky fetches the
 * whole result into m_data, has SetupGrid lay out the columns from it and then writes the rows, so
 * that order must hold. Double-clicking a course cell passes the section code kept behind it to
 * the main window. The registered opener applies the requested source before the requested term.
 */
#include "registration/frmDangkyThongke.h"

#include "registration/StatisticsWindow.h"

#include "mainwindow/frmMain.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modFillbar.h"
#include "shared/modMessage.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>

frmDangkyThongke::frmDangkyThongke(const QStringList &classes, const QString &title, QWidget *parent)
    : ListWindow(parent), m_title(title)
{
    setObjectName(QStringLiteral("frmDangkyThongke"));
    DSLop = classes;
    asksBeforeClosing = false;
    registrationwin::statisticsBar(this, cboHocky, cmdRefresh, cmdPrint, cmdSX, cmdFilter, cmdExcel, bmBar, barLayout,
                  [this](const QString &n, const QString &tip, const QString &t, const std::function<void()> &h) {
                      return addButton(n, tip, t, h);
                  },
                  [this] { NapHocky(); });
    barLayout->addWidget(new QLabel(QStringLiteral("Dữ liệu"), bmBar));
    optCapnhat = new QRadioButton(QStringLiteral("Cập nhật"), bmBar);
    optCapnhat->setObjectName(QStringLiteral("optCapnhat"));
    optDangky = new QRadioButton(QStringLiteral("Đăng ký"), bmBar);
    optDangky->setObjectName(QStringLiteral("optDangky"));
    auto *group = new QButtonGroup(this);
    group->addButton(optCapnhat);
    group->addButton(optDangky);
    optCapnhat->setChecked(true);
    barLayout->addWidget(optCapnhat);
    barLayout->addWidget(optDangky);
    barLayout->addStretch(1);
    reload = [this] { NapHocky(); };
    connect(cboHocky, &bmTxCombo::Click, this, [this] { NapHocky(); });
    // Editing the term text empties m_maHK, so termCode() and the print title no longer carry the
    // loaded term until NapHocky accepts one again. The rows stay on screen.
    connect(cboHocky, &QComboBox::editTextChanged, this, [this] { m_maHK.clear(); });
    // The handlers use clicked, not toggled: a switch toggles both buttons and would load twice,
    // and setChecked above must not load at all.
    connect(optCapnhat, &QRadioButton::clicked, this, [this] {
        m_nguon = modThongkeDK::Nguon::Capnhat;
        NapHocky();
    });
    connect(optDangky, &QRadioButton::clicked, this, [this] {
        m_nguon = modThongkeDK::Nguon::Dangky;
        NapHocky();
    });
    connect(Grid, &bmSheet::DblClick, this, [this](int r, int c) { cellEvent(r, c); });
    connectGrid();
    Grid->setEditable(false);
    SetupGrid();
    modGlobal::LoadComboHocky(cboHocky, DSLop.isEmpty() ? QString() : DSLop.first().left(1), true, true);
    if (cboHocky->ListIndex() >= 0 && cboHocky->SelItemText().size() == 3)
        NapHocky();
}

// Must run after m_data changes and before cells are written, because the course columns come from
// it. Six fixed columns put course i at colFirstCourse + i: with three courses they take columns 7
// to 9, the two credit totals 10 and 11, the class 12 and the note 13.
void frmDangkyThongke::SetupGrid()
{
    using S = bmSheet;
    Grid->ClearRows(true);
    Grid->AddColumn({}, QStringLiteral("Stt"), S::AlignCenter, 30, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("MaSV"), S::AlignCenter, 100, false, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Mã số"), S::AlignCenter, 100, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Họ lót"), S::AlignLeft, 140, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Tên"), S::AlignLeft, 60, true, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ngày sinh"), S::AlignCenter, 80, true, S::KindFixedDate);
    for (const modThongkeDK::CotHP &c : std::as_const(m_data.courses)) {
        const int col = Grid->AddColumn(c.maHP, c.caption, S::AlignCenter, 80, true, S::KindFixedText);
        Grid->setColTag(col, c.maHP);
    }
    Grid->AddColumn({}, QStringLiteral("Số TC đăng ký"), S::AlignCenter, 60, true, S::KindFixedNumber);
    Grid->AddColumn({}, QStringLiteral("Số TC mới"), S::AlignCenter, 60, true, S::KindFixedNumber);
    // With one class the column is hidden, not left out, so the offsets NapHocky counts from the
    // last course stay the same.
    Grid->AddColumn({}, QStringLiteral("Lớp"), S::AlignCenter, 80, DSLop.size() > 1, S::KindFixedText);
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), S::AlignLeft, 100, true, S::KindFixedText);
}

void frmDangkyThongke::NapHocky()
{
    if (!KiemtraHocky())
        return;
    m_maHK = cboHocky->SelItemText();
    setProperty("loading", true);
    try {
        Busy busy(this);
        // Fetched before the grid is touched: if this throws, m_data and the rows on screen are
        // still the previous ones.
        m_data = modThongkeDK::ThongkeDangky(DSLop, m_maHK, m_nguon);
        SetupGrid();
        DropFilters();
        modFillbar::Progress progress(int(m_data.rows.size()), QStringLiteral(" Đang nạp dữ liệu . . ."));
        const int n = courseCount();
        for (const modThongkeDK::DongSV &s : std::as_const(m_data.rows)) {
            const int r = Grid->AddRow();
            Grid->setCellText(r, 1, QString::number(r));
            Grid->setCellText(r, colMaSV, s.maSV);
            Grid->setCellText(r, colMaso, s.maso);
            Grid->setCellText(r, colHolot, s.holot);
            Grid->setCellText(r, colTen, s.ten);
            Grid->setCellText(r, colNgaysinh, s.ngaysinh);
            for (int i = 0; i < n; ++i) {
                // The cells run parallel to m_data.courses, so a row needs at least n of them, in
                // the same order; an empty maLHP leaves its cell blank.
                const modThongkeDK::O &o = s.cells.at(i);
                if (o.maLHP.isEmpty())
                    continue;
                // The cell shows the section's name and keeps its code as data, which cellEvent
                // reads back.
                Grid->SetCell(r, colFirstCourse + i, o.tenlop, o.maLHP);
                // A retake shows light green.
                Grid->setCellBackColor(r, colFirstCourse + i, o.hoclai ? QColor(192, 255, 192) : QColor(Qt::white));
            }
            Grid->setCellText(r, colFirstCourse + n, QString::number(double(s.tc)));
            Grid->setCellText(r, colFirstCourse + n + 1, QString::number(double(s.tcMoi)));
            Grid->setCellText(r, colFirstCourse + n + 2, s.tenlop);
            progress.step();
        }
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text(), false);
    }
    setProperty("loading", false);
}

void frmDangkyThongke::cellEvent(int row, int col)
{
    // Skips the header, the student columns and the totals, so only course columns react.
    if (row <= 0 || col < colFirstCourse || col >= colFirstCourse + courseCount())
        return;
    const QString maLHP = Grid->CellData(row, col);
    if (maLHP.isEmpty())
        return;
    // ShowLHP is found by name at run time, so renaming it or changing its QString parameter
    // breaks this call without a compile error.
    if (QWidget *main = mainhost::mainWindow())
        QMetaObject::invokeMethod(main, "ShowLHP", Qt::DirectConnection, Q_ARG(QString, maLHP));
}

void frmDangkyThongke::PrintTitles(QString &tieude1, QString &tieude2) const
{
    tieude1 = QStringLiteral("Bảng thống kê đăng ký học ") + modGlobal::TenHocky(m_maHK, false);
    tieude2 = m_title;
}

// Classes, Title, MaHK as the statistics windows take them.
CAD_REGISTER_FORM(frmDangkyThongke, {}, [](const forms::Args &a) -> QWidget * {
    QString title;
    const QStringList classes = registrationwin::statisticsClasses(a, title);
    auto *w = new frmDangkyThongke(classes, title);
    if (a.value(QStringLiteral("Dangky")) == QLatin1String("1")) {
        // setChecked does not emit clicked, so the signal is emitted by hand to run the handler
        // that switches m_nguon.
        w->optDangky->setChecked(true);
        emit w->optDangky->clicked();
    }
    const QString term = a.value(QStringLiteral("MaHK"));
    if (!term.isEmpty()) {
        w->cboHocky->setListIndex(w->cboHocky->FindItem(term, bmTxCombo::bmSItemText));
        w->NapHocky();
    }
    return w;
})
