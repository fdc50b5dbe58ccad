#pragma once
// Staff accounts (Users) with their function rights (Rights) and their scopes
// (RightsLop, RightsLopHP, RightsDonvi, RightsNhomphong), as the rights editor
// shows, saves and deletes them. No widgets.
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace modRight {

// The right to keep accounts and rights; always held by some account.
inline const QString kHT_RIGHT = QStringLiteral("HT_RIGHT");
// The account that is always an administrator holding kHT_RIGHT and is never deleted.
inline const QString kAdminName = QStringLiteral("admin");
// The window's name in the activity log.
QString LogWindow(); // "Phân quyền sử dụng"

// The five tables of what an account may do and see; one row per account and
// code, Ok 1 granted, 0 not. Rows are only ever set, never removed by a save.
enum class Grant { Chucnang, Lop, LopHP, Donvi, Nhomphong };
inline constexpr int kGrants = 5;
inline constexpr std::array<Grant, kGrants> kAllGrants{Grant::Chucnang, Grant::Lop, Grant::LopHP, Grant::Donvi,
                                                      Grant::Nhomphong};
QString GrantTable(Grant g);  // "Rights", "RightsLop", ...
QString GrantColumn(Grant g); // "MaND", "MaL", ...

// Codes compare without regard to letter case, as the database compares them:
// each set maps the upper-case code to the code as it is written.
using Codes = QHash<QString, QString>;
Codes codes(const QStringList &list);

// A refused check: the warning and the control the window moves to ("" for none).
struct Refusal {
    QString text;
    QString control;
    explicit operator bool() const { return !text.isEmpty(); }
};

// The account names in name order.
QStringList LoadUsers();

struct Account {
    QString name; // as stored; empty when there is no such account
    QString fullName;
    bool quantri = false;
    bool doichung = false;
    std::array<Codes, kGrants> granted; // codes with Ok = 1
};
// The stored account. Its password is never read.
Account LoadAccount(const QString &name);

// One node of the function tree: a code of Noidung under its parent, in the
// depth-first order the tree adds them (the root "ROOT" itself not listed).
struct RightNode {
    QString code;
    QString text;
    QString parent;
    int depth = 1; // the root is 0
};
QVector<RightNode> RightTree();

// What an account may hand out: every code when it is an administrator,
// otherwise the codes it holds itself in each table.
struct Grantable {
    bool everything = false;
    std::array<QSet<QString>, kGrants> held; // upper-case codes
    bool allows(Grant g, const QString &code) const
    {
        return everything || held[size_t(g)].contains(code.toUpper());
    }
};
Grantable GrantableBy(const QString &maUser);

// The trimmed name may name a new account (modHethong::AccountNameProblem).
bool NameAllowed(const QString &name);
// Everything the account holds, rights and scopes, is the granter's to hand
// out; never for an administrator's account unless the granter is one.
bool MayGrantWhole(const Grantable &g, const Account &a);

// Of the accounts, those (upper case) whose view of one record (a code of
// table: RightsLop, RightsLopHP, RightsDonvi, RightsNhomphong; "" for a record
// not stored yet) the signed-in account may give or withdraw from the
// record's dialog: it holds HT_RIGHT, may hand out the record and may grant
// the account whole. Registered as the record dialogs' rule (grantrule).
QSet<QString> TickableAccounts(const QString &table, const QString &code, const QStringList &accounts);

// What the editor hands to a save.
struct Edit {
    bool adding = false;
    QString selected; // the account shown in the list (its stored name) when not adding
    QString name;
    QString fullName;
    QString password; // as typed; empty or blank leaves the stored one (refused when adding)
    bool quantri = false;
    bool doichung = false;
    // For each table: the codes of the nodes the editor offered, and those ticked.
    std::array<QSet<QString>, kGrants> shown; // upper case
    std::array<Codes, kGrants> ticked;
    // The account as the editor loaded it (LoadAccount), compared with the
    // stored one before anything is written; unused when adding.
    Account loaded;
};

// Checks and writes the account, its rights and scopes and its log entry in
// one transaction; a refusal writes nothing. The signed-in account (gMaUser)
// must hold HT_RIGHT; it grants only what it may hand out (GrantableBy): a
// ticked code beyond that which the account does not already hold refuses the
// save, naming it. A non-administrator resets only codes it was shown and may
// hand out, leaves the administrator flag as stored, cannot change an
// administrator's account and sets the password, the full name or the
// "Nhập điểm đối chứng" flag only of an account it may grant whole (MayGrantWhole).
// A new name must be free among staff names and teacher logins. A ticked unit or room group also grants the groups above it.
// An account changed or deleted on another workstation since the editor
// loaded it is not written: throws recordsave::Stale; a save never makes an
// account again that was deleted meanwhile. Runs on the shared connection;
// throws db::DbError when the database fails.
Refusal Save(Edit e);

// Deletes the account with its rights and scopes, keeping its log rows; one
// transaction with its log entry. Refused for "admin", for the last holder of
// HT_RIGHT, for an account that grade entry or fee collection rows name, and
// for a non-administrator over an account it may not grant whole. loaded is the
// account as the editor showed it: throws recordsave::Stale, deleting nothing,
// when the stored one differs or is gone.
Refusal Delete(const QString &name, const Account &loaded);

} // namespace modRight
