/*
 * Lets the user edit parts of a report's stored settings in three small dialogs: margins, paper
 * size and one text in two languages. Each loads its row into its boxes and keeps it as the
 * snapshot m_loaded, which goes along with the save so that a change made elsewhere is noticed.
 * Database errors are reported by tryWrite and leave the dialog open; a recordsave::Stale leads to
 * a refusal that reloads the row, or closes the dialog if the row was deleted. The OK button is
 * enabled only with the right modBaocaoSetup::kRight.
 */
#include "reports/frmReportDialogs.h"

#include "reports/BaocaoSetup.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/WindowManagement.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modMessage.h"

#include <QDoubleValidator>
#include <functional>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The C locale makes the point the decimal sign, as in 12.5, whatever the system language, and
// standard notation keeps out input such as 1e3. No range is set, so zero and negative numbers get
// through and must be refused by the caller where they make no sense.
QLineEdit *numberBox(QWidget *parent, const char *name)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    auto *v = new QDoubleValidator(e);
    v->setLocale(QLocale::c());
    v->setNotation(QDoubleValidator::StandardNotation);
    e->setValidator(v);
    return e;
}

// Hands the two buttons back through the reference parameters and leaves connecting them to the
// caller. The row has no parent yet; the caller's addLayout takes it over.
QHBoxLayout *okExit(QDialog *d, QPushButton *&ok, QPushButton *&exit)
{
    ok = new QPushButton(QStringLiteral("Đồng ý"), d);
    exit = new QPushButton(QStringLiteral("Thoát"), d);
    ok->setObjectName(QStringLiteral("cmdOK"));
    exit->setObjectName(QStringLiteral("cmdExit"));
    ok->setDefault(true);
    auto *row = new QHBoxLayout;
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(exit);
    return row;
}

// A null field gives an empty box, so a value that was never stored does not look like a stored 0.
QString number(const db::Value &v)
{
    return v.isNull() ? QString() : db::numberText(v.toDouble());
}

// Runs a write of a dialog; false (after a message) when it fails.
template <typename F>
bool tryWrite(F &&write)
{
    // Only DbError ends here. A recordsave::Stale passes through to the caller, which needs its
    // details for the refusal.
    try {
        write();
        return true;
    } catch (const db::DbError &e) {
        modMessage::MsgCritical(e.text());
        return false;
    }
}

// A dialog's record save: a record changed elsewhere since the dialog loaded
// it is the shared refusal naming the dialog's part of the report's settings
// and what changed (reload runs on "Nạp lại"); false when nothing was stored.
template <typename F>
bool trySave(F &&write, const QString &maBC, const QString &part, const std::function<void(const recordsave::Stale &)> &reload)
{
    try {
        return tryWrite(std::forward<F>(write));
    } catch (const recordsave::Stale &e) {
        // The callback holds e and reload by reference, so it may run only while this handler is
        // active and must not be kept for later.
        recordsave::refuse(e, modBaocaoSetup::RefusalWhat(maBC, e, part), [&reload, &e] { reload(e); });
        return false;
    }
}

} // namespace

frmLegiay::frmLegiay(const QString &maBC, QWidget *parent) : QDialog(parent), m_code(maBC)
{
    setObjectName(QStringLiteral("frmLegiay"));
    setWindowTitle(QStringLiteral("Lề giấy"));
    txtTrai = numberBox(this, "txtTrai");
    txtPhai = numberBox(this, "txtPhai");
    txtTren = numberBox(this, "txtTren");
    txtDuoi = numberBox(this, "txtDuoi");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Lề trái (mm):"), txtTrai);
    form->addRow(QStringLiteral("Lề phải (mm):"), txtPhai);
    form->addRow(QStringLiteral("Lề trên (mm):"), txtTren);
    form->addRow(QStringLiteral("Lề dưới (mm):"), txtDuoi);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okExit(this, cmdOK, cmdExit));
    connect(cmdOK, &QPushButton::clicked, this, &frmLegiay::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    // Needs the boxes created above, since it writes into them.
    loadRecord();
    // Without the right the margins can still be looked at, but not stored.
    cmdOK->setEnabled(modDeclares::CheckRight(modBaocaoSetup::kRight));
    modHethong::CenterForm(this, false, false);
}

