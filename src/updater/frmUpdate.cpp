/*
 * Shows the updater's window and takes an update from connecting to the finished swap. Connecting
 * reads the server's version file and fills gFileList; updating sends each listed file through
 * Downloader1 into a staging folder, and the file's path there ties its row in lstDownload to the
 * downloader's signals. When the batch ends, Downloader1_DownloadAllComplete either swaps the
 * whole set in or leaves the program's files alone and looks whether a retry can be offered.
 * m_updating marks a running batch: it is set before the first read and cleared before the end is
 * handled or the batch is stopped, so one batch ends once. The buttons follow this state, with
 * Update locked until a connection has given a version.
 */
#include "updater/frmUpdate.h"

#include "shared/FormRegistry.h"
#include "shared/Paths.h"
#include "shared/modNetRenew.h"
#include "updater/Downloader.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFrame>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QTreeWidget>

namespace {

// Places are given in twips, as the window was drawn: 15 twips to a pixel.
QRect twips(int left, int top, int width, int height)
{
    // Whole-number division drops the fraction, so 2000 twips give 133 pixels and 285 give 19.
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// The two kinds of hint: kWait stands alone in the bold middle part while work runs, kClick opens
// a sentence that goes on with a button's caption.
const QString kWait = QStringLiteral("Vui lòng đợi trong giây lát");
const QString kClick = QStringLiteral("Nhắp nút");
// Ends the box of a failed batch, after the cause when one is known and alone when none is.
const QString kFailed = QStringLiteral("Cập nhật không thành công, bạn phải cập nhật lại.");
const QString kLinkLost = QStringLiteral("Kết nối mạng Internet bị lỗi\r\nVui lòng kiểm tra lại.");

// Who answers when an update cannot be done.
const QString kContactName = QStringLiteral("Nhóm phát triển Cadmostel");
const QString kContactPhone = QStringLiteral("(024) 3500 0000");
const QString kContactMail = QStringLiteral("hotro@cadmostel.edu.vn");

// Column numbers of lstDownload. The order must match the header labels and the widths array in
// buildControls.
enum Column { ColFile, ColProgress, ColPercent, ColRemain, ColStatus };
enum Icon { IconNew = 1, IconComplete, IconDownloading, IconFailed };

// Takes the icons from the application's style, so no picture files are needed. IconNew has no
// case of its own and gets the plain file icon, as would an unknown number.
QIcon rowIcon(int icon)
{
    QStyle *s = QApplication::style();
    switch (icon) {
    case IconComplete:
        return s->standardIcon(QStyle::SP_DialogApplyButton);
    case IconDownloading:
        return s->standardIcon(QStyle::SP_ArrowDown);
    case IconFailed:
        return s->standardIcon(QStyle::SP_MessageBoxCritical);
    default:
        return s->standardIcon(QStyle::SP_FileIcon);
    }
}

// Paints the banner in code at the size of the label that shows it. A QPixmap needs a running
// QApplication, so this must not be called for a static.
QPixmap sidePicture(const QSize &size)
{
    QPixmap pm(size);
    QPainter p(&pm);
    QLinearGradient g(0, 0, 0, size.height());
    g.setColorAt(0, QColor(38, 84, 164));
    g.setColorAt(1, QColor(124, 164, 228));
    p.fillRect(pm.rect(), g);
    p.setPen(Qt::white);
    QFont f(QStringLiteral("Arial"), 13, QFont::Bold);
    p.setFont(f);
    // Taking a third of the height off the bottom keeps the words in the upper two thirds, clear
    // of the arrow below them.
    p.drawText(pm.rect().adjusted(4, 0, -4, -size.height() / 3), Qt::AlignCenter | Qt::TextWordWrap, QStringLiteral("Cadmostel\nNetRenew"));
    p.setPen(QPen(QColor(255, 255, 255, 160), 3));
    // The arrow's centre lies at two thirds of the height: for the 122 by 259 label that is x 61,
    // y 172, with the shaft from 142 to 190 and the line under it at 202.
    const int cx = size.width() / 2, cy = size.height() * 2 / 3;
    p.drawLine(cx, cy - 30, cx, cy + 18);
    p.drawLine(cx - 18, cy, cx, cy + 18);
    p.drawLine(cx + 18, cy, cx, cy + 18);
    p.drawLine(cx - 24, cy + 30, cx + 24, cy + 30);
    return pm;
}

} // namespace

// Order matters here: the controls come first because the file list is filled at the end, and an
// interrupted swap is repaired before the folder is listed, since the list would otherwise show a
// half-changed program.
frmUpdate::frmUpdate(const QString &programFolder, const QUrl &updateFolder, QWidget *parent)
    : QDialog(parent), m_programFolder(programFolder), m_updateFolder(updateFolder)
{
    setObjectName(QStringLiteral("frmUpdate"));
    setWindowTitle(QString::fromLatin1(modUpdate::kTitle));
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint);
    setFixedSize(twips(0, 0, 9300, 5385).size());
    buildControls();

