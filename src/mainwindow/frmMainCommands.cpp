// The menu dispatcher: every menu key and what it does, the commands of the
// system, management, exam-room, report and help menus, and the running of a
// key with its right checked again at dispatch.
#include "mainwindow/MainLists.h"
#include "mainwindow/TimetablePrints.h"
#include "mainwindow/bmCmdBar.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modMain.h"
#include "mainwindow/modMenu.h"
#include "reports/ShowReport.h"
#include "reports/modRpt.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/Paths.h"
#include "shared/Profile.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/DbError.h"
#include "shared/modDeclares.h"
#include "shared/modFiles.h"
#include "shared/modGlobal.h"
#include "shared/modHethong.h"
#include "shared/modMessage.h"
#include "shared/WindowManagement.h"
#include "startup/frmConnectDB.h"

#include <QApplication>
#include <array>
#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QSplitter>

namespace {

using Run = std::function<void(frmMain &)>;

QString underConstruction()
{
    return QStringLiteral("Chức năng đang được cập nhật . . .");
}

// The selection a management command needs before its window opens.
enum class Test { None, Class, ClassTree3, ClassTree6, Section, SectionTree3, ExamRooms, CourseNode, MasterClass };

// Runs one selection test and answers whether the command may go on. The callers just return on
// false, so a failing test has to tell the user itself: the two cases with their own message do it
// here, and the others pass true to the selection methods of frmMain and hand on their answer.
bool passes(frmMain &m, Test t)
{
    switch (t) {
    case Test::None:
        return true;
    case Test::Class:
        return m.SelectLop(true);
    case Test::ClassTree3:
        return m.SelectDSLop(3, true);
    case Test::ClassTree6:
        return m.SelectDSLop(6, true);
    case Test::Section:
        return m.SelectLopHP(true);
    case Test::SectionTree3:
        return m.SelectDSLopHP(3, true);
    case Test::ExamRooms:
        return m.SelectDSPhongthi(true);
    case Test::CourseNode:
        // Tab 2 is chosen first and gKeyLHP is read only afterwards. A key of ten characters
        // counts as a course; a section key, which other commands expect to be twelve long, fails
        // here with the message.
        m.ChonTab(2);
        if (gKeyLHP.size() == 10)
            return true;
        modMessage::MsgWarning(QStringLiteral("Chưa chọn học phần."));
        return false;
    case Test::MasterClass:
        // SelectLop has to pass first, because the level letter is then read from gKeyLSH. Only a
        // key starting with a capital C is turned away; T is not asked for by name, so a key with
        // another first letter passes.
        if (!m.SelectLop(true))
            return false;
        if (gKeyLSH.startsWith(QLatin1Char('C'))) {
            modMessage::MsgWarning(QStringLiteral("Không áp dụng cho bậc ĐH-CĐ."));
            return false;
        }
        return true;
    }
    // Reached only by a Test value without a case above. A new value that is forgotten here
    // therefore blocks its command instead of letting it run unchecked.
    return false;
}

// The node text a caption ends with: the section tree's for section tests, else the class tree's.
QString nodeText(frmMain &m, Test t)
{
    // Test::None falls to the default as well. A new test on the section side has to be listed
    // here too, or its windows would carry the class tree's text in their captions.
    switch (t) {
    case Test::Section:
    case Test::SectionTree3:
    case Test::ExamRooms:
    case Test::CourseNode:
        return m.SelectedNodeTextLHP();
    default:
        return m.SelectedNodeText();
    }
}

} // namespace

// QLatin1String reads one character per byte, which suits the plain form and routine names passed
// here. Vietnamese text must not go through this helper; captions use QStringLiteral or fromUtf8
// instead.
QStringList frmMain::names(std::initializer_list<const char *> list)
{
    QStringList out;
    for (const char *n : list)
        out << QLatin1String(n);
    return out;
}

// With single set, the loaded forms are searched by object name and the first match is brought
// forward and returned; caption and args are then not used, so that window keeps what it was
// showing. Without a match, or with single false, a new window is opened and XepCuaso runs before
// it is returned.
QWidget *frmMain::OpenChild(const QString &formName, const QString &caption, bool single,
                            const QMap<QString, QString> &args)
{
    if (single) {
        for (QWidget *w : modHethong::loadedForms()) {
            if (w->objectName() == formName) {
                // The parent is a QMdiSubWindow only for a form that sits in the MDI area. For a
                // form standing on its own the cast gives null, and raise and activateWindow alone
                // bring it forward.
                if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                    MDITab->setActiveSubWindow(sub);
                w->raise();
                w->activateWindow();
                return w;
            }
        }
    }
    QWidget *w = forms::open(formName, args, caption);
    XepCuaso();
    return w;
}

