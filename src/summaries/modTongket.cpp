/*
 * Computes the summaries of a term, a year or everything up to a term: averages, classification,
 * conduct, credits, notes and a mark per course for each student. Under a lock, load() reads
 * students, grade records and stored summary rows, recomputes the figures and hands those that
 * differ to a FigureWriter, flushed once after all rows are built. The stored rows are updated in
 * memory as well, so texts read from them afterwards show the new figures. courseColumns() chooses
 * the columns, and the shade and underline functions turn a Cell into its look in the window or on
 * the sheet.
 */
#include "summaries/modTongket.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/DbError.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/RowUpdate.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "students/StudentList.h"

#include <QDate>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <algorithm>
#include <memory>
#include <utility>
#include <vector>

namespace modTongket {

namespace {

using grades::Figure;
using grades::GradeColumn;
using grades::StudentRecord;

// spec() indexes this table with int(kind), so the entries must stay in the order of the Kind
// values. Cumulative notes have a column of their own, GhichuTL, because they share the TongketHK
// row with the term notes in Ghichu.
const Spec kSpecs[] = {
    {Kind::Term, "frmTongketHK", "frmOptTongketHK", "BTKHK", "ShowRptTongketHK", "TK_HK", "Tổng kết HK",
     "Bảng tổng kết học kỳ", "Tổng kết học kỳ ", "Bảng tổng kết ", "Ghichu", false, true},
    {Kind::Year, "frmTongketNH", "frmOptTongketNH", "BTKNH", "ShowRptTongketNH", "TK_NH", "Tổng kết NH",
     "Bảng tổng kết năm học", "Tổng kết năm học ", "Bảng tổng kết ", "Ghichu", true, true},
    {Kind::Cumulative, "frmTongketTL", "frmOptTongketTL", "BTKTL", "ShowRptTongketTL", "TK_TL", "Tổng kết TL",
     "Bảng tổng kết tích lũy", "Tổng kết tích lũy ", "Bảng tổng kết tích lũy", "GhichuTL", false, false},
};

bool sameCode(const QString &a, const QString &b)
{
    return QString::compare(a, b, Qt::CaseInsensitive) == 0;
}

// Terms are compared as text, which puts them in time order because the year leads: 143 comes
// before 151, and 151 before 152. An empty term is never within the bound.
bool upTo(const QString &maHK, const QString &bound)
{
    return !maHK.isEmpty() && QString::compare(maHK, bound, Qt::CaseInsensitive) <= 0;
}

QString text(const QVariant &v)
{
    return db::Value(v).toString();
}

// A missing grade becomes an empty text, so it cannot be taken for an average of 0.00.
QString twoDecimals(float v)
{
    return modDiem::hasGrade(v) ? QString::number(double(v), 'f', 2) : QString();
}

// Stored averages compare as the single-precision columns hold them.
bool sameStored(const QVariant &stored, const QVariant &value)
{
    // Null equals only null: a figure that appears or disappears counts as a change.
    if (stored.isNull() || value.isNull())
        return stored.isNull() == value.isNull();
    // Both sides are narrowed to float first. A 7.1 computed as float and widened is not equal to
    // the double 7.1, so comparing doubles could rewrite averages that have not changed.
    return float(stored.toDouble()) == float(value.toDouble());
}

// The summary columns a load may write, by name: only these reach SQL text.
const QStringList &termColumns()
{
    // The position in this list is also the position in a row's value list: readRows() selects in
    // this order, and stored() and storeFigures() find a column by indexOf(). A column named by a
    // Write therefore has to be listed here.
    static const QStringList c{QStringLiteral("DTB"),      QStringLiteral("DTB1"),       QStringLiteral("DTB2"),
                               QStringLiteral("DTBBon"),   QStringLiteral("DTBTL"),      QStringLiteral("DTBTLBon"),
                               QStringLiteral("SotinchiTL"), QStringLiteral("DiemRL"),   QStringLiteral("Ghichu"),
                               QStringLiteral("GhichuTL")};
    return c;
}
const QStringList &yearColumns()
{
    // The year table holds no cumulative averages. Those of a year are kept in TongketHK, in the
    // row of its third term.
    static const QStringList c{QStringLiteral("DTB"),    QStringLiteral("DTB1"),     QStringLiteral("DTB2"),
                               QStringLiteral("DTBBon"), QStringLiteral("DiemRL"),   QStringLiteral("DiemRLTL"),
                               QStringLiteral("Ghichu")};
    return c;
}

// Stored summary rows of the students: key "MASV|PERIOD" -> values in column order.
using StoredRows = QHash<QString, QVariantList>;

QString rowKey(const QString &maSV, const QString &period)
{
    // Both parts are upper-cased so that codes differing only in case meet in one entry: sv01 and
    // SV01 give the same key.
    return maSV.toUpper() + QLatin1Char('|') + period.toUpper();
}

// Which students the reads take, as a condition on Sinhvien S: their classes
// when they all belong to the chosen ones (a few bound codes rather than one
// per student), else their codes. Rows of other students are skipped in memory.
struct Scope {
    bool byClass = false;
    QStringList codes;
    QString condition(db::Params &p) const
    {
        // Building the text also appends the codes to p, so the call has to come at the point
        // where its placeholders stand in the statement.
        return db::codelist::in(gConnection, byClass ? QStringLiteral("S.MaL") : QStringLiteral("S.MaSV"), codes, p);
    }
};

// Reads one period's rows into memory, so that comparing and showing figures needs no query per
// student. A student without a row is absent from the result.
StoredRows readRows(bool year, const Scope &scope, const QString &period)
{
    StoredRows out;
    if (scope.codes.isEmpty())
        return out;
    const QStringList &cols = year ? yearColumns() : termColumns();
    QStringList qualified;
    for (const QString &c : cols)
        qualified << QStringLiteral("T.") + c;
    // The period is bound first because its placeholder stands before the scope's condition.
    db::Params p{period};
    const QString in = scope.condition(p);
    gConnection.forEach(QStringLiteral("SELECT T.MaSV, %1 FROM %2 T JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.%3 = ? AND %4")
                            .arg(qualified.join(QStringLiteral(", ")), year ? QStringLiteral("TongketNH") : QStringLiteral("TongketHK"),
                                 year ? QStringLiteral("MaNH") : QStringLiteral("MaHK"), in),
                        p, [&](const QSqlQuery &q) {
                            QVariantList v;
                            for (int i = 0; i < int(cols.size()); ++i)
                                v << q.value(1 + i);
                            out.insert(rowKey(q.value(0).toString(), period), v);
                        });
    return out;
}

// Gives null both for a missing row and for an empty column; hasRow() tells the two apart.
QVariant stored(const StoredRows &rows, bool year, const QString &maSV, const QString &period, const QString &column)
{
    const auto it = rows.constFind(rowKey(maSV, period));
    if (it == rows.constEnd())
        return {};
    const int i = int((year ? yearColumns() : termColumns()).indexOf(column));
    return i < 0 ? QVariant() : it->at(i);
}

bool hasRow(const StoredRows &rows, const QString &maSV, const QString &period)
{
    return rows.contains(rowKey(maSV, period));
}

// One figure to store: table, period, column and value; the cumulative ones carry their credits.
struct Write {
    bool year = false;
    QString period, column;
    Figure figure;
    bool withCredits = false;
};

// Attempt 1 gives DTB1; the final result gives DTB or, on the 4-point scale, DTBBon. load() drops
// the scale when an attempt is set, so the two suffixes do not meet in one name.
QString averageColumn(const QString &attempt, const QString &scale)
{
    return QStringLiteral("DTB") + attempt + scale;
}

// The figures a load changes, written once every row is computed: the new
// summary rows first, then each figure's column in one statement per set of
// rows. A load asks every student for the same figures in the same order
// (two cumulative ones both set SotinchiTL, the later one winning): the
// figures are flushed in that order, as row by row writes would leave them.
class FigureWriter {
public:
    // The row is only noted here and is inserted at the flush.
    void create(bool year, const QString &maSV, const QString &period) { (year ? m_yearRows : m_termRows) << db::Params{maSV, period}; }
    // at: the figure's place in the student's list of figures.
    void update(int at, const Write &w, const QString &maSV, const QVariant &value, const QVariant &credits)
    {
        // Places not used yet stay null. When figure 0 is unchanged for all students and figure 1
        // is not, the list has two entries and the first is null, which is why flush() tests each
        // one.
        if (int(m_figures.size()) <= at)
            m_figures.resize(std::size_t(at) + 1);
        std::unique_ptr<db::RowUpdate> &rows = m_figures[std::size_t(at)];
        if (!rows) {
            // The first write at a place fixes the table and the columns for the later ones, so
            // each student's list must have the same figures in the same positions.
            QVector<db::RowUpdate::Column> columns{{w.column, db::ColumnType::Real}};
            if (w.withCredits)
                columns.append({QStringLiteral("SotinchiTL"), db::ColumnType::Real});
            rows = std::make_unique<db::RowUpdate>(gConnection, w.year ? QStringLiteral("TongketNH") : QStringLiteral("TongketHK"),
                                                   QStringList{QStringLiteral("MaSV"), w.year ? QStringLiteral("MaNH") : QStringLiteral("MaHK")},
                                                   columns);
        }
        // The values follow the order of the columns chosen above: the figure, then its credits.
        rows->add({maSV, w.period}, w.withCredits ? db::Params{value, credits} : db::Params{value});
    }
    void flush()
    {
        db::insertMissing(gConnection, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, m_termRows);
        db::insertMissing(gConnection, QStringLiteral("TongketNH"), {QStringLiteral("MaSV"), QStringLiteral("MaNH")}, m_yearRows);
        for (const auto &rows : m_figures)
            if (rows)
                rows->flush();
        // Emptied so that another flush would not write the same figures again.
        m_termRows.clear();
        m_yearRows.clear();
        m_figures.clear();
    }

private:
    QVector<db::Params> m_termRows, m_yearRows;
    std::vector<std::unique_ptr<db::RowUpdate>> m_figures;
};

// Notes the figures that differ from what the rows hold, and the rows held
// as they will be; a row is created only for a figure that has a value, as
// the grade engine does.
void storeFigures(const QString &maSV, const QVector<Write> &writes, StoredRows &termRows, StoredRows &yearRows, FigureWriter &out)
{
    for (int at = 0; at < int(writes.size()); ++at) {
        const Write &w = writes.at(at);
        StoredRows &rows = w.year ? yearRows : termRows;
        const QVariant value = grades::averageValue(w.figure.value);
        const QVariant credits = grades::creditsValue(w.figure.credits);
        const bool exists = hasRow(rows, maSV, w.period);
        // An absent row reads as null, so a null figure counts as unchanged there. Where credits
        // go along they must match too: the same average over more credits is still a change.
        if (sameStored(stored(rows, w.year, maSV, w.period, w.column), value)
            && (!w.withCredits || sameStored(stored(rows, w.year, maSV, w.period, QStringLiteral("SotinchiTL")), credits)))
            continue;
        if (!exists && !w.figure.createsRow)
            continue;
        if (!exists) {
            out.create(w.year, maSV, w.period);
            // The new row joins the map with null in each column, so that the student's next
            // figure for this period finds it and does not create it a second time.
            QVariantList empty;
            for (int i = 0; i < int((w.year ? yearColumns() : termColumns()).size()); ++i)
                empty << QVariant();
            rows.insert(rowKey(maSV, w.period), empty);
        }
        QVariantList &row = rows[rowKey(maSV, w.period)];
        const QStringList &cols = w.year ? yearColumns() : termColumns();
        out.update(at, w, maSV, value, credits);
        // The map is kept equal to what the flush will leave, because later figures are compared
        // with it and load() reads the cumulative credits from it. When two figures both carry
        // credits, the second is compared with what the first one left.
        if (w.withCredits)
            row[int(cols.indexOf(QStringLiteral("SotinchiTL")))] = credits;
        row[int(cols.indexOf(w.column))] = value;
    }
}

// Award or discipline lists of the students by "MASV|TERM": "Kind: reason" joined by ", ".
QHash<QString, QString> recordLists(bool awards, const Scope &scope, const QStringList &terms)
{
    QHash<QString, QString> out;
    if (scope.codes.isEmpty())
        return out;
    db::Params p;
    // Student or class codes are bound before the terms, as their placeholders stand in the
    // statement.
    const QString inS = scope.condition(p);
    const QString inT = db::codelist::in(gConnection, QStringLiteral("K.MaHK"), terms, p);
    const QString sql = awards ? QStringLiteral("SELECT K.MaSV, K.MaHK, H.HinhthucKT, K.Lydo FROM QTKhenthuong K JOIN HinhthucKT H "
                                                "ON K.MaHTKT = H.MaHTKT JOIN Sinhvien S ON K.MaSV = S.MaSV WHERE %1 AND %2 "
                                                "ORDER BY K.MaSV, K.MaHK, K.TT, K.ID")
                               : QStringLiteral("SELECT K.MaSV, K.MaHK, H.HinhthucKL, K.Lydo FROM QTKyluat K JOIN HinhthucKL H "
                                                "ON K.MaHTKL = H.MaHTKL JOIN Sinhvien S ON K.MaSV = S.MaSV WHERE %1 AND %2 "
                                                "ORDER BY K.MaSV, K.MaHK, K.TT, K.ID");
    gConnection.forEach(sql.arg(inS, inT), p, [&](const QSqlQuery &q) {
        // Records arrive ordered within student and term, so the text grows in that order. The
        // separator goes in only before a second or later record.
        QString &line = out[rowKey(q.value(0).toString(), q.value(1).toString())];
        if (!line.isEmpty())
            line += QStringLiteral(", ");
        line += text(q.value(2)) + QStringLiteral(": ") + text(q.value(3));
    });
    return out;
}

// Joins the terms' lists in term order and leaves out empty ones, so a year with entries in its
// first and third terms shows no stray comma.
QString listOfPeriod(const QHash<QString, QString> &lists, const QString &maSV, const QStringList &terms)
{
    QStringList parts;
    for (const QString &t : terms) {
        const QString l = lists.value(rowKey(maSV, t));
        if (!l.isEmpty())
            parts << l;
    }
    return parts.join(QStringLiteral(", "));
}

// The classification of an average on the institution's scale; an attempt's
// 10-point average is brought to the 4-point scale first when the institution
// classifies on it.
void classify(Row &r, float value)
{
    // Without a grade the classification is left untouched, so a student with no average is not
    // classed as if it were 0. A value passed in must already be on the scale of gThangXeploai,
    // which load() sees to.
    if (!modDiem::hasGrade(value))
        return;
    const QString scale = gThangXeploai;
    r.classified = true;
    r.classNumber = modDiem::classNumber(value, scale);
    r.classification = modDiem::Xeploai(value, scale);
}

void conduct(Row &r, const QVariant &score)
{
    // A null score means that none is recorded, which is not the same as 0, so no band is given.
    if (score.isNull())
        return;
    r.hasConduct = true;
    r.conductBand = modRenluyen::bandNumber(score.toDouble());
    r.conduct = modRenluyen::TenXeploaiRL(r.conductBand);
}

// The first enrolment of a record's course (by its index, -1: none) that the filter accepts, by term then section.
const grades::Enrolment *earliest(const StudentRecord &s, int course, const std::function<bool(const grades::Enrolment &)> &take)
{
    if (course < 0)
        return nullptr;
    const grades::Enrolment *first = nullptr;
    const grades::RecordCourse &k = s.courses.at(course);
    // A course's enrolments are a run in enrolmentRows, whose values are positions in enrolments.
    // With firstEnrolment 4 and enrolmentCount 2 the loop follows entries 4 and 5.
    for (int i = k.firstEnrolment; i < k.firstEnrolment + k.enrolmentCount; ++i) {
        const grades::Enrolment &e = s.enrolments.at(s.enrolmentRows.at(i));
        if (!take(e))
            continue;
        // Ties on the term are settled by the section code, so the choice between two sections of
        // one term does not depend on the order in which they were read.
        if (!first || QString::compare(e.maHK, first->maHK, Qt::CaseInsensitive) < 0
            || (sameCode(e.maHK, first->maHK) && QString::compare(e.maLHP, first->maLHP, Qt::CaseInsensitive) < 0))
            first = &e;
    }
    return first;
}

QString letterOf(const QString &v, bool letter)
{
    // An empty mark and M are not numbers and pass through. The others have to be 4-point marks,
    // since that is what the conversion below takes.
    if (!letter || v.isEmpty() || v == QLatin1String("M"))
        return v;
    return modDiem::DiemChuTuBon(v.toFloat());
}

// A year is its three terms: 15 gives 151, 152 and 153.
QStringList periodTerms(const Options &o)
{
    if (o.kind == Kind::Year)
        return {o.period + QLatin1Char('1'), o.period + QLatin1Char('2'), o.period + QLatin1Char('3')};
    return {o.period};
}

// The ordered student rows of a query: code, number, names, birth date, class and its name.
struct Student {
    QString maSV, maso, holot, ten, ngaysinh, maL, tenLop;
    persons::Identity person;
};

// The result is keyed by upper-case code and has no order of its own; load() takes the order from
// its list of students. The left join keeps a student whose class is not in Lop, with an empty
// class name.
QHash<QString, Student> studentRows(const Scope &scope)
{
    QHash<QString, Student> out;
    if (scope.codes.isEmpty())
        return out;
    db::Params p;
    const QString in = scope.condition(p);
    gConnection.forEach(QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.MaL, L.Tenlop FROM Sinhvien S "
                                       "LEFT JOIN Lop L ON S.MaL = L.MaL WHERE %1")
                            .arg(in),
                        p, [&](const QSqlQuery &q) {
                            // A date that cannot be read shows as an empty text.
                            const QDate born = db::Value(q.value(4)).toDate();
                            out.insert(q.value(0).toString().toUpper(),
                                       Student{q.value(0).toString(), text(q.value(1)), text(q.value(2)), text(q.value(3)),
                                               born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString(),
                                               text(q.value(5)), text(q.value(6)), persons::fromQuery(q, 1, q.value(0).toString())});
                        });
    return out;
}

} // namespace

