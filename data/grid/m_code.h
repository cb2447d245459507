#pragma once
// One entry of a code table: a code and the text shown for it. A table is an
// array of entries ended by one whose code is null. Texts are GB2312.
class m_Code {
 public:
  const char* code;
  const char* text;
};
