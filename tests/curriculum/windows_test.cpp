// The curriculum editor for a frame and for a class, the constraint dialog and
// the elective-group dialog, driven without a screen.
#include "CurriculumDb.h"
#include "testkit/Refusal.h"

#include "curriculum/frmCTDT.h"
#include "curriculum/frmNhomTC.h"
#include "curriculum/frmRB.h"
#include "mainwindow/frmMain.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"

#include "shared/controls/MessageBox.h"

#include <QPushButton>
#include <QTabWidget>

using modCTDT::Loai;

namespace {

class CurriculumWindows : public curriculumtest::CurriculumDb {};

TEST(CurriculumMenu, BothEditorsOpenFromTheirMenuKeys)
{
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuHT_KhungCT")));
    EXPECT_TRUE(frmMain::commandAvailable(QStringLiteral("mnuQL_CTTT")));
}

QStringList column(const bmSheet *g, int col)
{
    QStringList out;
    for (int r = 1; r <= g->Rows(); ++r)
        out << g->CellText(r, col);
    return out;
}

TEST_P(CurriculumWindows, FrameEditorLoadsSavesAndDeletesOnlyStoredRows)
{
    gKeyLSH = QStringLiteral("CABC");
    frmCTDT w(Loai::Khung);
    EXPECT_EQ(w.owner(), QStringLiteral("CABC"));
    EXPECT_EQ(column(w.Grid[0], 2), (QStringList{"Toán", "Lý", "Hoá"}));
    EXPECT_EQ(column(w.Grid[0], 3), (QStringList{"1 (Năm 1)", "2 (Năm 2)", "1 (Năm 3)"}));
    EXPECT_EQ(column(w.Grid[0], 7), (QStringList{"", "Nhóm 1", "Nhóm 2"}));
    EXPECT_EQ(w.cboCN->SelItemText(), QStringLiteral("A1"));
    EXPECT_EQ(column(w.Grid[1], 2), QStringList{"Văn"});
    EXPECT_EQ(w.cboHocky[0]->ListCount(), 16);

    // A new row, saved.
    w.cmdNew_Click();
    bmSheet *g = w.Grid[0];
    g->SetCell(4, 2, QStringLiteral("Địa"), QStringLiteral("0106"));
    g->SetCell(4, 3, QStringLiteral("1 (Năm 1)"), QStringLiteral("101"));
    g->setCellText(4, 4, QStringLiteral("2"));
    g->setCellText(4, 8, QStringLiteral("2"));
    w.cmdSave_Click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(rows(QStringLiteral("CABC")),
              (QStringList{"0101/000=101", "0102/000=112", "0103/000=121", "0104/A1=122", "0105/A2=131", "0106/000=101"}));
    EXPECT_EQ(column(w.Grid[0], 2), (QStringList{"Toán", "Địa", "Lý", "Hoá"}));

    // A refused save shows its row.
    g->setCellText(3, 4, QStringLiteral("0"));
    w.cmdSave_Click();
    EXPECT_EQ(boxes.texts, QStringList{"Số tín chỉ không hợp lệ."});
    EXPECT_EQ(g->Row(), 3);

    // An unsaved row of a stored course is removed alone; the stored row keeps its constraint.
    w.cmdNew_Click();
    g->SetCell(5, 2, QStringLiteral("Lý"), QStringLiteral("0102"));
    g->setRow(5);
    w.cmdDel_Click();
    EXPECT_EQ(g->Rows(), 4);
    EXPECT_EQ(field(QStringLiteral("CABC"), QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("Tienquyet")).toString(),
              QStringLiteral("('0101')"));
    // A loaded row is deleted from the table.
    g->setRow(1);
    w.cmdDel_Click();
    EXPECT_TRUE(field(QStringLiteral("CABC"), QStringLiteral("0101"), QStringLiteral("000"), QStringLiteral("MaHK")).isNull());

    // A school-year line is no term.
    boxes.texts.clear();
    g->SetCell(1, 3, QStringLiteral("Năm thứ 1"), QStringLiteral("10"));
    emit g->CellEdited(1, 3);
    EXPECT_EQ(boxes.texts, QStringList{"Chưa chọn học kỳ."});
    EXPECT_TRUE(g->CellData(1, 3).isEmpty());
}

TEST_P(CurriculumWindows, ClassEditorAppliesTheFrameAndCopiesOnTheNextClassClick)
{
    gKeyLSH = QStringLiteral("C15ABC01");
    frmCTDT w(Loai::Lop);
    ASSERT_EQ(w.owner(), QStringLiteral("C15ABC01"));
    EXPECT_EQ(w.Grid[0]->Rows(), 0);
    w.cmdStand_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Bạn muốn áp khung CTĐT cho lớp hiện tại?")));
    EXPECT_EQ(column(w.Grid[0], 3), (QStringList{"1 (15-16)", "2 (16-17)", "1 (17-18)"}));
    EXPECT_EQ(column(w.Grid[1], 2), QStringList{"Văn"});

    // Copy, then a click on a major node ends the pending copy without a question.
    boxes.texts.clear();
    w.cmdCopy_Click();
    w.bmTree_NodeClick(w.bmTree->FindKey(QStringLiteral("C15ABC")));
    EXPECT_EQ(boxes.texts.size(), 1);
    EXPECT_TRUE(w.owner().isEmpty());
    w.cmdSave_Click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Chưa chọn lớp."));

    // Copy, then a click on another class copies onto it.
    w.bmTree_NodeClick(w.bmTree->FindKey(QStringLiteral("C15ABC01")));
    w.cmdCopy_Click();
    w.bmTree_NodeClick(w.bmTree->FindKey(QStringLiteral("C15ABC02")));
    EXPECT_EQ(rows(QStringLiteral("C15ABC02")), rows(QStringLiteral("C15ABC01")));
    EXPECT_EQ(column(w.Grid[0], 2), (QStringList{"Toán", "Lý", "Hoá"}));
    // Onto the same class: refused, the groups stay.
    w.cmdCopy_Click();
    w.bmTree_NodeClick(w.bmTree->FindKey(QStringLiteral("C15ABC02")));
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Không thể sao chép chương trình đào tạo của một lớp sang chính lớp đó."));
    EXPECT_EQ(groups(QStringLiteral("C15ABC02")).size(), 2);
}

// A frame applied to, or a copy from, a class curriculum changed elsewhere
// after the window showed it is the shared refusal, with the reload, and
// writes nothing.
TEST_P(CurriculumWindows, ApplyAndCopyOfACurriculumChangedElsewhereAreTheSharedRefusal)
{
    gKeyLSH = QStringLiteral("C15ABC01");
    frmCTDT w(Loai::Lop);
    const struct Case {
        const char *name, *course, *notDone;
        bool copy;
    } cases[] = {{"apply the frame", "0106", "Chưa áp khung.", false}, {"copy", "0107", "Chưa sao chép.", true}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        w.bmTree_NodeClick(w.bmTree->FindKey(QStringLiteral("C15ABC01")));
        if (c.copy)
            w.cmdCopy_Click();
        course(QStringLiteral("C15ABC01"), QLatin1String(c.course), QStringLiteral("000"), QStringLiteral("101"), 2);
        const QStringList mine = rows(QStringLiteral("C15ABC01"));
        const QStringList other = rows(QStringLiteral("C15ABC02"));
        boxes.texts.clear();
        if (c.copy)
            w.bmTree_NodeClick(w.bmTree->FindKey(QStringLiteral("C15ABC02")));
        else
            w.cmdStand_Click();
        ASSERT_FALSE(boxes.texts.isEmpty());
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.last(), QStringLiteral("Chương trình đào tạo của lớp"), QString::fromUtf8(c.notDone)));
        EXPECT_EQ(rows(QStringLiteral("C15ABC01")), mine);
        EXPECT_EQ(rows(QStringLiteral("C15ABC02")), other);
    }
}

