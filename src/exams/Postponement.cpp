/*
 * Loads, checks, saves and expires the exam postponements held on SinhvienLopHP rows. Rows read by
 * loadPostponements can be judged by checkPostponements, which works in memory alone, and are
 * stored through the table that postponementsTable describes; that table does not run the check
 * itself, so a caller has to do so before saving. expirePostponements stands apart from this path:
 * it finds the overdue rows in the database and closes them with an F, marks, course results and
 * log entry included, in one locked write.
 */
#include "exams/Postponement.h"

#include "grades/modDiem.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Value.h"
#include "shared/db/LockedWrite.h"
#include "shared/modHethong.h"
#include "shared/modSysDate.h"

namespace exams {

QVector<PostponedRow> loadPostponements(db::Connection &c, const QStringList &sections)
{
    QVector<PostponedRow> out;
    db::Params p;
    const QString in = db::codelist::in(c, QStringLiteral("B.MaLHP"), sections, p);
    // The lambda below reads columns by position, so a change to this list must be carried to its
    // indexes, the 1 given to persons::fromQuery included. Within a section name, rows without a
    // TT come first, and equal TT values fall back to the student's name and code.
    c.forEach(QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.MaLHP, C.Tenlop, B.ThiL1, B.ThiL2, B.Hoanthi, "
                             "B.ThoihanHoanthi, B.LydoHoanthi, B.Dangkythi, B.GhichuDangkythi, B.DaThiL1, B.DaThiL2, B.QuahanHoanthi "
                             "FROM Sinhvien A JOIN SinhvienLopHP B ON A.MaSV = B.MaSV JOIN LopHP C ON B.MaLHP = C.MaLHP WHERE %1 "
                             "ORDER BY %2, B.TT NULLS FIRST, %3, %4, A.MaSV")
                  .arg(in, db::dialect::orderText(c, QStringLiteral("C.Tenlop")), db::dialect::orderText(c, QStringLiteral("A.Ten")),
                       db::dialect::orderText(c, QStringLiteral("A.Holot"))),
              p, [&](const QSqlQuery &q) {
                  PostponedRow r;
                  r.maSV = q.value(0).toString();
                  r.maso = q.value(1).toString();
                  r.holot = q.value(2).toString();
                  r.ten = q.value(3).toString();
                  r.ngaysinh = db::Value(q.value(4)).toDate();
                  r.person = persons::fromQuery(q, 1, r.maSV);
                  r.maLHP = q.value(5).toString();
                  r.tenlop = q.value(6).toString();
                  // A NULL flag converts to 0 and so reads as false, the same as a stored 0.
                  const auto bit = [&q](int i) { return q.value(i).toInt() != 0; };
                  r.thiL1 = bit(7);
                  r.thiL2 = bit(8);
                  r.hoanthi = bit(9);
                  r.thoihan = db::Value(q.value(10)).toDate();
                  r.lydo = q.value(11).toString();
                  r.dangkythi = bit(12);
                  r.ghichuDangky = q.value(13).toString();
                  r.daThiL1 = bit(14);
                  r.daThiL2 = bit(15);
                  r.quahan = bit(16);
                  out.append(r);
              });
    return out;
}

// Stops at the first row that breaks a rule and returns its message; an empty result means that no
// row did. badRow may be null and is set only on failure, so its earlier value survives a
// successful check.
QString checkPostponements(const QVector<PostponedRow> &rows, int *badRow)
{
    for (int i = 0; i < rows.size(); ++i) {
        const PostponedRow &r = rows.at(i);
        // Frozen rows are passed over, so incomplete data in one of them cannot block the others.
        if (r.frozen())
            continue;
        QString m;
        // One message is given per row, in this order: a registration with neither a note nor a
        // postponement is first told about the note, and about the postponement only once the note
        // is filled in. Text of blanks alone counts as missing.
        if (r.hoanthi && (r.lydo.trimmed().isEmpty() || !r.thoihan.isValid()))
            m = QStringLiteral("Chưa nhập thông tin hoãn thi.");
        else if (r.dangkythi && r.ghichuDangky.trimmed().isEmpty())
            m = QStringLiteral("Chưa nhập thông tin đăng ký thi.");
        else if (r.dangkythi && !r.hoanthi)
            m = QStringLiteral("Chỉ được đăng ký nếu hoãn thi.");
        if (!m.isEmpty()) {
            if (badRow)
                *badRow = i;
            return m;
        }
    }
    return {};
}

gridsave::Table postponementsTable(const QString &logWindow, const QString &logAction, const QString &logNote)
{
    using K = gridsave::Kind;
    gridsave::Columns c;
    c.table = QStringLiteral("SinhvienLopHP");
    c.keys = QStringList{QStringLiteral("MaSV"), QStringLiteral("MaLHP")};
    // A row's values are matched to these columns by position, so whoever builds the rows must
    // keep this order.
    c.columns = {{QStringLiteral("Hoanthi"), K::Flag},         {QStringLiteral("ThoihanHoanthi"), K::Date},
                 {QStringLiteral("LydoHoanthi"), K::Text},      {QStringLiteral("Dangkythi"), K::Flag},
                 {QStringLiteral("GhichuDangkythi"), K::Text},  {QStringLiteral("DaThiL1"), K::Flag},
                 {QStringLiteral("DaThiL2"), K::Flag},          {QStringLiteral("QuahanHoanthi"), K::Flag}};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Hoãn thi của %1 vừa được sửa, xử lý hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // The log texts are captured by copy because the returned table outlives this call.
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, logNote); };
    return t;
}

