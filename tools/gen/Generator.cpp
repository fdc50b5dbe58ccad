/*
 * Turns a set of options into a filled database and a workstation folder that points at it.
 * generate checks the options, readies the SQLite file or PostgreSQL database, opens the shared
 * connection and hands it to fill. fill upgrades the schema, plans the institution in memory, then
 * writes it and its computed figures before restoring the normal settings. The INI file and
 * receipt texts come last, so a failure while filling leaves the INI file untouched. Errors travel
 * as exceptions, progress notes through an optional callback.
 */
#include "gen/Generator.h"

#include "gen/Figures.h"
#include "gen/Filling.h"
#include "gen/Model.h"
#include "shared/Globals.h"
#include "shared/Ini.h"
#include "shared/db/Catalogue.h"
#include "shared/db/DbError.h"
#include "shared/modHethong.h"
#include "shared/modUniAbc.h"
#include "startup/modSchema.h"
#include "startup/seed/StartChecks.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

namespace gen {

namespace {

// The callback may be left unset, and calling an empty std::function would throw.
void note(const Options &o, const QString &text)
{
    if (o.progress)
        o.progress(text);
}

// Seconds with one decimal: 1234 ms reads "1.2 s".
QString elapsed(const QElapsedTimer &t)
{
    return QString::number(t.elapsed() / 1000.0, 'f', 1) + QStringLiteral(" s");
}

// Makes sure the PostgreSQL database exists (and is new when replacing). Needs
// a login that may create databases; without one the database must exist.
void preparePostgres(const db::ConnectionSettings &target, bool replace)
{
    // DROP and CREATE DATABASE take no bound parameters, so the name is pasted into the SQL
    // unquoted. That limits it to letters, digits and underscores with no leading digit: "gen_2"
    // passes, "my-db" is refused.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!plain.match(target.database).hasMatch())
        throw db::DbError(QStringLiteral("Tên cơ sở dữ liệu không hợp lệ: %1").arg(target.database));
    db::Connection admin;
    db::ConnectionSettings s = target;
    // A database cannot be dropped over a connection to itself, so the work is done from the
    // server's maintenance database.
    s.database = QStringLiteral("postgres");
    // open returns an error text, empty on success. Failing here is not final: the caller opens
    // the target itself next and reports the error if that does not work, and it refuses a
    // database that still holds tables.
    if (!admin.open(s).isEmpty())
        return;
    const bool exists =
        admin.scalar(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {target.database}).toInt() > 0;
    // FORCE ends the sessions still connected, which would otherwise block the drop. Neither this
    // nor CREATE DATABASE may run inside a transaction block.
    if (exists && replace)
        admin.exec(QStringLiteral("DROP DATABASE %1 WITH (FORCE)").arg(target.database));
    // An existing database is left as it is without replace; generate looks at its contents after
    // connecting.
    if (!exists || replace)
        admin.exec(QStringLiteral("CREATE DATABASE %1").arg(target.database));
    admin.close();
}

// The texts an installation's workstation file supplies for its receipts: the
// unit's particulars and the captions of the three receipt forms, stored in
// TCVN3 as the receipts read them.
void writeReceiptTexts(const QString &home)
{
    IniFile ini(QDir(home).filePath(QStringLiteral("Cadmostel.ini")));
    const char *const signature = "(Ký, ghi rõ họ tên)";
    const struct {
        const char *section, *key, *text;
    } texts[] = {
        {"DONVI", "Diachi", "Số 1 đường Cadmostel, phường Dịch Vọng Hậu, quận Cầu Giấy, Hà Nội"},
        {"DONVI", "Dienthoai", "024 3754 6789"},
        {"DONVI", "QHNS", "1057391"},
        {"DONVI", "MST", "0101234567"},
        {"DONVI", "Taikhoan", "3711.0.1057391 tại Kho bạc Nhà nước quận Cầu Giấy"},
        {"PHIEUTHU", "lblMauso", "Mẫu số: C38-BB"},
        {"PHIEUTHU", "lblBanhanh", "(Ban hành theo Thông tư số 107/2017/TT-BTC ngày 10/10/2017 của Bộ Tài chính)"},
        {"PHIEUTHU", "lblBanhanh2", "(Ban hành theo Thông tư số 107/2017/TT-BTC ngày 10/10/2017 của Bộ Tài chính)"},
        {"PHIEUTHU", "lblTieude", "Phiếu thu"},
        {"PHIEUTHU", "lblHoten", "Họ và tên người nộp:"},
        {"PHIEUTHU", "lbDiachi", "Địa chỉ:"},
        {"PHIEUTHU", "lblNoidungthu", "Nội dung thu:"},
        {"PHIEUTHU", "lblSotien", "Số tiền:"},
        {"PHIEUTHU", "lblBangchu", "Viết bằng chữ:"},
        {"PHIEUTHU", "lblNguoinop", "Người nộp tiền"},
        {"PHIEUTHU", "lblKynop", signature},
        {"PHIEUTHU", "lblNguoithu", "Người thu tiền"},
        {"PHIEUTHU", "lblKythu", signature},
        {"PHIEUTHU", "lblLuuy", "Sinh viên giữ phiếu thu này để đối chiếu khi cần."},
        {"PHIEUTHU153", "lblTieude", "Biên lai thu tiền phí, lệ phí"},
        {"PHIEUTHU153", "lblNguoinop", "Tên người nộp tiền:"},
        {"PHIEUTHU153", "lbDiachi", "Địa chỉ:"},
        {"PHIEUTHU153", "lblLydo", "Lý do nộp:"},
        {"PHIEUTHU153", "lblSotien", "Số tiền:"},
        {"PHIEUTHU153", "lblBangchu", "Viết bằng chữ:"},
        {"PHIEUTHU153", "lblHinhthuc", "Hình thức thanh toán:"},
        {"PHIEUTHU153", "lblNguoithu", "Người thu tiền"},
        {"PHIEUTHU153", "lblKythu", signature},
        {"PHIEUTHUGTGT", "lblTieude", "Hóa đơn giá trị gia tăng"},
        {"PHIEUTHUGTGT", "lblPhieuthu", "(Phiếu thu tiền)"},
        {"PHIEUTHUGTGT", "lblMauso", "Mẫu số: 01GTKT0/001"},
        {"PHIEUTHUGTGT", "lblNguoithu", "Đơn vị bán hàng:"},
        {"PHIEUTHUGTGT", "lblDCthu", "Địa chỉ:"},
        {"PHIEUTHUGTGT", "lblTKthu", "Số tài khoản:"},
        {"PHIEUTHUGTGT", "lblDTthu", "Điện thoại:"},
        {"PHIEUTHUGTGT", "lblMSTthu", "Mã số thuế:"},
        {"PHIEUTHUGTGT", "lblNguoinop", "Họ tên người mua hàng:"},
        {"PHIEUTHUGTGT", "lblDCnop", "Địa chỉ:"},
        {"PHIEUTHUGTGT", "lblHinhthuc", "Hình thức thanh toán:"},
        {"PHIEUTHUGTGT", "lblSTT", "STT"},
        {"PHIEUTHUGTGT", "lblNoidung", "Tên hàng hóa, dịch vụ"},
        {"PHIEUTHUGTGT", "lblDVT", "Đơn vị tính"},
        {"PHIEUTHUGTGT", "lblSoluong", "Số lượng"},
        {"PHIEUTHUGTGT", "lblDongia", "Đơn giá"},
        {"PHIEUTHUGTGT", "lblThanhtien", "Thành tiền"},
        {"PHIEUTHUGTGT", "lblCongtien", "Cộng tiền hàng:"},
        {"PHIEUTHUGTGT", "lblThue", "Thuế suất GTGT:"},
        {"PHIEUTHUGTGT", "lblThuetien", "Tiền thuế GTGT:"},
        {"PHIEUTHUGTGT", "lblTongcong", "Tổng cộng tiền thanh toán:"},
        {"PHIEUTHUGTGT", "lblHotennop", "Người mua hàng"},
        {"PHIEUTHUGTGT", "lblKynop", signature},
        {"PHIEUTHUGTGT", "lblHotenthu", "Người bán hàng"},
        {"PHIEUTHUGTGT", "lblKythu", "(Ký, đóng dấu, ghi rõ họ tên)"},
        {"PHIEUTHUGTGT", "lblLuuy", "(Cần kiểm tra, đối chiếu khi lập, giao, nhận hóa đơn)"},
    };
    // The table above is UTF-8 and is converted to TCVN3 only on its way out. The first failed
    // write stops the loop, and entries written before it stay in the file.
    for (const auto &t : texts)
        if (!ini.write(QLatin1String(t.section), QLatin1String(t.key),
                       modUniAbc::ToStored(QString::fromUtf8(t.text), modUniAbc::Stored::TCVN3)))
            throw db::DbError(QStringLiteral("Không ghi được tệp %1").arg(ini.path()));
}

// The table name becomes part of the SQL text, so pass literals only.
bool hasRows(db::Connection &c, const char *table)
{
    return c.scalar(QStringLiteral("SELECT count(*) FROM %1").arg(QLatin1String(table))).toInt() > 0;
}

} // namespace

QString currentTerm(const QDate &today)
{
    return calendarOf(today).currentTerm();
}

void writeIni(const QString &home, const db::ConnectionSettings &s)
{
    IniFile ini(QDir(home).filePath(QStringLiteral("Cadmostel.ini")));
    const QString section = QStringLiteral("OPTION");
    // The chain stops at the first write that fails, leaving the later keys as they were. The
    // password is stored in the form ScrambleText gives it, so a reader has to undo that.
    const bool ok = ini.write(section, QStringLiteral("ServerName"), s.server)
                    && ini.write(section, QStringLiteral("UserName"), s.user)
                    && ini.write(section, QStringLiteral("Password"), modHethong::ScrambleText(s.password))
                    && ini.write(section, QStringLiteral("DatabaseName"), s.database)
                    && ini.write(section, QStringLiteral("ShowNext"), QStringLiteral("1"));
    if (!ok)
        throw db::DbError(QStringLiteral("Không ghi được tệp %1").arg(ini.path()));
}

Summary fill(db::Connection &c, const Options &o)
{
    // generate sets the same mark, but fill can also be called on its own; the marks are counted,
    // so nesting does no harm.
    const Filling marked;
    QElapsedTimer total, step;
    total.start();
    step.start();
    // The upgrade comes first because the tables counted below need not exist in a new database.
    modSchema::BringToCurrent(c);
    // Only these four tables decide whether the database counts as empty; rows elsewhere, such as
    // those an upgrade may add, do not stop the run.
    if (hasRows(c, "Sinhvien") || hasRows(c, "Lop") || hasRows(c, "Users") || hasRows(c, "Donvi"))
        throw db::DbError(QStringLiteral("Cơ sở dữ liệu đã có dữ liệu; chỉ tạo trên cơ sở dữ liệu trống."));
    note(o, QStringLiteral("schema: ") + elapsed(step));

    step.restart();
    // Both bounds are accepted. The check must come before plan, which lays the whole calendar
    // around this day.
    if (!o.today.isValid() || o.today.year() < 2004 || o.today.year() > 2098)
        throw db::DbError(QStringLiteral("The day of the calendar must lie in the years 2004 to 2098."));
    const Model m = plan(o.students, o.seed, o.today);
    note(o, QStringLiteral("plan: %1 students, %2 sections, %3 enrolments: %4")
                .arg(m.students.size())
                .arg(m.sections.size())
                .arg(m.enrolments.size())
                .arg(elapsed(step)));

    step.restart();
    // A new file is written once: no journal and no key checks while loading
    // (the tests check the keys of generated data), the usual settings after.
    if (c.isSQLite()) {
        // A negative cache size is in KiB, so this allows 1 GiB while loading.
        c.exec(QStringLiteral("PRAGMA cache_size = -1048576"));
        c.exec(QStringLiteral("PRAGMA temp_store = MEMORY"));
        // These settings must precede the transaction: SQLite ignores a change of foreign_keys
        // inside one. With the journal off it cannot roll back either, so a file whose filling
        // failed has to be made anew.
        c.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
        c.exec(QStringLiteral("PRAGMA journal_mode = OFF"));
        c.exec(QStringLiteral("PRAGMA synchronous = OFF"));
    }

    Summary s;
    try {
        db::Transaction tx(c);
        // PostgreSQL checks keys row by row; a superuser may load without them.
        if (c.isPostgres() && c.scalar(QStringLiteral("SELECT rolsuper FROM pg_roles WHERE rolname = current_user")).toBool())
            c.exec(QStringLiteral("SET LOCAL session_replication_role = replica"));
        s.rows = write(c, m, o.adminPassword);
        // Needs the grades from write. They are not committed yet, but the same connection sees
        // them.
        storeEngineFigures(c);
        // The institution signs its reports where it stands.
        c.exec(QStringLiteral("UPDATE Baocao SET Noiky = ? WHERE Noiky IS NULL OR Noiky = ''"), {QStringLiteral("Hà Nội")});
        // An UPDATE naming a missing column would fail and, on PostgreSQL, spoil the whole
        // transaction, so the column is looked up first.
        if (db::schema::hasColumn(c, QStringLiteral("Baocao"), QStringLiteral("NoikyEN")))
            c.exec(QStringLiteral("UPDATE Baocao SET NoikyEN = ? WHERE NoikyEN IS NULL OR NoikyEN = ''"),
                   {QStringLiteral("Hanoi")});
        modSeed::seedFeeListColumns(c);
        tx.commit();
    } catch (...) {
        if (c.isSQLite())
            c.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        throw;
    }
    if (c.isSQLite()) {
        c.exec(QStringLiteral("PRAGMA foreign_keys = ON"));
        // WAL mode is recorded in the file and holds for later connections; the other settings
        // here belong to this connection only.
        c.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
        c.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
        // Back to 2000 KiB from the 1 GiB used for loading.
        c.exec(QStringLiteral("PRAGMA cache_size = -2000"));
    }
    note(o, QStringLiteral("write: ") + elapsed(step));
    step.restart();
    if (c.isSQLite()) {
        // Moves what the log holds into the database file and cuts the log to zero length, so the
        // one file is complete.
        c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    } else {
        // Statistics of the filled tables, so the first queries get good plans.
        QStringList filled;
        // Tables of 1000 rows or fewer are left out, and so are entries of the summary that name
        // no existing table.
        for (const auto &r : s.rows)
            if (r.second > 1000 && c.tableExists(r.first))
                filled << r.first;
        if (!filled.isEmpty()) {
            // A smaller sample than the server's default: enough for these plans, and quick.
            db::Transaction tx(c);
            // SET LOCAL works only inside a transaction, and ANALYZE, unlike VACUUM, may run in
            // one. PostgreSQL samples 300 rows for each unit of the target, so 20 means about
            // 6,000 rows a table.
            c.exec(QStringLiteral("SET LOCAL default_statistics_target = 20"));
            c.exec(QStringLiteral("ANALYZE ") + filled.join(QStringLiteral(", ")));
            tx.commit();
        }
    }
    note(o, QStringLiteral("finish: ") + elapsed(step));
    s.seconds = total.elapsed() / 1000.0;
    s.settings = c.settings();
    return s;
}

Summary generate(const Options &o)
{
    const Filling marked;
    if (o.home.trimmed().isEmpty())
        throw db::DbError(QStringLiteral("No workstation folder given (--home)."));
    if (o.students < 1 || o.students > 1000000)
        throw db::DbError(QStringLiteral("The number of students must be from 1 to 1,000,000."));
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(o.home))
        throw db::DbError(QStringLiteral("Cannot create the folder %1").arg(o.home));
    const QString home = QDir(o.home).absolutePath();

