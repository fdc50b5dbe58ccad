// The class list on both engines: the report of a class, its major and its
// course year read back with pdftotext (the chosen columns, names for codes,
// the parents' names, blank columns and rows, the signature); conditions and
// sort criteria kept as structured choices whose typed values stay values;
// the set-based read proven against one query per cell; the print dialog's
// checks and what it stores.
#include "ListsDb.h"
#include "testkit/Guard.h"

#include "lists/ClassList.h"
#include "lists/frmOptDSLop.h"
#include "lists/rptDSLop.h"
#include "reports/Layout.h"
#include "reports/Render.h"
#include "reports/frmPrev.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "testkit/Tools.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace classlist_test {

using classlist::Connector;
using classlist::PrintCondition;

// Adds areas, parents and extra column rows to the seeded students, and gives the tests helpers
// that build a request, load its rows as text, or print it and read the PDF back.
class ClassList : public ListsDb {
protected:
    void SetUp() override
    {
        ListsDb::SetUp();
        if (HasFatalFailure())
            return;
        row("Khuvuc", {{"MaKV", "KV1"}, {"Khuvuc", "Khu vực 1"}});
        // Only students of C12ABC01 get an area. The others keep Null, so the tests meet both
        // filled and empty area cells.
        testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET MaKV = 'KV1' WHERE MaSV LIKE 'C12ABC01%'"));
        // The first student has both parents, the second only a mother and the rest nobody, which
        // gives the father and mother columns different gaps.
        row("QuanheGD", {{"MaSV", "C12ABC01_001"}, {"MaQH", "BO"}, {"Hoten", "Nguyễn Văn Cha"}, {"Nghenghiep", "Nông dân"}, {"TT", 1}});
        row("QuanheGD", {{"MaSV", "C12ABC01_001"}, {"MaQH", "ME"}, {"Hoten", "Lê Thị Mẹ"}, {"TT", 2}});
        row("QuanheGD", {{"MaSV", "C12ABC01_002"}, {"MaQH", "ME"}, {"Hoten", "Trần Thị Mẹ"}, {"Nghenghiep", "Giáo viên"}, {"TT", 1}});
        // The family and catalogue rows of the column set, as an installation may have them.
        for (const auto &[table, field, caption] : {std::tuple{"QuanheGD", "Hotencha", "Họ tên cha"}, {"QuanheGD", "Nghenghiepme", "Nghề mẹ"},
                                                    {"Khuvuc", "MaKV", "Khu vực"}})
            row("TabCfg", {{"TblName", table}, {"FldName", field}, {"Tengoi", QString::fromUtf8(caption)},
                           {"TenCot", QString::fromUtf8(caption)}, {"Show", 0}, {"InDS", 0}, {"STT", 90}, {"Type", 0}});
        testkit::seeded(conn(), QStringLiteral("UPDATE Baocao SET Noiky = ?, Nguoiky = ?, CVNguoiky = ? WHERE MaBC = 'DSLOP'"),
                    {QStringLiteral("Hà Nội"), QStringLiteral("Trần Văn Ký"), QStringLiteral("HIỆU TRƯỞNG")});
        // Number of blank rows printed after the students: four students give six rows, and none
        // give two. ListsDb::TearDown restores the saved value.
        gRowAdds = 2;
    }
    // A stored column of the set by its field (and table).
    classlist::SetRow column(const char *field, const char *table = "SinhVien", int width = 60)
    {
        // The loop variable is a copy, so switching the column on and setting its width affects
        // the request only, not the stored set.
        for (classlist::SetRow r : classlist::LoadSet())
            if (r.fldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0
                && r.tblName.compare(QLatin1String(table), Qt::CaseInsensitive) == 0) {
                r.inDs = true;
                r.wdth = width;
                return r;
            }
        // This failure does not stop the test. It goes on with a default row, so look at the field
        // name reported here before any later mismatch.
        ADD_FAILURE() << field;
        return {};
    }
    // A column with a title but no stored row behind it. Its cells are expected to be empty in
    // every row.
    classlist::SetRow blank(const QString &title)
    {
        classlist::SetRow r;
        r.tblName = QStringLiteral("SinhVien");
        r.fldName = QStringLiteral("xxx");
        r.tencot = title;
        r.inDs = true;
        r.wdth = 80;
        return r;
    }
    const classlist::SetRow &offered(const char *field)
    {
        // The static list keeps the returned reference alive after the call, but the next call
        // refills it. Copy what is needed from one result before asking for another, as condition
        // does.
        static QVector<classlist::SetRow> all;
        all = classlist::Offered();
        for (const classlist::SetRow &r : all)
            if (r.fldName.compare(QLatin1String(field), Qt::CaseInsensitive) == 0)
                return r;
        ADD_FAILURE() << field;
        return all.first();
    }
    PrintCondition condition(Connector c, const char *field, const char *op, const QString &value, bool approx = false)
    {
        const classlist::SetRow &r = offered(field);
        PrintCondition p;
        p.connector = c;
        p.columnId = r.id;
        p.fldName = r.fldName;
        p.type = r.type;
        p.op = QLatin1String(op);
        p.value = value;
        p.approx = approx;
        return p;
    }
    // Each row becomes one string with its cells joined by a bar. An empty last cell leaves the
    // bar at the end, so a man's name and sex read "An|".
    QStringList names(const classlist::Request &q)
    {
        QStringList out;
        for (const QStringList &r : classlist::LoadRows(q))
            out << r.join(QLatin1Char('|'));
        return out;
    }
    // Prints the request to a file and returns its text. The cast holds only while MakeRptDSLop
    // builds an rptDSLop. The same file name is used for each call in a test, so only the latest
    // PDF is kept.
    QString pdf(const classlist::Request &q, int *rows = nullptr)
    {
        const report::PreparedReport p = MakeRptDSLop(q);
        if (rows)
            *rows = static_cast<rptDSLop *>(p.report.get())->studentRows() + static_cast<rptDSLop *>(p.report.get())->spareRows();
        const QString file = m_dir.filePath(QStringLiteral("dslop.pdf"));
        report::exportPdf(report::Layout(*p.report).run(), file);
        // The layout option keeps the cells of a table row on one text line, which numbered relies
        // on.
        return testkit::pdfText(file, {QStringLiteral("-layout")});
    }
    static QStringList numbered(const QString &text)
    {
        QStringList out;
        // Matches a line that starts with a number followed by space and more text. Headings and
        // unnumbered blank rows fall out, and simplified then reduces column gaps to one space, so
        // an empty cell leaves no trace in the result.
        static const QRegularExpression line(QStringLiteral("^\\s*(\\d+)\\s+(\\S.*)$"));
        for (const QString &l : text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch m = line.match(l);
            if (m.hasMatch())
                out << m.captured(1) + QLatin1Char(' ') + m.captured(2).simplified();
        }
        return out;
    }
    QTemporaryDir m_dir;
};

