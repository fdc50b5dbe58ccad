// Pictures of the teacher windows on a generated institution: the teacher
// list of its largest unit with the look-up columns and an added column, and
// the editor of the added teacher columns, and the record form of a teacher
// with family and work history.
#include "testkit/Guard.h"
#include "testkit/ShotTest.h"

#include "shared/db/SchemaOps.h"

namespace {

// Takes pictures of the teacher windows on a generated database. The generated codes are not
// fixed, so each test first queries for a unit, term or teacher with enough data. It then passes
// the choice to shoot() as Key=Value arguments, in some calls with texts that the window must
// show. shoot() returns an empty text on success, so a failure prints its reason.
class TeacherShots : public testkit::ShotTest {};

TEST_F(TeacherShots, TeacherListOfAGeneratedUnitAndTheColumnEditor)
{
    // The unit code breaks a tie between units of equal size, so each run on the same data
    // pictures the same unit.
    const QString unit = pick(QStringLiteral("SELECT MaDV FROM Giaovien GROUP BY MaDV ORDER BY count(*) DESC, MaDV LIMIT 1"));
    ASSERT_FALSE(unit.isEmpty());
    // The set shows names, birth date and the look-ups; two columns of the institution's own follow.
    const testkit::Seeding seed("the list's columns on the generated institution");
    // All columns are hidden first, so that just those switched on below are shown, in the order
    // of the loop.
    m_db.exec(QStringLiteral("UPDATE TabCfgGV SET Show = 0"));
    int stt = 1;
    for (const char *f : {"MaGV", "Maso", "Holot", "Ten", "Ngaysinh", "MaHH", "MaHV", "MaCV", "MaDT"}) {
        const QString fld = QLatin1String(f);
        // An update that touches no row means the column has no entry yet, and one is inserted
        // with the next free ID, or 1 in an empty table. MaGV gets width 0 on update: it stays in
        // the set but takes no room.
        if (m_db.exec(QStringLiteral("UPDATE TabCfgGV SET Show = 1, STT = ?, Width = ? WHERE FldName = ? AND TblName = 'Giaovien'"),
                      {stt, fld == QLatin1String("MaGV") ? 0 : 90, fld})
            == 0)
            m_db.exec(QStringLiteral("INSERT INTO TabCfgGV (ID, FldName, TblName, Tengoi, TenCot, Width, Show, Align, STT) "
                                     "VALUES ((SELECT COALESCE(MAX(ID), 0) + 1 FROM TabCfgGV), ?, 'Giaovien', ?, ?, 90, 1, 0, ?)"),
                      {fld, fld, fld, stt});
        // Counted up whichever branch ran, so no two columns share a place.
        ++stt;
    }
    // Two more beside the generated institution's own (Fld01).
    if (!db::schema::hasColumn(m_db, QStringLiteral("Giaovien"), QStringLiteral("Fld02"))) {
        // Fld02 stands for the whole step: if it exists, both columns, their register rows and the
        // values are skipped together, since adding a column twice would fail.
        db::schema::addColumn(m_db, QStringLiteral("Giaovien"), db::col::integer(QStringLiteral("Fld02")));
        db::schema::addColumn(m_db, QStringLiteral("Giaovien"), db::col::text(QStringLiteral("Fld03"), 250));
        // Fld02 is registered as shown and Fld03 as hidden, so only the caption of Fld02 is
        // expected in the list.
        m_db.exec(QStringLiteral("INSERT INTO TabCfgGV2 (FldName, Tencot, Width, Align, Show, Kieu, TT) VALUES "
                                 "('Fld02', 'Số tiết chuẩn', 80, 2, 1, 'int', 2), "
                                 "('Fld03', 'Ghi chú hợp đồng', 120, 0, 0, 'nvarchar(250)', 3)"));
        m_db.exec(QStringLiteral("UPDATE Giaovien SET Fld02 = 270"));
    }
    // Every teacher of the unit, with the institution's own column.
    EXPECT_EQ(shoot(QStringLiteral("frmDSGV"), QStringLiteral("frmDSGV.png"), {QStringLiteral("Key=") + unit},
                    picks(QStringLiteral("SELECT MaGV FROM Giaovien WHERE MaDV = ?"), {unit}) << QStringLiteral("Số tiết chuẩn")),
              "");
    // Taken last, when the added columns are registered and the editor has rows to show.
    EXPECT_EQ(shoot(QStringLiteral("frmOptionGV"), QStringLiteral("frmOptionGV.png")), "");
}

TEST_F(TeacherShots, WorkloadOfTheUnitsAndTheListsBehindIt)
{
    // The term with the most exam rooms, and a teacher who invigilates in it.
    const QString term = pick(QStringLiteral("SELECT substr(MaPT1, 1, 3) FROM Phongthi1 GROUP BY substr(MaPT1, 1, 3) "
                                             "ORDER BY count(*) DESC LIMIT 1"));
    // The term is the first three characters of the room code: 2312105A1 belongs to 231. Rooms
    // without a first invigilator are left out, because together they would form a group that
    // could outnumber every teacher.
    const QString teacher = pick(QStringLiteral("SELECT MaGV1 FROM Phongthi1 WHERE substr(MaPT1, 1, 3) = ? AND MaGV1 IS NOT NULL "
                                                "GROUP BY MaGV1 ORDER BY count(*) DESC, MaGV1 LIMIT 1"),
                                 {term});
    // The unit is taken from the teacher, so that the workload picture covers the same person as
    // the lists after it.
    const QString units = pick(QStringLiteral("SELECT MaDV FROM Giaovien WHERE MaGV = ?"), {teacher});
    ASSERT_FALSE(teacher.isEmpty());
    EXPECT_EQ(shoot(QStringLiteral("frmGiaovienThongke"), QStringLiteral("frmGiaovienThongke.png"),
                    {QStringLiteral("Units='") + units + QStringLiteral("'"), QStringLiteral("Node=") + units}),
              "");
    EXPECT_EQ(shoot(QStringLiteral("frmGiaovienLopHP"), QStringLiteral("frmGiaovienLopHP.png"),
                    {QStringLiteral("MaGV=") + teacher, QStringLiteral("MaHK=") + term}),
              "");
    // Only rooms where the teacher stands in MaGV1 are required to show.
    EXPECT_EQ(shoot(QStringLiteral("frmGiaovienPhongthi"), QStringLiteral("frmGiaovienPhongthi.png"),
                    {QStringLiteral("MaGV=") + teacher, QStringLiteral("MaHK=") + term},
                    picks(QStringLiteral("SELECT MaPT1 FROM Phongthi1 WHERE substr(MaPT1, 1, 3) = ? AND MaGV1 = ?"), {term, teacher})),
              "");
    // min() picks a single section of the term, the same one on each run.
    const QString sections = pick(QStringLiteral("SELECT min(MaLHP) FROM LopHP WHERE MaHK = ?"), {term});
    EXPECT_EQ(shoot(QStringLiteral("frmThoihanGVND"), QStringLiteral("frmThoihanGVND.png"),
                    {QStringLiteral("Sections='") + sections + QStringLiteral("'"), QStringLiteral("Key=") + term}),
              "");
}

TEST_F(TeacherShots, RecordFormOfATeacherWithFamilyAndWorkHistory)
{
    // Both conditions are needed so that neither grid of the form is empty in the picture.
    const QString maGV = pick(QStringLiteral("SELECT A.MaGV FROM Giaovien A WHERE EXISTS (SELECT 1 FROM QTCongtacGV W WHERE W.MaGV = A.MaGV) "
                                             "AND EXISTS (SELECT 1 FROM QuanheGDGV F WHERE F.MaGV = A.MaGV) ORDER BY A.MaGV LIMIT 1"));
    ASSERT_FALSE(maGV.isEmpty());
    // The first three characters of the code serve as the unit: KTO001 gives KTO. The UNION ALL
    // puts name and address into one column of expected texts, which is why the code is bound
    // twice.
    EXPECT_EQ(shoot(QStringLiteral("frmHosoGV"), QStringLiteral("frmHosoGV.png"),
                    {QStringLiteral("MaGV=") + maGV, QStringLiteral("Key=") + maGV.left(3)},
                    picks(QStringLiteral("SELECT Hoten FROM Giaovien WHERE MaGV = ? UNION ALL SELECT Diachi FROM Giaovien WHERE MaGV = ?"),
                          {maGV, maGV})),
              "");
}

} // namespace
