#include "fees/modHocphi.h"

#include "fees/Money.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/RowUpdate.h"
#include "shared/modFillbar.h"

#include <QDateTime>
#include <QHash>
#include <algorithm>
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
    QVariant tthp;         // Null sorts first when money is given
    QDateTime thoidiem;    // invalid (Null) likewise
    std::optional<qint64> hocphi, miengiam, phainop, danop, conlai;
    bool charge = false;   // in the scope whose charges are recomputed
    bool changed = false;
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
};

// "B.MaSV IN (...)": the students of the scope, with their parameters.
QString studentsOf(const Scope &s, db::Params &p)
{
    switch (s.kind) {
    case Scope::Students:
        return db::codelist::in(gConnection, QStringLiteral("B.MaSV"), s.students, p);
    case Scope::Section:
        p << s.code;
        return QStringLiteral("B.MaSV IN (SELECT X.MaSV FROM SinhvienLopHP X WHERE X.MaLHP = ?)");
    case Scope::Term:
        p << s.code;
        return QStringLiteral("B.MaSV IN (SELECT X.MaSV FROM SinhvienLopHP X JOIN LopHP Y ON Y.MaLHP = X.MaLHP "
                              "WHERE Y.MaHK = ?)");
    }
    return {};
}

// Each student's allocation reads what is paid and allocated and then writes
// from it: his row is held first, so a payment or a move of another
// workstation waits until this one has committed and then reads its result.
void lockStudents(const Scope &s)
{
    if (s.kind == Scope::Students) {
        db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), s.students);
        return;
    }
    db::Params p;
    const QString where = studentsOf(s, p);
    db::dialect::lockRowsIn(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"),
                            QStringLiteral("SELECT B.MaSV FROM SinhvienLopHP B WHERE %1").arg(where), p);
}

