// The graduation review window and the diploma register window on the small
// class: what they list, the decisions they save, the status change, the
// register's checks, paste and clear; both engines.
#include "../shared/MessageBoxes.h"
#include "GraduationDb.h"

#include "grades/modDiem.h"
#include "graduation/frmBangTN.h"
#include "graduation/frmXetTotnghiep.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/Value.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QToolButton>
#include "testkit/Guard.h"
#include "testkit/Refusal.h"

namespace graduation_test {

namespace {
QString code(int n)
{
    return kClass + QStringLiteral("_%1").arg(n, 3, 10, QLatin1Char('0'));
}
} // namespace

class GraduationWindows : public GraduationDb {
protected:
    int rowOf(const bmSheet *g, int col, const QString &maSV)
    {
        for (int r = 1; r <= g->Rows(); ++r)
            if (g->CellText(r, col) == maSV)
                return r;
        return 0;
    }
    int logEntries() { return count(QStringLiteral("SELECT count(*) FROM Nhatky")); }
};

TEST_P(GraduationWindows, ReviewDecidesSavesAndChangesStatus)
{
    gTinhtrangHienthi = QStringLiteral("0,1,3");
    QStringList electiveFive = allCourses();
    electiveFive.removeAll(QStringLiteral("2003"));
    electiveFive << QStringLiteral("2004");
    student(code(1), allCourses());
    student(code(2), electiveFive);
    student(code(3), allCourses(), 3); // graduated earlier, now judged not to graduate
    student(code(4), electiveFive, 1); // on leave
    // A failed elective beside the three passed ones.
    row("Ketqua", {{"MaSV", code(1)}, {"MaHP", QStringLiteral("2004")}, {"Loai", 0}, {"DHP", 2.0}, {"DHPBon", 0.0}, {"DHPChu", QStringLiteral("F")}});

    Boxes boxes;
    auto w = std::make_unique<frmXetTotnghiep>(kClass);
    bmSheet *g = w->Grid;
    EXPECT_EQ(w->lblTongTC->text(), QStringLiteral("Tổng số tín chỉ quy định : 120"));
    ASSERT_EQ(g->Rows(), 4);
    EXPECT_EQ(w->courseColumns(), 8);
    EXPECT_FALSE(g->ColVisible(frmXetTotnghiep::colFirstCourse)); // detail columns start hidden
    const int r1 = rowOf(g, frmXetTotnghiep::colMaSV, code(1)), r2 = rowOf(g, frmXetTotnghiep::colMaSV, code(2));
    const int r3 = rowOf(g, frmXetTotnghiep::colMaSV, code(3)), r4 = rowOf(g, frmXetTotnghiep::colMaSV, code(4));
    EXPECT_EQ(g->CellText(r1, w->colKetqua), QString());
    EXPECT_EQ(g->CellText(r1, w->colHang), QStringLiteral("Giỏi"));
    EXPECT_EQ(g->CellText(r2, w->colKetqua), QStringLiteral("Số TCTL tự chọn nhóm 1 < 6"));
    EXPECT_EQ(g->CellText(r1, w->colNhom1), QStringLiteral("6"));
    EXPECT_EQ(g->CellText(r1, w->colDTB), QStringLiteral("3.40"));
    const int failed = frmXetTotnghiep::colFirstCourse + 6; // 2004
    EXPECT_EQ(g->ColKey(failed), QStringLiteral("2004"));
    EXPECT_EQ(g->CellText(r1, failed), QStringLiteral("0.0"));
    EXPECT_EQ(g->CellBackColor(r1, failed), QColor(255, 192, 192));
    EXPECT_EQ(g->CellText(r2, failed), QStringLiteral("3.4"));
    EXPECT_NE(g->CellBackColor(r2, failed), QColor(255, 192, 192));

    w->cmdXet_Click();
    EXPECT_EQ(g->CellText(r1, w->colTotnghiep), QStringLiteral("1"));
    EXPECT_EQ(g->CellText(r2, w->colTotnghiep), QStringLiteral("0"));
    // The flag of a row to set to graduated is typed in, so the others stay as judged.
    g->setCellText(r3, w->colTotnghiep, QStringLiteral("0"));

    // A graduate without a term stops the save with nothing written.
    EXPECT_FALSE(w->Save());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Chưa chọn học kỳ tốt nghiệp."));
    EXPECT_EQ(g->Row(), r1);
    EXPECT_TRUE(value(QStringLiteral("SELECT Totnghiep FROM Sinhvien WHERE MaSV = ?"), {code(1)}).isNull());

    w->cmdHocky_Click();
    const QString term = modDiem::HockyHientai();
    EXPECT_EQ(g->CellData(r1, w->colHocky), term);
    EXPECT_EQ(g->CellData(r2, w->colHocky), QString());
    g->setCellText(r2, w->colGhichu, QStringLiteral("Thiếu 'tín chỉ' tự chọn"));
    const int logs = logEntries();
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(logEntries(), logs + 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Totnghiep FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toInt(), 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Hangtotnghiep FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toString(), QStringLiteral("Giỏi"));
    EXPECT_EQ(value(QStringLiteral("SELECT MaHKTN FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toString(), term);
    EXPECT_EQ(value(QStringLiteral("SELECT Totnghiep FROM Sinhvien WHERE MaSV = ?"), {code(2)}).toInt(), 0);
    EXPECT_TRUE(value(QStringLiteral("SELECT Hangtotnghiep FROM Sinhvien WHERE MaSV = ?"), {code(2)}).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT GhichuHV FROM Sinhvien WHERE MaSV = ?"), {code(2)}).toString(),
              QStringLiteral("Thiếu 'tín chỉ' tự chọn"));

    // An unsaved edit refuses the status change.
    const QString note = g->CellText(r4, w->colGhichu);
    g->setCellText(r4, w->colGhichu, QStringLiteral("x"));
    EXPECT_TRUE(w->DaSua());
    w->cmdTinhtrang_Click();
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Phải lưu dữ liệu trước khi thực hiện."));
    EXPECT_EQ(value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toInt(), 0);

    g->setCellText(r4, w->colGhichu, note);
    EXPECT_FALSE(w->DaSua()) << "a cell back to what it held is no edit";
    boxes.answer = controls::AnsYes;
    w->cmdTinhtrang_Click();
    EXPECT_EQ(value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toInt(), 3);
    EXPECT_EQ(value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {code(2)}).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {code(3)}).toInt(), 0);
    EXPECT_EQ(value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {code(4)}).toInt(), 1);
    EXPECT_EQ(logEntries(), logs + 2);
}

// Two workstations hold the class's review; A takes a graduate's tick away
// and saves. B's status change, from its stale list, sets nobody and says
// who changed; once reloaded it sets the statuses, never of a row its filter hides.
TEST_P(GraduationWindows, StatusChangeOfAStaleListIsRefused)
{
    gTinhtrangHienthi = QStringLiteral("0,1,3");
    for (int n = 1; n <= 3; ++n)
        student(code(n), allCourses());
    testkit::seeded(gConnection, QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, MaHKTN = ? WHERE MaL = ?"), {modDiem::HockyHientai(), kClass});

    Boxes boxes;
    boxes.answer = controls::AnsYes;
    auto a = std::make_unique<frmXetTotnghiep>(kClass);
    auto b = std::make_unique<frmXetTotnghiep>(kClass);
    const auto status = [this](int n) { return value(QStringLiteral("SELECT Tinhtrang FROM Sinhvien WHERE MaSV = ?"), {code(n)}).toInt(); };
    a->Grid->setCellText(rowOf(a->Grid, frmXetTotnghiep::colMaSV, code(1)), a->colTotnghiep, QStringLiteral("0"));
    ASSERT_TRUE(a->Save());

    const int logs = logEntries();
    b->cmdTinhtrang_Click();
    // The student by his number and name, as the list shows him.
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.last(), QStringLiteral("Tình trạng của sinh viên 001 Nguyễn Văn Sv001 vừa được sửa"),
                                   QStringLiteral("Tình trạng chưa được chuyển.")));
    for (int n = 1; n <= 3; ++n)
        EXPECT_EQ(status(n), 0) << n;
    EXPECT_EQ(logEntries(), logs);

