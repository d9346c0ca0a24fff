// Hostile numbers in, finite numbers out: the program is run on feed tables
// and aperture fields with cells replaced by extreme values, and on option
// values at the edges of what they accept. A run either refuses (an
// input/output error, no lens, or a usage error) or succeeds and writes no
// "nan" or "inf" anywhere: not on the console, not in any file it writes.
// The mutations come from a fixed seed, so every run of the test is the same.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

using lenstest::TempFolder;

// Values that overflow, underflow or vanish when squared, summed or taken in dB.
const char* const EXTREMES[] = {"1e-200", "1e-300", "5e-324", "1e300",  "-1e300", "1.7976931348623157e308",
                                "0",      "-0",     "1e150",  "1e-150", "-1e-200", "1e20",
                                "-1e20",  "1e-20",  "400",    "-400"};

constexpr const char* FEED_TABLE =
    "theta_deg,e_plane_db,h_plane_db\n0,0,0\n20,-3,-4\n40,-10,-12\n60,-20,-25\n90,-40,-40\n";
constexpr const char* APERTURE_FIELD =
    "rho,amplitude,amplitude_h,phase_deg\n0,1,1,0\n2.5,0.9,0.95,5\n5,0.7,0.8,10\n7.5,0.4,0.5,20\n10,0.2,0.3,30\n";

// Every file a design with a feed can write.
constexpr const char* DESIGN_FILES =
    " --csv o.csv --svg o.svg --json o.json --report o.html --pattern p.csv --pattern-svg p.svg --theta-step 1";
constexpr const char* LENS = "--side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1 --samples 21";

// A whole word nan, inf or infinity, with or without a sign, in any case.
bool hasNonFinite(const std::string& text) {
  static const std::regex word("(^|[^A-Za-z_])[-+]?(nan|inf|infinity)([^A-Za-z_]|$)", std::regex::icase);
  return std::regex_search(text, word);
}

// The run refused, or wrote only finite numbers.
void expectFiniteOrRefused(const TempFolder& folder, const lenstest::CommandRun& run, const std::string& what) {
  SCOPED_TRACE(what);
  ASSERT_TRUE(run.status == 0 || run.status == 2 || run.status == 3 || run.status == 64)
      << "status " << run.status << "\n" << run.errors;
  if (run.status != 0) {
    EXPECT_FALSE(run.errors.empty() && run.out.empty());  // a reason is given
    return;
  }
  EXPECT_FALSE(hasNonFinite(run.out)) << run.out;
  EXPECT_FALSE(hasNonFinite(run.errors)) << run.errors;
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (name == "in.csv") continue;
    EXPECT_FALSE(hasNonFinite(lenstest::readFile(entry.path().string()))) << name;
  }
}

std::vector<std::vector<std::string>> cellsOf(const std::string& csv) {
  std::vector<std::vector<std::string>> rows;
  std::size_t start = 0;
  while (start < csv.size()) {
    const auto end = csv.find('\n', start);
    const std::string line = csv.substr(start, end - start);
    start = end + 1;
    std::vector<std::string> cells;
    for (std::size_t from = 0;;) {
      const auto comma = line.find(',', from);
      cells.push_back(line.substr(from, comma - from));
      if (comma == std::string::npos) break;
      from = comma + 1;
    }
    rows.push_back(cells);
  }
  return rows;
}

// The table with one to three number cells replaced by extremes, or with a
// whole value column set to one extreme (every row tiny, every row huge).
std::string mutated(const std::string& csv, std::size_t firstColumn, std::mt19937& random) {
  auto rows = cellsOf(csv);
  const std::size_t columns = rows[0].size();
  const auto pick = [&](std::size_t n) { return static_cast<std::size_t>(random() % n); };
  const std::string extreme = EXTREMES[pick(std::size(EXTREMES))];
  if (random() % 4 == 0) {
    const std::size_t column = std::max<std::size_t>(1, firstColumn) + pick(columns - std::max<std::size_t>(1, firstColumn));
    for (std::size_t r = 1; r < rows.size(); ++r) rows[r][column] = extreme;
  } else {
    for (int n = 1 + static_cast<int>(pick(3)); n > 0; --n) rows[1 + pick(rows.size() - 1)][firstColumn + pick(columns - firstColumn)] = extreme;
  }
  std::string out;
  for (const auto& cells : rows) {
    for (std::size_t c = 0; c < cells.size(); ++c) out += (c ? "," : "") + cells[c];
    out += "\n";
  }
  return out;
}

// The columns from firstColumn on are mutated: an aperture field's radii
// are left alone, an electrical size being capped on its own.
struct Mutation {
  const char* name;
  const char* table;
  std::size_t firstColumn;
  const char* command;  // after the program's name; the mutated table is in.csv
};

const Mutation MUTATIONS[] = {
    {"feed table", FEED_TABLE, 0, "design %LENS% --unit mm --frequency 30 --feed table:in.csv %FILES%"},
    {"aperture field", APERTURE_FIELD, 1,
     "pattern --aperture-field in.csv --frequency 30 --unit mm --pattern cuts.csv --pattern-svg cuts.svg "
     "--json f.json"},
};

std::string expanded(std::string command) {
  for (const auto& [key, value] : {std::pair{"%LENS%", LENS}, {"%FILES%", DESIGN_FILES}}) {
    const auto at = command.find(key);
    if (at != std::string::npos) command.replace(at, std::string(key).size(), value);
  }
  return command;
}

