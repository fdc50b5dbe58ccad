// The fee-payment lists on a generated term: the plain list by date on one
// sheet and on sheets of 20, by receipt number, and the lists grouped by
// class and by cashier, read back from PDF; a group adding up to 0; and
// printing that leaves every row of the database as it was.
#include "MessageBoxes.h"

#include "feewindows/frmOptDsNopHPhi.h"
#include "feewindows/frmOptDsNopHPhiNhom.h"
#include "fees/PaymentLists.h"
#include "gen/Generator.h"
#include "reports/Render.h"
#include "shared/controls/bmTreeView.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDocso.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QDateEdit>
#include <QImage>
#include <QLineEdit>
#include <QRadioButton>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

using namespace modHocphi;

// Fixture over a generated database of 300 students. SetUp reads the period and the majors back
// from the generated payments, so the filters fit whatever was generated. The tests compare the
// lists with sums taken straight from the tables or from the list rows, not with fixed amounts.
class PaymentLists : public testkit::DbTest {
protected:
    void SetUp() override
    {
        DbTest::SetUp();
        // Filling the database makes sense only if the base SetUp got through; a fatal failure
        // there does not stop this function by itself.
        if (HasFatalFailure() || IsSkipped())
            return;
        gen::Options o;
        o.students = 300;
        gen::fill(conn(), o);
        gMaUser = QStringLiteral("admin");
        // The term's tuition payments: their period and their majors.
        const db::Recordset span = conn().query(
            QStringLiteral("SELECT MIN(Ngaynop), MAX(Ngaynop) FROM Hocphi WHERE MaHK = ? AND MaKT = '555'"), {m_term});
        m_from = span.at(0, 0).toDate();
        m_to = span.at(0, 1).toDate();
        // A major is the first character of the student code followed by characters 4 to 6:
        // C23CNT01_001 gives CCNT. Each major found is paired with fee item 555, the tuition, so
        // the filter covers every major that has payments.
        conn().forEach(QStringLiteral("SELECT DISTINCT substr(MaSV, 1, 1) || substr(MaSV, 4, 3) FROM Hocphi"), {},
                       [this](const QSqlQuery &q) { m_tuition.append({QStringLiteral("555"), q.value(0).toString()}); });
    }

    // The widest filter by date: all majors found, from the first to the last day on which the
    // term's tuition was paid. It names no term, so the bounds and the fee items alone select the
    // rows.
    PaymentListFilter byDate() const
    {
        PaymentListFilter f;
        f.items = m_tuition;
        f.from = m_from;
        f.to = m_to;
        return f;
    }

    QString pdf(const report::PreparedReport &p, const QString &name)
    {
        const QString file = m_dir.filePath(name);
        report::exportPdf(p.report->run(), file);
        // With -layout pdftotext keeps the cells of a table row on one text line, which the
        // patterns looking for a row number at the start of a line depend on.
        return testkit::pdfText(file, {QStringLiteral("-layout")});
    }

    // Every row of the payments table, TT included.
    QStringList snapshot()
    {
        QStringList out;
        // The fixed order makes two snapshots comparable line by line, however the database
        // happens to return its rows.
        conn().forEach(QStringLiteral("SELECT MaSV, MaHK, MaKT, Lan, SoCT, Sotien, Sotienthu, TT, MaUser FROM Hocphi "
                                      "ORDER BY MaSV, MaHK, MaKT, Lan"),
                       {}, [&](const QSqlQuery &q) {
                           QStringList cells;
                           // 9 is the number of columns in the SELECT above and has to change with
                           // it.
                           for (int i = 0; i < 9; ++i)
                               cells << q.value(i).toString();
                           out << cells.join(QLatin1Char('|'));
                       });
        return out;
    }

    // Initialised when the fixture is constructed, so it is ready before SetUp uses it in its
    // queries.
    const QString m_term = gen::currentTerm();
    QDate m_from, m_to;
    QVector<FeeMajor> m_tuition;
    QTemporaryDir m_dir;
};

