/*
 * Checks and prepares three kinds of grid edits: recognised course results kept in Ketqua, credit
 * limits with their note, and the MaCNG column of Sinhvien. The two Kiemtra functions look only at
 * the typed rows and report the first one that fails. The three Bang functions save nothing
 * themselves; they return a gridsave::Table whose columns or callbacks the grid save works with.
 * They do not call Kiemtra, so a caller has to run the test before it saves.
 */
#include "registration/modGhinhan.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "shared/Globals.h"
#include "shared/db/Dialect.h"
#include "shared/db/OwnerLock.h"
#include "shared/db/Value.h"
#include "shared/Profile.h"
#include "shared/db/Connection.h"
#include "shared/modHethong.h"

#include <QHash>
#include <QSqlQuery>

namespace modMienchuyen {

// Kinds other than 1 and 2 give an empty name, so a section result (0) shows no kind.
QString TenLoai(int loai)
{
    return loai == 1 ? kMienhoc : loai == 2 ? kChuyendiem : QString();
}

// Tests the rows from the top and stops at the first failure. The order of the tests matters,
// because the later ones rely on what the earlier ones have ruled out.
std::optional<Loi> Kiemtra(const QVector<Dong> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Dong &d = rows.at(i);
        const bool recognised = d.loai == 1 || d.loai == 2;
        QString text;
        // A transferred grade or a term typed on a course that was not recognised
        // when loaded is stored only with its kind (one taken away leaves them shown).
        const bool wasRecognised = d.loaiCu == 1 || d.loaiCu == 2;
        // A course with a grade in diemTL cannot also take a kind. As this comes first, a row with
        // a kind that gets past it has an empty diemTL.
        if (!d.diemTL.isEmpty() && d.loai != 0) {
            text = QStringLiteral("Học phần đã có điểm.");
        } else if (d.loai == 0 && !wasRecognised && (!d.diemChuyen.trimmed().isEmpty() || !d.maHK.isEmpty())) {
            text = QStringLiteral("Chưa chọn loại (miễn học hoặc chuyển điểm).");
        } else if (d.diemTL.isEmpty() && recognised && d.maHK.isEmpty()) {
            text = QStringLiteral("Chưa chọn học kỳ.");
        } else if (d.diemTL.isEmpty() && d.loai == 2 && d.diemChuyen.trimmed().isEmpty()) {
            text = QStringLiteral("Chưa nhập ĐHP chuyển điểm.");
        } else if (d.loai == 2) {
            // A grade off the 10-point scale would store a letter and 4-point value of nonsense.
            bool ok = false;
            const double g = d.diemChuyen.trimmed().toDouble(&ok);
            if (!ok || g < 0 || g > 10)
                text = QStringLiteral("ĐHP chuyển điểm phải là số từ 0 đến 10.");
        }
        // The row number counts from 1: a failure in rows.at(0) is reported as 1.
        if (!text.isEmpty())
            return Loi{text, i + 1};
    }
    return std::nullopt;
}

namespace {

QString textOf(const QVariant &v)
{
    return v.isNull() ? QString() : db::Value(v).toString();
}

// A null grade becomes empty text, which keeps it apart from a real zero, shown as "0.0".
QString gradeOf(const QVariant &v)
{
    return v.isNull() ? QString() : QString::number(db::Value(v).toDouble(), 'f', 1);
}

} // namespace

