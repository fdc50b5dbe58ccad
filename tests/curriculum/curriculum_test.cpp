// Frames and class curricula on both engines: applying a frame to a class,
// copying between classes and majors, saving a part, and their transactions.
#include "CurriculumDb.h"

#include "curriculum/modCTDT.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "testkit/SavedRows.h"

#include <functional>

using namespace modCTDT;

namespace {

// Checks the curriculum functions by seeding rows, calling them, and reading the stored rows,
// groups and log back from the database. Curriculum rows read back as "course/part=term", so
// 0102/000=162 is course 0102 of the common part in term 162, and groups read back as "code rule
// credits #position". Applying a frame or copying takes a snapshot from ChupCTDT. The snapshot
// must be taken before the call, and the call is refused when the curriculum has changed since.
// Saves of a part or of one row's constraints likewise hand back what was loaded, so a stale
// caller is refused.
class Curriculum : public curriculumtest::CurriculumDb {};

// The source and target as a window shows them when the copy is chosen.
CopyShown shown(Loai loai, const QString &source, const QString &target)
{
    // Both snapshots are read at the moment of the call, source first. A test that needs a stale
    // copy has to call this before it makes the other workstation's edit.
    return {ChupCTDT(loai, source), ChupCTDT(loai, target)};
}

TEST_P(Curriculum, TermsOfTheFrameAndTheirTexts)
{
    // A term code is a two-digit year followed by the term's digit. In a frame 10 stands for the
    // first year, so 112 is term 2 of year 2. In a class the digits are a calendar year, so 151 is
    // term 1 of 15-16.
    EXPECT_EQ(TenHockyCTDT(QStringLiteral("112")), QStringLiteral("2 (Năm 2)"));
    EXPECT_EQ(TenHockyCTDT(QStringLiteral("101")), QStringLiteral("1 (Năm 1)"));
    EXPECT_EQ(TenHocky(Loai::Lop, QStringLiteral("151")), QStringLiteral("1 (15-16)"));

    // Seven terms: four years, each with every term of a school year of level C.
    const QVector<MucHocky> list = DSHockyCTDT(QStringLiteral("CABC"));
    // Each year gives one heading and three terms, so four years make 4 x 4 = 16 entries. Headings
    // sit at 0, 4, 8 and 12 and carry only the two year digits. The size is asserted because the
    // lines below index into the list.
    ASSERT_EQ(list.size(), 16);
    EXPECT_EQ(list.at(0).text, QStringLiteral("Năm thứ 1"));
    EXPECT_EQ(list.at(0).code, QStringLiteral("10"));
    EXPECT_EQ(list.at(1).text, QStringLiteral("- Học kỳ 1"));
    EXPECT_EQ(list.at(1).code, QStringLiteral("101"));
    EXPECT_EQ(list.at(12).code, QStringLiteral("13"));
    EXPECT_EQ(list.at(15).code, QStringLiteral("133"));
    // With no number of terms stored, the list is empty rather than falling back to a default
    // length.
    testkit::seeded(conn(), QStringLiteral("UPDATE Nganhhoc SET SoHK = NULL WHERE MaNG = 'CABC'"));
    EXPECT_TRUE(DSHockyCTDT(QStringLiteral("CABC")).isEmpty());

    // The delta is added to the year digits and the term digit stays: 112 moved by 5 is 162. The
    // year keeps two digits when it drops below ten, as in 101 moved by -1 to 091, and a text that
    // is no term code comes back unchanged.
    const struct {
        const char *code;
        int delta;
        const char *moved;
    } moves[] = {{"112", 5, "162"}, {"101", 5, "151"}, {"141", 1, "151"}, {"151", 0, "151"}, {"101", -1, "091"}, {"x1", 3, "x1"}};
    for (const auto &m : moves)
        EXPECT_EQ(DoiHocky(QLatin1String(m.code), m.delta).toString(), QLatin1String(m.moved)) << m.code;
    // A course without a term stays without one; null must not turn into an empty or zero code.
    EXPECT_TRUE(DoiHocky(QVariant(), 3).isNull());

    // A master's class counts its years from its cohort's first year.
    row("Khoahoc", {{"MaKH", QStringLiteral("T01")}, {"Khoahoc", QStringLiteral("Cao học 1")}, {"Nam", 2023}});
    // The year comes back as two digits: the cohort row's 2023 gives 23 for T01QTK01, while
    // C15ABC01 gives the 15 that its code holds.
    EXPECT_EQ(NamKhoaLop(QStringLiteral("T01QTK01")), 23);
    EXPECT_EQ(NamKhoaLop(QStringLiteral("C15ABC01")), 15);
}

// The frame's first year 10 becomes the class's 15, so each term moves by 5 years: 101 becomes 151
// and 131 becomes 181. The class ends up with the frame's rows and groups alone, whatever it held
// before.
TEST_P(Curriculum, ApplyingTheFrameMakesTheClassTheFrameMovedToItsYears)
{
    const QString cls = QStringLiteral("C15ABC01");
    // Class edits the frame overrides, a row the frame lacks in a part, and another class's rows.
    course(cls, QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("171"), 5, QStringLiteral("G2"));
    // The frame has neither 0106 in the common part nor 0107 in part A1, so both rows must go. The
    // row of C15ABC02 on a later line must survive, which shows that the delete is limited to one
    // class.
    course(cls, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    course(cls, QStringLiteral("0107"), QStringLiteral("A1"), QStringLiteral("152"), 2);
    course(QStringLiteral("C15ABC02"), QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    row("NhomHPTCLop", {{"MaL", cls}, {"MaNHPTC", QStringLiteral("G3")}, {"Dieukienchon", QStringLiteral("=")}, {"SoTCchon", 1}, {"TT", 1}});

    const QStringList expected{"0101/000=151", "0102/000=162", "0103/000=171", "0104/A1=172", "0105/A2=181"};
    applyFrame(cls);
    EXPECT_EQ(rows(cls), expected);
    // The class had 5 credits and group G2 for 0102. Getting back 2 and G1 shows that an existing
    // row takes the frame's values and not just its term.
    EXPECT_DOUBLE_EQ(field(cls, QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("Sotinchi")).toDouble(), 2);
    EXPECT_EQ(field(cls, QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("MaNHPTC")).toString().trimmed(), QStringLiteral("G1"));
    EXPECT_EQ(field(cls, QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("Tienquyet")).toString(), QStringLiteral("('0101')"));
    // A constraint that is null in the frame has to stay null in the class and not become an empty
    // text.
    EXPECT_TRUE(field(cls, QStringLiteral("0101"), QStringLiteral("000"), QStringLiteral("Tienquyet")).isNull());
    // G3 was the class's own group and is gone; the groups are replaced together with the rows.
    EXPECT_EQ(groups(cls), (QStringList{"G1 = 4 #1", "G2 >= 2 #2"}));
    EXPECT_EQ(rows(QStringLiteral("C15ABC02")), QStringList{"0106/000=151"});
    // Counted before the second apply below, so exactly one log row belongs to the single call
    // made so far.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = ? AND Ghichu = ?"),
                    {QStringLiteral("Sao chép khung CTĐT"), QStringLiteral("Lớp C15ABC01")}),
              1);

    // Twice in a row gives the same rows.
    applyFrame(cls);
    EXPECT_EQ(rows(cls), expected);

    // A major without frame rows or groups empties the class.
    course(QStringLiteral("C15XYZ01"), QStringLiteral("0101"), QStringLiteral("000"), QStringLiteral("151"), 2);
    row("NhomHPTCLop", {{"MaL", QStringLiteral("C15XYZ01")}, {"MaNHPTC", QStringLiteral("G3")}, {"Dieukienchon", QStringLiteral("=")},
                        {"SoTCchon", 1}, {"TT", 1}});
    // The class code C15XYZ01 leads to the major CXYZ, which has no frame rows here. Applying such
    // a frame is not an error: it clears the class's rows and its groups.
    applyFrame(QStringLiteral("C15XYZ01"));
    EXPECT_TRUE(rows(QStringLiteral("C15XYZ01")).isEmpty());
    EXPECT_TRUE(groups(QStringLiteral("C15XYZ01")).isEmpty());
}

TEST_P(Curriculum, AFailedApplyLeavesTheClassAsItWas)
{
    const QString cls = QStringLiteral("C15ABC01");
    course(cls, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    // Taken before the table is renamed, because the snapshot covers the elective groups as well
    // as the courses.
    const QStringList shown = ChupCTDT(Loai::Lop, cls);
    // The groups table is gone: the apply fails after its row writes.
    testkit::seeded(conn(), QStringLiteral("ALTER TABLE NhomHPTCLop RENAME TO NhomHPTCLopX"));
    // The table was renamed behind the connection's back, so whatever it cached about the old
    // schema is dropped here and again after the name is restored.
    conn().resetCaches();
    EXPECT_THROW(ApKhungCTDT(cls, shown), db::DbError);
    // The failure must also close the transaction. A depth above zero would leave later statements
    // running inside the failed one.
    EXPECT_EQ(conn().transactionDepth(), 0);
    EXPECT_EQ(rows(cls), QStringList{"0106/000=151"});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs);
    // The checks above are EXPECTs, which do not end the test, so the table gets its name back
    // even when one of them fails.
    testkit::seeded(conn(), QStringLiteral("ALTER TABLE NhomHPTCLopX RENAME TO NhomHPTCLop"));
    conn().resetCaches();
}

// Two workstations: A shows a class's curriculum; B adds a course or an
// elective group to it. A's apply of the frame is refused and B's rows stay;
// applied from the curriculum as it now stands, it goes through.
TEST_P(Curriculum, ApplyingTheFrameIsRefusedWhenTheClassChangedSinceShown)
{
    const QString cls = QStringLiteral("C15ABC01");
    course(cls, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    // The edits run in turn on the same class. The first adds a course beside 0106; the second
    // adds a group to the class as the first round's successful apply left it. Together they show
    // that the snapshot notices a change in either table.
    const struct {
        const char *what;
        std::function<void()> edit;
    } cases[] = {
        {"a course", [&] { course(cls, QStringLiteral("0107"), QStringLiteral("000"), QStringLiteral("152"), 3); }},
        {"an elective group", [&] {
             row("NhomHPTCLop", {{"MaL", cls}, {"MaNHPTC", QStringLiteral("G3")}, {"Dieukienchon", QStringLiteral("=")}, {"SoTCchon", 1}, {"TT", 9}});
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QStringList a = ChupCTDT(Loai::Lop, cls);
        c.edit();
        // Snapshot a is now stale and b is current. The log count is also taken after the edit, so
        // only the refused apply could change it.
        const QStringList b = ChupCTDT(Loai::Lop, cls);
        const int logs = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
        // A try block is used instead of EXPECT_THROW because the words of the refusal matter: it
        // has to say that another workstation made the change and that the frame was not applied.
        try {
            ApKhungCTDT(cls, a);
            ADD_FAILURE() << "a stale apply went through";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("vừa được sửa ở máy khác"))) << e.text().toStdString();
            EXPECT_TRUE(e.text().contains(QStringLiteral("Chưa áp khung"))) << e.text().toStdString();
        }
        EXPECT_EQ(ChupCTDT(Loai::Lop, cls), b) << "the class keeps B's rows";
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logs);
        ApKhungCTDT(cls, b);
        // The same rows are expected in both rounds, since a successful apply drops 0106 and 0107
        // along with anything else the frame lacks.
        EXPECT_EQ(rows(cls), (QStringList{"0101/000=151", "0102/000=162", "0103/000=171", "0104/A1=172", "0105/A2=181"}));
    }
}

TEST_P(Curriculum, CopyingAClassCurriculumMovesItsTermsAndReplacesTheGroups)
{
    const QString src = QStringLiteral("C14ABC01");
    applyFrame(src);
    // The source class starts in 14, so the frame's 101 is stored as 141. The copies below
    // therefore start from terms that have already been moved once.
    EXPECT_EQ(field(src, QStringLiteral("0101"), QStringLiteral("000"), QStringLiteral("MaHK")).toString(), QStringLiteral("141"));

    // Same major: the common part and every specialisation of the major; rows the source lacks go.
    const QString dst = QStringLiteral("C15ABC01");
    course(dst, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    course(dst, QStringLiteral("0107"), QStringLiteral("A2"), QStringLiteral("152"), 2);
    course(dst, QStringLiteral("0108"), QStringLiteral("ZZ"), QStringLiteral("152"), 2); // a part the major does not list
    // From a class of 14 to one of 15 the terms move by one year, so 0102 goes from 152 to 162.
    // Rows 0106 and 0107 lie in parts that the copy replaces and disappear. 0108 lies in ZZ, which
    // the copy does not touch, so its term stays 152.
    SaochepCTDTLop(src, dst, shown(Loai::Lop, src, dst));
    EXPECT_EQ(rows(dst), (QStringList{"0101/000=151", "0102/000=162", "0103/000=171", "0104/A1=172", "0105/A2=181", "0108/ZZ=152"}));
    EXPECT_EQ(field(dst, QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("Tienquyet")).toString(), QStringLiteral("('0101')"));
    EXPECT_EQ(groups(dst), groups(src));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = ? AND Ghichu = ?"),
                    {QStringLiteral("Sao chép"), QStringLiteral("Lớp C14ABC01 -> Lớp C15ABC01")}),
              1);

