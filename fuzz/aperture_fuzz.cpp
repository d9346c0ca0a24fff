// An aperture field from any text, read and, where it reads, its far field
// at a wavelength of 1 (the unit of rho): a field is refused with one line, or
// where its directivity and taper efficiency are numbers (else the command
// refuses it), its cuts are numbers too (a null shows as the gain floor). Fields more than 200 wavelengths across
// are left out: the time of the far field grows with the field's size.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "radiation/aperture_field_csv.h"
#include "radiation/far_field.h"

namespace {

constexpr double WAVELENGTH = 1.0;
constexpr double LARGEST_DIAMETER = 200.0 * WAVELENGTH;

void expectNumbers(const std::vector<double>& values) {
  for (double v : values) {
    if (!std::isfinite(v)) std::abort();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const radiation::FieldReading reading =
      radiation::readApertureFieldCsv(std::string(reinterpret_cast<const char*>(data), size));
  if (!reading.error.empty()) {
    if (reading.error.find('\n') != std::string::npos) std::abort();
    return 0;
  }
  if (!(2.0 * reading.field.rho.back() <= LARGEST_DIAMETER)) return 0;
  const radiation::FarField far = radiation::farField(reading.field, WAVELENGTH, 1.0);
  // A field far smaller than the wavelength has no directivity a number can
  // hold; the pattern command refuses it with that reason.
  if (!std::isfinite(far.figures.directivityDbi) || !std::isfinite(far.figures.taperEfficiency)) return 0;
  expectNumbers(far.cuts.ePlaneDbi);
  expectNumbers(far.cuts.hPlaneDbi);
  expectNumbers(far.cuts.cross45Dbi);
  return 0;
}
