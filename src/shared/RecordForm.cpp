/*
 * Runs a window that shows one record of a group and saves, adds, deletes and steps through
 * records, while reading and writing the rows is left to virtual methods of the derived class.
 * openGroup needs the fields to be built first; it fills the look-up boxes, reads the group's
 * codes and shows the chosen or a new record. From then on m_code names the record shown, m_pos
 * its place in m_list, and m_loadedCode with m_loaded what was last read or written. Save and
 * delete catch a recordsave::Stale and pass it to offerReload, which loads the record again or
 * closes the window. Edits raise DaSua, and TestSave asks about them before a step or a close.
 */
#include "shared/RecordForm.h"

#include "shared/ListColumns.h"
#include "shared/ListFillers.h"
#include "shared/ListWindow.h"
#include "shared/StaleRefusal.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modMessage.h"

#include <QScopeGuard>
#include <QCloseEvent>
#include <optional>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMdiSubWindow>
#include <QRadioButton>
#include <QScrollArea>
#include <QShortcut>
#include <QTabWidget>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Initialised at program start, so notSavedText() must not rely on static objects of another
// source file.
const QString kNotSaved = recordsave::notSavedText();
const QString kNotDeleted = QStringLiteral("Hồ sơ chưa được xóa.");
} // namespace

// Builds only the empty frame and calls no virtual method, because the derived part does not exist
// yet. The derived constructor adds its fields and then calls openGroup.
RecordForm::RecordForm(const QString &name, Kind kind, QWidget *parent) : QWidget(parent), m_kind(std::move(kind))
{
    setObjectName(name);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 0, 3, 3);
    layout->setSpacing(2);
    // Must run after the layout is installed, which it fetches through layout(), and before the
    // scroll area is added, so that the bar ends up on top.
    buildToolbar();
    auto *picNen = new QScrollArea(this);
    picNen->setObjectName(QStringLiteral("picNen"));
    picNen->setWidgetResizable(true);
    m_sheet = new QWidget;
    m_sheet->setObjectName(QStringLiteral("picNenIn"));
    auto *column = new QVBoxLayout(m_sheet);
    m_grid = new QGridLayout;
    m_grid->setHorizontalSpacing(6);
    m_grid->setVerticalSpacing(3);
    column->addLayout(m_grid);
    picNen->setWidget(m_sheet);
    layout->addWidget(picNen, 1);
}

RecordForm::~RecordForm() = default;

void RecordForm::buildToolbar()
{
    // A tool bar: in a window narrower than its buttons, the last ones fold
    // behind its extension arrow instead of widening the window.
    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("bmBar"));
    bar->setMovable(false);
    bar->setFloatable(false);
    bar->setContentsMargins(0, 0, 0, 0);
    // Takes the member pointer by reference, so one call creates the button, stores it and places
    // it. An empty slot leaves the click unconnected.
    const auto button = [&](QToolButton *&b, const char *name, const char *tip, const char *text, const std::function<void()> &slot) {
        b = listwin::ToolButton(bar, QLatin1String(name), QString::fromUtf8(tip), QString::fromUtf8(text));
        bar->addWidget(b);
        if (slot)
            connect(b, &QToolButton::clicked, this, slot);
    };
    button(cmdSave, "cmdSave", "Lưu hồ sơ (Ctrl+S)", "Lưu", [this] { cmdSave_Click(); });
    button(cmdNew, "cmdNew", "Thêm hồ sơ (Ctrl+N)", "Thêm", [this] { cmdNew_Click(); });
    button(cmdDel, "cmdDel", "Xóa hồ sơ (Ctrl+X)", "Xóa", [this] { cmdDel_Click(); });
    button(cmdPrev, "cmdPrev", "Hồ sơ trước (Ctrl+<)", "◀", [this] { cmdPrev_Click(); });
    button(cmdNext, "cmdNext", "Hồ sơ sau (Ctrl+>)", "▶", [this] { cmdNext_Click(); });
    button(cmdPrintSYLL, "cmdPrintSYLL", "In sơ yếu lí lịch (Ctrl+P)", "In", {});
    button(cmdChonanhHS, "cmdChonanhHS", "Chọn hình ảnh (Ctrl+H)", "Ảnh", [this] { cmdChonanhHS_Click(); });
    button(cmdXoaanhHS, "cmdXoaanhHS", "Xóa hình ảnh (Ctrl+Z)", "Xóa ảnh", [this] { cmdXoaanhHS_Click(); });
    // An expanding blank takes the spare width and pushes the position label to the right edge.
    auto *gap = new QWidget(bar);
    gap->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    bar->addWidget(gap);
    lblThutu = new QLabel(bar);
    lblThutu->setObjectName(QStringLiteral("lblThutu"));
    lblThutu->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    bar->addWidget(lblThutu);
    static_cast<QVBoxLayout *>(layout())->addWidget(bar);

    // Ctrl alone with a key runs a button within this window. The record
    // buttons do nothing while disabled (rights, busy); the photo ones always run.
    const std::pair<Qt::Key, std::function<void()>> keys[] = {
        {Qt::Key_S, [this] { cmdSave_Click(); }},      {Qt::Key_N, [this] { cmdNew_Click(); }},
        {Qt::Key_X, [this] { cmdDel_Click(); }},       {Qt::Key_Comma, [this] { cmdPrev_Click(); }},
        {Qt::Key_Period, [this] { cmdNext_Click(); }}, {Qt::Key_H, [this] { cmdChonanhHS_Click(); }},
        {Qt::Key_Z, [this] { cmdXoaanhHS_Click(); }}};
    for (const auto &[key, run] : keys) {
        auto *shortcut = new QShortcut(QKeySequence(Qt::CTRL | key), this);
        // Other record windows can be open in the same main window with the same keys. Limiting
        // the shortcut to this widget and its children keeps the keys from becoming ambiguous
        // between them.
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, run);
    }
}

