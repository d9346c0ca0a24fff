// The sweep subcommand through the built program: its rows against the
// design command run on each point, the same rows on any number of threads,
// an interrupted sweep's files, the report's best row, and the refusals of
// sweep and optimize command lines.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cmath>
#include <filesystem>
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

std::vector<std::string> fields(const std::string& line) {
  std::vector<std::string> out;
  std::stringstream in(line);
  for (std::string field; std::getline(in, field, ',');) out.push_back(field);
  if (!line.empty() && line.back() == ',') out.emplace_back();
  return out;
}

// Breaks text at newlines; a final newline adds no empty entry, so a table of a header and eight
// rows ending in '\n' gives nine lines.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::stringstream in(text);
  for (std::string line; std::getline(in, line);) out.push_back(line);
  return out;
}

// The whole rows (lines after the header) in the temporary file the program
// writes `name` into, or 0 while there is none.
// The rows in the file the program is writing for `name`: a hidden one
// (".NAME.XXXXXX") or an unnamed one ("#12345 (deleted)" among its open
// files; the JSON one starts with a brace).
std::size_t rowsInTemporaryOf(pid_t program, const TempFolder& folder, const std::string& name) {
  // The links in /proc/PID/fd name resolved absolute paths, so the folder is resolved the same way
  // before the parent paths are compared.
  const std::filesystem::path place = std::filesystem::canonical(folder.path());
  std::error_code error;
  // The error_code overloads keep a program that has already exited, or a descriptor that closes
  // mid-scan, from throwing; the loop then finds nothing and the result is 0.
  for (const auto& entry : std::filesystem::directory_iterator("/proc/" + std::to_string(program) + "/fd", error)) {
    const std::filesystem::path file = std::filesystem::read_symlink(entry.path(), error);
    // Skips descriptors that point elsewhere (pipes, the program itself, other folders) and links
    // that could not be read.
    if (error || file.parent_path() != place) continue;
    const std::string shown = file.filename().string();
    if (!shown.starts_with("." + name + ".") && !shown.starts_with("#")) continue;
    // Reading through the descriptor's link opens the very file the program holds, even one with
    // no name left in the folder.
    const std::string text = readFile(entry.path().string());
    // The CSV and JSON temporaries can both be unnamed, so the contents tell them apart: only the
    // CSV is counted.
    if (text.starts_with("{")) continue;
    // Only finished lines count: "h\nr1\nr2\npar" has three newlines, so 2 rows, the header and
    // the half-written row left out.
    const auto ends = static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
    return ends > 0 ? ends - 1 : 0;
  }
  return 0;
}

// The printed value after a label in a summary, as text.
std::string printed(const std::string& summary, const std::string& label) {
  // A missing label gives an empty value, which no formatted number equals, so the comparison
  // fails.
  const auto at = summary.find(label);
  if (at == std::string::npos) return "";
  // The stream skips the spaces after the label and stops at the next whitespace, so any unit
  // printed after the number is left out.
  std::stringstream in(summary.substr(at + label.size()));
  std::string value;
  in >> value;
  return value;
}

// Formats a row's value with the same printf layout the summary is compared in, so both sides show
// the same digits.
std::string format(const char* layout, double value) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, layout, value);
  return buffer;
}

// The same lens flags go to sweep and to each design run, so a row and its design differ only in
// the varied values.
const std::string LENS =
    "--side inner --radius 50 --edge-thickness 1 --samples 1001 --frequency 30 --unit mm --density 2.2";

