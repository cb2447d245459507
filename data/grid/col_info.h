#pragma once
// One column descriptor: a field of a DBF file shown as a grid column.
#include <string>

class Data4;
class m_Code;

struct colInfo {
  std::string caption;    // at most 30 bytes
  std::string fieldName;  // at most 10 bytes
  char type = 'C';        // DBF type letter
  int len = 0;            // field width
  int dec = 0;            // decimals
  int fieldNo = 0;        // field number in its file, from 1
  int readOnly = 0;       // 1 = not editable
  m_Code* codeTable = nullptr;  // code-to-text table, or none
  Data4* lookup = nullptr;      // lookup DBF, or none
  int lookupField = 0;          // field of the lookup DBF shown
  int showDec = 0;              // display decimals from the table definition's column record
  int times = 1;                // multiplier 1, 10, 100 ... from the column record
  Data4* owner = nullptr;       // the file the column belongs to
};