    // The window owns the downloader, so Qt deletes it with the other children after ~frmUpdate
    // has run; the destructor can still call it.
    Downloader1 = new Downloader(this);
    Downloader1->setObjectName(QStringLiteral("Downloader1"));
    connect(Downloader1, &Downloader::DownloadProgress, this, &frmUpdate::Downloader1_DownloadProgress);
    connect(Downloader1, &Downloader::DownloadError, this, &frmUpdate::Downloader1_DownloadError);
    connect(Downloader1, &Downloader::DownloadComplete, this, &frmUpdate::Downloader1_DownloadComplete);
    connect(Downloader1, &Downloader::DownloadAllComplete, this, &frmUpdate::Downloader1_DownloadAllComplete);

    // An update cut short (the program killed mid-swap) is put back first, so
    // the list and everything after see the whole program.
    bool restored = false;
    // RecoverSwap answers with an error text, empty when all went well, and reports through
    // restored whether it put anything back. Only then is the user told about the earlier
    // interruption.
    if (const QString why = modUpdate::RecoverSwap(m_programFolder, &restored); !why.isEmpty()) {
        modUpdate::UpdMsgError(why);
        modUpdate::DropStaging(m_programFolder);
    } else {
        // What a killed run had staged is of no use now.
        modUpdate::ClearStaging(m_programFolder);
        if (restored)
            modUpdate::UpdMsgWarning(QStringLiteral("Lần cập nhật trước bị ngắt giữa chừng: các tệp tin cũ đã được khôi phục."));
    }
    // The folder's files, less the skip list.
    for (const QString &name : modUpdate::FolderListing(m_programFolder))
        UpdAddFileNode(name);
    // Until a connection sets this, cmdUpdate_Click returns at once.
    gConnected = false;
    // Read once for the window's life; contactLines then leaves the contact details out of the
    // boxes.
    m_hideContact = modUpdate::AnLienheTacgia(m_programFolder);
}

// A window destroyed during a batch cancels the reads before it clears the staging folder, so that
// no read finishing later writes a file there again. Unlike UpdStopBatch it emits no
// updateFinished.
frmUpdate::~frmUpdate()
{
    if (m_updating) {
        Downloader1->CancelAllDownload();
        modUpdate::ClearStaging(m_programFolder);
    }
}