    // Another major: only the common part; the target's specialisation rows stay; its groups become the source's.
    const QString other = QStringLiteral("C15XYZ01");
    course(other, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    course(other, QStringLiteral("0107"), QStringLiteral("A1"), QStringLiteral("152"), 2);
    // The source's 0104 and 0105 belong to specialisations and are not carried over. The target's
    // 0107 stays at 152 although its part is also called A1, because a part code means something
    // only within its own major.
    SaochepCTDTLop(src, other, shown(Loai::Lop, src, other));
    EXPECT_EQ(rows(other), (QStringList{"0101/000=151", "0102/000=162", "0103/000=171", "0107/A1=152"}));
    EXPECT_EQ(groups(other), groups(src));

    // A class onto itself is refused and loses nothing.
    EXPECT_THROW(SaochepCTDTLop(dst, dst, shown(Loai::Lop, dst, dst)), db::DbError);
    EXPECT_EQ(groups(dst).size(), 2);
}

TEST_P(Curriculum, CopyingAFrameKeepsTheGroupsItsRowsStillName)
{
    // 0106 is in the common part and will be replaced. 0107 is in B1, which the source frame does
    // not have, so it stays and goes on naming G3.
    course(QStringLiteral("CXYZ"), QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("101"), 2);
    course(QStringLiteral("CXYZ"), QStringLiteral("0107"), QStringLiteral("B1"), QStringLiteral("102"), 2, QStringLiteral("G3"));
    row("NhomHPTCNganh", {{"MaNG", QStringLiteral("CXYZ")}, {"MaNHPTC", QStringLiteral("G3")}, {"Dieukienchon", QStringLiteral("=")},
                          {"SoTCchon", 3}, {"TT", 1}});
    SaochepCTDT(QStringLiteral("CABC"), QStringLiteral("CXYZ"), shown(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("CXYZ")));
    EXPECT_EQ(rows(QStringLiteral("CXYZ")),
              (QStringList{"0101/000=101", "0102/000=112", "0103/000=121", "0107/B1=102"}));
    // G1 and G2 arrive from the source, and G3 stays because 0107 still names it. G3 also keeps
    // its old position, so two groups share #1. A class copy replaces the groups outright instead.
    EXPECT_EQ(groups(QStringLiteral("CXYZ")), (QStringList{"G1 = 4 #1", "G3 = 3 #1", "G2 >= 2 #2"}));

    // Onto itself: unchanged, nothing deleted.
    const QStringList before = rows(QStringLiteral("CABC"));
    // A frame copied onto itself returns without an error, where a class copied onto itself is
    // refused.
    SaochepCTDT(QStringLiteral("CABC"), QStringLiteral("CABC"), shown(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("CABC")));
    EXPECT_EQ(rows(QStringLiteral("CABC")), before);
}

// Two workstations: A chose a copy (the source and the target as shown);
// B changes the target's or the source's curriculum meanwhile. A's copy is
// refused and B's rows stay; a copy chosen afresh goes through.
TEST_P(Curriculum, ACopyIsRefusedWhenTheSourceOrTargetChangedSinceShown)
{
    const QString src = QStringLiteral("C14ABC01"), dst = QStringLiteral("C15ABC01");
    applyFrame(src);
    course(dst, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    // Field changed names the curriculum that the other workstation edits, either the source or
    // the target of the copy, and course is the one added to it.
    struct Case {
        const char *what;
        Loai loai;
        QString source, target, changed, course;
    };
    // The cases share one database, and each starts from what the previous copy left. A different
    // course is used for each edit of the two classes, so an earlier round cannot account for the
    // result.
    const Case cases[] = {
        {"class target", Loai::Lop, src, dst, dst, QStringLiteral("0107")},
        {"class source", Loai::Lop, src, dst, src, QStringLiteral("0108")},
        {"frame target", Loai::Khung, QStringLiteral("CABC"), QStringLiteral("CXYZ"), QStringLiteral("CXYZ"), QStringLiteral("0106")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const CopyShown a = shown(c.loai, c.source, c.target);
        // B's edit: a course added to the changed curriculum.
        course(c.changed, c.course, QStringLiteral("000"), QStringLiteral("152"), 3);
        // Read after the edit, so the comparison below also requires the other workstation's new
        // row to be there still.
        const QStringList target = rows(c.target);
        const auto copy = [&](const CopyShown &s) {
            if (c.loai == Loai::Lop)
                SaochepCTDTLop(c.source, c.target, s);
            else
                SaochepCTDT(c.source, c.target, s);
        };
        try {
            copy(a);
            ADD_FAILURE() << "a stale copy went through";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("vừa được sửa ở máy khác"))) << e.text().toStdString();
        }
        EXPECT_EQ(rows(c.target), target) << "the target keeps B's rows";
        copy(shown(c.loai, c.source, c.target));
        // A copy chosen afresh takes the source as it is now.
        bool copied = false;
        // Only the course and part are compared, because a class copy moves the term: 0108, added
        // to the source in 152, arrives as 162.
        for (const QString &r : rows(c.target))
            copied = copied || r.startsWith(c.course + QStringLiteral("/000="));
        // A course added to the source is carried over. One added to the target's common part is
        // removed, because the source lacks it.
        EXPECT_EQ(copied, c.changed == c.source);
    }
}

TEST_P(Curriculum, CopiesNeedTheRightToAddOrEditTheTarget)
{
    const QString src = QStringLiteral("C14ABC01"), dst = QStringLiteral("C15ABC01");
    applyFrame(src);
    course(dst, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("151"), 2);
    // Taken before the rights are withdrawn, so the same lists show first that the refused copies
    // wrote nothing and later that the allowed ones did.
    const QStringList classBefore = rows(dst), frameBefore = rows(QStringLiteral("CXYZ"));
    const int logBefore = count(QStringLiteral("SELECT count(*) FROM Nhatky"));
    // Neither add nor edit: refused, nothing copied, nothing logged.
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaND IN ('QL_CT_TT_ADD', 'QL_CT_TT_EDT', 'QL_CT_KHU_ADD', 'QL_CT_KHU_EDT')"));
    EXPECT_THROW(SaochepCTDTLop(src, dst, shown(Loai::Lop, src, dst)), db::DbError);
    EXPECT_THROW(SaochepCTDT(QStringLiteral("CABC"), QStringLiteral("CXYZ"), shown(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("CXYZ"))), db::DbError);
    EXPECT_EQ(rows(dst), classBefore);
    EXPECT_EQ(rows(QStringLiteral("CXYZ")), frameBefore);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), logBefore);
    // Either right is enough, each for its own kind of curriculum.
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 1 WHERE MaND IN ('QL_CT_TT_EDT', 'QL_CT_KHU_ADD')"));
    SaochepCTDTLop(src, dst, shown(Loai::Lop, src, dst));
    EXPECT_NE(rows(dst), classBefore);
    SaochepCTDT(QStringLiteral("CABC"), QStringLiteral("CXYZ"), shown(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("CXYZ")));
    EXPECT_NE(rows(QStringLiteral("CXYZ")), frameBefore);
}

