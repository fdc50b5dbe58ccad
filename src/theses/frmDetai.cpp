/*
 * Shows and saves the topic data of one class in a grid. The constructor builds the bar, then the
 * columns, then loads the rows and applies the edit right. Save() gathers the rows changed since
 * the last load, checks their decision dates and writes them through the table that modLuanvan
 * describes.
 */
#include "theses/frmDetai.h"

#include "reports/ShowSuccess.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/modFillbar.h"
#include "students/StudentList.h"

#include <QHBoxLayout>
#include <QToolButton>

frmDetai::frmDetai(const QString &maL, QWidget *parent)
    : ThesisListWindow(QStringLiteral("frmDetai"), maL, QStringLiteral("Đề tài luận văn"), QStringLiteral("QL_DETAI"),
                       QStringLiteral("Đề tài luận văn tốt nghiệp"), parent)
{
    addListButtons();
    barLayout->addStretch(1);
    // LoadData() clears the grid, so TestSave() must agree first or unsaved edits would be lost.
    reload = [this] {
        if (TestSave())
            LoadData(m_maL);
    };
    SetupGrid();
    LoadData(m_maL);
    SetRight();
}

void frmDetai::SetupGrid()
{
    Grid->ClearRows(true);
    addStudentColumns(true);
    // The twelfth column, matching colGhichu = colGVHD + 1 = 12.
    Grid->AddColumn({}, QStringLiteral("Ghi chú"), bmSheet::AlignLeft, 100, true, bmSheet::KindText);
    bindFields({{QStringLiteral("QDDetai"), colQDDetai},
                {QStringLiteral("NgayQDDetai"), colNgayQDDetai},
                {QStringLiteral("TenDetai"), colTenDetai},
                {QStringLiteral("TenDetaiEN"), colTenDetaiEN},
                {QStringLiteral("MaGVHD"), colGVHD},
                {QStringLiteral("GhichuDetai"), colGhichu}});
    loadTeachers();
}

void frmDetai::LoadData(const QString &maL)
{
    setProperty("loading", true);
    Grid->ClearRows();
    const QVector<modLuanvan::Detai> rows = modLuanvan::DetaiLop(maL, studentlist::ShownStatuses());
    {
        // The block ends Busy and the progress display before the rows are marked as loaded.
        Busy busy(this);
        modFillbar::Progress progress(int(rows.size()), QStringLiteral("Đang nạp dữ liệu . . ."));
        Grid->setRedraw(false);
        for (const modLuanvan::Detai &d : rows) {
            Grid->setCellText(addStudentRow(d), colGhichu, d.ghichu);
            progress.step();
        }
        Grid->setRedraw(true);
    }
    markLoaded();
    setProperty("loading", false);
}

bool frmDetai::Save()
{
    if (!mayWrite())
        return false;
    // An edit still open in a cell must reach the grid before the changed rows are gathered.
    Grid->EndEdit();
    const gridsave::Table table = modLuanvan::BangDetai({m_tag, cmdSave->toolTip(), GetTenlop(m_maL)}, offeredTeachers());
    QVector<gridsave::Row> rows = SavedRows.changed(table.fields);
    // The dates come first: one refused date stops the whole save before a row is written.
    if (!datesRead(rows, {colNgayQDDetai}) || !SaveRows(table, rows))
        return false;
    ShowSuccess(QStringLiteral("Lưu xong"));
    return true;
}

// Key: the master's class (the class tree's selected class when absent).
CAD_REGISTER_FORM(frmDetai, {}, [](const forms::Args &a) -> QWidget * {
    return new frmDetai(a.value(QStringLiteral("Key"), gKeyLSH).trimmed());
})
