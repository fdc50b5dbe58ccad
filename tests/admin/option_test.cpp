// The options window: every option through the INI file (defaults, round
// trips, damaged values), the logo, and the column sets of the student and
// teacher lists with their rights and the lists they rebuild.
#include "AdminDb.h"
#include "testkit/Guard.h"

#include "admin/frmOption.h"
#include "admin/modOption.h"
#include "fees/ReceiptKit.h"
#include "shared/Globals.h"
#include "shared/Ini.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/modDeclares.h"
#include "shared/modUniAbc.h"
#include "students/frmDS.h"
#include "teachers/frmDSGV.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTabWidget>
#include <QToolButton>
#include <memory>

namespace {

using W = frmOption;

// Each test starts without an INI file or a logo folder. The file and the two globals that a save
// refreshes outlive a window, so they are reset around each test.
class Options : public AdminDb {
protected:
    void SetUp() override
    {
        AdminDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // The defaults can only be seen when no key is stored, and a test that expects no file at
        // all needs it gone beforehand.
        QFile::remove(modDeclares::iniPath());
        QDir(modOption::LogoFolder()).removeRecursively();
        // Kept before they are overwritten, since saving the options changes both globals, and
        // TearDown puts them back for whatever runs next.
        m_rowAdds = gRowAdds;
        m_statuses = gTinhtrangHienthi;
        gRowAdds = 2;
        gKeyLSH = QStringLiteral("C12ABC01");
        gDSLop = QStringLiteral("'','C12ABC01'");
        gKeyDV = QStringLiteral("BMT");
    }
    void TearDown() override
    {
        gRowAdds = m_rowAdds;
        gTinhtrangHienthi = m_statuses;
        // Removed again so that options saved by one test do not reach the next.
        QFile::remove(modDeclares::iniPath());
        AdminDb::TearDown();
    }

    static QString ini(const QString &section, const char *key)
    {
        // The fallback text tells a missing key from one stored empty: a saved empty logo reads
        // "", a logo never saved reads "<absent>".
        return IniFile(modDeclares::iniPath()).read(section, QLatin1String(key), QStringLiteral("<absent>"));
    }
    static void setIni(const QString &section, const char *key, const QString &value)
    {
        // A failed write is reported here, and not later as a puzzling default in the window.
        EXPECT_TRUE(IniFile(modDeclares::iniPath()).write(section, QLatin1String(key), value));
    }
    // With nothing chosen the index is negative, and the list is not asked for an item at that
    // place.
    static QString chosen(const bmTxCombo *c) { return c->ListIndex() < 0 ? QString() : c->List(c->ListIndex()); }
    static void choose(bmTxCombo *c, const QString &item) { c->setListIndex(c->FindItem(item)); }
    // One digit for each item in list order, the form HienthiDS is stored in: the first and third
    // of four ticked give "1010".
    static QString ticks(const bmTxCombo *c)
    {
        QString out;
        for (int i = 0; i < c->ListCount(); ++i)
            out += c->Checked(i) ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    }

