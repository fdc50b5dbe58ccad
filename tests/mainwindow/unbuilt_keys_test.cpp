// The copy keys of the chosen lists the program does not carry out: each says
// the function is being prepared and changes nothing.
#include "MainDb.h"

#include "mainwindow/frmMain.h"

#include <QPointer>
#include <QTimer>

namespace unbuilt_keys_test {

// The window is made in the test body, after the right has been granted, so only its removal is
// left to the fixture.
class UnbuiltKeys : public MainDb {
protected:
    void TearDown() override
    {
        delete w;
        MainDb::TearDown();
    }
    QPointer<frmMain> w;
};

TEST_P(UnbuiltKeys, TheCopyKeysSayTheFunctionIsBeingPreparedAndChangeNothing)
{
    grant(QStringLiteral("admin"), {QStringLiteral("QL_HS_SV_COPY")});
    w = new frmMain;
    for (QTimer *t : {w->Timer1, w->Timer2, w->timNetRenew})
        t->stop();
    w->ChonTab(1);
    // One student and one teacher are put in the chosen lists, so each copy key has something it
    // could copy.
    w->AddChosenRow(w->GridDS, QStringLiteral("x"), QStringLiteral("C12ABC01_001"));
    w->ChonTab(3);
    w->AddChosenRow(w->GridDSGV, QStringLiteral("x"), QStringLiteral("KTO001"));
    // Row counts of students, teachers and the log; a copied person or a new log entry would raise
    // one of them.
    const auto state = [this] {
        return QStringList{QString::number(count(QStringLiteral("SELECT count(*) FROM Sinhvien"))),
                           QString::number(count(QStringLiteral("SELECT count(*) FROM Giaovien"))),
                           QString::number(count(QStringLiteral("SELECT count(*) FROM Nhatky")))};
    };
    const QStringList before = state();
    for (const char *key : {"mnuDS_Saochep", "mnuDSGV_SaochepDV"}) {
        // Cleared for each key, so the second must give the message itself and cannot pass on the
        // first one's.
        messages.clear();
        EXPECT_EQ(w->ChonMenu(QLatin1String(key)), frmMain::Dispatch::Ran) << key;
        EXPECT_EQ(messages, QStringList{QStringLiteral("Chức năng đang được cập nhật . . .")}) << key;
    }
    EXPECT_EQ(state(), before);
}

CAD_DB_TEST(UnbuiltKeys);

} // namespace unbuilt_keys_test
