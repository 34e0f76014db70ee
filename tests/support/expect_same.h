#pragma once

// same_bits.h's comparison as GoogleTest assertions: EXPECT_TRUE(sameSamples(...)) fails with
// the report, at the line of the test that asked.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "support/same_bits.h"

inline ::testing::AssertionResult sameBitsOrReport(const std::string &report) {
    if (report.empty()) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure() << report;
}

inline ::testing::AssertionResult sameSamples(const std::string &name, simd::Level level,
                                              const Samples &got, const Samples &want) {
    return sameBitsOrReport(sampleDifferences(name, level, got, want));
}

inline ::testing::AssertionResult sameSamples(const std::string &name, const Samples &got,
                                              const Samples &want) {
    return sameBitsOrReport(sampleDifferences(name, got, want));
}

inline ::testing::AssertionResult samePixels(const std::string &name, simd::Level level,
                                             const Pixels &got, const Pixels &want,
                                             const std::optional<Samples> &source = std::nullopt) {
    return sameBitsOrReport(pixelDifferences(name, level, got, want, source));
}
