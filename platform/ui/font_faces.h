#pragma once
// Face names as layouts and forms store them (GB2312 bytes) mapped onto the
// installed fonts whose ASCII characters are exactly half as wide as a Han
// character, and fonts made by pixel height.
#include "platform/ui/text_metrics.h"

#include <QFont>
#include <QString>
#include <string>
#include <string_view>

namespace ui {

// The installed families the faces map to.
inline constexpr const char* kFamilyFixed = "Unifont";            // "Fixedsys"
inline constexpr const char* kFamilySong = "AR PL UMing CN";      // "宋体", and any other face
inline constexpr const char* kFamilyKai = "AR PL UKai CN";        // "楷体", "仿宋"
inline constexpr const char* kFamilyHei = "WenQuanYi Zen Hei Mono";  // "黑体"

// The family for a stored face name. Latin names match without regard to
// case, a trailing "_GB2312" is ignored, so is a "体" after a Latin name
// ("Fixedsys体" is Fixedsys), and an unknown face gets the Song family.
QString mappedFamily(std::string_view gbFace);

// The face name (GB2312) a layout stores for an installed family: the
// families above stand for their faces ("AR PL UKai CN" is "楷体"), any other
// family keeps its own name, and a name GB2312 cannot hold is "宋体".
std::string storedFace(const QString& family);

// The font of a face, with its pixel height (a negative height counts by its
// absolute value, 0 gives 16), bold, italic and underline.
QFont makeFont(const FontSpec& wanted);

}  // namespace ui
