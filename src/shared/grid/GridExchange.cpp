// Spreadsheet export, clipboard paste and the in-cell list editor.
#include "shared/FileWrite.h"
#include "shared/ScratchWorkbook.h"
#include "shared/controls/MessageBox.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/grid/CellText.h"
#include "shared/grid/modGrid.h"
#include "shared/modMessage.h"

#include <QDate>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryFile>
#include <QUrl>
#include <QWidget>
#include <algorithm>
#include <xlsxwriter.h>

namespace modGrid {

namespace {

constexpr int kMaxSheetRows = 1048576;
constexpr int kMaxSheetCols = 16384;
constexpr int kMaxCellChars = 32767;

// Hides the waiting notice however the export ends.
struct Waiting {
    Waiting() { modMessage::ShowWaiting(); }
    ~Waiting() { modMessage::HideWaiting(); }
};

QString newWorkbookName()
{
    // Created readable by the owner only: the lists hold personal data.
    QTemporaryFile f(QDir::temp().filePath(QStringLiteral("DanhSach-XXXXXX.xlsx")));
    f.setAutoRemove(false);
    if (!f.open())
        return {};
    return f.fileName();
}

// A column of counts, whatever kind its grid gives it: the row numbers
// ("Stt") and the columns whose caption counts something (students,
// periods, credits, times). Codes and numbers that name a thing (a
// receipt's, an account's, a decision's, a phone's) are not counts.
bool isCountColumn(const QString &caption)
{
    static const QRegularExpression counts(
        QStringLiteral("^(stt|tt|số tt|sĩ số|lần( thi)?( \\d)?|số (lượng|sinh viên|sv|học viên|tiết|tín chỉ|tc|tctl|lần|hk|học kỳ|tuần|ngày|buổi|môn|"
                       "học phần)\\b.*|tổng số\\b.*)$"),
        QRegularExpression::CaseInsensitiveOption | QRegularExpression::UseUnicodePropertiesOption);
    return counts.match(caption.trimmed().remove(QRegularExpression(QStringLiteral("\\s*[:(*)]+\\s*$")))).hasMatch();
}

// The day a cell shows as dd/mm/yyyy (two-digit day and month); none for
// any other text.
QDate dateOf(const QString &text)
{
    static const QRegularExpression shape(QStringLiteral("^\\d{2}/\\d{2}/\\d{4}$"));
    const QString t = text.trimmed();
    if (!shape.match(t).hasMatch())
        return {};
    const QDate d = QDate::fromString(t, QStringLiteral("dd/MM/yyyy"));
    // Excel counts days from 1900.
    return d.isValid() && d.year() >= 1900 ? d : QDate();
}

// Width in characters that shows the longest text of a column.
double columnWidth(int chars)
{
    return std::clamp(chars + 2, 6, 60);
}

} // namespace

QString ExportGridExcel(bmSheet *grid, bool open, const QString &fileName)
{
    if (!grid || grid->Rows() == 0) {
        modMessage::MsgWarning(QStringLiteral("Danh sách không có dữ liệu."));
        return {};
    }
    QVector<int> cols;
    for (int c = 1; c <= grid->Cols(); ++c)
        if (grid->ColVisible(c))
            cols.append(c);
    const int shown = grid->ShownRows();
    if (shown + 1 > kMaxSheetRows || cols.size() > kMaxSheetCols) {
        modMessage::MsgWarning(QStringLiteral("Danh sách quá lớn để xuất ra bảng tính."));
        return {};
    }

    Waiting waiting;
    const QString path = fileName.isEmpty() ? newWorkbookName() : fileName;
    if (path.isEmpty()) {
        modMessage::MsgWarning(QStringLiteral("Không tạo được tệp bảng tính trong thư mục tạm %1.")
                                   .arg(QDir::toNativeSeparators(QDir::tempPath())));
        return {};
    }
    ScratchWorkbook book(path);
    lxw_workbook *wb = book.book();
    if (!wb) {
        modMessage::MsgWarning(book.close().error);
        return {};
    }
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    lxw_format *bold = workbook_add_format(wb);
    format_set_bold(bold);
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");

    // Each column's kind decides its cells: a number column and a column of
    // counts give numbers, a date column dates (shown dd/mm/yyyy), a tick
    // column its 1 or 0; any other column gives texts as shown, so a phone
    // number or a code keeps its leading zero. A cell a number or date
    // column cannot read stays its text. Texts go in as strings, never as
    // formulas: a name that starts with "=" stays a name.
    enum class CellKind { Text, Number, Date };
    const auto kindOf = [grid](int col) {
        if (isCountColumn(grid->ColCaption(col)))
            return CellKind::Number;
        switch (grid->ColDataType(col)) {
        case bmSheet::KindNumber:
        case bmSheet::KindFixedNumber:
        case bmSheet::KindCheck:
        case bmSheet::KindFixedCheck:
            return CellKind::Number;
        case bmSheet::KindDate:
        case bmSheet::KindFixedDate:
            return CellKind::Date;
        default:
            return CellKind::Text;
        }
    };
    const auto write = [ws, dateFormat](int row, int col, QString text, CellKind kind, lxw_format *format) {
        if (text.isEmpty())
            return;
        if (kind == CellKind::Date) {
            if (const QDate d = dateOf(text); d.isValid()) {
                lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0.0};
                worksheet_write_datetime(ws, lxw_row_t(row), lxw_col_t(col), &dt, dateFormat);
                return;
            }
        }
        if (kind == CellKind::Number && celltext::isNumeric(text)) {
            worksheet_write_number(ws, lxw_row_t(row), lxw_col_t(col),
                                   text.trimmed().remove(QLatin1Char(',')).toDouble(), nullptr);
            return;
        }
        if (text.size() > kMaxCellChars)
            text.truncate(kMaxCellChars);
        const QByteArray utf8 = text.toUtf8();
        worksheet_write_string(ws, lxw_row_t(row), lxw_col_t(col), utf8.constData(), format);
    };
    QVector<CellKind> kinds;
    for (int c : std::as_const(cols))
        kinds << kindOf(c);