const Spec &spec(Kind kind)
{
    return kSpecs[int(kind)];
}

// Accepts the name of the window, of its option dialog or of its show-routine, compared with case:
// frmOptTongketNH and ShowRptTongketNH both give Kind::Year. An unknown name throws instead of
// falling back to some kind.
Kind kindOfForm(const QString &formName)
{
    for (const Spec &s : kSpecs)
        if (formName == QLatin1String(s.form) || formName == QLatin1String(s.optForm)
            || formName == QLatin1String(s.routine))
            return s.kind;
    throw db::DbError(QStringLiteral("Không có bảng tổng kết %1.").arg(formName));
}

// With viettat ABC and credits 3 the caption is ABC (3); without credits, as when the curricula
// disagree, it is just ABC.
QString Course::caption() const
{
    return credits.isEmpty() ? viettat : viettat + QStringLiteral(" (") + credits + QLatin1Char(')');
}

// The order of the tests decides. In the cumulative window a course outside the curriculum is grey
// even if failed, and a failed one is red even if repeated. In the other two, green marks a course
// whose first enrolment in the period is not a new one.
Shade windowShade(Kind kind, const Cell &c)
{
    if (kind == Kind::Cumulative) {
        if (!c.inCurriculum)
            return Shade::Grey;
        if (c.failed)
            return Shade::Red;
        return c.enrolments >= 2 ? Shade::Green : Shade::White;
    }
    if (!c.enrolled)
        return Shade::Grey;
    return c.isNew ? Shade::White : Shade::Green;
}

