#include "testkit/Guard.h"

#include "gen/Filling.h"

#include <gtest/gtest.h>
#include <QFile>
#include <QMutex>

namespace testkit {

namespace {

thread_local int t_seeding = 0;
bool s_installed = false;

QString currentTest()
{
    const ::testing::TestInfo *t = ::testing::UnitTest::GetInstance()->current_test_info();
    if (!t)
        return QStringLiteral("race writer ") + qEnvironmentVariable("CAD_RACE_CASE");
    return QString::fromUtf8(t->test_suite_name()) + QLatin1Char('.') + QString::fromUtf8(t->name());
}

// Suites whose fixtures or actions still write outside the shared saves:
// the guard stays off in them (a run with CADMOSTEL_GUARD_LOG checks them
// too). Each one is taken off this list once its writes are mended.
const QStringList &uncheckedSuites()
{
    static const QStringList suites{
        QStringLiteral("Admission"), QStringLiteral("AdmissionDifferential"),
        QStringLiteral("Attendance"), QStringLiteral("Batches"), QStringLiteral("BoundDesigner"),
        QStringLiteral("Chuyennganh"), QStringLiteral("Clash"),
        QStringLiteral("ClassCodeWriter"), QStringLiteral("ClassCodes"), QStringLiteral("ClassList"),
        QStringLiteral("CommitteeRace"), QStringLiteral("CommitteeRaceTest"), QStringLiteral("Committees"),
        QStringLiteral("Conditions"), QStringLiteral("Conduct"), QStringLiteral("Congthuc"),
        QStringLiteral("ContractAnnex"), QStringLiteral("CoversPdf"),
        QStringLiteral("Curriculum"), QStringLiteral("CurriculumWindows"), QStringLiteral("Danhmuc"),
        QStringLiteral("DataSysWindow"), QStringLiteral("Decisions"),
        QStringLiteral("Differential"), QStringLiteral("Donvi"), QStringLiteral("ElectiveGroups"),
        QStringLiteral("EligibilityDifferential"), QStringLiteral("EntryWindow"),
        QStringLiteral("ExamEligibilityDb"), QStringLiteral("ExamListPdf"), QStringLiteral("ExamMarksDb"),
        QStringLiteral("ExamOrganisationWindow"), QStringLiteral("ExamPostponementDb"), QStringLiteral("ExamRooms"),
        QStringLiteral("ExamSittingDb"), QStringLiteral("Extras"), QStringLiteral("GeneratedInstitution"),
        QStringLiteral("GeneratedSummary"), QStringLiteral("GradeEntry"), QStringLiteral("GradeSaveRaceTest"),
        QStringLiteral("GradeSheet"), QStringLiteral("GraduationDifferential"),
        QStringLiteral("GraduationRules"), QStringLiteral("GraduationWindows"), QStringLiteral("GridPrint"),
        QStringLiteral("GridRender"), QStringLiteral("Heading"), QStringLiteral("Hocky"), QStringLiteral("Hocphan"),
        QStringLiteral("Khoahoc"), QStringLiteral("Lists"),
        QStringLiteral("LongRegistrationReport"), QStringLiteral("Lop"), QStringLiteral("MailWindows"),
        QStringLiteral("MainData"), QStringLiteral("MainWindow"), QStringLiteral("MasterTranscripts"),
        QStringLiteral("MasterTranscriptsGenerated"), QStringLiteral("MastersRecord"),
        QStringLiteral("MastersReview"), QStringLiteral("MenuKeys"), QStringLiteral("MoveDifferential"),
        QStringLiteral("Nganh"), QStringLiteral("Nhatky"),
        QStringLiteral("OccupancyDifferential"), QStringLiteral("OnScreen"), QStringLiteral("Options"),
        QStringLiteral("PageSetup"), QStringLiteral("Pass"), QStringLiteral("PaymentLists"),
        QStringLiteral("PaymentWindows"), QStringLiteral("Payments"), QStringLiteral("PlacementDifferential"),
        QStringLiteral("Positions"), QStringLiteral("Preview"), QStringLiteral("PrintDifferential"),
        QStringLiteral("Races"),
        QStringLiteral("RecordForm"), QStringLiteral("RegisterPdf"),
        QStringLiteral("Registering"), QStringLiteral("Registration"), QStringLiteral("RegistrationReport"),
        QStringLiteral("RegistrationWindows"), QStringLiteral("RenderTool"), QStringLiteral("ReportTexts"),
        QStringLiteral("Rights"), QStringLiteral("RollCall"), QStringLiteral("RoomShots"),
        QStringLiteral("RoomsTest"), QStringLiteral("RuleChecks"), QStringLiteral("RuleClearance"), QStringLiteral("RuleDifferential"),
        QStringLiteral("SaveDifferential"), QStringLiteral("Saves"),
        QStringLiteral("Scholarship"), QStringLiteral("SectionGrades"), QStringLiteral("SectionLogic"),
        QStringLiteral("SectionTranscripts"), QStringLiteral("SectionWindows"), QStringLiteral("Sections"),
        QStringLiteral("Settings"),
        QStringLiteral("SlotEdit"), QStringLiteral("StaleDialogs"),
        QStringLiteral("StaleRecordWindows"), QStringLiteral("StaleWindows"), QStringLiteral("Standing"),
        QStringLiteral("StandingWindow"),
        QStringLiteral("Statement"), QStringLiteral("StatsDifferential"), QStringLiteral("StatsShots"),
        QStringLiteral("StatsTest"), QStringLiteral("StatusChange"), QStringLiteral("StudentCards"),
        QStringLiteral("StudentList"), QStringLiteral("Summary"), QStringLiteral("SummaryWindow"),
        QStringLiteral("TeacherColumns"), QStringLiteral("TeacherList"),
        QStringLiteral("TeacherRecord"), QStringLiteral("TeacherShots"), QStringLiteral("ThesisMenu"),
        QStringLiteral("TimetablePrints"), QStringLiteral("Topics"),
        QStringLiteral("TranscriptPdf"), QStringLiteral("TuitionEngine"),
        QStringLiteral("UnbuiltKeys"), QStringLiteral("UpgradeFill"),
        QStringLiteral("UserColumns"), QStringLiteral("WeekCopy"),
        QStringLiteral("WeekViewDifferential"), QStringLiteral("WeekViews"), QStringLiteral("WeekWindowsTest"),
        QStringLiteral("Windows"), QStringLiteral("Workload"),
    };
    return suites;
}

// The suite's own name: without the instantiation's prefix or the engine.
QString suiteName(const ::testing::TestInfo &t)
{
    const QString full = QString::fromUtf8(t.test_suite_name());
    return full.mid(full.indexOf(QLatin1Char('/')) + 1);
}

bool s_skipped = false; // the guard is off for the running test

class GuardEachTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &t) override
    {
        s_skipped = !guardLogging() && uncheckedSuites().contains(suiteName(t));
        guardOn();
    }
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        db::writeguard::disable();
        s_skipped = false;
    }
};

} // namespace