    // Answered Yes: B reloaded and shows A's decision. A filter hides student 3.
    bmSheet *g = b->Grid;
    EXPECT_EQ(g->CellText(rowOf(g, frmXetTotnghiep::colMaSV, code(1)), b->colTotnghiep), QStringLiteral("0"));
    g->setRowSelected(rowOf(g, frmXetTotnghiep::colMaSV, code(3)), false);
    b->cmdTinhtrang_Click();
    EXPECT_EQ(status(1), 0);
    EXPECT_EQ(status(2), 3);
    EXPECT_EQ(status(3), 0);
    EXPECT_EQ(logEntries(), logs + 1);

    // A's list still reads student 2 with his old status: refused, his status kept.
    a->Grid->setCellText(rowOf(a->Grid, frmXetTotnghiep::colMaSV, code(2)), a->colTotnghiep, QStringLiteral("0"));
    ASSERT_TRUE(a->Save());
    a->cmdTinhtrang_Click();
    EXPECT_TRUE(testkit::isRefusal(boxes.texts.last(), QStringLiteral("sinh viên 002 Nguyễn Văn Sv002"), QStringLiteral("Tình trạng chưa được chuyển.")));
    EXPECT_EQ(status(2), 3);
}

TEST_P(GraduationWindows, ReviewStopsOnAGroupWithoutRule)
{
    testkit::seeded(conn(), QStringLiteral("DELETE FROM NhomHPTCLop"));
    student(code(1), allCourses());
    Boxes boxes;
    frmXetTotnghiep w(kClass);
    EXPECT_EQ(w.Grid->Rows(), 0);
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_TRUE(boxes.texts.last().contains(QStringLiteral("G1")));
}

