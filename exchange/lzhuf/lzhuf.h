#pragma once
// The LZHUF codec on byte streams: LZSS over a 4096-byte ring with matches of
// 3 to 60 bytes, literals and match lengths written with an adaptive Huffman
// code, match positions with a fixed prefix code for their upper 6 bits and
// the lower 6 bits as they are. The code stream is bit for bit the one of the
// published LZHUF, so compressed files travel between installations.
//
// A compressed file is a 20-byte head (the marker text NUL-padded to 16
// bytes, the uncompressed length as 32-bit little-endian) followed by the
// code stream, most significant bit first, the last byte filled with 0 bits.
// The expander also takes a file that starts with a diskette piece head (30
// bytes, id "TUVO4") directly followed by such a compressed file.
//
// Nothing here shows a message or touches a file: the file function in
// lzh_code_file.h wraps the codec for the program, and the expander can be
// fed any bytes (it never trusts the stream).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

namespace lzh {

// The marker this system writes and expects at the start of a compressed file.
inline constexpr std::string_view marker = "ZEMB LZHUF";
inline constexpr int markerSize = 16;
inline constexpr int headSize = 20;
// The id text of a diskette piece head and that head's size.
inline constexpr std::string_view diskId = "TUVO4";
inline constexpr int diskHeadSize = 30;

// Algorithm constants of the published LZHUF.
inline constexpr int ringSize = 4096;       // positions are taken modulo this
inline constexpr int lookAhead = 60;        // longest match
inline constexpr int threshold = 2;         // matches this short go as literals
inline constexpr int symbolCount = 256 - threshold + lookAhead;  // 314
inline constexpr int nodeCount = 2 * symbolCount - 1;            // 627
inline constexpr int rootNode = nodeCount - 1;                   // 626
inline constexpr unsigned rebuildLimit = 0x8000;
inline constexpr int firstPosition = ringSize - lookAhead;       // 4036

enum class Result {
  ok,
  readFailed,    // the input could not be read (or ended before its length)
  writeFailed,   // the output could not be written
  tooLong,       // the input is longer than the head's 32-bit length can say
  notOurs,       // neither the marker nor a diskette head with the marker
  headMissing,   // the stream ends inside the head
  damaged,       // the code stream is truncated, names a position before the
                 // start of the data or gives more bytes than the head says
};

// Reads up to size bytes into buffer: the number read, 0 at the end, -1 on an
// error.
using Reader = std::function<long long(std::uint8_t* buffer, std::size_t size)>;
// Writes size bytes; false on an error.
using Writer = std::function<bool(const std::uint8_t* data, std::size_t size)>;
// Told the number of input bytes consumed so far, at most once per 1024.
using Progress = std::function<void(std::uint64_t bytesRead)>;

// Compresses exactly length bytes from in into out (head and code stream).
// The input must give exactly length bytes: fewer is readFailed.
Result compress(const Reader& in, std::uint64_t length, const Writer& out,
                const Progress& progress = {});

// Expands a compressed file (optionally behind a diskette head) from in into
// out. Never writes more than the head's length; on any result but ok, what
// was written so far is to be thrown away by the caller.
Result expand(const Reader& in, const Writer& out);

// Buffer forms of the two.
std::vector<std::uint8_t> compressBuffer(const std::uint8_t* data, std::size_t size);
Result expandBuffer(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out);

// The fixed position code: code length (3 to 8 bits) and code value (in the
// low bits) of the upper 6 bits of a match position.
int positionCodeLength(int upper6);
int positionCode(int upper6);

}  // namespace lzh
