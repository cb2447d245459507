#pragma once
// Compressing a file into a package file and expanding it again, with the
// LZHUF codec, the progress meter and the program's messages.
#include <string>

// Mode 'E' compresses inputPath into outputPath (meter "正在压缩文件..."),
// mode 'D' expands it. 1 on success, 0 on failure after the message was
// shown. The output is written beside its place and renamed in only when the
// whole of it is written, so a failed run never leaves a partial or stale
// output: any old file of that name is removed as well. Any other mode
// does nothing and gives 0.
int lzhCodeFile(const std::string& inputPath, const std::string& outputPath, char mode);

// Shows a codec failure text in the information box (no beep).
void lzhError(const char* text);
