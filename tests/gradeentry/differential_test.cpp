// The set-based save of a grade sheet against a plain reference that writes
// one value at a time, as the window's save steps are written: the mark rows,
// the enrolments with the second-attempt admission, the course results (best
// or latest section) and the entry record, on sections of a generated
// institution, every stored value compared.
#include "results/GradeEntry.h"

#include "gen/Generator.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/db/CodeList.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"

#include <QSqlRecord>

namespace gradeentry_differential_test {

using gradeentry::Role;
using gradeentry::Sheet;

// ---- the reference: one statement per value ---------------------------------

QVariant valueOf(const gradeentry::Column &c, const QString &text)
{
    // The trimmed copy decides whether a cell counts as empty. An empty cell becomes NULL rather
    // than 0 or an empty string, so "no mark" and "mark of zero" stay distinct in the table.
    const QString t = text.trimmed();
    // A note of blanks only becomes NULL, but any other note is stored untrimmed, with its outer
    // spaces.
    if (c.role == Role::Note)
        return t.isEmpty() ? QVariant() : QVariant(text);
    if (t.isEmpty())
        return QVariant();
    if (c.role == Role::Letter)
        return t;
    if (c.role == Role::Fail)
        return t.toInt();
    // Marks and grades go in as numbers: " 8.5 " is stored as 8.5. Text that is not a number would
    // give 0, since the conversion result is not checked.
    return t.toDouble();
}

bool isInput(Role r)
{
    // These are the roles a user types. referenceSave writes them to the mark table only where the
    // column is editable, while columns of other roles are written whether editable or not.
    return r == Role::Coursework || r == Role::Exam || r == Role::Fail || r == Role::Note;
}

void referenceResult(const QString &maSV, const QString &maHP)
{
    // The latest section counts only when the profile asks for it and the student code starts with
    // C or c. Other students get their best grade even with the setting on.
    const bool latest = profile().KetquaLanCuoi && maSV.startsWith(QLatin1Char('C'), Qt::CaseInsensitive);
    // NULLS LAST keeps an ungraded section from outranking a graded one: of NULL, 6 and 8 the row
    // with 8 wins. The latest order ignores the grade, so an ungraded newest section is picked.
    // MaLHP breaks ties and makes the choice repeatable.
    const db::Recordset best = gConnection.query(
        QStringLiteral("SELECT A.MaLHP, A.DHP, A.DHPBon, A.DHPChu FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                       "WHERE A.MaSV = ? AND B.MaHP = ? ORDER BY %1 LIMIT 1")
            .arg(latest ? QStringLiteral("B.MaHK DESC, A.MaLHP DESC") : QStringLiteral("A.DHP DESC NULLS LAST, A.MaLHP DESC")),
        {maSV, maHP});
    if (best.isEmpty() || best.at(0, 1).isNull()) {
        // Without a grade to carry over, only an ordinary result (Loai 0 or NULL) is removed; a
        // row with another Loai survives.
        testkit::seeded(gConnection, QStringLiteral("DELETE FROM Ketqua WHERE MaSV = ? AND MaHP = ? AND COALESCE(Loai, 0) = 0"), {maSV, maHP});
        return;
    }
    // The count ignores Loai, so an existing row of any kind is reused. Once a graded section is
    // chosen, the updates below reset its Loai to 0 and clear its Ghichu.
    if (gConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), {maSV, maHP}).toInt() == 0)
        testkit::seeded(gConnection, QStringLiteral("INSERT INTO Ketqua (MaSV, MaHP) VALUES (?, ?)"), {maSV, maHP});
    const QString maLHP = best.at(0, 0).toString();
    // A column name cannot be a bound parameter, so it is formatted into the statement while the
    // value and both keys are bound.
    const auto set = [&](const char *column, const QVariant &v) {
        testkit::seeded(gConnection, QStringLiteral("UPDATE Ketqua SET %1 = ? WHERE MaSV = ? AND MaHP = ?").arg(QLatin1String(column)), {v, maSV, maHP});
    };
    set("DHP", best.at(0, 1).variant());
    set("DHPBon", best.at(0, 2).variant());
    set("DHPChu", best.at(0, 3).variant());
    set("MaLHP", maLHP);
    set("Loai", 0);
    set("Ghichu", QVariant());
    set("MaHK", maLHP.left(3));
}

