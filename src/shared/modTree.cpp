#include "shared/modTree.h"
#include "shared/db/Dialect.h"

#include "shared/Globals.h"
#include "shared/MainHost.h"
#include "shared/RecordText.h"
#include "shared/controls/bmTreeView.h"
#include "shared/db/Recordset.h"
#include "shared/modMessage.h"

#include <QDate>
#include <QHash>
#include <QSet>

namespace modTree {

namespace {

const QColor kNodeColor(0, 0, 255);

QString levelCaption(const QString &level)
{
    return level == QLatin1String("C") ? QStringLiteral("Đại học, Cao đẳng") : QStringLiteral("Thạc sĩ");
}

int addNode(bmTreeView *tree, int parent, const QString &key, const QString &text, int image, int selImage,
            bool bold)
{
    return tree->AddNode(parent, 0, key, text, image, selImage, kNodeColor, bold ? gFontDam : gFontThuong);
}

// The frame every builder runs in. Whatever happens while the nodes are
// added, the tree is drawn again, node clicks work again and the waiting
// notice goes away.
class Build {
public:
    Build(bmTreeView *tree, bmImageList *images) : m_tree(tree)
    {
        gDangChonNut = true;
        modMessage::ShowWaiting();
        SetupTree(tree);
        tree->setImageList(images);
        tree->Clear();
        tree->setRedraw(false);
    }
    ~Build()
    {
        gDangChonNut = false;
        m_tree->setRedraw(true);
        modMessage::HideWaiting();
    }
    // Ends the build and opens the node of the kept key.
    void open(const QString &keptKey)
    {
        gDangChonNut = false;
        m_tree->setExpanded(m_tree->FindKey(keptKey), true);
    }
    Build(const Build &) = delete;
    Build &operator=(const Build &) = delete;

private:
    bmTreeView *m_tree;
};

// " AND col NOT LIKE '%TS'": admission classes end in TS.
QString notAdmission(const QString &col)
{
    return QStringLiteral(" AND %1 NOT LIKE '%TS'").arg(col);
}

} // namespace

void SetupTree(bmTreeView *tree)
{
    tree->Reset();
}

void ExpandTreeTo(bmTreeView *tree, int node)
{
    if (!node)
        return;
    // A removal does not change whether a sibling has children, so one pass
    // removes what repeated passes from the first child would.
    for (int child : tree->ChildNodes(node)) {
        if (tree->Children(child) == 0 && !tree->NodeKey(child).startsWith(gKeyLSHLuu))
            tree->RemoveNode(child);
    }
}

void LoadTreeLop(bmTreeView *tree, bmImageList *images, const QString &rootCaption, bool showAdmission,
                 bool showEmpty, Rows rows)
{
    Build build(tree, images);
    const int root = addNode(tree, 0, QStringLiteral("R"), rootCaption, 1, 1, true);
    const int levelC = addNode(tree, root, QStringLiteral("C"), levelCaption(QStringLiteral("C")), 2, 2, true);
    const int levelT = addNode(tree, root, QStringLiteral("T"), levelCaption(QStringLiteral("T")), 2, 2, true);

    // Majors by level, in name order, listed under every course year of their level.
    QHash<QString, QVector<QPair<QString, QString>>> majors;
    gConnection.forEach(QStringLiteral("SELECT MaNG, Tennganh, HeDT FROM Nganhhoc ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("Tennganh"))), {},
                        [&majors](const QSqlQuery &q) {
                            majors[db::Value(q.value(2)).toString().toUpper()].append(
                                {db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()});
                        });
    QStringList courseKeys;
    db::Recordset courses = gConnection.query(QStringLiteral("SELECT MaKH, Khoahoc FROM Khoahoc ORDER BY MaKH"));
    for (int r = 0; r < courses.rowCount(); ++r) {
        const QString maKH = courses.at(r, 0).toString();
        const QString level = maKH.left(1).toUpper();
        const int course = addNode(tree, level == QLatin1String("C") ? levelC : levelT, maKH,
                                   courses.at(r, 1).toString(), 3, 4, true);
        if (!course)
            continue;
        courseKeys << maKH;
        tree->setExpanded(course, true);
        for (const auto &m : majors.value(level))
            addNode(tree, course, maKH + m.first.mid(1), m.second, 3, 4, true);
    }

    QString sql;
    db::Params params;
    if (rows == Rows::All) {
        sql = QStringLiteral("SELECT MaL, Tenlop FROM Lop WHERE 1 = 1");
        if (!showAdmission)
            sql += notAdmission(QStringLiteral("MaL"));
        sql += QStringLiteral(" ORDER BY TT, MaL");
    } else if (gLaQuantri) {
        sql = QStringLiteral("SELECT A.MaL, A.Tenlop FROM Lop A INNER JOIN RightsLop B ON A.MaL = B.MaL "
                             "WHERE B.MaUser = ? AND B.Ok = 1");
        if (!showAdmission)
            sql += notAdmission(QStringLiteral("A.MaL"));
        sql += QStringLiteral(" ORDER BY A.TT, A.MaL");
        params << gMaUser;
    } else {
        sql = QStringLiteral("SELECT MaL, Tenlop FROM Lop WHERE MaGV = ?");
        if (!showAdmission)
            sql += notAdmission(QStringLiteral("MaL"));
        sql += QStringLiteral(" ORDER BY TT, MaL");
        params << gMaGV;
    }
    // Classes of one course year and major come together: the parent is the
    // previous class's while the first six characters are the same (and the
    // previous class made none of the keys looked up).
    QString previous;
    int previousParent = 0;
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        const QString maL = db::Value(q.value(0)).toString();
        const QStringView head = QStringView(maL).left(6);
        int parent = 0;
        if (previousParent && !previous.isNull() && head == QStringView(previous).left(6) && previous != head
            && previous != QStringView(maL).left(3) && previous != maL.left(1).toUpper()) {
            parent = previousParent;
        } else {
            // Under its course-and-major node; a class whose node is missing goes
            // under the nearest ancestor that exists, so it can still be reached.
            parent = tree->FindKey(maL.left(6));
            if (!parent)
                parent = tree->FindKey(maL.left(3));
            if (!parent)
                parent = tree->FindKey(maL.left(1).toUpper());
            if (!parent)
                parent = root;
        }
        previous = maL;
        previousParent = parent;
        addNode(tree, parent, maL, db::Value(q.value(1)).toString(), 5, 6, false);
    });