// Builds the window from fixed places. Two pairs share one place and take turns: lstList with
// lstDownload, and cmdCancel with cmdFinish. Code that shows one of a pair must hide the other.
void frmUpdate::buildControls()
{
    QPalette pal = palette();
    pal.setColor(QPalette::Window, QColor(228, 235, 252));
    setPalette(pal);
    setAutoFillBackground(true);
    QFont arial(QStringLiteral("Arial"), 9);
    setFont(arial);

    bmSkin = new QLabel(QString::fromLatin1(modUpdate::kTitle), this);
    bmSkin->setObjectName(QStringLiteral("bmSkin"));
    bmSkin->setGeometry(twips(0, 0, 9300, 405));
    bmSkin->setAlignment(Qt::AlignCenter);
    bmSkin->setStyleSheet(QStringLiteral("background: qlineargradient(x1:0, y1:0, x2:0, y2:1, stop:0 #3d6fc4, stop:1 #1f4c9c);"
                                         "color: white; font: bold 9pt Arial;"));
    // A label does not move its window, so its mouse events are passed to eventFilter, which does.
    bmSkin->installEventFilter(this);

    bmButton1 = new QPushButton(QStringLiteral("Thoát"), bmSkin);
    bmButton1->setObjectName(QStringLiteral("bmButton1"));
    bmButton1->setGeometry(twips(0, 30, 1320, 345));
    bmButton1->setFlat(true);
    bmButton1->setFocusPolicy(Qt::NoFocus);
    bmButton1->setStyleSheet(QStringLiteral("color: white; border: none;"));

    picPicture = new QLabel(this);
    picPicture->setObjectName(QStringLiteral("picPicture"));
    picPicture->setGeometry(twips(240, 600, 1830, 3885));
    // The label needs its geometry before this line, as the picture is painted to the label's
    // current size.
    picPicture->setPixmap(sidePicture(picPicture->size()));

    lblCadmos = new QLabel(QStringLiteral("Hệ thống cập nhật trực tuyến Phần mềm Quản lý đào tạo Tín chỉ Cadmostel"), this);
    lblCadmos->setObjectName(QStringLiteral("lblCadmos"));
    lblCadmos->setGeometry(twips(2130, 540, 6885, 285));
    QFont bold = arial;
    bold.setBold(true);
    lblCadmos->setFont(bold);

    auto *lblNewest = new QLabel(QStringLiteral("Phiên bản mới nhất"), this);
    lblNewest->setGeometry(twips(2130, 840, 1785, 285));

    lblVersion = new QLabel(this);
    lblVersion->setObjectName(QStringLiteral("lblVersion"));
    lblVersion->setGeometry(twips(3870, 840, 2000, 285));
    lblVersion->setFont(bold);
    lblVersion->setStyleSheet(QStringLiteral("color: rgb(255, 0, 0);"));

    lstList = new QTreeWidget(this);
    lstList->setObjectName(QStringLiteral("lstList"));
    lstList->setGeometry(twips(2190, 1170, 6855, 2685));
    lstList->setHeaderHidden(true);
    lstList->setRootIsDecorated(false);
    lstList->setColumnCount(1);

    lstDownload = new QTreeWidget(this);
    lstDownload->setObjectName(QStringLiteral("lstDownload"));
    // Lies exactly over lstList; cmdUpdate_Click hides that list and shows this one.
    lstDownload->setGeometry(lstList->geometry());
    lstDownload->setRootIsDecorated(false);
    lstDownload->setColumnCount(5);
    lstDownload->setHeaderLabels({QStringLiteral("File"), QStringLiteral("Progress"), QStringLiteral("Percentage"),
                                  QStringLiteral("Remain"), QStringLiteral("Status")});
    // Five columns that together fill the list's width.
    const int widths[] = {100, 123, 71, 67, 89};
    // Must stay the sum of widths, which are shares of the list's width and not pixels.
    const int total = 100 + 123 + 71 + 67 + 89;
    const int inner = lstDownload->width() - 4;
    // Multiplying before dividing matters in whole numbers, as widths[c] / total alone is 0. The
    // list is 457 pixels wide, so inner is 453 and the Progress column gets 123 * 453 / 450 = 123
    // pixels.
    for (int c = 0; c < 5; ++c)
        lstDownload->setColumnWidth(c, widths[c] * inner / total);
    lstDownload->headerItem()->setTextAlignment(ColProgress, Qt::AlignCenter);
    lstDownload->headerItem()->setTextAlignment(ColPercent, Qt::AlignRight | Qt::AlignVCenter);
    lstDownload->headerItem()->setTextAlignment(ColRemain, Qt::AlignRight | Qt::AlignVCenter);
    lstDownload->hide();

    lblStatus = new QLabel(QStringLiteral("Chưa kết nối"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setGeometry(twips(2130, 3930, 6855, 285));

    // The hint line: click the button ... to ...; an empty part is hidden.
    auto *hint = new QWidget(this);
    hint->setGeometry(twips(2130, 4230, 6855, 285));
    auto *hl = new QHBoxLayout(hint);
    hl->setContentsMargins(0, 0, 0, 0);
    hl->setSpacing(4);
    lblClick = new QLabel(hint);
    lblClick->setObjectName(QStringLiteral("lblClick"));
    lblButton = new QLabel(hint);
    lblButton->setObjectName(QStringLiteral("lblButton"));
    lblButton->setFont(bold);
    lblEnd = new QLabel(hint);
    lblEnd->setObjectName(QStringLiteral("lblEnd"));
    hl->addWidget(lblClick);
    hl->addWidget(lblButton);
    hl->addWidget(lblEnd);
    // The stretch takes the spare width, which keeps the three parts together at the left as their
    // texts change.
    hl->addStretch(1);
    UpdShowHint(kClick, QStringLiteral("Kết nối"), QStringLiteral("để tìm phiên bản mới nhất"));

    auto *Image1 = new QFrame(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setGeometry(twips(240, 4650, 8790, 30));
    Image1->setFrameShape(QFrame::HLine);
    Image1->setStyleSheet(QStringLiteral("color: rgb(120, 140, 190);"));

    // Makes one button of the bottom row; left is in twips, and the height and row are the same
    // for all of them.
    auto button = [this](const char *name, const QString &caption, int left) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setGeometry(twips(left, 4830, 1215, 345));
        // Push buttons in a QDialog are auto-default, so Enter could press one that does not have
        // the focus. That is switched off here.
        b->setAutoDefault(false);
        return b;
    };
    cmdHelp = button("cmdHelp", QStringLiteral("Trợ giúp"), 270);
    cmdConnect = button("cmdConnect", QStringLiteral("&Kết nối"), 5190);
    cmdUpdate = button("cmdUpdate", QStringLiteral("&Cập nhật"), 6510);
    // Stays locked until cmdConnect_Click has a version from the server.
    cmdUpdate->setEnabled(false);
    cmdCancel = button("cmdCancel", QStringLiteral("&Thoát"), 7830);
    // Stands at the same left edge as cmdCancel. UpdFinishMode puts it in that button's place, and
    // a failed batch that can be retried puts Cancel back.
    cmdFinish = button("cmdFinish", QStringLiteral("Thoát"), 7830);
    cmdFinish->hide();
    connect(cmdHelp, &QPushButton::clicked, this, &frmUpdate::cmdHelp_Click);
    connect(cmdConnect, &QPushButton::clicked, this, &frmUpdate::cmdConnect_Click);
    connect(cmdUpdate, &QPushButton::clicked, this, &frmUpdate::cmdUpdate_Click);
    connect(cmdCancel, &QPushButton::clicked, this, &frmUpdate::cmdCancel_Click);
    connect(cmdFinish, &QPushButton::clicked, this, &frmUpdate::cmdFinish_Click);
}

// Gives the bar of row k its colour, starting over after seven rows: row 9 gets colour 2. The
// second modulo keeps a negative k inside the array, so -1 gives colour 6.
QColor frmUpdate::barColor(int k)
{
    static const QColor colors[7] = {{0, 255, 0},    {255, 255, 0},   {0, 255, 255},  {0, 80, 255},
                                     {255, 0, 255},  {120, 120, 255}, {255, 204, 51}};
    return colors[((k % 7) + 7) % 7];
}

// Finds the progress bar in row r of lstDownload. The result is null for a row number out of range
// and for rows without a bar, such as the refused names, so callers must test it.
QProgressBar *frmUpdate::bar(int r) const
{
    QTreeWidgetItem *item = lstDownload->topLevelItem(r);
    QWidget *cell = item ? lstDownload->itemWidget(item, ColProgress) : nullptr;
    return cell ? cell->findChild<QProgressBar *>() : nullptr;
}

// Switches the wait cursor and the Connect button together. Pass false before a long step and true
// after it.
void frmUpdate::UpdSetBusy(bool ready)
{
    if (ready) {
        // Override cursors stack, so one restore might uncover another wait cursor. The loop
        // empties the stack and leaves the normal cursor however many were set.
        while (QApplication::overrideCursor())
            QApplication::restoreOverrideCursor();
    } else {
        QApplication::setOverrideCursor(Qt::WaitCursor);
    }
    // Pending events are handled here, so other slots may run before this returns.
    QCoreApplication::processEvents();
    cmdConnect->setEnabled(ready);
}

void frmUpdate::UpdSetStatus(const QString &text)
{
    lblStatus->setText(text);
}

// Sets the three parts of the hint line. ({}, kWait, {}) hides the outer labels and leaves the
// bold waiting text alone; a hidden label keeps its old text.
void frmUpdate::UpdShowHint(const QString &click, const QString &button, const QString &end)
{
    const std::pair<QLabel *, QString> parts[] = {{lblClick, click}, {lblButton, button}, {lblEnd, end}};
    for (const auto &[label, text] : parts) {
        label->setVisible(!text.isEmpty());
        if (!text.isEmpty())
            label->setText(text);
    }
}

// Puts the window in its end state, where the remaining button leaves without asking. An empty
// text shows no box, as after a successful update. The hint is set here too, so a caller that
// wants another one must set it afterwards.
void frmUpdate::UpdFinishMode(const QString &text, bool isError)
{
    if (!text.isEmpty()) {
        if (isError)
            modUpdate::UpdMsgError(text);
        else
            modUpdate::UpdMsgWarning(text);
    }
    cmdCancel->hide();
    cmdFinish->show();
    UpdShowHint(kClick, QStringLiteral("Thoát"), QStringLiteral("để kết thúc"));
}

void frmUpdate::UpdRefreshBars()
{
    for (int i = 0; i < lstDownload->topLevelItemCount(); ++i)
        if (QProgressBar *b = bar(i))
            b->update();
}

// Joins the contact details for a message box. afterName follows the name directly, so it carries
// its own leading space or colon. The result is empty when the contact is hidden, and the caller's
// opening sentence then stands without details.
QString frmUpdate::contactLines(const QString &afterName) const
{
    if (m_hideContact)
        return {};
    return kContactName + afterName + QStringLiteral("\r\n- Điện thoại: ") + kContactPhone + QStringLiteral("\r\n- Email: ")
           + kContactMail;
}

// Reads the version file and refreshes the whole connection state from it: version, gConnected,
// the file list, the refused names and the text of a failed verification. It changes no button, so
// each caller sets them afterwards.
void frmUpdate::UpdGetServerVersion()
{
    const modUpdate::VersionFile vf = modUpdate::ReadVersionFile(m_updateFolder, m_programFolder);
    modNetRenew::DelayEvents(100);
    ServerVersion = vf.version;
    // A version that is not empty is what counts as connected; there is no separate test of the
    // link.
    gConnected = !ServerVersion.isEmpty();
    m_untrusted = vf.untrusted;
    if (gConnected) {
        gFileList = vf.files;
        m_refused = vf.refused;
    } else {
        // Lists from an earlier successful read are dropped, so nothing can be fetched by an
        // outdated list.
        gFileList.clear();
        m_refused.clear();
    }
}

// Adds a name to lstList once. The comparison is exact, so names that differ in case get a row
// each. Constructing the item with the list as parent also appends it.
void frmUpdate::UpdAddFileNode(const QString &name)
{
    for (int i = 0; i < lstList->topLevelItemCount(); ++i)
        if (lstList->topLevelItem(i)->text(0) == name)
            return;
    auto *node = new QTreeWidgetItem(lstList, {name});
    node->setIcon(0, rowIcon(IconNew));
}

// Has three outcomes: a version was read, the version file was refused with a reason in
// m_untrusted, or nothing usable came. The last two leave Connect enabled for another try.
void frmUpdate::cmdConnect_Click()
{
    UpdSetBusy(false);
    UpdSetStatus(QStringLiteral("Đang kết nối . . ."));
    UpdShowHint({}, kWait, {});
    // One read gives the version and the files, once the signature holds.
    UpdGetServerVersion();
    // The wait cursor ends before the message boxes below open. This call also enables Connect
    // again, and the last line of the method then settles its final state.
    UpdSetBusy(true);
    if (gConnected) {
        lblVersion->setText(ServerVersion);
        UpdSetStatus(QStringLiteral("Đã kết nối thành công"));
        UpdShowHint(kClick, QStringLiteral("Cập nhật"), QStringLiteral("để tải về phiên bản mới nhất"));
        // This is a warning and does not block; the user can close the programs and go on.
        if (modUpdate::MainProgramRunning(m_programFolder))
            modUpdate::UpdMsgWarning(QStringLiteral("Để cập nhật thành công\r\nBạn phải đóng các ứng dụng Cadmostel đang chạy trước khi cập nhật."));
        // The names are shown now, but they matter later: while m_refused holds any,
        // Downloader1_DownloadAllComplete counts the batch as failed.
        if (!m_refused.isEmpty())
            modUpdate::UpdMsgWarning(QStringLiteral("Máy chủ cập nhật ghi tên tệp tin không hợp lệ (chỉ nhận tên tệp tin, không có thư mục; "
                                                    "mỗi tệp đủ <File1>, <File2>, <Size> và <SHA256>):\r\n")
                                     + m_refused.join(QStringLiteral("\r\n")));
        // The list now shows what the update brings: only these files are written.
        lstList->clear();
        for (const modUpdate::FileEntry &e : std::as_const(gFileList))
            UpdAddFileNode(e.File1);
    } else if (!m_untrusted.isEmpty()) {
        UpdFinishMode(m_untrusted, true);
        UpdSetStatus(QStringLiteral("Bản cập nhật chưa được xác thực"));
        // Must follow UpdFinishMode, which has just set the hint to leaving the window; here the
        // hint offers a new connection instead.
        UpdShowHint(kClick, QStringLiteral("Kết nối"), QStringLiteral("để tìm phiên bản mới nhất"));
    } else {
        UpdFinishMode(QStringLiteral("Kết nối mạng Internet bị lỗi\r\n\r\nTrong trường hợp không thể cập nhật trực tuyến, bạn có thể liên hệ với tác giả\r\n")
                          + contactLines(QStringLiteral(" để được hỗ trợ:")),
                      true);
        UpdSetStatus(QStringLiteral("Chưa kết nối"));
        UpdShowHint(kClick, QStringLiteral("Kết nối"), QStringLiteral("để tìm phiên bản mới nhất"));
    }
    // Exactly one of the two buttons is enabled after a connection attempt.
    cmdUpdate->setEnabled(gConnected);
    cmdConnect->setEnabled(!gConnected);
}

// Checks the versions, resets the batch state and starts one read per listed file. The outcome is
// handled in Downloader1_DownloadAllComplete, also when the batch ends before any read has
// started.
void frmUpdate::cmdUpdate_Click()
{
    if (m_updating || !gConnected)
        return;
    LocalVersion = modUpdate::LocalVersionOf(m_programFolder);
    // The signed version file states the version: an older release, however
    // well signed, would bring back what the installed one fixed.
    if (const QString older = modUpdate::OlderVersionRefusal(ServerVersion, LocalVersion); !older.isEmpty()) {
        modUpdate::UpdMsgWarning(older);
        return;
    }
    // The question comes up only when the server's version is not newer, for instance when the
    // same version is installed again. Answering no leaves everything as it was.
    if (!modUpdate::ServerIsNewer(ServerVersion, LocalVersion)
        && !modUpdate::UpdMsgQuestion(QStringLiteral("Phiên bản hiện đang sử dụng là ") + LocalVersion
                                      + QStringLiteral("\r\nBạn có muốn cập nhật lại không?")))
        return;
    // Cancel stays usable: the window can always be left, the batch then ends unfinished.
    cmdUpdate->setEnabled(false);
    UpdSetStatus(QStringLiteral("Đang cập nhật . . ."));
    UpdShowHint({}, kWait, {});
    lstList->hide();
    lstDownload->show();
    lstDownload->clear();
    // These three describe one batch: the names wanted, the names written to staging and the cause
    // of a failure outside the reads. Leftovers from the last try would distort the check at the
    // end.
    m_batch.clear();
    m_arrived.clear();
    m_why.clear();
    // Must be set before the calls below to Downloader1_DownloadAllComplete, which returns at once
    // when no batch is running.
    m_updating = true;

    // Files arrive in the staging folder; the program folder changes only when all did.
    const QString staging = modUpdate::PrepareStaging(m_programFolder);
    // PrepareStaging returns an error text, empty on success. The folder is passed on as a file
    // that did not arrive, just to make the list non-empty and so fail the batch; the box shows
    // m_why.
    if (!staging.isEmpty()) {
        m_why = staging;
        Downloader1_DownloadAllComplete({m_programFolder});
        return;
    }
    // Refused names get a row without a bar and without a stored path, so no download signal can
    // match them.
    for (const QString &name : std::as_const(m_refused)) {
        auto *item = new QTreeWidgetItem(lstDownload, {QStringLiteral(" ") + name});
        markRowFailed(item, QStringLiteral("Denied"));
    }
    // Only the files the signed version file names are fetched, each checked
    // against its length and hash before it may be swapped in.
    for (const modUpdate::FileEntry &e : std::as_const(gFileList)) {
        // Noted before the read starts: a read that BeginDownload turns down is in none of the
        // downloader's lists, and only its absence from m_arrived shows that it failed.
        m_batch << e.File1;
        // The server may keep the file under another name, which UpdServerFileName supplies for
        // the address; locally it is saved as File1.
        DownloadaFile(e.File1, modUpdate::DownloadUrl(m_updateFolder, modUpdate::UpdServerFileName(e.File1, gFileList)), e.File1);
    }
    // Nothing to fetch, or nothing could start: the batch ends at once.
    if (Downloader1->PendingFiles().isEmpty())
        Downloader1_DownloadAllComplete({});
}

// Turns a bare file name into its path in the staging folder, which from here on identifies the
// download.
void frmUpdate::DownloadaFile(const QString &vCaption, const QUrl &vURL, const QString &vFileName)
{
    UpdStartDownload(vURL, QDir(modUpdate::StagingFolder(m_programFolder)).filePath(vFileName), QStringLiteral(" ") + vCaption);
}

// Adds the file's row and then starts its read. The row comes first because the downloader's
// signals look it up by path.
void frmUpdate::UpdStartDownload(const QUrl &url, const QString &path, const QString &text)
{
    // Taken before the row is added, so it equals the new row's number and picks the bar's colour.
    // Rows of refused names count too.
    const int index = lstDownload->topLevelItemCount();
    auto *item = new QTreeWidgetItem(lstDownload, {text, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral(" "),
                                                   QStringLiteral("Waiting...")});
    // This is the key that row() searches for; it must equal the SaveFile given to BeginDownload
    // character for character.
    item->setData(0, Qt::UserRole, path);
    item->setIcon(ColFile, rowIcon(IconNew));
    item->setTextAlignment(ColPercent, Qt::AlignRight | Qt::AlignVCenter);
    item->setTextAlignment(ColRemain, Qt::AlignRight | Qt::AlignVCenter);
    // The bar lives in the row's Progress cell, so it follows scrolling and column widths.
    // Half the row's height, centred in it, a little in from the cell's sides.
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(5, 0, 5, 0);
    auto *b = new QProgressBar(cell);
    b->setRange(0, 100);
    b->setValue(0);
    b->setTextVisible(false);
    b->setFixedHeight(lstDownload->fontMetrics().height() / 2 + 2);
    b->setStyleSheet(QStringLiteral("QProgressBar { background: black; border: none; }"
                                    "QProgressBar::chunk { background: %1; }")
                         .arg(barColor(index).name()));
    layout->addWidget(b, 0, Qt::AlignVCenter);
    // The tree takes ownership of the cell, so clearing lstDownload also deletes the bar.
    lstDownload->setItemWidget(item, ColProgress, cell);
    // The expected length and hash are those of the entry whose File1 is the last part of the
    // path. The return after the first match matters: a second BeginDownload for the same path
    // would be turned down with an error box.
    for (const modUpdate::FileEntry &e : std::as_const(gFileList))
        if (e.File1 == QFileInfo(path).fileName()) {
            Downloader1->BeginDownload(url, path, e.size, e.sha256);
            return;
        }
    Downloader1->BeginDownload(url, path);
}

// Finds the row of a staging path, or null when the list has none, for instance after it was
// cleared.
QTreeWidgetItem *frmUpdate::row(const QString &path) const
{
    for (int i = 0; i < lstDownload->topLevelItemCount(); ++i)
        if (lstDownload->topLevelItem(i)->data(0, Qt::UserRole).toString() == path)
            return lstDownload->topLevelItem(i);
    return nullptr;
}

// Paints a row as failed. It serves both refused names and failed reads, and overwrites whatever
// state the row showed before.
void frmUpdate::markRowFailed(QTreeWidgetItem *item, const QString &status)
{
    item->setText(ColStatus, status);
    item->setIcon(ColFile, rowIcon(IconFailed));
    item->setForeground(ColFile, QColor(255, 0, 0));
    item->setForeground(ColStatus, QColor(255, 0, 0));
}

// Updates the row while bytes arrive. A total of 0 or less is ignored, since the percentage
// divides by it.
void frmUpdate::Downloader1_DownloadProgress(qint64 CurBytes, qint64 MaxBytes, const QString &SaveFile)
{
    QTreeWidgetItem *item = row(SaveFile);
    if (!item || MaxBytes <= 0)
        return;
    item->setText(ColPercent, modUpdate::PercentText(CurBytes, MaxBytes));
    item->setText(ColRemain, modUpdate::RemainText(CurBytes, MaxBytes));
    // Without the conversion to float the division would be 0 until the last byte. With it,
    // 1,500,000 of 6,000,000 bytes give 0.25 and the bar shows 25.
    const int value = int(float(CurBytes) / float(MaxBytes) * 100.0f);
    if (QProgressBar *b = bar(lstDownload->indexOfTopLevelItem(item))) {
        b->setValue(value);
        b->update();
    }
    // All bytes are here, but the downloader still has to check and write the file. If that fails,
    // Downloader1_DownloadError turns the row red afterwards.
    if (CurBytes >= MaxBytes) {
        item->setText(ColStatus, QStringLiteral("Complete"));
        item->setIcon(ColFile, rowIcon(IconComplete));
    } else if (item->text(ColStatus) != QLatin1String("Downloading")) {
        item->setText(ColStatus, QStringLiteral("Downloading"));
        item->setIcon(ColFile, rowIcon(IconDownloading));
    }
}

// Marks the row and nothing more: the other reads go on, and the batch is judged once all have
// ended.
void frmUpdate::Downloader1_DownloadError(const QString &SaveFile, const QString &Error)
{
    if (QTreeWidgetItem *item = row(SaveFile))
        markRowFailed(item, Error);
}

// Comes after the file was written to staging, so m_arrived holds names that are really there. The
// folder is cut off because m_batch holds bare names as well.
void frmUpdate::Downloader1_DownloadComplete(qint64 MaxBytes, const QString &SaveFile)
{
    Q_UNUSED(MaxBytes);
    const QString name = QFileInfo(SaveFile).fileName();
    m_arrived.insert(name);
    modUpdate::MarkDone(gFileList, name);
    // A file whose server gave no length shows complete once written.
    if (QTreeWidgetItem *item = row(SaveFile); item && item->text(ColStatus) != QLatin1String("Complete")) {
        item->setText(ColStatus, QStringLiteral("Complete"));
        item->setIcon(ColFile, rowIcon(IconComplete));
        if (QProgressBar *b = bar(lstDownload->indexOfTopLevelItem(item)))
            b->setValue(100);
    }
}

// Ends a batch, whether the downloader reports it or cmdUpdate_Click calls it directly. A complete
// set is swapped in; otherwise the cause is shown and the version file read again to see whether a
// retry makes sense.
void frmUpdate::Downloader1_DownloadAllComplete(const QStringList &FileNotDownload)
{
    if (!m_updating)
        return;
    // Cleared before the message boxes below, so that leaving the window while one is open does
    // not stop the same batch again or emit updateFinished twice.
    m_updating = false;
    // Every file of the set must have arrived whole, and no name may have been refused.
    bool ok = FileNotDownload.isEmpty() && m_refused.isEmpty();
    // FileNotDownload is not enough on its own, because a read that could not start is missing
    // from it. Comparing names catches that case.
    for (const QString &name : std::as_const(m_batch))
        ok = ok && m_arrived.contains(name);
    if (ok) {
        // Works on the staged files, so it must run before ClearStaging. A text in return means
        // the swap failed, and the batch then takes the same path as a failed download.
        const QString swapError = modUpdate::SwapIn(m_programFolder, m_batch);
        if (!swapError.isEmpty()) {
            m_why = swapError;
            ok = false;
        }
    }
    modUpdate::ClearStaging(m_programFolder);
    if (ok) {
        modUpdate::UpdMsgInfo(QStringLiteral("Bạn đã cập nhật thành công phiên bản ") + ServerVersion + QLatin1Char('.'));
        UpdSetStatus(QStringLiteral("Cập nhật xong"));
        UpdFinishMode({}, false);
    } else {
        // One box says why and that the update failed, however many files a full disk refused.
        const QStringList unwritten = m_batch.isEmpty() ? QStringList() : Downloader1->WriteFailures();
        QString why = m_why;
        // A cause already in m_why goes first. Otherwise the first write failure speaks for all:
        // with three of them, the box shows that one and says that 2 other files failed too.
        if (why.isEmpty() && !unwritten.isEmpty()) {
            why = unwritten.first();
            if (unwritten.size() > 1)
                why += QStringLiteral("\r\n(Cùng lần cập nhật, %1 tệp tin khác cũng không ghi được.)").arg(unwritten.size() - 1);
            why += QStringLiteral("\r\nCác tệp tin của chương trình chưa bị thay đổi.");
        }
        modUpdate::UpdMsgError(why.isEmpty() ? kFailed : why + QStringLiteral("\r\n\r\n") + kFailed);
        // The failed try may have been caused by a lost link or an outdated list, so state and
        // file list are read afresh before a retry is offered.
        UpdGetServerVersion();
        if (!m_untrusted.isEmpty()) {
            UpdFinishMode(m_untrusted, true);
            UpdSetStatus(QStringLiteral("Bản cập nhật chưa được xác thực"));
        } else if (gConnected) {
            UpdSetStatus(QStringLiteral("Đã kết nối thành công"));
            UpdShowHint(kClick, QStringLiteral("Cập nhật"), QStringLiteral("để tải về phiên bản mới nhất"));
            // An earlier UpdFinishMode may have put Finish in Cancel's place; a retry needs Update
            // enabled and Cancel back.
            cmdUpdate->setEnabled(true);
            cmdCancel->show();
            cmdCancel->setEnabled(true);
            cmdFinish->hide();
        } else {
            UpdFinishMode(kLinkLost, true);
            UpdSetStatus(QStringLiteral("Kết nối Internet đã bị ngắt"));
        }
    }
    UpdRefreshBars();
    // Emitted last, when the buttons already show the final state. The start options below wait
    // for it.
    emit updateFinished(ok);
}

void frmUpdate::cmdHelp_Click()
{
    modUpdate::UpdMsgInfo(QStringLiteral("Nếu cập nhật không thành công có thể liên hệ với tác giả\r\n") + contactLines(QStringLiteral(":")));
    UpdRefreshBars();
}

// Reads go on while the question is open. If the batch has ended by the time of the answer,
// UpdStopBatch finds nothing to do.
void frmUpdate::cmdCancel_Click()
{
    if (!modUpdate::UpdMsgQuestion(QStringLiteral("Bạn muốn thoát khỏi Cadmostel NetRenew?")))
        return;
    UpdStopBatch();
    done(QDialog::Rejected);
}

// Gives up a running batch and does nothing when there is none, so every way out of the window can
// call it.
void frmUpdate::UpdStopBatch()
{
    if (!m_updating)
        return;
    // Nothing of an unfinished batch reaches the program folder.
    m_updating = false;
    // The order counts: the reads are cut off before their folder is cleared. Cancelling emits no
    // DownloadAllComplete, which is why updateFinished is emitted here.
    Downloader1->CancelAllDownload();
    modUpdate::ClearStaging(m_programFolder);
    UpdSetStatus(QStringLiteral("Đã dừng cập nhật"));
    emit updateFinished(false);
}

void frmUpdate::cmdFinish_Click()
{
    done(QDialog::Accepted);
}

// QDialog calls this for Escape. isHidden asks for the button's own state, so the choice holds
// even while the window itself is not on screen.
void frmUpdate::reject()
{
    // Escape asks like the Cancel button; where Finish is shown, it leaves.
    if (!cmdCancel->isHidden())
        cmdCancel_Click();
    else
        cmdFinish_Click();
}

// QDialog's handler calls reject() while the window is visible, so the question of cmdCancel_Click
// can still appear. No batch is running by then.
void frmUpdate::closeEvent(QCloseEvent *event)
{
    UpdStopBatch();
    gFileList.clear();
    QDialog::closeEvent(event);
}

bool frmUpdate::eventFilter(QObject *watched, QEvent *event)
{
    // The borderless window moves by its title bar.
    if (watched == bmSkin) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto *me = static_cast<QMouseEvent *>(event);
            // Remembers where in the window the mouse took hold. Pressed at (500, 300) with the
            // window at (400, 280), the offset is (100, 20); a move to (520, 330) then puts the
            // window at (420, 310).
            m_dragFrom = me->globalPosition().toPoint() - frameGeometry().topLeft();
        } else if (event->type() == QEvent::MouseMove) {
            auto *me = static_cast<QMouseEvent *>(event);
            if (me->buttons() & Qt::LeftButton)
                move(me->globalPosition().toPoint() - m_dragFrom);
        }
    }
    // The event is passed on and not swallowed, so the label still handles it in its own way.
    return QDialog::eventFilter(watched, event);
}

