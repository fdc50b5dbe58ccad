#include "MainDb.h"
#include "testkit/Guard.h"

#include "FakeLists.h"
#include "reports/modRpt.h"
#include "shared/PersonShown.h"
#include "shared/Profile.h"
#include "shared/controls/MessageBox.h"
#include "shared/modGlobal.h"
#include "testkit/DoneNotices.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

QVector<modMain::Shown> listedNow(modMain::Move kind, const QStringList &codes)
{
    struct Columns {
        const char *table, *key, *owner, *name, *identity;
    };
    // The rows are indexed by the value of modMain::Move and must stay in its order. NULL stands
    // in for a column a table lacks, which keeps the name at position 2 and the identity from
    // position 3 on for all three kinds.
    static const Columns kinds[] = {{"Sinhvien", "MaSV", "MaL", "NULL", "Maso, Holot, Ten, Ngaysinh"},
                                    {"Giaovien", "MaGV", "MaDV", "NULL", "Maso, Holot, Ten, Ngaysinh"},
                                    {"Phonghoc", "MaPH", "MaNP", "Tenphong", "NULL, NULL, NULL, NULL"}};
    const Columns &k = kinds[int(kind)];
    QVector<modMain::Shown> rows;
    // One query per code keeps the order of codes. An unknown code adds nothing, so the result can
    // be shorter than the list, and a repeated code appears twice.
    for (const QString &code : codes)
        gConnection.forEach(QStringLiteral("SELECT %1, %2, %3, %4 FROM %5 WHERE %1 = ?")
                                .arg(QLatin1String(k.key), QLatin1String(k.owner), QLatin1String(k.name), QLatin1String(k.identity),
                                     QLatin1String(k.table)),
                            {code}, [&](const QSqlQuery &q) {
                                modMain::Shown s;
                                s.code = q.value(0).toString();
                                s.owner = q.value(1).toString();
                                if (kind == modMain::Move::Room)
                                    s.name = q.value(2).toString().simplified();
                                else
                                    s.person = persons::fromQuery(q, 3, s.code);
                                rows << s;
                            });
    return rows;
}

modMain::ShownNode nodeNow(modMain::Node node, const QString &code)
{
    struct Columns {
        const char *table, *key, *text, *parent;
    };
    // Indexed by the value of modMain::Node, so the order matters here too. Only units and room
    // groups have a parent column.
    static const Columns kinds[] = {{"Khoahoc", "MaKH", "Khoahoc", "NULL"}, {"Nganhhoc", "MaNG", "Tennganh", "NULL"},
                                    {"Lop", "MaL", "Tenlop", "NULL"},       {"LopHP", "MaLHP", "Tenlop", "NULL"},
                                    {"Donvi", "MaDV", "Donvi", "MaDVcha"},  {"Nhomphong", "MaNP", "Nhomphong", "MaNPcha"}};
    const Columns &k = kinds[int(node)];
    // A code without a row comes back with an empty text and no parent.
    modMain::ShownNode shown{code, {}, std::nullopt, std::nullopt};
    gConnection.forEach(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                            .arg(QLatin1String(k.text), QLatin1String(k.parent), QLatin1String(k.table), QLatin1String(k.key)),
                        {code}, [&](const QSqlQuery &q) {
                            shown.text = q.value(0).toString();
                            // For the other kinds parent stays unset, which is distinct from an
                            // empty parent. The top unit TRU gives "0".
                            if (node == modMain::Node::Donvi || node == modMain::Node::Nhomphong)
                                shown.parent = q.value(1).toString();
                        });
    if (node == modMain::Node::LopHP)
        shown.rows = modMain::SectionRows(code);
    return shown;
}