// Must be called before a record is shown or cleared, since showPhoto uses picAnhHsIn without a
// null check. The label sits one pixel inside the frame on each side: 111 - 2 = 109 wide and 133 -
// 2 = 131 high.
QFrame *RecordForm::photoFrame()
{
    picAnhHsOut = new QFrame(m_sheet);
    picAnhHsOut->setObjectName(QStringLiteral("picAnhHsOut"));
    picAnhHsOut->setFrameShape(QFrame::Box);
    picAnhHsOut->setFixedSize(111, 133);
    picAnhHsIn = new QLabel(picAnhHsOut);
    picAnhHsIn->setObjectName(QStringLiteral("picAnhHsIn"));
    picAnhHsIn->setAlignment(Qt::AlignCenter);
    picAnhHsIn->setGeometry(1, 1, 109, 131);
    return picAnhHsOut;
}

// Creates txtHoten as well but returns only the options, so the caller has to place the name box
// itself. textEdited and clicked come from the user and not from setText or setChecked, so showing
// a record does not mark it changed.
QWidget *RecordForm::genderOptions()
{
    txtHoten = new QLineEdit(m_sheet);
    txtHoten->setObjectName(QStringLiteral("txtHoten"));
    connect(txtHoten, &QLineEdit::textEdited, this, [this] { DaSua = true; });
    auto *gender = new QWidget(m_sheet);
    auto *gl = new QHBoxLayout(gender);
    gl->setContentsMargins(0, 0, 0, 0);
    optGT[0] = new QRadioButton(QStringLiteral("Nam"), gender);
    optGT[1] = new QRadioButton(QStringLiteral("Nữ"), gender);
    for (int i = 0; i < 2; ++i) {
        optGT[i]->setObjectName(QStringLiteral("optGT%1").arg(i));
        gl->addWidget(optGT[i]);
        connect(optGT[i], &QRadioButton::clicked, this, [this] { DaSua = true; });
    }
    gl->addStretch();
    optGT[0]->setChecked(true);
    return gender;
}

QLineEdit *RecordForm::addBox(const QString &column, bool tracked, const QString &control)
{
    auto *e = new QLineEdit(m_sheet);
    e->setObjectName(control.isEmpty() ? QStringLiteral("txt") + column : control);
    e->setProperty("Tag", column);
    // showRow makes the same test on the object name to format the value as a date, so renaming a
    // control changes both its alignment and its text.
    if (e->objectName().contains(QLatin1String("Ngay")))
        e->setAlignment(Qt::AlignCenter);
    m_fields.insert(column, e);
    // The box of this column doubles as the record's number. Without such a column txtMaso stays
    // null, which is why its users test it.
    if (column == QLatin1String("Maso"))
        txtMaso = e;
    if (column == m_kind.codeColumn) {
        // The code is only shown.
        e->setReadOnly(true);
        e->setEnabled(false);
        e->setFocusPolicy(Qt::NoFocus);
    } else if (tracked) {
        connect(e, &QLineEdit::textEdited, this, [this] { DaSua = true; });
    }
    return e;
}

