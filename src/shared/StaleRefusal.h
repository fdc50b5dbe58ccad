#pragma once
// The one refusal of a save, delete or move that found what its window
// showed changed or deleted on another workstation, or in another window of
// this one, since the window loaded it. Every such refusal says what changed
// in the user's words, says the user's change was not stored and offers to
// load the stored data again: "Nạp lại" (the default, Enter) reloads,
// "Hủy bỏ" (Esc) leaves the window and its edits as they are.
#include <QString>
#include <functional>

namespace refusal {

enum class Kind { Changed, Deleted };

// Where the change came from, as every refusal says it.
QString elsewhere(); // "ở máy khác hoặc cửa sổ khác"
// What a refused save did not do.
QString notSaved(); // "Thay đổi của bạn chưa được lưu."
// "<what> vừa được sửa (bị xóa) ở máy khác hoặc cửa sổ khác sau khi bạn mở.
// <notDone>": what names the record, report, field or rows as the window shows
// them ("Hồ sơ sinh viên 2201001 Nguyễn Văn An", "Báo cáo Danh sách lớp").
QString text(const QString &what, Kind kind, const QString &notDone = notSaved());

// A save that went through with rows at places other than its list showed
// them: rows were added (or moved or deleted) elsewhere since the load and
// keep their places. reloads: the list is loaded again after it.
QString displaced(const QString &rows, bool reloads);

// The line that explains the two buttons.
QString reloadOffer();

// Shows the refusal (text, then the reload offer) and runs reload when the
// user chooses "Nạp lại": true then. "Hủy bỏ" or Esc: false, nothing done.
// Without a reload the text alone is shown (one button) and false returned.
bool offer(const QString &text, const std::function<void()> &reload);

} // namespace refusal
