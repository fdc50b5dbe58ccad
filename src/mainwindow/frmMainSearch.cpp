// The four search frames below the trees and the chosen lists they fill:
// their fields, the searches, the grids' events, the checks that the context
// menus run on a chosen list and the readers that turn it into a code list.
#include "mainwindow/frmMain.h"
#include "mainwindow/modMain.h"
#include "mainwindow/modTimkiem.h"
#include "reports/ShowSuccess.h"
#include "shared/PersonShown.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Catalogue.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

using modTimkiem::KetQua;
using modTimkiem::Truong;

namespace {

// The combo is the only store of its field list, so a search reads the fields back from it. They
// come out in list order, which lets the ListIndex that search passes beside them index this
// vector too.
QVector<Truong> fieldsOf(const bmTxCombo *c)
{
    QVector<Truong> out;
    for (int i = 0; i < c->ListCount(); ++i)
        out << Truong{c->List(i), c->ItemText(i), int(c->ItemData(i))};
    return out;
}

// Replaces the choices and selects the first, so a search has a field before the user picks one.
// With no fields the index is -1, no selection.
void fill(bmTxCombo *c, const QVector<Truong> &fields)
{
    c->Clear();
    for (const Truong &f : fields)
        c->AddItem(f.caption, -1, false, -1, f.field, f.xtype);
    c->setListIndex(c->ListCount() > 0 ? 0 : -1);
}

} // namespace

// tab must be 1 to 4: it indexes the tables below, whose entry 0 is a filler, well before the
// switch runs. The widgets end up in that tab's members, so all four frames must be built before
// SetupGrids and SetupTimkiem use those pointers.
QGroupBox *frmMain::buildSearchFrame(int tab)
{
    static const char *const frames[] = {"", "FrameTK", "FrameTKLHP", "FrameTKGV", "FrameTKPH"};
    static const char *const combos[] = {"", "cboNdTk", "cboNdTkLHP", "cboNdTkGV", "cboNdTkPH"};
    static const char *const texts[] = {"", "txtInfo", "txtInfoLHP", "txtInfoGV", "txtInfoPH"};
    static const char *const finds[] = {"", "cmdFind", "cmdFindLHP", "cmdFindGV", "cmdFindPH"};
    static const char *const grids[] = {"", "GridDS", "GridDSLHP", "GridDSGV", "GridDSPH"};
    static const char *const captions[] = {"", "Tìm kiếm sinh viên", "Tìm kiếm sinh viên", "Tìm kiếm giáo viên",
                                           "Tìm kiếm phòng"};
    auto *frame = new QGroupBox(QString::fromUtf8(captions[tab]));
    frame->setObjectName(QLatin1String(frames[tab]));
    auto *v = new QVBoxLayout(frame);
    v->setContentsMargins(6, 4, 6, 6);
    v->setSpacing(3);
    auto *combo = new bmTxCombo(frame);
    combo->setObjectName(QLatin1String(combos[tab]));
    v->addWidget(combo);
    auto *h = new QHBoxLayout;
    auto *text = new QLineEdit(frame);
    text->setObjectName(QLatin1String(texts[tab]));
    auto *find = new QToolButton(frame);
    find->setObjectName(QLatin1String(finds[tab]));
    find->setToolTip(QStringLiteral("Tìm kiếm"));
    find->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    h->addWidget(text, 1);
    h->addWidget(find);
    v->addLayout(h);
    auto *label = new QLabel(QStringLiteral("Danh sách :"), frame);
    // The label names count from 0 while the tabs count from 1: tab 1 gets lblHs0, tab 4 gets
    // lblHs3.
    label->setObjectName(QStringLiteral("lblHs%1").arg(tab - 1));
    v->addWidget(label);
    auto *grid = new bmSheet(frame);
    grid->setObjectName(QLatin1String(grids[tab]));
    v->addWidget(grid, 1);

    // Hands the widgets to the members through which the rest of the class reaches them. The
    // numbering must agree with chosenList, which maps the same tabs back to the grids.
    switch (tab) {
    case 1:
        cboNdTk = combo, txtInfo = text, cmdFind = find, GridDS = grid, FrameTK = frame;
        connect(find, &QToolButton::clicked, this, [this] { cmdFind_Click(); });
        // Enter in the student text searches as the button does.
        connect(text, &QLineEdit::returnPressed, this, [this] { cmdFind_Click(); });
        break;
    case 2:
        cboNdTkLHP = combo, txtInfoLHP = text, cmdFindLHP = find, GridDSLHP = grid, FrameTKLHP = frame;
        connect(find, &QToolButton::clicked, this, [this] { cmdFindLHP_Click(); });
        break;
    case 3:
        cboNdTkGV = combo, txtInfoGV = text, cmdFindGV = find, GridDSGV = grid, FrameTKGV = frame;
        connect(find, &QToolButton::clicked, this, [this] { cmdFindGV_Click(); });
        break;
    default:
        cboNdTkPH = combo, txtInfoPH = text, cmdFindPH = find, GridDSPH = grid, FrameTKPH = frame;
        connect(find, &QToolButton::clicked, this, [this] { cmdFindPH_Click(); });
        break;
    }

    // A right click selects the row under the pointer (the grid does) and opens the list's menu.
    static const char *const menus[] = {"", "mnuDS", "mnuDSLHP", "mnuDSGV", "mnuDSPH"};
    // Held in a local that the handler below copies, because the click comes long after this call
    // has returned.
    const QString menu = QLatin1String(menus[tab]);
    connect(grid, &bmSheet::MouseUp, this, [this, menu](int button, int, int, int) {
        if (button == 2)
            ShowPopupMenu(menu);
    });
    connect(grid, &bmSheet::DblClick, this, [this, tab](int row, int) { OpenChosenRow(tab, row); });
    // The grid's events now pass through this window's eventFilter before the grid handles them.
    grid->installEventFilter(this);
    return frame;
}

