// The class tuition statement: the grouped computation against a plain
// reference that asks each figure of each student by its own query, as the
// statement's columns read, on a generated institution; the window's three
// layouts and the totals row of its print.
#include "MessageBoxes.h"

#include "feewindows/FeeGrid.h"
#include "feewindows/frmHocphi.h"
#include "fees/ClassStatement.h"
#include "fees/Money.h"
#include "fees/modHocphi.h"
#include "gen/Generator.h"
#include "grades/modDiem.h"
#include "reports/GridPrint.h"
#include "reports/Render.h"
#include "reports/modRpt.h"
#include "reports/ShowReport.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/StatementCount.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDocso.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QCheckBox>
#include <QSqlQuery>
#include <QTemporaryDir>

namespace {

// The sections still owing up to the term, one query, as the column reads.
QString refConno(const QString &maSV, const QString &maHK)
{
    // Each row puts "; " in front of its entry, so the text grows as "; class (abbreviation)
    // amount; ..." and the first separator has to come off at the end.
    QString text;
    // The finished text is compared character by character with the statement's note, so the order
    // counts: enrolment time first, then the section code for enrolments made at the same time.
    // Terms are compared as text, which works because the codes have one width.
    gConnection.forEach(QStringLiteral("SELECT B.Tenlop, C.Viettat, A.HocphiConlai FROM SinhvienLopHP A, LopHP B, Hocphan C "
                                       "WHERE A.MaLHP = B.MaLHP AND B.MaHP = C.MaHP AND A.MaSV = ? AND B.MaHK <= ? "
                                       "AND A.HocphiConlai > 0 ORDER BY A.Thoidiem, A.MaLHP"),
                        {maSV, maHK}, [&](const QSqlQuery &q) {
                            text += QStringLiteral("; ") + q.value(0).toString() + QStringLiteral(" (") + q.value(1).toString()
                                    + QStringLiteral(") ") + FormatSo(fees::money(db::Value(q.value(2))));
                        });
    // Drops the leading separator. With no rows the result is empty, which the test takes as a
    // student who owes nothing.
    return text.mid(2);
}

// The students a statement should list for a class, in its order. The status filter has to agree
// with the gTinhtrangHienthi that SetUp sets, since the results are compared index by index.
QStringList listed(const QString &maL)
{
    QStringList out;
    gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND Tinhtrang IN (0) ORDER BY TT, MaSV"), {maL},
                        [&](const QSqlQuery &q) { out << q.value(0).toString(); });
    return out;
}

// Fills a generated institution, upsets its payments, lets the tuition engine allocate them again
// and keeps up to three class codes for the tests to ask about. The order inside SetUp matters, as
// each step works on the rows left by the one before.
class Statement : public testkit::DbTest {
protected:
    void SetUp() override
    {
        // A fatal failure or a skip in the base only leaves the base's own function. Without the
        // check after it, the generator would go on without a usable database.
        DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        gen::Options o;
        o.students = 300;
        gen::fill(conn(), o);
        // Shows students of status 0 only, the same filter that listed() writes into its query.
        gTinhtrangHienthi = QStringLiteral("0");
        // A generated student code has twelve characters, such as C2110101_003, so the twelfth is
        // the last digit of the running number. Digits 3, 7 and 5 pick three separate groups of
        // about a tenth of the students each.
        auto &c = conn();
        // Some students paid more, some less, some under the whole-course term.
        testkit::seeded(c, QStringLiteral("UPDATE Hocphi SET Sotien = Sotien + 1500000 WHERE substr(MaSV, 12, 1) = '3' AND MaKT = '555'"));
        testkit::seeded(c, QStringLiteral("DELETE FROM Hocphi WHERE substr(MaSV, 12, 1) = '7' AND MaKT = '555'"));
        // The inner MIN is taken over the whole table, not per student, so only payments made
        // under the institution's earliest tuition term move to '000'.
        testkit::seeded(c, QStringLiteral("UPDATE Hocphi SET MaHK = '000', Lan = Lan + 50 WHERE substr(MaSV, 12, 1) = '5' AND MaKT = '555' "
                              "AND MaHK = (SELECT MIN(MaHK) FROM Hocphi WHERE MaKT = '555' AND MaHK <> '000')"));
        // Has to follow the three payment edits. They change Hocphi alone, while the figures under
        // test also come from the enrolment rows, such as the HocphiConlai that refConno reads.
        c.forEach(QStringLiteral("SELECT DISTINCT MaSV FROM SinhvienLopHP"), {},
                  [](const QSqlQuery &q) { modHocphi::PhanboHocphiSV(q.value(0).toString()); });
        // Largest classes first, with the class code breaking ties, so that the same classes are
        // picked whatever order the engine returns equal counts in.
        c.forEach(QStringLiteral("SELECT MaL FROM Sinhvien GROUP BY MaL ORDER BY count(*) DESC, MaL"), {},
                  [this](const QSqlQuery &q) {
                      if (m_classes.size() < 3)
                          m_classes << q.value(0).toString();
                  });
    }
    // At most three class codes. The size that ranks them counts students of every status, so the
    // listed students of a class can be fewer.
    QStringList m_classes;
};

