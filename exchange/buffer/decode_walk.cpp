/*
 * Drives TMWBuffer's reading paths over arbitrary bytes. Loaded as answer data, the buffer is
 * walked, then walked again after a record is appended and again after sorting. Loaded as a saved
 * stream, it is walked once. Each load has its own try, so a refused first load still tries the
 * second.
 */
#include "exchange/buffer/decode_walk.h"

#include "exchange/buffer/mw_buffer.h"

#include <sstream>

namespace exchange {

namespace {

std::size_t walk(TMWBuffer& b) {
  std::size_t read = 0;
  const int records = b.GetRecordCount();
  int seen = 0;
  // The count bounds the walk, so a cursor that stops moving cannot loop forever.
  for (b.First(); !b.GetEof() && seen <= records; b.Next(), ++seen) {
    const int fields = b.GetFieldCount();
    // Reads one index past the last field as well.
    for (int i = 0; i <= fields; ++i) {
      read += b.GetFields(i).size();
      if (b.IsValidFields(i)) {
        read += std::size_t(b.GetFieldSize(i));
        read += b.GetFieldBytes(i).size();
        b.GetFieldType(i);
      }
    }
    b.RecordToString();
  }
  b.Last();
  for (int k = 0; k <= records && !b.GetBof(); ++k) {
    b.GetFields(0);
    b.Prior();
  }
  return read;
}

}  // namespace

std::size_t decodeAndWalk(std::string_view bytes) {
  std::size_t read = 0;
  try {
    TMWBuffer answer;
    answer.LoadData(bytes);
    read += walk(answer);
    // Written to, loose data takes the written form first.
    answer.WriteFields(true, {"x"});
    read += walk(answer);
    answer.Sort();
    read += walk(answer);
  } catch (const MWBufferException&) {
  }
  try {
    std::istringstream in{std::string(bytes)};
    TMWBuffer saved;
    saved.LoadFromStream(in);
    read += walk(saved);
  } catch (const MWBufferException&) {
  }
  return read;
}

}  // namespace exchange