// Builds the save of one student's results, with one row per course and the course code as the
// first key. The callbacks capture their strings by value because they run after this function has
// returned.
gridsave::Table BangKetqua(const QString &maSV, const QString &logWindow, const QString &logAction, const QString &note)
{
    // These positions index the values of a row, so they must keep the order of t.fields and of
    // the lists that t.read builds.
    enum { fLoai, fDiemChuyen, fMaHK, fGhichu, fDiemTL };
    gridsave::Table t;
    t.fields = QStringList{QStringLiteral("Loai"), QStringLiteral("DiemChuyen"), QStringLiteral("MaHK"), QStringLiteral("Ghichu"),
                           QStringLiteral("DiemTL")};
    t.tables = QStringList{QStringLiteral("Ketqua")};
    t.staleText = QStringLiteral("Kết quả học phần %1 của sinh viên vừa được sửa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại "
                                 "danh sách rồi sửa lại.");
    t.person = persons::Kind::Student;
    // Holds the student first and the courses after him; keep this order, since writers that take
    // the same locks in opposite orders can block each other.
    t.lock = [maSV](const QVector<gridsave::Row> &rows) {
        db::dialect::lockRows(gConnection, QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), {maSV});
        // The course results by their courses, as a grade save holds them.
        QStringList courses;
        for (const gridsave::Row &r : rows)
            courses << r.key.value(0);
        db::lockOwners(gConnection, QStringLiteral("Ketqua"), courses);
    };
    // Gives the stored state in the form the grid shows. A row with Loai 2 and DHP 7.5 reads as
    // "2", "7.5", term, note and an empty last field; with Loai 0 the same grade moves to DiemTL,
    // and kind, transferred grade and term stay empty.
    t.read = [maSV](const QVector<gridsave::Row> &rows) {
        // A course without a result row shows nothing; every listed course is there.
        QHash<QString, QStringList> out;
        for (const gridsave::Row &r : rows)
            out.insert(r.id(), {QString(), QString(), QString(), QString(), QString()});
        gConnection.forEach(QStringLiteral("SELECT MaHP, Loai, DHP, MaHK, Ghichu FROM Ketqua WHERE MaSV = ?"), {maSV},
                            [&](const QSqlQuery &q) {
                                // Looked up in upper case; results of courses that are not in the
                                // grid are skipped.
                                const auto it = out.find(q.value(0).toString().toUpper());
                                if (it == out.end())
                                    return;
                                // A null Loai reads as 0 and is therefore treated as a section
                                // result.
                                const int loai = q.value(1).toInt();
                                const bool recognised = loai == 1 || loai == 2;
                                *it = {recognised ? QString::number(loai) : QString(), loai == 2 ? gradeOf(q.value(2)) : QString(),
                                       recognised ? textOf(q.value(3)) : QString(), textOf(q.value(4)),
                                       loai == 0 ? gradeOf(q.value(2)) : QString()};
                            });
        return out;
    };
    t.write = [maSV](gridsave::Row &r) {
        const QString maHP = r.key.value(0);
        // Empty text converts to 0, so a cleared kind goes on to the branches below.
        const int loai = r.values.at(fLoai).toInt();
        if (loai == 1 || loai == 2) {
            // Left null for kind 1, so an exemption clears any grade stored before; kind 2 fills
            // all three from the one typed grade.
            QVariant dhp, dhpBon, dhpChu;
            if (loai == 2) {
                const float g = r.values.at(fDiemChuyen).trimmed().toFloat();
                dhp = double(g);
                dhpBon = double(modDiem::DiemBon(g));
                dhpChu = modDiem::DiemChu(g);
            }
            const QString ghichu = r.values.at(fGhichu);
            const QString maHK = r.values.at(fMaHK).trimmed();
            // Serves both statements below, so the INSERT names its columns in the order of the
            // UPDATE's placeholders, with MaSV and MaHP last.
            const db::Params values{dhp, dhpBon, dhpChu, loai, maHK.isEmpty() ? QVariant() : QVariant(maHK),
                                    ghichu.isEmpty() ? QVariant() : QVariant(ghichu), maSV, maHP};
            const int changed = gConnection.exec(QStringLiteral("UPDATE Ketqua SET DHP = ?, DHPBon = ?, DHPChu = ?, MaLHP = NULL, "
                                                                "Loai = ?, MaHK = ?, Ghichu = ? WHERE MaSV = ? AND MaHP = ?"),
                                                 values);
            // No row matched, so the course had no result yet and one is added.
            if (changed == 0)
                gConnection.exec(QStringLiteral("INSERT INTO Ketqua (DHP, DHPBon, DHPChu, MaLHP, Loai, MaHK, Ghichu, MaSV, MaHP) "
                                                "VALUES (?, ?, ?, NULL, ?, ?, ?, ?, ?)"),
                                 values);
        } else if (!r.loaded.at(fLoai).isEmpty()) {
            // The recognised result was taken away: the row becomes a section
            // result again, rebuilt from the best graded section or dropped.
            gConnection.exec(QStringLiteral("UPDATE Ketqua SET Loai = 0 WHERE MaSV = ? AND MaHP = ?"), {maSV, maHP});
            modDiem::CapnhatKetqua(maSV, maHP);
        } else if (r.changed(fGhichu)) {
            // Only a recognised result keeps its note here: a section result's
            // row is rewritten by every grade save, which would drop it.
            const bool held = gConnection.scalar(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = ? AND MaHP = ?"), {maSV, maHP})
                                  .toInt()
                              > 0;
            throw gridsave::Refused(
                (held ? QStringLiteral("Học phần %1 có kết quả từ lớp học phần nên không ghi chú ở đây được. Dữ liệu chưa được lưu.")
                      : QStringLiteral("Học phần %1 chưa có kết quả nên không lưu được ghi chú. Dữ liệu chưa được lưu."))
                    .arg(r.name));
        }
    };
    // Writes one log entry for the save, however many rows it holds.
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, note); };
    return t;
}

} // namespace modMienchuyen

