#pragma once
// What a cell or box keeps when its editing ends, decided from the editor's
// text alone so it can be checked without a window.
#include "tables/control/qz_edit_core.h"

#include <string>
#include <string_view>

// The text to store back: `original` is the record's text when it was
// opened and `asLoaded` the editor's text right after loading it.
//  - An editor left as it was loaded gives back `original` whole (the editor
//    holds at most 50 lines of 255 bytes, so a longer text read from a file
//    must not come back cut just because it was opened).
//  - An empty editor gives an empty text (none).
//  - Otherwise the editor's lines joined by CR LF, however long, with any
//    lead byte whose trail byte never came dropped, so no half character is
//    ever stored.
std::string editedText(const QZEditCore& editor, std::string_view original, std::string_view asLoaded);

// s without the lead bytes (text::isDoubleByte) that are not followed by a
// byte that can be a pair's second half (text::isSecondByte), so a pair
// read from a file (GBK's second bytes go down to 64) stays whole.
std::string withoutBrokenPairs(std::string_view s);