TEST_P(ClassList, TheClassItsMajorAndItsCourseYearReadBackFromThePdf)
{
    classlist::Request q;
    q.maL = QStringLiteral("C12ABC01");
    q.columns = {column("Maso"), column("Holot", "SinhVien", 110), column("Ten"), column("Gioitinh", "SinhVien", 40),
                 column("MaDT"), column("MaKV", "Khuvuc", 80), column("Hotencha", "QuanheGD", 120), blank(QStringLiteral("Ký nhận"))};
    int rows = 0;
    const QString text = pdf(q, &rows);
    EXPECT_TRUE(text.contains(QStringLiteral("DANH SÁCH SINH VIÊN"))) << text.toStdString();
    // A title wider than its column wraps onto a second line ("Mã số" / "SV").
    for (const char *heading : {"Mã số", "Họ lót", "Tên", "Nữ", "Dân tộc", "Khu vực", "Họ tên cha", "Ký nhận", "HIỆU TRƯỞNG", "Trần Văn Ký"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(heading))) << heading << text.toStdString();
    // Four students of the shown status in class order, then two blank rows
    // that carry no number; names instead of codes.
    EXPECT_EQ(rows, 6);
    const QStringList lines = numbered(text);
    // Has to be fatal, because the lines below index entries 0 to 3.
    ASSERT_GE(lines.size(), 4) << text.toStdString();
    // The column headed "Nữ" marks the women only.
    EXPECT_EQ(lines.at(0), QStringLiteral("1 SV001 Nguyễn Văn An Kinh Khu vực 1 Nguyễn Văn Cha"));
    EXPECT_EQ(lines.at(1), QStringLiteral("2 SV002 Trần Thị Bình x Tày Khu vực 1"));
    // Two ways to an empty "Dân tộc" cell: this student has no code at all, while the next has
    // code 09, whose catalogue row lacks a name.
    EXPECT_EQ(lines.at(2), QStringLiteral("3 SV003 Lê O'Brien Khu vực 1"));
    EXPECT_EQ(lines.at(3), QStringLiteral("4 SV004 Phạm Lan 50% x Khu vực 1"));
    // This student has status 1 and the fixture shows only status 0, so four of the class's five
    // students are listed.
    EXPECT_FALSE(text.contains(QStringLiteral("Thu_Hà")));
    // One report has been made so far, hence one log row. Keep this check ahead of the further
    // reports below.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = ?"), {QStringLiteral("In DS lớp")}), 1);

    // The class's major, then its course year: every class sharing the code's
    // start, by place in the class whatever the class.
    q.scope = 1;
    q.columns = {column("Maso"), column("Ten")};
    const QString major = pdf(q);
    // Four shown students of C12ABC01 and three of C12ABC02.
    EXPECT_EQ(numbered(major).size(), 7) << major.toStdString();
    // By place the two classes interleave: 1, 1, 2, 2, 3. The third student of C12ABC01 is
    // therefore number 5, and the running number is not the place in the class.
    EXPECT_TRUE(numbered(major).contains(QStringLiteral("5 SV003 O'Brien"))) << major.toStdString();
    EXPECT_EQ(names(q), (QStringList{QStringLiteral("SV001|An"), QStringLiteral("SVB001|Anh"), QStringLiteral("SV002|Bình"),
                                     QStringLiteral("SVB002|Cường"), QStringLiteral("SV003|O'Brien"),
                                     QStringLiteral("SVB003|Xa'; drop table Sinhvien; --"), QStringLiteral("SV004|Lan 50%")}));
    q.scope = 2;
    q.maL = QStringLiteral("C13ABC01");
    const QString year = pdf(q);
    EXPECT_TRUE(year.contains(QStringLiteral("KHÓA 13"))) << year.toStdString();
    // C13 has a single class with a single student, so nobody from the C12 classes may appear.
    EXPECT_EQ(numbered(year), (QStringList{QStringLiteral("1 SVC001 Hà")}));
    // Nobody left: the headings, the titles and the blank rows.
    q.conditions = {condition(Connector::None, "Ten", "Like N", QStringLiteral("Không ai"))};
    const QString none = pdf(q, &rows);
    // No student matches the name, so only the two blank rows remain.
    EXPECT_EQ(rows, 2);
    EXPECT_TRUE(none.contains(QStringLiteral("Mã số")));
    EXPECT_TRUE(numbered(none).isEmpty());
}

