#include "exchange/lzhuf/lzhuf.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <memory>

namespace lzh {

namespace {

constexpr int ringMask = ringSize - 1;
constexpr int emptyLink = ringSize;  // the "no node" link of the search trees
constexpr int ioBlock = 1 << 16;

// Position code table, built from its rule: lengths 3 (value 0), 4 (1-3),
// 5 (4-11), 6 (12-23), 7 (24-47), 8 (48-63); codes consecutive binary
// numbers in increasing order of value, so value 0 is 000 and value 63 is
// eight 1 bits. The decode table maps the next 8 bits to value and length.
struct PositionTables {
  std::array<std::uint8_t, 64> length{};
  std::array<std::uint8_t, 64> code{};
  std::array<std::uint8_t, 256> decodeValue{};
  std::array<std::uint8_t, 256> decodeLength{};
  PositionTables() {
    const int counts[] = {1, 3, 8, 12, 24, 16};  // values per length 3..8
    int value = 0;
    unsigned next = 0;
    int previousLength = 3;
    for (int l = 3; l <= 8; ++l) {
      next <<= (l - previousLength);
      previousLength = l;
      for (int n = 0; n < counts[l - 3]; ++n, ++value, ++next) {
        length[value] = static_cast<std::uint8_t>(l);
        code[value] = static_cast<std::uint8_t>(next);
        // every 8-bit look-ahead that starts with this code
        const unsigned first = next << (8 - l);
        for (unsigned k = 0; k < (1u << (8 - l)); ++k) {
          decodeValue[first + k] = static_cast<std::uint8_t>(value);
          decodeLength[first + k] = static_cast<std::uint8_t>(l);
        }
      }
    }
  }
};

const PositionTables& positionTables() {
  static const PositionTables tables;
  return tables;
}

// The first index from 1 to 59 at which the two 60-byte strings differ, or
// 60 when they agree there; eight bytes at a time (the lowest differing byte
// of a little-endian word is the first one).
inline int firstDifference(const std::uint8_t* a, const std::uint8_t* b) {
  int i = 1;
  for (; i + 8 <= lookAhead; i += 8) {
    std::uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    if (x != y) {
      if constexpr (std::endian::native == std::endian::little)
        return i + std::countr_zero(x ^ y) / 8;
      else
        return i + std::countl_zero(x ^ y) / 8;
    }
  }
  while (i < lookAhead && a[i] == b[i]) ++i;
  return i;
}

// Buffered input limited to a number of bytes (the encoder stops at the
// length in the head even when the source grew meanwhile).
class InputBytes {
 public:
  InputBytes(const Reader& reader, std::uint64_t limit) : reader_(reader), limit_(limit) {
    buffer_.resize(ioBlock);
  }
  // The next byte, or -1 at the end or on an error.
  int get() {
    if (pos_ == end_ && !refill()) return -1;
    return buffer_[pos_++];
  }
  // Up to size bytes; fewer at the end.
  std::size_t read(std::uint8_t* out, std::size_t size) {
    std::size_t n = 0;
    while (n < size) {
      if (pos_ == end_ && !refill()) break;
      const std::size_t take = std::min(size - n, end_ - pos_);
      std::memcpy(out + n, buffer_.data() + pos_, take);
      pos_ += take;
      n += take;
    }
    return n;
  }
  bool failed() const { return failed_; }
  std::uint64_t consumed() const { return taken_ - (end_ - pos_); }

 private:
  bool refill() {
    if (failed_ || taken_ >= limit_) return false;
    const std::size_t want =
        static_cast<std::size_t>(std::min<std::uint64_t>(buffer_.size(), limit_ - taken_));
    const long long got = reader_(buffer_.data(), want);
    if (got < 0) failed_ = true;
    if (got <= 0) return false;
    pos_ = 0;
    end_ = static_cast<std::size_t>(got);
    taken_ += end_;
    return true;
  }
  const Reader& reader_;
  std::uint64_t limit_;
  std::vector<std::uint8_t> buffer_;
  std::size_t pos_ = 0;
  std::size_t end_ = 0;
  std::uint64_t taken_ = 0;
  bool failed_ = false;
};

// Buffered output; remembers the first failed write.
class OutputBytes {
 public:
  explicit OutputBytes(const Writer& writer) : writer_(writer) { buffer_.reserve(ioBlock); }
  void put(std::uint8_t b) {
    buffer_.push_back(b);
    if (buffer_.size() >= ioBlock) flush();
  }
  void put(const std::uint8_t* data, std::size_t size) {
    for (std::size_t i = 0; i < size; ++i) put(data[i]);
  }
  bool flush() {
    if (!buffer_.empty() && !failed_ && !writer_(buffer_.data(), buffer_.size())) failed_ = true;
    buffer_.clear();
    return !failed_;
  }
  bool failed() const { return failed_; }

