// The teacher record form: a new teacher saved with photo, family and work
// history and read back, the checks, the rollback of a save that fails
// half-way, and the unsaved-changes question on paging.
#include "TeachersDb.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "teachers/frmDSGV.h"
#include "teachers/TeacherRecord.h"
#include "teachers/frmHosoGV.h"
#include "testkit/Captions.h"

#include <gtest/gtest.h>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTemporaryDir>
#include <memory>

namespace teacher_record_test {

using teacherstest::TeachersDb;

// Works the teacher form through its fields, grids and button handlers, and checks the result in
// the tables, in the form's own state and in the recorded message boxes. The fixture adds two
// relation kinds to the base set-up, and open() hands the form its teacher through a global. A
// test stores its teachers first, then opens the form, edits, and saves, pages or deletes. MaGV
// and bThem tell which record is shown and whether it is new, DaSua tells whether edits are
// unsaved, and boxes supplies the answers to questions.
class TeacherRecord : public TeachersDb {
protected:
    void SetUp() override
    {
        TeachersDb::SetUp();
        // Neither a failure nor a skip in the base set-up ends this function, so both are tested
        // before anything is inserted.
        if (HasFatalFailure() || IsSkipped())
            return;
        // Ordered by TT: father before mother, whatever their names say.
        row("Quanhe", {{"MaQH", QStringLiteral("BO")}, {"Quanhe", QStringLiteral("Cha")}, {"TT", 1}});
        // Sorted by name, "Bà mẹ" would come before "Cha"; TT 2 puts it after, so the read-back
        // test can tell the two orders apart.
        row("Quanhe", {{"MaQH", QStringLiteral("ME")}, {"Quanhe", QStringLiteral("Bà mẹ")}, {"TT", 2}});
    }
    // The constructor takes no argument, so the global must hold the code before the form is
    // built. An empty code opens a new record. The caller owns the window.
    std::unique_ptr<frmHosoGV> open(const QString &maGV)
    {
        gMaGVChon = maGV;
        return std::make_unique<frmHosoGV>();
    }
    // Writes a real JPEG, because the form has to load and store its content. The extension is in
    // capitals, and the tests expect ChonAnh to accept it so.
    QString photo()
    {
        QImage img(16, 20, QImage::Format_RGB32);
        img.fill(Qt::red);
        const QString path = m_dir.filePath(QStringLiteral("anh.JPG"));
        img.save(path, "jpg");
        return path;
    }
    // Makes each later insert into the table raise an error, which breaks a save at a chosen
    // statement. PostgreSQL needs a separate trigger function, while SQLite raises the error
    // within the trigger body. The names are fixed, so call it once per database and only after
    // the table's own rows are seeded.
    void failInsertsInto(const QString &table)
    {
        if (isPostgres()) {
            testkit::seeded(conn(), QStringLiteral("CREATE FUNCTION injected_fail() RETURNS trigger AS $$ BEGIN "
                                       "RAISE EXCEPTION 'injected failure'; END $$ LANGUAGE plpgsql"));
            // The table name is put into the text because an identifier cannot be a bound
            // parameter.
            testkit::seeded(conn(), QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON %1 FOR EACH ROW EXECUTE FUNCTION injected_fail()")
                            .arg(table));
        } else {
            testkit::seeded(conn(), 
                QStringLiteral("CREATE TRIGGER injected BEFORE INSERT ON %1 BEGIN SELECT RAISE(ABORT, 'injected failure'); END")
                    .arg(table));
        }
        // The trigger changed the schema under an open connection, so what the connection has
        // cached is dropped before the form uses it.
        conn().resetCaches();
    }
    QTemporaryDir m_dir;
};

// Follows one record from a proposed code through the first save, a read-back in a second form and
// a second save that clears two values. The later parts depend on the rows written by the earlier
// ones.
TEST_P(TeacherRecord, ANewTeacherIsSavedWithPhotoFamilyAndWorkHistoryAndLoadsBack)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 4);
    auto w = open(QString());
    ASSERT_TRUE(w->bThem);
    const QString proposed = w->MaGV;
    // The proposal is one above the highest code of the unit: KTO001 gives KTO002.
    EXPECT_EQ(proposed, QStringLiteral("KTO002"));
    // Another workstation takes the proposed code meanwhile.
    teacher(proposed, QStringLiteral("Đỗ"), QStringLiteral("Nam"), 5);

    w->txtHoten->setText(QStringLiteral("  Phạm  Thị   Hoa "));
    w->field(QStringLiteral("Maso"))->setText(QStringLiteral(" GV77 "));
    // Day first and without leading zeros: this is 1 February, stored as such and shown again as
    // 01/02/2001.
    w->field(QStringLiteral("Ngaysinh"))->setText(QStringLiteral("1/2/2001"));
    w->field(QStringLiteral("Coquancongtac"))->setText(QStringLiteral("Khoa Kinh tế"));
    w->optGT[1]->setChecked(true);
    bmTxCombo *hv = w->lookupBox(QStringLiteral("MaHV"));
    // Chosen by its code, since the position depends on the rows of the look-up table.
    for (int i = 0; i < hv->ListCount(); ++i)
        if (hv->ItemText(i) == QLatin1String("TS"))
            hv->setListIndex(i);
    // No such file was written, and its name is not a JPEG's. The call must return false and leave
    // the form able to take the next photo.
    EXPECT_FALSE(w->ChonAnh(m_dir.filePath(QStringLiteral("anh.png"))));
    ASSERT_TRUE(w->ChonAnh(photo()));
    // Family: mother in grid row 2, father in row 5; rows without a relation
    // or without a name are dropped.
    w->GridQHGD->SetCell(2, 2, QStringLiteral("Bà mẹ"), QStringLiteral("ME"));
    w->GridQHGD->SetCell(2, 3, QStringLiteral("Trần Thị Mai"));
    w->GridQHGD->SetCell(2, 4, QStringLiteral("1950"));
    w->GridQHGD->SetCell(5, 2, QStringLiteral("Cha"), QStringLiteral("BO"));
    w->GridQHGD->SetCell(5, 3, QStringLiteral("Phạm Văn Hùng"));
    w->GridQHGD->SetCell(6, 3, QStringLiteral("Không quan hệ"));
    w->GridQHGD->SetCell(7, 2, QStringLiteral("Cha"), QStringLiteral("BO"));
    // Work history: a full row, a row without its to-year, a from-year that is no number.
    const auto work = [&](int r, const char *from, const char *to, const char *what, const char *where) {
        w->GridQTHT->SetCell(r, 2, QLatin1String(from));
        w->GridQTHT->SetCell(r, 3, QLatin1String(to));
        w->GridQTHT->SetCell(r, 4, QString::fromUtf8(what));
        w->GridQTHT->SetCell(r, 5, QString::fromUtf8(where));
    };
    work(2, "2005", "2010", "Giảng viên", "Đại học A");
    work(3, "2010", "", "Trưởng bộ môn", "");
    work(5, "khoảng 2011", "2020", "Phó khoa", "");
    EXPECT_TRUE(w->DaSua);

    ASSERT_TRUE(w->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    // KTO002 was taken after the form opened, so the save must work out the code again instead of
    // inserting the proposal. The form then adopts the new code, lists it last and is no longer in
    // the state for a new teacher.
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO003"));
    EXPECT_EQ(w->lstMaGV().last(), QStringLiteral("KTO003"));
    EXPECT_FALSE(w->bThem);
    EXPECT_FALSE(w->DaSua);
    db::Recordset rs = conn().query(QStringLiteral("SELECT * FROM Giaovien WHERE MaGV = 'KTO003'"));
    ASSERT_FALSE(rs.isEmpty());
    // The name is trimmed and cut before its last word. The three blanks at the cut disappear, but
    // the two inside the first part stay: inner blanks are not folded.
    EXPECT_EQ(rs[QStringLiteral("Holot")].toString(), QStringLiteral("Phạm  Thị"));
    EXPECT_EQ(rs[QStringLiteral("Ten")].toString(), QStringLiteral("Hoa"));
    EXPECT_EQ(rs[QStringLiteral("Maso")].toString(), QStringLiteral("GV77"));
    EXPECT_EQ(rs[QStringLiteral("MaDV")].toString(), QStringLiteral("KTO"));
    // The order is also one above the highest stored: 4 and 5 are taken, so 6.
    EXPECT_EQ(rs[QStringLiteral("TT")].toInt(), 6);
    EXPECT_EQ(rs[QStringLiteral("Gioitinh")].toInt(), 1);
    EXPECT_EQ(rs[QStringLiteral("Ngaysinh")].toDate(), QDate(2001, 2, 1));
    EXPECT_EQ(rs[QStringLiteral("MaHV")].toString(), QStringLiteral("TS"));
    // A look-up left without a choice is stored as Null, not as an empty code.
    EXPECT_TRUE(rs[QStringLiteral("MaHH")].isNull());
    // Nothing was typed for Viettat; the save fills it from Ten.
    EXPECT_EQ(rs[QStringLiteral("Viettat")].toString(), QStringLiteral("Hoa"));
    EXPECT_FALSE(rs[QStringLiteral("Hinh_anh")].isNull());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Thêm giáo viên'")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV WHERE MaGV = 'KTO003' AND TT = 2 AND Tunam = 2005 "
                                   "AND Dennam = 2010 AND Odau = 'Đại học A' AND Chucvu IS NULL")),
              1);
    // A from-year that is no number becomes 0 and its row is kept, while the row without a to-year
    // is not stored. TT is the grid row, 2 and 5 here, not a running number.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV WHERE MaGV = 'KTO003' AND TT = 5 AND Tunam = 0")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV")), 2);
    // The birth year is stored as the typed text, unlike the years of the work history, which are
    // numbers.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGDGV WHERE MaGV = 'KTO003' AND MaQH = 'ME' AND TT = 2 "
                                   "AND Namsinh = '1950' AND Nghenghiep IS NULL")),
              1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGDGV")), 2);

    // Read back: family in the order of the relation kinds, rows packed from the top.
    gKeyDV = QStringLiteral("KTO");
    auto again = open(QStringLiteral("KTO003"));
    // The title joins Holot and Ten with one blank, so the double blank kept inside Holot appears
    // here too.
    EXPECT_EQ(again->windowTitle(), QStringLiteral("Gv Phạm  Thị Hoa"));
    EXPECT_EQ(again->lblThutu->text(), QStringLiteral("3/3"));
    EXPECT_EQ(again->field(QStringLiteral("Ngaysinh"))->text(), QStringLiteral("01/02/2001"));
    EXPECT_EQ(again->field(QStringLiteral("Coquancongtac"))->text(), QStringLiteral("Khoa Kinh tế"));
    EXPECT_TRUE(again->optGT[1]->isChecked());
    EXPECT_EQ(again->lookupBox(QStringLiteral("MaHV"))->SelItemText(), QStringLiteral("TS"));
    // A photo that comes from the database has no file path; strAnhHs then holds this marker.
    EXPECT_EQ(again->strAnhHs, QStringLiteral("HavePicture"));
    EXPECT_FALSE(again->picAnhHsIn->pixmap().isNull());
    // Only two rows are filled, but the grid keeps ten, which leaves room to add more.
    EXPECT_EQ(again->GridQHGD->Rows(), 10);
    // Saved from grid row 5, the father moves ahead of the mother from row 2, because his relation
    // has TT 1 and hers 2.
    EXPECT_EQ(again->GridQHGD->CellText(1, 3), QStringLiteral("Phạm Văn Hùng"));
    EXPECT_EQ(again->GridQHGD->CellData(1, 2), QStringLiteral("BO"));
    EXPECT_EQ(again->GridQHGD->CellText(2, 2), QStringLiteral("Bà mẹ"));
    EXPECT_EQ(again->GridQTHT->CellText(1, 4), QStringLiteral("Giảng viên"));
    EXPECT_EQ(again->GridQTHT->CellText(2, 2), QStringLiteral("0"));
    // Filling the fields on load must not count as an edit, or paging would ask about saving a
    // record nobody touched.
    EXPECT_FALSE(again->DaSua);

    // Removing the photo and a look-up marks the record changed; the save stores Null.
    again->cmdXoaanhHS_Click();
    EXPECT_TRUE(again->DaSua);
    again->lookupBox(QStringLiteral("MaHV"))->setListIndex(-1);
    ASSERT_TRUE(again->cmdSave_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO003' AND Hinh_anh IS NULL AND MaHV IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Congviec = 'Sửa giáo viên'")), 1);
    // Still 2: saving an unchanged family grid again must replace its rows, not add them a second
    // time.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGDGV")), 2);
}

