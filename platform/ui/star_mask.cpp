#include "platform/ui/star_mask.h"

#include <QLineEdit>
#include <QProxyStyle>

namespace ui {
namespace {

class StarMaskStyle final : public QProxyStyle {
 public:
  int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                QStyleHintReturn* returnData) const override {
    if (hint == SH_LineEdit_PasswordCharacter) return '*';
    return QProxyStyle::styleHint(hint, option, widget, returnData);
  }
};

}  // namespace

void maskWithStars(QLineEdit& edit) {
  // One style for every such edit, made on first use and kept to the end of
  // the process: a widget's style must outlive the widget, and nothing owns
  // it that might delete it while a widget still refers to it.
  static QStyle* const style = new StarMaskStyle;
  edit.setStyle(style);
  edit.setEchoMode(QLineEdit::Password);
}

}  // namespace ui