Dong dong(const char *ten, const char *ma, const char *hk, double tc, double lt, double th, double dk = 0,
          const char *nhom = "")
{
    Dong d;
    d.tenHP = QString::fromUtf8(ten);
    d.maHP = QLatin1String(ma);
    d.maHK = QLatin1String(hk);
    // The term's text is filled whenever there is a code, even a year code such as 10. A refusal
    // in that case therefore comes from the code and not from a missing text.
    d.tenHK = d.maHK.isEmpty() ? QString() : QStringLiteral("x");
    d.sotinchi = tc;
    d.lt = lt;
    d.th = th;
    d.dieukien = dk;
    d.maNHPTC = QLatin1String(nhom);
    return d;
}

TEST_P(Curriculum, TheChecksBeforeASave)
{
    const Dong toan = dong("Toán", "0101", "101", 3, 2, 1);
    const Dong ly = dong("Lý", "0102", "102", 2, 2, 0);
    // An empty text means that the check must pass. Grid is 0 for the common part and 1 for the
    // specialisation; row counts from 1, and 0 means that no single row is to blame. A repeated
    // course is reported at its later row, and one repeated across both grids at its row in the
    // common grid.
    const struct {
        QVector<Dong> chung, cn;
        bool specChosen;
        const char *text;
        int grid, row;
    } cases[] = {
        {{toan, ly}, {}, false, "", 0, 0},
        {{toan}, {ly}, false, "Chưa chọn chuyên ngành.", 1, 0},
        {{toan, dong("", "", "101", 3, 3, 0)}, {}, true, "Chưa chọn học phần.", 0, 2},
        {{toan, dong("Lý", "0102", "", 3, 3, 0)}, {}, true, "Chưa chọn học kỳ.", 0, 2},
        // A pasted term text without its code is no term.
        {{toan, dong("Lý", "0102", "10", 3, 3, 0)}, {}, true, "Chưa chọn học kỳ.", 0, 2},
        {{toan, dong("Lý", "0102", "101", 0, 0, 0)}, {}, true, "Số tín chỉ không hợp lệ.", 0, 2},
        {{toan, ly, toan}, {}, true, "Học phần Toán bị lặp ở hàng 1 và 3.", 0, 3},
        {{toan, dong("Lý", "0102", "101", 2, 2, 0, 1, "G1")}, {}, true, "Học phần không thể vừa điều kiện và vừa tự chọn.", 0, 2},
        {{toan, dong("Lý", "0102", "101", 3, 0, 0)}, {}, true, "Số tín chỉ LT và TH không bằng tổng số tín chỉ.", 0, 2},
        {{toan}, {ly, dong("Lý", "0102", "101", 3, 0, 0)}, true, "Học phần Lý bị lặp ở hàng 1 và 2.", 1, 2},
        {{toan, ly}, {dong("Hoá", "0103", "101", 1, 1, 0), toan}, true, "Học phần chung và chuyên ngành bị lặp.", 0, 1},
        // Negative credits pass when theory and practice add up to them.
        {{dong("Toán", "0101", "101", -2, -1, -1)}, {}, true, "", 0, 0},
    };
    for (const auto &c : cases) {
        const std::optional<Loi> loi = Kiemtra(c.chung, c.cn, c.specChosen);
        // The message reads loi, but it is only built when the check fails, and then loi holds a
        // value.
        if (!*c.text) {
            EXPECT_FALSE(loi.has_value()) << loi->text.toStdString();
            continue;
        }
        ASSERT_TRUE(loi.has_value()) << c.text;
        EXPECT_EQ(loi->text, QString::fromUtf8(c.text));
        EXPECT_EQ(loi->grid, c.grid) << c.text;
        EXPECT_EQ(loi->row, c.row) << c.text;
    }
}

