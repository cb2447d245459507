#pragma once
// Fields of a data file's current record.
//
// A Field4 is a small handle (file + field number); its value lives in the
// file's record buffer. Texts are raw GB2312 bytes, blank-padded to the field
// width. A changed record is written when the file's pointer next moves, on
// d4flush and on d4close.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/dbf/number_text.h"
#include "platform/dbf/record_numbers.h"

class Data4;

// A value with a fixed width that can be read as text and assigned.
class Str4 {
 public:
  virtual ~Str4() = default;
  // The raw text, exactly len() bytes for a field (blank-padded).
  virtual std::string str() const = 0;
  // Left-aligned, blank-padded, cut at the width (never inside a GB2312 pair).
  virtual int assign(std::string_view text) = 0;
  // A number right-justified in the width with decimals() decimals, rounded
  // half away from zero. A value that does not fit is refused with
  // dbf::kErrParameter and the field keeps its old value.
  virtual int assignDouble(double value) = 0;
  virtual int len() const = 0;
  virtual int decimals() const = 0;
};

class Field4 : public Str4 {
 public:
  Field4() = default;
  Field4(Data4& data, int j);                 // j counts from 1
  Field4(Data4& data, const char* name);
  int init(Data4& data, int j);               // 0 or an error code
  int init(Data4& data, const char* name);
  bool isValid() const { return data_ != nullptr; }

  // For a memo field this is the memo pointer kept in the record; use
  // Field4memo for the memo text.
  std::string str() const override;
  int assign(std::string_view text) override;
  int assignDouble(double value) override;
  int assignLong(long value);
  // Copies the value of another field (of any open file), converting between
  // types: numbers as numbers, texts as texts, memos as their text.
  int assignField(const Field4& from);

  // Numeric text read as a number; blank reads 0. A date reads as its day
  // number, a logical as 1 or 0.
  double getDouble() const {
    if (numberPlace_ >= 0) [[likely]] {
      if (numbers_->fresh(numberGroup_)) [[likely]]
        return numbers_->kept(numberPlace_);
      if (numbers_->enabled() && numbers_->read(numberGroup_, record_)) return numbers_->kept(numberPlace_);
    }
    return data_ ? getDoubleIn(record_) : 0;
  }
  // The field read as getDouble reads it, from another copy of a record of
  // the same file (d4recWidth bytes, as d4record gives them).
  double getDoubleIn(const char* record) const {
    if (type_ == 'N' || type_ == 'F') [[likely]]
      return number_.read(record + offset_);
    if (type_ == 'C') return dbf::leadingNumber(std::string_view(record + offset_, static_cast<std::size_t>(len_)));
    return getDoubleOther(record);
  }
  long getLong() const;  // getDouble cut to a whole number, clamped to long's range
  bool isTrue() const;       // logical field holding T, t, Y or y

  const char* name() const;
  char type() const { return type_; }  // 'C', 'N', 'F', 'D', 'L' or 'M'; '\0' for no field
  int len() const final { return len_; }
  int decimals() const final { return dec_; }
  int offset() const { return offset_; }  // position of the field in the record buffer
  int number() const { return index_ + 1; }
  Data4* data() const { return data_; }
  // The field's bytes in the record buffer (len() bytes, not NUL-terminated).
  const char* ptr() const { return data_ ? record_ + offset_ : ""; }

 protected:
  Data4* data_ = nullptr;
  int index_ = -1;
  // The field's description and the file's record buffer (whose address
  // stays the same while the file is open), kept here so that reading a
  // field needs no call into the engine.
  char* record_ = nullptr;
  int offset_ = 0;
  int len_ = 0;
  int dec_ = 0;
  char type_ = '\0';
  dbf::FixedNumber number_;  // how the field's text reads as a number
  dbf::FixedWriter writer_;  // how a number is written as the field's text
  // The numbers the file keeps of its record buffer, and where this field's
  // is kept (-1: read the field itself).
  dbf::RecordNumbers* numbers_ = nullptr;
  int numberPlace_ = -1;
  int numberGroup_ = 0;

 private:
  // Out of line and marked cold: the inline path is the number fields'.
  [[gnu::cold]] double getDoubleOther(const char* record) const;
  void forget();
};

// A memo field seen as its text (stored in the FPT file beside the data file).
class Field4memo : public Field4 {
 public:
  Field4memo() = default;
  Field4memo(Data4& data, int j) : Field4(data, j) {}
  Field4memo(Data4& data, const char* name) : Field4(data, name) {}
  explicit Field4memo(const Field4& f) : Field4(f) {}
  std::string str() const override;             // the whole memo text
  int assign(std::string_view text) override;   // the whole memo text, any length
  int memoLen() const;
};

// One field description for d4create; a list ends with an entry whose name is null.
struct FIELD4INFO {
  const char* name;
  char type;
  int len;
  int dec;
};

// An owned field list: built by add(), or from the fields of an open file.
class Field4info {
 public:
  Field4info() = default;
  explicit Field4info(Data4& data);
  Field4info(const Field4info& other);
  Field4info& operator=(const Field4info& other);
  int add(const char* name, char type, int len, int dec = 0);
  int add(const Field4& field);
  int numFields() const { return static_cast<int>(entries_.size()); }
  // The list, ended by an entry with a null name; valid until the next change.
  const FIELD4INFO* fields() const;

 private:
  struct Entry {
    std::string name;
    char type;
    int len;
    int dec;
  };
  std::vector<Entry> entries_;
  mutable std::vector<FIELD4INFO> view_;
};

// C-style forms used by the callers (field pointers come from d4fieldJ / d4field).
const char* f4name(const Field4* f);
char f4type(const Field4* f);
int f4len(const Field4* f);
int f4decimals(const Field4* f);
int f4offset(const Field4* f);
int f4number(const Field4* f);
std::string f4str(const Field4* f);
const char* f4ptr(const Field4* f);
int f4assign(Field4* f, std::string_view text);
int f4assignDouble(Field4* f, double value);
int f4assignLong(Field4* f, long value);
int f4assignField(Field4* to, const Field4* from);
double f4double(const Field4* f);
long f4long(const Field4* f);
int f4true(const Field4* f);
std::string f4memoStr(const Field4* f);
int f4memoAssign(Field4* f, std::string_view text);
