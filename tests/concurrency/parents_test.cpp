// A new row whose parent a second workstation deleted between the window's
// load and its save: the save refuses through the shared refusal, naming the
// parent, and stores nothing.
#include "RaceData.h"
#include "testkit/Guard.h"
#include "testkit/SavedRows.h"
#include "testkit/SchemaTest.h"

#include "catalogues/modChuyennganhDS.h"
#include "catalogues/modDonvi.h"
#include "catalogues/modLop.h"
#include "curriculum/modCTDT.h"
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "students/StudentList.h"
#include "teachers/TeacherList.h"
#include "timetable/SlotEdit.h"
#include "timetableviews/modPhonghoc.h"

using namespace racedata;

namespace {

// An empty fixture of its own name, so that the cases below form a suite that can be instantiated
// apart from other SchemaTest suites.
class NewRows : public testkit::SchemaTest {};

// Runs a table of saves through one loop: the second connection deletes the parent, the save is
// called on a form or row built as if the parent still stood, and the refusal's words and the row
// counts are compared. All the cases share one database, seeded once at the top.
TEST_P(NewRows, ARowWhoseParentWasDeletedElsewhereIsRefusedAndNothingIsStored)
{
    institution();
    signIn(QStringLiteral("admin"));
    // Two groups are needed because two cases each delete one: 001 goes before a room is added to
    // it, 002 before a group is added under it. The loop puts no deleted parent back, so each case
    // has a parent of its own.
    put("Nhomphong", {{"MaNP", QStringLiteral("001")}, {"Nhomphong", QStringLiteral("Nhà A")}, {"MaNPcha", QStringLiteral("0")},
                      {"MaNPgoc", QStringLiteral("001")}});
    put("Nhomphong", {{"MaNP", QStringLiteral("002")}, {"Nhomphong", QStringLiteral("Nhà B")}, {"MaNPcha", QStringLiteral("0")},
                      {"MaNPgoc", QStringLiteral("002")}});
    put("Donvi", {{"MaDV", QStringLiteral("KTE")}, {"Donvi", QStringLiteral("Khoa Kinh tế")}, {"MaDVcha", QStringLiteral("0")}});
    put("Loaiphong", {{"MaLP", QStringLiteral("LT")}, {"Loaiphong", QStringLiteral("Lý thuyết")}, {"TT", 1}});
    put("Phonghoc", {{"MaPH", QStringLiteral("A101")}, {"Tenphong", QStringLiteral("A101")}, {"Socho", 40}, {"MaLP", QStringLiteral("LT")},
                     {"MaNP", QStringLiteral("001")}});
    course(QStringLiteral("0101"), QStringLiteral("Lập trình"));
    // A second course beside 0101, which already has a section; this one is deleted by the
    // curriculum case.
    put("Hocphan", {{"MaHP", QStringLiteral("0102")}, {"Hocphan", QStringLiteral("Cơ sở dữ liệu")}});
    put("Nganhhoc", {{"MaNG", QStringLiteral("CKTO")}, {"Tennganh", QStringLiteral("Kế toán")}, {"SoHK", 8}});
    put("Nganhhoc", {{"MaNG", QStringLiteral("CQTK")}, {"Tennganh", QStringLiteral("Quản trị kinh doanh")}, {"SoHK", 8}});
    // The code returned is used three times by the class meeting case: in the Delete, in the
    // expected refusal and in the slot that is saved.
    const QString maLHP = section(kTerm, QStringLiteral("0101"), 1, 40);
    // Names and values pair by position: Holot takes Lê, Ten takes Mới. The student and the
    // teacher case share them.
    const QStringList names{QStringLiteral("Holot"), QStringLiteral("Ten")};
    const db::Params values{QStringLiteral("Lê"), QStringLiteral("Mới")};

    struct Case {
        const char *what;
        QString elsewhere; // the second workstation's Delete of the parent
        QString named;     // how the refusal names it
        QString stored;    // the rows of the kind the save adds
        // Only stored here and called in the loop after the Delete. Some of the lambdas hold the
        // locals above by reference, so they must not outlive this test body.
        std::function<void()> save;
    };
    const Case cases[] = {
        {"a student of the class list", QStringLiteral("DELETE FROM Lop WHERE MaL = 'C23CNT01'"), QStringLiteral("Lớp C23CNT01"),
         QStringLiteral("SELECT count(*) FROM Sinhvien"),
         [&] {
             // The insert is called directly instead of through a whole list save, so insideSave
             // supplies the surrounding save and is told the table written.
             testkit::insideSave(gConnection, {QStringLiteral("Sinhvien")}, [&] {
                 studentlist::InsertNewStudent(kLop + QStringLiteral("_001"), kLop, 1, names, values);
             });
         }},
        {"a teacher of the unit's list", QStringLiteral("DELETE FROM Donvi WHERE MaDV = 'CNT'"), QStringLiteral("Đơn vị CNT"),
         QStringLiteral("SELECT count(*) FROM Giaovien"),
         [&] {
             testkit::insideSave(gConnection, {QStringLiteral("Giaovien")}, [&] {
                 // The unit is not passed by itself: only the CNT before the underscore names it,
                 // and the refusal must still say Đơn vị CNT.
                 teacherlist::InsertNewTeacher(QStringLiteral("CNT_001"), 1, names, values);
             });
         }},
        {"a room of the group's list", QStringLiteral("DELETE FROM Nhomphong WHERE MaNP = '001'"), QStringLiteral("Nhóm phòng 001"),
         QStringLiteral("SELECT count(*) FROM Phonghoc"),
         [&] {
             // A102 is a new code beside the seeded A101, so a duplicate key cannot be the cause
             // of the refusal. The group is given to the table, not to the row.
             QVector<gridsave::Row> rows{testkit::addedRow({QStringLiteral("A102"), QStringLiteral("40"), QStringLiteral("LT"), QString()})};
             gridsave::save(phonghoc::roomsTable(QStringLiteral("001"), true), rows);
         }},
        {"a class meeting of the section", QStringLiteral("DELETE FROM LopHP WHERE MaLHP = '%1'").arg(maLHP),
         QStringLiteral("Lớp học phần ") + maLHP, QStringLiteral("SELECT count(*) FROM TKB"),
         [&] {
             (void)timetable::saveSlot({maLHP, QDate(2024, 9, 2), 1}, {QStringLiteral("A101"), 2, {}, 6}, false, {});
         }},
        {"a unit under a unit", QStringLiteral("DELETE FROM Donvi WHERE MaDV = 'KTE'"), QStringLiteral("Đơn vị KTE"),
         QStringLiteral("SELECT count(*) FROM Donvi"),
         [] {
             catalogues::donvi::Unit u;
             u.code = QStringLiteral("KT1");
             u.name = QStringLiteral("Bộ môn Kế toán");
             catalogues::donvi::Save(u, true, QStringLiteral("KTE"), {});
         }},
        {"a room group under a group", QStringLiteral("DELETE FROM Nhomphong WHERE MaNP = '002'"), QStringLiteral("Nhóm phòng 002"),
         QStringLiteral("SELECT count(*) FROM Nhomphong"),
         [] { phonghoc::SaveGroup(true, QStringLiteral("002"), QStringLiteral("Tầng 1"), {}, {}); }},
        {"a class with its home teacher", QStringLiteral("DELETE FROM Giaovien WHERE MaGV = 'GV01'"), QStringLiteral("Giáo viên Trần An"),
         QStringLiteral("SELECT count(*) FROM Lop"),
         [] {
             catalogues::lop::Class c;
             c.ma_L = QStringLiteral("CNTT-B");
             c.tenlop = QStringLiteral("CNTT 2023 B");
             c.maGV = QStringLiteral("GV01");
             // This read runs inside the save step, so it looks for GV01 after the other
             // workstation's Delete. The refusal is expected to give the teacher's name, as in
             // gvcn, and not the code.
             c.teacher = persons::find(persons::read(gConnection, persons::Kind::Teacher, {c.maGV}), c.maGV);
             c.gvcn = QStringLiteral("Trần An");
             catalogues::lop::Save(c, true, QStringLiteral("C23CNT"), {});
         }},
        {"a course of a class's curriculum", QStringLiteral("DELETE FROM Hocphan WHERE MaHP = '0102'"), QStringLiteral("Học phần 0102"),
         QStringLiteral("SELECT count(*) FROM CTDTLop"),
         [] {
             // The missing parent is the course code in the first cell, not the class the table is
             // opened for.
             QVector<gridsave::Row> rows{testkit::addedRow({QStringLiteral("0102"), QStringLiteral("1"), QStringLiteral("3"), QStringLiteral("0"),
                                                            QStringLiteral("0"), QString(), QStringLiteral("3"), QString(), QStringLiteral("2")})};
             gridsave::save(modCTDT::BangPhan(modCTDT::Loai::Lop, kLop, QStringLiteral("000"), QStringLiteral("Lưu"), {}), rows);
         }},
        {"a class of an intake", QStringLiteral("DELETE FROM Khoahoc WHERE MaKH = 'C24'"), QStringLiteral("Khóa học C24"),
         QStringLiteral("SELECT count(*) FROM Lop"),
         [] {
             catalogues::lop::Class c;
             c.ma_L = QStringLiteral("CNTT-24");
             c.tenlop = QStringLiteral("CNTT 2024 A");
             // The third argument joins intake and major: C24CNT begins with the intake C24, which
             // is the part deleted here.
             catalogues::lop::Save(c, true, QStringLiteral("C24CNT"), {});
         }},
        {"a class of a major", QStringLiteral("DELETE FROM Nganhhoc WHERE MaNG = 'CKTO'"), QStringLiteral("Ngành CKTO"),
         QStringLiteral("SELECT count(*) FROM Lop"),
         [] {
             catalogues::lop::Class c;
             c.ma_L = QStringLiteral("KT-23");
             c.tenlop = QStringLiteral("Kế toán 2023 A");
             // The same kind of argument with the other half gone: the intake C23 stays, and the
             // refusal names the major CKTO, made of the leading C and the KTO of C23KTO.
             catalogues::lop::Save(c, true, QStringLiteral("C23KTO"), {});
         }},
        {"a specialisation of a major", QStringLiteral("DELETE FROM Nganhhoc WHERE MaNG = 'CQTK'"), QStringLiteral("Ngành CQTK"),
         QStringLiteral("SELECT count(*) FROM Chuyennganh"),
         [] {
             QVector<gridsave::Row> rows{testkit::addedRow({QStringLiteral("Marketing"), QString()})};
             gridsave::save(catalogues::chuyennganh::saveTable(QStringLiteral("CQTK")), rows);
         }},
    };
    // One second connection serves all the cases. The Deletes go through it, so they come from
    // outside the session that saves.
    std::unique_ptr<db::Connection> b = openSecond();
    for (const Case &c : cases) {
        // The cases share the same assertions, so a failure could not be told apart without the
        // case's name.
        SCOPED_TRACE(c.what);
        testkit::seeded(*b, c.elsewhere);
        // Counted after the Delete: a parent of the kind added goes with it.
        const qint64 before = number(c.stored);
        // The log is counted too, since a refused save must not leave an entry for something it
        // did not store.
        const qint64 logs = number(QStringLiteral("SELECT count(*) FROM Nhatky"));
        try {
            c.save();
            // A non-fatal failure: the counts below are still compared and the remaining cases
            // still run. An exception other than DbError is not caught here and would end the
            // whole test.
            ADD_FAILURE() << "saved under a parent that is gone";
        } catch (const db::DbError &e) {
            // A record's parent gone (recordsave::ParentGone) or a grid row's
            // (the grid save's refusal): the same words either way.
            EXPECT_TRUE(e.text().contains(c.named + QStringLiteral(" vừa bị xóa ở máy khác hoặc cửa sổ khác"))) << e.text().toStdString();
        }
        EXPECT_EQ(number(c.stored), before);
        EXPECT_EQ(number(QStringLiteral("SELECT count(*) FROM Nhatky")), logs);
        // A refusal has to close the transaction it began; one left open would carry over into the
        // next case's save on the same connection.
        EXPECT_EQ(conn().transactionDepth(), 0);
    }
}

// A TEST_P body does not run until its suite is instantiated with parameters, so a suite without
// this line would test nothing.
CAD_DB_TEST(NewRows);

} // namespace
