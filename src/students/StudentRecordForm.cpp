/*
 * Builds the rows of a student form, opens it on a class, and moves a record between the widgets
 * and the studentrecord functions that read, check and write it. Opening a class fixes the number
 * prefix that later number making relies on. Loading a record remembers a snapshot of it; saving
 * gathers the boxes and grids together with that snapshot, so the data side can tell what changed.
 * After a save the stored code, number and row keys flow back into the form. The matching row of
 * the student list, when that list is open, is updated or removed separately.
 */
#include "students/StudentRecordForm.h"

#include "reports/ShowSuccess.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/modGlobal.h"
#include "shared/modHoso.h"
#include "shared/modMessage.h"
#include "students/StudentList.h"
#include "students/frmDS.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>

using namespace studentrecord;

// The log name is handed to SaveRecord with each save, the quiet columns change how studentBox
// adds their boxes, and the label column applies to the rows added through studentRow.
StudentRecordForm::StudentRecordForm(const QString &name, Kind kind, const FieldSet &fields, QString logName,
                                     QStringList quiet, int labelColumn, QWidget *parent)
    : RecordForm(name, std::move(kind), parent), m_fieldSet(fields), m_logName(std::move(logName)), m_quiet(std::move(quiet)),
      m_labelColumn(labelColumn)
{
}

// Adds the box for one column and fits its alignment and validator to that column. The validators
// are children of the box, so Qt deletes them with it.
QLineEdit *StudentRecordForm::studentBox(const char *name)
{
    const QString column = QLatin1String(name);
    QLineEdit *e = addBox(column, !m_quiet.contains(column));
    static const QStringList centred{QStringLiteral("Maso"),      QStringLiteral("TrinhdoVH"),  QStringLiteral("SoCMND"),
                                     QStringLiteral("NoicapCMND"), QStringLiteral("Sotaikhoan"), QStringLiteral("Dienthoai"),
                                     QStringLiteral("NamtotnghiepDH")};
    if (centred.contains(column))
        e->setAlignment(Qt::AlignCenter);
    // The pattern takes an optional minus, digits and one point: "7.25" and "-3" pass, "7,25" does
    // not. Empty text, "-" and "." pass too, so whoever reads the box must still cope with text
    // that is no number.
    if (m_fieldSet.numbers.contains(column))
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^-?[0-9]*\\.?[0-9]*$")), e));
    if (column == QLatin1String("SoCMND"))
        e->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^[0-9]*$")), e));
    return e;
}

// Stores the new list in the caller's member and also returns it, so one call can both keep the
// pointer and place the widget in a row.
bmTxCombo *StudentRecordForm::studentCombo(bmTxCombo *&combo, const char *control, const char *column, const char *table,
                                           const char *nameColumn)
{
    combo = addCombo({QLatin1String(control), QLatin1String(column), QLatin1String(table), QLatin1String(nameColumn)});
    return combo;
}

void StudentRecordForm::studentRow(const char *label1, QWidget *field1, const char *label2, QWidget *field2)
{
    addRow(m_labelColumn, label1, field1, label2, field2);
}

void StudentRecordForm::addIdentityRows(const char *numberLabel)
{
    studentRow(numberLabel, studentBox("Maso"), "ID :", studentBox("MaSV"));
    QWidget *gender = genderOptions();
    studentRow("Họ và tên :", txtHoten, "", gender);
    studentRow("Ngày sinh :", studentBox("Ngaysinh"), "Nơi sinh :", studentBox("Noisinh"));
    studentRow("Tên thường gọi :", studentBox("Tenthuonggoi"), "Quốc tịch :",
               studentCombo(cboQT, "cboQT", "MaQT", "Quoctich", "Quoctich"));
    studentRow("Nguyên quán :", studentBox("Nguyenquan"));
    studentRow("Hộ khẩu :", studentBox("Hokhau"));
    studentRow("Dân tộc :", studentCombo(cboDT, "cboDT", "MaDT", "Dantoc", "Dantoc"), "Tôn giáo :",
               studentCombo(cboTG, "cboTG", "MaTG", "Tongiao", "Tongiao"));
}

void StudentRecordForm::addPolicyRow()
{
    studentRow("Diện chính sách :", studentCombo(cboDCS, "cboDCS", "MaDCS", "Chinhsach", "TenDCS"), "T.phần gia đình :",
               studentCombo(cboTPGD, "cboTPGD", "MaTPGD", "TPGD", "TPGD"));
}

void StudentRecordForm::addPartyRows()
{
    studentRow("Ngày vào Đoàn :", studentBox("NgayDoanTN"), "Ngày vào Đảng :", studentBox("NgayDangCS"));
    studentRow("Ngày chính thức :", studentBox("NgayDangCSCT"), "Số CMND :", studentBox("SoCMND"));
    studentRow("Ngày cấp :", studentBox("NgaycapCMND"), "Nơi cấp :", studentBox("NoicapCMND"));
}

StudentRecordForm::~StudentRecordForm() = default;

