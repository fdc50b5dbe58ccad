#include "grades/StudentRecord.h"

#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/Rounding.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"

#include <QSet>
#include <algorithm>

namespace grades {

namespace {

const QString kCommonPart = QStringLiteral("000");

bool sameCode(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Term codes compare as text, as the database compares them; a missing term is at no place.
bool termUpTo(const QString &maHK, const QString &bound)
{
    return !maHK.isEmpty() && QString::compare(maHK, bound, Qt::CaseInsensitive) <= 0;
}

float readGrade(const QSqlQuery &q, int i)
{
    const QVariant v = q.value(i);
    return v.isNull() ? kNoGrade : float(v.toDouble());
}

QString readText(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

float twoDecimals(float value)
{
    return float(rounding::singleHalfAwayFromZero(value, 2));
}

// Each course's first row, and the courses left out of averages, by upper-case code.
void indexCurriculum(const QVector<CurriculumRow> &rows, QHash<QString, int> &byCourse, QSet<QString> &notAveraged)
{
    byCourse.clear();
    notAveraged.clear();
    for (int i = 0; i < int(rows.size()); ++i) {
        const QString key = rows.at(i).maHP.toUpper();
        if (!byCourse.contains(key))
            byCourse.insert(key, i);
        if (rows.at(i).notAveraged)
            notAveraged.insert(key);
    }
}

void indexRows(StudentRecord &r)
{
    r.enrolmentsByCourse.clear();
    r.resultsByCourse.clear();
    r.enrolmentsByCourse.reserve(r.enrolments.size());
    r.resultsByCourse.reserve(r.results.size());
    for (int i = 0; i < int(r.enrolments.size()); ++i)
        r.enrolmentsByCourse[r.enrolments.at(i).maHP.toUpper()] << i;
    for (int i = 0; i < int(r.results.size()); ++i)
        r.resultsByCourse[r.results.at(i).maHP.toUpper()] << i;
}

struct Loader {
    QString where; // condition on Sinhvien S
    db::Params params;
    QString onlyCourse;
    QVector<StudentRecord> records;
    QHash<QString, int> byCode; // upper-case MaSV -> index

    // The students read, by code: each read below names them rather than
    // repeating the students' condition, which PostgreSQL answers by scanning
    // the students again for every read. They travel as one bound value: a
    // list of thousands of marks costs SQLite more to parse than the read.
    QStringList codes;
    QString students(const QString &column, db::Params &p) const { return db::codelist::inOne(gConnection, column, codes, p); }

    // The reads come ordered by student: a row of the student just found is
    // matched on its code as read, without folding and hashing it again.
    QString lastCode;
    StudentRecord *lastRecord = nullptr;
    StudentRecord *find(const QSqlQuery &q)
    {
        const QString code = q.value(0).toString();
        if (code == lastCode && !code.isNull())
            return lastRecord;
        const auto it = byCode.constFind(code.toUpper());
        lastCode = code;
        lastRecord = it == byCode.constEnd() ? nullptr : &records[it.value()];
        return lastRecord;
    }

    void run(unsigned parts)
    {
        gConnection.forEach(QStringLiteral("SELECT S.MaSV, S.MaL, S.MaCNG, S.MaHKdau FROM Sinhvien S WHERE %1 "
                                           "ORDER BY S.MaL, S.TT, S.MaSV")
                                .arg(where),
                            params, [&](const QSqlQuery &q) {
                                StudentRecord r;
                                r.maSV = q.value(0).toString();
                                r.maL = readText(q, 1);
                                r.maCNG = readText(q, 2);
                                r.maHKdau = readText(q, 3);
                                byCode.insert(r.maSV.toUpper(), int(records.size()));
                                records << r;
                            });
        if (records.isEmpty())
            return;
        for (const StudentRecord &r : std::as_const(records))
            codes << r.maSV;
        if (parts & Curriculum)
            curriculum();
        // The students' condition and the course asked for, with their values.
        const auto of = [&](const char *student, const char *courseColumn, db::Params &p) {
            p.clear();
            QString sql = students(QLatin1String(student), p);
            if (courseColumn && !onlyCourse.isEmpty()) {
                sql += QStringLiteral(" AND %1 = ?").arg(QLatin1String(courseColumn));
                p << onlyCourse;
            }
            return sql;
        };
        db::Params p;
        if (parts & Enrolments)
            gConnection.forEach(
                QStringLiteral("SELECT A.MaSV, B.MaHP, B.MaHK, A.MaLHP, A.DHP1, A.DHP2, A.DHP, A.DHPBon, A.DHPChu, A.Dangkymoi "
                               "FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 "
                               "ORDER BY A.MaSV, A.MaLHP")
                    .arg(of("A.MaSV", "B.MaHP", p)),
                p, [&](const QSqlQuery &q) {
                    if (StudentRecord *s = find(q)) {
                        Enrolment e;
                        e.maHP = readText(q, 1);
                        e.maHK = readText(q, 2);
                        e.maLHP = readText(q, 3);
                        e.dhp1 = readGrade(q, 4);
                        e.dhp2 = readGrade(q, 5);
                        e.dhp = readGrade(q, 6);
                        e.dhpBon = readGrade(q, 7);
                        e.dhpChu = readText(q, 8);
                        e.isNew = q.value(9).toInt() == 1;
                        s->enrolments << std::move(e);
                    }
                });
        if (parts & Results)
            gConnection.forEach(QStringLiteral("SELECT MaSV, MaHP, Loai, MaHK, DHP, DHPBon, DHPChu FROM Ketqua "
                                               "WHERE %1 ORDER BY MaSV, MaHP")
                                    .arg(of("MaSV", "MaHP", p)),
                                p, [&](const QSqlQuery &q) {
                                    if (StudentRecord *s = find(q)) {
                                        Result r;
                                        r.maHP = readText(q, 1);
                                        r.loai = q.value(2).toInt();
                                        r.hasTerm = !q.value(3).isNull();
                                        r.maHK = readText(q, 3);
                                        r.dhp = readGrade(q, 4);
                                        r.dhpBon = readGrade(q, 5);
                                        r.dhpChu = readText(q, 6);
                                        s->results << std::move(r);
                                    }
                                });
        if (parts & Disciplines)
            gConnection.forEach(QStringLiteral("SELECT K.MaSV, K.MaHK, H.XetHV, H.XetTN, K.Denngay, H.HinhthucKL, K.Lydo "
                                               "FROM QTKyluat K LEFT JOIN HinhthucKL H "
                                               "ON K.MaHTKL = H.MaHTKL WHERE %1 ORDER BY K.MaSV, K.MaHK, K.TT")
                                    .arg(of("K.MaSV", nullptr, p)),
                                p, [&](const QSqlQuery &q) {
                                    if (StudentRecord *s = find(q))
                                        s->discipline << Discipline{readText(q, 1),
                                                                    !q.value(1).isNull(),
                                                                    q.value(2).toInt() == 1,
                                                                    q.value(3).toInt() == 1,
                                                                    db::Value(q.value(4)).toDate(),
                                                                    readText(q, 5),
                                                                    readText(q, 6)};
                                });
        if (parts & Registrations)
            gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.MaLHP, B.MaHP, B.MaHK FROM Dangkyhoc A "
                                               "JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 ORDER BY A.MaSV, A.MaLHP")
                                    .arg(of("A.MaSV", "B.MaHP", p)),
                                p, [&](const QSqlQuery &q) {
                                    if (StudentRecord *s = find(q))
                                        s->registrations << Registration{readText(q, 1), readText(q, 2), readText(q, 3)};
                                });
        // The curriculum's look-ups came with it.
        for (StudentRecord &r : records)
            indexRows(r);
        if (parts & Terms)
            gConnection.forEach(
                QStringLiteral("SELECT MaSV, MaHK, %2 FROM TongketHK WHERE %1").arg(of("MaSV", nullptr, p), QLatin1String(kTermFigures)),
                p, [&](const QSqlQuery &q) {
                    if (StudentRecord *s = find(q)) {
                        StoredTerm t{readText(q, 1), readText(q, 2 + fKQxetHV), {}};
                        for (int i = 0; i < kTermFigureCount; ++i)
                            t.figures << q.value(2 + i);
                        s->terms << t;
                    }
                });
    }

    // The curriculum rows of each student's home class (first 8 characters of
    // the code) in the common part or the student's specialisation.
    void curriculum()
    {
        QStringList homes;
        QSet<QString> seen;
        for (const StudentRecord &r : std::as_const(records)) {
            const QString home = r.maSV.left(8).toUpper();
            if (!seen.contains(home)) {
                seen.insert(home);
                homes << home;
            }
        }
        QHash<QString, QVector<QPair<QString, CurriculumRow>>> byHome; // home -> (MaCN, row)
        db::Params p;
        const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), homes, p);
        gConnection.forEach(QStringLiteral("SELECT MaL, MaHP, MaCN, Sotinchi, Hocky, MaNHPTC, Khongtinhdiem, "
                                           "Tienquyet, Hoctruoc, Songhanh FROM CTDTLop "
                                           "WHERE %1 ORDER BY MaL, MaHP, MaCN")
                                .arg(in),
                            p, [&](const QSqlQuery &q) {
                                CurriculumRow c;
                                c.maHP = readText(q, 1);
                                c.creditsNull = q.value(3).isNull();
                                c.credits = c.creditsNull ? 0.0f : float(q.value(3).toDouble());
                                c.term = q.value(4).toInt();
                                c.group = readText(q, 5);
                                c.notAveraged = q.value(6).toInt() == 1;
                                c.part = readText(q, 2);
                                c.tienquyet = readText(q, 7);
                                c.hoctruoc = readText(q, 8);
                                c.songhanh = readText(q, 9);
                                byHome[readText(q, 0).toUpper()] << qMakePair(readText(q, 2), c);
                            });
        // One copy of a curriculum and its look-ups for each home class and
        // specialisation, shared by its students (the containers share their
        // data until written).
        struct Plan {
            QVector<CurriculumRow> rows;
            QHash<QString, int> byCourse;
            QSet<QString> notAveraged;
        };
        QHash<QString, Plan> plans; // home class | specialisation, upper case
        for (StudentRecord &r : records) {
            const QString home = r.maSV.left(8).toUpper();
            const QString key = home + QLatin1Char('|') + r.maCNG.toUpper();
            auto it = plans.find(key);
            if (it == plans.end()) {
                Plan plan;
                const auto &rows = byHome[home];
                for (const auto &row : std::as_const(rows))
                    if (sameCode(row.first, kCommonPart) || sameCode(row.first, r.maCNG))
                        plan.rows << row.second;
                indexCurriculum(plan.rows, plan.byCourse, plan.notAveraged);
                it = plans.insert(key, plan);
            }
            r.curriculum = it->rows;
            r.curriculumByCourse = it->byCourse;
            r.notAveragedCourses = it->notAveraged;
        }
    }
};

