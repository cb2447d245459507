// Every harness of fuzz/ run on its seeds and on the inputs kept in
// fuzz/regressions/<name>/ (inputs that once found a fault). A fault shows
// as a sanitizer report or a harness check that stops the program.
#include "fuzz/targets.h"
#include "fuzz_seeds.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

struct Target {
  const char* name;
  int (*entry)(const std::uint8_t*, std::size_t);
};

#define ZEMB_FUZZ_ROW(name, entry) Target{#name, &entry},
const Target targets[] = {ZEMB_FUZZ_TARGETS(ZEMB_FUZZ_ROW)};
#undef ZEMB_FUZZ_ROW

std::vector<std::filesystem::path> keptInputs(const char* target) {
  std::vector<std::filesystem::path> out;
  const auto dir = std::filesystem::path(ZEMB_SOURCE_DIR) / "fuzz" / "regressions" / target;
  if (!std::filesystem::is_directory(dir)) return out;
  for (const auto& e : std::filesystem::directory_iterator(dir))
    if (e.is_regular_file()) out.push_back(e.path());
  std::sort(out.begin(), out.end());
  return out;
}

void PrintTo(const Target& t, std::ostream* os) { *os << t.name; }

class Replay : public ::testing::TestWithParam<Target> {};

TEST_P(Replay, SeedsAndKeptInputs) {
  const Target& t = GetParam();
  const auto seeds = fuzzseeds::seedsFor(t.name);
  const auto kept = keptInputs(t.name);
  EXPECT_FALSE(seeds.empty() && kept.empty()) << "no input for " << t.name;
  for (const auto& s : seeds) {
    SCOPED_TRACE(s.name);
    EXPECT_EQ(t.entry(s.bytes.data(), s.bytes.size()), 0);
  }
  for (const auto& p : kept) {
    SCOPED_TRACE(p.string());
    std::ifstream in(p, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    EXPECT_EQ(t.entry(bytes.data(), bytes.size()), 0);
  }
}

// The result browser pages any stored row count: a built result under the
// most rows a page can have passes the harness's checks.
TEST(ReplayOne, QuelvoraAnswerPagedByTheMostStoredRows) {
  const auto input = fuzzseeds::quelvoraMostRowsInput();
  EXPECT_EQ(fuzzQuelvoraAnswer(input.data(), input.size()), 0);
}

INSTANTIATE_TEST_SUITE_P(Fuzz, Replay, ::testing::ValuesIn(targets),
                         [](const ::testing::TestParamInfo<Target>& i) { return std::string(i.param.name); });

}  // namespace
