/*
 * Reads the same data as the student list, student record, grade entry and cumulative summary
 * windows, and puts it into plain grids and widgets. The constructors settle what stays fixed
 * between runs (SQL text, bound values, column layout), and the run methods then read, build a
 * flat list of cells row after row, show it and return a count of rows read. A cell list has to
 * hold exactly the number of cells per row that is passed to show, so the column sums and the code
 * that appends cells must change together. The summary part also shares its class and term pick
 * and its queries through free functions, and its run ends by writing changed figures back to the
 * database.
 */
#include "Floors.h"

#include "grades/StudentRecord.h"
#include "grades/modDiem.h"
#include "results/GradeEntry.h"
#include "results/frmNhapdiem.h"
#include "results/modRenluyen.h"
#include "shared/Globals.h"
#include "shared/RecordText.h"
#include "shared/controls/bmSheet.h"
#include "shared/modDeclares.h"
#include "shared/db/CodeList.h"
#include "shared/db/RowUpdate.h"
#include "students/StudentList.h"
#include "students/StudentRecord.h"
#include "summaries/frmTongket.h"

#include <QGridLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QLineEdit>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QVBoxLayout>

namespace benchkit {

// Turns the window's column set into a SELECT list plus a matching m_columns entry per column, so
// that run can find column i of the set at a fixed offset in the row. An empty class list gives an
// empty prefix to ColumnSet, since value(0) does not fail on a missing element.
StudentListFloor::StudentListFloor(db::Connection &c, const QStringList &classes)
{
    studentlist::LoadDSTruongSV();
    const QVector<TruongFK> fks = gDSTruongSV.mid(0, gSoTruongSV);
    m_window = ListWindow{QStringLiteral("Sinhvien"), QStringLiteral("TabCfg"), QStringLiteral("TabCfg2"),
                          {QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT"), QStringLiteral("QL_HS_SV_DEL"),
                           QStringLiteral("QL_DKHP"), QStringLiteral("QL_HS_SV_MOVE")},
                          fks};
    QStringList columns{QStringLiteral("S.MaSV"), QStringLiteral("S.MaL"), QStringLiteral("S.Tinhtrang"), QStringLiteral("S.QD"),
                        QStringLiteral("S.NgaykyQD"), QStringLiteral("L.Tenlop")};
    QStringList lookups;
    // One slot per look-up table, -1 until a column first needs it. Two columns that use the same
    // look-up then share one map number, and the table is read once.
    QVector<int> mapOf(fks.size(), -1);
    for (const listcols::ListColumn &col : studentlist::ColumnSet(classes.value(0).left(1))) {
        columns << QStringLiteral("S.") + col.key;
        // The kinds are 1 for a day, 2 for a check box and 0 for plain text; a look-up turns it
        // into 3 below. A width of 0 marks the column as hidden.
        Column shown{col.kind == bmSheet::KindDate || col.kind == bmSheet::KindFixedDate     ? 1
                     : col.kind == bmSheet::KindCheck || col.kind == bmSheet::KindFixedCheck ? 2
                                                                                               : 0,
                     -1, col.width != 0};
        // The look-up number counts from 1, hence the - 1 below. Zero or a number past the loaded
        // tables leaves the column its plain kind, and the raw code is shown.
        if (col.lookup > 0 && col.lookup <= fks.size()) {
            int &map = mapOf[col.lookup - 1];
            if (map < 0) {
                map = m_maps++;
                const TruongFK &fk = fks.at(col.lookup - 1);
                // The map number is selected as a constant first column. It tells the rows of the
                // joined UNION ALL apart, so run can put each name into the right hash.
                lookups << QStringLiteral("SELECT %1, %2, %3 FROM %4").arg(map).arg(fk.KeyColumn, fk.NameColumn, fk.Table);
            }
            shown.kind = 3;
            shown.names = map;
        }
        // Hidden columns are kept here too, because they are also in the SELECT. Dropping them
        // would shift the positions run works out from the index.
        m_columns << shown;
        m_shownColumns += shown.shown ? 1 : 0;
    }
    m_lookups = lookups.join(QStringLiteral(" UNION ALL "));
    // The class shows where the list holds more than one; the status
    // columns where the workstation's option shows them.
    m_classShown = classes.size() != 1;
    // The zeros guard against a short setting: "1" becomes "1000". The first character is then
    // ignored, so "1000" hides the status columns and "1010" shows them.
    const QString flags = (modDeclares::ReadIni(QStringLiteral("OPTION"), QStringLiteral("HienthiDS"), QStringLiteral("1000"))
                           + QStringLiteral("0000"))
                              .left(4);
    m_statusShown = flags.mid(1).contains(QLatin1Char('1'));
    m_statuses = studentlist::ShownStatuses();
    // The class codes bound here go into m_params and must be passed with this text. The six fixed
    // columns stand in front of the set's own, which run relies on when it adds 6 to an index.
    m_sql = QStringLiteral("SELECT %1 FROM Sinhvien S LEFT JOIN Lop L ON L.MaL = S.MaL WHERE %2 ORDER BY S.MaL, S.TT NULLS FIRST, S.MaSV")
                .arg(columns.join(QStringLiteral(", ")), db::codelist::in(c, QStringLiteral("S.MaL"), classes, m_params));
    // Only statuses 1 and 2 take their decision from the history. Newest first within a student,
    // with undated entries last, lets run take the first row it meets for him. The codes are bound
    // a second time, into m_away, because this is a separate statement.
    m_history = QStringLiteral("SELECT MaSV, Noidung, Quyetdinh, Ngaybatdau, Ngayketthuc FROM QTHoctap WHERE MaSV IN "
                               "(SELECT MaSV FROM Sinhvien WHERE %1 AND Tinhtrang IN (1, 2)) ORDER BY MaSV, Thoigian DESC NULLS LAST")
                    .arg(db::codelist::in(c, QStringLiteral("MaL"), classes, m_away));
}

// Fills the list in two passes: the students first, with blank cells for those whose decision is
// in the history, then the history, which writes into those cells by index. The result counts the
// student rows read, including those whose status is not shown, but not the look-up or history
// rows.
qint64 StudentListFloor::run(db::Connection &c, PlainGrid &grid) const
{
    // A value that does not parse as a date is shown as its raw text rather than lost.
    const auto day = [](const QVariant &v) {
        const QDate d = db::Value(v).toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : v.toString();
    };
    // The waiting notice up while it loads, as the window's.
    PlainNotices notices;
    notices.waiting();
    // The column sets and the rights; the look-ups' names follow, kept.
    m_window.readFrame(c, {});
    // Sized by the number of maps the constructor gave out, so the map number in a row is a valid
    // index.
    QVector<QHash<QString, QString>> names(m_maps);
    if (!m_lookups.isEmpty())
        forEach(c, m_lookups, {}, [&names](const QSqlQuery &q) { names[q.value(0).toInt()].insert(q.value(1).toString(), q.value(2).toString()); });
    // One cell for the running number, then the shown columns, the class name and four status
    // cells: status, decision, first day, last day. With 20 shown columns and both options on that
    // is 1 + 20 + 1 + 4 = 26.
    const int columns = 1 + m_shownColumns + (m_classShown ? 1 : 0) + (m_statusShown ? 4 : 0);
    QVector<QString> cells;
    QHash<QString, qsizetype> away; // those on leave or gone: where their decision goes
    qint64 rows = 0;
    int number = 0;
    forEach(c, m_sql, m_params, [&](const QSqlQuery &q) {
        ++rows;
        // A student without a status counts as status 0.
        const int status = q.value(2).isNull() ? 0 : q.value(2).toInt();
        if (!m_statuses.contains(status))
            return;
        // Numbered after the status check, so the numbers shown run on without gaps.
        cells << QString::number(++number);
        for (int i = 0; i < int(m_columns.size()); ++i) {
            const Column &col = m_columns.at(i);
            if (!col.shown)
                continue;
            // Skips MaSV, MaL, Tinhtrang, QD, NgaykyQD and Tenlop. A code with no entry in its
            // look-up gives an empty cell.
            const QVariant v = q.value(6 + i);
            cells << (v.isNull()         ? QString()
                      : col.kind == 3    ? names.at(col.names).value(v.toString())
                      : col.kind == 1    ? day(v)
                      : col.kind == 2    ? (db::Value(v).toBool() ? QStringLiteral("1") : QStringLiteral("0"))
                                         : v.toString());
        }
        if (m_classShown)
            cells << q.value(5).toString();
        if (m_statusShown) {
            cells << studentlist::TenTinhtrang(status);
            // The size is taken after the status text is appended, so it is the index of the
            // decision cell about to be added. It can't be 0, which leaves 0 free to mean "not
            // found" below.
            if (status == 1 || status == 2)
                away.insert(q.value(0).toString(), cells.size());
            // Status 3 has its decision and day in the student's own row. For the others the cells
            // stay blank, but three are still appended so that the row keeps its length.
            const bool decided = status == 3;
            cells << (decided ? q.value(3).toString() : QString()) << (decided && !q.value(4).isNull() ? day(q.value(4)) : QString())
                  << QString();
        }
    });
    if (m_statusShown)
        forEach(c, m_history, m_away, [&](const QSqlQuery &q) {
            // Taking the entry out makes any older row of the same student return 0 and be
            // skipped. This depends on the query's newest-first order.
            const qsizetype at = away.take(q.value(0).toString()); // the latest entry of each
            if (at > 0) {
                cells[at] = q.value(2).toString();
                cells[at + 1] = q.value(3).isNull() ? QString() : day(q.value(3));
                cells[at + 2] = q.value(4).isNull() ? QString() : day(q.value(4));
            }
        });
    else
        readAll(c, m_history, m_away);
    grid.show(columns, std::move(cells));
    notices.ready();
    return rows;
}

// Prepares the statements for one student and his class. The class code is bound before the
// statuses because its placeholder stands first in m_class.
RecordFloor::RecordFloor(const QString &maSV, const QString &maL) : m_maSV(maSV), m_maL(maL)
{
    QString in;
    m_classParams << maL;
    for (int s : studentlist::ShownStatuses()) {
        in += in.isEmpty() ? QStringLiteral("?") : QStringLiteral(", ?");
        m_classParams << s;
    }
    // COALESCE makes a missing status count as 0, the same reading the list uses. The order
    // decides the student's place in the class, which run works out by counting.
    m_class = QStringLiteral("SELECT MaSV FROM Sinhvien WHERE MaL = ? AND COALESCE(Tinhtrang, 0) IN (%1) ORDER BY TT NULLS FIRST, MaSV").arg(in);
    studentlist::LoadDSTruongSV();
    for (const TruongFK &fk : gDSTruongSV.mid(0, gSoTruongSV))
        m_lookups << QStringLiteral("SELECT %1, %2 FROM %3").arg(fk.KeyColumn, fk.NameColumn, fk.Table);
    // Tables listed twice with the same columns would otherwise be read and counted twice in the
    // joined look-up query.
    m_lookups.removeDuplicates();
    const studentrecord::FieldSet &fields = studentrecord::UndergraduateFields();
    m_boxes = fields.columns + fields.lookups;
    m_boxes << QStringLiteral("Gioitinh");
    // A field may be in both the column and the look-up lists, or be Gioitinh already; after this
    // it is selected once and gets one box.
    m_boxes.removeDuplicates();
    m_row = QStringLiteral("SELECT Holot, Ten, Hinh_anh, %1 FROM Sinhvien WHERE MaSV = ?").arg(m_boxes.join(QStringLiteral(", ")));
}

// Builds the record form inside the given widget and appends one grid per history query to grids,
// which keeps them alive after the call. The result adds up the student's row, the look-up rows,
// the students of his class and the history rows; the rights query is not counted.
qint64 RecordFloor::run(db::Connection &c, QWidget &form, std::vector<std::unique_ptr<PlainGrid>> &grids) const
{
    // The history tables in the window's tab order, each read as the window
    // reads it (codes beside names and the row's key, which a save needs),
    // and what its grid shows of each row: the query's columns listed, by
    // kind (a day, a term's name, a time).
    enum Kind { Text, Day, Term, Time };
    // The first number of a pair is a position in the SELECT list, counted from 0. Changing the
    // columns of a query means renumbering its pairs: in the first one, 1 is Quanhe because the
    // code MaQH stands at 0.
    struct History {
        QString sql;
        QVector<QPair<int, Kind>> shown;
    };
    static const QVector<History> history{
        {QStringLiteral("SELECT A.MaQH, B.Quanhe, A.Hoten, A.Namsinh, A.Nghenghiep, A.Hokhau, A.Ghichu, A.ID, A.TT FROM QuanheGD A "
                        "INNER JOIN Quanhe B ON A.MaQH = B.MaQH WHERE A.MaSV = ? ORDER BY B.TT, A.TT, A.ID"),
         {{1, Text}, {2, Text}, {3, Text}, {4, Text}, {5, Text}, {6, Text}}},
        {QStringLiteral("SELECT A.Tunam, A.Dennam, A.Lamgi, A.Odau, A.Chucvu, A.ID, A.TT FROM QTCongtac A WHERE A.MaSV = ? ORDER BY A.TT, A.ID"),
         {{0, Text}, {1, Text}, {2, Text}, {3, Text}, {4, Text}}},
        {QStringLiteral("SELECT A.Ngay, A.MaHTTT, B.HinhthucTT, A.Diachi, A.Dienthoai, A.Chunha, A.Ghichu, A.ID, A.TT FROM QTTamtru A "
                        "INNER JOIN HinhthucTT B ON A.MaHTTT = B.MaHTTT WHERE A.MaSV = ? ORDER BY A.Ngay, A.ID"),
         {{0, Day}, {2, Text}, {3, Text}, {4, Text}, {5, Text}, {6, Text}}},
        {QStringLiteral("SELECT Thoigian, Noidung, Ghichu FROM QTHoctap WHERE MaSV = ? ORDER BY Thoigian"), {{0, Time}, {1, Text}, {2, Text}}},
        {QStringLiteral("SELECT A.MaHK, A.MaHTKT, B.HinhthucKT, A.Lydo, A.Quyetdinh, A.Ngay, A.Ghichu, A.ID, A.TT FROM QTKhenthuong A "
                        "INNER JOIN HinhthucKT B ON A.MaHTKT = B.MaHTKT WHERE A.MaSV = ? ORDER BY A.MaHK, A.TT, A.ID"),
         {{0, Term}, {2, Text}, {3, Text}, {4, Text}, {5, Day}, {6, Text}}},
        {QStringLiteral("SELECT A.MaHK, A.MaHTKL, B.HinhthucKL, A.Lydo, A.Quyetdinh, A.Tungay, A.Denngay, A.ID, A.TT FROM QTKyluat A "
                        "INNER JOIN HinhthucKL B ON A.MaHTKL = B.MaHTKL WHERE A.MaSV = ? ORDER BY A.MaHK, A.TT, A.ID"),
         {{0, Term}, {2, Text}, {3, Text}, {4, Text}, {5, Day}, {6, Day}}}};
    auto *layout = new QVBoxLayout(&form);
    // The boxes four to a row, as the window lays its fields two pairs to a row.
    auto *fields = new QGridLayout;
    layout->addLayout(fields);
    qint64 rows = 0;
    // A box for each field the window shows (the name in one) and his
    // photo: the columns the window shows, not the whole row.
    forEach(c, m_row, {m_maSV}, [&](const QSqlQuery &q) {
        int at = 0;
        const auto add = [&](const QString &text) {
            // The fifth box has at = 4, so it goes to row 1, column 0.
            fields->addWidget(new QLineEdit(text, &form), at / 4, at % 4);
            ++at;
        };
        add(q.value(0).toString() + QLatin1Char(' ') + q.value(1).toString());
        // The name parts and the photo take positions 0 to 2, so the first box field is at 3.
        for (int i = 0; i < m_boxes.size(); ++i)
            add(q.value(3 + i).toString());
        QImage photo;
        // A missing photo, or bytes that QImage can't decode, leaves the form without a picture.
        // Otherwise it is fitted into 120 by 160 with its proportions kept, so a square one
        // becomes 120 by 120.
        if (!q.value(2).isNull() && photo.loadFromData(q.value(2).toByteArray())) {
            auto *picture = new QLabel(&form);
            picture->setPixmap(QPixmap::fromImage(photo).scaled(120, 160, Qt::KeepAspectRatio, Qt::SmoothTransformation));
            layout->addWidget(picture);
        }
        ++rows;
    });
    if (!m_lookups.isEmpty())
        rows += readAll(c, m_lookups.join(QStringLiteral(" UNION ALL ")));
    // With gLaQuantri false, writing is allowed without a query. With it true, one row among the
    // three rights with a non-zero Ok is enough.
    bool mayWrite = !gLaQuantri;
    if (gLaQuantri)
        forEach(c, QStringLiteral("SELECT MaND FROM Rights WHERE MaUser = ? AND Ok <> 0 AND MaND IN (?, ?, ?)"),
                {gMaUser, QStringLiteral("QL_HS_SV_ADD"), QStringLiteral("QL_HS_SV_EDT"), QStringLiteral("QL_HS_SV_DEL")},
                [&](const QSqlQuery &) { mayWrite = true; });
    // The place counts from 1 in the order of the class query. It stays 0 when the student is not
    // among the shown statuses of the class, so the box then reads for example 0/35.
    int place = 0, count = 0;
    forEach(c, m_class, m_classParams, [&](const QSqlQuery &q) {
        ++count;
        if (q.value(0).toString() == m_maSV)
            place = count;
    });
    rows += count;
    auto *position = new QLineEdit(QStringLiteral("%1/%2").arg(place).arg(count), &form);
    position->setEnabled(mayWrite);
    layout->addWidget(position);
    // The history grids on tabs, one shown at a time as the window's.
    auto *tabs = new QTabWidget(&form);
    layout->addWidget(tabs);
    for (const History &h : history) {
        QVector<QString> cells;
        int number = 0;
        forEach(c, h.sql, {m_maSV}, [&](const QSqlQuery &q) {
            cells << QString::number(++number);
            for (const auto &[at, kind] : h.shown) {
                const QVariant v = q.value(at);
                // Nulls leave here as empty text before any date or term conversion is tried.
                if (v.isNull() || kind == Text) {
                    cells << v.toString();
                    continue;
                }
                const db::Value value(v);
                cells << (kind == Term  ? modGlobal::TenHocky(v.toString(), true)
                          : kind == Day ? value.toDate().toString(QStringLiteral("dd/MM/yyyy"))
                                        : value.toDateTime().toString(QStringLiteral("dd/MM/yyyy - HH:mm:ss")));
            }
        });
        // After the read, number equals the rows of this history table, so it serves as both the
        // last row's number and the count.
        rows += number;
        grids.push_back(std::make_unique<PlainGrid>());
        // One column more than the query shows, for the running number appended first in each row.
        grids.back()->show(1 + int(h.shown.size()), std::move(cells));
        tabs->addTab(grids.back()->view(), QString::number(grids.size()));
    }
    return rows;
}

// Learns the grade columns and their widths once, so that run needs neither the column loader nor
// the real window.
GradeEntryFloor::GradeEntryFloor(db::Connection &c, const QString &section) : m_section(section)
{
    const Untimed untimed;
    m_formula = c.scalar(QStringLiteral("SELECT MaCT1 FROM LopHP WHERE MaLHP = ?"), {section}).toString();
    using R = gradeentry::Role;
    // The mean and four-point roles are left out, so run neither looks them up nor gives them a
    // cell.
    for (const gradeentry::Column &col : gradeentry::load(section, {1, 1}).columns)
        if (col.role != R::Mean && col.role != R::FourPoint)
            m_shown.append({col.key, int(col.role)});
    // Its columns as wide as the window shows them, learnt from it (never shown).
    const frmNhapdiem window(section, gradeentry::Variant{1, 1});
    const bmSheet *grid = window.grid();
    // A grid without a model ends the loop at once and leaves the widths empty.
    for (int k = 0; grid->model() && k < grid->model()->columnCount(); ++k)
        if (!grid->isColumnHidden(k))
            m_widths << grid->columnWidth(k);
    // Five fixed columns (number, Maso, Holot, Ten, birth date) come before the marks. If the
    // window shows a different number of columns, the widths are dropped as a whole, because they
    // would land on the wrong columns.
    if (m_widths.size() != 5 + m_shown.size())
        m_widths.clear();
}

// Reads the marks into a hash by student code first, then walks the students in list order and
// joins the two in memory. The result counts the rows of the side reads, the marks and the
// students.
qint64 GradeEntryFloor::run(db::Connection &c, PlainGrid &grid) const
{
    using R = gradeentry::Role;
    // Only the row counts of these four reads are used here. C++ does not fix the order in which
    // the operands of + are evaluated, so nothing may come to depend on it.
    qint64 rows = readAll(c, QStringLiteral("SELECT Tenlop, MaHP, MaCT1, MaCT2, NhapdiemKiemtraL1, NhapdiemThiL1 FROM LopHP WHERE MaLHP = ?"),
                          {m_section})
                  + readAll(c, QStringLiteral("SELECT A.Trongso, B.Viettat FROM Congthuc1CT A JOIN Loaidiem B ON A.MaLD = B.MaLD "
                                              "WHERE A.MaCT1 = ? AND B.MaLD <> '001' ORDER BY B.TT, B.MaLD"),
                            {m_formula})
                  + readAll(c, QStringLiteral("SELECT Viettat FROM Loaidiem WHERE MaLD = '001'"))
                  + readAll(c, QStringLiteral("SELECT MaND, Ok FROM Rights WHERE MaUser = ? AND MaND IN (?, ?)"),
                            {gMaUser, QStringLiteral("QL_KQHT_NDL1_KTR"), QStringLiteral("QL_KQHT_NDL1_THI")});
    // The marks of each student, as the window writes them in its cells.
    QHash<QString, QVector<QString>> marks;
    QVector<int> at;
    // The statement selects *, so the positions are looked up by name at the first row and reused;
    // -1 means not done yet.
    int code = -1;
    forEach(c, QStringLiteral("SELECT * FROM KetquaLopHP1 WHERE MaLHP = ?"), {m_section}, [&](const QSqlQuery &q) {
        if (code < 0) {
            const QSqlRecord r = q.record();
            code = r.indexOf(QStringLiteral("MaSV"));
            for (const Shown &s : m_shown)
                at << r.indexOf(s.key);
        }
        // Keyed in upper case, as the look-up below does. The grid layout relies on one row per
        // student here, since a second would append another set of cells to the same list.
        QVector<QString> &cells = marks[q.value(code).toString().toUpper()];
        for (int i = 0; i < int(m_shown.size()); ++i) {
            // A shown column that the table lacks has position -1 and gives an empty cell.
            const QVariant v = at.at(i) < 0 ? QVariant() : q.value(at.at(i));
            if (v.isNull()) {
                cells << QString();
                continue;
            }
            switch (R(m_shown.at(i).role)) {
            case R::AttemptGrade:
            case R::Grade:
                cells << modDiem::gradeText(v.toFloat());
                break;
            case R::Fail:
                cells << QString::number(v.toInt());
                break;
            case R::Letter:
            case R::Note:
                cells << v.toString();
                break;
            default:
                // Seven significant digits hide the noise of float to double: 0.35 stays 0.35 and
                // does not become 0.349999994.
                cells << QString::number(v.toFloat(), 'g', 7);
            }
        }
        ++rows;
    });
    QVector<QString> cells;
    int number = 0;
    const int columns = 5 + int(m_shown.size());
    forEach(c, QStringLiteral("SELECT A.MaSV, A.Maso, A.Holot, A.Ten, A.Ngaysinh, B.ThiL1, B.MaLHP FROM SinhvienLopHP B "
                              "JOIN Sinhvien A ON A.MaSV = B.MaSV WHERE B.MaLHP = ? ORDER BY B.TT, A.MaSV"),
            {m_section}, [&](const QSqlQuery &q) {
                const QDate born = db::Value(q.value(4)).toDate();
                cells << QString::number(++number) << q.value(1).toString() << q.value(2).toString() << q.value(3).toString()
                      << (born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString());
                const auto m = marks.constFind(q.value(0).toString().toUpper());
                if (m == marks.constEnd())
                    cells.resize(cells.size() + m_shown.size());
                else
                    cells << m.value();
                ++rows;
            });
    grid.setWidths(m_widths);
    grid.show(columns, std::move(cells));
    return rows;
}

// Chooses the three-character class prefix with the most students among those starting with C,
// leaving out classes ending in TS and requiring at least one enrolment with a DHP. Equal counts
// go to the smaller prefix, so the same data gives the same pick.
SummaryPick pickSummaryYear(db::Connection &c)
{
    SummaryPick p;
    QString year;
    c.forEach(QStringLiteral("SELECT substr(MaL, 1, 3), count(*) FROM Sinhvien WHERE MaL LIKE 'C%' AND MaL NOT LIKE '%TS' "
                             "AND substr(MaL, 1, 3) IN (SELECT DISTINCT substr(MaSV, 1, 3) FROM SinhvienLopHP WHERE DHP IS NOT NULL) "
                             "GROUP BY substr(MaL, 1, 3) ORDER BY count(*) DESC, substr(MaL, 1, 3) LIMIT 1"),
              {}, [&](const QSqlQuery &q) {
                  year = q.value(0).toString();
                  p.students = q.value(1).toLongLong();
              });
    // This order matters later: SummaryFloor lists the students class by class in the order of
    // p.classes.
    c.forEach(QStringLiteral("SELECT MaL FROM Lop WHERE MaL LIKE ? AND MaL NOT LIKE '%TS' ORDER BY Tenlop, MaL"), {year + QLatin1Char('%')},
              [&](const QSqlQuery &q) { p.classes << q.value(0).toString(); });
    // The latest term in which a student of that prefix has a DHP; the summary treats it as the
    // last term that counts.
    p.term = c.scalar(QStringLiteral("SELECT MAX(B.MaHK) FROM SinhvienLopHP A JOIN LopHP B ON A.MaLHP = B.MaLHP "
                                     "WHERE A.DHP IS NOT NULL AND A.MaSV LIKE ?"),
                      {year + QLatin1Char('%')})
                 .toString();
    return p;
}

// Runs the summary's reads and counts their rows. The records come first and the student, term and
// year rows afterwards, and SummaryFloor depends on that: its later handlers look up students the
// records have already added. With no uses given the rows are read and counted only.
qint64 readSummaryRows(db::Connection &c, const SummaryPick &p, bool window, const SummaryUses *uses)
{
    db::Params classes;
    const QString in = db::codelist::in(c, QStringLiteral("S.MaL"), p.classes, classes);
    // The term or year placeholder stands before the class list in the SQL, so its value has to
    // come before the codes.
    const auto with = [&](db::Params extra) { return extra + classes; };
    QList<QPair<QString, db::Params>> reads;
    if (window)
        reads = {
            {QStringLiteral("SELECT MIN(MaHK) FROM Hocky"), {}},
            {QStringLiteral("SELECT MIN(MaLHP) FROM LopHP"), {}},
            {QStringLiteral("SELECT MIN(Nam) FROM Khoahoc WHERE Nam >= 2000"), {}},
            {QStringLiteral("SELECT Ok FROM Rights WHERE MaUser = ? AND MaND = ?"), {gMaUser, QStringLiteral("TK_TL")}},
        };
    // The order of these four is fixed: handlers are chosen by position from the end. The year
    // query takes the first two characters of the term as its key, so a term 231 would read year
    // 23.
    reads += {
        {QStringLiteral("SELECT S.MaSV, S.Maso, S.Holot, S.Ten, S.Ngaysinh, S.MaL, L.Tenlop, S.Tinhtrang FROM Sinhvien S "
                        "LEFT JOIN Lop L ON S.MaL = L.MaL WHERE %1 ORDER BY S.TT, S.MaSV")
             .arg(in),
         classes},
        {QStringLiteral("SELECT MaHP, Viettat, ViettatEN FROM Hocphan WHERE MaHP IN (SELECT S.MaHP FROM CTDTLop S WHERE %1)").arg(in),
         classes},
        {QStringLiteral("SELECT T.MaSV, T.DTB, T.DTB1, T.DTB2, T.DTBBon, T.DTBTL, T.DTBTLBon, T.SotinchiTL, T.DiemRL, T.Ghichu, "
                        "T.GhichuTL FROM TongketHK T JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.MaHK = ? AND %1")
             .arg(in),
         with({p.term})},
        {QStringLiteral("SELECT T.MaSV, T.DTB, T.DTB1, T.DTB2, T.DTBBon, T.DiemRL, T.DiemRLTL, T.Ghichu FROM TongketNH T "
                        "JOIN Sinhvien S ON T.MaSV = S.MaSV WHERE T.MaNH = ? AND %1")
             .arg(in),
         with({p.term.left(2)})},
    };
    qint64 rows = readRecords(c, p.classes, grades::Curriculum | grades::Enrolments | grades::Results, uses ? uses->records : RecordRow());
    // The students, their names and the term and year figures come last.
    const int first = int(reads.size()) - 4;
    for (int i = 0; i < int(reads.size()); ++i) {
        const auto &r = reads.at(i);
        const std::function<void(const QSqlQuery &)> *use = nullptr;
        if (uses && i == first)
            use = &uses->students;
        else if (uses && i == first + 2)
            use = &uses->term;
        else if (uses && i == first + 3)
            use = &uses->year;
        if (!use) {
            rows += readAll(c, r.first, r.second);
            continue;
        }
        forEach(c, r.first, r.second, [&](const QSqlQuery &q) {
            (*use)(q);
            ++rows;
        });
    }
    return rows;
}

const QStringList &summaryFigures()
{
    // The order is a contract: SummaryFloor::run fills its stored and new figures in this order,
    // and the term query selects the three columns in it.
    static const QStringList figures{QStringLiteral("DTBTL"), QStringLiteral("DTBTLBon"), QStringLiteral("SotinchiTL")};
    return figures;
}

QString summaryRows(db::Connection &c, const SummaryPick &p, db::Params &params)
{
    // Replaces whatever params held. The term goes first because its placeholder does, and the
    // class codes follow.
    params = {p.term};
    return QStringLiteral("MaHK = ? AND MaSV IN (SELECT MaSV FROM Sinhvien WHERE %1)")
        .arg(db::codelist::in(c, QStringLiteral("MaL"), p.classes, params));
}

QString keepSummaryFigures(Keep &keep, db::Connection &c, const SummaryPick &p, db::Params &params)
{
    // This fills params, so it must come before the calls that pass them on. The same condition
    // serves both registrations, and the caller gets it back with params to select the same rows.
    const QString rows = summaryRows(c, p, params);
    keep.add(QStringLiteral("TongketHK"), rows, params);
    keep.stale(QStringLiteral("TongketHK"), summaryFigures(), rows, params);
    keep.addLog();
    keep.take();
    return rows;
}

// Gives each course of the cumulative summary its column number, keyed by the code in upper case.
// run uses the size of this map as the number of course columns, so the codes must differ in more
// than case.
SummaryFloor::SummaryFloor(db::Connection &c, const SummaryPick &p) : m_pick(p)
{
    const Untimed untimed;
    m_bon = gThangXeploai == QLatin1String("Bon");
    modTongket::Options o;
    o.kind = modTongket::Kind::Cumulative;
    o.period = p.term;
    o.scale = m_bon ? QStringLiteral("Bon") : QString();
    const QVector<modTongket::Course> courses = modTongket::courseColumns(o, p.classes);
    for (int i = 0; i < int(courses.size()); ++i)
        m_columnOf.insert(courses.at(i).maHP.toUpper(), i);
    m_statuses = studentlist::ShownStatuses();
    Q_UNUSED(c);
}

// Gathers marks and credits while the rows stream in, then builds the grid, and last compares the
// computed cumulative figures with the stored ones and updates those that differ. The update
// happens after the grid is shown and is not part of the returned count.
qint64 SummaryFloor::run(db::Connection &c, PlainGrid &grid) const
{
    const SummaryPick &p = m_pick;
    const bool bon = m_bon;
    const int courses = int(m_columnOf.size());
    // A row starts with the number and five texts, which kFixedColumns has to match, and ends with
    // six cells after the courses: mean, its classification, credits, conduct, class name and
    // note.
    const int columns = frmTongket::kFixedColumns + courses + 6;
    QHash<QString, int> classAt;
    for (int i = 0; i < int(p.classes.size()); ++i)
        classAt.insert(p.classes.at(i).toUpper(), i);
    struct Student {
        QString texts[6]; // code, number, family names, name, birth date, class name
        int classAt = -1;
        bool shown = false;
        QString note, conduct;
        QVariant stored[3]; // the cumulative figures as stored
    };
    QVector<Student> students;
    QHash<QString, int> studentAt;   // code as read -> index
    QHash<QString, int> homeAt;      // home class -> index
    QVector<QVector<float>> credits; // per home class and column; -1 outside its curriculum
    QVector<float> best;             // per student and column
    QVector<char> result;            // per student and column: 1 a mark, 2 exempted
    QString lastCode;
    int last = -1;
    // Remembers the last code, so a run of rows for one student costs a single hash look-up. A
    // result of -1 means a student the records did not list, and the handlers skip it.
    const auto studentOf = [&](const QSqlQuery &q) {
        const QString code = q.value(0).toString();
        if (code != lastCode) {
            lastCode = code;
            last = studentAt.value(code, -1);
        }
        return last;
    };
    // The figures stored: computed plainly on the same rows.
    PlainAverages averages({p.term});
    const RecordRow averaged = averages.row();
    SummaryUses uses;
    // Part 0 brings the students and adds a row to both tables, so it has to come before the parts
    // that index them. The averages see each record first, including those dropped below for
    // having no column.
    uses.records = [&](unsigned part, const QSqlQuery &q) {
        averaged(part, q);
        if (part == 0) {
            studentAt.insert(q.value(0).toString(), int(students.size()));
            students.append(Student());
            best.resize(students.size() * courses, modDiem::kNoGrade);
            result.resize(students.size() * courses, 0);
            return;
        }
        const auto column = m_columnOf.constFind(q.value(1).toString().toUpper());
        if (column == m_columnOf.constEnd())
            return;
        if (part == grades::Curriculum) {
            const QString home = q.value(0).toString().toUpper();
            auto h = homeAt.constFind(home);
            if (h == homeAt.constEnd()) {
                h = homeAt.insert(home, int(credits.size()));
                credits.append(QVector<float>(courses, -1));
            }
            float &k = credits[h.value()][column.value()];
            // The first credit value for a class and course stays; later rows for the same pair
            // find k no longer negative.
            if (k < 0)
                k = float(q.value(3).toDouble());
            return;
        }
        const int s = studentOf(q);
        if (s < 0)
            return;
        const qsizetype at = qsizetype(s) * courses + column.value();
        if (part == grades::Enrolments) {
            // Terms are compared as text, and those after the chosen one are ignored. Position 6
            // holds the mark for one scale and 7 the one used when bon is true.
            if (q.value(2).toString() > p.term || q.value(6 + int(bon)).isNull())
                return;
            const float v = float(q.value(6 + int(bon)).toDouble());
            // Keeps the highest mark over repeated enrolments, which relies on kNoGrade being
            // lower than any real mark.
            if (v > best[at])
                best[at] = v;
        } else if (part == grades::Results && result[at] == 0 && !q.value(3).isNull() && q.value(3).toString() <= p.term) {
            // The first result that settles the cell stays, since a later one finds result
            // non-zero. Kind 1 is an exemption and kind 0 is passed over. A mark is taken only
            // where best has none: with 6.5 from an enrolment and 8.0 here, 6.5 stays, so the
            // enrolments must come first.
            const int kind = q.value(2).toInt();
            if (kind == 1)
                result[at] = 2;
            else if (kind != 0 && !q.value(4 + int(bon)).isNull()) {
                result[at] = 1;
                if (!modDiem::hasGrade(best[at]))
                    best[at] = float(q.value(4 + int(bon)).toDouble());
            }
        }
    };
    uses.students = [&](const QSqlQuery &q) {
        // The index was given out by the records, so a student they did not bring is left out
        // here.
        const int s = studentAt.value(q.value(0).toString(), -1);
        if (s < 0)
            return;
        Student &x = students[s];
        const QDate born = db::Value(q.value(4)).toDate();
        x.texts[0] = q.value(0).toString();
        x.texts[1] = q.value(1).toString();
        x.texts[2] = q.value(2).toString();
        x.texts[3] = q.value(3).toString();
        x.texts[4] = born.isValid() ? born.toString(QStringLiteral("dd/MM/yyyy")) : QString();
        x.texts[5] = q.value(6).toString();
        // A class outside the pick gives -1, and the student is then not listed.
        x.classAt = classAt.value(q.value(5).toString().toUpper(), -1);
        x.shown = m_statuses.contains(q.value(7).toInt());
    };
    uses.term = [&](const QSqlQuery &q) {
        const int s = studentOf(q);
        if (s < 0)
            return;
        students[s].note = q.value(10).toString();
        for (int i = 0; i < 3; ++i)
            students[s].stored[i] = q.value(5 + i);
    };
    uses.year = [&](const QSqlQuery &q) {
        const int s = studentOf(q);
        if (s >= 0 && !q.value(6).isNull())
            students[s].conduct = modRenluyen::TenXeploaiRL(modRenluyen::bandNumber(q.value(6).toDouble()));
    };
    // The handlers hold references to the locals above, so this call has to finish before run
    // returns; the tables are complete after it.
    const qint64 rows = readSummaryRows(c, p, true, &uses);

    // Class by class, as the window lists them.
    QVector<QVector<int>> byClass(p.classes.size());
    // Within a class the students keep the order in which the records brought them, not the ORDER
    // BY of the later student query.
    for (int s = 0; s < int(students.size()); ++s)
        if (students.at(s).shown && students.at(s).classAt >= 0)
            byClass[students.at(s).classAt] << s;
    QVector<QString> cells;
    cells.reserve(students.size() * columns);
    int number = 0;
    for (const QVector<int> &list : std::as_const(byClass))
        for (const int s : list) {
            const Student &x = students.at(s);
            cells << QString::number(++number);
            for (const QString &t : x.texts)
                if (&t != &x.texts[5])
                    cells << t;
            // The home class is the first eight characters of the student code. If no curriculum
            // was read for it, own is null and the mean, its classification and the credits stay
            // blank.
            const auto h = homeAt.constFind(x.texts[0].left(8).toUpper());
            const QVector<float> *own = h == homeAt.constEnd() ? nullptr : &credits.at(h.value());
            double sum = 0, weight = 0;
            for (int k = 0; k < courses; ++k) {
                const qsizetype at = qsizetype(s) * courses + k;
                const float v = best.at(at);
                // A mark is shown in preference to an exemption, which appears as M.
                cells << (modDiem::hasGrade(v) ? modDiem::gradeText(v) : result.at(at) == 2 ? QStringLiteral("M") : QString());
                // Courses outside the curriculum (-1) or with no credits show their mark but do
                // not weigh in. For example, 7.0 with 3 credits and 8.0 with 2 give 37 / 5 = 7.40.
                if (modDiem::hasGrade(v) && own && own->at(k) > 0) {
                    sum += double(v) * own->at(k);
                    weight += own->at(k);
                }
            }
            // Without a weighted mark there is nothing to divide by, so the mean becomes kNoGrade
            // and its cells stay blank.
            const float mean = weight > 0 ? float(sum / weight) : modDiem::kNoGrade;
            cells << (modDiem::hasGrade(mean) ? QString::number(double(mean), 'f', 2) : QString());
            cells << (modDiem::hasGrade(mean) ? modDiem::Xeploai(mean, gThangXeploai) : QString());
            cells << (weight > 0 ? db::numberText(weight) : QString());
            cells << x.conduct << x.texts[5] << x.note;
        }
    grid.show(columns, std::move(cells));

    // The cumulative figures that differ from those stored, in one committed update.
    const QVector<QVector<PlainAverages::Figures>> &figures = averages.compute();
    QVector<QVariantList> changed;
    for (int s = 0; s < averages.students(); ++s) {
        // The averages number their students on their own, so they are matched by code. Students
        // not shown in the grid are compared and updated too.
        const int at = studentAt.value(averages.student(s), -1);
        if (at < 0)
            continue;
        // Index 0 is the single term the averages were built with.
        const PlainAverages::Figures &f = figures.at(s).at(0);
        // A negative mean stands for none and is stored as null, while the credits are stored even
        // when they are 0.
        const QVariant now[3] = {f.cumulative < 0 ? QVariant() : QVariant(double(f.cumulative)),
                                 f.cumulativeBon < 0 ? QVariant() : QVariant(double(f.cumulativeBon)), QVariant(double(f.credits))};
        bool differs = false;
        // Differs when just one side is null, or when both have values that are not exactly equal;
        // there is no tolerance. Two nulls count as the same.
        for (int i = 0; i < 3; ++i)
            differs = differs || db::Value(students.at(at).stored[i]).isNull() != db::Value(now[i]).isNull()
                      || (!now[i].isNull() && db::Value(students.at(at).stored[i]).toDouble() != now[i].toDouble());
        if (differs)
            changed.append({averages.student(s), p.term, now[0], now[1], now[2]});
    }
    // With nothing changed no transaction is opened.
    if (!changed.isEmpty()) {
        db::Transaction tx(c);
        updateRows(c, QStringLiteral("TongketHK"), {QStringLiteral("MaSV"), QStringLiteral("MaHK")}, summaryFigures(),
                   db::ColumnType::Real, changed);
        tx.commit();
    }
    return rows;
}

} // namespace benchkit