TEST_P(TeacherRecord, TheNextOrderCountsTheUnitsOwnTeachersOnly)
{
    // As a LIKE pattern, K_O would also match KXO001, and the next order would come out as 41
    // instead of 8.
    row("Giaovien", {{"MaGV", QStringLiteral("K_O001")}, {"MaDV", QStringLiteral("KTO")}, {"Ten", QStringLiteral("Sơn")}, {"TT", 7}});
    row("Giaovien", {{"MaGV", QStringLiteral("KXO001")}, {"MaDV", QStringLiteral("KTO")}, {"Ten", QStringLiteral("Nam")}, {"TT", 40}});
    // "_" in a unit code is that character, never any character.
    EXPECT_EQ(teacherrecord::TaoTTGV(QStringLiteral("K_O")), 8);
    EXPECT_EQ(teacherrecord::TaoTTGV(QStringLiteral("KXO")), 41);
    // As a pattern, K% would match both teachers. Taken literally it matches none, and the answer
    // is then 0, not 1.
    EXPECT_EQ(teacherrecord::TaoTTGV(QStringLiteral("K%")), 0);
}

TEST_P(TeacherRecord, AFamilyMemberOfAnUnknownRelationSurvivesALoadAndSave)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 1);
    // XX has no row in Quanhe. If loading dropped family members whose relation is unknown, the
    // grid would lack this one and the next save would lose it.
    row("QuanheGDGV", {{"MaGV", QStringLiteral("KTO001")}, {"MaQH", QStringLiteral("XX")}, {"Hoten", QStringLiteral("Ai đó")}, {"TT", 1}});
    auto w = open(QStringLiteral("KTO001"));
    EXPECT_EQ(w->GridQHGD->CellText(1, 3), QStringLiteral("Ai đó"));
    ASSERT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGDGV WHERE MaQH = 'XX' AND Hoten = 'Ai đó'")), 1);
}

