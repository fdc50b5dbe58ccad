/*
 * Prints student cards two to a row from the working list in Danhsach. MakeRptInThe refills that
 * list when it is given a class, then SetupReport reads the students, the card layout and the
 * signature into members. ReportStart draws the whole run into the detail band through VeThe and
 * its helpers, applies the text styles once and cuts the result into rows kept in m_rows.
 * FetchData copies one row back into the band per call, and ReportEnd writes the log and drops the
 * data. SetupReport has to come before a run, since ReportEnd empties the student set it loaded.
 */
#include "students/rptInThe.h"

#include "reports/ReportSamples.h"
#include "reports/ReportBuilders.h"
#include "reports/ReportHeader.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/Profile.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modHethong.h"
#include "startup/SchemaTables.h"
#include "startup/modSchema.h"

#include <algorithm>

namespace {

// One code serves the signature row in Baocao, the page setup and the text styles, so a change
// here moves all three.
const QString kMaBC = QStringLiteral("TH_SV");
// The radius of the inner frame's rounded corners, and the room a text keeps
// from the frame elsewhere (twips).
constexpr float kCorner = 120;
constexpr float kFrameClear = 60;

// The default card: element, position, size (for lines the end point) and caption.
struct DefaultElement {
    // Has to match a key that VeThe draws; case does not matter, as SetupReport and layoutRow both
    // lower it.
    const char *key;
    int x, y, w, h;
    const char *caption;
};
// Positions count from the card's own top left corner. The inner frame ends at 60 + 4983 = 5043
// across and 60 + 2942 = 3002 down, which leaves 60 twips to the outer frame on all sides. The
// photo sits 30 twips inside its box in the same way: 210 against 180, and 210 + 1060 = 1270
// against 180 + 1120 = 1300.
const DefaultElement kDefaultCard[] = {
    {"borderOut", 0, 0, 5103, 3062, ""},
    {"borderIn", 60, 60, 4983, 2942, ""},
    {"lblDonviCQ", 40, 120, 2180, 190, ""},
    {"lblDonvi", 40, 310, 2180, 200, ""},
    {"lblVietnam", 2220, 120, 2850, 190, "CỘNG HÒA XÃ HỘI CHỦ NGHĨA VIỆT NAM"},
    {"lblChedo", 2220, 310, 2850, 200, "Độc lập - Tự do - Hạnh phúc"},
    {"lblL", 1000, 500, 200, 150, ""},
    {"lblR", 3545, 500, 200, 150, ""},
    {"duongL", 600, 575, 980, 575, ""},
    {"duongR", 3130, 575, 3520, 575, ""},
    {"hinhanh", 180, 820, 1120, 1440, ""},
    {"picture", 210, 850, 1060, 1380, ""},
    {"mavach", 150, 2330, 1180, 560, ""},
    {"tieude", 1450, 700, 3500, 360, "THẺ SINH VIÊN"},
    {"mathe", 1450, 1060, 3500, 260, ""},
    {"hoten", 1480, 1380, 800, 220, "Họ tên:"},
    {"ngaysinh", 1480, 1640, 800, 220, "Ngày sinh:"},
    {"lop", 1480, 1900, 800, 220, "Lớp:"},
    {"duongHt", 2280, 1590, 4900, 1590, ""},
    {"duongNs", 2280, 1850, 4900, 1850, ""},
    {"duongLo", 2280, 2110, 4900, 2110, ""},
    {"lblHoten", 2280, 1380, 2620, 220, ""},
    {"lblNgaysinh", 2280, 1640, 2620, 220, ""},
    {"lblLop", 2280, 1900, 2620, 220, ""},
    {"lblDN", 2600, 2200, 2300, 200, "Ngày"},
    {"lblCvNky", 2600, 2400, 2300, 200, "HIỆU TRƯỞNG"},
    {"lblNKy", 2600, 2830, 2300, 200, ""},
};

} // namespace

