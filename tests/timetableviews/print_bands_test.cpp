// The bands and cells of the printed timetable grid, built from items in
// memory: which parts of the day get a band and how many rows, where each cell
// sits, how many lines it shows, an item of no periods, one that runs past its
// part of the day, and how a band is drawn (row lines, column lines).
#include "reports/Report.h"
#include "timetable/PeriodGrid.h"
#include "timetableviews/print/Bands.h"
#include "timetableviews/print/modInTKB.h"

#include <gtest/gtest.h>

using namespace modInTKB;

namespace {

const QDate kMonday(2024, 9, 2);

struct Item {
    int day, tiet, sotiet;
    int attempt = 0;            // 0 a class, 1 or 2 an exam sitting
    const char *note = nullptr; // a class's note
};

timetable::Busy busy(const Item &i)
{
    timetable::Busy b;
    b.owner = QStringLiteral("GV1");
    b.ngay = kMonday.addDays(i.day);
    b.tiet = i.tiet;
    b.sotiet = i.sotiet;
    b.attempt = i.attempt;
    b.maPH = QStringLiteral("A101");
    if (i.attempt) {
        b.maPT = QStringLiteral("2410101") + QString::number(i.tiet);
        b.phongthi = QStringLiteral("01");
        b.coGio = true;
        b.gio = 18;
        b.phut = 30;
        b.thoigian = 90;
    } else {
        b.maLHP = QStringLiteral("241ABC010101");
        b.tenlop = QStringLiteral("CSDL.1");
        b.maHP = QStringLiteral("0101");
        b.maGV = QStringLiteral("GV1");
        b.coGhichu = i.note != nullptr;
        b.ghichu = QString::fromUtf8(i.note ? i.note : "");
    }
    return b;
}

Data teacherData(const QVector<Item> &items)
{
    Data d;
    d.of = WeekOf::Teacher;
    d.from = kMonday;
    d.to = kMonday.addDays(6);
    for (const Item &i : items)
        d.busy.add(busy(i));
    d.names.rooms.insert(QStringLiteral("A101"), QStringLiteral("Phòng A101"));
    d.names.courses.insert(QStringLiteral("0101"), QStringLiteral("CSDL"));
    d.names.teachers.insert(QStringLiteral("GV1"), QStringLiteral("An"));
    return d;
}

struct CellWant {
    int day, row, rows;
    QStringList lines;
    bool continues = false;
};

struct Case {
    const char *name;
    QVector<Item> items;
    QVector<QPair<int, int>> bands; // part of the day, rows
    QVector<CellWant> cells;        // of every band, in order
};

const QString kTiepLine = QStringLiteral("Phòng A101, CSDL") + kTiep;

TEST(PrintBands, BandsAndCellsOfAWeek)
{
    const Case cases[] = {
        {"morning only", {{1, 2, 3, 0, "Lý thuyết"}}, {{0, 4}},
         {{1, 1, 3, {"CSDL.1 (3t)", "Phòng A101, CSDL", "(Lý thuyết)"}}}},
        {"morning and evening", {{0, 1, 2}, {4, 13, 3}}, {{0, 2}, {2, 3}},
         {{0, 0, 2, {"CSDL.1 (2t)", "Phòng A101, CSDL"}}, {4, 0, 3, {"CSDL.1 (3t)", "Phòng A101, CSDL"}}}},
        {"a block of 0 periods takes one row and the walk goes on", {{2, 3, 0}, {2, 4, 1}}, {{0, 4}},
         {{2, 2, 1, {"CSDL.1 (0t)"}}, {2, 3, 1, {"CSDL.1 (1t)"}}}},
        {"a block past the part's end is cut at its last row", {{3, 5, 4}}, {{0, 6}},
         {{3, 4, 2, {"CSDL.1 (4t)", kTiepLine}, true}}},
        {"a class wins over a sitting of the same period; an item inside a cell is passed over",
         {{0, 7, 3}, {0, 7, 2, 1}, {0, 8, 1}}, {{1, 3}}, {{0, 0, 3, {"CSDL.1 (3t)", "Phòng A101, CSDL"}}}},
        {"a sitting shows its course, room and clock span", {{5, 14, 3, 2}}, {{2, 4}},
         {{5, 1, 3, {"Thi CSDL", "Phòng A101 (01)", "18:30-20:00"}}}},
        {"nothing in the grid: busy, no band", {{6, 0, 2, 1}}, {}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        const Data d = teacherData(c.items);
        const Week w = BuildWeek(d, QStringLiteral("gv1"), kMonday);
        EXPECT_TRUE(w.busy);
        ASSERT_EQ(w.bands.size(), c.bands.size());
        QVector<CellWant> got;
        for (int i = 0; i < w.bands.size(); ++i) {
            EXPECT_EQ(w.bands[i].buoi, c.bands[i].first);
            EXPECT_EQ(w.bands[i].rows, c.bands[i].second);
            for (const Cell &cell : w.bands[i].cells)
                got << CellWant{cell.day, cell.row, cell.rows, cell.lines, cell.continues};
        }
        ASSERT_EQ(got.size(), c.cells.size());
        for (int i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].day, c.cells[i].day) << i;
            EXPECT_EQ(got[i].row, c.cells[i].row) << i;
            EXPECT_EQ(got[i].rows, c.cells[i].rows) << i;
            EXPECT_EQ(got[i].lines.join(QLatin1Char('|')).toStdString(), c.cells[i].lines.join(QLatin1Char('|')).toStdString()) << i;
            EXPECT_EQ(got[i].continues, c.cells[i].continues) << i;
        }
    }
    // A week without anything dated in it.
    EXPECT_FALSE(BuildWeek(teacherData({{0, 1, 2}}), QStringLiteral("GV1"), kMonday.addDays(7)).busy);
}

