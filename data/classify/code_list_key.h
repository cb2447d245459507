#pragma once
// The seek key of a code list (ICODE: IB01 the item letter, IB02 the code,
// IB03 its text) indexed on IB01+IB02.
#include "platform/dbf/dbf.h"

#include <string>

// The letter filled with blanks to the width of the list's IB01 (three
// characters in the lists the register programs write, one in others),
// followed by the code.
std::string codeListKey(Data4* list, char letter, const std::string& code);
