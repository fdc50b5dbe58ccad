/*
 * Counts, for a set of home classes and a term, which section of each course every student is in,
 * and how many students will need each course of a term being planned. Both functions fetch rows
 * for all classes in a few queries, hold them in hashes keyed by upper-cased codes and fill the
 * result in nested loops over students and courses. The forecast also turns codes into array
 * numbers first, and its per-student arrays must be back at their resting values before the next
 * student is judged. An empty class list or term gives an empty result.
 */
#include "registration/modThongkeDK.h"

#include "curriculum/RuleChecks.h"
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "results/Roster.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "students/StudentList.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// Upper-casing makes the lookup ignore case, and the bar keeps the two codes apart: "A1" with "2"
// gives "A1|2", while "A" with "12" gives "A|12".
QString tkKey(const QString &a, const QString &b)
{
    return a.toUpper() + QLatin1Char('|') + b.toUpper();
}

QString tkText(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

} // namespace

namespace modThongkeDK {

// Rows come out in the order of classes, and every row holds exactly one cell per entry of
// courses, so a cell's index is its column. The columns therefore have to be complete before the
// first student is added.
Thongke ThongkeDangky(const QStringList &classes, const QString &maHK, Nguon nguon)
{
    Thongke t;
    if (classes.isEmpty() || maHK.isEmpty())
        return t;
    const QString table = nguon == Nguon::Capnhat ? QStringLiteral("SinhvienLopHP") : QStringLiteral("Dangkyhoc");
    // The requests branch selects a literal NULL, so column 4 exists in both queries and the row
    // handler needs no second form.
    const QString newFlag = nguon == Nguon::Capnhat ? QStringLiteral("A.Dangkymoi") : QStringLiteral("NULL");

    // Every row of the term for students of the classes, once.
    struct Cell {
        QString maLHP, tenlop;
        QVariant dangkymoi;
    };
    QHash<QString, Cell> cells; // MaSV|MaHP -> the first row
    QSet<QString> registered;   // courses with rows
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("substr(A.MaSV, 1, 8)"), classes, p);
    // The term is bound last because its placeholder stands after those of the class list in the
    // statement.
    p << maHK;
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, B.MaHP, A.MaLHP, B.Tenlop, %1 FROM %2 A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                       "WHERE %3 AND B.MaHK = ? ORDER BY A.MaSV, B.MaHP, A.MaLHP")
                            .arg(newFlag, table, in),
                        p, [&](const QSqlQuery &q) {
                            const QString key = tkKey(q.value(0).toString(), q.value(1).toString());
                            registered.insert(q.value(1).toString().toUpper());
                            // The first row wins. As the query sorts by MaLHP within a student and
                            // course, a student with two sections of one course is shown in the
                            // one whose code sorts first.
                            if (!cells.contains(key))
                                cells.insert(key, Cell{q.value(2).toString(), tkText(q.value(3)), q.value(4)});
                        });

    // The registered courses that lie in a chosen class's curriculum, in
    // curriculum order: by the mean part number, then the mean row order.
    struct Order {
        // Sums over the classes' curriculum rows, divided by n when sorting. A course in part 2 of
        // one class and part 3 of another sorts at 2.5, between the two parts.
        double part = 0, id = 0;
        int n = 0;
        QSet<QString> credits;
    };
    QHash<QString, Order> order;
    db::Params pc;
    const QString inClasses = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, pc);
    gConnection.forEach(QStringLiteral("SELECT MaHP, MaCN, ID, Sotinchi FROM CTDTLop WHERE %1").arg(inClasses), pc,
                        [&](const QSqlQuery &q) {
                            const QString code = q.value(0).toString().toUpper();
                            // Curriculum courses nobody registered get no column. An entry is
                            // created only past this test and is counted at once, so n is at least
                            // 1 and the divisions in the sort cannot meet zero.
                            if (!registered.contains(code))
                                return;
                            Order &o = order[code];
                            o.part += tkText(q.value(1)).toInt();
                            o.id += q.value(2).toDouble();
                            ++o.n;
                            // A missing credit figure is stored as an empty text and counts as a
                            // value of its own, so one class with 3 and another with none are
                            // treated as disagreeing.
                            o.credits.insert(q.value(3).isNull() ? QString() : QString::number(q.value(3).toDouble()));
                        });
    QStringList courses = order.keys();
    std::sort(courses.begin(), courses.end(), [&](const QString &a, const QString &b) {
        const Order &x = order[a], &y = order[b];
        const double px = x.part / x.n, py = y.part / y.n;
        if (px != py)
            return px < py;
        const double ix = x.id / x.n, iy = y.id / y.n;
        if (ix != iy)
            return ix < iy;
        // The keys come out of the hash in no fixed order, so the code settles ties and keeps the
        // columns the same from run to run.
        return a < b;
    });
    QHash<QString, QString> abbreviations;
    gConnection.forEach(QStringLiteral("SELECT MaHP, Viettat FROM Hocphan"), {},
                        [&](const QSqlQuery &q) { abbreviations.insert(q.value(0).toString().toUpper(), tkText(q.value(1))); });
    for (const QString &code : std::as_const(courses)) {
        const Order &o = order[code];
        QString caption = abbreviations.value(code);
        // The set has one member when all curriculum rows agree, say "3" for an ending of " (3)";
        // with 2 and 3 in it the abbreviation stands alone.
        if (o.credits.size() == 1)
            caption += QStringLiteral(" (") + *o.credits.begin() + QLatin1Char(')');
        t.courses << CotHP{code, caption};
    }

    // Students of each class with their enrolled credits, read for all classes at once.
    QHash<QString, grades::StudentRecord> records;
    // Neither this load nor the credit sums below are given nguon, so both credit figures are the
    // same whether the sections come from enrolments or from requests.
    for (const grades::StudentRecord &r : grades::loadClasses(classes, grades::Curriculum | grades::Enrolments))
        records.insert(r.maSV.toUpper(), r);
    for (const QString &maL : classes) {
        const QString tenlop = GetTenlop(maL);
        for (const results::Student &s : results::classStudents(maL)) {
            DongSV row{s.maSV, s.maso, s.holot, s.ten, s.ngaysinh, tenlop, {}, 0, 0};
            for (const CotHP &c : std::as_const(t.courses)) {
                O o;
                const auto it = cells.constFind(tkKey(s.maSV, c.maHP));
                if (it != cells.constEnd()) {
                    o.tenlop = it->tenlop;
                    o.maLHP = it->maLHP;
                    // A flag of 0 marks the cell; a NULL flag does not, and neither does any row
                    // taken from the requests.
                    o.hoclai = nguon == Nguon::Capnhat && !it->dangkymoi.isNull() && it->dangkymoi.toInt() == 0;
                }
                // Added even when the student has no section of the course, since a skipped cell
                // would shift the later ones under the wrong columns.
                row.cells << o;
            }
            const grades::StudentRecord rec = records.value(s.maSV.toUpper());
            row.tc = grades::creditsOfTerm(rec, maHK, false);
            row.tcMoi = grades::creditsOfTerm(rec, maHK, true);
            t.rows << row;
        }
    }
    return t;
}