// The first edge case of the printed grid: a three-period class from period 2
// on Tuesday morning. Rows, lines and the cell as drawn.
TEST(PrintBands, ABandAsDrawn)
{
    const Week w = BuildWeek(teacherData({{1, 2, 3, 0, "Lý thuyết"}}), QStringLiteral("GV1"), kMonday);
    ASSERT_EQ(w.bands.size(), 1);
    report::Report r;
    GridStyle st;
    st.rowHeight = 300;
    st.sang = QStringLiteral("Sáng");
    const float h = VeBuoi(r, QStringLiteral("Detail"), w.bands.first(), st, 0, 0);
    EXPECT_EQ(h, 1200);

    // Horizontal lines under the rows of a day column: (y, style).
    const auto rowLines = [&](float x) {
        QVector<QPair<float, int>> out;
        for (int i = 0; i < r.detail().count(); ++i) {
            const auto *c = r.detail().at(i);
            if (c->type() != report::ControlType::Line)
                continue;
            const auto *l = static_cast<const report::Line *>(c);
            if (l->y1 == l->y2 && l->x1 == x && l->x2 == x + kNgayRong)
                out << qMakePair(l->y1, l->lineStyle);
        }
        return out;
    };
    const float monday = kBuoiRong + kTietRong, tuesday = monday + kNgayRong;
    EXPECT_EQ(rowLines(monday), (QVector<QPair<float, int>>{{300, 2}, {600, 2}, {900, 2}, {1200, 1}}));
    // A class is closed by solid lines above and under it.
    EXPECT_EQ(rowLines(tuesday), (QVector<QPair<float, int>>{{300, 1}, {1200, 1}}));

    // Column lines: thick on the band's left and after the last day, thin between.
    QMap<float, int> columns;
    QStringList numbers;
    const report::Label *cell = nullptr;
    for (int i = 0; i < r.detail().count(); ++i) {
        const auto *c = r.detail().at(i);
        if (c->type() == report::ControlType::Line) {
            const auto *l = static_cast<const report::Line *>(c);
            if (l->x1 == l->x2 && l->y1 == 0 && l->y2 == 1200)
                columns.insert(l->x1, l->thickness);
        } else if (c->type() == report::ControlType::Label) {
            const auto *l = static_cast<const report::Label *>(c);
            if (l->left == kBuoiRong)
                numbers << l->caption;
            if (l->left == tuesday)
                cell = l;
        }
    }
    EXPECT_EQ(columns.value(0), 2);
    EXPECT_EQ(columns.value(kBuoiRong), 1);
    EXPECT_EQ(columns.value(tuesday + kNgayRong), 1);
    EXPECT_EQ(columns.value(kLuoiRong), 2);
    EXPECT_EQ(columns.size(), 10);
    EXPECT_EQ(numbers, (QStringList{"1", "2", "3", "4"}));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->top, 300);
    EXPECT_EQ(cell->height, 900);
    EXPECT_EQ(cell->caption, QStringLiteral("CSDL.1 (3t)\nPhòng A101, CSDL\n(Lý thuyết)"));
    EXPECT_EQ(kLuoiRong, 10850);
}

} // namespace
