#pragma once
#include <QString>

// The brief "done" notice after a completed action ("Xóa xong", "Lưu xong"):
// stores the text in gThamso and shows it modally until it closes itself after
// 700 ms. Never fails towards the caller.
void ShowSuccess(const QString &text);
