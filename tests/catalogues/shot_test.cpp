// Pictures of the catalogue windows, taken by cadmostel-shot on a small
// institution as a signed-in administrator sees it. The pictures are written
// into the folder named by CAD_SHOT_OUT when it is set (to look at them).
#include "CatalogueTest.h"

#include "shared/Ini.h"
#include "shared/modHethong.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QProcess>
#include <QTemporaryDir>

namespace {

class Shots : public cattest::CatalogueTest {
protected:
    void SetUp() override
    {
        cattest::CatalogueTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // One engine is enough to picture a window.
        if (isPostgres())
            GTEST_SKIP();
        m_tool = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("cadmostel-shot"));
        ASSERT_TRUE(QFile::exists(m_tool)) << "build cadmostel-shot first";
        ASSERT_TRUE(m_home.isValid());
        IniFile ini(m_home.filePath(QStringLiteral("Cadmostel.ini")));
        ini.write(QStringLiteral("OPTION"), QStringLiteral("ServerName"), settings().server);
        ini.write(QStringLiteral("OPTION"), QStringLiteral("DatabaseName"), settings().database);
        m_out = qEnvironmentVariable("CAD_SHOT_OUT");
        if (m_out.isEmpty())
            m_out = m_home.path();
        QDir().mkpath(m_out);
        fill();
    }

    void fill()
    {
        QStringList rights;
        for (const char *base : {"DL_HP", "DL_CT", "DL_HK", "DL_CN", "DL_QT", "DL_NNL", "DL_CTHD", "TC_DV", "TC_LSH_KH",
                                 "TC_LSH_NG", "TC_LSH_LO"})
            for (const char *suffix : {"_ADD", "_EDT", "_DEL"})
                rights << QLatin1String(base) + QLatin1String(suffix);
        rights << QStringLiteral("HT_RIGHT");
        grant(rights);
        rows("Users", "MaUser, Name, Quantri", {{"lan", "Trần Thị Lan", 0}, {"minh", "Lê Minh", 0}});
        rows("Hocphan", "MaHP, Maso, Hocphan, Viettat",
             {{"0001", "CS101", "Toán cao cấp A1", "Toán A1"},
              {"0002", "CS102", "Vật lý đại cương", "Vật lý"},
              {"0003", "EC201", "Kinh tế vi mô", "KT vi mô"},
              {"0004", "EC202", "Kinh tế vĩ mô", "KT vĩ mô"},
              {"0005", "IT110", "Nhập môn lập trình", "Lập trình"}});
        rows("Kieunhapdiem", "MaKND, Kieunhapdiem", {{1, "Theo trọng số thành phần"}, {2, "Theo hệ số 1, 2, 3"}});
        rows("Loaidiem", "MaLD, Loaidiem, Viettat, Batbuoc, TT",
             {{"001", "Thi cuối kỳ", "Thi", 1, 4}, {"002", "Chuyên cần", "CC", 0, 1}, {"003", "Bài tập", "BT", 0, 2},
              {"004", "Giữa kỳ", "GK", 0, 3}});
        rows("Congthuc1", "MaCT1, Congthuc", {{"TS1", "10 - 20 - 70"}, {"TS2", "30 - 70"}});
        rows("Congthuc1CT", "MaCT1, MaLD, Trongso",
             {{"TS1", "002", 0.1}, {"TS1", "004", 0.2}, {"TS1", "001", 0.7}, {"TS2", "003", 0.3}, {"TS2", "001", 0.7}});
        rows("Congthuc2", "MaCT2, Congthuc", {{"HS1", "Hệ số chuẩn"}});
        rows("Congthuc2CT", "MaCT2, Hs1, Hs2, Hs3", {{"HS1", 3, 2, 1}});
        const QString y = QStringLiteral("%1").arg(QDate::currentDate().year() % 100, 2, 10, QLatin1Char('0'));
        const int year = QDate::currentDate().year();
        QDate monday(year, 9, 1);
        while (monday.dayOfWeek() != 1)
            monday = monday.addDays(1);
        rows("Hocky", "MaHK, Hocky, Ngaybatdau, Ngayketthuc, Sotuan",
             {{y + "1", "Hk1", monday, monday.addDays(7 * 15 - 1), 15},
              {y + "2", "Hk2", monday.addDays(7 * 19), monday.addDays(7 * 34 - 1), 15},
              {y + "3", "Hk3", monday.addDays(7 * 36), monday.addDays(7 * 42 - 1), 6}});
        rows("Nganhhoc", "MaNG, Manganh, Tennganh, Dacdiem, Chuyennganh, Thuocnganh, BacDT, BacDTHienthi, BacDTViettat, HeDT, SoHK",
             {{"C001", "7340301", "Kế toán", "Kế toán doanh nghiệp", 0, QVariant(), "Đại học", "Đại học chính quy", "DH", "C", 8},
              {"C002", "7480201", "Công nghệ thông tin", "Công nghệ thông tin", 0, QVariant(), "Đại học", "Đại học chính quy",
               "DH", "C", 8},
              {"T001", "8340101", "Quản trị kinh doanh", "Quản trị kinh doanh", 0, QVariant(), "Thạc sĩ", "Thạc sĩ", "THS", "T",
               4}});
        rows("Chuyennganh", "MaCNG, Chuyennganh, ChuyennganhEN, MaNG",
             {{"001", "Kế toán kiểm toán", "Auditing", "C001"}, {"002", "Kế toán thuế", "Tax accounting", "C001"}});
        rows("Quoctich", "MaQT, Quoctich, TT, Macdinh", {{"001", "Việt Nam", 1, 1}, {"002", "Lào", 2, 0}, {"003", "Campuchia", 3, 0}});
        rows("Donvi", "MaDV, Donvi, Daotao, Diachi, Dienthoai, MaDVcha, MaDVgoc",
             {{"TRU", "Trường Đại học Cadmostel", 0, "1 Đường Chính", "028 3800 0000", "0", "TRU"},
              {"KKT", "Khoa Kinh tế", 1, "Nhà B", QVariant(), "TRU", "TRU"}});
        rows("RightsDonvi", "MaUser, MaDV, Ok", {{"admin", "KKT", 1}, {"LAN", "KKT", 1}});
        rows("Giaovien", "MaGV, MaDV, Holot, Ten, Hoten", {{"KKT001", "KKT", "Nguyễn Văn", "Bình", "Nguyễn Văn Bình"},
                                                         {"KKT002", "KKT", "Phạm Thị", "Hoa", "Phạm Thị Hoa"}});
        rows("Khoahoc", "MaKH, Khoahoc, TenKH, NgayKG, Soluong, HeDT, Nam",
             {{"C" + y, "Khóa " + QString::number(year), "Khóa " + QString::number(year), monday, 300, "C", QVariant()},
              {"T01", "Cao học khóa 1", "Cao học 1", QVariant(), 40, "T", year}});
        rows("Lop", "MaL, Ma_L, Tenlop, MaNG, MaGV, GVCN, Tuyensinh, Soluong, TT",
             {{"C" + y + "00101", "DKT01", "Kế toán 1", "C001", "KKT001", "Nguyễn Văn Bình", 0, 50, 2},
              {"C" + y + "00102", "DKT02", "Kế toán 2", "C001", "KKT002", "Phạm Thị Hoa", 0, 50, 1},
              {"C" + y + "001TS", "TS", "T.sinh", "C001", QVariant(), "", 1, 50, 3}});
        rows("RightsLop", "MaUser, MaL, Ok",
             {{"admin", "C" + y + "00101", 1}, {"admin", "C" + y + "00102", 1}, {"lan", "C" + y + "00101", 1}});
        m_year = y;
    }

