// Exemptions and transfers, credit limits and specialisations: the checks
// before a save and what a save writes.
#include "RegistrationDb.h"

#include "registration/modGhinhan.h"
#include "testkit/SavedRows.h"
#include "shared/Profile.h"

namespace registrationtest {
namespace {

using Row = modMienchuyen::Dong;

// Kiemtra returns the first row that cannot be saved, with its number and message, or nothing when
// the whole list may be saved. No database is involved, as the rows carry all that the check
// needs.
TEST(ExemptionChecks, FirstRowThatCannotBeSaved)
{
    struct Case {
        const char *name;
        // In order: course, grade shown, kind (0 none, 1 exemption, 2 transfer), transferred
        // grade, term, note, and the kind as loaded, where -1 stands for no result and 0 for a
        // section grade.
        Row row;
        QString message;
    };
    // With no kind chosen, a leftover grade or term is refused, unless the row was loaded with a
    // kind: then the user is taking it away, and 7.5 may still stand in the cell. Transferred
    // grades run from 0 to 10 with 10 included, so 75 is refused.
    const QVector<Case> cases = {
        {"a section grade cannot be exempted", {"0101", "6.0", 1, "", "231", "", 0}, QStringLiteral("Học phần đã có điểm.")},
        {"no term", {"0101", "", 1, "", "", "", -1}, QStringLiteral("Chưa chọn học kỳ.")},
        {"no transferred grade", {"0101", "", 2, "", "231", "", -1}, QStringLiteral("Chưa nhập ĐHP chuyển điểm.")},
        {"75 instead of 7.5", {"0101", "", 2, "75", "231", "", -1}, QStringLiteral("ĐHP chuyển điểm phải là số từ 0 đến 10.")},
        {"below 0", {"0101", "", 2, "-1", "231", "", -1}, QStringLiteral("ĐHP chuyển điểm phải là số từ 0 đến 10.")},
        {"not a number", {"0101", "", 2, "bảy", "231", "", -1}, QStringLiteral("ĐHP chuyển điểm phải là số từ 0 đến 10.")},
        {"a grade and no kind is fine", {"0101", "6.0", 0, "", "", "", 0}, QString()},
        {"a transferred grade without its kind", {"0101", "", 0, "7.5", "", "", -1}, QStringLiteral("Chưa chọn loại (miễn học hoặc chuyển điểm).")},
        {"a term without its kind", {"0101", "", 0, "", "231", "", -1}, QStringLiteral("Chưa chọn loại (miễn học hoặc chuyển điểm).")},
        {"beside a section grade", {"0101", "6.0", 0, "7.5", "", "", 0}, QStringLiteral("Chưa chọn loại (miễn học hoặc chuyển điểm).")},
        {"a kind taken away may leave its grade shown", {"0101", "", 0, "7.5", "231", "", 2}, QString()},
        {"10 is a grade", {"0101", "", 2, "10", "231", "", -1}, QString()},
    };
    for (const Case &c : cases) {
        // A valid row goes first, so that a check which looked only at the first row, or reported
        // a fixed row number, would fail here.
        const Row fine{QStringLiteral("0102"), {}, 1, {}, QStringLiteral("231"), {}, -1};
        const auto loi = modMienchuyen::Kiemtra({fine, c.row});
        // No error and an empty expected message compare as equal.
        EXPECT_EQ(loi ? loi->text : QString(), c.message) << c.name;
        if (loi) {
            // Rows are numbered from 1, so the second row of the list is 2.
            EXPECT_EQ(loi->row, 2) << c.name;
        }
    }
}

TEST(CreditLimitChecks, RangeAndDefaults)
{
    using D = modKhoiluong::Dong;
    // Puts a row of zeros in front. It has no limits and no registered credits and passes, so the
    // message belongs to d.
    const auto check = [](const D &d) {
        const auto loi = modKhoiluong::Kiemtra({D{"a", 0, 0, 0, {}}, d});
        return loi ? loi->text : QString();
    };
    const QString out = QStringLiteral("Số TC đăng ký ngoài phạm vi."), inverted = QStringLiteral("Số TC tối thiểu > tối đa.");
    // The numbers are minimum, maximum and registered credits. Limits of 0 and 0 do not mean
    // unlimited: 12 registered credits fall outside them.
    EXPECT_EQ(check({"b", 0, 0, 12, {}}), out);
    // 12 is below the minimum of 14; in the next case it is above the maximum of 11.
    EXPECT_EQ(check({"b", 14, 99, 12, {}}), out);
    EXPECT_EQ(check({"b", 10, 11, 12, {}}), out);
    EXPECT_EQ(check({"b", 10, 14, 12, {}}), QString());
    // With 0 credits registered the row would also miss its minimum, but the inverted limits are
    // what gets reported.
    EXPECT_EQ(check({"b", 20, 14, 0, {}}), inverted);
    EXPECT_EQ(check({"b", 20, 14, 0.0, {}}), inverted);

    // Both variables keep their values from case to case. The empty standing therefore has to
    // write 0 over the 10 and 14 left by the case before it.
    int min = -1, max = -1;
    const struct {
        bool high;
        QString standing;
        // The higher load lifts the limits: a normal standing goes from 14 to 18 as its minimum,
        // and a weak one from 10-14 to 14-18.
        int min, max;
    } defaults[] = {{false, modKhoiluong::kBinhthuong, 14, 99}, {false, modKhoiluong::kYeu, 10, 14}, {false, {}, 0, 0},
                    {true, modKhoiluong::kBinhthuong, 18, 99},  {true, modKhoiluong::kYeu, 14, 18}};
    for (const auto &d : defaults) {
        // The profile is shared by the whole program, so this setting outlives the loop.
        profile().KhoiluongDKCao = d.high;
        modKhoiluong::MacdinhKLDK(d.standing, min, max);
        EXPECT_EQ(min, d.min);
        EXPECT_EQ(max, d.max);
    }
    // Puts the lower load back for the tests that follow. A failed EXPECT does not leave the
    // function, so this line is still reached.
    profile().KhoiluongDKCao = false;
}

class Saves : public RegistrationDb {};

// Runs in three stages that build on each other: two results are stored, a save from an outdated
// window is refused, and then the kinds are taken away again.
TEST_P(Saves, ExemptionsAndTransfersAreStoredAndTakenBack)
{
    // The local name hides the fixture's method, hence the this-> in its own initialiser.
    const QString section = this->section(QStringLiteral("231"), QStringLiteral("0103"));
    // 0103 is the one course here with a section grade. The last stage needs it, to show where a
    // result comes back from.
    graded(sv(1), section, 6.5);
    testkit::seeded(conn(), QStringLiteral("UPDATE SinhvienLopHP SET DHPBon = 2.5, DHPChu = 'C+'"));
    // Fields: Loai, DiemChuyen, MaHK, Ghichu, DiemTL; the courses as loaded had no result.
    const QStringList none{QString(), QString(), QString(), QString(), QString()};
    // Takes the rows by value because a save changes their baseline. Each call thus acts as a
    // freshly loaded window with just the old values it is given.
    const auto save = [&](QVector<gridsave::Row> rows) {
        const gridsave::Table t = modMienchuyen::BangKetqua(sv(1), QStringLiteral("Miễn học, chuyển điểm"), QStringLiteral("Lưu dữ liệu"),
                                                            QStringLiteral("SV"));
        testkit::loadPersons(t, rows, sv(1));
        gridsave::save(t, rows);
    };
    save({testkit::changedRow({QStringLiteral("0101")}, none, {QStringLiteral("1"), {}, QStringLiteral("231"), QStringLiteral("Trường cũ"), {}}),
          testkit::changedRow({QStringLiteral("0102")}, none, {QStringLiteral("2"), QStringLiteral("7.0"), QStringLiteral("232"), {}, {}})});
    const db::Recordset rs = conn().query(QStringLiteral("SELECT MaHP, Loai, DHP, DHPBon, DHPChu, MaLHP, MaHK, Ghichu FROM Ketqua "
                                                         "WHERE MaSV = ? ORDER BY MaHP"),
                                          {sv(1)});
    // ASSERT, because the lines below index both rows. 0103 is not among them, as its grade so far
    // stands only in SinhvienLopHP.
    ASSERT_EQ(rs.rowCount(), 2);
    EXPECT_EQ(rs.at(0, 1).toInt(), 1);
    // An exemption carries no grade and no section: DHP, DHPBon, DHPChu and MaLHP stay NULL.
    for (int col : {2, 3, 4, 5})
        EXPECT_TRUE(rs.at(0, col).isNull()) << col;
    EXPECT_EQ(rs.at(0, 6).toString(), QStringLiteral("231"));
    EXPECT_EQ(rs.at(0, 7).toString(), QStringLiteral("Trường cũ"));
    EXPECT_EQ(rs.at(1, 1).toInt(), 2);
    EXPECT_FLOAT_EQ(float(rs.at(1, 2).toDouble()), 7.0f);
    // Only 7.0 was entered. The save derives the letter B and the 3.0 on the four-point scale from
    // it.
    EXPECT_EQ(rs.at(1, 4).toString(), QStringLiteral("B"));
    EXPECT_FLOAT_EQ(float(rs.at(1, 3).toDouble()), 3.0f);
    // A note left empty is stored as NULL, not as an empty string.
    EXPECT_TRUE(rs.at(1, 7).isNull());
    // Two courses were changed in one save, and that makes one log entry under the window's title.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("Miễn học, chuyển điểm")}), 1);

    // A window loaded before that save may not write over the same course.
    EXPECT_THROW(save({testkit::changedRow({QStringLiteral("0101")}, none, {QStringLiteral("2"), QStringLiteral("5"), QStringLiteral("231"), {}, {}})}),
                 gridsave::Refused);
    // The refused save wrote nothing. Its rows claimed that 0101 had no result, while the table
    // already held the exemption, which is still there.
    EXPECT_EQ(value(QStringLiteral("SELECT Loai FROM Ketqua WHERE MaSV = ? AND MaHP = '0101'"), {sv(1)}).toInt(), 1);

    // Taking the kinds away: the graded course gets its section result back, the other row goes.
    testkit::seeded(conn(), QStringLiteral("UPDATE Ketqua SET Loai = 1, DHP = NULL WHERE MaHP = '0101'"));
    // Written directly to set up the case of an exemption that covers a section grade: the 6.5
    // remains in SinhvienLopHP.
    row("Ketqua", {{"MaSV", sv(1)}, {"MaHP", QStringLiteral("0103")}, {"Loai", 1}, {"MaHK", QStringLiteral("231")}});
    // The old values repeat what the table holds now, down to the note of 0101. Otherwise the save
    // would be refused like the one above.
    save({testkit::changedRow({QStringLiteral("0103")}, {QStringLiteral("1"), {}, QStringLiteral("231"), {}, {}}, none),
          testkit::changedRow({QStringLiteral("0101")}, {QStringLiteral("1"), {}, QStringLiteral("231"), QStringLiteral("Trường cũ"), {}}, none)});
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Ketqua WHERE MaSV = ? AND MaHP = '0101'"), {sv(1)}), 0);
    // Loai 0 marks a plain section result. The row stays and takes its 6.5 from SinhvienLopHP,
    // whereas 0101 has no section to fall back on and is deleted.
    EXPECT_EQ(value(QStringLiteral("SELECT Loai FROM Ketqua WHERE MaSV = ? AND MaHP = '0103'"), {sv(1)}).toInt(), 0);
    EXPECT_FLOAT_EQ(float(value(QStringLiteral("SELECT DHP FROM Ketqua WHERE MaSV = ? AND MaHP = '0103'"), {sv(1)}).toDouble()), 6.5f);
}

TEST_P(Saves, CreditLimitsAndSpecialisations)
{
    // Gives student 2 a row for the term in advance and student 1 none, so that a single save has
    // to both insert and update.
    row("TongketHK", {{"MaSV", sv(2)}, {"MaHK", kTerm}, {"DTB", 6.0}});
    // Fields: SotinchiMin, SotinchiMax, GhichuKLDK; neither student had limits.
    const QStringList none{QString(), QString(), QString()};
    // Kept in a named variable because the save writes the new baseline back into it, which is
    // checked further down.
    QVector<gridsave::Row> limits{testkit::changedRow({sv(1)}, none, {QStringLiteral("14"), QStringLiteral("99"), QStringLiteral("đủ")}),
                                  testkit::changedRow({sv(2)}, none, {QStringLiteral("10"), QStringLiteral("14"), {}})};
    // The term belongs to the table description; the rows themselves are keyed by student alone.
    const gridsave::Table limitsTable = modKhoiluong::BangKhoiluong(kTerm);
    testkit::loadPersons(limitsTable, limits);
    gridsave::save(limitsTable, limits);
    // One row inserted for student 1 and one updated for student 2. A third would mean that the
    // existing row was duplicated.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TongketHK WHERE MaHK = ?"), {kTerm}), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT SotinchiMax FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {sv(1), kTerm}).toInt(), 99);
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuKLDK FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {sv(1), kTerm}).toString(),
              QStringLiteral("đủ"));
    EXPECT_TRUE(value(QStringLiteral("SELECT GhichuKLDK FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {sv(2), kTerm}).isNull());
    // The average was there before the save and is not one of its fields, so it must come through
    // unchanged.
    EXPECT_FLOAT_EQ(float(value(QStringLiteral("SELECT DTB FROM TongketHK WHERE MaSV = ? AND MaHK = ?"), {sv(2), kTerm}).toDouble()), 6.0f);
    // What was stored is the rows' new baseline.
    EXPECT_EQ(limits.at(0).loaded, (QStringList{QStringLiteral("14"), QStringLiteral("99"), QStringLiteral("đủ")}));

    // Makes the stored value agree with the old value that the row of student 2 claims below.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaCNG = 'XX9' WHERE MaSV = ?"), {sv(2)});
    // One specialisation is set and one is cleared in the same save.
    QVector<gridsave::Row> specs{testkit::changedRow({sv(1)}, {QString()}, {QStringLiteral("MA1")}),
                                 testkit::changedRow({sv(2)}, {QStringLiteral("XX9")}, {QString()})};
    const gridsave::Table specsTable = modChuyennganh::BangChuyennganh(QStringLiteral("Đăng ký chuyên ngành"), QStringLiteral("Lưu dữ liệu"),
                                                                       QStringLiteral("CNTT 2023 A"));
    testkit::loadPersons(specsTable, specs);
    gridsave::save(specsTable, specs);
    EXPECT_EQ(value(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {sv(1)}).toString(), QStringLiteral("MA1"));
    // Clearing stores NULL. Reading the value as text would not show this, since NULL and an empty
    // string both come out empty.
    EXPECT_TRUE(value(QStringLiteral("SELECT MaCNG FROM Sinhvien WHERE MaSV = ?"), {sv(2)}).isNull());
}

CAD_DB_TEST(Saves);

} // namespace
} // namespace registrationtest
