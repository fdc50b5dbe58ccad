// Saved condition sets on both engines: every operator and both connectors
// against a reference that reads each value with its own query and filters
// by hand; typed values that hold quotes, wildcards and SQL find exactly the
// students holding them and change nothing; keys, dates and the stored text;
// counts and shares of three sets over two classes; the working list.
#include "ListsDb.h"
#include "testkit/Guard.h"
#include "testkit/SavedRows.h"

#include "lists/Conditions.h"
#include "shared/Globals.h"
#include "startup/modSchema.h"
#include "shared/grid/GridOrder.h"

#include <QDate>
#include <functional>

namespace conditions_test {

using conditions::Condition;

// Default classes of the queries below. Each code is the first eight characters of its students'
// codes, which is how reference() finds a student's class.
const QStringList kTwoClasses{QStringLiteral("C12ABC01"), QStringLiteral("C12ABC02")};

// Builds a condition on a column of Sinhvien itself. Its link stays empty, which is what matches()
// goes by. An op of 0 stands for an operator not chosen yet, and such a condition counts as
// incomplete.
Condition cond(int group, const char *column, int op, const QString &value, int kind)
{
    return conditions::OnColumn(group, QLatin1String(column), op, value, kind);
}

// A condition on the name of the student's ethnic group (a linked column).
Condition dantoc(int group, int op, const QString &value)
{
    // Dantoc is passed twice because the table and its name column are called the same. MaDT is
    // the key held on both sides, as in Sinhvien.MaDT=Dantoc.MaDT.
    return conditions::OnLookup(group, QStringLiteral("Dân tộc"), QStringLiteral("Dantoc"), QStringLiteral("Dantoc"), QStringLiteral("MaDT"), op,
                                value);
}

// Fixture that works out each selection in two independent ways. reference() and matches() filter
// in C++ with one small query per value, while selected() and counted() run what
// conditions::Compile builds from the same conditions, classes and statuses. The tests compare the
// two, so the reference must not borrow anything from Compile. save() stores a set the way the
// editor does, for the tests that work on stored sets.
class Conditions : public ListsDb {
protected:
    // The students a set selects by the plain reading: every value of every
    // student read by its own query and compared here.
    QStringList reference(const QVector<Condition> &conds, const QStringList &classes, const QList<int> &statuses)
    {
        QStringList out;
        // The lists are compared element by element, so the order counts as well as the content. A
        // compiled query has to return its students by MaL and then TT too.
        const QStringList all = codes(QStringLiteral("SELECT MaSV FROM Sinhvien ORDER BY MaL, TT"));
        for (const QString &maSV : all) {
            // C12ABC01_001 belongs to class C12ABC01. The test relies on class codes being exactly
            // eight characters long.
            if (!classes.contains(maSV.left(8)))
                continue;
            // An empty status list contains nothing, so it drops every student here.
            // SetsCountedTogetherMatchEachSetCountedAlone uses that as one of its cases.
            if (!statuses.contains(value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {maSV}).toInt()))
                continue;
            bool keep = true;
            // Groups are joined by "and", so the first group that fails settles the student and
            // ends the loop.
            for (int g = 1; g <= conditions::kGroups && keep; ++g) {
                // any tells whether some condition of the group holds, none whether the group has
                // no complete condition at all. Both are needed because an empty group must pass,
                // while a group whose conditions all fail must not.
                bool any = false, none = true;
                for (const Condition &c : conds) {
                    // Incomplete conditions are skipped before none is cleared, so a group made
                    // only of them acts like an empty one and lets every student through.
                    if (c.group != g || !c.complete())
                        continue;
                    none = false;
                    // Conditions within a group are joined by "or". Once one holds, the short
                    // circuit spares the queries of the others.
                    any = any || matches(maSV, c);
                }
                keep = none || any;
            }
            if (keep)
                out << maSV;
        }
        return out;
    }
    // Judges one student by one condition, reading the value with its own query and comparing by
    // the kind of the condition: number, date, or otherwise text.
    bool matches(const QString &maSV, const Condition &c)
    {
        // Stays null when the student has no ethnic group code or the code has no row in Dantoc.
        // Both then end at the null check below.
        QVariant v;
        if (c.link.isEmpty()) {
            // A column name cannot be bound as a parameter, so it goes into the text. The student
            // code is bound as usual.
            v = value(QStringLiteral("SELECT %1 FROM Sinhvien WHERE MaSV = ?").arg(c.column), {maSV});
        } else {
            // Follows the link in two steps instead of a join. Table and key are fixed to Dantoc
            // and MaDT whatever the condition names, so a test on another linked table needs a
            // branch of its own here.
            const QVariant code = value(QStringLiteral("SELECT MaDT FROM Sinhvien WHERE MaSV = ?"), {maSV});
            if (!code.isNull())
                v = value(QStringLiteral("SELECT Dantoc FROM Dantoc WHERE MaDT = ?"), {code});
        }
        // A missing value matches no operator, not even "not equal" or "does not contain". This
        // follows SQL, where a comparison with NULL is not true and the row is left out.
        if (v.isNull())
            return false;
        // Turns a three-way comparison into the answer for the operator; only the sign of cmp
        // matters. The default branch serves OpNotEqual, so a new ordering operator needs its own
        // case or it would be read as "not equal".
        const auto order = [&c](int cmp) {
            switch (c.op) {
            case conditions::OpEqual:
                return cmp == 0;
            case conditions::OpGreater:
                return cmp > 0;
            case conditions::OpGreaterEqual:
                return cmp >= 0;
            case conditions::OpLess:
                return cmp < 0;
            case conditions::OpLessEqual:
                return cmp <= 0;
            default:
                return cmp != 0;
            }
        };
        if (c.kind == conditions::KindNumber) {
            // Both sides are compared as numbers, not as text: as text "10" would come before
            // "6.5". The typed value uses a point as its decimal sign.
            const double a = db::Value(v).toDouble(), b = c.value.toDouble();
            return order(a < b ? -1 : a > b ? 1 : 0);
        }
        if (c.kind == conditions::KindDate) {
            // Typed dates are day first. The single d and M read both 1/2/2000 and 01/02/2000 as 1
            // February 2000.
            const QDate a = db::Value(v).toDate(), b = QDate::fromString(c.value, QStringLiteral("d/M/yyyy"));
            return order(a < b ? -1 : a > b ? 1 : 0);
        }
        const QString text = db::Value(v).toString();
        // The four pattern operators are handled here without any wildcard meaning: a typed % or _
        // is an ordinary character. The remaining operators compare the whole text, ignoring case,
        // through order().
        switch (c.op) {
        case conditions::OpBegins:
            return text.startsWith(c.value, Qt::CaseInsensitive);
        case conditions::OpEnds:
            return text.endsWith(c.value, Qt::CaseInsensitive);
        case conditions::OpContains:
            return text.contains(c.value, Qt::CaseInsensitive);
        case conditions::OpNotContains:
            return !text.contains(c.value, Qt::CaseInsensitive);
        default:
            return order(text.compare(c.value, Qt::CaseInsensitive));
        }
    }
    // Runs the compiled query in its listing form and returns the student codes. Unless a test
    // says otherwise it covers both classes and status 0 only.
    QStringList selected(const QVector<Condition> &conds, const QStringList &classes = kTwoClasses, const QList<int> &statuses = {0})
    {
        const conditions::Query q = conditions::Compile(conds, classes, statuses, false);
        return codes(q.sql, q.params);
    }
    // Same inputs as selected(), but the last argument asks Compile for the counting form, which
    // gives one number instead of rows. The result must equal the length of the list.
    qint64 counted(const QVector<Condition> &conds, const QStringList &classes = kTwoClasses, const QList<int> &statuses = {0})
    {
        const conditions::Query q = conditions::Compile(conds, classes, statuses, true);
        return conn().scalar(q.sql, q.params).toLongLong();
    }
    // Stores a set and returns its key. With an empty id the set is new and gets a key from Save.
    // With an id it replaces the stored set, and the snapshot loaded just before lets Save see
    // that nothing changed in between.
    QString save(const QString &thongtin, QVector<Condition> conds, const QString &id = {})
    {
        conditions::ConditionSet set;
        set.id = id;
        set.thongtin = thongtin;
        set.conditions = std::move(conds);
        // As the dialog does: a stored set is saved over what it loaded.
        if (!id.isEmpty())
            set.loaded = conditions::Load(id).loaded;
        return conditions::Save(set);
    }
};

