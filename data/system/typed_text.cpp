#include "data/system/typed_text.h"

#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/text/kept_bytes.h"
#include "platform/ui/message_seam.h"

#include <QLineEdit>
#include <QPointer>
#include <QValidator>

namespace {

constexpr const char* fileRefusal = "字符“%1”不能保存，请改用其他字符!";
constexpr const char* requestRefusal = "字符“%1”不能使用!";
constexpr const char* passwordRefusal = "口令中有不能使用的字符!";

void tell(const char* message, const QString& bad) {
  ui::errorBeep();
  showInfo(QString::fromUtf8(message).arg(bad));
}

std::optional<std::string> encodeOrTell(const QString& typed, const char* message) {
  QString bad;
  std::optional<std::string> bytes = text::encode(typed, &bad);
  if (!bytes) tell(message, bad);
  return bytes;
}

// The box's guard, kept as its child: what showStored put in the box, and
// the validator that undoes a change bringing in a character the box could
// not store. A validator the box had before keeps judging after it.
class TypedTextGuard final : public QValidator {
  Q_OBJECT

 public:
  TypedTextGuard(QLineEdit* box, TypedFor use) : QValidator(box), box_(box), use_(use), inner_(box->validator()) {
    before_ = box->text();
    box->setValidator(this);
    connect(box, &QLineEdit::textChanged, this, [this](const QString& now) { before_ = now; });
    connect(box, &QLineEdit::inputRejected, this, &TypedTextGuard::rejected);
  }

  State validate(QString& input, int& pos) const override {
    refused_.clear();
    // A change the operator makes leaves an undo step behind it; a text the
    // program sets (setText) clears them and is not judged here. Nor is a
    // change to a text that could not be stored already (one the program
    // set): the operator may mend it, and it is refused where it is taken.
    QString bad;
    if (box_->isUndoAvailable() && !text::encodeKeeping(shownBytes, input, &bad) &&
        text::encodeKeeping(shownBytes, before_)) {
      refused_ = bad;
      return Invalid;
    }
    return inner_ ? inner_->validate(input, pos) : Acceptable;
  }
  void fixup(QString& input) const override {
    if (inner_) inner_->fixup(input);
  }

  // Tells the character refused last, once: the beep and the message.
  void tellRefused() {
    if (pending_.isEmpty()) return;
    const QString bad = pending_;
    pending_.clear();
    if (use_ == TypedFor::Password) {
      ui::errorBeep();
      showInfo(QString::fromUtf8(passwordRefusal));
      return;
    }
    tell(use_ == TypedFor::File ? fileRefusal : requestRefusal, bad);
  }

  std::string storedBytes;  // what showStored was given
  std::string shownBytes;   // the part of it the box showed
  QString shownText;        // the text the box held after showStored
  bool showing = false;     // showStored filled the box

 private:
  // The change was undone (the box's own handling goes on meanwhile). The
  // operator is told once the event that brought the character in is done,
  // or before the box's text is taken, whichever comes first.
  void rejected() {
    if (refused_.isEmpty()) return;  // a length limit, or the box's own validator
    if (pending_.isEmpty()) {
      pending_ = refused_;
      QMetaObject::invokeMethod(this, &TypedTextGuard::tellRefused, Qt::QueuedConnection);
    }
    refused_.clear();
  }

  QLineEdit* box_;
  TypedFor use_;
  QPointer<const QValidator> inner_;
  QString before_;           // the box's text before the change being judged
  mutable QString refused_;  // the character the last judgement refused
  QString pending_;          // the character refused, not told yet
};

TypedTextGuard* guardOf(const QLineEdit* box) {
  return box ? box->findChild<TypedTextGuard*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

TypedTextGuard* guard(QLineEdit* box, TypedFor use) {
  TypedTextGuard* g = guardOf(box);
  return g ? g : new TypedTextGuard(box, use);
}

}  // namespace

std::optional<std::string> typedText(const QString& typed) { return encodeOrTell(typed, fileRefusal); }

std::optional<std::string> typedRequestText(const QString& typed) { return encodeOrTell(typed, requestRefusal); }

std::optional<std::string> typedPassword(const QString& typed) {
  // A password's refusal names none of its characters.
  const std::optional<std::string> bytes = text::encode(typed);
  if (!bytes) {
    ui::errorBeep();
    showInfo(QString::fromUtf8(passwordRefusal));
  }
  return bytes;
}

void showStored(QLineEdit* box, std::string_view stored) { showStored(box, stored, stored); }

void showStored(QLineEdit* box, std::string_view stored, std::string_view shown) {
  TypedTextGuard* g = guard(box, TypedFor::File);
  g->storedBytes = std::string(stored);
  g->shownBytes = std::string(shown);
  box->setText(text::decode(shown));
  // What the box holds after setText (a box with a length limit may hold
  // less than it was given).
  g->shownText = box->text();
  g->showing = true;
}

bool showsStored(const QLineEdit* box) {
  const TypedTextGuard* g = guardOf(box);
  return g && g->showing && g->shownText == box->text();
}

std::optional<std::string> boxText(const QLineEdit* box) {
  if (showsStored(box)) return guardOf(box)->storedBytes;
  return boxText(box, box->text());
}

std::optional<std::string> boxText(const QLineEdit* box, const QString& text) {
  TypedTextGuard* g = guardOf(box);
  if (g) g->tellRefused();
  QString bad;
  std::optional<std::string> bytes = text::encodeKeeping(g ? g->shownBytes : std::string(), text, &bad);
  if (!bytes) tell(fileRefusal, bad);
  return bytes;
}

std::optional<std::string> keptBytes(const QLineEdit* box, const QString& text, QString* badChar) {
  const TypedTextGuard* g = guardOf(box);
  return text::encodeKeeping(g ? g->shownBytes : std::string(), text, badChar);
}

void refuseAsTyped(QLineEdit* box, TypedFor use) {
  if (box) guard(box, use);
}

#include "typed_text.moc"
