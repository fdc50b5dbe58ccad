/*
 * Collects the criteria for a list of fee payments and shows the result as report previews. The
 * tree offers fee items with their majors, and m_majorKeys, filled while the tree is built, is
 * what TaoDieukienKhoanthu later checks for ticks. Option changes pass through updateEnabled and
 * CapnhatTieude, which keep the usable boxes and the second title in step. On OK, filter() turns
 * the controls into a PaymentListFilter, DanhsachNopHphi fetches the rows and SheetsOf divides
 * them, with one preview for each sheet.
 */
#include "feewindows/frmOptDsNopHPhi.h"

#include "reports/ShowReport.h"
#include "reports/frmBaocaoSetup.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/Rounding.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modMessage.h"
#include "shared/modTree.h"

#include <QButtonGroup>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSqlQuery>
#include <QVBoxLayout>

namespace {

// Only the starting text of the first title; the user can edit it, and cmdOK_Click prints what the
// box then holds.
const QString kTitle1 = QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ");

QDateEdit *dateBox(QWidget *parent, const char *name)
{
    // Both ends of the range start at the current day, so an untouched dialog lists the payments
    // of that day.
    auto *d = new QDateEdit(QDate::currentDate(), parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    d->setCalendarPopup(true);
    return d;
}

// A whole number typed in a box; nothing for any other text.
std::optional<qint64> wholeNumber(const QString &text)
{
    // ok turns false for an empty box, for "12a" or "1.5", and for a number too large for 64 bits.
    // Spaces around the number are accepted, so " 12 " gives 12.
    bool ok = false;
    const qint64 n = text.trimmed().toLongLong(&ok);
    return ok ? std::optional<qint64>(n) : std::nullopt;
}

} // namespace

// Builds all controls, fills them with their starting values and connects the signals last, so
// that the filling does not set off the handlers.
frmOptDsNopHPhi::frmOptDsNopHPhi(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmOptDsNopHPhi"));
    setWindowTitle(QStringLiteral("Bảng kê học phí"));
    setModal(true);
    auto *layout = new QHBoxLayout(this);
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Khoản thu :"), this));
    bmTree = new bmTreeView(this);
    bmTree->setObjectName(QStringLiteral("bmTree"));
    bmTree->setMinimumWidth(260);
    left->addWidget(bmTree, 1);
    layout->addLayout(left, 1);

    auto *g = new QGridLayout;
    // Only the last widget on a grid line advances row, so a control added to a line must go
    // before that one or take over the increment.
    int row = 0;
    optNgay = new QRadioButton(QStringLiteral("Theo ngày "), this);
    optNgay->setObjectName(QStringLiteral("optNgay"));
    optPT = new QRadioButton(QStringLiteral("Theo số phiếu thu"), this);
    optPT->setObjectName(QStringLiteral("optPT"));
    // The six radio buttons have the same parent, and Qt would treat them as one exclusive set.
    // The three button groups make each pair independent, so choosing a sort direction does not
    // clear the choice of range.
    auto *g1 = new QButtonGroup(this);
    g1->addButton(optNgay);
    g1->addButton(optPT);
    optNgay->setChecked(true);
    g->addWidget(optNgay, row++, 0, 1, 4);
    fromDay = dateBox(this, "fromDay");
    toDay = dateBox(this, "toDay");
    g->addWidget(new QLabel(QStringLiteral("Từ ngày :"), this), row, 0);
    g->addWidget(fromDay, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Đến ngày :"), this), row, 2);
    g->addWidget(toDay, row++, 3);
    g->addWidget(optPT, row++, 0, 1, 4);
    fromPT = new QLineEdit(this);
    fromPT->setObjectName(QStringLiteral("fromPT"));
    toPT = new QLineEdit(this);
    toPT->setObjectName(QStringLiteral("toPT"));
    g->addWidget(new QLabel(QStringLiteral("Từ số :"), this), row, 0);
    g->addWidget(fromPT, row, 1);
    g->addWidget(new QLabel(QStringLiteral("Đến số :"), this), row, 2);
    g->addWidget(toPT, row++, 3);
    cboNam = new bmTxCombo(this);
    cboNam->setObjectName(QStringLiteral("cboNam"));
    g->addWidget(new QLabel(QStringLiteral("Năm :"), this), row, 0);
    g->addWidget(cboNam, row++, 1);
    cboThutu = new bmTxCombo(this);
    cboThutu->setObjectName(QStringLiteral("cboThutu"));
    g->addWidget(new QLabel(QStringLiteral("Thứ tự in :"), this), row, 0);
    g->addWidget(cboThutu, row, 1);
    optTang = new QRadioButton(QStringLiteral("Tăng dần"), this);
    optTang->setObjectName(QStringLiteral("optTang"));
    optGiam = new QRadioButton(QStringLiteral("Giảm dần"), this);
    optGiam->setObjectName(QStringLiteral("optGiam"));
    auto *g2 = new QButtonGroup(this);
    g2->addButton(optTang);
    g2->addButton(optGiam);
    optTang->setChecked(true);
    g->addWidget(optTang, row, 2);
    g->addWidget(optGiam, row++, 3);
    optMot = new QRadioButton(QStringLiteral("In trên 1 bản"), this);
    optMot->setObjectName(QStringLiteral("optMot"));
    optNhieu = new QRadioButton(QStringLiteral("In trên nhiều bản"), this);
    optNhieu->setObjectName(QStringLiteral("optNhieu"));
    auto *g3 = new QButtonGroup(this);
    g3->addButton(optMot);
    g3->addButton(optNhieu);
    optMot->setChecked(true);
    g->addWidget(optMot, row, 0, 1, 2);
    g->addWidget(optNhieu, row++, 2, 1, 2);
    txtSohang = new QLineEdit(this);
    txtSohang->setObjectName(QStringLiteral("txtSohang"));
    g->addWidget(new QLabel(QStringLiteral("Số hàng mỗi bản :"), this), row, 0, 1, 2);
    g->addWidget(txtSohang, row++, 2);
    g->addWidget(new QLabel(QStringLiteral("Tiêu đề báo cáo :"), this), row++, 0, 1, 4);
    for (int i = 0; i < 2; ++i) {
        txtHdr[i] = new QLineEdit(this);
        txtHdr[i]->setObjectName(QStringLiteral("txtHdr%1").arg(i));
        txtHdr[i]->setAlignment(Qt::AlignCenter);
        g->addWidget(txtHdr[i], row++, 0, 1, 4);
    }
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    cmdPageSetup = new QPushButton(QStringLiteral("Thiết lập"), this);
    cmdPageSetup->setObjectName(QStringLiteral("cmdPageSetup"));
    cmdOK = new QPushButton(QStringLiteral("Đồng ý"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdExit = new QPushButton(QStringLiteral("Thoát"), this);
    cmdExit->setObjectName(QStringLiteral("cmdExit"));
    // Without this, pressing Enter in one of the text boxes would click a button of the dialog.
    for (QPushButton *b : {cmdPageSetup, cmdOK, cmdExit}) {
        b->setAutoDefault(false);
        buttons->addWidget(b);
    }
    g->addLayout(buttons, row++, 0, 1, 4);
    // row now points below the last line, and this empty line takes the spare height so that the
    // controls stay together at the top.
    g->setRowStretch(row, 1);
    layout->addLayout(g, 1);

    LoadTreeKhoanthu();
    txtHdr[0]->setText(kTitle1);
    // Starts from the row count remembered by cmdOK_Click, or 9999 if none has been stored.
    txtSohang->setText(modDeclares::ReadIni(QStringLiteral("frmOptDsNopHPhi"), QStringLiteral("Sohang"), QStringLiteral("9999")));
    modGlobal::LoadComboNam(cboNam, true);
    // The positions have meaning: filter() reads 1 as the payment date, 2 as the name and anything
    // else as the receipt number. A new entry needs a matching case there.
    for (const char *t : {"Số phiếu thu", "Ngày thu", "Họ tên sinh viên"})
        cboThutu->AddItem(QString::fromUtf8(t));
    cboThutu->setListIndex(0);
    // Called by hand once, because the signals that normally trigger these two are connected only
    // further down.
    updateEnabled();
    CapnhatTieude();
    cmdOK->setEnabled(modDeclares::CheckRight(QStringLiteral("QL_HP_BK")));

    for (QRadioButton *o : {optNgay, optPT, optMot, optNhieu})
        connect(o, &QRadioButton::clicked, this, [this] {
            // Each of these options affects the second title. It is built anew each time, so text
            // the user typed into that box is replaced by the next change of an option, date or
            // receipt number.
            updateEnabled();
            CapnhatTieude();
        });
    for (QDateEdit *d : {fromDay, toDay})
        connect(d, &QDateEdit::dateChanged, this, [this] { CapnhatTieude(); });
    for (QLineEdit *e : {fromPT, toPT})
        connect(e, &QLineEdit::textChanged, this, [this] { CapnhatTieude(); });
    // Passes a tick on to the nodes below. Only major nodes are read when the filter is built, so
    // ticking a fee item or a group takes effect through this step alone.
    connect(bmTree, &bmTreeView::NodeCheck, this, [this](int node) { bmTree->CheckChildren(node); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    connect(cmdPageSetup, &QPushButton::clicked, this, [this] { cmdPageSetup_Click(); });
    resize(760, 480);
}

// Builds two groups, each filled from its own table, with the fee items below them and the majors
// below each item. A node's key is its parent's key plus "$" and its own code, a form that
// TaoDieukienKhoanthu later takes apart.
void frmOptDsNopHPhi::LoadTreeKhoanthu()
{
    m_images = bmImageList::treeImages(this);
    bmTree->setImageList(m_images);
    bmTree->setCheckBoxes(true);
    // Drawing is off while the many nodes are added and has to be switched on again at the end of
    // the method.
    bmTree->setRedraw(false);
    QFont bold = font();
    bold.setBold(true);
    const QColor blue(0, 0, 255);
    const struct {
        const char *group, *caption, *table;
    } groups[] = {{"KT", "Khoản thu theo kỳ", "KhoanthuHK"}, {"KK", "Các khoản thu khác", "Khoanthu"}};
    // Node numbers are nonzero for existing nodes, so 0 means that no group has been added yet.
    int first = 0;
    for (const auto &grp : groups) {
        const QString gk = QLatin1String(grp.group);
        const int gn = bmTree->AddNode(0, 0, gk, QString::fromUtf8(grp.caption), 2, 2, blue, bold);
        if (!first)
            first = gn;
        // A table name cannot be a bound parameter, so it is put into the text; it comes only from
        // the fixed array above.
        gConnection.forEach(QStringLiteral("SELECT MaKT, Khoanthu FROM %1 ORDER BY MaKT").arg(QLatin1String(grp.table)), {},
                            [&](const QSqlQuery &q) {
                                const QString key = gk + QStringLiteral("$") + q.value(0).toString();
                                const int n = bmTree->AddNode(gn, 0, key, q.value(1).toString(), 3, 4, blue, font());
                                // An item whose node was not added gets no majors, since they
                                // would have no parent.
                                if (n) {
                                    ThemNutNganh(n, key);
                                    bmTree->setExpanded(n, true);
                                }
                            });
    }
    if (first)
        bmTree->setExpanded(first, true);
    bmTree->setRedraw(true);
}

// Adds the two training systems below a fee item and then sorts the majors under them by HeDT. The
// system nodes must be there first, because each major looks its parent up by key.
void frmOptDsNopHPhi::ThemNutNganh(int itemNode, const QString &itemKey)
{
    const QColor blue(0, 0, 255);
    const int c = bmTree->AddNode(itemNode, 0, itemKey + QStringLiteral("$C"), QStringLiteral("Chính quy"), 3, 4, blue, font());
    bmTree->AddNode(itemNode, 0, itemKey + QStringLiteral("$T"), QStringLiteral("Chứng chỉ ngắn hạn"), 3, 4, blue, font());
    // Of all the items only this one has its first system opened, so its majors are visible from
    // the start.
    if (itemKey == QLatin1String("KT$HOCPHI"))
        bmTree->setExpanded(c, true);
    gConnection.forEach(QStringLiteral("SELECT MaNG, Tennganh, HeDT FROM Nganhhoc ORDER BY MaNG"), {}, [&](const QSqlQuery &q) {
        const QString maNG = q.value(0).toString();
        if (!modTree::CoLopNganh(maNG))
            return;
        // With HeDT "C" under item "KT$HOCPHI" the key is "KT$HOCPHI$C", which was added above. A
        // major whose HeDT is neither C nor T finds no parent and is left out.
        const int parent = bmTree->FindKey(itemKey + QStringLiteral("$") + q.value(2).toString());
        if (!parent)
            return;
        const QString key = itemKey + QStringLiteral("$") + q.value(2).toString() + QStringLiteral("$") + maNG;
        // Only a key whose node was really added is remembered, so each entry of m_majorKeys has a
        // node that can be looked up later.
        if (bmTree->AddNode(parent, 0, key, q.value(1).toString(), 5, 6, blue, font()))
            m_majorKeys << key;
    });
}

// Returns one pair of item and major for each ticked major node. The group prefix and the system
// letter serve only the tree and are not passed on.
QVector<modHocphi::FeeMajor> frmOptDsNopHPhi::TaoDieukienKhoanthu() const
{
    QVector<modHocphi::FeeMajor> out;
    for (const QString &key : m_majorKeys) {
        if (!bmTree->Checked(bmTree->FindKey(key)))
            continue;
        // "KT$" + item + "$" + system letter + "$" + major: the item sits between the first
        // "$" and the last two parts.
        const QStringList parts = key.split(QLatin1Char('$'));
        if (parts.size() < 4)
            continue;
        // "KT$HOCPHI$C$X1" has 4 parts, so one part from position 1 is taken: HOCPHI. An item code
        // that itself contains "$", as in "KT$A$B$C$X1", has 5 parts and is put together again as
        // "A$B".
        const QString item = parts.mid(1, parts.size() - 3).join(QLatin1Char('$'));
        // At most the last four characters of the major code are used; a shorter code is taken
        // whole.
        out.append({item, parts.last().right(4)});
    }
    return out;
}

// Dates belong to the one kind of range, receipt numbers and the year to the other, so just one
// set is usable at a time. The row count matters only when several sheets are printed.
void frmOptDsNopHPhi::updateEnabled()
{
    const bool byDate = optNgay->isChecked();
    fromDay->setEnabled(byDate);
    toDay->setEnabled(byDate);
    fromPT->setEnabled(!byDate);
    toPT->setEnabled(!byDate);
    cboNam->setEnabled(!byDate);
    txtSohang->setEnabled(optNhieu->isChecked());
}

// Rebuilds the second title from the chosen range. It reads the text of the boxes as it stands, so
// a half-typed receipt number shows up in the title too.
void frmOptDsNopHPhi::CapnhatTieude()
{
    const bool byDate = optNgay->isChecked();
    const QString w = byDate ? QStringLiteral("ngày : ") : QStringLiteral("số phiếu thu : ");
    QString p, f, t;
    // With several sheets each one covers its own range, so the title carries placeholders instead
    // of the values in the boxes. It goes to makeDSNopHphi in this form, along with the sheet
    // number.
    if (optNhieu->isChecked()) {
        p = QStringLiteral("Bảng : <stt>");
        f = QStringLiteral("<tu>");
        t = QStringLiteral("<den>");
    } else if (byDate) {
        f = fromDay->text();
        t = toDay->text();
    } else {
        f = fromPT->text();
        t = toPT->text();
    }
    // For a single sheet p is empty and the trim removes the leading spaces: receipts 10 to 25
    // give "Từ số phiếu thu : 10   Đến số phiếu thu : 25".
    txtHdr[1]->setText((p + QStringLiteral("   Từ ") + w + f + QStringLiteral("   Đến ") + w + t).trimmed());
}

// Reads the controls into a filter, or warns, sets the focus and returns nothing if they cannot be
// used. An empty choice of fee items is not refused here; cmdOK_Click deals with that.
std::optional<modHocphi::PaymentListFilter> frmOptDsNopHPhi::filter()
{
    modHocphi::PaymentListFilter f;
    f.byDate = optNgay->isChecked();
    if (!f.byDate) {
        const auto a = wholeNumber(fromPT->text()), b = wholeNumber(toPT->text());
        // Receipt numbers are searched together with a year, so both numbers must be whole and a
        // year must be selected.
        if (!a || !b || cboNam->ListIndex() < 0) {
            modMessage::MsgWarning(QStringLiteral("Số phiếu thu không phải là số hoặc chưa chọn năm."));
            fromPT->setFocus();
            return std::nullopt;
        }
        f.fromSoCT = *a;
        f.toSoCT = *b;
        f.year = cboNam->SelItemText().toInt();
    }
    // The dates are filled in for a receipt search as well; byDate in the filter tells which range
    // was chosen.
    f.from = fromDay->date();
    f.to = toDay->date();
    if (!f.from.isValid() || !f.to.isValid()) {
        modMessage::MsgWarning(QStringLiteral("Ngày thu không hợp lệ."));
        fromDay->setFocus();
        return std::nullopt;
    }
    const int order = cboThutu->ListIndex();
    f.order = order == 1 ? modHocphi::ListOrder::Ngaynop : order == 2 ? modHocphi::ListOrder::Hoten : modHocphi::ListOrder::SoCT;
    f.descending = optGiam->isChecked();
    f.items = TaoDieukienKhoanthu();
    return f;
}

// Checks everything that can stop the printing before the dialog is hidden, so after a warning the
// user can correct the input and try again.
void frmOptDsNopHPhi::cmdOK_Click()
{
    if (!modDeclares::CheckRight(QStringLiteral("QL_HP_BK")))
        return;
    std::optional<modHocphi::PaymentListFilter> f = filter();
    if (!f)
        return;
    int lines = 9999;
    if (optNhieu->isChecked()) {
        const double typed = LeadingNumber(txtSohang->text());
        bool numeric = false;
        txtSohang->text().trimmed().toDouble(&numeric);
        if (!numeric || rounding::halfEven(typed) < 1) {
            modMessage::MsgWarning(QStringLiteral("Số hàng mỗi bản không hợp lệ."));
            return;
        }
        // The cap is applied before the value is narrowed to int, so an entry of 5000000 becomes
        // 1000000 and a huge one cannot overflow.
        lines = int(std::min<qint64>(rounding::halfEven(typed), 1000000));
    }
    // With nothing ticked the database is not queried at all; the user gets the same message as
    // for an empty result.
    if (f->items.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return;
    }
    const QVector<modHocphi::PaymentListRow> rows = modHocphi::DanhsachNopHphi(*f);
    if (rows.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không có dữ liệu để in."));
        return;
    }
    // The row count is remembered only once there is something to print, so a refused attempt
    // leaves the stored value alone. If storing fails, the user is warned and the printing goes
    // on.
    if (optNhieu->isChecked())
        modDeclares::WriteIniOrWarn(QStringLiteral("frmOptDsNopHPhi"), QStringLiteral("Sohang"), txtSohang->text().trimmed(),
                                    QStringLiteral("Số hàng chưa được nhớ cho lần sau; danh sách vẫn được in."));
    gMaNDBaocao = QStringLiteral("BC_BKHP");
    // Only hidden, not closed: the loop below still reads the title boxes, and accept() ends the
    // dialog after the last preview.
    hide();
    const QVector<QPair<int, int>> sheets = modHocphi::SheetsOf(int(rows.size()), lines);
    for (int k = 0; k < sheets.size(); ++k) {
        const auto &s = sheets.at(k);
        // Each pair holds the first and last row of a sheet, counted from 1 and both included. A
        // pair of 21 and 40 becomes mid(20, 20), the rows 21 to 40. Sheet numbers also start at 1,
        // hence k + 1.
        report::ShowPreview(modHocphi::makeDSNopHphi(k + 1, txtHdr[0]->text(), txtHdr[1]->text(),
                                                      rows.mid(s.first - 1, s.second - s.first + 1), f->byDate));
    }
    accept();
}

void frmOptDsNopHPhi::cmdPageSetup_Click()
{
    frmBaocaoSetup dlg(this, QStringLiteral("BK_HP"));
    dlg.exec();
}

CAD_REGISTER_FORM(frmOptDsNopHPhi, {}, [](const forms::Args &) -> QWidget * { return new frmOptDsNopHPhi; })
