/*
 * Reads an aperture field from CSV text. The first non-blank line is a header naming the columns
 * in any order, and each later non-blank line is a row of numbers in that order. Rows are appended
 * to the field as they are read: phases go from degrees to radians, and a missing amplitude_h
 * copies amplitude. Reading stops at the first error, reported with its line number, and the
 * finished field is then passed through checkApertureField.
 */
#include "radiation/aperture_field_csv.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <optional>
#include <string>
#include <vector>

#include "text/csv.h"
#include "text/numbers.h"

namespace radiation {
namespace {

enum class Column { Rho, Amplitude, AmplitudeH, Phase };

std::string at(std::size_t line, const std::string& expected) {
  return "line " + std::to_string(line) + ": " + expected;
}

// The header's columns, or an error.
std::string readHeader(const std::string& line, std::size_t number, std::vector<Column>& columns) {
  const char* const expected = "a header of the columns rho, amplitude and optionally amplitude_h, phase_deg";
  // Indexed by the enum's value; an unknown name casts to -1 and fails the range test, and a
  // repeated name fails on seen.
  bool seen[4] = {false, false, false, false};
  for (const std::string& name : text::splitCsv(line)) {
    const Column column = name == "rho"           ? Column::Rho
                          : name == "amplitude"   ? Column::Amplitude
                          : name == "amplitude_h" ? Column::AmplitudeH
                          : name == "phase_deg"   ? Column::Phase
                                                  : static_cast<Column>(-1);
    const int index = static_cast<int>(column);
    if (index < 0 || index > 3 || seen[index]) return at(number, std::string(expected) + ", got '" + name + "'");
    seen[index] = true;
    columns.push_back(column);
  }
  // Only rho and amplitude are required.
  if (!seen[0] || !seen[1]) return at(number, std::string(expected) + ", got '" + text::trimmed(line) + "'");
  return {};
}

std::string describeColumn(Column column) {
  switch (column) {
    case Column::Rho: return "a radius of 0 or more";
    case Column::Amplitude: return "an amplitude of 0 or more";
    case Column::AmplitudeH: return "an H-plane amplitude of 0 or more";
    case Column::Phase: return "a phase in degrees";
  }
  return {};
}

std::string readRow(const std::vector<std::string>& values, const std::vector<Column>& columns, std::size_t line,
                     ApertureField& field) {
  if (values.size() != columns.size()) {
    return at(line, std::to_string(columns.size()) + " numbers separated by commas, got " +
                        std::to_string(values.size()));
  }
  // An H amplitude of -1 marks the column as absent, since values read from the file are never
  // negative; rho and phase default to 0.
  double row[4] = {0.0, -1.0, -1.0, 0.0};
  for (std::size_t i = 0; i < columns.size(); ++i) {
    const auto value = text::readNumber(values[i]);
    // Phase is the only column allowed to be negative.
    const bool signFree = columns[i] == Column::Phase;
    if (!value || (!signFree && *value < 0.0)) {
      return at(line, describeColumn(columns[i]) + " is expected, got '" + values[i] + "'");
    }
    row[static_cast<int>(columns[i])] = *value;
  }
  // Radii must rise strictly here, so a file cannot write a step.
  if (!field.rho.empty() && !(row[0] > field.rho.back())) {
    return at(line, "a radius above the line before's is expected, got '" + values[0] + "'");
  }
  field.rho.push_back(row[0]);
  field.amplitudeE.push_back(row[1]);
  field.amplitudeH.push_back(row[2] >= 0.0 ? row[2] : row[1]);
  // Without a phase column this pushes zeros, which are cleared once the whole text is read.
  field.phase.push_back(row[3] * std::numbers::pi / 180.0);
  return {};
}

}  // namespace

FieldReading readApertureFieldCsv(const std::string& text) {
  FieldReading reading;
  std::vector<Column> columns;
  bool hasPhase = false;
  // The number counts blank lines too, so messages give the line's 1-based position in the text.
  std::size_t number = 0, start = 0;
  while (start < text.size()) {
    auto end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    const std::string line = text.substr(start, end - start);
    // Moving past the last '\n' ends the loop, and a final line without a newline is still read.
    start = end + 1;
    ++number;
    if (text::trimmed(line).empty()) continue;
    std::string error;
    // An empty columns list means the header has not been read yet; if the header fails, the
    // function returns at once.
    if (columns.empty()) {
      error = readHeader(line, number, columns);
      for (Column c : columns) hasPhase = hasPhase || c == Column::Phase;
    } else {
      error = readRow(text::splitCsv(line), columns, number, reading.field);
    }
    if (!error.empty()) {
      reading.error = error;
      return reading;
    }
  }
  // Clearing the phases marks the field as having a uniform phase.
  if (!hasPhase) reading.field.phase.clear();
  // No header is left only when every line was blank.
  if (columns.empty()) {
    reading.error = "a header of the columns rho, amplitude and optionally amplitude_h, phase_deg is expected";
  } else if (const std::string problem = checkApertureField(reading.field); !problem.empty()) {
    reading.error = problem;
  }
  return reading;
}

}  // namespace radiation
