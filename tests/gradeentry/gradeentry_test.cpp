// Grade entry of a section on both engines: marks typed into the sheet, the
// grades from the engine, the save of the whole grid with its rows and log,
// the refusal of a save over marks changed elsewhere, the rights, and delete.
#include "results/GradeEntry.h"

#include "grades/modDiem.h"
#include "shared/db/DbError.h"

#include "shared/Globals.h"
#include "testkit/Guard.h"
#include "testkit/SchemaTest.h"

namespace gradeentry_test {

using gradeentry::Sheet;
using gradeentry::Variant;

// SetUp cuts these codes up: the first eight characters become MaL and the last three become Maso,
// so C12ABC01_001 gives C12ABC01 and 001. A new student constant has to keep that shape.
const QString kOne = QStringLiteral("C12ABC01_001");
const QString kTwo = QStringLiteral("C12ABC01_002");
// Both sections belong to kCourse, and both students are enrolled in each. A Ketqua row is looked
// up by student and course, so the two sections share one result per student.
const QString kKind1 = QStringLiteral("121CDM100101");
const QString kKind2 = QStringLiteral("121CDM100102");
const QString kCourse = QStringLiteral("1001");

// Fixture with two students, each enrolled in a kind-1 and a kind-2 section of one course, under a
// staff account that holds rights and scope on both. Tests play another workstation with a second
// Sheet, a direct seed or a second connection, and then check the tables as well as the sheet in
// memory.
class GradeEntry : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be asked
        // for here before the seeding uses the connection.
        if (HasFatalFailure())
            return;
        // The account globals outlive a test, so their values are kept before being replaced and
        // TearDown puts them back.
        m_user = gMaUser;
        m_staff = gLaQuantri;
        // This must come before the grants and scopes below, because both helpers write their rows
        // for whatever gMaUser holds at that moment.
        gMaUser = QStringLiteral("thuky");
        // Staff is the default: the rights come from the Rights and RightsLopHP rows. Tests of a
        // teacher set this to false, and then the flags of the section itself decide.
        gLaQuantri = true;
        int tt = 1;
        for (const QString &sv : {kOne, kTwo})
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, ?, ?, 'Nguyễn Văn', ?)"),
                                    {sv, sv.left(8), sv.right(3), sv == kOne ? QStringLiteral("An") : QStringLiteral("Bình")});
        // The component types are replaced as a whole, so the captions and the column order depend
        // on the three rows inserted next and on nothing seeded earlier.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Loaidiem"));
        // TT orders the components and Viettat supplies the caption: X1 becomes column C01 with
        // caption CC, X2 becomes C02. The type 001 is the exam itself and gets no coursework
        // column.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, TT) VALUES ('001', 'Thi', 'Thi', 0), "
                                               "('X1', 'A', 'CC', 1), ('X2', 'B', 'GK', 2)"));
        // The weights 0.2 and 0.3 leave 0.5 for the exam. Most expected grades below rest on this:
        // marks 6, 8 and 7 give 1.2 + 2.4 + 3.5 = 7.1.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
        // Counts of marks per coefficient: two with coefficient 1, none with 2, one with 3. The
        // kind-2 sheet therefore has C11, C12 and C31 and no column for coefficient 2.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc2CT (MaCT2, Hs1, Hs2, Hs3) VALUES ('F2', 2, 0, 1)"));
        // A kind-1 section carries its formula in MaCT1 and a kind-2 section in MaCT2, with the
        // other column left NULL.
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, MaCT2, Tenlop) VALUES "
                                               "(?, '121', ?, 1, 'F1', NULL, 'Lớp một'), (?, '121', ?, 2, NULL, 'F2', 'Lớp hai')"),
                                {kKind1, kCourse, kKind2, kCourse});
        // ThiL1 = 1 admits both students to the first exam, which the value of ThiL2 after a save
        // depends on. TT runs on across the sections, so the second one gets 3 and 4.
        for (const QString &section : {kKind1, kKind2})
            for (const QString &sv : {kOne, kTwo})
                testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, ?, 1)"),
                                        {sv, section, tt++});
        // Kind 1 has separate rights for coursework (KTR) and exam (THI), which lets a test take
        // one away. For kind 2 the THI right is enough for the coursework marks typed in the
        // kind-2 test.
        grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
        grant(QStringLiteral("QL_KQHT_NDL1_THI"));
        grant(QStringLiteral("QL_KQHT_NDL2_THI"));
        for (const QString &section : {kKind1, kKind2})
            scope(section);
        // The sections' teacher, for the teacher accounts of some tests.
        m_teacher = gMaGV;
        // The teacher code must equal MaGV of the section for a teacher account to write there; a
        // test below changes MaGV and expects a refusal.
        gMaGV = QStringLiteral("GV01");
        // This also opens the entry: LockND = 1 would refuse a teacher's save, while a staff
        // account is not held by it.
        testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaGV = 'GV01', LockND = 0"));
    }
    void TearDown() override
    {
        // Later tests in the same process read these globals, so one that ran as a teacher must
        // not leave gLaQuantri false behind it.
        gMaUser = m_user;
        gLaQuantri = m_staff;
        gMaGV = m_teacher;
        testkit::SchemaTest::TearDown();
    }
    // Gives the right to the current gMaUser. The rights are read when a sheet is loaded and again
    // when it is written, so a grant meant for a sheet belongs before its load.
    void grant(const QString &right)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {gMaUser, right});
    }
    // The section among those the account sees and writes.
    void scope(const QString &section)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO RightsLopHP (MaUser, MaLHP, Ok, Nochild, Expand) VALUES (?, ?, 1, 1, 1)"),
                                {gMaUser, section});
    }
    // Puts raw text into a cell as the grid would, with no check of the mark, of the right to edit
    // it or of the grade. The key must be a column of this sheet, since column() gives -1 for an
    // unknown one.
    static void type(Sheet &s, int student, const QString &key, const QString &text)
    {
        s.students[student].cells[s.column(key)] = text;
    }
    // Reads the sheet in memory, not the database. Pairing it with stored() shows whether the save
    // wrote its results back into the sheet.
    static QString cell(const Sheet &s, int student, const QString &key) { return s.students.at(student).cells.at(s.column(key)); }
    // Every mark of the first student: 6 for coursework, 7 for the exam.
    static void typeEvery(Sheet &s)
    {
        // Cells run parallel to the columns, so one index serves both. Choosing by role instead of
        // by key lets the same helper fill kind 1, kind 2 and a sheet whose formula has lost a
        // component.
        for (int i = 0; i < s.columns.size(); ++i)
            if (s.columns.at(i).role == gradeentry::Role::Coursework)
                s.students[0].cells[i] = QStringLiteral("6");
        // CT1 is the exam column of the first attempt in both kinds. With F1 as seeded, the marks
        // 6, 6 and 7 come to 1.2 + 1.8 + 3.5 = 6.5.
        type(s, 0, QStringLiteral("CT1"), QStringLiteral("7"));
    }
    // The columns as the grid shows them: caption and weight.
    static QStringList shape(const Sheet &s)
    {
        QStringList out;
        // The list keeps the column order, so a mere swap of two components shows as a difference.
        // The first entry of the seeded kind-1 sheet is CC=0.2.
        for (const gradeentry::Column &c : s.columns)
            out << c.caption + QLatin1Char('=') + QString::number(c.weight);
        return out;
    }
    // Table and column names cannot be bound as parameters, so they are put into the text, while
    // student and section are bound. A NULL comes back as empty text and would read as 0 after
    // toInt; tests that need to tell the two apart query the value themselves and use isNull.
    QString stored(const QString &table, const QString &column, const QString &sv, const QString &section)
    {
        return conn()
            .scalar(QStringLiteral("SELECT %1 FROM %2 WHERE MaSV = ? AND MaLHP = ?").arg(column, table), {sv, section})
            .toString();
    }
    // The result is kept per student and course, without the section. It shows whether a save or
    // delete of a section was carried through to the course result.
    QString result(const QString &sv)
    {
        return conn().scalar(QStringLiteral("SELECT DHP FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), {sv, kCourse}).toString();
    }

    // Values of the globals as they were before the test, for TearDown.
    QString m_user, m_teacher;
    bool m_staff = false;
};

TEST_P(GradeEntry, KindOneSaveWritesMarksEnrolmentResultsAndLog)
{
    // Variant holds the kind of entry and the attempt, so {1, 1} is kind 1, first attempt.
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    ASSERT_EQ(s.students.size(), 2);
    EXPECT_EQ(s.columns.at(s.column(QStringLiteral("C01"))).caption, QStringLiteral("CC"));
    EXPECT_EQ(s.columns.at(s.column(QStringLiteral("CT1"))).caption, QStringLiteral("Thi1"));
    // The exam weight is not stored with F1. It is what the components leave: 1 - 0.2 - 0.3 = 0.5.
    EXPECT_FLOAT_EQ(s.columns.at(s.column(QStringLiteral("CT1"))).weight, 0.5f);
    // 6 x 0.2 + 8 x 0.3 + 7 x 0.5 = 7.1, a pass with letter B. The other student gets 3
    // throughout, so the weighted grade is 3.0 and the second attempt opens for him.
    type(s, 0, QStringLiteral("C01"), QStringLiteral("6"));
    type(s, 0, QStringLiteral("C02"), QStringLiteral("8"));
    type(s, 0, QStringLiteral("CT1"), QStringLiteral("7"));
    type(s, 1, QStringLiteral("C01"), QStringLiteral("3"));
    type(s, 1, QStringLiteral("C02"), QStringLiteral("3"));
    type(s, 1, QStringLiteral("CT1"), QStringLiteral("3"));
    EXPECT_TRUE(gradeentry::save(s, QStringLiteral("Nhập điểm")).conflicts.isEmpty());

    // The sheet is not loaded again before this, so the save itself has put the computed grade
    // into the cells.
    EXPECT_EQ(cell(s, 0, QStringLiteral("DHP1")), QStringLiteral("7.1"));
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("C02"), kOne, kKind1), QStringLiteral("8"));
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("DHPChu"), kOne, kKind1), QStringLiteral("B"));
    // The enrolment row repeats the grade from the mark table, and the two must agree. The
    // comparison is made as float, so it does not depend on how the engine writes the number as
    // text.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP"), kOne, kKind1).toFloat(), 7.1f);
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("CT1"), kTwo, kKind1).toFloat(), 3.0f);
    // Admission to the second attempt follows the first-attempt grade.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("ThiL2"), kOne, kKind1).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("ThiL2"), kTwo, kKind1).toInt(), 1);
    EXPECT_EQ(result(kOne).toFloat(), 7.1f);
    // One entry record for the section and account, although two students were saved.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nhapdiem WHERE MaLHP = ? AND MaUser = ? AND Thoigian IS NOT NULL"),
                            {kKind1, gMaUser})
                  .toInt(),
              1);
    // The log row takes its note from the section's name and its window from the second argument
    // of save.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nhatky WHERE Congviec = ? AND Ghichu = ? AND Cuaso = ?"),
                            {QStringLiteral("Lưu nhập điểm"), QStringLiteral("Lớp một"), QStringLiteral("Nhập điểm")})
                  .toInt(),
              1);

    // The same marks read back show as they were typed.
    const Sheet again = gradeentry::load(kKind1, Variant{1, 1});
    // All cells are compared, the computed ones too, so a grade shown after the save in another
    // form than a load gives would fail here.
    EXPECT_EQ(again.students.at(0).cells, s.students.at(0).cells);
}