    // ID|Show|Width|Align|STT of every row of a set, by ID.
    QStringList stored(const char *set)
    {
        // A table name cannot be bound as a parameter, so it is put into the text. The tests pass
        // fixed names only. The order by ID keeps two snapshots comparable, whatever moves the STT
        // values made.
        QStringList out;
        conn().forEach(QStringLiteral("SELECT ID, Show, Width, Align, STT FROM %1 ORDER BY ID").arg(QLatin1String(set)), {},
                       [&out](const QSqlQuery &q) {
                           out << QStringLiteral("%1|%2|%3|%4|%5")
                                      .arg(q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                                           q.value(3).toString(), q.value(4).toString());
                       });
        return out;
    }
    // The grid row of a set's column, 0 when it is not listed.
    static int rowOf(const bmSheet *grid, const QString &fld)
    {
        // Rows count from 1, which leaves 0 free to mean that the column is not listed. Field
        // names are compared without regard to case.
        for (int r = 1; r <= grid->Rows(); ++r)
            if (grid->CellText(r, W::colFldName).compare(fld, Qt::CaseInsensitive) == 0)
                return r;
        return 0;
    }

private:
    int m_rowAdds = 2;
    QString m_statuses;
};

TEST_P(Options, AWorkstationWithoutKeysShowsTheDefaultsAndSaveWritesEveryKey)
{
    W w;
    EXPECT_EQ(w.bmTab->currentIndex(), 0);
    EXPECT_TRUE(w.chkAnhTheSV->isChecked());
    EXPECT_EQ(chosen(w.cboRowAdd), "2");
    EXPECT_EQ(w.txtTienFormat->text(), "###,###,###,###");
    EXPECT_EQ(w.txtThue->text(), "0");
    EXPECT_FALSE(w.chkMaSV->isChecked());
    // The length of the number is open only while its check box is ticked; the same holds for the
    // note columns two lines down. Both keep a value while disabled.
    EXPECT_FALSE(w.cboDodaiSTT->isEnabled());
    EXPECT_EQ(chosen(w.cboSolanthi), "2");
    EXPECT_FALSE(w.cboSocotGhichuBangdiem->isEnabled());
    EXPECT_EQ(chosen(w.cboSocotGhichuBangdiem), "4");
    EXPECT_EQ(chosen(w.cboSocotBD), "1");
    // Four statuses, of which only the first is ticked by default.
    EXPECT_EQ(ticks(w.cboDanhsach), "1000");
    EXPECT_TRUE(w.chkInphieu->isChecked());
    EXPECT_TRUE(w.optTatca->isChecked());
    EXPECT_TRUE(w.chkSotudong->isChecked());
    EXPECT_TRUE(w.chkKengang->isChecked());
    EXPECT_EQ(chosen(w.cboSolien), "2");
    EXPECT_EQ(w.txtIntai->text(), "In tại Công ty in ... Mã số thuế ...");
    EXPECT_EQ(w.txtMSTDv->text(), "0300000000");
    EXPECT_EQ(w.txtMaQHNS->text(), "");
    EXPECT_TRUE(w.logoPath().isEmpty());

    // True means that the save went through; a save that was stopped returns false.
    ASSERT_TRUE(w.cmdSave_Click());
    EXPECT_EQ(notices(), QStringList{"Lưu xong"});
    const QString o = modOption::kOption;
    // Keys of disabled boxes are written too, such as DodaiSTT with "2" while TaoMaSV is "0".
    // Empty values must be present as well: an absent key would read "<absent>" and fail.
    const struct {
        QString section;
        const char *key;
        QString value;
    } keys[] = {
        {o, "InAnhTheSV", "1"},
        {o, "RowAdds", "2"},
        {o, "Solanthi", "2"},
        {o, "TienFormat", "###,###,###,###"},
        {o, "Thue", "0"},
        {o, "TaoMaSV", "0"},
        {o, "DodaiSTT", "2"},
        {o, "ShowGhichuBangdiem", "0"},
        {o, "SocotGhichuBangdiem", "4"},
        {o, "ShowRenluyen", "0"},
        {o, "SocotBD", "1"},
        {o, "HienthiDS", "1000"},
        {o, "Solienphieuthu", "2"},
        {o, "Inphieuthu", "1"},
        {o, "Sophieuthutudong", "1"},
        {o, "Duongkengang", "1"},
        {modOption::kPhieuthu153, "Mauso", "01BLP2-001"},
        {modOption::kPhieuthu153, "Kyhieu", "AA-13T"},
        {modOption::kPhieuthu153, "Intai", modUniAbc::UniToTCVN3(QStringLiteral("In tại Công ty in ... Mã số thuế ..."))},
        {modOption::kDonvi, "MST", "0300000000"},
        {modOption::kDonvi, "QHNS", ""},
        {modOption::kCompany, "Logo", ""},
    };
    // The key is printed on failure, as the loop gives the same source line for each of them.
    for (const auto &k : keys)
        EXPECT_EQ(ini(k.section, k.key), k.value) << k.key;
}

TEST_P(Options, EveryOptionComesBackAsSaved)
{
    const QString address = QStringLiteral("Số 12 đường Lê Lợi, thành phố Huế");
    const QString account = QStringLiteral("Tài khoản số 1234 tại ngân hàng Nông nghiệp, chi nhánh Thừa Thiên");
    {
        // The first window is gone before the second is built, so what the second shows can only
        // have come from what was stored.
        W w;
        w.chkAnhTheSV->setChecked(false);
        choose(w.cboRowAdd, "5");
        w.txtTienFormat->setText("#,##0");
        w.txtThue->setText("10");
        w.chkMaSV->setChecked(true);
        EXPECT_TRUE(w.cboDodaiSTT->isEnabled());
        choose(w.cboDodaiSTT, "3");
        choose(w.cboSolanthi, "3");
        w.chkGhichuBangdiem->setChecked(true);
        EXPECT_TRUE(w.cboSocotGhichuBangdiem->isEnabled());
        choose(w.cboSocotGhichuBangdiem, "7");
        w.chkRenluyen->setChecked(true);
        choose(w.cboSocotBD, "2");
        // The first status is ticked by default already; with the third added the string is
        // "1010".
        w.cboDanhsach->setChecked(0, true);
        w.cboDanhsach->setChecked(2, true);
        choose(w.cboSolien, "4");
        w.optTheomau->setChecked(true);
        w.chkSotudong->setChecked(false);
        w.chkKengang->setChecked(false);
        w.txtMauso->setText("01GTKT3/001");
        w.txtKyhieu->setText("HP-24T");
        w.txtIntai->setText(QStringLiteral("In tại Công ty in Thuận Hóa"));
        w.txtAddrDv->setText(address);
        w.txtPhoneDv->setText("0234 3822 000");
        w.txtMSTDv->setText("3300100000");
        w.txtTaikhoanDv->setText(account);
        w.txtMaQHNS->setText("1050000");
        // OK saves like the save button and then closes the window as accepted.
        w.cmdOk_Click();
        EXPECT_EQ(w.result(), QDialog::Accepted);
    }
    // Refreshed at once for the lists and prints of this run.
    EXPECT_EQ(gRowAdds, 5);
    // The global holds the places of the ticked statuses counted from 0, where the file holds a
    // digit for each: "1010" becomes "0,2".
    EXPECT_EQ(gTinhtrangHienthi, "0,2");
    // Vietnamese texts are kept in TCVN3.
    EXPECT_EQ(ini(modOption::kDonvi, "Diachi"), modUniAbc::UniToTCVN3(address));
    // Were the conversion to return its input, the check above would pass on plain Unicode text.
    // This one rules that out.
    EXPECT_NE(ini(modOption::kDonvi, "Diachi"), address);
    // One key holds both the check box and the kind: 0 for no printing, 1 for optTatca, 2 for
    // optTheomau.
    EXPECT_EQ(ini(modOption::kOption, "Inphieuthu"), "2");

    W w;
    EXPECT_FALSE(w.chkAnhTheSV->isChecked());
    EXPECT_EQ(chosen(w.cboRowAdd), "5");
    EXPECT_EQ(w.txtTienFormat->text(), "#,##0");
    EXPECT_EQ(w.txtThue->text(), "10");
    EXPECT_TRUE(w.chkMaSV->isChecked());
    EXPECT_EQ(chosen(w.cboDodaiSTT), "3");
    EXPECT_EQ(chosen(w.cboSolanthi), "3");
    EXPECT_TRUE(w.chkGhichuBangdiem->isChecked());
    EXPECT_EQ(chosen(w.cboSocotGhichuBangdiem), "7");
    EXPECT_TRUE(w.chkRenluyen->isChecked());
    EXPECT_EQ(chosen(w.cboSocotBD), "2");
    EXPECT_EQ(ticks(w.cboDanhsach), "1010");
    EXPECT_EQ(chosen(w.cboSolien), "4");
    EXPECT_TRUE(w.chkInphieu->isChecked());
    EXPECT_TRUE(w.optTheomau->isChecked());
    EXPECT_FALSE(w.chkSotudong->isChecked());
    EXPECT_FALSE(w.chkKengang->isChecked());
    EXPECT_EQ(w.txtMauso->text(), "01GTKT3/001");
    EXPECT_EQ(w.txtKyhieu->text(), "HP-24T");
    EXPECT_EQ(w.txtIntai->text(), QStringLiteral("In tại Công ty in Thuận Hóa"));
    EXPECT_EQ(w.txtAddrDv->text(), address);
    EXPECT_EQ(w.txtPhoneDv->text(), "0234 3822 000");
    EXPECT_EQ(w.txtMSTDv->text(), "3300100000");
    EXPECT_EQ(w.txtTaikhoanDv->text(), account);
    EXPECT_EQ(w.txtMaQHNS->text(), "1050000");

    // No printing: the two kinds are off, and 0 comes back.
    w.chkInphieu->setChecked(false);
    EXPECT_FALSE(w.optTatca->isEnabled());
    ASSERT_TRUE(w.cmdSave_Click());
    // The 0 replaces the 2, so the kind chosen before is not kept while printing is off.
    EXPECT_EQ(ini(modOption::kOption, "Inphieuthu"), "0");
    W again;
    EXPECT_FALSE(again.chkInphieu->isChecked());
    EXPECT_FALSE(again.optTheomau->isEnabled());
}

TEST_P(Options, TextsTCVN3CannotHoldComeBackUnchanged)
{
    // Neither of the first two texts survives a conversion to TCVN3: it has no codes of its own
    // for most accented capitals, and none for the "ü" of the second. The third consists of
    // letters it does hold.
    const QString upper = QStringLiteral("TRƯỜNG ĐẠI HỌC CADMOSTEL");
    const QString foreign = QStringLiteral("Zürich, Schweiz");
    const QString plain = QStringLiteral("Số 12 đường Lê Lợi");
    {
        W w;
        w.txtAddrDv->setText(plain);
        w.txtTaikhoanDv->setText(upper);
        w.txtIntai->setText(foreign);
        ASSERT_TRUE(w.cmdSave_Click());
    }
    // What TCVN3 holds stays TCVN3; the rest is kept whole.
    EXPECT_EQ(ini(modOption::kDonvi, "Diachi"), modUniAbc::UniToTCVN3(plain));
    W w;
    EXPECT_EQ(w.txtAddrDv->text(), plain);
    EXPECT_EQ(w.txtTaikhoanDv->text(), upper);
    EXPECT_EQ(w.txtIntai->text(), foreign);
    // Receipts read the same texts.
    EXPECT_EQ(receipts::iniText(modOption::kDonvi, "Taikhoan"), upper);
    EXPECT_EQ(receipts::iniText(modOption::kPhieuthu153, "Intai"), foreign);
    // A second save changes nothing.
    ASSERT_TRUE(w.cmdSave_Click());
    W again;
    EXPECT_EQ(again.txtTaikhoanDv->text(), upper);
    EXPECT_EQ(again.txtIntai->text(), foreign);
}

TEST_P(Options, DamagedValuesFallBackAndTheStatusListIsNeverEmpty)
{
    const QString o = modOption::kOption;
    // A number key holding text, an empty value, a number outside its list.
    setIni(o, "InAnhTheSV", "có");
    setIni(o, "TaoMaSV", "");
    // A proper number, but not one of the list's items, so the default 2 is chosen.
    setIni(o, "Solanthi", "7");
    setIni(o, "DodaiSTT", "abc");
    // This key is not read by its leading digits: "2.5x" gives the default 4 and not 2.
    setIni(o, "SocotGhichuBangdiem", "2.5x");
    setIni(o, "SocotBD", "0");
    setIni(o, "ShowRenluyen", "x1");
    setIni(o, "Sophieuthutudong", "?");
    // Read by their leading numbers.
    setIni(o, "Inphieuthu", "3");
    // Here the leading digits do count, so "3 liên" chooses 3.
    setIni(o, "Solienphieuthu", "3 liên");
    // No leading digit counts as 0. The box is therefore off, although a missing key would leave
    // it ticked.
    setIni(o, "Duongkengang", "không");
    // A string shorter than the list leaves the remaining statuses unticked: "01" reads as "0100".
    setIni(o, "HienthiDS", "01");

    W w;
    EXPECT_TRUE(w.chkAnhTheSV->isChecked());
    EXPECT_FALSE(w.chkMaSV->isChecked());
    EXPECT_EQ(chosen(w.cboSolanthi), "2");
    EXPECT_EQ(chosen(w.cboDodaiSTT), "2");
    EXPECT_EQ(chosen(w.cboSocotGhichuBangdiem), "4");
    EXPECT_EQ(chosen(w.cboSocotBD), "1");
    EXPECT_FALSE(w.chkRenluyen->isChecked());
    EXPECT_TRUE(w.chkSotudong->isChecked());
    EXPECT_TRUE(w.chkInphieu->isChecked());
    // The stored 3 is above both kinds and is taken as the second; the save below writes it back
    // as 2.
    EXPECT_TRUE(w.optTheomau->isChecked());
    EXPECT_EQ(chosen(w.cboSolien), "3");
    EXPECT_FALSE(w.chkKengang->isChecked());
    EXPECT_EQ(ticks(w.cboDanhsach), "0100");

    // Nothing ticked: the students who are studying are shown again.
    w.cboDanhsach->setChecked(1, false);
    // The second status was the only one ticked, so the save meets an empty choice and puts the
    // first one back, in the file, in the window and in the global.
    ASSERT_TRUE(w.cmdSave_Click());
    EXPECT_EQ(ini(o, "HienthiDS"), "1000");
    EXPECT_EQ(ticks(w.cboDanhsach), "1000");
    EXPECT_EQ(gTinhtrangHienthi, "0");
    EXPECT_EQ(ini(o, "Inphieuthu"), "2");
    // A save writes what the window shows, so the damaged values are replaced by the ones they
    // fell back to.
    EXPECT_EQ(ini(o, "Solanthi"), "2");
    EXPECT_EQ(ini(o, "InAnhTheSV"), "1");
    EXPECT_EQ(ini(o, "Duongkengang"), "0");

    // A stored "1" is the first status alone.
    setIni(o, "HienthiDS", "1");
    // The unnamed window lives until the end of the statement, long enough for its ticks to be
    // read into a string.
    EXPECT_EQ(ticks(W().cboDanhsach), "1000");
}

TEST_P(Options, TheLogoIsCopiedOnlyBySave)
{
    // The picture lies outside the logo folder, so a file found there later can only be the copy.
    QTemporaryDir dir;
    const QString file = dir.filePath("truong.png");
    QImage picture(40, 20, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(file));
    // The copy keeps the file name of the picture.
    const QString copy = QDir(modOption::LogoFolder()).filePath("truong.png");
    {
        W w;
        // Choosing a picture only shows it. The window is then left without a save, and neither
        // the key nor the folder may exist afterwards.
        w.setLogo(file);
        EXPECT_FALSE(w.Image1->pixmap().isNull());
        w.cmdExit_Click();
    }
    EXPECT_EQ(ini(modOption::kCompany, "Logo"), "<absent>");
    EXPECT_FALSE(QDir(modOption::LogoFolder()).exists());
    {
        W w;
        w.setLogo(file);
        ASSERT_TRUE(w.cmdSave_Click());
        // After the save the window points at the copy and no longer at the picked file, so later
        // saves do not need the original.
        EXPECT_EQ(w.logoPath(), copy);
    }
    EXPECT_EQ(ini(modOption::kCompany, "Logo"), copy);
    EXPECT_TRUE(QFile::exists(copy));
    {
        // The copy is the logo: saving again keeps it and its path.
        W w;
        EXPECT_EQ(w.logoPath(), copy);
        // Source and target are now the same file. Removing the target before copying would
        // destroy the only copy of the logo.
        ASSERT_TRUE(w.cmdSave_Click());
        EXPECT_TRUE(QFile::exists(copy));
        EXPECT_EQ(ini(modOption::kCompany, "Logo"), copy);
        w.cmdClsPic_Click();
        EXPECT_TRUE(w.Image1->pixmap().isNull());
        ASSERT_TRUE(w.cmdSave_Click());
    }
    // Clearing the picture stores an empty value; the key itself stays.
    EXPECT_EQ(ini(modOption::kCompany, "Logo"), "");
}

TEST_P(Options, ASaveThatStopsWritesNothing)
{
    {
        // No level chosen: the student tab comes up with the warning.
        W w;
        // An index of -1 means no choice. Another tab is brought up first, so the return to the
        // student tab can be seen.
        w.cboBacDT->setListIndex(-1);
        w.ChonTab(W::TabOption);
        EXPECT_FALSE(w.cmdSave_Click());
        // The tab constants count from 1 and the tab widget from 0, hence the subtraction.
        EXPECT_EQ(w.bmTab->currentIndex(), W::TabDS - 1);
        // This button is stopped by the same missing level, which gives the second of the two
        // equal messages below.
        w.cmdExtDS_Click();
    }
    {
        // A width that is no number.
        W w;
        w.GridDSGV->setCellText(2, W::colWidth, "rộng");
        // OK must leave the window open when its save is stopped. The tab and the current row then
        // lead to the faulty cell.
        w.cmdOk_Click();
        EXPECT_NE(w.result(), QDialog::Accepted);
        EXPECT_EQ(w.bmTab->currentIndex(), W::TabDSGV - 1);
        EXPECT_EQ(w.GridDSGV->Row(), 2);
    }
    ASSERT_EQ(messages.size(), 3);
    EXPECT_EQ(messages.at(0), "Chưa chọn bậc đào tạo.");
    EXPECT_EQ(messages.at(1), "Chưa chọn bậc đào tạo.");
    EXPECT_TRUE(messages.at(2).startsWith("Độ rộng của cột")) << messages.at(2).toStdString();
    // The options themselves were valid in both windows, yet no file was made: the grids are
    // checked before anything is written.
    EXPECT_FALSE(QFile::exists(modDeclares::iniPath()));
    EXPECT_TRUE(notices().isEmpty());

    // Columns another workstation changed or removed meanwhile: the save names the
    // one the user changed too, and nothing of either set is written; a removed
    // column the user left as it was stops nothing.
    W w;
    // Three rows for three cases: the first is changed only here, the second here and elsewhere,
    // the third is removed elsewhere and untouched here.
    ASSERT_GE(w.GridDS->Rows(), 3);
    w.GridDS->setCellText(1, W::colWidth, "99");
    w.GridDS->setCellText(2, W::colWidth, "98");
    // The teachers' set has no conflict. Its change must still be held back because the students'
    // set is stopped.
    w.GridDSGV->setCellText(1, W::colWidth, "99");
    // Written after the window loaded its rows, so the window still knows the old width.
    testkit::seeded(conn(), QStringLiteral("UPDATE TabCfg SET Width = 77 WHERE ID = ?"), {w.GridDS->CellText(2, W::colID)});
    testkit::seeded(conn(), QStringLiteral("DELETE FROM TabCfg WHERE ID = ?"), {w.GridDS->CellText(3, W::colID)});
    // Taken after the changes made elsewhere and before the save, so equal snapshots mean that the
    // save wrote nothing.
    const QStringList students = stored("TabCfg"), teachers = stored("TabCfgGV");
    EXPECT_FALSE(w.cmdSave_Click());
    EXPECT_TRUE(messages.last().contains(w.GridDS->CellText(2, W::colTengoi))) << messages.last().toStdString();
    EXPECT_FALSE(messages.last().contains(w.GridDS->CellText(3, W::colTengoi))) << messages.last().toStdString();
    EXPECT_EQ(stored("TabCfg"), students);
    EXPECT_EQ(stored("TabCfgGV"), teachers);
    EXPECT_TRUE(notices().isEmpty());
}

TEST_P(Options, TheColumnSetsReachTheOpenAndTheFreshLists)
{
    // A stored alignment outside the three reads as right.
    testkit::seeded(conn(), "UPDATE TabCfg SET Align = 5 WHERE FldName = 'Ten'");
    // Both lists are opened before the save, to see whether it reaches lists that are already on
    // screen.
    auto students = std::make_unique<frmDS>();
    students->SetupGrid();
    auto teachers = std::make_unique<frmDSGV>();
    teachers->SapxepDS(QStringLiteral("'','BMT'"), QStringLiteral("TT"), true, false);

    W w;
    // The key column MaSV is not offered for editing, so it is left out of the count, as MaGV is
    // for the teachers.
    const int listed = count("SELECT COUNT(*) FROM TabCfg WHERE TblName = 'Sinhvien' AND FldName <> 'MaSV'");
    ASSERT_EQ(w.GridDS->Rows(), listed);
    EXPECT_EQ(count("SELECT COUNT(*) FROM TabCfgGV WHERE TblName = 'Giaovien' AND FldName <> 'MaGV'"), w.GridDSGV->Rows());
    EXPECT_EQ(rowOf(w.GridDS, "MaSV"), 0);
    const int ten = rowOf(w.GridDS, "Ten");
    ASSERT_GT(ten, 0);
    // The stored 5 shows as "Right" in the cell's text and in its data alike.
    EXPECT_EQ(w.GridDS->CellText(ten, W::colAlign), "Right");
    EXPECT_EQ(w.GridDS->CellData(ten, W::colAlign), "Right");

    // A hidden column comes first, right-aligned and wide; a shown one goes;
    // the given name cannot be hidden.
    int hidden = 0, shown = 0;
    // The last hidden and the last shown column are picked. "Ten" is passed over because it cannot
    // be hidden, "Holot" because its place serves as the mark to compare with later.
    for (int r = 1; r <= w.GridDS->Rows(); ++r) {
        const QString f = w.GridDS->CellText(r, W::colFldName);
        if (f == QLatin1String("Ten") || f == QLatin1String("Holot"))
            continue;
        (w.GridDS->CellText(r, W::colShow) == QLatin1String("1") ? shown : hidden) = r;
    }
    ASSERT_GT(hidden, 0);
    ASSERT_GT(shown, 0);
    // The names are noted now, since the row numbers no longer fit once rows have moved. For the
    // same reason the cells are edited before the moves.
    const QString hiddenFld = w.GridDS->CellText(hidden, W::colFldName), shownFld = w.GridDS->CellText(shown, W::colFldName);
    w.GridDS->setCellText(hidden, W::colShow, "1");
    w.GridDS->setCellText(hidden, W::colWidth, "123");
    w.GridDS->SetCell(hidden, W::colAlign, "Right", "Right");
    w.GridDS->setCellText(shown, W::colShow, "0");
    w.GridDS->setCellText(ten, W::colShow, "0");
    // The current row travels with the moved one, so a column in row 5 needs four clicks to reach
    // row 1.
    w.GridDS->setRow(hidden);
    for (int i = 1; i < hidden; ++i)
        w.cmdPrev_Click();
    EXPECT_EQ(w.GridDS->Row(), 1);
    EXPECT_EQ(w.GridDS->CellText(1, W::colFldName), hiddenFld);
    EXPECT_EQ(w.GridDS->CellText(1, W::colStt), "1");

    // The teachers' list: its second column goes first, centred.
    const QString gvFld = w.GridDSGV->CellText(2, W::colFldName), gvFirst = w.GridDSGV->CellText(1, W::colFldName);
    // Both columns must be shown, or the check of their order in the list would find one of them
    // missing.
    w.GridDSGV->setCellText(1, W::colShow, "1");
    w.GridDSGV->setCellText(2, W::colShow, "1");
    w.GridDSGV->setCellText(2, W::colWidth, "77");
    w.GridDSGV->SetCell(2, W::colAlign, "Center", "Center");
    w.GridDSGV->setRow(2);
    w.cmdPrevGV_Click();
    // Read before the save, to show below that the save leaves the key row's place alone.
    const qint64 keyStt = value("SELECT STT FROM TabCfg WHERE FldName = 'MaSV'").toLongLong();
    ASSERT_TRUE(w.cmdSave_Click());

    // STT runs from 2 in grid order; the key row keeps its place.
    for (int r = 1; r <= w.GridDS->Rows(); ++r)
        EXPECT_EQ(value("SELECT STT FROM TabCfg WHERE ID = ?", {w.GridDS->CellText(r, W::colID)}).toInt(), r + 1);
    // The key row is not in the grid, so the numbering of the grid's rows must pass it by.
    EXPECT_EQ(value("SELECT STT FROM TabCfg WHERE FldName = 'MaSV'").toLongLong(), keyStt);
    // Visibility, width and alignment in one string; the alignment codes are 1 for centred and 2
    // for right.
    EXPECT_EQ(value("SELECT Show || '|' || Width || '|' || Align FROM TabCfg WHERE FldName = ?", {hiddenFld}).toString(),
              "1|123|2");
    // The given name stays shown; its alignment, not changed here, keeps its stored code (read as right).
    EXPECT_EQ(value("SELECT Show FROM TabCfg WHERE FldName = 'Ten'").toInt(), 1);
    EXPECT_EQ(value("SELECT Show FROM TabCfg WHERE FldName = ?", {shownFld}).toInt(), 0);

    // A failed ASSERT inside a lambda leaves only the lambda, so the other lists are still
    // checked. The text names the list that failed.
    const auto check = [&](const frmDS &list, const char *which) {
        // A column the list does not show has index 0, which is also how the hidden one is
        // recognised below.
        const int c = list.Grid->ColIndex(hiddenFld);
        ASSERT_GT(c, 0) << which;
        EXPECT_EQ(list.Grid->ColWidth(c), 123) << which;
        EXPECT_EQ(list.Grid->ColAlignment(c), 2) << which;
        EXPECT_LT(c, list.Grid->ColIndex("Holot")) << which;
        EXPECT_EQ(list.Grid->ColIndex(shownFld), 0) << which;
        // The stored code is still 5; the list reads it as right, just as the window does.
        EXPECT_EQ(list.Grid->ColAlignment(list.Grid->ColIndex("Ten")), 2) << which;
    };
    // Nothing was called on this list since the save, so the save itself must have rebuilt it.
    check(*students, "the open list");
    auto fresh = std::make_unique<frmDS>();
    // A new list has only the stored set to go by, so this checks what was written and not what
    // was passed to open windows.
    fresh->SetupGrid();
    check(*fresh, "a fresh list");

    const auto checkGV = [&](const frmDSGV &list, const char *which) {
        const int c = list.Grid->ColIndex(gvFld);
        ASSERT_GT(c, 0) << which;
        EXPECT_EQ(list.Grid->ColWidth(c), 77) << which;
        EXPECT_EQ(list.Grid->ColAlignment(c), 1) << which;
        // The column that was second now stands before the one that was first.
        EXPECT_LT(c, list.Grid->ColIndex(gvFirst)) << which;
    };
    checkGV(*teachers, "the open list");
    auto freshGV = std::make_unique<frmDSGV>();
    freshGV->SetupGrid();
    checkGV(*freshGV, "a fresh list");
}

TEST_P(Options, TheMastersSetIsSavedAloneAndRowsMoveOnlyWithinTheGrid)
{
    // The snapshot of the other level's set, which a save of this one must not touch.
    const QStringList university = stored("TabCfg");
    W w;
    w.cboBacDT->setListIndex(1);
    w.cboBacDT_Click();
    // The second level has its own table, and the grid now lists and saves that one.
    EXPECT_EQ(w.studentSet(), "TabCfgHV");
    ASSERT_EQ(w.GridDS->Rows(), count("SELECT COUNT(*) FROM TabCfgHV WHERE TblName = 'Sinhvien' AND FldName <> 'MaSV'"));
    ASSERT_GE(w.GridDS->Rows(), 2);

    // No current row, the first row up, the last row down: nothing moves.
    const QString first = w.GridDS->CellText(1, W::colFldName), last = w.GridDS->CellText(w.GridDS->Rows(), W::colFldName);
    // Row 0 means no current row, and both move buttons are tried in that state first.
    ASSERT_EQ(w.GridDS->Row(), 0);
    w.cmdNext_Click();
    w.cmdPrev_Click();
    w.GridDS->setRow(1);
    w.cmdPrev_Click();
    w.GridDS->setRow(w.GridDS->Rows());
    w.cmdNext_Click();
    EXPECT_EQ(w.GridDS->CellText(1, W::colFldName), first);
    EXPECT_EQ(w.GridDS->CellText(w.GridDS->Rows(), W::colFldName), last);
    w.GridDS->setRow(1);
    // One move that is allowed, so the unchanged order above cannot come from buttons that do
    // nothing.
    w.cmdNext_Click();
    EXPECT_EQ(w.GridDS->Row(), 2);
    EXPECT_EQ(w.GridDS->CellText(2, W::colFldName), first);

    ASSERT_TRUE(w.cmdSave_Click());
    EXPECT_EQ(stored("TabCfg"), university);
    // The column now stands in row 2, and the numbering starts at 2 for row 1, which gives 3.
    EXPECT_EQ(value("SELECT STT FROM TabCfgHV WHERE FldName = ?", {first}).toInt(), 3);
}

TEST_P(Options, AnAccountWithoutTheRightLeavesTheStoredSet)
{
    // Minh may change the students' columns but not the teachers'. The second account may change
    // neither.
    account("Minh", "m", false, {"QL_HS_SV_EDT"});
    account("Khach", "k", false, {});
    const QStringList teachers = stored("TabCfgGV");
    // Cells can be set from code even when the grid is locked for typing. The edits therefore get
    // past the lock, and the save has to leave the set out by itself.
    const auto edit = [](W &w) {
        for (bmSheet *g : {w.GridDS, w.GridDSGV}) {
            g->setCellText(1, W::colWidth, "211");
            // The visibility is turned round, so it differs from the stored value whatever that
            // is.
            g->setCellText(1, W::colShow, g->CellText(1, W::colShow) == QLatin1String("1") ? "0" : "1");
        }
        w.GridDSGV->setRow(1);
        w.cmdNextGV_Click();
    };

    signInStaff("Minh");
    {
        W w;
        EXPECT_TRUE(w.GridDS->Editable());
        EXPECT_TRUE(w.cmdNext->isEnabled());
        EXPECT_FALSE(w.GridDSGV->Editable());
        EXPECT_FALSE(w.cmdNextGV->isEnabled());
        EXPECT_FALSE(w.cmdPrevGV->isEnabled());
        edit(w);
        // The move button is disabled, but its handler is called directly and must refuse too. A
        // move would have made row 2 the current one.
        EXPECT_EQ(w.GridDSGV->Row(), 1) << "the move is refused";
        ASSERT_TRUE(w.cmdSave_Click());
        // The set Minh may change is stored, although the other one in the same save is not.
        EXPECT_EQ(value("SELECT Width FROM TabCfg WHERE ID = ?", {w.GridDS->CellText(1, W::colID)}).toInt(), 211);
    }
    EXPECT_EQ(stored("TabCfgGV"), teachers);

    signInStaff("Khach");
    // Taken again, because the save under Minh has changed this set.
    const QStringList students = stored("TabCfg");
    {
        W w;
        EXPECT_FALSE(w.GridDS->Editable());
        edit(w);
        // The width 211 is already stored from the save before, so only another value would show a
        // forbidden write.
        w.GridDS->setCellText(1, W::colWidth, "5");
        // Leaving out both sets is no failure: the save still reports success.
        ASSERT_TRUE(w.cmdSave_Click());
    }
    EXPECT_EQ(stored("TabCfg"), students);
    EXPECT_EQ(stored("TabCfgGV"), teachers);
    // The options of the workstation are saved all the same.
    EXPECT_EQ(ini(modOption::kOption, "RowAdds"), "2");
}

CAD_DB_TEST(Options);

} // namespace