namespace {

// The hidden columns of the chosen students and teachers: what each row's
// list showed of it and the person's identity as loaded (a cell's data "1"
// marks a field the row carries), which a move compares.
const char *const kShownFields[] = {"owner", "name", "number", "family", "given", "birth"};

// The prefix keeps these keys apart from the visible column's key: "name" becomes "shown.name".
// Writing and reading both go through here, so they cannot drift apart.
QString shownColumn(const char *field)
{
    return QStringLiteral("shown.") + QLatin1String(field);
}

} // namespace

// Column 1 is the visible text, and the data of its cell holds the code that the checks and
// readers below work on. Needs the grids from buildSearchFrame.
void frmMain::SetupGrids()
{
    static const char *const keys[] = {"", "hoten", "tenlop", "hoten", "tenphong"};
    for (int tab = 1; tab <= 4; ++tab) {
        bmSheet *g = chosenList(tab);
        g->ClearRows(true);
        g->AddColumn(QLatin1String(keys[tab]), QString(), bmSheet::AlignLeft, 200, true, bmSheet::KindFixedText);
        // Only the student and teacher lists get the identity columns. For the other two the
        // lookups by key find nothing, which is why AddChosenRow and chosenShown test col > 0.
        if (tab == 1 || tab == 3)
            for (const char *field : kShownFields)
                g->AddColumn(shownColumn(field), QString(), bmSheet::AlignLeft, 0, false, bmSheet::KindFixedText);
        g->horizontalHeader()->hide();
        g->verticalHeader()->hide();
        g->horizontalHeader()->setStretchLastSection(true);
        g->setEditable(false);
        g->setSelectionBehavior(QAbstractItemView::SelectRows);
    }
}

void frmMain::SetupTimkiem()
{
    // Must come before the next fill, which copies the section list's fields out of this combo.
    fill(cboNdTk, modTimkiem::TruongSV());
    // The section students are searched by the same fields.
    fill(cboNdTkLHP, fieldsOf(cboNdTk));
    fill(cboNdTkGV, modTimkiem::TruongGV());
    fill(cboNdTkPH, modTimkiem::TruongPH());
}

// Gives nullptr for a tab outside 1 to 4. OpenChosenRow tests for that; SetupGrids need not, as
// its loop stays in the range.
bmSheet *frmMain::chosenList(int tab) const
{
    switch (tab) {
    case 1:
        return GridDS;
    case 2:
        return GridDSLHP;
    case 3:
        return GridDSGV;
    case 4:
        return GridDSPH;
    default:
        return nullptr;
    }
}