 private:
  const Writer& writer_;
  std::vector<std::uint8_t> buffer_;
  bool failed_ = false;
};

// The working storage of one run and the operations of the algorithm.
class LzhCodec {
 public:
  Result lzhEncode(const Reader& reader, std::uint64_t length, const Writer& writer,
                   const Progress& progress);
  Result lzhDecode(const Reader& reader, const Writer& writer);

 private:
  // Search trees over the ring: one binary tree per first byte, keyed by the
  // 60-byte string at each ring position.
  void lzhInitTree();
  void lzhInsertNode(int r);
  void lzhDeleteNode(int p);
  // Adaptive Huffman tree over the 314 symbols.
  void lzhStartHuff();
  void lzhRebuildTree();
  void lzhUpdate(int symbol);
  void lzhEncodeChar(int symbol);
  void lzhEncodePosition(int position);
  void lzhEncodeEnd();
  int lzhDecodeChar();
  int lzhDecodePosition();
  // Bits and bytes.
  void lzhPutCode(int length, std::uint32_t code);
  void lzhPutByte(std::uint8_t b) { out_->put(b); }
  int lzhGetBit();
  int lzhGetByte();

  // Ring of 4096 bytes plus 59 mirroring its start, so a 60-byte string can
  // be compared without wrapping.
  std::array<std::uint8_t, ringSize + lookAhead - 1> ring_{};
  std::array<std::uint16_t, ringSize + 1> left_{};
  std::array<std::uint16_t, ringSize + 257> right_{};
  std::array<std::uint16_t, ringSize + 1> parent_{};
  int matchPosition_ = 0;
  int matchLength_ = 0;

  // Frequencies (the last entry a sentinel), parents of nodes and of leaves
  // (leaf of symbol c at nodeCount + c) and children (a leaf's child entry is
  // nodeCount + its symbol; an internal node's the smaller of two siblings).
  std::array<unsigned, nodeCount + 1> freq_{};
  std::array<int, nodeCount + symbolCount> prnt_{};
  std::array<int, nodeCount> son_{};

  OutputBytes* out_ = nullptr;
  std::uint64_t putBuffer_ = 0;
  int putLength_ = 0;

