/*
 * Wraps the file system, the file dialogs and the picture columns for the rest of the program. A
 * dialog function builds its filters, makes sure the Vietnamese words are installed, sets up Qt's
 * own dialog and returns the chosen path, or an empty string on cancel. Most file helpers answer a
 * failure with false, zero, a null image or silence, while the picture column functions throw
 * db::DbError. Two function statics carry state between calls: the translator, installed once, and
 * the last name chosen in the save dialog. Dialogs and messages need a running QApplication and
 * its GUI thread.
 */
#include "shared/modFiles.h"

#include "shared/Globals.h"
#include "shared/Paths.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTranslator>
#include <QUuid>

namespace modFiles {

// The added "*" makes the pattern match the end of a name, even when it has no wildcard itself:
// "log.txt" becomes "*log.txt" and also takes "oldlog.txt". "*.tmp" becomes "**.tmp", which
// matches the same names as before.
void XoaFiles(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // The mask is the folder's "*" followed by the pattern.
    const QStringList names =
        dir.entryList({QStringLiteral("*") + pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    // The names were listed before the first removal, so deleting does not disturb the loop. They
    // are unsorted, so after a failure it is not defined which files are still there.
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
        // Windows refuses to delete a file marked read-only, so write permission is added to the
        // present ones first.
        QFile f(path);
        if (!f.setPermissions(f.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser))
            return;
        if (!f.remove())
            return;
    }
}

namespace {
// "Pictures|*.jpg;*.gif|All|*.*" -> "Pictures (*.jpg *.gif);;All (*.*)"
QString qtFilter(const QString &filter, int index, QString *selected)
{
    // Descriptions stand at even positions and their masks right after them. The loop needs both,
    // so a last description without a mask is dropped.
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts.at(i + 1);
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts.at(i);
        // A description that already shows its masks is kept as it is: "Gif files(*.gif)" gets no
        // second pair of brackets. Qt reads the masks out of the brackets, so a description
        // without them must be given some.
        if (!desc.contains(QLatin1Char('(')))
            desc += QStringLiteral(" (") + masks + QLatin1Char(')');
        out << desc;
    }
    // The index counts from 1: with two pairs, 2 selects the second. Outside 1 to 2 the caller's
    // string stays untouched, and ShowOpenDialog then preselects nothing.
    if (selected && index >= 1 && index <= out.size())
        *selected = out.at(index - 1);
    return out.join(QStringLiteral(";;"));
}

// The texts Qt's own file dialog takes from Qt (tips, menus, column heads,
// its inner questions): Qt ships no Vietnamese for them.
class FileDialogWords : public QTranslator {
public:
    using QTranslator::QTranslator;
    // No translation file is loaded, so the base class would call itself empty, and
    // installTranslator reports failure for an empty translator and sends no language change.
    bool isEmpty() const override { return false; }
    // Looks the text up under "context|source", for example "QFileDialog|&Open". The source must
    // equal Qt's English text exactly, with its "&", "%1" and line breaks, or the entry is never
    // found.
    QString translate(const char *context, const char *source, const char *, int) const override
    {
        // Built at the first call and shared by all later ones; translate runs for every text Qt
        // translates, so the table must not be rebuilt each time.
        static const QHash<QByteArray, QString> words = [] {
            const char *const table[][3] = {
                {"QFileDialog", "Look in:", "Tìm trong:"},
                {"QFileDialog", "Back", "Lùi"},
                {"QFileDialog", "Go back", "Trở lại thư mục trước"},
                {"QFileDialog", "Forward", "Tiến"},
                {"QFileDialog", "Go forward", "Đến thư mục sau"},
                {"QFileDialog", "Parent Directory", "Thư mục cha"},
                {"QFileDialog", "Go to the parent directory", "Lên thư mục cha"},
                {"QFileDialog", "Create New Folder", "Tạo thư mục mới"},
                {"QFileDialog", "Create a New Folder", "Tạo một thư mục mới"},
                {"QFileDialog", "List View", "Danh sách"},
                {"QFileDialog", "Change to list view mode", "Xem dạng danh sách"},
                {"QFileDialog", "Detail View", "Chi tiết"},
                {"QFileDialog", "Change to detail view mode", "Xem dạng chi tiết"},
                {"QFileDialog", "Sidebar", "Lối tắt"},
                {"QFileDialog", "List of places and bookmarks", "Các thư mục hay dùng"},
                {"QFileDialog", "Files", "Tệp tin"},
                {"QFileDialog", "Files of type:", "Kiểu tệp tin:"},
                {"QFileDialog", "File &name:", "&Tên tệp tin:"},
                {"QFileDialog", "Directory:", "Thư mục:"},
                {"QFileDialog", "Directories", "Thư mục"},
                {"QFileDialog", "Find Directory", "Chọn thư mục"},
                {"QFileDialog", "Save As", "Lưu tệp tin"},
                {"QFileDialog", "Open", "Mở tệp tin"},
                {"QFileDialog", "&Open", "&Mở"},
                {"QFileDialog", "&Save", "&Lưu"},
                {"QFileDialog", "&Choose", "&Chọn"},
                {"QFileDialog", "&Rename", "Đổi &tên"},
                {"QFileDialog", "&Delete", "&Xóa"},
                {"QFileDialog", "Show &hidden files", "Hiện các tệp tin ẩn"},
                {"QFileDialog", "&New Folder", "Thư mục &mới"},
                {"QFileDialog", "New Folder", "Thư mục mới"},
                {"QFileDialog", "Recent Places", "Thư mục gần đây"},
                {"QFileDialog", "All files (*)", "Mọi tệp tin (*)"},
                {"QFileDialog", "Could not delete directory.", "Không xóa được thư mục."},
                {"QFileDialog", "Are you sure you want to delete '%1'?", "Bạn muốn xóa '%1' không?"},
                {"QFileDialog", "'%1' is write protected.\nDo you want to delete it anyway?",
                 "'%1' đang được bảo vệ không cho ghi.\nBạn vẫn muốn xóa không?"},
                {"QFileDialog", "%1\nFile not found.\nPlease verify the correct file name was given.",
                 "%1\nKhông tìm thấy tệp tin.\nHãy kiểm tra lại tên tệp tin."},
                {"QFileDialog", "%1\nDirectory not found.\nPlease verify the correct directory name was given.",
                 "%1\nKhông tìm thấy thư mục.\nHãy kiểm tra lại tên thư mục."},
                {"QFileSystemModel", "Name", "Tên"},
                {"QFileSystemModel", "Size", "Kích thước"},
                {"QFileSystemModel", "Type", "Kiểu"},
                {"QFileSystemModel", "Kind", "Kiểu"},
                {"QFileSystemModel", "Date Modified", "Ngày sửa"},
                {"QFileSystemModel", "Computer", "Máy tính"},
                {"QFileSystemModel", "My Computer", "Máy tính"},
                {"QFileSystemModel", "Invalid filename", "Tên tệp tin không hợp lệ"},
                {"QAbstractFileIconProvider", "Drive", "Ổ đĩa"},
                {"QAbstractFileIconProvider", "Folder", "Thư mục"},
                {"QAbstractFileIconProvider", "File", "Tệp tin"},
                {"QAbstractFileIconProvider", "%1 File", "Tệp tin %1"},
                // The dialog's own questions (delete, write protected).
                {"QPlatformTheme", "&Yes", "&Có"},
                {"QPlatformTheme", "&No", "&Không"},
            };
            QHash<QByteArray, QString> h;
            for (const auto &row : table)
                h.insert(QByteArray(row[0]) + '|' + row[1], QString::fromUtf8(row[2]));
            return h;
        }();
        // A pair that is not in the table gives a null string, which tells Qt to ask the next
        // translator and in the end to keep the source text.
        return words.value(QByteArray(context) + '|' + source);
    }
};

// Every file dialog of the program: Qt's own dialog (the same everywhere),
// its labels and buttons in the program's words; the program asks its own
// overwrite question.
// Installed before the first dialog is made, which takes its texts as it is made.
void useDialogWords()
{
    // The static's initialiser runs once, so later dialogs do not install a second translator. The
    // application object is the translator's parent and deletes it.
    static const bool installed = [] {
        const bool done = QCoreApplication::installTranslator(new FileDialogWords(QCoreApplication::instance()));
        // The windows hear of the new words now, not once the dialog is up
        // (its retranslation would put Qt's words back on its buttons).
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
        return done;
    }();
    Q_UNUSED(installed);
}

// Both dialog functions call this after construction and before they select a filter or file. The
// labels set here apply to Qt's own dialog, so the native one is switched off first.
void prepareDialog(QFileDialog &dlg, QFileDialog::AcceptMode mode)
{
    dlg.setOption(QFileDialog::DontUseNativeDialog);
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    dlg.setAcceptMode(mode);
    dlg.setLabelText(QFileDialog::LookIn, QStringLiteral("Tìm trong:"));
    dlg.setLabelText(QFileDialog::FileName, QStringLiteral("Tên tệp tin:"));
    dlg.setLabelText(QFileDialog::FileType, QStringLiteral("Kiểu tệp tin:"));
    dlg.setLabelText(QFileDialog::Accept, mode == QFileDialog::AcceptSave ? QStringLiteral("Lưu") : QStringLiteral("Mở"));
    dlg.setLabelText(QFileDialog::Reject, QStringLiteral("Hủy bỏ"));
    // A title given by the caller is kept; only an empty one is replaced, according to the mode.
    if (dlg.windowTitle().isEmpty())
        dlg.setWindowTitle(mode == QFileDialog::AcceptSave ? QStringLiteral("Lưu tệp tin") : QStringLiteral("Mở tệp tin"));
}
} // namespace

QString ShowOpenDialog(QWidget *parent, const QString &filter, int filterIndex, const QString &title,
                       const QString &folder)
{
    QString selected;
    const QString f = qtFilter(filter, filterIndex, &selected);
    useDialogWords();
    QFileDialog dlg(parent, title, folder, f);
    prepareDialog(dlg, QFileDialog::AcceptOpen);
    dlg.setFileMode(QFileDialog::ExistingFile);
    if (!selected.isEmpty())
        dlg.selectNameFilter(selected);
    // exec runs its own event loop until the dialog closes, so other events of the program are
    // handled meanwhile. Cancelling and an empty selection both give an empty string.
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    return dlg.selectedFiles().constFirst();
}

void TaoThumuc(const QString &path)
{
    if (path.isEmpty())
        return;
    // mkpath also succeeds when the folder is already there, so this can be called before each
    // write without a check.
    QDir().mkpath(path);
}

// Folders and missing sources are refused before the target is touched. The comparison uses
// canonical paths, so two spellings of one file, or a link to it, count as the same; it needs an
// existing target because the canonical path of a missing file is empty.
bool CopyFileTo(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // A copy onto itself would remove the only copy before reading it.
    if (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return false;
    // QFile::copy does not overwrite, so an existing target has to be removed first, made writable
    // in case it is read-only.
    if (QFileInfo::exists(target)) {
        QFile t(target);
        t.setPermissions(t.permissions() | QFileDevice::WriteOwner | QFileDevice::WriteUser);
        if (!t.remove())
            return false;
    }
    return QFile::copy(source, target);
}

bool FileExists(const QString &path)
{
    return !path.isEmpty() && QFileInfo(path).isFile();
}

// With no argument and an open SQLite gLocalDB, the work is done on that connection. Otherwise the
// file is opened on a connection of its own, used only for this call. Errors are swallowed, so the
// caller can't tell whether anything was compacted.
void CompactLocalDB(const QString &file)
{
    // VACUUM rewrites the file in one transaction: it is either compacted or untouched.
    try {
        if (file.isEmpty() && gLocalDB.isOpen() && gLocalDB.isSQLite()) {
            gLocalDB.exec(QStringLiteral("VACUUM"));
            return;
        }
        // The existence check matters because SQLite creates a missing database file when it is
        // opened.
        const QString path = file.isEmpty() ? gLocalDB.sqliteFile() : file;
        if (!FileExists(path))
            return;
        // addDatabase replaces a connection that has the same name, so a fresh UUID keeps this one
        // apart from the others.
        const QString name = QStringLiteral("compact_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
            // The inner block destroys the query and the connection handle before removeDatabase,
            // which warns about a connection still in use while a copy of it lives.
            QSqlDatabase d = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
            d.setDatabaseName(path);
            if (d.open()) {
                QSqlQuery q(d);
                q.exec(QStringLiteral("VACUUM"));
            }
            d.close();
        }
        QSqlDatabase::removeDatabase(name);
    } catch (...) {
    }
}

QImage LoadLogoPicture()
{
    const QString path = modDeclares::ReadIni(QStringLiteral("COMPANY"), QStringLiteral("Logo"), QString());
    if (!FileExists(path))
        return {};
    // A file that Qt can't decode also gives a null image, so callers need only the isNull test.
    return QImage(path);
}

QString ShowSaveDialog(const QString &extension, QWidget *parent, const QString &title)
{
    // The two lists run in parallel: position 1 is ".pdf" in one and the Acrobat filter in the
    // other. A new type must be added at the same place in both.
    static const QStringList filters = {
        QStringLiteral("MS Excel files (*.xlsx *.xls)"), QStringLiteral("Acrobat files (*.pdf)"),
        QStringLiteral("Picture files (*.png *.tif)"),   QStringLiteral("Html files (*.html)"),
        QStringLiteral("Database files (*.db *.mdb)"),   QStringLiteral("Picture files (*.bmp)")};
    static const QStringList extensions = {QStringLiteral(".xls"),  QStringLiteral(".pdf"), QStringLiteral(".tif"),
                                           QStringLiteral(".html"), QStringLiteral(".mdb"), QStringLiteral(".bmp")};
    // The dialog proposes the name last chosen through it, in its folder.
    static QString last;
    // ".xlsx" and ".png" share a filter with ".xls" and ".tif", so they are mapped to 0 and 2 by
    // hand. For an unknown extension the index stays -1 and no filter is preselected.
    int index = extensions.indexOf(extension);
    if (index < 0 && extension == QLatin1String(".xlsx"))
        index = 0;
    if (index < 0 && extension == QLatin1String(".png"))
        index = 2;
    useDialogWords();
    QFileDialog dlg(parent, title);
    prepareDialog(dlg, QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    if (index >= 0)
        dlg.selectNameFilter(filters.at(index));
    if (last.isEmpty()) {
        dlg.setDirectory(paths::workstationFolder());
    } else {
        dlg.setDirectory(QFileInfo(last).absolutePath());
        dlg.selectFile(QFileInfo(last).fileName());
    }
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString name = dlg.selectedFiles().constFirst();
    // Remembered before the overwrite question, so a user who refuses finds the same name and
    // folder proposed next time.
    last = name;
    if (CanOpenFile(name)) {
        // The export replaces the file only once it is written whole: a
        // failed one leaves the old file as it was.
        if (!modMessage::MsgYesNo(OverwriteQuestion()))
            return {};
    }
    return name;
}

QString OverwriteQuestion()
{
    return QStringLiteral("Tệp tin này đã tồn tại trong thư mục, bạn muốn ghi đè không ?");
}

bool CanOpenFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    // Opening the file is the test itself, since permission bits alone do not show whether another
    // program has it locked.
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

qint64 GetFileSize(const QString &path)
{
    // The isFile test gives 0 for a folder too, whose size would otherwise depend on the system.
    const QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

QString ChonAnhHoso(QWidget *parent)
{
    // Index 1 preselects the Jpeg entry. The descriptions carry their own brackets, so qtFilter
    // leaves them unchanged.
    return ShowOpenDialog(parent, QStringLiteral("Jpeg files(*.jpg)|*.jpg|Gif files(*.gif)|*.gif|All files(*.*)|*.*"), 1,
                          QStringLiteral("Chọn ảnh hồ sơ"), QDir(paths::programFolder()).filePath(QStringLiteral("Hinhanh")));
}

QImage DocAnhHoso(const QString &path)
{
    // Only the last three letters of the name are compared, in upper case: "a.jpg" gives "JPG" and
    // passes, "a.jpeg" gives "PEG" and yields a null image without a warning.
    const QString ext = QFileInfo(path).fileName().right(3).toUpper();
    if (ext != QLatin1String("JPG") && ext != QLatin1String("GIF"))
        return {};
    const QImage image(path);
    if (image.isNull())
        modMessage::MsgWarning(QStringLiteral("Không đọc được ảnh %1.").arg(QDir::toNativeSeparators(path)));
    return image;
}

} // namespace modFiles

namespace modSaveBitmap {

QImage LoadPictureField(const db::Recordset &rs, const QString &column)
{
    const db::Value v = rs.value(column);
    if (v.isNull())
        return {};
    const QByteArray bytes = v.toByteArray();
    if (bytes.isEmpty())
        return {};
    // The format is recognised from the bytes, as the column holds no file name. Null and empty
    // content were sorted out above, so a null image here means the bytes can't be decoded.
    QImage img = QImage::fromData(bytes);
    if (img.isNull())
        throw db::DbError(QStringLiteral("Dữ liệu trong cột %1 không phải là hình ảnh.").arg(column));
    return img;
}

void SavePictureField(db::Recordset &rs, const QString &column, const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw db::DbError(QStringLiteral("Không đọc được tệp tin %1.").arg(path));
    // Changes only the recordset in memory; StorePhoto calls Update afterwards.
    rs.set(column, f.readAll());
}

// With "HavePicture" neither branch runs and the database is not touched. For a new file the bytes
// are read before Update, so an unreadable file throws while the stored photo is still in place.
void StorePhoto(const QString &table, const QString &keyColumn, const QString &key, const QString &choice)
{
    if (choice.isEmpty()) {
        gConnection.exec(QStringLiteral("UPDATE %1 SET Hinh_anh = NULL WHERE %2 = ?").arg(table, keyColumn), {key});
    } else if (choice != QLatin1String("HavePicture")) {
        db::Recordset rs = db::Recordset::openTable(gConnection, table, QStringLiteral("%1 = ?").arg(keyColumn), {key});
        SavePictureField(rs, QStringLiteral("Hinh_anh"), choice);
        rs.Update();
    }
}

} // namespace modSaveBitmap
