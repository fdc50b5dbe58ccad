// Show-routines and batches: the registry, one report per section, exam room
// or group of students in query order, each built before the next.
#include "GridFixture.h"

#include "reports/ShowReport.h"
#include "reports/frmPrev.h"
#include "reports/modRpt.h"
#include "shared/FormRegistry.h"
#include "shared/controls/MessageBox.h"
#include "shared/modDeclares.h"

#include "shared/db/CodeList.h"
#include "shared/modGlobal.h"
#include "testkit/Guard.h"
#include "testkit/Tools.h"

#include <QDialog>
#include <QTimer>

using namespace reporttest;

namespace {

// A designer that prints one line with its arguments.
class EchoReport : public report::Report {
public:
    explicit EchoReport(QString text)
    {
        report::Label *l = detail().addLabel();
        l->caption = std::move(text);
        l->width = 5000;
        l->height = 300;
    }
};

struct Call {
    QString routine;
    report::ReportArgs args;
};

// Puts recorders in place of the show routines, so a test sees which routine a batch picked for
// each item, with which arguments and in which order, without building the real reports.
class Batches : public GridPrintTest {
protected:
    void SetUp() override
    {
        GridPrintTest::SetUp();
        // A fatal failure or a skip in the base SetUp only leaves that function, so it has to be
        // tested here before the rest goes on.
        if (HasFatalFailure() || IsSkipped())
            return;
        const char *routines[] = {"ShowRptBangdiem1", "ShowRptBangdiem2", "ShowRptDSDDanh", "ShowRptDSThiLHP",
                                  "ShowRptDSThiPhong", "ShowRptDSGhidiem1", "ShowRptDSGhidiem2", "ShowRptDSThiGD1LHP",
                                  "ShowRptDSThiGD1Phong", "ShowRptBDSinhvienHK", "ShowRptBDSinhvienTN",
                                  "ShowRptKQDangkyhoc"};
        // Each lambda copies the pointer to a string literal, which lives as long as the program,
        // so the name still holds when a batch calls the routine after this loop.
        for (const char *name : routines)
            report::registerShowRoutine(QLatin1String(name), QStringLiteral("BC_X"), [this, name](const report::ReportArgs &a) {
                // Each report of a batch is complete before the next is made.
                m_builtBefore.append(!m_last || m_last->hasRun());
                m_calls.append({QLatin1String(name), a});
                // The report is shared between m_last and the batch: m_last keeps it alive until
                // the next call, which asks it hasRun(). On the first call m_last is null and the
                // flag counts as true.
                auto r = std::make_shared<EchoReport>(QLatin1String(name));
                m_last = r;
                return report::PreparedReport{r, QStringLiteral("title of ") + QLatin1String(name)};
            });
        report::setPreviewHost([this](QWidget *w, const QString &caption, const QString &) {
            m_titles << caption;
            m_windows.emplace_back(w);
        });
        // Answers OK to each message at once, so no box waits for a user. The handler it replaces
        // is kept for TearDown.
        m_previous = controls::setMessageHandler([this](const controls::MessageRequest &r) {
            m_messages << r.text;
            return int(controls::AnsOK);
        });
    }
    // Both hooks capture this fixture, so they are taken out before it is destroyed.
    void TearDown() override
    {
        report::setPreviewHost({});
        controls::setMessageHandler(m_previous);
        GridPrintTest::TearDown();
    }
    // A formula left at nullptr is stored as SQL NULL, not as empty text. The name is read as
    // UTF-8 since it carries Vietnamese letters.
    void section(const char *code, const char *name, int kind, const char *ct1 = nullptr, const char *ct2 = nullptr)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO LopHP (MaLHP, Tenlop, MaKND, MaCT1, MaCT2) VALUES (?, ?, ?, ?, ?)"),
                    {QLatin1String(code), QString::fromUtf8(name), kind, ct1 ? QVariant(QLatin1String(ct1)) : QVariant(),
                     ct2 ? QVariant(QLatin1String(ct2)) : QVariant()});
    }
    // Codes count up while the order number TT counts down, so sorting by code and sorting by TT
    // give opposite results. With count 15, A1_001 gets TT 14 and A1_015 gets TT 0. The lowest
    // codes, as many as graduates says, are marked Totnghiep.
    void students(const QString &cls, const QString &className, int count, int graduates = 0)
    {
        testkit::seeded(conn(), QStringLiteral("INSERT INTO Lop (MaL, Tenlop) VALUES (?, ?)"), {cls, className});
        for (int i = 1; i <= count; ++i)
            testkit::seeded(conn(), QStringLiteral("INSERT INTO Sinhvien (MaSV, MaL, TT, Tinhtrang, Totnghiep) VALUES (?, ?, ?, 0, ?)"),
                        {QStringLiteral("%1_%2").arg(cls).arg(i, 3, 10, QLatin1Char('0')), cls, count - i,
                         i <= graduates ? 1 : 0});
    }
    QStringList arg(const char *key) const
    {
        QStringList out;
        for (const Call &c : m_calls)
            out << c.args.value(QLatin1String(key));
        return out;
    }
    QStringList routines() const
    {
        QStringList out;
        for (const Call &c : m_calls)
            out << c.routine;
        return out;
    }

    QVector<Call> m_calls;
    QVector<bool> m_builtBefore;
    QStringList m_titles, m_messages;
    std::shared_ptr<report::Report> m_last;
    std::vector<std::unique_ptr<QWidget>> m_windows;
    controls::MessageHandler m_previous;
};

