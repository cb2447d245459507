#include "data/system/typed_text.h"

#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

#include <QByteArray>
#include <QLineEdit>
#include <QVariant>

namespace {

// The box's properties that keep what showStored put into it.
constexpr const char* storedBytesKey = "zembStoredBytes";
constexpr const char* storedShownKey = "zembStoredShown";

// The typed text in GB2312; nullopt after the beep and the refusal, which
// refusal words from the first character GB2312 lacks.
std::optional<std::string> encodeOrTell(const QString& typed, QString (*refusal)(const QString& bad)) {
  QString bad;
  std::optional<std::string> bytes = text::encode(typed, &bad);
  if (!bytes) {
    ui::errorBeep();
    showInfo(refusal(bad));
  }
  return bytes;
}

}  // namespace

std::optional<std::string> typedText(const QString& typed) {
  return encodeOrTell(
      typed, [](const QString& bad) { return QString::fromUtf8("字符“%1”不能保存，请改用其他字符!").arg(bad); });
}

std::optional<std::string> typedRequestText(const QString& typed) {
  return encodeOrTell(typed, [](const QString& bad) { return QString::fromUtf8("字符“%1”不能使用!").arg(bad); });
}

std::optional<std::string> typedPassword(const QString& typed) {
  return encodeOrTell(typed, [](const QString&) { return QString::fromUtf8("口令中有不能使用的字符!"); });
}

void showStored(QLineEdit* box, std::string_view stored) { showStored(box, stored, stored); }

void showStored(QLineEdit* box, std::string_view stored, std::string_view shown) {
  box->setText(text::decode(shown));
  box->setProperty(storedBytesKey, QByteArray(stored.data(), static_cast<qsizetype>(stored.size())));
  // What the box holds after setText (a box with a length limit may hold
  // less than it was given).
  box->setProperty(storedShownKey, box->text());
}

bool showsStored(const QLineEdit* box) {
  const QVariant shown = box->property(storedShownKey);
  return shown.isValid() && shown.toString() == box->text();
}

std::optional<std::string> boxText(const QLineEdit* box) {
  if (showsStored(box)) return box->property(storedBytesKey).toByteArray().toStdString();
  return typedText(box->text());
}