// Returns the closed enrolments as student and section codes joined by "|", or an empty list when
// nothing was due.
QStringList expirePostponements(db::Connection &c, const QStringList &sections, const QString &logWindow, const QString &logAction,
                                const QString &logNote)
{
    QStringList closed;
    // Today comes from the server's clock, so a wrong date on the workstation cannot close a
    // postponement early.
    const QDate today = modSysDate::ServerNow().date();
    struct Due {
        QString maSV, maLHP, maHP;
        int kind;
    };
    // Filled by read and consumed by the write step, so it has to live outside both lambdas.
    QVector<Due> due;
    // The due rows are read inside the transaction, under the lock of their
    // sections that every write of enrolment rows takes, and only they are written.
    // The course results they change are locked by their courses', as a grade save locks them.
    db::Params courses;
    // The subquery's section codes are bound into their own list, which travels with its text in
    // the plan; read binds the same codes again for its own statement.
    const QString coursesOf =
        QStringLiteral("SELECT MaHP FROM LopHP WHERE %1").arg(db::codelist::in(c, QStringLiteral("MaLHP"), sections, courses));
    const db::WritePlan plan{QStringLiteral("postponement expiry"),
                             {{QStringLiteral("SinhvienLopHP"), sections},
                              {QStringLiteral("KetquaLopHP1"), sections},
                              {QStringLiteral("KetquaLopHP2"), sections},
                              {QStringLiteral("Ketqua"), coursesOf, courses}},
                             {},
                             {}};
    const auto read = [&] {
        db::Params p;
        const QString in = db::codelist::in(c, QStringLiteral("B.MaLHP"), sections, p);
        // The date goes in after the section codes because its placeholder follows theirs in the
        // WHERE clause.
        p << today;
        // The comparison is strict: a deadline on the 10th is still open that day and falls due on
        // the 11th. A row without a deadline never expires, and NULL in the sat or expired flags
        // counts as not set.
        c.forEach(QStringLiteral("SELECT B.MaSV, B.MaLHP, C.MaHP, C.MaKND FROM SinhvienLopHP B JOIN LopHP C ON B.MaLHP = C.MaLHP "
                                 "WHERE %1 AND B.Hoanthi = 1 AND COALESCE(B.DaThiL1, 0) = 0 AND COALESCE(B.DaThiL2, 0) = 0 "
                                 "AND COALESCE(B.QuahanHoanthi, 0) = 0 AND B.ThoihanHoanthi IS NOT NULL AND B.ThoihanHoanthi < ? "
                                 "ORDER BY B.MaLHP, B.MaSV")
                      .arg(in),
                  p, [&](const QSqlQuery &q) {
                      due.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toInt()});
                  });
    };
    db::lockedWrite(c, plan, read, [&] {
        // Part marks that were never entered stay NULL while entered ones drop to 0: DHP1 6.5 with
        // DHP2 NULL becomes 0 and NULL. The fragment is used on SinhvienLopHP and on the marks
        // tables, so its columns must exist in each.
        const QString forcedF = QStringLiteral("DHP1 = CASE WHEN DHP1 IS NULL THEN NULL ELSE 0 END, "
                                               "DHP2 = CASE WHEN DHP2 IS NULL THEN NULL ELSE 0 END, DHP = 0, DHPBon = 0, DHPChu = 'F'");
        for (const Due &d : std::as_const(due)) {
            // Setting QuahanHoanthi also takes the row out of read's filter, so a later run does
            // not close it again.
            c.exec(QStringLiteral("UPDATE SinhvienLopHP SET QuahanHoanthi = 1, %1 WHERE MaSV = ? AND MaLHP = ?").arg(forcedF),
                   {d.maSV, d.maLHP});
            // The kind picks one of two fixed marks tables; a section without one has no marks row.
            if (d.kind == 1 || d.kind == 2) {
                const QString table = d.kind == 1 ? QStringLiteral("KetquaLopHP1") : QStringLiteral("KetquaLopHP2");
                // Without a marks row the UPDATE below would match nothing and the F would be
                // missing there.
                if (c.scalar(QStringLiteral("SELECT 1 FROM %1 WHERE MaSV = ? AND MaLHP = ?").arg(table), {d.maSV, d.maLHP}).isNull())
                    c.exec(QStringLiteral("INSERT INTO %1 (MaSV, MaLHP) VALUES (?, ?)").arg(table), {d.maSV, d.maLHP});
                c.exec(QStringLiteral("UPDATE %1 SET %2, DiemF = 1, Ghichu = ? WHERE MaSV = ? AND MaLHP = ?").arg(table, forcedF),
                       {QStringLiteral("Quá hạn hoãn thi"), d.maSV, d.maLHP});
            }
            modDiem::CapnhatKetqua(d.maSV, d.maHP);
            closed << d.maSV + QLatin1Char('|') + d.maLHP;
        }
        // One entry covers the whole run, and it is written even when no row was due.
        modHethong::GhiNhatky(logWindow, logAction, logNote);
    });
    return closed;
}

} // namespace exams
