// Two workstations holding stale windows, on both engines over a generated
// institution: every registered window that saves keeps what another
// workstation saved (StaleWindows.h tells the protocol), and a window with a
// save control that is not in the table fails the completeness check.
#include "StaleWindows.h"

#include "../shared/MessageBoxes.h"
#include "gen/Generator.h"
#include "shared/Globals.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "testkit/DoneNotices.h"
#include "testkit/TestDb.h"

#include <QAbstractButton>
#include <QSet>
#include <iostream>

namespace {

using stale::Case;
using stale::Env;

QString quoted(const QString &code)
{
    return db::codelist::make({code});
}

// A home class of the level ("C" undergraduate, "T" master's) with at least n students of the shown statuses.
QString classWith(Env &env, const char *level, int n, const QString &extra = {})
{
    return env.pick(QStringLiteral("SELECT MaL FROM Sinhvien WHERE MaL LIKE '%1%' AND Tinhtrang IN (0, 1) %2 GROUP BY MaL "
                                   "HAVING count(*) >= %3 ORDER BY MaL")
                        .arg(QLatin1String(level), extra)
                        .arg(n));
}

// A section of the course terms with at least two enrolments.
QString sectionWith(Env &env)
{
    return env.pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP GROUP BY MaLHP HAVING count(*) >= 2 ORDER BY MaLHP"));
}

QString latestTerm(Env &env, const QString &maL)
{
    return env.pick(QStringLiteral("SELECT MAX(A.MaHK) FROM TongketHK A JOIN Sinhvien B ON A.MaSV = B.MaSV WHERE B.MaL = '%1' "
                                   "AND A.MaHK NOT LIKE '__3'")
                        .arg(maL));
}

Case gridCase(const QString &form, std::function<forms::Args(Env &)> args, const QString &caption = {})
{
    Case c;
    c.form = form;
    c.args = std::move(args);
    c.caption = caption;
    return c;
}

const bool gridCases = [] {
    const auto classes = [](Env &env) {
        const QString maL = classWith(env, "C", 2);
        return forms::Args{{QStringLiteral("Classes"), quoted(maL)}, {QStringLiteral("Title"), maL}};
    };
    const auto withTerm = [classes](const char *name) {
        return [classes, name](Env &env) {
            forms::Args a = classes(env);
            a.insert(QLatin1String(name), latestTerm(env, db::codelist::parse(a.value(QStringLiteral("Classes"))).value(0)));
            return a;
        };
    };
    const auto withYear = [classes](Env &env) {
        forms::Args a = classes(env);
        const QString term = latestTerm(env, db::codelist::parse(a.value(QStringLiteral("Classes"))).value(0));
        a.insert(QStringLiteral("MaNH"), term.left(2));
        a.insert(QStringLiteral("Period"), term.left(2));
        return a;
    };
    const auto master = [](Env &env) { return forms::Args{{QStringLiteral("Key"), classWith(env, "T", 2)}}; };
    const auto admitted = [](Env &env) { return forms::Args{{QStringLiteral("Key"), classWith(env, "T", 2, QStringLiteral("AND BaoveLV = 1"))}}; };
    const auto homeClass = [](Env &env) {
        const QString maL = classWith(env, "C", 2);
        return forms::Args{{QStringLiteral("Key"), maL}, {QStringLiteral("MaHK"), latestTerm(env, maL)}};
    };
    const auto section = [](Env &env) { return forms::Args{{QStringLiteral("Key"), sectionWith(env)}}; };

    stale::addCase(gridCase(QStringLiteral("frmDetai"), master));
    stale::addCase(gridCase(QStringLiteral("frmHoidong"), admitted));
    stale::addCase(gridCase(QStringLiteral("frmXetBaoveLV"), master));
    stale::addCase(gridCase(QStringLiteral("frmChucvu"), homeClass));
    stale::addCase(gridCase(QStringLiteral("frmChucvuLopHP"), section));
    stale::addCase(gridCase(QStringLiteral("frmTongketHK"), withTerm("Period")));
    stale::addCase(gridCase(QStringLiteral("frmTongketNH"), withYear));
    stale::addCase(gridCase(QStringLiteral("frmTongketTL"), withTerm("Period")));
    stale::addCase(gridCase(QStringLiteral("frmHocbongHK"), withTerm("MaHK")));
    stale::addCase(gridCase(QStringLiteral("frmHocbongNH"), withYear));
    stale::addCase(gridCase(QStringLiteral("frmXetHocvu"), withTerm("MaHK")));
    const auto classYear = [](Env &env) {
        const QString maL = classWith(env, "C", 2);
        return forms::Args{{QStringLiteral("Key"), maL}, {QStringLiteral("MaNH"), latestTerm(env, maL).left(2)}};
    };
    const auto classList = [](Env &env) {
        const QString maL = classWith(env, "C", 2);
        return forms::Args{{QStringLiteral("Classes"), quoted(maL)}, {QStringLiteral("Key"), maL}, {QStringLiteral("Title"), maL}};
    };
    // A graduate needs a term: the note is what changes.
    stale::addCase(gridCase(QStringLiteral("frmXetTotnghiepThS"), master, QStringLiteral("Ghi chú")));
    stale::addCase(gridCase(QStringLiteral("frmRenluyen"), classYear));
    stale::addCase(gridCase(QStringLiteral("frmXetThi"), section));
    stale::addCase(gridCase(QStringLiteral("frmDangkyCN"), classList));
    stale::addCase(gridCase(QStringLiteral("frmBangTN"), classList));
    return true;
}();

class StaleWindows : public testkit::DbTest {
protected:
    void SetUp() override
    {
        testkit::DbTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        gen::Options o;
        o.students = 300;
        o.seed = 3;
        gen::fill(conn(), o);
        m_user = gMaUser;
        m_quantri = gLaQuantri;
        gMaUser = QStringLiteral("admin");
        gLaQuantri = true;
        env.boxes = [this] { return m_boxes.texts; };
        env.notices = [this] { return m_notices.texts; };
        env.pick = [this](const QString &sql) { return db::Value(conn().scalar(sql)).toString(); };
    }
    void TearDown() override
    {
        gMaUser = m_user;
        gLaQuantri = m_quantri;
        testkit::DbTest::TearDown();
    }