bool enrolmentBefore(const Enrolment &a, const Enrolment &b)
{
    // Is a a better pick than b: higher DHP first, an empty DHP last, the later section on a tie.
    const bool ga = modDiem::hasGrade(a.dhp), gb = modDiem::hasGrade(b.dhp);
    if (ga != gb)
        return ga;
    if (ga && a.dhp != b.dhp)
        return a.dhp > b.dhp;
    return QString::compare(a.maLHP, b.maLHP, Qt::CaseInsensitive) > 0;
}

float numericValue(const Enrolment &e, GradeColumn c)
{
    switch (c) {
    case GradeColumn::DHP1:
        return e.dhp1;
    case GradeColumn::DHP2:
        return e.dhp2;
    case GradeColumn::DHPBon:
        return e.dhpBon;
    case GradeColumn::DHP:
        return e.dhp;
    case GradeColumn::DHPChu:
        break;
    }
    throw db::DbError(QStringLiteral("Cột điểm chữ không tính trung bình được."));
}

} // namespace

GradeColumn gradeColumn(const QString &name)
{
    static const struct {
        const char *name;
        GradeColumn column;
    } names[] = {{"DHP", GradeColumn::DHP},
                 {"DHP1", GradeColumn::DHP1},
                 {"DHP2", GradeColumn::DHP2},
                 {"DHPBon", GradeColumn::DHPBon},
                 {"DHPChu", GradeColumn::DHPChu}};
    for (const auto &n : names)
        if (name.compare(QLatin1String(n.name), Qt::CaseInsensitive) == 0)
            return n.column;
    throw db::DbError(QStringLiteral("Không có cột điểm %1.").arg(name));
}

