// Two workstations holding one record in their record windows, loaded before
// either saves, for every window of the record-form family: a save over a
// record changed elsewhere is refused with the window's message, naming the
// fields that changed, and can be reloaded; a record deleted elsewhere is not
// brought back, and its window never shows another record; Delete of a new
// record never saved deletes nothing; after the group's last record is
// deleted the window is in add mode, and its save never overwrites a record
// another workstation stored under the code it shows.
#include "StudentsDb.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/RecordForm.h"
#include "shared/controls/MessageBox.h"
#include "shared/modHoso.h"
#include "students/StudentRecord.h"
#include "teachers/TeacherRecord.h"
#include "testkit/Guard.h"

#include <QLineEdit>
#include <QTest>
#include <memory>

namespace stale_records_test {

using studentstest::StudentsDb;

// A member of the family: its form name, the argument naming the record and
// the group, the table and key column of its records.
struct Member {
    const char *form;
    const char *codeArg;
    const char *table;
    const char *key;
    QString group;
};

const Member kMembers[] = {
    {"frmHoso", "MaSV", "Sinhvien", "MaSV", QStringLiteral("C23CNT01")},
    {"frmHosoThS", "MaSV", "Sinhvien", "MaSV", QStringLiteral("C23CNT01")},
    {"frmHosoGV", "MaGV", "Giaovien", "MaGV", QStringLiteral("KTO")},
};

class StaleRecordWindows : public StudentsDb {
protected:
    void SetUp() override
    {
        StudentsDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        for (const char *right : {"QL_HS_GV_ADD", "QL_HS_GV_EDT", "QL_HS_GV_DEL"})
            row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QLatin1String(right)}, {"Ok", 1}});
        row("Donvi", {{"MaDV", QStringLiteral("KTO")}, {"Donvi", QStringLiteral("Khoa Kinh tế")}});
        m_unit = gKeyDV;
    }
    void TearDown() override
    {
        gKeyDV = m_unit;
        StudentsDb::TearDown();
    }
    // A stored record of the member's group: code group + serial.
    QString stored(const Member &m, int serial, const QString &ten)
    {
        if (QLatin1String(m.table) == QLatin1String("Giaovien")) {
            const QString code = m.group + QStringLiteral("%1").arg(serial, 3, 10, QLatin1Char('0'));
            row("Giaovien", {{"MaGV", code}, {"MaDV", m.group}, {"Holot", QStringLiteral("Lê")}, {"Ten", ten}, {"TT", serial},
                             {"Hoten", QStringLiteral("Lê ") + ten}, {"Maso", QStringLiteral("GV%1").arg(serial)}});
            return code;
        }
        const QString code = m.group + QStringLiteral("_%1").arg(serial, 3, 10, QLatin1Char('0'));
        // Numbered: a mended name is the same person, who reloads.
        student(code, QStringLiteral("Lê"), ten, serial, 0, QStringLiteral("2300%1").arg(serial));
        return code;
    }
    // A window of the member on the record (none: a new record of the group).
    std::unique_ptr<RecordForm> open(const Member &m, const QString &code)
    {
        forms::Args args{{QLatin1String(m.codeArg), code}, {QStringLiteral("Key"), m.group}};
        auto *w = qobject_cast<RecordForm *>(forms::create(QLatin1String(m.form), args));
        return std::unique_ptr<RecordForm>(w);
    }
    qint64 rows(const Member &m, const QString &where = QStringLiteral("1 = 1"), const db::Params &p = {})
    {
        return conn().scalar(QStringLiteral("SELECT count(*) FROM %1 WHERE %2").arg(QLatin1String(m.table), where), p).toLongLong();
    }
    QString tenOf(const Member &m, const QString &code)
    {
        return conn()
            .scalar(QStringLiteral("SELECT Ten FROM %1 WHERE %2 = ?").arg(QLatin1String(m.table), QLatin1String(m.key)), {code})
            .toString();
    }
    // Every record of the member's table with what hangs on it.
    // Deleted as a record window deletes its record, compared as it loaded it.
    void clear(const Member &m)
    {
        QStringList codes;
        conn().forEach(QStringLiteral("SELECT %1 FROM %2").arg(QLatin1String(m.key), QLatin1String(m.table)), {},
                       [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
        const studentrecord::FieldSet &fields = studentrecord::UndergraduateFields();
        for (const QString &code : std::as_const(codes))
            if (QLatin1String(m.table) == QLatin1String("Giaovien"))
                teacherrecord::DeleteRecord(code, teacherrecord::SnapshotOf(teacherrecord::LoadRecord(code, false)));
            else
                studentrecord::DeleteRecord(code, studentrecord::SnapshotOf(studentrecord::LoadRecord(code), fields), fields);
    }
    static void rename(RecordForm &w, const QString &name)
    {
        w.txtHoten->setText(name);
        w.DaSua = true;
    }
    QString m_unit;
};

TEST_P(StaleRecordWindows, AChangedRecordIsNotOverwrittenAndCanBeReloaded)
{
    for (const Member &m : kMembers) {
        SCOPED_TRACE(m.form);
        const QString code = stored(m, 1, QStringLiteral("An"));
        auto a = open(m, code), b = open(m, code);
        ASSERT_TRUE(a && b);
        rename(*b, QStringLiteral("Lê Bình"));
        ASSERT_TRUE(b->cmdSave_Click()) << boxes.texts.join(QLatin1Char('|')).toStdString();
        // A's save is refused and says so; with No its edits stay.
        rename(*a, QStringLiteral("Lê Cường"));
        boxes.texts.clear();
        boxes.answer = false;
        EXPECT_FALSE(a->cmdSave_Click());
        EXPECT_TRUE(boxes.saw(QStringLiteral("vừa được sửa ở máy khác hoặc cửa sổ khác"))) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(tenOf(m, code), QStringLiteral("Bình"));
        EXPECT_EQ(a->txtHoten->text(), QStringLiteral("Lê Cường"));
        EXPECT_TRUE(a->DaSua);
        // Yes loads it again; the next save writes over what it now shows.
        boxes.answer = true;
        EXPECT_FALSE(a->cmdSave_Click());
        EXPECT_EQ(a->txtHoten->text(), QStringLiteral("Lê Bình"));
        EXPECT_FALSE(a->DaSua);
        rename(*a, QStringLiteral("Lê Cường"));
        EXPECT_TRUE(a->cmdSave_Click());
        EXPECT_EQ(tenOf(m, code), QStringLiteral("Cường"));
        // A's own save is its new baseline: saving again passes.
        rename(*a, QStringLiteral("Lê Dũng"));
        EXPECT_TRUE(a->cmdSave_Click());
        // B, stale now, may not delete what A changed; it reloads instead.
        b->cmdDel_Click();
        EXPECT_EQ(rows(m, QStringLiteral("%1 = ?").arg(QLatin1String(m.key)), {code}), 1);
        EXPECT_EQ(b->txtHoten->text(), QStringLiteral("Lê Dũng"));
        clear(m);
    }
}

TEST_P(StaleRecordWindows, ARecordDeletedElsewhereIsNotBroughtBack)
{
    for (const Member &m : kMembers) {
        SCOPED_TRACE(m.form);
        const QString first = stored(m, 1, QStringLiteral("An")), second = stored(m, 2, QStringLiteral("Bình"));
        auto a = open(m, first), b = open(m, first);
        // Shown, to see it close; kept, to look at it after.
        a->setAttribute(Qt::WA_DeleteOnClose, false);
        a->show();
        b->cmdDel_Click();
        ASSERT_EQ(rows(m), 1);
        rename(*a, QStringLiteral("Lê Cường"));
        boxes.texts.clear();
        boxes.answer = false;
        EXPECT_FALSE(a->cmdSave_Click());
        // Named as the window showed him, never by his key.
        const QString said = boxes.texts.join(QLatin1Char('|'));
        EXPECT_TRUE(said.contains(QStringLiteral("Lê An vừa bị xóa ở máy khác hoặc cửa sổ khác"))) << said.toStdString();
        EXPECT_FALSE(said.contains(first)) << said.toStdString();
        EXPECT_EQ(rows(m), 1);
        EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM QTHoctap")).toInt(), 0);
        // Nạp lại (Delete refused as well): nothing stored to show, so the
        // window empties and closes, never showing the group's next record.
        boxes.answer = true;
        a->cmdDel_Click();
        EXPECT_EQ(rows(m), 1);
        EXPECT_TRUE(a->code().isEmpty());
        EXPECT_TRUE(a->txtHoten->text().isEmpty());
        EXPECT_EQ(a->navigation(), QStringList{second});
        EXPECT_TRUE(QTest::qWaitFor([&] { return !a->isVisible(); }, 2000));
        clear(m);
    }
}

// The record's code taken by another person (another number and name):
// the save is refused and Nạp lại closes the window, never showing him.
TEST_P(StaleRecordWindows, ARecordWhoseCodeAnotherTookClosesOnItsReload)
{
    for (const Member &m : kMembers) {
        SCOPED_TRACE(m.form);
        const QString code = stored(m, 1, QStringLiteral("An"));
        auto a = open(m, code);
        a->setAttribute(Qt::WA_DeleteOnClose, false);
        a->show();
        testkit::seeded(conn(),
                        QStringLiteral("UPDATE %1 SET Maso = 'N9999', Holot = 'Trần', Ten = 'Khác' WHERE %2 = ?")
                            .arg(QLatin1String(m.table), QLatin1String(m.key)),
                        {code});
        rename(*a, QStringLiteral("Lê Cường"));
        boxes.texts.clear();
        boxes.answer = true;
        EXPECT_FALSE(a->cmdSave_Click());
        EXPECT_EQ(tenOf(m, code), QStringLiteral("Khác"));
        EXPECT_TRUE(a->txtHoten->text().isEmpty());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !a->isVisible(); }, 2000));
        clear(m);
    }
}