TEST_P(Batches, SectionsInNameOrderByTheirKind)
{
    // Names run against the codes: Cơ học (LHP03) sorts before Toán B (LHP01), so an order by code
    // would show.
    section("LHP01", "Toán B", 1, "CT1", "CT2");
    section("LHP02", "Anh văn", 3);
    section("LHP03", "Cơ học", 2, nullptr, "CT2");
    section("LHP04", "Đại số", 1);
    gDSLopHP = QStringLiteral("'','LHP01','LHP02','LHP03'");
    modRpt::PrintBangdiemLHPs(2);
    // Kind 1 goes to ShowRptBangdiem1 and kind 2 to ShowRptBangdiem2; LHP02 of kind 3 gets no
    // report, and LHP04 was not chosen.
    EXPECT_EQ(routines(), (QStringList{"ShowRptBangdiem2", "ShowRptBangdiem1"}));
    EXPECT_EQ(arg("sMaLHP"), (QStringList{"LHP03", "LHP01"}));
    EXPECT_EQ(arg("nLan"), (QStringList{"2", "2"}));
    EXPECT_EQ(m_titles, (QStringList{"title of ShowRptBangdiem2", "title of ShowRptBangdiem1"}));
    EXPECT_EQ(m_builtBefore, (QVector<bool>{true, true}));

    // Grade-entry lists: kind 1 wins when both formulas are set; none without a formula; two attempts by default.
    m_calls.clear();
    modRpt::PrintDSGhidiemLHPs(QStringLiteral("'','LHP01','LHP02','LHP03','LHP04'"));
    // LHP03 has only the second formula; LHP02 and LHP04 have neither and drop out.
    EXPECT_EQ(routines(), (QStringList{"ShowRptDSGhidiem2", "ShowRptDSGhidiem1"}));
    EXPECT_EQ(arg("nSolanthi"), (QStringList{"2", "2"}));
    EXPECT_EQ(m_calls.at(1).args.value(QStringLiteral("sMaCT1")), QStringLiteral("CT1"));

    // Attendance lists are titled by the loop.
    m_titles.clear();
    m_calls.clear();
    gDSLopHP = QStringLiteral("'','LHP02'");
    modRpt::PrintDSDiemdanhLHPs();
    EXPECT_EQ(m_titles, QStringList{QStringLiteral("Ds điểm danh Anh văn")});

    // An empty selection opens nothing and says nothing.
    m_calls.clear();
    gDSLopHP = QStringLiteral("''");
    modRpt::PrintBangdiemLHPs(1);
    modRpt::PrintDSThiLHPs(QStringLiteral("''"), 1);
    EXPECT_TRUE(m_calls.isEmpty());
    // The messages are not cleared anywhere in this test, so this covers the batches above as
    // well.
    EXPECT_TRUE(m_messages.isEmpty());
}

