// The grade-entry window over a section: typed marks checked and the row's
// grades shown at once, the save, and the buttons the account's rights allow.
#include "../shared/MessageBoxes.h"
#include "results/frmNhapdiem.h"

#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "testkit/SchemaTest.h"

#include <QColor>
#include <QToolButton>

namespace gradeentry_window_test {

const QString kSv = QStringLiteral("C12ABC01_001");
const QString kSection = QStringLiteral("121CDM100101");

class EntryWindow : public testkit::SchemaTest {
protected:
    void SetUp() override
    {
        testkit::SchemaTest::SetUp();
        if (HasFatalFailure())
            return;
        m_user = gMaUser;
        m_staff = gLaQuantri;
        gMaUser = QStringLiteral("thuky");
        gLaQuantri = true;
        conn().exec(QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Maso, Holot, Ten) VALUES (?, 'C12ABC01', '001', 'Lê', 'An')"), {kSv});
        conn().exec(QStringLiteral("INSERT INTO Loaidiem (MaLD, Loaidiem, Viettat, TT) VALUES ('X1', 'A', 'CC', 1), ('X2', 'B', 'GK', 2)"));
        conn().exec(QStringLiteral("INSERT INTO Congthuc1CT (MaCT1, MaLD, Trongso) VALUES ('F1', 'X1', 0.2), ('F1', 'X2', 0.3)"));
        conn().exec(QStringLiteral("INSERT INTO LopHP (MaLHP, MaHK, MaHP, MaKND, MaCT1, Tenlop) VALUES (?, '121', '1001', 1, 'F1', 'Lớp')"),
                    {kSection});
        conn().exec(QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, TT, ThiL1) VALUES (?, ?, 1, 1)"), {kSv, kSection});
        conn().exec(QStringLiteral("INSERT INTO KetquaLopHP1 (MaLHP, MaSV, C01, C02) VALUES (?, ?, 6, 8)"), {kSection, kSv});
        conn().exec(QStringLiteral("INSERT INTO RightsLopHP (MaUser, MaLHP, Ok, Nochild, Expand) VALUES (?, ?, 1, 1, 1)"),
                    {gMaUser, kSection});
    }
    void TearDown() override
    {
        gMaUser = m_user;
        gLaQuantri = m_staff;
        testkit::SchemaTest::TearDown();
    }
    void grant(const QString &right)
    {
        conn().exec(QStringLiteral("INSERT INTO Rights (MaUser, MaND, Ok) VALUES (?, ?, 1)"), {gMaUser, right});
    }
    static bool enabled(const frmNhapdiem &w, const char *name)
    {
        return w.findChild<QToolButton *>(QLatin1String(name))->isEnabled();
    }

    QString m_user;
    bool m_staff = false;
};

TEST_P(EntryWindow, TypedMarksAreCheckedComputedAndSaved)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    Boxes boxes;
    frmNhapdiem w(kSection, {1, 1});
    bmSheet *g = w.grid();
    const int c01 = g->ColIndex(QStringLiteral("C01"));
    const int ct1 = g->ColIndex(QStringLiteral("CT1"));
    const int dhp1 = g->ColIndex(QStringLiteral("DHP1"));
    ASSERT_EQ(g->Rows(), 1);
    EXPECT_EQ(c01, 7);
    EXPECT_EQ(g->CellText(1, c01), QStringLiteral("6"));
    EXPECT_TRUE(g->CellEditable(1, ct1));
    EXPECT_FALSE(g->CellEditable(1, dhp1));
    EXPECT_FALSE(w.DaSua());

    g->setCellText(1, ct1, QStringLiteral("10.5"));
    emit g->CellEdited(1, ct1);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Điểm không hợp lệ.")});
    EXPECT_TRUE(g->CellText(1, ct1).isEmpty());
    EXPECT_TRUE(g->CellText(1, dhp1).isEmpty());

    g->setCellText(1, ct1, QStringLiteral("7"));
    emit g->CellEdited(1, ct1);
    EXPECT_EQ(g->CellText(1, dhp1), QStringLiteral("7.1"));
    EXPECT_EQ(g->CellText(1, g->ColIndex(QStringLiteral("DHPchu"))), QStringLiteral("B"));
    EXPECT_TRUE(w.DaSua());