void StudentRecord::buildIndex()
{
    indexRows(*this);
    indexCurriculum(curriculum, curriculumByCourse, notAveragedCourses);
}

const CurriculumRow *StudentRecord::curriculumRow(const QString &maHP) const
{
    const auto it = curriculumByCourse.constFind(maHP.toUpper());
    return it == curriculumByCourse.constEnd() ? nullptr : &curriculum.at(it.value());
}

bool StudentRecord::notAveraged(const QString &maHP) const
{
    return notAveragedCourses.contains(maHP.toUpper());
}

const Result *StudentRecord::result(const QString &maHP) const
{
    const auto it = resultsByCourse.constFind(maHP.toUpper());
    return it == resultsByCourse.constEnd() || it.value().isEmpty() ? nullptr : &results.at(it.value().first());
}

StoredTerm *StudentRecord::termRow(const QString &maHK)
{
    for (StoredTerm &t : terms)
        if (sameCode(t.maHK, maHK))
            return &t;
    return nullptr;
}

bool sameFigures(const QVariantList &a, const QVariantList &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < int(a.size()); ++i) {
        const QVariant &x = a.at(i), &y = b.at(i);
        if (x.isNull() || y.isNull()) {
            if (x.isNull() != y.isNull())
                return false;
        } else if (i <= fSotinchiTL) {
            // Single-precision columns: compare as the column holds them.
            if (float(x.toDouble()) != float(y.toDouble()))
                return false;
        } else if (i <= fSttHK) {
            if (x.toLongLong() != y.toLongLong())
                return false;
        } else if (x.toString() != y.toString()) {
            return false;
        }
    }
    return true;
}