TEST_P(GraduationWindows, RegisterListsGraduatesChecksDatesAndSaves)
{
    student(code(1), {}, 3); // graduated and given the graduated status
    student(code(2), {});
    student(code(3), {});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Hangtotnghiep = 'Khá' WHERE MaSV IN (?, ?)"), {code(1), code(2)});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET QD = 'Cũ', Nguoiky = 'Cũ' WHERE MaSV = ?"), {code(2)});

    Boxes boxes;
    auto w = std::make_unique<frmBangTN>(QStringLiteral("'','%1'").arg(kClass), kClass, QStringLiteral("Kế toán 20"));
    bmSheet *g = w->Grid;
    // Graduates whatever statuses the workstation shows.
    ASSERT_EQ(g->Rows(), 2);
    EXPECT_FALSE(g->ColVisible(frmBangTN::colLop));
    EXPECT_EQ(g->CellText(1, frmBangTN::colMaSV), code(1));
    w->chkAll->click();
    EXPECT_EQ(g->Rows(), 3);
    w->chkAll->click();
    ASSERT_EQ(g->Rows(), 2);

    g->setCellText(1, frmBangTN::colSohieu, QStringLiteral("123"));
    g->setCellText(1, frmBangTN::colNgayky, QStringLiteral("31/02/2024"));
    EXPECT_FALSE(w->Save());
    ASSERT_FALSE(boxes.texts.isEmpty());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Các cột ngày tháng không hợp lệ."));
    EXPECT_EQ(g->Row(), 1);
    EXPECT_EQ(g->Col(), int(frmBangTN::colNgayky));
    EXPECT_TRUE(value(QStringLiteral("SELECT Sohieu FROM Sinhvien WHERE MaSV = ?"), {code(1)}).isNull());

    g->setCellText(1, frmBangTN::colNgayky, QStringLiteral("29/02/2024"));
    g->setCellText(2, frmBangTN::colQD, QString());
    const int logs = logEntries();
    ASSERT_TRUE(w->Save());
    EXPECT_EQ(logEntries(), logs + 1);
    EXPECT_EQ(value(QStringLiteral("SELECT Sohieu FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toString(), QStringLiteral("123"));
    EXPECT_EQ(db::Value(value(QStringLiteral("SELECT Ngayky FROM Sinhvien WHERE MaSV = ?"), {code(1)})).toDate(), QDate(2024, 2, 29));
    EXPECT_TRUE(value(QStringLiteral("SELECT QD FROM Sinhvien WHERE MaSV = ?"), {code(2)}).isNull());
    EXPECT_EQ(value(QStringLiteral("SELECT Nguoiky FROM Sinhvien WHERE MaSV = ?"), {code(2)}).toString(), QStringLiteral("Cũ"));

    // Paste fills the editable columns from the current cell; the class column takes nothing.
    QGuiApplication::clipboard()->setText(QStringLiteral("S01\t77\nS02\tabc\n"));
    g->setCurrentCell(1, frmBangTN::colSovaoso);
    w->cmdPaste_Click();
    EXPECT_TRUE(w->DaSua());
    EXPECT_EQ(g->CellText(1, frmBangTN::colSovaoso), QStringLiteral("S01"));
    EXPECT_EQ(g->CellText(1, frmBangTN::colSohieu), QStringLiteral("77"));
    EXPECT_EQ(g->CellText(2, frmBangTN::colSovaoso), QStringLiteral("S02"));

    // Leaving with unsaved edits asks first.
    boxes.answer = controls::AnsNo;
    const int asked = int(boxes.texts.size());
    w->close();
    ASSERT_GT(boxes.texts.size(), asked);
    EXPECT_EQ(boxes.texts.at(asked), QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?"));
    EXPECT_TRUE(value(QStringLiteral("SELECT Sovaoso FROM Sinhvien WHERE MaSV = ?"), {code(1)}).isNull());

    // Clearing empties the diploma data of the listed students only.
    w = std::make_unique<frmBangTN>(QStringLiteral("'','%1'").arg(kClass), kClass, QStringLiteral("Kế toán 20"));
    boxes.answer = controls::AnsYes;
    w->cmdDel_Click();
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Sohieu IS NOT NULL OR Ngayky IS NOT NULL OR Nguoiky IS NOT NULL")), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE Totnghiep = 1 AND Hangtotnghiep IS NOT NULL")), 2);
}