TEST_P(TeacherRecord, AFailureHalfWayThroughTheSaveLeavesEverythingAsItWas)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 1);
    row("QTCongtacGV", {{"MaGV", QStringLiteral("KTO001")}, {"Tunam", 2000}, {"Dennam", 2005}, {"Lamgi", QStringLiteral("Trợ giảng")}, {"TT", 1}});
    // This row must be stored before the trigger exists. It also gives the save something to
    // insert into QuanheGDGV; with an empty family grid the trigger would not fire and the save
    // would succeed.
    row("QuanheGDGV", {{"MaGV", QStringLiteral("KTO001")}, {"MaQH", QStringLiteral("BO")}, {"Hoten", QStringLiteral("Lê Cha")}, {"TT", 1}});
    auto w = open(QStringLiteral("KTO001"));
    // Name, photo and work history are each changed, so that the checks below can tell for each of
    // them whether it was rolled back.
    w->txtHoten->setText(QStringLiteral("Lê Văn Sơn"));
    ASSERT_TRUE(w->ChonAnh(photo()));
    w->GridQTHT->SetCell(1, 4, QStringLiteral("Giảng viên"));
    // The family rows are written last: the teacher row, the photo, the log
    // and the work history are already written when this fails.
    failInsertsInto(QStringLiteral("QuanheGDGV"));

    EXPECT_FALSE(w->cmdSave_Click());
    // Said in the program's words; the database's own text goes to the log only.
    EXPECT_TRUE(saw(QStringLiteral("Cơ sở dữ liệu không thực hiện được thao tác này."))) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(saw(QStringLiteral("injected failure")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO001' AND Holot = 'Lê' AND Hinh_anh IS NULL")), 1);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV WHERE MaGV = 'KTO001' AND Lamgi = 'Trợ giảng'")), 1);
    // The old family row must be there too, even if the save had already cleared it to make room
    // for the new ones.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QuanheGDGV WHERE MaGV = 'KTO001'")), 1);
    // The log entry belongs to the same transaction; otherwise the log would tell of a change that
    // did not take place.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    // The window keeps what was typed, still unsaved.
    EXPECT_EQ(w->txtHoten->text(), QStringLiteral("Lê Văn Sơn"));
    EXPECT_TRUE(w->DaSua);
}

TEST_P(TeacherRecord, TheChecksRefuseTheSaveAndWriteNothing)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 1, QStringLiteral("GV01"));
    teacher(QStringLiteral("KTO002"), QStringLiteral("Đỗ"), QStringLiteral("Nam"), 2, QStringLiteral("GV02"));
    struct Case {
        const char *name, *maso, *ngaysinh, *message;
    };
    // Each case breaks one rule. A single word cannot be split into Holot and Ten, blanks count as
    // no name, GV02 belongs to KTO002, and 31/02/2001 has the right form but is no day of the
    // calendar.
    const Case cases[] = {
        {"Sơn", "GV01", "", "Họ tên rỗng hoặc không đầy đủ"},
        {"   ", "GV01", "", "Họ tên rỗng hoặc không đầy đủ"},
        {"Lê Sơn", "GV02", "", "Mã số đã tồn tại."},
        {"Lê Sơn", "GV01", "31/02/2001", "Ngày tháng không hợp lệ."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.message);
        // A new form for each case, so that the edits of one do not reach the next.
        auto w = open(QStringLiteral("KTO001"));
        // Two cases expect the same message, so an earlier one left in the list would let the
        // second pass without its own.
        boxes.texts.clear();
        w->txtHoten->setText(QString::fromUtf8(c.name));
        w->field(QStringLiteral("Maso"))->setText(QString::fromUtf8(c.maso));
        w->field(QStringLiteral("Ngaysinh"))->setText(QLatin1String(c.ngaysinh));
        EXPECT_FALSE(w->cmdSave_Click());
        EXPECT_TRUE(saw(QString::fromUtf8(c.message))) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky")), 0);
    }
    // The teacher's own number passes; an empty number is stored as Null.
    auto w = open(QStringLiteral("KTO001"));
    // GV01 is already in the table, on this very row, so the search for duplicates has to leave
    // out the teacher being saved.
    EXPECT_TRUE(w->cmdSave_Click());
    w->field(QStringLiteral("Maso"))->setText(QStringLiteral("  "));
    EXPECT_TRUE(w->cmdSave_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO001' AND Maso IS NULL")), 1);
}