// Works in three stages: load curricula, students and records; number courses and home classes;
// then go through each student once, first marking the courses he is expected to take and then
// adding him to the counts of every forecast row.
QVector<DongDuBao> DuBaoMolop(const QStringList &classes, const QString &maHK)
{
    QVector<DongDuBao> out;
    if (classes.isEmpty() || maHK.isEmpty())
        return out;
    const QString ref = modDiem::HockyTruoc(maHK);
    // One mark serves the whole run, looked up by the first character of the first class code.
    const float pass = modGlobal::GetDiemDat(classes.first().left(1));

    // The courses of the classes' curricula by name, and every row of those curricula in order.
    db::Params pc;
    const QString inClasses = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, pc);
    gConnection.forEach(QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan WHERE MaHP IN (SELECT MaHP FROM CTDTLop WHERE %1) "
                                       "ORDER BY Hocphan, MaHP")
                            .arg(inClasses),
                        pc, [&](const QSqlQuery &q) {
                            DongDuBao d;
                            d.maHP = q.value(0).toString();
                            d.tenHP = tkText(q.value(1));
                            out << d;
                        });
    struct ClassRow {
        QString maHP;
        float credits = 0;
    };
    QHash<QString, QVector<ClassRow>> walk; // upper MaL -> every row, by part, term, order
    gConnection.forEach(QStringLiteral("SELECT MaL, MaHP, Sotinchi FROM CTDTLop WHERE %1 ORDER BY MaL, MaCN, MaHK, ID").arg(inClasses),
                        pc, [&](const QSqlQuery &q) {
                            walk[q.value(0).toString().toUpper()] << ClassRow{q.value(1).toString(), float(q.value(2).toDouble())};
                        });

    // Students: by code for the counts of passed and owing courses (every
    // status), by class and shown status for the candidates.
    QStringList codes;
    QSet<QString> candidates;
    QSet<int> shown;
    for (int s : studentlist::ShownStatuses())
        shown.insert(s);
    db::Params pa, pb;
    const QString byCode = db::codelist::in(gConnection, QStringLiteral("substr(MaSV, 1, 8)"), classes, pa);
    const QString byClass = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, pb);
    // The class condition appears twice, around the code condition, so the values are bound as pb,
    // pa, pb. A change to the order of the conditions needs the same change there.
    gConnection.forEach(QStringLiteral("SELECT MaSV, Tinhtrang, CASE WHEN %1 THEN 1 ELSE 0 END FROM Sinhvien WHERE %2 OR %1")
                            .arg(byClass, byCode),
                        pb + pa + pb, [&](const QSqlQuery &q) {
                            codes << q.value(0).toString();
                            // Being a candidate takes both a chosen MaL and a shown status. The
                            // other students loaded here still count as passed or owing.
                            if (q.value(2).toInt() == 1 && shown.contains(q.value(1).toInt()))
                                candidates.insert(q.value(0).toString().toUpper());
                        });
    QStringList homes;
    QHash<QString, int> homeIndex; // upper home class -> its place in homes
    for (const QString &c : std::as_const(codes)) {
        // The home class is the first eight characters of the student code and need not equal his
        // MaL, so homes can contain classes that were not chosen.
        const QString home = c.left(8);
        if (!homeIndex.contains(home.toUpper())) {
            homeIndex.insert(home.toUpper(), int(homes.size()));
            homes << home;
        }
    }
    const QVector<grades::StudentRecord> records = grades::loadStudents(codes, modCTDT::kPhanKiemtra | grades::Terms);
    const modCTDT::DuLieuKiemtra d = modCTDT::DuLieuKiemtra::load(homes);
    modCTDT::KiemtraTheoSo checks(d);

    // Courses and students are numbered once here; the loops below index
    // arrays. Each forecast course by its row, each course code of the
    // records by its number.
    const std::shared_ptr<const grades::CourseCodes> numbering =
        records.isEmpty() ? std::make_shared<grades::CourseCodes>() : records.first().codes;
    QHash<QString, int> rowOf; // upper course code -> its forecast row
    QVector<int> codeOfRow(out.size(), -1);
    for (int r = 0; r < int(out.size()); ++r) {
        rowOf.insert(out.at(r).maHP.toUpper(), r);
        codeOfRow[r] = numbering->number(out.at(r).maHP);
    }
    // The course's elective group in each home class.
    QVector<QStringList> groups(homes.size());
    for (int h = 0; h < homes.size(); ++h)
        for (const DongDuBao &row : std::as_const(out))
            groups[h] << d.nhomHP.value(homes.at(h).toUpper() + QLatin1Char('|') + row.maHP.toUpper());
    // Each home class's curriculum walk with its rows' numbers and groups.
    struct Step {
        // Points into the vectors held by walk, which must not be changed once the steps are
        // built.
        const ClassRow *row;
        int code, forecastRow;
        QString group;
    };
    QVector<QVector<Step>> walks(homes.size());
    for (int h = 0; h < homes.size(); ++h) {
        const auto rows = walk.constFind(homes.at(h).toUpper());
        // walk covers the chosen classes alone. A home class outside them keeps an empty list, and
        // its students are expected to take nothing.
        if (rows == walk.constEnd())
            continue;
        for (const ClassRow &row : *rows)
            walks[h].append({&row, numbering->number(row.maHP), int(rowOf.value(row.maHP.toUpper(), -1)),
                             d.nhomHP.value(homes.at(h).toUpper() + QLatin1Char('|') + row.maHP.toUpper())});
    }

    QVector<int> localOf(numbering->size(), -1); // the record's course of a number, per record
    QVector<bool> expected(out.size(), false);   // per forecast row, per candidate
    QVector<int> mine;
    for (const grades::StudentRecord &s : records) {
        const QString key = s.maSV.toUpper();
        const bool candidate = candidates.contains(key);
        const int home = homeIndex.value(s.maSV.left(8).toUpper(), -1);
        // Turns the global course number into the position in this student's record; courses he
        // does not have stay at -1.
        for (int k = 0; k < int(s.courses.size()); ++k)
            localOf[s.courses.at(k).code] = k;
        const auto local = [&](int code) { return code < 0 ? -1 : localOf.at(code); };
        // Selects the student and term for the nhomDaDu and dieukien calls below, which name
        // neither, so it has to come before them.
        checks.chon(s, maHK);

        // The courses the candidate is expected to take: the open courses of
        // his class's curriculum in order until their credits reach his load.
        mine.clear();
        if (candidate && home >= 0) {
            float quota = kKhoiluongDukien;
            for (const grades::StoredTerm &t : s.terms)
                if (QString::compare(t.maHK, ref, Qt::CaseInsensitive) == 0) {
                    const QVariant xh = t.figures.value(grades::fXHhoc);
                    // The load drops from 10 to 7 when the reference term holds a value other than
                    // "1". A missing term row, a null or an empty text leaves it at 10.
                    if (!xh.isNull() && db::Value(xh).toString() != QLatin1String("1") && !db::Value(xh).toString().isEmpty())
                        quota = kKhoiluongYeu;
                }
            float sum = 0;
            for (const Step &step : std::as_const(walks.at(home))) {
                const int course = local(step.code);
                // Skips a course that already has a grade up to the reference term, even a failing
                // one, since that student is counted as owing instead. Skipped courses use up none
                // of the load.
                if (!grades::bestUpTo(s, course, ref, grades::GradeColumn::DHP).isEmpty()
                    || (!step.group.isEmpty() && checks.nhomDaDu(step.group)) || !checks.dieukien(course))
                    continue;
                // A course listed twice enters mine once, and one without a forecast row is not
                // marked, yet its credits still count towards the load.
                if (step.forecastRow >= 0 && !expected.at(step.forecastRow)) {
                    expected[step.forecastRow] = true;
                    mine << step.forecastRow;
                }
                sum += step.row->credits;
                // Tested after adding, so the course that crosses the limit is included: with
                // 3-credit courses a load of 10 takes four (12 credits) and a load of 7 takes
                // three (9 credits).
                if (sum >= quota)
                    break;
            }
        }

        for (int r = 0; r < int(out.size()); ++r) {
            DongDuBao &row = out[r];
            const int course = local(codeOfRow.at(r));
            // The best grade of the course up to the reference term.
            float best = modDiem::kNoGrade;
            if (course >= 0) {
                const grades::RecordCourse &k = s.courses.at(course);
                for (int i = k.firstEnrolment; i < k.firstEnrolment + k.enrolmentCount; ++i) {
                    const grades::Enrolment &e = s.enrolments.at(s.enrolmentRows.at(i));
                    // Terms are compared as text. Starting from kNoGrade works as long as it
                    // compares below every real grade, because std::max keeps the larger value.
                    if (!e.maHK.isEmpty() && QString::compare(e.maHK, ref, Qt::CaseInsensitive) <= 0 && modDiem::hasGrade(e.dhp))
                        best = std::max(best, e.dhp);
                }
            }
            // The two tests use different limits, 4.0 here and the looked-up mark for owing, so
            // they are not opposites: with a mark of 5, a best grade of 4.5 raises both counts.
            const bool passed = modDiem::hasGrade(best) && best >= 4.0f;
            const bool owing = modDiem::hasGrade(best) && best < pass;
            row.tichluy += passed;
            row.nodiem += owing;
            // Keeps the later counts apart from these two, so tong() never counts a student twice
            // for one course by adding dukien and nodiem.
            if (passed || owing || !candidate)
                continue;
            // A row without rules meets them; the group is the home class's.
            if (checks.dieukien(course)) {
                ++row.dudieukien;
                const QString group = home < 0 ? d.nhomHP.value(s.maSV.left(8).toUpper() + QLatin1Char('|') + row.maHP.toUpper())
                                               : groups.at(home).at(r);
                if (group.isEmpty() || !checks.nhomDaDu(group))
                    ++row.canhoc;
            }
            if (expected.at(r))
                ++row.dukien;
        }
        // Undoes just the marks this student set, which is cheaper than clearing the whole array
        // for everyone.
        for (int r : std::as_const(mine))
            expected[r] = false;
        // Without this reset the next student would inherit positions that point into another
        // record's courses.
        for (const grades::RecordCourse &k : s.courses)
            localOf[k.code] = -1;
    }
    return out;
}

} // namespace modThongkeDK