// Two workstations hold the class's diploma register; B enters a diploma
// number and saves. A's Delete, from its stale list, is refused whole with
// the list's words: no student loses his diploma data, and the one B saved
// keeps B's number. Reloaded, A's Delete empties them.
TEST_P(GraduationWindows, ARegisterDeleteFromAStaleListIsRefusedAndBsDiplomaKept)
{
    for (int n = 1; n <= 2; ++n)
        student(code(n), {});
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, Sovaoso = 'S0', Nguoiky = 'Cũ' WHERE MaL = ?"), {kClass});
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    const QString classes = QStringLiteral("'','%1'").arg(kClass);
    frmBangTN a(classes, kClass, QStringLiteral("Kế toán 20"));
    frmBangTN b(classes, kClass, QStringLiteral("Kế toán 20"));
    ASSERT_EQ(a.Grid->Rows(), 2);
    b.Grid->setCellText(rowOf(b.Grid, frmBangTN::colMaSV, code(1)), frmBangTN::colSohieu, QStringLiteral("501"));
    ASSERT_TRUE(b.Save());

    const auto kept = [this] {
        return count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND Sovaoso = 'S0' AND Nguoiky = 'Cũ'"), {kClass});
    };
    const int logs = logEntries();
    boxes.texts.clear();
    a.cmdDel_Click();
    EXPECT_TRUE(!boxes.texts.filter(QStringLiteral("vừa được sửa hoặc xóa ở máy khác hoặc cửa sổ khác. Chưa xóa dữ liệu nào")).isEmpty())
        << boxes.texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(kept(), 2);
    EXPECT_EQ(value(QStringLiteral("SELECT Sohieu FROM Sinhvien WHERE MaSV = ?"), {code(1)}).toString(), QStringLiteral("501"));
    EXPECT_EQ(logEntries(), logs);

    // Answered Yes: A reloaded; its Delete now goes through.
    a.cmdDel_Click();
    EXPECT_EQ(kept(), 0);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien WHERE MaL = ? AND (Sohieu IS NOT NULL OR Sovaoso IS NOT NULL)"), {kClass}), 0);
}

CAD_DB_TEST(GraduationWindows);

} // namespace graduation_test
