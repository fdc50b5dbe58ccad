/*
 * Decides who may sit each exam attempt of a course section and builds the tables that save or
 * clear those decisions. The rules are pure functions: tileNghi gives the absence rate, XetThiL1
 * combines it with the tuition owed, and XetThiL2 builds on the first result and the attempt-1
 * grade. sectionFacts must run before loadReview, which needs its section code, kind and mark
 * columns. reviewSections applies the same rules to many sections at once without a grid. Missed
 * periods come either from the enrolments or from the attendance rows, and the handEntered flag
 * picks the source.
 */
#include "exams/modXetThi.h"

#include "exams/modPhongthi.h"

#include "shared/RecordText.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"

#include <cmath>

namespace exams {

// Whole-number percentage with halves going to the even neighbour. 1 of 40 periods is 2.5 and
// gives 2; 3 of 40 is 7.5 and gives 8. No missed periods or no total gives no rate at all, which
// callers keep apart from a rate of 0.
std::optional<int> tileNghi(int tietNghi, int tongSotiet)
{
    if (tietNghi == 0 || tongSotiet == 0)
        return std::nullopt;
    // Exact: a half is a half however the quotient would round in floating point.
    const qint64 num = qint64(tietNghi) * 100, den = tongSotiet;
    qint64 q = num / den, r = num % den;
    // C++ division truncates toward zero, so a negative count leaves a negative remainder. Moving
    // to the floor makes the half test below valid for both signs: -1 of 40 becomes q = -3 with r
    // = 20, and rounds to -2.
    if (r < 0) {
        r += den;
        --q;
    }
    // Compares twice the remainder with the divisor. For 3 of 40, q is 7 and r is 20, so 2 * r
    // equals 40 and the odd 7 goes up to 8.
    if (2 * r > den || (2 * r == den && (q % 2 != 0)))
        ++q;
    return int(q);
}

// Normalises the typed count, derives the rate and decides. Blank text leaves both count and rate
// empty, and an empty rate does not bar the student, so the decision then rests on the tuition
// alone.
XetL1 XetThiL1(const QString &tietNghiText, double hocphiConlai, const QString &tileShown, int tongSotiet)
{
    XetL1 out;
    const QString t = tietNghiText.trimmed();
    if (!t.isEmpty()) {
        bool ok = false;
        double v = t.toDouble(&ok);
        if (!ok)
            v = 0;
        // Unreadable text counts as 0, fractions are cut down and the count is capped at the
        // section's total: with 45 periods, "3.7" becomes 3 and "60" becomes 45.
        qint64 n = qint64(std::floor(v));
        if (n > tongSotiet)
            n = tongSotiet;
        out.tietNghi = QString::number(n);
        if (tongSotiet != 0) {
            const std::optional<int> rate = tileNghi(int(n), tongSotiet);
            out.tile = QString::number(rate.value_or(0));
        } else {
            // Without a total no rate can be computed, so the one already shown is kept and still
            // takes part in the decision. The cap above has by then reduced any positive count to
            // 0.
            out.keepRate = true;
            out.tile = tileShown;
        }
    }
    const QString rate = out.tile.trimmed();
    // The limit is tested against the rounded rate, and a rate equal to the limit still passes.
    // Both conditions must hold: any positive amount owed bars the student whatever the rate.
    out.duocThi = hocphiConlai <= 0 && (rate.isEmpty() || rate.toDouble() <= kGioihanNghi);
    return out;
}

// A blank grade counts as 0, so an eligible student without an attempt-1 grade may sit attempt 2
// when the pass mark is above 0. A grade equal to the pass mark does not qualify. Both sides are
// float, so equal decimals compare equal.
bool XetThiL2(bool duocThiL1, const QString &dhp1Text, float diemDat)
{
    const float dhp1 = dhp1Text.trimmed().isEmpty() ? 0.0f : dhp1Text.trimmed().toFloat();
    return duocThiL1 && dhp1 < diemDat;
}

SectionFacts sectionFacts(db::Connection &c, const QString &maLHP)
{
    SectionFacts f;
    f.maLHP = maLHP;
    // The course code is characters 7 to 10 of the section code; the pass mark is looked up
    // through it.
    f.maHP = maLHP.mid(6, 4);
    f.diemDat = modGlobal::GetDiemDat(GetBacDTHP(f.maHP));
    c.forEach(QStringLiteral("SELECT MaKND, MaCT1, MaCT2, Tongsotiet FROM LopHP WHERE MaLHP = ?"), {maLHP},
              [&](const QSqlQuery &q) {
                  f.kind = q.value(0).toInt();
                  // Any kind other than 1 or 2 has no formula and gets no mark columns, so
                  // loadReview then skips the marks query.
                  f.formula = f.kind == 1 ? q.value(1).toString() : f.kind == 2 ? q.value(2).toString() : QString();
                  f.tongSotiet = int(q.value(3).toDouble());
              });
    if (f.kind == 1) {
        int k = 0;
        // Keys are numbered by position, C01, C02 and so on, so this sort order decides which
        // stored column each label belongs to. Changing it would show marks under the wrong
        // heading.
        c.forEach(QStringLiteral("SELECT B.Viettat FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                                 "WHERE A.MaCT1 = ? AND B.MaLD <> '001' ORDER BY B.TT, B.MaLD"),
                  {f.formula}, [&](const QSqlQuery &q) {
                      f.marks.append({QStringLiteral("C") + modGlobal::PadZero(++k, 2),
                                      QStringLiteral("Điểm ") + q.value(0).toString()});
                  });
    } else if (f.kind == 2) {
        int hs[3] = {0, 0, 0};
        c.forEach(QStringLiteral("SELECT Hs1, Hs2, Hs3 FROM Congthuc2CT WHERE MaCT2 = ?"), {f.formula},
                  [&](const QSqlQuery &q) {
                      for (int i = 0; i < 3; ++i)
                          hs[i] = q.value(i).toInt();
                  });
        // The three counts say how many marks each group has. Counts 2, 1 and 0 give C11, C12 and
        // C21, followed by the average column TBHS.
        for (int k = 1; k <= 3; ++k)
            for (int i = 1; i <= hs[k - 1]; ++i)
                f.marks.append({QStringLiteral("C%1%2").arg(k).arg(i), QStringLiteral("Điểm %1%2").arg(k).arg(i)});
        f.marks.append({QStringLiteral("TBHS"), QStringLiteral("ĐTB Ktra")});
    }
    return f;
}

namespace {

// Sum of ticked periods of a Diemdanh row (a tick is anything but 0 or Null).
QString tickedPeriods()
{
    QStringList parts;
    // A row contributes at most 6. With Tiet1 and Tiet3 ticked and the others Null it gives 2.
    for (int i = 1; i <= 6; ++i)
        parts << QStringLiteral("CASE WHEN COALESCE(D.Tiet%1, 0) <> 0 THEN 1 ELSE 0 END").arg(i);
    return parts.join(QStringLiteral(" + "));
}

// Keeps a Null, meaning no decision stored, apart from a stored 0, meaning not eligible.
std::optional<bool> bitOf(const QVariant &v)
{
    if (v.isNull())
        return std::nullopt;
    return v.toInt() != 0;
}

QString numberOrEmpty(const QVariant &v)
{
    return v.isNull() ? QString() : db::numberText(v.toDouble());
}

// Unexcused periods per student of the sections (key: upper student + "|" + upper section).
QHash<QString, int> unexcusedPeriods(db::Connection &c, const QStringList &sections)
{
    QHash<QString, int> out;
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("D.MaLHP"), sections, p);
    // Phep = 0 also leaves out rows where Phep is Null. Students without a matching row are absent
    // from the result, and callers read them as 0.
    c.forEach(QStringLiteral("SELECT D.MaSV, D.MaLHP, SUM(%1) FROM Diemdanh D WHERE %2 AND D.Phep = 0 GROUP BY D.MaSV, D.MaLHP")
                  .arg(tickedPeriods(), in),
              p, [&](const QSqlQuery &q) {
                  out.insert(q.value(0).toString().toUpper() + QLatin1Char('|') + q.value(1).toString().toUpper(),
                             q.value(2).toInt());
              });
    return out;
}

// Must build exactly the key that unexcusedPeriods inserts; if the two differ, lookups silently
// return 0 periods.
QString pairKey(const QString &maSV, const QString &maLHP)
{
    return maSV.toUpper() + QLatin1Char('|') + maLHP.toUpper();
}

} // namespace

// Works in passes: the enrolments fill the rows, then attendance counts are added when none were
// entered by hand, and finally the marks are attached through the index from student to row
// position. Rows must not be reordered or removed in between, or the index would point at other
// students.
QVector<ReviewRow> loadReview(db::Connection &c, const SectionFacts &f, bool handEntered)
{
    QVector<ReviewRow> rows;
    QHash<QString, int> index;
    c.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.HocphiConlai, B.Sotietnghi, B.ThiL1, B.ThiL2, "
                             "B.CT1, B.DHP1, B.GhichuXetThi FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                             "WHERE B.MaLHP = ? ORDER BY B.TT NULLS FIRST, %1, %2, A.MaSV")
                  .arg(db::dialect::orderText(c, QStringLiteral("A.Ten")), db::dialect::orderText(c, QStringLiteral("A.Holot"))),
              {f.maLHP}, [&](const QSqlQuery &q) {
                  ReviewRow r;
                  r.maSV = q.value(0).toString();
                  r.maso = q.value(1).toString();
                  r.holot = q.value(2).toString();
                  r.ten = q.value(3).toString();
                  r.ngaysinh = db::Value(q.value(4)).toDate();
                  r.person = persons::fromQuery(q, 1, r.maSV);
                  r.hocphiConlai = q.value(5).toLongLong();
                  r.tietNghi = handEntered ? q.value(6).toInt() : 0;
                  r.thiL1 = bitOf(q.value(7));
                  r.thiL2 = bitOf(q.value(8));
                  r.ct1 = numberOrEmpty(q.value(9));
                  r.dhp1 = numberOrEmpty(q.value(10));
                  r.ghichu = q.value(11).toString();
                  index.insert(r.maSV.toUpper(), int(rows.size()));
                  rows.append(r);
              });
    if (!handEntered) {
        const QHash<QString, int> counts = unexcusedPeriods(c, {f.maLHP});
        for (ReviewRow &r : rows)
            r.tietNghi = counts.value(pairKey(r.maSV, f.maLHP));
    }
    if ((f.kind == 1 || f.kind == 2) && !f.marks.isEmpty()) {
        const QString table = f.kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2");
        // Mark keys come from the formula: only columns the table has are read.
        const QStringList have = c.columns(table);
        QStringList cols;
        for (const MarkColumn &m : f.marks)
            if (have.contains(m.key, Qt::CaseInsensitive))
                cols << m.key;
        // An empty list would leave a dangling comma in the SELECT, so the query is skipped.
        if (!cols.isEmpty())
            c.forEach(QStringLiteral("SELECT MaSV, %1 FROM %2 WHERE MaLHP = ?").arg(cols.join(QStringLiteral(", ")), table),
                      {f.maLHP}, [&](const QSqlQuery &q) {
                          const auto it = index.constFind(q.value(0).toString().toUpper());
                          if (it == index.constEnd())
                              return;
                          // Column 0 is the student, so mark i sits at i + 1. Null marks are not
                          // inserted, which keeps them distinct from a mark of 0.
                          for (int i = 0; i < cols.size(); ++i)
                              if (!q.value(i + 1).isNull())
                                  rows[*it].marks.insert(cols.at(i), db::numberText(q.value(i + 1).toDouble()));
                      });
    }
    return rows;
}