// Repeated courses get no colour on the sheet; sheetUnderline() marks them instead.
Shade sheetShade(Kind kind, const Cell &c)
{
    if (kind == Kind::Cumulative) {
        if (!c.inCurriculum)
            return Shade::Grey;
        return c.failed ? Shade::Red : Shade::Clear;
    }
    return c.enrolled ? Shade::Clear : Shade::Grey;
}

bool sheetUnderline(Kind kind, const Cell &c)
{
    if (kind == Kind::Cumulative)
        return c.enrolments > 1;
    return c.enrolled && !c.isNew;
}

// White and Clear both come out as plain white, so the caller gets a valid colour for either.
QColor shadeColor(Shade s)
{
    switch (s) {
    case Shade::Grey:
        return QColor(0xE0, 0xE0, 0xE0);
    case Shade::Green:
        return QColor(0xC0, 0xFF, 0xC0);
    case Shade::Red:
        return QColor(0xFF, 0xC0, 0xC0);
    case Shade::White:
    case Shade::Clear:
        break;
    }
    return QColor(0xFF, 0xFF, 0xFF);
}

// Returns the students whose status is among the shown ones, class by class in the order given,
// and within a class by TT and code.
QStringList studentsOfClasses(const QStringList &classes)
{
    if (classes.isEmpty())
        return {};
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    QStringList marks;
    // The status values are bound after the class codes because their placeholders come later in
    // the statement.
    for (int s : studentlist::ShownStatuses()) {
        marks << QStringLiteral("?");
        p << s;
    }
    QHash<QString, QStringList> byClass;
    gConnection.forEach(QStringLiteral("SELECT MaSV, MaL FROM Sinhvien WHERE %1 AND Tinhtrang IN (%2) ORDER BY TT, MaSV")
                            .arg(in, marks.join(QLatin1Char(','))),
                        p, [&](const QSqlQuery &q) { byClass[q.value(1).toString().toUpper()] << q.value(0).toString(); });
    // The query does not sort by class. Walking the caller's list gives that order, and a class
    // without students adds nothing.
    QStringList out;
    for (const QString &c : classes)
        out << byClass.value(c.toUpper());
    return out;
}

