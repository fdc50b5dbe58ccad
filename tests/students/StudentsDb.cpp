/*
 * Puts the database and the shared globals into a known state for the student tests: account,
 * rights, class lookups and list columns are inserted, then the globals and ini options are set
 * for one class. The globals outlive a test, so SetUp saves four of them and TearDown puts them
 * back. Boxes works alongside: while it lives, its handler answers message boxes and stores their
 * texts, which saw() searches. The base SetUp has to succeed before any row goes in, and student()
 * builds on the class and semester rows laid down here.
 */
#include "StudentsDb.h"

#include "shared/Globals.h"
#include "shared/modDeclares.h"
#include "testkit/Tools.h"

namespace studentstest {

// Eight characters long, which matters because student() cuts a class code of that length from the
// front of MaSV.
const QString StudentsDb::kClass = QStringLiteral("C23CNT01");

Boxes::Boxes()
{
    // The handler captures this, so it must not outlive the object; the handler it replaces is
    // kept for the destructor.
    previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
        texts << r.text;
        // The low three bits of flags hold the button set, so other bits do not upset the
        // comparison. Reload/Cancel follows answer too.
        if (((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel))
            return int(answer ? controls::AnsYes : controls::AnsNo);
        return int(controls::AnsOK);
    });
}

Boxes::~Boxes()
{
    controls::setMessageHandler(previous);
}

bool Boxes::saw(const QString &part) const
{
    for (const QString &t : texts)
        if (t.contains(part))
            return true;
    return false;
}

void StudentsDb::SetUp()
{
    // Saved before the base SetUp can fail or skip, since TearDown still runs then and would
    // otherwise write empty strings into the globals.
    m_savedKey = gKeyLSH;
    m_savedList = gDSLop;
    m_savedChosen = gMaSVChon;
    m_savedStatuses = gTinhtrangHienthi;
    ServicesDb::SetUp();
    // A fatal failure or skip in the base only leaves the base function, so it has to be checked
    // here.
    if (HasFatalFailure() || IsSkipped())
        return;
    row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
    for (const char *right : {"QL_HS_SV_ADD", "QL_HS_SV_EDT", "QL_HS_SV_DEL", "QL_HS_SV_MOVE", "QL_HS_SV_BL", "QL_DKHP",
                              "HT_DSMR_SV"})
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});

    row("Khoahoc", {{"MaKH", QStringLiteral("C23")}, {"Khoahoc", QStringLiteral("Khóa 2023")}});
    row("Hocky", {{"MaHK", QStringLiteral("231")}, {"Hocky", QStringLiteral("Học kỳ 1 năm học 2023-2024")}});
    row("Nganhhoc", {{"MaNG", QStringLiteral("CCNT")}, {"Tennganh", QStringLiteral("Công nghệ thông tin")}, {"HeDT", QStringLiteral("C")}, {"SoHK", 8}});
    row("Lop", {{"MaL", kClass}, {"Tenlop", QStringLiteral("CNTT 2023 A")}, {"Ma_L", QStringLiteral("CNT23")}, {"MaNG", QStringLiteral("CCNT")}});
    row("Lop", {{"MaL", QStringLiteral("C23CNT02")}, {"Tenlop", QStringLiteral("CNTT 2023 B")}, {"Ma_L", QStringLiteral("CNB23")}, {"MaNG", QStringLiteral("CCNT")}});
    row("Dantoc", {{"MaDT", QStringLiteral("01")}, {"Dantoc", QStringLiteral("Kinh")}, {"TT", 1}, {"Macdinh", 1}});
    row("Dantoc", {{"MaDT", QStringLiteral("02")}, {"Dantoc", QStringLiteral("Tày")}, {"TT", 2}, {"Macdinh", 0}});
    row("Khuvuc", {{"MaKV", QStringLiteral("KV1")}, {"Khuvuc", QStringLiteral("Khu vực 1")}, {"TT", 1}});
    row("DTCS", {{"MaDTCS", QStringLiteral("UT1")}, {"DTCS", QStringLiteral("Ưu tiên 1")}, {"TT", 1}});
    row("DiemUT", {{"MaKV", QStringLiteral("KV1")}, {"MaDTCS", QStringLiteral("UT1")}, {"DiemUT", 1.5}});

    // The list shows code (hidden), number, names, birth date, ethnic group and marks.
    testkit::seeded(conn(), QStringLiteral("UPDATE TabCfg SET Show = 0"));
    int stt = 1;
    // Replaces any row of that name. stt++ turns the order of the calls into the order number:
    // MaSV gets 1, DiemUt gets 10.
    const auto show = [&](const char *fld, const char *caption, int width) {
        testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfg WHERE FldName = ?"), {QLatin1String(fld)});
        row("TabCfg", {{"FldName", QLatin1String(fld)}, {"TblName", QStringLiteral("SinhVien")}, {"Tengoi", QString::fromUtf8(caption)},
                       {"TenCot", QString::fromUtf8(caption)}, {"Width", width}, {"Show", 1}, {"Align", 0}, {"STT", stt++}});
    };
    show("MaSV", "ID", 0);
    show("Maso", "Mã SV", 70);
    show("Holot", "Họ lót", 120);
    show("Ten", "Tên", 60);
    show("Ngaysinh", "Ngày sinh", 80);
    show("MaDT", "Dân tộc", 70);
    show("Mon1", "Môn 1", 40);
    show("Mon2", "Môn 2", 40);
    show("Mon3", "Môn 3", 40);
    show("DiemUt", "Ưu tiên", 40);

    gKeyLSH = kClass;
    gDSLop = QStringLiteral("'','%1'").arg(kClass);
    gMaSVChon.clear();
    gTinhtrangHienthi = QStringLiteral("0");
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000"));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("TaoMaSV"), QStringLiteral("0"));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("DodaiSTT"), QStringLiteral("2"));
}

void StudentsDb::TearDown()
{
    gKeyLSH = m_savedKey;
    gDSLop = m_savedList;
    gMaSVChon = m_savedChosen;
    gTinhtrangHienthi = m_savedStatuses;
    ServicesDb::TearDown();
}

void StudentsDb::student(const QString &maSV, const QString &holot, const QString &ten, int tt, int tinhtrang,
                         const QString &maso, const QString &maDT)
{
    // For C23CNT01_001, MaL is C23CNT01 and MaHKdau is 23 plus 1, the semester 231 from SetUp. An
    // empty maso or maDT is stored as NULL, not as an empty string.
    row("Sinhvien", {{"MaSV", maSV}, {"MaL", maSV.left(8)}, {"Holot", holot}, {"Ten", ten}, {"TT", tt}, {"Tinhtrang", tinhtrang},
                     {"Maso", maso.isEmpty() ? QVariant() : QVariant(maso)}, {"MaDT", maDT.isEmpty() ? QVariant() : QVariant(maDT)},
                     {"MaHKdau", maSV.mid(1, 2) + QLatin1Char('1')}});
}

void StudentsDb::revoke(const QString &right)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaUser = ? AND MaND = ?"), {gMaUser, right});
}

} // namespace studentstest