// Arguments: folder (the program folder; the updater's own by default),
// server (the update folder's address; the installation's by default),
// connect=1 to connect once shown, update=1 to then fetch the download set.
CAD_REGISTER_FORM(frmUpdate, {}, [](const forms::Args &a) -> QWidget * {
    const QString folder = a.value(QStringLiteral("folder"), paths::programFolder());
    const QUrl server = a.contains(QStringLiteral("server")) ? QUrl(a.value(QStringLiteral("server"))) : modNetRenew::UpdateFolder();
    auto *w = new frmUpdate(folder, server);
    const bool connectNow = a.value(QStringLiteral("connect")) == QLatin1String("1");
    const bool updateNow = a.value(QStringLiteral("update")) == QLatin1String("1");
    // update=1 alone also connects first, since the files to fetch are known only after that.
    if (connectNow || updateNow) {
        // Set before the window is handed over, so it can be seen as loading from the start; each
        // path below sets it back to false.
        w->setProperty("loading", true);
        // Waits for the event loop, so the caller has the window before any box can open. With w
        // as context the call is dropped if the window is gone by then.
        QTimer::singleShot(0, w, [w, updateNow] {
            w->cmdConnect_Click();
            if (updateNow && w->cmdUpdate->isEnabled()) {
                // Connected before the click, because a batch can end inside cmdUpdate_Click and
                // its signal would otherwise be missed.
                QObject::connect(w, &frmUpdate::updateFinished, w, [w] { w->setProperty("loading", false); });
                w->cmdUpdate_Click();
                // A running batch clears the property through updateFinished. If none is running,
                // because the update was declined or has already ended, it is cleared right below.
                if (w->isUpdating())
                    return;
            }
            w->setProperty("loading", false);
        });
    }
    return w;
})
