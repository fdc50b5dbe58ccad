#include "startup/StartupRoad.h"

#include "shared/FileWrite.h"
#include "shared/Globals.h"
#include "shared/Paths.h"
#include "shared/UpdateSwap.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "startup/StartLog.h"
#include "startup/frmConnectDB.h"
#include "startup/frmLogin.h"
#include "startup/modLogin.h"

#include <QDir>
#include <QWidget>

namespace startup {

std::unique_ptr<QWidget> makeApplicationWindow()
{
    auto w = std::make_unique<QWidget>(nullptr, Qt::Tool);
    w->setObjectName(QStringLiteral("Cadmostel"));
    w->setWindowTitle(QString::fromLatin1(modLogin::kApplicationTitle));
    // A native window exists (and can be found by its title) without being shown.
    w->winId();
    return w;
}

bool Connect()
{
    if (modLogin::ConnectAtStart()) {
        const QString error = modGlobal::OpenConnection();
        if (error.isEmpty())
            return true;
        const QString problem = modLogin::ConnectionProblem(gConnection.settings(), gConnection.openProblem());
        modMessage::MsgWarning(problem + startlog::logged(QStringLiteral("Kết nối cơ sở dữ liệu"), problem + QStringLiteral(" | ") + error));
    }
    gKetnoiKhoidong = true;
    frmConnectDB dlg;
    dlg.show();
    dlg.raise();
    dlg.activateWindow();
    return dlg.exec() == QDialog::Accepted;
}

bool SignIn()
{
    frmLogin login;
    if (!login.Load())
        return false;
    login.show();
    login.raise();
    login.activateWindow();
    return login.exec() == QDialog::Accepted;
}

UpdateLeft RecoverUnfinishedUpdate(const QString &programFolder)
{
    const QString now = QStringLiteral("Chương trình không khởi động được lúc này:\r\n");
    // A whole folder needs no lock: only a swap running now keeps the
    // program out (it would run on the files being moved). A lock left by a
    // program that ended, whoever's, is no swap.
    if (!updateswap::SomethingLeft(programFolder)) {
        if (const QString busy = updateswap::SwapRunning(programFolder); !busy.isEmpty()) {
            modMessage::MsgCritical(now + busy);
            return UpdateLeft::Refused;
        }
        return UpdateLeft::Whole;
    }
    // Files are put back under the lock; a running swap is not waited for:
    // this program was loaded from the folder it moves.
    const updateswap::SwapLock lock(programFolder, 0);
    const QString unfinished = QStringLiteral("Chương trình không khởi động được vì lần cập nhật trước chưa xong:\r\n");
    switch (lock.refusal()) {
    case updateswap::SwapLock::Refusal::None:
        break;
    case updateswap::SwapLock::Refusal::Busy:
        modMessage::MsgCritical(now + lock.problem());
        return UpdateLeft::Refused;
    case updateswap::SwapLock::Refusal::Left:
        // The files are put back at the next start, once the lock is gone.
        modMessage::MsgCritical(unfinished + lock.problem());
        return UpdateLeft::Refused;
    }
    bool restored = false;
    const QString why = updateswap::RecoverSwap(programFolder, &restored);
    if (!why.isEmpty()) {
        modMessage::MsgCritical(unfinished + why
                                + QStringLiteral("\r\nHãy chạy chương trình cập nhật CadmostelNetRenew rồi mở lại Cadmostel."));
        return UpdateLeft::Refused;
    }
    if (!restored)
        return UpdateLeft::Whole;
    modMessage::MsgInfo(QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng: các tệp tin cũ đã được khôi phục.\r\n"
                                       "Chương trình sẽ khởi động lại trên các tệp tin đó."));
    return UpdateLeft::Restored;
}

void ClearLeftovers()
{
    filewrite::tidy(paths::workstationFolder());
    filewrite::tidyScratch(QDir::tempPath());
}

void ReportFailure(const QString &details)
{
    modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: chương trình không khởi động được.")
                            + startlog::logged(QStringLiteral("Khởi động"), details));
}

} // namespace startup