bmTxCombo *RecordForm::addCombo(const Lookup &lookup, bool tracked)
{
    auto *c = new bmTxCombo(m_sheet);
    c->setObjectName(lookup.control);
    c->setDisplayEllipsis(true);
    m_boxes.insert(lookup.column, c);
    m_lookups << lookup;
    if (tracked)
        connect(c, &bmTxCombo::Click, this, [this] {
            // Clicks raised while a record is being filled in are not the user's. clearRecord
            // raises m_loading around its own changes, and derived classes can do so with
            // setLoading.
            if (!m_loading)
                DaSua = true;
        });
    return c;
}

QTabWidget *RecordForm::addTabs()
{
    bmTab = new QTabWidget(m_sheet);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    bmTab->setMinimumHeight(170);
    // Goes below the field grid, with the stretch that gives the tabs the spare height. The cast
    // relies on the constructor having given the sheet a vertical layout.
    static_cast<QVBoxLayout *>(m_sheet->layout())->addWidget(bmTab, 1);
    return bmTab;
}

QLabel *RecordForm::addLabel(const char *text)
{
    return new QLabel(QString::fromUtf8(text), m_sheet);
}

// Uses four grid columns: with first = 0 a single field spans columns 1 to 3, while two pairs fill
// 0 to 3. Each call takes a new row whatever first is. changedFields finds a field's caption by
// the label directly to its left, so this order has to stay.
void RecordForm::addRow(int first, const char *label1, QWidget *field1, const char *label2, QWidget *field2)
{
    m_grid->addWidget(addLabel(label1), m_row, first);
    if (!label2) {
        m_grid->addWidget(field1, m_row, first + 1, 1, 3);
    } else {
        m_grid->addWidget(field1, m_row, first + 1);
        m_grid->addWidget(addLabel(label2), m_row, first + 2);
        m_grid->addWidget(field2, m_row, first + 3);
    }
    ++m_row;
}

void RecordForm::openGroup(const QString &group, const QString &chosen)
{
    m_opening = true;
    // Lowers the flag on every way out, an exception included.
    const auto opened = qScopeGuard([this] { m_opening = false; });
    // The look-up boxes and the grids' lists in one read.
    QVector<modDeclares::ComboFill> lists;
    for (const Lookup &l : std::as_const(m_lookups))
        if (!l.table.isEmpty())
            lists.append({m_boxes.value(l.column), l.table, l.nameColumn, l.column, QString()});
    // Marks where the look-up boxes end in the joint list, so that only they are reset below. With
    // 3 look-ups and 2 pick lists, entries 0 to 2 are set to no choice and 3 and 4 are left as
    // filled.
    const qsizetype boxes = lists.size();
    lists += pickLists();
    modDeclares::LoadCombos(lists);
    for (qsizetype i = 0; i < boxes; ++i)
        lists.at(i).combo->setListIndex(-1);
    setupGrids();
    SetRight();
    DaSua = false;
    m_group = group;
    m_list = group.isEmpty() ? QStringList() : loadNavigation(group);
    bThem = chosen.isEmpty();
    // Three cases: a new record in a group gets the next free code, a new one without a group has
    // none, and a chosen record keeps its own. A full group gives an empty code, and then nothing
    // is loaded below.
    m_code = bThem && !group.isEmpty() ? makeCode(group) : chosen;
    // A chosen code that is not in the group's list also gives -1, and the record is still loaded.
    m_pos = chosen.isEmpty() ? -1 : int(m_list.indexOf(chosen));
    // Comes before proposeNumber, which takes a disabled number box as the sign that numbers are
    // made automatically.
    if (txtMaso)
        txtMaso->setEnabled(!autoNumbers());
    if (bThem)
        proposeNumber();
    showCode(m_code);
    if (!m_code.isEmpty())
        loadRecord(m_code);
    // Only a new record gets its title here; that of a stored one is up to loadRecord.
    if (bThem)
        SetTieude(QString());
    // The sheet is never squeezed below the width that shows every label
    // and field whole: a narrower window scrolls it.
    m_sheet->setMinimumWidth(m_sheet->sizeHint().width());
    // At least 780 wide: a sheet that needs 700 gives 740 and so 780, one that needs 800 gives
    // 840.
    resize(std::max(780, m_sheet->sizeHint().width() + 40), 640);
}

