#include "fees/modHocphi.h"

#include "fees/Money.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/RowUpdate.h"
#include "shared/modFillbar.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <array>
#include <optional>

namespace modHocphi {

namespace {

// One enrolment as the engine sees it: the section's fee and term, the
// student's exemption for that term and the five stored fee columns.
struct Enrolment {
    QString maSV, maLHP;
    QString maHK;          // term of the section; empty when the section is missing
    bool hasSection = false;
    qint64 fee = 0;
    double percent = 0;
    qint64 order = 0;      // place among the student's enrolments when money is given
    std::optional<qint64> hocphi, miengiam, phainop, danop, conlai;
    bool changed = false;
    // The five columns as stored: a row charged and walked back to them is not written.
    std::array<std::optional<qint64>, 5> stored;
    bool differs() const { return stored != std::array<std::optional<qint64>, 5>{hocphi, miengiam, phainop, danop, conlai}; }
};

std::optional<qint64> optMoney(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    return fees::money(db::Value(v));
}

// The scope of a run: which enrolments are charged and whose payments are
// spread. The students' other enrolments are read too, since the allocation
// walks all of them.
struct Scope {
    enum Kind { Students, Section, Term } kind;
    QString code;         // Section, Term
    QStringList students; // Students
    QString section;      // Students: their enrolments there are charged (may be empty)
    QStringList only;     // Section, Term: narrowed to these of its students when not empty
};

// Whether rows are read with the order money is given in: only a student's
// whole enrolments are walked by it; charges alone need no order, and
// numbering rows a condition picks from all of the table makes SQLite walk
// the whole table in student order instead of finding the rows it wants.
enum class Order { Unused, Numbered };

// The enrolments a condition on B (SinhvienLopHP) and A (LopHP) selects,
// with what the engine needs of each.
QVector<Enrolment> loadRows(const QString &where, const db::Params &p, Order order)
{
    QVector<Enrolment> rows;
    gConnection.forEach(
        // The order money is given in, numbered by the database: term, then
        // payment order, then registration time, a Null first, the section
        // code last; no date is read.
        QStringLiteral("SELECT B.MaSV, B.MaLHP, A.MaHK, A.Tonghocphi, T.Miengiam, %2, B.Hocphi, "
                       "B.HocphiMiengiam, B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai, A.MaLHP "
                       "FROM SinhvienLopHP B LEFT JOIN LopHP A ON A.MaLHP = B.MaLHP "
                       "LEFT JOIN TongketHK T ON T.MaSV = B.MaSV AND T.MaHK = substr(B.MaLHP, 1, 3) "
                       "WHERE %1")
            .arg(where, order == Order::Numbered ? QStringLiteral("row_number() OVER (PARTITION BY B.MaSV ORDER BY A.MaHK NULLS FIRST, "
                                                                  "B.TTHP NULLS FIRST, B.Thoidiem NULLS FIRST, B.MaLHP)")
                                                 : QStringLiteral("0")),
        p, [&](const QSqlQuery &q) {
            Enrolment e;
            e.maSV = q.value(0).toString();
            e.maLHP = q.value(1).toString();
            e.hasSection = !q.value(11).isNull();
            e.maHK = e.hasSection ? q.value(2).toString() : QString();
            e.fee = fees::money(db::Value(q.value(3)));
            e.percent = db::Value(q.value(4)).toDouble();
            e.order = q.value(5).toLongLong();
            e.hocphi = optMoney(q.value(6));
            e.miengiam = optMoney(q.value(7));
            e.phainop = optMoney(q.value(8));
            e.danop = optMoney(q.value(9));
            e.conlai = optMoney(q.value(10));
            e.stored = {e.hocphi, e.miengiam, e.phainop, e.danop, e.conlai};
            rows.append(std::move(e));
        });
    return rows;
}

// The enrolments whose charges the scope recomputes.
QString chargedIn(const Scope &s, db::Params &p)
{
    QString where;
    switch (s.kind) {
    case Scope::Students: {
        p << s.section;
        return QStringLiteral("B.MaLHP = ? AND ") + db::codelist::in(gConnection, QStringLiteral("B.MaSV"), s.students, p);
    }
    case Scope::Section:
        p << s.code;
        where = QStringLiteral("B.MaLHP = ?");
        break;
    case Scope::Term:
        p << s.code;
        where = QStringLiteral("A.MaHK = ?");
        break;
    }
    if (!s.only.isEmpty())
        where += QStringLiteral(" AND ") + db::codelist::inOne(gConnection, QStringLiteral("B.MaSV"), s.only, p);
    return where;
}

// Each student's payments and what his enrolments hold, by upper-case code:
// one row per student of the scope, each total read through the student's
// index, so the cost follows the students, not the size of the tables.
void totals(const Scope &scope, QHash<QString, qint64> &paid, QHash<QString, qint64> &held)
{
    db::Params p;
    QString students; // the scope's students, one column
    switch (scope.kind) {
    case Scope::Students: {
        QStringList rows;
        QSet<QString> seen;
        for (const QString &s : scope.students) {
            if (seen.contains(s.toUpper()))
                continue;
            seen.insert(s.toUpper());
            rows << QLatin1Char('(') + db::dialect::codeParameter(gConnection) + QLatin1Char(')');
            p << s;
        }
        if (rows.isEmpty())
            return;
        students = QStringLiteral("VALUES ") + rows.join(QStringLiteral(", "));
        break;
    }
    case Scope::Section:
        students = QStringLiteral("SELECT DISTINCT X.MaSV FROM SinhvienLopHP X WHERE X.MaLHP = ?");
        p << scope.code;
        break;
    case Scope::Term:
        students = QStringLiteral("SELECT DISTINCT X.MaSV FROM SinhvienLopHP X JOIN LopHP Y ON Y.MaLHP = X.MaLHP WHERE Y.MaHK = ?");
        p << scope.code;
        break;
    }
    // A term's thousands of students: each total summed once per student in
    // one pass over their rows, not looked up student by student. The term's
    // students are named in each sum, not through a common table, which the
    // server counts as a few hundred and then looks each one up. Every one of
    // them has enrolments, so the first sum lists them all.
    if (scope.kind == Scope::Term) {
        p << MaKTHocphi << scope.code;
        gConnection.forEach(QStringLiteral("SELECT S.k, S.t, P.t FROM (SELECT B.MaSV AS k, SUM(B.HocphiDanop) AS t FROM SinhvienLopHP B "
                                           "WHERE B.MaSV IN (%1) GROUP BY B.MaSV) S "
                                           "LEFT JOIN (SELECT P.MaSV AS k, SUM(P.Sotien) AS t FROM Hocphi P "
                                           "WHERE P.MaKT = ? AND P.MaSV IN (%1) GROUP BY P.MaSV) P ON P.k = S.k")
                                .arg(students),
                            p, [&](const QSqlQuery &q) {
                                const QString student = q.value(0).toString().toUpper();
                                held.insert(student, fees::money(db::Value(q.value(1))));
                                paid.insert(student, fees::money(db::Value(q.value(2))));
                            });
        return;
    }
    p << MaKTHocphi;
    const QString sql = QStringLiteral("WITH V (c) AS (%1) SELECT V.c, "
                                       "(SELECT SUM(B.HocphiDanop) FROM SinhvienLopHP B WHERE B.MaSV = V.c), "
                                       "(SELECT SUM(P.Sotien) FROM Hocphi P WHERE P.MaSV = V.c AND P.MaKT = ?) FROM V");
    gConnection.forEach(sql.arg(students),
                        p, [&](const QSqlQuery &q) {
                            const QString student = q.value(0).toString().toUpper();
                            held.insert(student, fees::money(db::Value(q.value(1))));
                            paid.insert(student, fees::money(db::Value(q.value(2))));
                        });
}

// What each of these students paid, by upper-case code.
QHash<QString, qint64> paidBy(const QStringList &students)
{
    QHash<QString, qint64> paid;
    db::Params p{MaKTHocphi};
    gConnection.forEach(QStringLiteral("SELECT P.MaSV, SUM(P.Sotien) FROM Hocphi P WHERE P.MaKT = ? AND %1 GROUP BY P.MaSV")
                            .arg(db::codelist::inOne(gConnection, QStringLiteral("P.MaSV"), students, p)),
                        p, [&](const QSqlQuery &q) { paid[q.value(0).toString().toUpper()] += fees::money(db::Value(q.value(1))); });
    return paid;
}

void charge(Enrolment &e)
{
    const qint64 exemption = TinhMiengiam(e.fee, e.percent);
    const qint64 payable = e.fee - exemption;
    // A new enrolment row holds no allocation yet.
    qint64 held = e.danop.value_or(0);
    if (held > payable)
        held = payable;
    const qint64 owed = payable - held;
    if (e.hocphi != e.fee || e.miengiam != exemption || e.phainop != payable || e.danop != held || e.conlai != owed)
        e.changed = true;
    e.hocphi = e.fee;
    e.miengiam = exemption;
    e.phainop = payable;
    e.danop = held;
    e.conlai = owed;
}

void allocate(QVector<Enrolment *> &mine, qint64 paid)
{
    qint64 allocated = 0;
    for (const Enrolment *e : mine)
        allocated += e->danop.value_or(0);
    if (paid == allocated)
        return;
    std::sort(mine.begin(), mine.end(), [](const Enrolment *a, const Enrolment *b) { return a->order < b->order; });
    if (paid > allocated) {
        qint64 rest = paid - allocated;
        for (Enrolment *e : mine) {
            if (rest == 0)
                break;
            if (!e->hasSection || !e->conlai || *e->conlai <= 0)
                continue;
            const qint64 amount = std::min(rest, *e->conlai);
            e->danop = e->danop.value_or(0) + amount;
            e->conlai = *e->conlai - amount;
            e->changed = true;
            rest -= amount;
        }
    } else {
        qint64 rest = allocated - paid;
        for (auto it = mine.rbegin(); it != mine.rend() && rest > 0; ++it) {
            Enrolment *e = *it;
            if (!e->hasSection || !e->danop || *e->danop <= 0)
                continue;
            const qint64 amount = std::min(rest, *e->danop);
            e->danop = *e->danop - amount;
            e->conlai = e->conlai.value_or(0) + amount;
            e->changed = true;
            rest -= amount;
        }
    }
}

QVariant bindable(const std::optional<qint64> &v)
{
    return v ? QVariant(*v) : QVariant();
}

// The students of a section or a term whose enrolments a run would change,
// read before any is held: those whose charges differ from what is stored,
// and those whose payments differ from what their enrolments hold once
// charged. Codes as stored, each once.
QStringList studentsToSettle(const Scope &scope, bool charges, bool allocation)
{
    QHash<QString, QString> out; // by upper-case code
    QHash<QString, qint64> heldBefore;
    if (charges) {
        db::Params p;
        const QString where = chargedIn(scope, p);
        for (Enrolment &e : loadRows(where, p, Order::Unused)) {
            const qint64 before = e.danop.value_or(0);
            charge(e);
            heldBefore[e.maSV.toUpper()] += e.danop.value_or(0) - before;
            if (e.changed)
                out.insert(e.maSV.toUpper(), e.maSV);
        }
    }
    if (allocation) {
        QHash<QString, qint64> paid, held;
        totals(scope, paid, held);
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (paid.value(it.key()) != it.value() + heldBefore.value(it.key()))
                out.insert(it.key(), it.key());
    }
    QStringList codes = out.values();
    std::sort(codes.begin(), codes.end());
    return codes;
}

// Whether a row read whole for its student is one the scope charges (as
// chargedIn selects it; codes compare as the database compares them).
bool chargedBy(const Scope &s, const Enrolment &e)
{
    switch (s.kind) {
    case Scope::Students:
        return e.maLHP.compare(s.section, Qt::CaseInsensitive) == 0;
    case Scope::Section:
        return e.maLHP.compare(s.code, Qt::CaseInsensitive) == 0;
    case Scope::Term:
        return e.hasSection && e.maHK.compare(s.code, Qt::CaseInsensitive) == 0;
    }
    return false;
}

// The held students' enrolments charged and their payments spread, read and
// computed under their locks; every row that differs from what is stored is
// added to update, which writes them back in a few statements. The charged
// rows are read, and each student's two totals (what he paid, what his
// enrolments hold); only a student whose payments and allocation then differ
// has all his enrolments read and walked, so a move into a section reads its
// students' histories only where money must be spread again. A section's or
// a term's run, which holds only students it changes, reads theirs whole.
void settle(const Scope &scope, bool charges, bool allocation, const QString &progressText, db::RowUpdate &update)
{
    QVector<Enrolment> rows; // every enrolment that may change, each once
    // The rows that differ from what is stored go to the update; the progress shows them done.
    const auto writeBack = [&](std::optional<modFillbar::Progress> &progress, int charged) {
        for (const Enrolment &e : std::as_const(rows))
            if (e.differs())
                update.add({e.maSV, e.maLHP}, {bindable(e.hocphi), bindable(e.miengiam), bindable(e.phainop), bindable(e.danop),
                                               bindable(e.conlai)});
        if (progress)
            progress->step(qint32(charged));
    };
    QHash<QString, qint64> heldBefore; // what the charges released, by student
    const QStringList &students = scope.kind == Scope::Students ? scope.students : scope.only;
    if (allocation && scope.kind != Scope::Students) {
        // A section's or a term's run holds only the students it changes, most
        // of whom have money spread again: their enrolments are read whole at
        // once (what they hold summed from them), the charged among them
        // charged, and only what they paid is read besides.
        const QHash<QString, qint64> paid = paidBy(students);
        db::Params p;
        rows = loadRows(db::codelist::inOne(gConnection, QStringLiteral("B.MaSV"), students, p), p, Order::Numbered);
        QHash<QString, QVector<Enrolment *>> byStudent;
        int charged = 0;
        for (Enrolment &e : rows) {
            if (charges && chargedBy(scope, e)) {
                charge(e);
                ++charged;
            }
            byStudent[e.maSV.toUpper()].append(&e);
        }
        std::optional<modFillbar::Progress> progress;
        if (!progressText.isEmpty())
            progress.emplace(qint32(charged), progressText);
        for (auto it = byStudent.begin(); it != byStudent.end(); ++it)
            allocate(it.value(), paid.value(it.key()));
        writeBack(progress, charged);
        return;
    }
    if (charges) {
        db::Params p;
        rows = loadRows(chargedIn(scope, p), p, Order::Unused);
    }
    int charged = 0;
    for (Enrolment &e : rows) {
        const qint64 before = e.danop.value_or(0);
        charge(e);
        heldBefore[e.maSV.toUpper()] += e.danop.value_or(0) - before;
        ++charged;
    }
    std::optional<modFillbar::Progress> progress;
    if (!progressText.isEmpty())
        progress.emplace(qint32(charged), progressText);
    if (allocation && !students.isEmpty()) {
        QHash<QString, qint64> paid, held;
        totals(scope, paid, held);
        QStringList walked;
        QSet<QString> walkedKeys;
        for (auto it = held.cbegin(); it != held.cend(); ++it)
            if (paid.value(it.key()) != it.value() + heldBefore.value(it.key())) {
                walked << it.key();
                walkedKeys.insert(it.key());
            }
        if (!walked.isEmpty()) {
            // Their enrolments read whole, in the order money is given; a
            // charged one among them is charged again from what is stored.
            db::Params p;
            QVector<Enrolment> whole = loadRows(db::codelist::inOne(gConnection, QStringLiteral("B.MaSV"), walked, p), p, Order::Numbered);
            QHash<QString, QVector<Enrolment *>> byStudent;
            for (Enrolment &e : whole) {
                if (charges && chargedBy(scope, e))
                    charge(e);
                byStudent[e.maSV.toUpper()].append(&e);
            }
            for (auto it = byStudent.begin(); it != byStudent.end(); ++it)
                allocate(it.value(), paid.value(it.key()));
            rows.erase(std::remove_if(rows.begin(), rows.end(),
                                      [&](const Enrolment &e) { return walkedKeys.contains(e.maSV.toUpper()); }),
                       rows.end());
            rows += whole;
        }
    }
    writeBack(progress, charged);
}

// A run reads the charged enrolments and each student's two totals; only a
// student whose payments and allocation differ has all his enrolments read
// and walked. Every changed row is written back in a few statements. A run
// over a section or a term first finds the students it would change and
// holds only them; it then reads them again, held, and settles them alone.
void run(const Scope &whole, bool charges, bool allocation, const QString &progressText = {})
{
    db::Transaction tx(gConnection);
    Scope scope = whole;
    if (scope.kind != Scope::Students) {
        scope.only = studentsToSettle(scope, charges, allocation);
        if (scope.only.isEmpty()) {
            tx.commit();
            return;
        }
    }
    // Each student's allocation reads what is paid and allocated and then
    // writes from it: his row is held first (the owner of his payments), so
    // a payment or a move of another workstation waits until this one has
    // committed and then reads its result. The enrolments' fee columns are
    // written under that lock.
    db::Params held;
    const QString students = db::codelist::inOne(gConnection, QStringLiteral("MaSV"),
                                                 scope.kind == Scope::Students ? scope.students : scope.only, held);
    const QString heldStudents = QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1").arg(students);
    // Their enrolments' fee columns are written under their sections' lock, as every write of enrolments is.
    const db::WritePlan plan{
        QStringLiteral("tuition charges and allocation"),
        {{QStringLiteral("SinhvienLopHP"), QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE MaSV IN (%1)").arg(heldStudents), held}},
        {{QStringLiteral("Hocphi"), heldStudents, held}},
        {}};
    // The changed rows go back in a few multi-row statements.
    using T = db::ColumnType;
    db::RowUpdate update(gConnection, QStringLiteral("SinhvienLopHP"), {QStringLiteral("MaSV"), QStringLiteral("MaLHP")},
                         {{QStringLiteral("Hocphi"), T::BigInt},
                          {QStringLiteral("HocphiMiengiam"), T::BigInt},
                          {QStringLiteral("HocphiPhainop"), T::BigInt},
                          {QStringLiteral("HocphiDanop"), T::BigInt},
                          {QStringLiteral("HocphiConlai"), T::BigInt}});
    db::lockedWrite(gConnection, plan, [&] { settle(scope, charges, allocation, progressText, update); }, [&] { update.flush(); });
    tx.commit();
}

} // namespace

qint64 TinhMiengiam(qint64 fee, double percent)
{
    return fees::percentOf(fee, percent);
}

void TinhHocphiSV(const QString &maSV, const QString &maLHP)
{
    run({Scope::Students, {}, {maSV}, maLHP, {}}, true, false);
}

void CapnhatHocphiLopHP(const QString &maLHP)
{
    run({Scope::Section, maLHP, {}, {}, {}}, true, false, QStringLiteral(" Đang cập nhật học phí . . ."));
}

void PhanboHocphiSV(const QString &maSV)
{
    run({Scope::Students, {}, {maSV}, {}, {}}, false, true);
}

void CapnhatHocphiDS(const QStringList &maSVs, const QString &maLHP)
{
    if (!maSVs.isEmpty())
        run({Scope::Students, {}, maSVs, maLHP, {}}, true, true);
}

void PhanboHocphiLopHP(const QString &maLHP)
{
    run({Scope::Section, maLHP, {}, {}, {}}, false, true, QStringLiteral(" Đang phân bổ học phí . . ."));
}

void CapnhatHocphiHK(const QString &maHK)
{
    run({Scope::Term, maHK, {}, {}, {}}, true, true, QStringLiteral(" Đang cập nhật học phí . . ."));
}

} // namespace modHocphi
