#pragma once
#include <QImage>
#include <QString>

class QWidget;

namespace db {
class Recordset;
}

// Files of the program and workstation folders, file dialogs and pictures.
namespace modFiles {

// Deletes the files of the folder whose names end as the pattern says
// ("*.tmp"); hidden and system files are left, read-only ones deleted.
// The first failure ends the routine without a report.
void XoaFiles(const QString &folder, const QString &pattern);
// The program's file dialogs are Qt's own, the same on every desktop, with
// their labels, buttons and tips in the program's words.
// A file to open ("" when cancelled). The filter is "Description|mask|...".
QString ShowOpenDialog(QWidget *parent, const QString &filter, int filterIndex, const QString &title,
                       const QString &folder = QString());
// The record forms' photo: the file dialog over the program's "Hinhanh"
// folder ("" when cancelled), and the picture of a chosen file, which must
// be a JPEG or GIF by its name (a null image otherwise) and readable (a
// warning and a null image otherwise).
QString ChonAnhHoso(QWidget *parent);
QImage DocAnhHoso(const QString &path);
// Creates the folder and the missing folders above it; failures are not reported.
void TaoThumuc(const QString &path);
// Copies a file over whatever is at the target; false on any failure.
bool CopyFileTo(const QString &source, const QString &target);
// True when a file (not a folder) exists at the path.
bool FileExists(const QString &path);
// Compacts the local scratch database in place (the file survives any failure).
void CompactLocalDB(const QString &file = QString());
// The institution's logo (INI COMPANY/Logo); a null image when there is none.
QImage LoadLogoPicture();
// A file name to export to, for an extension such as ".pdf", proposing the
// name last chosen; asks before replacing a file that exists
// (OverwriteQuestion). "" when cancelled or refused.
QString ShowSaveDialog(const QString &extension, QWidget *parent = nullptr, const QString &title = QString());
// "Tệp tin này đã tồn tại trong thư mục, bạn muốn ghi đè không ?"
QString OverwriteQuestion();
// True when the file can be opened for reading.
bool CanOpenFile(const QString &path);
// Size in bytes; 0 when there is no file at the path.
qint64 GetFileSize(const QString &path);

} // namespace modFiles

// Pictures kept whole in picture columns, decoded in memory.
namespace modSaveBitmap {

// The picture stored in the column of the recordset's current row; a null
// image when the column is empty or Null. Content that is not a picture
// throws db::DbError.
QImage LoadPictureField(const db::Recordset &rs, const QString &column);
// Puts the file's bytes into the column of the current row; the caller saves the row.
// Throws db::DbError when the file cannot be read.
void SavePictureField(db::Recordset &rs, const QString &column, const QString &path);
// A record window's photo: an empty choice removes it, "HavePicture" keeps the
// stored one, anything else is the chosen file, stored whole in Hinh_anh.
void StorePhoto(const QString &table, const QString &keyColumn, const QString &key, const QString &choice);

} // namespace modSaveBitmap
