// Every code and number maker of the program under four writers at once: in
// each round the four writers make a code with the same maker, through the
// routine its window saves with, proposing the same code where the window
// proposes one. Every save must succeed and every code be made once.
#include "RaceData.h"
#include "testkit/Guard.h"

#include "catalogues/modChuyennganhDS.h"
#include "catalogues/modHocphanDS.h"
#include "catalogues/modKhoahoc.h"
#include "catalogues/modLop.h"
#include "catalogues/modNganh.h"
#include "exams/Placement.h"
#include "fees/Payments.h"
#include "fees/modHocphi.h"
#include "sections/modLopHP.h"
#include "shared/Globals.h"
#include "shared/modHoso.h"
#include "students/StudentList.h"
#include "teachers/TeacherList.h"
#include "testkit/Race.h"
#include "testkit/SavedRows.h"
#include "timetableviews/modPhonghoc.h"

#include <QHash>

using namespace racedata;

namespace {

// The makers' SQL spells this code and the other fixed codes out as literals, 'C23CNT02' here, so
// a code changed here must be changed in the queries too, or they count no rows and the check
// reports lost saves.
const QString kNewClass = QStringLiteral("C23CNT02");
// The class whose students' places are made.
const QString kPlacesClass = QStringLiteral("C23CNT03");
// Kept apart from the unit below because the teacher code maker stores its rows without a TT. In
// the unit whose places are checked, such a row would raise count(*) but not MAX(TT), and the gap
// query would come out one too low.
const QString kNewUnit = QStringLiteral("KTO");
// The unit whose teachers' places are made.
const QString kPlacesUnit = QStringLiteral("KTE");
// The course whose sections, exam rooms and seats are made.
const QString kRoomCourse = QStringLiteral("0198"), kSeatCourse = QStringLiteral("0197");
// An exam room's code is term, course and two digits, a section's has the unit between term and
// course. The seat queries hold the room's code as '241019701', which ties them to the term, to
// course 0197 and to room 01.
const QString kSeatRoom = kTerm + kSeatCourse + QStringLiteral("01");
const QString kSeatSection = kTerm + kUnit + kSeatCourse + QStringLiteral("01");
// Students 1..kSeated sit in the seat maker's section; the payment makers pay for them too.
constexpr int kSeated = 64;
// With four writers this gives each maker 16 saves, serials 0 to 15. The seat and receipt makers
// pay for or seat student(serial + 1) without wrapping, so more than 16 rounds would pass kSeated:
// round 17 of a maker would begin at serial 64, which is student 65.
constexpr int kRoundsPerMaker = 4;

// A payment for the three payment makers, which differ only in what they let collide. The receipt
// maker takes a new student each time but one maLPT, so the writers share one run of SoCT. The Lan
// maker pays for student 1 every time, so they share his Lan. The identity maker looks only at ID.
modHocphi::Payment other(const QString &maSV, const QString &maKT, const QString &maLPT)
{
    modHocphi::Payment p;
    p.maSV = maSV;
    p.person = persons::find(persons::read(gConnection, persons::Kind::Student, {maSV}), maSV); // as the window shows him
    p.maHK = modHocphi::MaHKToankhoa;
    p.maKT = maKT;
    p.sotien = 120000;
    p.maLPT = maLPT;
    // Every writer proposes number 1, also in later rounds when it is long taken. The receipt
    // maker's queries want 1, 2, 3 and so on in the table, so the save has to replace the
    // proposal.
    p.soCT = 1;
    p.ngaynop = QDate(2031, 1, 2);
    p.lydo = QStringLiteral("Khoản thu");
    return p;
}

const modHocphi::PaymentLog kPaymentLog{QStringLiteral("Thu khoản khác"), QStringLiteral("Thêm mới"), {}};

// A maker: how a writer makes one code, and how the test process counts the
// rows made, their distinct codes and the numbers skipped in a sequence that
// must have none.
struct Maker {
    const char *name;
    std::function<void(int writer, int round, int serial)> make; // serial: 0.. over the maker's saves
    // SQL that the check runs after each of the maker's rounds, each giving one number over all
    // rows the maker has stored so far. An empty gaps means that skipped numbers are allowed. The
    // Lan maker's gap query selects by student and MaHK, not by MaKT, so it takes in his payments
    // of other kinds as well.
    QString made, distinct, gaps;
};

const QVector<Maker> &makers()
{
    // A function static, because makersCase already needs the size while the program's globals are
    // being set up. An entry's position decides which rounds it gets and is its key in done().
    static const QVector<Maker> list{
        {"student code",
         [](int writer, int, int serial) {
             // The class list proposes the code it shows; the record form makes one.
             // Each inside the save that adds the record (the list's, the form's).
             if (writer < 2) {
                 // Writers 0 and 1 propose the same _001 in every round, taken or not. The serial
                 // goes in as the place, so it differs from save to save and the code is what they
                 // compete for.
                 testkit::insideSave(gConnection, {QStringLiteral("Sinhvien")}, [serial] {
                     studentlist::InsertNewStudent(kNewClass + QStringLiteral("_001"), kNewClass, serial,
                                                   {QStringLiteral("Holot"), QStringLiteral("Ten")},
                                                   {QStringLiteral("Lê"), QStringLiteral("Mới %1").arg(serial)});
                 });
             } else {
                 // Nothing is proposed on this path: ThemSVLop hands its code to the callback, and
                 // the row has to be stored under exactly that code, since the distinct count
                 // reads MaSV. Both paths fill the same class, so a code made by one may not be
                 // made by the other.
                 testkit::insideSave(gConnection, {QStringLiteral("Sinhvien")}, [serial] {
                     modHoso::ThemSVLop(kNewClass, [serial](const QString &code) {
                         gConnection.exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Holot, Ten, TT) VALUES (?, ?, ?, ?, ?)"),
                                          {code, kNewClass, QStringLiteral("Lê"), QStringLiteral("Mới %1").arg(serial), serial});
                     });
                 });
             }
         },
         QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = 'C23CNT02'"),
         QStringLiteral("SELECT count(DISTINCT MaSV) FROM Sinhvien WHERE MaL = 'C23CNT02'"), {}},
        {"student place in a class",
         [](int writer, int, int serial) {
             // The list adds the first row of a list loaded empty; the record form adds at 0.
             testkit::insideSave(gConnection, {QStringLiteral("Sinhvien")}, [writer, serial] {
                 // Four writers bring only two different places, yet four different ones must be
                 // stored. After all 16 saves the places may be 0 to 15, where the gap query gives
                 // 15 + 1 - 16 - 0 = 0, or 1 to 16, where it gives 16 + 1 - 16 - 1 = 0.
                 studentlist::InsertNewStudent(kPlacesClass + QStringLiteral("_001"), kPlacesClass, writer < 2 ? 1 : 0,
                                               {QStringLiteral("Holot"), QStringLiteral("Ten")},
                                               {QStringLiteral("Đỗ"), QStringLiteral("Mới %1").arg(serial)});
             });
         },
         QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = 'C23CNT03'"),
         QStringLiteral("SELECT count(DISTINCT TT) FROM Sinhvien WHERE MaL = 'C23CNT03'"),
         // Places 0 (the first, from the record form) or 1, 2, ... with none skipped.
         QStringLiteral("SELECT COALESCE(MAX(TT), 0) + 1 - count(*) - COALESCE(MIN(TT), 0) FROM Sinhvien WHERE MaL = 'C23CNT03'")},
        {"teacher place in a unit",
         [](int, int, int serial) {
             // Each the first row of a list loaded empty, as the list saves it.
             testkit::insideSave(gConnection, {QStringLiteral("Giaovien")}, [serial] {
                 // All four writers propose the same code and place 1. The unit is named only by
                 // the code's prefix, while the queries find the rows by MaDV = 'KTE'.
                 teacherlist::InsertNewTeacher(kPlacesUnit + QStringLiteral("_001"), 1, {QStringLiteral("Holot"), QStringLiteral("Ten")},
                                               {QStringLiteral("Đỗ"), QStringLiteral("Mới %1").arg(serial)});
             });
         },
         QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaDV = 'KTE'"),
         QStringLiteral("SELECT count(DISTINCT TT) FROM Giaovien WHERE MaDV = 'KTE'"),
         QStringLiteral("SELECT COALESCE(MAX(TT), 0) + 1 - count(*) - COALESCE(MIN(TT), 0) FROM Giaovien WHERE MaDV = 'KTE'")},
        {"teacher code",
         [](int, int, int serial) {
             testkit::insideSave(gConnection, {QStringLiteral("Giaovien")}, [serial] {
                 // Ten is the same for all these teachers, and only Hoten carries the serial. The
                 // code handed to the callback is what has to tell the rows apart.
                 modHoso::ThemGVDonvi(kNewUnit, [serial](const QString &code) {
                     gConnection.exec(QStringLiteral("INSERT INTO Giaovien (MaGV, MaDV, Holot, Ten, Hoten) VALUES (?, ?, ?, ?, ?)"),
                                      {code, kNewUnit, QStringLiteral("Phạm"), QStringLiteral("Mới"), QStringLiteral("GV %1").arg(serial)});
                 });
             });
         },
         QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaDV = 'KTO'"),
         QStringLiteral("SELECT count(DISTINCT MaGV) FROM Giaovien WHERE MaDV = 'KTO'"), {}},
        {"section code",
         [](int, int, int serial) {
             // Course 0199 is left to this maker, so every section of it counts as one of its
             // saves. The gap query reads the two digits from position 11, which relies on term,
             // unit and course filling the first ten characters; sections 01 to 16 give 16 - 16 =
             // 0.
             modLopHP::LopHPInput in;
             in.maHK = kTerm;
             in.tenlop = QStringLiteral("Lớp mới %1").arg(serial);
             in.maHP = QStringLiteral("0199");
             in.maGV = QStringLiteral("GV01");
             in.teacher = persons::find(persons::read(gConnection, persons::Kind::Teacher, {in.maGV}), in.maGV);
             in.soTC = 3;
             in.tongsotiet = 45;
             in.soluong = 50;
             modLopHP::LuuLopHP(in, {}, QStringLiteral("Lớp học phần"), QStringLiteral("Thêm"));
         },
         QStringLiteral("SELECT count(*) FROM LopHP WHERE MaHP = '0199'"),
         QStringLiteral("SELECT count(DISTINCT MaLHP) FROM LopHP WHERE MaHP = '0199'"),
         // Serials 01, 02, ... of the prefix, none skipped.
         QStringLiteral("SELECT COALESCE(MAX(CAST(substr(MaLHP, 11, 2) AS INTEGER)), 0) - count(*) FROM LopHP WHERE MaHP = '0199'")},
        {"exam room code",
         [](int, int, int serial) {
             // The room's code is left empty for place() to make, and no student is seated. The
             // name starts with "P." so that the queries' LIKE 'P.%' passes over the seat maker's
             // room, "Phòng thi".
             QVector<exams::RoomPlan> rooms{{QString(), QStringLiteral("P.%1").arg(serial), 0, QString()}};
             exams::place(gConnection, 1, kTerm, kRoomCourse, rooms, {}, QStringLiteral("Xếp phòng thi"), QStringLiteral("Xếp"), {});
         },
         QStringLiteral("SELECT count(*) FROM Phongthi1 WHERE Phongthi LIKE 'P.%'"),
         QStringLiteral("SELECT count(DISTINCT MaPT1) FROM Phongthi1 WHERE Phongthi LIKE 'P.%'"), {}},
        {"exam seat",
         [](int, int, int serial) {
             // The room and the students' section rows exist since prepare, so this save adds no
             // row to SinhvienLopHP: a row is counted once it carries the room in MaPT1. Each save
             // seats another student in the one room, so the writers compete for the next TTPT1.
             QVector<exams::RoomPlan> rooms{{kSeatRoom, QStringLiteral("Phòng thi"), 1, QStringLiteral("Phòng thi")}};
             exams::place(gConnection, 1, kTerm, kSeatCourse, rooms, {{student(serial + 1), kSeatSection, false}},
                          QStringLiteral("Xếp phòng thi"), QStringLiteral("Xếp"), {});
         },
         QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaPT1 = '241019701'"),
         QStringLiteral("SELECT count(DISTINCT TTPT1) FROM SinhvienLopHP WHERE MaPT1 = '241019701'"),
         QStringLiteral("SELECT COALESCE(MAX(TTPT1), 0) - count(*) FROM SinhvienLopHP WHERE MaPT1 = '241019701'")},
        {"receipt number",
         [](int, int, int serial) { modHocphi::addPayment(other(student(serial + 1), QStringLiteral("KTX"), QStringLiteral("PM")), kPaymentLog); },
         QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaLPT = 'PM'"),
         QStringLiteral("SELECT count(DISTINCT SoCT) FROM Hocphi WHERE MaLPT = 'PM'"),
         QStringLiteral("SELECT COALESCE(MAX(SoCT), 0) - count(*) FROM Hocphi WHERE MaLPT = 'PM'")},
        {"Lan",
         [](int, int, int) { modHocphi::addPayment(other(student(1), QStringLiteral("BHYT"), {}), kPaymentLog); },
         QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaSV = 'C23CNT01_001' AND MaKT = 'BHYT'"),
         QStringLiteral("SELECT count(DISTINCT Lan) FROM Hocphi WHERE MaSV = 'C23CNT01_001' AND MaKT = 'BHYT'"),
         QStringLiteral("SELECT COALESCE(MAX(Lan), 0) - count(*) FROM Hocphi WHERE MaSV = 'C23CNT01_001' AND MaHK = '000'")},
        {"payment identity",
         [](int, int, int serial) { modHocphi::addPayment(other(student(serial % kSeated + 1), QStringLiteral("NOITRU"), {}), kPaymentLog); },
         QStringLiteral("SELECT count(*) FROM Hocphi WHERE MaKT = 'NOITRU'"),
         QStringLiteral("SELECT count(DISTINCT ID) FROM Hocphi WHERE MaKT = 'NOITRU'"), {}},
        {"class code",
         [](int, int, int serial) {
             // The short code and the name differ with each serial, so a clash can come only from
             // the MaL that Save makes under the shared prefix C24CNT.
             catalogues::lop::Class c;
             c.ma_L = QStringLiteral("K24-%1").arg(serial);
             c.tenlop = QStringLiteral("Lớp khóa 24 số %1").arg(serial);
             catalogues::lop::Save(c, true, QStringLiteral("C24CNT"), {});
         },
         QStringLiteral("SELECT count(*) FROM Lop WHERE substr(MaL, 1, 6) = 'C24CNT'"),
         QStringLiteral("SELECT count(DISTINCT MaL) FROM Lop WHERE substr(MaL, 1, 6) = 'C24CNT'"), {}},
        {"major code",
         [](int, int, int serial) {
             // Here too the fields typed in are unique, and the writers share only the letter D,
             // by which the queries pick out the new majors.
             catalogues::nganh::Major m;
             m.manganh = QStringLiteral("N%1").arg(serial);
             m.tennganh = QStringLiteral("Ngành mới %1").arg(serial);
             m.bacDT = QStringLiteral("Đại học");
             m.bacDTViettat = QStringLiteral("DH");
             m.soHK = 8;
             catalogues::nganh::Save(m, true, QStringLiteral("D"));
         },
         QStringLiteral("SELECT count(*) FROM Nganhhoc WHERE substr(MaNG, 1, 1) = 'D'"),
         QStringLiteral("SELECT count(DISTINCT MaNG) FROM Nganhhoc WHERE substr(MaNG, 1, 1) = 'D'"), {}},
        {"course code",
         [](int, int, int serial) {
             // The catalogue window shows the next code before the save.
             QVector<gridsave::Row> rows{testkit::addedRow({QStringLiteral("MS%1").arg(serial), QStringLiteral("Học phần mới %1").arg(serial),
                                                            QStringLiteral("HPM%1").arg(serial), {}, {}, {}, {}},
                                                           {catalogues::hocphan::TaoMaHP(QStringLiteral("T"), {})})};
             // The proposed code was made before this save began, so by now several writers may
             // hold the same one, and the save must still store different codes. The rows are
             // found by name, and the courses put by prepare, such as "Học phần 0197", do not
             // match 'Học phần mới%'.
             gridsave::save(catalogues::hocphan::saveTable(QStringLiteral("T")), rows);
         },
         QStringLiteral("SELECT count(*) FROM Hocphan WHERE Hocphan LIKE 'Học phần mới%'"),
         QStringLiteral("SELECT count(DISTINCT MaHP) FROM Hocphan WHERE Hocphan LIKE 'Học phần mới%'"), {}},
        {"specialization code",
         [](int, int, int serial) {
             // Unlike the course row above, this one goes in without a proposed code, so MaCNG is
             // made entirely within the save.
             QVector<gridsave::Row> rows{testkit::addedRow({QStringLiteral("Chuyên ngành mới %1").arg(serial), {}})};
             gridsave::save(catalogues::chuyennganh::saveTable(QStringLiteral("CCNT")), rows);
         },
         QStringLiteral("SELECT count(*) FROM Chuyennganh WHERE Chuyennganh LIKE 'Chuyên ngành mới%'"),
         QStringLiteral("SELECT count(DISTINCT MaCNG) FROM Chuyennganh WHERE Chuyennganh LIKE 'Chuyên ngành mới%'"), {}},
        {"intake code",
         [](int, int, int serial) {
             // All writers give the same year and differ in the names only. The queries count
             // every intake whose code begins with T.
             catalogues::khoahoc::Intake i;
             i.khoahoc = QStringLiteral("Cao học %1").arg(serial);
             i.tenKH = QStringLiteral("Khóa cao học %1").arg(serial);
             i.nam = 2030;
             catalogues::khoahoc::SaveT(i, true);
         },
         QStringLiteral("SELECT count(*) FROM Khoahoc WHERE substr(MaKH, 1, 1) = 'T'"),
         QStringLiteral("SELECT count(DISTINCT MaKH) FROM Khoahoc WHERE substr(MaKH, 1, 1) = 'T'"), {}},
        {"room code",
         [](int, int, int serial) {
             // The rooms go into group 001, which prepare has put. The name identifies the maker's
             // rows, so the check does not depend on how MaPH is built.
             QVector<gridsave::Row> rows{
                 testkit::addedRow({QStringLiteral("Phòng mới %1").arg(serial), QStringLiteral("40"), QStringLiteral("LT"), {}})};
             gridsave::save(phonghoc::roomsTable(QStringLiteral("001"), true), rows);
         },
         QStringLiteral("SELECT count(*) FROM Phonghoc WHERE Tenphong LIKE 'Phòng mới%'"),
         QStringLiteral("SELECT count(DISTINCT MaPH) FROM Phonghoc WHERE Tenphong LIKE 'Phòng mới%'"), {}},
        {"room group code",
         [](int, int, int serial) { phonghoc::SaveGroup(true, QStringLiteral("0"), QStringLiteral("Nhóm mới %1").arg(serial), {}, {}); },
         QStringLiteral("SELECT count(*) FROM Nhomphong WHERE Nhomphong LIKE 'Nhóm mới%'"),
         QStringLiteral("SELECT count(DISTINCT MaNP) FROM Nhomphong WHERE Nhomphong LIKE 'Nhóm mới%'"), {}},
    };
    return list;
}