void MainDb::SetUp()
{
    testkit::ServicesDb::SetUp();
    // A fatal failure or skip in the base only returns from its own SetUp, so it has to be checked
    // here before the rows are inserted.
    if (HasFatalFailure() || IsSkipped())
        return;
    controls::setMessageHandler([this](const controls::MessageRequest &r) {
        messages << r.text;
        // This runs before the reply is taken, so a test can still add to answers for the very box
        // being shown.
        if (onMessage)
            onMessage(r.text);
        // The low three bits of the flags tell the kind of buttons. The isEmpty() test comes first
        // so that takeFirst() never meets an empty list: with answers holding one false, the first
        // box gets No and the next Yes.
        if (((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel))
            return answers.isEmpty() || answers.takeFirst() ? int(controls::AnsYes) : int(controls::AnsNo);
        return int(controls::AnsOK);
    });
    m_notices = new testkit::DoneNotices;
    // The reports the menus print, as the program registers them.
    modRpt::RegisterShowRoutines();
    registerFakeLists();
    openedForms().clear();
    dialogAnswer = true;

    row("Users", {{"MaUser", "admin"}, {"Name", "Quản trị"}, {"Quantri", 1}});
    // This account gets no rights rows below, unlike admin.
    row("Users", {{"MaUser", "lan"}, {"Name", "Lan"}, {"Quantri", 0}});
    // The first element names std::pair so that the list's type can be deduced; the plain braces
    // after it convert to that type.
    for (const auto &[ma, ten] : {std::pair{"C12", "Khóa 12"}, {"C13", "Khóa 13"}, {"C14", "Khóa 14"}, {"T15", "Cao học 15"}})
        row("Khoahoc", {{"MaKH", ma}, {"Khoahoc", ten}});
    row("Nganhhoc", {{"MaNG", "CABC"}, {"Tennganh", "Kế toán"}, {"HeDT", "C"}});
    row("Nganhhoc", {{"MaNG", "CXYZ"}, {"Tennganh", "Xây dựng"}, {"HeDT", "C"}});
    row("Nganhhoc", {{"MaNG", "TQTK"}, {"Tennganh", "Quản trị"}, {"HeDT", "T"}});
    for (const auto &[kh, ng] : {std::pair{"C12", "CABC"}, {"C12", "CXYZ"}, {"C13", "CABC"}, {"T15", "TQTK"}})
        row("KhoaNganh", {{"MaKH", kh}, {"MaNG", ng}});
    // The major is cut from the class code: C13XYZ01 gives C and XYZ, so CXYZ. A new class needs a
    // code whose major is inserted above.
    const auto lop = [this](const char *ma, const char *ten, int tt) {
        row("Lop", {{"MaL", ma}, {"Tenlop", ten}, {"TT", tt}, {"MaNG", QString::fromLatin1(ma).left(1) + QString::fromLatin1(ma).mid(3, 3)}});
        row("RightsLop", {{"MaUser", "admin"}, {"MaL", ma}, {"Ok", 1}});
    };
    lop("C12ABC01", "Kế toán 12A", 1);
    lop("C12ABC02", "Kế toán 12B", 2);
    lop("C13XYZ01", "Xây dựng 13", 3);
    lop("T15QTK01", "Cao học QT 15", 4);
    // Class and Maso also come from the code: C12ABC01_002 gives class C12ABC01 and Maso ABC01002.
    // The code must keep its layout of eight characters, an underscore and three digits.
    const auto sv = [this](const char *ma, const char *holot, const char *ten, int tt, int status) {
        row("Sinhvien", {{"MaSV", ma}, {"MaL", QString::fromLatin1(ma).left(8)}, {"TT", tt}, {"Holot", QString::fromUtf8(holot)},
                         {"Ten", QString::fromUtf8(ten)}, {"Tinhtrang", status}, {"Maso", QString::fromLatin1(ma).mid(3, 5) + QString::fromLatin1(ma).right(3)}});
    };
    sv("C12ABC01_001", "Nguyễn Văn", "An", 1, 0);
    sv("C12ABC01_002", "H'Hen", "Niê", 2, 0);
    // In a LIKE pattern an unescaped % is a wildcard, so a search for "100%" would also find the
    // next student, "Phạm 1000".
    sv("C12ABC01_003", "Phạm 100%", "Đạt", 3, 0);
    sv("C12ABC01_004", "Phạm 1000", "Đạt", 4, 3); // graduated: not among the shown statuses
    sv("C12ABC02_001", "Lê Văn", "Cường", 1, 0);
    sv("C12ABC02_002", "Đỗ Thị", "Hoa", 2, 0);
    // The codes skip 003, so the number of students in this class differs from the highest number
    // in use.
    sv("C12ABC02_004", "Vũ Minh", "Khoa", 3, 0);
    sv("T15QTK01_001", "Hoàng Minh", "Tú", 1, 0);

    // Each unit follows its parent, and "0" marks the top of the tree.
    for (const auto &[ma, ten, cha] : {std::tuple{"TRU", "Trường", "0"}, {"KTO", "Khoa Kinh tế", "TRU"},
                                       {"BMT", "Bộ môn Toán", "KTO"}, {"KXD", "Khoa Xây dựng", "TRU"}}) {
        row("Donvi", {{"MaDV", ma}, {"Donvi", QString::fromUtf8(ten)}, {"MaDVcha", cha}});
        row("RightsDonvi", {{"MaUser", "admin"}, {"MaDV", ma}, {"Ok", 1}});
    }
    row("Giaovien", {{"MaGV", "BMT001"}, {"MaDV", "BMT"}, {"TT", 1}, {"Holot", "Nguyễn"}, {"Ten", "An"}, {"Hoten", "Nguyễn An"},
                     {"Maso", "an"}, {"Email", "an@truong.edu.vn"}});
    // This address holds a line break and a Bcc line, which would become a header of its own if
    // written into a mail unchanged. The next teacher has no address at all.
    row("Giaovien", {{"MaGV", "KTO001"}, {"MaDV", "KTO"}, {"TT", 1}, {"Holot", "Trần"}, {"Ten", "Bình"}, {"Hoten", "Trần Bình"},
                     {"Maso", "binh"}, {"Email", "binh@truong.edu.vn\r\nBcc: x@y.z"}});
    row("Giaovien", {{"MaGV", "KTO002"}, {"MaDV", "KTO"}, {"TT", 2}, {"Holot", "Lê"}, {"Ten", "Cúc"}, {"Hoten", "Lê Cúc"},
                     {"Maso", "cuc"}});
    for (const auto &[ma, ten, cha] : {std::tuple{"NP1", "Nhà A", "0"}, {"NP2", "Phòng máy", "NP1"}, {"NP3", "Nhà B", "0"}}) {
        row("Nhomphong", {{"MaNP", ma}, {"Nhomphong", QString::fromUtf8(ten)}, {"MaNPcha", cha}});
        row("RightsNhomphong", {{"MaUser", "admin"}, {"MaNP", ma}, {"Ok", 1}});
    }
    row("Loaiphong", {{"MaLP", "LT"}, {"Loaiphong", "Lý thuyết"}});
    row("Phonghoc", {{"MaPH", "P101"}, {"Tenphong", "Phòng 101"}, {"MaLP", "LT"}, {"MaNP", "NP2"}});
    // The underscore is a LIKE wildcard as well, for a single character.
    row("Phonghoc", {{"MaPH", "P102"}, {"Tenphong", "Phòng 1_2"}, {"MaLP", "LT"}, {"MaNP", "NP2"}});
    row("Hocphan", {{"MaHP", "0101"}, {"Hocphan", "Toán"}});
    row("LopHP", {{"MaLHP", "121KTO010101"}, {"Tenlop", "Toán 1"}, {"MaHP", "0101"}, {"MaDV", "KTO"}, {"MaGV", "KTO001"},
                  {"LockND", 0}});
    // No teacher is set for this section, so KTO001 is the one teacher here with a section.
    row("LopHP", {{"MaLHP", "121KTO010102"}, {"Tenlop", "Toán 2"}, {"MaHP", "0101"}, {"MaDV", "KTO"}, {"LockND", 0}});
    for (const char *lhp : {"121KTO010101", "121KTO010102"})
        row("RightsLopHP", {{"MaUser", "admin"}, {"MaLHP", lhp}, {"Ok", 1}});
    row("SinhvienLopHP", {{"MaSV", "C12ABC01_001"}, {"MaLHP", "121KTO010101"}});
    // This student has status 3: the section's list shows the student, while the class list, which
    // asks for status 0, does not.
    row("SinhvienLopHP", {{"MaSV", "C12ABC01_004"}, {"MaLHP", "121KTO010101"}});
    row("Dantoc", {{"MaDT", "01"}, {"Dantoc", "Kinh"}});

    signInStaff(QStringLiteral("admin"));
    // These globals outlive a test, so whatever the previous one selected has to be reset here.
    gKeyLSH.clear();
    gKeyLHP.clear();
    gBacDTLHP.clear();
    gKeyDV.clear();
    gKeyNP.clear();
    gKeyLSHLuu = QStringLiteral("C");
    gBacDTLHPLuu = QStringLiteral("C");
    gKeyLHPLuu.clear();
    gKeyDVLuu.clear();
    gKeyNPLuu.clear();
    gChuyenSV = gChuyenGV = gChuyenPH = false;
    gTinhtrangHienthi = QStringLiteral("0");
    gMaSVChon.clear();
}

void MainDb::TearDown()
{
    // The handler holds a pointer to this fixture and must go before the fixture does.
    controls::setMessageHandler({});
    // TearDown also runs after a SetUp that stopped early; the pointer is then null and delete
    // does nothing.
    delete m_notices;
    m_notices = nullptr;
    // profile() is shared by the whole process, so a test's changes to it end here.
    profile() = InstitutionProfile();
    testkit::ServicesDb::TearDown();
}

QStringList MainDb::notices() const
{
    return m_notices ? m_notices->texts : QStringList();
}

void MainDb::grant(const QString &user, const QStringList &codes)
{
    // Only the Rights table is touched, not the rights to classes, units, rooms or sections. An
    // empty list leaves the user without any row in it.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaUser = ?"), {user});
    for (const QString &c : codes)
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {user, c});
}

void MainDb::signInStaff(const QString &user)
{
    gMaUser = user;
    // Set without reading the Users row, so it holds for whichever name is passed.
    gLaQuantri = true;
    // A teacher code left from an earlier signInTeacher would otherwise remain in force.
    gMaGV.clear();
}

void MainDb::signInTeacher(const QString &login, const QString &maGV)
{
    gMaUser = login;
    gLaQuantri = false;
    gMaGV = maGV;
}