TEST(SweepCommand, RowsAreTheDesignCommandsFiguresDigitForDigit) {
  TempFolder folder;
  // Two varied parameters of two values each make four grid points; the two feeds (the aperture
  // and the gauss one) give each point two rows.
  const CommandRun sweep = runArguments(folder, "sweep " + LENS + " --aperture 60,-10 --feed gauss:40,-12 --loss-tangent 0.001" +
                                    " --vary edge-distance=60,140 --vary eps=2.1,4 --csv rows.csv --quiet");
  ASSERT_EQ(sweep.status, 0) << sweep.errors;
  const auto table = lines(readFile(folder.name("rows.csv")));
  // One header line plus 4 points times 2 feeds: 9 lines.
  ASSERT_EQ(table.size(), 1u + 4u * 2u);
  const auto header = fields(table[0]);
  // Position of a header name, found by name so the test does not depend on column order.
  const auto column = [&](const std::string& name) {
    return static_cast<std::size_t>(std::find(header.begin(), header.end(), name) - header.begin());
  };
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto row = fields(table[i]);
    ASSERT_EQ(row.size(), header.size());
    ASSERT_EQ(row[column("status")], "ok");
    // The feed column counts from 1; the design JSON's feeds array counts from 0.
    const std::size_t feed = std::stoul(row[column("feed")]) - 1;
    // The point's values are passed as the row prints them, so the design run sees exactly the
    // digits the CSV holds.
    const CommandRun design = runArguments(folder, "design " + LENS + " --aperture 60,-10 --feed gauss:40,-12 --loss-tangent 0.001" +
                                       " --edge-distance " + row[column("edge_distance_mm")] + " --eps " +
                                       row[column("eps")] + " --json d.json");
    ASSERT_EQ(design.status, 0) << design.errors;
    // d.json is overwritten on each pass, so it always belongs to the current row.
    const auto json = nlohmann::json::parse(readFile(folder.name("d.json")));
    const auto exact = [&](const std::string& name, const nlohmann::json& value) {
      // Exact equality after std::stod: the CSV must print each double with enough digits to read
      // back bit for bit.
      EXPECT_EQ(std::stod(row[column(name)]), value.get<double>()) << name << " row " << i;
    };
    exact("center_thickness_mm", json["design"]["center_thickness"]);
    exact("edge_thickness_mm", json["design"]["edge_thickness"]);
    const auto& f = json["feeds"][feed];
    for (const char* term : {"taper", "spillover", "reflection", "dielectric", "total"}) {
      exact(std::string(term) + "_db", f["budget_db"][term]);
    }
    exact("directivity_dbi", f["directivity_dbi"]);
    exact("gain_dbi", f["gain_dbi"]);
    // The dimensions the summary prints, in its digits.
    EXPECT_EQ(format("%.6f", std::stod(row[column("aperture_diameter_mm")])), printed(design.out, "Aperture diameter:"));
    EXPECT_EQ(format("%.6f", std::stod(row[column("f_over_d")])), printed(design.out, "F/D:"));
    EXPECT_EQ(format("%.9g", std::stod(row[column("volume_mm3")])), printed(design.out, "Volume:"));
    EXPECT_EQ(format("%.6g", std::stod(row[column("mass_g")])), printed(design.out, "Mass:"));
  }
}

TEST(SweepCommand, SameFilesOnOneAndTwoThreads) {
  TempFolder folder;
  // 41 edge distances from 40 to 200, 2 centre thicknesses and 2 feed levels: 164 points, one feed
  // each.
  const std::string sweep = std::string("sweep --side inner --eps 2.56 --radius 50 --samples 1001 --frequency 30 --unit mm") +
                            " --aperture 60,-10 --vary edge-distance=40:200:41" +
                            " --vary center-thickness=5,30 --vary feed-level=-8,-14 --plot gain --quiet";
  ASSERT_EQ(runArguments(folder, sweep + " --jobs 1 --csv one.csv --json one.json").status, 0);
  ASSERT_EQ(runArguments(folder, sweep + " --jobs 2 --csv two.csv --json two.json").status, 0);
  const std::string one = readFile(folder.name("one.csv"));
  // One header plus 41 × 2 × 2 = 164 rows.
  EXPECT_EQ(lines(one).size(), 1u + 41u * 2u * 2u);
  // Byte-identical tables for 1 and 2 jobs: rows land in grid order whichever worker finishes
  // first.
  EXPECT_EQ(one, readFile(folder.name("two.csv")));
  EXPECT_EQ(readFile(folder.name("one.json")), readFile(folder.name("two.json")));
  // Some points have no lens (a centre too thin for the rim): a status, not a stop.
  EXPECT_NE(one.find(",1,ok,"), std::string::npos);
  const auto json = nlohmann::json::parse(readFile(folder.name("one.json")));
  EXPECT_EQ(json["complete"], true);
  // With no --best given, the best column follows the --plot figure, gain here.
  EXPECT_EQ(json["best"]["column"], "gain_dbi");
}