TEST_P(PaymentLists, PlainListBySheets)
{
    const QVector<PaymentListRow> rows = DanhsachNopHphi(byDate());
    // More than 40 rows guarantee a third sheet of 20, a full second sheet, and the index 5 used
    // further down.
    ASSERT_GT(rows.size(), 40);
    // Summed by the database with the same item and bounds as the filter, as an independent check
    // on the list's total.
    const qint64 expected = conn().scalar(QStringLiteral("SELECT SUM(Sotienthu) FROM Hocphi WHERE MaKT = '555' AND "
                                                         "Ngaynop >= ? AND Ngaynop <= ?"),
                                          {QDateTime(m_from, QTime(0, 0)), QDateTime(m_to, QTime(0, 0))})
                                .toLongLong();
    qint64 total = 0;
    for (int i = 0; i < rows.size(); ++i) {
        // Row numbers run from 1 without gaps over the whole list.
        EXPECT_EQ(rows.at(i).tt, i + 1);
        total += rows.at(i).sotienthu.toLongLong();
        if (i > 0) {
            // Receipt numbers may repeat but never go down.
            EXPECT_LE(rows.at(i - 1).soCT, rows.at(i).soCT);
        }
    }
    EXPECT_EQ(total, expected);

    const QString one = pdf(makeDSNopHphi(1, QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ"), QStringLiteral("Từ ngày : a"), rows, true),
                            QStringLiteral("one.pdf"));
    EXPECT_TRUE(one.contains(QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ")));
    EXPECT_TRUE(one.contains(QStringLiteral("Tổng cộng :")));
    EXPECT_TRUE(one.contains(FormatSo(total))) << one.right(1500).toStdString();
    const QString words = DocsoVN(total);
    // simplified() turns line breaks and runs of blanks into single blanks, so wrapping does not
    // matter. Only the first 20 characters of the words are compared.
    EXPECT_TRUE(one.simplified().contains(QStringLiteral("(Viết bằng chữ : ") + words.left(20)));

    // Sheets of 20: each numbers from 1, totals its own lines and names its bounds.
    const QVector<QPair<int, int>> sheets = SheetsOf(int(rows.size()), 20);
    ASSERT_GE(sheets.size(), 3);
    // The bounds of a sheet count from 1 and include both ends, so sheet 2 is 21 to 40, which is
    // mid(20, 20) in the list counted from 0.
    EXPECT_EQ(sheets.at(1), qMakePair(21, 40));
    const QVector<PaymentListRow> second = rows.mid(20, 20);
    qint64 secondTotal = 0;
    for (const PaymentListRow &r : second)
        secondTotal += r.sotienthu.toLongLong();
    // The placeholders are filled in by the report: <stt> with the sheet number 2, <tu> and <den>
    // with the dates of the first and last row handed over.
    const QString two = pdf(makeDSNopHphi(2, QStringLiteral("BẢNG KÊ"), QStringLiteral("Bảng : <stt>   Từ ngày : <tu>   Đến ngày : <den>"),
                                          second, true),
                            QStringLiteral("two.pdf"));
    EXPECT_TRUE(two.simplified().contains(QStringLiteral("Bảng : 2 Từ ngày : %1 Đến ngày : %2")
                                 .arg(second.first().ngaynop.toString(QStringLiteral("dd/MM/yyyy")),
                                      second.last().ngaynop.toString(QStringLiteral("dd/MM/yyyy")))))
        << two.left(1500).toStdString();
    EXPECT_TRUE(two.contains(FormatSo(secondTotal)));
    // A line beginning with 20 and none beginning with 21 shows that the second sheet is numbered
    // 1 to 20 and does not carry on with 21 to 40.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("\\n\\s*20\\s")).match(two).hasMatch());
    EXPECT_FALSE(QRegularExpression(QStringLiteral("\\n\\s*21\\s")).match(two).hasMatch());

    // By receipt number: the year and the range bound.
    PaymentListFilter n = byDate();
    n.byDate = false;
    n.year = rows.first().ngaynop.year();
    // Equal bounds narrow the range to a single receipt number, since both ends are included.
    n.fromSoCT = rows.at(5).soCT;
    n.toSoCT = rows.at(5).soCT;
    for (const PaymentListRow &r : DanhsachNopHphi(n)) {
        EXPECT_EQ(r.soCT, rows.at(5).soCT);
        EXPECT_EQ(r.ngaynop.year(), n.year);
    }
}

// The plain list's table is closed by the rules drawn on the page: its thick
// frame runs unbroken from the heading down to the total in words, and a thin
// rule closes every row; read from the picture of the page.
TEST_P(PaymentLists, PlainListIsClosedByTheRulesDrawnOnThePage)
{
    // Twelve rows fit on one page, so heading, rows and total in words can all be looked up on the
    // same picture.
    const QVector<PaymentListRow> rows = DanhsachNopHphi(byDate()).mid(0, 12);
    ASSERT_EQ(rows.size(), 12);
    const report::PreparedReport p = makeDSNopHphi(1, QStringLiteral("BẢNG KÊ"), QStringLiteral("Từ ngày"), rows, true);
    const QVector<report::Page> pages = p.report->run();
    ASSERT_EQ(pages.size(), 1);
    QRectF heading, words;
    QVector<QRectF> firstColumn;
    // The layout says where the edges ought to be, and the picture is then probed at those places.
    // One fld1 is placed for each row, so the collected rectangles give the lower edge of every
    // row.
    for (const report::PlacedControl &pc : report::placedControls(pages.first())) {
        const QString name = pc.control->name;
        if (name == QLatin1String("hd1"))
            heading = pc.rect;
        else if (name == QLatin1String("lblBangchu"))
            words = pc.rect;
        else if (name == QLatin1String("fld1"))
            firstColumn << pc.rect;
    }
    ASSERT_FALSE(heading.isNull());
    ASSERT_FALSE(words.isNull());
    ASSERT_EQ(firstColumn.size(), rows.size());
    // An inch is 1440 twips, so at 144 dots per inch one pixel covers ten twips. The division by
    // 10 in the probe depends on this resolution.
    const QStringList files = report::exportPng(pages, m_dir.filePath(QStringLiteral("plain.png")), 144);
    ASSERT_EQ(files.size(), 1);
    const QImage png(files.first());
    // Ten twips a pixel; a rule is found within a pixel of where it is drawn.
    const auto dark = [&](double x, double y) {
        // Looks at the 3 by 3 pixels around the point, so a rule shifted by one pixel through
        // rounding is still found.
        for (int dx = -1; dx <= 1; ++dx)
            for (int dy = -1; dy <= 1; ++dy)
                if (png.pixelColor(int(x / 10) + dx, int(y / 10) + dy).lightness() < 128)
                    return true;
        return false;
    };
    int gaps = 0;
    // Steps of 40 twips are four pixels. The 20 twips left out at both ends keep the probe away
    // from the corners, where a horizontal rule would pass for the side.
    for (double y = heading.top() + 20; y < words.bottom() - 20; y += 40) {
        // The left side is taken from the heading cell and the right side from the box with the
        // words, so the two parts must line up for the frame to be found all the way down.
        gaps += dark(heading.left(), y) ? 0 : 1;
        gaps += dark(words.right(), y) ? 0 : 1;
    }
    EXPECT_EQ(gaps, 0) << "the frame's sides have gaps";
    for (double x = words.left() + 20; x < words.right() - 20; x += 40)
        EXPECT_TRUE(dark(x, words.bottom())) << "the bottom rule at " << x;
    // std::as_const keeps the range-for from detaching the Qt container. The probe is at the
    // middle of the cell's lower edge, clear of the vertical rules.
    for (const QRectF &cell : std::as_const(firstColumn))
        EXPECT_TRUE(dark(cell.center().x(), cell.bottom())) << "row ending at " << cell.bottom();
}

TEST_P(PaymentLists, GroupedByClassAndByCashier)
{
    // A second cashier takes a few of the term's payments.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Users (MaUser, Name, Quantri) VALUES ('thuquy2', 'Trần Văn Thu', 0)"));
    // Picks students by the twelfth character of the code, as in C23CNT01_001, so that both
    // cashiers have payments in the term.
    testkit::seeded(conn(), QStringLiteral("UPDATE Hocphi SET MaUser = 'thuquy2' WHERE MaHK = ? AND substr(MaSV, 12, 1) = '1'"), {m_term});
    // The grouping is left at its default here, which prints by class; phannhom = 2 further down
    // switches to cashiers.
    GroupedListOptions o;
    o.byTerm = true;
    o.maHK = m_term;
    o.tieude1 = QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ");
    o.tieude2 = QStringLiteral("Học kỳ - In theo lớp");
    const QVector<GroupedListRow> rows = DanhsachNopHphiNhom(o);
    ASSERT_GT(rows.size(), 20);
    QMap<QString, qint64> byClass, byCashier;
    qint64 all = 0;
    // The expected totals are built from the same rows and options as the report and keyed by the
    // names as printed, so the keys can be searched for in the text.
    for (const GroupedListRow &r : rows) {
        byClass[r.tenLop] += r.sotienthu;
        byCashier[r.name] += r.sotienthu;
        all += r.sotienthu;
    }
    ASSERT_GT(byClass.size(), 1);
    // The generated payments must belong to one cashier, so that thuquy2 makes the second.
    ASSERT_EQ(byCashier.size(), 2);

    const QString cls = pdf(makeDSNopHphiNhom(o), QStringLiteral("class.pdf")).simplified();
    EXPECT_TRUE(cls.contains(QStringLiteral("BẢNG KÊ DANH SÁCH NỘP HỌC PHÍ")));
    for (auto it = byClass.cbegin(); it != byClass.cend(); ++it) {
        EXPECT_TRUE(cls.contains(QStringLiteral("Lớp : ") + it.key())) << it.key().toStdString();
        // Each group's total names its group; the grand total alone is "Tổng cộng".
        EXPECT_TRUE(cls.contains(QStringLiteral("Cộng lớp ") + it.key() + QStringLiteral(": ") + DocsoVN(it.value()).left(25)))
            << it.key().toStdString();
        EXPECT_TRUE(cls.contains(FormatSo(it.value())));
    }
    EXPECT_TRUE(cls.contains(FormatSo(all)));
    // The group totals begin with "Cộng lớp", so the grand total's caption must occur once however
    // many classes there are.
    EXPECT_EQ(cls.count(QStringLiteral("Tổng cộng: ")), 1);
    EXPECT_TRUE(cls.contains(QStringLiteral("Tổng cộng: ") + DocsoVN(all).left(25)));

    o.phannhom = 2;
    const QString cashier = pdf(makeDSNopHphiNhom(o), QStringLiteral("cashier.pdf")).simplified();
    for (auto it = byCashier.cbegin(); it != byCashier.cend(); ++it) {
        EXPECT_TRUE(cashier.contains(QStringLiteral("Người thu : ") + it.key())) << it.key().toStdString();
        // A cashier's total puts the name straight after "Cộng", without the word for class used
        // in the other grouping.
        EXPECT_TRUE(cashier.contains(QStringLiteral("Cộng ") + it.key() + QStringLiteral(": "))) << it.key().toStdString();
        EXPECT_TRUE(cashier.contains(FormatSo(it.value())));
    }
}

TEST_P(PaymentLists, GroupAddingUpToZeroPrintsZeroAndItsWords)
{
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Users (MaUser, Name, Quantri) VALUES ('zero', 'Người Không Thu', 0)"));
    // Borrows a student who already has payments in the term; which one makes no difference to the
    // totals.
    const QString sv = conn().scalar(QStringLiteral("SELECT MIN(MaSV) FROM Hocphi WHERE MaHK = ?"), {m_term}).toString();
    testkit::seeded(conn(), QStringLiteral("INSERT INTO Hocphi (MaSV, MaHK, MaKT, Lan, SoCT, Sotien, thue, Sotienthu, Ngaynop, MaUser, Lydo) "
                               "VALUES (?, ?, 'KTX', 90, 1, 0, 0, 0, ?, 'zero', 'x')"),
                {sv, m_term, QDateTime(m_from, QTime(0, 0))});
    GroupedListOptions o;
    o.byTerm = true;
    o.maHK = m_term;
    // Limits the list to the new cashier, whose single payment is 0, so the group total and the
    // grand total are both 0.
    o.maUser = QStringLiteral("zero");
    o.phannhom = 2;
    const QString text = pdf(makeDSNopHphiNhom(o), QStringLiteral("zero.pdf")).simplified();
    // Zero has to be written out as "Không đồng." and not left blank.
    EXPECT_TRUE(text.contains(QStringLiteral("Cộng Người Không Thu: Không đồng."))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("Tổng cộng: Không đồng."))) << text.toStdString();
}

TEST_P(PaymentLists, PrintingChangesNoRow)
{
    Boxes boxes;
    // Taken together with the log count before the windows and reports are created, so every
    // change they make shows up in the comparison at the end.
    const QStringList before = snapshot();
    const int logs = conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky")).toInt();
    // Through the options window: every major of the tuition item, by date, sheets of 20.
    frmOptDsNopHPhi dlg;
    // Tree nodes are numbered from 1. Keys beginning with KK$555$ are the entries under the
    // tuition item.
    for (int node = 1; node <= dlg.bmTree->NodeCount(); ++node)
        if (dlg.bmTree->NodeKey(node).startsWith(QStringLiteral("KK$555$")))
            dlg.bmTree->setChecked(node, true);
    // Makes sure the loop ticked something; with no matching key the rest of the test would print
    // nothing of use.
    ASSERT_FALSE(dlg.TaoDieukienKhoanthu().isEmpty());
    dlg.fromDay->setDate(m_from);
    dlg.toDay->setDate(m_to);
    dlg.optNhieu->setChecked(true);
    dlg.txtSohang->setText(QStringLiteral("20"));
    const std::optional<PaymentListFilter> f = dlg.filter();
    ASSERT_TRUE(f.has_value());
    const QVector<PaymentListRow> rows = DanhsachNopHphi(*f);
    ASSERT_GT(rows.size(), 20);
    const auto sheets = SheetsOf(int(rows.size()), 20);
    // first counts from 1, hence the - 1. mid() stops at the end of the list, so a last sheet that
    // is not full needs no special case: with 45 rows, mid(40, 20) gives 5.
    for (int k = 0; k < sheets.size(); ++k)
        makeDSNopHphi(k + 1, QStringLiteral("A"), QStringLiteral("B"), rows.mid(sheets.at(k).first - 1, 20), true).report->run();
    GroupedListOptions g;
    g.byTerm = true;
    g.maHK = m_term;
    makeDSNopHphiNhom(g).report->run();
    EXPECT_EQ(snapshot(), before);
    // Only the activity log grows: one entry a sheet, one for the grouped list.
    EXPECT_EQ(conn().scalar(QStringLiteral("SELECT count(*) FROM Nhatky")).toInt(), logs + int(sheets.size()) + 1);
}

TEST_P(PaymentLists, OptionChecks)
{
    Boxes boxes;
    frmOptDsNopHPhi dlg;
    dlg.optPT->setChecked(true);
    // A comma makes the text something other than a number, so filter() must refuse with a message
    // and return no value.
    dlg.fromPT->setText(QStringLiteral("1,2"));
    dlg.toPT->setText(QStringLiteral("9"));
    EXPECT_FALSE(dlg.filter().has_value());
    // value(0) gives an empty string when no message was shown, so the check fails cleanly instead
    // of reading past the end.
    EXPECT_EQ(boxes.texts.value(0), QStringLiteral("Số phiếu thu không phải là số hoặc chưa chọn năm."));

    frmOptDsNopHPhiNhom grouped;
    EXPECT_EQ(grouped.chosenTerm().size(), 3); // opens on the running term
    grouped.optHK->setChecked(true);
    grouped.cboHocky->setListIndex(-1);
    // The signal is emitted by hand to stand in for text typed into the box, after the list index
    // has been cleared.
    emit grouped.cboHocky->editTextChanged(QStringLiteral("x"));
    EXPECT_FALSE(grouped.options().has_value());
    // Both windows report into the same list, so the message of the second one is at index 1.
    EXPECT_EQ(boxes.texts.value(1), QStringLiteral("Chưa chọn học kỳ."));
}

CAD_DB_TEST(PaymentLists);

} // namespace
