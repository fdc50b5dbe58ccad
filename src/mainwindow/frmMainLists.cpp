// The commands of the list windows' context menus (students of a class,
// section students, teachers, rooms), of the chosen lists' context menus
// (transcripts, certificates, decisions, exam lists, statistics, moves) and
// of the tools menu.
#include "exams/modPhongthi.h"
#include "grades/modDiem.h"
#include "mainwindow/MainLists.h"
#include "mainwindow/frmMain.h"
#include "mainwindow/modMain.h"
#include "reports/ShowReport.h"
#include "reports/ShowSuccess.h"
#include "reports/modRpt.h"
#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/ListFillers.h"
#include "shared/PersonShown.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modDeclares.h"
#include "shared/modGlobal.h"
#include "shared/modMessage.h"
#include "shared/WindowManagement.h"

#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <memory>
#include <tuple>

namespace {

QString chuaChonSV()
{
    return QStringLiteral("Chưa chọn sinh viên.");
}

QString chuaChonGV()
{
    return QStringLiteral("Chưa chọn giáo viên.");
}

// Joins the question with a hint that, after Yes, the user still has to pick the target. That fits
// the move commands, which only record what is to be moved and raise a flag.
QString moveQuestion(const QString &first, const QString &target)
{
    return first + QStringLiteral("\r\nNếu có nhắp Yes rồi chọn ") + target + QStringLiteral(" chuyển tới.");
}

// The level letter of the first code of a quoted list.
QString levelOf(const QString &list)
{
    // Only the first code of the list is looked at, so callers treat the whole list as being of
    // that student's level. The upper-casing lets c and C count as the same letter.
    return modHethong::CatMa12b(list).left(1).toUpper();
}

// A member a list window lacks: said, not passed over in silence.
bool called(bool ok)
{
    // The flag is returned unchanged, so the call can stand inside a condition. It says only
    // whether the list window had the method; what the method answered comes back through the
    // QVariant and has to be tested separately.
    if (!ok)
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
    return ok;
}

// A row of a list window added to a chosen list: family and given name, the
// container's name in brackets; the key is the row's code and the suffix.
// codeColumn: the grid column of the row's code (column 2 in the section and teacher lists).
void personRow(frmMain &m, int tab, bmSheet *list, int row, const QString &where, bmSheet *chosen, const QString &suffix,
               int codeColumn = 2)
{
    // The name columns are looked up in the list window of the given tab by their column names, so
    // tab and grid must belong to the same window.
    QWidget *w = m.listWindow(tab);
    const QString name = list->CellText(row, mainlists::column(w, QStringLiteral("ttHolot"))) + QLatin1Char(' ')
                         + list->CellText(row, mainlists::column(w, QStringLiteral("ttTen")));
    // What the list showed of the row goes with it, for a move to compare.
    QVariant shown;
    // Here a window without ShownRow is accepted and no message is shown: the row then carries
    // just its name, with surplus blanks removed. chooseListed, which prepares a move, insists on
    // the method instead.
    if (!mainlists::call(w, QStringLiteral("ShownRow"), {row}, &shown))
        shown = QVariantMap{{QStringLiteral("name"), name.simplified()}};
    // Name and container are only for display; the key identifies the row. With an empty suffix it
    // is the code alone. The section list adds the section key, and the exam-list commands later
    // split such a key again after its twelfth character.
    m.AddChosenRow(chosen, name + QStringLiteral(" (") + where + QLatin1Char(')'), list->CellText(row, codeColumn) + suffix,
                   shown.toMap());
}

// A move chosen in a list window: its row as the list showed it. A window
// that cannot say is said so, and nothing waits.
bool chooseListed(frmMain &m, int tab, int row)
{
    // Called after the user has agreed to a move. On false the caller must stop before it raises
    // its move flag, since gChuyenTu has then not been filled for this row.
    QVariant shown;
    if (!called(mainlists::call(m.listWindow(tab), QStringLiteral("ShownRow"), {row}, &shown)))
        return false;
    // The origin is a list with a single row. The second value is false for a move out of a list
    // window; the moves of the chosen lists store true there.
    modMain::gChuyenTu = {{modMain::Shown::fromMap(shown.toMap())}, false};
    return true;
}

// A batch of transcripts through its grouping routine; a form not built yet
// (the master's) is announced instead.
void groupReport(const char *routine, void (*show)(const QString &))
{
    // The routine name serves only for this lookup, while the printing goes through the function
    // pointer, so the two must belong to the same report. The pointer gets an empty text as its
    // argument.
    if (!report::findShowRoutine(QLatin1String(routine))) {
        modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
        return;
    }
    show(QString());
}

// The students a transcript command prints: the chosen list's (after its
// check with the given count) or, from the report menu, those the lists show
// of the class chosen in the class tree. The check runs first; the list is
// built after a picker, whether or not it was confirmed.
struct StudentSource {
    // Answers whether the command may go on. The number is the one handed to KiemtraDSChon; the
    // source working from the class tree does not use it.
    bool (*check)(frmMain &, int);
    // Fills gDSSV and returns nothing. It is kept apart from the check so that a picker can be
    // shown between the two.
    void (*build)(frmMain &);
};
// Both lambdas capture nothing, which is what lets them convert to the plain function pointers of
// StudentSource.
const StudentSource kChosenStudents{[](frmMain &m, int n) { return m.KiemtraDSChon(n); },
                                    [](frmMain &m) { gDSSV = m.DSSVChon(); }};
// build reads gDSLop, which SelectDSLop leaves behind, so it gives the right students only after
// check has passed in the same command.
const StudentSource kClassStudents{[](frmMain &m, int) { return m.SelectDSLop(8, true); },
                                   [](frmMain &) { gDSSV = modMain::DSSVLop(gDSLop); }};

QString phaiChonLop()
{
    return QStringLiteral("Phải chọn lớp.");
}

// A student of the class list added to the chosen students, as a search finds one.
void studentRow(frmMain &m, bmSheet *list, int row, const QString &tenlop)
{
    // The student list's code column is found by its name instead of the default column 2. The
    // empty suffix makes the student's code alone the key.
    QWidget *w = m.listWindow(1);
    personRow(m, 1, list, row, tenlop, m.GridDS, QString(), mainlists::column(w, QStringLiteral("ttMaSV")));
}

// Replaces a chosen list by the rows the user selected in a list window.
void replaceChosen(frmMain &m, int tab, bmSheet *chosen, const std::function<void(bmSheet *, int)> &add)
{
    // The old content goes first, so the chosen list ends up empty if the list window has no grid
    // or no row is selected. The "All" commands use this: they take the selected rows, not every
    // row of the list.
    bmSheet *list = mainlists::grid(m.listWindow(tab));
    chosen->ClearRows();
    if (!list)
        return;
    for (int r : list->SelectedRows())
        add(list, r);
}

// The list window's check and save of its current row, then the done notice.
void saveCurrentRow(frmMain &m, int tab, const QString &warning)
{
    // A result of 0 means that there is no current row and that the warning has already been
    // shown.
    const int row = m.currentListRow(tab, warning);
    if (!row)
        return;
    // KiemtraHoso takes a first and a last row, here the same one twice. The conditions run from
    // left to right, so nothing is saved unless the check could be called and answered true, and
    // the notice appears only after LuuHoso was called.
    QVariant ok;
    if (called(mainlists::call(m.listWindow(tab), QStringLiteral("KiemtraHoso"), {row, row}, &ok)) && ok.toBool()
        && called(mainlists::call(m.listWindow(tab), QStringLiteral("LuuHoso"), {row})))
        ShowSuccess(QStringLiteral("Lưu xong"));
}

// Removes a deleted record's row; the cursor goes to the row above when it was the last.
void removeListRow(bmSheet *list, int row)
{
    // The cursor is moved before the row goes, so it does not stay on a row that no longer exists.
    // With five rows and row 5 deleted it first goes to row 4. If the only row is deleted there is
    // none above, and the cursor is left alone.
    if (row == list->Rows() && row > 1)
        list->setRow(row - 1);
    list->RemoveRow(row);
}

// The caption of a person's record window: the name of the stored row, or the
// fixed caption for a row not saved yet.
// The record list's query over the students of a quoted list, in class name
// and order-number order, with the codes bound.
void handOverStudents(const QString &dsSV)
{
    // The text in gSQL and the values in gSQLParams belong together. codelist::in adds the codes
    // to gSQLParams while it writes the condition, so the list is emptied first; values left from
    // an earlier query would otherwise be bound along with the new ones. Callers must run this
    // before the record window reads the two globals.
    gSQLParams.clear();
    gSQL = QStringLiteral("SELECT A.* FROM Sinhvien A, Lop B WHERE (A.MaL = B.MaL) AND (%1) ORDER BY %2, A.TT")
               .arg(db::codelist::in(gConnection, QStringLiteral("A.MaSV"), dsSV, gSQLParams),
                    db::dialect::orderText(gConnection, QStringLiteral("B.Tenlop")));
}

// Table and column names cannot be bound, so they are put into the text; the callers here pass
// literals for them. The code itself is bound. If no stored row is found, the fixed caption is
// used without the prefix.
QString recordCaption(const QString &table, const QString &keyColumn, const QString &code, const QString &prefix)
{
    const db::Recordset rs =
        gConnection.query(QStringLiteral("SELECT Holot, Ten FROM %1 WHERE %2 = ?").arg(table, keyColumn), {code});
    return rs.isEmpty() ? QStringLiteral("Hồ sơ chi tiết")
                        : prefix + rs.at(0, 0).toString() + QLatin1Char(' ') + rs.at(0, 1).toString();
}

} // namespace

