#pragma once
// The record grid's rules for cell texts, free of any window or file: how a
// stored field text is shown and offered for editing (with a kernel
// column's multiplier and display decimals), what an edited text stores,
// and which typed characters the editor takes. All texts are GB2312 bytes.
#include "data/grid/col_info.h"

#include <string>
#include <string_view>

// The number formats of the system: value with `decimals` decimals (0 to 9),
// as "%1.<decimals>lf" gives it.
std::string formatDecimals(double value, int decimals);
// The value of a number text: leading blanks skipped, then as much of a
// decimal number as there is; 0 when none.
double textValue(std::string_view text);
// True when value written with `decimals` decimals takes at most `width`
// bytes, so that a numeric field of that width can hold it.
bool numberFits(double value, int width, int decimals);
// Every blank removed, inner ones too.
std::string removeBlanks(std::string_view text);

// Field width less the digits a multiplier adds: 10 -> 1, 100 -> 2, 1000 -> 3;
// any multiplier from 2 to 99 counts as 10. Never below 1.
int reducedLength(int len, int times);

// Whether a column's numbers are shown divided by its multiplier.
bool scalesColumn(const colInfo& c, bool kernelMode, bool baseTableMode);
// The text a field cell shows: the trimmed field text, or in a scaled column
// its value divided by the multiplier with the display decimals.
std::string cellDisplayText(std::string_view rawField, const colInfo& c, bool kernelMode, bool baseTableMode);
// The text the editor starts with: as shown, except that a scaled 0 is empty.
std::string cellEditText(std::string_view rawField, const colInfo& c, bool kernelMode, bool baseTableMode);

// What saving an edited text does to the field.
struct SaveAction {
  enum Kind {
    Text,     // assign `text` (plain mode; cut at the width on a character boundary)
    Blank,    // blank the field
    Zero,     // store the text "0"
    Number,   // store `value` with the field's own width and decimals
    TooWide,  // refused: the value does not fit the field; nothing is written
  } kind = Blank;
  std::string text;
  double value = 0;
};
// fieldLen and fieldDec are the stored field's own width and decimals.
SaveAction decideSave(std::string_view editText, const colInfo& c, int fieldLen, int fieldDec, bool kernelMode,
                      bool baseTableMode);

// What CanEditAcceptKey knows about the cell being typed into.
struct EditKeyContext {
  bool readOnly = false;
  bool kernelMode = false;
  bool fixedTextCell = false;  // kernel mode: the layout fixes a text for the cell
  bool editing = false;        // goEditing is set
  std::string_view text;       // the editor's present text (GB2312)
  char type = 'C';
  int len = 0;                 // the column's (kernel mode: reduced) length
};
// Whether the editor takes the typed byte `key` (a byte of 160 or more starts
// a double-byte character, which needs two bytes of room).
bool editAcceptsKey(unsigned char key, const EditKeyContext& ctx);