// A part as its grid shows it, each row's fields in the save's order.
QVector<gridsave::Row> shownRows(const QString &owner, const QString &part)
{
    QVector<gridsave::Row> rows;
    // A number that is not stored is shown as an empty cell, which keeps it apart from a stored
    // zero.
    const auto number = [](bool has, double v) { return has ? db::numberText(v) : QString(); };
    for (const Dong &d : LoadPart(Loai::Khung, owner, part)) {
        // Tests change these by position: 0 course, 1 term, 2 credits, 3 condition, 4 not graded,
        // 5 group, 6 theory, 7 practice, 8 ID. The same list is passed twice, so a row starts out
        // unchanged until a test edits its values.
        const QStringList f{d.maHP, d.maHK, number(d.coSotinchi, d.sotinchi), d.dieukien == 1 ? QStringLiteral("1") : QStringLiteral("0"),
                            d.khongtinhdiem == 1 ? QStringLiteral("1") : QStringLiteral("0"), d.maNHPTC, number(d.coLT, d.lt),
                            number(d.coTH, d.th), d.id};
        rows << testkit::changedRow({d.maHP}, f, f, d.tenHP);
        rows.last().gridRow = int(rows.size());
    }
    return rows;
}

TEST_P(Curriculum, ASaveWritesTheChangedRowsAndKeepsTheConstraintsAndOthersRows)
{
    const QString frame = QStringLiteral("CABC");
    const QStringList before = rows(frame);
    QVector<gridsave::Row> loaded = shownRows(frame, QStringLiteral("000"));
    ASSERT_GE(loaded.size(), 2);
    // Another workstation adds a course to the part after the load.
    course(frame, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("101"), 2);

    // The second row (term 112, group G1) moves to term 131 and leaves its group; a row is added.
    QVector<gridsave::Row> save{loaded.at(1)};
    ASSERT_EQ(save[0].values[1], QStringLiteral("112"));
    save[0].values[1] = QStringLiteral("131");
    save[0].values[5] = QString();
    // The practice credits are left empty here and are expected to be stored as 0, not null.
    gridsave::Row added = testkit::addedRow({QStringLiteral("0107"), QStringLiteral("131"), QStringLiteral("3"), QStringLiteral("0"),
                                             QStringLiteral("0"), QString(), QStringLiteral("3"), QString(), QStringLiteral("9")});
    added.gridRow = 9;
    save << added;
    // Constraints are not among the nine values of a row, so the text is read beforehand to show
    // that saving the row leaves it alone.
    const QString constraint = field(frame, loaded.at(1).key.at(0), QStringLiteral("000"), QStringLiteral("Tienquyet")).toString();
    gridsave::save(BangPhan(Loai::Khung, frame, QStringLiteral("000"), QStringLiteral("&Lưu"), QStringLiteral("Kỹ thuật ABC")), save);

    const QString changed = loaded.at(1).key.at(0);
    EXPECT_EQ(field(frame, changed, QStringLiteral("000"), QStringLiteral("MaHK")).toString(), QStringLiteral("131"));
    EXPECT_TRUE(field(frame, changed, QStringLiteral("000"), QStringLiteral("MaNHPTC")).isNull());
    EXPECT_EQ(field(frame, changed, QStringLiteral("000"), QStringLiteral("Tienquyet")).toString(), constraint);
    EXPECT_EQ(field(frame, QStringLiteral("0107"), QStringLiteral("000"), QStringLiteral("ID")).toInt(), 9);
    EXPECT_DOUBLE_EQ(field(frame, QStringLiteral("0107"), QStringLiteral("000"), QStringLiteral("SotinchiTH")).toDouble(), 0);
    // The other workstation's course stays, and so does every row not written.
    EXPECT_EQ(field(frame, QStringLiteral("0106"), QStringLiteral("000"), QStringLiteral("MaHK")).toString(), QStringLiteral("101"));
    // 0106 from the other workstation and 0107 from this save make two more rows; the changed row
    // was updated in place.
    EXPECT_EQ(rows(frame).size(), before.size() + 2);
    // One save writes one log row although it stored two courses. The action is passed as "&Lưu"
    // and logged without its ampersand.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ? AND Congviec = ?"),
                    {QStringLiteral("Khung CT đào tạo"), QStringLiteral("Lưu")}),
              1);

    // A window still holding the first load may not write the changed row again.
    QVector<gridsave::Row> stale{loaded.at(1)};
    stale[0].values[2] = QStringLiteral("5");
    EXPECT_THROW(gridsave::save(BangPhan(Loai::Khung, frame, QStringLiteral("000"), QStringLiteral("&Lưu"), {}), stale), gridsave::Refused);
    EXPECT_EQ(field(frame, changed, QStringLiteral("000"), QStringLiteral("MaHK")).toString(), QStringLiteral("131"));
}