TEST_P(CurriculumWindows, ConstraintDialogKeepsGroupsItDoesNotShow)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE CTDT SET Tienquyet = ?, Songhanh = ? WHERE MaNG = 'CABC' AND MaHP = '0103'"),
                {QStringLiteral("('0101')('0102''0104')('0105')('0101''0102')"), QStringLiteral("('0102')")});
    frmRB dlg(Loai::Khung, QStringLiteral("CABC"), QStringLiteral("000"), QStringLiteral("0103"));
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Hoá"));
    EXPECT_EQ(dlg.GridNhom[0][1]->CellText(2, 2), QStringLiteral("Văn"));
    EXPECT_EQ(dlg.GridNhom[0][2]->CellData(1, 2), QStringLiteral("0105"));
    // The course itself is never offered.
    EXPECT_EQ(dlg.cboHocphan[0][0]->FindItem(QStringLiteral("0103"), bmTxCombo::bmSItemText), -1);
    EXPECT_GE(dlg.cboHocphan[0][0]->FindItem(QStringLiteral("0101"), bmTxCombo::bmSItemText), 0);

    // Group 1 emptied, a course put in row 3 of the taken-before group 2, the parallel course removed.
    dlg.GridNhom[0][0]->SetCell(1, 2, QString(), QString());
    dlg.GridNhom[1][1]->SetCell(3, 2, QStringLiteral("Toán"), QStringLiteral("0101"));
    dlg.GridNhom[2][0]->SetCell(1, 2, QString(), QString());
    dlg.LuuRangbuoc();
    EXPECT_EQ(dlg.result(), int(QDialog::Accepted));
    EXPECT_EQ(field(QStringLiteral("CABC"), QStringLiteral("0103"), QStringLiteral("000"), QStringLiteral("Tienquyet")).toString(),
              QStringLiteral("('0102''0104')('0105')('0101''0102')"));
    EXPECT_EQ(field(QStringLiteral("CABC"), QStringLiteral("0103"), QStringLiteral("000"), QStringLiteral("Hoctruoc")).toString(),
              QStringLiteral("('0101')"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDT WHERE MaNG = 'CABC' AND MaHP = '0103' AND Songhanh IS NULL")), 1);
}

// Two workstations hold the constraint dialog of one course; B saves a
// constraint, or deletes the course from its editor. A's stale save is
// refused with the dialog's question and writes nothing: B's constraint stays,
// and the deleted course is not made again. Reloaded, A saves over B's.
TEST_P(CurriculumWindows, AConstraintSaveFromAStaleDialogIsRefusedAndBsRowKept)
{
    const QString frame = QStringLiteral("CABC"), course = QStringLiteral("0102"), common = QStringLiteral("000");
    const struct {
        const char *what;
        bool deleted;
    } cases[] = {{"changed", false}, {"deleted", true}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        frmRB a(Loai::Khung, frame, common, course);
        frmRB b(Loai::Khung, frame, common, course);
        ASSERT_EQ(a.GridNhom[0][0]->CellData(1, 2), QStringLiteral("0101"));
        if (c.deleted) {
            gKeyLSH = frame;
            frmCTDT editor(Loai::Khung);
            editor.Grid[0]->setRow(2);
            ASSERT_EQ(editor.Grid[0]->CellData(2, 2), course);
            editor.cmdDel_Click();
        } else {
            b.GridNhom[1][0]->SetCell(1, 2, QStringLiteral("Hoá"), QStringLiteral("0103"));
            b.LuuRangbuoc();
            ASSERT_EQ(b.result(), int(QDialog::Accepted));
        }
        boxes.texts.clear();
        a.GridNhom[2][0]->SetCell(1, 2, QStringLiteral("Văn"), QStringLiteral("0104"));
        a.LuuRangbuoc();
        EXPECT_NE(a.result(), int(QDialog::Accepted));
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(testkit::isRefusal(boxes.texts.first(), c.deleted ? QStringLiteral("Ràng buộc của học phần 0102 Lý vừa bị xóa")
                                                                      : QStringLiteral("Ràng buộc của học phần 0102 Lý vừa được sửa")));
        if (c.deleted) {
            EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM CTDT WHERE MaNG = ? AND MaHP = ?"), {frame, course}), 0);
            continue;
        }
        EXPECT_EQ(field(frame, course, common, QStringLiteral("Hoctruoc")).toString(), QStringLiteral("('0103')"));
        EXPECT_TRUE(field(frame, course, common, QStringLiteral("Songhanh")).isNull());
        // Answered Yes: A shows B's constraint and saves its own over it.
        EXPECT_EQ(a.GridNhom[1][0]->CellData(1, 2), QStringLiteral("0103"));
        a.GridNhom[2][0]->SetCell(1, 2, QStringLiteral("Văn"), QStringLiteral("0104"));
        a.LuuRangbuoc();
        EXPECT_EQ(a.result(), int(QDialog::Accepted));
        EXPECT_EQ(field(frame, course, common, QStringLiteral("Hoctruoc")).toString(), QStringLiteral("('0103')"));
        EXPECT_EQ(field(frame, course, common, QStringLiteral("Songhanh")).toString(), QStringLiteral("('0104')"));
    }
}

// Two workstations show the frame; B moves a course to another term and
// saves. A's Delete of that course, from its stale rows, is refused with the
// list's words and the course keeps B's term; reloaded, A deletes it.
TEST_P(CurriculumWindows, ACourseDeleteFromAStaleEditorIsRefusedAndBsRowKept)
{
    gKeyLSH = QStringLiteral("CABC");
    frmCTDT a(Loai::Khung);
    frmCTDT b(Loai::Khung);
    ASSERT_EQ(a.Grid[0]->CellData(2, 2), QStringLiteral("0102"));
    b.Grid[0]->SetCell(2, 3, QStringLiteral("1 (Năm 3)"), QStringLiteral("131"));
    b.cmdSave_Click();
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    a.Grid[0]->setRow(2);
    a.cmdDel_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Học phần Lý của chương trình vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa học phần nào")))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(field(QStringLiteral("CABC"), QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("MaHK")).toString(),
              QStringLiteral("131"));
    EXPECT_EQ(field(QStringLiteral("CABC"), QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("Tienquyet")).toString(),
              QStringLiteral("('0101')"));

    // Answered Yes: A reloaded, shows B's term, and deletes the course as it is now.
    ASSERT_EQ(a.Grid[0]->Rows(), 3);
    a.Grid[0]->setRow(3);
    ASSERT_EQ(a.Grid[0]->CellData(3, 2), QStringLiteral("0102"));
    a.cmdDel_Click();
    EXPECT_TRUE(field(QStringLiteral("CABC"), QStringLiteral("0102"), QStringLiteral("000"), QStringLiteral("MaHK")).isNull());
}