// Does the database reads for the cards up front, so ReportStart can draw from members. Only the
// class names for the log are looked up later.
void rptInThe::SetupReport()
{
    reportCode = kMaBC;
    // The inner joins leave out a listed student whose student or class row is missing. The scope
    // column is an identifier and cannot be bound, so its name goes in through arg() while its
    // value is bound.
    m_students = gConnection.query(
        QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten, A.Ngaysinh, B.Tenlop, A.Maso, A.Hinh_anh FROM Sinhvien A "
                       "INNER JOIN Lop B ON A.MaL = B.MaL INNER JOIN Danhsach C ON A.MaSV = C.MaSV "
                       "WHERE C.%1 = ? ORDER BY C.TT")
            .arg(QLatin1String(schemaTables::kDanhsachScope)),
        {modSchema::DanhsachScope()});
    m_layout.clear();
    gConnection.forEach(QStringLiteral("SELECT MaObj, X, Y, w, h, Caption FROM TheSV"), {}, [this](const QSqlQuery &q) {
        LayoutRow r;
        r.x = q.value(1).toFloat();
        r.y = q.value(2).toFloat();
        r.w = q.value(3).toFloat();
        r.h = q.value(4).toFloat();
        r.caption = db::Value(q.value(5)).toString();
        const QString key = q.value(0).toString().trimmed().toLower();
        // When two rows differ only in case or outer spaces, the first one read wins.
        if (!m_layout.contains(key))
            m_layout.insert(key, r);
    });
    // The signature picture of the card's report settings, read once.
    if (profile().InChukyTheSV && gConnection.columns(QStringLiteral("Baocao")).contains(QStringLiteral("ChukyRight"), Qt::CaseInsensitive)) {
        // The column was looked up first because a query naming a column the table lacks would
        // fail.
        db::Recordset bc = gConnection.query(QStringLiteral("SELECT ChukyRight FROM Baocao WHERE MaBC = ?"), {kMaBC});
        if (!bc.isEmpty()) {
            try {
                m_signature = modSaveBitmap::LoadPictureField(bc, QStringLiteral("ChukyRight"));
            } catch (const db::DbError &) {
                // Bytes that are no picture sign nothing.
            }
        }
    }
}

// Finds an element's place, or null when TheSV has no row for it; the drawing helpers then leave
// that element off the card. The pointer leads into m_layout, so it holds only until the layout is
// loaded again.
const rptInThe::LayoutRow *rptInThe::layoutRow(const QString &key) const
{
    const auto it = m_layout.constFind(key.toLower());
    return it == m_layout.constEnd() ? nullptr : &it.value();
}

