/*
 * Checks a typed expression by compiling it over an opened data file with its own settings object,
 * then throwing the compiled result away. The class-variable check only builds the IVAR.DBF path
 * under the box.
 */
#include "analysis/fxdef/parse_check.h"

#include "data/formula/expr4.h"
#include "data/system/messages.h"
#include "data/system/quiet_open.h"
#include "platform/dbf/dbf.h"
#include "platform/os/paths.h"
#include "platform/ui/message_seam.h"

namespace quelvora {

bool parsesOverFile(const std::string& path, const std::string& text) {
  Code4 settings;
  const auto found = os::findExisting(path);
  Data4* data = found ? openQuietly(settings, *found) : nullptr;
  if (!data) {
    ui::errorBeep();
    showInfo(QStringLiteral("不能打开文件:%1").arg(QString::fromStdString(path)));
    return false;
  }
  settings.errOff = 0;
  settings.errExpr = 1;  // the engine shows why the text does not compile
  // Clears any error left from opening, so the error code read below comes only from the parse.
  error4set(&settings, 0);
  Expr4Ptr e(expr4parseLow(data, text));
  // Success needs both a compiled expression and a non-negative error code.
  const bool ok = e && settings.errorCode >= 0;
  e.reset();
  // The parse error is cleared again before the settings close the file.
  error4set(&settings, 0);
  code4close(&settings);
  return ok;
}

bool parsesOverClassVariables(const std::string& boxPath, const std::string& text) {
  return parsesOverFile(boxPath + "IVAR.DBF", text);
}

}  // namespace quelvora
