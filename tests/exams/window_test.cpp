// The organisation window's checks before anything is written, and a
// placement run through it: the chosen count, the shares, the names, the
// notice and what stays in the candidate list; two workstations' windows of
// one course; both engines.
#include "../shared/MessageBoxes.h"
#include "ExamDb.h"
#include "testkit/Guard.h"

#include "exams/frmPhongthiHieuchinh.h"
#include "exams/frmPhongthiTochuc.h"

#include "shared/ListWindow.h"
#include "shared/controls/bmSheet.h"

#include <QLabel>
#include <QSqlQuery>
#include <functional>

using namespace examdb;

namespace {

class ExamOrganisationWindow : public ExamDb {
protected:
    void SetUp() override
    {
        ExamDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (int i = 1; i <= 11; ++i)
            enrol(sv(i), i % 2 ? kS1 : kS2, {{"ThiL1", 1}});
        room(1, "241010101", "P1");
        row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_PT_TCT"}, {"Ok", 1}});
    }

    // The rooms and every enrolment's room, seat and eligibility, as stored.
    QStringList stored()
    {
        QStringList out;
        conn().forEach("SELECT MaPT1, Phongthi FROM Phongthi1 ORDER BY MaPT1", {},
                       [&](const QSqlQuery &q) { out << q.value(0).toString() + "=" + q.value(1).toString(); });
        conn().forEach("SELECT MaSV, MaLHP, MaPT1, TTPT1, ThiL1 FROM SinhvienLopHP ORDER BY MaSV", {}, [&](const QSqlQuery &q) {
            out << QStringList{q.value(0).toString(), q.value(1).toString(), q.value(2).toString(), q.value(3).toString(),
                               q.value(4).toString()}
                       .join('|');
        });
        return out;
    }
};

TEST_P(ExamOrganisationWindow, RefusalsWriteNothing)
{
    frmPhongthiTochuc w(kCourseKey, {kS1, kS2});
    ASSERT_EQ(w.GridSV->Rows(), 11);
    Boxes boxes;
    EXPECT_FALSE(w.cmdLuu_Click());
    EXPECT_EQ(boxes.texts.value(0), "Chưa chọn sinh viên.");

    w.cmdCheckAll_Click();
    EXPECT_EQ(w.chosenCount(), 11);
    EXPECT_EQ(w.titleSV(), "Danh sách sinh viên (11)");
    w.cmdAdd_Click();
    w.cmdAdd_Click();
    struct Case {
        const char *name2, *name3;
        const char *s1, *s2, *s3;
        QString warning;
    } cases[] = {
        {"P2", "", "4", "3", "3", "Chưa nhập phòng thi."},
        {" P1 ", "P3", "4", "3", "4", "Trùng tên phòng thi hàng 1 và 2."},
        {"p1", "P3", "4", "3", "3", "Tổng số lượng thêm khác 11."}, // letter case counts: no duplicate
        {"P2", "P3", "4", "x", "4", "Số lượng thêm không hợp lệ."},
    };
    for (const Case &c : cases) {
        boxes.texts.clear();
        w.GridPT->setCellText(2, frmPhongthiTochuc::ptPhongthi, QString::fromUtf8(c.name2));
        w.GridPT->setCellText(3, frmPhongthiTochuc::ptPhongthi, QString::fromUtf8(c.name3));
        w.GridPT->setCellText(1, frmPhongthiTochuc::ptThem, QString::fromLatin1(c.s1));
        w.GridPT->setCellText(2, frmPhongthiTochuc::ptThem, QString::fromLatin1(c.s2));
        w.GridPT->setCellText(3, frmPhongthiTochuc::ptThem, QString::fromLatin1(c.s3));
        EXPECT_FALSE(w.cmdLuu_Click());
        EXPECT_EQ(boxes.texts.value(0), c.warning);
    }
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1"), 1);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL"), 0);
}

