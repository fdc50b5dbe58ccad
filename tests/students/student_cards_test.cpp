// Student cards: every card of a long working list prints, two to a row,
// rows paginated; the card's elements follow the layout rows and the
// settings; one log entry per card.
#include "StudentsDb.h"

#include "reports/Layout.h"
#include "reports/ShowReport.h"
#include "reports/modRpt.h"
#include "shared/Globals.h"
#include "shared/Profile.h"
#include "shared/modDeclares.h"
#include "students/rptInThe.h"
#include "testkit/Tools.h"

#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace student_cards_test {

using studentstest::StudentsDb;

// Runs the student card report over a class of generated students and checks the placed controls,
// the log and the printed PDF. addStudents() stores the students, cards() builds and runs the
// report in this process, and labelsStarting() picks labels out of the pages by their text. The
// last test prints the same list through the separate renderer program instead. Names end in the
// student's number, so a label can be traced to its card.
class StudentCards : public StudentsDb {
protected:
    void addStudents(int n)
    {
        db::Transaction tx(conn());
        // Number 5 becomes code kClass_005 with Maso CNT23005 and no birth date. Every seventh
        // student has no Maso and every fifth no birth date, so 35 lacks both and long lists
        // include the incomplete cards too.
        for (int i = 1; i <= n; ++i)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, Holot, Ten, TT, Tinhtrang, Maso, Ngaysinh) "
                                       "VALUES (?, ?, 'Nguyễn Văn', ?, ?, 0, ?, ?)"),
                        {QStringLiteral("%1_%2").arg(kClass).arg(i, 3, 10, QLatin1Char('0')), kClass,
                         QStringLiteral("Số%1").arg(i), i, i % 7 == 0 ? QVariant() : QVariant(QStringLiteral("CNT23%1").arg(i, 3, 10, QLatin1Char('0'))),
                         i % 5 == 0 ? QVariant() : QVariant(QDateTime(QDate(2005, 1, 1 + i % 28), QTime(0, 0)))});
        tx.commit();
    }
    // Looks the report up by name in the show routines, so they have to be registered first, and
    // passes the class as its MaL argument. A second call replaces m_prepared; read the pages of
    // the first before making it.
    QVector<report::Page> cards()
    {
        modRpt::RegisterShowRoutines();
        const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptInThe"));
        EXPECT_NE(e, nullptr);
        m_prepared = e->make({{QStringLiteral("MaL"), kClass}});
        return m_prepared.report->run();
    }
    // Hidden labels are included, since visible is not looked at; a caller that cares must ask for
    // it. The type is tested before the cast, because other kinds of control have no caption.
    static QVector<report::PlacedControl> labelsStarting(const QVector<report::Page> &pages, const QString &prefix)
    {
        QVector<report::PlacedControl> out;
        for (const report::Page &p : pages)
            for (const report::PlacedControl &c : report::placedControls(p))
                if (c.control->type() == report::ControlType::Label
                    && static_cast<const report::Label *>(c.control)->caption.startsWith(prefix))
                    out << c;
        return out;
    }
    // Kept in the fixture rather than in cards(), so the report is still there while a test
    // follows the control pointers of its pages.
    report::PreparedReport m_prepared;
};

TEST_P(StudentCards, EveryCardOfALongListPrintsOnPagesOfItsOwn)
{
    // With eight cards to a page, 300 cards fill 37 pages and leave four for a 38th.
    addStudents(300);
    const QVector<report::Page> pages = cards();
    const QVector<report::PlacedControl> names = labelsStarting(pages, QStringLiteral("NGUYỄN VĂN SỐ"));
    ASSERT_EQ(names.size(), 300);
    // Together with the 300 labels found, 300 different captions mean that each student has one
    // card and none is printed twice.
    QSet<QString> seen;
    for (const report::PlacedControl &c : names) {
        seen.insert(static_cast<const report::Label *>(c.control)->caption);
        // Nothing is cut by a page end.
        EXPECT_LE(c.rect.bottom(), pages.first().height);
    }
    EXPECT_EQ(seen.size(), 300);
    // Four rows of two on an A4 page with the card report's margins.
    EXPECT_EQ(pages.size(), 38);
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Cuaso = 'In thẻ sinh viên'")), 300);
}