// Gives the current row counted from 1, or 0 if the list window has no grid or the grid has no
// rows. An empty warning keeps it silent, for callers that show their own message.
int frmMain::currentListRow(int tab, const QString &warning)
{
    bmSheet *g = mainlists::grid(m_lists[tab]);
    const int row = g && g->Rows() > 0 ? g->Row() : 0;
    if (row <= 0 && !warning.isEmpty())
        modMessage::MsgWarning(warning);
    return row;
}

// Returns the code of the current student and also leaves it in gMaSVChon, on which several
// commands rely when they open a window without arguments. An empty result means that the user has
// already been told, so callers only return. gMaSVChon then keeps its former value.
QString frmMain::currentStudent()
{
    const int row = currentListRow(1, chuaChonSV());
    if (!row)
        return {};
    QWidget *w = m_lists[1];
    const QString code = mainlists::grid(w)->CellText(row, mainlists::column(w, QStringLiteral("ttMaSV"))).trimmed();
    // A row can stand in the grid without a code; it is treated like no selection at all, so
    // gMaSVChon is not overwritten with an empty text.
    if (code.isEmpty()) {
        modMessage::MsgWarning(chuaChonSV());
        return {};
    }
    gMaSVChon = code;
    return code;
}

// The helpers below hold the table by reference and work only while this method runs. The closures
// they store live on in the table, so anything they need later has to be captured by value. The
// order of the rows does not matter for the lookup, which goes by key.
QVector<frmMain::MenuCommand> frmMain::listCommands()
{
    QVector<MenuCommand> t;
    const auto add = [&t](const char *key, QStringList forms, QStringList reports, std::function<void(frmMain &)> run) {
        t << MenuCommand{QLatin1String(key), std::move(forms), std::move(reports), std::move(run)};
    };

    // ----- the class list's menu -----
    add("mnuHS_Chitiet", names({"frmDS", "frmHoso", "frmHosoThS"}), {}, [](frmMain &m) {
        const QString code = m.currentStudent();
        if (code.isEmpty())
            return;
        const QString caption = recordCaption(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), code, QString());
        // The level letter picks the form: undergraduate or master's.
        const QString form = code.startsWith(QLatin1Char('C'), Qt::CaseInsensitive) ? QStringLiteral("frmHoso")
                                                                                     : QStringLiteral("frmHosoThS");
        // single is false, so each choice opens a further record window and the records of several
        // students can stand side by side. The class key goes along with the student's code.
        m.OpenChild(form, caption, false, {{QStringLiteral("MaSV"), code}, {QStringLiteral("Key"), gKeyLSH}});
    });
    add("mnuHS_SaveSV", names({"frmDS"}), {}, [](frmMain &m) {
        saveCurrentRow(m, 1, chuaChonSV());
    });
    add("mnuHS_NewSV", names({"frmDS"}), {}, [](frmMain &m) {
        // A class node has a key of eight characters. Any other length means that the tree stands
        // on another kind of node, and a new student would have no class to belong to.
        if (gKeyLSH.size() != 8) {
            modMessage::MsgWarning(phaiChonLop());
            return;
        }
        called(mainlists::call(m.listWindow(1), QStringLiteral("ThemHoso")));
    });
    add("mnuHS_DelSV", names({"frmDS"}), {}, [](frmMain &m) {
        const int row = m.currentListRow(1, chuaChonSV());
        if (!row)
            return;
        // The question comes after the row check and before anything is touched, because the
        // deletion also takes the data connected with the student.
        if (!modMessage::MsgYesNo(QStringLiteral("Nếu xóa hồ sơ hiện tại thì tất cả dữ liệu liên quan cũng bị xoá\r\n"
                                                 "Bạn có chấp nhận không?")))
            return;
        QWidget *w = m.listWindow(1);
        bmSheet *list = mainlists::grid(w);
        const QString code = list->CellText(row, mainlists::column(w, QStringLiteral("ttMaSV")));
        // It stays invalid if XoaSV gives no answer, and that counts as done; only an explicit
        // false stops the command. The row leaves the grid after this test, so a refused deletion
        // stays visible in the list.
        QVariant deleted;
        // A student changed elsewhere since the list's load is refused there.
        if (!called(mainlists::call(w, QStringLiteral("XoaSV"), {code}, &deleted)) || (deleted.isValid() && !deleted.toBool()))
            return;
        removeListRow(list, row);
        ShowSuccess(QStringLiteral("Xóa xong"));
    });
    add("mnuHS_DSXL", names({"frmDS"}), {}, [](frmMain &m) {
        const int row = m.currentListRow(1, chuaChonSV());
        if (!row)
            return;
        studentRow(m, mainlists::grid(m.listWindow(1)), row, GetTenlop(gKeyLSH));
        m.GridDS->setRow(m.GridDS->Rows());
    });
    add("mnuHS_DSXLAll", names({"frmDS"}), {}, [](frmMain &m) {
        if (gKeyLSH.size() != 8) {
            modMessage::MsgWarning(phaiChonLop());
            return;
        }
        // The class name is the same for all rows, so it is looked up once before the loop and not
        // for each row. Capturing it by reference is fine here, because replaceChosen finishes
        // using the closure before it returns.
        const QString tenlop = GetTenlop(gKeyLSH);
        replaceChosen(m, 1, m.GridDS, [&](bmSheet *list, int r) { studentRow(m, list, r, tenlop); });
    });
    add("mnuHS_Dangky", names({"frmDS", "frmDangky"}), {}, [](frmMain &m) {
        // The window gets no arguments. The student reaches it through gMaSVChon, which
        // currentStudent sets, so the call is needed for more than its test.
        if (!m.currentStudent().isEmpty())
            m.OpenChild(QStringLiteral("frmDangky"), QStringLiteral("Đăng ký học phần"));
    });
    add("mnuHS_TKBTuan", names({"frmDS", "frmTKBTuanSV"}), {}, [](frmMain &m) {
        if (m.currentStudent().isEmpty())
            return;
        m.ShowModal(QStringLiteral("frmTKBTuanSV"), {{QStringLiteral("MaSV"), gMaSVChon}});
    });
    add("mnuHS_Mienchuyen", names({"frmDS", "frmMienchuyen"}), {}, [](frmMain &m) {
        if (!m.currentStudent().isEmpty())
            m.OpenChild(QStringLiteral("frmMienchuyen"), GetHotenSV(gMaSVChon));
    });
    add("mnuHS_Thongtin", names({"frmDS", "frmThongtinSV"}), {}, [](frmMain &m) {
        const QString code = m.currentStudent();
        if (!code.isEmpty())
            m.ShowModal(QStringLiteral("frmThongtinSV"), {{QStringLiteral("MaSV"), code}});
    });
    add("mnuHS_Chuyenlop", names({"frmDS"}), {}, [](frmMain &m) {
        // The class node is checked before the student, so the user hears about a missing class
        // first. The question follows only when both are there.
        if (gKeyLSH.size() != 8) {
            modMessage::MsgWarning(phaiChonLop());
            return;
        }
        if (m.currentStudent().isEmpty())
            return;
        if (!modMessage::MsgYesNo(moveQuestion(QStringLiteral("Bạn muốn chuyển lớp sinh viên hiện tại?"), QStringLiteral("lớp"))))
            return;
        // Nothing is moved in this command. It records the row as the list showed it, then the
        // code as a list of one in gDSSV, and raises gChuyenSV last, after the question and this
        // step have both passed. The target is picked afterwards.
        if (!chooseListed(m, 1, m.currentListRow(1, chuaChonSV())))
            return;
        gDSSV = db::codelist::make({gMaSVChon});
        gChuyenSV = true;
    });
    add("mnuHS_Tinhtrang", names({"frmDS", "frmTinhtrang"}), {}, [](frmMain &m) {
        const QString code = m.currentStudent();
        if (code.isEmpty())
            return;
        // Cleared so that a confirmation from an earlier dialog cannot count. The list is loaded
        // again only if ShowModal answers true and the dialog has set the flag, so a cancel leaves
        // the list and its cursor as they were.
        gDongY = false;
        if (m.ShowModal(QStringLiteral("frmTinhtrang"), {{QStringLiteral("MaSV"), code}}) && gDongY)
            mainlists::call(m.listWindow(1), QStringLiteral("LoadDanhsach"));
    });
    add("mnuHS_HP_ThuHP", names({"frmThuHocphi"}), {}, [](frmMain &m) {
        // gMaSVChon is taken as it stands. currentStudent is not called, so the row under the
        // cursor is not read here and frmDS does not appear among the forms this command needs.
        gMaSVThu = gMaSVChon;
        m.ShowModal(QStringLiteral("frmThuHocphi"));
    });
    add("mnuHS_HP_ThuKK", names({"frmThuKhoankhac"}), {}, [](frmMain &m) {
        gMaSVThu = gMaSVChon;
        m.ShowModal(QStringLiteral("frmThuKhoankhac"));
    });

    // ----- the section list's menu -----
    add("mnuSV_XoaSV", names({"frmDSLHP"}), {},
        [](frmMain &m) { called(mainlists::call(m.listWindow(2), QStringLiteral("cmdDel_Click"))); });
    const auto sectionRow = [](frmMain &m, bmSheet *list, int row, const QString &tenlop) {
        // The section key as suffix makes the entry stand for one enrolment, not just for a
        // student. The exam-list commands need both halves to find the section or the exam room.
        personRow(m, 2, list, row, tenlop, m.GridDSLHP, gKeyLHP);
    };
    add("mnuSV_DSChon", names({"frmDSLHP"}), {}, [sectionRow](frmMain &m) {
        // A section key has twelve characters, a course key ten. The full length matters here
        // because this key becomes the second half of each entry.
        if (gKeyLHP.size() != 12) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
            return;
        }
        const int row = m.currentListRow(2, chuaChonSV());
        if (!row)
            return;
        sectionRow(m, mainlists::grid(m.listWindow(2)), row,
                   modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), gKeyLHP, QStringLiteral("Tenlop")));
        m.GridDSLHP->setRow(m.GridDSLHP->Rows());
    });
    add("mnuSV_DSChonAll", names({"frmDSLHP"}), {}, [sectionRow](frmMain &m) {
        if (gKeyLHP.size() != 12) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn lớp học phần."));
            return;
        }
        const QString tenlop =
            modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), gKeyLHP, QStringLiteral("Tenlop"));
        replaceChosen(m, 2, m.GridDSLHP, [&](bmSheet *list, int r) { sectionRow(m, list, r, tenlop); });
    });

    // ----- the teacher list's menu -----
    const auto teacherRow = [](frmMain &m, bmSheet *list, int row, const QString &donvi) {
        // The teacher's code comes from the default column 2, and without a suffix it is the whole
        // key of the entry.
        personRow(m, 3, list, row, donvi, m.GridDSGV, QString());
    };
    add("mnuGV_Chitiet", names({"frmDSGV", "frmHosoGV"}), {}, [](frmMain &m) {
        // The empty warning keeps currentListRow silent, so that the one message below covers both
        // cases: no current row, and a unit key that is not three characters long.
        const int row = m.currentListRow(3, QString());
        if (!row || gKeyDV.size() != 3) {
            modMessage::MsgWarning(chuaChonGV());
            return;
        }
        const QString code = mainlists::grid(m.listWindow(3))->CellText(row, 2);
        // frmHosoGV is opened without arguments, so the teacher has to be in gMaGVChon before
        // OpenChild is called.
        gMaGVChon = code;
        m.OpenChild(QStringLiteral("frmHosoGV"),
                    recordCaption(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), code, QStringLiteral("Gv ")));
    });
    add("mnuGV_Save", names({"frmDSGV"}), {}, [](frmMain &m) {
        saveCurrentRow(m, 3, chuaChonGV());
    });
    add("mnuGV_New", names({"frmDSGV"}), {}, [](frmMain &m) {
        if (gKeyDV.size() != 3) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn đơn vị."));
            return;
        }
        called(mainlists::call(m.listWindow(3), QStringLiteral("ThemHoso")));
    });
    add("mnuGV_Del", names({"frmDSGV"}), {}, [](frmMain &m) {
        const int row = m.currentListRow(3, chuaChonGV());
        if (!row)
            return;
        bmSheet *list = mainlists::grid(m.listWindow(3));
        const QString code = list->CellText(row, 2);
        // Related data is looked for before the user is asked, so the question appears only for a
        // teacher who may be deleted. A list window without TontaiDulieuGV stops the command,
        // since it could not tell whether such data exists.
        QVariant busy;
        if (!called(mainlists::call(m.listWindow(3), QStringLiteral("TontaiDulieuGV"), {code}, &busy)))
            return;
        if (busy.toBool()) {
            modMessage::MsgWarning(QStringLiteral("Không thể xóa vì tồn tại dữ liệu liên quan."));
            return;
        }
        if (!modMessage::MsgYesNo(QStringLiteral("Bạn muốn xóa giáo viên hiện tại?")))
            return;
        // Read as for students: no answer counts as done and only an explicit false keeps the row.
        QVariant deleted;
        if (!called(mainlists::call(m.listWindow(3), QStringLiteral("XoaGV"), {code}, &deleted)) || (deleted.isValid() && !deleted.toBool()))
            return;
        removeListRow(list, row);
    });
    add("mnuGV_TKBTuan", names({"frmDSGV", "frmTKBTuanGV"}), {}, [](frmMain &m) {
        if (m.currentListRow(3, chuaChonGV()))
            m.ShowModal(QStringLiteral("frmTKBTuanGV"));
    });
    add("mnuGV_ChuyenDV", names({"frmDSGV"}), {}, [](frmMain &m) {
        const int row = m.currentListRow(3, chuaChonGV());
        if (!row)
            return;
        if (!modMessage::MsgYesNo(moveQuestion(QStringLiteral("Bạn muốn chuyển giáo viên hiện tại?"), QStringLiteral("đơn vị"))))
            return;
        // The teacher's code is noted before the row is recorded for the move. gDSGV and the flag
        // gChuyenGV follow only if chooseListed succeeds, the same order as for a student's change
        // of class.
        gMaGVChon = mainlists::grid(m.listWindow(3))->CellText(row, 2);
        if (!chooseListed(m, 3, row))
            return;
        gDSGV = db::codelist::make({gMaGVChon});
        gChuyenGV = true;
    });
    add("mnuGV_DSLopHP", names({"frmDSGV", "frmGiaovienLopHP"}), {}, [](frmMain &m) {
        if (!m.currentListRow(3, chuaChonGV()))
            return;
        // The term is set anew each time the dialog is opened from here, so one left in gMaHK by
        // another command is not used.
        gMaHK = modDiem::HockyHientai();
        m.ShowModal(QStringLiteral("frmGiaovienLopHP"));
    });
    add("mnuGV_DSChon", names({"frmDSGV"}), {}, [teacherRow](frmMain &m) {
        const int row = m.currentListRow(3, chuaChonGV());
        if (!row)
            return;
        teacherRow(m, mainlists::grid(m.listWindow(3)), row, GetTenDonvi(gKeyDV));
        m.GridDSGV->setRow(m.GridDSGV->Rows());
    });
    add("mnuGV_DSChonAll", names({"frmDSGV"}), {}, [teacherRow](frmMain &m) {
        if (gKeyDV.size() != 3) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn bộ phận."));
            return;
        }
        const QString donvi = GetTenDonvi(gKeyDV);
        replaceChosen(m, 3, m.GridDSGV, [&](bmSheet *list, int r) { teacherRow(m, list, r, donvi); });
    });

    // ----- the room list's menu -----
    for (const char *key : {"mnuPH_New", "mnuPH_Save", "mnuPH_Del", "mnuPH_TKB", "mnuPH_Move"}) {
        // mid(6) drops the prefix mnuPH_, so mnuPH_New calls cmdNew_Click in the room window and
        // mnuPH_TKB calls cmdTKB_Click. A new key in this list needs a method there with the
        // matching name; without it the user gets the message from called().
        const QString button = QStringLiteral("cmd") + QString::fromLatin1(key).mid(6) + QStringLiteral("_Click");
        add(key, names({"frmDSPH"}), {}, [button](frmMain &m) { called(mainlists::call(m.listWindow(4), button)); });
    }
    const auto roomRow = [](frmMain &m, bmSheet *list, int row, const QString &group) {
        // Column 3 is what the chosen list shows, with the group in brackets, and column 2 is the
        // key. Unlike personRow this passes no details of the row, as no command here moves rooms
        // by a chosen list.
        m.AddChosenRow(m.GridDSPH, list->CellText(row, 3) + QStringLiteral(" (") + group + QLatin1Char(')'),
                       list->CellText(row, 2));
    };
    const auto groupName = [] {
        return modGlobal::GetFieldValue(QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), gKeyNP, QStringLiteral("Nhomphong"));
    };
    add("mnuPH_DSChon", names({"frmDSPH"}), {}, [roomRow, groupName](frmMain &m) {
        const int row = m.currentListRow(4, QStringLiteral("Chưa chọn phòng học."));
        if (!row)
            return;
        roomRow(m, mainlists::grid(m.listWindow(4)), row, groupName());
        m.GridDSPH->setRow(m.GridDSPH->Rows());
    });
    add("mnuPH_DSChonAll", names({"frmDSPH"}), {}, [roomRow, groupName](frmMain &m) {
        if (gKeyNP.size() != 3) {
            modMessage::MsgWarning(QStringLiteral("Chưa chọn nhóm phòng."));
            return;
        }
        const QString group = groupName();
        replaceChosen(m, 4, m.GridDSPH, [&](bmSheet *list, int r) { roomRow(m, list, r, group); });
    });

    // ----- the chosen lists' menus -----
    const auto clearList = [&add](const char *key, int tab) {
        add(key, {}, {}, [tab](frmMain &m) { m.chosenList(tab)->ClearRows(); });
    };
    const auto removeRow = [&add](const char *key, int tab) {
        add(key, {}, {}, [tab](frmMain &m) {
            bmSheet *g = m.chosenList(tab);
            const int row = g->Row();
            // Row 0 means that nothing is selected, and a row beyond the end can no longer be
            // removed. Both get the same message instead of a call to RemoveRow.
            if (row <= 0 || row > g->Rows()) {
                modMessage::MsgWarning(QStringLiteral("Chưa chọn phần tử."));
                return;
            }
            g->RemoveRow(row);
        });
    };
    clearList("mnuDS_XoaDS", 1);
    removeRow("mnuDS_XoaPT", 1);
    clearList("mnuDSLHP_XoaDS", 2);
    removeRow("mnuDSLHP_XoaPT", 2);
    clearList("mnuDSGV_XoaDS", 3);
    removeRow("mnuDSGV_XoaPT", 3);
    clearList("mnuDSPH_XoaDS", 4);
    removeRow("mnuDSPH_XoaPT", 4);

    add("mnuDS_theSV", {}, names({"ShowRptInThe"}), [](frmMain &m) {
        if (!m.KiemtraDSChon(1))
            return;
        // The report gets no arguments from here, so the preparation from the chosen list has to
        // be finished before RunReport is called.
        m.TaoDanhsachTimkiem();
        gMaNDBaocao = QStringLiteral("BC_THESV");
        m.RunReport(QStringLiteral("ShowRptInThe"));
    });
    add("mnuDS_Dangky", names({"frmDangkyMul"}), {}, [](frmMain &m) {
        if (!m.KiemtraDSChon(8))
            return;
        // The list travels in memory: no other workstation can change it.
        // Who each student is goes with him, as the list showed him: the
        // registration compares it.
        QVector<persons::Identity> shown;
        // One identity is made for each row of the chosen list, so a student without known details
        // is still passed on and not dropped unnoticed.
        for (const modMain::Shown &row : m.chosenShown(m.GridDS)) {
            persons::Identity codeAlone; // carried without who he is: refused
            codeAlone.code = row.code;
            shown << row.person.value_or(codeAlone);
        }
        m.ShowModal(QStringLiteral("frmDangkyMul"),
                    {{QStringLiteral("Students"), m.DSSVChon()}, {QStringLiteral("Shown"), personshown::encode(shown)}});
    });
    add("mnuDS_Hoso", names({"frmFilter"}), {}, [](frmMain &m) {
        if (!m.KiemtraDSChon(1))
            return;
        gDSSV = m.DSSVChon();
        handOverStudents(gDSSV);
        // One record list shows the chosen list; brought forward, it shows the list as it is now.
        for (QWidget *w : modHethong::loadedForms()) {
            // The property marks the record window that was opened from the chosen list. Windows
            // that mnuCC_FilterHS opens use the same form but lack the mark, so they are passed
            // over and keep their own students.
            if (!w->property("chosenList").toBool())
                continue;
            // The method is found by its name at run time. ShowStudents must stay invokable with a
            // single QString, as the compiler would not notice a change.
            QMetaObject::invokeMethod(w, "ShowStudents", Q_ARG(QString, gDSSV));
            if (auto *sub = qobject_cast<QMdiSubWindow *>(w->parentWidget()))
                m.MDITab->setActiveSubWindow(sub);
            w->raise();
            return;
        }
        // The mark is set after opening, so that the loop above finds this window at the next
        // choice. A null result is left unmarked.
        if (QWidget *w = m.OpenChild(QStringLiteral("frmFilter"), QStringLiteral("Danh mục hồ sơ")))
            w->setProperty("chosenList", true);
    });
    add("mnuDS_TKTKBSV", names({"frmTKBThongkeSV"}), {}, [](frmMain &m) {
        if (!m.KiemtraDSChon(0))
            return;
        gDSSV = m.DSSVChon();
        m.OpenChild(QStringLiteral("frmTKBThongkeSV"), QStringLiteral("Thống kê TKB SV"));
    });
    // Transcripts of a term or a school year, after their picker; the lists
    // are built after the picker closes, whether or not it was confirmed.
    const auto pickedTranscript = [&add](const char *key, StudentSource source, int n, const char *right, const char *picker,
                                         const char *routine, void (*show)(const QString &)) {
        // Right and picker are copied as text. routine and show are stored as plain pointers,
        // which works because the callers pass string literals and functions that exist as long as
        // the program.
        const QString r = QLatin1String(right), p = QLatin1String(picker);
        add(key, {p}, {QLatin1String(routine)}, [=](frmMain &m) {
            if (!source.check(m, n))
                return;
            gMaNDBaocao = r;
            // For mnuDS_BDSVHK the steps are KiemtraDSChon(3), the picker frmHocky, the student
            // list and then ShowRptBDSinhvienHK. The flag is cleared just before the picker, so
            // only its own confirmation lets the last step run.
            gDongY = false;
            m.ShowModal(p);
            source.build(m);
            if (gDongY)
                groupReport(routine, show);
        });
    };
    // The whole-course transcript and the certificate of study results: one level only.
    const auto plainTranscript = [&add](const char *key, StudentSource source, int n, const char *right, const char *routine,
                                        void (*show)(const QString &)) {
        const QString r = QLatin1String(right);
        add(key, {}, {QLatin1String(routine)}, [=](frmMain &m) {
            if (!source.check(m, n))
                return;
            // There is no picker to wait for, so the list is built directly after the check and
            // groupReport runs without looking at gDongY.
            source.build(m);
            gMaNDBaocao = r;
            groupReport(routine, show);
        });
    };
    // Transcripts of both levels: the level of the class tree's node picks the form.
    const auto levelTranscript = [&add](const char *key, StudentSource source, const char *rightC, const char *routineC,
                                        void (*showC)(const QString &), const char *rightT, const char *routineT,
                                        void (*showT)(const QString &), bool allCourses) {
        const QString rc = QLatin1String(rightC), rt = QLatin1String(rightT);
        add(key, {}, {QLatin1String(routineC), QLatin1String(routineT)}, [=](frmMain &m) {
            if (!source.check(m, 6))
                return;
            source.build(m);
            // Only the BDSVHT pair passes true here. It drops a course list that an earlier
            // command may have left in gDSHocphan; the other transcripts leave that global
            // untouched.
            if (allCourses)
                gDSHocphan.clear();
            // Read from the class tree's key even when the students come from the chosen list, so
            // the tree's node and the list should be of the same level. Small letters are
            // accepted; a first letter other than C or T prints nothing.
            const QString level = gKeyLSH.left(1).toUpper();
            if (level == QLatin1String("C")) {
                gMaNDBaocao = rc;
                groupReport(routineC, showC);
            } else if (level == QLatin1String("T")) {
                gMaNDBaocao = rt;
                groupReport(routineT, showT);
            }
        });
    };
    // Makes the same seven commands twice: with mnuDS_ for the chosen list and with mnuBC_ for the
    // class tree, for example mnuDS_BDSVHK and mnuBC_BDSVHK. The number reaches only the term and
    // year transcripts; the others pass their own.
    for (const auto &[prefix, source, n] : {std::tuple{"mnuDS_", kChosenStudents, 3}, std::tuple{"mnuBC_", kClassStudents, 8}}) {
        const QByteArray keyPrefix(prefix);
        // The joined key is a temporary that lives until the end of the call it is used in. That
        // is long enough, because add copies it into the row; a helper must not keep this pointer
        // in its closure.
        const auto k = [&keyPrefix](const char *rest) { return keyPrefix + rest; };
        const StudentSource src = source;
        pickedTranscript(k("BDSVHK").constData(), src, n, "BC_BDSVHK", "frmHocky", "ShowRptBDSinhvienHK", &modRpt::ShowRptBDSinhvienHK);
        pickedTranscript(k("BDSVNH").constData(), src, n, "BC_BDSVNH", "frmNamhoc", "ShowRptBDSinhvienNH", &modRpt::ShowRptBDSinhvienNH);
        plainTranscript(k("BDSVQT").constData(), src, 1, "BC_BDSVQT", "ShowRptBDSinhvienQT", &modRpt::ShowRptBDSinhvienQT);
        levelTranscript(k("BDSVTL").constData(), src, "BC_BDSVTL", "ShowRptBDSinhvienTL", &modRpt::ShowRptBDSinhvienTL, "BC_BDSVTLTHS",
                        "ShowRptBDSinhvienTLThS", &modRpt::ShowRptBDSinhvienTLThS, false);
        levelTranscript(k("BDSVHT").constData(), src, "BC_BDSVHT", "ShowRptBDSinhvienHT", &modRpt::ShowRptBDSinhvienHT, "BC_BDSVHTTHS",
                        "ShowRptBDSinhvienHTThS", &modRpt::ShowRptBDSinhvienHTThS, true);
        levelTranscript(k("BDSVTN").constData(), src, "BC_BDSVTN", "ShowRptBDSinhvienTN", &modRpt::ShowRptBDSinhvienTN, "BC_BDSVTNTHS",
                        "ShowRptBDSinhvienTNThS", &modRpt::ShowRptBDSinhvienTNThS, false);
        plainTranscript(k("GCNKQHT").constData(), src, 1, "BC_GCNKQHT", "ShowRptChungnhanKQHT", &modRpt::ShowRptChungnhanKQHT);
    }
    // The registration results of the classes under the node, for a term.
    pickedTranscript("mnuBC_KqDangky", kClassStudents, 8, "BC_KQDKH", "frmHocky", "ShowRptKQDangkyhoc", &modRpt::ShowRptKQDangkyhoc);
    add("mnuDS_Chuyenlop", {}, {}, [](frmMain &m) {
        if (!m.KiemtraDSChon(8))
            return;
        if (!modMessage::MsgYesNo(moveQuestion(QStringLiteral("Bạn muốn chuyển lớp các sinh viên hiện tại?"), QStringLiteral("lớp"))))
            return;
        gDSSV = m.DSSVChon();
        // The same hand-over as for a single student, but with every chosen row and with true as
        // the second value. The flag is again raised last.
        modMain::gChuyenTu = {m.chosenShown(m.GridDS), true};
        gChuyenSV = true;
    });
    // Certificates of the listed students, with the column widths of their report.
    const auto certificate = [&add](const char *key, const char *right, const char *widths, const char *routine) {
        const QString r = QLatin1String(right), w = QLatin1String(widths), s = QLatin1String(routine);
        add(key, {}, {s}, [=](frmMain &m) {
            if (!m.KiemtraDSChon(1))
                return;
            gDSSV = m.DSSVChon();
            gMaNDBaocao = r;
            // The widths are loaded before the report is built. An empty name skips this step and
            // leaves the widths as they are.
            if (!w.isEmpty())
                modGlobal::LoadDorongcot(w);
            m.RunReport(s, {{QStringLiteral("DSSV"), gDSSV}});
        });
    };
    certificate("mnuDS_GiayCN", "BC_GCN", "GCN", "ShowRptChungnhan");
    certificate("mnuDS_GiayCN2", "BC_GCN2", "GCN2", "ShowRptChungnhan2");
    add("mnuDS_GiayCNTNTT", {}, names({"ShowRptChungnhanTNTT"}), [](frmMain &m) {
        if (!m.KiemtraDSChon(1))
            return;
        // Only the chosen students with the flag Totnghiep are kept, so the list can come out
        // empty although the check above has passed. That is why it is compared with the empty
        // quoted list before its first code is read for the level.
        gDSSV = m.DSSVChon(QStringLiteral("Totnghiep"));
        if (gDSSV == QLatin1String("''")) {
            modMessage::MsgWarning(QStringLiteral("Không có sinh viên tốt nghiệp."));
            return;
        }
        const QString level = levelOf(gDSSV);
        if (level == QLatin1String("C")) {
            gMaNDBaocao = QStringLiteral("BC_GCNTNTT");
            modGlobal::LoadDorongcot(QStringLiteral("GCNTNTT"));
            m.RunReport(QStringLiteral("ShowRptChungnhanTNTT"), {{QStringLiteral("DSSV"), gDSSV}});
        } else if (level == QLatin1String("T")) {
            gMaNDBaocao = QStringLiteral("BC_GCNTNTHS");
            // This routine is not among the reports of the row, so commandAvailable does not ask
            // for it and the command stays usable for level C without it. It is looked up here
            // instead, before the column widths are changed.
            if (!report::findShowRoutine(QStringLiteral("ShowRptChungnhanTNThS"))) {
                modMessage::MsgWarning(QStringLiteral("Chức năng này chưa có trong chương trình."));
                return;
            }
            modGlobal::LoadDorongcot(QStringLiteral("GCNTNTHS"));
            m.RunReport(QStringLiteral("ShowRptChungnhanTNThS"), {{QStringLiteral("DSSV"), gDSSV}});
        }
    });
    const auto summary = [&add](const char *key, const char *form) {
        const QString f = QLatin1String(form);
        add(key, {f}, {}, [f](frmMain &m) {
            if (!m.KiemtraDSChon(6))
                return;
            // The dialog is opened without arguments, so both lists have to be ready beforehand.
            // Students and classes are both taken from the chosen list, not from the class tree.
            gDSSV = m.DSSVChon();
            gDSLop = m.DSLopChon();
            m.ShowModal(f);
        });
    };
    summary("mnuDS_BTKHK", "frmOptTongketHK");
    summary("mnuDS_BTKNH", "frmOptTongketNH");
    summary("mnuDS_BTKTL", "frmOptTongketTL");
    // The same sheets from the class tree: the listed students of the classes under a major or below.
    const auto classSheet = [&add](const char *key, const char *form) {
        const QString f = QLatin1String(form);
        add(key, {f}, {}, [f](frmMain &m) {
            if (!m.SelectDSLop(6, true))
                return;
            // SelectDSLop has already filled gDSLop, so only the students have to be worked out
            // from it. The same dialogs thus find both globals set, as with the chosen list.
            gDSSV = modMain::DSSVLop(gDSLop);
            m.ShowModal(f);
        });
    };
    classSheet("mnuBC_BTKHK", "frmOptTongketHK");
    classSheet("mnuBC_BTKNH", "frmOptTongketNH");
    classSheet("mnuBC_BTKTL", "frmOptTongketTL");
    // Master's decisions and lists: optionally only the students admitted to
    // the defence or graduated, and only for the master's level.
    const auto masters = [&add](const char *key, const char *flag, const char *right, const char *widths, const char *routine) {
        const QString f = QLatin1String(flag), r = QLatin1String(right), w = QLatin1String(widths), s = QLatin1String(routine);
        add(key, {}, {s}, [=](frmMain &m) {
            if (!m.KiemtraDSChon(3))
                return;
            // The flag narrows the chosen students: BaoveLV or Totnghiep, or no narrowing if it is
            // empty. Only a narrowed list is tested for being empty, since the check above has
            // already looked at the chosen list itself.
            gDSSV = m.DSSVChon(f);
            if (!f.isEmpty() && gDSSV == QLatin1String("''")) {
                modMessage::MsgWarning(f == QLatin1String("Totnghiep")
                                           ? QStringLiteral("Không có sinh viên tốt nghiệp.")
                                           : QStringLiteral("Không có sinh viên được bảo vệ luận văn."));
                return;
            }
            // This comes after the test for an empty list, because levelOf needs a first code to
            // read. Widths and the report code are set only for a list that has passed both.
            if (levelOf(gDSSV) != QLatin1String("T")) {
                modMessage::MsgWarning(QStringLiteral("Chỉ áp dụng cho bậc Thạc sĩ."));
                return;
            }
            gMaNDBaocao = r;
            modGlobal::LoadDorongcot(w);
            m.RunReport(s, {{QStringLiteral("DSSV"), gDSSV}});
        });
    };
    masters("mnuDS_QDHoidongCLV", "BaoveLV", "BC_QDHDCLV", "QDHDCLV", "ShowRptQDHoidongCLV");
    masters("mnuDS_QDDetaiLV", "", "BC_QDGDTLV", "QDGDTLV", "ShowRptQDGiaodetaiLV");
    masters("mnuDS_QDDetaiLVDS", "", "BC_QDGDTLVDS", "QDGDTLVDS", "ShowRptQDGiaodetaiLVDS");
    masters("mnuDS_QDTotnghiepDS", "Totnghiep", "BC_QDCNTNDS", "QDCNTNDS", "ShowRptQDTotnghiepDS");
    masters("mnuDS_QDHoidongCLVDS", "BaoveLV", "BC_QDHDCLVDS", "QDHDCLVDS", "ShowRptQDHoidongCLVDS");
    masters("mnuDS_TMHDCLV", "BaoveLV", "BC_TMHDTHS", "TMHDTHS", "ShowRptThumoiHDThS");

    // Exam lists of the chosen section students.
    for (int lan = 1; lan <= 2; ++lan) {
        // The attempt as text serves as the Lanthi argument and as the end of a column name
        // further down. The closures keep a copy, since the loop variable is gone when they run.
        const QString n = QString::number(lan);
        add(lan == 1 ? "mnuDSLHP_DSthiL1" : "mnuDSLHP_DSthiL2", {}, names({"ShowRptDSThiLHP"}), [n](frmMain &m) {
            // Both guards answer true when the command must stop. Only after them may the first
            // row stand for the whole list: its key without the first twelve characters is the
            // section that the report prints.
            if (m.DSLHPRong() || m.KhacLopHP())
                return;
            gMaNDBaocao = QStringLiteral("BC_DSTHI");
            modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
            m.RunReport(QStringLiteral("ShowRptDSThiLHP"), {{QStringLiteral("MaLHP"), m.GridDSLHP->CellData(1, 1).mid(12)},
                                                             {QStringLiteral("Lanthi"), n},
                                                             {QStringLiteral("DSSV"), m.DSSVChonLHP()}});
        });
        add(lan == 1 ? "mnuDSLHP_DSthiL1Phong" : "mnuDSLHP_DSthiL2Phong", {}, names({"ShowRptDSThiPhong"}), [n](frmMain &m) {
            if (m.DSLHPRong() || m.KhacPhongthi(n.toInt()))
                return;
            // The key of the first row is cut into the student, its first twelve characters, and
            // the section, the rest. The pair finds one enrolment, and the attempt picks the
            // column: MaPT1 for attempt 1, MaPT2 for attempt 2.
            const QString data = m.GridDSLHP->CellData(1, 1);
            const QString room = modGlobal::GetFieldValue2(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaSV"), data.left(12),
                                                           QStringLiteral("MaLHP"), data.mid(12), QStringLiteral("MaPT") + n);
            gMaNDBaocao = QStringLiteral("BC_DSTHI");
            modGlobal::LoadDorongcot(QStringLiteral("DSTHI"));
            m.RunReport(QStringLiteral("ShowRptDSThiPhong"), {{QStringLiteral("MaPT"), room},
                                                               {QStringLiteral("Lanthi"), n},
                                                               {QStringLiteral("DSSV"), m.DSSVChonLHP()}});
        });
    }
    add("mnuDSLHP_DSthiGDL1", {}, names({"ShowRptDSThiGD1LHP"}), [](frmMain &m) {
        if (m.DSLHPRong() || m.KhacLopHP())
            return;
        const QString section = m.GridDSLHP->CellData(1, 1).mid(12);
        // The sheet needs the section's formula. Without one the command stops with a message,
        // whereas the version for an exam room lets the user choose a formula.
        const QString formula = modGlobal::GetFieldValue(QStringLiteral("LopHP"), QStringLiteral("MaLHP"), section, QStringLiteral("MaCT1"));
        if (formula.isEmpty()) {
            modMessage::MsgWarning(QStringLiteral("Công thức điểm của lớp không phù hợp."));
            return;
        }
        // The setting goes through a number and back to text, so 03 becomes 3 and text that is not
        // a number becomes 0. If the setting is missing, 2 is used.
        const QString attempts = QString::number(
            modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("2")).toInt());
        gMaNDBaocao = QStringLiteral("BC_DSTHIGD1");
        m.RunReport(QStringLiteral("ShowRptDSThiGD1LHP"), {{QStringLiteral("MaLHP"), section},
                                                            {QStringLiteral("MaCT1"), formula},
                                                            {QStringLiteral("Solanthi"), attempts},
                                                            {QStringLiteral("Lanthi"), QStringLiteral("1")},
                                                            {QStringLiteral("DSSV"), m.DSSVChonLHP()}});
    });
    // The attempt-1 exam room of the first listed enrolment, with its sections'
    // one formula, else the one chosen in the options dialog.
    t << MenuCommand{QStringLiteral("mnuDSLHP_DSthiGDL1Phong"), names({"frmOptDSGDThi1"}), names({"ShowRptDSThiGD1Phong"}), [](frmMain &m) {
                         if (m.DSLHPRong() || m.KhacPhongthi(1))
                             return;
                         // The sheet keeps the count read now, whatever the dialog stores.
                         const QString attempts = QString::number(
                             modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("Solanthi"), QStringLiteral("2")).toInt());
                         gMaNDBaocao = QStringLiteral("BC_DSTHIGD1");
                         const QString data = m.GridDSLHP->CellData(1, 1);
                         const QString room = modGlobal::GetFieldValue2(QStringLiteral("SinhvienLopHP"), QStringLiteral("MaSV"), data.left(12),
                                                                        QStringLiteral("MaLHP"), data.mid(12), QStringLiteral("MaPT1"));
                         QString formula = modPhongthi::GetMaCT1Phongthi(room, 1);
                         // The dialog appears only if the room gives no formula of its own;
                         // otherwise its sections decide and nothing is asked.
                         if (formula.isEmpty()) {
                             modMessage::MsgWarning(QStringLiteral("Chọn công thức điểm cho phòng thi."));
                             std::unique_ptr<QWidget> w(forms::create(QStringLiteral("frmOptDSGDThi1")));
                             auto *d = qobject_cast<QDialog *>(w.get());
                             if (!d)
                                 return;
                             // The unique_ptr owns the dialog. If it also deleted itself on
                             // closing, it would be freed twice, so that attribute is switched off
                             // before exec.
                             w->setAttribute(Qt::WA_DeleteOnClose, false);
                             gDongY = false;
                             d->exec();
                             if (!gDongY)
                                 return;
                             // The dialog hands its choice back through the settings, under its
                             // own form name. It is read only after the confirmation, so a value
                             // stored earlier is not taken after a cancel.
                             formula = modDeclares::ReadIni(QStringLiteral("frmOptDSGDThi1"), QStringLiteral("MaCT1"), QString());
                         }
                         m.RunReport(QStringLiteral("ShowRptDSThiGD1Phong"), {{QStringLiteral("MaPT"), room},
                                                                              {QStringLiteral("MaCT1"), formula},
                                                                              {QStringLiteral("Solanthi"), attempts},
                                                                              {QStringLiteral("Lanthi"), QStringLiteral("1")},
                                                                              {QStringLiteral("DSSV"), m.DSSVChonLHP()}});
                     }};

    add("mnuDSGV_TKTKBGV", names({"frmTKBThongkeGV"}), {}, [](frmMain &m) {
        if (m.DSGVRong())
            return;
        gDSGV = m.DSGVChon();
        m.OpenChild(QStringLiteral("frmTKBThongkeGV"), QStringLiteral("Thống kê TKB GV"));
    });
    add("mnuDSGV_ChuyenDV", {}, {}, [](frmMain &m) {
        // Besides an empty list, KhacDonvi can stop the move before the question is asked. The
        // class move of chosen students has no such second guard.
        if (m.DSGVRong() || m.KhacDonvi())
            return;
        if (!modMessage::MsgYesNo(moveQuestion(QStringLiteral("Bạn muốn chuyển đơn vị các giáo viên hiện tại?"), QStringLiteral("đơn vị"))))
            return;
        gDSGV = m.DSGVChon();
        modMain::gChuyenTu = {m.chosenShown(m.GridDSGV), true};
        gChuyenGV = true;
    });
    add("mnuDSGV_PhulucHDGD", names({"frmHocky"}), names({"ShowRptPhulucHDGD"}), [](frmMain &m) {
        if (m.DSGVRong())
            return;
        gMaNDBaocao = QStringLiteral("BC_PLHDGD");
        gDongY = false;
        m.ShowModal(QStringLiteral("frmHocky"));
        // The report is run without arguments, so gDSGV has to hold the chosen teachers before
        // RunReport. mnuBC_PhulucHDGD prints the same report but fills gDSGV from the chosen
        // units.
        gDSGV = m.DSGVChon();
        if (gDongY)
            m.RunReport(QStringLiteral("ShowRptPhulucHDGD"));
    });
    add("mnuDSPH_TKTKBPH", names({"frmTKBThongkePH"}), {}, [](frmMain &m) {
        if (m.DSPHRong())
            return;
        gDSPH = m.DSPHChon();
        m.OpenChild(QStringLiteral("frmTKBThongkePH"), QStringLiteral("Thống kê TKB PH"));
    });

    // ----- tools -----
    const auto classTool = [&add](const char *key, const char *form, int level, const char *prefix) {
        // The form name is plain ASCII, but the prefix holds Vietnamese letters and has to be read
        // as UTF-8, or the caption would come out garbled.
        const QString f = QLatin1String(form), p = QString::fromUtf8(prefix);
        add(key, {f}, {}, [=](frmMain &m) {
            // level goes to SelectDSLop unchanged, and the node text is added to the caption only
            // after the selection has passed.
            if (m.SelectDSLop(level, true))
                m.OpenChild(f, p + m.SelectedNodeText());
        });
    };
    classTool("mnuCC_HocphiLSH", "frmHocphi", 3, "Thống kê học phí ");
    add("mnuCC_HocphiLHP", names({"frmHocphi_LopHP"}), {}, [](frmMain &m) {
        if (m.SelectDSLopHP(3, true))
            m.OpenChild(QStringLiteral("frmHocphi_LopHP"), QStringLiteral("Thống kê học phí ") + m.SelectedNodeTextLHP());
    });
    add("mnuCC_FilterHS", names({"frmFilter"}), {}, [](frmMain &m) {
        if (!m.SelectDSLop(3, true))
            return;
        gDSSV = modMain::DSSVLop(gDSLop);
        // The query has to be in the globals before the window opens. The window is not marked
        // with chosenList, so mnuDS_Hoso will not reuse it for the chosen students.
        handOverStudents(gDSSV);
        m.OpenChild(QStringLiteral("frmFilter"), QStringLiteral("Danh mục hồ sơ ") + m.SelectedNodeText());
    });
    classTool("mnuCC_ThongkeDK", "frmFilterDK", 3, "Thống kê dữ liệu ");
    classTool("mnuCC_TKSLmolop", "frmSoluongMolop", 0, "Thống kê mở lớp ");
    classTool("mnuCC_TKDangky", "frmDangkyThongke", 3, "Thống kê đăng ký ");
    add("mnuCC_TKLichPH", names({"frmTKBThongkePH"}), {}, [](frmMain &m) {
        if (!m.SelectDSNhomphong(true))
            return;
        gDSPH = modMain::DSPHNhomphong(gDSNhomphong);
        m.OpenChild(QStringLiteral("frmTKBThongkePH"), QStringLiteral("Thống kê TKB phòng"));
    });
    add("mnuCC_TKLichSV", names({"frmTKBThongkeSV"}), {}, [](frmMain &m) {
        // The current tab decides where the students come from: tab 1 takes the classes of the
        // class tree, tab 2 the sections of the section tree. Both branches leave gDSSV filled for
        // the same window; on another tab the command stops with a message.
        switch (m.currentTab()) {
        case 1:
            if (!m.SelectDSLop(6, true))
                return;
            gDSSV = modMain::DSSVLop(gDSLop);
            break;
        case 2:
            if (!m.SelectDSLopHP(10, true))
                return;
            gDSSV = modMain::DSSVLopHP(gDSLopHP);
            break;
        default:
            modMessage::MsgWarning(QStringLiteral("Phải chọn tổ chức lớp SH hoặc lớp HP."));
            return;
        }
        m.OpenChild(QStringLiteral("frmTKBThongkeSV"), QStringLiteral("Thống kê TKB SV"));
    });
    add("mnuCC_TKLichGV", names({"frmTKBThongkeGV"}), {}, [](frmMain &m) {
        if (!m.SelectDSDonvi(true))
            return;
        // SelectDSDonvi leaves the units in gDSDonvi, and the teachers are derived from them
        // before the window opens without arguments. The version for chosen teachers fills the
        // same global from its list.
        gDSGV = modMain::DSGVDonvi(gDSDonvi);
        m.OpenChild(QStringLiteral("frmTKBThongkeGV"), QStringLiteral("Thống kê TKB GV"));
    });
    add("mnuCC_TKGiangday", names({"frmGiaovienThongke"}), {}, [](frmMain &m) {
        if (m.SelectDSDonvi(true))
            m.OpenChild(QStringLiteral("frmGiaovienThongke"), QStringLiteral("TK giảng dạy"));
    });
    add("mnuCC_Email", names({"frmEmailSend"}), {}, [](frmMain &m) {
        // The addresses come from the chosen list that belongs to the current tab. On another tab
        // gThamso is emptied, so the dialog still opens but does not start with addresses, or
        // another command's value, left there before.
        switch (m.currentTab()) {
        case 1:
            gThamso = modMain::DSEmailSV(m.DSSVChon());
            break;
        case 2:
            gThamso = modMain::DSEmailSV(m.DSSVChonLHP());
            break;
        case 3:
            gThamso = modMain::DSEmailGV(m.DSGVChon());
            break;
        default:
            gThamso.clear();
            break;
        }
        m.ShowModal(QStringLiteral("frmEmailSend"));
    });
    return t;
}