TEST_P(ClassList, ConditionsAndSortsStayValuesInsideTheirScope)
{
    classlist::Request q;
    q.maL = QStringLiteral("C12ABC01");
    q.scope = 1;
    q.columns = {column("Ten")};
    // Each case lists the names left of the seven shown students of the major, in place order. "7
    // điểm" counts as 7 and keeps marks 7.5, 7 and 9. In the last case the women with a mark above
    // 5 are Lan 50% alone, as Bình has exactly 5 and Anh 4. The Or part names Hà, who is in
    // another course year, and Thu_Hà is no exact match.
    const struct {
        const char *name;
        QVector<PrintCondition> conds;
        QStringList expected;
    } cases[] = {
        {"exact text, any case", {condition(Connector::None, "Ten", "Like N", QStringLiteral("an"))}, {QStringLiteral("An")}},
        {"approximate", {condition(Connector::None, "Ten", "Like N", QStringLiteral("an"), true)},
         {QStringLiteral("An"), QStringLiteral("Anh"), QStringLiteral("Lan 50%")}},
        {"a quote", {condition(Connector::None, "Ten", "Like N", QStringLiteral("O'Brien"))}, {QStringLiteral("O'Brien")}},
        {"a percent sign", {condition(Connector::None, "Ten", "Like N", QStringLiteral("%"), true)}, {QStringLiteral("Lan 50%")}},
        {"SQL in the value", {condition(Connector::None, "Ten", "Like N", QStringLiteral("'; drop table"), true)},
         {QStringLiteral("Xa'; drop table Sinhvien; --")}},
        {"a number", {condition(Connector::None, "Mon1", ">=", QStringLiteral("7 điểm"))},
         {QStringLiteral("An"), QStringLiteral("Cường"), QStringLiteral("O'Brien")}},
        {"a date", {condition(Connector::None, "Ngaysinh", "<", QStringLiteral("1/1/1996"))}, {QStringLiteral("An"), QStringLiteral("Bình")}},
        // "And" binds before "Or", and no "Or" leaves the scope or the shown statuses.
        {"and before or",
         {condition(Connector::None, "Gioitinh", "=", QStringLiteral("1")), condition(Connector::And, "Mon1", ">", QStringLiteral("5")),
          condition(Connector::Or, "Ten", "Like N", QStringLiteral("Hà"))},
         {QStringLiteral("Lan 50%")}},
    };
    for (const auto &c : cases) {
        q.conditions = c.conds;
        EXPECT_EQ(names(q), c.expected) << c.name;
    }
    // All nine students are still there after a value containing a drop statement was used as a
    // condition.
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Sinhvien")), students().size());
    // The readable form of a condition, as the dialog lists it: an approximate value stands
    // between percent signs.
    EXPECT_EQ(condition(Connector::Or, "Ten", "Like N", QStringLiteral("a"), true).text(), QStringLiteral("Or Ten Like N'%a%'"));
    // The number is read from the start of the text and written in its short form, so "7.50x"
    // shows as 7.5.
    EXPECT_EQ(condition(Connector::And, "Mon1", ">=", QStringLiteral("7.50x")).text(), QStringLiteral("And Mon1 >=7.5"));

    // Sorting: descending names in Vietnamese order, then place.
    q.conditions.clear();
    q.scope = 1;
    q.columns = {column("Ten"), column("Gioitinh")};
    // The order of the criteria counts. Sex ascending comes first, putting the men with their
    // empty cell ahead of the women marked x, and names then run downwards inside each group.
    q.sorts = {{offered("Gioitinh").id, QStringLiteral("Gioitinh"), false}, {offered("Ten").id, QStringLiteral("Ten"), true}};
    EXPECT_EQ(names(q), (QStringList{QStringLiteral("Xa'; drop table Sinhvien; --|"), QStringLiteral("O'Brien|"),
                                     QStringLiteral("Cường|"), QStringLiteral("An|"), QStringLiteral("Lan 50%|x"),
                                     QStringLiteral("Bình|x"), QStringLiteral("Anh|x")}));
    // A criterion naming what the set does not offer is refused.
    q.sorts = {{offered("Ten").id, QStringLiteral("Ten; DELETE FROM Sinhvien"), false}};
    // The id belongs to a real column, so the refusal must come from the field name that does not
    // fit it.
    EXPECT_THROW(classlist::LoadRows(q), db::DbError);
}

