#pragma once
#include <QString>

// The brief "done" notice after a completed action ("Xóa xong", "Lưu xong"):
// stores the text in gThamso and shows it for 700 ms, after which it closes
// itself. It takes neither the focus nor any input and does not wait: keys
// typed right after the action go to the window they are typed in. Never
// fails towards the caller.
void ShowSuccess(const QString &text);
