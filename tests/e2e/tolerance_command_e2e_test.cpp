// The tolerance subcommand through the built program: the same trials on any
// number of threads, the surface error's loss against Ruze's closed form, an
// interrupted run's tables, and the refusals of its command lines.
#include <gtest/gtest.h>

#include <csignal>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "run_program.h"
#include "running_program.h"
#include "temp_folder.h"

namespace {

using lenstest::CommandRun;
using lenstest::readFile;
using lenstest::runArguments;
using lenstest::TempFolder;

// Lines of text, without their newlines; a final newline adds no empty entry.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  // Restores the empty last field std::getline drops, so "a," yields two fields.
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// Index of a column by name, or the header's size when it is absent.
std::size_t columnOf(const std::vector<std::string>& header, const std::string& name) {
  return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
}

// The subcommand and lens flags shared by every case; the edge distance is fixed at 100.
const std::string LENS = "tolerance --side inner --radius 50 --samples 101 --frequency 30 --unit mm --edge-distance 100";

TEST(ToleranceCommand, SameTrialsOnOneTwoAndFourThreads) {
  TempFolder folder;
  // eps drawn from a normal of mean 2.56 and deviation 0.05, edge thickness uniform in 0.5 to 1.5;
  // the fixed seed 3 makes each run draw the same values.
  const std::string run = LENS + " --aperture 60,-10 --feed gauss:40,-12 --vary-normal eps=2.56,0.05"
                                 " --vary-uniform edge-thickness=0.5,1.5 --trials 120 --seed 3 --require gain>=28"
                                 " --quiet";
  std::string summary;
  for (const char* jobs : {"1", "2", "4"}) {
    const CommandRun r = runArguments(folder, run + " --jobs " + jobs + " --csv " + jobs + ".csv --json " + jobs + ".json");
    ASSERT_EQ(r.status, 0) << r.errors;
    // The first run's summary is the reference the 2- and 4-job runs must match.
    if (summary.empty()) summary = r.out;
    EXPECT_EQ(r.out, summary) << jobs;
  }
  const std::string one = readFile(folder.name("1.csv"));
  // Two feeds per trial: 1 + 120 × 2 = 241 lines.
  EXPECT_EQ(lines(one).size(), 1u + 120u * 2u);  // a row per trial and feed
  EXPECT_EQ(one, readFile(folder.name("2.csv")));
  EXPECT_EQ(one, readFile(folder.name("4.csv")));
  EXPECT_EQ(readFile(folder.name("1.json")), readFile(folder.name("2.json")));
  EXPECT_EQ(readFile(folder.name("1.json")), readFile(folder.name("4.json")));
  const auto json = nlohmann::json::parse(readFile(folder.name("1.json")));
  EXPECT_EQ(json["complete"], true);
  EXPECT_EQ(json["trials"], 120);
  EXPECT_EQ(json["yield"][0]["requirement"], "gain>=28");
  EXPECT_EQ(json["yield"][0]["trials"], 120);
  EXPECT_NE(summary.find("Yield gain>=28: "), std::string::npos) << summary;
  EXPECT_NE(summary.find("Beam pointing: not among this design's figures"), std::string::npos) << summary;
  // The table's drawn values are those the rows name, trial by trial.
  const auto header = fields(lines(one)[0]);
  EXPECT_EQ(header[0], "trial");
  EXPECT_EQ(header[1], "eps");
  EXPECT_EQ(header[2], "edge_thickness_mm");
  const auto first = fields(lines(one)[1]);
  EXPECT_EQ(first[0], "0");
  // The design's edge thickness, the second figure after the status, is the one drawn.
  EXPECT_NEAR(std::stod(first[2]), std::stod(first[columnOf(header, "status") + 2]), 1e-9);
}

// The surface error takes 10 log10 exp(-(2 pi (n - 1) rms / wavelength)^2)
// off each trial's gain and directivity, n the square root of its drawn eps
// and the wavelength c / 30 GHz in millimetres.
TEST(ToleranceCommand, SurfaceErrorCostsRuzesLoss) {
  TempFolder folder;
  const std::string run = LENS + " --edge-thickness 1 --aperture 60,-10 --vary-normal eps=2.56,0.2 --trials 15 --quiet";
  ASSERT_EQ(runArguments(folder, run + " --csv plain.csv").status, 0);
  const CommandRun rough = runArguments(folder, run + " --surface-rms 0.3 --csv rough.csv");
  ASSERT_EQ(rough.status, 0) << rough.errors;
  const auto plain = lines(readFile(folder.name("plain.csv"))), withError = lines(readFile(folder.name("rough.csv")));
  ASSERT_EQ(plain.size(), 16u);
  ASSERT_EQ(withError.size(), 16u);
  const auto header = fields(withError[0]);
  // c / 30 GHz: 299792458 / 3e10 m ≈ 0.0099931 m, i.e. about 9.9931 mm.
  const double wavelengthMm = 299792458.0 / 30e9 * 1000.0;
  for (std::size_t i = 1; i < plain.size(); ++i) {
    const auto a = fields(plain[i]), b = fields(withError[i]);
    ASSERT_EQ(a[1], b[1]);  // the same eps drawn
    const double n = std::sqrt(std::stod(b[1]));
    // For eps 2.56, n = 1.6: phase = 2π · 0.6 · 0.3 / 9.9931 ≈ 0.1132 rad, phase² ≈ 0.01281, so
    // loss ≈ −0.01281 × 4.343 ≈ −0.0556 dB.
    const double phase = 2.0 * std::numbers::pi * (n - 1.0) * 0.3 / wavelengthMm;
    const double loss = 10.0 * std::log10(std::exp(-phase * phase));
    for (const char* figure : {"gain_dbi", "directivity_dbi"}) {
      const std::size_t c = columnOf(header, figure);
      // The rough run's figure minus the plain one equals the (negative) loss, for gain and for
      // directivity alike.
      EXPECT_NEAR(std::stod(b[c]) - std::stod(a[c]), loss, 1e-9) << figure << " trial " << i - 1;
    }
    // The surface_loss_db column carries the loss itself, so the tolerance is tighter than for a
    // difference of two figures.
    EXPECT_NEAR(std::stod(b[columnOf(header, "surface_loss_db")]), loss, 1e-12);
  }
  EXPECT_NE(rough.out.find("Surface error: 0.3 mm rms"), std::string::npos) << rough.out;
}

// The rows in the file the program is writing for `name` (a hidden
// ".NAME.XXXXXX" beside it, or an unnamed one among its open files), not
// counting the header; 0 while there is none.
std::size_t rowsBeingWritten(pid_t program, const TempFolder& folder, const std::string& name) {
  // Compared after resolving, as /proc links name resolved paths.
  const std::filesystem::path place = std::filesystem::canonical(folder.path());
  std::error_code error;
  // The error_code overloads turn an exited program into an empty scan, hence 0, and not an
  // exception.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/fd", error)) {
    const std::filesystem::path file = std::filesystem::read_symlink(entry.path(), error);
    if (error || file.parent_path() != place) continue;
    const std::string shown = file.filename().string();
    if (!shown.starts_with("." + name + ".") && !shown.starts_with("#")) continue;
    const std::string text = readFile(entry.path().string());
    // The JSON temporary starts with a brace and is skipped; only the CSV's rows are counted.
    if (text.starts_with("{")) continue;
    const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    // Newline-ended lines less the header; a row still being written is not counted.
    return ends > 0 ? ends - 1 : 0;
  }
  return 0;
}

