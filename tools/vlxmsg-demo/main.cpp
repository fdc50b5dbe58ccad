// vlxmsg-demo OUTDIR: draws every look of the window and message library
// without a screen and writes one PNG per look into OUTDIR.
#include "vlxmsg/PictureBox.h"
#include "vlxmsg/cFlatControl.h"
#include "vlxmsg/cLogo.h"
#include "vlxmsg/cScrollBars.h"
#include "vlxmsg/cSplitDDC.h"
#include "vlxmsg/clsMsg.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>

#include <cstdio>
#include <functional>

namespace {

// Draws scenes of message boxes, input boxes, a logo, flat controls and a splitter, and saves each
// picture as a PNG. main sets gOut before it runs the scene functions in turn; they all reach the
// disk through save, which counts the files written in gWritten, and main's exit code rests on
// that count. Modal boxes take a different path: grabModal is queued first, then the box is
// opened, and the queued step pictures and closes it while it is up.
QDir gOut;
int gWritten = 0;

void save(QWidget *w, const QString &name)
{
    const QString path = gOut.filePath(name + QStringLiteral(".png"));
    if (w->grab().save(path))
        ++gWritten;
    else
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
}

// Grabs the modal box once it is up, then closes it with Escape.
void grabModal(const QString &name, std::function<void(QWidget *)> fill = {})
{
    // The timer fires from the event loop that runs while the box is up, so it has to be armed
    // before the box opens. Name and fill are captured by copy because grabModal has returned by
    // then.
    QTimer::singleShot(20, [name, fill] {
        QWidget *box = QApplication::activeModalWidget();
        // No modal box yet: try again after another 20 ms with the same name and fill. Without a
        // box ever appearing, this repeats as long as events are run.
        if (!box) {
            grabModal(name, fill);
            return;
        }
        if (fill)
            fill(box);
        save(box, name);
        QKeyEvent esc(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        // sendEvent delivers at once, so the event may live on the stack. The picture must be
        // taken before this, as Escape closes the box.
        QCoreApplication::sendEvent(box, &esc);
    });
}

void messageBoxes()
{
    struct Box {
        MBoxStyle style;
        MBoxButtons buttons;
        IconValue icon;
        const char *text;
    };
    const Box boxes[] = {
        {mbFlat, mbOkOnly, mbInfo, "Lưu xong danh sách sinh viên."},
        {mbAutumn, mbYesNo, mbQuestion, "Xoá học phần này khỏi chương trình đào tạo?"},
        {mbSpring, mbYesNoCancel, mbExclamation, "Điểm đã thay đổi. Lưu lại trước khi đóng cửa sổ?"},
        {mbsummer, mbOKCancel, mbNoEntry, "Không có quyền sửa điểm của lớp học phần này."},
        {mbWinter, mbSaveDontSave, mbSave, "Lưu bảng điểm?"},
        {mbPurple, mbLoadDontLoad, mbOpen, "Nạp lại danh sách từ tệp Excel?"},
        {mbPink, mbPrintDontPrint, mbPrint, "In bảng điểm cho 45 sinh viên?"},
        {mbBlue, mbExitNoWayCancel, mbCritical, "Không thể kết nối với máy chủ cơ sở dữ liệu."},
        {mbYellow, MbEnterLeaveCancel, mbTrash, "Xoá các dòng đã chọn?"},
        {mbBrown, mbIAgreeDontAgree, mbInfo,
         "Một thông báo dài hơn để thấy văn bản xuống dòng và bị cắt ở chiều cao tối đa của hộp thông báo: "
         "sinh viên, giảng viên, lớp học phần, chương trình đào tạo, điểm, học phí, bảng điểm, tốt nghiệp."},
    };
    // Indexed by the numeric value of MBoxStyle, so the names must stay in the order of that enum:
    // a style of value 3 gives a file named msgbox-3-summer. A style added to the table above
    // needs its name here too.
    const char *const themes[] = {"flat", "autumn", "spring", "summer", "winter",
                                  "purple", "pink", "blue", "yellow", "brown"};
    clsMsg msg;
    msg.setMyCaption(QStringLiteral("Cadmostel"));
    for (const Box &b : boxes) {
        grabModal(QStringLiteral("msgbox-%1-%2").arg(int(b.style)).arg(QLatin1String(themes[b.style])));
        msg.MsgBx(QString::fromUtf8(b.text), b.buttons, b.icon, b.style);
    }
}

void inputBoxes()
{
    clsMsg msg;
    msg.setMyCaption(QStringLiteral("Nhập thông tin"));
    grabModal(QStringLiteral("input-one"));
    msg.MyInput(QStringLiteral("Mã sinh viên:"), QStringLiteral("C12ABC01"), QString(), QVariant(), false);
    // The second call also passes a second label and a start value of 2.5, so this picture shows
    // the box with two entries.
    grabModal(QStringLiteral("input-two"));
    msg.MyInput(QStringLiteral("Tên đợt thi:"), QStringLiteral("Học kỳ 1"), QStringLiteral("Hệ số:"), 2.5, false);
}

void logo()
{
    QWidget window;
    window.resize(240, 260);
    auto *band = new PictureBox(&window);
    band->setGeometry(0, 0, 48, 260);
    QFont f(QStringLiteral("DejaVu Sans"), 14, QFont::Bold);
    band->setFont(f);
    QPalette pal = band->palette();
    pal.setColor(QPalette::WindowText, Qt::white);
    band->setPalette(pal);
    auto *text = new QLabel(QStringLiteral("Cadmostel\nQuản lý đào tạo"), &window);
    text->setGeometry(60, 20, 170, 60);

    QPixmap icon(16, 16);
    icon.fill(Qt::transparent);
    {
        // The inner block ends the painter before the pixmap is copied into the image list below;
        // a pixmap should not be copied while it is being painted on.
        QPainter p(&icon);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(QColor(250, 210, 30));
        p.setPen(Qt::darkYellow);
        p.drawEllipse(1, 1, 14, 14);
    }
    cLogo logo;
    logo.setDrawingObject(band);
    logo.sethImageList({QPixmap(), icon});
    logo.setIconIndex(1);
    logo.setCaption(QStringLiteral("CADMOSTEL"));
    // Colours hold blue in the high byte and red in the low one: 0x00603010 is blue 0x60, green
    // 0x30, red 0x10. Read as red-green-blue it would be a brown.
    logo.setStartColor(0x00603010); // dark blue at the bottom
    logo.setEndColor(0x00F0D0B0);   // pale blue at the top
    logo.Draw();
    window.show();
    save(&window, QStringLiteral("logo"));
}

void flatControls()
{
    QWidget window;
    window.resize(420, 260);
    auto *label = new QLabel(QStringLiteral("Flat text box and combo (normal, focus):"), &window);
    label->setGeometry(10, 6, 400, 20);
    auto *text1 = new QLineEdit(QStringLiteral("C12ABC01"), &window);
    text1->setGeometry(10, 32, 120, 24);
    auto *text2 = new QLineEdit(QStringLiteral("Nguyễn Văn An"), &window);
    text2->setGeometry(150, 32, 120, 24);
    auto *combo = new QComboBox(&window);
    combo->addItems({QStringLiteral("Học kỳ 1"), QStringLiteral("Học kỳ 2")});
    combo->setGeometry(10, 70, 120, 24);
    auto *combo2 = new QComboBox(&window);
    combo2->addItems({QStringLiteral("2023-2024")});
    combo2->setGeometry(150, 70, 120, 24);
    combo2->setEnabled(false);

    // Three panes with flat scroll bars in each look, split by a bar.
    QWidget *panes[3];
    const char *const names[] = {"Regular", "Encarta", "Flat"};
    for (int i = 0; i < 3; ++i) {
        panes[i] = new QWidget(&window);
        // Panes start at x = 10, 145 and 280; each is 125 wide, which leaves gaps of 10 and ends
        // the last at 405, inside the 420 of the window.
        panes[i]->setGeometry(10 + i * 135, 110, 125, 140);
        panes[i]->setAutoFillBackground(true);
        QPalette p = panes[i]->palette();
        p.setColor(QPalette::Window, Qt::white);
        panes[i]->setPalette(p);
        auto *l = new QLabel(QLatin1String(names[i]), panes[i]);
        l->move(8, 8);
    }
    window.show();
    // Declared after the window, so these helpers, and the scroll bars below, are destroyed before
    // the widgets they were attached to.
    cFlatControl f1, f2, f3, f4;
    f1.Attach(text1);
    f2.Attach(text2);
    f3.Attach(combo);
    f4.Attach(combo2);
    text2->setFocus();
    cScrollBars bars[3];
    for (int i = 0; i < 3; ++i) {
        bars[i].Create(panes[i]);
        // The maximum is set first, so that the value 30 already lies within the range when it is
        // given.
        bars[i].setMax(efsVertical, 100);
        bars[i].setLargeChange(efsVertical, 25);
        bars[i].setValue(efsVertical, 30);
        bars[i].setMax(efsHorizontal, 50);
        bars[i].setLargeChange(efsHorizontal, 20);
        // The loop index is cast straight to the style, so the captions in names must follow the
        // order of the enum's values 0 to 2.
        bars[i].setStyle(EFSStyleConstants(i));
    }
    // Lets pending events, such as layout and repaint requests, run before the picture is taken.
    QCoreApplication::processEvents();
    save(&window, QStringLiteral("flat-controls"));
}

void splitter()
{
    QWidget window;
    window.resize(360, 200);
    auto *left = new QLabel(QStringLiteral("Cây lớp"), &window);
    auto *right = new QLabel(QStringLiteral("Vùng làm việc"), &window);
    for (QLabel *l : {left, right}) {
        l->setAutoFillBackground(true);
        l->setAlignment(Qt::AlignCenter);
        QPalette p = l->palette();
        p.setColor(QPalette::Window, Qt::white);
        l->setPalette(p);
    }
    auto *bar = new QWidget(&window);
    bar->setAutoFillBackground(true);
    // Fits both labels around the bar from its current position: with the bar at x = 120 and 4
    // wide, the left one gets 120 and the right one starts at 124 with 236. The numbers 360 and
    // 200 repeat the window size and must change with it.
    auto layout = [&] {
        left->setGeometry(0, 0, bar->x(), 200);
        right->setGeometry(bar->x() + bar->width(), 0, 360 - bar->x() - bar->width(), 200);
    };
    bar->setGeometry(120, 0, 4, 200);
    layout();
    window.show();
    cSplitDDC split;
    split.attach(&window, bar);
    // The connection keeps a copy of the lambda, which refers to left, right and bar by reference.
    // As split is declared last, it is destroyed first and the connection ends before those locals
    // do.
    QObject::connect(&split, &cSplitDDC::splitMoved, layout);
    // The ghost bar while the pointer is at x = 200.
    QCursor::setPos(window.mapToGlobal(QPoint(200, 50)));
    // The press carries only zeros, so the pointer has to be placed beforehand for the drag to
    // have a position.
    split.SplitterMouseDown(&window, 0, 0);
    save(&window, QStringLiteral("splitter-drag"));
    // On a true result the labels are fitted again before the second picture; with the bar at x =
    // 200, the right one would start at 204 and be 156 wide.
    if (split.SplitterFormMouseUp(0, 0))
        layout();
    save(&window, QStringLiteral("splitter-dropped"));
}

} // namespace

int main(int argc, char **argv)
{
    // Must precede the QApplication, which picks its platform plugin on construction. A platform
    // already set in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Checked after the QApplication is made, because it removes the Qt options it recognises from
    // argc and argv; argv[1] is then the first argument left for this program.
    if (argc >= 2 && (qstrcmp(argv[1], "--help") == 0 || qstrcmp(argv[1], "-h") == 0)) {
        std::printf("usage: vlxmsg-demo OUTDIR\n");
        return 0;
    }
    if (argc < 2) {
        std::fprintf(stderr, "usage: vlxmsg-demo OUTDIR\n");
        return 2;
    }
    gOut = QDir(QString::fromLocal8Bit(argv[1]));
    // Makes the output folder itself, with missing parents; an existing folder counts as success.
    if (!gOut.mkpath(QStringLiteral("."))) {
        std::fprintf(stderr, "cannot create %s\n", argv[1]);
        return 1;
    }
    messageBoxes();
    inputBoxes();
    logo();
    flatControls();
    splitter();
    std::printf("%d pictures in %s\n", gWritten, qPrintable(gOut.absolutePath()));
    // Ten message boxes, two input boxes, one logo, one set of flat controls and two splitter
    // pictures make 16. Adding or removing a picture means changing this number, or a full run
    // returns 1.
    return gWritten == 16 ? 0 : 1;
}