// Asks the statement for each class in the current term and the one before it, then asks every
// figure again through the function that computes it for a single student.
TEST_P(Statement, TermStatementEqualsThePerStudentSums)
{
    const QString current = gen::currentTerm();
    // The latest term before the current one that has sections, found as a text maximum.
    const QString earlier = conn().scalar(QStringLiteral("SELECT MAX(MaHK) FROM LopHP WHERE MaHK < ?"), {current}).toString();
    int owing = 0, compared = 0;
    for (const QString &maL : std::as_const(m_classes)) {
        for (const QString &term : {current, earlier}) {
            const QVector<modHocphi::StatementStudent> got = modHocphi::ThongkeHocphiHK(maL, term);
            const QStringList codes = listed(maL);
            // Fatal, because the loop below indexes the result by the reference list and would run
            // past the end of a shorter one.
            ASSERT_EQ(got.size(), codes.size()) << maL.toStdString();
            for (int i = 0; i < codes.size(); ++i) {
                const modHocphi::StatementStudent &s = got.at(i);
                const QString &sv = codes.at(i);
                const std::string at = (sv + QLatin1Char(' ') + term).toStdString();
                // Fatal as well: once the order differs, every later figure would be held against
                // another student's.
                ASSERT_EQ(s.maSV, sv) << at;
                EXPECT_EQ(s.tcDangky, modDiem::TongSotinchiHK(sv, term, false)) << at;
                EXPECT_EQ(s.tcMoi, modDiem::TongSotinchiHK(sv, term, true)) << at;
                EXPECT_EQ(s.hocphi, modHocphi::TongHocphiHK(sv, term)) << at;
                EXPECT_EQ(s.miengiam, modHocphi::TongMiengiamHK(sv, term)) << at;
                EXPECT_EQ(s.phainop, modHocphi::TongPhainopHK(sv, term)) << at;
                EXPECT_EQ(s.danop, modHocphi::TongDanopHK(sv, term, modHocphi::MaKTHocphi)) << at;
                EXPECT_EQ(s.conthieu, modHocphi::TongConthieuHK(sv, term)) << at;
                EXPECT_EQ(s.conthieuLuyke, modHocphi::TongConthieuDenHK(sv, term)) << at;
                EXPECT_EQ(s.ghichu, refConno(sv, term)) << at;
                owing += !s.ghichu.isEmpty();
                ++compared;
            }
        }
    }
    // Keeps the test from passing on empty classes. Pairs of student and term are counted, so one
    // class of 30 listed students already gives 60.
    EXPECT_GT(compared, 50);
    EXPECT_GT(owing, 0);
}

TEST_P(Statement, WholeCourseEqualsThePerTermSums)
{
    // Terms under which the classes' students paid tuition, as the layout asks them.
    QStringList refTerms;
    QStringList prefixes;
    // The first eight characters of a student code are the class code, so the reference finds a
    // class's payments without joining Sinhvien. The parentheses in the query keep the payment
    // kind applying to every class of the OR.
    for (const QString &maL : std::as_const(m_classes))
        prefixes << QStringLiteral("substr(MaSV, 1, 8) = '%1'").arg(maL); // generated codes, not input
    conn().forEach(QStringLiteral("SELECT MaHK FROM Hocphi WHERE (%1) AND MaKT = '555' GROUP BY MaHK ORDER BY MaHK")
                       .arg(prefixes.join(QStringLiteral(" OR "))),
                   {}, [&](const QSqlQuery &q) { refTerms << q.value(0).toString(); });
    // The order is compared too, since this list is handed to ThongkeHocphiTK below. Payments
    // moved to '000' sort ahead of the real terms.
    const QStringList terms = modHocphi::HockyDanopLop(m_classes);
    ASSERT_EQ(terms, refTerms);
    EXPECT_GT(terms.size(), 1);
    for (const QString &maL : std::as_const(m_classes)) {
        const QVector<modHocphi::StatementStudent> got = modHocphi::ThongkeHocphiTK(maL, terms);
        // Only the number of rows is held against listed(). Each row then names the student for
        // whom its reference figures are asked.
        ASSERT_EQ(got.size(), listed(maL).size());
        for (const modHocphi::StatementStudent &s : got) {
            const std::string at = s.maSV.toStdString();
            EXPECT_EQ(s.hocphi, modHocphi::TongHocphiSV(s.maSV)) << at;
            EXPECT_EQ(s.miengiam, modHocphi::TongMiengiamSV(s.maSV)) << at;
            EXPECT_EQ(s.phainop, modHocphi::TongPhainopSV2(s.maSV)) << at;
            // value() gives 0 for a term that has no entry, so a student who paid nothing in a
            // term still compares equal to a reference sum of 0.
            for (const QString &t : terms)
                EXPECT_EQ(s.danopHK.value(t), modHocphi::TongDanopHK(s.maSV, t, modHocphi::MaKTHocphi)) << at;
            EXPECT_EQ(s.tongDanop, modHocphi::TongDanopSV2(s.maSV, modHocphi::MaKTHocphi)) << at;
            EXPECT_EQ(s.conthieu, modHocphi::TongConthieuSV2(s.maSV)) << at;
        }
    }
}