TEST_P(GradeEntry, SaveOverMarksChangedElsewhereIsRefused)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1) VALUES (?, ?, 5, 5, 5)"), {kKind1, kOne});
    // Both sheets are loaded from the same state and stand for two workstations. The order of the
    // saves decides which one is stale.
    Sheet mine = gradeentry::load(kKind1, Variant{1, 1});
    Sheet theirs = gradeentry::load(kKind1, Variant{1, 1});
    type(theirs, 0, QStringLiteral("CT1"), QStringLiteral("9"));
    ASSERT_TRUE(gradeentry::save(theirs, {}).conflicts.isEmpty());

    // The other save changed CT1 and this one changes C01. It still counts as a conflict, because
    // a student's marks are compared as a row and not cell by cell.
    type(mine, 0, QStringLiteral("C01"), QStringLiteral("6"));
    type(mine, 1, QStringLiteral("CT1"), QStringLiteral("4"));
    const QStringList refused = gradeentry::save(mine, {}).conflicts;
    // Only the first student is named. The second was typed as well, but his stored marks are
    // still what this sheet loaded.
    ASSERT_EQ(refused.size(), 1);
    EXPECT_TRUE(refused.at(0).contains(QStringLiteral("An")));
    // Nothing of the refused save is written, and the other save stands.
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("9"));
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("C01"), kOne, kKind1), QStringLiteral("5"));
    // The second student had no conflict of his own, yet his 4 is not stored: one stale row stops
    // the save for the whole sheet.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kTwo}).isNull());
    // The typed marks stay in the sheet.
    EXPECT_EQ(cell(mine, 0, QStringLiteral("C01")), QStringLiteral("6"));
}

