// What `design`, `sweep`, `optimize` and `pattern` leave behind, byte for
// byte: for each command line of the table, the status, both streams and
// every file written, against the files kept in fixtures/commands/<case>/.
// A guard for work on the command layer: nothing a user sees may change.
//
// Two things are normalised before comparing: the program's version (pages
// name it; a new version changes no layout) and the time stamp in a STEP
// file's header. Setting LENS_RECORD_COMMANDS=1 writes the expected files
// instead of comparing (regenerate.sh does it; rerun it deliberately only).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

#include "run_program.h"

namespace {

namespace fs = std::filesystem;
using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

const fs::path EXPECTED = fs::path(LENS_FIXTURES) / "commands";
const fs::path INPUTS = EXPECTED / "inputs";

// A build without OpenCASCADE or NLopt refuses these outright; the case is
// then skipped, not failed.
enum class Needs { nothing, step, nlopt };

struct Case {
  const char* name;                 // also the fixture folder
  std::string arguments;            // after the program's name
  std::vector<std::string> inputs;  // files copied from fixtures/commands/inputs/
  Needs needs = Needs::nothing;
};

// A small flat-faced lens: 11 samples keep every file short.
const std::string LENS = "--side inner --eps 2.56 --radius 20 --edge-distance 30 --edge-thickness 2 --samples 11";
// The same lens without its dielectric constant and edge distance, for
// sweeps and searches over them.
const std::string SWEPT_LENS = "--side inner --radius 20 --edge-thickness 2 --samples 11";
const std::string EPS = " --eps 2.56";
const std::string AT_30_GHZ = " --frequency 30 --unit mm";

std::vector<Case> cases() {
  return {
      // design: the faces and the ways of giving the lens's size
      {"design_inner_flat_csv", "design " + LENS + " --csv lens.csv", {}},
      {"design_outer_flat_step_csv_stdout",
       "design --side outer --eps 2.1 --radius 15 --edge-distance 25 --edge-thickness 1.5 --step 2 --csv -", {}},
      {"design_inner_sphere_center_thickness",
       "design --side inner --surface sphere --center 60 --eps 2.56 --radius 20 --edge-distance 30"
       " --center-thickness 14 --samples 9 --csv lens.csv",
       {}},
      {"design_outer_sphere_aperture_diameter",
       "design --side outer --surface sphere --center -40 --eps 3 --aperture-diameter 36 --edge-distance 40"
       " --edge-thickness 2 --step 3 --json lens.json",
       {}},
      {"design_inner_aperture_diameter", "design --side inner --eps 2.1 --aperture-diameter 50 --edge-distance 40"
                                         " --edge-thickness 3 --samples 7 --csv lens.csv",
       {}},
      // design: the drawn and solid files
      {"design_stl_scaled", "design " + LENS + " --stl lens.stl --segments 12 --scale 2", {}},
      {"design_section_svg", "design " + LENS + " --svg section.svg --rays 3 --unit cm", {}},
      {"design_dxf_from_vertex", "design " + LENS + " --unit in --dxf lens.dxf --origin vertex", {}},
      {"design_step_file", "design " + LENS + " --unit mm --step-file lens.step", {}, Needs::step},
      {"design_json_stdout", "design " + LENS + AT_30_GHZ + " --density 2.2 --aperture 30,-10 --json -", {}},
      // design: feeds and the radiation figures
      {"design_apertures_without_frequency", "design " + LENS + " --aperture 30,-10 --aperture 0,0", {}},
      {"design_feed_models", "design " + LENS + AT_30_GHZ +
                                 " --feed cos-half:30,-10 --feed cosq:40,-12 --feed gauss:35,-15 --json lens.json",
       {}},
      {"design_feed_table", "design " + LENS + AT_30_GHZ + " --feed table:horn.csv", {"horn.csv"}},
      {"design_loss_tangent_matching_both",
       "design " + LENS + AT_30_GHZ + " --aperture 30,-10 --loss-tangent 0.002 --matching both", {}},
      {"design_matching_inner", "design " + LENS + " --aperture 30,-10 --matching inner", {}},
      {"design_matching_outer", "design " + LENS + AT_30_GHZ + " --aperture 30,-10 --matching outer", {}},
      {"design_patterns", "design " + LENS + AT_30_GHZ +
                              " --aperture 30,-10 --feed gauss:30,-12 --pattern cuts.csv --pattern-svg cuts.svg"
                              " --theta-step 2",
       {}},
      {"design_report_with_every_file",
       "design " + LENS + AT_30_GHZ + " --density 1.05 --aperture 30,-10 --feed table:horn.csv --theta-step 3"
       " --csv lens.csv --stl lens.stl --segments 8 --svg section.svg --json lens.json --report lens.html",
       {"horn.csv"}},
      // design: refusals
      {"design_no_lens", "design --side inner --eps 2.56 --radius 20 --edge-distance 30 --center-thickness 0.01"
                         " --samples 11 --csv lens.csv",
       {}},
      {"design_missing_side", "design --eps 2.56 --radius 20 --edge-distance 30 --edge-thickness 2 --samples 11", {}},
      {"design_one_file_two_roles", "design " + LENS + " --csv lens.out --json lens.out", {}},
      {"design_pattern_without_frequency", "design " + LENS + " --aperture 30,-10 --pattern cuts.csv", {}},
      {"design_missing_feed_table", "design " + LENS + " --feed table:absent.csv", {}},
      // sweep
      {"sweep_one_range_csv",
       "sweep " + SWEPT_LENS + EPS + " --vary edge-distance=20:40:5 --jobs 2 --quiet --csv rows.csv", {}},
      {"sweep_two_lists_json", "sweep " + SWEPT_LENS + AT_30_GHZ +
                                   " --aperture 30,-10 --vary eps=2.1,3 --vary edge-distance=25,35 --json rows.json",
       {}},
      {"sweep_three_csv_stdout", "sweep " + SWEPT_LENS + AT_30_GHZ +
                                     " --aperture 30,-10 --vary edge-distance=25,35 --vary eps=2.1,3"
                                     " --vary feed-level=-8,-14 --csv -",
       {}},
      {"sweep_chart_smallest", "sweep " + SWEPT_LENS + EPS + AT_30_GHZ +
                                   " --density 2.2 --aperture 30,-10 --vary edge-distance=20:60:5 --plot mass_g --best min"
                                   " --svg chart.svg --csv rows.csv",
       {}},
      {"sweep_report", "sweep " + SWEPT_LENS + EPS + AT_30_GHZ +
                           " --aperture 30,-10 --theta-step 3 --vary edge-distance=20:60:3 --plot gain_dbi"
                           " --report sweep.html --svg chart.svg",
       {}},
      {"sweep_patterns", "sweep " + SWEPT_LENS + EPS + AT_30_GHZ +
                             " --aperture 30,-10 --theta-step 1 --patterns --vary edge-distance=30,50 --csv rows.csv",
       {}},
      {"sweep_svg_without_plot", "sweep " + SWEPT_LENS + EPS + " --vary edge-distance=20:40:3 --svg chart.svg", {}},
      {"sweep_unknown_parameter", "sweep " + SWEPT_LENS + EPS + " --vary focus=1:2:3 --csv rows.csv", {}},
      // optimize
      {"optimize_maximize_gain_files",
       "optimize " + SWEPT_LENS + AT_30_GHZ +
           " --aperture 30,-10 --free edge-distance=20:60 --free eps=2:4 --maximize gain"
           " --constraint 'center-thickness<=10' --jobs 2 --csv lens.csv --json lens.json --svg section.svg",
       {},
       Needs::nlopt},
      {"optimize_minimize_mass_report",
       "optimize " + SWEPT_LENS + EPS + AT_30_GHZ +
           " --density 2.2 --aperture 30,-10 --free edge-distance=20:60 --minimize mass --constraint 'gain>=19'"
           " --theta-step 3 --report best.html",
       {},
       Needs::nlopt},
      {"optimize_infeasible",
       "optimize " + SWEPT_LENS + EPS + AT_30_GHZ +
           " --aperture 30,-10 --free edge-distance=20:60 --maximize gain --constraint 'gain>=40' --csv lens.csv",
       {},
       Needs::nlopt},
      {"optimize_without_goal", "optimize " + SWEPT_LENS + EPS + " --free edge-distance=20:60", {}, Needs::nlopt},
      // pattern
      {"pattern_json_stdout", "pattern --aperture-field disc.csv --frequency 30 --unit mm --theta-step 2 --json -",
       {"disc.csv"}},
      {"pattern_every_file",
       "pattern --aperture-field tapered.csv --frequency 12 --unit cm --theta-step 1.5"
       " --pattern cuts.csv --pattern-svg cuts.svg --json figures.json",
       {"tapered.csv"}},
      {"pattern_chart_stdout",
       "pattern --aperture-field disc.csv --frequency 30 --unit mm --theta-step 5 --pattern-svg -", {"disc.csv"}},
      {"pattern_bad_field", "pattern --aperture-field bad.csv --frequency 30 --unit mm --json f.json", {"bad.csv"}},
      {"pattern_missing_unit", "pattern --aperture-field disc.csv --frequency 30 --json f.json", {"disc.csv"}},
  };
}

// The version, wherever a page names it, and a STEP header's time stamp.
std::string normalised(std::string text) {
  const std::string version = std::string("lensdesign ") + LENS_VERSION;
  for (auto at = text.find(version); at != std::string::npos; at = text.find(version, at)) {
    text.replace(at, version.size(), "lensdesign VERSION");
  }
  if (text.starts_with("ISO-10303-21;")) {
    static const std::regex stamp(R"((FILE_NAME\('[^']*',')[0-9T:-]+('))");
    text = std::regex_replace(text, stamp, "$1TIME$2", std::regex_constants::format_first_only);
  }
  return text;
}

// What one run left: its status, streams and the files it wrote, by name.
std::map<std::string, std::string> outcome(const TempFolder& folder, const Case& c) {
  const auto run = runArguments(folder, c.arguments);
  std::map<std::string, std::string> files{
      {"status", std::to_string(run.status) + "\n"}, {"stdout", normalised(run.out)}, {"stderr", run.errors}};
  for (const auto& entry : fs::directory_iterator(folder.path())) {
    const std::string name = entry.path().filename().string();
    if (std::find(c.inputs.begin(), c.inputs.end(), name) != c.inputs.end()) continue;
    files["files/" + name] = normalised(readFile(entry.path().string()));
  }
  return files;
}

std::map<std::string, std::string> expected(const fs::path& folder) {
  std::map<std::string, std::string> files;
  if (!fs::exists(folder)) return files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) {
      files[fs::relative(entry.path(), folder).generic_string()] = readFile(entry.path().string());
    }
  }
  return files;
}

