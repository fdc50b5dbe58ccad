#include "FakeLists.h"

#include "shared/FormRegistry.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"
#include "shared/db/CodeList.h"
#include "shared/modHoso.h"
#include "teachers/TeacherRecord.h"

#include <QVBoxLayout>

FakeList::FakeList(const QString &name)
{
    setObjectName(name);
    auto *l = new QVBoxLayout(this);
    Grid = new bmSheet(this);
    Grid->setObjectName(QStringLiteral("Grid"));
    l->addWidget(Grid);
    for (const char *c : {"Stt", "Ma", "Holot", "Ten"})
        Grid->AddColumn(QLatin1String(c), QLatin1String(c));
    // Column numbers count from 1, so Ma is 2. Student and teacher codes share that column, as one
    // class serves both lists.
    setProperty("ttMaSV", 2);
    setProperty("ttMaGV", 2);
    setProperty("ttHolot", 3);
    setProperty("ttTen", 4);
}

void FakeList::fill(const QString &sql, const QVariantList &params)
{
    // Clearing first means a query without results leaves an empty grid, not the rows of the load
    // before.
    Grid->ClearRows();
    gConnection.forEach(sql, params, [this](const QSqlQuery &q) {
        const int r = Grid->AddRow();
        Grid->SetCell(r, 1, QString::number(r));
        // Query column c goes to grid column c + 2: 0 to Ma, 1 to Holot, 2 to Ten. Each query
        // passed in must therefore select the code first and at least three columns.
        for (int c = 0; c < 3; ++c)
            Grid->SetCell(r, c + 2, q.value(c).toString());
    });
}

void FakeList::SetupGrid()
{
    calls << QStringLiteral("SetupGrid");
}

void FakeList::LoadDanhsach()
{
    calls << QStringLiteral("LoadDanhsach:") + gDSLop;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaL"), gDSLop, p);
    fill(QStringLiteral("SELECT MaSV, Holot, Ten FROM Sinhvien WHERE %1 AND Tinhtrang = 0 ORDER BY MaL, TT").arg(in), p);
}

void FakeList::SetRight()
{
    calls << QStringLiteral("SetRight");
}

void FakeList::LoadData()
{
    calls << QStringLiteral("LoadData:") + gBacDTLHP + gKeyLHP;
    // Only a full section key of 12 characters, such as 121KTO010101, is looked up. A shorter or
    // empty one clears the grid.
    if (gKeyLHP.size() == 12)
        fill(QStringLiteral("SELECT A.MaSV, A.Holot, A.Ten FROM Sinhvien A INNER JOIN SinhvienLopHP B ON A.MaSV = B.MaSV "
                            "WHERE B.MaLHP = ? ORDER BY A.MaSV"),
             {gKeyLHP});
    else
        Grid->ClearRows();
}

void FakeList::LoadData(const QString &groups)
{
    calls << QStringLiteral("LoadData:") + groups;
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaNP"), QStringLiteral("''") + groups, p);
    // Rooms reuse the person columns: the room's name stands under Holot and its group under Ten.
    fill(QStringLiteral("SELECT MaPH, Tenphong, MaNP FROM Phonghoc WHERE %1 ORDER BY MaPH").arg(in), p);
}

void FakeList::SapxepDS(const QString &units, const QString &field, bool ascending, bool renumber)
{
    // The flags are recorded as 1 or 0, so units X, field Ten, true and false give
    // "SapxepDS:X:Ten:1:0". Field and flags have no effect on the query, whose order is fixed.
    calls << QStringLiteral("SapxepDS:%1:%2:%3:%4").arg(units, field).arg(ascending).arg(renumber);
    db::Params p;
    const QString in = db::codelist::in(gConnection, QStringLiteral("MaDV"), QStringLiteral("''") + units, p);
    fill(QStringLiteral("SELECT MaGV, Holot, Ten FROM Giaovien WHERE %1 ORDER BY TT, MaGV").arg(in), p);
}

void FakeList::cmdDel_Click()
{
    calls << QStringLiteral("cmdDel_Click");
}

bool FakeList::TontaiDulieuGV(const QString &code)
{
    calls << QStringLiteral("TontaiDulieuGV:") + code;
    // A matching row yields 1 and no row yields null, so the result is true as soon as one section
    // names this teacher.
    return !gConnection.scalar(QStringLiteral("SELECT 1 FROM LopHP WHERE MaGV = ?"), {code}).isNull();
}

void FakeList::XoaGV(const QString &code)
{
    calls << QStringLiteral("XoaGV:") + code;
    // Through the teacher's record delete, as the real list's goes through the grid's.
    teacherrecord::DeleteRecord(code, teacherrecord::SnapshotOf(teacherrecord::LoadRecord(code, false)));
}

QVariantMap FakeList::ShownRow(int row) const
{
    // simplified() drops the joining space when either half of the name is empty.
    return {{QStringLiteral("code"), Grid->CellText(row, 2)},
            {QStringLiteral("name"), (Grid->CellText(row, 3) + QLatin1Char(' ') + Grid->CellText(row, 4)).simplified()}};
}

bool FakeList::AskSave()
{
    ++asked;
    return !keepEdits;
}

const QSet<QString> &programForms()
{
    static const QSet<QString> names = [] {
        // The list is kept in a variable so that begin() and end() belong to the same object; two
        // calls to names() would give iterators of two different lists.
        const QStringList all = forms::names();
        return QSet<QString>(all.begin(), all.end());
    }();
    return names;
}

void registerFakeLists()
{
    programForms();
    for (const char *name : {"frmDS", "frmDSLHP", "frmDSGV", "frmDSPH"}) {
        const QString n = QLatin1String(name);
        // The name is captured by value because the factory outlives this loop.
        forms::registerForm(n, {}, [n](const forms::Args &) { return new FakeList(n); });
    }
}

#include <QDialog>
#include <QTimer>

QStringList &openedForms()
{
    static QStringList list;
    return list;
}

forms::Args &lastFormArgs()
{
    static forms::Args args;
    return args;
}

void registerFakeForm(const QString &name, bool dialog)
{
    programForms();
    forms::registerForm(name, {}, [name, dialog](const forms::Args &args) -> QWidget * {
        openedForms() << name;
        lastFormArgs() = args;
        if (!dialog)
            return new QWidget;
        auto *d = new QDialog;
        // The zero timer fires once the dialog's event loop runs, and not at all if the dialog is
        // gone by then. dialogAnswer is read at that moment, and gDongY is set before accept() so
        // the caller finds it ready.
        QTimer::singleShot(0, d, [d] {
            gDongY = dialogAnswer;
            d->accept();
        });
        return d;
    });
}
