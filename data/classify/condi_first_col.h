#pragma once
// The classification-condition compiler. A condition names, for one or more
// classification variables, the codes or code ranges of the wanted units,
// for example  A(11-13,15)B(2) ; it compiles into a filter expression of the
// formula language that tests the leading characters of each variable's
// field (the field is named by the variable's letter):
//   (SUBSTR(A,1,2)>='11' .AND. SUBSTR(A,1,2)<='13' .OR. SUBSTR(A,1,2)=='15') .AND. (SUBSTR(B,1,1)=='2')
// The condition ".T." (any case) compiles to ".T.". Texts are GB2312 bytes.
#include <array>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

// The code layout of one classification variable, as the compiler needs it.
struct CondiVariable {
  char letter = 0;
  int codeLength = 0;
  int segCount = 1;
  std::array<int, 5> segStart{};
  std::array<int, 5> segLen{};
};
// Finds the variable of a letter (exact case), or none.
using CondiVariableLookup = std::function<std::optional<CondiVariable>(char letter)>;

// The lookup used by condiCheck, condiToFilter and condiMatch: the
// process-wide classification variables unless a test installed another.
CondiVariableLookup& condiVariables();

class condiFirstCol {
 public:
  enum Token { tkWord = 1, tkNumber, tkOpen, tkClose, tkDash, tkComma, tkEnd, tkOther };
  enum Error { errNone = 0, errNoVariable = 1, errNoOpen = 2, errSyntax = 3, errSyntax2 = 4 };

  condiFirstCol(std::string_view text, CondiVariableLookup lookup);

  // 1 on success; 0 after showing the error (beep and information box).
  int compile();
  // The same without any message.
  int compileQuiet();
  // The filter built (up to the error after a failure).
  const std::string& filter() const { return filter_; }
  int error() const { return error_; }
  // The error's text.
  static const char* errorText(int code);
  void showError() const;
  // Cuts a code after the last segment that still holds something.
  std::string normalizeCode(std::string_view code) const;

 private:
  Token nextToken();
  char peekNonBlank() const;
  void emitSpec();
  bool fail(int code);

  std::string text_;
  CondiVariableLookup lookup_;
  Token token_ = tkEnd;
  int error_ = errNone;
  std::size_t pos_ = 0;
  std::string tokenText_;
  std::string code1_, code2_;
  std::optional<CondiVariable> var_;
  bool pending_ = false;
  bool range_ = false;
  bool itemOpen_ = false;
  std::string filter_;
};

// 1 when the condition is valid; 0 after the error message.
int condiCheck(std::string_view text);
// text trimmed of blanks in place; out receives the compiled filter (empty
// for an empty text; after an error, what was built up to the error).
void condiToFilter(std::string& text, std::string& out);

class Data4;
// 1 when the data file's current record satisfies the condition (also when
// the file has no current record or the condition is empty); 0 when it does
// not, or when the filter cannot be evaluated on that file. The file stays
// on its record. The condition must have passed condiCheck.
int condiMatch(std::string_view text, Data4* data);
