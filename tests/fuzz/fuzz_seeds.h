#pragma once
// Seed inputs of the fuzzing harnesses, made by the fixture builders and the
// demo installation: the tests replay them, and scripts/fuzz.sh writes them
// out as the start of a fuzzing corpus. A harness without seeds here starts
// from its kept inputs alone.
#include <cstdint>
#include <string>
#include <vector>

namespace fuzzseeds {

struct Seed {
  std::string name;
  std::vector<std::uint8_t> bytes;
};

// The seeds of the harness named as in fuzz/targets.h (none for an unknown name).
std::vector<Seed> seedsFor(const std::string& target);

// An input of quelvora_answer replayed by the tests only (see its definition).
std::vector<std::uint8_t> quelvoraMostRowsInput();

}  // namespace fuzzseeds