// Finds the routine by name, lets its entry build the report from args and shows the result in the
// preview. Whatever a report takes from globals has to be set before the call: the callers set
// gMaNDBaocao first, and the annex command passes no arguments at all but fills gDSGV beforehand.
void frmMain::RunReport(const QString &routine, const QMap<QString, QString> &args)
{
    const report::ShowRoutineEntry *e = report::findShowRoutine(routine);
    if (!e) {
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return;
    }
    report::ShowPreview(e->make(args));
}

// Builds its part of the table once, for commands(). The forms and reports named in a row do not
// open anything; they are what commandAvailable looks up. A closure that opens a form missing from
// its row would be offered even where that form is not registered.
QVector<frmMain::MenuCommand> frmMain::systemCommands()
{
    QVector<MenuCommand> t;
    // The helper holds the table by reference and is used only while this method runs. The stored
    // closure outlives the method, so it takes its own copy of the form name.
    const auto modal = [&t](const char *key, const char *form) {
        const QString f = QLatin1String(form);
        t << MenuCommand{QLatin1String(key), {f}, {}, [f](frmMain &m) { m.ShowModal(f); }};
    };
    // These rows name no form and no report, so they count as available as soon as the key exists.
    // The user's right to the key is still checked before the notice appears.
    const auto info = [&t](const char *key) {
        t << MenuCommand{QLatin1String(key), {}, {}, [](frmMain &) { modMessage::MsgInfo(underConstruction()); }};
    };
    // A management window opened after its selection test, as a child or modally.
    const auto window = [&t](const char *key, Test test, const char *form, bool child, const char *prefix,
                             bool withNode) {
        const QString f = QLatin1String(form);
        const QString p = QString::fromUtf8(prefix);
        // The test is made each time the command is chosen, not when the table is built. For a
        // child window the caption is the prefix, plus the node text if withNode is set:
        // mnuQL_XetHV gives "Xét học vụ " and the class tree's node. A modal window uses neither
        // prefix nor withNode.
        t << MenuCommand{QLatin1String(key), {f}, {}, [=](frmMain &m) {
                             if (!passes(m, test))
                                 return;
                             if (child)
                                 m.OpenChild(f, withNode ? p + nodeText(m, test) : p);
                             else
                                 m.ShowModal(f);
                         }};
    };

    // System.
    modal("mnuHT_KhungCT", "frmCTDT");
    modal("mnuHT_Phanquyen", "frmRight");
    modal("mnuHT_Tuychon", "frmOption");
    modal("mnuHT_SolieuHT", "frmDataSys");
    t << MenuCommand{QStringLiteral("mnuHT_Nhatky"), names({"frmNhatky"}), {},
                     [](frmMain &m) { m.OpenChild(QStringLiteral("frmNhatky"), QStringLiteral("Nhật ký sử dụng"), true); }};
    modal("mnuHT_Baocao", "frmBaocaoSetup");
    modal("mnuHT_Matkhau", "frmPass");
    modal("mnuHT_ReLogin", "frmLogin2");
    modal("mnuHT_Lock", "frmLock");
    t << MenuCommand{QStringLiteral("mnuHT_ConnectDB"), names({"frmConnectDB"}), {}, [](frmMain &m) {
                         // Menu use: the typed settings are saved for the next start.
                         gKetnoiKhoidong = false;
                         // The dialog is built directly instead of through ShowModal, so that the
                         // text of its OK button can be changed before it is shown.
                         frmConnectDB dlg(&m);
                         dlg.cmdOK->setText(QStringLiteral("Đồng ý"));
                         dlg.exec();
                     }};
    t << MenuCommand{QStringLiteral("mnuHT_Show"), {}, {}, [](frmMain &m) {
                         // The panel is switched to the opposite of its present state, and the
                         // windows are arranged afterwards, as OpenChild does after opening one.
                         m.LeftPan->setVisible(!m.LeftPan->isVisible());
                         m.XepCuaso();
                     }};
    t << MenuCommand{QStringLiteral("mnuHT_Exit"), {}, {}, [](frmMain &m) { m.close(); }};

    // Management and exam rooms.
    modal("mnuQL_CTTT", "frmCTDTTT");
    // One pass for each attempt: 1 makes mnuQL_KQ_NhapL1 with frmNhapdiem1 and frmNhapdiem2, 2
    // makes mnuQL_KQ_NhapL2 with the two L2 forms. Both forms of a pair must be registered for the
    // command to be available, although a choice opens only one.
    for (int lan = 1; lan <= 2; ++lan) {
        const QStringList forms = lan == 1 ? names({"frmNhapdiem1", "frmNhapdiem2"}) : names({"frmNhapdiem1L2", "frmNhapdiem2L2"});
        t << MenuCommand{lan == 1 ? QStringLiteral("mnuQL_KQ_NhapL1") : QStringLiteral("mnuQL_KQ_NhapL2"), forms, {},
                         [forms, lan](frmMain &m) {
                             if (!m.SelectLopHP(true))
                                 return;
                             // The section's formula kind picks the entry window.
                             const int kind = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"),
                                                                       gKeyLHP, QStringLiteral("MaKND"))
                                                  .toInt();
                             // toInt gives 0 for empty or non-numeric text, so a section without a
                             // usable kind ends here. The test also keeps the index below inside
                             // the list of two forms: kind 1 takes entry 0 and kind 2 takes entry
                             // 1.
                             if (kind != 1 && kind != 2)
                                 return;
                             m.OpenChild(forms.at(kind - 1), (lan == 1 ? QStringLiteral("Nhập điểm ") : QStringLiteral("Nhập điểm L2 "))
                                                                 + m.SelectedNodeTextLHP());
                         }};
    }
    window("mnuQL_KQ_NhapL1P", Test::CourseNode, "frmNhapdiemP1", true, "Nhập điểm phòng", false);
    window("mnuQL_KQ_NhapL2P", Test::CourseNode, "frmNhapdiemP1L2", true, "Nhập điểm phòng L2", false);
    window("mnuQL_KQ_NhapPhong", Test::CourseNode, "frmPhongthiNhapdiem", true, "Điểm thi phòng", false);
    window("mnuQL_TKBLHP", Test::Section, "frmTKBTuan", false, "", false);
    t << MenuCommand{QStringLiteral("mnuQL_TKBNLHP"), names({"frmTKBTuanNLHP"}), {}, [](frmMain &m) {
                         // The lookup is made only for a section key of twelve characters. With
                         // any other node selected the form still opens and gets an empty MaNLHP.
                         const QString group = gKeyLHP.size() == 12 ? modGlobal::GetFieldValue(QStringLiteral("LopHP"),
                                                                                                 QStringLiteral("MaLHP"), gKeyLHP,
                                                                                                 QStringLiteral("MaNLHP"))
                                                                    : QString();
                         m.ShowModal(QStringLiteral("frmTKBTuanNLHP"), {{QStringLiteral("MaNLHP"), group}});
                     }};
    modal("mnuQL_HP_ThuHP", "frmThuHocphi");
    modal("mnuQL_HP_ThuKK", "frmThuKhoankhac");
    modal("mnuBC_BK_NoNhom", "frmOptDsNopHPhi");
    modal("mnuBC_BK_Nhom", "frmOptDsNopHPhiNhom");
    window("mnuQL_XetDkMon", Test::Section, "frmXetThi", true, "Xét thi ", true);
    window("mnuQL_XetHV", Test::ClassTree3, "frmXetHocvu", true, "Xét học vụ ", true);
    window("mnuQL_Renluyen", Test::Class, "frmRenluyen", true, "KQ rèn luyện ", true);
    window("mnuQL_Diemdanh", Test::Section, "frmDiemdanh", true, "Điểm danh ", true);
    window("mnuQL_XetHBHK", Test::ClassTree3, "frmHocbongHK", true, "Xét HB học kỳ ", true);
    window("mnuQL_XetHBNH", Test::ClassTree3, "frmHocbongNH", true, "Xét HB năm học ", true);
    window("mnuQL_TongketHK", Test::ClassTree3, "frmTongketHK", true, "Tổng kết học kỳ ", true);
    window("mnuQL_TongketNH", Test::ClassTree3, "frmTongketNH", true, "Tổng kết năm học ", true);
    window("mnuQL_TongketTL", Test::ClassTree3, "frmTongketTL", true, "Tổng kết tích lũy ", true);
    window("mnuQL_CvuLopSH", Test::Class, "frmChucvu", true, "Chức vụ ", true);
    window("mnuQL_CvuLopHP", Test::Section, "frmChucvuLopHP", true, "Chức vụ ", true);
    t << MenuCommand{QStringLiteral("mnuQL_XetTN"), names({"frmXetTotnghiep", "frmXetTotnghiepThS"}), {}, [](frmMain &m) {
                         if (!m.SelectLop(true))
                             return;
                         const QString caption = QStringLiteral("Xét tốt nghiệp ") + m.SelectedNodeText();
                         // The first letter of the class key picks the window, C or T, compared
                         // with letter case. Both windows share the caption built above, and a key
                         // with another first letter opens neither.
                         if (gKeyLSH.startsWith(QLatin1Char('C')))
                             m.OpenChild(QStringLiteral("frmXetTotnghiep"), caption);
                         else if (gKeyLSH.startsWith(QLatin1Char('T')))
                             m.OpenChild(QStringLiteral("frmXetTotnghiepThS"), caption);
                     }};
    window("mnuQL_BangTN", Test::ClassTree3, "frmBangTN", true, "Thông tin cấp bằng ", true);
    t << MenuCommand{QStringLiteral("mnuBC_BangTN"), {}, names({"ShowRptBangTN", "ShowRptBangTNThS"}), [](frmMain &m) {
                         if (!passes(m, Test::ClassTree3))
                             return;
                         // The level decides the routine, its arguments and the code in
                         // gMaNDBaocao, which is set before the report starts. The C report gets
                         // the node's key and the list of classes, the T report only the list.
                         if (gKeyLSH.startsWith(QLatin1Char('C'))) {
                             gMaNDBaocao = QStringLiteral("BC_DSBTN");
                             m.RunReport(QStringLiteral("ShowRptBangTN"), {{QStringLiteral("Ma"), gKeyLSH}, {QStringLiteral("MaLs"), gDSLop}});
                         } else if (gKeyLSH.startsWith(QLatin1Char('T'))) {
                             gMaNDBaocao = QStringLiteral("BC_DSBTNTHS");
                             m.RunReport(QStringLiteral("ShowRptBangTNThS"), {{QStringLiteral("MaLs"), gDSLop}});
                         }
                     }};
    t << MenuCommand{QStringLiteral("mnuQL_Tiendo"), names({"frmTKBThongkeLHP"}), {}, [](frmMain &m) {
                         if (m.SelectDSLopHP(3, true))
                             m.OpenChild(QStringLiteral("frmTKBThongkeLHP"), QStringLiteral("Quản lý tiến độ"));
                     }};
    window("mnuQL_KLDangky", Test::ClassTree3, "frmDangkyKhoiluong", true, "KL đăng ký ", true);
    window("mnuQL_ThoihanGVND", Test::SectionTree3, "frmThoihanGVND", false, "", false);
    window("mnuQL_DkChuyennganh", Test::ClassTree6, "frmDangkyCN", true, "Đăng ký CN", false);
    window("mnuQL_Detai", Test::MasterClass, "frmDetai", true, "Đề tài ", true);
    window("mnuQL_Hoidong", Test::MasterClass, "frmHoidong", true, "Hội đồng ", true);
    window("mnuQL_Hoanthi", Test::SectionTree3, "frmHoanthi", true, "Hoãn thi ", true);
    window("mnuQL_XetBVLV", Test::MasterClass, "frmXetBaoveLV", true, "Xét bảo vệ LV ", true);
    t << MenuCommand{QStringLiteral("mnuPT_Tochuc"), names({"frmPhongthiTochuc"}), {}, [](frmMain &m) {
                         if (!passes(m, Test::CourseNode))
                             return;
                         // The sections of the chosen course.
                         gDSLopHP = QStringLiteral("''");
                         // gDSLopHP is put back to the empty quoted list before TaoDSLopHP runs.
                         // The tree node is found by gBacDTLHP followed by the course key, so the
                         // key alone would not do for FindKey.
                         m.TaoDSLopHP(m.bmTreeLHP->FindKey(gBacDTLHP + gKeyLHP));
                         m.ShowModal(QStringLiteral("frmPhongthiTochuc"));
                     }};
    window("mnuPT_HieuchinhDS", Test::CourseNode, "frmPhongthiHieuchinh", true, "Ds sv phòng thi", false);
    window("mnuPT_Lichthi", Test::ExamRooms, "frmPhongthiLich", true, "Ds phòng thi", false);

    // Grade sheets and mark lists of the sections chosen in the section tree.
    t << MenuCommand{QStringLiteral("mnuBC_BDLopHP"), {}, names({"ShowRptBangdiem1", "ShowRptBangdiem2"}), [](frmMain &m) {
                         if (!m.SelectDSLopHP(6, true))
                             return;
                         gMaNDBaocao = QStringLiteral("BC_BDLHP");
                         modRpt::PrintBangdiemLHPs(1);
                     }};
    t << MenuCommand{QStringLiteral("mnuBC_DSGD"), {}, names({"ShowRptDSGhidiem1", "ShowRptDSGhidiem2"}), [](frmMain &m) {
                         if (!m.SelectDSLopHP(6, true))
                             return;
                         gMaNDBaocao = QStringLiteral("BC_DSGDLHP");
                         modRpt::PrintDSGhidiemLHPs(gDSLopHP);
                     }};
    // Roll-call sheets of the sections under a unit node or below, one per section.
    t << MenuCommand{QStringLiteral("mnuBC_DSDD"), {}, names({"ShowRptDSDDanh"}), [](frmMain &m) {
                         if (!m.SelectDSLopHP(6, true))
                             return;
                         gMaNDBaocao = QStringLiteral("BC_DSDDA");
                         modRpt::PrintDSDiemdanhLHPs();
                     }};

    // The teaching-contract annex of every teacher of the chosen units, for a term.
    t << MenuCommand{QStringLiteral("mnuBC_PhulucHDGD"), names({"frmHocky"}), names({"ShowRptPhulucHDGD"}), [](frmMain &m) {
                         if (!m.SelectDSDonvi(true))
                             return;
                         gMaNDBaocao = QStringLiteral("BC_PLHDGD");
                         // gDongY is shared by many dialogs and may still be true from an earlier
                         // one, so it is cleared right before the picker opens. The teacher list
                         // is rebuilt even after a cancel; only the report waits for the
                         // confirmation.
                         gDongY = false;
                         m.ShowModal(QStringLiteral("frmHocky"));
                         gDSGV = modMain::DSGVDonvi(gDSDonvi);
                         if (gDongY)
                             m.RunReport(QStringLiteral("ShowRptPhulucHDGD"));
                     }};
    // Envelope covers of the exam rooms of the courses ticked in the section tree.
    for (const auto &[key, routine, right] :
         {std::array<const char *, 3>{"mnuBC_Tuidethi", "ShowRptTuidethi", "BC_TUIDETHI"},
          std::array<const char *, 3>{"mnuBC_Tuibaithi", "ShowRptTuibaithi", "BC_TUIBAITHI"}}) {
        // Copies are made because the closure runs long after this loop, and because C++17 does
        // not let a lambda capture a structured binding. The third text of each entry becomes
        // gMaNDBaocao when the command runs.
        const QString name = QLatin1String(routine), code = QLatin1String(right);
        t << MenuCommand{QLatin1String(key), {}, names({routine}), [name, code](frmMain &m) {
                             if (!m.SelectDSPhongthi(true))
                                 return;
                             gMaNDBaocao = code;
                             m.RunReport(name, {{QStringLiteral("MaPTs"), gDSPhongthi}, {QStringLiteral("Lanthi"), QStringLiteral("1")}});
                         }};
    }

    // Exam lists and exam attendance-and-grade sheets of the sections chosen in the section tree.
    for (const auto &[key, attempt, withMarks] :
         {std::tuple{"mnuBCDsThiL1", 1, false}, std::tuple{"mnuBCDsThiL2", 2, false}, std::tuple{"mnuBCDsThiGDL1", 1, true}}) {
        // Plain copies for the closure, as structured bindings cannot be captured in C++17. The
        // entry with mnuBCDsThiGDL1, 1 and true leads to the routine ShowRptDSThiGD1LHP and the
        // call PrintDSThiGD1LHPs(gDSLopHP, 1).
        const int lan = attempt;
        const bool gd = withMarks;
        t << MenuCommand{QLatin1String(key), {}, names({gd ? "ShowRptDSThiGD1LHP" : "ShowRptDSThiLHP"}), [lan, gd](frmMain &m) {
                             if (!m.SelectDSLopHP(6, true))
                                 return;
                             gMaNDBaocao = gd ? QStringLiteral("BC_DSTHIGD1") : QStringLiteral("BC_DSTHI");
                             if (gd)
                                 modRpt::PrintDSThiGD1LHPs(gDSLopHP, lan);
                             else
                                 modRpt::PrintDSThiLHPs(gDSLopHP, lan);
                         }};
    }

    // The same for every exam room of the course chosen in the section tree.
    for (const auto &[key, attempt, withMarks] : {std::tuple{"mnuBCDsThiL1Phong", 1, false}, std::tuple{"mnuBCDsThiL2Phong", 2, false},
                                                   std::tuple{"mnuBCDsThiGDL1Phong", 1, true}}) {
        const int lan = attempt;
        const bool gd = withMarks;
        t << MenuCommand{QLatin1String(key), {}, names({gd ? "ShowRptDSThiGD1Phong" : "ShowRptDSThiPhong"}), [lan, gd](frmMain &m) {
                             if (!passes(m, Test::CourseNode))
                                 return;
                             gMaNDBaocao = gd ? QStringLiteral("BC_DSTHIGD1") : QStringLiteral("BC_DSTHI");
                             // The course test has made sure that the key has ten characters, so
                             // both cuts lie inside it. A key ABCDEFGHIJ gives ABC and GHIJ; the
                             // three characters between them are not passed on.
                             const QString rooms = frmMain::TaoDSPhongthiHocphan(gKeyLHP.left(3), gKeyLHP.mid(6, 4), lan);
                             // Two apostrophes are the empty quoted list. Stopping here tells the
                             // user that there are no rooms and keeps the print routines from
                             // being started with nothing to print.
                             if (rooms == QLatin1String("''")) {
                                 modMessage::MsgWarning(QStringLiteral("Không tồn tại phòng thi."));
                                 return;
                             }
                             if (gd)
                                 modRpt::PrintDSThiGD1Phongs(rooms, lan);
                             else
                                 modRpt::PrintDSThiPhongs(rooms, lan);
                         }};
    }

    // A blank receipt of the institution's receipt layout: the form alone, no content.
    t << MenuCommand{QStringLiteral("mnuBC_MauPT"), {}, names({"ShowRptPhieuthu", "ShowRptPhieuthu153"}), [](frmMain &m) {
                         gMaNDBaocao = QStringLiteral("BC_BLAI");
                         QMap<QString, QString> args{{QStringLiteral("SoCT"), QString()},     {QStringLiteral("MaSV"), QString()},
                                                     {QStringLiteral("Sotien"), QStringLiteral("0")}, {QStringLiteral("Bansao"), QStringLiteral("0")},
                                                     {QStringLiteral("Inmau"), QStringLiteral("1")}, {QStringLiteral("Innoidung"), QStringLiteral("0")}};
                         // The layout is read from the profile at each choice, and the two
                         // routines differ in their extra arguments: ShowRptPhieuthu153 gets
                         // Loaiphi, Hinhthuc and Lydo, ShowRptPhieuthu gets Noidungthu, all of
                         // them empty for a blank form.
                         if (profile().DungPhieuthu153) {
                             for (const char *k : {"Loaiphi", "Hinhthuc", "Lydo"})
                                 args.insert(QLatin1String(k), QString());
                             m.RunReport(QStringLiteral("ShowRptPhieuthu153"), args);
                         } else {
                             args.insert(QStringLiteral("Noidungthu"), QString());
                             m.RunReport(QStringLiteral("ShowRptPhieuthu"), args);
                         }
                     }};

    // Reports of the main menu and the class tree's report menu: built with their reports.
    window("mnuBC_DsLop", Test::Class, "frmOptDSLop", false, "", false);
    // These rows join the same table, so their keys share one index with those built here and must
    // not collide with them.
    t << timetableprints::commands();

    // Items that only announce work in progress.
    info("mnuHS_Saochep");
    info("mnuDS_Saochep");
    info("mnuDSGV_SaochepDV");
    info("mnuCC_TKTonghop");
    info("mnuCC_Phanlop");

    // Help.
    t << MenuCommand{QStringLiteral("mnuTG_Help"), {}, {}, [](frmMain &) {
                         // With AnThuonghieu() true the command ends without opening a file or
                         // showing a message. mnuTG_NetRenew below obeys the same switch.
                         if (profile().AnThuonghieu())
                             return;
                         const QString guide = QStringLiteral("Huongdansudung_Cadmostel.pdf");
                         // The file is looked for in the program folder before it is opened; if it
                         // is missing, the message points the user to the online update in the
                         // same menu.
                         if (modFiles::FileExists(paths::programFile(guide)))
                             modHethong::OpenFileInAppFolder(guide);
                         else
                             modMessage::MsgWarning(QStringLiteral("Không tìm thấy tệp tin hướng dẫn sử dụng\r\n"
                                                                   "Bạn có thể vào 'Trợ giúp' -> 'Cập nhật trực tuyến' để cập nhật."));
                     }};
    t << MenuCommand{QStringLiteral("mnuTG_NetRenew"), {}, {}, [](frmMain &) {
                         if (!profile().AnThuonghieu())
                             modHethong::OpenFileInAppFolder(QStringLiteral("CadmostelNetRenew"));
                     }};
    modal("mnuTG_Tacgia", "frmAbout");
    return t;
}

