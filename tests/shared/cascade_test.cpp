// Deleting a student, a teacher or an enrolment: all or nothing, log after commit.
#include "testkit/ServicesDb.h"
#include "testkit/ShownPerson.h"

#include "shared/db/Recordset.h"
#include "testkit/Guard.h"
#include "shared/modGlobal.h"
#include "shared/modHoso.h"
#include "students/StudentRecord.h"
#include "teachers/TeacherRecord.h"

namespace {

// The tables whose rows rowsOf counts; Sinhvien is added there separately. A new table keyed by
// MaSV belongs here too, or rows left behind in it would go unnoticed.
const char *const kStudentTables[] = {
    "Diemdanh", "Dangkyhoc", "Danhsachthu", "Hocphi", "Ketqua", "KetquaLopHP1", "KetquaLopHP2", "KetquaLopHP1DC",
    "KetquaLopHP2DC", "QTCongtac", "QTHoctap", "QTKhenthuong", "QTKyluat", "QTTamtru", "QuanheGD", "TongketHK",
    "TongketNH", "SinhvienLopHP", "Hoidong", "Baove",
};

// Two students, two teachers and three sections, linked so that a delete has something to remove,
// to refuse or to recalculate. The helpers delete through the same functions as the program and
// then count what is left. Tests that expect a failure compare the counts before and after, look
// for log rows and check that no transaction stays open.
class Cascades : public testkit::ServicesDb {
protected:
    void SetUp() override
    {
        ServicesDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        row("Lop", {{"MaL", QStringLiteral("C12ABC01")}, {"Tenlop", QStringLiteral("KT12A")}, {"MaGV", QStringLiteral("CDM001")},
                    {"GVCN", QStringLiteral("Phạm Hoa")}});
        row("Giaovien", {{"MaGV", QStringLiteral("CDM001")}, {"Holot", QStringLiteral("Phạm Thị")}, {"Ten", QStringLiteral("Hoa")}});
        row("Giaovien", {{"MaGV", QStringLiteral("CDM002")}, {"Holot", QStringLiteral("Lê")}, {"Ten", QStringLiteral("Minh")}});
        // The students come before their dependent rows, whose foreign keys refer to them. The
        // apostrophe in the name also tests the quoting on the way into the log.
        for (const char *sv : {"C12ABC01_001", "C12ABC01_002"})
            row("Sinhvien", {{"MaSV", QLatin1String(sv)}, {"Holot", QStringLiteral("D'Arcy")}, {"Ten", QStringLiteral("Nguyễn")},
                             {"MaGVHD", QStringLiteral("CDM001")}});
        // The first three characters of a section code are its term, so "111CDM210501" gets MaHK
        // "111". Dadangky is preset to 2 in all three sections, so one removed enrolment shows as
        // 1.
        for (const char *lhp : {"111CDM210501", "112CDM210601", "121CDM210701"})
            row("LopHP", {{"MaLHP", QLatin1String(lhp)}, {"MaHK", QString::fromLatin1(lhp).left(3)}, {"Dadangky", 2}});
        // Every student-keyed table holds a row of each student.
        row("ChuctrachHD", {{"MaCTHD", QStringLiteral("CT")}, {"Chuctrach", QStringLiteral("Chủ tịch")}});
        const QString lhp = QStringLiteral("111CDM210501");
        for (const char *sv : {"C12ABC01_001", "C12ABC01_002"}) {
            const QString s = QLatin1String(sv);
            row("Diemdanh", {{"MaSV", s}, {"MaLHP", lhp}, {"Ngay", QDate(2011, 9, 12)}, {"Buoi", 0}});
            row("Dangkyhoc", {{"MaSV", s}, {"MaLHP", lhp}});
            row("Danhsachthu", {{"MaBKT", QStringLiteral("BK1")}, {"MaSV", s}});
            row("Ketqua", {{"MaSV", s}, {"MaHP", QStringLiteral("2105")}});
            for (const char *t : {"KetquaLopHP1", "KetquaLopHP2"})
                row(t, {{"MaSV", s}, {"MaLHP", lhp}});
            for (const char *t : {"KetquaLopHP1DC", "KetquaLopHP2DC"})
                row(t, {{"MaSV", s}, {"MaLHP", lhp}, {"MaUser", QStringLiteral("admin")}});
            for (const char *t : {"QTCongtac", "QTHoctap", "QTKhenthuong", "QTKyluat", "QTTamtru", "QuanheGD"})
                row(t, {{"MaSV", s}});
            row("TongketHK", {{"MaSV", s}, {"MaHK", QStringLiteral("111")}});
            row("TongketNH", {{"MaSV", s}, {"MaNH", QStringLiteral("11")}});
            row("Hoidong", {{"MaSV", s}, {"Lanthu", 1}, {"MaCTHD", QStringLiteral("CT")}, {"MaGV", QStringLiteral("CDM002")}});
            row("Baove", {{"MaSV", s}, {"Lanthu", 1}});
        }
        // Student 001: paid 1,500,000 for three enrolments of 500,000 each.
        const struct { const char *lhp; int tthp; qint64 danop; qint64 conlai; } enrol[] = {
            {"111CDM210501", 1, 500000, 0}, {"112CDM210601", 1, 500000, 0}, {"121CDM210701", 1, 500000, 0}};
        for (const auto &e : enrol)
            row("SinhvienLopHP", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"MaLHP", QLatin1String(e.lhp)}, {"TTHP", e.tthp},
                                  {"HocphiDanop", e.danop}, {"HocphiConlai", e.conlai}});
        // The second student has paid nothing and still owes 500,000, and must stay that way when
        // the first one's rows change.
        row("SinhvienLopHP", {{"MaSV", QStringLiteral("C12ABC01_002")}, {"MaLHP", QStringLiteral("111CDM210501")},
                              {"HocphiDanop", 0}, {"HocphiConlai", 500000}});
        // One payment row under term 111 covers enrolments of three terms, so money is spread over
        // the student's sections and not tied to the term it was paid in.
        row("Hocphi", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"MaHK", QStringLiteral("111")}, {"MaKT", QStringLiteral("555")},
                       {"Lan", 1}, {"Sotien", 1500000}});
        // This payment has another MaKT and is no part of the money spread over sections: the
        // totals expected in the tuition tests leave these 70,000 out.
        row("Hocphi", {{"MaSV", QStringLiteral("C12ABC01_001")}, {"MaHK", QStringLiteral("000")}, {"MaKT", QStringLiteral("100")},
                       {"Lan", 1}, {"Sotien", 70000}});
        row("Hocphi", {{"MaSV", QStringLiteral("C12ABC01_002")}, {"MaHK", QStringLiteral("111")}, {"MaKT", QStringLiteral("555")},
                       {"Lan", 1}, {"Sotien", 0}});
    }

    int rowsOf(const QString &maSV)
    {
        int n = 0;
        // Tables that a test has dropped are skipped, so the same count works after breakTable;
        // without the check the query itself would fail.
        for (const char *t : kStudentTables)
            if (conn().tableExists(QLatin1String(t)))
                n += count(QStringLiteral("SELECT count(*) FROM %1 WHERE MaSV = ?").arg(QLatin1String(t)), {maSV});
        return n + count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaSV = ?"), {maSV});
    }
    int dadangky(const char *lhp) { return count(QStringLiteral("SELECT Dadangky FROM LopHP WHERE MaLHP = ?"), {QLatin1String(lhp)}); }
    int logRows() { return count(QStringLiteral("SELECT count(*) FROM Nhatky")); }
    // A table the delete needs is gone, so the delete fails part-way.
    void breakTable(const char *table) { seed(QStringLiteral("DROP TABLE %1").arg(QLatin1String(table))); }
    // For statements that prepare or spoil data, as opposed to the calls under test.
    void seed(const QString &sql) { testkit::seeded(conn(), sql); }
    // As their record windows delete them, compared as they loaded them.
    static recordsave::Snapshot studentShown(const QString &maSV)
    {
        return studentrecord::SnapshotOf(studentrecord::LoadRecord(maSV), studentrecord::UndergraduateFields());
    }
    // Reads the record as it stands now, and DeleteRecord later compares it with the stored one.
    static recordsave::Snapshot teacherShown(const QString &maGV)
    {
        return teacherrecord::SnapshotOf(teacherrecord::LoadRecord(maGV, false));
    }
    // Takes the snapshot right before the delete, so nothing can have changed in between.
    void deleteStudent(const QString &maSV) { deleteStudent(maSV, studentShown(maSV)); }
    // Takes a snapshot made earlier, for tests that alter the database between showing the record
    // and deleting it.
    void deleteStudent(const QString &maSV, const recordsave::Snapshot &shown)
    {
        studentrecord::DeleteRecord(maSV, shown, studentrecord::UndergraduateFields());
    }
    // The load happens inside this call, so an error in loading would look like an error in
    // deleting. Tests that drop a table take the snapshot first and call DeleteRecord themselves.
    void deleteTeacher(const QString &maGV) { teacherrecord::DeleteRecord(maGV, teacherShown(maGV)); }
    // Under the section's lock, in a locked write of its own.
    bool deleteEnrolment(const QString &maSV, const QString &maLHP) { return modGlobal::XoaSVLopHP(testkit::shownStudent(maSV), maLHP); }
};

