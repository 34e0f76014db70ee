/*
 * Fills a grid of columns with one wave's samples. Pixels within exactRadiusLimit of the source in
 * both directions go to the level's column kernel, and all other pixels go to literalSample.
 * exactRows and exactColumn mark out that near region, and computeField walks the grid column by
 * column. When the grid is square, the source lies on its diagonal and every pixel is near, only
 * rows at or below the diagonal are computed, one strip of mirrorTile columns at a time. The
 * mirror kernel then copies each strip across before the next strip starts.
 */
#include "wave/sine_fast.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace sine_fast {

RowRange exactRows(std::uint32_t sourceY, std::uint32_t height) {
    // With sourceY = 10 and height = 100: first = max(0, 10 - 2896) = 0 and last = min(100, 2907)
    // = 100, so all rows are near.
    const std::int64_t first = std::max<std::int64_t>(0, std::int64_t(sourceY) - exactRadiusLimit);
    const std::int64_t last =
        std::min<std::int64_t>(height, std::int64_t(sourceY) + exactRadiusLimit + 1);
    // With sourceY = 5000 and height = 100: first = 2104 and last = 100, so no row is near and the
    // empty range {0, 0} is returned.
    if (first >= last) {
        return {0, 0};
    }
    return {std::uint32_t(first), std::uint32_t(last)};
}

bool exactColumn(std::uint32_t sourceX, std::uint32_t x) {
    // The difference is taken in 64 bits, so two uint32 values cannot wrap around.
    const std::int64_t dx = std::int64_t(sourceX) - std::int64_t(x);
    return dx >= -exactRadiusLimit && dx <= exactRadiusLimit;
}

void columnScalar(float *column, std::uint32_t x, std::uint32_t first, std::uint32_t last,
                  const Wave &wave) {
    const double dx = double(wave.sourceX) - double(x);
    for (std::uint32_t y = first; y < last; ++y) {
        const double dy = double(wave.sourceY) - double(y);
        column[y] = sampleAt(wave, std::sqrt(float(dx * dx + dy * dy)));
    }
}

bool anyThetaInVectorRange(const Wave &wave, std::uint32_t x, std::uint32_t from,
                           std::uint32_t to) {
    const double dx = double(wave.sourceX) - double(x);
    const auto thetaAt = [&](std::uint32_t y) {
        const double dy = double(wave.sourceY) - double(y);
        const float r = std::sqrt(float(dx * dx + dy * dy));
        return (double(r) * 2 * std::numbers::pi) / double(wave.lambda) -
               double(wave.phase) * double(wave.lambda);
    };
    // r is least at the row nearest the source, so the three thetas bound all the others. This
    // needs from < to, or to - 1 wraps around.
    const std::uint32_t nearest = std::clamp(wave.sourceY, from, to - 1);
    const double ends[] = {thetaAt(from), thetaAt(nearest), thetaAt(to - 1)};
    const double low = std::min({ends[0], ends[1], ends[2]});
    const double high = std::max({ends[0], ends[1], ends[2]});
    // A theta that is not a number makes every comparison false: there are none in range then.
    return high >= -vectorCosLimit && low <= vectorCosLimit;
}

void mirrorRows(float *const *grid, std::uint32_t first, std::uint32_t from, std::uint32_t to) {
    for (std::uint32_t x = from; x < to; ++x) {
        float *target = grid[x];
        // Bounding y by x copies only entries where y < x, which lie below the diagonal.
        for (std::uint32_t y = first; y < std::min(x, first + mirrorTile); ++y) {
            target[y] = grid[y][x];
        }
    }
}

namespace {

void mirrorScalar(float *const *grid, std::uint32_t size, std::uint32_t first) {
    // Column first has no row y with first <= y < first, so the copy starts at first + 1.
    mirrorRows(grid, first, first + 1, size);
}

constexpr Kernels scalarKernels{columnScalar, mirrorScalar};

}  // namespace

Kernels kernelsFor(simd::Level level) {
    return ONDORIA_DISPATCH(level, scalarKernels, sineKernels);
}

void computeField(const Kernels &kernels, float *const *grid, std::uint32_t width,
                  std::uint32_t height, const Wave &wave) {
    // Checking width > 0 keeps width - 1 from wrapping. If both edge columns are near, every
    // column is near, and with sourceY == sourceX and height == width, every row is near too.
    const bool symmetric = width == height && wave.sourceX == wave.sourceY && width > 0 &&
                           exactColumn(wave.sourceX, 0) && exactColumn(wave.sourceX, width - 1);
    if (symmetric) {
        for (std::uint32_t first = 0; first < width; first += mirrorTile) {
            const std::uint32_t end = std::min(width, first + mirrorTile);
            for (std::uint32_t x = first; x < end; ++x) {
                // Only rows y >= x are computed here, and the mirror calls fill the rows above
                // them.
                kernels.column(grid[x], x, x, height, wave);
            }
            kernels.mirror(grid, width, first);
        }
        return;
    }
    const RowRange rows = exactRows(wave.sourceY, height);
    for (std::uint32_t x = 0; x < width; ++x) {
        float *column = grid[x];
        const bool near = exactColumn(wave.sourceX, x);
        // For a far column, first = last = height, so the first loop fills the whole column.
        const std::uint32_t first = near ? rows.first : height;
        const std::uint32_t last = near ? rows.last : height;
        for (std::uint32_t y = 0; y < first; ++y) {
            column[y] = literalSample(wave, x, y);
        }
        // rows may be the empty range {0, 0}, and a column kernel requires first < last.
        if (first < last) {
            kernels.column(column, x, first, last, wave);
        }
        for (std::uint32_t y = last; y < height; ++y) {
            column[y] = literalSample(wave, x, y);
        }
    }
}

}  // namespace sine_fast
