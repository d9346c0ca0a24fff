// The aperture-field CSV reader: what it accepts and, line by line, what it refuses.
#include <gtest/gtest.h>

#include <numbers>
#include <string>

#include "radiation/aperture_field_csv.h"

namespace {

using radiation::readApertureFieldCsv;

// Columns are matched by the header's names, not by position. Blank lines, spaces around a number
// and a \r\n line ending are all read past, so this text gives three rows.
TEST(ApertureFieldCsv, ReadsTheColumnsInAnyOrder) {
  const auto plain = readApertureFieldCsv("rho,amplitude\n0,1\n\n0.5, 0.75\r\n1,0.5\n");
  // The error is empty on success. ASSERT stops the test here, so a refused text never reaches the
  // vectors below.
  ASSERT_EQ(plain.error, "");
  EXPECT_EQ(plain.field.rho, (std::vector<double>{0.0, 0.5, 1.0}));
  EXPECT_EQ(plain.field.amplitudeE, (std::vector<double>{1.0, 0.75, 0.5}));
  EXPECT_EQ(plain.field.amplitudeH, plain.field.amplitudeE);  // a_H defaults to a_E
  // With no phase_deg column, phase stays empty rather than being filled with zeros.
  EXPECT_TRUE(plain.field.phase.empty());

  // The header puts rho third, yet each row's values still land in the named field. Row 2 gives
  // rho 0, a_E 1, a_H 2 and phase 90 degrees.
  const auto full = readApertureFieldCsv("phase_deg,amplitude_h,rho,amplitude\n90,2,0,1\n-180,0,3,4\n");
  ASSERT_EQ(full.error, "");
  EXPECT_EQ(full.field.rho, (std::vector<double>{0.0, 3.0}));
  EXPECT_EQ(full.field.amplitudeE, (std::vector<double>{1.0, 4.0}));
  EXPECT_EQ(full.field.amplitudeH, (std::vector<double>{2.0, 0.0}));
  // Phases are read in degrees and kept in radians: 90 gives pi/2, and -180 stays -pi rather than
  // being wrapped to +pi.
  EXPECT_DOUBLE_EQ(full.field.phase[0], std::numbers::pi / 2);
  EXPECT_DOUBLE_EQ(full.field.phase[1], -std::numbers::pi);
}

TEST(ApertureFieldCsv, RefusesNamingTheLineAndWhatWasExpected) {
  const struct {
    const char* text;
    const char* error;
  } cases[] = {
      {"rho,amplitude\n0,1\n-1,1\n", "line 3: a radius of 0 or more is expected, got '-1'"},
      {"rho,amplitude\n0,1\n0,1\n", "line 3: a radius above the line before's is expected, got '0'"},
      {"rho,amplitude\n0,1\n1,x\n", "line 3: an amplitude of 0 or more is expected, got 'x'"},
      {"rho,amplitude\n0,-1\n", "line 2: an amplitude of 0 or more is expected, got '-1'"},
      {"rho,amplitude,amplitude_h\n0,1,-2\n", "line 2: an H-plane amplitude of 0 or more is expected, got '-2'"},
      {"rho,amplitude,phase_deg\n0,1,inf\n", "line 2: a phase in degrees is expected, got 'inf'"},
      {"rho,amplitude\n0,1,2\n", "line 2: 2 numbers separated by commas, got 3"},
      {"\nrho,power\n", "line 2: a header of the columns rho, amplitude and optionally amplitude_h, phase_deg, got 'power'"},
      {"rho,rho,amplitude\n", "line 1: a header of the columns rho, amplitude and optionally amplitude_h, phase_deg, got 'rho'"},
      {"rho\n0\n", "line 1: a header of the columns rho, amplitude and optionally amplitude_h, phase_deg, got 'rho'"},
      {"", "a header of the columns rho, amplitude and optionally amplitude_h, phase_deg is expected"},
      {"rho,amplitude\n0,1\n", "at least 2 radii are expected"},
      {"rho,amplitude\n0,0\n1,0\n", "an aperture field with some power is expected"},
  };
  // Streaming c.text names the failing input in the test's output.
  for (const auto& c : cases) EXPECT_EQ(readApertureFieldCsv(c.text).error, c.error) << c.text;
}

}  // namespace