// Adds one text at its layout row, shifted right by cardX. An empty text falls back to the caption
// stored in the row, which is how fixed wordings such as the title reach the card. Returns null
// when the row is missing, so callers must test the result before using it.
report::Label *rptInThe::VeLabel(const QString &key, float cardX, const QString &text, const QString &font, bool bold,
                                bool italic, float size, int alignment, const QString &formatKey)
{
    const LayoutRow *row = layoutRow(key);
    if (!row)
        return nullptr;
    report::Label *l = detail().addLabel();
    l->left = cardX + row->x;
    l->top = row->y;
    l->width = row->w;
    l->height = row->h;
    l->caption = text.isEmpty() ? row->caption : text;
    // A text stays inside the inner frame, clear of its rounded corners: a
    // box stored reaching onto the frame (the motto's) is narrowed and its
    // text shrinks to it.
    if (const LayoutRow *in = layoutRow(QStringLiteral("borderIn")); in && !l->caption.trimmed().isEmpty()) {
        // Only the height on the card decides this: a box that starts less than 120 twips below
        // the frame's top, or ends less than 120 above its bottom, keeps the wider distance.
        const bool corner = row->y < in->y + kCorner || row->y + row->h > in->y + in->h - kCorner;
        const float clear = corner ? kCorner : kFrameClear;
        // With the default card, lblChedo runs from 2220 to 5070. It lies below the corner zone,
        // so the right limit is 60 + 4983 - 60 = 4983 and the width drops from 2850 to 2763.
        // lblVietnam starts at 120, above 60 + 120 = 180, so its limit is 4923 and its width 2703.
        const float lo = cardX + in->x + clear, hi = cardX + in->x + in->w - clear;
        const float left = std::max(l->left, lo), right = std::min(l->left + l->width, hi);
        // A box wholly outside the allowed strip would get a zero or negative width, so it keeps
        // its stored place.
        if (right - left > 0) {
            l->left = left;
            l->width = right - left;
        }
    }
    // The date follows the caption whether that came from the row or the caller; day and month
    // carry no leading zero.
    if (key == QLatin1String("lblDN")) {
        const QDate today = QDate::currentDate();
        l->caption += QStringLiteral(" %1/%2/%3").arg(today.day()).arg(today.month()).arg(today.year());
    }
    // These are starting values: ReportStart runs the style pass after the cards are drawn, and
    // formatKey goes with the label for it.
    l->fontName = font;
    l->bold = bold;
    l->italic = italic;
    l->underline = false;
    l->fontSize = size;
    l->alignment = alignment;
    l->verticalAlignment = report::AlignMiddle;
    l->wordWrap = false;
    l->formatKey = formatKey;
    return l;
}

// Here w and h of the row are the end point, not a size, so cardX is added to both x values.
// Treating them as a size would stretch duongL from 600 to 1580 instead of 980.
void rptInThe::VeLine(const QString &key, float cardX, int style)
{
    const LayoutRow *row = layoutRow(key);
    if (!row)
        return;
    report::Line *l = detail().addLine();
    l->x1 = cardX + row->x;
    l->y1 = row->y;
    l->x2 = cardX + row->w;
    l->y2 = row->h;
    l->thickness = 1;
    l->lineStyle = style;
}

void rptInThe::VeShape(const QString &key, float cardX, bool rounded)
{
    const LayoutRow *row = layoutRow(key);
    if (!row)
        return;
    report::Rectangle *r = detail().addRectangle();
    r->left = cardX + row->x;
    r->top = row->y;
    r->width = row->w;
    r->height = row->h;
    r->cornerRadius = rounded ? kCorner : 0;
}