namespace {

// Shared by the four find buttons. A successful search replaces the chosen list and does not add
// to it; a refused input, a failed query or NotFound returns before the grid is touched, so the
// earlier choice survives.
void search(frmMain *main, modTimkiem::Khung khung, bmTxCombo *combo, QLineEdit *text, bmSheet *grid)
{
    KetQua r;
    // Both the normal path and the catch must enable the window again, and do so before a message
    // is shown.
    main->SetEnabled(false);
    try {
        r = modTimkiem::TimKiem(khung, fieldsOf(combo), combo->ListIndex(), text->text());
    } catch (const db::DbError &e) {
        main->SetEnabled(true);
        modMessage::MsgCritical(e.text());
        return;
    }
    main->SetEnabled(true);
    switch (r.status) {
    case KetQua::NoText:
    case KetQua::NoField:
    case KetQua::BadValue:
        modMessage::MsgWarning(r.message);
        return;
    case KetQua::NotFound:
        modMessage::MsgInfo(r.message);
        return;
    case KetQua::Found:
        break;
    }
    grid->setRedraw(false);
    grid->ClearRows();
    for (const modTimkiem::Dong &d : std::as_const(r.rows))
        main->AddChosenRow(grid, d.text, d.data, d.shown);
    grid->setRedraw(true);
    // A result marked Found may still hold no rows; the list has then been emptied and the user is
    // told that nothing was found.
    if (grid->Rows() > 0)
        ShowSuccess(QStringLiteral("Tìm xong"));
    else
        modMessage::MsgInfo(QStringLiteral("Không tìm thấy dữ liệu."));
}

} // namespace

void frmMain::cmdFind_Click()
{
    search(this, modTimkiem::Khung::SinhVien, cboNdTk, txtInfo, GridDS);
}

void frmMain::cmdFindLHP_Click()
{
    search(this, modTimkiem::Khung::LopHP, cboNdTkLHP, txtInfoLHP, GridDSLHP);
}

void frmMain::cmdFindGV_Click()
{
    search(this, modTimkiem::Khung::GiaoVien, cboNdTkGV, txtInfoGV, GridDSGV);
}

void frmMain::cmdFindPH_Click()
{
    search(this, modTimkiem::Khung::Phong, cboNdTkPH, txtInfoPH, GridDSPH);
}

// Appends one row: text and code go to column 1, the identity fields to the hidden columns where
// the grid has them. The row is added even when the identity cannot be read.
void frmMain::AddChosenRow(bmSheet *grid, const QString &text, const QString &data, const QVariantMap &shown)
{
    const int r = grid->AddRow();
    grid->SetCell(r, 1, text, data);
    // Without a map from the caller the displayed text serves as the name, with its outer blanks
    // cut and inner runs reduced to one: " A  B " is kept as "A B".
    QVariantMap fields = shown.isEmpty() ? QVariantMap{{QStringLiteral("name"), text.simplified()}} : shown;
    // A person from a window that does not carry his identity takes it as
    // stored now, as the chosen list lists him; the window's name for him
    // is compared besides.
    if ((grid == GridDS || grid == GridDSGV) && !personshown::take(fields)) {
        try {
            const QVariantMap now = modMain::PersonNow(grid == GridDS ? modMain::Move::Student : modMain::Move::Teacher, data);
            // Only missing keys are filled in. Overwriting a value that the window supplied would
            // replace what the user saw with what is stored, and a difference between the two
            // would go unnoticed.
            for (auto it = now.cbegin(); it != now.cend(); ++it)
                if (!fields.contains(it.key()))
                    fields.insert(it.key(), it.value());
        } catch (const db::DbError &) {
            // Carried without it: a move of the row is refused.
        }
    }
    for (const char *field : kShownFields) {
        const int col = grid->ColIndex(shownColumn(field));
        const auto it = fields.constFind(QLatin1String(field));
        // The mark "1" separates a field carried with an empty value from one not carried at all;
        // the cell text is blank in both cases.
        if (col > 0 && it != fields.cend())
            grid->SetCell(r, col, it->toString(), QStringLiteral("1"));
    }
}