// The set-based read against the plain one: each cell by its own query.
TEST_P(ClassList, EveryCellMatchesItsOwnQuery)
{
    // Widens the shown statuses so that the student with status 1 is read too, giving eight
    // students of course year C12.
    gTinhtrangHienthi = QStringLiteral("0,1");
    classlist::Request q;
    q.maL = QStringLiteral("C12ABC02");
    q.scope = 2;
    q.columns = {column("MaSV"), column("Holot"), column("Gioitinh"), column("Ngaysinh"), column("MaDT"), column("Mon1"),
                 column("MaKV", "Khuvuc"), column("Hotencha", "QuanheGD"), column("Nghenghiepme", "QuanheGD"), blank(QStringLiteral("x"))};
    const QVector<QStringList> rows = classlist::LoadRows(q);
    // Rows are paired with these codes by index, so this query has to use the same scope, statuses
    // and order as the list.
    const QStringList order = codes(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaSV LIKE 'C12%' AND Tinhtrang IN (0, 1) ORDER BY TT, MaSV"));
    ASSERT_EQ(rows.size(), order.size());
    // Turns Null into an empty string, which is how the list shows a missing value.
    const auto one = [this](const QString &sql, const QString &key) {
        const QVariant v = value(sql, {key});
        return v.isNull() ? QString() : db::Value(v).toString();
    };
    for (int i = 0; i < rows.size(); ++i) {
        const QString maSV = order.at(i);
        const QString sex = one(QStringLiteral("SELECT Gioitinh FROM Sinhvien WHERE MaSV = ?"), maSV);
        const QVariant born = value(QStringLiteral("SELECT Ngaysinh FROM Sinhvien WHERE MaSV = ?"), {maSV});
        const QString dt = one(QStringLiteral("SELECT MaDT FROM Sinhvien WHERE MaSV = ?"), maSV);
        const QString kv = one(QStringLiteral("SELECT MaKV FROM Sinhvien WHERE MaSV = ?"), maSV);
        // Follows the order of q.columns above, so a column added there needs its value here. Sex
        // gives x for anything but 0 or Null, a missing code gives an empty cell without a
        // look-up, and the last entry is the blank column.
        const QStringList expected{
            maSV,
            one(QStringLiteral("SELECT Holot FROM Sinhvien WHERE MaSV = ?"), maSV),
            sex.isEmpty() || sex.toInt() == 0 ? QString() : QStringLiteral("x"),
            born.isNull() ? QString() : db::Value(born).toDate().toString(QStringLiteral("dd/MM/yyyy")),
            dt.isEmpty() ? QString() : one(QStringLiteral("SELECT Dantoc FROM Dantoc WHERE MaDT = ?"), dt),
            one(QStringLiteral("SELECT Mon1 FROM Sinhvien WHERE MaSV = ?"), maSV),
            kv.isEmpty() ? QString() : one(QStringLiteral("SELECT Khuvuc FROM Khuvuc WHERE MaKV = ?"), kv),
            one(QStringLiteral("SELECT Hoten FROM QuanheGD WHERE MaQH = 'BO' AND MaSV = ?"), maSV),
            one(QStringLiteral("SELECT Nghenghiep FROM QuanheGD WHERE MaQH = 'ME' AND MaSV = ?"), maSV),
            QString()};
        EXPECT_EQ(rows.at(i), expected) << maSV.toStdString();
    }
}

// One dialog is taken through sorting, conditions and columns, and later steps build on earlier
// ones: the sort picked at the start is still expected in the final request.
TEST_P(ClassList, TheDialogChecksSortsAndStoresChoicesOnlyWithTheRight)
{
    gKeyLSH = QStringLiteral("C12ABC01");
    // The table is part of the search, since a field name alone need not single out one row of
    // TabCfg.
    const auto idOf = [this](const char *field) {
        return QString::number(value(QStringLiteral("SELECT ID FROM TabCfg WHERE FldName = ? AND TblName = 'SinhVien'"), {QLatin1String(field)}).toLongLong());
    };
    // Grid rows count from 1, which leaves 0 free to mean not found.
    const auto rowOf = [](const frmOptDSLop &d, const QString &id) {
        for (int r = 1; r <= d.Grid->Rows(); ++r)
            if (d.Grid->CellText(r, frmOptDSLop::colID) == id)
                return r;
        return 0;
    };
    frmOptDSLop d;
    const int ten = rowOf(d, idOf("Ten"));
    ASSERT_GT(ten, 0);
    // Sorting on a column not in use is refused with the criterion's number.
    d.cboTcSx[1]->setListIndex(d.cboTcSx[1]->FindItem(idOf("Ten"), bmTxCombo::bmSItemData));
    d.Grid->SetCell(ten, frmOptDSLop::colUse, QStringLiteral("0"));
    EXPECT_FALSE(d.cmdOk_Click());
    EXPECT_EQ(messages.last(), QStringLiteral("Không tìm thấy cột làm Tiêu chuẩn 2 trong các cột được chọn."));

    // Conditions: the list never starts with a connector.
    d.cboDk->setListIndex(d.cboDk->FindItem(idOf("Ten"), bmTxCombo::bmSItemData));
    d.cboDk_Click();
    EXPECT_FALSE(d.optAnd->isEnabled());
    d.txtGiatri->setText(QStringLiteral("   "));
    d.cmdAddDk_Click();
    // A value of spaces only adds no condition.
    EXPECT_EQ(d.GridDk->Rows(), 0);
    d.txtGiatri->setText(QStringLiteral(" An "));
    d.cmdAddDk_Click();
    d.optOr->setChecked(true);
    d.chkGandung->setChecked(true);
    d.txtGiatri->setText(QStringLiteral("h"));
    d.cmdAddDk_Click();
    EXPECT_EQ(d.GridDk->CellText(2, 1), QStringLiteral("Or Ten Like N'%h%'"));
    d.GridDk->setRow(1);
    // Removing the first condition moves the "Or" one to the top. It must lose its connector both
    // in the shown text and in the structured list, which the next checks read separately.
    d.cmdDelDk_Click();
    EXPECT_EQ(d.GridDk->Rows(), 1);
    EXPECT_EQ(d.GridDk->CellText(1, 1), QStringLiteral("Ten Like N'%h%'"));
    EXPECT_EQ(d.printConditions().first().connector, Connector::None);

    // Moving keeps the running numbers; a blank column is printed, never stored.
    d.Grid->setRow(1);
    // The first row has nothing above it, so moving it up must leave number 1 in place.
    d.cmdPrev_Click();
    EXPECT_EQ(d.Grid->CellText(1, frmOptDSLop::colStt), QStringLiteral("1"));
    d.cmdAdd_Click();
    // The new column is appended at the end, so the row count is its row number. For the same
    // reason it is the last column of the request.
    const int added = d.Grid->Rows();
    d.Grid->SetCell(added, frmOptDSLop::colUse, QStringLiteral("1"));
    d.Grid->SetCell(added, frmOptDSLop::colName, QStringLiteral("Chữ ký"));
    d.Grid->SetCell(added, frmOptDSLop::colWidth, QStringLiteral("90"));
    // Uses the row number found at the start, which holds only while no step in between moves this
    // column.
    d.Grid->SetCell(ten, frmOptDSLop::colUse, QStringLiteral("1"));
    d.Grid->SetCell(ten, frmOptDSLop::colName, QStringLiteral("Tên gọi"));
    d.Grid->SetCell(ten, frmOptDSLop::colWidth, QStringLiteral("75"));
    const classlist::Request q = d.request();
    EXPECT_EQ(q.columns.last().tencot, QStringLiteral("Chữ ký"));
    // The sort refused earlier was never unpicked. It is valid again now that its column is back
    // in use.
    EXPECT_EQ(q.sorts.size(), 1);
    const int before = count(QStringLiteral("SELECT count(*) FROM TabCfg"));

    // Without the column-set right the choices are printed but not stored.
    grant({});
    // A missing right does not block the print: the dialog succeeds and opens its preview, while
    // the row count and the width typed as 75 stay out of TabCfg.
    ASSERT_TRUE(d.cmdOk_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg")), before);
    EXPECT_EQ(value(QStringLiteral("SELECT Wdth FROM TabCfg WHERE ID = ?"), {idOf("Ten")}).toInt() == 75, false);
    frmPrev *preview = nullptr;
    // The dialog hands back no preview, so it is looked up among the application's top-level
    // windows.
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<frmPrev *>(top))
            preview = p;
    ASSERT_NE(preview, nullptr);
    EXPECT_EQ(gMaNDBaocao, QStringLiteral("BC_DSLOP"));
    preview->close();
    preview->deleteLater();

    // With it, the stored rows keep their new name, width and place; the title stays.
    grant({QStringLiteral("QL_HS_SV_EDT")});
    // A second dialog starts from the stored set, as none of the first one's choices were saved.
    frmOptDSLop again;
    const int r = rowOf(again, idOf("Ten"));
    again.Grid->SetCell(r, frmOptDSLop::colUse, QStringLiteral("1"));
    again.Grid->SetCell(r, frmOptDSLop::colName, QStringLiteral("Tên gọi"));
    again.Grid->SetCell(r, frmOptDSLop::colWidth, QStringLiteral("75"));
    // The cell takes a caption and a code. The code 2 is what ends up in Algn, as the joined row
    // below shows.
    again.Grid->SetCell(r, frmOptDSLop::colAlign, QStringLiteral("Center"), QStringLiteral("2"));
    again.cmdAdd_Click();
    ASSERT_TRUE(again.cmdOk_Click());
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM TabCfg")), before);
    // The typed name goes to Tengoi while TenCot keeps "Tên". In the expected text 75 is the
    // width, 2 the alignment and 1 the mark for a column in use.
    EXPECT_EQ(codes(QStringLiteral("SELECT Tengoi || '|' || Wdth || '|' || Algn || '|' || InDS || '|' || TenCot FROM TabCfg WHERE ID = ?"),
                    {idOf("Ten")}),
              QStringList{QStringLiteral("Tên gọi|75|2|1|Tên")});
    // The helper serves here to read one integer: the stored place must equal the row in the grid.
    EXPECT_EQ(count(QStringLiteral("SELECT STT FROM TabCfg WHERE ID = ?"), {idOf("Ten")}), r);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<frmPrev *>(top)) {
            p->close();
            p->deleteLater();
        }
}