TEST(FiniteOutputs, MutatedTablesAndFieldsGiveFiniteNumbersOrARefusal) {
  for (const Mutation& m : MUTATIONS) {
    std::mt19937 random(30);
    for (int i = 0; i < 40; ++i) {
      TempFolder folder;
      const std::string table = mutated(m.table, m.firstColumn, random);
      folder.file("in.csv", table);
      const auto run = lenstest::runArguments(folder, expanded(m.command));
      expectFiniteOrRefused(folder, run, std::string(m.name) + ":\n" + table);
    }
  }
}

// Inputs that once printed -nan or -inf with status 0, each with the status
// and the figure it must give now.
TEST(FiniteOutputs, VanishingFieldsAndHugeLevelsAreComputedOrRefused) {
  struct Case {
    const char* input;
    const char* arguments;
    int status;
    const char* expected;  // in the console's output or errors
  };
  const Case cases[] = {
      // A uniform disc 20 mm across at a wavelength of 9.99308 mm, at any
      // scale: 20 log10(pi D / lambda) = 15.97 dBi.
      {"rho,amplitude\n0,1e-200\n5,1e-200\n10,1e-200\n",
       "pattern --aperture-field in.csv --frequency 30 --unit mm --pattern-svg c.svg --json f.json", 0,
       "Directivity:               15.97 dBi"},
      {"rho,amplitude\n0,1e300\n5,1e300\n10,1e300\n",
       "pattern --aperture-field in.csv --frequency 30 --unit mm --pattern-svg c.svg --json f.json", 0,
       "Directivity:               15.97 dBi"},
      {"rho,amplitude\n0,1\n1e-150,1\n", "pattern --aperture-field in.csv --frequency 30 --unit mm --json f.json", 3,
       "no directivity can be computed for a field this small against the wavelength"},
      {"theta_deg,e_plane_db,h_plane_db\n0,0,0\n30,-5,-6\n60,1e300,-15\n90,-30,-30\n",
       "design %LENS% --unit mm --frequency 30 --feed table:in.csv --json o.json", 64,
       "levels from -300 to 300 dB are expected"},
      {"", "design %LENS% --unit mm --frequency 1e-300 --aperture 30,-10", 64, "a frequency from 1e-6 to 1e6 GHz"},
      {"", "design %LENS% --unit m --density 1e300", 64, "a density above 0 and at most 100 g/cm^3"},
      {"", "design --side inner --eps 2.56 --radius 10 --edge-distance 10 --edge-thickness 1e150 --samples 21 "
           "--unit mm", 3, "the lens is too large for its volume to be computed"},
  };
  for (const Case& c : cases) {
    TempFolder folder;
    folder.file("in.csv", c.input);
    const auto run = lenstest::runArguments(folder, expanded(c.arguments));
    EXPECT_EQ(run.status, c.status) << c.arguments << "\n" << run.out << run.errors;
    EXPECT_NE((run.out + run.errors).find(c.expected), std::string::npos) << c.arguments << "\n" << run.out << run.errors;
    expectFiniteOrRefused(folder, run, c.arguments);
  }
}

// Options at the edges of what they accept, alone and where they meet.
TEST(FiniteOutputs, ExtremeOptionValuesGiveFiniteNumbersOrARefusal) {
  const std::string withFeed = std::string(" --unit mm --aperture 30,-10 --feed cosq:40,-12") + DESIGN_FILES;
  const std::string lens = "--side inner --eps 2.56 --edge-distance 10 --samples 21";
  const std::string cases[] = {
      "design " + lens + " --radius 10 --edge-thickness 1e150 --unit mm --density 1 --json o.json",
      "design " + lens + " --radius 1e150 --edge-thickness 1 --unit mm --density 1 --json o.json",
      "design " + lens + " --radius 10 --edge-thickness 1 --unit m --density 1e300 --json o.json",
      "design " + lens + " --radius 1e-150 --edge-thickness 1e-150 --unit mm --density 1 --json o.json",
      "design " + lens + " --radius 10 --edge-thickness 1 --frequency 1e-300" + withFeed,
      "design " + lens + " --radius 10 --edge-thickness 1 --frequency 1e-20" + withFeed,
      "design " + lens + " --radius 1e-100 --edge-thickness 1e-100 --frequency 30" + withFeed,
      "design " + lens + " --radius 10 --edge-thickness 1 --frequency 30 --loss-tangent 1e300" + withFeed,
      "design " + lens + " --radius 10 --edge-thickness 1 --frequency 30 --feed cos-half:1e-300,-1e-300" + withFeed,
      "design " + lens + " --radius 10 --edge-thickness 1 --frequency 30 --feed gauss:1e-200,-1e300" + withFeed,
      "design " + lens + " --radius 10 --edge-thickness 1 --frequency 30 --feed cosq:179.9999,-1e300" + withFeed,
      "design --side inner --eps 1e300 --edge-distance 10 --samples 21 --radius 10 --edge-thickness 1 --frequency 30" +
          withFeed,
      "design --side outer --eps 1.0000000001 --edge-distance 10 --samples 21 --radius 10 --edge-thickness 1 "
      "--frequency 30" + withFeed,
      "design " + lens + " --radius 10 --edge-thickness 1 --scale 1e300 --stl o.stl",
      "sweep " + lens + " --edge-thickness 1 --vary radius=1e-150,10,1e150 --unit mm --frequency 30 --aperture "
      "30,-10 --density 1 --csv s.csv --json s.json --svg s.svg --report s.html --plot gain",
      "sweep " + lens + " --radius 10 --edge-thickness 1 --vary frequency=1e-300,30,1e300 --unit mm --aperture "
      "30,-10 --csv s.csv --json s.json --svg s.svg --plot gain",
  };
  for (const std::string& arguments : cases) {
    TempFolder folder;
    expectFiniteOrRefused(folder, lenstest::runArguments(folder, arguments), arguments);
  }
}

}  // namespace
