/*
 * Loads, checks and saves grade formulas of two kinds: weighted components in Congthuc1CT and
 * three counts of marks in Congthuc2CT. Both kinds are saved through formulaTable, which compares
 * a formula as one text, made by Chitiet1 or Chitiet2, and then replaces its contents. A formula
 * counts as used once a class that has it holds grades, and it is then refused by the checks,
 * again during the save, and on deletion. The window's check must come before the save, because
 * the save functions convert the entered text without testing it again.
 */
#include "catalogues/modCongthuc.h"

#include "shared/db/OwnerLock.h"

#include "shared/Globals.h"
#include "shared/db/Recordset.h"
#include "shared/modHethong.h"

namespace catalogues::congthuc {

namespace {

// The grade entry keeps each mark of a kind-2 formula in a column "C" +
// coefficient + mark number (C11..C19), so a count has room for nine marks.
constexpr int kMaxMarks = 9;

QString logNote(const QString &name)
{
    return QStringLiteral("Công thức  ") + name;
}

} // namespace

// The order matters to Check1 as well: it reports the first missing mandatory component and takes
// the first one whose name matches.
QVector<Component> Components()
{
    QVector<Component> out;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT MaLD, Loaidiem, Batbuoc FROM Loaidiem ORDER BY TT, MaLD"));
    for (int i = 0; i < rs.rowCount(); ++i)
        out.append({rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toBool()});
    return out;
}

QVector<Row> Load1(const QString &maCT1)
{
    QVector<Row> out;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT A.MaLD, B.Loaidiem, A.Trongso FROM Congthuc1CT A "
                                                        "INNER JOIN Loaidiem B ON A.MaLD = B.MaLD WHERE A.MaCT1 = ? "
                                                        "ORDER BY B.TT, A.MaLD"),
                                         {maCT1});
    for (int i = 0; i < rs.rowCount(); ++i)
        out.append({rs.at(i, 0).toString(), rs.at(i, 1).toString(), rs.at(i, 2).toString()});
    return out;
}

