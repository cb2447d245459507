#pragma once
// Telling the operator why a typed value was not taken: the default beep,
// then a message naming the column's limit. A key refused in a number or
// text column, and a value refused when it is saved, each get one; a key in
// a read-only column or a fixed-text cell only beeps (nothing can be typed
// there at all).
#include "data/grid/cb_cell_rules.h"

#include <QString>
#include <string>

// The message for a refusal in a column len wide with dec decimals; empty
// for the refusals that only beep.
QString editRefusalText(EditRefusal why, int len, int dec);
// A key was refused.
void tellKeyRefused(EditRefusal why, int len, int dec);
// The text (GB2312) could not be saved; the editor keeps it.
void tellSaveRefused(EditRefusal why, int len, int dec, const std::string& text);
// A typed or pasted character has no GB2312 form; the message names it.
void tellNotGb2312(const QString& character);