// The sheet's rows written one value at a time; the sheet holds its computed grades.
void referenceSave(const Sheet &s)
{
    const QString table = s.markTable();
    for (const gradeentry::Student &st : s.students) {
        // The order matches the MaLHP, MaSV placeholders of the statements that take this key.
        const db::Params key{st.maLHP, st.maSV};
        // The key-only row must exist first, because an UPDATE that matches no row changes nothing
        // and reports no error.
        if (gConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM %1 WHERE MaLHP = ? AND MaSV = ?").arg(table), key).toInt() == 0)
            testkit::seeded(gConnection, QStringLiteral("INSERT INTO %1 (MaLHP, MaSV) VALUES (?, ?)").arg(table), key);
        for (int i = 0; i < s.columns.size(); ++i) {
            const gradeentry::Column &c = s.columns.at(i);
            if (c.editable || !isInput(c.role))
                testkit::seeded(gConnection, QStringLiteral("UPDATE %1 SET %2 = ? WHERE MaLHP = ? AND MaSV = ?").arg(table, c.key),
                                             {valueOf(c, st.cells.at(i)), st.maLHP, st.maSV});
        }
        // An enrolment is only updated here, never created. A student without one still gets a
        // mark row and a recomputed course result.
        if (gConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaLHP = ? AND MaSV = ?"), key).toInt() == 1) {
            for (int i = 0; i < s.columns.size(); ++i) {
                const gradeentry::Column &c = s.columns.at(i);
                // The grade columns are copied whether editable or not; exam marks only when this
                // sheet can edit them.
                const bool grade = c.role == Role::AttemptGrade || c.role == Role::Grade || c.role == Role::Letter || c.role == Role::FourPoint;
                if (grade || (c.role == Role::Exam && c.editable))
                    testkit::seeded(gConnection, QStringLiteral("UPDATE SinhvienLopHP SET %1 = ? WHERE MaLHP = ? AND MaSV = ?").arg(c.key),
                                                 {valueOf(c, st.cells.at(i)), st.maLHP, st.maSV});
            }
            if (s.variant.attempt == 1) {
                // ThiL1 and (DHP1 present) and (DHP1 below the pass mark), three-valued.
                const db::Value thiL1 = gConnection.scalar(QStringLiteral("SELECT ThiL1 FROM SinhvienLopHP WHERE MaLHP = ? AND MaSV = ?"), key);
                const QString dhp1 = st.cells.at(s.column(QStringLiteral("DHP1"))).trimmed();
                // The comparison is strict: with a pass mark of 5, a 4.9 fails and a 5.0 does not.
                // An empty grade does not count as failed.
                const bool failed = !dhp1.isEmpty() && dhp1.toFloat() < s.diemDat;
                // False AND NULL is false in SQL, so a student who has not failed gets 0 even when
                // ThiL1 is NULL. For a failed one, ThiL1 of 0 gives 0, non-zero gives 1 and NULL
                // gives NULL.
                QVariant thiL2 = 0;
                if (failed && !thiL1.isNull() && thiL1.toInt() != 0)
                    thiL2 = 1;
                else if (failed && thiL1.isNull())
                    thiL2 = QVariant();
                testkit::seeded(gConnection, QStringLiteral("UPDATE SinhvienLopHP SET ThiL2 = ? WHERE MaLHP = ? AND MaSV = ?"),
                                             {thiL2, st.maLHP, st.maSV});
            }
        }
        // This must follow the enrolment updates, since it reads the student's grades back from
        // SinhvienLopHP.
        referenceResult(st.maSV, s.maHP);
    }
    // The entry record is kept once per section and user, and its time is refreshed on each
    // further save.
    if (gLaQuantri && s.variant.attempt == 1 && !s.variant.byRoom) {
        if (gConnection.scalar(QStringLiteral("SELECT COUNT(*) FROM Nhapdiem WHERE MaLHP = ? AND MaUser = ?"), {s.maLHP, gMaUser}).toInt() == 0)
            testkit::seeded(gConnection, QStringLiteral("INSERT INTO Nhapdiem (MaLHP, MaUser) VALUES (?, ?)"), {s.maLHP, gMaUser});
        testkit::seeded(gConnection, QStringLiteral("UPDATE Nhapdiem SET Thoigian = CURRENT_TIMESTAMP WHERE MaLHP = ? AND MaUser = ?"), {s.maLHP, gMaUser});
    }
}

// ---- the comparison ----------------------------------------------------------

class SaveDifferential : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        // A fatal failure in the base SetUp returns only from that function, so it has to be
        // checked before the database is used.
        if (HasFatalFailure())
            return;
        m_saved = profile();
        m_user = gMaUser;
        m_staff = gLaQuantri;
        // A fixed size and seed ask the generator for the same institution on each run, so a
        // mismatch can be reproduced.
        gen::Options o;
        o.students = 300;
        o.seed = 5;
        gen::fill(conn(), o);
        // With this user and the flag set, first-attempt saves reach the Nhapdiem branch of
        // referenceSave.
        gMaUser = QLatin1String(gen::kAdminUser);
        gLaQuantri = true;
    }
    void TearDown() override
    {
        // These are globals shared with other tests in the process, so they are put back before
        // the base class tears down.
        profile() = m_saved;
        gMaUser = m_user;
        gLaQuantri = m_staff;
        testkit::DbTest::TearDown();
    }

    // Every stored value the save writes, row by row.
    QStringList snapshot(const Sheet &s)
    {
        QStringList students;
        for (const gradeentry::Student &st : s.students)
            students << st.maSV;
        QStringList rows;
        const auto dump = [&](const QString &sql, db::Params p) {
            conn().forEach(sql, p, [&](const QSqlQuery &q) {
                // NULL is printed as "-", so it differs from both 0 and an empty string.
                QStringList vals;
                for (int i = 0; i < q.record().count(); ++i)
                    vals << (q.value(i).isNull() ? QStringLiteral("-") : db::Value(q.value(i)).toString());
                rows << vals.join(QLatin1Char('|'));
            });
        };
        db::Params p;
        const QString in = db::codelist::in(conn(), QStringLiteral("MaSV"), students, p);
        dump(QStringLiteral("SELECT * FROM %1 WHERE MaLHP = ?").arg(s.markTable()), {s.maLHP});
        dump(QStringLiteral("SELECT MaSV, CT1, CT2, DHP1, DHP2, DHP, DHPBon, DHPChu, ThiL1, ThiL2 FROM SinhvienLopHP WHERE MaLHP = ?"),
             {s.maLHP});
        // The course comes first because its placeholder precedes those of the student list in the
        // statement.
        db::Params k{s.maHP};
        k << p;
        dump(QStringLiteral("SELECT MaSV, MaHP, DHP, DHPBon, DHPChu, MaLHP, Loai, Ghichu, MaHK FROM Ketqua WHERE MaHP = ? AND %1").arg(in), k);
        // Only the presence of the time is compared; the two saves run at different moments, so
        // the values themselves would differ.
        dump(QStringLiteral("SELECT MaLHP, MaUser, Thoigian IS NOT NULL FROM Nhapdiem WHERE MaLHP = ?"), {s.maLHP});
        // The queries have no ORDER BY, and compare matches rows by position, so both snapshots
        // need the same order.
        rows.sort();
        return rows;
    }

    // Marks typed into every editable cell, some emptied, some forced fails and notes.
    static void typeMarks(Sheet &s, int seed)
    {
        for (int k = 0; k < s.students.size(); ++k)
            for (int i = 0; i < s.columns.size(); ++i) {
                const gradeentry::Column &c = s.columns.at(i);
                if (!c.editable)
                    continue;
                // A repeatable spread over 0 to 112. Student 2, column 3, seed 1 gives 74 + 33 + 1
                // = 108, which as a mark becomes 108 % 101 = 7, so 0.7.
                const int n = (k * 37 + i * 11 + seed) % 113;
                QString &cell = s.students[k].cells[i];
                if (c.role == Role::Fail)
                    cell = n % 19 == 0 ? QStringLiteral("1") : QString();
                else if (c.role == Role::Note)
                    cell = n % 7 == 0 ? QStringLiteral("ghi chú %1").arg(n) : QString();
                else if (n % 23 == 0)
                    cell.clear();
                else if (n % 5 != 0)
                    cell = QString::number(double(n % 101) / 10.0, 'g', 7);
            }
    }

    // The reference's writes, rolled back, then the real save, compared.
    void compare(const QString &section, gradeentry::Variant variant, int seed)
    {
        Sheet s = gradeentry::load(section, variant);
        ASSERT_FALSE(s.students.isEmpty()) << section.toStdString();
        typeMarks(s, seed);
        // The reference gets its own copy with the grades computed; the real save receives the
        // sheet with only the typed marks.
        Sheet reference = s;
        gradeentry::computeAll(reference);
        // The rollback gives the real save the same starting data as the reference. The snapshot
        // must be taken before it, and the reference's writes must fall inside this transaction.
        conn().begin();
        referenceSave(reference);
        const QStringList expected = snapshot(reference);
        conn().rollback();
        ASSERT_TRUE(gradeentry::save(s, QStringLiteral("Nhập điểm")).conflicts.isEmpty());
        const QStringList got = snapshot(s);
        // Equal sizes are required before the loop indexes both lists.
        ASSERT_EQ(got.size(), expected.size()) << section.toStdString();
        for (int i = 0; i < got.size(); ++i)
            EXPECT_EQ(got.at(i), expected.at(i)) << section.toStdString() << " attempt " << variant.attempt;
    }

    QString largest(int kind)
    {
        // Among sections of equal size the lowest code wins, so the choice is stable. With no
        // section of this kind the result is empty, which the test checks.
        return conn()
            .scalar(QStringLiteral("SELECT A.MaLHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE B.MaKND = ? "
                                   "GROUP BY A.MaLHP ORDER BY count(*) DESC, A.MaLHP LIMIT 1"),
                    {kind})
            .toString();
    }

    InstitutionProfile m_saved;
    QString m_user;
    bool m_staff = false;
};

