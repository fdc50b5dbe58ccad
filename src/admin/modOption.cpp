/*
 * Turns INI text into checked numbers and Unicode texts, and back again. Reads go key by key
 * through modDeclares, and the fallback for an absent or unusable value is settled here. Writes
 * only gather in a Writer, so a caller that puts values, through WriteUnit too, must end with
 * write() or nothing reaches the file. CopyLogo stands apart: it copies at once and hands back the
 * path to store.
 */
#include "admin/modOption.h"

#include "shared/Paths.h"
#include "shared/modDeclares.h"
#include "shared/modDocso.h"
#include "shared/modFiles.h"
#include "shared/modUniAbc.h"

#include <QDir>
#include <QFileInfo>
#include <cmath>

namespace modOption {

namespace {

// Stands for an absent key: no INI value can hold it.
const QString kMissing(QChar(1));

QString raw(const QString &section, const QString &key)
{
    return modDeclares::ReadIni(section, key, kMissing);
}

} // namespace

int ReadNumber(const QString &section, const QString &key, int def)
{
    const QString v = raw(section, key).trimmed();
    bool ok = false;
    const double n = v.toDouble(&ok);
    return ok && std::isfinite(n) && std::fabs(n) < 1e9 ? int(std::lround(n)) : def;
}

int ReadLeading(const QString &section, const QString &key, int def)
{
    const QString v = raw(section, key);
    if (v == kMissing)
        return def;
    const double n = LeadingNumber(v);
    // The fraction is cut, not rounded: 2.9 gives 2. A number too large gives 0 rather than def;
    // for kSolien, ReadList then finds 0 outside 1..5 and returns 2.
    return std::isfinite(n) && std::fabs(n) < 1e9 ? int(std::trunc(n)) : 0;
}

int ReadList(const ListKey &k)
{
    const int n = k.leading ? ReadLeading(k.section, k.key, k.def) : ReadNumber(k.section, k.key, k.def);
    return ListIndex(k, n) < 0 ? k.def : n;
}

QString ReadText(const QString &section, const QString &key, const QString &def)
{
    return modDeclares::ReadIniText(section, key, def, modUniAbc::Stored::TCVN3);
}

QString StatusFlags(const QString &stored)
{
    // Padding comes first so that left(4) has enough to cut: "11" becomes "110000", then "1100".
    return (stored + QStringLiteral("0000")).left(4);
}

QString StoredStatusFlags(const QList<bool> &shown)
{
    QString flags;
    // A short list counts as not shown for the rest, and entries past the fourth are ignored:
    // {false, true} gives "0100".
    for (int i = 0; i < 4; ++i)
        flags += i < shown.size() && shown.at(i) ? QLatin1Char('1') : QLatin1Char('0');
    return flags == QLatin1String("0000") ? kHienthiDSDefault : flags;
}

const QStringList &StatusNames()
{
    static const QStringList names{QStringLiteral("Đang học"), QStringLiteral("Bảo lưu"), QStringLiteral("Thôi học"),
                                   QStringLiteral("Đã tốt nghiệp")};
    return names;
}

void Writer::put(const QString &section, const QString &key, const QString &value)
{
    m_entries.append({section, key, value});
}

void Writer::putNumber(const QString &section, const QString &key, qint64 value)
{
    put(section, key, QString::number(value));
}

void Writer::putFlag(const QString &section, const QString &key, bool on)
{
    put(section, key, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void Writer::putText(const QString &section, const QString &key, const QString &text)
{
    put(section, key, modDeclares::IniTextValue(text, modUniAbc::Stored::TCVN3));
}

QString Writer::write()
{
    const filewrite::Written w = modDeclares::WriteIni(m_entries);
    // The entries go even when the write failed, so a retry must put every key again.
    m_entries.clear();
    return w.error;
}

// The values fill Unit by position and all are QString, so a changed field order would still
// compile but mix them up.
Unit ReadUnit()
{
    // Samples that show the user what each line of a receipt holds.
    return {ReadText(kDonvi, QStringLiteral("Diachi"), QStringLiteral("Số 1 đường Cadmostel")),
            ReadText(kDonvi, QStringLiteral("Dienthoai"), QStringLiteral("(028) 3800 0000")),
            ReadText(kDonvi, QStringLiteral("MST"), QStringLiteral("0300000000")),
            ReadText(kDonvi, QStringLiteral("Taikhoan"),
                     QStringLiteral("Tài khoản số 0000000000 tại ngân hàng chi nhánh Cadmostel")),
            ReadText(kDonvi, QStringLiteral("QHNS"), QString())};
}

void WriteUnit(Writer &w, const Unit &u)
{
    w.putText(kDonvi, QStringLiteral("Diachi"), u.diachi);
    w.putText(kDonvi, QStringLiteral("Dienthoai"), u.dienthoai);
    w.putText(kDonvi, QStringLiteral("MST"), u.mst);
    w.putText(kDonvi, QStringLiteral("Taikhoan"), u.taikhoan);
    w.putText(kDonvi, QStringLiteral("QHNS"), u.qhns);
}

QString LogoFolder()
{
    // The workstation folder is the installation folder wherever that is
    // writable, and still takes the copy where it is not.
    return QDir(paths::workstationFolder()).filePath(QStringLiteral("Logo"));
}

QString CopyLogo(const QString &path)
{
    if (path.isEmpty())
        return {};
    // The name after the last separator of either kind.
    QString name = path;
    // A missing separator gives -1, so the larger index is the last separator present.
    const int cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    if (cut >= 0)
        name = name.mid(cut + 1);
    // A path ending in a separator leaves no file name to copy to.
    if (name.isEmpty())
        return path;
    modFiles::TaoThumuc(LogoFolder());
    const QString target = QDir(LogoFolder()).filePath(name);
    return modFiles::CopyFileTo(path, target) ? target : path;
}

} // namespace modOption