// A formula without a row gives three empty strings, which Chitiet2 turns into ";;", a text
// different from that of any entered counts.
std::array<QString, 3> Load2(const QString &maCT2)
{
    std::array<QString, 3> out;
    db::Recordset rs = gConnection.query(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT WHERE MaCT2 = ?"), {maCT2});
    if (!rs.isEmpty())
        for (int i = 0; i < 3; ++i)
            out[i] = rs.at(0, i).toString();
    return out;
}

QString InUseText()
{
    return QStringLiteral("Công thức đã được sử dụng.");
}

// Giving the formula to a class does not make it used; the join asks for at least one Nhapdiem row
// of such a class. The column name comes from the two literals here, never from input, so it can
// be put into the statement as text.
bool CongthucDaSudung(const QString &code, int kind)
{
    const QString column = kind == 1 ? QStringLiteral("MaCT1") : QStringLiteral("MaCT2");
    return !gConnection
                .query(QStringLiteral("SELECT A.MaLHP FROM LopHP A INNER JOIN Nhapdiem B ON A.MaLHP = B.MaLHP "
                                      "WHERE A.%1 = ? LIMIT 1")
                           .arg(column),
                       {code})
                .isEmpty();
}

bool WeightsSumToOne(const QVector<double> &weights)
{
    // Each step adds in double precision and keeps the sum as a single.
    float s = 0.0f;
    for (double w : weights)
        s = float(double(s) + w);
    return s == 1.0f;
}

// Also completes the rows: a missing maLD is looked up by name and written back, which is why rows
// is not const. The same rows must then go to saveTable1, which inserts maLD as it stands.
Fault Check1(const QString &maCT1, QVector<Row> &rows, const QVector<Component> &components)
{
    if (CongthucDaSudung(maCT1, 1))
        return fault(InUseText());
    for (int i = 0; i < rows.size(); ++i) {
        Row &r = rows[i];
        if (r.name.trimmed().isEmpty() || r.weight.trimmed().isEmpty())
            return fault(QStringLiteral("Chưa nhập đầy đủ thông tin."), i + 1);
        // A pasted component carries its name only.
        if (r.maLD.isEmpty()) {
            // The name is matched trimmed and without regard to case; a name not found is a fault,
            // since there would be no code to store.
            for (const Component &c : components)
                if (c.name.compare(r.name.trimmed(), Qt::CaseInsensitive) == 0) {
                    r.maLD = c.maLD;
                    break;
                }
            if (r.maLD.isEmpty())
                return fault(QStringLiteral("Loại điểm \"%1\" không có trong danh mục.").arg(r.name.trimmed()), i + 1, 2);
        }
        // Only tests that the weight reads as a number; the value is converted again for the sum.
        double w = 0;
        if (!number(r.weight, w))
            return fault(QStringLiteral("Trọng số không hợp lệ."), i + 1, 3);
    }
    // Runs after the codes are completed, so a pasted row is also caught when it repeats a
    // component chosen from the list. The fault is placed on the earlier of the two rows.
    for (int a = 0; a < rows.size(); ++a)
        for (int b = a + 1; b < rows.size(); ++b)
            if (rows.at(a).name == rows.at(b).name || rows.at(a).maLD.compare(rows.at(b).maLD, Qt::CaseInsensitive) == 0)
                return fault(QStringLiteral("Trùng loại điểm tại các hàng %1 và %2.").arg(a + 1).arg(b + 1), a + 1);
    // A formula with no components is accepted, so the mandatory components and the sum are not
    // asked for. Saving it removes the stored lines and inserts none.
    if (rows.isEmpty())
        return {};
    for (const Component &c : components) {
        if (!c.mandatory)
            continue;
        bool found = false;
        for (const Row &r : rows)
            found = found || r.maLD.compare(c.maLD, Qt::CaseInsensitive) == 0;
        if (!found)
            return fault(QStringLiteral("Thiếu loại điểm %1.").arg(c.name));
    }
    QVector<double> weights;
    for (const Row &r : rows) {
        double w = 0;
        // The result can be ignored because the loop above has already refused weights that do not
        // convert.
        number(r.weight, w);
        weights << w;
    }
    if (!WeightsSumToOne(weights))
        return fault(QStringLiteral("Tổng các trọng số khác 1."));
    return {};
}

// Looks for empty counts in all three places before it tests any range. A count of 0 is valid, 9
// is the highest, and 10 or a fraction is refused.
Fault Check2(const QString &maCT2, const std::array<QString, 3> &counts)
{
    if (CongthucDaSudung(maCT2, 2))
        return fault(InUseText());
    for (int i = 0; i < 3; ++i)
        if (counts[i].trimmed().isEmpty())
            return fault(QStringLiteral("Chưa nhập đầy đủ thông tin."), i + 1);
    for (int i = 0; i < 3; ++i) {
        int n = 0;
        if (!wholeNumber(counts[i], n) || n < 0 || n > kMaxMarks)
            return fault(QStringLiteral("Số cột phải là số nguyên từ 0 đến %1.").arg(kMaxMarks), i + 1, 3);
    }
    return {};
}

// Sorted so that the order of the rows makes no difference: GK with 0.4 and CK with 0.6 give
// "CK=0.6;GK=0.4" either way round.
QString Chitiet1(const QVector<Row> &rows)
{
    QStringList items;
    for (const Row &r : rows)
        items << r.maLD.trimmed().toUpper() + QLatin1Char('=') + r.weight.trimmed();
    items.sort();
    return items.join(QLatin1Char(';'));
}

// Not sorted, because the position tells which of Hs1, Hs2 and Hs3 a count belongs to: "2;1;0" and
// "0;1;2" are different formulas.
QString Chitiet2(const std::array<QString, 3> &counts)
{
    return QStringList{counts[0].trimmed(), counts[1].trimmed(), counts[2].trimmed()}.join(QLatin1Char(';'));
}

namespace {

// Holds what the two kinds share. The function stored returns the comparison text of the formula
// now in the database, and replace writes the new contents; both receive the formula's code, the
// first part of the row's key.
gridsave::Table formulaTable(int kind, const std::function<QString(const QString &code)> &stored,
                             const std::function<void(const QString &code)> &replace, const QString &name)
{
    const QString details = QStringLiteral("Congthuc%1CT").arg(kind);
    gridsave::Table t;
    t.tables = QStringList{details};
    t.fields = QStringList{QStringLiteral("Chitiet")};
    t.staleText = QStringLiteral("Công thức %1 vừa được sửa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại công thức rồi sửa lại.");
    // The lock a grade save takes for the formula it computes with: a grade
    // save and a change of the formula never interleave.
    t.lock = [details](const QVector<gridsave::Row> &rows) {
        QStringList codes;
        for (const gridsave::Row &r : rows)
            codes << r.key.value(0);
        db::lockOwners(gConnection, details, codes);
    };
    // Asked again under the lock: grades may have been saved with it since the window's check.
    t.check = [kind](const QVector<gridsave::Row> &rows) {
        for (const gridsave::Row &r : rows)
            if (CongthucDaSudung(r.key.value(0), kind))
                throw gridsave::Refused(InUseText());
    };
    // Returns one text for each row, matching the single entry in t.fields, so a change to any
    // component or count shows as a change of the whole formula.
    t.read = [stored](const QVector<gridsave::Row> &rows) {
        QHash<QString, QStringList> out;
        for (const gridsave::Row &r : rows)
            out.insert(r.id(), {stored(r.key.value(0))});
        return out;
    };
    t.write = [replace](gridsave::Row &r) { replace(r.key.value(0)); };
    t.finish = [name](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(kLogDataSys, QStringLiteral("&Lưu"), logNote(name)); };
    return t;
}

} // namespace

// The rows are captured by value, so the save writes what was passed in even if the caller's list
// changes afterwards.
gridsave::Table saveTable1(const QString &name, const QVector<Row> &rows)
{
    return formulaTable(
        1, [](const QString &code) { return Chitiet1(Load1(code)); },
        [rows](const QString &maCT1) {
            // Old lines are removed first, so components dropped from the formula disappear and
            // the rest are inserted without meeting their former lines.
            gConnection.exec(QStringLiteral("DELETE FROM Congthuc1CT WHERE MaCT1 = ?"), {maCT1});
            for (const Row &r : rows) {
                double w = 0;
                number(r.weight, w);
                gConnection.exec(QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES (?, ?, ?)"), {maCT1, r.maLD, w});
            }
        },
        name);
}

gridsave::Table saveTable2(const QString &name, const std::array<QString, 3> &counts)
{
    return formulaTable(
        2, [](const QString &code) { return Chitiet2(Load2(code)); },
        [counts](const QString &maCT2) {
            int hs[3] = {0, 0, 0};
            for (int i = 0; i < 3; ++i)
                wholeNumber(counts[i], hs[i]);
            // The three counts share one row. An update that touches no row is taken to mean that
            // the formula has none yet, and it is inserted.
            if (gConnection.exec(QStringLiteral("UPDATE Congthuc2CT SET Hs1 = ?, Hs2 = ?, Hs3 = ? WHERE MaCT2 = ?"),
                                 {hs[0], hs[1], hs[2], maCT2})
                == 0)
                gConnection.exec(QStringLiteral("INSERT INTO Congthuc2CT (MaCT2, Hs1, Hs2, Hs3) VALUES (?, ?, ?, ?)"),
                                 {maCT2, hs[0], hs[1], hs[2]});
        },
        name);
}

// Refuses by exception before anything is deleted, so the caller must be ready for
// gridsave::Refused. Only the row of counts in Congthuc2CT is removed here.
void Delete2(const QString &maCT2)
{
    db::Transaction tx(gConnection);
    // Asked again here: grades may have been entered with it while the question was open.
    if (CongthucDaSudung(maCT2, 2))
        throw gridsave::Refused(InUseText());
    gConnection.exec(QStringLiteral("DELETE FROM Congthuc2CT WHERE MaCT2 = ?"), {maCT2});
    tx.commit();
}

} // namespace catalogues::congthuc
