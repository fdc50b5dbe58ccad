/*
 * Prepares the database and globals for tests on teachers: an administrator with five rights, two
 * units, two degrees and a column layout for the teacher list. Tests then add their own teachers
 * with a helper and search the recorded message boxes for a phrase. The current unit and the
 * chosen teacher are globals, so both are saved first and put back at the end.
 */
#include "TeachersDb.h"

#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "testkit/Tools.h"

namespace teacherstest {

void TeachersDb::SetUp()
{
    // Saved before the base SetUp, because TearDown runs and restores them even when this method
    // returns early.
    m_savedUnit = gKeyDV;
    m_savedChosen = gMaGVChon;
    boxes.answer = controls::AnsYes;
    ServicesDb::SetUp();
    if (HasFatalFailure() || IsSkipped())
        return;
    row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
    for (const char *right : {"QL_HS_GV_ADD", "QL_HS_GV_EDT", "QL_HS_GV_DEL", "QL_HS_GV_MOVE", "HT_DSMR_GV"})
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
    row("Donvi", {{"MaDV", QStringLiteral("KTO")}, {"Donvi", QStringLiteral("Khoa Kinh tế")}});
    row("Donvi", {{"MaDV", QStringLiteral("CNT")}, {"Donvi", QStringLiteral("Khoa Công nghệ thông tin")}});
    row("Hocvi", {{"MaHV", QStringLiteral("TS")}, {"Hocvi", QStringLiteral("Tiến sĩ")}});
    row("Hocvi", {{"MaHV", QStringLiteral("THS")}, {"Hocvi", QStringLiteral("Thạc sĩ")}});

    // The list shows code (hidden), number, names, birth date and degree.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfgGV"));
    int stt = 1;
    // One counter supplies both ID and STT, so the columns stand in the order of the calls below.
    const auto show = [&](const char *fld, const char *caption, int width) {
        row("TabCfgGV", {{"ID", stt}, {"FldName", QLatin1String(fld)}, {"TblName", QStringLiteral("Giaovien")},
                         {"Tengoi", QString::fromUtf8(caption)}, {"TenCot", QString::fromUtf8(caption)}, {"Width", width},
                         {"Show", 1}, {"Align", 0}, {"STT", stt}});
        ++stt;
    };
    show("MaGV", "ID", 0);
    show("Maso", "Mã GV", 70);
    show("Holot", "Họ lót", 120);
    show("Ten", "Tên", 60);
    show("Ngaysinh", "Ngày sinh", 80);
    show("MaHV", "Học vị", 70);
    // A column a set may not show is left out.
    show("Matkhau", "Mật khẩu", 70);

    gKeyDV = QStringLiteral("KTO");
    gMaGVChon.clear();
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaGV"), QStringLiteral("0"));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("2"));
}

void TeachersDb::TearDown()
{
    gKeyDV = m_savedUnit;
    gMaGVChon = m_savedChosen;
    ServicesDb::TearDown();
}

// The unit is the first three characters of the code, so these must name a Donvi row such as KTO.
// An empty maso or maHV is stored as Null, not as an empty string.
void TeachersDb::teacher(const QString &maGV, const QString &holot, const QString &ten, int tt, const QString &maso,
                         const QString &maHV)
{
    row("Giaovien", {{"MaGV", maGV}, {"MaDV", maGV.left(3)}, {"Holot", holot}, {"Ten", ten}, {"TT", tt},
                     {"Hoten", holot + QLatin1Char(' ') + ten}, {"Maso", maso.isEmpty() ? QVariant() : QVariant(maso)},
                     {"MaHV", maHV.isEmpty() ? QVariant() : QVariant(maHV)}});
}

// Looks through all messages recorded so far, matching part of a text with case respected.
bool TeachersDb::saw(const QString &part) const
{
    for (const QString &t : boxes.texts)
        if (t.contains(part))
            return true;
    return false;
}

} // namespace teacherstest