TEST_P(ExamOrganisationWindow, EvenSplitAndPlacement)
{
    frmPhongthiTochuc w(kCourseKey, {kS1, kS2});
    // Ten of the eleven chosen; the last is unticked again.
    w.cmdCheckAll_Click();
    w.GridSV->setCellText(11, frmPhongthiTochuc::svChon, "0");
    w.cmdAdd_Click();
    w.cmdAdd_Click();
    w.GridPT->setCellText(2, frmPhongthiTochuc::ptPhongthi, "P2");
    w.GridPT->setCellText(3, frmPhongthiTochuc::ptPhongthi, "P3");
    // The count follows the ticks.
    emit w.GridSV->CellChanged(11, frmPhongthiTochuc::svChon);
    ASSERT_EQ(w.chosenCount(), 10);
    w.cmdPhanbo_Click();
    EXPECT_EQ(w.GridPT->CellText(1, frmPhongthiTochuc::ptThem), "4");
    EXPECT_EQ(w.GridPT->CellText(2, frmPhongthiTochuc::ptThem), "3");
    EXPECT_EQ(w.GridPT->CellText(3, frmPhongthiTochuc::ptThem), "3");
    Boxes boxes;
    ASSERT_TRUE(w.cmdLuu_Click());
    EXPECT_EQ(gThamso, "Xếp xong");
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL"), 10);
    EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 = '241010102'"), 3);
    EXPECT_EQ(count("SELECT COUNT(*) FROM Phongthi1"), 3);
    // The unticked candidate is all that is left; the rooms show their new counts.
    ASSERT_EQ(w.GridSV->Rows(), 1);
    EXPECT_EQ(w.chosenCount(), 0);
    EXPECT_EQ(w.GridPT->CellText(1, frmPhongthiTochuc::ptHientai), "4");
    EXPECT_EQ(w.GridPT->CellText(3, frmPhongthiTochuc::ptMaPT), "241010103");
}

