// Grade-formula page of the catalogue window.
#include "catalogues/frmDataSys.h"

#include "reports/ShowSuccess.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modMessage.h"

#include <QStackedWidget>

using namespace catalogues;

namespace {

// Edits the details of one grade formula, whose shape depends on the entry kind. Kind 1 is a free
// list of components with weights in GridCT1; kind 2 is three fixed column counts in GridCT2.
// Choosing a kind refills the formula list, and choosing a formula loads its details and keeps
// them as one text in m_formulaLoaded. Save and Delete hand that text to gridsave as the loaded
// state, so it must be renewed after every load or write.
enum { ColCTLoaidiem = 2, ColCTSo = 3 };

QVector<congthuc::Row> ctRows(const bmSheet *g)
{
    QVector<congthuc::Row> rows;
    for (int r = 1; r <= g->Rows(); ++r)
        rows.append({g->CellData(r, ColCTLoaidiem), g->CellText(r, ColCTLoaidiem), g->CellText(r, ColCTSo)});
    return rows;
}

// Index i holds the count from grid row i + 1: index 0 is coefficient 1, index 2 is coefficient 3.
// The three rows must already exist, which SetupGridCT sees to.
std::array<QString, 3> ctCounts(const bmSheet *g)
{
    std::array<QString, 3> counts;
    for (int i = 0; i < 3; ++i)
        counts[i] = g->CellText(i + 1, ColCTSo);
    return counts;
}

} // namespace

QWidget *frmDataSys::buildPageCT()
{
    auto *page = new QWidget;
    cboKieunhapdiem = new bmTxCombo(page);
    cboKieunhapdiem->setObjectName(QStringLiteral("cboKieunhapdiem"));
    cboKieunhapdiem->setMinimumWidth(200);
    cboCongthuc = new bmTxCombo(page);
    cboCongthuc->setObjectName(QStringLiteral("cboCongthuc"));
    cboCongthuc->setMinimumWidth(260);
    // The in-cell list of the component column; never shown by itself.
    cboLoaidiem = new bmTxCombo(page);
    cboLoaidiem->setObjectName(QStringLiteral("cboLoaidiem"));
    cboLoaidiem->setDisplayEllipsis(true);
    cboLoaidiem->hide();
    m_formulaGrids = new QStackedWidget(page);
    m_formulaGrids->setObjectName(QStringLiteral("FrameCTGrids"));
    GridCT1 = new bmSheet(m_formulaGrids);
    GridCT1->setObjectName(QStringLiteral("GridCT1"));
    GridCT2 = new bmSheet(m_formulaGrids);
    GridCT2->setObjectName(QStringLiteral("GridCT2"));
    // The stack order is the kind number: page 0 is blank, page 1 is GridCT1, page 2 is GridCT2.
    // cboKieunhapdiem_Click passes kind() as the index, so adding a page in between would show the
    // wrong grid.
    m_formulaGrids->addWidget(new QWidget(m_formulaGrids)); // neither kind
    m_formulaGrids->addWidget(GridCT1);
    m_formulaGrids->addWidget(GridCT2);
    return makePage("FrameCT",
                    {{QStringLiteral("Kiểu nhập :"), cboKieunhapdiem}, {QStringLiteral("Công thức :"), cboCongthuc}},
                    m_formulaGrids);
}

void frmDataSys::SetupGridCT()
{
    GridCT1->ClearRows(true);
    GridCT1->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    GridCT1->AddColumn(QStringLiteral("Loaidiem"), QStringLiteral("Loại điểm"), bmSheet::AlignLeft, 200, true,
                       bmSheet::KindLookup);
    GridCT1->AddColumn(QStringLiteral("Trongso"), QStringLiteral("Trọng số"), bmSheet::AlignRight, 80, true,
                       bmSheet::KindNumber);
    GridCT2->ClearRows(true);
    GridCT2->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    GridCT2->AddColumn(QStringLiteral("Loaidiem"), QStringLiteral("Loại điểm"), bmSheet::AlignLeft, 200, true,
                       bmSheet::KindFixedText);
    GridCT2->AddColumn(QStringLiteral("Socot"), QStringLiteral("Số cột"), bmSheet::AlignRight, 80, true, bmSheet::KindNumber);
    // Kind 2 has exactly three rows, made once here; later loads and deletes change only their
    // count cells. Row 2, for example, is labelled "Số cột hệ số 2".
    GridCT2->setRows(3);
    for (int n = 1; n <= 3; ++n) {
        GridCT2->setCellText(n, 1, QString::number(n));
        GridCT2->setCellText(n, 2, QStringLiteral("Số cột hệ số %1").arg(n));
    }
    // Kept as a member because SaveCongthuc passes the same list to Check1; the combo below is
    // filled from it, with the component code stored behind each name.
    m_components = congthuc::Components();
    cboLoaidiem->Clear();
    for (const congthuc::Component &c : m_components)
        cboLoaidiem->AddItem(c.name, -1, false, -1, c.maLD, c.mandatory ? 1 : 0);
    GridCT1->setColCombo(ColCTLoaidiem, cboLoaidiem);
}