TEST_P(StaleRecordWindows, TheRefusalNamesTheFieldsChangedElsewhere)
{
    for (const Member &m : kMembers) {
        SCOPED_TRACE(m.form);
        const QString code = stored(m, 1, QStringLiteral("An"));
        auto a = open(m, code);
        // Another workstation changed the birthplace, out of the user's sight.
        testkit::seeded(conn(), QStringLiteral("UPDATE %1 SET Noisinh = 'Huế' WHERE %2 = ?").arg(QLatin1String(m.table), QLatin1String(m.key)),
                        {code});
        rename(*a, QStringLiteral("Lê Cường"));
        boxes.texts.clear();
        boxes.answer = false;
        EXPECT_FALSE(a->cmdSave_Click());
        EXPECT_TRUE(boxes.saw(QStringLiteral("Lê An (Nơi sinh) vừa được sửa ở máy khác hoặc cửa sổ khác")))
            << boxes.texts.join(QLatin1Char('|')).toStdString();
        clear(m);
    }
}

// Nạp lại on a record that was changed, then deleted before the reload:
// the window says it is gone and closes, showing nobody else.
TEST_P(StaleRecordWindows, ARecordDeletedBeforeItsReloadClosesItsWindow)
{
    const Member &m = kMembers[0];
    const QString first = stored(m, 1, QStringLiteral("An"));
    stored(m, 2, QStringLiteral("Bình"));
    auto a = open(m, first);
    a->setAttribute(Qt::WA_DeleteOnClose, false);
    a->show();
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Noisinh = 'Huế' WHERE MaSV = ?"), {first});
    rename(*a, QStringLiteral("Lê Cường"));
    // The student is deleted elsewhere while the refusal waits for its answer.
    QStringList said;
    const controls::MessageHandler before = controls::setMessageHandler([&](const controls::MessageRequest &r) {
        said << r.text;
        if ((r.flags & 7) != controls::MsgReloadCancel)
            return int(controls::AnsOK);
        const studentrecord::FieldSet &fields = studentrecord::UndergraduateFields();
        studentrecord::DeleteRecord(first, studentrecord::SnapshotOf(studentrecord::LoadRecord(first), fields), fields);
        return int(controls::AnsYes);
    });
    EXPECT_FALSE(a->cmdSave_Click());
    controls::setMessageHandler(before);
    ASSERT_EQ(said.size(), 2) << said.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(said.at(1).contains(QStringLiteral("Lê An vừa bị xóa ở máy khác hoặc cửa sổ khác"))) << said.at(1).toStdString();
    EXPECT_TRUE(a->code().isEmpty());
    EXPECT_TRUE(a->txtHoten->text().isEmpty());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !a->isVisible(); }, 2000));
    clear(m);
}