// A row the sheet left as loaded is neither compared nor written: its marks
// deleted elsewhere stay deleted, and the typed row is saved.
TEST_P(GradeEntry, ARowLeftAsLoadedKeepsWhatWasDoneToItElsewhere)
{
    // Both rows have to exist at the load. Otherwise the deletion that follows would change
    // nothing against what the sheet remembers.
    for (const QString &student : {kOne, kTwo})
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1) VALUES (?, ?, 5, 5, 5)"),
                        {kKind1, student});
    Sheet mine = gradeentry::load(kKind1, Variant{1, 1});
    testkit::seeded(conn(), QStringLiteral("DELETE FROM KetquaLopHP1 WHERE MaSV = ?"), {kTwo});
    type(mine, 0, QStringLiteral("CT1"), QStringLiteral("9"));
    // A comparison of all rows would report the second student here. Leaving him out is what lets
    // two people work on different students of one section.
    ASSERT_TRUE(gradeentry::save(mine, {}).conflicts.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("9"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM KetquaLopHP1 WHERE MaSV = ?"), {kTwo}).toInt(), 0);
}

TEST_P(GradeEntry, DeleteOfMarksChangedElsewhereIsRefused)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1) VALUES (?, ?, 5, 5, 5)"), {kKind1, kOne});
    // Nothing is typed into this sheet. Unlike a save, a delete touches every listed student, so
    // rows left as loaded are compared too.
    Sheet mine = gradeentry::load(kKind1, Variant{1, 1});
    Sheet theirs = gradeentry::load(kKind1, Variant{1, 1});
    // The other workstation types a mark for the student who had none when mine loaded.
    type(theirs, 1, QStringLiteral("CT1"), QStringLiteral("9"));
    ASSERT_TRUE(gradeentry::save(theirs, {}).conflicts.isEmpty());
    // A try block instead of EXPECT_THROW, because the text of the exception is checked as well as
    // its type.
    try {
        gradeentry::deleteGrades(mine, {});
        ADD_FAILURE() << "a stale sheet deleted the marks";
    } catch (const gradeentry::Stale &e) {
        // The student whose marks changed, by number and name.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("Điểm của sinh viên 002 Nguyễn Văn Bình vừa được sửa ở máy khác hoặc cửa sổ khác")))
            << e.text().toStdString();
    }
    // The refused delete removed no row, neither the changed one nor that of the student whose
    // marks were still as loaded.
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kTwo, kKind1), QStringLiteral("9"));
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("C01"), kOne, kKind1), QStringLiteral("5"));
    // As stored now, the sheet deletes them.
    gradeentry::deleteGrades(theirs, {});
    // The other sheet may delete without a reload because its save refreshed what it remembers as
    // loaded.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM KetquaLopHP1 WHERE MaLHP = ?"), {kKind1}).toInt(), 0);
}

// The formula changed on the formula page (or the section given another)
// while a sheet was open: the sheet's grades were computed with weights or
// columns the formula no longer has, so its save is refused and stores
// nothing; a reload reads the formula again and builds its columns anew.
TEST_P(GradeEntry, AFormulaChangedUnderAnOpenSheetIsRefusedAndItsReloadReadsItAgain)
{
    // F3 belongs to no section at first. One case below moves the section to it, another changes
    // it while the section stays on F1.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F3', 'X1', 0.5)"));
    // In each case one statement runs while the sheet is open. Those marked refused alter the
    // weights, number or order of the columns of the section's own formula; the last one alters a
    // formula the section does not use and must not disturb the save.
    const struct {
        const char *name;
        QString section;
        int kind;
        const char *elsewhere;
        bool refused;
    } cases[] = {
        {"a weight", kKind1, 1, "UPDATE Congthuc1CT SET Trongso = 0.1 WHERE MaCT1 = 'F1' AND MaLD = 'X1'", true},
        {"a component taken out", kKind1, 1, "DELETE FROM Congthuc1CT WHERE MaCT1 = 'F1' AND MaLD = 'X2'", true},
        {"the components' order", kKind1, 1, "UPDATE Loaidiem SET TT = 9 WHERE MaLD = 'X1'", true},
        {"another formula for the section", kKind1, 1, "UPDATE LopHP SET MaCT1 = 'F3' WHERE MaCT1 = 'F1'", true},
        {"the counts", kKind2, 2, "UPDATE Congthuc2CT SET Hs2 = 1 WHERE MaCT2 = 'F2'", true},
        {"another formula changed", kKind1, 1, "UPDATE Congthuc1CT SET Trongso = 0.4 WHERE MaCT1 = 'F3'", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case runs inside a transaction that is rolled back at its end, so a changed formula
        // and the stored marks do not reach the next case.
        conn().begin();
        Sheet s = gradeentry::load(c.section, Variant{c.kind, 1});
        // The shape is taken before the change, so the test can later prove that the reload really
        // rebuilt the columns.
        const QStringList before = shape(s);
        typeEvery(s);
        // This has to come after the load: the sheet must hold the old formula while the database
        // holds the new one.
        testkit::seeded(conn(), QLatin1String(c.elsewhere));
        if (!c.refused) {
            EXPECT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
            // reload() tells whether the formula had changed. Here it had not, so the answer is
            // false; after a refusal below it is true.
            EXPECT_FALSE(gradeentry::reload(s));
            conn().rollback();
            continue;
        }
        try {
            gradeentry::save(s, {});
            ADD_FAILURE() << "grades of a changed formula were stored";
        } catch (const gradeentry::Stale &e) {
            EXPECT_TRUE(e.text().contains(QStringLiteral("vừa được sửa ở máy khác hoặc cửa sổ khác"))) << e.text().toStdString();
        }
        // markTable() gives the table of the sheet's own kind, so the same check serves both
        // kinds. The mark rows, the enrolment grade and the entry record must all be absent, since
        // a partly stored save could pass a check of one table alone.
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {c.section}).toInt(), 0);
        EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT DHP FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kOne, c.section}).isNull());
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Nhapdiem")).toInt(), 0);
        // Reloaded, the sheet holds the stored formula and its save computes with it.
        EXPECT_TRUE(gradeentry::reload(s));
        EXPECT_NE(shape(s), before);
        // The marks are typed again into the rebuilt columns, which may be fewer or in another
        // order than before.
        typeEvery(s);
        EXPECT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
        // What is stored is what the stored formula computes.
        Sheet fresh = gradeentry::load(c.section, Variant{c.kind, 1});
        // A copy of the stored row is computed again with the stored formula. If the save had used
        // an old weight, the result would differ from the cells loaded.
        gradeentry::Student computed = fresh.students.at(0);
        gradeentry::computeRow(fresh, computed);
        // Without this, two rows with no grade would compare equal and the check below would prove
        // nothing.
        EXPECT_FALSE(cell(fresh, 0, QStringLiteral("DHP")).isEmpty());
        EXPECT_EQ(computed.cells, fresh.students.at(0).cells);
        conn().rollback();
    }
}