void record(const fs::path& folder, const std::map<std::string, std::string>& files) {
  fs::remove_all(folder);
  for (const auto& [name, bytes] : files) {
    fs::create_directories((folder / name).parent_path());
    std::ofstream(folder / name, std::ios::binary) << bytes;
  }
}

// A little of a file from a byte on, printable whatever it holds.
std::string excerpt(const std::string& bytes, std::size_t from) {
  std::string shown;
  for (const char c : bytes.substr(std::min(from, bytes.size()), 60)) {
    shown += c == '\n' ? std::string("\\n") : std::string(1, c >= ' ' && c < 127 ? c : '.');
  }
  return shown;
}

// Where two files first part, rather than a diff of whole files (an STL is
// binary, a page is long).
std::string firstDifference(const std::string& got, const std::string& want) {
  const auto g = std::mismatch(got.begin(), got.end(), want.begin(), want.end()).first;
  const auto at = static_cast<std::size_t>(g - got.begin());
  const auto line = 1 + std::count(got.begin(), g, '\n');
  return std::to_string(got.size()) + " bytes, " + std::to_string(want.size()) + " expected; first difference at byte " +
         std::to_string(at) + " (line " + std::to_string(line) + "):\n  got:      " + excerpt(got, at) +
         "\n  expected: " + excerpt(want, at);
}

