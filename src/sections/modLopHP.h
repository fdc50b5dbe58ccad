#pragma once
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/db/Connection.h"
#include "shared/grid/GridSave.h"

#include <QDateTime>
#include <QMap>
#include <QString>
#include <QVariant>

// Course sections (LopHP): their codes, fees, grade-entry locks, and saving a
// section with its account rights.
namespace modLopHP {

// The code is term (3) + unit (3) + course (4) + serial (2).
inline constexpr int kCodeLength = 12;
inline constexpr int kPrefixLength = 10;

// The next code of a 10-character prefix: one above the highest serial the
// prefix has used, gaps left by deletions are not reused. Throws db::DbError
// with a message when the prefix has already used serial 99.
QString TaoMaLHP(const QString &prefix, db::Connection &c = gConnection);

// Default fee per credit of a section type: its coefficient times the base
// amount, to the nearest dong; a type without a coefficient counts as 1.
qint64 HocphiMacdinh(const QVariant &heso);
// What one student of the section pays. The fee per credit already carries
// the type's coefficient, so it is not applied a second time here.
qint64 TinhTonghocphi(qint64 hocphi, double soTC);

// Grade entry is open from the start of the first day until one day after the
// start of the last; sections with either date missing keep their lock.
void CapnhatLockND(const QDateTime &now, db::Connection &c = gConnection);

// Points every row that names the section at its new code. Runs inside the
// caller's transaction.
void DoiMaLHP(const QString &oldCode, const QString &newCode, db::Connection &c = gConnection);

// What the section editor saves.
struct LopHPInput {
    QString maHK, tenlop, maHP, maGV, maLLHP, maLP, maNLHP;
    persons::Identity teacher{}; // the teacher (maGV) as the dialog offered him
    QString maCT;            // formula of the grade-entry kind
    int maKND = 0;
    qint64 hocphi = 0;
    qint64 dongia = 0;       // 0: none
    double soTC = 0;
    int tongsotiet = 0, sotiettuan = 0, solanmin = 0, solanmax = 0; // 0: none (but tongsotiet)
    int soluong = 0;
    // The term's calendar row was stored when the dialog offered the term
    // (the dialog offers every term of the years, stored or not): a section
    // is then saved only while it is still stored.
    bool termStored = false;
    // The accounts whose view of the section was ticked or unticked
    // (catalogues::AccountTicks::changed), saved compared as loaded.
    QVector<gridsave::Row> rights;
};

// The section as it was loaded; an empty code means a new section.
struct LoadedLopHP {
    QString code, maGV, maHP;
    qint64 hocphi = 0;
    float soTC = 0;
    recordsave::Snapshot stored; // the columns the save writes, as LoadStored read them
};

// The stored columns of the section that the editor saves, as the save
// compares them; empty when there is no such section.
recordsave::Snapshot LoadStored(const QString &code);

// Saves the section in one transaction with its rights and log entry and,
// when an existing section's fee or credits changed, its students' tuition.
// The code stays while the teacher and the course are those loaded; another
// teacher or course takes the next code of term + the teacher's top-level
// unit + course, and every table naming the section follows in the same
// transaction.
// Only a new section (empty loaded code) is inserted; an existing one is
// written only while it is stored as loaded, else recordsave::Stale.
// Returns the saved code; throws db::DbError (nothing written) on failure.
QString LuuLopHP(const LopHPInput &in, const LoadedLopHP &loaded, const QString &logWindow,
                 const QString &logAction);

// Unit part of a code: the top-level unit of the teacher's unit.
QString GetDonviGV(const QString &maGV);

} // namespace modLopHP