TEST_P(GradeEntry, AGradeComputedOtherwiseIsStoredForARowTypedOrAfterCompute)
{
    // Both rows hold marks whose stored grade the engine computes otherwise (a formula changed since).
    for (const QString &sv : {kOne, kTwo})
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1, DHP1, DHP) VALUES (?, ?, 6, 8, 7, 1, 1)"),
                                {kKind1, sv});
    // The load shows the stored grade 1 as it is, although 6, 8 and 7 make 7.1 under F1. A load
    // does not correct a grade.
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    // Typing the 9 makes this row the user's own change: 1.2 + 2.4 + 4.5 = 8.1.
    type(s, 1, QStringLiteral("CT1"), QStringLiteral("9"));
    ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    // The row the user left keeps, and shows, its stored grade; the row typed takes its computed one.
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("DHP1"), kOne, kKind1).toFloat(), 1.0f);
    EXPECT_EQ(cell(s, 0, QStringLiteral("DHP1")).toFloat(), 1.0f);
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("DHP1"), kTwo, kKind1).toFloat(), 8.1f);

    // Compute asked for: every grade that differs is the user's change, stored by the next save.
    s.recomputed = true;
    // No cell is typed before this save. The flag alone brings in the row that was left out the
    // first time, and its grade goes from 1 to 7.1.
    ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("DHP1"), kOne, kKind1).toFloat(), 7.1f);
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP"), kOne, kKind1).toFloat(), 7.1f);
    // The save clears the flag. If it stayed set, later saves of this sheet would again write rows
    // the user had not touched.
    EXPECT_FALSE(s.recomputed);
}

TEST_P(GradeEntry, SaveFromASecondConnectionSeesTheFirst)
{
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    // A real second connection, so the save has to find the change in the database and not in
    // anything kept by the first connection.
    auto second = openSecond();
    testkit::seeded(*second, QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, CT1) VALUES (?, ?, 8)"), {kKind1, kTwo});
    type(s, 1, QStringLiteral("CT1"), QStringLiteral("2"));
    // The student had no mark row when the sheet was loaded. A row that has appeared since is a
    // conflict just as a changed one is.
    EXPECT_EQ(gradeentry::save(s, {}).conflicts.size(), 1);
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kTwo, kKind1), QStringLiteral("8"));
}

TEST_P(GradeEntry, AnAccountWritesOnlyTheMarksItMayType)
{
    // The right is taken away before the load, so the sheet is built without it. A right lost
    // after the load is a different case, and there the save is refused.
    testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights WHERE MaND = 'QL_KQHT_NDL1_KTR'"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02) VALUES (?, ?, 5, 5)"), {kKind1, kOne});
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    EXPECT_FALSE(s.columns.at(s.column(QStringLiteral("C01"))).editable);
    EXPECT_TRUE(s.columns.at(s.column(QStringLiteral("CT1"))).editable);
    // CT2 belongs to the second attempt, so a first-attempt sheet shows it without letting it be
    // typed.
    EXPECT_FALSE(s.columns.at(s.column(QStringLiteral("CT2"))).editable);
    // A delete would take the coursework marks too, so the exam right alone does not allow it.
    EXPECT_FALSE(s.mayDelete());
    // A coursework cell changed behind the rights (a paste, say) is not stored.
    type(s, 0, QStringLiteral("C01"), QStringLiteral("10"));
    type(s, 0, QStringLiteral("CT1"), QStringLiteral("6"));
    // The mark typed without the right is left out silently; it causes neither a conflict nor an
    // exception, and the allowed exam mark of the same row is still stored.
    ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("C01"), kOne, kKind1), QStringLiteral("5"));
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("6"));

    // A teacher has the section's own flags.
    gLaQuantri = false;
    // The flags are the reverse of the rights held: the account still has the exam right and has
    // lost the coursework right. The two checks below can only pass if the flags of the section
    // decide for a teacher.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET NhapdiemKiemtraL1 = 1, NhapdiemThiL1 = 0 WHERE MaLHP = ?"), {kKind1});
    const Sheet t = gradeentry::load(kKind1, Variant{1, 1});
    EXPECT_TRUE(t.mayEditCoursework);
    EXPECT_FALSE(t.mayEditExam);
}

TEST_P(GradeEntry, KindTwoColumnsGradesAndDelete)
{
    Sheet s = gradeentry::load(kKind2, Variant{2, 1});
    QStringList keys;
    for (const gradeentry::Column &c : s.columns)
        keys << c.key;
    // Keys are C, the coefficient, then a running number. F2 has the counts 2, 0 and 1, so no C2x
    // key appears between C12 and C31.
    EXPECT_EQ(keys.mid(0, 4), (QStringList{QStringLiteral("C11"), QStringLiteral("C12"), QStringLiteral("C31"), QStringLiteral("TBHS")}));
    type(s, 0, QStringLiteral("C11"), QStringLiteral("6"));
    type(s, 0, QStringLiteral("C12"), QStringLiteral("8"));
    type(s, 0, QStringLiteral("C31"), QStringLiteral("9"));
    type(s, 0, QStringLiteral("CT1"), QStringLiteral("6"));
    // DiemF forces a fail. This student has no marks at all, so his 0.0 and F can only come from
    // it.
    type(s, 1, QStringLiteral("DiemF"), QStringLiteral("1"));
    ASSERT_TRUE(gradeentry::save(s, QStringLiteral("Nhập điểm")).conflicts.isEmpty());
    // Coefficient-weighted mean: (6 + 8 + 3 x 9) / (1 + 1 + 3) = 41 / 5 = 8.2.
    EXPECT_EQ(cell(s, 0, QStringLiteral("TBHS")), QStringLiteral("8.2"));
    // The mean of the coursework 8.2 and the exam 6 is 7.1.
    EXPECT_EQ(cell(s, 0, QStringLiteral("DHP1")), QStringLiteral("7.1"));
    EXPECT_EQ(cell(s, 1, QStringLiteral("DHP1")), QStringLiteral("0.0"));
    // The sheet spells this key DHPchu while the tables have DHPChu. cell() needs the first
    // spelling.
    EXPECT_EQ(cell(s, 1, QStringLiteral("DHPchu")), QStringLiteral("F"));
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP2"), QStringLiteral("TBHS"), kOne, kKind2).toFloat(), 8.2f);
    EXPECT_EQ(result(kOne).toFloat(), 7.1f);

    // Delete clears every grade of the enrolment, the 4-point one and the exam marks too.
    gradeentry::deleteGrades(s, QStringLiteral("Nhập điểm"));
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP2 WHERE MaLHP = ?"), {kKind2}).toInt(), 0);
    // Each column is checked for NULL itself, since a grade of 0 left behind would be a real grade
    // and not a missing one.
    for (const char *column : {"CT1", "DHP1", "DHP", "DHPBon", "DHPChu", "ThiL2"})
        EXPECT_TRUE(conn()
                        .scalar(QStringLiteral("SELECT %1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?").arg(QLatin1String(column)),
                                {kOne, kKind2})
                        .isNull())
            << column;
    EXPECT_TRUE(result(kOne).isEmpty());
    // The delete also empties the sheet in memory, so the window does not go on showing marks that
    // are gone.
    EXPECT_EQ(cell(s, 0, QStringLiteral("C11")), QString());
}