// Two workstations hold the elective groups of the frame; B changes a
// group's credits and saves. A's Delete of it, from its stale list, is
// refused with the list's words and the group keeps B's credits.
TEST_P(CurriculumWindows, AGroupDeleteFromAStaleListIsRefusedAndBsGroupKept)
{
    row("NhomHPTCNganh", {{"MaNG", QStringLiteral("CABC")}, {"MaNHPTC", QStringLiteral("G3")}, {"Dieukienchon", QStringLiteral("=")},
                          {"SoTCchon", 2}, {"TT", 3}});
    frmNhomTC a(Loai::Khung, QStringLiteral("CABC"));
    frmNhomTC b(Loai::Khung, QStringLiteral("CABC"));
    ASSERT_EQ(a.Grid->CellData(3, 2), QStringLiteral("G3"));
    b.Grid->setCellText(3, 4, QStringLiteral("5"));
    b.cmdSave_Click();
    ASSERT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();

    boxes.answer = true;
    a.Grid->setRow(3);
    a.cmdDel_Click();
    EXPECT_TRUE(boxes.saw(QStringLiteral("Nhóm Nhóm 3 vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa nhóm nào")))
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G1 = 4 #1", "G2 >= 2 #2", "G3 = 5 #3"}));
    // Answered Yes: A reloaded, shows B's credits, and deletes the group as it is now.
    ASSERT_EQ(a.Grid->CellText(3, 4), QStringLiteral("5"));
    a.Grid->setRow(3);
    a.cmdDel_Click();
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G1 = 4 #1", "G2 >= 2 #2"}));
}

