// The grade sheet's options dialog: what it preselects from the workstation
// file (nothing for an unknown formula, a code matched without regard to
// case, two attempts by default), its warnings, and what OK and cancel store;
// both engines.
#include "../shared/MessageBoxes.h"
#include "ExamDb.h"

#include "exams/frmOptDSGDThi1.h"

#include "shared/FileWrite.h"
#include "shared/Globals.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/Paths.h"
#include "shared/modDeclares.h"
#include "testkit/Tools.h"

#include <QFile>

#include <cerrno>

using namespace examdb;

namespace {

class GradeSheetOptions : public ExamDb {
protected:
    void SetUp() override
    {
        ExamDb::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        // A workstation file of its own, fresh for each engine.
        m_savedIni = gIniFile;
        gIniFile = QStringLiteral("gradesheet_options.ini");
        QFile::remove(paths::workstationFile(gIniFile));
        row("Congthuc1", {{"MaCT1", "F1"}, {"Congthuc", "Ba thành phần"}});
        row("Congthuc1", {{"MaCT1", "F2"}, {"Congthuc", "Chỉ thi"}});
    }
    void TearDown() override
    {
        gIniFile = m_savedIni;
        ExamDb::TearDown();
    }
    QString m_savedIni;
    static QString ini(const char *section, const char *key)
    {
        return modDeclares::ReadIni(QLatin1String(section), QLatin1String(key), QStringLiteral("<none>"));
    }
};

TEST_P(GradeSheetOptions, PreselectionWarningsAndStore)
{
    {
        // First use: no formula, two attempts.
        frmOptDSGDThi1 d;
        EXPECT_EQ(d.cboCongthuc->ListIndex(), -1);
        EXPECT_EQ(d.cboLanthi->SelItemText(), "2");
        d.cboLanthi->setListIndex(-1);
        Boxes boxes;
        gDongY = true;
        EXPECT_FALSE(d.cmdOK_Click());
        EXPECT_EQ(boxes.texts, QStringList{"Chưa chọn công thức điểm."});
        d.cboCongthuc->setListIndex(0);
        boxes.texts.clear();
        EXPECT_FALSE(d.cmdOK_Click());
        EXPECT_EQ(boxes.texts, QStringList{"Chưa chọn số lần thi."});
        EXPECT_EQ(ini("frmOptDSGDThi1", "MaCT1"), "<none>");
    }
    {
        testkit::setIni("frmOptDSGDThi1", "MaCT1", "f1");
        testkit::setIni("OPTION", "Solanthi", "3");
        frmOptDSGDThi1 d;
        EXPECT_EQ(d.cboCongthuc->SelItemText(), "F1");
        EXPECT_EQ(d.cboLanthi->SelItemText(), "3");
        d.cboLanthi->setListIndex(0);
        d.cmdThoat_Click();
        EXPECT_FALSE(gDongY);
        EXPECT_EQ(ini("OPTION", "Solanthi"), "3"); // cancel writes nothing
        EXPECT_EQ(ini("frmOptDSGDThi1", "MaCT1"), "f1");
    }
    {
        testkit::setIni("frmOptDSGDThi1", "MaCT1", "GONE");
        frmOptDSGDThi1 d;
        EXPECT_EQ(d.cboCongthuc->ListIndex(), -1);
        d.cboCongthuc->setListIndex(d.cboCongthuc->FindItem("F2", bmTxCombo::bmSItemText));
        d.cboLanthi->setListIndex(0);
        gDongY = false;
        EXPECT_TRUE(d.cmdOK_Click());
        EXPECT_TRUE(gDongY);
        EXPECT_EQ(ini("frmOptDSGDThi1", "MaCT1"), "F2");
        EXPECT_EQ(ini("OPTION", "Solanthi"), "1");
    }
    {
        // The list reads both back: on a full disk OK stops with the cause and nothing changes.
        const QString path = modDeclares::iniPath();
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray before = f.readAll();
        f.close();
        frmOptDSGDThi1 d;
        d.cboCongthuc->setListIndex(d.cboCongthuc->FindItem("F1", bmTxCombo::bmSItemText));
        d.cboLanthi->setListIndex(1);
        filewrite::setFaultHook([&](const QString &p) { return p == path ? ENOSPC : 0; });
        Boxes boxes;
        gDongY = false;
        EXPECT_FALSE(d.cmdOK_Click());
        filewrite::setFaultHook({});
        EXPECT_FALSE(gDongY);
        ASSERT_EQ(boxes.texts.size(), 1);
        EXPECT_TRUE(boxes.texts.first().contains("ổ đĩa đã đầy")) << boxes.texts.first().toStdString();
        EXPECT_TRUE(boxes.texts.first().endsWith("Danh sách chưa được in.")) << boxes.texts.first().toStdString();
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), before);
    }
}

} // namespace

CAD_DB_TEST(GradeSheetOptions);