TEST(ToleranceCommand, InterruptLeavesTheTrialsFinished) {
  TempFolder folder;
  lenstest::RunningProgram run(
      folder, {.arguments = lenstest::words("tolerance --side inner --radius 50 --samples 1001 --edge-distance 100 "
                                            "--aperture 60,-10 --vary-normal eps=2.56,0.05 "
                                            "--vary-uniform edge-thickness=0.5,1.5 --trials 1000000 "
                                            "--csv trials.csv --json trials.json --jobs 2")});
  // Waits for two whole rows in the CSV's temporary before interrupting, so the run is surely
  // part-way.
  ASSERT_TRUE(lenstest::waitUntil([&] { return rowsBeingWritten(run.pid(), folder, "trials.csv") >= 2; }))
      << "no two rows reached the temporary file of trials.csv within a minute";
  run.signal(SIGINT);
  const auto ended = run.wait();
  EXPECT_EQ(ended.status, 130);
  // The message gives the finished count and the requested total of 1,000,000.
  EXPECT_NE(ended.errors.find("lensdesign: stopped by SIGINT; after "), std::string::npos) << ended.errors;
  EXPECT_NE(ended.errors.find("of 1000000 trials; the tables hold the trials finished so far"), std::string::npos)
      << ended.errors;
  const auto table = lines(readFile(folder.name("trials.csv")));
  ASSERT_GT(table.size(), 2u);
  const std::size_t width = fields(table[0]).size();
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto row = fields(table[i]);
    ASSERT_EQ(row.size(), width) << table[i];
    // Trials are numbered from 0 and written in order with no gap, whichever worker finished them.
    EXPECT_EQ(row[0], std::to_string(i - 1));  // trial order, no gap
  }
  const auto json = nlohmann::json::parse(readFile(folder.name("trials.json")));
  EXPECT_EQ(json["complete"], false);
  EXPECT_EQ(json["rows"].size(), table.size() - 1);
  // The JSON's trials field counts the trials finished, not the 1,000,000 asked for.
  EXPECT_EQ(json["trials"], table.size() - 1);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  // Only trials.csv and trials.json remain.
  EXPECT_EQ(files, 2u);  // no temporary file left behind
}

