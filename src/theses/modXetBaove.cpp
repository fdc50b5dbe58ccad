/*
 * Judges whether master's students may defend their thesis and builds the save of those decisions.
 * loadCurriculum takes the class requirements and strips the thesis course, so the required totals
 * leave it out. review reads the students first, then their records and debts for the whole class
 * at once, and fills one Admission per student with grades, credits and averages before verdictOf
 * turns them into a verdict. table is independent of review: it takes the rows of the grid and,
 * after they are written, works out the cumulative figures again from the stored results.
 */
#include "theses/modXetBaove.h"

#include "fees/modHocphi.h"
#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modHethong.h"

#include <QSqlQuery>

namespace xetbaove {

namespace {

bool isThesis(const QString &maHP)
{
    return QString::compare(maHP, graduation::kMaHPLuanvan, Qt::CaseInsensitive) == 0;
}

QString readText(const QSqlQuery &q, int i)
{
    return q.value(i).isNull() ? QString() : q.value(i).toString();
}

} // namespace

Curriculum loadCurriculum(const QString &maL, const QString &maCNG)
{
    Curriculum c;
    // Only the base part is assigned, since loadRequirements returns the general graduation
    // requirements; everything below narrows that copy to what the defence needs.
    static_cast<graduation::Requirements &>(c) = graduation::loadRequirements(maL, maCNG);
    c.compulsory.removeIf(isThesis);
    c.conditional.removeIf(isThesis);
    // A group is listed by its courses other than the thesis; its own course
    // list keeps whatever the curriculum puts in it.
    QVector<int> newIndex(c.groups.size(), -1);
    QVector<graduation::ElectiveGroup> groups;
    // Dropping groups shifts the positions that columns refer to, so newIndex maps old to new.
    // With groups A, B, C where B lists only the thesis, it becomes 0, -1, 1: columns of C move
    // from group 2 to group 1, and those of B are skipped below.
    for (int i = 0; i < int(c.groups.size()); ++i) {
        bool listed = false;
        for (const graduation::CurriculumLine &l : std::as_const(c.lines))
            listed = listed || (!isThesis(l.maHP) && QString::compare(l.group, c.groups.at(i).code, Qt::CaseInsensitive) == 0);
        if (listed) {
            newIndex[i] = int(groups.size());
            groups << c.groups.at(i);
        }
    }
    c.groups = groups;
    QVector<graduation::CourseColumn> columns;
    for (graduation::CourseColumn col : std::as_const(c.columns)) {
        if (col.category == graduation::Category::Group) {
            if (newIndex.value(col.group, -1) < 0)
                continue;
            col.group = newIndex.at(col.group);
        } else if (isThesis(col.maHP)) {
            continue;
        }
        columns << col;
    }
    c.columns = columns;
    // The totals are summed again only after the filtering, because the ones loaded still include
    // the thesis and the dropped groups.
    c.groupCredits = 0;
    for (const graduation::ElectiveGroup &g : std::as_const(c.groups))
        c.groupCredits += g.toChoose;
    c.requiredCompulsory = c.creditsOf(c.compulsory);
    c.requiredConditional = c.creditsOf(c.conditional);
    c.total = c.requiredCompulsory + c.groupCredits + c.requiredConditional;

    return c;
}

// Conditions are tested in a fixed order and the first failure is returned: compulsory credits,
// groups, conditional credits, average, discipline. Tuition owed, retakes and improvements are
// shown but never tested. The average is compared as a float, so 5.5 passes and a double such as
// 5.49999999 rounds up to it and passes too.
QString verdictOf(const Curriculum &c, const Admission &a)
{
    using graduation::singleText;
    if (a.compulsory < c.requiredCompulsory)
        return QStringLiteral("Số TCTL bắt buộc < ") + singleText(c.requiredCompulsory);
    for (int i = 0; i < int(c.groups.size()); ++i) {
        const graduation::ElectiveGroup &g = c.groups.at(i);
        // A group with no figure in the Admission counts as 0 credits, so it fails a positive
        // quota instead of being passed over. The number in the message is the position among the
        // listed groups, not the group's code.
        const float got = i < int(a.groups.size()) ? a.groups.at(i) : 0.0f;
        const QString head = QStringLiteral("Số TCTL tự chọn nhóm ") + QString::number(i + 1);
        if (!g.hasRule)
            continue;
        // A group is full once its passed credits reach the quota, under "=" as
        // under ">=", as registration and graduation judge it.
        if (g.rule == QLatin1String("=") && got < g.toChoose)
            return head + QStringLiteral(" <> ") + singleText(g.toChoose);
        if (g.rule == QLatin1String(">=") && got < g.toChoose)
            return head + QStringLiteral(" < ") + singleText(g.toChoose);
    }
    if (a.conditional < c.requiredConditional)
        return QStringLiteral("Số TCTL điều kiện < ") + singleText(c.requiredConditional);
    // No average (no graded credit passed) cannot reach the bound.
    if (a.averageTested.isNull() || float(a.averageTested.toDouble()) < kDiemTBBaove)
        return QStringLiteral("ĐTB TL < 5.5");
    if (!a.discipline.isEmpty())
        return QStringLiteral("Đang bị kỷ luật");
    return {};
}

QVector<Admission> review(const Curriculum &c, const QList<int> &statuses, const QString &scale, const QDate &today)
{
    db::Params p;
    // The two conditions are built in the order in which they stand in the WHERE, so that the
    // values put in p line up with their placeholders.
    const QString ofClass = graduation::codesOfClass(c.maL, p);
    const QString status = graduation::statusCondition(statuses, p);
    QVector<Admission> out;
    QHash<QString, QVariant> storedTen;
    // The inner join leaves out a student whose class has no row in Lop. The lambda reads columns
    // by position, and the identity starts from column 1, so a new column belongs at the end of
    // the SELECT.
    gConnection.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, A.DTBTL, A.BaoveLV, A.GhichuBaoveLV "
                                       "FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 AND %2 ORDER BY A.MaL, A.TT, A.MaSV")
                            .arg(ofClass, status),
                        p, [&](const QSqlQuery &q) {
                            Admission a;
                            a.maSV = readText(q, 0);
                            a.maso = readText(q, 1);
                            a.holot = readText(q, 2);
                            a.ten = readText(q, 3);
                            a.ngaysinh = db::Value(q.value(4)).toDate();
                            a.person = persons::fromQuery(q, 1, a.maSV);
                            // DTBTL is kept aside because only the four-point view uses it. Keys
                            // are upper case here and for the records, so codes that differ only
                            // in case still meet.
                            storedTen.insert(a.maSV.toUpper(), q.value(5));
                            a.baoveLV = q.value(6).toInt();
                            a.ghichu = readText(q, 7);
                            out << a;
                        });
    if (out.isEmpty())
        return out;
    QStringList codes;
    for (const Admission &a : std::as_const(out))
        codes << a.maSV;
    QHash<QString, grades::StudentRecord> records;
    for (grades::StudentRecord &r :
         grades::loadStudents(codes, grades::Curriculum | grades::Enrolments | grades::Results | grades::Disciplines))
        records.insert(r.maSV.toUpper(), std::move(r));
    const QMap<QString, qint64> owed = modHocphi::TongConthieuDS(codes);

    const bool tenPoint = scale.isEmpty();
    const graduation::EarnedCredits earned(c, graduation::sharedNumbering(records));
    for (Admission &a : out) {
        const QString key = a.maSV.toUpper();
        // The non-const lookup inserts an empty record for a student who has none, so he is still
        // judged, with no results, instead of being dropped.
        const grades::StudentRecord &rec = records[key];
        for (const graduation::CourseColumn &col : std::as_const(c.columns)) {
            const grades::Result *r = rec.result(col.maHP);
            QString g;
            bool failed = false;
            if (r && r->loai == 1) {
                g = QStringLiteral("M");
            } else if (r) {
                g = modDiem::gradeText(tenPoint ? r->dhp : r->dhpBon);
                // Failure is judged on the ten-point grade whichever scale is shown: with a pass
                // mark of 5, a DHP of 4.8 is marked failed even while DHPBon is displayed. A
                // course without a shown grade is not marked, and an exempt one never is.
                const QString ten = modDiem::gradeText(r->dhp);
                failed = !g.isEmpty() && (ten.isEmpty() || ten.toFloat() < c.passMark);
            }
            // Both lists grow by one entry for every column, even without a result, so index i in
            // either is column i of the curriculum.
            a.grades << g;
            a.failed << failed;
        }
        // Computed for display; stored only by the save.
        const grades::Figure bon = grades::wholeCourse(rec, grades::GradeColumn::DHPBon);
        a.dtbtlBon = grades::averageValue(bon.value);
        // The credits come from the four-point figure on both scales, as in the save.
        a.sotinchiTL = grades::creditsValue(bon.credits);
        if (tenPoint) {
            a.dtbtl = grades::averageValue(grades::wholeCourse(rec, grades::GradeColumn::DHP).value);
            a.averageShown = a.dtbtl;
        } else {
            // On the four-point scale the ten-point average is the stored one. If DTBTL holds 5.4
            // and the results now give 5.6, this view reports the average as too low while the
            // ten-point view accepts it.
            a.dtbtl = storedTen.value(key);
            a.averageShown = a.dtbtlBon;
        }
        a.averageTested = a.dtbtl;
        earned.of(rec, a.compulsory, a.groups, a.conditional);
        const QStringList retakes = graduation::retakesOf(rec, c.passMark);
        graduation::creditsAndNames(c, retakes, a.retakeCredits, a.retakeNames);
        graduation::creditsAndNames(c, graduation::improvementsOf(rec, retakes), a.improvementCredits, a.improvementNames);
        a.discipline = graduation::disciplinesInForce(rec, today, a.disciplineCount);
        a.owed = owed.value(key, 0);
        // The verdict comes last, since it reads the credits, average and discipline filled in
        // above.
        a.verdict = verdictOf(c, a);
    }
    return out;
}

