/*
 * Builds the sentences shown when a save meets data changed elsewhere, and asks whether to reload.
 * The text functions only return strings, sharing elsewhere() so the wording stays the same;
 * offer() alone shows a message, with a text its caller passes in.
 */
#include "shared/StaleRefusal.h"

#include "shared/modMessage.h"

namespace refusal {

QString elsewhere()
{
    return QStringLiteral("ở máy khác hoặc cửa sổ khác");
}

QString notSaved()
{
    return QStringLiteral("Thay đổi của bạn chưa được lưu.");
}

QString text(const QString &what, Kind kind, const QString &notDone)
{
    const QString happened = kind == Kind::Deleted ? QStringLiteral("%1 vừa bị xóa %2 sau khi bạn mở.")
                                                   : QStringLiteral("%1 vừa được sửa %2 sau khi bạn mở.");
    // Both values go in at once, so a "%2" inside what stays as it is.
    const QString said = happened.arg(what, elsewhere());
    return notDone.isEmpty() ? said : said + QLatin1Char(' ') + notDone;
}

QString displaced(const QString &rows, bool reloads)
{
    const QString said = QStringLiteral("Đã lưu, nhưng %1 không ở vị trí đang hiển thị: danh sách vừa được thay đổi %2 sau khi bạn mở, "
                                        "các dòng thêm ở đó giữ vị trí của chúng.")
                             .arg(rows, elsewhere());
    return reloads ? said + QStringLiteral(" Danh sách được nạp lại theo thứ tự đang lưu.") : said;
}

QString reloadOffer()
{
    return QStringLiteral("Chọn Nạp lại để xem dữ liệu đang lưu (các thay đổi chưa lưu sẽ bị bỏ), "
                          "Hủy bỏ để giữ nguyên cửa sổ.");
}

bool offer(const QString &text, const std::function<void()> &reload)
{
    if (!reload) {
        modMessage::MsgWarning(text, false);
        return false;
    }
    // False here is the same answer as without a reload, so a caller cannot tell the two apart;
    // true means reload has already run.
    if (!modMessage::MsgReload(text + QStringLiteral("\r\n") + reloadOffer()))
        return false;
    reload();
    return true;
}

} // namespace refusal