// Two workstations load the course's window before either acts; the first
// acts, then the second places every candidate it listed into the room it
// listed. Nobody is placed twice or placed again after being barred or taken
// out, no room takes more than its share, and a room renamed or deleted
// meanwhile refuses the whole placement with the window's message.
TEST_P(ExamOrganisationWindow, AStaleListPlacesNobodyTwiceAndRevivesNothing)
{
    // The refusal offers to load the room list again.
    const QString staleRoom = QStringLiteral("Phòng thi P1 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xếp phòng thi; hãy nạp lại "
                                             "danh sách phòng thi.\r\n") +
                              listwin::ReloadNowQuestion();
    struct Case {
        const char *name;
        std::function<void(frmPhongthiTochuc &other)> first;
        QString warning; // the stale window's first message
        int placed;      // candidates it placed
    } cases[] = {
        {"placed every candidate",
         [](frmPhongthiTochuc &w) {
             w.cmdCheckAll_Click();
             w.cmdPhanbo_Click();
             ASSERT_TRUE(w.cmdLuu_Click());
         },
         QStringLiteral("Sinh viên Lê Văn A đã được xếp phòng thi, không xếp lại."), 0},
        {"deleted the room",
         [](frmPhongthiTochuc &w) {
             w.GridPT->setCurrentCell(1, frmPhongthiTochuc::ptPhongthi);
             w.cmdDel_Click();
         },
         staleRoom, 0},
        {"renamed the room",
         [](frmPhongthiTochuc &w) {
             w.GridPT->setCellText(1, frmPhongthiTochuc::ptPhongthi, "P1 mới");
             w.cmdSave_Click();
         },
         staleRoom, 0},
        // Barred by the eligibility review, taken out of the section, given a postponement.
        {"barred one, took one out and postponed one",
         [this](frmPhongthiTochuc &) {
             testkit::seeded(conn(), "UPDATE SinhvienLopHP SET ThiL1 = 0 WHERE MaSV = ?", {sv(1)});
             testkit::seeded(conn(), "DELETE FROM SinhvienLopHP WHERE MaSV = ?", {sv(2)});
             testkit::seeded(conn(), "UPDATE SinhvienLopHP SET Hoanthi = 1 WHERE MaSV = ?", {sv(3)});
         },
         QStringLiteral("Sinh viên Lê Văn A không còn được dự thi lần này, không xếp."), 8},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::seeded(conn(), "DELETE FROM SinhvienLopHP");
        testkit::seeded(conn(), "DELETE FROM Phongthi1");
        for (int i = 1; i <= 11; ++i)
            enrol(sv(i), i % 2 ? kS1 : kS2, {{"ThiL1", 1}});
        room(1, "241010101", "P1");
        frmPhongthiTochuc first(kCourseKey, {kS1, kS2}), stale(kCourseKey, {kS1, kS2});
        {
            Boxes yes;
            yes.answer = controls::AnsYes;
            c.first(first);
        }
        const QStringList left = stored();
        Boxes boxes;
        stale.cmdCheckAll_Click();
        stale.cmdPhanbo_Click();
        stale.cmdLuu_Click();
        EXPECT_EQ(boxes.texts.value(0).split("\r\n\r\n").value(0), c.warning);
        if (c.placed == 0) {
            EXPECT_EQ(stored(), left) << "what the first workstation left is all there is";
        } else {
            EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 = '241010101'"), c.placed);
            EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaSV IN (?, ?) AND (ThiL1 = 1 OR MaPT1 IS NOT NULL)", {sv(1), sv(2)}), 0);
            EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaSV = ? AND MaPT1 IS NULL AND COALESCE(DaThiL1, 0) = 0", {sv(3)}), 1);
        }
        // Each placed in a room that exists, on a seat of his own.
        EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP A WHERE MaPT1 IS NOT NULL AND NOT EXISTS "
                        "(SELECT 1 FROM Phongthi1 B WHERE B.MaPT1 = A.MaPT1)"),
                  0);
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT MaPT1, TTPT1 FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL "
                        "GROUP BY MaPT1, TTPT1 HAVING COUNT(*) > 1) D"),
                  0);
    }
}

// A list loaded before another workstation placed candidates in its room:
// that room's Delete is refused and the candidates keep it.
TEST_P(ExamOrganisationWindow, ADeleteOfARoomFilledSinceTheListLoadedIsRefused)
{
    frmPhongthiTochuc first(kCourseKey, {kS1, kS2}), stale(kCourseKey, {kS1, kS2});
    first.cmdCheckAll_Click();
    first.cmdPhanbo_Click();
    ASSERT_TRUE(first.cmdLuu_Click());
    const QStringList left = stored();
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    stale.GridPT->setCurrentCell(1, frmPhongthiTochuc::ptPhongthi);
    stale.cmdDel_Click();
    EXPECT_EQ(boxes.texts, QStringList{"Không thể xóa vì tồn tại sinh viên."});
    EXPECT_EQ(stored(), left);
    EXPECT_EQ(stale.GridPT->Rows(), 1);
}

