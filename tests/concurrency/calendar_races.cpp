// Writes of the calendar and of enrolments under several workstations,
// through the routines their windows save with: four sections placed in one
// room at one time (one is placed, the others are told of the clash), four
// exam sittings put in one room or on one candidate at one time (likewise),
// and an eligibility review saved against a grade save of the same section
// (the review, loaded before the grades, never passes after them).
#include "testkit/SavedRows.h"
#include "RaceData.h"

#include "exams/Sitting.h"
#include "exams/modXetThi.h"
#include "results/GradeEntry.h"
#include "shared/Globals.h"
#include "shared/grid/GridSave.h"
#include "testkit/Race.h"
#include "timetable/SlotEdit.h"

#include <QDateTime>
#include <QSqlQuery>
#include <algorithm>

using namespace racedata;

// Named: the cases of this area share one unity file, whose other files
// have helpers of these names.
namespace calendarraces {

const QDate kMonday(2024, 9, 9);
const QStringList kRooms{QStringLiteral("A101"), QStringLiteral("A102"), QStringLiteral("A103"), QStringLiteral("A104")};

QString teacher(int w)
{
    return QStringLiteral("GV%1").arg(w + 11);
}

QString courseOf(int w)
{
    return QStringLiteral("07%1").arg(w + 1, 2, 10, QLatin1Char('0'));
}

// Rooms, four teachers and four sections of four courses, one teacher each.
QStringList calendarData(int studentsCount)
{
    institution();
    students(studentsCount);
    for (const QString &r : kRooms)
        put("Phonghoc", {{"MaPH", r}, {"Tenphong", QStringLiteral("Phòng ") + r}});
    QStringList sections;
    for (int w = 0; w < 4; ++w) {
        put("Giaovien", {{"MaGV", teacher(w)}, {"MaDV", kUnit}, {"Hoten", QStringLiteral("Giáo viên %1").arg(w)}});
        course(courseOf(w), QStringLiteral("Học phần %1").arg(w));
        sections << section(kTerm, courseOf(w), 1, 1000);
        gConnection.exec(QStringLiteral("UPDATE LopHP SET MaGV = ?, Tongsotiet = 1000 WHERE MaLHP = ?"), {teacher(w), sections.last()});
    }
    return sections;
}

const QString kClash = QStringLiteral("bị trùng lịch");

// ----- timetable slots -----

QString slotSection(int w)
{
    return kTerm + kUnit + courseOf(w) + QStringLiteral("01");
}

const bool slotCase = race::registerCase({
    .name = "timetable slots",
    .shape = {4, 30},
    .prepare = [](const race::Shape &) { calendarData(0); },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            // Each workstation's editor opened on the free period of its own section.
            const timetable::SlotKey k{slotSection(writer), kMonday.addDays(round), 1};
            timetable::SlotCheck c;
            race::Outcome o = race::attempt([&] { c = timetable::saveSlot(k, {kRooms.at(0), 3, {}, 6}, true, {}); });
            if (o.ok && c.stop != timetable::SlotCheck::None)
                o = race::Outcome::refused(c.text);
            return o;
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("rooms held twice"));
            t.declare(QStringLiteral("placements lost"));
            t.declare(QStringLiteral("rounds without a placement"));
            const qint64 held = number(QStringLiteral("SELECT COUNT(*) FROM TKB WHERE MaPH = ? AND Ngay = ?"),
                                       {kRooms.at(0), QDateTime(kMonday.addDays(round), QTime(0, 0))});
            int placed = 0;
            for (const race::Outcome &o : outcomes)
                placed += o.ok ? 1 : 0;
            if (held > 1)
                t.add(QStringLiteral("rooms held twice"), held - 1);
            if (held < placed)
                t.add(QStringLiteral("placements lost"), placed - held);
            if (placed == 0)
                t.add(QStringLiteral("rounds without a placement"));
        },
    .finish = {},
    .expected = [](const QString &text) { return text.contains(kClash); },
});

// ----- exam sittings -----

// Even rounds: the writers' sittings in one room, each with candidates of
// its own (exam rooms serial 01). Odd rounds: each in a room of its own, with
// one candidate in all four (serial 02).
bool oneRoom(int round)
{
    return round % 2 == 0;
}

QString examRoom(int w, int round)
{
    return kTerm + courseOf(w) + (oneRoom(round) ? QStringLiteral("01") : QStringLiteral("02"));
}

QDateTime dayOf(int round)
{
    return QDateTime(kMonday.addDays(round), QTime(0, 0));
}