QVector<StudentRecord> loadClasses(const QStringList &classes, unsigned parts)
{
    Loader l;
    l.where = db::codelist::in(gConnection, QStringLiteral("S.MaL"), classes, l.params);
    l.run(parts);
    return l.records;
}

QVector<StudentRecord> loadStudents(const QStringList &codes, unsigned parts)
{
    Loader l;
    l.where = db::codelist::inOne(gConnection, QStringLiteral("S.MaSV"), codes, l.params);
    l.run(parts);
    return l.records;
}

StudentRecord loadStudent(const QString &maSV, unsigned parts, const QString &onlyCourse)
{
    Loader l;
    l.where = QStringLiteral("S.MaSV = ?");
    l.params << maSV;
    l.onlyCourse = onlyCourse;
    l.run(parts);
    if (l.records.isEmpty()) {
        // A code without a student row still has a home class and may have rows elsewhere.
        StudentRecord r;
        r.maSV = maSV;
        return r;
    }
    return l.records.first();
}

float credits(const StudentRecord &s, const QString &maHP)
{
    const CurriculumRow *c = s.curriculumRow(maHP);
    return c ? c->credits : 0.0f;
}

float creditsOfTerm(const StudentRecord &s, const QString &maHK, bool onlyNew)
{
    float sum = 0.0f;
    for (const Enrolment &e : s.enrolments)
        if (sameCode(e.maHK, maHK) && (!onlyNew || e.isNew))
            sum += credits(s, e.maHP);
    return sum;
}

float curriculumCredits(const StudentRecord &s)
{
    double sum = 0.0;
    for (const CurriculumRow &c : s.curriculum)
        sum += double(c.credits);
    return float(sum);
}

int curriculumTerms(const StudentRecord &s)
{
    int most = 0;
    for (const CurriculumRow &c : s.curriculum)
        most = std::max(most, c.term);
    return most;
}

float failedCredits(const StudentRecord &s)
{
    // A failed course is one below the level's pass mark (4 where the level has none).
    float bound = modGlobal::GetDiemDat(s.level());
    if (bound <= 0.0f)
        bound = 4.0f;
    float sum = 0.0f;
    for (const Result &r : s.results)
        if (modDiem::hasGrade(r.dhp) && r.dhp < bound)
            sum += credits(s, r.maHP);
    return sum;
}

float passedInGroup(const StudentRecord &s, const QString &group, const QString &maHK)
{
    const float pass = modGlobal::GetDiemDat(s.level());
    float sum = 0.0f;
    for (const CurriculumRow &c : s.curriculum) {
        if (!sameCode(c.group, group) || c.group.isEmpty())
            continue;
        const QString g = bestUpTo(s, c.maHP, maHK, GradeColumn::DHP);
        if (!g.isEmpty() && (g == QLatin1String("M") || g.toFloat() >= pass))
            sum += c.credits;
    }
    return sum;
}