TEST_P(Cascades, StudentGoesWithEverythingThatHangsOnIt)
{
    // The other student's rows sit in the same tables, so this number catches a delete that
    // reaches too far.
    const int before = rowsOf(QStringLiteral("C12ABC01_002"));
    deleteStudent(QStringLiteral("C12ABC01_001"));
    EXPECT_EQ(rowsOf(QStringLiteral("C12ABC01_001")), 0);
    EXPECT_EQ(rowsOf(QStringLiteral("C12ABC01_002")), before);
    // Each section the student was enrolled in counts one student less.
    EXPECT_EQ(dadangky("111CDM210501"), 1);
    EXPECT_EQ(dadangky("112CDM210601"), 1);
    EXPECT_EQ(dadangky("121CDM210701"), 1);
    db::Recordset log = conn().query(QStringLiteral("SELECT Congviec, Ghichu, Cuaso FROM Nhatky"));
    ASSERT_EQ(log.RecordCount(), 1);
    EXPECT_EQ(log[QStringLiteral("Congviec")].toString(), QStringLiteral("Xoá sinh viên"));
    // The note is the full name and the class name. The student row sets no MaL, yet the class is
    // found: its code "C12ABC01" is the start of the student's code.
    EXPECT_EQ(log[QStringLiteral("Ghichu")].toString(), QStringLiteral("D'Arcy Nguyễn - KT12A"));

    // A student with nothing but the record row.
    row("Sinhvien", {{"MaSV", QStringLiteral("C12ABC01_003")}, {"Ten", QStringLiteral("Lẻ")}});
    // Having no dependent rows and no enrolment is not an error, and the delete is still logged,
    // as the second log row shows.
    deleteStudent(QStringLiteral("C12ABC01_003"));
    EXPECT_EQ(rowsOf(QStringLiteral("C12ABC01_003")), 0);
    EXPECT_EQ(logRows(), 2);
}