TEST_P(GradeEntry, SecondAttemptTypesOnlyItsExamAndDeleteRestoresTheFirst)
{
    // A failed first attempt in full: marks, grade and admission have to agree in both tables, as
    // a real first save would have left them.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1, DHP1, DHP) VALUES (?, ?, 3, 3, 3, 3, 3)"),
                            {kKind1, kOne});
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET CT1 = 3, DHP1 = 3, DHP = 3, ThiL2 = 1 WHERE MaSV = ? AND MaLHP = ?"),
                            {kOne, kKind1});
    // The other student sat a second attempt without being admitted to it.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, CT1, CT2, DHP1, DHP2, DHP) VALUES (?, ?, 4, 9, 4, 9, 9)"),
                            {kKind1, kTwo});
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET CT2 = 9, DHP1 = 4, DHP2 = 9, DHP = 9, ThiL2 = 0 WHERE MaSV = ? AND MaLHP = ?"),
                            {kTwo, kKind1});
    // The engine builds the course result from the enrolment rows just seeded. It has to exist
    // beforehand, so that the fall from 9 to 4 at the end shows an update and not a first write.
    testkit::asGradeSave({}, {kCourse}, [] { modDiem::CapnhatKetqua(kTwo, kCourse); });
    Sheet s = gradeentry::load(kKind1, Variant{1, 2});
    // Only the admitted student is listed.
    ASSERT_EQ(s.students.size(), 1);
    EXPECT_EQ(s.students.at(0).maSV, kOne);
    // On a second-attempt sheet the coursework and the first exam are fixed. The exam CT2 and the
    // note are all that can be typed.
    for (const gradeentry::Column &c : s.columns)
        EXPECT_EQ(c.editable, c.key == QStringLiteral("CT2") || c.key == QStringLiteral("Ghichu")) << c.key.toStdString();
    type(s, 0, QStringLiteral("CT2"), QStringLiteral("8"));
    ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    // The coursework of the first attempt counts again: 3 x 0.2 + 3 x 0.3 + 8 x 0.5 = 5.5, which
    // also becomes the course result.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP2"), kOne, kKind1).toFloat(), 5.5f);
    EXPECT_EQ(result(kOne).toFloat(), 5.5f);
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("CT1"), kOne, kKind1).toFloat(), 3.0f);

    gradeentry::deleteGrades(s, {});
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT CT2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1}).isNull());
    // With the second attempt gone, the final grade falls back to DHP1, here 3, in the enrolment,
    // the mark table and the course result.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP"), kOne, kKind1).toFloat(), 3.0f);
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("DHP"), kOne, kKind1).toFloat(), 3.0f);
    EXPECT_EQ(result(kOne).toFloat(), 3.0f);
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("C01"), kOne, kKind1), QStringLiteral("3"));
    // The unlisted second attempt goes too, and that student's result follows it.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP"), kTwo, kKind1).toFloat(), 4.0f);
    EXPECT_EQ(result(kTwo).toFloat(), 4.0f);
    // The empty window name is the second argument passed to deleteGrades. The attempt is part of
    // the logged action, and the two students make one log row.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nhatky WHERE Congviec = ? AND Cuaso = ''"),
                            {QStringLiteral("Xóa nhập điểm L2")})
                  .toInt(),
              1);
}