TEST_P(StaleRecordWindows, DeleteOfANewRecordNeverSavedDeletesNothing)
{
    for (const Member &m : kMembers) {
        SCOPED_TRACE(m.form);
        stored(m, 1, QStringLiteral("An"));
        auto a = open(m, QString()), b = open(m, QString());
        ASSERT_TRUE(a->bThem && b->bThem);
        ASSERT_EQ(a->code(), b->code());
        // B stores its new record under the code both windows show.
        rename(*b, QStringLiteral("Lê Bình"));
        ASSERT_TRUE(b->cmdSave_Click());
        ASSERT_EQ(b->code(), a->code());
        boxes.texts.clear();
        a->cmdDel_Click();
        EXPECT_TRUE(boxes.saw(QStringLiteral("chưa được lưu"))) << boxes.texts.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(rows(m), 2);
        EXPECT_EQ(tenOf(m, b->code()), QStringLiteral("Bình"));
        EXPECT_TRUE(a->bThem);
        // A's save adds its own record under the next free code.
        rename(*a, QStringLiteral("Lê Cường"));
        ASSERT_TRUE(a->cmdSave_Click());
        EXPECT_NE(a->code(), b->code());
        EXPECT_EQ(tenOf(m, b->code()), QStringLiteral("Bình"));
        EXPECT_EQ(rows(m), 3);
        clear(m);
    }
}

TEST_P(StaleRecordWindows, AfterTheGroupsLastRecordIsDeletedTheWindowAdds)
{
    for (const Member &m : kMembers) {
        SCOPED_TRACE(m.form);
        const QString only = stored(m, 1, QStringLiteral("An"));
        auto a = open(m, only);
        a->cmdDel_Click();
        ASSERT_EQ(rows(m), 0);
        EXPECT_TRUE(a->bThem);
        EXPECT_EQ(a->code(), only);
        EXPECT_EQ(a->windowTitle().right(9), QStringLiteral("Không tên"));
        // Another workstation stores a record under the code A shows.
        stored(m, 1, QStringLiteral("Bình"));
        rename(*a, QStringLiteral("Lê Cường"));
        ASSERT_TRUE(a->cmdSave_Click());
        EXPECT_NE(a->code(), only);
        EXPECT_EQ(tenOf(m, only), QStringLiteral("Bình"));
        EXPECT_EQ(tenOf(m, a->code()), QStringLiteral("Cường"));
        clear(m);
    }
}

CAD_DB_TEST(StaleRecordWindows);

} // namespace stale_records_test