TEST_P(CurriculumWindows, GroupDialogRefusesToDropAGroupInUse)
{
    frmNhomTC dlg(Loai::Khung, QStringLiteral("CABC"));
    ASSERT_EQ(dlg.Grid->Rows(), 2);
    EXPECT_EQ(dlg.Grid->CellText(1, 2), QStringLiteral("Nhóm 1"));
    dlg.Grid->setRow(1);
    dlg.cmdDel_Click();
    EXPECT_EQ(boxes.texts, QStringList{"Nhóm đang được sử dụng."});
    // A row gone from the grid is no delete: only Delete deletes, and the save writes only changed rows.
    dlg.Grid->RemoveRow(1);
    dlg.cmdSave_Click();
    EXPECT_EQ(boxes.texts, QStringList{"Nhóm đang được sử dụng."});
    EXPECT_EQ(groups(QStringLiteral("CABC")).size(), 2);
}

// A group chosen on two rows is stored once, with the lower row's rule,
// credits and position, whether both rows are new or the upper one was
// stored; a stored row moved onto a group another row holds is named.
TEST_P(CurriculumWindows, GroupDialogStoresAGroupChosenTwiceOnce)
{
    frmNhomTC dlg(Loai::Khung, QStringLiteral("CABC"));
    const auto add = [&dlg](const char *code, const char *name, const char *rule, const char *credits) {
        dlg.cmdNew_Click();
        const int r = dlg.Grid->Rows();
        dlg.Grid->SetCell(r, 2, QString::fromUtf8(name), QLatin1String(code));
        dlg.Grid->SetCell(r, 3, QLatin1String(rule), QLatin1String(rule));
        dlg.Grid->setCellText(r, 4, QLatin1String(credits));
    };
    add("G3", "Nhóm 3", "=", "1");
    add("G3", "Nhóm 3", ">=", "5");
    dlg.cmdSave_Click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G1 = 4 #1", "G2 >= 2 #2", "G3 >= 5 #4"}));
    EXPECT_FALSE(dlg.Grid->HasChanges());

    add("G1", "Nhóm 1", ">=", "3");
    dlg.cmdSave_Click();
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G2 >= 2 #2", "G3 >= 5 #4", "G1 >= 3 #5"}));

    frmNhomTC again(Loai::Khung, QStringLiteral("CABC"));
    again.Grid->SetCell(1, 2, QStringLiteral("Nhóm 3"), QStringLiteral("G3"));
    again.cmdSave_Click();
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Nhóm G3 bị lặp ở các hàng 1, 2.")});
    EXPECT_EQ(groups(QStringLiteral("CABC")), (QStringList{"G2 >= 2 #2", "G3 >= 5 #4", "G1 >= 3 #5"}));
}