// The reverse of AddChosenRow: one entry per row, in grid order. A field without its mark is left
// out of the map instead of being passed as an empty value, so it does not pose as something the
// list showed.
QVector<modMain::Shown> frmMain::chosenShown(bmSheet *grid) const
{
    QVector<modMain::Shown> rows;
    for (int r = 1; r <= grid->Rows(); ++r) {
        QVariantMap fields{{QStringLiteral("code"), grid->CellData(r, 1)}};
        for (const char *field : kShownFields) {
            const int col = grid->ColIndex(shownColumn(field));
            if (col > 0 && grid->CellData(r, col) == QLatin1String("1"))
                fields.insert(QLatin1String(field), grid->CellText(r, col));
        }
        rows << modMain::Shown::fromMap(fields);
    }
    return rows;
}

// Ignores a double click that hits no data row; rows count from 1. In the section list the data is
// the student code, 12 characters, followed by the section code, so 24 characters split into 12
// and 12. The other lists hold a single code.
void frmMain::OpenChosenRow(int tab, int row)
{
    bmSheet *g = chosenList(tab);
    if (!g || row < 1 || row > g->Rows())
        return;
    const QString data = g->CellData(row, 1);
    switch (tab) {
    case 1:
        ShowSV(data);
        break;
    case 2:
        ShowSVLHP(data.left(12), data.mid(12));
        break;
    case 3:
        ShowGV(data);
        break;
    default:
        ShowPH(data);
        break;
    }
}

// ----- checks of the chosen lists -----

namespace {

// True means empty and already warned, so a caller only has to stop and should not show a second
// message.
bool empty(const bmSheet *g)
{
    if (g->Rows() > 0)
        return false;
    modMessage::MsgWarning(QStringLiteral("Danh sách chọn rỗng."));
    return true;
}

// True, after the warning (when there is one), at the first row of the list
// whose part differs from the first row's.
bool differs(const bmSheet *g, const std::function<QString(int)> &part, const QString &warning)
{
    const int rows = g->Rows();
    if (rows == 0)
        return false;
    // The first row is the reference for the others, so a single row never differs. The loop ends
    // at the first mismatch, which also spares further calls of part when it reads the database,
    // as in KhacPhongthi.
    const QString first = part(1);
    for (int r = 2; r <= rows; ++r) {
        if (part(r) != first) {
            if (!warning.isEmpty())
                modMessage::MsgWarning(warning);
            return true;
        }
    }
    return false;
}

} // namespace

// True means the list may be used, the opposite sense of the Khac functions below. n is how many
// leading characters of the student code must agree; an n without a message here still fails a
// mixed list, but silently.
bool frmMain::KiemtraDSChon(int n)
{
    if (empty(GridDS))
        return false;
    // One warning for the list, not one for each row that differs.
    QString message;
    switch (n) {
    case 1:
        message = QStringLiteral("Danh sách chọn phải cùng bậc.");
        break;
    case 3:
        message = QStringLiteral("Danh sách chọn phải cùng khóa.");
        break;
    case 6:
        message = QStringLiteral("Danh sách chọn phải cùng khóa ngành.");
        break;
    case 8:
        message = QStringLiteral("Danh sách chọn phải cùng lớp.");
        break;
    default:
        break;
    }
    // For C01123010001 and C01123020001, n = 6 compares C01123 with C01123 and passes, while n = 8
    // compares C0112301 with C0112302 and warns about the class.
    return !differs(GridDS, [this, n](int r) { return GridDS->CellData(r, 1).left(n); }, message);
}

// True when the rows belong to more than one section, judged by what follows the 12 characters of
// the student code. An empty list gives false with no warning; DSLHPRong is the test for that.
bool frmMain::KhacLopHP()
{
    return differs(GridDSLHP, [this](int r) { return GridDSLHP->CellData(r, 1).mid(12); },
                   QStringLiteral("Danh sách chọn phải cùng lớp học phần."));
}