void frmDataSys::LoadKieunhapdiem()
{
    modDeclares::LoadCombo(cboKieunhapdiem, QStringLiteral("Kieunhapdiem"), QStringLiteral("Kieunhapdiem"),
                           QStringLiteral("MaKND"));
    if (cboKieunhapdiem->ListCount() > 0)
        cboKieunhapdiem->setListIndex(0);
    // Run even when the list is empty: kind() is then 0, which shows the blank page and clears the
    // formula list.
    cboKieunhapdiem_Click();
}

// Turns the chosen code into a number the page can branch on: "1" gives 1, " 2 " gives 2 after
// trimming, and anything else, no choice included, gives 0.
int frmDataSys::kind() const
{
    const QString k = cboKieunhapdiem->SelItemText().trimmed();
    return k == QLatin1String("1") ? 1 : k == QLatin1String("2") ? 2 : 0;
}

void frmDataSys::cboKieunhapdiem_Click()
{
    const int k = kind();
    m_formulaGrids->setCurrentIndex(k);
    cboCongthuc->Clear();
    // With no usable kind there is no table to read. The handler still runs, on an empty list, so
    // that the old formula's details leave both grids.
    if (k == 0) {
        cboCongthuc_Click();
        return;
    }
    // The header table and key column of the kind: a fixed pair, never a typed name.
    const QString table = k == 1 ? QStringLiteral("Congthuc1") : QStringLiteral("Congthuc2");
    const QString key = k == 1 ? QStringLiteral("MaCT1") : QStringLiteral("MaCT2");
    modDeclares::LoadCombo(cboCongthuc, table, QStringLiteral("Congthuc"), key);
    if (cboCongthuc->ListCount() > 0)
        cboCongthuc->setListIndex(0);
    cboCongthuc_Click();
}

void frmDataSys::cboCongthuc_Click()
{
    const QString c = cboCongthuc->SelItemText();
    // Both grids are emptied whatever the kind, before the empty-code return. GridCT2 keeps its
    // three labelled rows and loses only the counts.
    GridCT1->ClearRows();
    for (int n = 1; n <= 3; ++n)
        GridCT2->setCellText(n, ColCTSo, QString());
    if (c.isEmpty())
        return;
    if (kind() == 1) {
        const QVector<congthuc::Row> rows = congthuc::Load1(c);
        for (const congthuc::Row &row : rows) {
            const int r = GridCT1->AddRow();
            GridCT1->setCellText(r, 1, QString::number(r));
            // The cell shows the component's name and carries its code as cell data; ctRows reads
            // both back for the save.
            GridCT1->SetCell(r, ColCTLoaidiem, row.name, row.maLD);
            GridCT1->setCellText(r, ColCTSo, row.weight);
        }
        // Built by the same function that SaveCongthuc uses for the new state, so loaded and
        // current details can be compared as plain text.
        m_formulaLoaded = congthuc::Chitiet1(rows);
    } else if (kind() == 2) {
        const auto counts = congthuc::Load2(c);
        for (int n = 1; n <= 3; ++n)
            GridCT2->setCellText(n, ColCTSo, counts[n - 1]);
        m_formulaLoaded = congthuc::Chitiet2(counts);
    }
}

void frmDataSys::AddCT()
{
    const int r = appendRow(GridCT1);
    GridCT1->setCurrentCell(r, ColCTLoaidiem);
    GridCT1->setFocus();
}