namespace modKhoiluong {

Chuan GetKLDKChuan()
{
    return profile().KhoiluongDKCao ? Chuan{18, 14} : Chuan{14, 10};
}

// The kYeu range ends where the kBinhthuong range starts: with 18 and 14 they are 14 to 18 and 18
// to 99. Any other xeploai gets 0 to 0, which leaves no room for a registered credit.
void MacdinhKLDK(const QString &xeploai, int &min, int &max)
{
    const Chuan c = GetKLDKChuan();
    if (xeploai == kBinhthuong) {
        min = c.chuan;
        max = 99;
    } else if (xeploai == kYeu) {
        min = c.yeu;
        max = c.chuan;
    } else {
        min = 0;
        max = 0;
    }
}

std::optional<modMienchuyen::Loi> Kiemtra(const QVector<Dong> &rows)
{
    for (int i = 0; i < rows.size(); ++i) {
        const Dong &d = rows.at(i);
        // A dangky of 0 means there is nothing to compare with the limits, so it passes here.
        if (d.dangky != 0 && (d.dangky < d.min || d.dangky > d.max))
            return modMienchuyen::Loi{QStringLiteral("Số TC đăng ký ngoài phạm vi."), i + 1};
        // No number fits a reversed range, so a row with credits already failed above; this
        // message appears when dangky is 0.
        if (d.max < d.min)
            return modMienchuyen::Loi{QStringLiteral("Số TC tối thiểu > tối đa."), i + 1};
    }
    return std::nullopt;
}

gridsave::Table BangKhoiluong(const QString &maHK)
{
    // A limit shows as the number stored; an empty one is stored as 0.
    const auto limit = [](const QString &name) {
        gridsave::Column c(name);
        c.show = [](const QVariant &v) { return v.isNull() ? QString() : QString::number(db::Value(v).toDouble()); };
        // The row's other values play no part; surrounding blanks are dropped before conversion.
        c.store = [](const QString &value, const gridsave::Row &) { return value.trimmed().toDouble(); };
        return c;
    };
    gridsave::Column note(QStringLiteral("GhichuKLDK"));
    // An empty note is stored as NULL, and a longer one is cut to its first 100 characters.
    note.store = [](const QString &value, const gridsave::Row &) { return value.isEmpty() ? QVariant() : QVariant(value.left(100)); };
    return grades::summaryTable(
        maHK, {limit(QStringLiteral("SotinchiMin")), limit(QStringLiteral("SotinchiMax")), note},
        QStringLiteral("Khối lượng đăng ký của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
}

} // namespace modKhoiluong

namespace modChuyennganh {

// Needs no callbacks of its own for reading and writing: columnsTable builds the table from the
// key MaSV and the single column MaCNG.
gridsave::Table BangChuyennganh(const QString &logWindow, const QString &logAction, const QString &note)
{
    gridsave::Columns c;
    c.table = QStringLiteral("Sinhvien");
    c.keys = QStringList{QStringLiteral("MaSV")};
    c.columns = {{QStringLiteral("MaCNG"), gridsave::Kind::Trimmed}};
    gridsave::Table t = gridsave::columnsTable(
        c, QStringLiteral("Chuyên ngành của %1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Dữ liệu chưa được lưu; hãy nạp lại danh sách rồi sửa lại."));
    // Set after columnsTable has returned, since it adds the log entry to the finished table.
    t.finish = [=](const QVector<gridsave::Row> &) { modHethong::GhiNhatky(logWindow, logAction, note); };
    return t;
}

} // namespace modChuyennganh