TEST_P(Cascades, FailedStudentDeleteChangesNothing)
{
    // Taken while all tables exist, so the exception expected below can come from the delete
    // alone.
    const recordsave::Snapshot shown = studentShown(QStringLiteral("C12ABC01_001"));
    breakTable("Baove");
    // Counted after the table is dropped, because its row is missing from both counts then and
    // they can be equal.
    const int before = rowsOf(QStringLiteral("C12ABC01_001"));
    // Makes sure that there is something to lose: without Baove the student has 23 rows, among
    // them three enrolments, two payments and the record itself. With none, the comparison below
    // would prove nothing.
    ASSERT_GT(before, 20);
    EXPECT_THROW(deleteStudent(QStringLiteral("C12ABC01_001"), shown), db::DbError);
    EXPECT_EQ(rowsOf(QStringLiteral("C12ABC01_001")), before);
    EXPECT_EQ(dadangky("111CDM210501"), 2);
    EXPECT_EQ(logRows(), 0);
    EXPECT_EQ(conn().transactionDepth(), 0);
}

TEST_P(Cascades, TeacherLeavesNoReferenceBehind)
{
    // Clears the supervision, which also blocks a delete, so that the class is the one reference
    // left to refuse it.
    seed(QStringLiteral("UPDATE Sinhvien SET MaGVHD = NULL"));
    row("QTCongtacGV", {{"MaGV", QStringLiteral("CDM001")}});
    row("QuanheGDGV", {{"MaGV", QStringLiteral("CDM001")}});
    // The adviser of a class stays until the class has another one.
    EXPECT_THROW(deleteTeacher(QStringLiteral("CDM001")), db::DbError);
    EXPECT_EQ(value(QStringLiteral("SELECT MaGV FROM Lop")).toString(), QStringLiteral("CDM001"));
    EXPECT_EQ(value(QStringLiteral("SELECT GVCN FROM Lop")).toString(), QStringLiteral("Phạm Hoa"));
    // The teacher's own history rows do not block the delete, but a refusal must leave them in
    // place.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV")), 1);
    EXPECT_EQ(logRows(), 0);
    // With the class handed over, the same delete succeeds, which shows that the adviser role was
    // what held it back.
    seed(QStringLiteral("UPDATE Lop SET MaGV = 'CDM002', GVCN = 'Lê Minh'"));
    deleteTeacher(QStringLiteral("CDM001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'CDM001'")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGDGV")), 0);
    // These seats belong to the other teacher, one for each student, and must survive.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong")), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT Ghichu FROM Nhatky WHERE Congviec = ?"), {QStringLiteral("Xoá giáo viên")}).toString(),
              QStringLiteral("Phạm Thị Hoa"));
}