TEST_P(TeacherRecord, PagingAsksAboutAnyEditAndARefusedSaveKeepsTheRecord)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 1);
    teacher(QStringLiteral("KTO002"), QStringLiteral("Đỗ"), QStringLiteral("Nam"), 2);
    auto w = open(QStringLiteral("KTO001"));
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("1/2"));
    // Previous on the first entry reloads the same teacher.
    w->cmdPrev_Click();
    // The only other entry comes after this one, so the position must neither drop below the first
    // nor wrap round to the last.
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO001"));

    // An ordinary box marks the record changed; the save it leads to is refused.
    w->field(QStringLiteral("Email"))->setText(QStringLiteral("son@truong.edu.vn"));
    // Qt sends textEdited only for typing by the user, not for setText, so the test emits it in
    // place of the key strokes.
    emit w->field(QStringLiteral("Email"))->textEdited(QString());
    // A name of one word fails the name check, which is how answering Yes leads to a refused save.
    w->txtHoten->setText(QStringLiteral("Sơn"));
    ASSERT_TRUE(w->DaSua);
    // Set before the click, because the question is asked and answered inside cmdNext_Click.
    boxes.answer = controls::AnsYes;
    w->cmdNext_Click();
    // A refused save cancels the move. Going on would throw away what was typed, although the user
    // had asked to keep it.
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO001"));
    EXPECT_EQ(w->txtHoten->text(), QStringLiteral("Sơn"));
    EXPECT_TRUE(saw(QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?")));

    // Declining the save moves on and drops the edit.
    boxes.answer = controls::AnsNo;
    // The refused edit is still unsaved, so this step asks again.
    w->cmdNext_Click();
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO002"));
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("2/2"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE Email IS NOT NULL")), 0);

    // A grid edit counts too; saving on Yes moves on with the row stored.
    w->GridQTHT->SetCell(1, 2, QStringLiteral("2001"));
    // Sent by hand like textEdited above. The mark it sets is what makes cmdPrev_Click ask.
    emit w->GridQTHT->CellChanged(1, 2);
    // The to-year is needed here: a work row without one is not stored, and the count below would
    // be 0.
    w->GridQTHT->SetCell(1, 3, QStringLiteral("2002"));
    w->GridQTHT->SetCell(1, 4, QStringLiteral("Giảng viên"));
    ASSERT_TRUE(w->DaSua);
    boxes.answer = controls::AnsYes;
    w->cmdPrev_Click();
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO001"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM QTCongtacGV WHERE MaGV = 'KTO002'")), 1);
}

