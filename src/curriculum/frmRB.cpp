/*
 * Edits the constraints of one curriculum row on a tab page per kind, each page with kSoNhom small
 * grids of courses. LoadRangbuoc splits each stored text into groups of course codes and spreads
 * them over the grids; LuuRangbuoc collects the codes, joins them into texts again and writes all
 * the texts together. The snapshot m_loaded, taken at each load, goes along with the write, so
 * that a row changed meanwhile is refused. The index k runs alike through pages, grids, stored
 * texts and m_extra, so their order has to agree.
 */
#include "curriculum/frmRB.h"

#include "shared/FormRegistry.h"
#include "shared/WindowManagement.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using modCTDT::Loai;

namespace {

// The trailing number is the same colour with blue first: FC is blue, EB green and E4 red, while
// QColor takes red first.
const QColor kRBPageColor(0xE4, 0xEB, 0xFC); // &HFCEBE4
// Used in the object names, in the order of the captions. For k = 1 and i = 2 they give GridHT3
// and cboHocphanHT3.
const char *const kRBPages[] = {"TQ", "HT", "SH"};

} // namespace

// All the pages are built before anything is loaded, because LoadRangbuoc writes into every grid
// in GridNhom.
frmRB::frmRB(Loai loai, const QString &owner, const QString &part, const QString &maHP, QWidget *parent)
    : QDialog(parent), m_loai(loai), m_owner(owner), m_part(part), m_maHP(maHP)
{
    setObjectName(loai == Loai::Khung ? QStringLiteral("frmCTDT_RB") : QStringLiteral("frmCTDTTT_RB"));
    const QString name = modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), maHP, QStringLiteral("Hocphan"));
    // LuuRangbuoc puts this title into its refusal message to name the course, so a change here
    // shows there too.
    setWindowTitle(name.isEmpty() ? QStringLiteral("Học phần ràng buộc") : name);
    resize(420, 560);

    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    const QString captions[] = {QStringLiteral("Tiên quyết"), QStringLiteral("Học trước"), QStringLiteral("Song hành")};
    const QString labels[] = {QStringLiteral("Điều kiện 1 :"), QStringLiteral("và Điều kiện 2 :"), QStringLiteral("và Điều kiện 3 :")};
    // Read once and shared by all the lists. The course itself is left out, so it cannot be picked
    // as its own condition.
    const QVector<modCTDT::MucHocky> courses = modCTDT::HocphanKhac(loai, owner, maHP);
    for (int k = 0; k < modRangbuoc::kSoLoai; ++k) {
        auto *page = new QWidget(bmTab);
        page->setObjectName(QLatin1String(kRBPages[k]));
        // Without this the page would not paint the Window colour that the palette gets below.
        page->setAutoFillBackground(true);
        QPalette pal = page->palette();
        pal.setColor(QPalette::Window, kRBPageColor);
        page->setPalette(pal);
        auto *pageLayout = new QVBoxLayout(page);
        for (int i = 0; i < kSoNhom; ++i) {
            pageLayout->addWidget(new QLabel(labels[i], page));
            bmSheet *g = new bmSheet(page);
            g->setObjectName(QStringLiteral("Grid%1%2").arg(QLatin1String(kRBPages[k])).arg(i + 1));
            auto *c = new bmTxCombo(page);
            c->setObjectName(QStringLiteral("cboHocphan%1%2").arg(QLatin1String(kRBPages[k])).arg(i + 1));
            c->setDisplayEllipsis(true);
            c->hide();
            // The empty first item takes a course out of the group.
            c->AddItem(QString(), -1, false, -1, QString());
            for (const modCTDT::MucHocky &m : courses)
                c->AddItem(m.text, -1, false, -1, m.code);
            GridNhom[k][i] = g;
            cboHocphan[k][i] = c;
            SetupGridNhom(g);
            g->setColCombo(2, c);
            pageLayout->addWidget(g, 1);
        }
        bmTab->addTab(page, captions[k]);
    }
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdExit);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTab, 1);
    layout->addLayout(buttons);
    connect(cmdOK, &QPushButton::clicked, this, &frmRB::LuuRangbuoc);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    modHethong::CenterForm(this, false, true);
    LoadRangbuoc();
}

// Gives a grid its two columns and kSoDong numbered blank rows. The window has no button for
// adding rows, so these are what the user can fill unless LoadRangbuoc needs more.
void frmRB::SetupGridNhom(bmSheet *grid)
{
    grid->ClearRows(true);
    grid->AddColumn(QStringLiteral("Stt"), QStringLiteral("Stt"), bmSheet::AlignCenter, 30, true, bmSheet::KindFixedText);
    grid->AddColumn(QStringLiteral("Hocphan"), QStringLiteral("Tên học phần"), bmSheet::AlignLeft, 280, true, bmSheet::KindLookup);
    grid->setRows(kSoDong);
    for (int r = 1; r <= kSoDong; ++r)
        grid->setCellText(r, 1, QString::number(r));
    grid->setEditable(true);
}