    // open is what this run connects with, ini what the workstation file will say. They differ for
    // SQLite: the full path against the bare file name.
    db::ConnectionSettings open, ini;
    if (o.pg.trimmed().isEmpty()) {
        const QString file = QDir(home).filePath(QLatin1String(kDatabaseFile));
        if (QFileInfo::exists(file)) {
            if (!o.replace)
                throw db::DbError(QStringLiteral("%1 already exists (use --replace to make it anew).").arg(file));
            // The empty suffix stands for the database file itself. Its log and shared-memory
            // files go too, since a stale log must not be left beside a new database.
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(file + suffix);
        }
        open.database = file;
        ini.database = QLatin1String(kDatabaseFile);
    } else {
        open = db::settingsFromConninfo(o.pg);
        // The default name is filled in before the copy to ini, so the INI file names the same
        // database.
        if (open.database.trimmed().isEmpty())
            open.database = QStringLiteral("cadmostel");
        ini = open;
        preparePostgres(open, o.replace);
    }

    // The grade engine computes the stored figures through the shared
    // connection: the institution is written through it.
    db::Connection &c = gConnection;
    // An open connection is refused rather than reused: opening and closing it here would take it
    // away from whoever is using it.
    if (c.isOpen())
        throw db::DbError(QStringLiteral("The shared connection is in use; close it before generating."));
    const QString err = c.open(open);
    if (!err.isEmpty())
        throw db::DbError(err);
    // Closes the shared connection on the way out, exceptions included. After the explicit close
    // below it runs a second time, so close has to accept a connection already closed.
    struct Closer {
        db::Connection &c;
        ~Closer() { c.close(); }
    } closer{c};
    // SQLite needs no such test, as its old file was refused or removed above. Here it also
    // catches a replace for which preparePostgres could not log in.
    if (c.isPostgres() && !db::tables(c).isEmpty())
        throw db::DbError(QStringLiteral("The database %1 is not empty (use --replace to make it anew).").arg(open.database));
    Summary s = fill(c, o);
    // The database is finished and released before the INI file starts pointing at it.
    c.close();
    writeIni(home, ini);
    writeReceiptTexts(home);
    s.settings = open;
    return s;
}

} // namespace gen