// Does nothing when the user types the number himself (the box is enabled), when there is no
// number box or no group. On failure the box receives whatever makeNumber returned and the message
// is shown.
void RecordForm::proposeNumber()
{
    if (!txtMaso || txtMaso->isEnabled() || m_group.isEmpty())
        return;
    QString message;
    txtMaso->setText(makeNumber(&message));
    if (!message.isEmpty())
        modMessage::MsgCritical(message);
}

void RecordForm::showCode(const QString &code)
{
    if (QLineEdit *e = m_fields.value(m_kind.codeColumn))
        e->setText(code);
}

// Keeps m_code and its box in step. holdsStored compares m_code with m_loadedCode, so a new code
// counts as not held until remember is called for it.
void RecordForm::setCode(const QString &code)
{
    m_code = code;
    showCode(code);
}

modDeclares::Rights RecordForm::rights() const
{
    return modDeclares::Rights({m_kind.addRight, m_kind.editRight, m_kind.deleteRight});
}

void RecordForm::SetRight()
{
    applyRights(rights());
}

// One button saves both new and changed records, so either right enables it. cmdThem and cmdXoa
// exist only in some windows and are skipped when null.
void RecordForm::applyRights(const modDeclares::Rights &rights)
{
    const bool add = rights.has(m_kind.addRight);
    const bool edit = rights.has(m_kind.editRight);
    cmdNew->setEnabled(add);
    cmdDel->setEnabled(rights.has(m_kind.deleteRight));
    for (QToolButton *b : {cmdSave, cmdThem, cmdXoa})
        if (b)
            b->setEnabled(add || edit);
}

void RecordForm::SetBusy(bool ready)
{
    setBusy(ready, nullptr);
}

void RecordForm::setBusy(bool ready, const modDeclares::Rights *known)
{
    // While these are off, the save, add, delete and step handlers return at once, even when
    // reached by a shortcut, because they test their button.
    for (QToolButton *b : {cmdSave, cmdNew, cmdDel, cmdPrev, cmdNext, cmdPrintSYLL, cmdChonanhHS, cmdXoaanhHS})
        b->setEnabled(ready);
    // Showing the waiting notice lets the window paint, buttons and all: once is enough.
    // Going idle paints nothing here: the event loop the window returns to
    // paints what the work changed, once.
    if (!listwin::ShowBusyPointer(!ready) && !ready)
        QCoreApplication::processEvents();
    // Must follow the loop above, which has just enabled every record button regardless of rights.
    if (ready)
        applyRights(known ? *known : rights());
}

void RecordForm::SetTieude(const QString &name)
{
    // Only an empty name is "Không tên": a stored record without family and
    // given name shows the blank between them, as its name box does.
    setWindowTitle(m_kind.titlePrefix + (name.isEmpty() ? QStringLiteral("Không tên") : name));
    // Kept for shownIdentity, which names a loaded record by this and not by what has since been
    // typed into txtHoten.
    m_shownName = name;
}

QString RecordForm::shownIdentity() const
{
    // A person is named as the window showed him: number and name, never
    // by a key he does not know; the code only when nothing else names the record.
    QString number = m_code;
    // A record not loaded is named by the number typed in its box, a loaded one by its stored
    // number, even if the box was edited since. Snapshot keys are lower case.
    if (!m_kind.numberColumn.isEmpty())
        number = m_loaded.isEmpty() && txtMaso ? txtMaso->text() : db::Value(m_loaded.value(m_kind.numberColumn.toLower())).toString();
    const QString name = m_loaded.isEmpty() ? txtHoten->text() : m_shownName;
    if (number.trimmed().isEmpty() && name.trimmed().isEmpty())
        number = m_code;
    // simplified() closes the gap that an empty number or name leaves, so noun "Hồ sơ" and code
    // "A01" without a name give "Hồ sơ A01".
    return QStringLiteral("%1 %2 %3").arg(m_kind.noun, number, name).simplified();
}

