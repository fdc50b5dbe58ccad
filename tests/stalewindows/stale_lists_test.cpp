// Two workstations holding stale windows whose writes are a list's Delete,
// an order or a dialog's OK: A and B are loaded, A's write goes first, B's
// stale one is refused with the window's message and A's stays; a window
// loaded afterwards writes.
#include "StaleWindows.h"
#include "testkit/Guard.h"

#include "../shared/MessageBoxes.h"

#include "admin/frmNhatky.h"
#include "catalogues/frmThutuLop.h"
#include "exams/frmPhongthiHieuchinh.h"
#include "lists/frmFilterDK.h"
#include "reports/frmReportDialogs.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/controls/bmTxCombo.h"
#include "shared/db/CodeList.h"
#include "shared/db/Value.h"
#include "shared/modDeclares.h"
#include "shared/MainHost.h"
#include "shared/controls/bmTreeView.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <gtest/gtest.h>
#include <QPointer>
#include <QSqlQuery>

namespace {

using stale::Case;
using stale::Env;

// A window of the case, closed with the case; a dialog its OK closed is gone already.
template <typename W>
struct Held {
    QPointer<W> w;
    W *operator->() const { return w.data(); }
    ~Held()
    {
        if (w)
            delete w.data();
    }
};

template <typename W>
Held<W> openListWindow(const QString &form, const forms::Args &args)
{
    auto *typed = qobject_cast<W *>(stale::open(form, args));
    EXPECT_NE(typed, nullptr) << form.toStdString();
    return Held<W>{typed};
}

// Every question is answered Yes, as the user confirms his Delete; the texts are kept.
struct YesBoxes : Boxes {
    YesBoxes() { answer = controls::AnsYes; }
};

bool shownToUser(const YesBoxes &boxes, const QString &part)
{
    for (const QString &t : boxes.texts)
        if (t.contains(part))
            return true;
    return false;
}

QString storedText(const QString &sql, const db::Params &p = {})
{
    return db::Value(gConnection.scalar(sql, p)).toString();
}

const bool listCases = [] {
    {
        // The class order: A moves its second class up and stores the order;
        // B, loaded before, moves that class too and is refused.
        Case c;
        c.form = QStringLiteral("frmThutuLop");
        c.args = [](Env &env) {
            const QString major = env.pick(QStringLiteral("SELECT substr(MaL, 1, 6) FROM Lop GROUP BY substr(MaL, 1, 6) "
                                                          "HAVING count(*) >= 3 ORDER BY 1"));
            QStringList classes;
            gConnection.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE ? ORDER BY MaL"), {major + QLatin1Char('%')},
                                [&classes](const QSqlQuery &q) { classes << q.value(0).toString(); });
            return forms::Args{{QStringLiteral("key"), major}, {QStringLiteral("classes"), db::codelist::make(classes)}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            const forms::Args args = c.args(env);
            // The order's save rebuilds the class tree.
            bmTreeView tree;
            mainhost::setTreeLop(&tree, nullptr);
            struct Untie {
                ~Untie() { mainhost::setTreeLop(nullptr, nullptr); }
            } untie;
            auto a = openListWindow<frmThutuLop>(c.form, args), b = openListWindow<frmThutuLop>(c.form, args);
            ASSERT_GE(a->Grid->Rows(), 3);
            const QString second = a->Grid->CellText(2, 2), last = b->Grid->CellText(b->Grid->Rows(), 2);
            const auto order = [](const QString &maL) { return storedText(QStringLiteral("SELECT TT FROM Lop WHERE MaL = ?"), {maL}); };
            a->Grid->setRow(2);
            a->cmdPrev_Click();
            a->cmdChon_Click();
            EXPECT_EQ(order(second), QStringLiteral("1"));
            // B moves A's class again, down one place: its order as loaded is gone.
            b->Grid->setRow(3);
            b->cmdPrev_Click();
            b->cmdChon_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("ở máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(order(second), QStringLiteral("1"));
            // Loaded now, the order is stored.
            auto fresh = openListWindow<frmThutuLop>(c.form, args);
            EXPECT_EQ(fresh->Grid->CellText(1, 2), second);
            fresh->Grid->setRow(fresh->Grid->Rows());
            fresh->cmdPrev_Click();
            fresh->cmdChon_Click();
            EXPECT_EQ(order(last), QString::number(fresh->Grid->Rows() - 1));
        };
        stale::addCase(c);
    }
    {
        // The condition sets: A stores a new order; B's stale order is
        // refused. The set's text changed elsewhere: B's stale Delete of it
        // is refused and the set stays.
        Case c;
        c.form = QStringLiteral("frmFilterDK");
        c.args = [](Env &env) {
            const QString maL = env.pick(QStringLiteral("SELECT MIN(MaL) FROM Sinhvien"));
            return forms::Args{{QStringLiteral("Key"), maL}, {QStringLiteral("Classes"), db::codelist::make({maL})}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            if (storedText(QStringLiteral("SELECT count(*) FROM Thongtin")).toInt() < 2) {
                testkit::seeded(gConnection, QStringLiteral("INSERT INTO Thongtin (IDTT, Thongtin, TT) VALUES ('901', 'Bộ một', 1), ('902', 'Bộ hai', 2)"));
            }
            const forms::Args args = c.args(env);
            auto a = openListWindow<frmFilterDK>(c.form, args), b = openListWindow<frmFilterDK>(c.form, args);
            ASSERT_GE(b->Grid->Rows(), 2);
            const QString id = b->Grid->CellText(1, frmFilterDK::colIDTT);
            // A moves the first set down and stores the order.
            a->Grid->setRow(1);
            a->cmdNext_Click();
            a->cmdSaveSX_Click();
            const QString stored = storedText(QStringLiteral("SELECT TT FROM Thongtin WHERE IDTT = ?"), {id});
            // B's stale order and stale Delete of that set are refused.
            b->Grid->setRow(2);
            b->cmdPrev_Click();
            b->cmdSaveSX_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("ở máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(storedText(QStringLiteral("SELECT TT FROM Thongtin WHERE IDTT = ?"), {id}), stored);
            testkit::seeded(gConnection, QStringLiteral("UPDATE Thongtin SET Thongtin = 'Đổi ở máy A' WHERE IDTT = ?"), {id});
            const int before = boxes.texts.size();
            b->Grid->setRow(b->Grid->Rows() > 0 ? 1 : 0);
            for (int r = 1; r <= b->Grid->Rows(); ++r)
                if (b->Grid->CellText(r, frmFilterDK::colIDTT) == id)
                    b->Grid->setRow(r);
            b->cmdDel_Click();
            EXPECT_GT(boxes.texts.size(), before);
            EXPECT_EQ(storedText(QStringLiteral("SELECT Thongtin FROM Thongtin WHERE IDTT = ?"), {id}), QStringLiteral("Đổi ở máy A"));
            // Loaded now, it goes with its conditions.
            auto fresh = openListWindow<frmFilterDK>(c.form, args);
            for (int r = 1; r <= fresh->Grid->Rows(); ++r)
                if (fresh->Grid->CellText(r, frmFilterDK::colIDTT) == id)
                    fresh->Grid->setRow(r);
            fresh->cmdDel_Click();
            EXPECT_EQ(storedText(QStringLiteral("SELECT count(*) FROM Thongtin WHERE IDTT = ?"), {id}), QStringLiteral("0"));
            EXPECT_EQ(storedText(QStringLiteral("SELECT count(*) FROM Dieukien WHERE IDTT = ?"), {id}), QStringLiteral("0"));
        };
        stale::addCase(c);
    }
    {
        // A room's candidates: another workstation takes the first candidate
        // out and seats him again; B's stale Delete of him is refused.
        Case c;
        c.form = QStringLiteral("frmPhongthiHieuchinh");
        c.args = [](Env &env) {
            const QString room = env.pick(QStringLiteral("SELECT MaPT1 FROM SinhvienLopHP WHERE MaPT1 IS NOT NULL GROUP BY MaPT1 "
                                                         "HAVING count(*) >= 2 ORDER BY MaPT1"));
            const QString section = env.pick(QStringLiteral("SELECT MIN(MaLHP) FROM SinhvienLopHP WHERE MaPT1 = '%1'").arg(room));
            return forms::Args{{QStringLiteral("Key"), section.left(10)}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            const forms::Args args = c.args(env);
            auto a = openListWindow<frmPhongthiHieuchinh>(c.form, args), b = openListWindow<frmPhongthiHieuchinh>(c.form, args);
            ASSERT_GE(b->Grid->Rows(), 2);
            const QString maSV = b->Grid->CellText(1, frmPhongthiHieuchinh::colMaSV);
            const QString maLHP = b->Grid->CellData(1, frmPhongthiHieuchinh::colLopHP);
            const auto roomOf = [&] {
                return storedText(QStringLiteral("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {maSV, maLHP});
            };
            // A takes the first candidate out; B's stale Delete of him is
            // refused, and B loads the room again as it now is.
            a->Grid->setRow(1);
            a->cmdDel_Click();
            EXPECT_TRUE(roomOf().isEmpty());
            const int rows = b->Grid->Rows();
            b->Grid->setRow(1);
            b->cmdDel_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("ở máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(b->Grid->Rows(), rows - 1);
            // B's next candidate, as loaded, goes.
            const QString next = b->Grid->CellText(1, frmPhongthiHieuchinh::colMaSV);
            const QString nextSection = b->Grid->CellData(1, frmPhongthiHieuchinh::colLopHP);
            b->Grid->setRow(1);
            b->cmdDel_Click();
            EXPECT_EQ(b->Grid->Rows(), rows - 2);
            EXPECT_TRUE(storedText(QStringLiteral("SELECT MaPT1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {next, nextSection}).isEmpty());

            // The seat order: A moves its first candidate down and saves; B,
            // loaded before, saves its own order of the same candidates and
            // is refused; the seats stay A's.
            auto sa = openListWindow<frmPhongthiHieuchinh>(c.form, args), sb = openListWindow<frmPhongthiHieuchinh>(c.form, args);
            ASSERT_GE(sa->Grid->Rows(), 2);
            const QString first = sa->Grid->CellText(1, frmPhongthiHieuchinh::colMaSV);
            const QString firstSection = sa->Grid->CellData(1, frmPhongthiHieuchinh::colLopHP);
            const auto seat = [&] {
                return storedText(QStringLiteral("SELECT TTPT1 FROM SinhvienLopHP WHERE MaSV = ? AND MaLHP = ?"), {first, firstSection});
            };
            sa->Grid->setRow(1);
            sa->moveRow(1);
            sa->cmdSaveTT_Click();
            ASSERT_EQ(seat(), QStringLiteral("2")) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            boxes.texts.clear();
            sb->Grid->setRow(2);
            sb->moveRow(-1);
            sb->cmdSaveTT_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("ở máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(seat(), QStringLiteral("2"));
        };
        stale::addCase(c);
    }
    {
        // The log: A deletes an entry; B, loaded before with it ticked,
        // deletes every entry it ticked: the one already gone refuses
        // nothing (deleting what is gone harms nothing).
        Case c;
        c.form = QStringLiteral("frmNhatky");
        c.args = [](Env &) {
            const QString day = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));
            testkit::seeded(gConnection, QStringLiteral("INSERT INTO Nhatky (Thoigian, MaUser, Cuaso, Congviec) VALUES (?, 'admin', 'Thử', 'một'), "
                                            "(?, 'admin', 'Thử', 'hai')"),
                             {QDateTime::currentDateTime().addSecs(-60), QDateTime::currentDateTime().addSecs(-30)});
            return forms::Args{{QStringLiteral("From"), day}, {QStringLiteral("To"), day}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            const forms::Args args = c.args(env);
            auto a = openListWindow<frmNhatky>(c.form, args), b = openListWindow<frmNhatky>(c.form, args);
            ASSERT_GE(b->Grid->Rows(), 2);
            a->Grid->setCellText(1, frmNhatky::colChon, QStringLiteral("1"));
            a->cmdDel_Click();
            b->cmdCheck_Click();
            QStringList ticked;
            for (int r = 1; r <= b->Grid->Rows(); ++r)
                ticked << b->Grid->CellText(r, frmNhatky::colID);
            b->cmdDel_Click();
            EXPECT_FALSE(shownToUser(boxes, QStringLiteral("máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            for (const QString &id : std::as_const(ticked))
                EXPECT_EQ(storedText(QStringLiteral("SELECT count(*) FROM Nhatky WHERE ID = ?"), {id.toLongLong()}), QStringLiteral("0"))
                    << "entry " << id.toStdString();
        };
        stale::addCase(c);
    }
    {
        // One report text: A stores its text; B, opened before, is refused
        // and offered the reload; its text is not written.
        Case c;
        c.form = QStringLiteral("frmNoidungBC");
        c.args = [](Env &env) {
            const QString bc = env.pick(QStringLiteral("SELECT MIN(MaBC) FROM NoidungBC"));
            const QString nd = env.pick(QStringLiteral("SELECT MIN(MaNDBC) FROM NoidungBC WHERE MaBC = '%1'").arg(bc));
            return forms::Args{{QStringLiteral("MaBC"), bc}, {QStringLiteral("MaNDBC"), nd}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            const forms::Args args = c.args(env);
            auto a = openListWindow<frmNoidungBC>(c.form, args), b = openListWindow<frmNoidungBC>(c.form, args);
            const auto stored = [&] {
                return storedText(QStringLiteral("SELECT NoidungVN FROM NoidungBC WHERE MaBC = ? AND MaNDBC = ?"),
                           {args.value(QStringLiteral("MaBC")), args.value(QStringLiteral("MaNDBC"))});
            };
            a->txtNoidungVN->setPlainText(QStringLiteral("Máy A"));
            a->cmdOK_Click();
            EXPECT_EQ(stored(), QStringLiteral("Máy A"));
            b->txtNoidungVN->setPlainText(QStringLiteral("Máy B"));
            b->cmdOK_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(stored(), QStringLiteral("Máy A"));
            // Reloaded on Yes: B shows A's text, and its next OK stores.
            EXPECT_EQ(b->txtNoidungVN->toPlainText(), QStringLiteral("Máy A"));
            b->txtNoidungVN->setPlainText(QStringLiteral("Máy B"));
            b->cmdOK_Click();
            EXPECT_EQ(stored(), QStringLiteral("Máy B"));
        };
        stale::addCase(c);
    }
    {
        // The margins of a report: A stores its own; B, opened before, is
        // refused and, on Yes, shows A's; its next OK stores.
        Case c;
        c.form = QStringLiteral("frmLegiay");
        c.args = [](Env &env) {
            const QString bc = env.pick(QStringLiteral("SELECT MIN(MaBC) FROM Baocao"));
            return forms::Args{{QStringLiteral("MaBC"), bc}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            const forms::Args args = c.args(env);
            const auto stored = [&] {
                return storedText(QStringLiteral("SELECT Letrai FROM Baocao WHERE MaBC = ?"), {args.value(QStringLiteral("MaBC"))});
            };
            auto a = openListWindow<frmLegiay>(c.form, args), b = openListWindow<frmLegiay>(c.form, args);
            for (QLineEdit *e : {a->txtPhai, a->txtTren, a->txtDuoi, b->txtPhai, b->txtTren, b->txtDuoi})
                if (e->text().toDouble() <= 0)
                    e->setText(QStringLiteral("10"));
            a->txtTrai->setText(QStringLiteral("11"));
            a->cmdOK_Click();
            EXPECT_EQ(stored().toDouble(), 11);
            b->txtTrai->setText(QStringLiteral("12"));
            b->cmdOK_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(stored().toDouble(), 11);
            EXPECT_EQ(b->txtTrai->text().toDouble(), 11);
        };
        stale::addCase(c);
    }
    {
        // The custom paper size of a report, as above.
        Case c;
        c.form = QStringLiteral("frmKhogiayTC");
        c.args = [](Env &env) {
            const QString bc = env.pick(QStringLiteral("SELECT MIN(MaBC) FROM Baocao"));
            return forms::Args{{QStringLiteral("MaBC"), bc}};
        };
        c.run = [](Env &env, const Case &c) {
            YesBoxes boxes;
            const forms::Args args = c.args(env);
            const auto stored = [&] {
                return storedText(QStringLiteral("SELECT Width FROM Baocao WHERE MaBC = ?"), {args.value(QStringLiteral("MaBC"))});
            };
            auto a = openListWindow<frmKhogiayTC>(c.form, args), b = openListWindow<frmKhogiayTC>(c.form, args);
            a->txtWidth->setText(QStringLiteral("201"));
            a->txtHeight->setText(QStringLiteral("290"));
            a->cmdOK_Click();
            EXPECT_EQ(stored().toInt(), 201);
            b->txtWidth->setText(QStringLiteral("202"));
            b->txtHeight->setText(QStringLiteral("290"));
            b->cmdOK_Click();
            EXPECT_TRUE(shownToUser(boxes, QStringLiteral("máy khác"))) << boxes.texts.join(QLatin1Char('\n')).toStdString();
            EXPECT_EQ(stored().toInt(), 201);
        };
        stale::addCase(c);
    }
    return true;
}();

} // namespace
