#include "platform/ui/byte_limit.h"

#include "platform/ui/message_seam.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace ui {

namespace {

// Decides every change of the box's text. Qt asks it before a change is
// made and takes the change back whole when it answers Invalid, whichever
// way the change came (key, input method, clipboard, drag and drop, undo).
class ByteLimit : public QValidator {
 public:
  ByteLimit(QLineEdit* box, std::size_t maxBytes, QValidator* inner)
      : QValidator(box), box_(box), inner_(inner), max_(maxBytes), held_(fieldBytes(box->text())) {
    // What the box holds after each change: an edit that does not make a
    // text over the limit longer is let through.
    connect(box, &QLineEdit::textChanged, this, [this](const QString& now) { held_ = fieldBytes(now); });
  }

  void setLimit(std::size_t maxBytes) { max_ = maxBytes; }

  State validate(QString& input, int& pos) const override {
    const State state = inner_ ? inner_->validate(input, pos) : Acceptable;
    if (state == Invalid) return Invalid;
    const std::size_t bytes = fieldBytes(input);
    // The program's own setText leaves the box unmodified while it is
    // checked; every edit of the operator's marks it modified first.
    if (bytes <= max_ || bytes <= held_ || !box_->isModified()) return state;
    errorBeep();
    return Invalid;
  }

  void fixup(QString& input) const override {
    if (inner_) inner_->fixup(input);
  }

 private:
  QLineEdit* box_;
  QPointer<QValidator> inner_;
  std::size_t max_;
  std::size_t held_;
};

}  // namespace

std::size_t fieldBytes(const QString& text) {
  std::size_t bytes = 0;
  for (const QChar c : text) bytes += c.unicode() < 0x80 || c.unicode() == 0xFFFD ? 1 : 2;
  return bytes;
}

void limitBytes(QLineEdit* box, std::size_t maxBytes) {
  if (auto* limit = dynamic_cast<ByteLimit*>(const_cast<QValidator*>(box->validator()))) {
    limit->setLimit(maxBytes);
    return;
  }
  box->setMaxLength(32767);  // Qt's own default: no character limit
  box->setValidator(new ByteLimit(box, maxBytes, const_cast<QValidator*>(box->validator())));
}

}  // namespace ui
