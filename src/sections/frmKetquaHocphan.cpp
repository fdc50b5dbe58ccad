/*
 * Shows one student's results in one course as a read-only list, and leads from a listed section
 * to its student list in the main window. The constructor copies the chosen student, looks up the
 * names for the title and heading, lays out the grid and fills it. The registration at the end
 * writes the selection globals first, because the constructor reads them. A double-click on a
 * section's name closes the dialog and passes the student and section codes on.
 */
#include "sections/frmKetquaHocphan.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/DbError.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These numbers follow the order of the AddColumn calls in SetupGrid, where Stt is column 1.
// Moving or inserting a column there means renumbering here, or values land under the wrong
// heading and cellEvent reacts to the wrong column.
enum { KqHocky = 2, KqMaLHP, KqTenlop, KqDHP, KqDHPBon };

// A grade not yet entered gives an empty cell, so it can't be mistaken for a real zero, which
// shows as 0.0. A stored 8 shows as 8.0.
QString gradeText(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(db::Value(v).toDouble(), 'f', 1);
}

} // namespace

frmKetquaHocphan::frmKetquaHocphan(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmKetquaHocphan"));
    setWindowTitle(QStringLiteral("Sinh viên"));
    lblHocphan = new QLabel(QStringLiteral("Học phần"), this);
    lblHocphan->setObjectName(QStringLiteral("lblHocphan"));
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    cmdThoat = new QPushButton(QStringLiteral("Thoát"), this);
    cmdThoat->setObjectName(QStringLiteral("cmdThoat"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdThoat);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblHocphan);
    layout->addWidget(Grid, 1);
    layout->addLayout(buttons);
    resize(640, 300);
    connect(cmdThoat, &QPushButton::clicked, this, &QDialog::reject);
    connect(Grid, &bmSheet::DblClick, this, [this](int row, int col) { cellEvent(row, col); });

    // Kept as a member so that a later double-click still names the student this dialog was opened
    // for, even if the global has changed meanwhile.
    m_maSV = gMaSVChon;
    modHethong::CenterForm(this, false, true);
    setWindowTitle(modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), m_maSV,
                                            QStringLiteral("Holot")) +
                   QLatin1Char(' ') +
                   modGlobal::GetFieldValue(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), m_maSV,
                                            QStringLiteral("Ten")));
    lblHocphan->setText(modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), gMaHPChon,
                                                 QStringLiteral("Hocphan")) +
                        QStringLiteral(" - ") + gMaHPChon);
    // The columns must exist before LoadData writes cells by column number.
    SetupGrid();
    LoadData(m_maSV, gMaHPChon, gMaHK);
}

void frmKetquaHocphan::SetupGrid()
{
    Grid->ClearRows(true);
    Grid->AddColumn(QString(), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    Grid->AddColumn(QString(), QStringLiteral("Học kỳ"), bmSheet::AlignLeft, 100, true, bmSheet::KindFixedText);
    Grid->AddColumn(QString(), QStringLiteral("Mã lớp"), bmSheet::AlignLeft, 110, true, bmSheet::KindFixedText);
    Grid->AddColumn(QString(), QStringLiteral("Tên lớp"), bmSheet::AlignLeft, 160, true, bmSheet::KindFixedText);
    Grid->AddColumn(QString(), QStringLiteral("ĐHP thang 10"), bmSheet::AlignRight, 90, true, bmSheet::KindFixedText);
    Grid->AddColumn(QString(), QStringLiteral("ĐHP thang 4"), bmSheet::AlignRight, 90, true, bmSheet::KindFixedText);
}

// The term limit is inclusive, so sections of maHK itself are listed. A database error is reported
// here and not passed on; rows added before it stay in the grid.
void frmKetquaHocphan::LoadData(const QString &maSV, const QString &maHP, const QString &maHK)
{
    Grid->ClearRows();
    try {
        gConnection.forEach(QStringLiteral("SELECT B.MaHK, B.MaLHP, B.Tenlop, A.DHP, A.DHPBon FROM SinhvienLopHP A "
                                           "JOIN LopHP B ON B.MaLHP = A.MaLHP WHERE A.MaSV = ? AND B.MaHP = ? AND B.MaHK <= ? "
                                           "ORDER BY B.MaHK, B.MaLHP"),
                            {maSV, maHP, maHK}, [&](const QSqlQuery &q) {
                                const int r = Grid->AddRow();
                                // The row index doubles as the running number shown, as data rows
                                // count from 1.
                                Grid->setCellText(r, 1, QString::number(r));
                                Grid->setCellText(r, KqHocky, modGlobal::TenHocky(q.value(0).toString(), true));
                                Grid->setCellText(r, KqMaLHP, q.value(1).toString());
                                Grid->setCellText(r, KqTenlop, q.value(2).toString());
                                Grid->setCellText(r, KqDHP, gradeText(q.value(3)));
                                Grid->setCellText(r, KqDHPBon, gradeText(q.value(4)));
                            });
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
    }
}

// Only the section name column of a data row reacts; row 0 and below is no section.
void frmKetquaHocphan::cellEvent(int row, int col)
{
    if (row <= 0 || col != KqTenlop)
        return;
    // Both codes are taken before accept() closes the dialog, so the call below needs nothing from
    // it.
    const QString code = Grid->CellText(row, KqMaLHP);
    const QString maSV = m_maSV;
    accept();
    if (QWidget *w = mainhost::mainWindow())
        QMetaObject::invokeMethod(w, "ShowSVLHP", Qt::DirectConnection, Q_ARG(QString, maSV), Q_ARG(QString, code));
}

// An argument that is not given leaves its global as it was.
CAD_REGISTER_FORM(frmKetquaHocphan, {}, [](const forms::Args &a) {
    // The screenshot tool and tests name the student, course and last term.
    if (a.contains(QStringLiteral("MaSV")))
        gMaSVChon = a.value(QStringLiteral("MaSV"));
    if (a.contains(QStringLiteral("MaHP")))
        gMaHPChon = a.value(QStringLiteral("MaHP"));
    if (a.contains(QStringLiteral("MaHK")))
        gMaHK = a.value(QStringLiteral("MaHK"));
    return new frmKetquaHocphan;
})
