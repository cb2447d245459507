/*
 * Finds a dialog's confirming button and makes it the default. markConfirming tags a button with a
 * property. confirmingButton walks the dialog's own visible push buttons and returns a tagged one
 * at once; otherwise it takes the first with a button box's accept role, then the first whose
 * caption reads 确定 or OK. defaultToConfirming applies that choice only when none of the dialog's
 * own buttons is default yet.
 */
#include "platform/ui/confirming_button.h"

#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QVariant>

namespace ui {

namespace {

constexpr const char* kConfirming = "ui.confirming";

// The caption without its mnemonic (the "&O." before it, or the "&" of
// "&OK") and without spaces.
QString bareCaption(QString caption) {
  caption.remove(QLatin1Char(' '));
  // "&O.确定" has '&' first and '.' third, so its first three characters go and "确定" is left; "&OK"
  // has 'K' third, so only the '&' is removed below, giving "OK".
  if (caption.size() > 2 && caption.at(0) == QLatin1Char('&') && caption.at(2) == QLatin1Char('.'))
    caption.remove(0, 3);
  caption.remove(QLatin1Char('&'));
  return caption;
}

bool captionConfirms(const QPushButton* b) {
  const QString bare = bareCaption(b->text());
  return bare == QStringLiteral("确定") || bare.compare(QLatin1String("OK"), Qt::CaseInsensitive) == 0;
}

bool acceptRole(const QPushButton* b) {
  // Only the button's ancestors up to its own window are searched, so a button box further out
  // never lends its role.
  for (const QObject* p = b->parent(); p; p = p->parent()) {
    if (const auto* box = qobject_cast<const QDialogButtonBox*>(p))
      return box->buttonRole(const_cast<QPushButton*>(b)) == QDialogButtonBox::AcceptRole;
    if (p->isWidgetType() && static_cast<const QWidget*>(p)->isWindow()) break;
  }
  return false;
}

}  // namespace

void markConfirming(QPushButton* button) {
  if (button) button->setProperty(kConfirming, true);
}

QPushButton* confirmingButton(const QDialog* dialog) {
  if (!dialog) return nullptr;
  QPushButton* byRole = nullptr;
  QPushButton* byCaption = nullptr;
  for (QPushButton* b : dialog->findChildren<QPushButton*>()) {
    // Buttons of a dialog this one owns have that dialog as their window and are skipped here.
    if (b->window() != dialog || b->isHidden()) continue;
    // A marked button wins whatever its place in the child order.
    if (b->property(kConfirming).toBool()) return b;
    if (!byRole && acceptRole(b)) byRole = b;
    if (!byCaption && captionConfirms(b)) byCaption = b;
  }
  return byRole ? byRole : byCaption;
}

void defaultToConfirming(QDialog* dialog) {
  if (!dialog) return;
  for (const QPushButton* b : dialog->findChildren<QPushButton*>())
    if (b->window() == dialog && b->isDefault()) return;
  if (QPushButton* b = confirmingButton(dialog)) b->setDefault(true);
}

}  // namespace ui
