// The code stream checked against an independent decoder: LHA's "-lh1-"
// method is this same algorithm (4096-byte window, 60-byte matches, the
// adaptive Huffman code of 314 symbols with its rebuild at 0x8000 and the
// fixed position code), so lhasa must expand our streams, wrapped in an LHA
// archive, to the original bytes, which it also checks by CRC.
#include "exchange/lzhuf/lzhuf.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

std::uint16_t crc16(const Bytes& data) {
  std::uint16_t c = 0;
  for (std::uint8_t b : data) {
    c ^= b;
    for (int i = 0; i < 8; ++i) c = (c & 1) ? static_cast<std::uint16_t>((c >> 1) ^ 0xA001) : c >> 1;
  }
  return c;
}

void putLe(std::string& s, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) s += static_cast<char>(v >> (8 * i));
}

// A level-0 LHA archive holding one "-lh1-" member named DATA.BIN.
std::string lhaArchive(const Bytes& original, const Bytes& code) {
  std::string body = "-lh1-";
  putLe(body, static_cast<std::uint32_t>(code.size()), 4);
  putLe(body, static_cast<std::uint32_t>(original.size()), 4);
  putLe(body, 0x21000000, 4);  // DOS date and time
  body += '\x20';              // attribute
  body += '\0';                // header level 0
  body += '\x08';
  body += "DATA.BIN";
  putLe(body, crc16(original), 2);
  unsigned sum = 0;
  for (unsigned char c : body) sum += c;
  std::string archive;
  archive += static_cast<char>(body.size());
  archive += static_cast<char>(sum & 0xFF);
  archive += body;
  archive.append(reinterpret_cast<const char*>(code.data()), code.size());
  archive += '\0';
  return archive;
}

Bytes sample(std::size_t size, unsigned seed, bool random) {
  static const char* words[] = {"统计", "报表", "MDATA", " ", "0.00", "1234.5", "\r\n", "  ", "C10101"};
  std::mt19937 gen(seed);
  Bytes out;
  while (out.size() < size) {
    if (random) {
      out.push_back(static_cast<std::uint8_t>(gen()));
    } else {
      const std::string w = words[gen() % 9];
      out.insert(out.end(), w.begin(), w.end());
    }
  }
  out.resize(size);
  return out;
}

TEST(LzhufPeer, LhasaExpandsOurStreams) {
  ASSERT_TRUE(QFile::exists("/usr/bin/lhasa")) << "lhasa is missing: run scripts/setup.sh";
  const std::vector<Bytes> inputs = {
      sample(15, 1, false),     sample(4097, 2, false), sample(1500000, 3, false),  // many rebuilds
      sample(200000, 4, true),  Bytes(100000, ' '),     Bytes(70000, 0),
  };
  for (std::size_t i = 0; i < inputs.size(); ++i) {
    SCOPED_TRACE(i);
    const Bytes& input = inputs[i];
    const Bytes packed = lzh::compressBuffer(input.data(), input.size());
    const Bytes code(packed.begin() + lzh::headSize, packed.end());
    QTemporaryDir dir;
    const std::string archive = dir.path().toStdString() + "/T.LZH";
    {
      std::ofstream f(archive, std::ios::binary);
      const std::string bytes = lhaArchive(input, code);
      f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    QProcess p;
    p.setWorkingDirectory(dir.path());
    p.start("/usr/bin/lhasa", {"eq", QString::fromStdString(archive)});
    ASSERT_TRUE(p.waitForFinished(60000));
    EXPECT_EQ(p.exitCode(), 0) << p.readAllStandardError().toStdString();
    std::ifstream f(dir.path().toStdString() + "/data.bin", std::ios::binary);
    const Bytes back((std::istreambuf_iterator<char>(f)), {});
    EXPECT_TRUE(back == input);
  }
}

}  // namespace
