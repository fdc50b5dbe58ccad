// The defence committees window on both engines: committees and defences
// round trip over three attempts, each save touching its own attempt only;
// the checks that refuse a save before anything is written; unsaved edits
// kept under their attempt; a teacher who sits on a committee cannot be
// deleted, and one deleted elsewhere is named by no save.
#include "../shared/MessageBoxes.h"
#include "ThesesDb.h"

#include "shared/StaleRefusal.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/DbError.h"
#include "shared/grid/GridSave.h"
#include "shared/modHoso.h"
#include "theses/frmHoidong.h"
#include "theses/modLuanvan.h"
#include "testkit/Guard.h"
#include "teachers/TeacherRecord.h"

namespace theses_test {

class Committees : public ThesesDb {
protected:
    // The column of a role code.
    static int roleColumn(const frmHoidong &w, const QString &role)
    {
        for (int c = frmHoidong::kFirstRole; c <= w.lastRoleColumn(); ++c)
            if (w.Grid->ColTag(c) == role)
                return c;
        return 0;
    }
    static void member(frmHoidong &w, int row, const QString &role, const QString &teacher)
    {
        w.Grid->setCurrentCell(row, roleColumn(w, role));
        w.cboGV->setListIndex(w.cboGV->FindItem(teacher, bmTxCombo::bmSItemText));
        w.cboGV_Click();
    }
    static void attempt(frmHoidong &w, int n)
    {
        w.cboLanthu->setListIndex(n - 1);
        w.cboLanthu_Click();
    }
    // "role=teacher" of a student's attempt, in role order.
    QStringList committee(int student, int lan)
    {
        QStringList out;
        conn().forEach(QStringLiteral("SELECT H.MaCTHD, H.MaGV FROM Hoidong H JOIN ChuctrachHD C ON C.MaCTHD = H.MaCTHD "
                                      "WHERE H.MaSV = ? AND H.Lanthu = ? ORDER BY C.TT"),
                       {sv(student), lan}, [&out](const QSqlQuery &q) { out << q.value(0).toString() + QLatin1Char('=') + q.value(1).toString(); });
        return out;
    }
    QVariant defence(int student, int lan, const char *column)
    {
        return value(QStringLiteral("SELECT %1 FROM Baove WHERE MaSV = ? AND Lanthu = ?").arg(QLatin1String(column)), {sv(student), lan});
    }
};

TEST_P(Committees, RoundTripOverThreeAttempts)
{
    Boxes boxes;
    {
        frmHoidong w(kClass);
        // The admitted students only; no role is used by the class yet.
        ASSERT_EQ(w.Grid->Rows(), 2);
        EXPECT_EQ(w.Grid->CellText(2, frmHoidong::colTen), QStringLiteral("Khôi"));
        for (int c = frmHoidong::kFirstRole; c <= w.lastRoleColumn(); ++c)
            EXPECT_FALSE(w.Grid->ColVisible(c));
        EXPECT_EQ(w.lastRoleColumn() - frmHoidong::kFirstRole + 1, 4);
        const QString teachers[3][3] = {{"KT_001", "KT_002", "KT_003"}, {"KT_002", "KT_003", "KT_004"}, {"KT_004", "KT_001", "KT_002"}};
        for (int lan = 1; lan <= 3; ++lan) {
            attempt(w, lan);
            EXPECT_EQ(w.attempt().number(), lan);
            member(w, 1, QStringLiteral("CT"), teachers[lan - 1][0]);
            member(w, 1, QStringLiteral("PB1"), teachers[lan - 1][1]);
            member(w, 1, QStringLiteral("TK"), teachers[lan - 1][2]);
            // The same teacher may sit on two students' committees.
            member(w, 2, QStringLiteral("CT"), teachers[lan - 1][0]);
            w.Grid->setCellText(1, w.colQDHoidong(), QStringLiteral("%1/QĐ-SĐH").arg(100 + lan));
            w.Grid->setCellText(1, w.colNgayQDHoidong(), QStringLiteral("0%1/05/2025").arg(lan));
            w.Grid->setCellText(1, w.colNgaybaove(), QStringLiteral("2%1/06/2025").arg(lan));
            w.Grid->setCellText(1, w.colGiobaove(), QStringLiteral("8g30"));
            w.Grid->setCellText(1, w.colDiadiem(), QStringLiteral("Phòng A.101 'Hội trường'"));
            ASSERT_TRUE(w.Save()) << lan;
        }
    }
    for (int lan = 1; lan <= 3; ++lan) {
        EXPECT_EQ(committee(1, lan).size(), 3) << lan;
        EXPECT_EQ(committee(2, lan).size(), 1) << lan;
        EXPECT_EQ(defence(1, lan, "QDHoidong").toString(), QStringLiteral("%1/QĐ-SĐH").arg(100 + lan));
        EXPECT_EQ(db::Value(defence(1, lan, "Ngaybaove")).toDate(), QDate(2025, 6, 20 + lan));
        EXPECT_EQ(db::Value(defence(1, lan, "NgayQDHoidong")).toDate(), QDate(2025, 5, lan));
        EXPECT_EQ(defence(1, lan, "Diadiembaove").toString(), QStringLiteral("Phòng A.101 'Hội trường'"));
        EXPECT_TRUE(defence(1, lan, "Ghichu").isNull());
        // A student with members but no defence field keeps no defence row.
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Baove WHERE MaSV = ? AND Lanthu = ?"), {sv(2), lan}), 0);
    }
    EXPECT_EQ(committee(1, 2), (QStringList{QStringLiteral("CT=KT_002"), QStringLiteral("PB1=KT_003"), QStringLiteral("TK=KT_004")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = 'Hội đồng chấm luận văn' AND Ghichu = 'Cao học QTKD 23 - L2'")), 1);

    // Reopened: the used roles are shown and attempt 2 loads its own rows;
    // clearing a member and every defence cell of attempt 2 deletes them
    // and leaves attempts 1 and 3 alone.
    frmHoidong w(kClass);
    EXPECT_TRUE(w.Grid->ColVisible(roleColumn(w, QStringLiteral("CT"))));
    EXPECT_FALSE(w.Grid->ColVisible(roleColumn(w, QStringLiteral("UV"))));
    EXPECT_EQ(w.Grid->CellData(1, roleColumn(w, QStringLiteral("CT"))), QStringLiteral("KT_001"));
    attempt(w, 2);
    EXPECT_EQ(w.Grid->CellText(1, roleColumn(w, QStringLiteral("PB1"))), QStringLiteral("Lê Văn Cường"));
    EXPECT_EQ(w.Grid->CellText(1, w.colNgaybaove()), QStringLiteral("22/06/2025"));
    w.Grid->SetCell(1, roleColumn(w, QStringLiteral("TK")), QString(), QString());
    for (int c = w.colQDHoidong(); c <= w.colGhichu(); ++c)
        w.Grid->setCellText(1, c, QString());
    ASSERT_TRUE(w.Save());
    EXPECT_EQ(committee(1, 2), (QStringList{QStringLiteral("CT=KT_002"), QStringLiteral("PB1=KT_003")}));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Baove WHERE MaSV = ? AND Lanthu = 2"), {sv(1)}), 0);
    EXPECT_EQ(committee(1, 3).size(), 3);
    EXPECT_EQ(defence(1, 1, "QDHoidong").toString(), QStringLiteral("101/QĐ-SĐH"));
    EXPECT_TRUE(boxes.texts.isEmpty()) << boxes.texts.join(QLatin1Char('|')).toStdString();
}

TEST_P(Committees, RefusedSavesWriteNothing)
{
    row("Hoidong", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"MaCTHD", QStringLiteral("CT")}, {"MaGV", QStringLiteral("KT_004")}});
    row("Baove", {{"MaSV", sv(1)}, {"Lanthu", 1}, {"QDHoidong", QStringLiteral("7/QĐ")}});
    const struct {
        const char *name;
        int field; // 0 defence date, 1 decision date, 2 the same teacher twice
        const char *message;
    } cases[] = {{"defence date", 0, "Ngày tháng không hợp lệ."},
                 {"decision date", 1, "Ngày tháng không hợp lệ."},
                 {"twice", 2, "Thành viên hội đồng bị trùng."}};
    for (const auto &c : cases) {
        frmHoidong w(kClass);
        const int before = logs();
        // The first student's edits would be written before the second's are read.
        member(w, 1, QStringLiteral("CT"), QStringLiteral("KT_001"));
        w.Grid->setCellText(1, w.colQDHoidong(), QStringLiteral("8/QĐ"));
        int col = 0;
        if (c.field == 0)
            w.Grid->setCellText(2, col = w.colNgaybaove(), QStringLiteral("31/02/2025"));
        else if (c.field == 1)
            w.Grid->setCellText(2, col = w.colNgayQDHoidong(), QStringLiteral("không rõ"));
        else {
            member(w, 2, QStringLiteral("CT"), QStringLiteral("KT_002"));
            member(w, 2, QStringLiteral("TK"), QStringLiteral("KT_002"));
            col = roleColumn(w, QStringLiteral("TK"));
        }
        Boxes boxes;
        EXPECT_FALSE(w.Save()) << c.name;
        ASSERT_EQ(boxes.texts.size(), 1) << c.name;
        EXPECT_TRUE(boxes.texts.first().startsWith(QString::fromUtf8(c.message))) << c.name;
        if (c.field < 2) {
            EXPECT_TRUE(boxes.texts.first().contains(QStringLiteral("Đỗ Văn Khôi (23QTK02)"))) << boxes.texts.first().toStdString();
        }
        EXPECT_EQ(w.Grid->Row(), 2) << c.name;
        EXPECT_EQ(w.Grid->Col(), col) << c.name;
        EXPECT_EQ(committee(1, 1), QStringList{QStringLiteral("CT=KT_004")}) << c.name;
        EXPECT_EQ(defence(1, 1, "QDHoidong").toString(), QStringLiteral("7/QĐ")) << c.name;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong WHERE MaSV = ?"), {sv(2)}), 0) << c.name;
        EXPECT_EQ(logs(), before) << c.name;
    }
}

TEST_P(Committees, UnsavedEditsAreSavedUnderTheirAttempt)
{
    frmHoidong w(kClass);
    member(w, 1, QStringLiteral("PB1"), QStringLiteral("KT_003"));
    Boxes boxes;
    boxes.answer = controls::AnsYes;
    attempt(w, 3);
    EXPECT_EQ(boxes.texts, QStringList{QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?")});
    EXPECT_EQ(committee(1, 1), QStringList{QStringLiteral("PB1=KT_003")});
    EXPECT_TRUE(committee(1, 3).isEmpty());
    EXPECT_EQ(w.attempt().number(), 3);
    EXPECT_TRUE(w.Grid->CellData(1, roleColumn(w, QStringLiteral("PB1"))).isEmpty());

    // A refused save keeps the edits and the attempt they belong to.
    member(w, 1, QStringLiteral("CT"), QStringLiteral("KT_001"));
    member(w, 1, QStringLiteral("TK"), QStringLiteral("KT_001"));
    attempt(w, 2);
    EXPECT_EQ(w.attempt().number(), 3);
    EXPECT_EQ(w.cboLanthu->ListIndex(), 2);
    EXPECT_EQ(w.Grid->CellData(1, roleColumn(w, QStringLiteral("TK"))), QStringLiteral("KT_001"));
    EXPECT_TRUE(committee(1, 3).isEmpty());
}

// The teacher's delete as his record window makes it, compared as it loaded him.
void deleteTeacher(const QString &maGV)
{
    teacherrecord::DeleteRecord(maGV, teacherrecord::SnapshotOf(teacherrecord::LoadRecord(maGV, false)));
}

TEST_P(Committees, ATeacherOnACommitteeOrSupervisingCannotBeDeleted)
{
    {
        frmHoidong w(kClass);
        member(w, 2, QStringLiteral("UV"), QStringLiteral("KT_003"));
        ASSERT_TRUE(w.Save());
    }
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaGVHD = 'KT_002' WHERE MaSV = ?"), {sv(3)});
    for (const char *teacher : {"KT_003", "KT_002"}) {
        EXPECT_THROW(deleteTeacher(QLatin1String(teacher)), db::DbError) << teacher;
        EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = ?"), {QLatin1String(teacher)}), 1);
    }
    EXPECT_EQ(committee(2, 1), QStringList{QStringLiteral("UV=KT_003")});
    // A teacher on no committee and supervising nobody goes.
    deleteTeacher(QStringLiteral("KT_004"));
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Giaovien WHERE MaGV = 'KT_004'")), 0);
}

// A window that named a teacher another workstation deleted since saves
// nothing: no committee member or supervisor names a teacher who is gone.
// The shared refusal says so and offers the reload.
TEST_P(Committees, ASaveNamingATeacherDeletedElsewhereWritesNothing)
{
    const QString refusal = QStringLiteral("Giáo viên KT_004 vừa bị xóa ở máy khác hoặc cửa sổ khác sau khi bạn mở. "
                                           "Thay đổi của bạn chưa được lưu.");
    {
        frmHoidong w(kClass);
        member(w, 2, QStringLiteral("UV"), QStringLiteral("KT_004"));
        deleteTeacher(QStringLiteral("KT_004"));
        Boxes boxes;
        boxes.answer = controls::AnsCancel;
        EXPECT_FALSE(w.Save());
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.at(0).startsWith(refusal)) << boxes.texts.at(0).toStdString();
        EXPECT_TRUE(boxes.texts.at(0).contains(refusal::reloadOffer()));
    }
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Hoidong")), 0);

    // The topic save the same way, its supervisor newly named.
    ASSERT_TRUE(value(QStringLiteral("SELECT MaGVHD FROM Sinhvien WHERE MaSV = ?"), {sv(1)}).isNull());
    const gridsave::Table topics = modLuanvan::BangDetai({}, persons::read(conn(), persons::Kind::Teacher, {QStringLiteral("KT_004")}));
    gridsave::Row r;
    r.key = QStringList{sv(1)};
    r.name = sv(1);
    r.person = persons::find(persons::read(conn(), persons::Kind::Student, {sv(1)}), sv(1));
    for (int i = 0; i < topics.fields.size(); ++i) {
        r.loaded << QString();
        r.values << (topics.fields.at(i) == QLatin1String("MaGVHD") ? QStringLiteral("KT_004") : QString());
    }
    QVector<gridsave::Row> rows{r};
    try {
        gridsave::save(topics, rows);
        ADD_FAILURE() << "saved";
    } catch (const gridsave::Stale &e) {
        EXPECT_EQ(e.text(), refusal);
    }
    EXPECT_TRUE(value(QStringLiteral("SELECT MaGVHD FROM Sinhvien WHERE MaSV = ?"), {sv(1)}).isNull());
}

CAD_DB_TEST(Committees);

} // namespace theses_test