// True when the exam rooms differ. lan 2 reads MaPT2, any other value MaPT1. The room is not in
// the grid, so each row compared costs a lookup by student and section.
bool frmMain::KhacPhongthi(int lan)
{
    // Must precede the call room(1) below, which needs a first row.
    if (GridDSLHP->Rows() == 0)
        return false;
    const QString column = lan == 2 ? QStringLiteral("MaPT2") : QStringLiteral("MaPT1");
    const auto room = [this, column](int r) {
        const QString data = GridDSLHP->CellData(r, 1);
        return modGlobal::GetFieldValue2(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaSV"), data.left(12),
                                         QStringLiteral("MaLHP"), data.mid(12), column);
    };
    // A first student without a room of the attempt lets the list pass.
    if (room(1).isEmpty())
        return false;
    // Once the first student has a room, a later one without a room counts as different, because
    // his empty value does not equal it.
    return differs(GridDSLHP, room, QStringLiteral("Danh sách chọn phải cùng phòng thi."));
}

// The first three characters of the teacher code are compared, the same length as a unit code in
// the unit tree.
bool frmMain::KhacDonvi()
{
    return differs(GridDSGV, [this](int r) { return GridDSGV->CellData(r, 1).left(3); },
                   QStringLiteral("Danh sách chọn phải cùng đơn vị."));
}

bool frmMain::DSLHPRong()
{
    return empty(GridDSLHP);
}

bool frmMain::DSGVRong()
{
    return empty(GridDSGV);
}

bool frmMain::DSPHRong()
{
    return empty(GridDSPH);
}

// ----- readers of the chosen lists -----

QString frmMain::DSSVChon(const QString &flagColumn)
{
    QStringList codes;
    for (int r = 1; r <= GridDS->Rows(); ++r)
        codes << GridDS->CellData(r, 1);
    // Without a flag column the whole list is returned and no query runs.
    if (!flagColumn.isEmpty()) {
        // The flags of the whole list in one read; the list keeps its order.
        const QString column = db::checkedColumn(gConnection, QStringLiteral("Sinhvien"), flagColumn);
        db::Params params;
        // The condition is built together with params, so this must run before the query and both
        // must go to the same call.
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaSV"), codes, params);
        QSet<QString> flagged;
        // A column name cannot be a bound parameter and has to be put into the text, hence the
        // pass through checkedColumn first.
        gConnection.forEach(QStringLiteral("SELECT MaSV, %1 FROM Sinhvien WHERE %2").arg(column, in), params,
                            [&flagged](const QSqlQuery &q) {
                                if (LeadingNumber(db::Value(q.value(1)).toString()) == 1.0)
                                    flagged.insert(db::Value(q.value(0)).toString().toUpper());
                            });
        // Both sides are put in upper case, so a code stored in another case than the list holds
        // still matches. A code with no row in Sinhvien drops out like an unflagged one.
        codes.removeIf([&flagged](const QString &code) { return !flagged.contains(code.toUpper()); });
    }
    return db::codelist::make(codes);
}

// The class is the first 8 characters of the student code. Each class is listed once, in the order
// first met: C01123010001 and C01123010002 together give just C0112301.
QString frmMain::DSLopChon()
{
    QStringList classes;
    for (int r = 1; r <= GridDS->Rows(); ++r) {
        const QString maL = GridDS->CellData(r, 1).left(8);
        if (!classes.contains(maL))
            classes << maL;
    }
    return db::codelist::make(classes);
}

// Cuts the section part off the data. Repeats are not filtered here: a student listed under two
// sections is handed on twice.
QString frmMain::DSSVChonLHP()
{
    QStringList codes;
    for (int r = 1; r <= GridDSLHP->Rows(); ++r)
        codes << GridDSLHP->CellData(r, 1).left(12);
    return db::codelist::make(codes);
}

// The data is the whole teacher code. Like the other readers it gives no warning for an empty
// list; DSGVRong does that.
QString frmMain::DSGVChon()
{
    QStringList codes;
    for (int r = 1; r <= GridDSGV->Rows(); ++r)
        codes << GridDSGV->CellData(r, 1);
    return db::codelist::make(codes);
}

// Uses the cell data, not the room name shown in the column; DSPHRong is the matching test for an
// empty list.
QString frmMain::DSPHChon()
{
    QStringList codes;
    for (int r = 1; r <= GridDSPH->Rows(); ++r)
        codes << GridDSPH->CellData(r, 1);
    return db::codelist::make(codes);
}