// Describes how edited review rows are written back: the columns, the room clean-up after each row
// and one log entry at the end.
gridsave::Table reviewTable(const QString &maLHP, bool handEntered, const QString &logWindow, const QString &logAction,
                            const QString &logNote)
{
    using K = gridsave::Kind;
    gridsave::Columns c;
    c.table = QStringLiteral("SinhvienLopHP");
    c.keys = QStringList{QStringLiteral("MaSV")};
    // The section is the fixed key: the save locks it, as a grade save of the
    // section does, so neither writes over the other's rows.
    c.fixed = {{QStringLiteral("MaLHP"), maLHP}};
    // The write step below addresses ThiL1 and ThiL2 as positions 0 and 1, so these two must stay
    // first; the optional period column goes last for that reason.
    c.columns = {{QStringLiteral("ThiL1"), K::Tick}, {QStringLiteral("ThiL2"), K::Tick}, {QStringLiteral("GhichuXetThi"), K::Text}};
    if (handEntered) {
        gridsave::Column periods{QStringLiteral("Sotietnghi"), K::Text};
        periods.show = [](const QVariant &v) {
            const int n = db::Value(v).toInt();
            return n != 0 ? QString::number(n) : QString();
        };
        // Blank, unreadable or zero text is stored as Null, matching how show presents 0 as blank.
        // reviewSections treats a section with any non-Null count as hand-entered, so a stored 0
        // would change its source.
        periods.store = [](const QString &value, const gridsave::Row &) {
            const int n = int(value.trimmed().toDouble());
            return n != 0 ? QVariant(n) : QVariant();
        };
        c.columns << periods;
    }
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Kết quả xét thi của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi xét lại."));
    // The generic writer is copied before t.write is replaced; calling t.write from inside the new
    // function would recurse without end.
    const auto write = t.write;
    t.write = [write, maLHP](gridsave::Row &r) {
        // The row is saved first, then rooms are released for decisions that changed. Turning
        // ThiL1 from "1" to "0" or blank sets MaPT1 to Null, while an unchanged decision leaves
        // its room alone.
        write(r);
        // Not eligible for an attempt: no room of that attempt either.
        for (int i : {0, 1})
            if (r.changed(i) && r.values.at(i).trimmed() != QLatin1String("1"))
                gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET %1 = NULL WHERE MaSV = ? AND MaLHP = ?")
                                     .arg(i == 0 ? QStringLiteral("MaPT1") : QStringLiteral("MaPT2")),
                                 {r.key.value(0), maLHP});
    };
    // Captures by value because the function runs after reviewTable has returned and its reference
    // parameters may be gone.
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    return t;
}

