/*
 * Builds a code-list seek key by padding the letter to the width of the list's first field and
 * appending the code.
 */
#include "data/classify/code_list_key.h"

#include <algorithm>

std::string codeListKey(Data4* list, char letter, const std::string& code) {
  Field4* first = list ? d4fieldJ(list, 1) : nullptr;
  // Without a list or a first field the width is 3, so 'A' and "11" give "A  11".
  const int width = first ? first->len() : 3;
  return std::string(1, letter) + std::string(static_cast<std::size_t>(std::max(width - 1, 0)), ' ') + code;
}
