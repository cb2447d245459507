#pragma once
// How a layout file's attribute codes map onto a cell's fields: the face code
// to a face name and back, and the horizontal alignment code to alignment
// flags and back.
#include <cstdint>
#include <string>
#include <string_view>

// GB2312 bytes of the four face names of layout files.
const std::string& faceSong();    // 宋体
const std::string& faceFang();    // 仿宋
const std::string& faceHei();     // 黑体
const std::string& faceKai();     // 楷体

// Face name of a cell read from a file: 0 宋体 (but "Fixedsys" when the font
// size is 16), 1 仿宋, 2 黑体, 3 楷体, any other code as 0.
std::string faceNameForCode(std::int32_t faceCode, std::int32_t fontSize);
// Face code written for a face name: 仿宋 1, 黑体 2, 楷体 3, anything else 0.
std::int32_t faceCodeForName(std::string_view faceName);

// Alignment flags of a file's alignment code: 0 left, 1 centre, 2 right, each
// with vertical centring; any other value is taken as flags unchanged.
std::int32_t alignFromCode(std::int32_t code);
// The file's alignment code of a cell's flags: 0 left, 1 centre, 2 right; a
// cell with none of the three is written as centred.
std::int32_t alignCodeFor(std::int32_t flags);