    if (!showEmpty) {
        for (const QString &k : courseKeys)
            ExpandTreeTo(tree, tree->FindKey(k));
        ExpandTreeTo(tree, levelC);
        ExpandTreeTo(tree, levelT);
    }
    build.open(gKeyLSHLuu.trimmed());
}

void ReloadTreeLop()
{
    bmTreeView *tree = mainhost::treeLop();
    if (!tree)
        return;
    LoadTreeLop(tree, mainhost::treeLopImages(), QStringLiteral("Tổ chức lớp sinh hoạt"), true, false);
    if (const int node = tree->FindKey(gKeyLSHLuu.trimmed()))
        tree->setSelectedNode(node);
}

void LoadTreeLopHP(bmTreeView *tree, bmImageList *images, Rows rows)
{
    Build build(tree, images);
    const int thisYear = QDate::currentDate().year();
    QString lastCode;
    // One read for both levels; the level is told apart in memory, since a
    // predicate on substrings of the code ruins the server's row estimates.
    // Course and unit names come from two small reads, matched in memory
    // (upper-case codes, as the database compares them): two index searches
    // fewer for every section.
    QHash<QString, QString> courseNames, unitNames;
    gConnection.forEach(QStringLiteral("SELECT MaHP, Hocphan FROM Hocphan"), {}, [&courseNames](const QSqlQuery &q) {
        courseNames.insert(db::Value(q.value(0)).toString().toUpper(), db::Value(q.value(1)).toString());
    });
    gConnection.forEach(QStringLiteral("SELECT MaDV, Donvi FROM Donvi"), {}, [&unitNames](const QSqlQuery &q) {
        unitNames.insert(db::Value(q.value(0)).toString().toUpper(), db::Value(q.value(1)).toString());
    });
    QString sql = QStringLiteral("SELECT A.MaLHP, A.Tenlop, A.MaHP, A.MaDV FROM LopHP A WHERE ");
    db::Params params;
    if (rows == Rows::All) {
        sql += QStringLiteral("1 = 1");
    } else if (gLaQuantri) {
        sql += QStringLiteral("A.MaLHP IN (SELECT MaLHP FROM RightsLopHP WHERE MaUser = ? AND Ok = 1)");
        params << gMaUser;
    } else {
        sql += QStringLiteral("A.MaGV = ? AND A.LockND = 0");
        params << gMaGV;
    }
    sql += QStringLiteral(" ORDER BY A.MaLHP");
    struct Row {
        QString code, name, course, unit;
    };
    QVector<Row> levelRows[2];
    // Sections of one course come together: a name is looked up again only
    // when the code read differs from the previous row's.
    struct Name {
        bool known = false;
        QString read;
        QHash<QString, QString>::const_iterator found;
    } course, unit;
    const auto lookUp = [](Name &n, const QHash<QString, QString> &names, const QString &read) {
        if (!n.known || read != n.read) {
            n.known = true;
            n.read = read;
            n.found = names.constFind(read.toUpper());
        }
        return n.found;
    };
    gConnection.forEach(sql, params, [&](const QSqlQuery &q) {
        const QString code = db::Value(q.value(0)).toString();
        if (code.size() != 12)
            return;
        const QString bacDT = GetBacDTHP(code.mid(6));
        if (bacDT.isEmpty())
            return;
        // A section whose course or unit is missing stays out, as a join would leave it.
        const auto c = lookUp(course, courseNames, db::Value(q.value(2)).toString());
        const auto u = lookUp(unit, unitNames, db::Value(q.value(3)).toString());
        if (c == courseNames.constEnd() || u == unitNames.constEnd())
            return;
        const int level = bacDT == QLatin1String("C") ? 0 : 1;
        levelRows[level].append({code, db::Value(q.value(1)).toString(), c.value(), u.value()});
    });
    const QString levels[2] = {QStringLiteral("C"), QStringLiteral("T")};
    const int lengths[4] = {2, 3, 6, 10};
    for (int li = 0; li < 2; ++li) {
        const QString &level = levels[li];
        const int levelNode = addNode(tree, 0, level, levelCaption(level), 1, 1, true);
        // The rows come in code order: a section's ancestors are the previous
        // section's down to the first code prefix that differs, and only the
        // nodes below it are looked up by key.
        int ancestors[4] = {0, 0, 0, 0};
        QString previous;
        for (const Row &row : levelRows[li]) {
            const QString &code = row.code;
            const int start = 2000 + code.left(2).toInt();
            const bool open = start == thisYear || start == thisYear - 1;
            int same = 0;
            while (same < 4 && !previous.isEmpty()
                   && QStringView(code).left(lengths[same]) == QStringView(previous).left(lengths[same]))
                ++same;
            previous = code;
            int parent = same > 0 ? ancestors[same - 1] : levelNode;
            for (int depth = same + 1; depth <= 4; ++depth) {
                const QString key = level + code.left(lengths[depth - 1]);
                int node = tree->FindKey(key);
                if (!node) {
                    switch (depth) {
                    case 1:
                        node = addNode(tree, parent, key, QStringLiteral("%1 - %2").arg(start).arg(start + 1), 1, 1,
                                       true);
                        break;
                    case 2:
                        node = addNode(tree, parent, key, QStringLiteral("Học kỳ ") + code.mid(2, 1), 2, 2, true);
                        break;
                    case 3:
                        node = addNode(tree, parent, key, row.unit, 3, 4, true);
                        break;
                    default:
                        node = addNode(tree, parent, key, row.course, 3, 4, true);
                        break;
                    }
                    tree->setExpanded(node, depth < 4 && open);
                }
                ancestors[depth - 1] = node;
                parent = node;
            }
            addNode(tree, parent, level + code, row.name, 5, 6, false);
            lastCode = code;
        }
    }
    if (gKeyLHPLuu.isEmpty())
        gKeyLHPLuu = lastCode.left(3);
    build.open(gBacDTLHPLuu + gKeyLHPLuu);
}