const Enrolment *bestEnrolment(const StudentRecord &s, const QString &maHP,
                               const std::function<bool(const Enrolment &)> &take)
{
    const Enrolment *best = nullptr;
    for (int i : s.enrolmentsByCourse.value(maHP.toUpper())) {
        const Enrolment &e = s.enrolments.at(i);
        if (take(e) && (!best || enrolmentBefore(e, *best)))
            best = &e;
    }
    return best;
}

QString enrolmentValue(const Enrolment &e, GradeColumn c)
{
    if (c == GradeColumn::DHPChu)
        return e.dhpChu;
    return modDiem::gradeText(numericValue(e, c));
}

QString resultValue(const Result &r, GradeColumn c)
{
    switch (c) {
    case GradeColumn::DHPChu:
        return r.dhpChu;
    case GradeColumn::DHP:
        return modDiem::gradeText(r.dhp);
    case GradeColumn::DHPBon:
        return modDiem::gradeText(r.dhpBon);
    case GradeColumn::DHP1:
    case GradeColumn::DHP2:
        break;
    }
    throw db::DbError(QStringLiteral("Bảng Ketqua không có cột điểm của lần thi."));
}

QString bestUpTo(const StudentRecord &s, const QString &maHP, const QString &maHK, GradeColumn c)
{
    const Enrolment *e = bestEnrolment(s, maHP, [&](const Enrolment &x) { return termUpTo(x.maHK, maHK); });
    if (e) {
        const QString v = enrolmentValue(*e, c);
        if (!v.isEmpty())
            return v;
    }
    for (int i : s.resultsByCourse.value(maHP.toUpper())) {
        const Result &r = s.results.at(i);
        if (r.loai == 0 || !r.hasTerm || !termUpTo(r.maHK, maHK))
            continue;
        if (r.loai == 1)
            return QStringLiteral("M");
        return resultValue(r, c);
    }
    return {};
}

Figure weightedMean(const StudentRecord &s, const std::function<bool(const Enrolment &)> &take, GradeColumn c)
{
    float creditSum = 0.0f, sum = 0.0f;
    for (const Enrolment &e : s.enrolments) {
        if (!take(e) || s.notAveraged(e.maHP))
            continue;
        const float g = numericValue(e, c);
        if (!modDiem::hasGrade(g))
            continue;
        const float cr = credits(s, e.maHP);
        creditSum += cr;
        sum += cr * g;
    }
    Figure f;
    if (creditSum != 0.0f) {
        f.createsRow = true;
        f.value = twoDecimals(sum / creditSum);
    }
    return f;
}

Figure termAverage(const StudentRecord &s, const QString &maHK, GradeColumn c)
{
    return weightedMean(s, [&](const Enrolment &e) { return sameCode(e.maHK, maHK); }, c);
}

Figure yearAverage(const StudentRecord &s, const QString &maNH, GradeColumn c)
{
    return weightedMean(s, [&](const Enrolment &e) { return e.maHK.startsWith(maNH, Qt::CaseInsensitive); }, c);
}

Figure scholarshipTerm(const StudentRecord &s, const QString &maHK)
{
    return weightedMean(s, [&](const Enrolment &e) { return e.isNew && sameCode(e.maHK, maHK); }, GradeColumn::DHP1);
}

Figure scholarshipYear(const StudentRecord &s, const QString &maNH)
{
    return weightedMean(s, [&](const Enrolment &e) { return e.isNew && e.maHK.startsWith(maNH, Qt::CaseInsensitive); },
                        GradeColumn::DHP1);
}