QString RecordForm::changedFields(const recordsave::Stale &stale) const
{
    // Each field by the label beside it on the sheet.
    QHash<const QWidget *, QString> labelOf;
    for (int i = 0; i < m_grid->count(); ++i) {
        const auto *label = qobject_cast<const QLabel *>(m_grid->itemAt(i)->widget());
        if (!label || label->text().trimmed().isEmpty())
            continue;
        int row = 0, col = 0, rows = 0, cols = 0;
        // The field starts where the label's span ends: a label in column 0 spanning one column
        // belongs to the widget in column 1 of the same row.
        m_grid->getItemPosition(i, &row, &col, &rows, &cols);
        if (const QLayoutItem *next = m_grid->itemAtPosition(row, col + cols); next && next->widget())
            labelOf.insert(next->widget(), label->text().remove(QLatin1Char(':')).trimmed());
    }
    QHash<QString, QString> captions;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        captions.insert(it.key().toLower(), labelOf.value(it.value()));
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        captions.insert(it.key().toLower(), labelOf.value(it.value()));
    // The one name box shows the family and the given name, which are compared as separate
    // columns, so all of them carry its label.
    for (const char *column : {"holot", "ten", "hoten"})
        captions.insert(QLatin1String(column), labelOf.value(txtHoten));
    // The sex options and the photo are not among the bound boxes, so their captions are fixed
    // here.
    captions.insert(QStringLiteral("gioitinh"), QStringLiteral("Giới tính"));
    captions.insert(QStringLiteral("hinh_anh"), QStringLiteral("Ảnh"));
    // Only columns that no box covers are asked of partOf. A bound box without a label already has
    // an empty caption and is not asked again.
    for (const QString &column : stale.columns())
        if (!captions.contains(column.toLower()))
            captions.insert(column.toLower(), partOf(column));
    return recordsave::fieldsOf(stale, captions);
}

// Counts from 1: position 4 in a list of 30 reads "5/30", and no position (-1) reads "0/30".
void RecordForm::showPosition()
{
    lblThutu->setText(QStringLiteral("%1/%2").arg(m_pos + 1).arg(m_list.size()));
}

