#include "startup/StartupRoad.h"

#include "shared/Globals.h"
#include "shared/UpdateSwap.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "startup/StartLog.h"
#include "startup/frmConnectDB.h"
#include "startup/frmLogin.h"
#include "startup/modLogin.h"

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
        modMessage::MsgWarning(modLogin::ConnectionProblem(gConnection.settings())
                               + startlog::logged(QStringLiteral("Kết nối cơ sở dữ liệu"), error));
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
    bool restored = false;
    const QString why = updateswap::RecoverSwap(programFolder, &restored);
    if (!why.isEmpty()) {
        modMessage::MsgCritical(QStringLiteral("Chương trình không khởi động được vì lần cập nhật trước chưa xong:\r\n") + why
                                + QStringLiteral("\r\nHãy chạy chương trình cập nhật CadmostelNetRenew rồi mở lại Cadmostel."));
        return UpdateLeft::Refused;
    }
    if (!restored)
        return UpdateLeft::Whole;
    modMessage::MsgInfo(QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng: các tệp tin cũ đã được khôi phục.\r\n"
                                       "Chương trình sẽ khởi động lại trên các tệp tin đó."));
    return UpdateLeft::Restored;
}

void ReportFailure(const QString &details)
{
    modMessage::MsgCritical(QStringLiteral("Lỗi xảy ra: chương trình không khởi động được.")
                            + startlog::logged(QStringLiteral("Khởi động"), details));
}

} // namespace startup