Seeding::Seeding(const char *)
{
    ++t_seeding;
}

Seeding::~Seeding()
{
    --t_seeding;
}

bool Seeding::active()
{
    return t_seeding > 0 || gen::filling();
}

int seeded(db::Connection &c, const QString &sql, const db::Params &params)
{
    const Seeding seed("a test's statement");
    return c.exec(sql, params);
}

bool guardLogging()
{
    return !qEnvironmentVariableIsEmpty("CADMOSTEL_GUARD_LOG");
}

void reportWrite(const db::writeguard::Write &w)
{
    static const QString log = qEnvironmentVariable("CADMOSTEL_GUARD_LOG");
    if (!log.isEmpty()) {
        static QMutex m;
        const QMutexLocker lock(&m);
        QFile f(log);
        if (f.open(QIODevice::Append | QIODevice::Text))
            f.write((QStringList{currentTest(), w.reason, w.table, w.statement}.join(QLatin1Char('\t')) + QLatin1Char('\n')).toUtf8());
        return;
    }
    ADD_FAILURE() << "write outside the shared saves (" << w.reason.toStdString() << "), table " << w.table.toStdString()
                  << ": " << w.statement.toStdString();
}

void guardOn()
{
    if (s_installed && !s_skipped)
        db::writeguard::enable(reportWrite, {}, &Seeding::active);
    else
        db::writeguard::disable();
}

bool guardWanted()
{
    return qEnvironmentVariable("CADMOSTEL_GUARD") != QLatin1String("0") || guardLogging();
}

void installGuard()
{
    if (!guardWanted())
        return;
    s_installed = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new GuardEachTest);
}

} // namespace testkit
