/*
 * Writes the layout to a file as plain text or as an HTML page. Both go through one atomic write,
 * which beeps and shows a message naming the path when it fails.
 */
#include "data/kernel/cur_knl.h"
#include "data/system/messages.h"
#include "platform/os/atomic_file.h"
#include "platform/ui/message_seam.h"
#include "tables/control/cbetab.h"
#include "tables/export/html_export.h"
#include "tables/export/turn_table_text.h"

namespace {

bool writeWhole(const std::string& path, const std::string& bytes) {
  if (os::writeFileAtomic(path, bytes)) return true;
  ui::errorBeep();
  showInfo(QStringLiteral("不能建立文件%1").arg(QString::fromStdString(path)));
  return false;
}

}  // namespace

bool TCBETAB::TurnTable(const std::string& path) {
  if (!writeWhole(path, turnTableText(*this, curKnl))) return false;
  // The beep also sounds on success, before the done message.
  ui::errorBeep();
  showInfo(QStringLiteral("文本转换完毕"));
  return true;
}

bool TCBETAB::TurnTableToHTM(const std::string& path) {
  const std::optional<std::string> page = turnTableHtml(*this, curKnl);
  // A page that cannot be built writes no file and shows no message here.
  if (!page) return false;
  return writeWhole(path, *page);
}