TEST_P(TeacherRecord, SavesAndDeletesKeepTheTeacherListInStep)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 1, QString(), QStringLiteral("TS"));
    teacher(QStringLiteral("KTO002"), QStringLiteral("Đỗ"), QStringLiteral("Nam"), 2);
    teacher(QStringLiteral("KTO003"), QStringLiteral("Vũ"), QStringLiteral("Hà"), 3);
    // This row names KTO002 as an invigilator and is what blocks the deletion further down.
    row("Phongthi1", {{"MaPT1", QStringLiteral("2312105A1")}, {"MaGV2", QStringLiteral("KTO002")}});
    // The list is open beside the form and is not reloaded by the test, so its changes have to
    // come from the form's own saves and deletes.
    auto list = std::make_unique<frmDSGV>();
    list->SapxepDS(QStringLiteral("'','KTO'"), QStringLiteral("TT"), true, false);
    const int hv = list->Grid->ColIndex(QStringLiteral("MaHV"));
    ASSERT_GT(hv, 0);
    // The cell has to be filled first, or finding it empty after the save would prove nothing.
    ASSERT_EQ(list->Grid->CellText(list->rowOf(QStringLiteral("KTO001")), hv), QStringLiteral("Tiến sĩ"));

    auto w = open(QStringLiteral("KTO001"));
    // A cleared look-up empties its cell of the list.
    w->lookupBox(QStringLiteral("MaHV"))->setListIndex(-1);
    w->txtHoten->setText(QStringLiteral("Lê Văn Sơn"));
    ASSERT_TRUE(w->cmdSave_Click());
    // The row is looked up again, because its number may change when the list is updated.
    const int r1 = list->rowOf(QStringLiteral("KTO001"));
    EXPECT_EQ(list->Grid->CellText(r1, hv), QString());
    EXPECT_EQ(list->Grid->CellText(r1, list->ttHolot), QStringLiteral("Lê Văn"));

    // A teacher who invigilates an exam room is not deleted.
    w->cmdNext_Click();
    ASSERT_EQ(w->MaGV, QStringLiteral("KTO002"));
    w->cmdDel_Click();
    EXPECT_TRUE(saw(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan.")));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO002'")), 1);

    // Deleting the last entry shows the one before it and drops the list row.
    w->cmdNext_Click();
    ASSERT_EQ(w->MaGV, QStringLiteral("KTO003"));
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO003'")), 0);
    // rowOf returns 0 for a teacher who is not listed; teachers are in rows from 1 on.
    EXPECT_EQ(list->rowOf(QStringLiteral("KTO003")), 0);
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO002"));
    // Both numbers follow the deletion: 3/3 becomes 2/2.
    EXPECT_EQ(w->lblThutu->text(), QStringLiteral("2/2"));
    EXPECT_EQ(w->txtHoten->text(), QStringLiteral("Đỗ Nam"));
}