    Env env;
    Boxes m_boxes;
    testkit::DoneNotices m_notices;
    QString m_user;
    bool m_quantri = false;
};

TEST_P(StaleWindows, EveryWindowThatSavesKeepsWhatAnotherWorkstationSaved)
{
    for (const Case &c : stale::cases()) {
        SCOPED_TRACE(c.form.toStdString());
        if (c.run)
            c.run(env, c);
        else
            stale::runGrid(env, c);
    }
}

TEST_P(StaleWindows, EveryWindowWithASaveIsInTheTable)
{
    QSet<QString> listed;
    for (const Case &c : stale::cases())
        listed.insert(c.form);
    // The arguments a window may need, from the generated data.
    const QString maL = classWith(env, "C", 2), section = sectionWith(env);
    const forms::Args sample{{QStringLiteral("MaSV"), env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien"))},
                             {QStringLiteral("MaL"), maL},
                             {QStringLiteral("MaLHP"), section},
                             {QStringLiteral("MaNG"), env.pick(QStringLiteral("SELECT MIN(MaNG) FROM Nganhhoc"))},
                             {QStringLiteral("Ngay"), QStringLiteral("01/01/2024")},
                             {QStringLiteral("Tiet"), QStringLiteral("1")}};
    gKeyLSH = maL;
    gKeyLHP = section;
    // Windows whose save writes one record or settings, no rows of a grid.
    const QStringList noRows{QStringLiteral("frmBaocaoSetup"), QStringLiteral("frmDiemdanhInfo"),     QStringLiteral("frmDieukien"),
                             QStringLiteral("frmEmailSMTP"),   QStringLiteral("frmKhoahocThS"),       QStringLiteral("frmOption"),
                             QStringLiteral("frmPhongthiLichInfo"), QStringLiteral("frmRight"),      QStringLiteral("frmTKBTuanDetail")};
    // Windows that save rows but whose case is not written yet; named on
    // every run until they are added. Grade entry and payments keep their
    // own checks and races (tests/gradeentry, tests/concurrency).
    const QStringList notYet{QStringLiteral("frmCTDT"),         QStringLiteral("frmCTDTTT"),         QStringLiteral("frmCTDT_NhomTC"),
                             QStringLiteral("frmCTDTTT_NhomTC"), QStringLiteral("frmDS"),             QStringLiteral("frmDSGV"),
                             QStringLiteral("frmDSLHP"),         QStringLiteral("frmDSPH"),           QStringLiteral("frmDangkyKhoiluong"),
                             QStringLiteral("frmDataSys"),       QStringLiteral("frmHoanthi"),        QStringLiteral("frmMain"),
                             QStringLiteral("frmMienchuyen"),    QStringLiteral("frmNhapdiem1"),      QStringLiteral("frmNhapdiem1L2"),
                             QStringLiteral("frmNhapdiem2"),     QStringLiteral("frmNhapdiem2L2"),    QStringLiteral("frmNhapdiemP1"),
                             QStringLiteral("frmNhapdiemP1L2"),  QStringLiteral("frmOptionDS"),       QStringLiteral("frmOptionGV"),
                             QStringLiteral("frmPhongthiNhapdiem"), QStringLiteral("frmPhongthiTochuc"), QStringLiteral("frmThoihanGVND"),
                             QStringLiteral("frmThuHocphi"),     QStringLiteral("frmThuKhoankhac"),   QStringLiteral("frmXetTotnghiep")};
    QStringList missing, pending;
    for (const QString &name : forms::names()) {
        forms::Args args;
        for (const QString &k : forms::requiredArgs(name))
            args.insert(k, sample.value(k));
        QWidget *w = nullptr;
        try {
            w = forms::create(name, args);
        } catch (const std::exception &) {
            continue;
        }
        bool saves = false;
        for (QAbstractButton *b : w->findChildren<QAbstractButton *>())
            saves = saves || b->objectName() == QLatin1String("cmdSave") || b->objectName() == QLatin1String("cmdLuu");
        delete w;
        if (!saves || listed.contains(name) || noRows.contains(name))
            continue;
        (stale::ownedElsewhere().contains(name) || notYet.contains(name) ? pending : missing) << name;
    }
    if (!pending.isEmpty())
        std::cout << "Windows with a save whose stale-window cases are not added yet: "
                  << pending.join(QStringLiteral(", ")).toStdString() << std::endl;
    EXPECT_TRUE(missing.isEmpty()) << "windows with a save missing from the stale-window table: "
                                   << missing.join(QStringLiteral(", ")).toStdString();
}

CAD_DB_TEST(StaleWindows);

} // namespace