// Two workstations with the dialog open: the second's choices of a column
// the first stored meanwhile are refused, and the first's stay.
TEST_P(ClassList, TheChoicesOfAColumnChangedElsewhereAreRefused)
{
    gKeyLSH = QStringLiteral("C12ABC01");
    grant({QStringLiteral("QL_HS_SV_EDT")});
    const QString id =
        QString::number(value(QStringLiteral("SELECT ID FROM TabCfg WHERE FldName = 'Ten' AND TblName = 'SinhVien'")).toLongLong());
    const auto choose = [&id](frmOptDSLop &d, const char *width) {
        for (int r = 1; r <= d.Grid->Rows(); ++r)
            if (d.Grid->CellText(r, frmOptDSLop::colID) == id) {
                d.Grid->SetCell(r, frmOptDSLop::colUse, QStringLiteral("1"));
                d.Grid->SetCell(r, frmOptDSLop::colWidth, QLatin1String(width));
            }
    };
    const auto closePreviews = [] {
        // The windows are only marked for deletion and go later, so one closed before may be met
        // again. Closing it and calling deleteLater a second time does no harm.
        for (QWidget *top : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<frmPrev *>(top)) {
                p->close();
                p->deleteLater();
            }
    };
    // Both dialogs must be built before either saves, so that b still holds the column as it was
    // before a stored its width.
    frmOptDSLop a, b;
    choose(a, "71");
    ASSERT_TRUE(a.cmdOk_Click());
    closePreviews();
    choose(b, "72");
    EXPECT_FALSE(b.cmdOk_Click());
    EXPECT_TRUE(messages.last().contains(QStringLiteral("ở máy khác"))) << messages.last().toStdString();
    // The width from a stays, and the 72 from b must not have reached the table.
    EXPECT_EQ(value(QStringLiteral("SELECT Wdth FROM TabCfg WHERE ID = ?"), {id}).toInt(), 71);
    closePreviews();
}

