// An aperture field from the text of a CSV file: a header naming the columns
// rho, amplitude and optionally amplitude_h and phase_deg (any order), then
// one row of numbers per radius. amplitude is the field amplitude a_E (not
// power, not dB); amplitude_h is a_H (the same as a_E when absent); phase_deg
// the field's phase in degrees (0 when absent). Blank lines are skipped.
#pragma once

#include <string>

#include "radiation/aperture_field.h"

namespace radiation {

struct FieldReading {
  ApertureField field;
  std::string error;  // empty, or "line N: what was expected, got 'text'"
};

FieldReading readApertureFieldCsv(const std::string& text);

}  // namespace radiation