TEST_P(Cascades, TeacherStillTeachingInvigilatingSupervisingOrOnACommitteeIsRefused)
{
    // Gives CDM002 a section to teach, besides the committee seats from SetUp. CDM001 becomes an
    // invigilator through MaGV2, the second of the two columns that can name one.
    seed(QStringLiteral("UPDATE LopHP SET MaGV = 'CDM002' WHERE MaLHP = '121CDM210701'"));
    row("Phongthi2", {{"MaPT2", QStringLiteral("1212107A1")}, {"MaGV2", QStringLiteral("CDM001")}});
    for (const char *gv : {"CDM002", "CDM001"}) {
        EXPECT_THROW(deleteTeacher(QLatin1String(gv)), db::DbError) << gv;
        // A refusal must leave the teacher's row, not just throw.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = ?"), {QLatin1String(gv)}), 1);
    }
    // Supervising a thesis, then sitting on a committee, each keeps the teacher.
    seed(QStringLiteral("DELETE FROM Phongthi2"));
    EXPECT_THROW(deleteTeacher(QStringLiteral("CDM001")), db::DbError);
    seed(QStringLiteral("UPDATE Sinhvien SET MaGVHD = NULL"));
    row("Hoidong", {{"MaSV", QStringLiteral("C12ABC01_002")}, {"Lanthu", 2}, {"MaCTHD", QStringLiteral("CT")},
                    {"MaGV", QStringLiteral("CDM001")}});
    EXPECT_THROW(deleteTeacher(QStringLiteral("CDM001")), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'CDM001'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong WHERE MaGV = 'CDM001'")), 1);
    // A refused delete is not logged, however often it was tried.
    EXPECT_EQ(logRows(), 0);
}

TEST_P(Cascades, FailedTeacherDeleteChangesNothing)
{
    // Supervision and class are cleared first, so the delete gets past the refusals and fails on
    // the missing table instead.
    seed(QStringLiteral("UPDATE Sinhvien SET MaGVHD = NULL"));
    seed(QStringLiteral("UPDATE Lop SET MaGV = NULL"));
    row("QTCongtacGV", {{"MaGV", QStringLiteral("CDM001")}});
    const recordsave::Snapshot shown = teacherShown(QStringLiteral("CDM001"));
    breakTable("QuanheGDGV");
    EXPECT_THROW(teacherrecord::DeleteRecord(QStringLiteral("CDM001"), shown), db::DbError);
    // If the delete had removed this row before failing, it must be back; both teachers must still
    // be there too.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien")), 2);
    EXPECT_EQ(logRows(), 0);
}

// Follows the money when a paid section goes. Payments of 1,000,000 stand as 500,000, 300,000 and
// 200,000 on the three sections, oldest first. Removing the oldest frees 500,000: 200,000
// completes the middle one and 300,000 the newest, so both end fully paid.
TEST_P(Cascades, EnrolmentDeleteMovesTuitionAndCountsOnce)
{
    // The student owes 300,000 on the newest enrolment and 200,000 on the
    // middle one, and paid in full for the three.
    seed(QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = 300000, HocphiConlai = 200000 "
                               "WHERE MaSV = 'C12ABC01_001' AND MaLHP = '112CDM210601'"));
    seed(QStringLiteral("UPDATE SinhvienLopHP SET HocphiDanop = 200000, HocphiConlai = 300000 "
                               "WHERE MaSV = 'C12ABC01_001' AND MaLHP = '121CDM210701'"));
    // Lowered to the sum of the three paid amounts. With the 1,500,000 from SetUp the
    // recalculation would have more money to hand out than was freed.
    seed(QStringLiteral("UPDATE Hocphi SET Sotien = 1000000 WHERE MaSV = 'C12ABC01_001' AND MaKT = '555'"));
    deleteEnrolment(QStringLiteral("C12ABC01_001"), QStringLiteral("111CDM210501"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001'")), 2);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KetquaLopHP1 WHERE MaSV = 'C12ABC01_001'")), 0);
    // The other student's result in the same section stays, so the delete must go by student and
    // section together.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KetquaLopHP1 WHERE MaSV = 'C12ABC01_002'")), 1);
    EXPECT_EQ(dadangky("111CDM210501"), 1);
    // The 500,000 freed goes to the oldest term that still owes first.
    const auto danop = [&](const char *lhp) {
        return count(QStringLiteral("SELECT HocphiDanop FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001' AND MaLHP = ?"),
                     {QLatin1String(lhp)});
    };
    const auto conlai = [&](const char *lhp) {
        return count(QStringLiteral("SELECT HocphiConlai FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001' AND MaLHP = ?"),
                     {QLatin1String(lhp)});
    };
    EXPECT_EQ(danop("112CDM210601"), 500000);
    EXPECT_EQ(conlai("112CDM210601"), 0);
    EXPECT_EQ(danop("121CDM210701"), 500000);
    EXPECT_EQ(conlai("121CDM210701"), 0);
    // A pair without an enrolment lowers no count; a count never goes below 0.
    deleteEnrolment(QStringLiteral("C12ABC01_001"), QStringLiteral("111CDM210501"));
    EXPECT_EQ(dadangky("111CDM210501"), 1);
    // Sets the counter to 0 although an enrolment still exists, so that lowering it once more
    // would give -1.
    seed(QStringLiteral("UPDATE LopHP SET Dadangky = 0 WHERE MaLHP = '112CDM210601'"));
    deleteEnrolment(QStringLiteral("C12ABC01_001"), QStringLiteral("112CDM210601"));
    EXPECT_EQ(dadangky("112CDM210601"), 0);
    // Unlike the deletes of students and teachers, removing an enrolment writes no log row of its
    // own.
    EXPECT_EQ(logRows(), 0);
    // A student with a grade in the section stays, with his marks.
    seed(QStringLiteral("UPDATE SinhvienLopHP SET DHP = 7 WHERE MaSV = 'C12ABC01_001' AND MaLHP = '121CDM210701'"));
    // The refusal comes back as false and not as an exception, so a caller has to look at the
    // result.
    EXPECT_FALSE(deleteEnrolment(QStringLiteral("C12ABC01_001"), QStringLiteral("121CDM210701")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001'")), 1);
}

// The sections hold 1,500,000 as paid, so 800,000 must come off: 500,000 from term 121, which
// drops to 0, and 300,000 from term 112, which keeps 200,000 and owes 300,000. Term 111 is not
// touched.
TEST_P(Cascades, RefundShortfallComesFromNewestTerms)
{
    // Payments fell to 700,000: 800,000 are taken back, newest term first.
    seed(QStringLiteral("UPDATE Hocphi SET Sotien = 700000 WHERE MaSV = 'C12ABC01_001' AND MaKT = '555'"));
    // No such enrolment exists. The call removes nothing and serves to start the recalculation,
    // which therefore runs even when there was nothing to delete.
    deleteEnrolment(QStringLiteral("C12ABC01_001"), QStringLiteral("999NONE00001"));
    const auto danop = [&](const char *lhp) {
        return count(QStringLiteral("SELECT HocphiDanop FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001' AND MaLHP = ?"),
                     {QLatin1String(lhp)});
    };
    EXPECT_EQ(danop("121CDM210701"), 0);
    EXPECT_EQ(danop("112CDM210601"), 200000);
    EXPECT_EQ(danop("111CDM210501"), 500000);
    EXPECT_EQ(count(QStringLiteral("SELECT HocphiConlai FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001' AND MaLHP = '112CDM210601'")),
              300000);
}

TEST_P(Cascades, FailedEnrolmentDeleteChangesNothing)
{
    breakTable("Hocphi"); // the tuition re-spreading fails after the deletes
    // The enrolment, the result row and the section's counter are checked one by one, since each
    // is changed by a separate step that has to be undone.
    EXPECT_THROW(deleteEnrolment(QStringLiteral("C12ABC01_001"), QStringLiteral("111CDM210501")), db::DbError);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = 'C12ABC01_001'")), 3);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM KetquaLopHP1 WHERE MaSV = 'C12ABC01_001'")), 1);
    EXPECT_EQ(dadangky("111CDM210501"), 2);
    EXPECT_EQ(conn().transactionDepth(), 0);
}

CAD_DB_TEST(Cascades);

} // namespace
