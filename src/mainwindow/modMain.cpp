#include "mainwindow/modMain.h"

#include "students/StudentList.h"
#include "shared/Globals.h"
#include "shared/PersonShown.h"
#include "shared/RecordText.h"
#include "shared/StaleRefusal.h"
#include "shared/db/CodeList.h"
#include "shared/db/Dialect.h"
#include "shared/db/Recordset.h"
#include "shared/modGlobal.h"
#include "shared/modDeclares.h"
#include "shared/db/LockedWrite.h"
#include "shared/db/OwnerLock.h"
#include "shared/modFillbar.h"
#include "shared/modHethong.h"
#include "shared/modHoso.h"
#include "startup/SchemaTables.h"
#include "startup/modSchema.h"
#include "students/rptInThe.h"

#include <QRegularExpression>
#include <QSqlRecord>

namespace modMain {

namespace {

bool exists(const QString &sql, const db::Params &params)
{
    return !gConnection.scalar(sql + QStringLiteral(" LIMIT 1"), params).isNull();
}

// How a tree shows each kind of node: its table, key, the column its text
// shows, the column of the node it hangs under (units and room groups) and
// how a refusal names it.
struct NodeKind {
    const char *table, *key, *text, *parent, *noun;
};

const NodeKind &nodeKind(Node node)
{
    static const NodeKind kinds[] = {
        {"Khoahoc", "MaKH", "Khoahoc", nullptr, "Khóa học"},   {"Nganhhoc", "MaNG", "Tennganh", nullptr, "Ngành"},
        {"Lop", "MaL", "Tenlop", nullptr, "Lớp"},              {"LopHP", "MaLHP", "Tenlop", nullptr, "Lớp học phần"},
        {"Donvi", "MaDV", "Donvi", "MaDVcha", "Đơn vị"},       {"Nhomphong", "MaNP", "Nhomphong", "MaNPcha", "Nhóm phòng"},
    };
    return kinds[int(node)];
}

// Under the delete's locks: the node still as its tree showed it, else the
// shared refusal naming it as the tree did.
void requireAsShown(Node node, const ShownNode &shown)
{
    const NodeKind &k = nodeKind(node);
    const QString text = shown.text.simplified();
    const QString what = QStringLiteral("%1 %2").arg(QString::fromUtf8(k.noun), text.isEmpty() ? shown.code : text);
    const QString notDone = QStringLiteral("Chưa xóa gì.");
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 = ?")
                                                   .arg(QLatin1String(k.text), k.parent ? QLatin1String(k.parent) : QStringLiteral("NULL"),
                                                        QLatin1String(k.table), QLatin1String(k.key)),
                                               {shown.code});
    if (rs.isEmpty())
        throw NodeChanged(refusal::text(what, refusal::Kind::Deleted, notDone));
    bool same = db::Value(rs.at(0, 0)).toString().simplified() == text;
    if (k.parent && shown.parent)
        same = same && db::Value(rs.at(0, 1)).toString().trimmed().compare(shown.parent->trimmed(), Qt::CaseInsensitive) == 0;
    if (node == Node::LopHP) {
        // What hangs on a section goes with it: as it was when the section was selected.
        if (!shown.rows)
            throw NodeChanged(QStringLiteral("Không biết %1 đã hiện những gì khi được chọn; hãy chọn lại lớp rồi xóa lại. %2")
                                  .arg(what, notDone));
        same = same && *shown.rows == SectionRows(shown.code);
    }
    if (!same)
        throw NodeChanged(refusal::text(what, refusal::Kind::Changed, notDone));
}

// "delete from table where column = code" for each step, children first, in
// one locked write, under the lock rule of every table it empties (the node's
// own row held for its delete). Under the locks the node is compared with
// what its tree showed, and the refusal tests run again: a row saved under
// the node since the user was asked stops the delete.
void cascade(Node node, const ShownNode &shown, std::initializer_list<std::pair<const char *, const char *>> steps)
{
    const QString &code = shown.code;
    db::WritePlan plan{QStringLiteral("the delete of a tree node"), {}, {}, {}};
    int left = int(steps.size());
    for (const auto &[table, column] : steps) {
        const QString t = QLatin1String(table);
        const std::optional<db::Owner> o = db::ownerOf(t);
        const auto how = --left == 0 ? db::dialect::RowLock::Delete : db::dialect::RowLock::Write;
        // The owners are the node itself, or those of the rows that hang on it.
        if (!o || o->byName() || o->key.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
            plan.writes.append(db::TableRows(t, QStringList{code}, how));
        else
            plan.writes.append(db::TableRows(t, QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?").arg(o->key, t, QLatin1String(column)),
                                             {code}, how));
    }
    db::lockedWrite(
        gConnection, plan,
        [&] {
            if (node == Node::Lop)
                modHoso::LockClassCodes(code);
            requireAsShown(node, shown);
            const QString refusal = DeleteRefusal(node, code);
            if (!refusal.isEmpty())
                throw DeleteRefused(refusal);
        },
        [&] {
            for (const auto &[table, column] : steps)
                gConnection.exec(QStringLiteral("DELETE FROM %1 WHERE %2 = ?").arg(QLatin1String(table), QLatin1String(column)),
                                 {code});
        });
}

// The first column of every row, as a quoted code list in the order returned.
QString quotedColumn(const QString &sql, const db::Params &params)
{
    QStringList codes;
    gConnection.forEach(sql, params, [&codes](const QSqlQuery &q) { codes << db::Value(q.value(0)).toString(); });
    return db::codelist::make(codes);
}

QString emails(const QString &table, const QString &key, const QString &list)
{
    db::Params params;
    const QStringList codes = db::codelist::parse(list);
    const QString in = db::codelist::in(gConnection, key, codes, params);
    // The addresses follow the order of the list, as the rows of a query have none.
    QHash<QString, QStringList> byCode;
    gConnection.forEach(QStringLiteral("SELECT %1, Email FROM %2 WHERE %3").arg(key, table, in), params,
                        [&byCode](const QSqlQuery &q) {
                            byCode[db::Value(q.value(0)).toString().toUpper()] << db::Value(q.value(1)).toString();
                        });
    QStringList out;
    QSet<QString> done;
    for (const QString &c : codes) {
        const QString k = c.toUpper();
        if (done.contains(k))
            continue;
        done.insert(k);
        for (const QString &address : byCode.value(k)) {
            const QString a = address.trimmed();
            if (IsMailAddress(a))
                out << a;
        }
    }
    return out.join(QStringLiteral(", "));
}

} // namespace

QString LogWindow()
{
    return QStringLiteral("Giao diện chính");
}

bool TontaiLopKhoa(const QString &maKH)
{
    return exists(QStringLiteral("SELECT 1 FROM Lop WHERE %1").arg(db::dialect::likeLiteral(QStringLiteral("MaL"))),
                  {db::dialect::likePrefix(maKH)});
}

bool TontaiLopNganh(const QString &keyNganh)
{
    // Level letter and major characters; the two course-year characters may be anything.
    return exists(QStringLiteral("SELECT 1 FROM Lop WHERE length(MaL) >= 6 AND substr(MaL, 1, 1) = ? AND substr(MaL, 4, 3) = ?"),
                  {keyNganh.left(1), keyNganh.right(3)});
}

bool TontaiSVLop(const QString &maL)
{
    return exists(QStringLiteral("SELECT 1 FROM Sinhvien WHERE MaL = ?"), {maL});
}

bool TontaiSVLopHP(const QString &maLHP)
{
    return exists(QStringLiteral("SELECT 1 FROM SinhvienLopHP WHERE MaLHP = ?"), {maLHP});
}

bool TontaiDonviCon(const QString &maDV)
{
    return exists(QStringLiteral("SELECT 1 FROM Donvi WHERE MaDVcha = ?"), {maDV});
}

bool TontaiGVDonvi(const QString &maDV)
{
    return exists(QStringLiteral("SELECT 1 FROM Giaovien WHERE MaDV = ?"), {maDV});
}

bool TontaiLopHPDonvi(const QString &maDV)
{
    return exists(QStringLiteral("SELECT 1 FROM LopHP WHERE MaDV = ?"), {maDV});
}

bool TontaiNhomphongCon(const QString &maNP)
{
    return exists(QStringLiteral("SELECT 1 FROM Nhomphong WHERE MaNPcha = ?"), {maNP});
}

bool TontaiPhongNhom(const QString &maNP)
{
    return exists(QStringLiteral("SELECT 1 FROM Phonghoc WHERE MaNP = ?"), {maNP});
}

QString DeleteRefusal(Node node, const QString &code)
{
    struct Refusal {
        bool (*test)(const QString &);
        const char *warning;
    };
    QVector<Refusal> tests;
    switch (node) {
    case Node::Khoahoc:
        tests = {{TontaiLopKhoa, "Không thể xóa vì còn chứa lớp."}};
        break;
    case Node::Nganh:
        tests = {{TontaiLopNganh, "Không thể xóa vì còn chứa lớp."}};
        break;
    case Node::Lop:
        tests = {{TontaiSVLop, "Không thể xóa vì còn chứa sinh viên."}};
        break;
    case Node::LopHP:
        tests = {{TontaiSVLopHP, "Không thể xóa vì tồn tại sinh viên."}};
        break;
    case Node::Donvi:
        tests = {{TontaiDonviCon, "Không thể xóa vì chứa đơn vị con."},
                 {TontaiGVDonvi, "Không thể xóa vì chứa giáo viên."},
                 {TontaiLopHPDonvi, "Không thể xóa vì chứa lớp học phần."}};
        break;
    case Node::Nhomphong:
        tests = {{TontaiNhomphongCon, "Không thể xóa vì chứa nhóm con."}, {TontaiPhongNhom, "Không thể xóa vì chứa phòng."}};
        break;
    }
    for (const Refusal &r : tests)
        if (r.test(code))
            return QString::fromUtf8(r.warning);
    return {};
}

QStringList SectionRows(const QString &maLHP)
{
    // The section's own columns and a count of each kind of row its Delete
    // removes with it; one read of one section.
    static const char *const hanging[] = {"Dangkyhoc",      "SinhvienLopHP", "KetquaLopHP1", "KetquaLopHP1DC", "KetquaLopHP2",
                                          "KetquaLopHP2DC", "Nhapdiem",      "TKB",          "t_ThongbaoLHP"};
    QString sql = QStringLiteral("SELECT Tenlop, MaHK, MaHP, MaGV, MaDV, MaKND, Hocphi, Soluong, Dadangky, LockDK, LockND, TKB");
    db::Params params;
    for (const char *t : hanging) {
        sql += QStringLiteral(", (SELECT count(*) FROM %1 WHERE MaLHP = ?)").arg(QLatin1String(t));
        params << maLHP;
    }
    params << maLHP;
    QStringList out;
    gConnection.forEach(sql + QStringLiteral(" FROM LopHP WHERE MaLHP = ?"), params, [&out](const QSqlQuery &q) {
        for (int i = 0; i < q.record().count(); ++i)
            out << db::Value(q.value(i)).toString();
    });
    return out;
}

void XoaKhoahoc(const ShownNode &node)
{
    cascade(Node::Khoahoc, node, {{"KhoaNganh", "MaKH"}, {"Khoahoc", "MaKH"}});
}

void XoaNganh(const ShownNode &node)
{
    cascade(Node::Nganh, node, {{"CTDT", "MaNG"}, {"KhoaNganh", "MaNG"}, {"NhomHPTCNganh", "MaNG"}, {"Chuyennganh", "MaNG"},
                   {"Nganhhoc", "MaNG"}});
}

void XoaLop(const ShownNode &node)
{
    cascade(Node::Lop, node, {{"CTDTLop", "MaL"}, {"NhomHPTCLop", "MaL"}, {"RightsLop", "MaL"}, {"Lop", "MaL"}});
}

void XoaLopHP(const ShownNode &node)
{
    cascade(Node::LopHP, node, {{"Dangkyhoc", "MaLHP"},
                    {"KetquaLopHP1", "MaLHP"},
                    {"KetquaLopHP1DC", "MaLHP"},
                    {"KetquaLopHP2", "MaLHP"},
                    {"KetquaLopHP2DC", "MaLHP"},
                    {"Nhapdiem", "MaLHP"},
                    {"RightsLopHP", "MaLHP"},
                    {"TKB", "MaLHP"},
                    {"t_ThongbaoLHP", "MaLHP"},
                    {"LopHP", "MaLHP"}});
}

void XoaDonvi(const ShownNode &node)
{
    cascade(Node::Donvi, node, {{"RightsDonvi", "MaDV"}, {"Donvi", "MaDV"}});
}

void XoaNhomphong(const ShownNode &node)
{
    cascade(Node::Nhomphong, node, {{"RightsNhomphong", "MaNP"}, {"Nhomphong", "MaNP"}});
}

QString DSSVLop(const QString &dsLop)
{
    db::Params params;
    const QString classes = db::codelist::in(gConnection, QStringLiteral("MaL"), dsLop, params);
    // The statuses the lists show, by the student list's one rule.
    QStringList statuses;
    for (int s : studentlist::ShownStatuses())
        statuses << QString::number(s);
    const QString shown = db::codelist::in(gConnection, QStringLiteral("Tinhtrang"), statuses, params);
    return quotedColumn(QStringLiteral("SELECT MaSV FROM Sinhvien WHERE %1 AND %2 ORDER BY MaL, TT, MaSV").arg(classes, shown),
                        params);
}

QString DSSVLopHP(const QString &dsLopHP)
{
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaLHP"), dsLopHP, params);
    return quotedColumn(QStringLiteral("SELECT MaSV FROM SinhvienLopHP WHERE %1 ORDER BY MaLHP, MaSV").arg(in), params);
}

QString DSGVDonvi(const QString &dsDonvi)
{
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaDV"), dsDonvi, params);
    return quotedColumn(QStringLiteral("SELECT MaGV FROM Giaovien WHERE %1 ORDER BY MaDV, TT, MaGV").arg(in), params);
}

QString DSPHNhomphong(const QString &dsNhomphong)
{
    db::Params params;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaNP"), dsNhomphong, params);
    return quotedColumn(QStringLiteral("SELECT MaPH FROM Phonghoc WHERE %1 ORDER BY MaNP, MaPH").arg(in), params);
}

QString DSPhongthiHocphan(const QString &maHK, const QString &maHP, int lan)
{
    // The table and column come from the attempt, never from outside.
    const QString n = lan == 2 ? QStringLiteral("2") : QStringLiteral("1");
    const QString column = QStringLiteral("MaPT") + n;
    return quotedColumn(QStringLiteral("SELECT %1 FROM Phongthi%2 WHERE %3 ORDER BY %1")
                            .arg(column, n, db::dialect::likeLiteral(column)),
                        {db::dialect::likePrefix(maHK + maHP)});
}

bool IsMailAddress(const QString &address)
{
    static const QRegularExpression re(QStringLiteral("^[^@\\s,;<>\"]+@[^@\\s,;<>\"]+$"));
    return re.match(address).hasMatch();
}

QString DSEmailSV(const QString &dsSV)
{
    return emails(QStringLiteral("Sinhvien"), QStringLiteral("MaSV"), dsSV);
}

QString DSEmailGV(const QString &dsGV)
{
    return emails(QStringLiteral("Giaovien"), QStringLiteral("MaGV"), dsGV);
}

Shown Shown::fromMap(const QVariantMap &map)
{
    Shown s;
    s.code = map.value(QStringLiteral("code")).toString();
    const auto field = [&map](const char *key) -> std::optional<QString> {
        const auto it = map.constFind(QLatin1String(key));
        if (it == map.cend())
            return std::nullopt;
        return it->toString();
    };
    s.owner = field("owner");
    s.name = field("name");
    s.person = personshown::take(map);
    return s;
}

namespace {

struct MoveKind {
    const char *table, *key, *owner; // the moved rows, their key and the column of what holds them
    const char *name;                // a room's name (persons: their identity)
    const char *logName;             // the column the log names a row by
    const char *right;
    Node target;                      // what they move into
    const char *noun;                 // how a refusal names the moved rows
    const char *notDone;
};

const MoveKind &moveKind(Move kind)
{
    static const MoveKind kinds[] = {
        {"Sinhvien", "MaSV", "MaL", nullptr, "MaSV", "QL_HS_SV_MOVE", Node::Lop, "Sinh viên", "Chưa chuyển sinh viên nào."},
        {"Giaovien", "MaGV", "MaDV", nullptr, "Hoten", "QL_HS_GV_MOVE", Node::Donvi, "Giáo viên", "Chưa chuyển giáo viên nào."},
        {"Phonghoc", "MaPH", "MaNP", "Tenphong", "Tenphong", "DL_PH_MOVE", Node::Nhomphong, "Phòng", "Chưa chuyển phòng."},
    };
    return kinds[int(kind)];
}

// How a refusal names a chosen row: as its list loaded it, a person by his
// name and number, a room by its name.
QString shownName(const Shown &s)
{
    if (s.person)
        return s.person->shown();
    const QString name = s.name.value_or(QString()).simplified();
    return name.isEmpty() ? s.code : QStringLiteral("\"%1\"").arg(name);
}

QStringList codesOf(const QVector<Shown> &chosen)
{
    QStringList codes;
    for (const Shown &s : chosen)
        codes << s.code;
    return codes;
}

struct Stored {
    QString owner, name;
    persons::Identity person;
};

bool sameAsShown(Move kind, const Shown &shown, const Stored &now)
{
    // A person is compared whole whatever his list showed; one whose list
    // carried no identity is not taken for whoever holds the code now.
    if (kind != Move::Room && (!shown.person || !shown.person->sameAs(now.person)))
        return false;
    const auto same = [](const std::optional<QString> &was, const QString &is, Qt::CaseSensitivity cs) {
        return !was || was->simplified().compare(is.simplified(), cs) == 0;
    };
    // Codes compare as the database does; a name is the name as written.
    return same(shown.owner, now.owner, Qt::CaseInsensitive) && same(shown.name, now.name, Qt::CaseSensitive);
}

// Under the move's lock: the target still as its tree showed it, held
// against its delete until the move commits.
void requireTarget(Move kind, const ShownNode &target)
{
    const MoveKind &m = moveKind(kind);
    const NodeKind &k = nodeKind(m.target);
    const QString text = target.text.simplified();
    const QString what = QStringLiteral("%1 %2").arg(QString::fromUtf8(k.noun), text.isEmpty() ? target.code : text);
    const db::Recordset rs = gConnection.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 = ?%4")
                                                   .arg(QLatin1String(k.text), QLatin1String(k.table), QLatin1String(k.key),
                                                        db::dialect::rowLockClause(gConnection, db::dialect::RowLock::Keep)),
                                               {target.code});
    if (rs.isEmpty())
        throw TargetChanged(refusal::text(what, refusal::Kind::Deleted, QString::fromUtf8(m.notDone)));
    if (!text.isEmpty() && db::Value(rs.at(0, 0)).toString().simplified() != text)
        throw TargetChanged(refusal::text(what, refusal::Kind::Changed, QString::fromUtf8(m.notDone)));
}

// The rows' columns a move compares: owner, log name, then a room's name or
// a person's identity.
QString comparedColumns(const MoveKind &k)
{
    return QStringLiteral("%1, %2, %3")
        .arg(QLatin1String(k.owner), QLatin1String(k.logName), k.name ? QLatin1String(k.name) : persons::columns());
}

// Under the move's locked write (the moved rows' locks, their own rule): the
// right, the target held against its delete, and every chosen row still as
// its list showed it. Returns the rows (in order number) with the names the
// log gives them.
QVector<QPair<QString, QString>> lockChosen(Move kind, const QVector<Shown> &chosen, const ShownNode &target)
{
    const MoveKind &k = moveKind(kind);
    const QString table = QLatin1String(k.table), key = QLatin1String(k.key);
    modDeclares::RequireRight({QLatin1String(k.right)});
    requireTarget(kind, target);
    db::Params params;
    const QString in = db::codelist::in(gConnection, key, codesOf(chosen), params);
    QHash<QString, Stored> now;
    QVector<QPair<QString, QString>> rows;
    gConnection.forEach(QStringLiteral("SELECT %1, %2 FROM %3 WHERE %4 ORDER BY %5%1")
                            .arg(key, comparedColumns(k), table, in, kind == Move::Room ? QString() : QStringLiteral("TT, ")),
                        params, [&](const QSqlQuery &q) {
                            const QString code = db::Value(q.value(0)).toString();
                            Stored s{db::Value(q.value(1)).toString(), {}, {}};
                            if (k.name)
                                s.name = db::Value(q.value(3)).toString();
                            else {
                                s.person = persons::fromQuery(q, 3, code);
                                s.name = s.person.family + QLatin1Char(' ') + s.person.name;
                            }
                            now.insert(code.toUpper(), s);
                            rows.append({code, db::Value(q.value(2)).toString()});
                        });
    QStringList stale, staleCodes;
    for (const Shown &s : chosen) {
        const auto is = now.constFind(s.code.toUpper());
        if (is == now.cend() || !sameAsShown(kind, s, *is)) {
            stale << shownName(s);
            staleCodes << s.code;
        }
    }
    if (!stale.isEmpty())
        throw Moved(refusal::text(QStringLiteral("%1 %2").arg(QString::fromUtf8(k.noun), gridsave::namesText(stale)),
                                  refusal::Kind::Changed, QString::fromUtf8(k.notDone)),
                    staleCodes);
    return rows;
}

} // namespace