// Reuses the save table so that both work on the same key and columns, then replaces the finish
// step, the messages and the removal.
gridsave::Table reviewDeleteTable(const QString &maLHP, bool handEntered)
{
    gridsave::Table t = reviewTable(maLHP, handEntered, QString(), QString(), QString());
    // Clearing the review leaves no entry in the activity log.
    t.finish = nullptr;
    t.staleText =
        QStringLiteral("Kết quả xét thi của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa dữ liệu nào; hãy nạp lại danh sách.");
    // Removing a row here empties the four review columns; the enrolment itself stays, since it
    // also carries the student's grades and fees.
    t.remove = [maLHP](const gridsave::Row &r) {
        gConnection.exec(QStringLiteral("UPDATE SinhvienLopHP SET Sotietnghi = NULL, ThiL1 = NULL, ThiL2 = NULL, GhichuXetThi = NULL "
                                        "WHERE MaSV = ? AND MaLHP = ?"),
                         {r.key.value(0), maLHP});
    };
    t.rights = QStringList{QStringLiteral("QL_PT_XETHP")};
    t.noRightText = QStringLiteral("Bạn không có quyền xét điều kiện thi, dữ liệu chưa được thay đổi.");
    return t;
}

// Loads the facts per section first and then judges the enrolments in one pass, so the number of
// queries does not grow with the number of sections.
QVector<Verdict> reviewSections(db::Connection &c, const QStringList &sections)
{
    QVector<Verdict> out;
    if (sections.isEmpty())
        return out;
    struct Facts {
        int total = 0;
        bool handEntered = false;
        float diemDat = 0;
    };
    // Keyed by upper-case section code; each insert and lookup below must convert the code the
    // same way.
    QHash<QString, Facts> facts;
    {
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), sections, p);
        c.forEach(QStringLiteral("SELECT MaLHP, Tongsotiet FROM LopHP WHERE %1").arg(in), p, [&](const QSqlQuery &q) {
            const QString code = q.value(0).toString();
            facts.insert(code.toUpper(), {int(q.value(1).toDouble()), false,
                                          modGlobal::GetDiemDat(GetBacDTHP(code.mid(6, 4)))});
        });
    }
    {
        // A section with any hand-entered count is reviewed on those counts.
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), sections, p);
        // Runs after the facts are inserted, because an insert done later would replace the entry
        // and reset this flag.
        c.forEach(QStringLiteral("SELECT DISTINCT MaLHP FROM SinhvienLopHP WHERE %1 AND Sotietnghi IS NOT NULL").arg(in), p,
                  [&](const QSqlQuery &q) { facts[q.value(0).toString().toUpper()].handEntered = true; });
    }
    const QHash<QString, int> unexcused = unexcusedPeriods(c, sections);
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("MaLHP"), sections, p);
    c.forEach(QStringLiteral("SELECT MaSV, MaLHP, HocphiConlai, Sotietnghi, DHP1 FROM SinhvienLopHP WHERE %1 ORDER BY MaLHP, MaSV")
                  .arg(in),
              p, [&](const QSqlQuery &q) {
                  Verdict v;
                  v.maSV = q.value(0).toString();
                  v.maLHP = q.value(1).toString();
                  const Facts f = facts.value(v.maLHP.toUpper());
                  // In a hand-entered section a Null count means 0, even when attendance rows show
                  // missed periods; the two sources are never mixed within one section.
                  const int count = f.handEntered ? q.value(3).toInt() : unexcused.value(pairKey(v.maSV, v.maLHP));
                  // What the grid would show after the load: empty for 0, the rate beside it.
                  const std::optional<int> shown = tileNghi(count, f.total);
                  // With 5 missed periods and a total of 0 there is no rate to show, so XetThiL1
                  // returns count 0 and an empty rate, and absence does not bar the student.
                  const XetL1 l1 = XetThiL1(count == 0 ? QString() : QString::number(count), q.value(2).toDouble(),
                                            shown ? QString::number(*shown) : QString(), f.total);
                  v.tietNghi = l1.tietNghi.toInt();
                  // An empty rate stays empty instead of becoming 0, so a caller can tell that no
                  // rate was computed.
                  v.tile = l1.tile.isEmpty() ? std::nullopt : std::optional<int>(l1.tile.toInt());
                  v.thiL1 = l1.duocThi;
                  v.thiL2 = XetThiL2(v.thiL1, numberOrEmpty(q.value(4)), f.diemDat);
                  out.append(v);
              });
    return out;
}

} // namespace exams