namespace {

struct GroupTable {
    QString table, key, name, parent, rights;
    QString topCaption;
    QString *kept;
};

// Units and room groups: every visible row in one query, the tree built from
// the parent links in memory. A group shows only when it and all its
// ancestors are visible; a loop in the parent links ends where it closes.
void loadGroupTree(bmTreeView *tree, bmImageList *images, const GroupTable &t, Rows rows)
{
    Build build(tree, images);
    QString sql = QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(t.key, t.name, t.parent, t.table);
    db::Params params;
    if (gLaQuantri && rows == Rows::Visible) {
        sql += QStringLiteral(" WHERE %1 IN (SELECT %1 FROM %2 WHERE MaUser = ? AND Ok = 1)").arg(t.key, t.rights);
        params << gMaUser;
    }
    sql += QStringLiteral(" ORDER BY %1, %2").arg(db::dialect::orderText(gConnection, t.name), t.key);
    struct Row {
        QString code, name;
    };
    QHash<QString, QVector<Row>> children; // upper-case parent code -> children in name order
    gConnection.forEach(sql, params, [&children](const QSqlQuery &q) {
        children[db::Value(q.value(2)).toString().toUpper()].append(
            {db::Value(q.value(0)).toString(), db::Value(q.value(1)).toString()});
    });

    QSet<QString> visited;
    const std::function<void(const QString &, const QString &, int, int)> add =
        [&](const QString &code, const QString &text, int depth, int parent) {
            const QString upper = code.toUpper();
            if (visited.contains(upper))
                return;
            visited.insert(upper);
            const bool top = code == QLatin1String("0");
            const int node = addNode(tree, parent, code, text, top ? 1 : 3, top ? 1 : 4, depth <= 1);
            if (!node)
                return;
            if (depth <= 2)
                tree->setExpanded(node, true);
            for (const Row &r : children.value(upper))
                add(r.code, r.name, depth + 1, node);
        };
    add(QStringLiteral("0"), t.topCaption, 0, 0);
    build.open(*t.kept);
}

} // namespace