void frmLegiay::loadRecord()
{
    // The columns are asked for in mixed case but looked up below in lower case; a lookup added
    // here has to use lower-case names as well.
    m_loaded = modBaocaoSetup::ReadBaocao(m_code, {QStringLiteral("Letrai"), QStringLiteral("Lephai"), QStringLiteral("Letren"),
                                                   QStringLiteral("Leduoi")});
    const auto field = [this](const char *name) { return number(db::Value(m_loaded.value(QLatin1String(name)))); };
    txtTrai->setText(field("letrai"));
    txtPhai->setText(field("lephai"));
    txtTren->setText(field("letren"));
    txtDuoi->setText(field("leduoi"));
}

// The array runs left, right, top, bottom, the order in which SaveLegiay is given the values. All
// four must be above zero: with 20, 15, 0 and 10 the third one brings the warning and nothing is
// stored.
void frmLegiay::cmdOK_Click()
{
    const double v[] = {modBaocaoSetup::numberOf(txtTrai->text()), modBaocaoSetup::numberOf(txtPhai->text()),
                        modBaocaoSetup::numberOf(txtTren->text()), modBaocaoSetup::numberOf(txtDuoi->text())};
    for (double x : v)
        if (x <= 0) {
            modMessage::MsgWarning(QStringLiteral("Chưa nhập kích thước."));
            return;
        }
    // After a refusal, loadRecord replaces the typed margins with the stored ones and renews
    // m_loaded, so the next OK compares with the current row. For a deleted row there is nothing
    // left to edit, so the dialog closes with reject().
    if (trySave([&] { modBaocaoSetup::SaveLegiay(m_code, v[0], v[1], v[2], v[3], m_loaded); },
                m_code, QStringLiteral("Lề giấy"),
                [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? reject() : loadRecord(); }))
        accept();
}

frmKhogiayTC::frmKhogiayTC(const QString &maBC, QWidget *parent) : QDialog(parent), m_code(maBC)
{
    setObjectName(QStringLiteral("frmKhogiayTC"));
    setWindowTitle(QStringLiteral("Tùy chọn khổ giấy"));
    txtWidth = numberBox(this, "txtWidth");
    txtHeight = numberBox(this, "txtHeight");
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Chiều rộng (mm):"), txtWidth);
    form->addRow(QStringLiteral("Chiều cao (mm):"), txtHeight);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(okExit(this, cmdOK, cmdExit));
    connect(cmdOK, &QPushButton::clicked, this, &frmKhogiayTC::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);

    loadRecord();
    cmdOK->setEnabled(modDeclares::CheckRight(modBaocaoSetup::kRight));
    modHethong::CenterForm(this, false, false);
}

void frmKhogiayTC::loadRecord()
{
    // The whole snapshot is kept, not just the two texts, because SaveKhogiay receives it next to
    // the new size.
    m_loaded = modBaocaoSetup::ReadBaocao(m_code, {QStringLiteral("Width"), QStringLiteral("Height")});
    txtWidth->setText(number(db::Value(m_loaded.value(QStringLiteral("width")))));
    txtHeight->setText(number(db::Value(m_loaded.value(QStringLiteral("height")))));
}

void frmKhogiayTC::cmdOK_Click()
{
    const double w = modBaocaoSetup::numberOf(txtWidth->text());
    const double h = modBaocaoSetup::numberOf(txtHeight->text());
    // One bad side is enough to refuse the size: 210 by 0 stops here, before any write.
    if (w <= 0 || h <= 0) {
        modMessage::MsgWarning(QStringLiteral("Kích thước không hợp lệ."));
        return;
    }
    // accept() runs only when the write went through; after a database error the typed size stays
    // in the boxes for another try.
    if (trySave([&] { modBaocaoSetup::SaveKhogiay(m_code, w, h, m_loaded); },
                m_code, QStringLiteral("Khổ giấy"),
                [this](const recordsave::Stale &e) { e.kind() == recordsave::Stale::Deleted ? reject() : loadRecord(); }))
        accept();
}

