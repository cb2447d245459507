// Writes the seeds of one fuzzing harness into a directory, one file each
// (scripts/fuzz.sh starts its corpus with them).
//
//   fuzz_seed_writer TARGET DIR
#include "fuzz_seeds.h"

#include <QCoreApplication>
#include <cstdio>
#include <filesystem>
#include <fstream>

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  if (argc != 3) {
    std::fprintf(stderr, "usage: fuzz_seed_writer TARGET DIR\n");
    return 2;
  }
  std::filesystem::create_directories(argv[2]);
  int n = 0;
  for (const auto& s : fuzzseeds::seedsFor(argv[1])) {
    std::string name = s.name;
    for (char& c : name)
      if (c == '/') c = '_';
    std::ofstream out(std::filesystem::path(argv[2]) / ("seed-" + name), std::ios::binary);
    out.write(reinterpret_cast<const char*>(s.bytes.data()), static_cast<std::streamsize>(s.bytes.size()));
    ++n;
  }
  std::printf("%d seeds for %s in %s\n", n, argv[1], argv[2]);
  return 0;
}