TEST(SweepCommand, InterruptLeavesWholeRowsAndAnIncompleteJson) {
  TempFolder folder;
  // Two million edge distances keep the sweep running long enough to be interrupted part-way.
  lenstest::RunningProgram sweep(
      folder, {.arguments = lenstest::words("sweep --side inner --radius 50 --edge-thickness 1 --samples 1001 "
                                            "--aperture 60,-10 --eps 2.56 --vary edge-distance=50:250:2000000 "
                                            "--csv rows.csv --json rows.json --report page.html --plot total "
                                            "--jobs 2")});
  // Interrupted once whole rows are in the table's temporary file (a slow
  // build, such as one under the sanitizers, takes longer to get there).
  ASSERT_TRUE(lenstest::waitUntil([&] { return rowsInTemporaryOf(sweep.pid(), folder, "rows.csv") >= 2; }))
      << "no two rows reached the temporary file of rows.csv within a minute";
  sweep.signal(SIGINT);
  // 130 is 128 plus SIGINT's number 2, the shell's convention for a death by signal.
  EXPECT_EQ(sweep.wait().status, 130);
  const auto table = lines(readFile(folder.name("rows.csv")));
  // The header and at least the two rows seen in the temporary file.
  ASSERT_GT(table.size(), 2u);
  // Fewer than the header plus all 2,000,000 rows: the sweep was cut short.
  EXPECT_LT(table.size(), 2000001u);
  const std::size_t width = fields(table[0]).size();
  for (std::size_t i = 1; i < table.size(); ++i) {
    const auto row = fields(table[i]);
    ASSERT_EQ(row.size(), width) << table[i];
    // Grid order, no gap.
    EXPECT_EQ(std::stod(row[0]), 50.0 + 200.0 * (static_cast<double>(i - 1) / 1999999.0)) << i;
  }
  const auto json = nlohmann::json::parse(readFile(folder.name("rows.json")));
  EXPECT_EQ(json["complete"], false);
  // The JSON holds as many rows as the CSV: both stop at the same row.
  EXPECT_EQ(json["rows"].size(), table.size() - 1);
  std::size_t files = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++files;
  // Only rows.csv and rows.json remain in the folder.
  EXPECT_EQ(files, 2u);  // no temporary file left, and no report of a sweep cut short
}

// The report's table shows the first 200 rows and says so; the best row is
// marked only where it is among them.
TEST(SweepCommand, ReportMarksTheBestRowOnlyAmongTheRowsShown) {
  TempFolder folder;
  // 250 edge distances, more than the 200 rows the report's table shows.
  const std::string sweep = "sweep --side inner --eps 2.56 --radius 30 --edge-thickness 1.5 --samples 101 "
                            "--unit mm --frequency 30 --aperture 30,-10 --vary edge-distance=30:60:250 --plot gain "
                            "--quiet --report page.html";
  struct Case {
    std::string best;
    bool marked;
  };
  // The gain rises with the distance here: the largest is the last row, the smallest the first.
  for (const Case& c : {Case{"max", false}, Case{"min", true}}) {
    SCOPED_TRACE(c.best);
    ASSERT_EQ(runArguments(folder, sweep + " --best " + c.best).status, 0);
    const std::string page = readFile(folder.name("page.html"));
    EXPECT_NE(page.find("The first 200 of 250 rows"), std::string::npos);
    const auto marked = page.find("<tr class=\"best\">");
    EXPECT_EQ(marked != std::string::npos, c.marked);
    // The first row's edge distance, 30, printed as "30" in the marked row's first cell.
    const std::string firstRow = "<tr class=\"best\"><td class=\"number\" data-key=\"/rows/0/edge_distance_mm\">30<";
    if (c.marked) {
      // The marked row must be the first one, not some other.
      EXPECT_EQ(page.compare(marked, firstRow.size(), firstRow), 0);
    }
  }
}