// Draws one card with its left edge at x and adds its log entry to m_notes. Controls are added
// back to front: frames first, then what lies on them.
void rptInThe::VeThe(float x, const QString &maSV, const QString &hoten, const QString &ngaysinh,
                     const QString &tenlop, const QString &maso, const QImage &photo)
{
    const QString arial = QStringLiteral("Arial");
    const QString times = QStringLiteral("Times New Roman");
    const QString star = QString(QChar(0x2605));
    VeShape(QStringLiteral("borderOut"), x, false);
    VeShape(QStringLiteral("borderIn"), x, true);
    VeLabel(QStringLiteral("lblDonviCQ"), x, gDonviCQ.toUpper(), arial, false, false, 7, report::AlignCenter, QStringLiteral("DV_CQ"));
    VeLabel(QStringLiteral("lblDonvi"), x, gDonviThe.toUpper(), arial, false, false, 7, report::AlignCenter, QStringLiteral("DONVI"));
    VeLabel(QStringLiteral("lblVietnam"), x, QString(), arial, false, false, 7, report::AlignCenter, QStringLiteral("QHIEU"));
    VeLabel(QStringLiteral("lblChedo"), x, QString(), arial, false, false, 7, report::AlignCenter, QStringLiteral("CHEDO"));
    // The decorative marks stand in for the Wingdings character 171.
    VeLabel(QStringLiteral("lblL"), x, star, QStringLiteral("DejaVu Sans"), false, false, 7, report::AlignCenter, QString());
    VeLabel(QStringLiteral("lblR"), x, star, QStringLiteral("DejaVu Sans"), false, false, 7, report::AlignCenter, QString());
    VeLine(QStringLiteral("duongL"), x, 1);
    VeLine(QStringLiteral("duongR"), x, 1);
    // The photo's frame is drawn even when the student has no picture, so the space on the card
    // stays marked.
    VeShape(QStringLiteral("hinhanh"), x, false);
    if (const LayoutRow *row = layoutRow(QStringLiteral("picture"))) {
        report::Image *img = detail().addImage();
        img->left = x + row->x;
        img->top = row->y;
        img->width = row->w;
        img->height = row->h;
        img->picture = photo;
    }
    if (const LayoutRow *row = layoutRow(QStringLiteral("mavach"))) {
        report::Barcode *b = detail().addBarcode();
        b->left = x + row->x;
        b->top = row->y;
        b->width = row->w;
        b->height = row->h;
        b->caption = maso;
    }
    VeLabel(QStringLiteral("tieude"), x, QString(), arial, true, false, 14, report::AlignCenter, QStringLiteral("TDBC1"));
    VeLabel(QStringLiteral("mathe"), x, maso, arial, false, false, 10, report::AlignCenter, QStringLiteral("TDBC2"));
    VeLabel(QStringLiteral("hoten"), x, QString(), arial, false, false, 8, report::AlignLeft, QStringLiteral("TD"));
    VeLabel(QStringLiteral("ngaysinh"), x, QString(), arial, false, false, 8, report::AlignLeft, QStringLiteral("TD"));
    VeLabel(QStringLiteral("lop"), x, QString(), arial, false, false, 8, report::AlignLeft, QStringLiteral("TD"));
    VeLine(QStringLiteral("duongHt"), x, 3);
    VeLine(QStringLiteral("duongNs"), x, 3);
    VeLine(QStringLiteral("duongLo"), x, 3);
    // Keeps the three value labels beside the key of the line under them, as the label pointers
    // are needed again for the adjustment below.
    const std::pair<report::Label *, const char *> values[] = {
        {VeLabel(QStringLiteral("lblHoten"), x, hoten.toUpper(), arial, true, false, 8, report::AlignCenter, QStringLiteral("ND")),
         "duongHt"},
        {VeLabel(QStringLiteral("lblNgaysinh"), x, ngaysinh, arial, false, false, 8, report::AlignCenter, QStringLiteral("ND")),
         "duongNs"},
        {VeLabel(QStringLiteral("lblLop"), x, tenlop, arial, false, false, 8, report::AlignCenter, QStringLiteral("ND")), "duongLo"},
    };
    // A value stands on its dotted line: a box running past the line ends on it.
    for (const auto &[l, key] : values) {
        const LayoutRow *line = layoutRow(QLatin1String(key));
        // By default lblHoten spans 1380 to 1600 and its line lies at 1590, so the label moves up
        // to 1590 - 220 = 1370. A line outside the box, or a label without a layout row, changes
        // nothing.
        if (l && line && line->y > l->top && line->y < l->top + l->height)
            l->top = line->y - l->height;
    }
    // The log names the class of the code, read once per class.
    const QString maL = maSV.left(8);
    auto codeClass = m_classNames.constFind(maL);
    if (codeClass == m_classNames.constEnd())
        codeClass = m_classNames.insert(maL, GetTenlop(maL));
    m_notes << hoten + QStringLiteral(" - ") + *codeClass + QStringLiteral(" - ") + ngaysinh;
    // What follows belongs to the signature block alone. The log entry has to be made above this
    // return, or cards without a signature would go unrecorded.
    if (!profile().InChukyTheSV)
        return;
    VeLabel(QStringLiteral("lblDN"), x, QString(), times, false, true, 7, report::AlignCenter, QStringLiteral("NGAKY"));
    VeLabel(QStringLiteral("lblCvNky"), x, QString(), times, false, true, 7, report::AlignCenter, QStringLiteral("CVNKY"));
    // The signature lies over the signer's title.
    if (const LayoutRow *row = layoutRow(QStringLiteral("lblCvNky")); row && !m_signature.isNull()) {
        report::Image *img = detail().addImage();
        img->left = x + row->x;
        img->top = row->y;
        img->width = row->w;
        img->height = row->h;
        img->picture = m_signature;
    }
    VeLabel(QStringLiteral("lblNKy"), x, QString(), times, false, true, 7, report::AlignCenter, QStringLiteral("HTNKY"));
}

