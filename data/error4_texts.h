#pragma once
// The error codes that the formula engine and the table engine share, their
// texts, and the message layout every error of either is shown in.
#include <QString>

// The text of a code's row of the error table, or nullptr for a code without
// a row. Texts are UTF-8.
const char* error4text(int code);

// The message shown for an error: two empty lines, "Error Number" with the
// code right-aligned in 6 characters, the code's text on its own line (when
// the code has one) and then each detail on its own line. The first missing
// (null) detail ends the list. Details are GB2312 bytes.
QString error4message(int code, const char* detail1 = nullptr, const char* detail2 = nullptr,
                      const char* detail3 = nullptr);