    QVector<int> widths(cols.size(), 0);
    for (int k = 0; k < cols.size(); ++k) {
        const QString caption = grid->ColCaption(cols[k]);
        write(0, k, caption, CellKind::Text, bold);
        widths[k] = int(caption.size());
    }
    int m = 0;
    for (int r = 1; r <= grid->Rows(); ++r) {
        if (!grid->RowSelected(r))
            continue;
        ++m;
        for (int k = 0; k < cols.size(); ++k) {
            const QString text = grid->CellText(r, cols[k]);
            write(m, k, text, kinds.at(k), nullptr);
            widths[k] = std::max(widths[k], int(text.size()));
        }
    }
    for (int k = 0; k < cols.size(); ++k)
        worksheet_set_column(ws, lxw_col_t(k), lxw_col_t(k), columnWidth(widths[k]), nullptr);

    if (const filewrite::Written w = book.close(); !w) {
        modMessage::MsgWarning(w.error);
        return {};
    }
    // Without a program for .xlsx files the user still learns where the list went.
    if (open && !QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        modMessage::MsgInfo(QStringLiteral("Không có chương trình mở tệp bảng tính. Danh sách đã được ghi vào tệp:\r\n%1")
                                .arg(QDir::toNativeSeparators(path)));
    return path;
}

QString GetClipboardText(QWidget *)
{
    return controls::clipboardText();
}

namespace {

// Writes one pasted cell by the column's kind. Cells the user may not change
// keep their content.
void pasteCell(bmSheet *grid, int row, int col, const QString &text)
{
    if (!grid->CellEditable(row, col))
        return;
    switch (grid->ColDataType(col)) {
    case bmSheet::KindText:
    case bmSheet::KindLookup:
        grid->SetCell(row, col, text);
        return;
    case bmSheet::KindCheck:
        grid->SetCell(row, col, celltext::leadingNumber(text) != 0 ? QStringLiteral("1") : QStringLiteral("0"));
        return;
    case bmSheet::KindNumber:
    case bmSheet::KindDate: {
        grid->SetCell(row, col, text);
        const bool number = grid->ColDataType(col) == bmSheet::KindNumber;
        if (text.isEmpty() || (number ? celltext::isNumeric(text) : celltext::isDate(text)))
            return;
        grid->setCurrentCell(row, col);
        // One arg() call: a "%1" in the pasted text stays as it is.
        modMessage::MsgWarning(QStringLiteral("Dữ liệu : %1\r\ntrên hàng %2%3")
                                   .arg(text, QString::number(row),
                                        number ? QStringLiteral(" không phải là số.") : QStringLiteral(" không phải là ngày.")));
        grid->SetCell(row, col, QString());
        return;
    }
    default:
        return;
    }
}

// The next column after col that is in sight, or one past the last.
int nextShownColumn(const bmSheet *grid, int col)
{
    for (int c = col + 1; c <= grid->Cols(); ++c)
        if (grid->ColWidth(c) != 0)
            return c;
    return grid->Cols() + 1;
}

// The next row after row that the filter shows (rows it hides take nothing).
int nextShownRow(const bmSheet *grid, int row)
{
    int r = row + 1;
    while (r <= grid->Rows() && !grid->RowSelected(r))
        ++r;
    return r;
}

} // namespace

void PasteGridText(bmSheet *grid, const QString &text, bool addRows)
{
    if (!grid)
        return;
    const int startRow = grid->Row();
    const int startCol = grid->Col();
    if (startRow == 0 || startCol == 0) {
        modMessage::MsgWarning(QStringLiteral("Phải chọn ô để dán dữ liệu."));
        return;
    }
    if (!grid->Editable()) {
        modMessage::MsgWarning(QStringLiteral("Danh sách không cho phép dán dữ liệu."));
        return;
    }
    int i = startRow;
    qsizetype pos = 0;
    while (pos < text.size()) {
        // Lines end with CR LF (or a bare LF); a last line without one is
        // pasted only into a row that exists.
        qsizetype end = text.indexOf(QLatin1Char('\n'), pos);
        const bool complete = end >= 0;
        if (!complete)
            end = text.size();
        QString line = text.mid(pos, end - pos);
        if (complete && line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        pos = end + 1;

        if (i > grid->Rows()) {
            if (!addRows || !complete)
                break;
            i = grid->AddRow();
        }
        const QStringList cells = line.split(QLatin1Char('\t'));
        int j = startCol;
        for (int t = 0; t < cells.size(); ++t) {
            const bool last = t + 1 == cells.size();
            if (j <= grid->Cols())
                pasteCell(grid, i, j, last ? cells.at(t) : cells.at(t).trimmed());
            if (!last)
                j = nextShownColumn(grid, j);
        }
        i = nextShownRow(grid, i);
    }
}

void PasteGridClipboard(bmSheet *grid, QWidget *window, bool addRows)
{
    if (grid)
        PasteGridText(grid, GetClipboardText(window), addRows);
}

void MapCotCombo(bmSheet *grid, int col, bmTxCombo *combo)
{
    if (!grid || !combo || col < 1 || col > grid->Cols())
        return;
    for (int r = 1; r <= grid->Rows(); ++r) {
        const QString text = grid->CellText(r, col);
        if (text.isEmpty())
            continue;
        const int item = combo->FindItem(text, bmTxCombo::bmSText);
        if (item >= 0) {
            grid->setCellData(r, col, combo->ItemText(item));
        } else {
            grid->setCellData(r, col, QString());
            grid->setCellText(r, col, QString());
        }
    }
}

void ShowCellEditor(bmSheet *grid, int row, int col, bmTxCombo *combo, int searchMode, int dx, int dy)
{
    if (!grid || !combo)
        return;
    QRect rect = grid->CellRect(row, col);
    if (rect.isEmpty())
        return;
    if (grid->RowIconMode() && col == 1 && grid->RowHasIcon(row)) {
        // Keep the row's picture in sight.
        rect.setLeft(rect.left() + 14);
    }
    QPoint topLeft = grid->mapToGlobal(rect.topLeft());
    if (QWidget *parent = combo->parentWidget())
        topLeft = parent->mapFromGlobal(topLeft);
    combo->setGeometry(topLeft.x() + dx, topLeft.y() + dy, rect.width(), rect.height());

    int item = -1;
    switch (searchMode) {
    case 0:
        item = combo->FindItem(grid->CellValue(row, col), bmTxCombo::bmSText);
        break;
    case 1:
        item = combo->FindItem(grid->CellData(row, col), bmTxCombo::bmSItemText);
        break;
    case 2:
        item = combo->FindItem(QString::number(grid->CellItemData(row, col)), bmTxCombo::bmSItemData);
        break;
    default:
        break;
    }
    combo->setListIndex(item);
    combo->setEnabled(true);
    combo->show();
    combo->raise();
    combo->setFocus();
}

} // namespace modGrid
