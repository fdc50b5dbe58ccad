// Two workstations holding stale windows, on both engines over a generated
// institution: every registered window that saves keeps what another
// workstation saved (StaleWindows.h tells the protocol); the windows whose
// buttons write are found by pressing them all (every_button_test.cpp).
#include "StaleWindows.h"

#include "../shared/MessageBoxes.h"
#include "attendance/frmDiemdanhInfo.h"
#include "feewindows/frmThuHocphi.h"
#include "feewindows/frmThuKhoankhac.h"
#include "sections/frmDSLHP.h"
#include "students/frmDS.h"
#include "theses/TeacherCells.h"
#include "theses/frmDetai.h"
#include "teachers/frmDSGV.h"
#include "shared/PersonShown.h"
#include "shared/StaleRefusal.h"
#include "shared/db/PersonIdentity.h"
#include "shared/grid/modGrid.h"
#include "gen/Generator.h"
#include "lists/UserColumns.h"
#include "registration/frmDangky.h"
#include "registration/frmDangkyKhoiluong.h"
#include "registration/frmDangkyMul.h"
#include "registration/frmMienchuyen.h"
#include "registration/modGhinhan.h"
#include "sections/modLopHP.h"
#include "shared/db/WriteGuard.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/modSysDate.h"
#include "testkit/DoneNotices.h"
#include "testkit/Guard.h"
#include "testkit/ShownPerson.h"
#include "testkit/TestDb.h"
#include "testkit/Tools.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QLineEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QSet>
#include <iostream>
#include <memory>
#include <tuple>
#include <utility>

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
    const auto admitted = [](Env &env) {
        // A small institution's masters graduate as soon as they defend: the
        // committees' window needs two still awaiting theirs.
        const testkit::Seeding fixture("masters awaiting their defence");
        testkit::seeded(gConnection, QStringLiteral("UPDATE Sinhvien SET Tinhtrang = 0 WHERE MaL LIKE 'T%' AND BaoveLV = 1 AND Tinhtrang = 3"));
        return forms::Args{{QStringLiteral("Key"), classWith(env, "T", 2, QStringLiteral("AND BaoveLV = 1"))}};
    };
    const auto homeClass = [](Env &env) {
        const QString maL = classWith(env, "C", 2);
        return forms::Args{{QStringLiteral("Key"), maL}, {QStringLiteral("MaHK"), latestTerm(env, maL)}};
    };
    const auto section = [](Env &env) { return forms::Args{{QStringLiteral("Key"), sectionWith(env)}}; };

    // The room list is ordered by name: the note is changed, so a row stays where it was.
    stale::addCase(gridCase(
        QStringLiteral("frmDSPH"),
        [](Env &env) {
            return forms::Args{{QStringLiteral("Key"),
                                env.pick(QStringLiteral("SELECT MaNP FROM Phonghoc GROUP BY MaNP HAVING count(*) >= 2 ORDER BY MaNP"))}};
        },
        QStringLiteral("Ghi chú")));
    // Grade entry: the marks of a section, refused in the grade sheet's own words.
    for (const char *form : {"frmNhapdiem1", "frmNhapdiem2"}) {
        Case c = gridCase(QString::fromLatin1(form), [](Env &env) { return forms::Args{{QStringLiteral("MaLHP"), sectionWith(env)}}; });
        c.refusal = QStringLiteral("Điểm của");
        stale::addCase(c);
    }
    // The second attempt lists only the students admitted to it: a section of the kind with two.
    for (const auto &[form, kind] : {std::pair{"frmNhapdiem1L2", 1}, std::pair{"frmNhapdiem2L2", 2}}) {
        Case c = gridCase(QString::fromLatin1(form), [kind](Env &env) {
            return forms::Args{{QStringLiteral("MaLHP"),
                                env.pick(QStringLiteral("SELECT B.MaLHP FROM SinhvienLopHP B JOIN LopHP C ON C.MaLHP = B.MaLHP "
                                                        "WHERE C.MaKND = %1 AND B.ThiL2 = 1 GROUP BY B.MaLHP HAVING count(*) >= 2 "
                                                        "ORDER BY B.MaLHP")
                                             .arg(kind))}};
        });
        c.refusal = QStringLiteral("Điểm của");
        stale::addCase(c);
    }
    // By room: a room of the attempt holding two candidates of one formula, shown by its course.
    for (const auto &[form, attempt] : {std::pair{"frmNhapdiemP1", 1}, std::pair{"frmNhapdiemP1L2", 2}}) {
        Case c = gridCase(QString::fromLatin1(form), [attempt](Env &env) {
            const QString room = env.pick(QStringLiteral("SELECT B.MaPT%1 FROM SinhvienLopHP B JOIN LopHP C ON C.MaLHP = B.MaLHP "
                                                         "WHERE B.MaPT%1 IS NOT NULL GROUP BY B.MaPT%1 HAVING count(*) >= 2 "
                                                         "AND count(C.MaCT1) = count(*) AND count(DISTINCT C.MaCT1) = 1 ORDER BY B.MaPT%1")
                                              .arg(attempt));
            return forms::Args{
                {QStringLiteral("Key"),
                 env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM SinhvienLopHP WHERE MaPT%1 = '%2'").arg(attempt).arg(room))},
                {QStringLiteral("Room"), room}};
        });
        c.refusal = QStringLiteral("Điểm của");
        stale::addCase(c);
    }
    // The exam rooms of a course with a room of two candidates of the first attempt (the
    // generated rooms of a course are alike; the windows open on the first by name).
    const auto examCourse = [](Env &env) {
        const QString room = env.pick(QStringLiteral("SELECT MaPT1 FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL GROUP BY MaPT1 "
                                                     "HAVING count(*) >= 2 ORDER BY MaPT1"));
        return forms::Args{{QStringLiteral("Key"),
                            env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM SinhvienLopHP WHERE MaPT1 = '%1'").arg(room))}};
    };
    stale::addCase(gridCase(QStringLiteral("frmPhongthiNhapdiem"), examCourse));
    {
        // The rooms are listed by name: a name keeps its place when a word is added to it.
        Case c = gridCase(QStringLiteral("frmPhongthiTochuc"), examCourse);
        c.value = [](bmSheet *g, int row, int col, int n) {
            return g->CellText(row, col).trimmed() + QStringLiteral(" %1").arg(QChar(u'A' + n));
        };
        stale::addCase(c);
    }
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
    {
        // Every student of the generated class enrols fewer credits in his last term than
        // his limits: the user notes an exception and brings the row's limits to the
        // credits enrolled, and the rows he leaves as they are do not stop his save.
        Case c = gridCase(QStringLiteral("frmDangkyKhoiluong"), withTerm("MaHK"), QStringLiteral("Ghi chú"));
        c.set = [](QWidget *, bmSheet *g, int row, int col, const QString &value) {
            const QString enrolled = QString::number(g->CellNumber(row, frmDangkyKhoiluong::colDangky));
            if (g->CellNumber(row, frmDangkyKhoiluong::colDangky) < g->CellNumber(row, frmDangkyKhoiluong::colMin))
                g->setCellText(row, frmDangkyKhoiluong::colMin, enrolled);
            if (g->CellNumber(row, frmDangkyKhoiluong::colDangky) > g->CellNumber(row, frmDangkyKhoiluong::colMax))
                g->setCellText(row, frmDangkyKhoiluong::colMax, enrolled);
            g->setCellText(row, col, value);
        };
        stale::addCase(c);
    }
    // A graduate needs a term: the note is what changes.
    stale::addCase(gridCase(QStringLiteral("frmXetTotnghiepThS"), master, QStringLiteral("Ghi chú")));
    // The review opens on the students without a specialisation. The class's last
    // student is stored a graduate without his term: a row the user leaves as it is.
    stale::addCase(gridCase(
        QStringLiteral("frmXetTotnghiep"),
        [](Env &env) {
            const QString maL = classWith(env, "C", 3, QStringLiteral("AND MaCNG IS NULL AND Tinhtrang = 0"));
            const testkit::Seeding data("a graduate without his term");
            testkit::seeded(gConnection, QStringLiteral("UPDATE Sinhvien SET Totnghiep = 1, MaHKTN = NULL WHERE MaSV = ?"),
                             {env.pick(QStringLiteral("SELECT MAX(MaSV) FROM Sinhvien WHERE MaL = '%1'").arg(maL))});
            return forms::Args{{QStringLiteral("Key"), maL}};
        },
        QStringLiteral("Ghi chú")));
    stale::addCase(gridCase(QStringLiteral("frmRenluyen"), classYear));
    stale::addCase(gridCase(QStringLiteral("frmXetThi"), section));
    stale::addCase(gridCase(QStringLiteral("frmDangkyCN"), classList));
    stale::addCase(gridCase(QStringLiteral("frmBangTN"), classList));

    // Windows writing students' rows.
    {
        // A student with two section results of his curriculum. Only a recognised
        // result keeps a note here: two courses without a result are given
        // transferred grades first, as the user gives them, and their notes change.
        Case c = gridCase(QStringLiteral("frmMienchuyen"),
                          [](Env &env) {
                              const QString maSV =
                                  env.pick(QStringLiteral("SELECT K.MaSV FROM Ketqua K JOIN CTDTLop C ON C.MaL = substr(K.MaSV, 1, 8) "
                                                          "AND C.MaHP = K.MaHP AND C.MaCN = '000' WHERE K.Loai = 0 AND K.DHP IS NOT NULL "
                                                          "GROUP BY K.MaSV HAVING count(*) >= 2 ORDER BY K.MaSV"));
                              const QString term = env.pick(QStringLiteral("SELECT MIN(MaHK) FROM Ketqua WHERE MaSV = '%1'").arg(maSV));
                              const forms::Args args{{QStringLiteral("MaSV"), maSV}};
                              const std::unique_ptr<QWidget> w(stale::open(QStringLiteral("frmMienchuyen"), args));
                              bmSheet *g = stale::savedGrid(w.get());
                              int given = 0;
                              for (int r = 1; r <= g->Rows() && given < 2; ++r) {
                                  const QString kind = g->CellText(r, frmMienchuyen::colLoaiCu);
                                  if (!g->CellText(r, frmMienchuyen::colDiemTL).isEmpty() || kind == QLatin1String("1")
                                      || kind == QLatin1String("2"))
                                      continue;
                                  g->SetCell(r, frmMienchuyen::colLoai, modMienchuyen::kChuyendiem, QStringLiteral("2"));
                                  g->SetCell(r, frmMienchuyen::colHocky, term, term);
                                  g->setCellText(r, frmMienchuyen::colDiemChuyen, QStringLiteral("7.5"));
                                  ++given;
                              }
                              stale::clickSave(w.get());
                              return args;
                          },
                          QStringLiteral("Ghi chú"));
        c.usable = [](bmSheet *g, int row) {
            const QString kind = g->CellText(row, frmMienchuyen::colLoaiCu);
            return kind == QLatin1String("1") || kind == QLatin1String("2");
        };
        c.reloadsAfterSave = true;
        stale::addCase(c);
    }
    stale::addCase(gridCase(QStringLiteral("frmDS"), [](Env &env) { return forms::Args{{QStringLiteral("Key"), classWith(env, "C", 2)}}; }));
    stale::addCase(gridCase(QStringLiteral("frmDSLHP"), [](Env &env) {
        return forms::Args{{QStringLiteral("Key"), sectionWith(env).left(3)}, {QStringLiteral("BacDT"), QStringLiteral("C")}};
    }));
    {
        // A section whose candidates have not sat an exam yet: their rows are still edited here.
        Case c = gridCase(QStringLiteral("frmHoanthi"),
                          [](Env &env) {
                              return forms::Args{{QStringLiteral("Sections"),
                                                  quoted(env.pick(QStringLiteral("SELECT MaLHP FROM SinhvienLopHP WHERE COALESCE(DaThiL1, 0) = 0 "
                                                                                 "AND COALESCE(DaThiL2, 0) = 0 AND COALESCE(QuahanHoanthi, 0) = 0 "
                                                                                 "GROUP BY MaLHP HAVING count(*) >= 2 ORDER BY MaLHP")))}};
                          },
                          QStringLiteral("Ghi chú đăng ký thi"));
        c.reloadsAfterSave = true;
        stale::addCase(c);
    }

    // Curricula of a major and of a class, an owner with two rows: a tick changes, as
    // the credits must stay the sum of their parts.
    for (const auto &[form, table, key] : {std::tuple{"frmCTDT", "CTDT", "MaNG"}, std::tuple{"frmCTDTTT", "CTDTLop", "MaL"}}) {
        Case c = gridCase(
            QString::fromLatin1(form),
            [table, key](Env &env) {
                return forms::Args{{QStringLiteral("Key"), env.pick(QStringLiteral("SELECT %2 FROM %1 WHERE MaCN = '000' GROUP BY %2 "
                                                                                   "HAVING count(*) >= 2 ORDER BY %2")
                                                                        .arg(QLatin1String(table), QLatin1String(key)))}};
            },
            QStringLiteral("K.tính điểm"));
        c.reloadsAfterSave = true;
        stale::addCase(c);
    }
    // Their elective groups: an owner holds one in the generated data; a second is
    // added first, as the user adds it, from the groups it does not hold.
    for (const auto &[form, table, key] :
         {std::tuple{"frmCTDT_NhomTC", "NhomHPTCNganh", "MaNG"}, std::tuple{"frmCTDTTT_NhomTC", "NhomHPTCLop", "MaL"}}) {
        stale::addCase(gridCase(QString::fromLatin1(form), [form, table, key](Env &env) {
            const forms::Args args{{QLatin1String(key), env.pick(QStringLiteral("SELECT MIN(%2) FROM %1").arg(QLatin1String(table), QLatin1String(key)))}};
            const std::unique_ptr<QWidget> w(stale::open(QString::fromLatin1(form), args));
            bmSheet *g = stale::savedGrid(w.get());
            const bmTxCombo *groups = g->ColCombo(2);
            for (int i = 0; i < groups->ListCount() && g->Rows() < 2; ++i) {
                bool held = false;
                for (int r = 1; r <= g->Rows(); ++r)
                    held = held || g->CellData(r, 2) == groups->ItemText(i);
                if (held)
                    continue;
                w->findChild<QAbstractButton *>(QStringLiteral("cmdNew"))->click();
                const int r = g->Rows();
                g->SetCell(r, 2, groups->List(i), groups->ItemText(i));
                g->SetCell(r, 3, QStringLiteral(">="), QStringLiteral(">="));
                g->setCellText(r, 4, QStringLiteral("2"));
            }
            stale::clickSave(w.get());
            return args;
        }));
    }

    {
        // The course catalogue, the page the window opens on: the abbreviation changes, the list keeps its order.
        Case c = gridCase(QStringLiteral("frmDataSys"), [](Env &) { return forms::Args{{QStringLiteral("tab"), QStringLiteral("1")}}; },
                          QStringLiteral("Viết tắt"));
        c.reloadsAfterSave = true;
        stale::addCase(c);
    }

    // Teachers, rooms and the grade-entry deadlines of sections.
    {
        Case c = gridCase(QStringLiteral("frmDSGV"), [](Env &env) {
            return forms::Args{{QStringLiteral("Key"), env.pick(QStringLiteral("SELECT MaDV FROM Giaovien GROUP BY MaDV HAVING count(*) >= 2 "
                                                                               "ORDER BY count(*) DESC, MaDV"))}};
        });
        // The first column the list lets the user type in is the login: a value without blanks.
        c.value = [](bmSheet *g, int row, int col, int n) {
            return g->CellText(row, col).trimmed() + QChar(u'A' + n);
        };
        stale::addCase(c);
    }
    {
        Case c = gridCase(QStringLiteral("frmThoihanGVND"), [](Env &env) {
            const QString term = env.pick(QStringLiteral("SELECT MAX(MaHK) FROM LopHP"));
            const QString first = env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM LopHP WHERE MaHK = '%1'").arg(term));
            const QString second =
                env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM LopHP WHERE MaHK = '%1' AND MaLHP > '%2'").arg(term, first));
            // Each save locks every section by its dates now: the generated locks are brought
            // there first, so A's save changes no row of B's but the one A edited.
            modLopHP::CapnhatLockND(modSysDate::ServerNow());
            return forms::Args{{QStringLiteral("Sections"), db::codelist::make({first, second})}, {QStringLiteral("Key"), term}};
        });
        c.reloadsAfterSave = true;
        stale::addCase(c);
    }

    // The institution's own columns of the student and the teacher lists: two are
    // added first, as the user adds them, and their captions change.
    for (const char *form : {"frmOptionDS", "frmOptionGV"}) {
        stale::addCase(gridCase(QString::fromLatin1(form), [form](Env &) {
            const std::unique_ptr<QWidget> w(stale::open(QString::fromLatin1(form), {}));
            bmSheet *g = stale::savedGrid(w.get());
            for (int n = g ? g->Rows() : 2; n < 2; ++n) {
                w->findChild<QAbstractButton *>(QStringLiteral("cmdAdd"))->click();
                const int r = g->Rows();
                const usercolumns::TypeItem &type = usercolumns::Types().first();
                const usercolumns::AlignItem &align = usercolumns::Alignments().first();
                g->setCellText(r, 2, QStringLiteral("Cột %1").arg(n + 1));
                g->SetCell(r, 3, type.label, type.kieu);
                g->setCellText(r, 4, QStringLiteral("1"));
                g->setCellText(r, 5, QStringLiteral("80"));
                g->SetCell(r, 6, align.label, QString::number(align.code));
            }
            stale::clickSave(w.get());
            return forms::Args{};
        }));
    }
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
        env.answer = [this](int answer) { m_boxes.answer = answer; };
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
    // CADMOSTEL_STALE_ONLY=frmA,frmB runs those windows alone while one is worked on.
    const QStringList only = qEnvironmentVariable("CADMOSTEL_STALE_ONLY").split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const Case &c : stale::cases()) {
        if (!only.isEmpty() && !only.contains(c.form))
            continue;
        SCOPED_TRACE(c.form.toStdString());
        if (c.run)
            c.run(env, c);
        else
            stale::runGrid(env, c);
    }
}

// Codes are reused at once: every stale list of the table above whose rows
// are students or teachers, after the person of a row it shows has left and
// another taken his code, refuses its save and its Delete naming the person
// it showed, and writes nothing onto the other.
TEST_P(StaleWindows, AStaleListNeverWritesOntoWhoeverTookACodeItShows)
{
    QStringList ran;
    for (const Case &c : stale::cases()) {
        // Grade entry has a save and a refusal of its own (gradeentry).
        if (c.run || c.form.startsWith(QLatin1String("frmNhapdiem")))
            continue;
        SCOPED_TRACE(c.form.toStdString());
        bool persons = false;
        const QString wrong = stale::runReusedCode(env, c, &persons);
        EXPECT_TRUE(wrong.isEmpty()) << c.form.toStdString() << ": " << wrong.toStdString();
        if (persons)
            ran << c.form;
    }
    for (const char *form : {"frmRenluyen", "frmDangkyCN", "frmXetTotnghiep", "frmXetTotnghiepThS", "frmDetai", "frmHoidong",
                             "frmXetBaoveLV", "frmBangTN", "frmChucvu", "frmChucvuLopHP", "frmTongketHK", "frmXetHocvu",
                             "frmHocbongHK", "frmDangkyKhoiluong", "frmXetThi", "frmHoanthi", "frmDS", "frmDSGV"})
        EXPECT_TRUE(ran.contains(QLatin1String(form))) << form << " lists no person";
}

// Another student of the section takes the student's code (he himself moved
// to a code no one holds), enrolments, marks and absences following their
// students. Returns the other's name; undo puts both back.
QString takeCodeInSection(Env &env, const stale::Holder &s, const QString &maLHP, std::function<void()> *undo)
{
    const QString other =
        env.pick(QStringLiteral("SELECT MIN(MaSV) FROM SinhvienLopHP WHERE MaLHP = '%1' AND MaSV <> '%2'").arg(maLHP, s.code));
    if (other.isEmpty())
        return {};
    const QString name = env.pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = '%1'").arg(other));
    const QString moved = QLatin1Char('Z') + s.code.mid(1);
    const auto recode = [](const QString &from, const QString &to) {
        testkit::seeded(gConnection, QStringLiteral("UPDATE Sinhvien SET MaSV = ? WHERE MaSV = ?"), {to, from});
    };
    recode(s.code, moved);
    recode(other, s.code);
    *undo = [=] {
        recode(s.code, other);
        recode(moved, s.code);
    };
    return name.simplified();
}

// A window the case opened, deleted at the end unless it closed itself (a
// dialog that saved).
struct Opened {
    explicit Opened(QWidget *w) : window(w) {}
    ~Opened() { delete window.data(); }
    Opened(const Opened &) = delete;
    Opened &operator=(const Opened &) = delete;
    QWidget *get() const { return window.data(); }
    QWidget *operator->() const { return window.data(); }
    QPointer<QWidget> window;
};

// A window's order save with its first two rows swapped, after the person of
// the first left and another took his code.
template <typename W>
QString orderSave(Env &env, const QString &form, const forms::Args &args)
{
    Opened w(stale::open(form, args));
    auto *list = qobject_cast<W *>(w.get());
    if (!list || list->Grid->Rows() < 2)
        return QStringLiteral("no list of two rows");
    const std::optional<stale::Holder> s = stale::holderOf(env, list->Grid, 1);
    if (!s)
        return QStringLiteral("row 1 names no person");
    std::function<void()> undo;
    const QString taker = stale::takeCode(env, *s, &undo);
    if (taker.isEmpty())
        return QStringLiteral("nobody to take %1's code").arg(s->code);
    const auto putBack = qScopeGuard([&undo] { undo(); });
    modGrid::DoiCotGrid(list->Grid, 1, 2);
    const QString before = stale::storedUnder(*s);
    const qsizetype boxes = env.boxes().size(), notices = env.notices().size();
    list->cmdSaveSX_Click();
    return stale::refusedNaming(env, *s, taker, before, boxes, notices, QStringLiteral("order"), refusal::notSaved());
}

// The teacher a stale window offered, chosen, after another teacher took his
// code: whether the save was refused naming him, and the chosen value not stored.
QString chosenTeacher(Env &env, const stale::Holder &offered, const std::function<void()> &save,
                      const std::function<QString()> &storedValue)
{
    std::function<void()> undo;
    const QString taker = stale::takeCode(env, offered, &undo);
    if (taker.isEmpty())
        return QStringLiteral("nobody to take %1's code").arg(offered.code);
    const auto putBack = qScopeGuard([&undo] { undo(); });
    const QString before = storedValue(), under = stale::storedUnder(offered);
    const qsizetype boxes = env.boxes().size(), notices = env.notices().size();
    save();
    QString wrong = stale::refusedNaming(env, offered, taker, under, boxes, notices, QStringLiteral("save"), refusal::notSaved());
    if (storedValue() != before)
        wrong += QStringLiteral("; stored %1 for %2").arg(storedValue(), taker);
    return wrong;
}

stale::Holder studentHolder(Env &env, const QString &code)
{
    return {true, code,
            env.pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM Sinhvien WHERE MaSV = '%1'").arg(code)).simplified()};
}

stale::Holder teacherHolder(Env &env, const QString &code)
{
    return {false, code,
            env.pick(QStringLiteral("SELECT Holot || ' ' || Ten FROM Giaovien WHERE MaGV = '%1'").arg(code)).simplified()};
}

// A payment taken in a payment window opened on the student (args: MaSV and
// the window's own), after he left and another took his code: refused naming
// him, nothing stored under the code. fill chooses what the window needs.
QString paymentTaken(Env &env, const QString &form, const forms::Args &args, const std::function<QString(PaymentEntry *)> &fill)
{
    const QString code = args.value(QStringLiteral("MaSV"));
    if (code.isEmpty())
        return QStringLiteral("no enrolled student");
    // A save let through would print its receipt and wait on the preview: none.
    const QString printing = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Inphieuthu"), QStringLiteral("1"));
    testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("Inphieuthu"), QStringLiteral("0"));
    const auto printBack = qScopeGuard([&printing] { testkit::setIni(QStringLiteral("OPTION"), QStringLiteral("Inphieuthu"), printing); });
    Opened w(stale::open(form, args));
    auto *entry = qobject_cast<PaymentEntry *>(w.get());
    if (!entry || entry->currentStudent() != code)
        return QStringLiteral("the window shows no student");
    const stale::Holder s = studentHolder(env, code);
    std::function<void()> undo;
    const QString taker = stale::takeCode(env, s, &undo);
    if (taker.isEmpty())
        return QStringLiteral("nobody to take %1's code").arg(code);
    const auto putBack = qScopeGuard([&undo] { undo(); });
    if (const QString wrong = fill(entry); !wrong.isEmpty())
        return wrong;
    if (entry->cboLoaiphieu->isEnabled()) {
        if (entry->cboLoaiphieu->ListCount() == 0)
            return QStringLiteral("no receipt type");
        entry->cboLoaiphieu->setListIndex(0);
        emit entry->cboLoaiphieu->Click();
    } else {
        entry->txtSophieu->setText(QStringLiteral("9"));
    }
    entry->txtSotien->setText(QStringLiteral("100,000"));
    entry->TinhSotienthu();
    const QString before = stale::storedUnder(s);
    const qsizetype boxes = env.boxes().size(), notices = env.notices().size();
    entry->cmdSave->click();
    return stale::refusedNaming(env, s, taker, before, boxes, notices, QStringLiteral("save"), refusal::notSaved());
}

QString enrolledStudent(Env &env)
{
    return env.pick(QStringLiteral("SELECT MIN(B.MaSV) FROM SinhvienLopHP B JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE A.MaL LIKE 'C%'"));
}

// The registration window of a student of a class with a curriculum,
// showing an open section of a term it offers (registered for by the
// student when `registered`), and the student as shown; null when the
// generated institution has none.
std::unique_ptr<frmDangky> registrationWindow(Env &env, bool registered, stale::Holder *s)
{
    const QString code = env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL IN (SELECT MaL FROM CTDTLop)"));
    if (code.isEmpty())
        return nullptr;
    auto w = std::make_unique<frmDangky>(code);
    for (int i = 0; i < w->cboHocky->ListCount(); ++i) {
        if (w->cboHocky->ItemText(i).size() != 3) // a school year's line
            continue;
        w->cboHocky->setListIndex(i);
        w->cboHocky_Click();
        const QString term = w->termCode();
        const QString maLHP = env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM LopHP WHERE MaHK = '%1' AND COALESCE(LockDK, 0) = 0 "
                                                      "AND MaLHP NOT IN (SELECT MaLHP FROM Dangkyhoc WHERE MaSV = '%2')")
                                           .arg(term, code));
        if (term.size() != 3 || maLHP.isEmpty())
            continue;
        if (registered) {
            testkit::seeded(gConnection, QStringLiteral("INSERT INTO Dangkyhoc (MaSV, MaLHP, Thoidiem, Capnhat, MaHK) VALUES (?, ?, ?, 0, ?)"),
                            {code, maLHP, QDateTime(QDate(2024, 8, 20), QTime(9, 0)), term});
            w->LoadLHPDangky(code, term);
            w->GridLHPDK->setRow(1);
        } else {
            w->LoadLHPHocphan(term, env.pick(QStringLiteral("SELECT MaHP FROM LopHP WHERE MaLHP = '%1'").arg(maLHP)));
            for (int r = 1; r <= w->GridLHP->Rows(); ++r)
                if (w->GridLHP->CellText(r, frmDangky::colMaLHP) == maLHP)
                    w->GridLHP->setRow(r);
        }
        *s = studentHolder(env, code);
        return w;
    }
    return nullptr;
}

