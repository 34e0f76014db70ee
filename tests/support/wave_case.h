#pragma once

// A field the tests compute, as a line of a table: a name for the reports, the grid's size and
// the wave.

#include <cstdint>
#include <string>
#include <vector>

#include "support/oracle.h"
#include "wave/sine.h"

struct WaveCase {
    std::string name;
    std::uint32_t width, height;
    Wave wave;
};

inline void compute(sine &field, const Wave &w) {
    field.compute(w.sourceX, w.sourceY, w.lambda, w.reach, w.phase);
}

inline void computeLiteral(sine &field, const Wave &w) {
    field.computeLiteral(w.sourceX, w.sourceY, w.lambda, w.reach, w.phase);
}

// The case's field by the independent reference, column-major.
inline std::vector<float> referenceField(const WaveCase &c) {
    const Wave &w = c.wave;
    return oracle::field(c.width, c.height, w.sourceX, w.sourceY, w.lambda, w.reach, w.phase);
}
