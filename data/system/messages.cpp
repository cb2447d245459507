/*
 * Thin wrappers over ui::seam(). Information and question boxes share the caption "提示信息", and
 * askConfirm turns the seam's bool into 1 or 0.
 */
#include "data/system/messages.h"

#include "platform/ui/message_seam.h"

void showInfo(const QString& text) { ui::seam().information(QStringLiteral("提示信息"), text); }

int askConfirm(const QString& text, const QString& okCaption, const QString& cancelCaption) {
  return ui::seam().question(QStringLiteral("提示信息"), text, okCaption, cancelCaption) ? 1 : 0;
}

void showError(const QString& text) { ui::seam().systemError(QStringLiteral("用户端信息"), text); }