TEST_P(GradeEntry, SecondAttemptAdmissionIsThreeValued)
{
    // (first admission, first-attempt exam) -> second admission; C01 = C02 = 5.
    const struct {
        // Values of thiL1 go into the SQL as text and not as a parameter, so that the word NULL
        // writes a real NULL.
        const char *thiL1;
        const char *exam;
        const char *thiL2;
    } cases[] = {{"1", "1", "1"}, {"1", "9", "0"}, {"1", "", "0"}, {"0", "1", "0"},
                 {"NULL", "1", "NULL"}, {"NULL", "9", "0"}, {"NULL", "", "0"}};
    // Coursework gives 2.5, so exam 1 makes 3.0, a fail, and exam 9 makes 7.0, a pass. Admission
    // acts like SQL AND of first admission and failure: NULL with a fail stays NULL, but NULL with
    // a pass is 0. An empty exam is no failure and gives 0.
    for (const auto &c : cases) {
        testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = %1 WHERE MaSV = ? AND MaLHP = ?").arg(QLatin1String(c.thiL1)),
                                {kOne, kKind1});
        // Marks of the previous case are removed, so an empty exam really starts empty.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM KetquaLopHP1"));
        Sheet s = gradeentry::load(kKind1, Variant{1, 1});
        type(s, 0, QStringLiteral("C01"), QStringLiteral("5"));
        type(s, 0, QStringLiteral("C02"), QStringLiteral("5"));
        type(s, 0, QStringLiteral("CT1"), QLatin1String(c.exam));
        ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
        // The raw value is kept, because reading it as a number at once would turn NULL into 0,
        // and that difference is what is tested.
        const QVariant got = conn().scalar(QStringLiteral("SELECT ThiL2 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1});
        EXPECT_EQ(got.isNull() ? QStringLiteral("NULL") : QString::number(got.toInt()), QLatin1String(c.thiL2))
            << c.thiL1 << " " << c.exam;
    }
}

TEST_P(GradeEntry, TeacherSaveAfterEntryClosedIsRefused)
{
    // Set before the load, so the sheet takes its permissions from the section's flags and not
    // from the staff rights.
    gLaQuantri = false;
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET NhapdiemKiemtraL1 = 1, NhapdiemThiL1 = 1, LockND = 0 WHERE MaLHP = ?"), {kKind1});
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    type(s, 0, QStringLiteral("CT1"), QStringLiteral("7"));
    // The office closes the entry while the window is open.
    testkit::seeded(*openSecond(), QStringLiteral("UPDATE LopHP SET LockND = 1 WHERE MaLHP = ?"), {kKind1});
    // Caught here as the general database error type. The later test of the same lock asks for
    // Refused.
    EXPECT_THROW(gradeentry::save(s, {}), db::DbError);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1")).toInt(), 0);
    // The text survives the refusal, so the teacher can still see what was not stored.
    EXPECT_EQ(cell(s, 0, QStringLiteral("CT1")), QStringLiteral("7"));
}

TEST_P(GradeEntry, ByRoomSavesEachCandidateToHisOwnSection)
{
    // A second kind-1 section of the same course with the same formula F1. A room may mix sections
    // only when kind and formula agree.
    const QString other = QStringLiteral("121CDM100103");
    const QString kThree = QStringLiteral("C12ABC01_003");
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', '003', 'Lê', 'Cường')"), {kThree});
    testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, Tenlop) VALUES (?, '121', ?, 1, 'F1', 'Lớp ba')"),
                            {other, kCourse});
    testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, 1, 1)"), {kThree, other});
    scope(other);
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Phongthi1 (MaPT1, Phongthi) VALUES ('121100101', 'P.01'), ('121100102', 'P.02'), "
                                           "('121100103', 'P.03')"));
    // Room 1: a candidate of each kind-1 section; room 2: a kind-2 section too; room 3: nobody.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = '121100101', TTPT1 = 2 WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1});
    // The places are the reverse of the student codes, so the order checked below can only come
    // from TTPT1.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = '121100101', TTPT1 = 1 WHERE MaSV = ? AND MaLHP = ?"), {kThree, other});
    // No student is named, so both students of the kind-2 section sit in this room.
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = '121100102', TTPT1 = 1 WHERE MaLHP = ?"), {kKind2});
    // Entry by room has rights of its own, apart from those for a single section.
    grant(QStringLiteral("QL_KQHT_NDL1P_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1P_THI"));

    // The sheet starts with no room and no students; chooseRoom fills it. Until then a save has no
    // rows to belong to and throws.
    Sheet s = gradeentry::loadRoomSheet(QStringLiteral("121"), kCourse, 1);
    const auto rooms = gradeentry::examRooms(QStringLiteral("121"), kCourse, 1);
    ASSERT_EQ(rooms.size(), 3);
    EXPECT_EQ(rooms.at(0).second, QStringLiteral("P.01"));
    EXPECT_THROW(gradeentry::save(s, {}), db::DbError);
    // chooseRoom returns the reason as text and an empty string on success. The room stays unset
    // after a refusal.
    EXPECT_EQ(gradeentry::chooseRoom(s, QStringLiteral("121100102"), QStringLiteral("P.02")),
              QStringLiteral("Các lớp học phần khác kiểu nhập điểm."));
    // An empty room has no section to take a formula from, and the answer is the message about
    // differing formulas.
    EXPECT_EQ(gradeentry::chooseRoom(s, QStringLiteral("121100103"), QStringLiteral("P.03")),
              QStringLiteral("Các lớp học phần khác công thức điểm."));
    EXPECT_TRUE(s.room.isEmpty());
    ASSERT_EQ(gradeentry::chooseRoom(s, QStringLiteral("121100101"), QStringLiteral("P.01")), QString());
    // By place in the room.
    ASSERT_EQ(s.students.size(), 2);
    EXPECT_EQ(s.students.at(0).maLHP, other);
    EXPECT_EQ(s.students.at(1).maLHP, kKind1);
    // The candidate at the first place gets 6, 8 and 7, so 7.1. The other gets 2 throughout, so
    // 2.0, and is admitted to the second attempt.
    for (int k : {0, 1}) {
        type(s, k, QStringLiteral("C01"), k == 0 ? QStringLiteral("6") : QStringLiteral("2"));
        type(s, k, QStringLiteral("C02"), k == 0 ? QStringLiteral("8") : QStringLiteral("2"));
        type(s, k, QStringLiteral("CT1"), k == 0 ? QStringLiteral("7") : QStringLiteral("2"));
    }
    ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    // Each row is written under the section of its own student, taken from maLHP of the row and
    // not from the sheet.
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("DHP1"), kThree, other).toFloat(), 7.1f);
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("CT1"), kOne, kKind1).toFloat(), 2.0f);
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("ThiL2"), kOne, kKind1).toInt(), 1);
    EXPECT_EQ(result(kThree).toFloat(), 7.1f);
    // Students of the sections outside the room are not touched; no entry record by room.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT CT1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kTwo, kKind1}).isNull());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nhapdiem")).toInt(), 0);
    EXPECT_TRUE(conn()
                    .scalar(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Congviec = ?"), {QStringLiteral("Lưu nhập điểm phòng")})
                    .toString()
                    .startsWith(QStringLiteral("P.01 - 121 -")));

    gradeentry::deleteGrades(s, {});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1")).toInt(), 0);
    EXPECT_TRUE(result(kThree).isEmpty());
}

TEST_P(GradeEntry, SecondSaveFromOneSheetStartsFromWhatTheFirstStored)
{
    // Typed forms of a mark, and the form a load shows it in.
    const struct {
        const char *typed;
        const char *shown;
    } cases[] = {{"7.0", "7"}, {"6.50", "6.5"}, {" 8", "8"}, {"07", "7"}};
    for (const auto &c : cases) {
        // Each case starts without mark rows, so the first save always creates them and the next
        // ones meet existing ones.
        testkit::seeded(conn(), QStringLiteral("DELETE FROM KetquaLopHP1"));
        Sheet s = gradeentry::load(kKind1, Variant{1, 1});
        type(s, 0, QStringLiteral("C01"), QLatin1String(c.typed));
        type(s, 0, QStringLiteral("C02"), QStringLiteral("5"));
        type(s, 0, QStringLiteral("CT1"), QLatin1String(c.typed));
        ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty()) << c.typed;
        // The save replaces the typed text with the form a load gives. If 7.0 were remembered as
        // loaded, the stored 7 could look like a change made elsewhere and the next save would be
        // refused.
        EXPECT_EQ(cell(s, 0, QStringLiteral("CT1")), QLatin1String(c.shown));
        EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1).toFloat(), QString::fromLatin1(c.shown).toFloat());
        // The next save from the same sheet goes through, and so does the one after a further change.
        type(s, 1, QStringLiteral("CT1"), QStringLiteral("4"));
        // Typing for the other student checks that the first student's row, now untouched, causes
        // no conflict.
        EXPECT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty()) << c.typed;
        type(s, 0, QStringLiteral("C02"), QStringLiteral("6.0"));
        // The first student's row is compared this time, against what the first save stored and
        // not against the empty row of the load.
        EXPECT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty()) << c.typed;
        EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kTwo, kKind1), QStringLiteral("4"));
        EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("C02"), kOne, kKind1), QStringLiteral("6"));
        // The sheet shows what a load shows.
        const Sheet again = gradeentry::load(kKind1, Variant{1, 1});
        EXPECT_EQ(again.students.at(0).cells, s.students.at(0).cells) << c.typed;
        EXPECT_EQ(again.students.at(1).cells, s.students.at(1).cells) << c.typed;
    }
}