void StudentRecordForm::openClass(const QString &classCode, const QString &chosen)
{
    txtMaSV = field(QStringLiteral("MaSV"));
    // What the opening checks of the tables it reads, asked of the catalogue
    // at once (nothing when the connection knows them already).
    QStringList tables{QStringLiteral("Lop"), QStringLiteral("Sinhvien"), QStringLiteral("QTHoctap"), QStringLiteral("Hocky"),
                       QStringLiteral("LopHP"), QStringLiteral("Khoahoc")};
    for (const LookupBox &b : LookupBoxes())
        tables << b.table;
    for (const modDeclares::ComboFill &f : pickLists())
        tables << f.table;
    for (int s = 0; s < SubCount; ++s)
        tables << TableOf(Sub(s));
    gConnection.knowTables(tables);
    // Only a code of exactly 8 characters counts as a class. Anything else opens the form with an
    // empty group and an empty prefix, without a look-up in Lop.
    const QString cls = classCode.size() == 8 ? classCode : QString();
    m_prefix = cls.isEmpty() ? QString()
                             : modGlobal::GetFieldValue(QStringLiteral("Lop"), QStringLiteral("MaL"), cls, QStringLiteral("Ma_L"));
    // The prefix has to be set by now, because makeNumber reads it for the numbers of this class.
    openGroup(cls, chosen);
}

QStringList StudentRecordForm::loadNavigation(const QString &group)
{
    return NavigationList(group);
}

QString StudentRecordForm::makeCode(const QString &group)
{
    return modHoso::TaoMaSVLop(group);
}

QString StudentRecordForm::groupFullMessage() const
{
    return modHoso::MsgLopDu();
}

bool StudentRecordForm::autoNumbers() const
{
    return studentlist::AutoNumbers();
}

// Without a class prefix the number is empty and the message is left untouched.
QString StudentRecordForm::makeNumber(QString *message)
{
    return m_prefix.isEmpty() ? QString() : modHoso::TaoMasoSV(m_prefix, message);
}

void StudentRecordForm::doneNotice(const QString &text)
{
    ShowSuccess(text);
}

// Turns the key of a snapshot entry into the caption of the tab it is shown on; a key of no
// history table gives an empty text. TabOf counts from 1 and tabText from 0, hence the minus one:
// KT is tab 5, index 4.
QString StudentRecordForm::partOf(const QString &key) const
{
    // A history row: the tab of its grid.
    for (int s = 0; s < SubCount; ++s)
        if (key.startsWith(TableOf(Sub(s)) + QLatin1Char('#')))
            return bmTab->tabText(TabOf(Sub(s)) - 1);
    return {};
}

// Returns false for a student who is not stored, with only the position label cleared and the rest
// of the form as it was.
bool StudentRecordForm::loadRecord(const QString &maSV)
{
    lblThutu->clear();
    // The student row's shown columns, its photo and the five history tables in one read each.
    const LoadedRecord r = LoadShown(maSV, m_fieldSet);
    if (!r.found)
        return false;
    // This snapshot goes into the next save as the record's loaded state, against which changes
    // are found and a stale record is refused.
    remember(maSV, SnapshotOf(r, m_fieldSet));
    setLoading(true);
    // Whether a photo is stored is passed apart from the picture, since stored bytes need not
    // yield an image.
    showRow(r.fields, r.photo, !r.field(QStringLiteral("Hinh_anh")).isNull());
    showPosition();
    SetupGrid();
    for (int s = 0; s < SubCount; ++s)
        fillGrid(Sub(s), r.rows[s]);
    LoadQTHoctap(maSV);
    SetTieude(txtHoten->text());
    // Pending events run while the form still counts as loading, and DaSua is cleared last, so
    // filling the boxes does not leave the record marked as edited.
    QCoreApplication::processEvents();
    setLoading(false);
    DaSua = false;
    return true;
}

RecordData StudentRecordForm::recordData() const
{
    RecordData d;
    // A pointer, not a copy: the field set must outlive the returned data.
    d.fieldSet = &m_fieldSet;
    d.maSV = code();
    d.classCode = group();
    d.masoPrefix = m_prefix;
    d.bThem = bThem;
    // A disabled number box means the number is made, not typed; CheckRecord may then replace a
    // taken number without a message.
    d.autoNumber = txtMaso && !txtMaso->isEnabled();
    d.hoten = txtHoten->text();
    d.texts = boxTexts();
    d.gioitinh = gioitinh();
    d.codes = boxCodes();
    d.anhHs = strAnhHs;
    for (int s = 0; s < SubCount; ++s)
        d.rows[s] = gridRows(Sub(s));
    d.loaded = loaded();
    return d;
}

