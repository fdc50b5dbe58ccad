#include "shared/modFiles.h"

#include "shared/Globals.h"
#include "shared/Paths.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QUuid>

namespace modFiles {

void XoaFiles(const QString &folder, const QString &pattern)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    // The mask is the folder's "*" followed by the pattern.
    const QStringList names =
        dir.entryList({QStringLiteral("*") + pattern}, QDir::Files | QDir::NoDotAndDotDot, QDir::NoSort);
    for (const QString &name : names) {
        const QString path = dir.filePath(name);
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
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString masks = parts.at(i + 1);
        masks.replace(QLatin1Char(';'), QLatin1Char(' '));
        QString desc = parts.at(i);
        if (!desc.contains(QLatin1Char('(')))
            desc += QStringLiteral(" (") + masks + QLatin1Char(')');
        out << desc;
    }
    if (selected && index >= 1 && index <= out.size())
        *selected = out.at(index - 1);
    return out.join(QStringLiteral(";;"));
}
} // namespace

QString ShowOpenDialog(QWidget *parent, const QString &filter, int filterIndex, const QString &title,
                       const QString &folder)
{
    QString selected;
    const QString f = qtFilter(filter, filterIndex, &selected);
    return QFileDialog::getOpenFileName(parent, title, folder, f, selected.isEmpty() ? nullptr : &selected);
}

void TaoThumuc(const QString &path)
{
    if (path.isEmpty())
        return;
    QDir().mkpath(path);
}

bool CopyFileTo(const QString &source, const QString &target)
{
    if (!QFileInfo(source).isFile())
        return false;
    // A copy onto itself would remove the only copy before reading it.
    if (QFileInfo::exists(target) && QFileInfo(source).canonicalFilePath() == QFileInfo(target).canonicalFilePath())
        return false;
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

void CompactLocalDB(const QString &file)
{
    // VACUUM rewrites the file in one transaction: it is either compacted or untouched.
    try {
        if (file.isEmpty() && gLocalDB.isOpen() && gLocalDB.isSQLite()) {
            gLocalDB.exec(QStringLiteral("VACUUM"));
            return;
        }
        const QString path = file.isEmpty() ? gLocalDB.sqliteFile() : file;
        if (!FileExists(path))
            return;
        const QString name = QStringLiteral("compact_") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        {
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
    return QImage(path);
}

QString ShowSaveDialog(const QString &extension, QWidget *parent)
{
    static const QStringList filters = {
        QStringLiteral("MS Excel files (*.xlsx *.xls)"), QStringLiteral("Acrobat files (*.pdf)"),
        QStringLiteral("Picture files (*.png *.tif)"),   QStringLiteral("Html files (*.html)"),
        QStringLiteral("Database files (*.db *.mdb)"),   QStringLiteral("Picture files (*.bmp)")};
    static const QStringList extensions = {QStringLiteral(".xls"),  QStringLiteral(".pdf"), QStringLiteral(".tif"),
                                           QStringLiteral(".html"), QStringLiteral(".mdb"), QStringLiteral(".bmp")};
    int index = extensions.indexOf(extension);
    if (index < 0 && extension == QLatin1String(".xlsx"))
        index = 0;
    if (index < 0 && extension == QLatin1String(".png"))
        index = 2;
    QString selected = index >= 0 ? filters.at(index) : QString();
    QFileDialog dlg(parent);
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    dlg.setNameFilters(filters);
    if (!selected.isEmpty())
        dlg.selectNameFilter(selected);
    dlg.setDirectory(paths::workstationFolder());
    // We ask ourselves, in the program's words.
    dlg.setOption(QFileDialog::DontConfirmOverwrite);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return {};
    const QString name = dlg.selectedFiles().constFirst();
    if (CanOpenFile(name)) {
        // The export replaces the file only once it is written whole: a
        // failed one leaves the old file as it was.
        if (!modMessage::MsgYesNo(QStringLiteral("Tệp tin này đã tồn tại trong thư mục, bạn muốn ghi đè không ?")))
            return {};
    }
    return name;
}

bool CanOpenFile(const QString &path)
{
    if (!QFileInfo(path).isFile())
        return false;
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    f.close();
    return true;
}

qint64 GetFileSize(const QString &path)
{
    const QFileInfo fi(path);
    return fi.isFile() ? fi.size() : 0;
}

QString ChonAnhHoso(QWidget *parent)
{
    return ShowOpenDialog(parent, QStringLiteral("Jpeg files(*.jpg)|*.jpg|Gif files(*.gif)|*.gif|All files(*.*)|*.*"), 1,
                          QStringLiteral("Chọn ảnh hồ sơ"), QDir(paths::programFolder()).filePath(QStringLiteral("Hinhanh")));
}

QImage DocAnhHoso(const QString &path)
{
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
    rs.set(column, f.readAll());
}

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
