#pragma once
// The three message facilities of the program, over the message seam.
// Callers sound errorBeep() first where a beep belongs; the boxes make no sound.
#include <QString>

// Information box "提示信息" with one button.
void showInfo(const QString& text);
// Question box "提示信息" with two buttons; 1 when the first (ok) was pressed,
// 0 for the second or when the box was closed otherwise.
int askConfirm(const QString& text, const QString& okCaption, const QString& cancelCaption);
// Plain error box "用户端信息" for failures of the program itself.
void showError(const QString& text);