    // Pictures one window; returns the tool's error output when it fails.
    std::string shoot(const QString &window, const QString &out, const QStringList &args = {})
    {
        QStringList a{QStringLiteral("--home"), m_home.path(), QStringLiteral("--user"), QStringLiteral("admin"),
                      QStringLiteral("--window"), window, QStringLiteral("--out"), QDir(m_out).filePath(out)};
        for (const QString &arg : args)
            a << QStringLiteral("--arg") << arg;
        QProcess p;
        p.start(m_tool, a);
        if (!p.waitForFinished(60000))
            return "timed out";
        if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0)
            return "exit " + std::to_string(p.exitCode()) + " status " + std::to_string(int(p.exitStatus())) + ": " + p.readAllStandardError().toStdString();
        const QImage img(QDir(m_out).filePath(out));
        if (img.isNull() || img.width() < 150 || img.height() < 60)
            return "no picture";
        return {};
    }

    QString m_tool, m_out, m_year;
    QTemporaryDir m_home;
};

TEST_P(Shots, CatalogueWindowAndDialogs)
{
    for (int tab = 1; tab <= 5; ++tab)
        EXPECT_EQ(shoot("frmDataSys", QStringLiteral("frmDataSys_%1.png").arg(tab), {QStringLiteral("tab=%1").arg(tab)}), "")
            << tab;
    EXPECT_EQ(shoot("frmHocky", "frmHocky.png"), "");
    EXPECT_EQ(shoot("frmNamhoc", "frmNamhoc.png"), "");
    EXPECT_EQ(shoot("frmDonvi", "frmDonvi_add.png", {"add=1", "key=TRU"}), "");
    EXPECT_EQ(shoot("frmDonvi", "frmDonvi_edit.png", {"add=0", "key=KKT"}), "");
}

TEST_P(Shots, HomeClassDialogs)
{
    const QString major = "C" + m_year + "001";
    EXPECT_EQ(shoot("frmLophoc", "frmLophoc_add.png", {"add=1", "key=" + major}), "");
    EXPECT_EQ(shoot("frmLophoc", "frmLophoc_edit.png", {"add=0", "key=" + major + "01"}), "");
    EXPECT_EQ(shoot("frmNganhhoc", "frmNganhhoc_add.png", {"add=1", "key=C" + m_year}), "");
    EXPECT_EQ(shoot("frmNganhhoc", "frmNganhhoc_edit.png", {"add=0", "key=" + major}), "");
    EXPECT_EQ(shoot("frmKhoahoc", "frmKhoahoc_edit.png", {"add=0", "key=C" + m_year}), "");
    EXPECT_EQ(shoot("frmKhoahocThS", "frmKhoahocThS_edit.png", {"add=0", "key=T01"}), "");
    EXPECT_EQ(shoot("frmThutuLop", "frmThutuLop.png",
                    {"key=" + major, "classes=,'" + major + "01','" + major + "02','" + major + "TS'"}),
              "");
}

CAD_DB_TEST(Shots);

} // namespace