const bool sittingCase = race::registerCase({
    .name = "exam sittings",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &) {
            const QStringList sections = calendarData(5);
            for (int w = 0; w < 4; ++w) {
                for (int round : {0, 1})
                    put("Phongthi1", {{"MaPT1", examRoom(w, round)}, {"Phongthi", QStringLiteral("P%1.%2").arg(w + 1).arg(round)}});
                // Student w + 2 sits in the first room of the section; student 1 in the second of every section.
                for (int n : {1, w + 2}) {
                    enrol(student(n), sections.at(w), 0);
                    gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1, MaPT1 = ? WHERE MaSV = ? AND MaLHP = ?"),
                                     {examRoom(w, n == 1 ? 1 : 0), student(n), sections.at(w)});
                }
            }
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            const QString maPT = examRoom(writer, round);
            exams::SittingSave s;
            race::Outcome o = race::attempt([&] {
                exams::SittingInput in;
                in.ngay = kMonday.addDays(round).toString(QStringLiteral("dd/MM/yyyy"));
                in.gio = 7;
                in.phut = 0;
                in.thoigian = 60;
                in.maPH = oneRoom(round) ? kRooms.at(0) : kRooms.at(writer);
                // The editor loaded the sitting as it is stored: each writer edits its own room.
                s = exams::saveSitting(gConnection, maPT, 1, in, exams::sittingSnapshot(gConnection, maPT, 1),
                                       QStringLiteral("Lịch phòng thi"), QStringLiteral("Lưu"), maPT);
            });
            if (o.ok && !s.saved)
                o = race::Outcome::refused(s.clash.isEmpty() ? QStringLiteral("no exam room") : s.clash);
            return o;
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("rooms held twice"));
            t.declare(QStringLiteral("students held twice"));
            t.declare(QStringLiteral("sittings lost"));
            t.declare(QStringLiteral("rounds without a sitting"));
            const qint64 sittings = number(QStringLiteral("SELECT COUNT(*) FROM Phongthi1 WHERE Ngay = ?"), {dayOf(round)});
            const qint64 rooms = number(QStringLiteral("SELECT COUNT(DISTINCT MaPH) FROM Phongthi1 WHERE Ngay = ?"), {dayOf(round)});
            const qint64 ofStudent = number(QStringLiteral("SELECT COUNT(*) FROM Phongthi1 P JOIN SinhvienLopHP E ON E.MaPT1 = P.MaPT1 "
                                                           "WHERE P.Ngay = ? AND E.MaSV = ?"),
                                            {dayOf(round), student(1)});
            t.add(QStringLiteral("rooms held twice"), sittings - rooms);
            if (ofStudent > 1)
                t.add(QStringLiteral("students held twice"), ofStudent - 1);
            int saved = 0;
            for (int w = 0; w < outcomes.size(); ++w) {
                if (!outcomes.at(w).ok)
                    continue;
                ++saved;
                if (number(QStringLiteral("SELECT COUNT(*) FROM Phongthi1 WHERE MaPT1 = ? AND Ngay = ?"), {examRoom(w, round), dayOf(round)}) != 1)
                    t.add(QStringLiteral("sittings lost"));
            }
            if (saved == 0)
                t.add(QStringLiteral("rounds without a sitting"));
        },
    .finish = {},
    .expected = [](const QString &text) { return text.contains(kClash); },
});

// ----- eligibility against grades -----

const QString kReviewed = kTerm + kUnit + QStringLiteral("080101");
const QString kGradeWindow = QStringLiteral("Nhập điểm");
const QString kReviewWindow = QStringLiteral("Xét thi");

// Writer 0 saves a passing grade of the round's student, which takes his
// second attempt away; the others save a review note for him, from a list
// loaded when he still had the second attempt.
race::Outcome saveGrade(const QString &maSV)
{
    return race::attempt([&] {
        gradeentry::Sheet sheet = gradeentry::load(kReviewed, {1, 1});
        for (gradeentry::Student &st : sheet.students)
            if (st.maSV == maSV)
                for (const char *key : {"C01", "C02", "CT1"})
                    st.cells[sheet.column(QLatin1String(key))] = QStringLiteral("8");
        if (!gradeentry::save(sheet, kGradeWindow).conflicts.isEmpty())
            throw db::DbError(gradeentry::kSavedElsewhere);
    });
}

