/*
 * Turns an EditRefusal into operator text and shows it after the error beep. editRefusalText
 * builds the message from the column's length and decimals, and each tell function beeps first,
 * then passes its message to showInfo.
 */
#include "data/grid/edit_refusals.h"

#include "data/system/messages.h"
#include "platform/text/gb2312.h"
#include "platform/ui/message_seam.h"

QString editRefusalText(EditRefusal why, int len, int dec) {
  switch (why) {
    case EditRefusal::NotANumber: return QStringLiteral("本栏只能输入数值: 数字, 可在最前面加负号, 最多一个小数点!");
    case EditRefusal::TooManyDigits:
      return QStringLiteral("数值超出本栏宽度: 整数部分最多%1位!").arg(integerDigits(len, dec));
    case EditRefusal::TooManyDecimals:
      // With dec 0 the column takes no decimals at all, so the text says integers only rather than
      // "at most 0 decimals".
      return dec > 0 ? QStringLiteral("本栏最多%1位小数!").arg(dec) : QStringLiteral("本栏只能输入整数!");
    case EditRefusal::TooLong: return QStringLiteral("超出本栏宽度: 最多%1个字节(一个汉字占两个字节)!").arg(len);
    case EditRefusal::TooWide: return QStringLiteral("数值超出本栏宽度!");
    case EditRefusal::None:
    case EditRefusal::ReadOnly:
    case EditRefusal::FixedText: break;
  }
  return {};
}

void tellKeyRefused(EditRefusal why, int len, int dec) {
  ui::errorBeep();
  const QString text = editRefusalText(why, len, dec);
  // None, read-only and fixed-text refusals give an empty text, so they only beep.
  if (!text.isEmpty()) showInfo(text);
}

void tellSaveRefused(EditRefusal why, int len, int dec, const std::string& text) {
  ui::errorBeep();
  QString reason = editRefusalText(why, len, dec);
  // The kept text is stored as GB2312 and is decoded for display beside the reason.
  showInfo(QStringLiteral("“%1”未能保存, 请改正!\r\n%2").arg(text::decode(text), reason));
}

void tellNotGb2312(const QString& character) {
  ui::errorBeep();
  showInfo(QStringLiteral("字符“%1”不是GB2312字符, 不能输入!").arg(character));
}