TEST_P(Batches, ExamRoomsOfAnAttemptAndTheirFormula)
{
    // t + 8 skips "Phongthi" and leaves the digit, so the key columns become MaPT1 and MaPT2. Room
    // P2 is Phòng A and P1 is Phòng B, again against the code order.
    for (const char *t : {"Phongthi1", "Phongthi2"})
        testkit::seeded(conn(), QStringLiteral("INSERT INTO %1 (MaPT%2, Phongthi) VALUES ('P1', 'Phòng B'), ('P2', 'Phòng A')")
                        .arg(QLatin1String(t), QLatin1String(t + 8)));
    students(QStringLiteral("L1"), QStringLiteral("Lớp 1"), 2);
    section("LHP01", "Toán", 1, "CT9");
    // Only MaPT2 is set, so P1 has a candidate in the second attempt and P2 has none, which leaves
    // P2 without a formula to derive.
    testkit::seeded(conn(), QStringLiteral("INSERT INTO SinhvienLopHP (MaSV, MaLHP, MaPT2) VALUES ('L1_001', 'LHP01', 'P1')"));

    modRpt::PrintDSThiPhongs(QStringLiteral("'','P1','P2'"), 2);
    EXPECT_EQ(arg("sMaPT"), (QStringList{"P2", "P1"}));

    // P1's candidates share one formula; P2 has none: the user picks one in the dialog.
    forms::registerForm(QStringLiteral("frmOptDSGDThi1"), {}, [](const forms::Args &) {
        auto *d = new QDialog;
        // The zero timer fires once an event loop runs, so the dialog closes itself. The choice
        // and gDongY have to be in place before accept() ends the dialog and the batch goes on.
        QTimer::singleShot(0, d, [d] {
            testkit::setIni(QStringLiteral("frmOptDSGDThi1"), QStringLiteral("MaCT1"), QStringLiteral("CTX"));
            gDongY = true;
            d->accept();
        });
        return d;
    });
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("3"));
    m_calls.clear();
    modRpt::PrintDSThiGD1Phongs(QStringLiteral("'','P1','P2'"), 2);
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Chọn công thức điểm cho phòng thi Phòng A.")});
    EXPECT_EQ(arg("sMaPT"), (QStringList{"P2", "P1"}));
    // P2 takes the picked CTX and P1 takes CT9 from section LHP01.
    EXPECT_EQ(arg("sMaCT1"), (QStringList{"CTX", "CT9"}));
    EXPECT_EQ(arg("nSolanthi"), (QStringList{"3", "3"}));

    // Cancelled: that room gets no list.
    forms::registerForm(QStringLiteral("frmOptDSGDThi1"), {}, [](const forms::Args &) {
        auto *d = new QDialog;
        QTimer::singleShot(0, d, [d] {
            gDongY = false;
            d->reject();
        });
        return d;
    });
    m_calls.clear();
    modRpt::PrintDSThiGD1Phongs(QStringLiteral("'','P1','P2'"), 2);
    EXPECT_EQ(arg("sMaPT"), QStringList{QStringLiteral("P1")});
    // Put back to 2, the count that the grade-entry check in SectionsInNameOrderByTheirKind
    // expects.
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("2"));

    EXPECT_THROW(modRpt::PrintDSThiPhongs(QStringLiteral("'','P1'"), 3), db::DbError);
}