// Asking for all classes together must cost as many statements as asking for one, and must give
// each class the same rows as asking for it alone.
TEST_P(Statement, EveryClassAtOnceInAFixedNumberOfStatements)
{
    QStringList all;
    conn().forEach(QStringLiteral("SELECT DISTINCT MaL FROM Sinhvien ORDER BY MaL"), {},
                   [&](const QSqlQuery &q) { all << q.value(0).toString(); });
    ASSERT_GT(all.size(), 3);
    const QString term = gen::currentTerm();
    const QStringList terms = modHocphi::HockyDanopLop(all);
    // Flattens a student's row into one string, with payments per term as entries like
    // 252=1500000, so that one comparison covers all the fields and a failure shows both rows.
    const auto key = [](const modHocphi::StatementStudent &s) {
        QStringList v{s.maSV, s.ghichu, QString::number(s.tcDangky), QString::number(s.tcMoi)};
        for (qint64 x : {s.hocphi, s.miengiam, s.phainop, s.danop, s.conthieu, s.conthieuLuyke, s.tongDanop})
            v << QString::number(x);
        for (auto it = s.danopHK.cbegin(); it != s.danopHK.cend(); ++it)
            v << it.key() + QLatin1Char('=') + QString::number(it.value());
        return v.join(QLatin1Char('|'));
    };
    for (const bool whole : {false, true}) {
        const auto run = [&](const QStringList &classes) {
            return whole ? modHocphi::ThongkeHocphiTK(classes, terms) : modHocphi::ThongkeHocphiHK(classes, term);
        };
        // The counter only runs on, so the cost of a call is the difference around it. The single
        // class sets the mark that the call for all classes has to meet exactly.
        qint64 before = db::statementsSent();
        run({all.first()});
        const qint64 one = db::statementsSent() - before;
        before = db::statementsSent();
        const QVector<QVector<modHocphi::StatementStudent>> got = run(all);
        EXPECT_EQ(db::statementsSent() - before, one) << whole;
        ASSERT_EQ(got.size(), all.size());
        int students = 0;
        for (int i = 0; i < int(all.size()); ++i) {
            // Uses the overload for a single class. Position i of the combined result must belong
            // to position i of the list that was passed.
            const QVector<modHocphi::StatementStudent> alone =
                whole ? modHocphi::ThongkeHocphiTK(all.at(i), terms) : modHocphi::ThongkeHocphiHK(all.at(i), term);
            ASSERT_EQ(got.at(i).size(), alone.size()) << all.at(i).toStdString();
            for (int k = 0; k < int(alone.size()); ++k)
                EXPECT_EQ(key(got.at(i).at(k)), key(alone.at(k)));
            students += int(alone.size());
        }
        EXPECT_GT(students, 100);
    }
}

