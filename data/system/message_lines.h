#pragma once
// The lines of a message box: the text's own lines (separated by CR LF)
// each wrapped to a width at character boundaries, measured in the box's
// font. A character is never split, so a GB2312 double-byte character stays
// whole. A closing punctuation mark never begins a line: it stays at the end
// of the line before when it fits into the allowance beside the line, else
// the character before it goes down with it; an opening mark never ends a
// line. A run of Latin letters and digits is broken at the last blank of its
// line when the line has one.
#include <QString>
#include <QStringList>

class QFontMetrics;

// The lines of text wrapped to width pixels; a closing mark may reach hang
// pixels beyond the width.
QStringList wrapMessageLines(const QString& text, const QFontMetrics& metrics, int width, int hang);

// The widest run of Latin letters, digits and signs without a blank in the
// text (a file name), in pixels: the width the box needs not to break it.
int widestLatinRun(const QString& text, const QFontMetrics& metrics);
