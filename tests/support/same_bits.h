#pragma once

// The one comparison the tests make of fields and pictures: samples or pixels, bit for bit (so
// -0.0 and 0.0 differ, and so do NaN payloads). As Highway's AssertVecEqual names the target and
// the lane, a difference is reported with the case and the level it ran at, the first (x, y)
// that differs with both values and their bits, and how many differ in all. expect_same.h makes
// the report a test failure; the level probe, which runs without GoogleTest, prints it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <functional>
#include <iomanip>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "simd/level.h"
#include "support/markers.h"
#include "wave/layer.h"

inline std::uint32_t bitsOf(float value) {
    std::uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

inline std::uint64_t bitsOf(double value) {
    std::uint64_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Width x height samples, sample (x, y) from a layer's grid, a column-major vector (as
// oracle::field gives) or a function.
class Samples {
public:
    Samples(layer &field) : grid(field.getGrid()) {
        const auto [w, h] = field.getSize();
        width = w;
        height = h;
    }
    Samples(const std::vector<float> &columnMajor, std::uint32_t width, std::uint32_t height)
        : width(width), height(height), columnMajor(columnMajor.data()) {}
    // A view only: the vector must outlive it.
    Samples(std::vector<float> &&, std::uint32_t, std::uint32_t) = delete;
    Samples(std::function<float(std::uint32_t, std::uint32_t)> at, std::uint32_t width,
            std::uint32_t height)
        : width(width), height(height), computed(std::move(at)) {}

    float at(std::uint32_t x, std::uint32_t y) const {
        if (grid != nullptr) {
            return grid[x][y];
        }
        if (columnMajor != nullptr) {
            return columnMajor[std::size_t(x) * height + y];
        }
        return computed(x, y);
    }

    std::uint32_t width = 0, height = 0;

private:
    float *const *grid = nullptr;
    const float *columnMajor = nullptr;
    std::function<float(std::uint32_t, std::uint32_t)> computed;
};

// Width x height pixels of 32 bits, pixel (x, y) from a row-major buffer (4 bytes a pixel, as
// render::convert writes them) or a function.
class Pixels {
public:
    Pixels(const std::uint8_t *bytes, std::uint32_t width, std::uint32_t height)
        : width(width), height(height), bytes(bytes) {}
    Pixels(const std::vector<std::uint8_t> &bytes, std::uint32_t width, std::uint32_t height)
        : Pixels(bytes.data(), width, height) {}
    Pixels(std::vector<std::uint8_t> &&, std::uint32_t, std::uint32_t) = delete;
    Pixels(std::function<std::uint32_t(std::uint32_t, std::uint32_t)> at, std::uint32_t width,
           std::uint32_t height)
        : width(width), height(height), computed(std::move(at)) {}

    std::uint32_t at(std::uint32_t x, std::uint32_t y) const {
        if (bytes == nullptr) {
            return computed(x, y);
        }
        std::uint32_t pixel;
        std::memcpy(&pixel, bytes + (std::size_t(y) * width + x) * 4, sizeof pixel);
        return pixel;
    }

    std::uint32_t width = 0, height = 0;

private:
    const std::uint8_t *bytes = nullptr;
    std::function<std::uint32_t(std::uint32_t, std::uint32_t)> computed;
};

namespace same_bits_detail {

inline std::uint32_t bits(float sample) { return bitsOf(sample); }
inline std::uint32_t bits(std::uint32_t pixel) { return pixel; }

inline void describe(std::ostringstream &out, float value) {
    if (bitsOf(value) == sampleMarkerBits) {
        out << "left unwritten (the marker, bits " << std::hex << sampleMarkerBits << std::dec
            << ")";
        return;
    }
    out << std::setprecision(9) << value << " (bits " << std::hex << std::setw(8)
        << std::setfill('0') << bitsOf(value) << std::dec << std::setfill(' ') << ")";
}

inline void describe(std::ostringstream &out, std::uint32_t pixel) {
    out << std::hex << std::setw(8) << std::setfill('0') << pixel << std::dec << std::setfill(' ');
    if (pixel == pixelMarker) {
        out << " (the marker: left unwritten)";
    }
}

// The report of a comparison of got with want (Samples or Pixels); empty when they agree.
// Samples are read column by column as a grid holds them, pixels row by row.
template <class View>
std::string differences(const std::string &what, const View &got, const View &want,
                        const std::optional<Samples> &source) {
    constexpr bool samples = std::is_same_v<View, Samples>;
    const char *const noun = samples ? "sample" : "pixel";
    std::ostringstream out;
    out << what << ": ";
    if (got.width != want.width || got.height != want.height) {
        out << got.width << "x" << got.height << " " << noun << "s, expected " << want.width << "x"
            << want.height;
        return out.str();
    }
    const std::uint32_t outer = samples ? got.width : got.height;
    const std::uint32_t inner = samples ? got.height : got.width;
    std::uint64_t differing = 0;
    for (std::uint32_t i = 0; i < outer; ++i) {
        for (std::uint32_t j = 0; j < inner; ++j) {
            const std::uint32_t x = samples ? i : j, y = samples ? j : i;
            const auto value = got.at(x, y), expected = want.at(x, y);
            if (bits(value) == bits(expected) || ++differing > 1) {
                continue;
            }
            out << noun << " (" << x << ", " << y << ") is ";
            describe(out, value);
            out << ", expected ";
            describe(out, expected);
            if (source) {
                out << ", from sample ";
                describe(out, source->at(x, y));
            }
        }
    }
    if (differing == 0) {
        return {};
    }
    out << "; " << differing << " of " << std::uint64_t(got.width) * got.height << " " << noun
        << "s differ";
    return out.str();
}

}  // namespace same_bits_detail

// The case's name with the level it ran at, as the reports begin.
inline std::string atLevel(const std::string &name, simd::Level level) {
    return name + " [" + simd::levelName(level) + "]";
}

// Empty when got and want hold the same bits; otherwise the report.
inline std::string sampleDifferences(const std::string &name, simd::Level level, const Samples &got,
                                     const Samples &want) {
    return same_bits_detail::differences(atLevel(name, level), got, want, std::nullopt);
}

// The same for samples that come from no level: two formulas the kernels rely on.
inline std::string sampleDifferences(const std::string &name, const Samples &got,
                                     const Samples &want) {
    return same_bits_detail::differences(name, got, want, std::nullopt);
}

// The same for pixels; with the samples they were converted from, the report names the sample
// of the first pixel that differs.
inline std::string pixelDifferences(const std::string &name, simd::Level level, const Pixels &got,
                                    const Pixels &want,
                                    const std::optional<Samples> &source = std::nullopt) {
    return same_bits_detail::differences(atLevel(name, level), got, want, source);
}
