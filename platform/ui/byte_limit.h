#pragma once
// A box that feeds a field of fixed width counts the field's bytes, not its
// characters: the texts are stored as GB2312, where a Chinese character takes
// two bytes and an ASCII one one. What would take the text beyond the width
// is refused as it is typed, with the beep, so that a text is never cut
// where it is stored.
#include <QString>

#include <cstddef>

class QLineEdit;

namespace ui {

// The bytes the text takes in a field: one for an ASCII character, two for
// any other (GB2312's width; a GBK character a stored text may hold, which
// the box keeps as its stored bytes, takes two as well; one beyond the Basic
// Multilingual Plane, which no GB2312 text holds, four). U+FFFD, shown for a
// stored byte that did not decode, counts one.
std::size_t fieldBytes(const QString& text);

// Limits the box to maxBytes bytes. An edit of the operator's (a typed key,
// an input method's text, a paste, a drop, an undo) that would take the text
// beyond the limit is refused whole with the beep: nothing of it goes in and
// the box keeps its text, caret and selection. A text the program puts into
// the box is never refused, and one longer than the limit may be shortened.
// Called again, the limit changes. The box's own character limit is lifted,
// since it would cut a paste before its bytes are counted; a validator the
// box has already goes on deciding first.
void limitBytes(QLineEdit* box, std::size_t maxBytes);

}  // namespace ui