TEST_P(TeacherRecord, DeletingTheOnlyTeacherLeavesAnEmptyRecordWithAFreshCode)
{
    teacher(QStringLiteral("KTO001"), QStringLiteral("Lê"), QStringLiteral("Sơn"), 1);
    auto w = open(QStringLiteral("KTO001"));
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien")), 0);
    // With no teacher left the numbering starts again, so the fresh code has the same text as the
    // deleted one. bThem is what tells the two states apart.
    EXPECT_EQ(w->MaGV, QStringLiteral("KTO001"));
    EXPECT_EQ(w->lblThutu->text(), QString());
    EXPECT_EQ(w->txtHoten->text(), QString());
    EXPECT_TRUE(w->bThem);
    // Its save adds the row.
    w->txtHoten->setText(QStringLiteral("Mai Anh"));
    ASSERT_TRUE(w->cmdSave_Click());
    // MaDV is checked because the unit can no longer come from the deleted row, yet the new row
    // still has to carry it.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KTO001' AND MaDV = 'KTO'")), 1);
}

// The family and work grids' captions show whole at their default widths.
TEST_P(TeacherRecord, GridCaptionsShowWholeAtTheirWidths)
{
    auto w = open(QString());
    // cutCaptions returns the captions that do not fit, so an empty list is a pass and a failure
    // names the columns to widen.
    EXPECT_EQ(testkit::cutCaptions(w->GridQHGD), QStringList());
    EXPECT_EQ(testkit::cutCaptions(w->GridQTHT), QStringList());
}

// TEST_P bodies run only when their suite is instantiated, so this line has to stay with the
// fixture.
CAD_DB_TEST(TeacherRecord);

} // namespace teacher_record_test
