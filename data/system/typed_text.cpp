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

std::optional<std::string> encodeOrTell(const QString& typed, const char* message) {
  QString bad;
  std::optional<std::string> bytes = text::encode(typed, &bad);
  if (!bytes) {
    ui::errorBeep();
    showInfo(QString::fromUtf8(message).arg(bad));
  }
  return bytes;
}

}  // namespace

std::optional<std::string> typedText(const QString& typed) {
  return encodeOrTell(typed, "字符“%1”不能保存，请改用其他字符!");
}

std::optional<std::string> typedRequestText(const QString& typed) {
  return encodeOrTell(typed, "字符“%1”不能使用!");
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