// A room's adjustment window loaded before the organisation window places
// more candidates into the room (one of them taken out by another adjustment
// window and placed again): its seat order and its Delete keep every
// placement made since, double no seat, put nobody taken out back, and
// refuse with the window's message what would undo one; the refusal loads
// the room again.
TEST_P(ExamOrganisationWindow, AStaleRoomAdjustmentKeepsThePlacementsMadeSince)
{
    row("Rights", {{"MaUser", gMaUser}, {"MaND", "QL_PT_HCDS"}, {"Ok", 1}});
    const auto placeWaiting = [] {
        frmPhongthiTochuc w(kCourseKey, {kS1, kS2});
        w.cmdCheckAll_Click();
        w.cmdPhanbo_Click();
        ASSERT_TRUE(w.cmdLuu_Click());
    };
    // Takes Lê Văn B (seat 2) out in another adjustment window; placed again, he sits on seat 4.
    const auto takeOutAndPlaceAgain = [&] {
        frmPhongthiHieuchinh other(kCourseKey);
        other.Grid->setRow(2);
        other.cmdDel_Click();
        placeWaiting();
    };
    const auto reorder = [](frmPhongthiHieuchinh &w) {
        w.Grid->setRow(1);
        w.moveRow(1);
        w.cmdSaveTT_Click();
    };
    const auto deleteSecond = [](frmPhongthiHieuchinh &w) {
        w.Grid->setRow(2);
        w.cmdDel_Click();
    };
    const QString reseated = QStringLiteral("Chỗ ngồi hoặc phòng thi của %1 vừa được sửa ở máy khác hoặc cửa sổ khác. Thứ tự chưa được "
                                            "lưu; hãy nạp lại danh sách rồi sắp lại.");
    struct Case {
        const char *name;
        bool seated; // the room's first candidates have seats
        std::function<void()> meanwhile;
        std::function<void(frmPhongthiHieuchinh &)> act;
        QString refusal; // empty: done
    } cases[] = {
        {"placed since; reordered, then one deleted", true, placeWaiting,
         [&](frmPhongthiHieuchinh &w) {
             reorder(w);
             deleteSecond(w);
         },
         {}},
        {"taken out since; reordered", true,
         [] {
             frmPhongthiHieuchinh other(kCourseKey);
             other.Grid->setRow(1);
             other.cmdDel_Click();
         },
         reorder, reseated.arg("Lê Văn A")},
        {"taken out and placed again since; he is deleted", true, takeOutAndPlaceAgain, deleteSecond,
         QStringLiteral("Phòng thi của Lê Văn B vừa được sửa ở máy khác hoặc cửa sổ khác. Chưa xóa tên sinh viên nào; hãy nạp lại danh sách.")},
        {"taken out and placed again since; reordered", true, takeOutAndPlaceAgain, reorder, reseated.arg("Lê Văn B")},
        // Seats the room's candidates never had: the placement numbered its own from 1.
        {"a room without seats placed since; reordered", false, placeWaiting, reorder, reseated.arg("Lê Văn D, Lê Văn E, Lê Văn F")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        testkit::seeded(conn(), "DELETE FROM SinhvienLopHP");
        for (int i = 1; i <= 11; ++i)
            enrol(sv(i), i % 2 ? kS1 : kS2,
                  {{"ThiL1", 1}, {"MaPT1", i <= 3 ? QVariant("241010101") : QVariant()}, {"TTPT1", i <= 3 && c.seated ? QVariant(i) : QVariant()}});
        frmPhongthiHieuchinh stale(kCourseKey);
        ASSERT_EQ(stale.Grid->Rows(), 3);
        Boxes boxes;
        boxes.answer = controls::AnsYes;
        c.meanwhile();
        const QStringList left = stored();
        boxes.texts.clear();
        c.act(stale);
        const QString refusal = boxes.texts.filter("vừa được sửa").value(0).split("\r\n").value(0);
        EXPECT_EQ(refusal, c.refusal);
        if (!c.refusal.isEmpty()) {
            EXPECT_EQ(stored(), left) << "what the others left is all there is";
            EXPECT_EQ(stale.Grid->Rows(), count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 = '241010101'")) << "loaded again";
        } else {
            EXPECT_EQ(stored().mid(4), left.mid(4)) << "the candidates placed since keep their rooms and seats";
            EXPECT_EQ(count("SELECT COUNT(*) FROM SinhvienLopHP WHERE MaPT1 = '241010101'"), 10);
        }
        EXPECT_EQ(count("SELECT COUNT(*) FROM (SELECT MaPT1, TTPT1 FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL AND TTPT1 IS NOT NULL "
                        "GROUP BY MaPT1, TTPT1 HAVING COUNT(*) > 1) D"),
                  0);
    }
}

} // namespace

CAD_DB_TEST(ExamOrganisationWindow);
