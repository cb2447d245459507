#include "data/dialogs/field_edit.h"

#include "data/system/messages.h"
#include "data/system/typed_text.h"
#include "platform/dbf/dbf.h"
#include "platform/text/gb2312.h"
#include "platform/ui/byte_limit.h"
#include "platform/ui/leave_step.h"
#include "platform/ui/message_seam.h"

#include <QKeyEvent>
#include <algorithm>

TFieldEdit::TFieldEdit(QWidget* owner, int fieldNo, Data4* data) : QLineEdit(owner), data_(data), fieldNo_(fieldNo) {
  Field4* f = data_ ? d4fieldJ(data_, fieldNo_) : nullptr;
  if (f) {
    // The field's text as it is stored: written on a GBK code page, its
    // characters GB2312 lacks keep their bytes however the text is changed
    // around them, and one typed is refused as it is typed.
    const std::string stored = f->str();
    showStored(this, stored, text::trim(stored));
    // The field's width counts bytes and a Chinese character takes two: text
    // typed or pasted beyond the width is refused whole as it comes, with a
    // beep, rather than cut off unseen when it is written.
    if (numeric())
      setMaxLength(f->len());
    else
      ui::limitBytes(this, static_cast<std::size_t>(f->len()));
  }
  written_ = text();
  // Leaving the box writes what the operator changed; a value the field
  // cannot take keeps the box, however it is left.
  ui::setLeaveStep(this, [this] { return text() == written_ || writeBack(); });
}

bool TFieldEdit::numeric() const {
  Field4* f = data_ ? d4fieldJ(data_, fieldNo_) : nullptr;
  const char t = f ? f->type() : 'C';
  return t == 'N' || t == 'F';
}

bool TFieldEdit::keyFilter(const QString& typed) {
  if (typed.isEmpty() || !numeric()) return true;
  const char16_t c = typed[0].unicode();
  if (c < 32 || c > 127) return true;
  if (c >= '0' && c <= '9') return true;
  if (c == '.') {
    Field4* f = data_ ? d4fieldJ(data_, fieldNo_) : nullptr;
    return f && f->decimals() > 0 && !text().contains('.');
  }
  ui::errorBeep();
  return false;
}

void TFieldEdit::keyPressEvent(QKeyEvent* event) {
  if (!keyFilter(event->text())) {
    event->accept();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

bool TFieldEdit::writeBack() {
  Field4* f = data_ ? d4fieldJ(data_, fieldNo_) : nullptr;
  if (!f) return false;
  const QString t = text().trimmed();
  if (t.isEmpty()) {
    f->assign("");
    written_ = text();
    return true;
  }
  if (!numeric()) {
    const std::optional<std::string> bytes = boxText(this, t);
    if (!bytes) return false;
    // A double-byte character is never cut in half.
    f->assign(text::cut(*bytes, static_cast<std::size_t>(f->len())));
    written_ = text();
    return true;
  }
  bool ok = false;
  const double v = t.toDouble(&ok);
  // A number too wide for the field is told once, by the box's own message,
  // not by the engine's error box as well.
  Code4* code = d4code(data_);
  const int reported = code ? code->errOff : 1;
  if (code) code->errOff = 1;
  ok = ok && f->assignDouble(v) >= 0;
  if (code) code->errOff = reported;
  if (!ok) {
    if (code) error4set(code, 0);
    ui::errorBeep();
    showInfo(QString::fromUtf8("输入的不是有效的数值: ") + t);
    return false;
  }
  written_ = text();
  return true;
}

void TFieldEdit::hideEvent(QHideEvent* event) {
  // A form closing while the box still holds the focus sends no focus
  // change; the value typed is written all the same.
  if (text() != written_) writeBack();
  QLineEdit::hideEvent(event);
}