race::Outcome saveReview(const QString &maSV, int writer)
{
    return race::attempt([&] {
        const gridsave::Table t = exams::reviewTable(kReviewed, false, kReviewWindow, QStringLiteral("Lưu"), QString::number(writer));
        gridsave::Row r;
        r.key = QStringList{maSV};
        r.name = maSV;
        r.loaded = QStringList{QStringLiteral("1"), QStringLiteral("1"), QString()};
        r.values = QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("Máy %1").arg(writer)};
        r.shown = r.values;
        QVector<gridsave::Row> rows{r};
        testkit::loadPersons(t, rows);
        gridsave::save(t, rows);
    });
}

qint64 lastLog = 0;

const bool reviewCase = race::registerCase({
    .name = "eligibility and grades",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            course(QStringLiteral("0801"), QStringLiteral("Cơ sở dữ liệu"));
            section(kTerm, QStringLiteral("0801"), 1, 1000);
            gConnection.exec(QStringLiteral("DELETE FROM Loaidiem"));
            put("Loaidiem", {{"MaLD", QStringLiteral("001")}, {"Loaidiem", QStringLiteral("Thi")}, {"Viettat", QStringLiteral("Thi")}, {"TT", 0}});
            put("Loaidiem", {{"MaLD", QStringLiteral("X1")}, {"Loaidiem", QStringLiteral("A")}, {"Viettat", QStringLiteral("CC")}, {"TT", 1}});
            put("Loaidiem", {{"MaLD", QStringLiteral("X2")}, {"Loaidiem", QStringLiteral("B")}, {"Viettat", QStringLiteral("GK")}, {"TT", 2}});
            put("Congthuc1CT", {{"MaCT1", QStringLiteral("F1")}, {"MaLD", QStringLiteral("X1")}, {"Trongso", 0.2}});
            put("Congthuc1CT", {{"MaCT1", QStringLiteral("F1")}, {"MaLD", QStringLiteral("X2")}, {"Trongso", 0.3}});
            gConnection.exec(QStringLiteral("UPDATE LopHP SET MaKND = 1, MaCT1 = 'F1' WHERE MaLHP = ?"), {kReviewed});
            for (const char *right : {"QL_KQHT_NDL1_KTR", "QL_KQHT_NDL1_THI"})
                put("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
            put("RightsLopHP", {{"MaUser", QStringLiteral("admin")}, {"MaLHP", kReviewed}, {"Ok", 1}, {"Nochild", 1}, {"Expand", 1}});
            for (int n = 1; n <= s.rounds; ++n)
                enrol(student(n), kReviewed, 0);
            gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET ThiL1 = 1, ThiL2 = 1 WHERE MaLHP = ?"), {kReviewed});
            gConnection.exec(QStringLiteral("UPDATE LopHP SET Dadangky = ? WHERE MaLHP = ?"), {s.rounds, kReviewed});
            lastLog = number(QStringLiteral("SELECT COALESCE(MAX(ID), 0) FROM Nhatky"));
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            const QString maSV = student(round + 1);
            return writer == 0 ? saveGrade(maSV) : saveReview(maSV, writer);
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            const QString maSV = student(round + 1);
            t.declare(QStringLiteral("grades lost"));
            t.declare(QStringLiteral("stale reviews saved"));
            const bool graded = outcomes.at(0).ok;
            if (graded && number(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ? AND DHP IS NOT NULL "
                                                "AND COALESCE(ThiL2, 0) = 0"),
                                 {maSV, kReviewed}) != 1)
                t.add(QStringLiteral("grades lost"));
            // The order the saves were written in, by their log entries: a
            // review saved after the grades had changed the row it loaded is stale.
            qint64 gradeAt = 0;
            int reviewsAfterGrades = 0, reviews = 0;
            gConnection.forEach(QStringLiteral("SELECT ID, Cuaso FROM Nhatky WHERE ID > ? ORDER BY ID"), {lastLog},
                                [&](const QSqlQuery &q) {
                                    lastLog = q.value(0).toLongLong();
                                    if (q.value(1).toString() == kReviewWindow) {
                                        ++reviews;
                                        reviewsAfterGrades += gradeAt != 0 ? 1 : 0;
                                    } else if (q.value(1).toString().startsWith(kGradeWindow)) {
                                        gradeAt = lastLog;
                                    }
                                });
            t.add(QStringLiteral("stale reviews saved"), reviewsAfterGrades + std::max(0, reviews - 1));
            t.note(graded ? QStringLiteral("grades saved") : QStringLiteral("grades refused"));
            t.note(QStringLiteral("reviews saved"), reviews);
        },
    .finish = {},
    .expected = [](const QString &text) { return text.contains(QStringLiteral("vừa được sửa hoặc xóa ở máy khác")); },
});

} // namespace calendarraces
