// The record buffer over any bytes. The whole input is read as a server
// answer and as a saved buffer file would be (decodeAndWalk): damaged input
// may only be refused, never read past.
//
// Then the input is taken apart as answer bytes followed by an edit script
// (the last byte gives the script's length) and the loaded answer is edited
// with SetFields, Delete, Locate, AppendRecord and cursor moves. Each edit is
// applied to a plain model of the records too; after each, the buffer reads
// as the model, its bytes load again into the same records, and the cursor
// stands on the record the model says. A refused edit leaves the records as
// they were.
#include "exchange/buffer/decode_walk.h"
#include "exchange/buffer/mw_buffer.h"
#include "fuzz/fuzz_support.h"
#include "fuzz/targets.h"

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

namespace {

using exchange::TMWBuffer;

struct Field {
  int type = 0;
  std::string text;   // as GetFields reads it
  std::string bytes;  // as GetStreamField reads it
  bool operator==(const Field&) const = default;
};
using Record = std::vector<Field>;

// The records as the buffer reads them, and where each starts.
std::vector<Record> readRecords(TMWBuffer& b, std::vector<std::int32_t>* starts = nullptr) {
  std::vector<Record> out;
  const int count = b.GetRecordCount();
  for (b.First(); !b.GetEof(); b.Next()) {
    FUZZ_CHECK(static_cast<int>(out.size()) < count);
    if (starts) starts->push_back(b.Tell());
    Record r;
    const int fields = b.GetFieldCount();
    for (int i = 0; i < fields; ++i) {
      Field f;
      f.text = b.GetFields(i);
      std::ostringstream bytes;
      b.GetStreamField(i, bytes, f.type);
      f.bytes = std::move(bytes).str();
      r.push_back(std::move(f));
    }
    out.push_back(std::move(r));
  }
  FUZZ_CHECK(static_cast<int>(out.size()) == count);
  return out;
}

// Reads bytes of the edit script; zero once it is used up.
class Script {
 public:
  explicit Script(std::string_view s) : s_(s) {}
  bool done() const { return at_ >= s_.size(); }
  std::uint8_t byte() { return at_ < s_.size() ? static_cast<std::uint8_t>(s_[at_++]) : 0; }
  std::string text(std::size_t n) {
    std::string t;
    while (t.size() < n && !done()) t += static_cast<char>(byte());
    return t;
  }

 private:
  std::string_view s_;
  std::size_t at_ = 0;
};

class EditRun {
 public:
  EditRun(std::string_view answer, std::string_view script) : script_(script) {
    try {
      buffer_.LoadData(answer);
    } catch (const exchange::MWBufferException&) {
      return;
    }
    model_ = readRecords(buffer_);
    source_ = buffer_;
    buffer_.First();
    loaded_ = true;
  }

  void run() {
    if (!loaded_) return;
    for (int steps = 0; steps < 32 && !script_.done(); ++steps) {
      step(script_.byte());
      check();
    }
  }

 private:
  std::size_t count() const { return model_.size(); }

  void step(std::uint8_t op) {
    switch (op % 8) {
      case 0:
        buffer_.First();
        at_ = 0;
        break;
      case 1:
        buffer_.Next();
        if (at_ + 1 < count()) ++at_;
        break;
      case 2:
        buffer_.Prior();
        if (at_ > 0) --at_;
        break;
      case 3:
        buffer_.Last();
        at_ = count() ? count() - 1 : 0;
        break;
      case 4: setFields(); break;
      case 5: remove(); break;
      case 6: locate(); break;
      default: append(op); break;
    }
  }

  void setFields() {
    const int n = script_.byte() % 6;
    const std::string value = script_.text(script_.byte() % 12);
    const bool exists = count() > 0 && n < static_cast<int>(model_[at_].size());
    try {
      buffer_.SetFields(n, value);
    } catch (const exchange::MWBufferException&) {
      FUZZ_CHECK(!exists);
      return;
    }
    FUZZ_CHECK(exists);
    model_[at_][n] = Field{0, value, value};
  }

  void remove() {
    try {
      buffer_.Delete();
    } catch (const exchange::MWBufferException&) {
      FUZZ_CHECK(count() == 0);
      return;
    }
    FUZZ_CHECK(count() > 0);
    model_.erase(model_.begin() + static_cast<std::ptrdiff_t>(at_));
    if (at_ == count() && at_ > 0) --at_;
  }