// A null image empties the frame. Others are scaled to fit with their proportions kept: 300 by 400
// becomes 98 by 131 in the 109 by 131 label.
void RecordForm::showPhoto(const QImage &image)
{
    if (image.isNull())
        picAnhHsIn->clear();
    else
        picAnhHsIn->setPixmap(QPixmap::fromImage(image).scaled(picAnhHsIn->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

// Selects the first entry whose text equals the code exactly. An empty or unknown code selects
// nothing, so an entry with empty text is never picked.
void RecordForm::ChonMaCombo(bmTxCombo *box, const QString &code)
{
    for (int i = 0; i < box->ListCount() && !code.isEmpty(); ++i)
        if (box->ItemText(i) == code) {
            box->setListIndex(i);
            return;
        }
    box->setListIndex(-1);
}

// The default is the first entry with nonzero item data: data 0, 0, 1 gives index 2, and all zeros
// give -1.
int RecordForm::GetMacdinh(const bmTxCombo *box)
{
    for (int i = 0; i < box->ListCount(); ++i)
        if (box->ItemData(i) != 0)
            return i;
    return -1;
}

void RecordForm::showRow(const QHash<QString, QVariant> &fields, const QImage &photo, bool hasPhoto)
{
    // The fields must be keyed in lower case; a column missing from the row reads as an invalid
    // variant.
    const auto value = [&fields](const QString &column) { return db::Value(fields.value(column.toLower())); };
    txtHoten->setText(value(QStringLiteral("Holot")).toString() + QLatin1Char(' ') + value(QStringLiteral("Ten")).toString());
    txtHoten->setCursorPosition(0);
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it) {
        const db::Value v = value(it.key());
        // A null column leaves the box as it is, so the previous record's text stays unless the
        // box was cleared beforehand.
        if (v.isNull())
            continue;
        QLineEdit *e = it.value();
        e->setText(e->objectName().contains(QLatin1String("Ngay")) ? listcols::DateValueText(v.variant()) : v.toString());
        // A value longer than its box shows its start, as one reads it.
        e->setCursorPosition(0);
    }
    const db::Value gt = value(QStringLiteral("Gioitinh"));
    // Null and 0 select the first option, any other number the second; gioitinh() turns the choice
    // back into 0 or 1.
    optGT[gt.isNull() || gt.toInt() == 0 ? 0 : 1]->setChecked(true);
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        ChonMaCombo(it.value(), value(it.key()).toString());
    showPhoto(photo);
    strAnhHs = hasPhoto ? QStringLiteral("HavePicture") : QString();
}

// Returns the texts untrimmed, keyed by the column name as spelled in addBox, including the code
// box and the untracked boxes.
QHash<QString, QString> RecordForm::boxTexts() const
{
    QHash<QString, QString> texts;
    for (auto it = m_fields.cbegin(); it != m_fields.cend(); ++it)
        texts.insert(it.key(), it.value()->text());
    return texts;
}

QHash<QString, QString> RecordForm::boxCodes() const
{
    QHash<QString, QString> codes;
    for (auto it = m_boxes.cbegin(); it != m_boxes.cend(); ++it)
        codes.insert(it.key(), it.value()->SelItemText());
    return codes;
}

int RecordForm::gioitinh() const
{
    return optGT[0]->isChecked() ? 0 : 1;
}

// "Hoten" is a case of its own because the name box is not in m_fields. An unknown column leaves
// the focus where it is.
void RecordForm::focusColumn(const QString &column)
{
    if (column == QLatin1String("Hoten"))
        txtHoten->setFocus();
    else if (QLineEdit *e = m_fields.value(column))
        e->setFocus();
}

// The code and the snapshot must change together: holdsStored tests the code, and a save or delete
// compares the stored row with the snapshot.
void RecordForm::remember(const QString &code, const recordsave::Snapshot &stored)
{
    m_loadedCode = code;
    m_loaded = stored;
}

void RecordForm::clearRecord()
{
    // Forgetting the loaded record first means that, if no row is read afterwards, holdsStored is
    // false and neither an update nor a delete can run on stale data.
    m_loadedCode.clear();
    m_loaded.clear();
    m_shownName.clear();
    m_loading = true;
    for (QLineEdit *e : std::as_const(m_fields))
        e->clear();
    txtHoten->clear();
    for (const Lookup &l : std::as_const(m_lookups)) {
        bmTxCombo *box = m_boxes.value(l.column);
        // Boxes filled from a table return to their default entry; those the derived class fills
        // itself are left without a choice.
        box->setListIndex(l.table.isEmpty() ? -1 : GetMacdinh(box));
    }
    showPhoto(QImage());
    strAnhHs.clear();
    setupGrids();
    // Set to false outright, not back to its earlier value, so a caller that had raised it must
    // raise it again. m_code, m_pos, bThem and DaSua are left to the callers.
    m_loading = false;
}

bool RecordForm::mayWrite() const
{
    return modDeclares::CheckRight(m_kind.addRight) || modDeclares::CheckRight(m_kind.editRight);
}

// True means the caller may leave the record. Answering no only drops the flag; the typed text
// stays in the boxes until the caller clears or closes them.
bool RecordForm::TestSave()
{
    if (!DaSua)
        return true;
    if (!modMessage::MsgYesNo(m_kind.saveQuestion)) {
        DaSua = false;
        return true;
    }
    // Without the right there is nothing the answer could save: the user is
    // told and goes on.
    if (!mayWrite()) {
        modMessage::MsgWarning(QStringLiteral("Bạn không có quyền lưu hồ sơ, các thay đổi chưa được lưu."));
        DaSua = false;
        return true;
    }
    // A record found deleted elsewhere, the user told, leaves nothing to save.
    const bool saved = cmdSave_Click() || m_gone;
    if (saved)
        DaSua = false;
    return saved;
}

bool RecordForm::cmdSave_Click()
{
    // Covers missing rights and the busy state, and also stops Ctrl+S, which does not go through
    // the button.
    if (!cmdSave->isEnabled())
        return false;
    // The right is checked where the save runs, not only by the button; the
    // same read sets the buttons once the save is done.
    const modDeclares::Rights held = rights();
    if (!held.has(m_kind.addRight) && !held.has(m_kind.editRight))
        return false;
    // Only add mode inserts: a record this window neither loaded nor stored
    // was deleted elsewhere, and a save must not bring it back.
    if (!bThem && !holdsStored()) {
        offerReload(recordsave::Stale(recordsave::Stale::Deleted, m_code), kNotSaved);
        return false;
    }
    const QString name = txtHoten->text().trimmed();
    // Carries the exception out of the block below, so that the busy state has ended before the
    // refusal is shown.
    std::optional<recordsave::Stale> stale;
    {
        listwin::BusyScope busy([this, &held](bool on) { setBusy(on, &held); });
        Saved saved;
        try {
            saved = saveRecord();
        } catch (const recordsave::Stale &e) {
            stale = e;
        } catch (const recordsave::Refused &e) {
            modMessage::MsgWarning(e.text());
            focusColumn(e.column());
            return false;
        }
        if (!stale) {
            if (!saved.ok)
                return false;
            // Takes the code the record was stored under, which need not be the one shown before
            // the save.
            setCode(saved.code);
            // The next save or delete must compare with what was just written; against the older
            // snapshot this window's own save would look like a foreign change.
            remember(saved.code, saved.stored);
            // An added record goes to the end of the list: after 30 entries it gets position 30
            // and reads "31/31". The contains test prevents a double entry.
            if (saved.inserted && !m_list.contains(m_code)) {
                m_list << m_code;
                m_pos = int(m_list.size()) - 1;
            }
            showPosition();
            listRowSaved(m_code);
            SetTieude(name);
        }
    }
    if (stale) {
        offerReload(*stale, kNotSaved);
        return false;
    }
    // From here on the next save is an update, no longer an insert.
    bThem = false;
    DaSua = false;
    doneNotice(QStringLiteral("Lưu xong"));
    return true;
}

void RecordForm::offerReload(const recordsave::Stale &stale, const QString &outcome)
{
    // Composed now, because clearRecord in the callback empties the names it is built from.
    const QString who = shownIdentity();
    const QString fields = changedFields(stale);
    // Puts the sheet's labels in place of the raw detail, which is kept when no label is known.
    const recordsave::Stale named(stale.kind(), stale.code(), stale.columns(), fields.isEmpty() ? stale.detail() : fields);
    // Another person under the record's code is no reload of this record.
    const bool deleted = stale.kind() == recordsave::Stale::Deleted || recordsave::personChanged(stale, m_loaded);
    // The callback takes deleted and who by value, so it does not depend on this call's locals.
    recordsave::refuse(named, who, [this, deleted, who] {
        if (!deleted) {
            listwin::BusyScope busy([this](bool on) { SetBusy(on); });
            clearRecord();
            if (loadRecord(m_code)) {
                bThem = false;
                DaSua = false;
                return;
            }
            // Deleted meanwhile as well.
            modMessage::MsgWarning(refusal::text(who, refusal::Kind::Deleted, QString()));
        }
        closeGone();
    }, outcome);
}

void RecordForm::closeGone()
{
    // Nothing stored is left to show: the window empties and closes, and
    // never shows another record in its place.
    clearRecord();
    // Has to come before setCode, which empties the code to be removed.
    m_list.removeAll(m_code);
    m_pos = -1;
    bThem = false;
    setCode(QString());
    lblThutu->clear();
    SetTieude(QString());
    // Keeps closeEvent from asking about changes that can no longer be saved.
    DaSua = false;
    m_gone = true;
    // The zero delay lets the running save or delete handler return before the window closes. With
    // this as context the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, this, [this] {
        // Inside the main window's MDI area the form sits in a frame, and closing the frame takes
        // both away; elsewhere the form closes itself.
        if (auto *frame = qobject_cast<QMdiSubWindow *>(parentWidget()))
            frame->close();
        else
            close();
    });
}

