#pragma once
// The fuzzing harnesses. Each is one file of this folder holding one entry
// point that takes one input, runs the parser on it and checks what came
// out; it returns 0. A fault shows as a sanitizer report or a FUZZ_CHECK
// failure (message, then abort).
//
// Both the libFuzzer programs (fuzz_<name>, built with -DZEMB_FUZZ=ON) and
// the ordinary tests (which replay the seeds and the inputs kept in
// fuzz/regressions/<name>/) call the entry points through this list: adding
// a harness is its file plus one line here.
#include <cstddef>
#include <cstdint>

#define ZEMB_FUZZ_TARGETS(X)      \
  X(dbf, fuzzDbf)                 \
  X(dbf_write, fuzzDbfWrite)      \
  X(layout, fuzzLayout)           \
  X(definition, fuzzDefinition)   \
  X(diskette, fuzzDiskette)       \
  X(formula, fuzzFormula)         \
  X(formula_cells, fuzzFormulaCells) \
  X(tag_expr, fuzzTagExpression)   \
  X(lzhuf, fuzzLzhuf)             \
  X(package, fuzzPackage)         \
  X(mw_buffer, fuzzMWBuffer)       \
  X(work_tree_archive, fuzzWorkTreeArchive) \
  X(receive, fuzzReceive)         \
  X(quelvora_answer, fuzzQuelvoraAnswer) \
  X(server_lines, fuzzServerLines)

#define ZEMB_FUZZ_DECLARE(name, entry) int entry(const std::uint8_t* data, std::size_t size);
ZEMB_FUZZ_TARGETS(ZEMB_FUZZ_DECLARE)
#undef ZEMB_FUZZ_DECLARE