TEST_P(Batches, StudentsInGroupsOfTwenty)
{
    students(QStringLiteral("B1"), QStringLiteral("Lớp B"), 6, 0);
    students(QStringLiteral("A1"), QStringLiteral("Lớp A"), 15, 2);
    // Positions 0 to 14 are class A and 15 to 20 class B, in code order; the mid() calls below
    // rely on this.
    QStringList all;
    for (int i = 1; i <= 15; ++i)
        all << QStringLiteral("A1_%1").arg(i, 3, 10, QLatin1Char('0'));
    for (int i = 1; i <= 6; ++i)
        all << QStringLiteral("B1_%1").arg(i, 3, 10, QLatin1Char('0'));
    gDSSV = db::codelist::make(all);
    gMaHK = QStringLiteral("231");

    modRpt::ShowRptBDSinhvienHK(QString());
    EXPECT_EQ(m_titles, (QStringList{"1 Bđ học kỳ", "2 Bđ học kỳ"}));
    // Asserted because the groups are read by index below. They are counted from 1, like the
    // numbers in the titles.
    ASSERT_EQ(modRpt::gSoNhomSV, 2);
    const QStringList first = db::codelist::parse(modRpt::gNhomSV[1]);
    ASSERT_EQ(first.size(), 20);
    EXPECT_EQ(first.first(), QStringLiteral("A1_015")); // class A first, by order number
    EXPECT_EQ(first.at(15), QStringLiteral("B1_006"));   // a group spans two classes
    // The first group holds the 15 of class A and B1_006 down to B1_002, 20 in all; B1_001 has the
    // highest TT of its class, 5, and is left over.
    EXPECT_EQ(db::codelist::parse(modRpt::gNhomSV[2]), QStringList{QStringLiteral("B1_001")});
    EXPECT_TRUE(modRpt::gNhomSV[1].startsWith(QStringLiteral("'',")));
    EXPECT_EQ(arg("MaHK"), (QStringList{"231", "231"}));

    // Twenty give one preview under the suffix alone.
    m_titles.clear();
    gDSSV = db::codelist::make(all.mid(0, 20));
    modRpt::ShowRptBDSinhvienHK(QString());
    EXPECT_EQ(m_titles, QStringList{QStringLiteral("Bđ học kỳ")});

    // Graduates only; none among the chosen gives the warning and no preview.
    m_titles.clear();
    gDSSV = db::codelist::make(all);
    modRpt::ShowRptBDSinhvienTN(QString());
    EXPECT_EQ(m_titles, QStringList{QStringLiteral("Bđ tốt nghiệp")});
    // The order number decides here too: A1_002 has TT 13 and A1_001 has TT 14.
    EXPECT_EQ(db::codelist::parse(modRpt::gNhomSV[1]), (QStringList{"A1_002", "A1_001"}));
    m_titles.clear();
    gDSSV = db::codelist::make(all.mid(15));
    modRpt::ShowRptBDSinhvienTN(QString());
    EXPECT_TRUE(m_titles.isEmpty());
    EXPECT_EQ(m_messages, QStringList{QStringLiteral("Không có sinh viên đủ điều kiện tốt nghiệp.")});

    // A code with an apostrophe stays one code of its group.
    students(QStringLiteral("D'1"), QStringLiteral("Lớp D"), 2);
    // The apostrophe is also the quote mark of the list, so make() and parse() have to agree on
    // how it is written, or the code would split in two.
    gDSSV = db::codelist::make({QStringLiteral("D'1_001"), QStringLiteral("D'1_002")});
    modRpt::ShowRptBDSinhvienHK(QString());
    EXPECT_EQ(db::codelist::parse(modRpt::gNhomSV[1]), (QStringList{"D'1_002", "D'1_001"}));

    // Registration results take the students of the chosen classes with a shown status.
    testkit::seeded(conn(), QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 2 WHERE MaSV = 'B1_001'"));
    gDSLop = QStringLiteral("'','B1'");
    gTinhtrangHienthi = QStringLiteral("0,1");
    modRpt::ShowRptKQDangkyhoc(QString());
    EXPECT_EQ(m_calls.last().routine, QStringLiteral("ShowRptKQDangkyhoc"));
    // Class B has six students; B1_001 now has status 2, which is not in "0,1", so five remain.
    EXPECT_EQ(db::codelist::parse(m_calls.last().args.value(QStringLiteral("MaSVs"))).size(), 5);
    // The status list is a global, so it is set back for the tests that run later in the same
    // process.
    gTinhtrangHienthi = modGlobal::GetHienthiDS();
}

TEST_P(Batches, RegistryHoldsTheGridPrint)
{
    modRpt::RegisterShowRoutines();
    // ShowRptPrint is not among the names SetUp registers, so the entry has to come from
    // RegisterShowRoutines().
    const report::ShowRoutineEntry *e = report::findShowRoutine(QStringLiteral("ShowRptPrint"));
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->rightCode, QStringLiteral("BC_DSGRID"));
    EXPECT_THROW(modRpt::ShowByName(QStringLiteral("ShowRptNothing"), {}), db::DbError);
}

// TEST_P only defines the cases; they run once the suite is instantiated with its parameters.
CAD_DB_TEST(Batches);

} // namespace