QVariantMap PersonNow(Move kind, const QString &code)
{
    QVariantMap out;
    if (kind == Move::Room)
        return out;
    const persons::Loaded stored =
        persons::read(gConnection, kind == Move::Student ? persons::Kind::Student : persons::Kind::Teacher, {code});
    if (stored.isEmpty())
        return out;
    const persons::Identity person = persons::find(stored, code);
    personshown::put(out, person);
    out.insert(QStringLiteral("name"), (person.family + QLatin1Char(' ') + person.name).simplified());
    return out;
}

QString ChuyenLop(const QVector<Shown> &chosen, const ShownNode &target)
{
    const QStringList codes = codesOf(chosen);
    if (codes.isEmpty())
        return {};
    const QString &maL = target.code;
    const QString tenlop = GetTenlop(maL);
    const QString action = QStringLiteral("Chuyển lớp");
    QString last;
    // A new code follows into every row naming the student, through the keys' cascades.
    const db::WritePlan plan{QStringLiteral("move to a class"),
                             QVector<db::TableRows>{{QStringLiteral("Sinhvien"), codes}, {QStringLiteral("QTHoctap"), codes}}
                                 + db::cascadeRows(gConnection, QStringLiteral("Sinhvien"), {QStringLiteral("MaSV")}, codes),
                             {},
                             {}};
    QVector<QPair<QString, QString>> students;
    db::lockedWrite(
        gConnection, plan, [&] { students = lockChosen(Move::Student, chosen, target); },
        [&] {
            modFillbar::Progress progress(qint32(students.size()), QStringLiteral(" Đang chuyển lớp . . ."));
            for (const auto &student : std::as_const(students)) {
                const QString &old = student.first;
                const QString note = modGlobal::GetTenSVNgaysinh(old) + QStringLiteral(" -> ") + tenlop;
                modHoso::GhiQTHoctap(old, action, tenlop);
                // Made after the previous student's update, so the moved students take
                // the class's free numbers one after another.
                const QString code = modHoso::TaoMaSVLop(maL);
                if (code.isEmpty())
                    throw db::DbError(modHoso::MsgLopDu());
                gConnection.exec(QStringLiteral("UPDATE Sinhvien SET MaSV = ?, MaL = ? WHERE MaSV = ?"), {code, maL, old});
                modHethong::GhiNhatky(LogWindow(), action, note);
                last = code;
                progress.step();
            }
        });
    return last;
}

