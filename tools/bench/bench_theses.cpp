// The admission review to the thesis defence of a master's course year (every
// class of the earliest master's intake, common part only), beside a floor
// that reads once the rows the review judges. Figures only; nothing is asserted.
#include "BenchKit.h"

#include "fees/modHocphi.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "theses/modXetBaove.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The classes of the earliest master's intake.
QStringList courseYear(db::Connection &c)
{
    // Takes the smallest three-character prefix, in text order, among student codes that begin
    // with T. With no such student the scalar is null, the prefix becomes an empty string, and it
    // is bound as such below.
    const QString intake = c.scalar(QStringLiteral("SELECT min(substr(MaSV, 1, 3)) FROM Sinhvien WHERE MaSV LIKE 'T%'")).toString();
    QStringList classes;
    // Grouping yields each class once however many students it has, and the ordering keeps the
    // class numbers the same from run to run.
    c.forEach(QStringLiteral("SELECT MaL FROM Sinhvien WHERE substr(MaSV, 1, 3) = ? GROUP BY MaL ORDER BY MaL"), {intake},
              [&](const QSqlQuery &q) { classes << q.value(0).toString(); });
    return classes;
}

// Times the review as the program runs it, class by class: load the class's curriculum, then judge
// its students. Only the number of students reviewed is kept, as a counter to set beside the time.
void admissionYear(benchmark::State &st, db::Connection &c)
{
    // Looked up before the loop, so that finding the classes is not part of the timed work.
    const QStringList classes = courseYear(c);
    int students = 0;
    for (auto _ : st) {
        // Reset on each pass, so the counter reports the students of one pass and not a sum over
        // all iterations.
        students = 0;
        for (const QString &maL : classes) {
            // Inside this loop c is the curriculum and hides the connection of the same name.
            const xetbaove::Curriculum c = xetbaove::loadCurriculum(maL, {});
            students += int(xetbaove::review(c, {0, 1, 2, 3}, QString(), benchkit::today()).size());
        }
    }
    st.counters["classes"] = double(classes.size());
    st.counters["students"] = students;
}