TEST_P(Curriculum, ConstraintTextsOfOneRow)
{
    const QString cls = QStringLiteral("C15ABC01");
    applyFrame(cls);
    const auto texts = DocRangbuoc(Loai::Lop, cls, QStringLiteral("000"), QStringLiteral("0102"));
    ASSERT_TRUE(texts.has_value());
    EXPECT_EQ(texts->at(0).toString(), QStringLiteral("('0101')"));
    EXPECT_TRUE(texts->at(1).isNull());

    // The three texts are in the order Tienquyet, Hoctruoc, Songhanh. RangbuocStored supplies the
    // row as it stands now, so this write is not stale. Both the null variant and the null string
    // have to be stored as NULL.
    GhiRangbuoc(Loai::Lop, cls, QStringLiteral("000"), QStringLiteral("0102"),
                RangbuocStored(Loai::Lop, cls, QStringLiteral("000"), QStringLiteral("0102")),
                {QVariant(), QStringLiteral("('0103')"), QString()});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDTLop WHERE MaL = ? AND MaHP = '0102' AND Tienquyet IS NULL "
                                   "AND Hoctruoc = '(''0103'')' AND Songhanh IS NULL"),
                    {cls}),
              1);
    EXPECT_FALSE(DocRangbuoc(Loai::Lop, cls, QStringLiteral("A1"), QStringLiteral("0102")).has_value());
    // 0102 is in the common part and not in A1. Even a snapshot taken a moment ago cannot make the
    // write create that row; it is reported as stale.
    EXPECT_THROW(GhiRangbuoc(Loai::Lop, cls, QStringLiteral("A1"), QStringLiteral("0102"),
                             RangbuocStored(Loai::Lop, cls, QStringLiteral("A1"), QStringLiteral("0102")),
                             {QVariant(), QVariant(), QVariant()}),
                 recordsave::Stale);

    // The course lists of the editor: the curriculum's other courses, by name.
    QStringList names;
    for (const MucHocky &m : HocphanKhac(Loai::Lop, cls, QStringLiteral("0102")))
        names << m.text;
    // Lý is 0102 itself and is left out. Courses of the specialisations are offered too: Văn is in
    // A1 and Sử in A2.
    EXPECT_EQ(names, (QStringList{"Hoá", "Sử", "Toán", "Văn"}));
}

// Tests written with TEST_P run only for a fixture that is given its parameters, so a new fixture
// needs a line like this one.
CAD_DB_TEST(Curriculum);

} // namespace
