#pragma once
// Column captions of a DBF file from the year's CONTROL.DBF: rows with the
// fields "DATABASE" (a file name with extension) and "Explain" (the caption
// of one column), the rows of one file contiguous and in column order.
#include <memory>
#include <string>
#include <vector>

class Code4;
class Data4;

class readExplain {
 public:
  // At most this many captions are taken for one file.
  static constexpr int maxCaptions = 138;

  // databasePath: the file whose captions are wanted (its name is compared).
  explicit readExplain(const std::string& databasePath);
  ~readExplain();
  readExplain(const readExplain&) = delete;
  readExplain& operator=(const readExplain&) = delete;

  // Opens CONTROL.DBF of the year directory; 0 when it is missing or cannot be opened.
  int open();
  // Opens a given CONTROL.DBF.
  int openFile(const std::string& controlPath);
  // Reads the captions of the file into `captions`. Nothing when no control
  // file is open or no row names the file.
  void read();

  std::unique_ptr<Code4> settings;
  Data4* control = nullptr;
  std::vector<std::string> captions;  // GB2312, blanks removed at both ends
  std::string baseName;
  int captionCount = 0;
};