    EXPECT_TRUE(w.SaveGrades());
    EXPECT_FALSE(w.DaSua());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT DHP FROM SinhvienLopHP WHERE MaSV = ?"), {kSv}).toFloat(), 7.1f);
}

TEST_P(EntryWindow, SavingTwiceAndRefreshingAfterASave)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    Boxes boxes;
    frmNhapdiem w(kSection, {1, 1});
    bmSheet *g = w.grid();
    const int c01 = g->ColIndex(QStringLiteral("C01"));
    const int ct1 = g->ColIndex(QStringLiteral("CT1"));
    g->setCellText(1, ct1, QStringLiteral("7.0"));
    emit g->CellEdited(1, ct1);
    ASSERT_TRUE(w.SaveGrades());
    // The grid shows the mark as stored.
    EXPECT_EQ(g->CellText(1, ct1), QStringLiteral("7"));
    g->setCellText(1, c01, QStringLiteral("6.50"));
    emit g->CellEdited(1, c01);
    EXPECT_TRUE(w.SaveGrades());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT C01 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).toFloat(), 6.5f);
    EXPECT_FALSE(w.DaSua());
    // No question was asked and no warning given; the refresh asks nothing either.
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
    w.findChild<QToolButton *>(QStringLiteral("cmdRefresh"))->click();
    EXPECT_TRUE(boxes.texts.isEmpty());
    EXPECT_EQ(g->CellText(1, c01), QStringLiteral("6.5"));
}

TEST_P(EntryWindow, ButtonsFollowTheRights)
{
    {
        const frmNhapdiem w(kSection, {1, 1});
        EXPECT_FALSE(enabled(w, "cmdSave"));
        EXPECT_FALSE(enabled(w, "cmdDel"));
        EXPECT_FALSE(enabled(w, "cmdPaste"));
        EXPECT_FALSE(w.grid()->CellEditable(1, w.grid()->ColIndex(QStringLiteral("CT1"))));
    }
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    const frmNhapdiem w(kSection, {1, 1});
    EXPECT_TRUE(enabled(w, "cmdSave"));
    // Delete clears the coursework marks too, which this account may not type.
    EXPECT_FALSE(enabled(w, "cmdDel"));
    EXPECT_FALSE(w.grid()->CellEditable(1, w.grid()->ColIndex(QStringLiteral("C01"))));
    EXPECT_TRUE(w.grid()->CellEditable(1, w.grid()->ColIndex(QStringLiteral("CT1"))));
}

TEST_P(EntryWindow, CheckCopyMismatchStopsTheSave)
{
    grant(QStringLiteral("QL_KQHT_NDL1_KTR"));
    grant(QStringLiteral("QL_KQHT_NDL1_THI"));
    conn().exec(QStringLiteral("INSERT INTO Users (MaUser, Doichung) VALUES ('doichung', 1), ('khac', 0)"));
    conn().exec(QStringLiteral("INSERT INTO KetquaLopHP1DC (MaLHP, MaSV, MaUser, C01, C02) VALUES (?, ?, 'doichung', 6, 9), "
                               "(?, ?, 'khac', 1, 1)"),
                {kSection, kSv, kSection, kSv});
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    frmNhapdiem w(kSection, {1, 1});
    bmSheet *g = w.grid();
    const int c01 = g->ColIndex(QStringLiteral("C01"));
    const int c02 = g->ColIndex(QStringLiteral("C02"));
    g->setCellText(1, g->ColIndex(QStringLiteral("CT1")), QStringLiteral("7"));
    EXPECT_FALSE(w.SaveGrades());
    EXPECT_EQ(boxes.texts.last(), QStringLiteral("Không khớp dữ liệu."));
    EXPECT_EQ(g->CellBackColor(1, c02), QColor(255, 128, 128));
    EXPECT_NE(g->CellBackColor(1, c01), QColor(255, 128, 128));
    EXPECT_TRUE(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).isNull());

    // Declining the comparison saves.
    boxes.answer = controls::AnsNo;
    EXPECT_TRUE(w.SaveGrades());
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT CT1 FROM KetquaLopHP1 WHERE MaSV = ?"), {kSv}).toFloat(), 7.0f);
}

CAD_DB_TEST(EntryWindow);

} // namespace gradeentry_window_test