Figure cumulative(const StudentRecord &s, const QString &maHK, GradeColumn c)
{
    if (c != GradeColumn::DHP && c != GradeColumn::DHPBon)
        throw db::DbError(QStringLiteral("Điểm tích lũy chỉ tính theo cột DHP hoặc DHPBon."));
    const QString passLetter = modGlobal::GetDiemChuDat(s.level());
    QStringList courses;
    QSet<QString> seen;
    const auto addCourse = [&](const QString &maHP) {
        const QString key = maHP.toUpper();
        if (!maHP.isEmpty() && !seen.contains(key) && !s.notAveraged(maHP)) {
            seen.insert(key);
            courses << maHP;
        }
    };
    for (const Enrolment &e : s.enrolments)
        if (termUpTo(e.maHK, maHK))
            addCourse(e.maHP);
    for (const Result &r : s.results)
        if (r.hasTerm && termUpTo(r.maHK, maHK))
            addCourse(r.maHP);
    std::sort(courses.begin(), courses.end(),
              [](const QString &a, const QString &b) { return QString::compare(a, b, Qt::CaseInsensitive) < 0; });

    float total = 0.0f, graded = 0.0f, sum = 0.0f;
    for (const QString &maHP : std::as_const(courses)) {
        // What bestUpTo gives for the column and for the letter, from one
        // search and without the text: the grade as shown is round1's.
        const Enrolment *e = bestEnrolment(s, maHP, [&](const Enrolment &x) { return termUpTo(x.maHK, maHK); });
        const Result *r = nullptr;
        for (int i : s.resultsByCourse.value(maHP.toUpper())) {
            const Result &x = s.results.at(i);
            if (x.loai != 0 && x.hasTerm && termUpTo(x.maHK, maHK)) {
                r = &x;
                break;
            }
        }
        float grade = modDiem::kNoGrade;
        bool exempt = false, found = false;
        if (e && modDiem::hasGrade(numericValue(*e, c))) {
            grade = modDiem::round1(numericValue(*e, c));
            found = true;
        } else if (r && r->loai == 1) {
            exempt = true;
        } else if (r) {
            const float g = c == GradeColumn::DHP ? r->dhp : r->dhpBon;
            found = modDiem::hasGrade(g);
            grade = modDiem::round1(g);
        }
        if (!exempt && !found)
            continue;
        if (!exempt) {
            const QString letter = e && !e->dhpChu.isEmpty() ? e->dhpChu
                                   : r                      ? (r->loai == 1 ? QStringLiteral("M") : r->dhpChu)
                                                            : QString();
            if (!modDiem::letterPasses(letter, passLetter))
                continue;
        }
        const float cr = credits(s, maHP);
        total += cr;
        if (!exempt) {
            graded += cr;
            sum += cr * grade;
        }
    }
    Figure f;
    if (graded != 0.0f) {
        f.createsRow = true;
        f.value = twoDecimals(sum / graded);
        f.credits = total;
    }
    return f;
}

Figure wholeCourse(const StudentRecord &s, GradeColumn c)
{
    if (c != GradeColumn::DHP && c != GradeColumn::DHPBon)
        throw db::DbError(QStringLiteral("Điểm toàn khóa chỉ tính theo cột DHP hoặc DHPBon."));
    const float pass = modGlobal::GetDiemDat(s.level());
    float total = 0.0f, graded = 0.0f, sum = 0.0f;
    for (const Result &r : s.results) {
        if (!s.curriculumRow(r.maHP) || s.notAveraged(r.maHP))
            continue;
        if (!((modDiem::hasGrade(r.dhp) && r.dhp >= pass) || r.loai == 1))
            continue;
        const float cr = credits(s, r.maHP);
        total += cr;
        if (r.loai == 1)
            continue;
        // A passed row without a value in the averaged column keeps its credits but weighs nothing.
        const float g = c == GradeColumn::DHP ? r.dhp : r.dhpBon;
        if (modDiem::hasGrade(g)) {
            graded += cr;
            sum += cr * g;
        }
    }
    Figure f;
    if (graded != 0.0f) {
        f.value = twoDecimals(sum / graded);
        f.credits = total;
    }
    return f;
}

int disciplineCount(const StudentRecord &s, const QString &maHK)
{
    int n = 0;
    for (const Discipline &d : s.discipline)
        if (d.counts && d.hasTerm && termUpTo(d.maHK, maHK))
            ++n;
    return n;
}

int warningCount(const StudentRecord &s, const QString &maHK)
{
    int n = 0;
    for (const StoredTerm &t : s.terms)
        if (sameCode(t.verdict, modDiem::kCanhcao) && termUpTo(t.maHK, maHK))
            ++n;
    return n;
}

