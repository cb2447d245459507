#pragma once
// Password edits that show "*" for every character typed, whatever mask
// character the platform's style uses (often a dot).
class QLineEdit;

namespace ui {

// Puts the edit in password mode with "*" as its mask character. The edit
// gets a style that differs from the application's only in that character.
void maskWithStars(QLineEdit& edit);

}  // namespace ui
