#pragma once
#include <QString>

// Message boxes titled with the program title (gTieude), and the waiting
// notice. Texts are Unicode; the flag argument is kept for callers that pass it.
// A box comes on top of the waiting notice: the notice steps aside while the
// box is open and comes back after it.
namespace modMessage {

// Yes/No with a question icon; true for Yes. The default pointer is restored
// first, and waiting events run after the box closes.
bool MsgYesNo(const QString &text);
// OK with a stop icon; restores the default pointer first.
void MsgCritical(const QString &text, bool cp1258 = true);
void MsgInfo(const QString &text, bool cp1258 = true);
void MsgWarning(const QString &text, bool cp1258 = true);
// Có, Không and Hủy bỏ (Esc) with a question icon: controls::AnsYes, AnsNo
// or AnsCancel. The default pointer is restored first.
int MsgYesNoCancel(const QString &text);
// "Nạp lại" (the default) and "Hủy bỏ" (Esc) with an exclamation icon; true
// for "Nạp lại". The default pointer is restored first.
bool MsgReload(const QString &text);

// The waiting notice, owned by the main window; never fails towards callers.
// It is not counted: one HideWaiting hides it however often it was shown.
// True when showing it let the windows paint (events ran).
bool ShowWaiting();
void HideWaiting();
bool isWaitingShown();

} // namespace modMessage
