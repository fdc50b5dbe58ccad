/*
 * Decides which menu keys the signed-in account may use. A staff account is judged by a table that
 * ties right codes to keys, a teacher account by a fixed list of closed keys, and KeyAllowed
 * applies one or the other to a single key. MayRun is the longer path: it reads the held codes
 * through HeldRights, then puts the key and the groups above it through KeyAllowed. The account
 * comes from the globals gLaQuantri and gMaUser, so they must be set before HeldRights or MayRun
 * is called.
 */
#include "mainwindow/modMenu.h"

#include "shared/Globals.h"

namespace modMenu {

namespace {
QString s(const char *t)
{
    return QString::fromLatin1(t);
}
} // namespace

const QVector<RightRow> &RightRows()
{
    // Built once, on the first call, and shared from then on, so the returned reference stays
    // valid until the program ends.
    static const QVector<RightRow> rows = [] {
        QVector<RightRow> r;
        const auto row = [&r](std::initializer_list<const char *> codes, std::initializer_list<const char *> keys) {
            RightRow x;
            for (const char *c : codes)
                x.codes << s(c);
            for (const char *k : keys)
                x.keys << s(k);
            r << x;
        };
        row({"QL_HS_SV_ADD"}, {"mnuHS_NewSV"});
        row({"QL_HS_SV_DEL"}, {"mnuHS_DelSV"});
        // Saving opens for the edit right or the add right.
        row({"QL_HS_SV_EDT", "QL_HS_SV_ADD"}, {"mnuHS_SaveSV"});
        row({"QL_HS_SV_MOVE"}, {"mnuHS_Chuyenlop", "mnuDS_Chuyenlop"});
        row({"QL_HS_SV_COPY"}, {"mnuHS_Saochep", "mnuDS_Saochep"});
        row({"QL_DKHP"}, {"mnuHS_Dangky"});
        row({"TC_LHP_XOADS"}, {"mnuSV_XoaSV"});
        row({"QL_HS_GV_ADD"}, {"mnuGV_New"});
        row({"QL_HS_GV_DEL"}, {"mnuGV_Del"});
        row({"QL_HS_GV_EDT", "QL_HS_GV_ADD"}, {"mnuGV_Save"});
        row({"QL_HS_GV_MOVE"}, {"mnuGV_ChuyenDV", "mnuDSGV_ChuyenDV"});
        row({"DL_PH_ADD"}, {"mnuPH_New"});
        row({"DL_PH_DEL"}, {"mnuPH_Del"});
        // Saving a room opens for the add right alone.
        row({"DL_PH_ADD"}, {"mnuPH_Save"});
        row({"DL_PH_MOVE"}, {"mnuPH_Move"});
        row({"HT_RIGHT"}, {"mnuHT_Phanquyen"});
        row({"HT_NHATKY"}, {"mnuHT_Nhatky"});
        row({"QL_HP_NHAPHP"}, {"mnuQL_HP_ThuHP", "mnuHS_HP_ThuHP"});
        row({"QL_HP_NHAPKK"}, {"mnuQL_HP_ThuKK", "mnuHS_HP_ThuKK"});
        row({"CC_TKHP"}, {"mnuCC_HocphiLSH", "mnuCC_HocphiLHP"});
        row({"CC_TKSLML"}, {"mnuCC_TKSLmolop"});
        row({"CC_LOCHS"}, {"mnuCC_FilterHS"});
        row({"CC_TKHS"}, {"mnuCC_ThongkeDK"});
        row({"CC_TKTH"}, {"mnuCC_TKTonghop"});
        row({"CC_TKDK"}, {"mnuCC_TKDangky"});
        row({"CC_TKGD"}, {"mnuCC_TKGiangday"});
        row({"CC_TKTKB_SV"}, {"mnuCC_TKLichSV", "mnuDS_TKTKBSV"});
        row({"CC_TKTKB_GV"}, {"mnuCC_TKLichGV", "mnuDSGV_TKTKBGV"});
        row({"CC_TKTKB_PH"}, {"mnuCC_TKLichPH", "mnuDSPH_TKTKBPH"});
        // Pointing the workstation at another database server is an administrator's work.
        row({"HT_RIGHT"}, {"mnuHT_ConnectDB"});
        return r;
    }();
    return rows;
}

QSet<QString> RightBoundKeys()
{
    QSet<QString> out;
    for (const RightRow &r : RightRows())
        for (const QString &k : r.keys)
            out.insert(k);
    return out;
}

// A group can stand here for its items: mnuQL_HP_ThuHP is not in the list, but MayRun refuses it
// to a teacher when containers names mnuQL_HP as its group.
const QStringList &TeacherClosedKeys()
{
    static const QStringList keys = [] {
        QStringList k;
        for (const char *key :
             {"mnuHT_Phanquyen", "mnuHT_Lock",       "mnuHT_Nhatky",       "mnuQL_HP",          "mnuQL_KQ_NhapL1P",
              "mnuQL_KQ_NhapL2P", "mnuQL_KQ_NhapPhong", "mnuBCDsThi",       "mnuBC_BTK",          "mnuBC_BDSV",
              "mnuBC_KqDangky",  "mnuBC_BK",         "mnuBC_BangTN",       "mnuBC_Tuidethi",    "mnuBC_Tuibaithi",
              "mnuHS_Dangky",    "mnuHS_SaveSV",     "mnuHS_NewSV",        "mnuHS_DelSV",       "mnuHS_Chuyenlop",
              "mnuHS_Saochep",   "mnuHS_Tinhtrang",  "mnuHS_HP",           "mnuSV_XoaSV",       "mnuGV_Save",
              "mnuGV_New",       "mnuGV_Del",        "mnuGV_ChuyenDV",     "mnuPH_New",         "mnuPH_Save",
              "mnuPH_Del",       "mnuPH_Move",       "mnuDS_Dangky",       "mnuDS_GiayCN",      "mnuDS_GiayCNTNTT",
              "mnuDS_BDSV",      "mnuDS_theSV",      "mnuDS_Chuyenlop",    "mnuDS_Saochep",     "mnuDSLHP_DSthi",
              "mnuDSGV_ChuyenDV", "mnuDSGV_SaochepDV", "mnuCC_Phanlop",    "mnuCC_HocphiLSH",   "mnuCC_HocphiLHP",
              "mnuCC_TKDangky",  "mnuCC_TKSLmolop",  "mnuCC_TKGiangday",   "mnuCC_TKTonghop",
              // Teachers hold no administrator right.
              "mnuHT_ConnectDB"})
            k << s(key);
        return k;
    }();
    return keys;
}

QSet<QString> HeldRights()
{
    QSet<QString> out;
    // With the connection closed the set is empty, which refuses a staff account the keys in the
    // table and leaves the others open.
    if (!gLaQuantri || !gConnection.isOpen())
        return out;
    gConnection.forEach(QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok = 1"), {gMaUser},
                        [&out](const QSqlQuery &q) { out.insert(q.value(0).toString().toUpper()); });
    return out;
}

// For staff, a key that no row names is open, so a new item that needs a right must get a row in
// the table. With QL_HS_SV_ADD held, mnuHS_SaveSV is open through the second code of its row; with
// nothing held, bound is true at the end and the answer is false.
bool KeyAllowed(const QString &key, bool staff, const QSet<QString> &held)
{
    if (!staff)
        return !TeacherClosedKeys().contains(key);
    bool bound = false;
    for (const RightRow &r : RightRows()) {
        if (!r.keys.contains(key))
            continue;
        // One row without a held code does not settle the matter, as a later row may still open
        // the key.
        bound = true;
        for (const QString &code : r.codes)
            if (held.contains(code.toUpper()))
                return true;
    }
    return !bound;
}

bool MayRun(const QString &key, const std::function<QStringList(const QString &)> &containers)
{
    const QSet<QString> held = HeldRights();
    QStringList todo{key};
    QSet<QString> seen;
    while (!todo.isEmpty()) {
        const QString k = todo.takeLast();
        // A group reached by two ways is judged once, and groups that contain each other cannot
        // keep the loop running.
        if (seen.contains(k))
            continue;
        seen.insert(k);
        if (!KeyAllowed(k, gLaQuantri, held))
            return false;
        // Without a containers function the key alone is judged.
        if (containers)
            todo << containers(k);
    }
    return true;
}

} // namespace modMenu