TEST_P(Conditions, EveryOperatorAndConnectorSelectsWhatThePlainReadingSelects)
{
    using namespace conditions;
    // Each case names its conditions and the students expected. The pairs "greater" and "greater
    // or equal" differ by the student who sits exactly on the limit: C12ABC02_003 holds 6.5 in
    // Mon1 and C12ABC01_003 was born on 01/02/2000.
    const struct {
        const char *name;
        QVector<Condition> conds;
        QStringList expected; // by hand, from the fixture
    } cases[] = {
        {"text equal, any case", {cond(1, "Ten", OpEqual, QStringLiteral("an"), KindText)}, {QStringLiteral("C12ABC01_001")}},
        {"number greater", {cond(1, "Mon1", OpGreater, QStringLiteral("6.5"), KindNumber)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002")}},
        {"number greater or equal", {cond(1, "Mon1", OpGreaterEqual, QStringLiteral("6.5"), KindNumber)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002"), QStringLiteral("C12ABC02_003")}},
        {"date less", {cond(1, "Ngaysinh", OpLess, QStringLiteral("01/01/2000"), KindDate)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC02_002"), QStringLiteral("C12ABC02_003")}},
        {"date less or equal", {cond(1, "Ngaysinh", OpLessEqual, QStringLiteral("01/02/2000"), KindDate)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002"),
          QStringLiteral("C12ABC02_003")}},
        {"number not equal", {cond(1, "Gioitinh", OpNotEqual, QStringLiteral("1"), KindNumber)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002"), QStringLiteral("C12ABC02_003")}},
        {"begins with", {cond(1, "Ten", OpBegins, QStringLiteral("a"), KindText)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC02_001")}},
        {"ends with", {cond(1, "Ten", OpEnds, QStringLiteral("H"), KindText)}, {QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC02_001")}},
        {"contains", {cond(1, "Ten", OpContains, QStringLiteral("AN"), KindText)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_004"), QStringLiteral("C12ABC02_001")}},
        {"does not contain", {cond(1, "Ten", OpNotContains, QStringLiteral("a"), KindText)},
         {QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002")}},
        {"linked name", {dantoc(1, OpEqual, QStringLiteral("kinh"))},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC02_003")}},
        // A student without a linked row is judged by his other conditions.
        {"linked or own column", {dantoc(1, OpEqual, QStringLiteral("Tày")), cond(1, "Ten", OpEqual, QStringLiteral("O'Brien"), KindText)},
         {QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC02_002")}},
        {"or within a grid, and between grids",
         {cond(1, "Ten", OpBegins, QStringLiteral("A"), KindText), cond(1, "Mon1", OpGreater, QStringLiteral("8"), KindNumber),
          cond(2, "Ngaysinh", OpLess, QStringLiteral("01/01/1996"), KindDate)},
         {QStringLiteral("C12ABC01_001")}},
        {"third grid alone", {cond(3, "Gioitinh", OpEqual, QStringLiteral("1"), KindNumber)},
         {QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_004"), QStringLiteral("C12ABC02_001")}},
        {"incomplete rows count for nothing", {cond(1, "Ten", 0, QStringLiteral("An"), KindText)},
         {QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC01_002"), QStringLiteral("C12ABC01_003"), QStringLiteral("C12ABC01_004"),
          QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC02_002"), QStringLiteral("C12ABC02_003")}},
    };
    for (const auto &c : cases) {
        // The reference is first held against the list written by hand. Without this, a mistake
        // made in both the reference and the compiled query would go unnoticed.
        EXPECT_EQ(reference(c.conds, kTwoClasses, {0}), c.expected) << c.name;
        EXPECT_EQ(selected(c.conds), c.expected) << c.name;
        EXPECT_EQ(counted(c.conds), c.expected.size()) << c.name;
    }
    // The shown statuses are the workstation's, applied when the set runs.
    const QVector<Condition> named{cond(1, "Ten", OpContains, QStringLiteral("h"), KindText)};
    // No list by hand here, only agreement with the reference. The two checks after it pin the one
    // student that matters: C12ABC01_005 has status 1 and so appears with {0, 1} but not with the
    // default {0}.
    EXPECT_EQ(selected(named, kTwoClasses, {0, 1}), reference(named, kTwoClasses, {0, 1}));
    EXPECT_TRUE(selected(named, kTwoClasses, {0, 1}).contains(QStringLiteral("C12ABC01_005")));
    EXPECT_FALSE(selected(named).contains(QStringLiteral("C12ABC01_005")));
}

TEST_P(Conditions, TypedQuotesWildcardsAndSqlFindExactlyTheirStudentsAndChangeNothing)
{
    using namespace conditions;
    // Status 1 has to be included because C12ABC01_005, the student with the underscore in the
    // name, is not among those of status 0.
    const QList<int> both{0, 1};
    // The wildcard cases show whether typed text is escaped. Taken as a pattern, "contains %"
    // would fit every name, and "contains _" every name of at least one character. Taken as typed,
    // each finds a single student.
    const struct {
        QString value;
        int op;
        QStringList expected;
    } cases[] = {
        {QStringLiteral("O'Brien"), OpEqual, {QStringLiteral("C12ABC01_003")}},
        {QStringLiteral("'B"), OpContains, {QStringLiteral("C12ABC01_003")}},
        {QStringLiteral("%"), OpContains, {QStringLiteral("C12ABC01_004")}},
        {QStringLiteral("50%"), OpEnds, {QStringLiteral("C12ABC01_004")}},
        {QStringLiteral("_"), OpContains, {QStringLiteral("C12ABC01_005")}},
        {QStringLiteral("Thu_"), OpBegins, {QStringLiteral("C12ABC01_005")}},
        {QStringLiteral("'; drop table"), OpContains, {QStringLiteral("C12ABC02_003")}},
        {QStringLiteral("Xa'; drop table Sinhvien; --"), OpEqual, {QStringLiteral("C12ABC02_003")}},
    };
    for (const auto &c : cases) {
        // Stored and read back as typed, then run.
        const QString id = save(QStringLiteral("Giá trị ") + c.value, {cond(1, "Ten", c.op, c.value, KindText)});
        // The set is run from what Load returns, not from the values above, so a value changed on
        // its way into or out of the table would show up.
        const conditions::ConditionSet set = conditions::Load(id);
        // Stops the test here if the condition is missing, since first() must not be called on an
        // empty list.
        ASSERT_EQ(set.conditions.size(), 1);
        EXPECT_EQ(set.conditions.first().value, c.value);
        EXPECT_EQ(selected(set.conditions, kTwoClasses, both), c.expected) << c.value.toStdString();
        // The same set run by its key has to give the same students as the query compiled from its
        // loaded conditions.
        EXPECT_EQ(conditions::TaoDanhsach(id, kTwoClasses, both), c.expected) << c.value.toStdString();
    }
    // The kept text doubles the quotes; nothing was dropped or changed.
    EXPECT_TRUE(value(QStringLiteral("SELECT sSQL FROM Thongtin WHERE Thongtin = ?"), {QStringLiteral("Giá trị O'Brien")})
                    .toString()
                    .contains(QStringLiteral("N'O''Brien'")));
    // One stored value holds a drop table statement for this very table, so the full student count
    // shows that it was handled as data.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), students().size());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Ten = ?"), {QStringLiteral("Lan 50%")}), 1);
}

TEST_P(Conditions, TheStoredTextIsNeverRunAndForeignColumnsAreRefused)
{
    using namespace conditions;
    // Only C12ABC01_001 is called An among the students counted here. A name that merely begins
    // with it, as that of C12ABC02_001 does, must not match.
    const QString id = save(QStringLiteral("Tên An"), {cond(1, "Ten", OpEqual, QStringLiteral("An"), KindText)});
    // Whatever a stored text says, the conditions are what runs.
    testkit::seeded(conn(), QStringLiteral("UPDATE Thongtin SET sSQL = ? WHERE IDTT = ?"), {QStringLiteral("DELETE FROM Sinhvien"), id});
    // Counting reads the set again after its sSQL was replaced by a DELETE. A count of 1 and an
    // untouched student table show that the conditions were used instead.
    const QVector<conditions::SetCount> counts = conditions::CountAll(kTwoClasses, {0});
    ASSERT_EQ(counts.size(), 1);
    EXPECT_EQ(counts.first().count, 1);
    EXPECT_EQ(conditions::TaoDanhsach(id, kTwoClasses, {0}), QStringList{QStringLiteral("C12ABC01_001")});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), students().size());

    // Rows naming what the student table does not offer are refused when the set runs.
    for (const auto &[table, column, link] : {std::tuple{"Sinhvien", "Ten; DELETE FROM Sinhvien", ""},
                                              {"Sinhvien", "Khongco", ""},
                                              {"Users", "pass", "MaUser"},
                                              {"Dantoc", "Dantoc", "MaTG"}}) {
        // Each pass rewrites the one condition row of the same set. The four cases are SQL in a
        // column name, an unknown column, a table that is not offered, and the right table and
        // column linked by the wrong key, MaTG instead of MaDT.
        testkit::seeded(conn(), QStringLiteral("UPDATE Dieukien SET Tenbang = ?, Tencot = ?, TencotLK = ? WHERE IDTT = ?"),
                    {QLatin1String(table), QLatin1String(column), QLatin1String(link), id});
        const QVector<conditions::SetCount> bad = conditions::CountAll(kTwoClasses, {0});
        // A refused set still appears in the result, with its error filled in. The refusal does
        // not stop the count by an exception.
        ASSERT_EQ(bad.size(), 1);
        EXPECT_FALSE(bad.first().error.isEmpty()) << column;
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), students().size());
}

TEST_P(Conditions, KeysDatesAndChecksOfASave)
{
    using namespace conditions;
    // With no set stored yet, numbering starts at 001.
    EXPECT_EQ(conditions::TaoIDTT(), QStringLiteral("001"));
    // Typed without leading zeros on purpose: Check rewrites the value in the list it is given,
    // here to 01/02/2000, so the variable cannot be const. The later saves use the rewritten
    // value, which appears in the stored text as 2000-02-01.
    QVector<Condition> date{cond(2, "Ngaysinh", OpLess, QStringLiteral("1/2/2000"), KindDate)};
    EXPECT_TRUE(conditions::Check(date, QStringLiteral("x")).message.isEmpty());
    EXPECT_EQ(date.first().value, QStringLiteral("01/02/2000"));
    const QString first = save(QStringLiteral("Sinh trước 1/2/2000"), date);
    EXPECT_EQ(first, QStringLiteral("001"));
    // count() returns the single number a query yields, which here is the place of the set and not
    // a number of rows. A new set is stored with TT 999.
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Thongtin WHERE IDTT = '001'")), 999);
    // Only grid 2 holds conditions: one group, no leading "And".
    EXPECT_EQ(value(QStringLiteral("SELECT sSQL FROM Thongtin WHERE IDTT = '001'")).toString(),
              QStringLiteral("select MaSV from Sinhvien where ((Sinhvien.Ngaysinh<CONVERT(DATETIME, '2000-02-01', 102)))"));
    // The set keeps its key and its place when it is saved again.
    testkit::seeded(conn(), QStringLiteral("UPDATE Thongtin SET TT = 4"));
    // Passing the key makes this a save over the stored set. It must return the same key and leave
    // alone the TT that was just set to 4.
    EXPECT_EQ(save(QStringLiteral("Sửa"), date, first), first);
    EXPECT_EQ(count(QStringLiteral("SELECT TT FROM Thongtin WHERE IDTT = '001'")), 4);
    // A set changed or deleted on another workstation since the load is
    // refused and left as it is stored: never written over, never brought back.
    {
        // Holds the snapshot from before the other workstation's update, and Save compares that
        // snapshot with what is stored now.
        conditions::ConditionSet stale = conditions::Load(first);
        stale.thongtin = QStringLiteral("Cũ");
        stale.conditions = date;
        testkit::seeded(conn(), QStringLiteral("UPDATE Thongtin SET Thongtin = 'Máy khác' WHERE IDTT = ?"), {first});
        // Caught by hand instead of with EXPECT_THROW because the kind of the refusal is checked
        // as well: Changed here, Deleted further down.
        try {
            conditions::Save(stale);
            ADD_FAILURE() << "a set changed elsewhere was written over";
        } catch (const recordsave::Stale &e) {
            EXPECT_EQ(e.kind(), recordsave::Stale::Changed);
        }
        EXPECT_EQ(value(QStringLiteral("SELECT Thongtin FROM Thongtin WHERE IDTT = ?"), {first}).toString(), QStringLiteral("Máy khác"));
        // Loaded afresh so that the snapshot fits the stored set again. Otherwise the refusal
        // below could not be put down to the deletion alone.
        stale = conditions::Load(first);
        stale.conditions = date;
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Dieukien WHERE IDTT = ?"), {first});
        testkit::seeded(conn(), QStringLiteral("DELETE FROM Thongtin WHERE IDTT = ?"), {first});
        try {
            conditions::Save(stale);
            ADD_FAILURE() << "a set deleted elsewhere came back";
        } catch (const recordsave::Stale &e) {
            EXPECT_EQ(e.kind(), recordsave::Stale::Deleted);
        }
        // Both tables must stay empty. A save that wrote the conditions before noticing the
        // missing set would leave rows in Dieukien.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Thongtin")), 0);
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dieukien")), 0);
    }
    // A new set takes the key after the highest stored one.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Thongtin (IDTT, Thongtin, TT) VALUES ('009', 'x', 1)"));
    // The highest stored key is 009, so the next is 010, still three characters wide. The gap
    // below 009 is not filled.
    EXPECT_EQ(save(QStringLiteral("Mới"), date), QStringLiteral("010"));
    // Rows come back numbered from 1 in each grid, whatever rows they were typed in.
    QVector<Condition> mixed{cond(1, "Ten", 0, QStringLiteral("x"), KindText), cond(1, "Ten", OpBegins, QStringLiteral("A"), KindText),
                             cond(3, "Mon1", OpGreater, QStringLiteral("5"), KindNumber), cond(1, "Ten", OpEnds, QStringLiteral("h"), KindText)};
    // Of the four rows typed, the first has no operator and is dropped. The two left in grid 1
    // become 1.1 and 1.2, and the one in grid 3 becomes 3.1 although it was typed between them.
    const QString id = save(QStringLiteral("Ba điều kiện"), mixed);
    EXPECT_EQ(codes(QStringLiteral("SELECT Nhom || '.' || TT FROM Dieukien WHERE IDTT = ? ORDER BY Nhom, TT"), {id}),
              (QStringList{QStringLiteral("1.1"), QStringLiteral("1.2"), QStringLiteral("3.1")}));
    // A linked condition keeps its table and key column; its text joins the table once.
    const QString linked = save(QStringLiteral("Dân tộc"), {dantoc(1, OpEqual, QStringLiteral("Kinh")), dantoc(2, OpNotEqual, QStringLiteral("Tày"))});
    EXPECT_EQ(value(QStringLiteral("SELECT sSQL FROM Thongtin WHERE IDTT = ?"), {linked}).toString(),
              QStringLiteral("select MaSV from Sinhvien, Dantoc where (Sinhvien.MaDT=Dantoc.MaDT)And((Dantoc.Dantoc=N'Kinh'))"
                             "And((Dantoc.Dantoc<>N'Tày'))"));

    // index is the position in the list of the condition at fault, counted from 0, or -1 when the
    // set as a whole is refused. In the second case the name condition is fine and 31/02/2000 is
    // no date, hence 1.
    const struct {
        QVector<Condition> conds;
        QString thongtin;
        int index;
        const char *message;
    } refused[] = {
        {{cond(1, "Ngaysinh", OpContains, QStringLiteral("2000"), KindDate)}, QStringLiteral("x"), 0,
         "Phép toán không áp dụng được cho kiểu ngày tháng."},
        {{cond(1, "Ten", OpEqual, QStringLiteral("A"), KindText), cond(2, "Ngaysinh", OpLess, QStringLiteral("31/02/2000"), KindDate)},
         QStringLiteral("x"), 1, "Kiểu ngày tháng không hợp lệ."},
        {{cond(1, "Mon1", OpLess, QStringLiteral("năm"), KindNumber)}, QStringLiteral("x"), 0, "Giá trị phải là số."},
        {{cond(1, "Ten", 0, QStringLiteral("A"), KindText)}, QStringLiteral("x"), -1, "Chưa nhập điều kiện để lọc."},
        {{cond(1, "Ten", OpEqual, QStringLiteral("A"), KindText)}, QStringLiteral("   "), -1, "Chưa nhập thông tin."},
    };
    for (const auto &r : refused) {
        // Check may rewrite the conditions it is given, so it works on a copy of the constant
        // case.
        QVector<Condition> conds = r.conds;
        const conditions::Problem p = conditions::Check(conds, r.thongtin);
        EXPECT_EQ(p.message, QString::fromUtf8(r.message));
        EXPECT_EQ(p.index, r.index) << r.message;
    }
}

// The editor's Save and the list's Delete of a set loaded before another
// workstation changed anything of it (its description, a caption, a kind, a
// condition added or taken out) are refused and leave the set as the other
// workstation stored it; a change of another set refuses neither.
TEST_P(Conditions, ASetChangedAnywhereElsewhereIsNeitherSavedOverNorDeleted)
{
    using namespace conditions;
    // gridsave is used further down. Both tests that go through it give the user this right first.
    grant({QStringLiteral("CC_TKSL")});
    // One condition in group 1 and one in group 2, so that the statements below can address a
    // single row by its Nhom.
    const QVector<Condition> conds{cond(1, "Ten", OpBegins, QStringLiteral("A"), KindText), dantoc(2, OpEqual, QStringLiteral("Kinh"))};
    const QString other = save(QStringLiteral("Khác"), {cond(1, "Ten", OpEqual, QStringLiteral("An"), KindText)});
    const QString id = save(QStringLiteral("Tên A, dân tộc Kinh"), conds);
    const struct {
        const char *name;
        const char *elsewhere;
        // Also decides which set the statement hits: the one being edited when true, the other one
        // when false.
        bool refused;
    } cases[] = {
        {"the description", "UPDATE Thongtin SET Thongtin = 'Máy khác' WHERE IDTT = ?", true},
        {"a caption", "UPDATE Dieukien SET Tieudecot = 'Tên gọi' WHERE IDTT = ? AND Nhom = 1", true},
        {"a kind", "UPDATE Dieukien SET KieuDL = 1 WHERE IDTT = ? AND Nhom = 1", true},
        {"a condition added", "INSERT INTO Dieukien (IDTT, Nhom, TT, Tieudecot, Tencot, Pheptoan, Giatri, KieuDL, Tenbang) "
                              "VALUES (?, 3, 1, 'Ten', 'Ten', 1, 'B', 0, 'Sinhvien')", true},
        {"a condition taken out", "DELETE FROM Dieukien WHERE IDTT = ? AND Nhom = 2", true},
        {"another set", "UPDATE Dieukien SET Giatri = 'Bình' WHERE IDTT = ?", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Every case runs in its own transaction, rolled back at the end, so each one starts from
        // the same two stored sets.
        conn().begin();
        // Editor and list both have to read the set before the other workstation's statement runs.
        // Moved below it, their snapshots would already hold the change and nothing would be
        // refused.
        ConditionSet mine = conditions::Load(id);
        mine.thongtin = QStringLiteral("Của tôi");
        QString listed;
        // The list takes its snapshot from CountAll, not from Load. Both are tested because a
        // change has to be noticed by either route.
        for (const SetCount &set : conditions::CountAll(kTwoClasses, {0}))
            if (set.id == id)
                listed = set.loaded;
        gridsave::Row row = testkit::changedRow({id}, {listed}, {listed}, QStringLiteral("Tên A, dân tộc Kinh"));
        testkit::seeded(conn(), QString::fromUtf8(c.elsewhere), {c.refused ? id : other});
        // Taken after the change, this is the state that both refused attempts must leave behind.
        const recordsave::Snapshot theirs = conditions::Load(id).loaded;
        if (c.refused) {
            try {
                conditions::Save(mine);
                ADD_FAILURE() << "a set changed elsewhere was written over";
            } catch (const recordsave::Stale &e) {
                EXPECT_EQ(e.kind(), recordsave::Stale::Changed);
            }
            // The list's delete reports through gridsave::Stale, a different type from the
            // recordsave::Stale thrown by the editor's save.
            EXPECT_THROW(gridsave::erase(conditions::deleteTable(), {row}), gridsave::Stale);
            EXPECT_EQ(conditions::Load(id).loaded, theirs);
        } else {
            EXPECT_EQ(conditions::Save(mine), id);
            EXPECT_EQ(value(QStringLiteral("SELECT Thongtin FROM Thongtin WHERE IDTT = ?"), {id}).toString(), QStringLiteral("Của tôi"));
            // The list read the set before this save: its Delete is refused; read again, it deletes.
            EXPECT_THROW(gridsave::erase(conditions::deleteTable(), {row}), gridsave::Stale);
            // Reads the list again after the save. With the fresh snapshot the same row can be
            // deleted.
            for (const SetCount &set : conditions::CountAll(kTwoClasses, {0}))
                if (set.id == id)
                    row.loaded = row.values = QStringList{set.loaded};
            gridsave::erase(conditions::deleteTable(), {row});
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dieukien WHERE IDTT = ?"), {id}), 0);
        }
        // Refused cases keep both sets. In the last case the edited set was deleted, so only the
        // other one remains.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Thongtin")), c.refused ? 2 : 1);
        conn().rollback();
    }
}

TEST_P(Conditions, CountsAndSharesOfThreeSetsOverTwoClasses)
{
    using namespace conditions;
    // The three saves get the keys 001, 002 and 003 in this order, which the reordering below
    // relies on.
    save(QStringLiteral("Nữ"), {cond(1, "Gioitinh", OpEqual, QStringLiteral("1"), KindNumber)});
    save(QStringLiteral("Dân tộc Kinh"), {dantoc(1, OpEqual, QStringLiteral("Kinh"))});
    save(QStringLiteral("Không ai"), {cond(1, "Ten", OpEqual, QStringLiteral("Không có"), KindText)});
    {
        row("Rights", {{"MaUser", gMaUser}, {"MaND", "CC_TKSL"}, {"Ok", 1}});
        // The wanted order, different from the order of the keys, so the expected lines further
        // down show that the saved order is used.
        const QStringList ids{QStringLiteral("003"), QStringLiteral("001"), QStringLiteral("002")};
        QVector<gridsave::Listed> list;
        for (const QString &id : ids)
            list.append({id, id});
        QVector<gridsave::Row> order = gridsave::orderRows(list, gridsave::readOrder(conditions::orderTable(), ids));
        gridsave::save(conditions::orderTable(), order);
    }
    // Seven students of the two classes have a shown status.
    const qint64 size = conditions::ClassSize(kTwoClasses, {0});
    // Four students of C12ABC01 and three of C12ABC02 have status 0. C12ABC01_005 has status 1 and
    // is left out.
    EXPECT_EQ(size, 7);
    const QVector<conditions::SetCount> counts = conditions::CountAll(kTwoClasses, {0});
    ASSERT_EQ(counts.size(), 3);
    QStringList lines;
    for (const conditions::SetCount &s : counts)
        lines << QStringLiteral("%1 %2 %3").arg(s.thongtin).arg(s.count).arg(conditions::TinhTile(s.count, size));
    // 3 of 7 is 42.857 percent, shown with two decimals as 42.86 %. A count of zero is shown as a
    // plain 0 % without decimals.
    EXPECT_EQ(lines, (QStringList{QStringLiteral("Không ai 0 0 %"), QStringLiteral("Nữ 3 42.86 %"), QStringLiteral("Dân tộc Kinh 3 42.86 %")}));
    // Classes without a shown student give no share at all.
    EXPECT_EQ(conditions::ClassSize({QStringLiteral("C99XYZ01")}, {0}), 0);
    // A class size of zero gives an empty text, so there is no division by zero and no misleading
    // 0 %.
    EXPECT_EQ(conditions::TinhTile(0, 0), QString());
    EXPECT_EQ(conditions::TinhTile(3, 8), QStringLiteral("37.50 %"));
    EXPECT_EQ(conditions::TinhTile(1, 3), QStringLiteral("33.33 %"));
    // Deleting a set removes its conditions with it.
    testkit::insideSave(conn(), {QStringLiteral("Thongtin"), QStringLiteral("Dieukien")}, [] { conditions::Delete(QStringLiteral("001")); });
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Dieukien WHERE IDTT = '001'")), 0);
    EXPECT_EQ(conditions::CountAll(kTwoClasses, {0}).size(), 2);
}

// All sets are counted in one read: each count equals its set's own query
// and the plain reading, whatever links, groups or refusals the others hold.
TEST_P(Conditions, SetsCountedTogetherMatchEachSetCountedAlone)
{
    using namespace conditions;
    // The sets mix plain columns, a linked table, both within one group, two groups, and group 3
    // alone, so that conditions leaking from one set into another would change some count.
    const QVector<QVector<Condition>> sets{
        {cond(1, "Gioitinh", OpEqual, QStringLiteral("1"), KindNumber)},
        {dantoc(1, OpEqual, QStringLiteral("Kinh"))},
        {dantoc(1, OpEqual, QStringLiteral("Tày")), cond(1, "Ten", OpEqual, QStringLiteral("O'Brien"), KindText)},
        {cond(1, "Ten", OpBegins, QStringLiteral("A"), KindText), cond(1, "Mon1", OpGreater, QStringLiteral("8"), KindNumber),
         cond(2, "Ngaysinh", OpLess, QStringLiteral("01/01/1996"), KindDate)},
        {cond(1, "Ten", OpNotContains, QStringLiteral("a"), KindText), dantoc(2, OpNotEqual, QStringLiteral("Kinh"))},
        {cond(3, "Ngaysinh", OpGreaterEqual, QStringLiteral("01/02/2000"), KindDate)},
    };
    QStringList ids;
    // ids keeps the order of saving, and the loop below expects CountAll to return the sets in
    // that same order.
    for (const QVector<Condition> &conds : sets)
        ids << save(QStringLiteral("Bộ %1").arg(ids.size() + 1), conds);
    // One set names a column the student table does not offer: it alone is refused.
    const QString bad = save(QStringLiteral("Sai"), {cond(1, "Ten", OpEqual, QStringLiteral("An"), KindText)});
    // The set is saved in good form and its column then changed directly in the table. Being saved
    // last, it is the last entry of the counts.
    testkit::seeded(conn(), QStringLiteral("UPDATE Dieukien SET Tencot = 'Khongco' WHERE IDTT = ?"), {bad});
    // The empty status list has to give zero for every set without turning into an error.
    for (const QList<int> &statuses : {QList<int>{0}, QList<int>{0, 1}, QList<int>{}}) {
        const QVector<SetCount> counts = conditions::CountAll(kTwoClasses, statuses);
        ASSERT_EQ(counts.size(), sets.size() + 1);
        for (int i = 0; i < sets.size(); ++i) {
            EXPECT_EQ(counts.at(i).id, ids.at(i));
            EXPECT_TRUE(counts.at(i).error.isEmpty()) << i;
            // Compares the shared count first with the set's own counting query and then with the
            // plain reading, so a failure shows whether the two compiled forms differ from each
            // other or from the data.
            EXPECT_EQ(counts.at(i).count, counted(sets.at(i), kTwoClasses, statuses)) << i;
            EXPECT_EQ(counts.at(i).count, reference(sets.at(i), kTwoClasses, statuses).size()) << i;
        }
        EXPECT_FALSE(counts.last().error.isEmpty());
        // A refused set reports zero as well as its error, while the sets before it keep their
        // true counts.
        EXPECT_EQ(counts.last().count, 0);
    }
}

TEST_P(Conditions, TheWorkingListHoldsTheLastRunOfThisProgramOnly)
{
    using namespace conditions;
    const QString women = save(QStringLiteral("Nữ"), {cond(1, "Gioitinh", OpEqual, QStringLiteral("1"), KindNumber)});
    const QString kinh = save(QStringLiteral("Kinh"), {dantoc(1, OpEqual, QStringLiteral("Kinh"))});
    // Another program's list stays as it is.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Danhsach (MaSV, TT, Phien) VALUES ('C13ABC01_001', 1, 'other')"));
    // Two runs in a row, the second replacing the first. C12ABC01_002 and C12ABC01_004 are in the
    // first list but not in the second, so they would remain if the old rows were not cleared.
    conditions::TaoDanhsach(women, kTwoClasses, {0});
    conditions::TaoDanhsach(kinh, kTwoClasses, {0});
    // Phien separates the lists of different programs in the one table. Reading with
    // DanhsachScope() gives the rows of this program, and "other" those seeded above.
    const QString mine = QStringLiteral("SELECT MaSV FROM Danhsach WHERE Phien = ? ORDER BY TT");
    EXPECT_EQ(codes(mine, {modSchema::DanhsachScope()}),
              (QStringList{QStringLiteral("C12ABC01_001"), QStringLiteral("C12ABC02_001"), QStringLiteral("C12ABC02_003")}));
    // Places run from 1 without gaps, starting afresh for the new run instead of going on after
    // the three rows of the first.
    EXPECT_EQ(codes(QStringLiteral("SELECT TT FROM Danhsach WHERE Phien = ? ORDER BY TT"), {modSchema::DanhsachScope()}),
              (QStringList{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")}));
    EXPECT_EQ(codes(mine, {QStringLiteral("other")}), QStringList{QStringLiteral("C13ABC01_001")});
    // A set deleted meanwhile empties the list.
    testkit::insideSave(conn(), {QStringLiteral("Thongtin"), QStringLiteral("Dieukien")}, [&] { conditions::Delete(kinh); });
    // Running a set that no longer exists returns an empty list instead of failing. It must also
    // clear the stored rows, or the list of the earlier run would pass for the result.
    EXPECT_TRUE(conditions::TaoDanhsach(kinh, kTwoClasses, {0}).isEmpty());
    EXPECT_TRUE(codes(mine, {modSchema::DanhsachScope()}).isEmpty());
}

CAD_DB_TEST(Conditions);

} // namespace conditions_test