frmNoidungBC::frmNoidungBC(const QString &maBC, const QString &maNDBC, QWidget *parent)
    : QDialog(parent), m_code(maBC), m_maNDBC(maNDBC)
{
    setObjectName(QStringLiteral("frmNoidungBC"));
    setWindowTitle(QStringLiteral("Nội dung báo cáo"));
    bmTab = new QTabWidget(this);
    bmTab->setObjectName(QStringLiteral("bmTab"));
    // Builds one language page and stores its two boxes in the members passed by reference, so
    // both languages share one layout. The boxes exist only after the addTab calls below, which
    // loadRecord relies on.
    auto page = [&](QPlainTextEdit *&text, QLineEdit *&height, const char *textName, const char *heightName) {
        auto *w = new QWidget(bmTab);
        text = new QPlainTextEdit(w);
        text->setObjectName(QLatin1String(textName));
        height = numberBox(w, heightName);
        auto *form = new QFormLayout;
        form->addRow(QStringLiteral("Chiều cao thể hiện :"), height);
        auto *l = new QVBoxLayout(w);
        l->addWidget(text, 1);
        l->addLayout(form);
        return w;
    };
    bmTab->addTab(page(txtNoidungVN, txtChieucaoVN, "txtNoidungVN", "txtChieucaoVN"), QStringLiteral("Tiếng Việt"));
    bmTab->addTab(page(txtNoidungEN, txtChieucaoEN, "txtNoidungEN", "txtChieucaoEN"), QStringLiteral("Tiếng Anh"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bmTab, 1);
    layout->addLayout(okExit(this, cmdOK, cmdExit));
    connect(cmdOK, &QPushButton::clicked, this, &frmNoidungBC::cmdOK_Click);
    connect(cmdExit, &QPushButton::clicked, this, &frmNoidungBC::cmdExit_Click);
    resize(460, 300);

    // Cleared at opening, so a dialog left by any way other than a successful OK does not leave an
    // older true behind.
    gDongY = false;
    bmTab->setCurrentIndex(0);
    loadRecord();
    cmdOK->setEnabled(modDeclares::CheckRight(modBaocaoSetup::kRight));
    modHethong::CenterForm(this, false, true);
}

// Called by the constructor and after a refused save. A reload overwrites both languages,
// including text typed since the last load.
void frmNoidungBC::loadRecord()
{
    m_loaded = modBaocaoSetup::ReadNoidungBC(m_code, m_maNDBC);
    const auto field = [this](const char *name) { return db::Value(m_loaded.value(QLatin1String(name))); };
    txtNoidungVN->setPlainText(field("noidungvn").toString());
    txtChieucaoVN->setText(number(field("chieucaovn")));
    txtNoidungEN->setPlainText(field("noidungen").toString());
    txtChieucaoEN->setText(number(field("chieucaoen")));
}

// Unlike the other two dialogs, this one hands the heights over as typed text and checks no range
// itself. It catches Stale directly instead of using trySave, because closing on a deleted row has
// to go through cmdExit_Click to settle gDongY.
void frmNoidungBC::cmdOK_Click()
{
    try {
        // tryWrite has already shown the error when it returns false. Leaving here keeps the
        // dialog open and gDongY false.
        if (!tryWrite([&] {
                modBaocaoSetup::SaveNoidungBC(m_code, m_maNDBC, m_loaded, txtNoidungVN->toPlainText(), txtChieucaoVN->text(),
                                              txtNoidungEN->toPlainText(), txtChieucaoEN->text());
            }))
            return;
    } catch (const recordsave::Stale &e) {
        // Changed elsewhere: reloaded on "Nạp lại"; deleted: the dialog closes then.
        recordsave::refuse(e, modBaocaoSetup::RefusalWhat(m_code, e, QStringLiteral("Nội dung %1").arg(m_maNDBC)), [this, &e] {
            if (e.kind() == recordsave::Stale::Deleted)
                cmdExit_Click();
            else
                loadRecord();
        });
        return;
    }
    // Set before accept(), so the answer is in place when the opener gets control back.
    gDongY = true;
    accept();
}

// The opener can read the outcome from gDongY alone, so cancelling has to reset it and not just
// close the window.
void frmNoidungBC::cmdExit_Click()
{
    gDongY = false;
    reject();
}

// Arguments: MaBC, the report; MaNDBC, the report's text.
CAD_REGISTER_FORM(frmLegiay, ({}), [](const forms::Args &a) -> QWidget * { return new frmLegiay(a.value(QStringLiteral("MaBC"))); })
CAD_REGISTER_FORM(frmKhogiayTC, ({}), [](const forms::Args &a) -> QWidget * { return new frmKhogiayTC(a.value(QStringLiteral("MaBC"))); })
CAD_REGISTER_FORM(frmNoidungBC, ({}), [](const forms::Args &a) -> QWidget * {
    return new frmNoidungBC(a.value(QStringLiteral("MaBC")), a.value(QStringLiteral("MaNDBC")));
})