void frmDataSys::SaveCongthuc()
{
    const int k = kind();
    if (k == 0) {
        showFault(faultAt(QStringLiteral("Chưa chọn kiểu nhập điểm."), QStringLiteral("cboKieunhapdiem")), nullptr);
        return;
    }
    const QString c = cboCongthuc->SelItemText();
    if (c.isEmpty()) {
        showFault(faultAt(QStringLiteral("Chưa chọn công thức."), QStringLiteral("cboCongthuc")), nullptr);
        return;
    }
    const QString name = cboCongthuc->Text();
    // The formula's details are one record: saved whole, unless changed elsewhere since the load.
    gridsave::Table table;
    QString now;
    if (k == 1) {
        // Entry r - 1 belongs to grid row r. Check1 may fill in missing codes in this list, and
        // the loop after it copies them back into the cells by that offset.
        QVector<congthuc::Row> rows = ctRows(GridCT1);
        if (const Fault f = congthuc::Check1(c, rows, m_components)) {
            showFault(f, GridCT1);
            return;
        }
        // Pasted components got their codes.
        for (int r = 1; r <= GridCT1->Rows(); ++r)
            GridCT1->setCellData(r, ColCTLoaidiem, rows.at(r - 1).maLD);
        table = congthuc::saveTable1(name, rows);
        now = congthuc::Chitiet1(rows);
    } else {
        const auto counts = ctCounts(GridCT2);
        if (const Fault f = congthuc::Check2(c, counts)) {
            showFault(f, GridCT2);
            return;
        }
        table = congthuc::saveTable2(name, counts);
        now = congthuc::Chitiet2(counts);
    }
    // A single row stands for the whole formula: its key is the formula code, loaded is the text
    // from the last load, and values and shown are both the text built just now.
    QVector<gridsave::Row> rows(1);
    rows[0].key = QStringList{c};
    rows[0].name = name;
    rows[0].loaded = QStringList{m_formulaLoaded};
    rows[0].values = rows[0].shown = QStringList{now};
    try {
        // Declared inside the try, so the window is ready again before the catch block shows its
        // message. The reload handed to ShowSaveError runs the formula's click, which replaces the
        // grid and m_formulaLoaded together.
        Busy busy(this);
        gridsave::save(table, rows);
    } catch (const db::DbError &e) {
        listwin::ShowSaveError(currentGrid(), e, [this] { cboCongthuc_Click(); });
        return;
    }
    // The written details become the new loaded state; without this the next save would compare
    // the table with the text from before this one.
    m_formulaLoaded = rows[0].values.value(0);
    ShowSuccess(QStringLiteral("Lưu xong"));
}

// The two kinds delete different things: kind 1 takes the selected row out of the grid and writes
// nothing, while kind 2 asks first and then deletes the formula's stored counts. The in-use check
// comes before both.
void frmDataSys::DeleteCT()
{
    const int k = kind();
    const QString c = cboCongthuc->SelItemText();
    if (k == 0)
        return;
    if (c.isEmpty()) {
        showFault(faultAt(QStringLiteral("Chưa chọn công thức."), QStringLiteral("cboCongthuc")), nullptr);
        return;
    }
    if (congthuc::CongthucDaSudung(c, k)) {
        modMessage::MsgWarning(congthuc::InUseText());
        return;
    }
    if (k == 1) {
        // Only the grid row goes; the formula changes when it is saved.
        const int r = GridCT1->Row();
        if (r == 0) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn mục cần xóa."));
            return;
        }
        GridCT1->RemoveRow(r);
        renumber(GridCT1);
        return;
    }
    if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xoá công thức đang chọn?")))
        return;
    // The formula's details as loaded: changed elsewhere since, nothing goes.
    const QString name = cboCongthuc->Text();
    // Starts from the save's table description and replaces the parts that differ for a delete:
    // the right becomes the page's code with "_DEL" appended, and remove calls Delete2 with the
    // formula code.
    const gridsave::Table table = [&] {
        gridsave::Table t = congthuc::saveTable2(name, {});
        t.finish = nullptr; // the counts' delete writes no log entry
        t.rights = QStringList{m_right + QStringLiteral("_DEL")};
        t.remove = [](const gridsave::Row &row) { congthuc::Delete2(row.key.value(0)); };
        return t;
    }();
    gridsave::Row row;
    row.key = QStringList{c};
    row.name = name;
    // Nothing is being edited, so all three states hold the loaded text.
    row.loaded = row.values = row.shown = QStringList{m_formulaLoaded};
    try {
        // Only a refusal is handled here, with an offer to reload. Other errors leave the method
        // before the cells below are cleared.
        gridsave::erase(table, {row});
    } catch (const gridsave::Refused &e) {
        listwin::ShowSaveError(GridCT2, e, [this] { cboCongthuc_Click(); });
        return;
    }
    // Read back from the table after the delete, so a later save of this formula compares with
    // what is stored now.
    m_formulaLoaded = table.read({row}).value(row.id()).value(0);
    for (int n = 1; n <= 3; ++n)
        GridCT2->setCellText(n, ColCTSo, QString());
    ShowSuccess(QStringLiteral("Xóa xong"));
}