TEST(ToleranceCommand, RefusesBadInput) {
  struct Case {
    std::string arguments, message;
  };
  const std::string lens = LENS + " --aperture 60,-10 --csv rows.csv --json rows.json";
  const std::string withEps = lens + " --vary-normal eps=2.56,0.02";
  // Each case pairs a refused command line with a piece of its message; withEps cases already vary
  // eps, so adding it again or fixing it is refused.
  const Case cases[] = {
      {lens + " --vary-normal eps=2.56,-0.02", "--vary-normal: a standard deviation of 0 or more is expected"},
      {lens + " --eps 2.5 --vary-uniform focus=1,2", "--vary-uniform: a parameter name"},
      {lens + " --eps 2.5 --vary-uniform edge-thickness=2,1", "--vary-uniform: LOW at most HIGH"},
      {lens + " --vary-normal eps=0.5,0.1", "--vary-normal: a mean of eps that is a dielectric constant above 1"},
      {withEps + " --trials 0", "--trials: a whole number from 1 to 1000000 is expected"},
      {withEps + " --seed -1", "--seed: a whole number from 0"},
      {withEps + " --vary-uniform eps=2,3", "--vary-uniform: each parameter once is expected, got eps twice"},
      {lens + " --eps 2.5 --vary-normal eps=2.5,0.1", "eps given once"},
      {withEps + " --edge-thickness 1 --require loudness>=3", "--require: a figure of the design"},
      {withEps + " --edge-thickness 1 --require gain>3", "--require: a constraint FIGURE<=VALUE or FIGURE>=VALUE"},
      {withEps + " --edge-thickness 1 --surface-rms -0.1", "--surface-rms: a length of 0 or more"},
      {"tolerance --side inner --radius 50 --edge-distance 100 --edge-thickness 1 --vary-normal eps=2.5,0.1"
       " --aperture 60,-10 --surface-rms 0.1 --csv rows.csv",
       "--surface-rms requires a feed, --frequency and --unit"},
      {LENS + " --aperture 60,-10 --vary-normal eps=2.56,0.02 --edge-thickness 1 --csv - --json -",
       "--json: a file other than that of --csv"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const CommandRun r = runArguments(folder, c.arguments);
    // 64 is the usage-error exit status (EX_USAGE).
    EXPECT_EQ(r.status, 64) << c.arguments;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.arguments << "\n" << r.errors;
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 2) << r.errors;  // the line and the usage
    // A refusal prints nothing on standard output.
    EXPECT_TRUE(r.out.empty()) << r.out;
  }
  EXPECT_FALSE(std::filesystem::exists(folder.name("rows.csv")));
  EXPECT_FALSE(std::filesystem::exists(folder.name("rows.json")));
}

}  // namespace
