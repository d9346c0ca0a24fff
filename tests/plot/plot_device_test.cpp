/*
 * Checks the HP-GL records that plot::PlotDevice writes: pen selection, absolute moves in plotter
 * units, character size, labels and direction, and patterned lines broken into steps. PlotSession
 * gives each case a fresh folder and console. PINITF with device 2 must open a file before
 * anything is written, and closePage finishes it so readFile sees every record. Calls made before
 * the first file are dropped without a word, while calls after a close are dropped with one
 * console notice per close. The patterned-line cases read back only the sequence of pen-up and
 * pen-down records, through penStates.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "hp2xx.h"
#include "plot/plot_device.h"
#include "temp_folder.h"

namespace {

using lenstest::readFile;

// One run's console, channels and plot device, with plot files in a fresh folder.
struct PlotSession {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream console;
  records::Channels channels{in, console};
  plot::PlotDevice device{channels};
  std::string file = folder.name("plot.plt");

  // Device code 2 opens a plot file; code 1 is refused, as ScreenDeviceIsRefusedWithoutAFile
  // shows.
  void open() { device.PINITF(2, file); }
  // The plot file as written so far (closes it).
  std::string written() {
    // After closePage the device is closed, so later draws on this session are skipped.
    device.closePage();
    return readFile(file);
  }
};

// The records one call adds after "IN;".
std::string recordsOf(void (*draw)(plot::PlotDevice&)) {
  PlotSession session;
  session.open();
  draw(session.device);
  // substr(4) drops the four characters "IN;\n" that start every freshly opened file.
  return session.written().substr(4);
}

TEST(PlotFile, FreshFileHoldsOnlyTheInitialiseRecord) {
  PlotSession session;
  session.open();
  EXPECT_TRUE(session.device.pageOpenedBefore());
  EXPECT_TRUE(session.device.isOpen());
  EXPECT_EQ(session.written(), "IN;\n");
  EXPECT_EQ(session.console.str(), "");
}

TEST(PlotFile, PenAndMoveRecords) {
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.PPEN(3); }), "SP3;\n");
  // x and y each fill a six-character field after PA: 1.5 inch gives 1524 and 1.2 inch gives 1219.
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.MOVEAP(-1, 1.5f, 1.2f); }),
            "PU;PA  1524,  1219;\n");
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.MOVEAP(+1, 0.7f, 0.7f); }),
            "PD;PA   710,   710;\n");
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.MOVEAP(0, 1.0f, 1.0f); }), "")
      << "pen code 0 writes nothing";
  // Code 2 is neither pen up nor pen down and also writes nothing.
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.MOVEAP(2, 1.0f, 1.0f); }), "");
  // Values beyond their fields come out as asterisks, never as wrong digits.
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.PPEN(12); }), "SP*;\n");
  // 1000 inches is 1016000 units, too wide for six characters, and -1.0e30 is far wider.
  EXPECT_EQ(recordsOf([](plot::PlotDevice& d) { d.MOVEAP(1, 1000.0f, -1.0e30f); }),
            "PD;PA******,******;\n");
}

TEST(PlotFile, InchesBecomeThousandthsThenPlotterUnits) {
  struct Case {
    float inches;
    const char* units;
  };
  // 0.7f lies just below 0.7, so it comes to 699 thousandths, and 699 × 1.016 ≈ 710.2 gives 710
  // rather than 711; 9.999f comes to 9998 thousandths, and 9998 × 1.016 ≈ 10157.97 gives 10158.
  const Case cases[] = {{1.0f, "  1016"}, {1.5f, "  1524"}, {0.7f, "   710"},
                        {9.999f, " 10158"}, {-0.5f, "  -508"}, {0.0f, "     0"}};
  for (const Case& c : cases) {
    PlotSession session;
    session.open();
    session.device.MOVEAP(-1, c.inches, c.inches);
    EXPECT_EQ(session.written(),
              std::string("IN;\nPU;PA") + c.units + "," + c.units + ";\n")
        << c.inches << " inch";
  }
}

TEST(PlotFile, CharacterSizeRecordsAndSharedSize) {
  PlotSession session;
  session.open();
  session.device.LTSIZE(0.114f, 0.15f);
  // characterSize returns the values as passed, while the SI record written for them reads 0.190
  // and 0.250.
  EXPECT_EQ(session.device.characterSize().width, 0.114f);
  EXPECT_EQ(session.device.characterSize().height, 0.15f);
  session.device.LTSIZE(1.5f * 0.114f, 1.5f * 0.15f);
  // The second call passes 1.5 times the first size, and its record is 1.5 times the first: 0.285
  // and 0.375.
  EXPECT_EQ(session.written(), "IN;\nSI 0.190, 0.250;\nSI 0.285, 0.375;\n");
}

TEST(PlotFile, SixLineFileWithATextLabel) {
  PlotSession session;
  session.open();
  session.device.PPEN(2);
  session.device.MOVEAP(-1, 1.5f, 1.2f);
  session.device.MOVEAP(+1, 9.0f, 1.2f);
  session.device.textLabel("AB");
  EXPECT_EQ(session.written(),
            "IN;\nSP2;\nPU;PA  1524,  1219;\nPD;PA  9144,  1219;\nLBAB\n \x03\n");
}

TEST(PlotFile, LabelAndDirectionRecords) {
  PlotSession session;
  session.open();
  // true writes the upward direction DI0.,1. and false the horizontal DI1.,0., each with a leading
  // space.
  session.device.direction(true);
  session.device.textLabel("-0.5");
  session.device.direction(false);
  session.device.legendLabel("Gain");
  // legendLabel writes its own DI1.,0. before LB and ends with ETX on a line of its own, without
  // the leading space.
  EXPECT_EQ(session.written(), "IN;\n DI0.,1.\nLB-0.5\n \x03\n DI1.,0.\nDI1.,0.;LBGain\n\x03\n");
}

TEST(PlotFile, NothingIsWrittenBeforeTheFirstPlotFile) {
  PlotSession session;
  // Before any PINITF every call is dropped without a notice, unlike calls after a close.
  session.device.PPEN(2);
  session.device.MOVEAP(-1, 1.0f, 1.0f);
  session.device.MOVEAP(+1, 2.0f, 2.0f);
  session.device.LTSIZE(0.114f, 0.15f);
  session.device.textLabel("AB");
  session.device.MOVEPP(+1, 3.0f, 3.0f, 1);
  EXPECT_FALSE(session.device.pageOpenedBefore());
  EXPECT_FALSE(session.device.isOpen());
  session.open();
  EXPECT_EQ(session.written(), "IN;\n");
  EXPECT_EQ(session.console.str(), "");
}

TEST(PlotFile, SecondPlotFileKeepsTheFirstWhole) {
  PlotSession session;
  session.open();
  session.device.PPEN(1);
  session.device.MOVEAP(-1, 1.0f, 1.0f);
  const std::string second = session.folder.name("second.plt");
  // Opening a second file leaves the first with exactly the records written so far; the second
  // starts with only IN;, and the pen record is not repeated in it.
  session.device.PINITF(2, second);
  session.device.MOVEAP(+1, 1.5f, 1.5f);
  session.device.closePage();
  EXPECT_EQ(readFile(session.file), "IN;\nSP1;\nPU;PA  1016,  1016;\n");
  EXPECT_EQ(readFile(second), "IN;\nPD;PA  1524,  1524;\n");
}

TEST(PlotFile, NameIsCutToFortyCharactersWithoutTrailingBlanks) {
  PlotSession session;
  const std::string folder = session.folder.path().string() + "/";
  // A folder of at most 30 characters leaves at least 10 'p's, so the cut at 40 falls inside the
  // file name.
  if (folder.size() > 30) GTEST_SKIP() << "temporary folder path too long for this test";
  // kept is exactly 40 characters long; the file must be created under this name and not under the
  // longer one.
  const std::string kept = folder + std::string(40 - folder.size(), 'p');
  session.device.PINITF(2, kept + "-beyond-forty");
  session.device.closePage();
  EXPECT_EQ(readFile(kept), "IN;\n");
  EXPECT_FALSE(std::filesystem::exists(kept + "-beyond-forty"));

  // Twenty trailing blanks pad the name, as in a fixed-width field; whether or not the cut at 40
  // reaches them, they are dropped and a.plt itself is opened.
  const std::string field = session.folder.name("a.plt") + std::string(20, ' ');
  session.device.PINITF(2, field);
  session.device.closePage();
  EXPECT_EQ(readFile(session.folder.name("a.plt")), "IN;\n");
}

TEST(PlotFile, ScreenDeviceIsRefusedWithoutAFile) {
  PlotSession session;
  // Device 1 prints the refusal and throws StopRun before any file is created.
  EXPECT_THROW(session.device.PINITF(1, session.file), files::StopRun);
  EXPECT_EQ(session.console.str(), " VGA NOT SUPPORTED \n");
  EXPECT_FALSE(std::filesystem::exists(session.file));
}

TEST(PlotFile, DrawingOnAClosedFileIsReportedOnceAndNotWritten) {
  PlotSession session;
  session.open();
  session.device.PPEN(1);
  session.device.closePage();
  // Three calls after the close produce one notice between them.
  session.device.MOVEAP(-1, 1.0f, 1.0f);
  session.device.LTSIZE(0.114f, 0.15f);
  session.device.textLabel("AB");
  EXPECT_EQ(readFile(session.file), "IN;\nSP1;\n");
  const std::string notice =
      " Plot file is closed; drawing skipped until a new plot file is opened\n";
  EXPECT_EQ(session.console.str(), notice);

  // A new plot file draws again; closing it and drawing reports once more.
  session.open();
  session.device.MOVEAP(+1, 1.0f, 1.0f);
  session.device.closePage();
  session.device.MOVEAP(+1, 2.0f, 2.0f);
  EXPECT_EQ(readFile(session.file), "IN;\nPD;PA  1016,  1016;\n");
  EXPECT_EQ(session.console.str(), notice + notice);
}

// --- Patterned lines -------------------------------------------------------

// Pen states of successive records: 'D' pen down, 'U' pen up.
std::string penStates(const std::string& plotText) {
  std::string states;
  std::istringstream lines(plotText);
  for (std::string line; std::getline(lines, line);) {
    // rfind(..., 0) only tests for a prefix; other records such as IN or SP add nothing.
    if (line.rfind("PD;", 0) == 0) states += 'D';
    if (line.rfind("PU;", 0) == 0) states += 'U';
  }
  return states;
}

TEST(PatternedLine, OneStepPerMoveFollowsThePatternTable) {
  struct Case {
    int32_t pattern;
    const char* states;  // of the moves after a pen-up call
  };
  // Patterns 9 and 12 step like 8, and 0 and -3 draw solid like 1.
  const Case cases[] = {
      {1, "DDDDDDDDDDDD"},  {2, "DUDUDUDUDUDU"},   {3, "DDUDDUDDUDDU"},
      {4, "DDDUDDDUDDDU"},  {5, "DDUDUDDUDUDD"},   {6, "DDUDUDDDUDUD"},
      {7, "DDUDUDUDDUDU"},  {8, "DDDDUDUDDDDD"},   {9, "DDDDUDUDDDDD"},
      {12, "DDDDUDUDDDDD"}, {0, "DDDDDDDDDDDD"},   {-3, "DDDDDDDDDDDD"},
  };
  for (const Case& c : cases) {
    PlotSession session;
    session.open();
    session.device.MOVEPP(-1, 0.0f, 0.0f, c.pattern);
    // Each 0.1-inch move is one step, so each call adds one record; the leading U comes from the
    // pen-up to the start.
    for (int i = 1; i <= 12; ++i) session.device.MOVEPP(+1, 0.1f * i, 0.0f, c.pattern);
    EXPECT_EQ(penStates(session.written()), std::string("U") + c.states)
        << "pattern " << c.pattern;
  }
}

TEST(PatternedLine, WholeMovesGoToTheirTargets) {
  PlotSession session;
  session.open();
  session.device.MOVEPP(-1, 1.0f, 1.0f, 2);
  session.device.MOVEPP(+1, 1.5f, 1.0f, 2);
  session.device.MOVEPP(+1, 1.5f, 1.5f, 2);
  // Each move is a single step of pattern 2, down then up, and each goes to its target.
  EXPECT_EQ(session.written(),
            "IN;\nPU;PA  1016,  1016;\nPD;PA  1524,  1016;\nPU;PA  1524,  1524;\n");
}

TEST(PatternedLine, FirstStepOfTheRunIsStepOne) {
  // The counter starts at 0 and advances before use: pattern 2 starts up.
  PlotSession session;
  session.open();
  session.device.MOVEPP(+1, 1.0f, 0.0f, 2);
  session.device.MOVEPP(+1, 2.0f, 0.0f, 2);
  EXPECT_EQ(penStates(session.written()), "UD");
}

TEST(PatternedLine, OneInchInSteps) {
  PlotSession session;
  // The step set before open is kept, so the line is cut into 0.05-inch steps.
  session.device.setPatternStep(0.05f);
  session.open();
  session.device.MOVEPP(-1, 0.0f, 0.0f, 1);
  session.device.MOVEPP(+1, 1.0f, 0.0f, 1);
  EXPECT_EQ(session.written(), readFile(LENS_FIXTURES "/plot/dashed_inch.plt"))
      << "19 steps: the rest after them is just below one step";
}

TEST(PatternedLine, PatternPointStaysAtTheLastStep) {
  PlotSession session;
  session.device.setPatternStep(0.05f);
  session.open();
  session.device.MOVEPP(-1, 0.0f, 0.0f, 1);
  session.device.MOVEPP(+1, 1.0f, 0.0f, 1);
  // The flush puts the line's records into the file on disk before it is read; written() closes it
  // later.
  session.channels.flush(records::PLOT_FILE);
  const std::string afterLine = readFile(session.file);
  session.device.MOVEPP(+1, 1.0f, 0.0f, 1);  // the rest is shorter than a step
  session.device.MOVEPP(+1, 1.1f, 0.0f, 1);  // measured from the 19th step
  EXPECT_EQ(session.written(), afterLine + "PD;PA  1016,     0;\nPD;PA  1066,     0;\n");
}

TEST(PatternedLine, StepsAlternateInPatternTwo) {
  PlotSession session;
  session.device.setPatternStep(0.05f);
  session.open();
  session.device.MOVEPP(-1, 0.0f, 0.0f, 2);
  session.device.MOVEPP(+1, 1.0f, 0.0f, 2);
  // One U for the start, then 19 steps alternating from down.
  EXPECT_EQ(penStates(session.written()), "UDUDUDUDUDUDUDUDUDUD");
}

TEST(PatternedLine, CallToThePatternPointWritesNothing) {
  PlotSession session;
  session.device.setPatternStep(0.05f);
  session.open();
  session.device.MOVEPP(-1, 2.0f, 3.0f, 1);
  session.device.MOVEPP(+1, 2.0f, 3.0f, 1);
  // A zero-length move to the current pattern point adds no record.
  EXPECT_EQ(session.written(), "IN;\nPU;PA  2032,  3048;\n");
}

TEST(PatternedLine, StepsTooSmallToShortenTheLineEndTheCall) {
  PlotSession session;
  // In float, 1.0e5 minus 1.0e-4 rounds back to 1.0e5, so a step never shortens the rest of the
  // line and the call ends without writing.
  session.device.setPatternStep(1.0e-4f);
  session.open();
  session.device.MOVEPP(-1, 0.0f, 0.0f, 1);
  session.device.MOVEPP(+1, 1.0e5f, 0.0f, 1);
  EXPECT_EQ(session.written(), "IN;\nPU;PA     0,     0;\n");
}

TEST(PlotFile, HpglReaderAcceptsTheRecords) {
  LENS_REQUIRE_HP2XX();
  PlotSession session;
  // One file holds every kind of record (patterned line, pen, size, labels and both directions)
  // for hp2xx to read.
  session.device.setPatternStep(0.05f);
  session.open();
  session.device.PPEN(2);
  session.device.LTSIZE(0.114f, 0.15f);
  session.device.MOVEPP(-1, 1.0f, 1.0f, 5);
  session.device.MOVEPP(+1, 4.0f, 3.0f, 5);
  session.device.MOVEAP(-1, 1.5f, 1.2f);
  session.device.textLabel("AB");
  session.device.direction(true);
  session.device.textLabel("-0.5");
  session.device.direction(false);
  session.device.legendLabel("Gain");
  session.device.closePage();
  EXPECT_TRUE(lenstest::renderedCleanly(lenstest::renderWithHp2xx(session.folder, session.file)));
}

}  // namespace
