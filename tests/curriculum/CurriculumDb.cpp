/*
 * Builds the database a curriculum test starts from and gives tests short ways to add to it and
 * read it back. SetUp extends the base fixture's database with the admin account, its rights,
 * majors, classes, courses and one filled frame, while the class curricula stay empty until a test
 * fills them. The helpers tell a frame from a class by the length of the owner code alone, and
 * pick table and key column from that. Message boxes are answered by Boxes for the fixture's whole
 * life, so those raised during SetUp and TearDown are recorded too.
 */
#include "CurriculumDb.h"

#include "curriculum/modCTDT.h"
#include "shared/Globals.h"

namespace curriculumtest {

// The handler captures this object and reads answer at each call, so a test can change the reply
// between two boxes. The object must stay where it is while the handler is installed.
Boxes::Boxes()
{
    previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
        texts << r.text;
        // The low three bits of the flags select the button set; masking with 7 ignores whatever
        // else is set. A reload question is answered through the same Yes and No codes as a yes/no
        // question.
        if (((r.flags & 7) == controls::MsgYesNoButtons || (r.flags & 7) == controls::MsgReloadCancel))
            return int(answer ? controls::AnsYes : controls::AnsNo);
        return int(controls::AnsOK);
    });
}

Boxes::~Boxes()
{
    // Puts back the handler found at construction, since the installed one points into this
    // object.
    controls::setMessageHandler(previous);
}

// Matches part of a text, case-sensitively, in any box recorded so far.
bool Boxes::saw(const QString &part) const
{
    for (const QString &t : texts)
        if (t.contains(part))
            return true;
    return false;
}

void CurriculumDb::SetUp()
{
    // Saved before anything can return early: googletest runs TearDown even after a skipped or
    // failed SetUp, and it would otherwise restore an empty key.
    m_savedKey = gKeyLSH;
    ServicesDb::SetUp();
    // A fatal failure or skip in the base SetUp only returns from that function, so it has to be
    // checked here before rows are inserted.
    if (HasFatalFailure() || IsSkipped())
        return;
    row("Users", {{"MaUser", QStringLiteral("admin")}, {"Name", QStringLiteral("Quản trị")}, {"Quantri", 1}});
    for (const char *right : {"QL_CT_KHU_ADD", "QL_CT_KHU_EDT", "QL_CT_KHU_DEL", "QL_CT_TT_ADD", "QL_CT_TT_EDT", "QL_CT_TT_DEL"})
        row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});

    row("Nganhhoc", {{"MaNG", QStringLiteral("CABC")}, {"Tennganh", QStringLiteral("Kỹ thuật ABC")}, {"HeDT", QStringLiteral("C")}, {"SoHK", 7}});
    row("Nganhhoc", {{"MaNG", QStringLiteral("CXYZ")}, {"Tennganh", QStringLiteral("Kinh tế XYZ")}, {"HeDT", QStringLiteral("C")}, {"SoHK", 8}});
    row("Chuyennganh", {{"MaCNG", QStringLiteral("A1")}, {"MaNG", QStringLiteral("CABC")}, {"Chuyennganh", QStringLiteral("Chuyên ngành 1")}});
    row("Chuyennganh", {{"MaCNG", QStringLiteral("A2")}, {"MaNG", QStringLiteral("CABC")}, {"Chuyennganh", QStringLiteral("Chuyên ngành 2")}});
    // The major is cut out of the class code: its first character plus characters 4 to 6, so
    // C15ABC01 gives CABC.
    for (const char *l : {"C15ABC01", "C15ABC02", "C14ABC01", "C15XYZ01"})
        row("Lop", {{"MaL", QLatin1String(l)}, {"Tenlop", QStringLiteral("Lớp ") + QLatin1String(l)},
                    {"MaNG", QString::fromLatin1(l).left(1) + QString::fromLatin1(l).mid(3, 3)}});
    for (const char *l : {"C15ABC01", "C15ABC02", "C14ABC01", "C15XYZ01"})
        row("RightsLop", {{"MaUser", QStringLiteral("admin")}, {"MaL", QLatin1String(l)}, {"Ok", 1}});
    row("Khoahoc", {{"MaKH", QStringLiteral("C14")}, {"Khoahoc", QStringLiteral("Khóa 2014")}});
    row("Khoahoc", {{"MaKH", QStringLiteral("C15")}, {"Khoahoc", QStringLiteral("Khóa 2015")}});
    const char *names[] = {"Toán", "Lý", "Hoá", "Văn", "Sử", "Địa", "Anh", "Tin"};
    // Codes run from 0101 to 0108; the frame uses the first five, leaving three for tests to add.
    for (int i = 0; i < 8; ++i)
        row("Hocphan", {{"MaHP", QStringLiteral("01%1").arg(i + 1, 2, 10, QLatin1Char('0'))},
                        {"Hocphan", QString::fromUtf8(names[i])}});
    // G3 exists as a group but is tied to no major, unlike G1 and G2.
    row("NhomHPTC", {{"MaNHPTC", QStringLiteral("G1")}, {"NhomHPTC", QStringLiteral("Nhóm 1")}, {"TT", 1}});
    row("NhomHPTC", {{"MaNHPTC", QStringLiteral("G2")}, {"NhomHPTC", QStringLiteral("Nhóm 2")}, {"TT", 2}});
    row("NhomHPTC", {{"MaNHPTC", QStringLiteral("G3")}, {"NhomHPTC", QStringLiteral("Nhóm 3")}, {"TT", 3}});
    row("NhomHPTCNganh", {{"MaNG", QStringLiteral("CABC")}, {"MaNHPTC", QStringLiteral("G1")}, {"Dieukienchon", QStringLiteral("=")},
                          {"SoTCchon", 4}, {"TT", 1}});
    row("NhomHPTCNganh", {{"MaNG", QStringLiteral("CABC")}, {"MaNHPTC", QStringLiteral("G2")}, {"Dieukienchon", QStringLiteral(">=")},
                          {"SoTCchon", 2}, {"TT", 2}});

    // The frame: three common courses, one course in each specialisation.
    course(QStringLiteral("CABC"), QStringLiteral("0101"), QStringLiteral("000"), QStringLiteral("101"), 3);
    course(QStringLiteral("CABC"), QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("112"), 2, QStringLiteral("G1"),
           QStringLiteral("('0101')"));
    course(QStringLiteral("CABC"), QStringLiteral("0103"), QStringLiteral("000"), QStringLiteral("121"), 2, QStringLiteral("G2"));
    course(QStringLiteral("CABC"), QStringLiteral("0104"), QStringLiteral("A1"), QStringLiteral("122"), 3);
    course(QStringLiteral("CABC"), QStringLiteral("0105"), QStringLiteral("A2"), QStringLiteral("131"), 3);
    gKeyLSH.clear();
}