bool refusedByThisBuild(Needs needs, const std::string& errors) {
  switch (needs) {
    case Needs::step: return errors.find("this build cannot write STEP") != std::string::npos;
    case Needs::nlopt: return errors.find("this build lacks NLopt") != std::string::npos;
    case Needs::nothing: return false;
  }
  return false;
}

// A failure names the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class CommandOutputs : public testing::TestWithParam<Case> {};

TEST_P(CommandOutputs, AreTheKeptBytes) {
  const Case& c = GetParam();
  TempFolder folder;
  for (const auto& input : c.inputs) fs::copy_file(INPUTS / input, folder.path() / input);
  const auto got = outcome(folder, c);
  if (refusedByThisBuild(c.needs, got.at("stderr"))) GTEST_SKIP() << got.at("stderr");
  const fs::path keptIn = EXPECTED / c.name;
  if (std::getenv("LENS_RECORD_COMMANDS")) {
    record(keptIn, got);
    return;
  }
  const auto want = expected(keptIn);
  ASSERT_FALSE(want.empty()) << "no expected files in " << keptIn << " (run regenerate.sh)";
  for (const auto& [name, bytes] : want) {
    const auto found = got.find(name);
    if (found == got.end()) {
      ADD_FAILURE() << c.arguments << "\n" << name << " was not written";
    } else if (found->second != bytes) {
      ADD_FAILURE() << c.arguments << "\n" << name << ": " << firstDifference(found->second, bytes);
    }
  }
  for (const auto& [name, bytes] : got) {
    EXPECT_TRUE(want.contains(name)) << c.arguments << "\n" << name << " was written, unexpected";
  }
}

INSTANTIATE_TEST_SUITE_P(Table, CommandOutputs, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