void LoadTreeDonvi(bmTreeView *tree, bmImageList *images, Rows rows)
{
    loadGroupTree(tree, images,
                  {QStringLiteral("Donvi"), QStringLiteral("MaDV"), QStringLiteral("Donvi"), QStringLiteral("MaDVcha"),
                   QStringLiteral("RightsDonvi"), QStringLiteral("Tổ chức đơn vị"), &gKeyDVLuu},
                  rows);
}

void LoadTreeNhomphong(bmTreeView *tree, bmImageList *images, Rows rows)
{
    loadGroupTree(tree, images,
                  {QStringLiteral("Nhomphong"), QStringLiteral("MaNP"), QStringLiteral("Nhomphong"),
                   QStringLiteral("MaNPcha"), QStringLiteral("RightsNhomphong"), QStringLiteral("Tổ chức nhóm phòng"),
                   &gKeyNPLuu},
                  rows);
}

namespace {
// The major of a major code as the class codes spell it: level letter and
// the last three characters, upper case.
QString majorKey(const QString &maNG)
{
    return maNG.left(1).toUpper() + maNG.right(3).toUpper();
}

// The same in SQL, of a class code.
const QString kClassMajorKey = QStringLiteral("upper(substr(MaL, 1, 1) || substr(MaL, 4, 3))");

// " FROM ... WHERE ..." of the classes the account can see, admission classes
// left out; its parameters are appended to params.
QString visibleClasses(db::Params &params)
{
    if (gLaQuantri) {
        params << gMaUser;
        return QStringLiteral(" FROM RightsLop WHERE MaUser = ? AND Ok = 1") + notAdmission(QStringLiteral("MaL"));
    }
    return QStringLiteral(" FROM Lop WHERE 1 = 1") + notAdmission(QStringLiteral("MaL"));
}

// Majors (majorKey) that have a class the account can see.
QSet<QString> majorsWithClasses()
{
    db::Params params;
    const QString sql = QStringLiteral("SELECT DISTINCT ") + kClassMajorKey + visibleClasses(params);
    QSet<QString> out;
    gConnection.forEach(sql, params, [&out](const QSqlQuery &q) { out.insert(q.value(0).toString()); });
    return out;
}
} // namespace

bool CoLopNganh(const QString &maNG)
{
    db::Params params;
    QString sql = QStringLiteral("SELECT 1") + visibleClasses(params);
    sql += QStringLiteral(" AND %1 = ? LIMIT 1").arg(kClassMajorKey);
    params << majorKey(maNG);
    return !gConnection.scalar(sql, params).isNull();
}

void LoadTreeNganh(bmTreeView *tree, bmImageList *images, const QString &rootCaption)
{
    Build build(tree, images);
    const int root = addNode(tree, 0, QStringLiteral("R"), rootCaption, 1, 1, true);
    addNode(tree, root, QStringLiteral("C"), levelCaption(QStringLiteral("C")), 2, 2, true);
    addNode(tree, root, QStringLiteral("T"), levelCaption(QStringLiteral("T")), 2, 2, true);
    const QSet<QString> withClasses = majorsWithClasses();
    gConnection.forEach(QStringLiteral("SELECT MaNG, Tennganh, HeDT FROM Nganhhoc ORDER BY %1").arg(db::dialect::orderText(gConnection, QStringLiteral("Tennganh"))), {},
                        [&](const QSqlQuery &q) {
                            const QString maNG = db::Value(q.value(0)).toString();
                            if (!withClasses.contains(majorKey(maNG)))
                                return;
                            // A major of another level than C and T has no place in the tree.
                            const int level = tree->FindKey(db::Value(q.value(2)).toString().toUpper());
                            if (!level)
                                return;
                            const int node = addNode(tree, level, maNG, db::Value(q.value(1)).toString(), 3, 4, false);
                            tree->setExpanded(node, true);
                        });
    if (gKeyLSHLuu.size() > 5)
        gKeyLSHLuu = gKeyLSHLuu.left(1) + gKeyLSHLuu.mid(3, 3);
    build.open(gKeyLSHLuu);
}

} // namespace modTree
