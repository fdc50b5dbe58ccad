// Student records and grades under several workstations, through the
// routines the windows save with: four new students under one typed number
// (one is stored, the others are told the number is taken), four under
// numbers made for the class (each stored under a number of its own), and a
// grade save against the removal of its student from the section (one of
// the two is refused: no grade deleted, no mark row left for a student no
// longer in the section).
#include "RaceData.h"
#include "testkit/ShownPerson.h"

#include "sections/modDangky.h"
#include "shared/Globals.h"
#include "shared/modHoso.h"
#include "students/StudentRecord.h"
#include "testkit/Race.h"

#include <QThread>

using namespace racedata;

namespace {

const QString kTyped = QStringLiteral("C23CNT05"), kMade = QStringLiteral("C23CNT06");
const QString kMadePrefix = QStringLiteral("CNT236");

void recordClass(const QString &maL, const QString &prefix)
{
    put("Lop", {{"MaL", maL}, {"Tenlop", QStringLiteral("Lớp ") + maL}, {"Ma_L", prefix}, {"MaNG", QStringLiteral("CCNT")}});
}

// A new student as the record window saves him: the code and number it
// proposed when it opened the new record, its checks, then the save.
race::Outcome addStudent(const QString &maL, const QString &prefix, const QString &maso, bool made, const QString &name)
{
    return race::attempt([&] {
        studentrecord::RecordData d;
        d.maSV = modHoso::TaoMaSVLop(maL);
        d.classCode = maL;
        d.masoPrefix = prefix;
        d.bThem = true;
        d.autoNumber = made;
        d.hoten = name;
        d.texts.insert(QStringLiteral("Maso"), made ? modHoso::TaoMasoSV(prefix) : maso);
        const studentrecord::CheckFailure check = studentrecord::CheckRecord(d);
        if (check.failed())
            throw db::DbError(check.message);
        studentrecord::SaveRecord(d, QStringLiteral("Hồ sơ chi tiết"));
    });
}

QString typedNumber(int round)
{
    return QStringLiteral("GO%1").arg(round, 3, 10, QLatin1Char('0'));
}

const QString kNumberTaken = studentrecord::UndergraduateFields().numberTaken;

const bool typedCase = race::registerCase({
    .name = "typed student numbers",
    .shape = {4, 30},
    .prepare =
        [](const race::Shape &) {
            institution();
            recordClass(kTyped, QStringLiteral("CNT235"));
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return addStudent(kTyped, QStringLiteral("CNT235"), typedNumber(round), false,
                              QStringLiteral("Lê Văn Số%1 %2").arg(round).arg(writer));
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            t.declare(QStringLiteral("numbers held twice"));
            t.declare(QStringLiteral("saves lost"));
            const qint64 held = number(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Maso = ?"), {typedNumber(round)});
            qint64 done = 0;
            for (const race::Outcome &o : outcomes)
                done += o.ok ? 1 : 0;
            t.add(QStringLiteral("numbers held twice"), std::max<qint64>(0, held - 1));
            // One save must have stored the number, and each reported save a row.
            t.add(QStringLiteral("saves lost"), held == 0 ? 1 : std::abs(done - held));
        },
    .finish = {},
    .expected = [](const QString &text) { return text == kNumberTaken; },
});

const bool madeCase = race::registerCase({
    .name = "made student numbers",
    .shape = {4, 20},
    .prepare =
        [](const race::Shape &) {
            institution();
            recordClass(kMade, kMadePrefix);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            return addStudent(kMade, kMadePrefix, {}, true, QStringLiteral("Trần Thị Số%1 %2").arg(round).arg(writer));
        },
    .check =
        [](int, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            for (const race::Outcome &o : outcomes)
                if (o.ok)
                    t.note(QStringLiteral("saved"));
        },
    .finish =
        [](race::Tally &t) {
            const qint64 made = number(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ?"), {kMade});
            const qint64 distinct =
                number(QStringLiteral("SELECT count(DISTINCT Maso) FROM Sinhvien WHERE MaL = ? AND Maso IS NOT NULL"), {kMade});
            t.add(QStringLiteral("numbers held twice"), made - distinct);
            t.add(QStringLiteral("saves lost"), std::abs(t.notes().value(QStringLiteral("saved")) - made));
        },
    .expected = {},
});

// The grade save and the removal of its student: one section, a student of
// its own each round.
const QString kGraded = kTerm + kUnit + QStringLiteral("010501");
const QString kHasGrade = QStringLiteral("Không thể xóa vì sinh viên đã có điểm.");

race::Outcome saveGrade(const QString &maSV)
{
    return race::attempt([&] { enterGrades(kGraded, maSV, QStringLiteral("8")); });
}

const bool gradeCase = race::registerCase({
    .name = "grade save and removal",
    .shape = {2, 40},
    .prepare =
        [](const race::Shape &s) {
            institution();
            students(s.rounds);
            course(QStringLiteral("0105"), QStringLiteral("Cơ sở dữ liệu"));
            gradedSection(QStringLiteral("0105"), s.rounds);
        },
    .begin = [](int) { signIn(QStringLiteral("admin")); },
    .act =
        [](int writer, int round) {
            const QString maSV = student(round + 1);
            if (writer == 0)
                return saveGrade(maSV);
            // The removal comes at varying moments of the save.
            QThread::msleep((round % 8) * 4);
            return race::attempt([&] {
                if (!modDangky::XoaSVLopHP(testkit::shownStudent(maSV), kGraded, QStringLiteral("DS lớp học phần"), QStringLiteral("Xóa"), maSV))
                    throw db::DbError(kHasGrade);
            });
        },
    .check =
        [](int round, const QVector<race::Outcome> &outcomes, race::Tally &t) {
            const QString maSV = student(round + 1);
            t.declare(QStringLiteral("grades lost"));
            t.declare(QStringLiteral("both refused"));
            const bool saved = outcomes.at(0).ok, removed = outcomes.at(1).ok;
            const qint64 graded = number(QStringLiteral("SELECT count(*) FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ? "
                                                        "AND DHP IS NOT NULL"),
                                         {maSV, kGraded});
            if (saved && graded == 0)
                t.add(QStringLiteral("grades lost"));
            if (!saved && !removed)
                t.add(QStringLiteral("both refused"));
            t.note(saved ? QStringLiteral("grade saved") : QStringLiteral("student removed"));
        },
    .finish =
        [](race::Tally &t) {
            t.add(QStringLiteral("orphan marks"),
                  number(QStringLiteral("SELECT count(*) FROM KetquaLopHP1 K WHERE K.MaLHP = ? AND NOT EXISTS "
                                        "(SELECT 1 FROM SinhvienLopHP E WHERE E.MaSV = K.MaSV AND E.MaLHP = K.MaLHP)"),
                         {kGraded}));
        },
    .expected =
        [](const QString &text) {
            return text == kHasGrade || text == kGoneBeforeLoad || text.startsWith(QStringLiteral("Các sinh viên sau không còn"));
        },
});

} // namespace