// The table is built on the first call and not changed afterwards. command() depends on that: it
// keeps row numbers into the table and hands out pointers to its rows.
const QVector<frmMain::MenuCommand> &frmMain::commands()
{
    static const QVector<MenuCommand> table = [] {
        QVector<MenuCommand> t = systemCommands();
        t << listCommands();
        return t;
    }();
    return table;
}

// Gives the row of a key, or null for an unknown one; the pointer stays good until the program
// ends. QHash::insert replaces an existing entry, so if a key occurred twice the later row would
// win, and the rows of listCommands() come after those of systemCommands().
const frmMain::MenuCommand *frmMain::command(const QString &key)
{
    static const QHash<QString, int> index = [] {
        QHash<QString, int> i;
        const QVector<MenuCommand> &t = commands();
        for (int k = 0; k < t.size(); ++k)
            i.insert(t.at(k).key, k);
        return i;
    }();
    // Keys compare whole and with their letter case.
    const auto it = index.constFind(key);
    return it == index.constEnd() ? nullptr : &commands().at(*it);
}

// One unregistered form or report is enough to make the whole command unavailable, even if a given
// choice would not need it. A row with both lists empty needs only its run function.
bool frmMain::commandAvailable(const QString &key)
{
    const MenuCommand *c = command(key);
    if (!c || !c->run)
        return false;
    for (const QString &f : c->forms)
        if (!forms::isRegistered(f))
            return false;
    for (const QString &r : c->reports)
        if (!report::findShowRoutine(r))
            return false;
    return true;
}

