#include "mainwindow/frmMain.h"

#include "shared/AccountChanged.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "startup/frmAbout.h"
#include "startup/frmLock.h"
#include "startup/frmLogin2.h"

#include <QLabel>
#include <QMenuBar>
#include <QVBoxLayout>

frmMain::frmMain(QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Cadmostel"));
    resize(1024, 700);

    QMenu *system = menuBar()->addMenu(QStringLiteral("&Hệ thống"));
    m_lock = system->addAction(QStringLiteral("Khóa hệ thống"), this, [this] {
        frmLock lock(this);
        lock.exec();
    });
    m_lock->setObjectName(QStringLiteral("mnuHT_Lock"));
    system->addAction(QStringLiteral("Đăng nhập lại"), this, [this] {
                frmLogin2 dlg(this);
                dlg.exec();
            })
        ->setObjectName(QStringLiteral("mnuHT_ReLogin"));
    system->addSeparator();
    system->addAction(QStringLiteral("Thoát"), this, &QWidget::close)->setObjectName(QStringLiteral("mnuHT_Exit"));
    QMenu *help = menuBar()->addMenu(QStringLiteral("&Trợ giúp"));
    help->addAction(QStringLiteral("Tác giả"), this, [this] {
            frmAbout about(this);
            about.exec();
        })
        ->setObjectName(QStringLiteral("mnuTG_Tacgia"));

    auto *centre = new QWidget(this);
    auto *layout = new QVBoxLayout(centre);
    auto *title = new QLabel(gTieude.isEmpty() ? gDonvi : gTieude + QStringLiteral("\n") + gDonvi, centre);
    title->setAlignment(Qt::AlignCenter);
    m_account = new QLabel(centre);
    m_account->setObjectName(QStringLiteral("lblAccount"));
    m_account->setAlignment(Qt::AlignCenter);
    layout->addStretch();
    layout->addWidget(title);
    layout->addWidget(m_account);
    layout->addStretch();
    setCentralWidget(centre);

    mainhost::setMainWindow(this);
    gMainDaMo = true;
    ApplyAccount();
    account::onChanged(this, [this] { ApplyAccount(); });
}

frmMain::~frmMain()
{
    gMainDaMo = false;
}

void frmMain::ApplyAccount()
{
    m_account->setText((gLaQuantri ? QStringLiteral("Tài khoản: ") : QStringLiteral("Giáo viên: ")) + gMaUser);
    // Teachers do not lock the program.
    m_lock->setEnabled(gLaQuantri);
}

CAD_REGISTER_FORM(frmMain, {}, [](const forms::Args &) { return new frmMain; })