// Orders the given codes by class name, TT and code. Unlike studentsOfClasses() it does not test
// the status, so a listed student is not dropped for it.
QStringList studentsOfList(const QStringList &codes, const QStringList &classes)
{
    QStringList out;
    if (codes.isEmpty())
        return out;
    QSet<QString> wanted;
    for (const QString &c : codes)
        wanted.insert(c.toUpper());
    // Read by class (a few bound codes) and keep the listed students; by code when some lie outside.
    const auto read = [&](const QString &column, const QStringList &keys) {
        // The second read starts over. Without clearing, it would add the students found by the
        // first one again.
        out.clear();
        db::Params p;
        const QString in = db::codelist::in(gConnection, column, keys, p);
        gConnection.forEach(QStringLiteral("SELECT A.MaSV FROM Sinhvien A JOIN Lop B ON A.MaL = B.MaL WHERE %1 "
                                           "ORDER BY B.Tenlop, A.TT, A.MaSV")
                                .arg(in),
                            p, [&](const QSqlQuery &q) {
                                if (wanted.contains(q.value(0).toString().toUpper()))
                                    out << q.value(0).toString();
                            });
    };
    if (!classes.isEmpty()) {
        read(QStringLiteral("A.MaL"), classes);
        // Equal sizes mean that each distinct code was found in the classes. With 30 wanted and 28
        // found, two lie outside, and the whole list is read again by code so that the sort order
        // covers them too. A code given twice counts once, since wanted is a set.
        if (out.size() == wanted.size())
            return out;
    }
    read(QStringLiteral("A.MaSV"), codes);
    return out;
}