// Gives the verdict without running anything or showing a message. The table is asked first, then
// the forms and reports, and the user's right last, so a command that is not there is never
// reported as refused. Ran means here only that the command may run.
frmMain::Dispatch frmMain::check(const QString &key) const
{
    if (!command(key))
        return Dispatch::Unknown;
    if (!commandAvailable(key))
        return Dispatch::Unavailable;
    const bmCmdBar *bar = bmCmdBar1;
    // MayRun gets a callback instead of the bar itself, through which it can ask in which
    // containers a key sits.
    if (!modMenu::MayRun(key, [bar](const QString &k) { return bar->containersOf(k); }))
        return Dispatch::Refused;
    return Dispatch::Ran;
}

// Checks the key anew at each choice and returns the verdict. Unavailable and Refused are
// explained to the user, Unknown is only returned. Ran is returned even if the command then failed
// with an error that runCommand reported.
frmMain::Dispatch frmMain::ChonMenu(const QString &key)
{
    const Dispatch d = check(key);
    switch (d) {
    case Dispatch::Unknown:
        // Only keys of the menu file reach here, and the file is checked against the table.
        return d;
    case Dispatch::Unavailable:
        modMessage::MsgInfo(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return d;
    case Dispatch::Refused:
        modMessage::MsgWarning(QStringLiteral("Không được phân quyền sử dụng."));
        return d;
    case Dispatch::Ran:
        break;
    }
    // command(key) cannot be null at this point, because check gives Ran only for a key it has
    // found in the table.
    runCommand(*command(key));
    return d;
}

// Database and form errors of a command end here in a message instead of leaving through Qt's
// event handling; exceptions of other types pass on. The window is enabled again before the
// message, so a command that threw while it was disabled does not leave it locked.
void frmMain::runCommand(const MenuCommand &c)
{
    try {
        c.run(*this);
    } catch (const db::DbError &e) {
        SetEnabled(true);
        modMessage::MsgCritical(e.text());
    } catch (const forms::FormError &e) {
        SetEnabled(true);
        modMessage::MsgCritical(e.text());
    }
}