void RecordForm::startNew()
{
    // Runs first because it empties every bound box, the code and number filled in below among
    // them.
    clearRecord();
    bThem = true;
    setCode(m_group.isEmpty() ? QString() : makeCode(m_group));
    proposeNumber();
    SetTieude(QString());
}

void RecordForm::showEntryOrNew()
{
    if (m_pos < 0 || m_list.isEmpty()) {
        m_pos = -1;
        startNew();
        lblThutu->clear();
        return;
    }
    setCode(m_list.value(m_pos));
    bThem = false;
    loadRecord(m_code);
}

bool RecordForm::navigate(int step)
{
    // TestSave comes last in the test, so a disabled button never brings up the question.
    if (!(step > 0 ? cmdNext : cmdPrev)->isEnabled() || !TestSave())
        return false;
    // Without a current entry Next goes to the first one; Previous, or Next
    // in an empty list, shows the record again as stored (a new one empty),
    // so a record never ends with an empty code.
    int pos = m_pos;
    // In a list of 5, Next goes from 3 to 4 and stays at 4, and from no entry to 0; Previous stays
    // at 0. A step that cannot move still reads the record again.
    if (step > 0)
        pos = pos < 0 ? (m_list.isEmpty() ? -1 : 0) : std::min(pos + 1, int(m_list.size()) - 1);
    else if (pos > 0)
        --pos;
    listwin::BusyScope busy([this](bool on) { SetBusy(on); });
    clearRecord();
    if (pos >= 0) {
        m_pos = pos;
        setCode(m_list.value(m_pos));
    }
    const bool found = loadRecord(m_code);
    // Add mode ends only when a row was found, so a new record shown again remains one that a save
    // inserts.
    bThem = bThem && !found;
    DaSua = false;
    return true;
}