// Builds all cards in one pass, then splits them into rows. Every list and counter of an earlier
// run is reset first.
void rptInThe::ReportStart()
{
    SetupPage(*this, kMaBC);
    // The pair of cards is centred between the margins.
    const float x0 = (PrintWidthOf(*this) - 2 * kCardWidth - kGap) / 2;
    // A missing setting counts as 1, so photos print unless the option says otherwise.
    m_photos = modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("InAnhTheSV"), QStringLiteral("1")).trimmed().toInt() == 1;
    detail().clear();
    m_rows.clear();
    m_pairs.clear();
    m_notes.clear();
    m_classNames.clear();
    m_cards = 0;
    std::vector<int> rowEnds;
    const int photo = m_students.fieldIndex(QStringLiteral("Hinh_anh"));
    for (int r = 0; r < m_students.rowCount(); ++r) {
        const int n = r + 1;
        // A single space, not an empty text: VeLabel would replace an empty one with the caption
        // stored in the layout. The birth date below does the same.
        const QString maso = m_students.at(r, 5).isNull() ? QStringLiteral(" ") : m_students.at(r, 5).toString();
        const QDate born = m_students.at(r, 3).toDate();
        const QString ngaysinh = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral(" ");
        const QString hoten = m_students.at(r, 1).toString() + QLatin1Char(' ') + m_students.at(r, 2).toString();
        QImage picture;
        if (m_photos) {
            const QByteArray bytes = m_students.at(r, photo).toByteArray();
            // Bytes that do not decode give a null image, and the card is built without a photo.
            if (!bytes.isEmpty())
                picture = QImage::fromData(bytes);
        }
        // Odd cards go left, even ones right. A pair takes 2 * 5103 + 270 = 10476 twips, so a
        // print width of 10800 would put x0 at 162 and the right card at 162 + 5373 = 5535.
        const float x = n % 2 == 1 ? x0 : x0 + kCardWidth + kGap;
        VeThe(x, m_students.at(r, 0).toString(), hoten, ngaysinh, m_students.at(r, 4).toString(), maso, picture);
        ++m_cards;
        if (n % 2 == 1)
            m_pairs.append(QStringList());
        // Relies on the odd card having just opened a list; the even card adds to the same one.
        // This keeps m_pairs in step with the rows.
        m_pairs.last() << hoten << m_students.at(r, 0).toString();
        // Each pair of cards makes one band of its own.
        if (n % 2 == 0 || r + 1 == m_students.rowCount())
            rowEnds.push_back(detail().count());
    }
    // The report's text styles, applied once to every card, then the rows take them.
    SetupRptHeader(*this, kMaBC);
    ClearHyperlinks(*this);
    // rowEnds holds the control count after each row. Three students give two ends, and the second
    // row carries a single card on the left.
    int begin = 0;
    for (const int end : rowEnds) {
        std::vector<std::unique_ptr<report::Control>> row;
        for (int i = begin; i < end; ++i)
            row.push_back(detail().at(i)->clone());
        m_rows.push_back(std::move(row));
        begin = end;
    }
    // The band served as a drawing board; left full, it would still hold all the cards at once.
    detail().clear();
    // The gap between cards side by side is also kept below them: 3062 + 270 = 3332 twips per row.
    detail().height = kCardHeight + kGap;
    // Each pair of cards is a document: the students it names.
    detail().startsDocument = [this] { return m_pair; };
    m_row = 0;
}