// The review's floor: for the classes at once, the curriculum with its
// course names and elective groups, the students of the reviewed statuses,
// and, bound as one list, their enrolments, results, discipline and tuition
// due and paid; the columns the review reads, each row once. From them, with
// classes, students and courses numbered once, what the review computes for
// each student: the grade and failed mark per column, the credit-weighted
// whole-course averages on both scales, the credits earned per category and
// group, retaken and improved courses, measures in force, what he owes and
// the verdict's tests.
void admissionYearFloor(benchmark::State &st, db::Connection &c)
{
    const QStringList classes = courseYear(c);
    db::Params p;
    // The condition text and its bound values in p belong together. The curriculum, group rule and
    // student queries below all reuse the pair, so each must give the alias A to the table whose
    // MaL is tested.
    const QString ofClasses = db::codelist::inOne(c, QStringLiteral("A.MaL"), classes, p);
    const QString common = QStringLiteral("000");
    // Upper case because it is looked up directly among the keys of courseAt, which courseOf
    // stores in upper case.
    const QString thesis = graduation::kMaHPLuanvan.toUpper();
    const QDate today = benchkit::today();
    // NaN stands for a missing mark. Comparisons such as < and >= are false for NaN, so a missing
    // mark would pass silently through a "below the pass mark" test; the tests below therefore ask
    // isnan first.
    const float none = std::numeric_limits<float>::quiet_NaN();
    const auto grade = [&](const QSqlQuery &q, int i) { return q.value(i).isNull() ? none : q.value(i).toFloat(); };
    // Rounds to one decimal, halves away from zero: 5.46 becomes 54.6, then 55, then 5.5, while
    // 5.44 becomes 5.4.
    const auto oneDecimal = [](float g) { return std::round(g * 10.0f) / 10.0f; };
    qint64 rows = 0;
    for (auto _ : st) {
        rows = 0;
        // Built afresh in every iteration, so the cost of numbering classes and courses is counted
        // in the floor.
        QHash<QString, int> classAt, courseAt;
        for (const QString &maL : classes)
            classAt.insert(maL.toUpper(), int(classAt.size()));
        // Gives a course its number, handing out the next free one at first sight: the first code
        // gets 0, the second 1, and the first again, in any letter case, gets 0. Enrolments and
        // results go through it too, so courses outside the curriculum also receive numbers, which
        // no curriculum line refers to.
        const auto courseOf = [&](const QString &code) {
            const QString key = code.toUpper();
            const auto it = courseAt.constFind(key);
            return it != courseAt.constEnd() ? *it : *courseAt.insert(key, int(courseAt.size()));
        };
        // One curriculum line of a class. dieukien is -1 where the column is null, which keeps it
        // apart from a stored 0. averaged is false only where Khongtinhdiem is 1, and listed tells
        // whether the course has a short name in Hocphan.
        struct Line {
            int course;
            bool commonPart;
            QString maCN, group, viettat;
            float credits;
            int dieukien;
            bool averaged, listed;
        };
        QVector<QVector<Line>> lines(classes.size());
        benchkit::forEach(c, QStringLiteral("SELECT A.MaL, A.MaHP, A.MaCN, A.Sotinchi, A.Dieukien, A.MaNHPTC, A.Hocky, A.Khongtinhdiem, "
                                            "A.Tienquyet, A.Hoctruoc, A.Songhanh, B.Viettat FROM CTDTLop A LEFT JOIN Hocphan B "
                                            "ON A.MaHP = B.MaHP WHERE %1 ORDER BY A.MaL, A.MaCN, A.ID, A.MaHP")
                              .arg(ofClasses),
                          p, [&](const QSqlQuery &q) {
                              ++rows;
                              // Columns that later steps do not use are still fetched and handed
                              // to DoNotOptimize, so the floor pays for reading them and the
                              // compiler cannot drop the calls.
                              for (int i = 6; i < 11; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              const int k = classAt.value(q.value(0).toString().toUpper(), -1);
                              if (k < 0)
                                  return;
                              const QString maCN = q.value(2).toString();
                              lines[k] << Line{courseOf(q.value(1).toString()), maCN.compare(common, Qt::CaseInsensitive) == 0, maCN,
                                               q.value(5).toString(), q.value(11).toString(), q.value(3).toFloat(),
                                               q.value(4).isNull() ? -1 : q.value(4).toInt(), q.value(7).toInt() != 1,
                                               !q.value(11).isNull()};
                          });
        struct Rule {
            float toChoose;
            QString rule;
        };
        QVector<QHash<QString, Rule>> rules(classes.size());
        benchkit::forEach(c, QStringLiteral("SELECT A.MaL, A.MaNHPTC, A.SoTCchon, A.Dieukienchon, B.NhomHPTC FROM NhomHPTCLop A "
                                            "LEFT JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE %1")
                              .arg(ofClasses),
                          p, [&](const QSqlQuery &q) {
                              ++rows;
                              benchmark::DoNotOptimize(q.value(4));
                              const int k = classAt.value(q.value(0).toString().toUpper(), -1);
                              // Keyed by the upper-case group code, because the verdict looks a
                              // rule up with the upper-case codes of Review::groups.
                              if (k >= 0)
                                  rules[k].insert(q.value(1).toString().toUpper(), {q.value(2).toFloat(), q.value(3).toString().trimmed()});
                          });
        // Each class's review columns (the common part, the thesis left out):
        // course, category (0 compulsory, 1 group, 2 conditional) and group.
        struct Column {
            // group is an index into the review's groups, or -1 for a line without a group;
            // category says which of the three tallies the course's credits go to.
            int course, category, group;
            float credits;
        };
        // compulsory and conditional hold the full credits of those columns, which the verdict
        // uses as the amounts a student must have earned. Elective groups have no total here, as
        // their requirement comes from the group's rule.
        struct Review {
            QVector<Column> columns;
            QStringList groups; // codes, upper case, in code order
            float compulsory = 0, conditional = 0;
        };
        QVector<Review> reviews(classes.size());
        // Read after the curriculum, which fills courseAt. If no line names the thesis this is -1,
        // which equals no course number, so nothing is left out.
        const int thesisCourse = courseAt.value(thesis, -1);
        QVector<float> passOf;
        // The pass mark depends on the first character of the class code. The list runs parallel
        // to classes, so a class number indexes both.
        for (const QString &maL : classes)
            passOf << modGlobal::GetDiemDat(maL.left(1));
        for (int k = 0; k < int(classes.size()); ++k) {
            Review &r = reviews[k];
            // The groups are collected and sorted before any column is made, because a column
            // stores its group's position in this list; sorting afterwards would point columns at
            // the wrong groups.
            for (const Line &l : std::as_const(lines.at(k)))
                if (l.commonPart && !l.group.isEmpty() && l.listed && l.dieukien == 0 && !r.groups.contains(l.group.toUpper())
                    && l.course != thesisCourse)
                    r.groups << l.group.toUpper();
            std::sort(r.groups.begin(), r.groups.end());
            // Three passes over the same lines put the columns in category order while keeping
            // curriculum order within each category.
            for (int category = 0; category < 3; ++category)
                for (const Line &l : std::as_const(lines.at(k))) {
                    if (!l.commonPart || !l.listed || l.course == thesisCourse)
                        continue;
                    const int group = l.group.isEmpty() ? -1 : int(r.groups.indexOf(l.group.toUpper()));
                    // Dieukien 1 gives category 2; Dieukien 0 gives 1 with a group and 0 without.
                    // Other values, null included, give -1, which matches no pass, so the line
                    // gets no column.
                    const int is = l.dieukien == 1 ? 2 : l.dieukien == 0 ? (group < 0 ? 0 : 1) : -1;
                    if (is != category || (category == 0 && !l.group.isEmpty()))
                        continue;
                    r.columns << Column{l.course, category, group, l.credits};
                    if (category == 0)
                        r.compulsory += l.credits;
                    else if (category == 2)
                        r.conditional += l.credits;
                }
        }
        struct Student {
            int cls;
            QString maCNG;
            QVariant stored;
            float owed = 0;
            int measures = 0;
            QStringList inForce;
        };
        QVector<Student> students;
        QStringList codes;
        QHash<QString, int> studentAt;
        // The statuses listed here match those admissionYear passes to the review, so both sides
        // deal with the same students; change them together.
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.DTBTL, A.BaoveLV, A.GhichuBaoveLV, A.MaL, "
                                            "A.MaCNG, A.MaHKdau FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 "
                                            "AND A.Tinhtrang IN (0, 1, 2, 3) ORDER BY A.MaL, A.TT, A.MaSV")
                              .arg(ofClasses),
                          p, [&](const QSqlQuery &q) {
                              for (int i = 1; i < 11; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              const QString code = q.value(0).toString();
                              // The number is taken before the code is appended, so it is the
                              // index the student is about to have. codes and students grow
                              // together and share that index.
                              studentAt.insert(code.toUpper(), int(codes.size()));
                              codes << code;
                              students << Student{classAt.value(q.value(8).toString().toUpper(), 0), q.value(9).toString(), q.value(5), 0, 0, {}};
                          });
        rows += students.size();
        // Builds the condition on all the student codes for one query. Each query has its own
        // parameter list, since the values are bound into the list passed in.
        const auto of = [&](const QString &column, db::Params &bound) { return db::codelist::inOne(c, column, codes, bound); };
        // Packs the student number in the upper half and the course number in the lower: student 2
        // and course 5 give 2 * 4294967296 + 5 = 8589934597. Both must be non-negative, as a
        // sign-extended -1 would overwrite the upper half.
        const auto key = [](int student, int course) { return quint64(student) << 32 | quint64(course); };
        db::Params a, b, d, e, f;
        // Per student and course: sections taken, the first term and its best attempt.
        struct Taken {
            int sections = 0;
            QString first, bestSection;
            float best = std::numeric_limits<float>::quiet_NaN(), bestFirst = std::numeric_limits<float>::quiet_NaN();
        };
        QHash<quint64, Taken> taken;
        benchkit::forEach(c, QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, "
                                            "A.Dangkymoi FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                                            "ORDER BY A.MaSV, A.MaLHP")
                              .arg(of(QStringLiteral("A.MaSV"), a)),
                          a, [&](const QSqlQuery &q) {
                              ++rows;
                              for (int i = 5; i < 10; ++i)
                                  benchmark::DoNotOptimize(q.value(i));
                              const int n = studentAt.value(q.value(0).toString().toUpper(), -1);
                              if (n < 0)
                                  return;
                              // The section is counted before the term is looked at, so one
                              // without a term still adds to sections but can never become the
                              // first attempt.
                              Taken &t = taken[key(n, courseOf(q.value(1).toString()))];
                              ++t.sections;
                              const QString term = q.value(2).toString(), section = q.value(3).toString();
                              const float dhp = grade(q, 6);
                              if (term.isEmpty())
                                  return;
                              // Negative when no term is held yet or this one is earlier, zero for
                              // the same term, positive for a later one, which changes nothing.
                              const int order = t.first.isEmpty() ? -1 : term.compare(t.first, Qt::CaseInsensitive);
                              // Chooses between sections of the same term: a mark beats no mark, a
                              // higher mark beats a lower one, and a tie goes to the later section
                              // code. With 5.0 held, a 6.5 in that term replaces it, but an 8.0
                              // from a later term does not.
                              const bool better = std::isnan(t.best) ? !std::isnan(dhp) || section.compare(t.bestSection, Qt::CaseInsensitive) > 0
                                                                     : dhp > t.best || (dhp == t.best && section.compare(t.bestSection, Qt::CaseInsensitive) > 0);
                              if (order < 0 || (order == 0 && better)) {
                                  t.first = term;
                                  t.best = dhp;
                                  // Column 4 is DHP1 of the same section, so bestFirst and best
                                  // always describe one attempt.
                                  t.bestFirst = grade(q, 4);
                                  t.bestSection = section;
                              }
                          });
        struct Result {
            int loai;
            float dhp, dhpBon;
        };
        QHash<quint64, Result> results; // the first row per student and course
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua WHERE %1 ORDER BY MaSV, MaHP")
                              .arg(of(QStringLiteral("MaSV"), b)),
                          b, [&](const QSqlQuery &q) {
                              ++rows;
                              benchmark::DoNotOptimize(q.value(3));
                              benchmark::DoNotOptimize(q.value(6));
                              const int n = studentAt.value(q.value(0).toString().toUpper(), -1);
                              if (n >= 0)
                                  results.insert(key(n, courseOf(q.value(1).toString())), {q.value(2).toInt(), grade(q, 4), grade(q, 5)});
                          });
        benchkit::forEach(c, QStringLiteral("SELECT K.MaSV, K.MaHK, H.XetHV, H.XetTN, K.Denngay, H.HinhthucKL, K.Lydo FROM QTKyluat K "
                                            "LEFT JOIN HinhthucKL H ON K.MaHTKL = H.MaHTKL WHERE %1 ORDER BY K.MaSV, K.MaHK, K.TT")
                              .arg(of(QStringLiteral("K.MaSV"), d)),
                          d, [&](const QSqlQuery &q) {
                              ++rows;
                              benchmark::DoNotOptimize(q.value(1));
                              benchmark::DoNotOptimize(q.value(2));
                              const int n = studentAt.value(q.value(0).toString().toUpper(), -1);
                              // Only measures whose form has XetTN set to 1 go on. A measure with
                              // no matching form reads null there, which converts to 0 and is
                              // skipped.
                              if (n < 0 || q.value(3).toInt() != 1)
                                  return;
                              Student &s = students[n];
                              ++s.measures;
                              const QDate until = db::Value(db::Connection::dateValue(q.value(4))).toDate();
                              // A measure still counts on its last day. One without a valid end
                              // date adds to measures but is not in force.
                              if (until.isValid() && until >= today)
                                  s.inForce << q.value(5).toString() + QStringLiteral(": ") + q.value(6).toString() + QStringLiteral(" (")
                                                   + until.toString(QStringLiteral("dd/MM/yyyy")) + QLatin1Char(')');
                          });
        // Due and paid sums meet in one balance: 5000 due adds 5000, 3000 paid takes 3000 away,
        // and 2000 remains. Overpayment leaves it negative.
        const auto owed = [&](const QSqlQuery &q, float sign) {
            ++rows;
            const int n = studentAt.value(q.value(0).toString().toUpper(), -1);
            if (n >= 0)
                students[n].owed += sign * q.value(1).toFloat();
        };
        benchkit::forEach(c, QStringLiteral("SELECT B.MaSV, SUM(B.HocphiPhainop) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP "
                                            "WHERE %1 GROUP BY B.MaSV")
                              .arg(of(QStringLiteral("B.MaSV"), e)),
                          e, [&](const QSqlQuery &q) { owed(q, 1); });
        const QString paid = of(QStringLiteral("MaSV"), f);
        // Appended only after the condition is built, because placeholders are filled in order:
        // the student codes come first in the statement and MaKT last.
        f << modHocphi::MaKTHocphi;
        benchkit::forEach(c, QStringLiteral("SELECT MaSV, SUM(Sotien) FROM Hocphi WHERE %1 AND MaKT = ? GROUP BY MaSV").arg(paid), f,
                          [&](const QSqlQuery &q) { owed(q, -1); });

        // Each student judged on his class's review.
        QStringList grades, verdicts;
        for (int n = 0; n < int(students.size()); ++n) {
            Student &s = students[n];
            const Review &r = reviews.at(s.cls);
            const float pass = passOf.at(s.cls);
            // Returns a pointer into results, or null where the student has no row for the course.
            // It stays valid because results is not changed once the judging starts.
            const auto resultOf = [&](int course) {
                const auto it = results.constFind(key(n, course));
                return it == results.constEnd() ? nullptr : &*it;
            };
            // Loai 1 earns the credits without a mark. Otherwise the mark is rounded before the
            // test, so against a pass mark of 5.5 a 5.46 earns them.
            const auto earned = [&](const Result *x) {
                return x && (x->loai == 1 || (!std::isnan(x->dhp) && oneDecimal(x->dhp) >= pass));
            };
            float compulsory = 0, conditional = 0;
            QVector<float> groups(r.groups.size());
            for (const Column &col : r.columns) {
                const Result *x = resultOf(col.course);
                const QString g = !x ? QString() : x->loai == 1 ? QStringLiteral("M") : std::isnan(x->dhp) ? QString() : QString::number(oneDecimal(x->dhp), 'f', 1);
                grades << g;
                // A non-empty text implies that a result exists, so the first test also guards the
                // pointer x.
                bool failed = !g.isEmpty() && x->loai != 1 && oneDecimal(x->dhp) < pass;
                benchmark::DoNotOptimize(failed);
                // Past this point the credits go to the tally of the column's category. The group
                // tally is indexed only for category 1, whose columns have a valid group index.
                if (!earned(x))
                    continue;
                (col.category == 0 ? compulsory : col.category == 2 ? conditional : groups[col.group]) += col.credits;
            }
            // The averages over the student's curriculum: the common part and his specialisation.
            float total = 0, graded[2] = {0, 0}, sum[2] = {0, 0};
            // A course can stand both in the common part and in the specialisation; only its first
            // line, in the query's order, counts towards the averages.
            QSet<int> seen;
            for (const Line &l : lines.at(s.cls)) {
                if (!(l.commonPart || l.maCN.compare(s.maCNG, Qt::CaseInsensitive) == 0) || seen.contains(l.course))
                    continue;
                seen.insert(l.course);
                const Result *x = resultOf(l.course);
                // Here the mark is compared unrounded, unlike in earned: against 5.5 a 5.46 earns
                // its credits above but stays out of the averages.
                if (!l.averaged || !x || !(x->loai == 1 || (!std::isnan(x->dhp) && x->dhp >= pass)))
                    continue;
                total += l.credits;
                // Loai 1 adds to the total credits but carries no mark into either average.
                if (x->loai == 1)
                    continue;
                const float g[2] = {x->dhp, x->dhpBon};
                // Each scale divides by its own credits, since a course may have a mark on one
                // scale and none on the other.
                for (int i = 0; i < 2; ++i)
                    if (!std::isnan(g[i])) {
                        graded[i] += l.credits;
                        sum[i] += l.credits * g[i];
                    }
            }
            // Rounded to two decimals: 3 credits at 8.0 and 4 at 7.0 give 52 / 7 = 7.428..., so
            // 7.43. Without marked credits the average is missing, which also avoids dividing by
            // zero.
            const float ten = graded[0] > 0 ? std::round(sum[0] / graded[0] * 100.0f) / 100.0f : none;
            const float bon = graded[1] > 0 ? std::round(sum[1] / graded[1] * 100.0f) / 100.0f : none;
            float figures = bon + total;
            benchmark::DoNotOptimize(figures);
            // Retaken and improved courses, named in curriculum order.
            float retake = 0, improvement = 0;
            QStringList retakes, improvements;
            for (const Line &l : lines.at(s.cls)) {
                if (!l.commonPart)
                    continue;
                const auto it = taken.constFind(key(n, l.course));
                if (it == taken.constEnd())
                    continue;
                // Retaken means the earliest term's attempt has a mark and either that mark or its
                // DHP1 is below the pass mark, a missing DHP1 counting as 0. With a pass mark of
                // 5.5, DHP 7.0 and DHP1 4.0 make the course retaken.
                const bool retaken = !it->first.isEmpty() && !std::isnan(it->best)
                                     && (oneDecimal(it->best) < pass || (std::isnan(it->bestFirst) ? 0.0f : oneDecimal(it->bestFirst)) < pass);
                const QString name = l.viettat + QStringLiteral(" (") + QString::number(l.credits) + QLatin1Char(')');
                if (retaken) {
                    retake += l.credits;
                    retakes << name;
                } else if (it->sections > 1) {
                    improvement += l.credits;
                    improvements << name;
                }
            }
            float credits = retake + improvement + s.owed;
            benchmark::DoNotOptimize(credits);
            QString names = retakes.join(QStringLiteral(", ")) + improvements.join(QStringLiteral(", "));
            benchmark::DoNotOptimize(names);
            const QString discipline = s.inForce.join(QStringLiteral(", "));
            QString verdict;
            // Tests run in a fixed order and the first failure gives the verdict; an empty text
            // means all were met. Both sums add the same credits in the same column order, so a
            // student who earned everything matches the requirement exactly despite float
            // arithmetic.
            if (compulsory < r.compulsory)
                verdict = QStringLiteral("Số TCTL bắt buộc < ") + QString::number(r.compulsory);
            // Stops at the first group that falls short, for instance 4 credits earned where the
            // rule >= asks for 6. Groups without a rule, or with other rule text, are not tested.
            // The number shown is the group's place in code order, from 1.
            for (int i = 0; verdict.isEmpty() && i < int(r.groups.size()); ++i) {
                const auto rule = rules.at(s.cls).constFind(r.groups.at(i));
                if (rule != rules.at(s.cls).constEnd() && (rule->rule == QLatin1String("=") || rule->rule == QLatin1String(">="))
                    && groups.at(i) < rule->toChoose)
                    verdict = QStringLiteral("Số TCTL tự chọn nhóm ") + QString::number(i + 1)
                              + (rule->rule == QLatin1String("=") ? QStringLiteral(" <> ") : QStringLiteral(" < ")) + QString::number(rule->toChoose);
            }
            if (verdict.isEmpty() && conditional < r.conditional)
                verdict = QStringLiteral("Số TCTL điều kiện < ") + QString::number(r.conditional);
            // A missing average fails as well. The figure in the message is written out and does
            // not follow the constant.
            if (verdict.isEmpty() && (std::isnan(ten) || ten < xetbaove::kDiemTBBaove))
                verdict = QStringLiteral("ĐTB TL < 5.5");
            if (verdict.isEmpty() && !discipline.isEmpty())
                verdict = QStringLiteral("Đang bị kỷ luật");
            verdicts << verdict;
        }
        // The texts are used nowhere else, so they are handed over here to keep the compiler from
        // discarding the work that built them.
        benchmark::DoNotOptimize(grades);
        benchmark::DoNotOptimize(verdicts);
    }
    // Rows read in one pass over all queries, as the count restarts with each iteration.
    st.counters["rows"] = double(rows);
}

// The variable exists for its initialiser, which registers the figure at program start: the timed
// review first, then the floor it is set beside.
const bool registered = [] {
    benchkit::figure("Admission to the thesis defence of a master's course year", admissionYear, admissionYearFloor);
    return true;
}();

} // namespace
BENCHKIT_MAIN()