// Runs check, write and write-back in that order. Each early return hands back the result without
// ok set, after a message has told the user why.
RecordForm::Saved StudentRecordForm::saveRecord()
{
    Saved done;
    RecordData d = recordData();
    const CheckFailure check = CheckRecord(d);
    // CheckRecord trims the name and may change the number in place, so both boxes are refreshed
    // even when the check failed.
    txtHoten->setText(d.hoten);
    txtMaso->setText(d.texts.value(QStringLiteral("Maso")));
    if (check.failed()) {
        if (check.sub >= 0) {
            showTab(TabOf(Sub(check.sub)));
            // The failed row counts from 0 while the sheet's data rows start at 1: row 2 of the
            // check is sheet row 3.
            gridOf(Sub(check.sub))->setRow(check.row + 1);
        }
        modMessage::MsgWarning(check.message);
        // Focus is set after the message box has closed, since the box takes it while open. A
        // failure on Maso moves no focus.
        if (check.sub >= 0)
            gridOf(Sub(check.sub))->setFocus();
        else if (check.column != QLatin1String("Maso"))
            focusColumn(check.column);
        return done;
    }
    // A new record needs the class it is made in.
    if (bThem && (group().size() != 8 || !d.maSV.startsWith(group()))) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn lớp."));
        return done;
    }
    SaveResult saved;
    try {
        saved = SaveRecord(d, m_logName);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
        return done;
    }
    // The rows the save added carry their keys from now on, so the next save
    // updates them instead of adding them again.
    for (int s = 0; s < SubCount; ++s)
        setGridIds(Sub(s), saved.ids[s]);
    // The number may have been made again inside the transaction, so the box takes the stored one.
    txtMaso->setText(saved.maso);
    // Only a new record's save writes the study history (its first line); an
    // edit leaves the rows shown as they were loaded.
    if (saved.inserted)
        LoadQTHoctap(saved.maSV);
    done.ok = true;
    // The code can differ from the one in the form when another workstation took that one first.
    done.code = saved.maSV;
    done.inserted = saved.inserted;
    done.stored = saved.stored;
    return done;
}

bool StudentRecordForm::deleteStored(const QString &maSV, const recordsave::Snapshot &stored)
{
    try {
        DeleteRecord(maSV, stored, m_fieldSet);
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: \r\n") + e.text());
        return false;
    }
    return true;
}

void StudentRecordForm::listRowDeleted(const QString &maSV)
{
    frmDS *list = frmDS::instance();
    if (!list)
        return;
    // Row 0 means the student is not in the list, and nothing is removed.
    if (const int r = list->rowOf(maSV))
        list->Grid->RemoveRow(r);
}

// Brings the list row in line with the stored record, adding a row at need. Without an open list
// or a stored record it does nothing.
void StudentRecordForm::listRowSaved(const QString &maSV)
{
    frmDS *list = frmDS::instance();
    if (!list || list->Grid->Cols() < 7)
        return;
    const QVector<studentlist::ListColumn> &cols = list->setColumns();
    // The save has just read back the columns it keeps: the row is read
    // again only for a shown column they lack.
    const recordsave::Snapshot &stored = loaded();
    LoadedRecord rec;
    rec.found = !stored.isEmpty();
    for (int k = 1; rec.found && k < cols.size(); ++k) {
        const QString key = cols.at(k).key.toLower();
        const auto it = stored.constFind(key);
        if (it == stored.cend()) {
            // Replaces the fields gathered so far with the whole student row, so one missing
            // column costs one read. A student no longer stored ends the method below.
            rec = LoadRecord(maSV, true);
            break;
        }
        rec.fields.insert(key, *it);
    }
    if (!rec.found)
        return;
    bmSheet *g = list->Grid;
    int r = list->rowOf(maSV);
    if (r == 0) {
        r = g->AddRow();
        g->SetCell(r, 1, QString::number(r));
        g->SetCell(r, 2, maSV);
    }
    // Sheet column j shows cols[j - 2]; column 2 is the code, so filling starts at 3. With 20
    // columns j runs to 15, that is cols[1] to cols[13], and the columns after that are left
    // alone.
    for (int j = 3; j <= g->Cols() - 5 && j - 2 < cols.size(); ++j) {
        const studentlist::ListColumn &c = cols.at(j - 2);
        const db::Value v(rec.field(c.key));
        const QString text = v.toString();
        // The codes are indexed in lower case, so the stored code is lowered before the search.
        // The cell gets the name as text and the list's own spelling of the code as data.
        if (c.lookup > 0) {
            const studentlist::LookupItems &items = list->lookupItems(c.lookup);
            const auto it = items.byCode.constFind(text.toLower());
            if (it != items.byCode.constEnd())
                g->SetCell(r, j, items.names.at(*it), items.codes.at(*it));
        } else if (c.kind == bmSheet::KindCheck || c.kind == bmSheet::KindFixedCheck) {
            // Any nonzero number counts as checked, so -1 becomes "1" as well.
            g->SetCell(r, j, v.toDouble() != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        } else if (c.kind == bmSheet::KindDate || c.kind == bmSheet::KindFixedDate) {
            g->SetCell(r, j, studentlist::DateValueText(v));
        } else {
            g->SetCell(r, j, text);
        }
    }
}
