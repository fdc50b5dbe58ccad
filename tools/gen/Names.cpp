/*
 * Draws people, places, addresses, jobs and phone numbers from constant tables, spending the
 * caller's random stream on each choice. The same stream therefore gives the same text only while
 * the tables and the order of the draws stay as they are. A person is either one row of the
 * highland table, with name, gender and ethnic code fixed together, or a weighted family name
 * joined to names from the list of the gender. A place is drawn first; the first word of its
 * commune later decides which form its address takes.
 */
#include "gen/Names.h"

#include "shared/modUniAbc.h"

#include <QStringList>

namespace gen::names {

namespace {

// A weight counts against the other weights of the same table, not against a hundred: the family
// names add up to 94.7 and the ethnic groups to 97.2.
struct Weighted {
    const char *text;
    double weight;
};

// Copies the weights into a vector in table order, so the index drawn from them is also the index
// of the text. The table must hold at least n entries.
QString pickWeighted(Rng &r, const Weighted *items, int n)
{
    QVector<double> w;
    w.reserve(n);
    for (int i = 0; i < n; ++i)
        w << items[i].weight;
    return QString::fromUtf8(items[r.weighted(w)].text);
}

// N is deduced from the array, so a list can grow without a count to update. It has to be a real
// array; a pointer would not match the parameter.
template <int N>
QString pickText(Rng &r, const char *const (&items)[N])
{
    return QString::fromUtf8(items[r.below(N)]);
}

// Shares of the common family names.
const Weighted kFamily[] = {
    {"Nguyễn", 38}, {"Trần", 11}, {"Lê", 9.5}, {"Phạm", 7}, {"Hoàng", 3}, {"Huỳnh", 2.5}, {"Phan", 4.5},
    {"Vũ", 2.5},    {"Võ", 2},    {"Đặng", 2.1}, {"Bùi", 2}, {"Đỗ", 1.4},   {"Hồ", 1.3},    {"Ngô", 1.3},
    {"Dương", 1},   {"Lý", 0.5},  {"Đinh", 0.8}, {"Trương", 0.8}, {"Lâm", 0.5}, {"Mai", 0.5}, {"Trịnh", 0.4},
    {"Đoàn", 0.4},  {"Lương", 0.3}, {"Tạ", 0.2}, {"Cao", 0.4}, {"Tô", 0.2},  {"Hà", 0.4},    {"Chu", 0.2},
};

// Repeating an entry is how these evenly drawn lists give it more weight: "Văn" stands three times
// among 24 entries, one draw in eight. Removing the duplicates would flatten the shares.
const char *const kMiddleMale[] = {"Văn", "Hữu", "Đức", "Minh", "Quang", "Thanh", "Công", "Xuân", "Ngọc",
                                   "Hoàng", "Anh", "Tuấn", "Trọng", "Quốc", "Gia", "Đình", "Bá", "Thế",
                                   "Văn", "Văn", "Hữu", "Minh", "Nhật", "Phúc"};
const char *const kMiddleFemale[] = {"Thị", "Ngọc", "Thu", "Thanh", "Minh", "Kim", "Mỹ", "Phương", "Hồng",
                                     "Bảo", "Khánh", "Thị", "Thị", "Thị", "Ngọc", "Thùy", "Diệu", "Hoài",
                                     "Quỳnh", "Bích", "Hải", "Tường"};
// Given names must stay single words. person() splits the text at spaces and takes the last word
// as the given name, so a name of two words would lose its first one to the middle names.
const char *const kGivenMale[] = {"Anh",   "Bảo",  "Bình",  "Cường", "Dũng",  "Đạt",  "Đức",  "Hải",  "Hiếu",
                                  "Hoàng", "Hùng", "Huy",   "Khang", "Khoa",  "Kiên", "Long", "Lâm",  "Minh",
                                  "Nam",   "Nghĩa", "Phong", "Phúc", "Quân",  "Quang", "Sơn", "Tài",  "Thắng",
                                  "Thành", "Thiện", "Tiến", "Toàn",  "Trung", "Tuấn", "Tùng", "Việt", "Vinh",
                                  "Vũ",    "Hưng", "Lộc",   "Nhân",  "Phát",  "Thịnh", "Trí", "Tú",   "Duy"};
const char *const kGivenFemale[] = {"An",    "Anh",  "Châu", "Chi",  "Diệp", "Dung",  "Giang", "Hà",   "Hạnh",
                                    "Hằng",  "Hiền", "Hoa",  "Hương", "Huyền", "Lan",  "Linh",  "Loan", "Mai",
                                    "My",    "Nga",  "Ngân", "Ngọc", "Nhi",  "Nhung", "Oanh", "Phương", "Quỳnh",
                                    "Tâm",   "Thảo", "Thư",  "Trang", "Trâm", "Uyên", "Vân",  "Vy",    "Yến",
                                    "Hồng",  "Thủy", "Ly",   "Trinh", "Ánh",  "Tuyết", "Xuân", "Diễm", "Hậu"};

// Central Highlands names: the clan name stands last and is the given name of
// the record; many personal names carry an apostrophe.
struct Highland {
    const char *holot;
    const char *ten;
    int gender;
    const char *ethnic;
};
// The codes ED, KH and GL appear in this table and not in kEthnic. The planner recognises a
// highlander by them when it chooses a birthplace, so a new code here needs adding there too.
const Highland kHighland[] = {
    {"H'Hen", "Niê", 1, "ED"},     {"H'Linh", "Mlô", 1, "ED"},   {"H'Yên", "Êban", 1, "ED"},
    {"H'Nhi", "Byă", 1, "ED"},     {"Y'Bhin", "Niê", 0, "ED"},   {"Y'Dhăm", "Êban", 0, "ED"},
    {"K'Brơi", "Ka", 0, "KH"},     {"K'Thuận", "Liêng", 0, "KH"}, {"Ka H'", "Loan", 1, "KH"},
    {"Rơ Mah H'", "Xuân", 1, "GL"}, {"Siu H'", "Blin", 1, "GL"},  {"Ksor Y'", "Thông", 0, "GL"},
};

// Ethnic groups of the Kinh-majority population (codes of the Dantoc catalogue).
const Weighted kEthnic[] = {{"KI", 86}, {"TA", 2}, {"TH", 2}, {"MU", 1.5}, {"KM", 1.5}, {"HO", 1.2},
                            {"NU", 1.2}, {"HM", 1.2}, {"DA", 0.6}};

struct Province {
    const char *name;
    const char *districts[4];
};
// Each province needs four districts, since the draw is always below four; a shorter row would
// leave a null entry that can still be picked. The first words of a district matter as well,
// because place() reads them to choose between ward and commune.
const Province kProvinces[] = {
    {"Hà Nội", {"Quận Cầu Giấy", "Quận Đống Đa", "Huyện Gia Lâm", "Huyện Sóc Sơn"}},
    {"Thành phố Hồ Chí Minh", {"Quận 1", "Quận Bình Thạnh", "Thành phố Thủ Đức", "Huyện Củ Chi"}},
    {"Đà Nẵng", {"Quận Hải Châu", "Quận Thanh Khê", "Quận Liên Chiểu", "Huyện Hòa Vang"}},
    {"Hải Phòng", {"Quận Lê Chân", "Quận Ngô Quyền", "Huyện Thủy Nguyên", "Huyện An Lão"}},
    {"Cần Thơ", {"Quận Ninh Kiều", "Quận Cái Răng", "Huyện Phong Điền", "Huyện Cờ Đỏ"}},
    {"Nghệ An", {"Thành phố Vinh", "Huyện Diễn Châu", "Huyện Quỳnh Lưu", "Huyện Nghi Lộc"}},
    {"Thanh Hóa", {"Thành phố Thanh Hóa", "Huyện Hoằng Hóa", "Huyện Quảng Xương", "Huyện Thọ Xuân"}},
    {"Hà Tĩnh", {"Thành phố Hà Tĩnh", "Huyện Can Lộc", "Huyện Kỳ Anh", "Huyện Đức Thọ"}},
    {"Quảng Bình", {"Thành phố Đồng Hới", "Huyện Bố Trạch", "Huyện Quảng Ninh", "Huyện Lệ Thủy"}},
    {"Quảng Trị", {"Thành phố Đông Hà", "Huyện Hải Lăng", "Huyện Triệu Phong", "Huyện Gio Linh"}},
    {"Thừa Thiên Huế", {"Thành phố Huế", "Huyện Phú Vang", "Thị xã Hương Thủy", "Huyện Phong Điền"}},
    {"Quảng Nam", {"Thành phố Tam Kỳ", "Thành phố Hội An", "Huyện Điện Bàn", "Huyện Thăng Bình"}},
    {"Quảng Ngãi", {"Thành phố Quảng Ngãi", "Huyện Bình Sơn", "Huyện Tư Nghĩa", "Huyện Đức Phổ"}},
    {"Bình Định", {"Thành phố Quy Nhơn", "Huyện Tuy Phước", "Thị xã An Nhơn", "Huyện Phù Cát"}},
    {"Phú Yên", {"Thành phố Tuy Hòa", "Huyện Tuy An", "Huyện Sơn Hòa", "Huyện Đông Hòa"}},
    {"Khánh Hòa", {"Thành phố Nha Trang", "Thành phố Cam Ranh", "Huyện Diên Khánh", "Huyện Vạn Ninh"}},
    {"Đắk Lắk", {"Thành phố Buôn Ma Thuột", "Huyện Krông Pắc", "Huyện Ea H'leo", "Huyện Cư M'gar"}},
    {"Gia Lai", {"Thành phố Pleiku", "Huyện Chư Sê", "Huyện Ia Grai", "Thị xã An Khê"}},
    {"Kon Tum", {"Thành phố Kon Tum", "Huyện Ia H'Drai", "Huyện Đắk Hà", "Huyện Sa Thầy"}},
    {"Lâm Đồng", {"Thành phố Đà Lạt", "Thành phố Bảo Lộc", "Huyện Đức Trọng", "Huyện Lâm Hà"}},
    {"Nam Định", {"Thành phố Nam Định", "Huyện Hải Hậu", "Huyện Giao Thủy", "Huyện Ý Yên"}},
    {"Thái Bình", {"Thành phố Thái Bình", "Huyện Quỳnh Phụ", "Huyện Tiền Hải", "Huyện Vũ Thư"}},
    {"Bắc Ninh", {"Thành phố Bắc Ninh", "Thành phố Từ Sơn", "Huyện Quế Võ", "Huyện Yên Phong"}},
    {"Hải Dương", {"Thành phố Hải Dương", "Huyện Cẩm Giàng", "Huyện Kinh Môn", "Huyện Gia Lộc"}},
    {"Thái Nguyên", {"Thành phố Thái Nguyên", "Huyện Phú Bình", "Huyện Đại Từ", "Huyện Đồng Hỷ"}},
    {"Lạng Sơn", {"Thành phố Lạng Sơn", "Huyện Cao Lộc", "Huyện Hữu Lũng", "Huyện Chi Lăng"}},
    {"Sơn La", {"Thành phố Sơn La", "Huyện Mộc Châu", "Huyện Mai Sơn", "Huyện Thuận Châu"}},
    {"Đồng Nai", {"Thành phố Biên Hòa", "Thành phố Long Khánh", "Huyện Trảng Bom", "Huyện Nhơn Trạch"}},
    {"Bình Dương", {"Thành phố Thủ Dầu Một", "Thành phố Dĩ An", "Thành phố Thuận An", "Huyện Bàu Bàng"}},
    {"Long An", {"Thành phố Tân An", "Huyện Bến Lức", "Huyện Đức Hòa", "Huyện Cần Giuộc"}},
    {"An Giang", {"Thành phố Long Xuyên", "Thành phố Châu Đốc", "Huyện Chợ Mới", "Huyện Tri Tôn"}},
    {"Sóc Trăng", {"Thành phố Sóc Trăng", "Huyện Mỹ Xuyên", "Huyện Kế Sách", "Thị xã Vĩnh Châu"}},
};

const char *const kCommuneWords[] = {"An", "Bình", "Hòa", "Phú", "Tân", "Thạnh", "Long", "Hưng", "Phước",
                                     "Đông", "Tây", "Nam", "Bắc", "Trung", "Mỹ", "Vĩnh", "Quang", "Xuân",
                                     "Thuận", "Hiệp", "Lợi", "Sơn", "Hải", "Lộc"};
const char *const kStreets[] = {"Lê Lợi", "Trần Hưng Đạo", "Nguyễn Huệ", "Hai Bà Trưng", "Lý Thường Kiệt",
                                "Quang Trung", "Phan Chu Trinh", "Hùng Vương", "Nguyễn Trãi", "Điện Biên Phủ",
                                "Lê Duẩn", "Võ Thị Sáu", "Bà Triệu", "Trần Phú", "Ngô Quyền", "Nguyễn Du"};
// Farmers stand three times and workers twice among the 18 entries, which makes them one draw in
// six and one in nine.
const char *const kOccupations[] = {"Nông dân", "Công nhân", "Giáo viên", "Kinh doanh", "Cán bộ", "Buôn bán",
                                    "Lái xe", "Nội trợ", "Kỹ sư", "Bác sĩ", "Hưu trí", "Thợ may", "Ngư dân",
                                    "Nông dân", "Nông dân", "Công nhân", "Lao động tự do", "Kế toán"};
const char *const kPhonePrefixes[] = {"090", "091", "093", "094", "096", "097", "098", "086", "088", "070",
                                      "077", "079", "081", "083", "085", "032", "033", "035", "036", "039"};

} // namespace

QString familyName(Rng &r)
{
    return pickWeighted(r, kFamily, int(sizeof kFamily / sizeof *kFamily));
}

// Gender 0 reads the male lists and any other value the female ones. The result holds two words,
// or three in about 15 of 100 names, with the given name last.
QString middleAndGiven(Rng &r, int gender)
{
    QString middle = gender == 0 ? pickText(r, kMiddleMale) : pickText(r, kMiddleFemale);
    QString given = gender == 0 ? pickText(r, kGivenMale) : pickText(r, kGivenFemale);
    // Some names carry two middle names (Nguyễn Thị Thu Hà).
    if (r.chance(0.15))
        middle += QLatin1Char(' ') + (gender == 0 ? pickText(r, kMiddleMale) : pickText(r, kMiddleFemale));
    return middle + QLatin1Char(' ') + given;
}

// For a highlander the gender asked for is ignored and the one of the table row is returned, so
// callers must read the gender from the result.
Person person(Rng &r, int gender, bool highlander)
{
    Person p;
    // The chance is drawn before the flag is looked at, so the stream moves on by that draw
    // whatever the flag says. Swapping the two operands would change the names of flagged
    // highlanders for an existing seed.
    if (r.chance(0.005) || highlander) {
        const Highland &h = kHighland[r.below(int(sizeof kHighland / sizeof *kHighland))];
        p.holot = QString::fromUtf8(h.holot);
        p.ten = QString::fromUtf8(h.ten);
        p.gender = h.gender;
        p.ethnic = QString::fromUtf8(h.ethnic);
        return p;
    }
    p.gender = gender;
    // "Thị Thu Hà" splits into three parts: with the family name Nguyễn in front, "Nguyễn Thị Thu"
    // becomes the family and middle names, and "Hà" the given name.
    const QStringList parts = middleAndGiven(r, gender).split(QLatin1Char(' '));
    p.holot = familyName(r) + QLatin1Char(' ') + parts.mid(0, parts.size() - 1).join(QLatin1Char(' '));
    p.ten = parts.last();
    p.ethnic = pickWeighted(r, kEthnic, int(sizeof kEthnic / sizeof *kEthnic));
    return p;
}

Place place(Rng &r)
{
    const Province &pr = kProvinces[r.below(int(sizeof kProvinces / sizeof *kProvinces))];
    Place p;
    p.province = QString::fromUtf8(pr.name);
    p.district = QString::fromUtf8(pr.districts[r.below(4)]);
    // Districts that begin with "Quận" or "Thành phố" get a ward ("Phường"); "Huyện" and "Thị xã"
    // get a commune ("Xã"). address() looks at this word again to choose between a street and a
    // hamlet.
    const bool urban = p.district.startsWith(QStringLiteral("Quận")) || p.district.startsWith(QStringLiteral("Thành phố"));
    p.commune = (urban ? QStringLiteral("Phường ") : QStringLiteral("Xã ")) + pickText(r, kCommuneWords)
                + QLatin1Char(' ') + pickText(r, kCommuneWords);
    return p;
}

// The commune is a "Xã" here even when the district is a city such as Pleiku, so address() writes
// a hamlet for these places and not a street.
Place highlandPlace(Rng &r)
{
    static const char *const highlands[] = {"Đắk Lắk", "Gia Lai", "Kon Tum", "Lâm Đồng"};
    const char *name = highlands[r.below(4)];
    // The lookup compares bytes, so the four names must be spelled exactly as in kProvinces. A
    // name without a match falls through to a place from the whole country.
    for (const Province &pr : kProvinces)
        if (qstrcmp(pr.name, name) == 0) {
            Place p;
            p.province = QString::fromUtf8(pr.name);
            p.district = QString::fromUtf8(pr.districts[r.below(4)]);
            p.commune = QStringLiteral("Xã ") + pickText(r, kCommuneWords) + QLatin1Char(' ') + pickText(r, kCommuneWords);
            return p;
        }
    return place(r);
}

// Cities that stand at province level keep their bare name, the others get "Tỉnh " in front: "Đà
// Nẵng" stays as it is and "Gia Lai" becomes "Tỉnh Gia Lai".
QString provinceName(const Place &p)
{
    return p.province.startsWith(QStringLiteral("Thành phố")) || p.province == QStringLiteral("Hà Nội")
                   || p.province == QStringLiteral("Đà Nẵng") || p.province == QStringLiteral("Hải Phòng")
                   || p.province == QStringLiteral("Cần Thơ")
               ? p.province
               : QStringLiteral("Tỉnh ") + p.province;
}

// A ward gives a house number from 1 to 350 and a street, anything else a hamlet from 1 to 12, as
// in "Thôn 5, Xã An Bình, Huyện Chư Sê, Tỉnh Gia Lai".
QString address(Rng &r, const Place &p)
{
    QString head;
    if (p.commune.startsWith(QStringLiteral("Phường")))
        head = QStringLiteral("%1 %2").arg(r.range(1, 350)).arg(pickText(r, kStreets));
    else
        head = QStringLiteral("Thôn %1").arg(r.range(1, 12));
    return QStringLiteral("%1, %2, %3, %4").arg(head, p.commune, p.district, provinceName(p));
}

QString occupation(Rng &r)
{
    return pickText(r, kOccupations);
}

// A prefix of three digits and seven drawn ones make a number of ten digits.
QString phone(Rng &r)
{
    return pickText(r, kPhonePrefixes) + r.digits(7);
}

QString ascii(const QString &s)
{
    QString out;
    // Whatever is still not a plain letter or digit once the accents are gone is dropped, not
    // replaced. Spaces and apostrophes vanish this way, so "H'Hen" becomes "hhen".
    for (const QChar c : modUniAbc::TCVN3ToKhongdau(s))
        if (c.isLetterOrNumber() && c.unicode() < 128)
            out += c.toLower();
    return out;
}

} // namespace gen::names