TEST(SweepCommand, RefusesBadInput) {
  struct Case {
    std::string arguments, message;
  };
  const std::string lens =
      "--side inner --eps 2.56 --radius 50 --edge-thickness 1 --samples 101 --aperture 60,-10 --frequency 30 --unit mm";
  // Each case pairs a refused command line with a piece of its message; 5000 × 5000 = 25,000,000
  // points exceeds the limit, and four varied parameters exceed the three allowed.
  const Case cases[] = {
      {"sweep " + lens + " --vary focus=1:2:3", "--vary: a parameter name"},
      {"sweep " + lens + " --vary edge-distance=10:5:3", "START is below its STOP"},
      {"sweep " + lens + " --vary edge-distance=10:10:3", "START is below its STOP"},
      {"sweep " + lens + " --vary edge-distance=10:20:1", "COUNT from 2"},
      {"sweep " + lens + " --vary edge-distance=", "list of numbers"},
      {"sweep " + lens + " --vary edge-distance=1:2:3 --vary center=1,2 --vary frequency=1,2 --vary loss-tangent=0,1",
       "1 to 3 parameters"},
      {"sweep " + lens + " --vary edge-distance=1:2:5000 --vary feed-level=-10:-5:5000", "at most 10000000 points"},
      {"sweep " + lens + " --edge-distance 50 --vary eps=2,3", "eps given once"},
      {"sweep " + lens + " --vary edge-distance=1:2:3 --vary aperture-diameter=90,100", "one of radius and aperture-diameter"},
      {"sweep " + lens + " --vary edge-distance=1:2:3 --svg c.svg", "--plot"},
      {"sweep " + lens + " --vary edge-distance=1:2:3 --plot loudness", "--plot: a column of the table"},
      {"sweep " + lens + " --vary edge-distance=1:2:3 --csv rows.csv --json ./rows.csv", "one file takes one role"},
      {"sweep " + lens + " --vary edge-distance=1:2:3 --report page.html", "--plot (with --report)"},
      {"optimize " + lens + " --free edge-distance=50:250 --maximize gain --constraint 'mass<3'", "--constraint: a constraint FIGURE<=VALUE"},
      {"optimize " + lens + " --free edge-distance=250:50 --maximize gain", "LOW below HIGH"},
      {"optimize " + lens + " --free edge-distance=50:250 --maximize loudness", "--maximize: a figure of the design"},
      {"optimize " + lens + " --free edge-distance=50:250", "exactly one of --maximize and --minimize"},
      {"optimize " + lens + " --free edge-distance=50:250 --free center=1:2 --free frequency=1:2 --free feed-level=-9:-8"
       " --free loss-tangent=0:1 --maximize gain", "1 to 4 free parameters"},
  };
  TempFolder folder;
  for (const auto& c : cases) {
    const CommandRun r = runArguments(folder, c.arguments);
    // 64 is the usage-error exit status (EX_USAGE in sysexits.h).
    EXPECT_EQ(r.status, 64) << c.arguments;
    EXPECT_NE(r.errors.find(c.message), std::string::npos) << c.arguments << "\n" << r.errors;
    // Exactly two lines on standard error: the message and the usage line.
    EXPECT_EQ(std::count(r.errors.begin(), r.errors.end(), '\n'), 2) << r.errors;  // the line and the usage
  }
  // No file named in any refused line, even rows.csv and page.html, is created: refusal comes
  // before writing.
  EXPECT_FALSE(std::filesystem::exists(folder.name("rows.csv")));
  EXPECT_FALSE(std::filesystem::exists(folder.name("page.html")));
}

}  // namespace