// Hands the engine the next row, or sets eof with an empty band once m_row has passed the last
// one. With no students the first call already ends the report.
void rptInThe::FetchData(bool &eof)
{
    detail().clear();
    if (m_row >= int(m_rows.size())) {
        eof = true;
        return;
    }
    // Copies are handed over, so clearing the band on the next call leaves m_rows whole.
    for (const auto &control : m_rows.at(size_t(m_row)))
        detail().add(control->clone());
    // Has to change together with the band's content, because startsDocument returns m_pair.
    m_pair = m_pairs.value(m_row);
    ++m_row;
    eof = false;
}

void rptInThe::ReportEnd()
{
    // One entry per card, written together.
    try {
        db::Transaction tx(gConnection);
        // The commit is reached only when all entries went in, so a failure part way leaves none
        // of them marked as done.
        for (const QString &note : std::as_const(m_notes))
            modHethong::GhiNhatky(QStringLiteral("In thẻ sinh viên"), QString(), note);
        tx.commit();
    } catch (const db::DbError &) {
        // The log never stops a print.
    }
    m_students = db::Recordset();
    m_rows.clear();
}

namespace studentcards {

// Deletes and inserts only rows of this program's scope. An empty list of codes just clears them.
void FillWorkingList(const QStringList &codes)
{
    const QString scope = QLatin1String(schemaTables::kDanhsachScope);
    const QString me = modSchema::DanhsachScope();
    // Covers both the delete and the inserts, so an error between them does not commit a
    // half-filled list.
    db::Transaction tx(gConnection);
    gConnection.exec(QStringLiteral("DELETE FROM Danhsach WHERE %1 = ?").arg(scope), {me});
    for (int i = 0; i < codes.size(); ++i)
        gConnection.exec(QStringLiteral("INSERT INTO Danhsach (MaSV, TT, %1) VALUES (?, ?, ?)").arg(scope), {codes.at(i), i + 1, me});
    tx.commit();
}

void SeedDefaultLayout(db::Connection &c)
{
    // A single row is enough to keep the defaults out; a partly filled layout is not completed.
    if (c.scalar(QStringLiteral("SELECT count(*) FROM TheSV")).toInt() > 0)
        return;
    for (const DefaultElement &e : kDefaultCard)
        c.exec(QStringLiteral("INSERT INTO TheSV (MaObj, X, Y, w, h, Caption) VALUES (?, ?, ?, ?, ?, ?)"),
               {QLatin1String(e.key), e.x, e.y, e.w, e.h, QString::fromUtf8(e.caption)});
}

// Without MaL the working list prints as it stands. With it the list must be replaced before
// SetupReport, which reads the students through Danhsach; a class with no students then gives a
// report without cards.
report::PreparedReport MakeRptInThe(const report::ReportArgs &args)
{
    const QString maL = args.value(QStringLiteral("MaL")).trimmed();
    if (!maL.isEmpty()) {
        QStringList codes;
        gConnection.forEach(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? ORDER BY TT NULLS FIRST, MaSV"), {maL},
                            [&codes](const QSqlQuery &q) { codes << q.value(0).toString(); });
        FillWorkingList(codes);
    }
    auto r = std::make_shared<rptInThe>();
    gBaocao = r;
    r->SetupReport();
    return {r, QStringLiteral("Thẻ sinh viên")};
}

void RegisterShowRoutines()
{
    report::registerShowRoutine(QStringLiteral("ShowRptInThe"), QStringLiteral("BC_THESV"), MakeRptInThe, [] {
        using namespace report::samples;
        // The sample takes the class holding the longest name, the hardest case for the name box.
        const QString maL = pick(QStringLiteral("SELECT MaL FROM Sinhvien ORDER BY length(Holot) + length(Ten) DESC, MaSV LIMIT 1"));
        return QVector<report::ReportSample>{sample(QStringLiteral("long names"), {{QStringLiteral("MaL"), maL}})};
    });
}

} // namespace studentcards
