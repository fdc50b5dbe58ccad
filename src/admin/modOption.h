#pragma once
// The workstation options as the options window keeps them in the INI file:
// the general options and the receipt options (section OPTION and
// PHIEUTHU153), the institution's receipt data (DONVI) and its logo
// (COMPANY). Every value is text; Vietnamese texts are stored in TCVN3.
#include "shared/FileWrite.h"
#include "shared/Ini.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace modOption {

inline const QString kOption = QStringLiteral("OPTION");
inline const QString kPhieuthu153 = QStringLiteral("PHIEUTHU153");
inline const QString kDonvi = QStringLiteral("DONVI");
inline const QString kCompany = QStringLiteral("COMPANY");

// A number chosen from a list of consecutive values first..last: def is
// shown when the key is absent or holds anything else, noChoice is written
// when the list has no chosen item.
struct ListKey {
    QString section;
    QString key;
    int first;
    int last;
    int def;
    int noChoice;
    // Leading: the value's leading number counts ("3 copies" is 3); else the
    // whole value must be a number.
    bool leading = false;

    int count() const { return last - first + 1; }
    // The number written for a list position (-1: no choice).
    int valueAt(int index) const { return index < 0 || index >= count() ? noChoice : first + index; }
};

inline const ListKey kRowAdds{kOption, QStringLiteral("RowAdds"), 0, 10, 2, 0};
inline const ListKey kDodaiSTT{kOption, QStringLiteral("DodaiSTT"), 2, 3, 2, 2};
inline const ListKey kSolanthi{kOption, QStringLiteral("Solanthi"), 1, 3, 2, 1};
inline const ListKey kSocotGhichu{kOption, QStringLiteral("SocotGhichuBangdiem"), 2, 10, 4, 4};
inline const ListKey kSocotBD{kOption, QStringLiteral("SocotBD"), 1, 2, 1, 2};
inline const ListKey kSolien{kOption, QStringLiteral("Solienphieuthu"), 1, 5, 2, 2, true};

// The defaults of the text keys.
inline const QString kTienFormatDefault = QStringLiteral("###,###,###,###");
inline const QString kThueDefault = QStringLiteral("0");
inline const QString kHienthiDSDefault = QStringLiteral("1000");

// A key read as a number: the whole value must be one (blanks around it
// allowed); absent, empty or anything else gives the default, so a damaged
// file never keeps the window that repairs it from opening.
int ReadNumber(const QString &section, const QString &key, int def);
// The value's leading number, 0 when it starts with none; the default only
// when the key is absent.
int ReadLeading(const QString &section, const QString &key, int def);
// A list key's number; one outside first..last gives the default.
int ReadList(const ListKey &k);
// The position of a list key's number in its list.
inline int ListIndex(const ListKey &k, int number)
{
    return number >= k.first && number <= k.last ? number - k.first : -1;
}

// A TCVN3 text shown in Unicode; the Unicode default when the key is absent.
QString ReadText(const QString &section, const QString &key, const QString &def);

// The status flags of HienthiDS: the stored text padded with "0000" and cut
// to four characters.
QString StatusFlags(const QString &stored);
// The flags as they are stored: one character per status, "1" shown; no
// status shown at all becomes "1000", so the lists always show the students
// who are studying.
QString StoredStatusFlags(const QList<bool> &shown);

// The status items of the tick list, in the order of Sinhvien.Tinhtrang.
const QStringList &StatusNames();

// Gathers the dialog's keys and writes them in one write of the file, so a
// failed write (a full disk, a read-only file) leaves every key as it was
// and a save never reports success after it.
class Writer {
public:
    void put(const QString &section, const QString &key, const QString &value);
    void putNumber(const QString &section, const QString &key, qint64 value);
    void putFlag(const QString &section, const QString &key, bool on);
    // A Unicode text stored in TCVN3.
    void putText(const QString &section, const QString &key, const QString &text);
    // Writes what was put; "" when it was, else why not.
    QString write();

private:
    QVector<IniEntry> m_entries;
};

// The institution's receipt data (section DONVI), in Unicode.
struct Unit {
    QString diachi, dienthoai, mst, taikhoan, qhns;
};
Unit ReadUnit();
void WriteUnit(Writer &w, const Unit &u);

// The folder the logo is copied into: "Logo" in the workstation folder.
QString LogoFolder();
// What COMPANY/Logo stores for a chosen logo: the path of its copy in the
// Logo folder when the copy succeeds, else the path unchanged (a logo
// already in that folder, a file that cannot be copied); "" for no logo.
QString CopyLogo(const QString &path);

} // namespace modOption