  InputBytes* in_ = nullptr;
  unsigned getBuffer_ = 0;
  int getLength_ = 0;
  bool ranOut_ = false;  // a bit was needed beyond the end of the stream
};

void LzhCodec::lzhInitTree() {
  for (int i = ringSize + 1; i <= ringSize + 256; ++i) right_[i] = emptyLink;
  for (int i = 0; i < ringSize; ++i) parent_[i] = emptyLink;
}

// Inserts the string at ring position r and finds the longest earlier match
// (length in matchLength_, distance less one in matchPosition_). Of equally
// long matches the nearest wins; a full-length match takes the old node's
// place in the tree, since the new string will outlive it.
void LzhCodec::lzhInsertNode(int r) {
  const std::uint8_t* key = &ring_[r];
  int cmp = 1;
  int p = ringSize + 1 + key[0];
  right_[r] = left_[r] = emptyLink;
  matchLength_ = 0;
  for (;;) {
    if (cmp >= 0) {
      if (right_[p] != emptyLink) {
        p = right_[p];
      } else {
        right_[p] = r;
        parent_[r] = p;
        return;
      }
    } else {
      if (left_[p] != emptyLink) {
        p = left_[p];
      } else {
        left_[p] = r;
        parent_[r] = p;
        return;
      }
    }
    const int i = firstDifference(key, &ring_[p]);
    if (i < lookAhead) cmp = static_cast<int>(key[i]) - static_cast<int>(ring_[p + i]);
    if (i > threshold) {
      const int position = ((r - p) & ringMask) - 1;
      if (i > matchLength_) {
        matchPosition_ = position;
        matchLength_ = i;
        if (matchLength_ >= lookAhead) break;
      } else if (i == matchLength_ && position < matchPosition_) {
        matchPosition_ = position;
      }
    }
  }
  // Full match: r replaces p.
  parent_[r] = parent_[p];
  left_[r] = left_[p];
  right_[r] = right_[p];
  parent_[left_[p]] = r;
  parent_[right_[p]] = r;
  if (right_[parent_[p]] == p)
    right_[parent_[p]] = r;
  else
    left_[parent_[p]] = r;
  parent_[p] = emptyLink;
}

void LzhCodec::lzhDeleteNode(int p) {
  if (parent_[p] == emptyLink) return;
  int q;
  if (right_[p] == emptyLink) {
    q = left_[p];
  } else if (left_[p] == emptyLink) {
    q = right_[p];
  } else {
    q = left_[p];
    if (right_[q] != emptyLink) {
      do {
        q = right_[q];
      } while (right_[q] != emptyLink);
      right_[parent_[q]] = left_[q];
      parent_[left_[q]] = parent_[q];
      left_[q] = left_[p];
      parent_[left_[p]] = q;
    }
    right_[q] = right_[p];
    parent_[right_[p]] = q;
  }
  parent_[q] = parent_[p];
  if (right_[parent_[p]] == p)
    right_[parent_[p]] = q;
  else
    left_[parent_[p]] = q;
  parent_[p] = emptyLink;
}

void LzhCodec::lzhStartHuff() {
  for (int i = 0; i < symbolCount; ++i) {
    freq_[i] = 1;
    son_[i] = i + nodeCount;
    prnt_[i + nodeCount] = i;
  }
  for (int i = 0, j = symbolCount; j <= rootNode; i += 2, ++j) {
    freq_[j] = freq_[i] + freq_[i + 1];
    son_[j] = i;
    prnt_[i] = prnt_[i + 1] = j;
  }
  freq_[nodeCount] = 0xFFFF;
  prnt_[rootNode] = 0;
}

// Halves the leaf frequencies (rounding up) and builds the internal nodes
// again, each new one placed after the last node not more frequent.
void LzhCodec::lzhRebuildTree() {
  int j = 0;
  for (int i = 0; i < nodeCount; ++i) {
    if (son_[i] >= nodeCount) {
      freq_[j] = (freq_[i] + 1) / 2;
      son_[j] = son_[i];
      ++j;
    }
  }
  for (int i = 0, n = symbolCount; n < nodeCount; i += 2, ++n) {
    const unsigned f = freq_[i] + freq_[i + 1];
    int k = n - 1;
    while (f < freq_[k]) --k;
    ++k;
    for (int m = n; m > k; --m) {
      freq_[m] = freq_[m - 1];
      son_[m] = son_[m - 1];
    }
    freq_[k] = f;
    son_[k] = i;
  }
  for (int i = 0; i < nodeCount; ++i) {
    const int k = son_[i];
    if (k >= nodeCount) {
      prnt_[k] = i;
    } else {
      prnt_[k] = prnt_[k + 1] = i;
    }
  }
}

// Counts one more occurrence of the symbol, keeping the nodes in order of
// frequency: a node that grows past its right neighbours swaps places with
// the last node of a lower frequency.
void LzhCodec::lzhUpdate(int symbol) {
  if (freq_[rootNode] == rebuildLimit) lzhRebuildTree();
  int c = prnt_[symbol + nodeCount];
  do {
    const unsigned k = ++freq_[c];
    int l = c + 1;
    if (k > freq_[l]) {
      while (k > freq_[++l]) {
      }
      --l;
      freq_[c] = freq_[l];
      freq_[l] = k;

      const int i = son_[c];
      prnt_[i] = l;
      if (i < nodeCount) prnt_[i + 1] = l;

      const int j = son_[l];
      son_[l] = i;
      prnt_[j] = c;
      if (j < nodeCount) prnt_[j + 1] = c;
      son_[c] = j;

      c = l;
    }
  } while ((c = prnt_[c]) != 0);
}

void LzhCodec::lzhPutCode(int length, std::uint32_t code) {
  putBuffer_ = (putBuffer_ << length) | code;
  putLength_ += length;
  while (putLength_ >= 8) {
    putLength_ -= 8;
    lzhPutByte(static_cast<std::uint8_t>(putBuffer_ >> putLength_));
  }
  putBuffer_ &= (std::uint64_t{1} << putLength_) - 1;
}

// The path from the root to the symbol's leaf, one bit per level (1 where
// the node on the path is the odd-numbered sibling), root first.
void LzhCodec::lzhEncodeChar(int symbol) {
  std::uint32_t code = 0;
  int length = 0;
  int k = prnt_[symbol + nodeCount];
  do {
    code |= static_cast<std::uint32_t>(k & 1) << length;
    ++length;
  } while ((k = prnt_[k]) != rootNode);
  lzhPutCode(length, code);
  lzhUpdate(symbol);
}

void LzhCodec::lzhEncodePosition(int position) {
  const auto& t = positionTables();
  const int upper = position >> 6;
  lzhPutCode(t.length[upper], t.code[upper]);
  lzhPutCode(6, static_cast<std::uint32_t>(position & 0x3F));
}

void LzhCodec::lzhEncodeEnd() {
  if (putLength_ > 0) lzhPutByte(static_cast<std::uint8_t>(putBuffer_ << (8 - putLength_)));
  putBuffer_ = 0;
  putLength_ = 0;
}

int LzhCodec::lzhGetBit() {
  if (getLength_ == 0) {
    int c = in_->get();
    if (c < 0) {
      ranOut_ = true;
      c = 0;
    }
    getBuffer_ = static_cast<unsigned>(c);
    getLength_ = 8;
  }
  --getLength_;
  return static_cast<int>((getBuffer_ >> getLength_) & 1);
}

int LzhCodec::lzhGetByte() {
  int b = 0;
  for (int i = 0; i < 8; ++i) b = (b << 1) | lzhGetBit();
  return b;
}

int LzhCodec::lzhDecodeChar() {
  int c = son_[rootNode];
  while (c < nodeCount) {
    c += lzhGetBit();
    c = son_[c];
  }
  c -= nodeCount;
  lzhUpdate(c);
  return c;
}

int LzhCodec::lzhDecodePosition() {
  const auto& t = positionTables();
  int bits = lzhGetByte();
  const int upper = t.decodeValue[bits];
  for (int n = t.decodeLength[bits] - 2; n > 0; --n) bits = (bits << 1) | lzhGetBit();
  return (upper << 6) | (bits & 0x3F);
}

Result LzhCodec::lzhEncode(const Reader& reader, std::uint64_t length, const Writer& writer,
                           const Progress& progress) {
  if (length > 0xFFFFFFFFu) return Result::tooLong;
  OutputBytes out(writer);
  out_ = &out;
  std::uint8_t head[headSize] = {};
  std::memcpy(head, marker.data(), marker.size());
  for (int i = 0; i < 4; ++i) head[markerSize + i] = static_cast<std::uint8_t>(length >> (8 * i));
  out.put(head, headSize);
  if (!out.flush()) return Result::writeFailed;
  if (length == 0) return Result::ok;

  InputBytes in(reader, length);
  lzhStartHuff();
  lzhInitTree();
  int s = 0;
  int r = firstPosition;
  std::memset(ring_.data(), ' ', firstPosition);
  int len = 0;
  for (int c; len < lookAhead && (c = in.get()) >= 0; ++len) ring_[r + len] = static_cast<std::uint8_t>(c);
  std::uint64_t meterStep = 0;
  // The 60 strings before the first byte (blanks running into the data) go
  // into the trees first, so the data can match them from the start.
  for (int i = 1; i <= lookAhead; ++i) lzhInsertNode(r - i);
  lzhInsertNode(r);
  do {
    if (matchLength_ > len) matchLength_ = len;
    if (matchLength_ <= threshold) {
      matchLength_ = 1;
      lzhEncodeChar(ring_[r]);
    } else {
      lzhEncodeChar(255 - threshold + matchLength_);
      lzhEncodePosition(matchPosition_);
    }
    const int coded = matchLength_;
    int i = 0;
    for (int c; i < coded && (c = in.get()) >= 0; ++i) {
      lzhDeleteNode(s);
      ring_[s] = static_cast<std::uint8_t>(c);
      if (s < lookAhead - 1) ring_[s + ringSize] = static_cast<std::uint8_t>(c);
      s = (s + 1) & ringMask;
      r = (r + 1) & ringMask;
      lzhInsertNode(r);
    }
    if (progress && in.consumed() > meterStep) {
      progress(in.consumed());
      meterStep += 1024;
    }
    while (i++ < coded) {
      lzhDeleteNode(s);
      s = (s + 1) & ringMask;
      r = (r + 1) & ringMask;
      if (--len) lzhInsertNode(r);
    }
    if (out.failed()) return Result::writeFailed;
  } while (len > 0);
  lzhEncodeEnd();
  if (in.failed() || in.consumed() != length) return Result::readFailed;
  if (!out.flush()) return Result::writeFailed;
  return Result::ok;
}

Result LzhCodec::lzhDecode(const Reader& reader, const Writer& writer) {
  InputBytes in(reader, UINT64_MAX);
  in_ = &in;
  std::uint8_t field[diskHeadSize] = {};
  auto holdsText = [](const std::uint8_t* bytes, std::string_view text) {
    const std::size_t n = ::strnlen(reinterpret_cast<const char*>(bytes), markerSize);
    return std::string_view(reinterpret_cast<const char*>(bytes), n) == text;
  };
  if (in.read(field, markerSize) != markerSize) return in.failed() ? Result::readFailed : Result::notOurs;
  if (!holdsText(field, marker)) {
    // A diskette piece head in front: its id, 14 bytes skipped, then the head.
    if (!holdsText(field, diskId)) return Result::notOurs;
    if (in.read(field, diskHeadSize - markerSize) != diskHeadSize - markerSize ||
        in.read(field, markerSize) != markerSize)
      return in.failed() ? Result::readFailed : Result::notOurs;
    if (!holdsText(field, marker)) return Result::notOurs;
  }
  std::uint8_t lengthBytes[4];
  if (in.read(lengthBytes, 4) != 4) return in.failed() ? Result::readFailed : Result::headMissing;
  std::uint64_t length = 0;
  for (int i = 3; i >= 0; --i) length = (length << 8) | lengthBytes[i];

  OutputBytes out(writer);
  out_ = &out;
  if (length == 0) return Result::ok;

  lzhStartHuff();
  std::memset(ring_.data(), ' ', firstPosition);
  int r = firstPosition;
  std::uint64_t count = 0;
  while (count < length) {
    const int c = lzhDecodeChar();
    if (ranOut_) return in.failed() ? Result::readFailed : Result::damaged;
    if (c < 256) {
      out.put(static_cast<std::uint8_t>(c));
      ring_[r] = static_cast<std::uint8_t>(c);
      r = (r + 1) & ringMask;
      ++count;
    } else {
      const int distance = lzhDecodePosition() + 1;
      const int n = c - 255 + threshold;
      if (ranOut_) return in.failed() ? Result::readFailed : Result::damaged;
      // No more bytes than the head says, and no copy from ring positions
      // that neither the blank fill nor the data has reached yet.
      if (count + static_cast<std::uint64_t>(n) > length) return Result::damaged;
      if (static_cast<std::uint64_t>(distance) > firstPosition + count) return Result::damaged;
      const int from = (r - distance) & ringMask;
      for (int k = 0; k < n; ++k) {
        const std::uint8_t b = ring_[(from + k) & ringMask];
        out.put(b);
        ring_[r] = b;
        r = (r + 1) & ringMask;
      }
      count += static_cast<std::uint64_t>(n);
    }
    if (out.failed()) return Result::writeFailed;
  }
  if (!out.flush()) return Result::writeFailed;
  return Result::ok;
}

}  // namespace

Result compress(const Reader& in, std::uint64_t length, const Writer& out, const Progress& progress) {
  auto codec = std::make_unique<LzhCodec>();
  return codec->lzhEncode(in, length, out, progress);
}

Result expand(const Reader& in, const Writer& out) {
  auto codec = std::make_unique<LzhCodec>();
  return codec->lzhDecode(in, out);
}

namespace {
Reader bufferReader(const std::uint8_t* data, std::size_t size, std::size_t& pos) {
  return [data, size, &pos](std::uint8_t* buffer, std::size_t want) -> long long {
    const std::size_t n = std::min(want, size - pos);
    if (n) std::memcpy(buffer, data + pos, n);
    pos += n;
    return static_cast<long long>(n);
  };
}
}  // namespace

std::vector<std::uint8_t> compressBuffer(const std::uint8_t* data, std::size_t size) {
  std::vector<std::uint8_t> out;
  std::size_t pos = 0;
  compress(bufferReader(data, size, pos), size, [&out](const std::uint8_t* d, std::size_t n) {
    out.insert(out.end(), d, d + n);
    return true;
  });
  return out;
}

Result expandBuffer(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out) {
  out.clear();
  std::size_t pos = 0;
  return expand(bufferReader(data, size, pos), [&out](const std::uint8_t* d, std::size_t n) {
    out.insert(out.end(), d, d + n);
    return true;
  });
}

int positionCodeLength(int upper6) { return positionTables().length[upper6 & 63]; }
int positionCode(int upper6) { return positionTables().code[upper6 & 63]; }

}  // namespace lzh