Verdict standing(const StudentRecord &s, const QString &maHK, float dtbBon, float dtbtlBon, float sotinchiTL)
{
    using modDiem::hasGrade;
    const float totalCredits = curriculumCredits(s);
    const int terms = curriculumTerms(s);
    const int most = modDiem::mostTerms(terms);
    const int k = modDiem::SohockyGiua(s.maHKdau, maHK);

    Verdict v;
    int year = 0;
    if (hasGrade(sotinchiTL)) {
        year = modDiem::NamthuSV(sotinchiTL, totalCredits, terms);
        v.year = year;
        v.rating = dtbtlBon >= 2.00f ? 1 : 0;
    } else {
        v.year = QVariant(QMetaType(QMetaType::Int));
        v.rating = QVariant(QMetaType(QMetaType::Int));
    }
    v.ordinal = k > 0 ? QVariant(k) : QVariant(QMetaType(QMetaType::Int));
    const int d = disciplineCount(s, maHK);
    const int w = warningCount(s, modDiem::HockyTruoc(maHK));

    // A term without a term average (nothing graded in it) is not judged by the term rules.
    if (k == 1 && hasGrade(dtbBon) && dtbBon < 0.80f) {
        v.reason = QStringLiteral("ĐTB hk1 < 0.80");
    } else if (k >= 2 && hasGrade(dtbBon) && dtbBon < 1.00f) {
        v.reason = QStringLiteral("ĐTB hk%1 < 1.00").arg(k);
    } else if (year == 1 && dtbtlBon < 1.20f) {
        v.reason = QStringLiteral("ĐTBTL năm nhất < 1.20");
    } else if (year == 2 && dtbtlBon < 1.40f) {
        v.reason = QStringLiteral("ĐTBTL năm hai < 1.40");
    } else if (year == 3 && dtbtlBon < 1.60f) {
        v.reason = QStringLiteral("ĐTBTL năm ba < 1.6");
    } else if (year >= 4 && dtbtlBon < 1.80f) {
        v.reason = QStringLiteral("ĐTBTL năm < 1.8");
    }
    if (!v.reason.isEmpty())
        v.verdict = modDiem::kCanhcao;
    if (profile().CanhcaoNoTinchi && failedCredits(s) > 24.0f) {
        v.verdict = modDiem::kCanhcao;
        v.reason = QStringLiteral("Số tc thiếu điểm > 24");
    }
    if (v.verdict == modDiem::kCanhcao && w >= 2) {
        v.verdict = modDiem::kThoihoc;
        v.reason = QStringLiteral("Số lần cảnh cáo >=2");
    } else if (k > 0 && k > most) {
        v.verdict = modDiem::kThoihoc;
        v.reason = QStringLiteral("Số hk học > %1").arg(most);
    } else if (d >= 2) {
        v.verdict = modDiem::kThoihoc;
        v.reason = QStringLiteral("Số lần bị kỷ luật >=2");
    }
    return v;
}

QVariant averageValue(float value)
{
    if (!modDiem::hasGrade(value))
        return QVariant(QMetaType(QMetaType::Double));
    return QString::number(rounding::singleHalfAwayFromZero(value, 2), 'f', 2).toDouble();
}

QVariant creditsValue(float value)
{
    if (!modDiem::hasGrade(value))
        return QVariant(QMetaType(QMetaType::Double));
    return db::numberText(double(value)).toDouble();
}

void createTermRow(const QString &maSV, const QString &maHK)
{
    gConnection.exec(QStringLiteral("INSERT INTO TongketHK (MaSV, MaHK) VALUES (?, ?) ON CONFLICT DO NOTHING"), {maSV, maHK});
}

void createYearRow(const QString &maSV, const QString &maNH)
{
    gConnection.exec(QStringLiteral("INSERT INTO TongketNH (MaSV, MaNH) VALUES (?, ?) ON CONFLICT DO NOTHING"), {maSV, maNH});
}

gridsave::Table summaryTable(const QString &period, const QVector<gridsave::Column> &columns, const QString &staleText)
{
    const bool year = period.size() == 2;
    gridsave::Columns c;
    c.table = year ? QStringLiteral("TongketNH") : QStringLiteral("TongketHK");
    c.keys = QStringList{QStringLiteral("MaSV")};
    c.fixed = {{year ? QStringLiteral("MaNH") : QStringLiteral("MaHK"), period}};
    c.columns = columns;
    c.owner = QStringLiteral("Sinhvien");
    c.create = [year, period](const gridsave::Row &r) {
        if (year)
            createYearRow(r.key.value(0), period);
        else
            createTermRow(r.key.value(0), period);
    };
    return gridsave::columnsTable(c, staleText);
}

} // namespace grades