TEST_P(SaveDifferential, SetBasedSaveMatchesTheOneValueReference)
{
    const QString one = largest(1), two = largest(2);
    // A section of kind 1 is required, while kind 2 is optional and skipped below when there is
    // none.
    ASSERT_FALSE(one.isEmpty());
    // A student of the course with an exemption and no graded section keeps it.
    testkit::seeded(conn(), QStringLiteral("UPDATE Ketqua SET Loai = 1 WHERE MaSV IN (SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ?) AND "
                                           "MaHP = (SELECT MaHP FROM LopHP WHERE MaLHP = ?)"),
                            {one, one});
    // The real saves are not undone between calls, so the second pass starts from the data the
    // first one left. The seeds differ in all six calls, so the typed marks change each time.
    for (const bool latest : {false, true}) {
        profile().KetquaLanCuoi = latest;
        compare(one, {1, 1}, latest ? 3 : 1);
        // The first save decides who sits the second attempt; admit some
        // whatever marks it was given.
        testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET ThiL2 = 1 WHERE MaLHP = ? AND MaSV IN "
                                               "(SELECT MaSV FROM SinhvienLopHP WHERE MaLHP = ? ORDER BY MaSV LIMIT 10)"),
                                {one, one});
        compare(one, {1, 2}, latest ? 4 : 2);
        if (!two.isEmpty())
            compare(two, {2, 1}, latest ? 5 : 6);
    }
}

CAD_DB_TEST(SaveDifferential);

} // namespace gradeentry_differential_test