void frmRB::LoadRangbuoc()
{
    // Read before the texts: a change made between the two reads is refused at the save.
    m_loaded = modCTDT::RangbuocStored(m_loai, m_owner, m_part, m_maHP);
    for (int k = 0; k < modRangbuoc::kSoLoai; ++k) {
        // Emptied together with the cells, because the method returns early when the row has gone,
        // and groups of an earlier load must not survive that.
        m_extra[k].clear();
        for (int i = 0; i < kSoNhom; ++i)
            for (int r = 1; r <= GridNhom[k][i]->Rows(); ++r)
                GridNhom[k][i]->SetCell(r, 2, QString(), QString());
    }
    const auto texts = modCTDT::DocRangbuoc(m_loai, m_owner, m_part, m_maHP);
    if (!texts)
        return;
    for (int k = 0; k < modRangbuoc::kSoLoai; ++k) {
        const modRangbuoc::Rangbuoc groups = modRangbuoc::Doc(texts->at(k).toString());
        // Groups count from 0, so mid(3) starts at the fourth. Of five stored groups three are
        // shown and two are kept here; with three or fewer this list is empty.
        m_extra[k] = groups.mid(kSoNhom);
        for (int i = 0; i < kSoNhom && i < groups.size(); ++i) {
            bmSheet *g = GridNhom[k][i];
            const QStringList &codes = groups.at(i);
            // A group of more than five courses gets the rows it needs.
            if (codes.size() > g->Rows()) {
                // With seven codes and five rows, from is 6 and only rows 6 and 7 get a number;
                // the earlier rows have theirs already.
                const int from = g->Rows() + 1;
                g->setRows(int(codes.size()));
                for (int r = from; r <= g->Rows(); ++r)
                    g->setCellText(r, 1, QString::number(r));
            }
            // Codes count from 0 and rows from 1. The code is kept as the cell's data beside the
            // name, so a course whose name comes back empty is still written back.
            for (int a = 0; a < codes.size(); ++a)
                g->SetCell(a + 1, 2,
                           modGlobal::GetFieldValue(QStringLiteral("Hocphan"), QStringLiteral("MaHP"), codes.at(a),
                                                    QStringLiteral("Hocphan")),
                           codes.at(a));
        }
    }
}

// Turns the grids back into texts and writes them in one call. The dialog closes itself only after
// success; a database error leaves it open with the choices in place.
void frmRB::LuuRangbuoc()
{
    if (!modDeclares::CheckRight(modCTDT::bang(m_loai).rightEdit)) {
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return;
    }
    QVector<QVariant> texts;
    for (int k = 0; k < modRangbuoc::kSoLoai; ++k) {
        modRangbuoc::Rangbuoc groups;
        for (int i = 0; i < kSoNhom; ++i) {
            bmSheet *g = GridNhom[k][i];
            g->EndEdit();
            modRangbuoc::Nhom codes;
            // Blank rows are skipped, so courses in rows 1 and 4 make a group of two without a
            // gap.
            for (int r = 1; r <= g->Rows(); ++r)
                if (!g->CellData(r, 2).isEmpty())
                    codes << g->CellData(r, 2);
            // Added even when it is empty, so that the later grids keep their position and m_extra
            // follows as the fourth group onwards.
            groups << codes;
        }
        groups += m_extra[k];
        texts << modRangbuoc::Ghi(groups);
    }
    try {
        modCTDT::GhiRangbuoc(m_loai, m_owner, m_part, m_maHP, m_loaded, texts);
    } catch (const recordsave::Stale &e) {
        // A deleted row leaves nothing to edit, so the dialog closes. Otherwise the reload
        // replaces the user's choices and also takes a new snapshot, without which the next save
        // would be refused again. The callback refers to e, which lives only until this handler
        // ends, so it has to run inside refuse.
        recordsave::refuse(e, QStringLiteral("Ràng buộc của học phần %1 %2").arg(m_maHP, windowTitle()).simplified(), [this, &e] {
            if (e.kind() == recordsave::Stale::Deleted)
                reject();
            else
                LoadRangbuoc();
        });
        return;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: ") + e.text());
        return;
    }
    accept();
}

// The parentheses around the argument names are needed: the preprocessor would split the bare
// braces at their commas into several macro arguments.
CAD_REGISTER_FORM(frmCTDT_RB, ({"MaNG", "MaCN", "MaHP"}), [](const forms::Args &a) {
    return new frmRB(Loai::Khung, a.value(QStringLiteral("MaNG")), a.value(QStringLiteral("MaCN")), a.value(QStringLiteral("MaHP")));
})
CAD_REGISTER_FORM(frmCTDTTT_RB, ({"MaL", "MaCN", "MaHP"}), [](const forms::Args &a) {
    return new frmRB(Loai::Lop, a.value(QStringLiteral("MaL")), a.value(QStringLiteral("MaCN")), a.value(QStringLiteral("MaHP")));
})
