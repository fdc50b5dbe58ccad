/*
 * Reads the elective groups of a frame or class and builds the gridsave tables that save and
 * delete them. Bang supplies the table and owner column names, so the same SQL text serves both
 * kinds of owner. BangNhom holds the lock, the read of stored rows, the check and the write; Xoa
 * starts from that table and swaps the write for a remove. Kiemtra tests the typed rows, while
 * GopNhomLap rewrites the list of changed rows so that a group standing on several grid rows is
 * stored once. LoadData and BangNhom's read must format a row alike, since loaded and stored texts
 * are compared.
 */
#include "curriculum/modNhomTC.h"

#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Connection.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"

#include <QHash>
#include <QSqlQuery>
#include <algorithm>

using db::Params;
using modCTDT::bang;
using modCTDT::Loai;

namespace modNhomTC {

namespace {

// The credits typed in a cell: a number with nothing else but blanks around it.
bool credits(const QString &text, double &value)
{
    bool ok = false;
    value = text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

// Table and column names cannot be bound as SQL parameters, so they are put in with arg from Bang;
// the owner's code is bound.
QVector<Nhom> LoadData(Loai loai, const QString &owner)
{
    const modCTDT::Bang &b = bang(loai);
    QVector<Nhom> out;
    gConnection.forEach(QStringLiteral("SELECT A.MaNHPTC, B.NhomHPTC, A.Dieukienchon, A.SoTCchon FROM %1 A "
                                       "INNER JOIN NhomHPTC B ON A.MaNHPTC = B.MaNHPTC WHERE A.%2 = ? ORDER BY A.TT")
                            .arg(b.groups, b.owner),
                        {owner}, [&](const QSqlQuery &q) {
                            const auto v = [&](int i) { return db::Value(q.value(i)); };
                            // Null credits become an empty text, not "0", so a group without
                            // credits stays distinct from one with zero. The rule is trimmed here
                            // as in BangNhom's read.
                            out << Nhom{v(0).toString(), v(1).toString(), v(2).toString().trimmed(),
                                        v(3).isNull() ? QString() : db::numberText(v(3).toDouble())};
                        });
    return out;
}

// Reuses MucHocky as a plain pair: the group's name goes into text and its code into code, in the
// order the query selects them.
QVector<modCTDT::MucHocky> DanhmucNhom()
{
    QVector<modCTDT::MucHocky> out;
    gConnection.forEach(QStringLiteral("SELECT NhomHPTC, MaNHPTC FROM NhomHPTC ORDER BY TT, MaNHPTC"), {},
                        [&](const QSqlQuery &q) {
                            out << modCTDT::MucHocky{db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()};
                        });
    return out;
}

// A course the catalogue lacks is listed by its code instead of its name. DISTINCT keeps a course
// that stands in several parts of the curriculum from being listed twice.
QStringList HocphanCuaNhom(Loai loai, const QString &owner, const QString &maNHPTC)
{
    const modCTDT::Bang &b = bang(loai);
    QStringList names;
    gConnection.forEach(QStringLiteral("SELECT DISTINCT COALESCE(B.Hocphan, A.MaHP) FROM %1 A LEFT JOIN Hocphan B "
                                       "ON A.MaHP = B.MaHP WHERE A.%2 = ? AND A.MaNHPTC = ? ORDER BY 1")
                            .arg(b.table, b.owner),
                        {owner, maNHPTC}, [&](const QSqlQuery &q) { names << db::Value(q.value(0)).toString(); });
    return names;
}

// Counts over the whole curriculum, with no filter on the part, so one row in a single
// specialisation is enough to hold the group.
bool NhomDangdung(Loai loai, const QString &owner, const QString &maNHPTC)
{
    const modCTDT::Bang &b = bang(loai);
    return gConnection
               .scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2 = ? AND MaNHPTC = ?").arg(b.table, b.owner),
                       {owner, maNHPTC})
               .toInt()
           > 0;
}

gridsave::Table Xoa(Loai loai, const QString &owner)
{
    const modCTDT::Bang &b = bang(loai);
    // Fields, tables, lock and read stay those of BangNhom, so a delete takes the same lock and
    // compares the same texts as a save.
    gridsave::Table t = BangNhom(loai, owner);
    t.staleText = QStringLiteral("Nhóm %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa nhóm nào; hãy nạp lại danh sách.");
    t.write = nullptr;
    // Checked under the lock: a group given to a row meanwhile stays.
    t.check = [loai, owner](const QVector<gridsave::Row> &rows) {
        // Stops at the first group in use; the exception refuses the whole delete, not just that
        // row.
        for (const gridsave::Row &r : rows)
            if (NhomDangdung(loai, owner, r.key.value(0)))
                throw gridsave::Refused(QStringLiteral("Nhóm đang được sử dụng."));
    };
    t.remove = [b, owner](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ? AND MaNHPTC = ?").arg(b.groups, b.owner), {owner, r.key.value(0)});
    };
    return t;
}

std::optional<Loi> Kiemtra(const QVector<Nhom> &rows)
{
    for (int j = 0; j < rows.size(); ++j) {
        double value = 0;
        const Nhom &n = rows.at(j);
        // Empty credits fail too, because an empty text does not parse. The rule is only tested
        // for being present, not for its value.
        if (n.maNHPTC.trimmed().isEmpty() || n.dieukienchon.trimmed().isEmpty() || !credits(n.soTCchon, value))
            return Loi{QStringLiteral("Dữ liệu không hợp lệ."), j + 1};
    }
    return std::nullopt;
}

gridsave::Table BangNhom(Loai loai, const QString &owner)
{
    // These positions index both values and loaded, so they must keep the order of t.fields and of
    // the texts that read returns.
    enum { fMa, fDieukien, fSoTC };
    const modCTDT::Bang &b = bang(loai);
    gridsave::Table t;
    t.fields = QStringList{QStringLiteral("MaNHPTC"), QStringLiteral("Dieukienchon"), QStringLiteral("SoTCchon")};
    t.tables = QStringList{b.groups};
    t.staleText = QStringLiteral("Nhóm %1 vừa được sửa, thêm hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại.");
    t.lock = [loai, owner](const QVector<gridsave::Row> &) {
        // Locks the major's or class's own row rather than its group rows, so it also holds for an
        // owner that has no groups yet.
        db::dialect::lockRows(gConnection, loai == Loai::Khung ? QStringLiteral("Nganhhoc") : QStringLiteral("Lop"), bang(loai).owner,
                              {owner});
    };
    // The closures copy the Bang and the owner's code because they run after this function has
    // returned.
    t.read = [b, owner](const QVector<gridsave::Row> &rows) {
        // Every group of the owner, as the grid lists them.
        QHash<QString, QStringList> out;
        gConnection.forEach(QStringLiteral("SELECT A.MaNHPTC, A.Dieukienchon, A.SoTCchon FROM %1 A INNER JOIN NhomHPTC B "
                                           "ON A.MaNHPTC = B.MaNHPTC WHERE A.%2 = ?")
                                .arg(b.groups, b.owner),
                            {owner}, [&out](const QSqlQuery &q) {
                                const auto v = [&](int i) { return db::Value(q.value(i)); };
                                // The hash key is the code trimmed and in upper case, so codes
                                // differing only in case or outer blanks meet; the texts follow
                                // the order of t.fields.
                                out.insert(v(0).toString().trimmed().toUpper(),
                                           {v(0).toString(), v(1).toString().trimmed(),
                                            v(2).isNull() ? QString() : db::numberText(v(2).toDouble())});
                            });
        Q_UNUSED(rows);
        return out;
    };
    t.check = [loai, owner](const QVector<gridsave::Row> &rows) {
        // A group a row leaves must not leave curriculum rows without their group.
        QStringList inUse;
        for (const gridsave::Row &r : rows) {
            // The code as loaded is what curriculum rows still name. A row that changes only its
            // rule or credits passes, even when its group is in use.
            const QString left = r.loaded.at(fMa).trimmed();
            if (r.added || !r.changed(fMa) || left.isEmpty() || !NhomDangdung(loai, owner, left))
                continue;
            // Collected over the rows rather than thrown at once, so that one message names each
            // blocked group with its courses.
            inUse << QStringLiteral("%1 (%2)").arg(r.name, HocphanCuaNhom(loai, owner, left).join(QStringLiteral(", ")));
        }
        if (!inUse.isEmpty())
            throw gridsave::Refused(QStringLiteral("Nhóm đang được sử dụng, không đổi được: ") + inUse.join(QStringLiteral("; ")) +
                                    QLatin1Char('.'));
    };
    t.write = [b, owner](gridsave::Row &r) {
        double value = 0;
        // The result is not tested: text that does not parse would be stored as 0, so the rows
        // need to have passed Kiemtra.
        credits(r.values.at(fSoTC), value);
        const QString code = r.values.at(fMa).trimmed();
        const int tt = r.gridRow;
        if (r.added)
            gConnection.exec(QStringLiteral("INSERT INTO %1 (%2, MaNHPTC, Dieukienchon, SoTCchon, TT) VALUES (?, ?, ?, ?, ?)")
                                 .arg(b.groups, b.owner),
                             {owner, code, r.values.at(fDieukien).trimmed(), value, tt});
        else
            gConnection.exec(QStringLiteral("UPDATE %1 SET MaNHPTC = ?, Dieukienchon = ?, SoTCchon = ?, TT = ? WHERE %2 = ? AND MaNHPTC = ?")
                                 .arg(b.groups, b.owner),
                             {code, r.values.at(fDieukien).trimmed(), value, tt, owner, r.key.value(0)});
        // The update above finds the row by its old code; from here on the row is known by the
        // code just stored.
        r.key = QStringList{code};
    };
    return t;
}

// Works in two passes: the first finds repeated groups and may refuse, the second rewrites rows. A
// refusal therefore leaves rows untouched.
std::optional<Loi> GopNhomLap(QVector<gridsave::Row> &rows, const QVector<DongLuoi> &grid)
{
    // The pointers refer into grid, which must stay unchanged until the end. Rows without a code
    // are left out and so never count as repeats.
    QHash<QString, QVector<const DongLuoi *>> byCode;
    for (const DongLuoi &d : grid)
        if (!d.code.trimmed().isEmpty())
            byCode[d.code.trimmed().toUpper()] << &d;
    QHash<int, int> lowestOf;                // grid row -> the lowest row of its group
    QHash<int, const DongLuoi *> storedOf;   // lowest row -> the row loaded with the group
    for (auto it = byCode.cbegin(); it != byCode.cend(); ++it) {
        const QVector<const DongLuoi *> &same = it.value();
        if (same.size() < 2)
            continue;
        const DongLuoi *stored = nullptr;
        int lowest = 0;
        // The grid rows come in order: the lowest row loaded with the group
        // holds what is stored for it.
        for (const DongLuoi *d : same) {
            // "Lowest" means lowest on the screen, which is the greatest row number.
            lowest = std::max(lowest, d->row);
            if (d->loadedCode.trimmed().compare(d->code.trimmed(), Qt::CaseInsensitive) == 0)
                stored = d;
        }
        for (const DongLuoi *d : same) {
            // A stored row that takes a group another row holds would leave its own behind.
            if (!d->loadedCode.trimmed().isEmpty() && d->loadedCode.trimmed().compare(d->code.trimmed(), Qt::CaseInsensitive) != 0) {
                QStringList at;
                for (const DongLuoi *o : same)
                    at << QString::number(o->row);
                return Loi{QStringLiteral("Nhóm %1 bị lặp ở các hàng %2.").arg(it.key(), at.join(QStringLiteral(", "))), d->row};
            }
            lowestOf.insert(d->row, lowest);
        }
        if (stored)
            storedOf.insert(lowest, stored);
    }
    QVector<gridsave::Row> kept;
    for (gridsave::Row &r : rows) {
        // Groups standing on one row only are not in lowestOf, so their changed rows pass through
        // as they are.
        const auto low = lowestOf.constFind(r.gridRow);
        if (low == lowestOf.constEnd()) {
            kept << r;
            continue;
        }
        if (*low != r.gridRow)
            continue;
        // With a group loaded on row 2 and chosen again on added row 5, row 2 is dropped and row 5
        // becomes an update keyed by row 2's loaded code, which gives the group TT 5. If no row
        // was loaded with the group, row 5 stays an insert.
        if (const DongLuoi *stored = storedOf.value(r.gridRow); stored && stored->row != r.gridRow) {
            // Written over the stored row of the group.
            r.added = false;
            r.key = QStringList{stored->loadedCode};
            // The stale check must compare against what was loaded for the stored row, not the
            // added row's own loaded texts.
            r.loaded = stored->loaded;
        }
        kept << r;
    }
    rows = kept;
    return std::nullopt;
}

} // namespace modNhomTC