TEST_P(CurriculumWindows, PastedTermsAndGroupsTakeTheirCodes)
{
    gKeyLSH = QStringLiteral("CABC");
    frmCTDT w(Loai::Khung);
    bmSheet *g = w.Grid[0];
    w.cmdNew_Click();
    w.cmdNew_Click();
    g->setCurrentCell(4, 2);
    controls::setClipboardText(QStringLiteral("Địa\t1 (Năm 1)\t2\t0\t0\tNhóm 1\t2\t0\n"
                                              "Anh\tNăm thứ 9\t2\t0\t0\tNhóm X\t2\t0\n"));
    w.cmdPaste_Click();
    EXPECT_EQ(g->CellData(4, 2), QStringLiteral("0106"));
    EXPECT_EQ(g->CellData(4, 3), QStringLiteral("101"));
    EXPECT_EQ(g->CellData(4, 7), QStringLiteral("G1"));
    // Texts no list holds are emptied, so the save refuses the row instead of storing it without a term.
    EXPECT_EQ(g->CellData(5, 2), QStringLiteral("0107"));
    EXPECT_TRUE(g->CellText(5, 3).isEmpty());
    EXPECT_TRUE(g->CellData(5, 7).isEmpty());
    w.cmdSave_Click();
    EXPECT_EQ(boxes.texts, QStringList{"Chưa chọn học kỳ."});
    EXPECT_EQ(g->Row(), 5);
}

TEST_P(CurriculumWindows, RightsCloseTheButtonsAndTheirActions)
{
    testkit::seeded(conn(), QStringLiteral("UPDATE Rights SET Ok = 0 WHERE MaND IN ('QL_CT_TT_EDT', 'QL_CT_TT_DEL')"));
    gKeyLSH = QStringLiteral("C15ABC01");
    frmCTDT w(Loai::Lop);
    EXPECT_FALSE(w.cmdStand->isEnabled());
    EXPECT_FALSE(w.cmdRB->isEnabled());
    EXPECT_FALSE(w.cmdDel->isEnabled());
    EXPECT_TRUE(w.cmdSave->isEnabled());
    w.cmdStand_Click();
    EXPECT_EQ(boxes.texts, QStringList{"Không được phân quyền sử dụng."});
    EXPECT_TRUE(rows(QStringLiteral("C15ABC01")).isEmpty());
    frmRB dlg(Loai::Lop, QStringLiteral("C15ABC01"), QStringLiteral("000"), QStringLiteral("0101"));
    dlg.LuuRangbuoc();
    EXPECT_EQ(boxes.texts.size(), 2);
}

CAD_DB_TEST(CurriculumWindows);

} // namespace