TEST_P(StudentCards, CardsFollowTheirLayoutAndSettings)
{
    addStudents(5);
    // The fifth student already lacks a birth date, but his number has to be cleared here, as
    // addStudents() leaves it out for multiples of seven.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Maso = NULL, Ngaysinh = NULL WHERE TT = 5"));
    QVector<report::Page> pages = cards();
    ASSERT_EQ(pages.size(), 1);
    const QVector<report::PlacedControl> names = labelsStarting(pages, QStringLiteral("NGUYỄN VĂN SỐ"));
    ASSERT_EQ(names.size(), 5);
    // Cards 1 and 2 side by side, card 5 alone at the left of the third row.
    EXPECT_EQ(names.at(0).rect.top(), names.at(1).rect.top());
    EXPECT_LT(names.at(0).rect.left(), names.at(1).rect.left());
    EXPECT_EQ(names.at(4).rect.left(), names.at(0).rect.left());
    // Card 5 is two rows below card 1, so the distance is twice a card's height plus the gap after
    // it.
    EXPECT_FLOAT_EQ(float(names.at(4).rect.top() - names.at(0).rect.top()), 2 * (rptInThe::kCardHeight + rptInThe::kGap));
    // The pair is centred between the margins.
    const report::PlacedControl &band = names.at(0);
    const float left = band.band->x;
    const float right = pages.first().width - band.band->x - band.band->width;
    EXPECT_NEAR(left, right, 1.0);
    // Every text stands inside its card's rounded frame and clear of it (the motto used to end on it).
    QVector<QRectF> frames;
    // Rounded corners tell the card frames from other rectangles on the page; five cards must give
    // five of them.
    for (const report::PlacedControl &c : report::placedControls(pages.first()))
        if (c.control->type() == report::ControlType::Rectangle && static_cast<const report::Rectangle *>(c.control)->cornerRadius > 0)
            frames << c.rect;
    ASSERT_EQ(frames.size(), 5);
    for (const report::PlacedControl &c : report::placedControls(pages.first())) {
        const auto *l = static_cast<const report::Label *>(c.control);
        if (c.control->type() != report::ControlType::Label || l->caption.trimmed().isEmpty())
            continue;
        // The frame is found by the label's centre, not its edges. A label that runs over the
        // border is still matched to its own card and then fails the distance checks below.
        const auto frame = std::find_if(frames.cbegin(), frames.cend(), [&](const QRectF &f) { return f.contains(c.rect.center()); });
        ASSERT_NE(frame, frames.cend()) << l->caption.toStdString();
        EXPECT_GE(c.rect.left(), frame->left() + 59) << l->caption.toStdString();
        EXPECT_LE(c.rect.right(), frame->right() - 59) << l->caption.toStdString();
    }
    // A student without a number or a birth date gets a single space (the log trims its note).
    EXPECT_EQ(count(QStringLiteral("SELECT count(*) FROM Nhatky WHERE Ghichu = ?"),
                    {QStringLiteral("Nguyễn Văn Số5 - CNTT 2023 A -")}),
              1);
    // Day and month come without leading zeros, so 5 March gives "Ngày 5/3/". The year is left out
    // of the prefix.
    const QString dated = QStringLiteral("Ngày %1/%2/").arg(QDate::currentDate().day()).arg(QDate::currentDate().month());
    EXPECT_EQ(labelsStarting(pages, dated).size(), 5);
    EXPECT_EQ(labelsStarting(pages, QStringLiteral("HIỆU TRƯỞNG")).size(), 5);

    // A style of size 0 hides its labels; without the signature block its labels go.
    row("Dinhdang", {{"MaBC", QStringLiteral("TH_SV")}, {"MaKC", QStringLiteral("ND")}, {"Font", QStringLiteral("Arial")}, {"SizeA", 0}});
    // profile() is shared state, so it is copied, changed for one run and put back before the
    // checks, where a failure could no longer leave it changed.
    const InstitutionProfile saved = profile();
    profile().InChukyTheSV = false;
    pages = cards();
    profile() = saved;
    // Labels of size 0 are still placed and merely not visible, so they are counted by that flag.
    // The signature labels are not placed at all, so for them the list itself must be empty.
    int shownNames = 0;
    for (const report::PlacedControl &c : labelsStarting(pages, QStringLiteral("NGUYỄN VĂN SỐ")))
        shownNames += c.control->visible ? 1 : 0;
    EXPECT_EQ(shownNames, 0);
    EXPECT_TRUE(labelsStarting(pages, QStringLiteral("HIỆU TRƯỞNG")).isEmpty());
    EXPECT_TRUE(labelsStarting(pages, dated).isEmpty());
}

TEST_P(StudentCards, TheRendererPrintsEveryCardToPdf)
{
    addStudents(300);
    // The renderer below runs as admin, so this user is given the right for the card report first.
    row("Rights", {{"MaUser", QStringLiteral("admin")}, {"MaND", QStringLiteral("BC_THESV")}, {"Ok", 1}});
    // Holds both the workstation files and the PDF, and is deleted with everything in it when the
    // test ends.
    QTemporaryDir home;
    testkit::writeWorkstation(home.path(), settings());
    const QString pdf = home.filePath(QStringLiteral("the.pdf"));
    const testkit::ToolRun r = testkit::runTool(QStringLiteral("cadmostel-render"),
                                                {QStringLiteral("--home"), home.path(), QStringLiteral("--user"), QStringLiteral("admin"),
                                                 QStringLiteral("--show"), QStringLiteral("ShowRptInThe"), QStringLiteral("--arg"),
                                                 QStringLiteral("MaL=%1").arg(kClass), QStringLiteral("--out"), pdf});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    const QString text = testkit::pdfText(pdf);
    // A set, so a name found twice in the text counts once. The pattern takes the whole number,
    // which keeps student 1 apart from 10 or 100.
    QSet<int> numbers;
    const QRegularExpression name(QStringLiteral("NGUYỄN VĂN SỐ(\\d+)"));
    for (auto it = name.globalMatch(text); it.hasNext();)
        numbers.insert(it.next().captured(1).toInt());
    EXPECT_EQ(numbers.size(), 300);
    EXPECT_TRUE(numbers.contains(1) && numbers.contains(300));
    // One form feed for each page: the PDF has the same 38 pages as the report run in this
    // process.
    EXPECT_EQ(text.count(QChar(u'\f')), 38);
}

CAD_DB_TEST(StudentCards);

} // namespace student_cards_test