// A press of a registration window after its student left and another took
// his code: refused naming him, nothing stored under the code.
QString registrationPress(Env &env, bool registered, const QString &notDone, const std::function<void(frmDangky *)> &press)
{
    stale::Holder s;
    const std::unique_ptr<frmDangky> w = registrationWindow(env, registered, &s);
    if (!w)
        return QStringLiteral("no open section to register for");
    std::function<void()> undo;
    const QString taker = stale::takeCode(env, s, &undo);
    if (taker.isEmpty())
        return QStringLiteral("nobody to take %1's code").arg(s.code);
    const auto putBack = qScopeGuard([&undo] { undo(); });
    const QString before = stale::storedUnder(s);
    const qsizetype boxes = env.boxes().size(), notices = env.notices().size();
    env.answer(controls::AnsYes);
    press(w.get());
    env.answer(controls::AnsOK);
    return stale::refusedNaming(env, s, taker, before, boxes, notices, QStringLiteral("press"), notDone);
}

// Codes are reused at once: the other writes of a stale window that act on a
// person (an order save, the grade sheet, the attendance and exam-sitting
// dialogs, a teacher chosen from the list a window offered, a payment), after the
// person it showed left and another took his code, are refused naming the
// person as the window showed him, and nothing is written onto the other.
TEST_P(StaleWindows, NoOtherWriteOfAStaleWindowLandsOnWhoeverTookACode)
{
    struct Place {
        const char *name;
        std::function<QString(Env &)> run;
    };
    const Place places[] = {
        {"class order",
         [](Env &env) {
             return orderSave<frmDS>(env, QStringLiteral("frmDS"), {{QStringLiteral("Key"), classWith(env, "C", 2)}});
         }},
        {"teacher order",
         [](Env &env) {
             return orderSave<frmDSGV>(env, QStringLiteral("frmDSGV"),
                                       {{QStringLiteral("Key"), env.pick(QStringLiteral("SELECT MaDV FROM Giaovien GROUP BY MaDV HAVING "
                                                                                        "count(*) >= 2 ORDER BY count(*) DESC, MaDV"))}});
         }},
        {"section order",
         [](Env &env) {
             return orderSave<frmDSLHP>(env, QStringLiteral("frmDSLHP"),
                                        {{QStringLiteral("Key"), sectionWith(env)}, {QStringLiteral("BacDT"), QStringLiteral("C")}});
         }},
        {"grade entry",
         [](Env &env) -> QString {
             // No student has marks (a mark row each, empty): only who a row is tells them apart.
             const QString maLHP = sectionWith(env);
             for (const char *t : {"KetquaLopHP1", "KetquaLopHP2"}) {
                 testkit::seeded(gConnection, QStringLiteral("DELETE FROM %1 WHERE MaLHP = ?").arg(QLatin1String(t)), {maLHP});
                 testkit::seeded(gConnection,
                                 QStringLiteral("INSERT INTO %1 (MaLHP, MaSV) SELECT MaLHP, MaSV FROM SinhvienLopHP WHERE MaLHP = ?")
                                     .arg(QLatin1String(t)),
                                 {maLHP});
             }
             Opened a(stale::open(QStringLiteral("frmNhapdiem1"), {{QStringLiteral("MaLHP"), maLHP}})),
                 b(stale::open(QStringLiteral("frmNhapdiem1"), {{QStringLiteral("MaLHP"), maLHP}}));
             bmSheet *g = stale::savedGrid(a.get());
             if (!g || !stale::typeIntoFirstCell(g))
                 return QStringLiteral("no mark to type");
             const std::optional<stale::Holder> s = stale::holderOf(env, g, g->Row());
             if (!s)
                 return QStringLiteral("the row names no student");
             std::function<void()> undo;
             const QString taker = takeCodeInSection(env, *s, maLHP, &undo);
             if (taker.isEmpty())
                 return QStringLiteral("nobody in the section to take the code");
             const auto putBack = qScopeGuard([&undo] { undo(); });
             const QString before = stale::storedUnder(*s);
             qsizetype boxes = env.boxes().size(), notices = env.notices().size();
             stale::clickSave(a.get());
             g->MarkLoaded();
             // The other student is listed too, under the code he left: he may be named as the sheet showed him.
             QString wrong =
                 stale::refusedNaming(env, *s, taker, before, boxes, notices, QStringLiteral("save"), refusal::notSaved(), true);
             // B's Delete of the sheet, its question answered yes.
             auto *del = b->findChild<QAbstractButton *>(QStringLiteral("cmdDel"));
             if (!del || !del->isEnabled())
                 return wrong + QStringLiteral("; no Delete");
             env.answer(controls::AnsYes);
             boxes = env.boxes().size();
             notices = env.notices().size();
             del->click();
             env.answer(controls::AnsOK);
             return wrong + stale::refusedNaming(env, *s, taker, before, boxes, notices, QStringLiteral("; delete"),
                                                 QStringLiteral("Chưa xóa điểm nào."), true);
         }},
        {"attendance day",
         [](Env &env) -> QString {
             const QString maLHP = env.pick(QStringLiteral(
                 "SELECT MIN(MaLHP) FROM TKB WHERE Ngay IS NOT NULL AND MaLHP IN "
                 "(SELECT MaLHP FROM SinhvienLopHP GROUP BY MaLHP HAVING count(*) >= 2)"));
             const QString code = env.pick(QStringLiteral("SELECT MIN(MaSV) FROM SinhvienLopHP WHERE MaLHP = '%1'").arg(maLHP));
             const QDate day =
                 db::Value(db::Connection::dateValue(gConnection.scalar(QStringLiteral("SELECT MIN(Ngay) FROM TKB WHERE MaLHP = ?"), {maLHP})))
                     .toDate();
             if (code.isEmpty() || !day.isValid())
                 return QStringLiteral("no section with a class day");
             testkit::seeded(gConnection, QStringLiteral("DELETE FROM Diemdanh WHERE MaLHP = ? AND Ngay = ?"), {maLHP, day});
             // The student as the attendance list showed him before the code went to another.
             const persons::Identity shown = persons::find(persons::read(gConnection, persons::Kind::Student, {code}), code);
             const stale::Holder s{true, code, (shown.family + QLatin1Char(' ') + shown.name).simplified()};
             std::function<void()> undo;
             const QString taker = takeCodeInSection(env, s, maLHP, &undo);
             if (taker.isEmpty())
                 return QStringLiteral("nobody in the section to take the code");
             const auto putBack = qScopeGuard([&undo] { undo(); });
             frmDiemdanhInfo dlg(code, maLHP, day, nullptr, shown);
             QCheckBox *tick = nullptr;
             for (QCheckBox *box : dlg.chkTiet)
                 if (!tick && box->isEnabled())
                     tick = box;
             if (!tick)
                 return QStringLiteral("no period to tick");
             tick->setChecked(true);
             for (QLineEdit *why : dlg.txtLydo)
                 why->setText(QStringLiteral("Ốm"));
             const QString before = stale::storedUnder(s);
             qsizetype boxes = env.boxes().size(), notices = env.notices().size();
             dlg.cmdSave_Click();
             QString wrong = stale::refusedNaming(env, s, taker, before, boxes, notices, QStringLiteral("save"), refusal::notSaved());
             // The Delete of another dialog on the same day, its question answered yes.
             frmDiemdanhInfo other(code, maLHP, day, nullptr, shown);
             env.answer(controls::AnsYes);
             boxes = env.boxes().size();
             notices = env.notices().size();
             other.cmdDel_Click();
             env.answer(controls::AnsOK);
             return wrong + stale::refusedNaming(env, s, taker, before, boxes, notices, QStringLiteral("; delete"), refusal::notSaved());
         }},
        {"exam sitting's invigilator",
         [](Env &env) -> QString {
             const QString maPT = env.pick(QStringLiteral(
                 "SELECT MIN(MaPT1) FROM Phongthi1 WHERE Ngay IS NOT NULL AND Gio IS NOT NULL AND Phut IS NOT NULL AND "
                 "Thoigian IS NOT NULL AND MaPH IS NOT NULL AND MaGV1 IS NOT NULL"));
             if (maPT.isEmpty())
                 return QStringLiteral("no exam room with a sitting");
             const QString other = env.pick(QStringLiteral("SELECT MIN(MaGV) FROM Giaovien WHERE MaGV NOT IN "
                                                           "(SELECT MaGV1 FROM Phongthi1 WHERE MaPT1 = '%1') AND MaGV NOT IN "
                                                           "(SELECT COALESCE(MaGV2, '') FROM Phongthi1 WHERE MaPT1 = '%1')")
                                                .arg(maPT));
             Opened d(stale::open(QStringLiteral("frmPhongthiLichInfo"),
                                  {{QStringLiteral("MaPT"), maPT}, {QStringLiteral("Lanthi"), QStringLiteral("1")}, {QStringLiteral("ChoSua"), QStringLiteral("1")}}));
             auto *first = d->findChild<bmTxCombo *>(QStringLiteral("cboCBCT1"));
             if (!first)
                 return QStringLiteral("no invigilator list");
             first->setListIndex(first->FindItem(other, bmTxCombo::bmSItemText));
             return chosenTeacher(
                 env, teacherHolder(env, other),
                 [&d] {
                     // A dialog that saves closes and goes: clicked without waiting on it.
                     if (auto *save = d->findChild<QAbstractButton *>(QStringLiteral("cmdSave")))
                         save->click();
                 },
                 [maPT] { return db::Value(gConnection.scalar(QStringLiteral("SELECT MaGV1 FROM Phongthi1 WHERE MaPT1 = ?"), {maPT})).toString(); });
         }},
        {"tuition payment",
         [](Env &env) -> QString {
             const QString code = enrolledStudent(env);
             const QString term = env.pick(
                 QStringLiteral("SELECT MAX(A.MaHK) FROM LopHP A JOIN SinhvienLopHP B ON A.MaLHP = B.MaLHP WHERE B.MaSV = '%1'").arg(code));
             return paymentTaken(env, QStringLiteral("frmThuHocphi"), {{QStringLiteral("MaSV"), code}, {QStringLiteral("MaHK"), term}},
                                 [](PaymentEntry *w) {
                                     auto *t = qobject_cast<frmThuHocphi *>(w);
                                     return t && t->GridLHP->Rows() > 0 ? QString() : QStringLiteral("no sections listed");
                                 });
         }},
        {"other-fee payment",
         [](Env &env) -> QString {
             return paymentTaken(env, QStringLiteral("frmThuKhoankhac"), {{QStringLiteral("MaSV"), enrolledStudent(env)}},
                                 [](PaymentEntry *w) {
                                     auto *k = qobject_cast<frmThuKhoankhac *>(w);
                                     if (!k)
                                         return QStringLiteral("no fee items");
                                     k->cboKhoanthu->setListIndex(k->cboKhoanthu->FindItem(QStringLiteral("KTX"), bmTxCombo::bmSItemText));
                                     k->cboKhoanthu_Click();
                                     return k->chosenItem().isEmpty() ? QStringLiteral("no fee item KTX") : QString();
                                 });
         }},
        {"thesis supervisor",
         [](Env &env) -> QString {
             Opened w(stale::open(QStringLiteral("frmDetai"), {{QStringLiteral("Key"), classWith(env, "T", 2)}}));
             bmSheet *g = stale::savedGrid(w.get());
             if (!g || g->Rows() < 1)
                 return QStringLiteral("no topics listed");
             const std::optional<stale::Holder> student = stale::holderOf(env, g, 1);
             if (!student)
                 return QStringLiteral("row 1 names no student");
             // Another supervisor chosen from the teachers the window offers.
             auto *combo = w->findChild<bmTxCombo *>(QStringLiteral("cboGV"));
             if (!combo)
                 return QStringLiteral("no teachers offered");
             int item = -1;
             for (int i = 0; i < combo->ListCount() && item < 0; ++i)
                 if (!combo->ItemText(i).isEmpty() && combo->ItemText(i) != g->CellData(1, frmDetai::colGVHD))
                     item = i;
             if (item < 0)
                 return QStringLiteral("no other supervisor offered");
             const QString chosen = combo->ItemText(item);
             g->setCurrentCell(1, frmDetai::colGVHD);
             combo->setListIndex(item);
             teachercells::ChonGiaovien(g, combo);
             return chosenTeacher(
                 env, teacherHolder(env, chosen), [&w] { stale::clickSave(w.get()); },
                 [code = student->code] {
                     return db::Value(gConnection.scalar(QStringLiteral("SELECT MaGVHD FROM Sinhvien WHERE MaSV = ?"), {code})).toString();
                 });
         }},
        {"one student's registration",
         [](Env &env) { return registrationPress(env, false, refusal::notSaved(), [](frmDangky *w) { w->cmdDangky_Click(); }); }},
        {"a registration's cancel",
         [](Env &env) {
             return registrationPress(env, true, QStringLiteral("Chưa xóa dữ liệu nào."), [](frmDangky *w) { w->cmdHuy_Click(); });
         }},
        {"a list's registration",
         [](Env &env) -> QString {
             const QString maL = env.pick(QStringLiteral("SELECT MIN(MaL) FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL IN (SELECT MaL FROM CTDTLop) "
                                                         "GROUP BY MaL HAVING count(*) >= 2"));
             const QString first = env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL = '%1'").arg(maL));
             const QString second = env.pick(QStringLiteral("SELECT MIN(MaSV) FROM Sinhvien WHERE MaL = '%1' AND MaSV > '%2'").arg(maL, first));
             if (second.isEmpty())
                 return QStringLiteral("no class of two students");
             // The students as the main window's chosen list showed them, handed over with the codes.
             Opened opened(stale::open(
                 QStringLiteral("frmDangkyMul"),
                 {{QStringLiteral("Students"), db::codelist::make({second, first})},
                  {QStringLiteral("Shown"), personshown::encode({testkit::shownStudent(second), testkit::shownStudent(first)})}}));
             auto *dialog = qobject_cast<frmDangkyMul *>(opened.get());
             if (!dialog)
                 return QStringLiteral("no registration of a list");
             frmDangkyMul &w = *dialog;
             bool chosen = false;
             for (int i = 0; i < w.cboHocky->ListCount() && !chosen; ++i) {
                 w.cboHocky->setListIndex(i);
                 w.cboHocky_Click();
                 for (int j = 0; j < w.cboHocphan->ListCount() && !chosen; ++j) {
                     w.cboHocphan->setListIndex(j);
                     w.cboHocphan_Click();
                     if (w.GridLHP->Rows() > 0) {
                         w.GridLHP->setRow(1);
                         chosen = true;
                     }
                 }
             }
             if (!chosen)
                 return QStringLiteral("no open section of the class's courses");
             const stale::Holder s = studentHolder(env, first);
             std::function<void()> undo;
             const QString taker = stale::takeCode(env, s, &undo);
             if (taker.isEmpty())
                 return QStringLiteral("nobody to take %1's code").arg(first);
             const auto putBack = qScopeGuard([&undo] { undo(); });
             // The whole request is refused: nothing of the other student's either.
             const stale::Holder other{true, second, {}};
             const QString before = stale::storedUnder(s), otherBefore = stale::storedUnder(other);
             const qsizetype boxes = env.boxes().size(), notices = env.notices().size();
             w.cmdDangky_Click();
             return stale::refusedNaming(env, s, taker, before, boxes, notices, QStringLiteral("register"), refusal::notSaved())
                    + (stale::storedUnder(other) != otherBefore ? QStringLiteral("; wrote the list's other student") : QString());
         }},
        {"removal from a section's list",
         [](Env &env) -> QString {
             const QString maLHP = env.pick(QStringLiteral(
                 "SELECT MIN(MaLHP) FROM SinhvienLopHP WHERE DHP IS NULL GROUP BY MaLHP HAVING count(*) >= 2 ORDER BY MIN(MaLHP)"));
             Opened w(stale::open(QStringLiteral("frmDSLHP"), {{QStringLiteral("Key"), maLHP}, {QStringLiteral("BacDT"), QStringLiteral("C")}}));
             auto *list = qobject_cast<frmDSLHP *>(w.get());
             if (!list || list->Grid->Rows() < 2)
                 return QStringLiteral("no section of two students");
             int row = 0;
             std::optional<stale::Holder> s;
             for (int r = 1; r <= list->Grid->Rows() && !row; ++r) {
                 s = stale::holderOf(env, list->Grid, r);
                 if (s && env.pick(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE MaSV = '%1' AND MaLHP = '%2' AND DHP IS NULL")
                                       .arg(s->code, maLHP))
                              .size())
                     row = r;
             }
             if (!row)
                 return QStringLiteral("no student without a grade listed");
             std::function<void()> undo;
             const QString taker = takeCodeInSection(env, *s, maLHP, &undo);
             if (taker.isEmpty())
                 return QStringLiteral("nobody in the section to take the code");
             const auto putBack = qScopeGuard([&undo] { undo(); });
             list->Grid->setRow(row);
             const QString before = stale::storedUnder(*s);
             const qsizetype boxes = env.boxes().size(), notices = env.notices().size();
             env.answer(controls::AnsYes);
             list->cmdDel_Click();
             env.answer(controls::AnsOK);
             return stale::refusedNaming(env, *s, taker, before, boxes, notices, QStringLiteral("removal"), QStringLiteral("Chưa xóa dữ liệu nào."));
         }},
    };
    for (const Place &p : places) {
        SCOPED_TRACE(p.name);
        const QString wrong = p.run(env);
        EXPECT_TRUE(wrong.isEmpty()) << p.name << ": " << wrong.toStdString();
    }
}

CAD_DB_TEST(StaleWindows);

} // namespace