  // Field numbers (1-based bytes; 0 is no field) and values taken from the
  // records themselves, so that some are found, maybe shortened or in
  // another case for the options.
  void locate() {
    const int options = script_.byte() % 4;
    const std::size_t keys = 1 + script_.byte() % 2;
    std::string numbers;
    std::vector<std::string> values;
    for (std::size_t k = 0; k < keys; ++k) {
      const int number = script_.byte() % 6;
      numbers += static_cast<char>(number);
      std::string v;
      const std::uint8_t pick = script_.byte();
      if (count() && number > 0 && pick % 4 != 0) {
        const Record& r = model_[pick % count()];
        if (number <= static_cast<int>(r.size())) v = r[number - 1].text;
        if (pick % 4 == 2) v.resize(v.size() / 2);
        if (pick % 4 == 3)
          for (char& c : v) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
      } else {
        v = script_.text(pick % 4);
      }
      values.push_back(std::move(v));
    }
    // The records are tried in order and each record's keys in order, until
    // one differs; reading field number 0 raises.
    bool throws = false;
    std::ptrdiff_t expected = -1;
    for (std::size_t r = 0; r < count() && expected < 0 && !throws; ++r) {
      bool all = true;
      for (std::size_t k = 0; all && k < keys; ++k) {
        if (numbers[k] == '\0') {
          throws = true;
          break;
        }
        const std::size_t i = static_cast<std::uint8_t>(numbers[k]) - 1;
        std::string field = i < model_[r].size() ? model_[r][i].text : std::string();
        if (options & exchange::mwLocatePartialKey && field.size() > values[k].size())
          field.resize(values[k].size());
        all = field.size() == values[k].size() &&
              std::equal(field.begin(), field.end(), values[k].begin(), [&](char a, char b) {
                auto up = [&](char c) { return options & 1 && c >= 'a' && c <= 'z' ? c - 32 : c; };
                return up(a) == up(b);
              });
      }
      if (all && !throws) expected = static_cast<std::ptrdiff_t>(r);
    }
    const std::int32_t before = buffer_.Tell();
    bool found = false;
    try {
      found = buffer_.Locate(numbers, values, options);
    } catch (const exchange::MWBufferException&) {
      // Field number 0 names no field; where the walk stopped is not kept.
      FUZZ_CHECK(throws);
      buffer_.First();
      at_ = 0;
      return;
    }
    FUZZ_CHECK(!throws);
    FUZZ_CHECK(found == (expected >= 0));
    if (found) at_ = static_cast<std::size_t>(expected);
    else FUZZ_CHECK(buffer_.Tell() == before);
  }

  // The current record of the buffer as first loaded (at a record the
  // script picks), of the buffer itself, or of a buffer with the default
  // delimiters holding one record of typed fields, copied to the end.
  void append(std::uint8_t op) {
    TMWBuffer typed;
    TMWBuffer& other = op & 8 ? buffer_ : op & 16 ? typed : source_;
    if (&other == &source_) {
      const std::uint8_t pick = script_.byte();
      other.First();
      for (int k = 0; k < pick % 4; ++k) other.Next();
    } else if (&other == &typed) {
      for (int k = 0, fields = 1 + script_.byte() % 3; k < fields; ++k) {
        const auto type = static_cast<exchange::TMWFieldType>(script_.byte() % 10);
        typed.WriteBinaryField(k == 0, type, script_.text(script_.byte() % 4));
      }
      typed.First();
    }
    const bool hasCurrent = !other.GetEof();
    Record copied;
    if (hasCurrent) {
      std::vector<std::int32_t> starts;
      TMWBuffer probe(other);
      const std::int32_t at = other.Tell();
      const auto records = readRecords(probe, &starts);
      const auto it = std::find(starts.begin(), starts.end(), at);
      FUZZ_CHECK(it != starts.end());
      copied = records[static_cast<std::size_t>(it - starts.begin())];
    }
    // Types are 0 to 9, written as one character that must not be one of
    // the delimiters of the buffer written to.
    const std::string_view declared = buffer_.Payload().substr(0, 3);
    const bool typesFit = std::all_of(copied.begin(), copied.end(), [&](const Field& f) {
      return f.type >= 0 && f.type <= 9 &&
             (f.type == 0 || declared.find(static_cast<char>('0' + f.type)) == std::string_view::npos);
    });
    const bool wasEmpty = count() == 0;
    try {
      buffer_.AppendRecord(other);
    } catch (const exchange::MWBufferException&) {
      FUZZ_CHECK(!hasCurrent || !typesFit);
      return;
    }
    FUZZ_CHECK(hasCurrent && typesFit);
    // A field of type 0 is written without a type prefix.
    for (Field& f : copied)
      if (f.type == 0) f.text = f.bytes;
    model_.push_back(std::move(copied));
    if (wasEmpty) at_ = 0;
  }

  void check() {
    const std::int32_t cursor = buffer_.Tell();
    std::vector<std::int32_t> starts;
    FUZZ_CHECK(readRecords(buffer_, &starts) == model_);
    // The bytes load again into the same records.
    TMWBuffer reloaded;
    reloaded.LoadData(buffer_.Payload());
    FUZZ_CHECK(readRecords(reloaded) == model_);
    if (count()) FUZZ_CHECK(cursor == starts[at_]);
    // Back to where the edit left the cursor (an empty buffer's is its end
    // mark, where First puts it too).
    if (count()) buffer_.Seek(cursor);
    else buffer_.First();
  }

  Script script_;
  TMWBuffer buffer_;
  TMWBuffer source_;
  std::vector<Record> model_;
  std::size_t at_ = 0;
  bool loaded_ = false;
};

}  // namespace

int fuzzMWBuffer(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes = fuzzing::bytesOf(data, size);
  exchange::decodeAndWalk(bytes);
  if (size < 2) return 0;
  const std::size_t scriptLength = std::min<std::size_t>(data[size - 1], size - 1);
  const std::string_view answer = bytes.substr(0, size - 1 - scriptLength);
  EditRun(answer, bytes.substr(size - 1 - scriptLength, scriptLength)).run();
  return 0;
}
