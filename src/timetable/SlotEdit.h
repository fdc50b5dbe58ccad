#pragma once
#include "shared/Globals.h"
#include "shared/RecordSave.h"
#include "shared/db/Connection.h"

#include <QDate>
#include <QString>
#include <QStringList>

// One timetable slot of a course section as the slot editor saves and
// deletes it, the section's timetable text (LopHP.TKB) kept in step, and the
// copy of a week into the later weeks of the term.
namespace timetable {

// A slot's key: section, date and first period.
struct SlotKey {
    QString maLHP;
    QDate ngay;
    int tiet = 0;
    bool valid() const { return !maLHP.isEmpty() && ngay.isValid() && tiet >= 1 && tiet <= 18; }
};

// What the editor holds: the room, the periods (0 while none is chosen), the
// note as typed and the free periods the week grid found from the key's period.
struct SlotEntry {
    QString maPH;
    int sotiet = 0;
    QString ghichu;
    int sotietTrong = 0;
};

// The first check a save fails, and its message (None: it may be written).
struct SlotCheck {
    enum Stop { None, Room, Periods, TooMany, TeacherRoom, Group, Students, Total };
    Stop stop = None;
    QString text;
};

// The checks of a save in their order; the stored slot with this key is the
// one being replaced and clashes with nothing. Student clashes only warn: with
// studentsAccepted they no longer stop the check.
SlotCheck checkSlot(const SlotKey &k, const SlotEntry &e, bool studentsAccepted);
// The stored slot as the editor loads it (room, periods, note); empty when
// the key holds none.
recordsave::Snapshot slotSnapshot(const SlotKey &k);
// Replaces the slot, with the section's timetable text and teaching weeks and
// the log entry, in one transaction. The note is Null when it is blank.
// Inside it, under the lock of the placement (the room, the section's
// teacher, the sections of its group and its students), the slot is compared
// with what the editor loaded (recordsave::Stale: changed, deleted or placed
// elsewhere since) and the checks run again: the first that fails is
// returned and nothing is written; None when the slot was written.
[[nodiscard]] SlotCheck saveSlot(const SlotKey &k, const SlotEntry &e, bool studentsAccepted,
                                 const recordsave::Snapshot &loaded);
// Deletes the slot the editor loaded (recordsave::Stale when it changed or
// went since). The attendance of its part of the day goes with it only
// when no other slot of the section is left in that part on that date;
// otherwise only the deleted periods are unticked. One transaction.
void deleteSlot(const SlotKey &k, int sotiet, const recordsave::Snapshot &loaded);
// The room of the section's latest slot on or before the date, "" when none.
QString phongTruoc(const SlotKey &k);

// The log's window name and the texts of the slot editor's buttons.
QString LogSlot();   // "Chi tiết TKB tuần"
QString LogWeek();   // "Thời khóa biểu"

// The timetable text of a section: the slots of the first week of its term
// that holds any, as T2(1-3)A101,T5(7-9)B203; "" when none.
QString tkbText(const QString &maLHP);
// Writes it into LopHP.TKB (Null when empty).
void CapnhatTKBLopHP(const QString &maLHP);
// The term's weeks for the section's level (first dates, in order).
QVector<QDate> termWeeks(const QString &maLHP);

// A slot of a week as the week window loaded it (slotSnapshot's form).
struct ShownSlot {
    SlotKey key;
    recordsave::Snapshot loaded;
};
// The section's slots in the week from its first date, read before the week
// grid, so a slot placed between the two reads is kept by a delete.
QVector<ShownSlot> weekSlots(const QString &maLHP, const QDate &first);
// Deletes the slots the week window showed, with the section's timetable
// text, teaching weeks and log entry (note: the week's caption and the
// section's name), in one transaction under the section's lock. Each is
// compared with what was shown first (recordsave::Stale, nothing deleted,
// when one changed or went since); a slot placed since is kept, and as for
// deleteSlot a part of a day keeps its attendance while a slot is left in it.
void deleteWeek(const QString &maLHP, const QString &weekCaption, const QVector<ShownSlot> &shown);

// Copies the week into each later week up to and including `last`, within the
// section's planned periods; the result is the periods now placed and the
// planned total, as the copy reports them. The week copied is the one the
// window showed (shown, weekSlots' form): one whose slots were changed,
// deleted or added since is refused (recordsave::Stale), nothing copied.
struct LaterWeeks {
    int placed = 0, total = 0;
    QStringList warnings;
};
LaterWeeks copyToLaterWeeks(const QString &maLHP, const QDate &source, const QDate &last, const QVector<ShownSlot> &shown);
// Copies the week before into the shown week within the budget, with the
// section's timetable text and teaching weeks, in one transaction; returns the
// copy's warnings for the caller to show. The shown week is written only as
// the window showed it (shown): otherwise recordsave::Stale, nothing copied.
QStringList pasteWeek(const QString &maLHP, const QDate &source, const QDate &target, int budget,
                      const QVector<ShownSlot> &shown);
// The periods a paste from the week before may still place: the smaller of
// what is left of the planned total and the source week's periods.
int pasteBudget(const QString &maLHP, const QDate &source);

} // namespace timetable