void CurriculumDb::TearDown()
{
    gKeyLSH = m_savedKey;
    ServicesDb::TearDown();
}

// Any owner not 4 characters long goes to the class table. The credits fill both Sotinchi and
// SotinchiLT, and the ID is the table's row count plus one, so the five frame rows get 1 to 5.
void CurriculumDb::course(const QString &owner, const QString &maHP, const QString &part, const QString &maHK, double credits,
                          const QVariant &group, const QVariant &tienquyet)
{
    const QString table = owner.size() == 4 ? QStringLiteral("CTDT") : QStringLiteral("CTDTLop");
    const QString ownerCol = owner.size() == 4 ? QStringLiteral("MaNG") : QStringLiteral("MaL");
    testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (%2, MaHP, MaCN, MaHK, Sotinchi, SotinchiLT, SotinchiTH, Dieukien, "
                               "Khongtinhdiem, MaNHPTC, Tienquyet, ID) VALUES (?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?, ?)")
                    .arg(table, ownerCol),
                {owner, maHP, part, maHK, credits, credits, group, tienquyet,
                 count(QStringLiteral("SELECT count(*) FROM %1").arg(table)) + 1});
}

// Table and column names are put in with arg because SQL can't bind identifiers; the values are
// bound.
QVariant CurriculumDb::field(const QString &owner, const QString &maHP, const QString &part, const QString &column)
{
    const QString table = owner.size() == 4 ? QStringLiteral("CTDT") : QStringLiteral("CTDTLop");
    const QString ownerCol = owner.size() == 4 ? QStringLiteral("MaNG") : QStringLiteral("MaL");
    return value(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ? AND MaHP = ? AND MaCN = ?").arg(column, table, ownerCol),
                 {owner, maHP, part});
}

QStringList CurriculumDb::rows(const QString &owner)
{
    const QString table = owner.size() == 4 ? QStringLiteral("CTDT") : QStringLiteral("CTDTLop");
    const QString ownerCol = owner.size() == 4 ? QStringLiteral("MaNG") : QStringLiteral("MaL");
    QStringList out;
    conn().forEach(QStringLiteral("SELECT MaHP, MaCN, MaHK FROM %1 WHERE %2 = ?").arg(table, ownerCol), {owner},
                   [&](const QSqlQuery &q) {
                       out << q.value(0).toString() + QLatin1Char('/') + q.value(1).toString() + QLatin1Char('=')
                                  + q.value(2).toString();
                   });
    // Sorted here rather than in SQL, so the order doesn't depend on the database's collation. A
    // row reads like 0104/A1=122.
    out.sort();
    return out;
}

// Gives texts such as "G1 = 4 #1", ordered by TT and then by group code where TT is equal.
// Trimming keeps column padding out of comparisons.
QStringList CurriculumDb::groups(const QString &owner)
{
    const QString table = owner.size() == 4 ? QStringLiteral("NhomHPTCNganh") : QStringLiteral("NhomHPTCLop");
    const QString ownerCol = owner.size() == 4 ? QStringLiteral("MaNG") : QStringLiteral("MaL");
    QStringList out;
    conn().forEach(QStringLiteral("SELECT MaNHPTC, Dieukienchon, SoTCchon, TT FROM %1 WHERE %2 = ? ORDER BY TT, MaNHPTC").arg(table, ownerCol),
                   {owner}, [&](const QSqlQuery &q) {
                       out << QStringLiteral("%1 %2 %3 #%4")
                                  .arg(q.value(0).toString().trimmed(), q.value(1).toString().trimmed())
                                  .arg(q.value(2).toDouble())
                                  .arg(q.value(3).toInt());
                   });
    return out;
}

void CurriculumDb::applyFrame(const QString &cls)
{
    // The snapshot is read just before the call, so it includes any rows the test has stored for
    // the class up to now.
    modCTDT::ApKhungCTDT(cls, modCTDT::ChupCTDT(modCTDT::Loai::Lop, cls));
}

} // namespace curriculumtest