gridsave::Table table(const QString &window, const QString &action, const QString &note)
{
    gridsave::Columns c;
    c.table = QStringLiteral("Sinhvien");
    c.keys = QStringList{QStringLiteral("MaSV")};
    // The order matters: the check below reads the note as value 1, after BaoveLV as value 0.
    c.columns = {{QStringLiteral("BaoveLV"), gridsave::Kind::Flag}, {QStringLiteral("GhichuBaoveLV"), gridsave::Kind::Text}};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Kết quả xét bảo vệ của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi xét lại."));
    // A single note that is too long refuses the save: 200 characters pass, 201 throw. The length
    // is QString's, in UTF-16 units, so a letter typed with a separate combining accent counts
    // more than once.
    t.check = [](const QVector<gridsave::Row> &rows) {
        for (const gridsave::Row &r : rows)
            if (r.values.at(1).size() > kGhichuMax)
                throw gridsave::Refused(QStringLiteral("Ghi chú của %1 dài quá %2 ký tự: chưa lưu gì.").arg(r.name).arg(kGhichuMax));
    };
    // The texts are captured by value because the lambda runs after this function has returned.
    t.finish = [window, action, note](const QVector<gridsave::Row> &rows) {
        // The figures of the students saved, from what is stored now: a grade
        // saved elsewhere since the window was loaded counts.
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        // Disciplines are not requested here, unlike in review, because the averages and credits
        // do not depend on them.
        for (const grades::StudentRecord &rec : grades::loadStudents(codes, grades::Curriculum | grades::Enrolments | grades::Results)) {
            const grades::Figure bon = grades::wholeCourse(rec, grades::GradeColumn::DHPBon);
            const grades::Figure ten = grades::wholeCourse(rec, grades::GradeColumn::DHP);
            // Both averages are written whatever scale the window showed, and this is the DTBTL
            // that a later four-point review tests.
            gConnection.exec(QStringLiteral("UPDATE Sinhvien SET DTBTL = ?, DTBTLBon = ?, SotinchiTL = ? WHERE MaSV = ?"),
                             {grades::averageValue(ten.value), grades::averageValue(bon.value), grades::creditsValue(bon.credits), rec.maSV});
        }
        modHethong::GhiNhatky(window, action, note);
    };
    return t;
}

} // namespace xetbaove
