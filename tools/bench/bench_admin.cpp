// The activity-log viewer on the generated institution: a span of ten days
// holding 100,000 log rows listed for every account (the chooser, the read,
// the time texts and the grid), beside one plain read of the same rows.
// The window is meant to stay within 3x of that read on both engines.
// Figures only; nothing is asserted.
#include "BenchKit.h"

#include "admin/frmNhatky.h"
#include "admin/modNhatky.h"
#include "gen/Bulk.h"
#include "shared/Globals.h"
#include "shared/controls/bmSheet.h"

#include <QApplication>
#include <memory>

namespace {

constexpr int kRows = 100000;
// A span of its own, far from the generated history.
const QDate kFirst(2001, 3, 1), kLast(2001, 3, 10);

const QVariantList &span()
{
    static const QVariantList s{QDateTime(kFirst, QTime(0, 0)), QDateTime(kLast.addDays(1), QTime(0, 0))};
    return s;
}

// Writes the span's rows once per institution: eight accounts, times spread
// over the ten days, the texts the program's windows log. They are removed
// when the figures are done: the bench leaves the log as it found it.
void ensureRows(db::Connection &c)
{
    if (c.scalar(QStringLiteral("SELECT COUNT(*) FROM Nhatky WHERE Thoigian >= ? AND Thoigian < ?"), span()).toLongLong() >= kRows)
        return;
    static bool removing = false;
    if (!removing) {
        removing = true;
        benchkit::atEnd([](db::Connection &c) {
            c.exec(QStringLiteral("DELETE FROM Nhatky WHERE Thoigian >= ? AND Thoigian < ?"), span());
        });
    }
    static const char *const windows[] = {"Hồ sơ sinh viên", "Nhập điểm", "Thu học phí", "Phân quyền sử dụng", "Đăng nhập"};
    static const char *const actions[] = {"Thêm", "Sửa", "Xóa", "Lưu", ""};
    c.begin();
    gen::Bulk rows(c, QStringLiteral("Nhatky"), {QStringLiteral("Thoigian"), QStringLiteral("MaUser"), QStringLiteral("Cuaso"),
                                                  QStringLiteral("Congviec"), QStringLiteral("Ghichu")});
    const int secondsInSpan = 10 * 24 * 3600;
    for (int i = 0; i < kRows; ++i) {
        const int s = int((qint64(i) * 7919) % secondsInSpan);
        rows.add({gen::dateTimeText(kFirst.addDays(s / 86400), s / 3600 % 24, s / 60 % 60, s % 60),
                  QStringLiteral("user%1").arg(i % 8), QString::fromUtf8(windows[i % 5]), QString::fromUtf8(actions[i % 5]),
                  i % 3 ? QVariant(QStringLiteral("C23CNT%1_%2").arg(i % 40, 2, 10, QLatin1Char('0')).arg(i % 1000, 3, 10, QLatin1Char('0')))
                        : QVariant()});
    }
    rows.flush();
    c.commit();
}

const bool registered = [] {
    benchkit::figure(
        "Activity-log viewer: 100,000 rows of a span",
        [](benchmark::State &st, db::Connection &c) {
            benchkit::quietPlatform();
            ensureRows(c);
            // Once before timing, as the floor's read is timed on a warm database and allocator.
            delete new frmNhatky(kFirst, kLast);
            int rows = 0;
            for (auto _ : st) {
                auto w = std::make_unique<frmNhatky>(kFirst, kLast);
                benchkit::showAsUser(*w);
                rows = w->Grid->Rows();
                const benchkit::BetweenRuns between(st);
                w.reset();
            }
            st.counters["rows"] = rows;
        },
        // The floor: the span's rows read once, their times as the window's texts, in a plain grid shown as a window.
        [](benchmark::State &st, db::Connection &c) {
            benchkit::quietPlatform();
            ensureRows(c);
            qint64 rows = 0;
            benchkit::PlainNotices notices;
            for (auto _ : st) {
                auto grid = std::make_unique<benchkit::PlainGrid>();
                // The window's waiting notice, up while it loads.
                notices.waiting();
                QVector<QString> cells;
                cells.reserve(6 * kRows);
                rows = 0;
                // The few accounts, windows and actions kept once each.
                QHash<QString, QString> shared;
                const auto once = [&shared](const QString &text) {
                    const auto it = shared.constFind(text);
                    return it != shared.constEnd() ? it.value() : shared.insert(text, text).value();
                };
                benchkit::forEach(c, QStringLiteral("SELECT ID, Thoigian, MaUser, Cuaso, Congviec, Ghichu FROM Nhatky "
                                                    "WHERE Thoigian >= ? AND Thoigian < ? ORDER BY Thoigian DESC, ID DESC"),
                                  span(), [&](const QSqlQuery &q) {
                                      cells << q.value(0).toString() << modNhatky::TimeText(q.value(1))
                                            << once(q.value(2).toString()) << once(q.value(3).toString()) << once(q.value(4).toString())
                                            << q.value(5).toString();
                                      ++rows;
                                  });
                grid->show(6, std::move(cells));
                notices.ready();
                grid->showWindow();
                const benchkit::BetweenRuns between(st);
                grid.reset();
            }
            st.counters["rows"] = double(rows);
        });
    return true;
}();

} // namespace

BENCHKIT_MAIN()