// A section's later save (its mark rows made by an earlier one) writes the
// rows of the student typed and leaves every other row alone: another
// student's rows, marked here as stored otherwise, keep what they hold, and
// nothing is deleted.
TEST_P(GradeEntry, ALaterSaveWritesOnlyTheTypedStudentsRows)
{
    Sheet first = gradeentry::load(kKind1, Variant{1, 1});
    // Both students need rows in the mark, enrolment and result tables first, since this test is
    // about updating and not about inserting.
    for (int i : {0, 1}) {
        type(first, i, QStringLiteral("C01"), QStringLiteral("6"));
        type(first, i, QStringLiteral("C02"), QStringLiteral("6"));
        type(first, i, QStringLiteral("CT1"), QStringLiteral("6"));
    }
    ASSERT_TRUE(gradeentry::save(first, {}).conflicts.isEmpty());
    // Z is no letter the engine gives for these marks. Any rewrite of the row, even with unchanged
    // marks, would replace it and show up.
    for (const char *table : {"KetquaLopHP1", "SinhvienLopHP"})
        testkit::seeded(conn(), QStringLiteral("UPDATE %1 SET DHPChu = 'Z' WHERE MaSV = ?").arg(QLatin1String(table)), {kTwo});
    testkit::seeded(conn(), QStringLiteral("UPDATE Ketqua SET DHPChu = 'Z' WHERE MaSV = ?"), {kTwo});

    // Loaded after the Z was written, so it is part of the loaded state and does not cause a
    // conflict.
    Sheet later = gradeentry::load(kKind1, Variant{1, 1});
    type(later, 0, QStringLiteral("CT1"), QStringLiteral("9"));
    // Every statement the save sends is seen; one outside its scopes fails the test as always.
    QStringList statements;
    // The same reporter as usual stays in place and the second callback only records. Without the
    // reporter, writes outside the scopes would go unnoticed during this save.
    db::writeguard::enable(testkit::reportWrite, [&](const db::writeguard::Write &w) { statements << w.statement; },
                           &testkit::Seeding::active);
    // The outcome is kept in a variable so that the usual guard is back before ASSERT_TRUE can
    // leave the test.
    const bool saved = gradeentry::save(later, {}).conflicts.isEmpty();
    testkit::guardOn();
    ASSERT_TRUE(saved);

    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("9"));
    // 6 x 0.2 + 6 x 0.3 + 9 x 0.5 = 7.5, letter B. This proves that the typed student's row really
    // was rewritten.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHPChu"), kOne, kKind1), QStringLiteral("B"));
    for (const char *table : {"KetquaLopHP1", "SinhvienLopHP"})
        EXPECT_EQ(stored(QLatin1String(table), QStringLiteral("DHPChu"), kTwo, kKind1), QStringLiteral("Z")) << table;
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DHPChu FROM Ketqua WHERE MaSV = ?"), {kTwo}).toString(), QStringLiteral("Z"));
    // A save that deleted and inserted the rows again could leave the same final values, so the
    // statements themselves are looked at.
    for (const QString &statement : std::as_const(statements))
        EXPECT_FALSE(statement.trimmed().startsWith(QLatin1String("DELETE"), Qt::CaseInsensitive)) << statement.toStdString();
}

TEST_P(GradeEntry, TheSaveItselfRefusesWhatIsNoMark)
{
    // Text, marks just outside 0 to 10, a decimal comma, and nan, which number parsing may accept
    // but which fits no range. DiemF is a flag, so 2 is refused although it would do as a mark.
    const struct {
        const char *column;
        const char *typed;
    } cases[] = {{"C01", "abc"}, {"CT1", "10.5"}, {"CT1", "-1"}, {"C02", "7,5"}, {"CT1", "nan"}, {"DiemF", "2"}};
    for (const auto &c : cases) {
        Sheet s = gradeentry::load(kKind1, Variant{1, 1});
        type(s, 0, QStringLiteral("C01"), QStringLiteral("5"));
        type(s, 0, QStringLiteral("C02"), QStringLiteral("5"));
        // The other student's row is valid. The empty table below shows that one bad cell also
        // keeps the good rows from being stored.
        type(s, 1, QStringLiteral("CT1"), QStringLiteral("5"));
        // This comes last because it replaces one of the valid marks typed above, leaving that
        // cell as the only reason for a refusal.
        type(s, 0, QLatin1String(c.column), QLatin1String(c.typed));
        EXPECT_THROW(gradeentry::save(s, {}), gradeentry::Refused) << c.column << " " << c.typed;
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1")).toInt(), 0) << c.typed;
        // What was typed stays in the sheet.
        EXPECT_EQ(cell(s, 0, QLatin1String(c.column)), QLatin1String(c.typed));
    }
}

TEST_P(GradeEntry, RightsAndLockAreReadAgainWhereTheWriteRuns)
{
    // Restores rights, scope, teacher, flags and marks. The cases change them through another
    // connection, so nothing here is undone by itself.
    const auto reset = [this] {
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Rights"));
        for (const char *right : {"QL_KQHT_NDL1_KTR", "QL_KQHT_NDL1_THI"})
            grant(QLatin1String(right));
        testkit::seeded(conn(), QStringLiteral("UPDATE RightsLopHP SET Ok = 1"));
        testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaGV = 'GV01', LockND = 0, NhapdiemKiemtraL1 = 1, NhapdiemThiL1 = 1"));
        testkit::seeded(conn(), QStringLiteral("DELETE FROM KetquaLopHP1"));
        testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02, CT1) VALUES (?, ?, 5, 5, 5)"), {kKind1, kOne});
    };
    // What another workstation changes while the window is open.
    const struct {
        // Tells whether the sheet belongs to a teacher or to staff. The two are allowed by
        // different rows, so each change is tried on the account it concerns.
        bool teacher;
        const char *change;
    } cases[] = {
        {true, "UPDATE LopHP SET LockND = 1"},
        {true, "UPDATE LopHP SET NhapdiemThiL1 = 0"},
        {true, "UPDATE LopHP SET MaGV = 'GV02'"},
        {false, "DELETE FROM Rights WHERE MaND = 'QL_KQHT_NDL1_THI'"},
        {false, "DELETE FROM Rights WHERE MaND = 'QL_KQHT_NDL1_KTR'"},
        {false, "UPDATE RightsLopHP SET Ok = 0"},
    };
    // Save and delete are both tried for each change, because each has to read the rights again
    // for itself.
    for (const auto &c : cases)
        for (const bool deleting : {false, true}) {
            reset();
            gLaQuantri = !c.teacher;
            Sheet s = gradeentry::load(kKind1, Variant{1, 1});
            // Everything was allowed at the load. The refusal below can therefore come only from
            // the change made after it.
            ASSERT_TRUE(s.mayDelete()) << c.change;
            type(s, 0, QStringLiteral("CT1"), QStringLiteral("9"));
            // In one case the coursework right goes while an exam mark is typed, and the save is
            // refused all the same. A sheet loaded without that right may save its exam marks, as
            // tested above; what counts here is that the rights changed under an open sheet.
            testkit::seeded(*openSecond(), QLatin1String(c.change));
            if (deleting)
                EXPECT_THROW(gradeentry::deleteGrades(s, {}), gradeentry::Refused) << c.change;
            else
                EXPECT_THROW(gradeentry::save(s, {}), gradeentry::Refused) << c.change;
            EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("5")) << c.change;
            // A refused write leaves no log row either, so the log does not report something that
            // did not happen.
            EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM Nhatky")).toInt(), 0) << c.change;
        }
    // Unchanged, both go through.
    reset();
    // Control run as a teacher: with nothing changed in between, save and then delete from the
    // same sheet succeed, so the refusals above are not due to the setup.
    gLaQuantri = false;
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    type(s, 0, QStringLiteral("CT1"), QStringLiteral("9"));
    EXPECT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("9"));
    gradeentry::deleteGrades(s, {});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1")).toInt(), 0);
}