bool sameCode(const QString &a, const QString &b)
{
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

QVector<Enrolment> load(const Scope &scope, QHash<QString, qint64> &paid)
{
    QVector<Enrolment> rows;
    db::Params p;
    const QString students = studentsOf(scope, p);
    gConnection.forEach(
        QStringLiteral("SELECT B.MaSV, B.MaLHP, A.MaHK, A.Tonghocphi, T.Miengiam, B.TTHP, B.Thoidiem, B.Hocphi, "
                       "B.HocphiMiengiam, B.HocphiPhainop, B.HocphiDanop, B.HocphiConlai, A.MaLHP "
                       "FROM SinhvienLopHP B LEFT JOIN LopHP A ON A.MaLHP = B.MaLHP "
                       "LEFT JOIN TongketHK T ON T.MaSV = B.MaSV AND T.MaHK = substr(B.MaLHP, 1, 3) "
                       "WHERE %1")
            .arg(students),
        p, [&](const QSqlQuery &q) {
            Enrolment e;
            e.maSV = q.value(0).toString();
            e.maLHP = q.value(1).toString();
            e.hasSection = !q.value(12).isNull();
            e.maHK = e.hasSection ? q.value(2).toString() : QString();
            e.fee = fees::money(db::Value(q.value(3)));
            e.percent = db::Value(q.value(4)).toDouble();
            e.tthp = q.value(5);
            e.thoidiem = db::Value(q.value(6)).toDateTime();
            e.hocphi = optMoney(q.value(7));
            e.miengiam = optMoney(q.value(8));
            e.phainop = optMoney(q.value(9));
            e.danop = optMoney(q.value(10));
            e.conlai = optMoney(q.value(11));
            switch (scope.kind) {
            case Scope::Students:
                e.charge = !scope.section.isEmpty() && sameCode(e.maLHP, scope.section);
                break;
            case Scope::Section:
                e.charge = sameCode(e.maLHP, scope.code);
                break;
            case Scope::Term:
                e.charge = e.hasSection && sameCode(e.maHK, scope.code);
                break;
            }
            rows.append(std::move(e));
        });
    p << MaKTHocphi;
    gConnection.forEach(QStringLiteral("SELECT B.MaSV, CAST(SUM(P.Sotien) AS BIGINT) FROM Hocphi P "
                                       "JOIN (SELECT DISTINCT B.MaSV FROM SinhvienLopHP B WHERE %1) B ON B.MaSV = P.MaSV "
                                       "WHERE P.MaKT = ? GROUP BY B.MaSV")
                            .arg(students),
                        p, [&](const QSqlQuery &q) {
                            paid.insert(q.value(0).toString().toUpper(), db::Value(q.value(1)).toLongLong());
                        });
    return rows;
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

// Term, then payment order, then registration time; a Null sorts first. The
// section code settles what the three keys leave equal.
int compareOrder(const Enrolment &a, const Enrolment &b)
{
    if (const int c = a.maHK.compare(b.maHK); c != 0)
        return c;
    const bool an = a.tthp.isNull(), bn = b.tthp.isNull();
    if (an != bn)
        return an ? -1 : 1;
    if (!an) {
        const qint64 x = a.tthp.toLongLong(), y = b.tthp.toLongLong();
        if (x != y)
            return x < y ? -1 : 1;
    }
    const bool at = !a.thoidiem.isValid(), bt = !b.thoidiem.isValid();
    if (at != bt)
        return at ? -1 : 1;
    if (!at && a.thoidiem != b.thoidiem)
        return a.thoidiem < b.thoidiem ? -1 : 1;
    return a.maLHP.compare(b.maLHP, Qt::CaseInsensitive);
}

void allocate(QVector<Enrolment *> &mine, qint64 paid)
{
    qint64 allocated = 0;
    for (const Enrolment *e : mine)
        allocated += e->danop.value_or(0);
    if (paid == allocated)
        return;
    std::sort(mine.begin(), mine.end(), [](const Enrolment *a, const Enrolment *b) { return compareOrder(*a, *b) < 0; });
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

void run(const Scope &scope, bool charges, bool allocation, const QString &progressText = {})
{
    db::Transaction tx(gConnection);
    lockStudents(scope);
    QHash<QString, qint64> paid;
    QVector<Enrolment> rows = load(scope, paid);
    std::optional<modFillbar::Progress> progress;
    if (!progressText.isEmpty())
        progress.emplace(qint32(rows.size()), progressText);
    if (charges)
        for (Enrolment &e : rows)
            if (e.charge)
                charge(e);
    if (allocation) {
        QHash<QString, QVector<Enrolment *>> byStudent;
        for (Enrolment &e : rows)
            byStudent[e.maSV.toUpper()].append(&e);
        for (auto it = byStudent.begin(); it != byStudent.end(); ++it)
            allocate(it.value(), paid.value(it.key()));
    }
    // The changed rows go back in a few multi-row statements.
    using T = db::ColumnType;
    db::RowUpdate update(gConnection, QStringLiteral("SinhvienLopHP"), {QStringLiteral("MaSV"), QStringLiteral("MaLHP")},
                         {{QStringLiteral("Hocphi"), T::BigInt},
                          {QStringLiteral("HocphiMiengiam"), T::BigInt},
                          {QStringLiteral("HocphiPhainop"), T::BigInt},
                          {QStringLiteral("HocphiDanop"), T::BigInt},
                          {QStringLiteral("HocphiConlai"), T::BigInt}});
    for (const Enrolment &e : rows)
        if (e.changed)
            update.add({e.maSV, e.maLHP}, {bindable(e.hocphi), bindable(e.miengiam), bindable(e.phainop), bindable(e.danop),
                                           bindable(e.conlai)});
    update.flush();
    if (progress)
        progress->step(qint32(rows.size()));
    tx.commit();
}

} // namespace

qint64 TinhMiengiam(qint64 fee, double percent)
{
    return fees::percentOf(fee, percent);
}

void TinhHocphiSV(const QString &maSV, const QString &maLHP)
{
    run({Scope::Students, {}, {maSV}, maLHP}, true, false);
}

void CapnhatHocphiLopHP(const QString &maLHP)
{
    run({Scope::Section, maLHP, {}, {}}, true, false, QStringLiteral(" Đang cập nhật học phí . . ."));
}

void PhanboHocphiSV(const QString &maSV)
{
    run({Scope::Students, {}, {maSV}, {}}, false, true);
}

void CapnhatHocphiDS(const QStringList &maSVs, const QString &maLHP)
{
    if (!maSVs.isEmpty())
        run({Scope::Students, {}, maSVs, maLHP}, true, true);
}

void PhanboHocphiLopHP(const QString &maLHP)
{
    run({Scope::Section, maLHP, {}, {}}, false, true, QStringLiteral(" Đang phân bổ học phí . . ."));
}

void CapnhatHocphiHK(const QString &maHK)
{
    run({Scope::Term, maHK, {}, {}}, true, true, QStringLiteral(" Đang cập nhật học phí . . ."));
}

} // namespace modHocphi