TEST_P(Statement, WindowLayoutsAndPrintedTotals)
{
    Boxes boxes;
    const QString term = gen::currentTerm();
    // Two classes are enough for the class column to show, and they give the summary layout
    // further down its two rows.
    frmHocphi w(m_classes.mid(0, 2), QStringLiteral("Khoa CNTT"));
    // Selects a line by its text and then calls the click handler itself, so the reload happens at
    // a known point.
    const auto choose = [&](const QString &key) {
        w.cboHocky->setListIndex(w.cboHocky->FindItem(key, bmTxCombo::bmSItemText));
        w.cboHocky_Click();
    };
    choose(term);
    ASSERT_EQ(w.layout(), frmHocphi::PerStudent);
    ASSERT_EQ(w.Grid->Cols(), 17);
    EXPECT_TRUE(w.Grid->ColVisible(16)); // two classes: the class column shows
    EXPECT_FALSE(w.Grid->ColVisible(2));
    ASSERT_GT(w.Grid->Rows(), 10);

    // The totals cover the shown rows only.
    w.Grid->setRowSelected(1, false);
    // Row 1 has just been deselected, so the expected sum starts at row 2. The cells hold
    // formatted amounts, which ValTien turns back into numbers.
    qint64 paid = 0;
    for (int r = 2; r <= w.Grid->Rows(); ++r)
        paid += modGlobal::ValTien(w.Grid->CellText(r, 13));
    feegrid::saveTotalsRow(w.Grid, w.firstTotal(), w.lastTotal());
    const db::Recordset extra = modGridPrint::localTables().query(QStringLiteral("SELECT * FROM DataAdd"));
    ASSERT_EQ(extra.rowCount(), 1);
    // One label, eight totals and two further fields. As the label takes Fld1, the sixth total
    // stands in Fld7.
    EXPECT_EQ(extra.value(QStringLiteral("CntCol")).toInt(), 1 + 8 + 2);
    EXPECT_EQ(extra.value(QStringLiteral("Fld1")).toString(), QStringLiteral("Tổng cộng : "));
    EXPECT_EQ(extra.value(QStringLiteral("Col1")).toInt(), 7);
    EXPECT_EQ(extra.value(QStringLiteral("Fld7")).toString(), FormatSo(paid)); // column 13, the sixth total

    // The print of the grid with its totals row.
    modGridPrint::storeTables(*w.Grid, modGridPrint::loadColumns(*w.Grid, QStringLiteral("frmHocphi")));
    gTieude1 = QStringLiteral("THỐNG KÊ HỌC PHÍ");
    gTieude2 = QStringLiteral("KHOA CNTT");
    // The titles are globals that outlive a test, so the unused third one is emptied explicitly.
    gTieude3.clear();
    // The routines have to be registered before the lookup by name can find one.
    modRpt::RegisterShowRoutines();
    const report::ShowRoutineEntry *print = report::findShowRoutine(QStringLiteral("ShowRptPrint"));
    ASSERT_NE(print, nullptr);
    const report::PreparedReport p = print->make({});
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("statement.pdf"));
    report::exportPdf(p.report->run(), pdf);
    const QString text = testkit::pdfText(pdf, {QStringLiteral("-layout")});
    EXPECT_TRUE(text.contains(QStringLiteral("THỐNG KÊ HỌC PHÍ")));
    EXPECT_TRUE(text.contains(QStringLiteral("Tổng cộng"))) << text.right(3000).toStdString();
    EXPECT_TRUE(text.contains(FormatSo(paid))) << text.right(2000).toStdString();

    // One row per class, then the whole course with a column per paid term.
    w.chkTonghop->setChecked(true);
    w.chkTonghop_Click();
    EXPECT_EQ(w.layout(), frmHocphi::PerClass);
    // One row for each of the two classes given to the window.
    ASSERT_EQ(w.Grid->Rows(), 2);
    EXPECT_EQ(w.Grid->Cols(), 10);
    const modHocphi::StatementClass first = modHocphi::ThongkeHocphiLop(w.Grid->CellText(1, 2), term);
    EXPECT_EQ(w.Grid->CellText(1, 9), FormatSo(first.conthieuLuyke));
    EXPECT_FALSE(w.cmdChitiet->isEnabled());

    choose(QStringLiteral("All"));
    EXPECT_EQ(w.layout(), frmHocphi::WholeCourse);
    EXPECT_TRUE(w.chkTonghop->isHidden());
    // Twelve fixed columns plus one for each paid term: with three terms there are 15 columns and
    // the last total is column 14.
    EXPECT_EQ(w.Grid->Cols(), 12 + int(w.terms().size()));
    EXPECT_EQ(w.lastTotal(), 11 + int(w.terms().size()));

    // A school-year line is refused and the grid stays.
    const int rows = w.Grid->Rows();
    w.cboHocky->setListIndex(w.cboHocky->FindItem(term.left(2), bmTxCombo::bmSItemText));
    w.cboHocky_Click();
    EXPECT_TRUE(boxes.texts.contains(QStringLiteral("Cần phải chọn học kỳ.")));
    EXPECT_EQ(w.Grid->Rows(), rows);
}

CAD_DB_TEST(Statement);

} // namespace