void ChuyenDonvi(const QVector<Shown> &chosen, const ShownNode &target)
{
    const QStringList codes = codesOf(chosen);
    if (codes.isEmpty())
        return;
    const QString &maDV = target.code;
    const QString donvi = GetTenDonvi(maDV);
    QVector<QPair<QString, QString>> teachers;
    db::lockedWrite(
        gConnection, {QStringLiteral("move to a unit"), {{QStringLiteral("Giaovien"), codes}}, {}, {}},
        [&] { teachers = lockChosen(Move::Teacher, chosen, target); },
        [&] {
            modFillbar::Progress progress(qint32(teachers.size()), QStringLiteral(" Đang chuyển đơn vị . . ."));
            for (const auto &gv : std::as_const(teachers)) {
                gConnection.exec(QStringLiteral("UPDATE Giaovien SET MaDV = ? WHERE MaGV = ?"), {maDV, gv.first});
                modHethong::GhiNhatky(LogWindow(), QStringLiteral("Chuyển đơn vị"), gv.second + QStringLiteral(" -> ") + donvi);
                progress.step();
            }
        });
}

void ChuyenNhomphong(const Shown &room, const ShownNode &target)
{
    const QString &maNP = target.code;
    const QString group = gConnection.scalar(QStringLiteral("SELECT Nhomphong FROM Nhomphong WHERE MaNP = ?"), {maNP}).toString();
    QString name;
    db::lockedWrite(
        gConnection, {QStringLiteral("move to a room group"), {{QStringLiteral("Phonghoc"), QStringList{room.code}}}, {}, {}},
        [&] { name = lockChosen(Move::Room, {room}, target).value(0).second; },
        [&] {
            gConnection.exec(QStringLiteral("UPDATE Phonghoc SET MaNP = ? WHERE MaPH = ?"), {maNP, room.code});
            modHethong::GhiNhatky(LogWindow(), QStringLiteral("Chuyển phòng"), name + QStringLiteral(" -> ") + group);
        });
}

void GhiDanhsach(const QStringList &codes)
{
    // The card report fills this program's list for a class by the same routine.
    studentcards::FillWorkingList(codes);
}

QStringList DocDanhsach()
{
    QStringList out;
    gConnection.forEach(QStringLiteral("SELECT MaSV FROM Danhsach WHERE %1 = ? ORDER BY TT")
                            .arg(QLatin1String(schemaTables::kDanhsachScope)),
                        {modSchema::DanhsachScope()}, [&out](const QSqlQuery &q) { out << db::Value(q.value(0)).toString(); });
    return out;
}

} // namespace modMain