namespace {

// The courses that the students of the classes (by code) took in the period,
// found in records already read when they hold every such student: the same
// rows the taken-courses read below would go through, without reading them
// again. False when some student is not among the records, or a section
// without a term leaves the test to the database.
bool takenFromRecords(const Options &o, const QStringList &classes, const QVector<StudentRecord> &records, QStringList &taken)
{
    if (records.isEmpty())
        return false;
    const QSet<QString> homes(classes.cbegin(), classes.cend());
    db::Params p;
    // Students are counted by code prefix, not by MaL, to match the condition in the taken-courses
    // query. The number shows whether the records are complete enough to replace that query.
    const qint64 students = gConnection
                                .scalar(QStringLiteral("SELECT COUNT(*) FROM Sinhvien WHERE %1")
                                            .arg(db::codelist::in(gConnection, QStringLiteral("substr(MaSV, 1, 8)"), classes, p)),
                                        p)
                                .toLongLong();
    const grades::CourseCodes *codes = records.first().codes.get();
    if (!codes)
        return false;
    // One flag per course in the numbering the records share, so a course taken by many students
    // is listed once.
    QVector<char> took(codes->size(), 0);
    qint64 found = 0;
    for (const StudentRecord &s : records) {
        // The first 8 characters of a student code are the class code, compared as the database compares a substring.
        if (!homes.contains(s.maSV.left(8)))
            continue;
        ++found;
        for (const grades::Enrolment &e : s.enrolments) {
            if (e.maHK.isEmpty())
                return false;
            bool in = false;
            switch (o.kind) {
            case Kind::Term: in = sameCode(e.maHK, o.period); break;
            case Kind::Year: in = e.maHK.left(2) == o.period; break;
            case Kind::Cumulative: in = upTo(e.maHK, o.period); break;
            }
            // e.course is an index into this student's own courses, and the code found there is
            // the shared number. The flags need the latter, because the same course can have a
            // different index for each student.
            if (in && e.course >= 0)
                took[s.courses.at(e.course).code] = 1;
        }
        // A cumulative summary also counts recorded results that have no enrolment, as the UNION
        // part of the query does.
        if (o.kind == Kind::Cumulative)
            for (const grades::Result &r : s.results)
                if (r.hasTerm && QString::compare(r.maHK, o.period, Qt::CaseInsensitive) <= 0 && r.course >= 0)
                    took[s.courses.at(r.course).code] = 1;
    }
    // If the database counts 40 students and the records hold 39, a course taken only by the
    // missing one would get no column, so the query has to decide. Nothing has been added to taken
    // by then.
    if (found != students)
        return false;
    // The order of the codes does not matter here, as courseColumns() sorts the columns in its own
    // query.
    for (int i = 0; i < int(took.size()); ++i)
        if (took.at(i))
            taken << codes->codes.at(i);
    return true;
}

// Chooses the columns in two steps: which courses were taken, from the records or by subquery, and
// which of those stand in the classes' curricula. A course that is in none of these curricula gets
// no column.
QVector<Course> courseColumns(const Options &o, const QStringList &classes, const QVector<StudentRecord> *records)
{
    QVector<Course> out;
    if (classes.isEmpty())
        return out;
    // Courses taken by a student of the classes (the first 8 characters of a student code are the class code).
    // The codes are picked from the students, not from every enrolment and result of the institution:
    // each of those rows belongs to a student.
    db::Params p;
    // p collects the bindings in the order of the finished text: curriculum classes, student
    // classes, period. Moving one of these steps would bind codes to the wrong placeholders.
    const QString inClasses = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
    const auto studentsOf = [&classes](db::Params &params) {
        return QStringLiteral("A.MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)")
            .arg(db::codelist::in(gConnection, QStringLiteral("substr(MaSV, 1, 8)"), classes, params));
    };
    const QString takenBy = studentsOf(p);
    QString taken;
    switch (o.kind) {
    case Kind::Term:
        taken = QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 AND B.MaHK = ?").arg(takenBy);
        p << o.period;
        break;
    case Kind::Year:
        taken = QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 AND substr(B.MaHK, 1, 2) = ?")
                    .arg(takenBy);
        p << o.period;
        break;
    case Kind::Cumulative: {
        taken = QStringLiteral("SELECT B.MaHP FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP WHERE %1 AND B.MaHK <= ?").arg(takenBy);
        p << o.period;
        // Called again instead of reusing takenBy: the second part of the UNION has placeholders
        // of its own and needs its own set of bound codes.
        const QString recordedBy = studentsOf(p);
        taken += QStringLiteral(" UNION SELECT A.MaHP FROM Ketqua A WHERE %1 AND A.MaHK <= ?").arg(recordedBy);
        p << o.period;
        break;
    }
    }
    QStringList takenCodes;
    QString takenIn;
    if (records && takenFromRecords(o, classes, *records, takenCodes)) {
        // The bindings gathered for the subquery are dropped, because the text built here does not
        // contain its placeholders.
        p.clear();
        const QString inC = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, p);
        takenIn = inC + QStringLiteral(" AND ") + db::codelist::in(gConnection, QStringLiteral("MaHP"), takenCodes, p);
    } else {
        takenIn = QStringLiteral("%1 AND MaHP IN (%2)").arg(inClasses, taken);
    }
    // Several classes may list a course at different places, so averages decide: MaCN 1 in one
    // class and 2 in another sorts it at 1.5, after the courses at 1 and before those at 2. The
    // course code settles what is still tied.
    gConnection.forEach(QStringLiteral("SELECT MaHP FROM CTDTLop WHERE %1 GROUP BY MaHP "
                                       "ORDER BY AVG(CAST(MaCN AS INTEGER)), AVG(ID), MaHP")
                            .arg(takenIn),
                        p, [&](const QSqlQuery &q) {
                            Course c;
                            c.maHP = q.value(0).toString();
                            out << c;
                        });
    if (out.isEmpty())
        return out;
    // Remembers each course's column, because the query for the names below returns its rows in no
    // set order.
    QHash<QString, int> at;
    QStringList codes;
    for (int i = 0; i < int(out.size()); ++i) {
        at.insert(out.at(i).maHP.toUpper(), i);
        codes << out.at(i).maHP;
    }
    // Credits: shown only when the classes' curricula give the course one value.
    QHash<QString, QStringList> credits;
    db::Params pc;
    const QString inC = db::codelist::in(gConnection, QStringLiteral("MaL"), classes, pc);
    const QString inH = db::codelist::in(gConnection, QStringLiteral("MaHP"), codes, pc);
    gConnection.forEach(QStringLiteral("SELECT MaHP, Sotinchi FROM CTDTLop WHERE %1 AND %2 GROUP BY MaHP, Sotinchi").arg(inC, inH), pc,
                        [&](const QSqlQuery &q) {
                            // A missing number is kept as an empty entry and counts as a value of
                            // its own. 3 in one class and 4, or nothing, in another gives two
                            // entries, and the course then shows no credits.
                            credits[q.value(0).toString().toUpper()]
                                << (q.value(1).isNull() ? QString() : db::numberText(q.value(1).toDouble()));
                        });
    db::Params ph;
    const QString inN = db::codelist::in(gConnection, QStringLiteral("MaHP"), codes, ph);
    gConnection.forEach(QStringLiteral("SELECT MaHP, Viettat, ViettatEN FROM Hocphan WHERE %1").arg(inN), ph, [&](const QSqlQuery &q) {
        const auto it = at.constFind(q.value(0).toString().toUpper());
        if (it == at.constEnd())
            return;
        out[it.value()].viettat = text(q.value(1));
        out[it.value()].viettatEN = text(q.value(2));
    });
    for (Course &c : out) {
        const QStringList values = credits.value(c.maHP.toUpper());
        if (values.size() == 1)
            c.credits = values.first();
    }
    return out;
}

} // namespace

