/*
 * Brings the English side of the stored report texts up to date, in the tables Baocao and
 * NoidungBC. One function does it in three passes: the signer's caption, then two labels of the
 * report BDSVQT, then a general exchange of old texts for new ones over all reports. Each update
 * names the old value in its condition, so wording that differs from the seed is left alone and a
 * second run finds nothing more to change. The narrow pass must come before the general one,
 * because both look for the same old texts.
 */
#include "startup/seed/StartChecks.h"

#include <QHash>
#include <QStringList>
#include <QSqlQuery>

namespace modSeed {

namespace {

// English report texts that were seeded as Vietnamese without its accents,
// and what an English report prints instead. Only a text still as seeded is
// renewed; one an installation has written itself stays.
const char *const kEnglish[][2] = {
    {"- De nghi Thay/Co gui lai nhan xet bang van ban sau buoi hop.", "- Please send us your written review after the meeting."},
    {"- Luu: VT, DT.", "- Filed: Records office, Academic affairs."},
    {"- Neu quy Thay/Co khong tham du duoc, de nghi chuyen lai luan van va thu moi cho Nha truong truoc ngay bao ve 7 ngay.",
     "- If you cannot attend, please return the thesis and this letter to the university 7 days before the defence."},
    {"- Nhu Dieu 3", "- As in Article 3;"},
    {"Attendence", "Scripts"},
    {"Bac dao tao", "Level of study"},
    {"Ban hanh kem theo Quyet dinh so: . . . . . . . /QD-SDH ngay . . . thang . . . nam 20 . . . cua Hieu truong",
     "Issued with Decision No. . . . . . . . /QD-SDH of . . . / . . . / 20 . . . by the Headmaster"},
    {"Buoi", "Session"},
    {"CM", "Pres"},
    {"Can bo huong dan", "Supervisor"},
    {"Can cu 1", "Basis 1"},
    {"Can cu 2", "Basis 2"},
    {"Can cu 3", "Basis 3"},
    {"Can cu 4", "Basis 4"},
    {"Can cu 5", "Basis 5"},
    {"Can cu 6", "Basis 6"},
    {"Can cu 7", "Basis 7"},
    {"Chuc trach hoi dong", "Role in the committee"},
    {"Chuc trach trong Hoi dong", "Role in the committee"},
    {"Chung nhan sinh vien co ten sau day . . .", "This is to certify that the student named below . . ."},
    {"Chuyen nganh", "Specialization"},
    {"Chuyen nganh: Khoa hoc may tinh", "Specialization: Computer science"},
    {"Co quan cong tac", "Workplace"},
    {"D.ky moi", "New reg."},
    {"DTB tich luy", "Cum. average"},
    {"Da duoc cong nhan tot nghiep . . .", "Has been recognised as a graduate . . ."},
    {"Da hoan thanh chuong trinh Thac si . . .", "Has completed the master's programme . . ."},
    {"Dan toc", "Ethnicity"},
    {"Danh sach cac thanh vien cua Hoi dong kem theo Quyet dinh nay",
     "The members of the committee are listed in the annex to this decision"},
    {"Danh sach co", "The list holds"},
    {"Danh sach hoi dong cham luan van thac si", "Master's thesis examination committee"},
    {"De tai", "Thesis title"},
    {"Dia diem", "Venue"},
    {"Diem LV", "Thesis mark"},
    {"Diem TBC", "GPA"},
    {"Diem ren luyen", "Conduct score"},
    {"Diem trung binh chung (thang diem 10)", "Grade point average (10-point scale)"},
    {"Diem trung binh chung (thang diem 4)", "Grade point average (4-point scale)"},
    {"Diem trung binh hoc ky", "Semester average"},
    {"Diem trung binh nam hoc", "School year average"},
    {"Diem trung binh tich luy", "Cumulative average"},
    {"Dieu", "Article"},
    {"Ghi chu . . .", "Note . . ."},
    {"Ghi chu:", "Note:"},
    {"Giay chung nhan co gia tri trong vong 3 thang ke tu ngay ky",
     "This certificate is valid for 3 months from the date of signing"},
    {"Gioi tinh", "Gender"},
    {"Han hanh duoc don tiep!", "We look forward to welcoming you!"},
    {"He dao tao", "Mode of study"},
    {"Hien dang la sinh vien lop <lop> . . .", "Is currently a student of class <lop> . . ."},
    {"Hieu truong", "Headmaster"},
    {"Ho va ten", "Full name"},
    {"Hoc ky", "Semester"},
    {"Hoi dong gom", "The committee has"},
    {"Khong dat", "Failed"},
    {"Ky nhan", "Signature"},
    {"Ma so", "Code"},
    {"Ngay bao ve", "Defence date"},
    {"Ngay bao ve LV", "Thesis defence date"},
    {"Ngay nhan", "Date received"},
    {"Noi nhan", "Recipients"},
    {"QD hoi dong cham LV", "Examination committee decision"},
    {"Quoc tich", "Nationality"},
    {"Quyet dinh", "Decision"},
    {"Quyet dinh 1", "Decision 1"},
    {"Quyet dinh 2", "Decision 2"},
    {"Quyet dinh 3", "Decision 3"},
    {"Quyet dinh 4", "Decision 4"},
    {"Quyet dinh 5", "Decision 5"},
    {"Quyet dinh cong nhan tot nghiep so: <soqdtn>, do <nguoikyqdtn> ky ngay <ngaykyqdtn>",
     "Graduation decision No. <soqdtn>, signed by <nguoikyqdtn> on <ngaykyqdtn>"},
    {"So bai dat", "Passed"},
    {"So co mat", "Present"},
    {"So hieu bang", "Diploma number"},
    {"So tien", "Amount"},
    {"So tin chi dang ky", "Registered credits"},
    {"So tin chi moi", "New credits"},
    {"So tin chi tich luy tu dau", "Credits accumulated to date"},
    {"So vao so", "Register number"},
    {"So, ngay QD hoi dong cham LV", "Committee decision No., date"},
    {"So, ngay QD trung tuyen", "Admission decision No., date"},
    {"Thoi gian", "Time"},
    {"Tich luy credit", "Accumulated credits"},
    {"Tong cong", "Total"},
    {"Tong so tin chi da hoc", "Total credits taken"},
    {"Tong so tin chi tich luy", "Total accumulated credits"},
    {"Trach nhiem trong Hoi dong", "Role in the committee"},
    {"VM", "Abs"},
    {"Van bang tot nghiep do <nguoikybang> ky ngay <ngaykybang>", "Diploma signed by <nguoikybang> on <ngaykybang>"},
    {"Vang mat", "Absent"},
    {"Ve viec giao de tai luan van thac si va phan cong can bo huong dan",
     "On assigning master's thesis topics and supervisors"},
    {"Ve viec thanh lap Hoi dong cham luan van thac si", "On establishing the master's thesis examination committee"},
    {"Viet bang chu", "In words"},
    {"Xep loai tot nghiep", "Graduation grade"},
    {"tham gia Hoi dong cham luan van thac si cho hoc vien", "to serve on the master's thesis examination committee of"},
    {"thanh vien", "members"},
    {"tran trong kinh moi", "cordially invites"},
};

// The whole-course transcript prints its averages on the 4-point scale: its
// labels say so.
const struct {
    // The key is matched against MaNDBC, and each language has its old text followed by its new
    // one. All five fields have the same type, so a swapped pair still compiles and the update
    // would then look for the new text and write the old one.
    const char *key, *vnBefore, *vn, *enBefore, *en;
} kWholeCourseScale[] = {
    {"dtbhocky", "Điểm trung bình học kỳ", "Điểm trung bình học kỳ (thang điểm 4)", "Diem trung binh hoc ky",
     "Semester average (4-point scale)"},
    {"dtbtichluy", "Điểm trung bình tích lũy", "Điểm trung bình tích lũy (thang điểm 4)", "Diem trung binh tich luy",
     "Cumulative average (4-point scale)"},
};

} // namespace

// The caption is filled in where the Vietnamese one is still "Người lập" and the English one is
// missing. NULL and the empty string are tested separately because in SQL a comparison with ''
// does not match NULL. A report with another signer's caption gets no English twin here.
void renewEnglishTexts(db::Connection &c)
{
    // The signer's caption every report is seeded with gets its English twin.
    c.exec(QStringLiteral("UPDATE Baocao SET CVNguoikyEN = ? WHERE CVNguoiky = ? AND (CVNguoikyEN IS NULL OR CVNguoikyEN = '')"),
           {QStringLiteral("Prepared by"), QStringLiteral("Người lập")});
    // These labels have to be renewed before the general exchange below. "Diem trung binh hoc ky"
    // is also a key of kEnglish; if that pass ran first, BDSVQT would already hold "Semester
    // average", the condition on enBefore would fail and the scale would be left out.
    for (const auto &t : kWholeCourseScale) {
        // Vietnamese and English are updated by separate statements, each with its own old value.
        // An installation that has reworded one language still gets the other renewed.
        c.exec(QStringLiteral("UPDATE NoidungBC SET NoidungVN = ? WHERE MaBC = 'BDSVQT' AND MaNDBC = ? AND NoidungVN = ?"),
               {QString::fromUtf8(t.vn), QLatin1String(t.key), QString::fromUtf8(t.vnBefore)});
        // The old English text is plain ASCII, so Latin-1 reads it correctly; the Vietnamese texts
        // above have accents and need UTF-8.
        c.exec(QStringLiteral("UPDATE NoidungBC SET NoidungEN = ? WHERE MaBC = 'BDSVQT' AND MaNDBC = ? AND NoidungEN = ?"),
               {QString::fromUtf8(t.en), QLatin1String(t.key), QLatin1String(t.enBefore)});
    }
    // Maps each old text to its replacement. The keys are read as Latin-1, one character per byte,
    // so they must stay plain ASCII: an accented letter would become several characters and match
    // nothing. If a key were listed twice, the later row would win.
    QHash<QString, QString> english;
    for (const auto &p : kEnglish)
        english.insert(QLatin1String(p[0]), QString::fromUtf8(p[1]));
    // Only the texts this database holds are written.
    QStringList found;
    // The matches are collected first and written after the query has ended, so the table is not
    // changed while it is being read. DISTINCT brings each text once, however many reports use it.
    c.forEach(QStringLiteral("SELECT DISTINCT NoidungEN FROM NoidungBC WHERE NoidungEN IS NOT NULL"), {},
              [&](const QSqlQuery &q) {
                  // The lookup compares the complete text and its case: "Khong dat" is found,
                  // "khong dat" or "Khong dat:" is not.
                  const QString en = q.value(0).toString();
                  if (english.contains(en))
                      found << en;
              });
    // One statement renews a text in every report that has it. The value lookup cannot miss, since
    // found takes nothing but keys of the hash. With no match the loop sends no statement.
    for (const QString &before : std::as_const(found))
        c.exec(QStringLiteral("UPDATE NoidungBC SET NoidungEN = ? WHERE NoidungEN = ?"), {english.value(before), before});
}

} // namespace modSeed
