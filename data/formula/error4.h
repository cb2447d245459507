#pragma once
// The error codes that the formula engine and the table engine share, their
// texts, and the message layout every error of either is shown in.
#include <QString>

class Code4;

// The text of a code's row of the error table, or nullptr for a code without
// a row. Texts are UTF-8.
const char* error4text(int code);

// The message shown for an error: two empty lines, "Error Number" with the
// code right-aligned in 6 characters, the code's text on its own line (when
// the code has one) and then each detail on its own line. The first missing
// (null) detail ends the list. Details are GB2312 bytes.
QString error4message(int code, const char* detail1 = nullptr, const char* detail2 = nullptr,
                      const char* detail3 = nullptr);

// Records code in the settings object and, unless its errors-off switch is
// set, shows the message above in the information box. Returns code.
int error4show(Code4* settings, int code, const char* detail1 = nullptr, const char* detail2 = nullptr,
               const char* detail3 = nullptr);
// error4show with one detail.
int error4raise(Code4* settings, int code, const char* detail = nullptr);
// Sets the settings object's error code; returns the previous one.
int error4setCode(Code4* settings, int code);
// Makes the table engine show its errors in the same message box (again,
// when something else was installed since).
void error4install();
