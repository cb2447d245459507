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

// Why a text typed into a cell cannot stand there.
enum class EditRefusal {
  None,
  ReadOnly,         // the column takes no typing
  FixedText,        // kernel mode: the layout fixes a text for the cell
  NotANumber,       // a number column: not a digit, or "-" / "." out of place
  TooManyDigits,    // more integer digits than the column's width leaves room for
  TooManyDecimals,  // more decimals than the column keeps
  TooLong,          // a text column: more bytes than the field holds
  TooWide,          // the value (multiplied) does not fit the field
};
// The refusal of a number text (blanks ignored) in a column `len` wide with
// `dec` decimals: an optional "-", digits, and after "." at most dec
// digits; the integer digits leave room for the sign, the point and the
// decimals. partial: the beginning of a number ("", "-", "12.") passes, as
// while it is typed; otherwise it must hold a digit or be empty.
EditRefusal numberTextRefusal(std::string_view text, int len, int dec, bool partial);
// Integer digits a column len wide with dec decimals holds (no sign).
int integerDigits(int len, int dec);

// What saving an edited text does to the field.
struct SaveAction {
  enum Kind {
    Text,     // assign `text` (plain mode)
    Blank,    // blank the field
    Zero,     // store the text "0"
    Number,   // store `value` with the field's own width and decimals
    Refused,  // `why` the text cannot be stored; nothing is written
  } kind = Blank;
  std::string text;
  double value = 0;
  EditRefusal why = EditRefusal::None;
};
// fieldLen and fieldDec are the stored field's own width and decimals. No
// text is cut or rounded: what does not fit is refused.
SaveAction decideSave(std::string_view editText, const colInfo& c, int fieldLen, int fieldDec, bool kernelMode,
                      bool baseTableMode);

// What CanEditAcceptKey knows about the cell being typed into.
struct EditKeyContext {
  bool readOnly = false;
  bool kernelMode = false;
  bool fixedTextCell = false;  // kernel mode: the layout fixes a text for the cell
  bool editing = false;        // goEditing is set
  std::string_view text;       // the editor's text less its selection (GB2312)
  char type = 'C';
  int len = 0;                 // the column's (kernel mode: reduced) length
  int dec = 0;                 // the column's decimals (kernel mode: those kept)
  std::size_t pos = std::string_view::npos;  // where the key goes in text (npos: the end)
};
// Whether the editor takes the typed byte `key` (a byte of 160 or more starts
// a double-byte character, which needs two bytes of room), and why not.
EditRefusal editKeyRefusal(unsigned char key, const EditKeyContext& ctx);
inline bool editAcceptsKey(unsigned char key, const EditKeyContext& ctx) {
  return editKeyRefusal(key, ctx) == EditRefusal::None;
}