// Opening and saving changes nothing the user did not touch: an alignment
// code the list does not name stays as stored, and no sort criterion is
// chosen until the user picks one from the columns offered; the empty first
// line of a sort list unpicks it again.
TEST_P(ClassList, TheDialogKeepsStoredCodesAndStartsWithNoSortChosen)
{
    gKeyLSH = QStringLiteral("C12ABC01");
    grant({QStringLiteral("QL_HS_SV_EDT")});
    // Written before the dialog is built, so that it loads code 5. The column is also put in use
    // with a width, so the later save needs no edits.
    testkit::seeded(conn(), QStringLiteral("UPDATE TabCfg SET InDS = 1, Wdth = 60, Algn = 5 WHERE FldName = 'Ten' AND TblName = 'SinhVien'"));
    const QString id =
        QString::number(value(QStringLiteral("SELECT ID FROM TabCfg WHERE FldName = 'Ten' AND TblName = 'SinhVien'")).toLongLong());
    frmOptDSLop d;
    const QVector<classlist::SetRow> offered = classlist::Offered();
    ASSERT_FALSE(offered.isEmpty());
    for (bmTxCombo *c : d.cboTcSx) {
        EXPECT_EQ(c->ListIndex(), 0);
        ASSERT_EQ(c->ListCount(), offered.size() + 1);
        EXPECT_EQ(c->List(0), QString());
        EXPECT_EQ(c->List(1), offered.first().tengoi);
    }
    EXPECT_TRUE(d.request().sorts.isEmpty());
    // A criterion picked by mistake is unpicked by the empty first line.
    d.cboTcSx[0]->setListIndex(1);
    // Fatal, so a pick that had no effect is not mistaken for a successful unpick two lines on.
    ASSERT_EQ(d.request().sorts.size(), 1);
    d.cboTcSx[0]->setListIndex(0);
    EXPECT_TRUE(d.request().sorts.isEmpty());
    int r = 0;
    for (int i = 1; i <= d.Grid->Rows(); ++i)
        if (d.Grid->CellText(i, frmOptDSLop::colID) == id)
            r = i;
    ASSERT_GT(r, 0);
    // Code 5 is shown with the caption "Center", yet saving untouched must write back 5 and not
    // the code that goes with that caption.
    EXPECT_EQ(d.Grid->CellText(r, frmOptDSLop::colAlign), QStringLiteral("Center"));
    ASSERT_TRUE(d.cmdOk_Click());
    EXPECT_EQ(value(QStringLiteral("SELECT Algn FROM TabCfg WHERE ID = ?"), {id}).toInt(), 5);
    // Chosen in the list, the alignment is the one picked.
    frmOptDSLop again;
    // Reuses the row number from the first dialog, so it counts on the second one listing the
    // columns in the same order.
    again.Grid->SetCell(r, frmOptDSLop::colAlign, QStringLiteral("Right"), QStringLiteral("1"));
    ASSERT_TRUE(again.cmdOk_Click());
    EXPECT_EQ(value(QStringLiteral("SELECT Algn FROM TabCfg WHERE ID = ?"), {id}).toInt(), 1);
    for (QWidget *top : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<frmPrev *>(top)) {
            p->close();
            p->deleteLater();
        }
}

// Parameterised tests run only for values their suite is instantiated with. The name given here
// must stay that of the fixture class used in the TEST_P lines.
CAD_DB_TEST(ClassList);

} // namespace classlist_test