// The saves each maker reported done, in the test process.
QHash<int, qint64> &done()
{
    // The counts run over all rounds, as the rows of earlier rounds stay in the tables. In a
    // maker's third round 12 saves reported done are compared with 12 rows, not 4 with 4. A maker
    // not yet counted reads as 0.
    static QHash<int, qint64> counts;
    return counts;
}

const bool makersCase = race::registerCase({
    .name = "code makers",
    .shape = {4, int(makers().size()) * kRoundsPerMaker},
    .prepare =
        [](const race::Shape &) {
            // Must be emptied together with the start of new data, or saves counted in an earlier
            // run would show up as lost.
            done().clear();
            institution();
            // The students come before the section rows below that name them, and number kSeated
            // so that every serial of the seat and receipt makers finds a student of its own.
            students(kSeated);
            put("Lop", {{"MaL", kNewClass}, {"Tenlop", QStringLiteral("CNTT 2023 B")}, {"MaNG", QStringLiteral("CCNT")}});
            put("Lop", {{"MaL", kPlacesClass}, {"Tenlop", QStringLiteral("CNTT 2023 C")}, {"MaNG", QStringLiteral("CCNT")}});
            put("Donvi", {{"MaDV", kNewUnit}, {"Donvi", QStringLiteral("Khoa Kinh tế")}});
            put("Donvi", {{"MaDV", kPlacesUnit}, {"Donvi", QStringLiteral("Khoa Kế toán")}});
            for (const char *hp : {"0197", "0198", "0199"})
                put("Hocphan", {{"MaHP", QLatin1String(hp)}, {"Hocphan", QStringLiteral("Học phần %1").arg(QLatin1String(hp))}});
            put("Nhomphong", {{"MaNP", QStringLiteral("001")}, {"Nhomphong", QStringLiteral("Giảng đường")}, {"MaNPcha", QStringLiteral("0")},
                              {"MaNPgoc", QStringLiteral("001")}});
            // Section 1 of the course is the one kSeatSection names, so this has to stand after
            // the course is put and before the students are entered in the section.
            section(kTerm, kSeatCourse, 1, 200);
            put("Phongthi1", {{"MaPT1", kSeatRoom}, {"Phongthi", QStringLiteral("Phòng thi")}});
            // No MaPT1 or TTPT1 is given, so nobody has a seat at the start and the seat maker's
            // counts begin at 0.
            for (int n = 1; n <= kSeated; ++n)
                put("SinhvienLopHP", {{"MaSV", student(n)}, {"MaLHP", kSeatSection}, {"ThiL1", 1}, {"Dangkymoi", 1}});
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            // The rounds go through the makers in turn, all writers on the same one. With 17
            // makers, round 20 is maker 3, teacher code, in its second turn, and writer 2 gets
            // serial 1 * 4 + 2 = 6.
            const int m = round % int(makers().size());
            // The 4 is the number of writers in shape and must change with it. With five writers,
            // writer 4 of a maker's first turn and writer 0 of its second would both get serial 4.
            const int serial = (round / int(makers().size())) * 4 + writer;
            return race::attempt([&] { makers().at(m).make(writer, round, serial); });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            const int m = round % int(makers().size());
            const Maker &maker = makers().at(m);
            // Only saves that reported success are counted, so a refused save that left no row
            // does not show as lost here.
            for (const race::Outcome &o : outcomes)
                if (o.ok)
                    ++done()[m];
            // Both numbers cover the maker's rows of all rounds so far, so a code doubled in its
            // first turn is added to the tally again in each later turn. The tallies are shared by
            // all makers; the notes say which one it was.
            const qint64 made = number(maker.made), distinct = number(maker.distinct);
            const QString name = QString::fromLatin1(maker.name);
            t.declare(QStringLiteral("codes made twice"));
            t.declare(QStringLiteral("saves lost"));
            t.declare(QStringLiteral("numbers skipped"));
            if (made != distinct)
                t.note(name + QStringLiteral(": codes made twice"));
            // Rows less distinct codes: three rows under one code add 2. A row without a code adds
            // 1 as well, because count(DISTINCT) passes over nulls.
            t.add(QStringLiteral("codes made twice"), made - distinct);
            if (made != done().value(m))
                t.note(name + QStringLiteral(": saves lost"));
            // The difference counts in both directions: a save reported done without its row, and
            // a row stored though its save reported failure.
            t.add(QStringLiteral("saves lost"), std::abs(done().value(m) - made));
            if (!maker.gaps.isEmpty()) {
                // Seats 1, 2, 4 give 4 - 3 = 1, one skipped. Seats 1, 1, 2 give 2 - 3 = -1, hence
                // the abs below. Seats 1, 1, 3 give 0, as the double hides the gap, but then the
                // distinct count above has caught it.
                const qint64 skipped = number(maker.gaps);
                if (skipped != 0)
                    t.note(name + QStringLiteral(": numbers skipped"));
                t.add(QStringLiteral("numbers skipped"), std::abs(skipped));
            }
        },
    .finish = {},
    .expected = {},
});

} // namespace