TEST_P(GradeEntry, FormulaWithoutComponentsGivesNoGrade)
{
    // F0 holds the exam type 001 alone, so there is no coursework column and the exam keeps the
    // full weight of 1.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F0', '001', 1)"));
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET MaCT1 = 'F0' WHERE MaLHP = ?"), {kKind1});
    Sheet s = gradeentry::load(kKind1, Variant{1, 1});
    EXPECT_EQ(s.column(QStringLiteral("C01")), -1);
    EXPECT_FLOAT_EQ(s.columns.at(s.column(QStringLiteral("CT1"))).weight, 1.0f);
    // Both students get an 8 with weight 1. Even so the first has no grade, because a formula
    // without components computes none; the other differs only by the forced fail.
    type(s, 0, QStringLiteral("CT1"), QStringLiteral("8"));
    type(s, 1, QStringLiteral("CT1"), QStringLiteral("8"));
    type(s, 1, QStringLiteral("DiemF"), QStringLiteral("1"));
    ASSERT_TRUE(gradeentry::save(s, {}).conflicts.isEmpty());
    for (const char *column : {"DHP1", "DHP", "DHPchu"})
        EXPECT_TRUE(cell(s, 0, QLatin1String(column)).isEmpty()) << column;
    // Checked as NULL, since a stored 0 would count as a failed grade.
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT DHP FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1}).isNull());
    EXPECT_TRUE(result(kOne).isEmpty());
    // A forced fail still fails.
    EXPECT_EQ(cell(s, 1, QStringLiteral("DHP")), QStringLiteral("0.0"));
    EXPECT_EQ(cell(s, 1, QStringLiteral("DHPchu")), QStringLiteral("F"));
    // The engine's recomputation of a stored row agrees.
    testkit::asGradeSave({kKind1}, {kCourse}, [] { modDiem::TinhDiemLHP1(kOne, kKind1, 1); });
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT DHP1 FROM KetquaLopHP1 WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1}).isNull());
}

TEST_P(GradeEntry, ByRoomWritesOnlyTheSectionsOfTheAccountsScope)
{
    const QString other = QStringLiteral("121CDM100103");
    const QString kThree = QStringLiteral("C12ABC01_003");
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', '003', 'Lê', 'Cường')"), {kThree});
    // This section is open for entry but is never given to the account with scope(). Its name is
    // what the save and the delete report as left out.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, Tenlop, LockND) VALUES (?, '121', ?, 1, 'F1', 'Lớp ba', 0)"),
                            {other, kCourse});
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Phongthi1 (MaPT1, Phongthi) VALUES ('121100101', 'P.01')"));
    testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1, MaPT1, TTPT1) VALUES (?, ?, 1, 1, '121100101', 1)"),
                            {kThree, other});
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET MaPT1 = '121100101', TTPT1 = 2 WHERE MaSV = ? AND MaLHP = ?"), {kOne, kKind1});
    // The teachers' deadline of the section in scope has passed: it binds teachers only.
    testkit::seeded(conn(), QStringLiteral("UPDATE LopHP SET LockND = 1 WHERE MaLHP = ?"), {kKind1});
    grant(QStringLiteral("QL_KQHT_NDL1P_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1P_THI"));

    // The room shows both candidates, including the one whose section the account may not write.
    // The limit is applied when writing.
    Sheet s = gradeentry::loadRoomSheet(QStringLiteral("121"), kCourse, 1);
    ASSERT_EQ(gradeentry::chooseRoom(s, QStringLiteral("121100101"), QStringLiteral("P.01")), QString());
    ASSERT_EQ(s.students.size(), 2);
    for (int k : {0, 1})
        for (const char *column : {"C01", "C02", "CT1"})
            type(s, k, QLatin1String(column), QStringLiteral("6"));
    const gradeentry::SaveResult r = gradeentry::save(s, {});
    // A section outside the scope is no conflict and does not stop the save; it is reported in
    // skipped while the other section is stored.
    EXPECT_TRUE(r.conflicts.isEmpty());
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.skipped, QStringList{QStringLiteral("Lớp ba")});
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kOne, kKind1), QStringLiteral("6"));
    // Marks of 6 throughout give 6.0. The section in scope is written although its LockND is 1.
    EXPECT_EQ(stored(QStringLiteral("SinhvienLopHP"), QStringLiteral("DHP"), kOne, kKind1).toFloat(), 6.0f);
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1 WHERE MaLHP = ?"), {other}).toInt(), 0);
    EXPECT_TRUE(result(kThree).isEmpty());
    // Every row of the sheet then shows what is stored, the one left out as well.
    Sheet again = gradeentry::loadRoomSheet(QStringLiteral("121"), kCourse, 1);
    ASSERT_EQ(gradeentry::chooseRoom(again, QStringLiteral("121100101"), QStringLiteral("P.01")), QString());
    for (int k : {0, 1}) {
        EXPECT_EQ(s.students.at(k).cells, again.students.at(k).cells) << k;
        // The remembered state is compared as well as the cells. If it still held the typed marks
        // of the row left out, a later save would compare against values that were never stored.
        EXPECT_EQ(s.students.at(k).loaded, again.students.at(k).loaded) << k;
    }

    // The delete leaves the section outside the scope alone too.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, CT1) VALUES (?, ?, 3)"), {other, kThree});
    // The mark was seeded after the sheet's last save, yet the delete is not refused as stale,
    // because the section left out takes no part in it. Its name is returned to the caller.
    EXPECT_EQ(gradeentry::deleteGrades(s, {}), QStringList{QStringLiteral("Lớp ba")});
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT COUNT(*) FROM KetquaLopHP1 WHERE MaLHP = ?"), {kKind1}).toInt(), 0);
    EXPECT_EQ(stored(QStringLiteral("KetquaLopHP1"), QStringLiteral("CT1"), kThree, other), QStringLiteral("3"));
}

CAD_DB_TEST(GradeEntry);

// A plain TEST without the fixture, since validMark works on text alone and needs no database.
TEST(GradeEntryMarks, TypedMarkIsEmptyOrFromZeroToTen)
{
    // Spaces around a mark are ignored, and spaces alone count as empty, which means no mark. Both
    // ends of the range are valid, and the decimal sign has to be a point.
    const struct {
        const char *text;
        bool ok;
    } cases[] = {{"", true}, {"   ", true}, {"0", true}, {"10", true}, {" 7.5 ", true}, {"10.5", false},
                 {"-1", false}, {"abc", false}, {"7,5", false}};
    for (const auto &c : cases)
        EXPECT_EQ(gradeentry::validMark(QString::fromLatin1(c.text)), c.ok) << c.text;
}

} // namespace gradeentry_test