void RecordForm::cmdNext_Click()
{
    navigate(1);
}

void RecordForm::cmdPrev_Click()
{
    navigate(-1);
}

void RecordForm::cmdNew_Click()
{
    if (!cmdNew->isEnabled())
        return;
    if (m_group.isEmpty()) {
        modMessage::MsgWarning(m_kind.noGroup);
        return;
    }
    // The code is made before anything is cleared, so a full group leaves the current record on
    // the screen.
    const QString code = makeCode(m_group);
    if (code.isEmpty()) {
        modMessage::MsgWarning(groupFullMessage());
        return;
    }
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        clearRecord();
        // m_pos keeps the former entry, so Previous and Next from the new record step from there.
        bThem = true;
        setCode(code);
        proposeNumber();
    }
    // Starts in the number box when the user types numbers, otherwise in the name box.
    if (txtMaso && txtMaso->isEnabled())
        txtMaso->setFocus();
    else
        txtHoten->setFocus();
    SetTieude(QString());
    DaSua = false;
}

void RecordForm::cmdDel_Click()
{
    if (!cmdDel->isEnabled() || !modDeclares::CheckRight(m_kind.deleteRight))
        return;
    // A delete deletes only the record this window loaded or stored: a new
    // record's code may meanwhile be another workstation's record.
    if (bThem) {
        modMessage::MsgWarning(QStringLiteral("Hồ sơ mới chưa được lưu nên không có gì để xóa."));
        return;
    }
    if (!holdsStored()) {
        offerReload(recordsave::Stale(recordsave::Stale::Deleted, m_code), kNotDeleted);
        return;
    }
    // mayDelete comes first, so the user is not asked to confirm a delete that would then be
    // refused.
    if (!mayDelete(m_code) || !modMessage::MsgYesNo(m_kind.deleteQuestion))
        return;
    std::optional<recordsave::Stale> stale;
    {
        listwin::BusyScope busy([this](bool on) { SetBusy(on); });
        try {
            // False means the user has been told why, so the record stays as shown.
            if (!deleteStored(m_code, m_loaded))
                return;
        } catch (const recordsave::Stale &e) {
            stale = e;
        }
        if (!stale) {
            listRowDeleted(m_code);
            const int at = int(m_list.indexOf(m_code));
            if (at >= 0) {
                m_list.removeAt(at);
                // The next record moves into the freed place: deleting index 2 of 5 shows the
                // former index 3, deleting the last (4) steps back to 3, and deleting the only one
                // gives -1, which starts a new record.
                m_pos = std::min(at, int(m_list.size()) - 1);
            } else {
                m_pos = -1;
            }
            // The group's last record gone, or one outside its list: a new
            // record follows, in add mode.
            showEntryOrNew();
        }
    }
    if (stale) {
        offerReload(*stale, kNotDeleted);
        return;
    }
    DaSua = false;
    if (m_kind.deleteNotice)
        doneNotice(QStringLiteral("Xóa xong"));
}

void RecordForm::cmdChonanhHS_Click()
{
    const QString path = modFiles::ChonAnhHoso(this);
    if (!path.isEmpty())
        ChonAnh(path);
}

// A file that cannot be read changes neither the photo nor strAnhHs. The path is only noted here;
// storing the picture is left to the save.
bool RecordForm::ChonAnh(const QString &path)
{
    const QImage image = modFiles::DocAnhHoso(path);
    if (image.isNull())
        return false;
    strAnhHs = path;
    showPhoto(image);
    if (m_kind.photoIsChange)
        DaSua = true;
    return true;
}

void RecordForm::cmdXoaanhHS_Click()
{
    showPhoto(QImage());
    // Tested before strAnhHs is cleared, so removing a photo that was not there does not mark the
    // record changed.
    if (m_kind.photoIsChange && !strAnhHs.isEmpty())
        DaSua = true;
    strAnhHs.clear();
}

// Tab numbers outside 1 to the count are ignored, as is a call in a window without tabs.
void RecordForm::showTab(int tab)
{
    if (bmTab && tab >= 1 && tab <= bmTab->count())
        bmTab->setCurrentIndex(tab - 1);
}

void RecordForm::closeEvent(QCloseEvent *event)
{
    // Ignoring the event keeps the window open with the edits when the save was refused or failed.
    if (!TestSave()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}
