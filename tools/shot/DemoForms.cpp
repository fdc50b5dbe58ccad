// Windows that exist only to be pictured: the progress bar in its caption
// styles, and the message box.
#include "fillbar/Fillbar.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/MessageBox.h"

#include <QFormLayout>
#include <QLabel>
#include <QMessageBox>

namespace {

// Builds two windows for pictures and registers the function that makes each under a form name.
// The fill bar window stacks labelled bars, one per caption style, each made and filled by
// makeBar; the message window turns a kind into flags and a text for the shared message box
// builder. An absent argument falls back to a default or, for the style, to showing all four bars.
const char *const kStyleNames[] = {"0 - không chữ", "1 - chỉ tiêu đề", "2 - chỉ phần trăm", "3 - tiêu đề và phần trăm"};

Fillbar *makeBar(int style, int value, const QString &caption, QWidget *parent)
{
    auto *bar = new Fillbar(parent);
    // The look of the main window's status-bar bar, with a border so the picture shows its edge.
    PropertyBag bag;
    // The literal is above the largest int, so it is widened to qlonglong and stays positive, as
    // 2147483666.
    bag.write(QStringLiteral("ForeColor"), qlonglong(0x80000012));
    bag.write(QStringLiteral("BackColor"), qlonglong(0x00EFC7AA));
    bag.write(QStringLiteral("FillColor"), qlonglong(0x00C67542));
    bag.write(QStringLiteral("BorderStyle"), 1);
    bag.write(QStringLiteral("CaptionStyle"), style);
    bag.write(QStringLiteral("Caption"), caption);
    bar->ReadProperties(bag);
    bar->setFixedSize(320, 22);
    bar->setValue(value);
    return bar;
}

QWidget *fillbarDemo(const forms::Args &args)
{
    const int value = args.value(QStringLiteral("value"), QStringLiteral("45")).toInt();
    const QString caption = args.value(QStringLiteral("caption"), QStringLiteral("Đang nạp dữ liệu"));
    bool one = false;
    // A missing or non-numeric style leaves one false and all rows are shown; style=2 shows just
    // that row, and style=7 matches none.
    const int style = args.value(QStringLiteral("style")).toInt(&one);
    auto *w = new QWidget;
    w->setWindowTitle(QStringLiteral("Fillbar"));
    auto *form = new QFormLayout(w);
    for (int s = 0; s <= 3; ++s) {
        if (one && s != style)
            continue;
        form->addRow(new QLabel(QString::fromUtf8(kStyleNames[s]), w), makeBar(s, value, caption, w));
    }
    return w;
}

QWidget *messageDemo(const forms::Args &args)
{
    const QString kind = args.value(QStringLiteral("kind"), QStringLiteral("warning"));
    int flags = controls::MsgIconExclamation;
    QString text = QStringLiteral("Chưa chọn tiêu chuẩn để sắp xếp.");
    if (kind == QLatin1String("info")) {
        flags = controls::MsgIconInformation;
        text = QStringLiteral("Số hàng được lọc là 12/40 (30.00%)");
    } else if (kind == QLatin1String("critical")) {
        flags = controls::MsgIconStop;
        text = QStringLiteral("Không thể kết nối đến máy chủ cơ sở dữ liệu.");
    } else if (kind == QLatin1String("yesno")) {
        flags = controls::MsgYesNoButtons | controls::MsgIconQuestion;
        text = QStringLiteral("Bạn muốn lưu dữ liệu hiện tại không?");
    }
    // A given text replaces the wording only; icon and buttons still follow the kind, and an
    // unknown kind keeps the warning look.
    text = args.value(QStringLiteral("text"), text);
    return controls::buildMessageBox(text, gTieude, flags);
}

} // namespace

CAD_REGISTER_FORM(demoFillbar, {}, fillbarDemo)
CAD_REGISTER_FORM(demoMessage, {}, messageDemo)
