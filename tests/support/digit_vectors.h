#pragma once
// Runs a test body with the vector reading of numeric fields allowed (where
// the processor has it) and with it refused, the path of processors without
// it; the default is restored afterwards. Parameter true: allowed.
#include "platform/dbf/digit_lanes.h"

#include <gtest/gtest.h>

namespace testsupport {

class DigitVectorsOnAndOff : public ::testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    dbf::allowDigitVectors(GetParam());
    if (GetParam() && !dbf::digitVectorsUsed()) GTEST_SKIP() << "the processor has no AVX-512 byte permutes";
  }
  void TearDown() override { dbf::allowDigitVectors(true); }
};

inline std::string vectorsName(const ::testing::TestParamInfo<bool>& i) { return i.param ? "Vectors" : "OneByOne"; }

}  // namespace testsupport