// For callers that hold no records; the taken courses are then found by the subquery.
QVector<Course> courseColumns(const Options &o, const QStringList &classes)
{
    return courseColumns(o, classes, nullptr);
}

// Returns one Row per student in the order of the list passed in, each with one cell per entry of
// courses, and stores the figures that changed. Loading a summary can therefore write to TongketHK
// and TongketNH.
Summary load(const Options &o, const QStringList &classes, const QStringList &students)
{
    const Kind k = o.kind;
    // Attempt and scale become part of column names further down, so only the known values get
    // through. Others throw before anything is locked or read.
    if (o.attempt != QLatin1String("1") && o.attempt != QLatin1String("2") && !o.attempt.isEmpty())
        throw db::DbError(QStringLiteral("Không có lần thi %1.").arg(o.attempt));
    if (!o.scale.isEmpty() && o.scale != QLatin1String("Bon"))
        throw db::DbError(QStringLiteral("Không có thang điểm %1.").arg(o.scale));
    // The 4-point scale and letters exist for the final result only.
    const QString scale = o.attempt.isEmpty() ? o.scale : QString();
    const bool letter = o.attempt.isEmpty() && o.letter;
    // The classification may use another scale than the one shown. In that case a second figure is
    // computed, and stored beside the first.
    const QString classScale = gThangXeploai == QLatin1String("Bon") ? QStringLiteral("Bon") : QString();

    // The figures are computed from what is stored once the sections of the
    // grades and the students' rows are held, and stored before they are let
    // go: a grade save or a summary of another workstation meanwhile waits
    // and acts after this one.
    const db::WritePlan plan{QStringLiteral("summary figures"),
                             {{QStringLiteral("TongketHK"), students}, {QStringLiteral("TongketNH"), students}},
                             {db::gradesOf(gConnection, students)},
                             {}};
    Summary out;
    FigureWriter writer;
    const auto compute = [&] {
        const QStringList terms = periodTerms(o);
        // The term whose cumulative figures the summary shows.
        const QString cumulativeTerm = k == Kind::Year ? o.period + QLatin1Char('3') : o.period;
        // A cumulative summary has a term as its period and takes the conduct from the year that
        // term belongs to: term 152 reads year 15.
        const QString conductYear = k == Kind::Cumulative ? o.period.left(2) : o.period;

        // One listed student outside the classes is enough to switch the scope to student codes.
        // The records and the summary rows are then read with the same scope, so that they cover
        // the same people as info.
        Scope scope{true, classes};
        QHash<QString, Student> info = studentRows(scope);
        for (const QString &code : students)
            if (!info.contains(code.toUpper())) {
                scope = Scope{false, students};
                info = studentRows(scope);
                break;
            }
        const unsigned parts = grades::Curriculum | grades::Enrolments | grades::Results;
        QVector<StudentRecord> records = scope.byClass ? grades::loadClasses(classes, parts) : grades::loadStudents(students, parts);
        // The records hold the enrolments and results the columns are chosen from.
        out.courses = courseColumns(o, classes, &records);
        QHash<QString, int> recordAt;
        for (int i = 0; i < int(records.size()); ++i)
            recordAt.insert(records.at(i).maSV.toUpper(), i);
        // The course columns by their number among the records' courses, found once
        // (records read together share one numbering).
        QVector<int> columnCodes;
        // Without records there is no shared numbering, and each column gets -1.
        const grades::CourseCodes *codes = records.isEmpty() ? nullptr : records.first().codes.get();
        for (const Course &c : std::as_const(out.courses))
            columnCodes << (codes ? codes->number(c.maHP) : -1);
        // These are the periods under which the figures below are stored. A row missing from the
        // maps is therefore missing from the table as well, and storeFigures() may create it.
        StoredRows termRows = readRows(false, scope, cumulativeTerm);
        StoredRows yearRows = readRows(true, scope, conductYear);
        const QHash<QString, QString> awards = k == Kind::Cumulative ? QHash<QString, QString>() : recordLists(true, scope, terms);
        const QHash<QString, QString> discipline = k == Kind::Cumulative ? QHash<QString, QString>() : recordLists(false, scope, terms);

        // Attempt 2 reads DHP2, the final result on the 4-point scale DHPBon. The cumulative
        // figures use the final columns below even when an attempt is shown.
        const GradeColumn mark = grades::gradeColumn(QStringLiteral("DHP") + o.attempt + scale);
        const GradeColumn finalShown = grades::gradeColumn(QStringLiteral("DHP") + scale);
        const GradeColumn finalClass = grades::gradeColumn(QStringLiteral("DHP") + classScale);

        out.rows.reserve(students.size());
        for (const QString &code : students) {
            const auto ri = recordAt.constFind(code.toUpper());
            const auto si = info.constFind(code.toUpper());
            // A code without a grade record or without a student row is passed over, so the result
            // can have fewer rows than codes were given.
            if (ri == recordAt.constEnd() || si == info.constEnd())
                continue;
            const StudentRecord &s = records.at(ri.value());
            Row r;
            r.maSV = si->maSV;
            r.maso = si->maso;
            r.holot = si->holot;
            r.ten = si->ten;
            r.ngaysinh = si->ngaysinh;
            r.maL = si->maL;
            r.tenLop = si->tenLop;
            r.person = si->person;

            // Figures: the shown ones and, when the institution classifies on the
            // other scale, the one the classification reads, recomputed alike.
            QVector<Write> writes;
            float classValue = modDiem::kNoGrade;
            float shownAverage = modDiem::kNoGrade;
            const auto inPeriod = [&](const grades::Enrolment &e) {
                // Year 15 takes the terms that begin with 15; a term has to match as a whole.
                return k == Kind::Year ? e.maHK.startsWith(o.period, Qt::CaseInsensitive) : sameCode(e.maHK, o.period);
            };
            if (k != Kind::Cumulative) {
                const bool year = k == Kind::Year;
                const Figure shown = grades::weightedMean(s, inPeriod, mark);
                writes << Write{year, o.period, averageColumn(o.attempt, scale), shown, false};
                shownAverage = shown.value;
                if (o.attempt.isEmpty()) {
                    if (scale == classScale) {
                        classValue = shown.value;
                    } else {
                        const Figure c = grades::weightedMean(s, inPeriod, finalClass);
                        // With a 10-point summary and a 4-point classification the list becomes
                        // DTBBon, DTB, DTBTL. The condition depends on the options alone and not
                        // on the student, which keeps the positions alike for FigureWriter.
                        writes.prepend(Write{year, o.period, averageColumn({}, classScale), c, false});
                        classValue = c.value;
                    }
                } else {
                    // No 4-point column exists for an attempt: its 10-point average is converted.
                    classValue = shown.value;
                    // The finished average is converted, not the single marks, and only for the
                    // classification; the average shown stays on the 10-point scale.
                    if (modDiem::hasGrade(classValue) && classScale == QLatin1String("Bon"))
                        classValue = modDiem::DiemBon(classValue);
                }
            }
            // Both scales' cumulative figures, when both are wanted, come from one walk over the courses.
            grades::CumulativeWalk walk(s);
            const bool otherScale = k == Kind::Cumulative && scale != classScale;
            const auto [cum, cumClass] = otherScale ? walk.atBoth(cumulativeTerm, finalShown, finalClass)
                                                    : std::pair<Figure, Figure>{walk.at(cumulativeTerm, finalShown), Figure{}};
            // Goes to a TongketHK row for a year as well: year 15 stores it under term 153.
            writes << Write{false, cumulativeTerm, QStringLiteral("DTBTL") + scale, cum, true};
            if (k == Kind::Cumulative) {
                classValue = cum.value;
                if (otherScale) {
                    // Placed in front so that the write for the shown scale comes last and its
                    // credits are the ones SotinchiTL keeps.
                    writes.prepend(Write{false, cumulativeTerm, QStringLiteral("DTBTL") + classScale, cumClass, true});
                    classValue = cumClass.value;
                }
            }
            // Has to run before the texts below are read, since it brings termRows and yearRows up
            // to the new figures.
            storeFigures(s.maSV, writes, termRows, yearRows, writer);

            // Row figures as they now stand in the summary rows.
            if (k == Kind::Term || k == Kind::Year) {
                r.average = twoDecimals(shownAverage);
                classify(r, classValue);
            }
            r.cumulative = twoDecimals(cum.value);
            if (k == Kind::Cumulative) {
                classify(r, classValue);
                // Without a cumulative average the credits are taken from the term row as
                // storeFigures() left it, and may be empty.
                if (modDiem::hasGrade(cum.value))
                    r.cumulativeCredits = db::numberText(double(cum.credits));
                else
                    r.cumulativeCredits = text(stored(termRows, false, s.maSV, cumulativeTerm, QStringLiteral("SotinchiTL")));
            }
            // Conduct and note come from the term row for a term and from the year row for a year.
            // A cumulative summary combines the two: DiemRLTL from the year row and GhichuTL from
            // the term row.
            switch (k) {
            case Kind::Term:
                conduct(r, stored(termRows, false, s.maSV, o.period, QStringLiteral("DiemRL")));
                r.note = text(stored(termRows, false, s.maSV, o.period, QStringLiteral("Ghichu")));
                break;
            case Kind::Year:
                conduct(r, stored(yearRows, true, s.maSV, o.period, QStringLiteral("DiemRL")));
                r.note = text(stored(yearRows, true, s.maSV, o.period, QStringLiteral("Ghichu")));
                break;
            case Kind::Cumulative:
                conduct(r, stored(yearRows, true, s.maSV, conductYear, QStringLiteral("DiemRLTL")));
                r.note = text(stored(termRows, false, s.maSV, o.period, QStringLiteral("GhichuTL")));
                break;
            }
            if (k != Kind::Cumulative) {
                // Credits are added up term by term, so a year with 15, 18 and 4 shows 37. The
                // flag passed to creditsOfTerm() separates the total from the new credits.
                float all = 0, fresh = 0;
                for (const QString &t : terms) {
                    all += grades::creditsOfTerm(s, t, false);
                    fresh += grades::creditsOfTerm(s, t, true);
                }
                r.creditsAll = QString::number(double(all));
                r.creditsNew = QString::number(double(fresh));
                r.awards = listOfPeriod(awards, s.maSV, terms);
                r.discipline = listOfPeriod(discipline, s.maSV, terms);
            }

            // Course cells.
            const QString passLetter = modGlobal::GetDiemChuDat(s.level());
            // Each column adds a cell even when the student does not have the course, because the
            // window places cells by their position.
            r.cells.reserve(out.courses.size());
            for (int column = 0; column < int(out.courses.size()); ++column) {
                // Turns the shared course number into this student's own index; a negative one
                // means that the record does not have the course.
                const int course = s.courseOfCode(columnCodes.at(column));
                Cell cell;
                if (k == Kind::Cumulative) {
                    cell.text = grades::bestUpTo(s, course, o.period, finalShown);
                    cell.inCurriculum = course >= 0 && s.courses.at(course).curriculum >= 0;
                    // Passing is judged on the letter grade, whatever scale is shown, against the
                    // pass letter for the student's level. A mark of M does not count as failed.
                    cell.failed = cell.text != QLatin1String("M")
                               && !modDiem::letterPasses(grades::bestUpTo(s, course, o.period, GradeColumn::DHPChu), passLetter);
                    if (course >= 0) {
                        const grades::RecordCourse &rc = s.courses.at(course);
                        // Enrolments after the period are left out, so the summary of an earlier
                        // term does not show a repeat that came later.
                        for (int i = rc.firstEnrolment; i < rc.firstEnrolment + rc.enrolmentCount; ++i)
                            if (upTo(s.enrolments.at(s.enrolmentRows.at(i)).maHK, o.period))
                                ++cell.enrolments;
                    }
                } else {
                    // The mark and the new flag can come from different enrolments. For a course
                    // taken in 151 and again in 153, the mark is that of the enrolment
                    // bestEnrolment() picks, while the flag is that of 151, the earliest.
                    if (const grades::Enrolment *best = grades::bestEnrolment(s, course, inPeriod))
                        cell.text = grades::enrolmentValue(*best, mark);
                    if (const grades::Enrolment *first = earliest(s, course, inPeriod)) {
                        cell.enrolled = true;
                        cell.isNew = first->isNew;
                    }
                }
                // Letters are made last, after the failed test has looked at the unconverted text.
                cell.text = letterOf(cell.text, letter);
                r.cells << cell;
            }
            out.rows << std::move(r);
        }
    };
    // The work is handed over in two halves: compute fills out and writer through references, and
    // the flush then sends what the writer has gathered.
    db::lockedWrite(gConnection, plan, compute, [&] { writer.flush(); });
    return out;
}

// Describes the saving of the notes for one period: a single text column, Ghichu or GhichuTL by
// kind, a test before the save and a log entry after it.
gridsave::Table notesTable(Kind kind, const QString &period, const QString &logWindow, const QString &logAction,
                           const QString &logNote)
{
    gridsave::Table t = grades::summaryTable(
        period, {{QLatin1String(spec(kind).noteColumn), gridsave::Kind::Text}},
        QStringLiteral("Ghi chú của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // The two callbacks are kept in the table and run after this function has returned, so they
    // hold copies of what they use and no references to the arguments.
    t.check = [kind](const QVector<gridsave::Row> &) {
        // The right may have been taken since the window was opened.
        if (!modDeclares::CheckRight(QLatin1String(spec(kind).right)))
            throw gridsave::Refused(QStringLiteral("Bạn không có quyền lưu ghi chú tổng kết, dữ liệu chưa được lưu."));
    };
    // The window tag, action and note text are those the caller passed in when the table was made.
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    return t;
}

} // namespace modTongket
