/*
 * Translates face names stored as GB2312 bytes into installed font families and back, and builds
 * fonts from a stored spec. mappedFamily picks one of four families for a name, storedFace turns a
 * family back into a name, and makeFont takes its family from mappedFamily.
 */
#include "platform/ui/font_faces.h"

#include "platform/text/gb2312.h"

#include <cstdlib>
#include <utility>

namespace ui {

QString mappedFamily(std::string_view gbFace) {
  QString face = text::decode(text::trim(gbFace));
  // Seven characters, the length of "_GB2312": "楷体_GB2312" becomes "楷体" and so maps to the Kai
  // family.
  if (face.endsWith(QStringLiteral("_GB2312"), Qt::CaseInsensitive)) face.chop(7);
  // A Latin face name written with "体" (face) after it is the same face.
  if (face.size() > 1 && face.endsWith(QString::fromUtf8("体")) && face.at(0).unicode() < 128) face.chop(1);
  if (face.compare(QStringLiteral("Fixedsys"), Qt::CaseInsensitive) == 0) return kFamilyFixed;
  // Both faces share one family, so storedFace gives "仿宋" back as "楷体".
  if (face == QString::fromUtf8("楷体") || face == QString::fromUtf8("仿宋")) return kFamilyKai;
  if (face == QString::fromUtf8("黑体")) return kFamilyHei;
  return kFamilySong;
}

std::string storedFace(const QString& family) {
  const std::pair<const char*, const char*> faces[] = {
      {kFamilyFixed, "Fixedsys"},
      {kFamilySong, "宋体"},
      {kFamilyKai, "楷体"},
      {kFamilyHei, "黑体"},
  };
  for (const auto& [installed, face] : faces)
    if (family.compare(QString::fromUtf8(installed), Qt::CaseInsensitive) == 0)
      return text::encode(QString::fromUtf8(face)).value_or("Fixedsys");
  // An empty family, or one that does not encode, falls through to "宋体".
  if (auto gb = text::encode(family); gb && !gb->empty()) return *gb;
  return text::gbLiteral("宋体");
}

QFont makeFont(const FontSpec& wanted) {
  QFont font(mappedFamily(wanted.face));
  int height = std::abs(wanted.pixelHeight);
  // For example, -12 gives 12 pixels and 0 gives 16.
  font.setPixelSize(height == 0 ? 16 : height);
  font.setBold(wanted.bold);
  font.setItalic(wanted.italic);
  font.setUnderline(wanted.underline);
  return font;
}

}  // namespace ui
