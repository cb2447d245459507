#pragma once
// Seed inputs of the receive harness (fuzz/receive.cpp): packages of every
// kind a receive window takes, whose members fit the small installation the
// harness receives into, behind the harness's control byte.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace fuzzing {

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> receiveSeeds();

}  // namespace fuzzing
