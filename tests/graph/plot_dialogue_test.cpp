/*
 * Tests the plot dialogue's RCPLT call by feeding scripted replies through a string console and
 * checking what the console shows and the HPGL plot file written. DialogueBench joins input and
 * output string streams through Channels, ReplyReader and DialogueIo to the dialogue and a
 * PlotDevice. For its lifetime the bench makes a temporary folder the working folder, so plot
 * files land there. Several tests call rcplt repeatedly on one bench because the dialogue
 * remembers window, titles and legend between calls, and transcript splits the console output per
 * call.
 */
#include "graph/plot_dialogue.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "plot/plot_device.h"
#include "records/channels.h"
#include "records/replies.h"
#include "temp_folder.h"

namespace {

using lenstest::readFile;

// The plot dialogue on a scripted console, with its plot files in a fresh
// folder that is the working folder while the test runs.
struct DialogueBench {
  // Members are built in declaration order, so folder exists before the body switches to it, and
  // the streams exist before channels takes them. home records the folder to return to before the
  // switch.
  explicit DialogueBench(const std::string& console)
      : home(std::filesystem::current_path()),
        in(console),
        channels(in, out),
        replies(channels),
        io(channels, replies),
        plot(channels),
        dialogue(io, plot) {
    std::filesystem::current_path(folder.path());
    // Label positions and title sizes in the expected records depend on the character size, so
    // every bench starts from the same one.
    plot.presetCharacterSize(plot::START_CHARACTER_SIZE);
  }
  // The body runs before any member is destroyed, so the working folder is left before folder goes
  // away.
  ~DialogueBench() { std::filesystem::current_path(home); }

  // Opens the scripted lines as the reply file and switches the reader to it; in this mode the
  // dialogue echoes replies, as the second test shows.
  void useReplyFile(const std::string& lines) {
    channels.openRead(records::REPLY_FILE, folder.file("replies.txt", lines));
    replies.useReplyFile();
  }
  // While the page is open its records may still sit in the channel buffer, so they are flushed
  // before the file is read.
  std::string plotFile(const std::string& name) {
    if (plot.isOpen()) channels.flush(records::PLOT_FILE);
    return readFile(folder.name(name));
  }
  // Everything the console has shown since the last call.
  std::string transcript() {
    // consumed is the output size at the previous call, so the first call returns everything shown
    // since construction.
    std::string shown = out.str().substr(consumed);
    consumed = out.str().size();
    return shown;
  }
  // Passes the current x and y, which some tests reassign between calls.
  void rcplt() { dialogue.RCPLT(x, y); }

  lenstest::TempFolder folder;
  std::filesystem::path home;
  std::istringstream in;
  std::ostringstream out;
  records::Channels channels;
  records::ReplyReader replies;
  records::DialogueIo io;
  plot::PlotDevice plot;
  graph::PlotDialogue dialogue;
  // Samples of y = x*x at x = -2..2; their ranges, -2..2 and 0..4, are the limits shown in X_HINT
  // and Y_HINT.
  std::vector<float> x{-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
  std::vector<float> y{4.0f, 1.0f, 0.0f, 1.0f, 4.0f};
  size_t consumed = 0;
};

// Text blank-filled to a field width.
std::string field(std::string text, size_t width) {
  // resize pads with blanks, or cuts the text if it is longer than width.
  text.resize(width, ' ');
  return text;
}

// LENS_FIXTURES is a path given at build time; fixtures hold the expected plot files.
std::string fixture(const std::string& name) {
  return readFile(std::string(LENS_FIXTURES) + "/graph/" + name);
}

const std::string X_HINT =
    " X axis limits:   -2.0000E+00   2.0000E+00\n Enter X axis: start,stop,label increment ";
const std::string Y_HINT =
    " Y axis limits:    0.0000E+00   4.0000E+00\n Enter Y axis: start,stop,label increment ";
// The two prompts run together because console replies are not echoed.
const std::string CURVE_PROMPTS =
    " Enter # of steps between data, Plot Pattern  Enter Pen Number ";

// Replies of a new layout: window -2..2 by 1 and 0..4 by 1, titles, no title
// lines, no legend.
const std::string NEW_LAYOUT =
    "-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\nn\nn\n0 1\n2\nn\n";

// getline drops each newline, and a final newline does not add an empty line.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// On a fresh bench there is no same-page question, and without a legend the frame's upper corner
// is at (9, 6.2).
TEST(RCPLT, FirstCallAsksForANewLayoutOnly) {
  DialogueBench bench(NEW_LAYOUT);
  bench.rcplt();
  EXPECT_EQ(bench.transcript(), X_HINT + Y_HINT + " Enter Plot File Name " +
                                    " Enter X axis title\n Enter Y axis title\n" +
                                    " Add Title?  Add Upper Title? " + CURVE_PROMPTS +
                                    " Label trace? ");
  EXPECT_EQ(bench.plotFile("face.plt"), fixture("rcplt_first_page.plt"));
  EXPECT_FLOAT_EQ(bench.plot.frame().x1, 9.0f);
  EXPECT_FLOAT_EQ(bench.plot.frame().y1, 6.2f);
}

// Each echo is padded to its field width: 40 for the file name, 76 for axis titles, 20 for yes/no
// answers. The x axis and curve numbers are echoed as typed, the y axis reply not at all. The plot
// file matches console mode.
TEST(RCPLT, ReplyFileModeEchoesEveryReplyButTheYAxis) {
  DialogueBench bench("");
  bench.useReplyFile(NEW_LAYOUT);
  bench.rcplt();
  EXPECT_EQ(bench.transcript(),
            X_HINT + " -2 2 1\n" + Y_HINT + " Enter Plot File Name " +
                field("face.plt", 40) + "\n Enter X axis title\n" + field("Radius", 76) +
                "\n Enter Y axis title\n" + field("Height", 76) + "\n Add Title? " +
                field("n", 20) + "\n Add Upper Title? " + field("n", 20) + "\n" +
                " Enter # of steps between data, Plot Pattern  0 1\n Enter Pen Number  2\n" +
                " Label trace? " + field("n", 20) + "\n");
  EXPECT_EQ(bench.plotFile("face.plt"), fixture("rcplt_first_page.plt"));
}

// The second call answers yes to the same page and uses pen 3 for a curve whose last point, 5,
// lies above the y stop of 4.
TEST(RCPLT, SamePageAddsOnlyPenCurveAndLegend) {
  DialogueBench bench(NEW_LAYOUT + "y\n0 1\n3\n");
  bench.rcplt();
  const std::string firstPage = bench.plotFile("face.plt");
  bench.transcript();
  bench.y = {0.0f, 1.0f, 2.0f, 3.0f, 5.0f};  // the last point lies above the window
  bench.rcplt();
  EXPECT_EQ(bench.transcript(), " Plot on Same Page? " + CURVE_PROMPTS);
  const std::string page = bench.plotFile("face.plt");
  // The first page's bytes stay unchanged; the second curve is appended after them.
  ASSERT_EQ(page.substr(0, firstPage.size()), firstPage);
  const auto added = linesOf(page.substr(firstPage.size()));
  // At least the pen select and one move.
  ASSERT_GE(added.size(), 2u);
  EXPECT_EQ(added.front(), "SP3;");
  for (const std::string& line : added) {
    EXPECT_TRUE(line.rfind("PU;PA", 0) == 0 || line.rfind("PD;PA", 0) == 0 || line == "SP3;")
        << line;
  }
  // The point above the window is drawn on the frame's top edge, 6.2 inches.
  EXPECT_NE(page.find(",  6298;", firstPage.size()), std::string::npos);
}

// Answers no to the same page and yes to the same layout, names a new file and keeps both titles;
// the new file repeats the first page byte for byte.
TEST(RCPLT, SameLayoutOpensANewFileWithTheOldWindow) {
  DialogueBench bench(NEW_LAYOUT + "n\ny\nsecond.plt\nn\nn\n0 1\n2\nn\n");
  bench.rcplt();
  bench.transcript();
  bench.rcplt();
  EXPECT_EQ(bench.transcript(), " Plot on Same Page?  Use same plot layout? " +
                                    std::string(" Enter Plot File Name ") +
                                    " Change lower title?  Change or add upper title? " +
                                    CURVE_PROMPTS + " Label trace? ");
  EXPECT_EQ(bench.plotFile("second.plt"), bench.plotFile("face.plt"));
}

// A lower title entered before is not asked afresh on the console: the editor shows it, "P//////X"
// keeps six columns and overtypes the seventh ("l" becomes "X"), and "E" ends. The upper title had
// no earlier text, so it is read as a whole line.
TEST(RCPLT, SameLayoutInConsoleModeEditsTheTitleEnteredBefore) {
  DialogueBench bench("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\ny\nFirst lens\nn\n0 1\n2\nn\n"
                      "n\ny\nsecond.plt\ny\nP//////X\nE\ny\nUpper\n0 1\n2\nn\n");
  bench.rcplt();
  bench.transcript();
  bench.rcplt();
  const std::string shown = "   " + field("First lens", 76) + "\n";
  const std::string edited = "   " + field("First Xens", 76) + "\n";
  EXPECT_EQ(bench.transcript(), " Plot on Same Page?  Use same plot layout? " +
                                    std::string(" Enter Plot File Name ") +
                                    " Change lower title? " + " Enter Lower Title\n" + shown +
                                    " /" + edited + " /" + " Change or add upper title? " +
                                    " Enter upper title \n" + CURVE_PROMPTS + " Label trace? ");
  const auto lines = linesOf(bench.plotFile("second.plt"));
  ASSERT_GE(lines.size(), 8u);
  // The last eight records are the two title lines, as traced in
  // TitleLinesAreDrawnLastTheUpperOneLarger.
  const auto last = lines.end() - 8;
  EXPECT_EQ(last[1], "LBFirst Xens");
  EXPECT_EQ(last[5], "LBUpper");
}

// Answering yes to the legend on the first curve narrows the frame to (8.7, 6.0). The second call
// replaces both trace labels with the editor's R command. The third call answers no to the label
// question, and the frame stays narrowed.
TEST(RCPLT, LegendOnTheFirstCurveNarrowsTheFrameForTheWholePage) {
  DialogueBench bench("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\nn\nn\n0 1\n2\n"
                      "y\n0123456789ABCDEFGHIJ\n0123456789abcdefghijKLMN\n"
                      "y\n0 2\n3\ny\nRsecond\nE\nRcurve\nE\n"
                      "y\n0 1\n4\nn\n");
  bench.rcplt();
  EXPECT_FLOAT_EQ(bench.plot.frame().x1, 8.7f);
  EXPECT_FLOAT_EQ(bench.plot.frame().y1, 6.0f);
  const std::string page = bench.plotFile("face.plt");
  // The legend texts are cut to 16 and 20 characters.
  EXPECT_NE(page.find("DI1.,0.;LB0123456789ABCDEF\n\x03\n"), std::string::npos);
  EXPECT_NE(page.find("DI1.,0.;LB0123456789abcdefghij\n\x03\n"), std::string::npos);
  bench.transcript();
  bench.rcplt();
  // Both trace labels were entered before, so the console opens the editor.
  const auto shown = [](const std::string& text) { return "   " + field(text, 76) + "\n /"; };
  EXPECT_EQ(bench.transcript(), " Plot on Same Page? " + CURVE_PROMPTS + " Label trace? " +
                                    " Enter upper trace label\n" + shown("0123456789ABCDEFGHIJ") +
                                    " /" + " Enter lower trace label\n" +
                                    shown("0123456789abcdefghijKLMN") + " /");
  EXPECT_NE(bench.plotFile("face.plt").find("DI1.,0.;LBsecond\n"), std::string::npos);
  bench.rcplt();
  EXPECT_EQ(bench.transcript(), " Plot on Same Page? " + CURVE_PROMPTS + " Label trace? ");
  EXPECT_FLOAT_EQ(bench.plot.frame().x1, 8.7f);
}

// After no legend on the first curve, later curves on the page skip the label question and the
// frame keeps its full width.
TEST(RCPLT, NoLegendOnTheFirstCurveSuppressesTheQuestionForThePage) {
  DialogueBench bench(NEW_LAYOUT + "y\n0 1\n3\n");
  bench.rcplt();
  bench.transcript();
  bench.rcplt();
  EXPECT_EQ(bench.transcript(), " Plot on Same Page? " + CURVE_PROMPTS);
  EXPECT_FLOAT_EQ(bench.plot.frame().x1, 9.0f);
}

// Solid pattern 1 without steps and without legend gives increment 0. A pattern of 2 or more,
// steps, or a legend each give 0.05.
TEST(RCPLT, PlotterIncrementFollowsPatternAndLegend) {
  struct Case {
    const char* curve;  // steps and pattern
    const char* legend;
    float increment;
  };
  for (const Case& c : {Case{"0 1", "n", 0.0f}, Case{"0 2", "n", 0.05f},
                        Case{"2 7", "n", 0.05f}, Case{"0 1", "y\nup\nlow", 0.05f}}) {
    DialogueBench bench("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\nn\nn\n" +
                        std::string(c.curve) + "\n2\n" + c.legend + "\n");
    bench.rcplt();
    EXPECT_FLOAT_EQ(bench.plot.patternStep(), c.increment) << c.curve << " " << c.legend;
  }
}

// Title lines come after all other records. The upper one is drawn with a size 1.5 times the one
// restored afterwards (0.190 * 1.5 = 0.285, 0.250 * 1.5 = 0.375).
TEST(RCPLT, TitleLinesAreDrawnLastTheUpperOneLarger) {
  DialogueBench bench("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\ny\nLower line\ny\nUpper line\n"
                      "0 1\n2\nn\n");
  bench.rcplt();
  const auto lines = linesOf(bench.plotFile("face.plt"));
  ASSERT_GE(lines.size(), 8u);
  // Anchor (1.614, 6.25) inches; the upper line one character height higher.
  const std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"PU;PA  1638,  6350;", "LBLower line", " \x03",
                                            "SI 0.285, 0.375;", "PU;PA  1638,  6503;",
                                            "LBUpper line", " \x03", "SI 0.190, 0.250;"}));
  EXPECT_FLOAT_EQ(bench.plot.characterSize().width, 0.114f);
  EXPECT_FLOAT_EQ(bench.plot.characterSize().height, 0.15f);
}

// With the reply "ok" the lower title is neither asked nor skipped, so its earlier text, here
// empty, is drawn as "LB".
TEST(RCPLT, UpperTitleAloneSitsOneCharacterHeightAboveTheAnchor) {
  // An answer in a reply file that is neither yes nor no draws the lower line
  // with the text last entered for it: here none, so an empty label.
  DialogueBench bench("");
  bench.useReplyFile("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\nok\ny\nUpper line\n"
                     "0 1\n2\nn\n");
  bench.rcplt();
  EXPECT_EQ(bench.transcript().find(" Enter Lower Title"), std::string::npos);
  auto lines = linesOf(bench.plotFile("face.plt"));
  std::vector<std::string> tail(lines.end() - 8, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"PU;PA  1638,  6350;", "LB", " \x03",
                                            "SI 0.285, 0.375;", "PU;PA  1638,  6503;",
                                            "LBUpper line", " \x03", "SI 0.190, 0.250;"}));

  // Answering no to the lower title leaves out its three records, so the page ends with the five
  // upper-title records.
  DialogueBench noLower("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\nn\ny\nUpper line\n"
                        "0 1\n2\nn\n");
  noLower.rcplt();
  lines = linesOf(noLower.plotFile("face.plt"));
  tail.assign(lines.end() - 5, lines.end());
  EXPECT_EQ(tail, (std::vector<std::string>{"SI 0.285, 0.375;", "PU;PA  1638,  6503;",
                                            "LBUpper line", " \x03", "SI 0.190, 0.250;"}));
}

// The records of a page other than moves, in drawing order.
std::vector<std::string> recordsBesideMoves(const std::string& page) {
  // Keeps every record that does not start with a pen-up or pen-down move, so only pens, sizes,
  // directions and labels remain.
  std::vector<std::string> kept;
  for (const std::string& line : linesOf(page)) {
    if (line.rfind("PU;PA", 0) != 0 && line.rfind("PD;PA", 0) != 0) kept.push_back(line);
  }
  return kept;
}

// The second call appends its pen, curve and legend after the first page's titles.
TEST(RCPLT, PageIsDrawnCurveFirstThenFurnitureThenTitles) {
  DialogueBench bench("-2 2 1\n0 4 1\nface.plt\nRadius\nHeight\ny\nLower line\ny\nUpper line\n"
                      "0 1\n2\ny\nparabola\ny = x*x\n"
                      "y\n0 3\n3\ny\nRline\nE\nRsteps\nE\n");
  bench.rcplt();
  bench.y = {0.0f, 1.0f, 2.0f, 3.0f, 5.0f};
  bench.rcplt();
  const std::vector<std::string> labels{"LB-2.0", " \x03", "LB-1.0", " \x03", "LB0.", " \x03",
                                        "LB1.0 ", " \x03", "LB2.0 ", " \x03", " DI0.,1.",
                                        "LB1.0 ", " \x03", "LB2.0 ", " \x03", "LB3.0 ", " \x03",
                                        "LB4.0 ", " \x03", " DI1.,0."};
  // The first curve and its legend come before the furniture, which is drawn in pen 1.
  std::vector<std::string> expected{"IN;", "SP2;",  // the first curve in its pen
                                    "SI 0.127, 0.167;", "DI1.,0.;LBparabola", "\x03",
                                    "DI1.,0.;LBy = x*x", "\x03", "SI 0.190, 0.250;",
                                    "SP1;"};  // frame, grid and ticks are moves only
  expected.insert(expected.end(), labels.begin(), labels.end());
  for (const char* line : {"LBRadius", " \x03", " DI0.,1.", "LBHeight", " \x03", " DI1.,0.",
                           "LBLower line", " \x03", "SI 0.285, 0.375;", "LBUpper line", " \x03",
                           "SI 0.190, 0.250;",
                           // the second curve: pen, curve and legend entry only
                           "SP3;", "SI 0.127, 0.167;", "DI1.,0.;LBline", "\x03",
                           "DI1.,0.;LBsteps", "\x03", "SI 0.190, 0.250;"}) {
    expected.emplace_back(line);
  }
  EXPECT_EQ(recordsBesideMoves(bench.plotFile("face.plt")), expected);
}

// After the page was closed, a yes to the same page prints a notice and goes on to the layout
// question. Keeping the layout gives a new file identical to the first.
TEST(RCPLT, SamePageAfterThePlotFileWasClosedStartsANewPage) {
  DialogueBench bench(NEW_LAYOUT + "y\ny\nnext.plt\nn\nn\n0 1\n2\nn\n");
  bench.rcplt();
  bench.plot.closePage();  // as the lens picture does at its end
  bench.transcript();
  bench.rcplt();
  const std::string notice = " The plot file is closed; the curve goes on a new page\n";
  EXPECT_EQ(bench.transcript(), " Plot on Same Page? " + notice + " Use same plot layout? " +
                                    " Enter Plot File Name " +
                                    " Change lower title?  Change or add upper title? " +
                                    CURVE_PROMPTS + " Label trace? ");
  EXPECT_EQ(bench.plotFile("next.plt"), bench.plotFile("face.plt"));
}

// With fewer than two samples the call only prints a notice, opens no plot file and remembers
// nothing.
TEST(RCPLT, FewerThanTwoSamplesAreNotPlotted) {
  DialogueBench bench(NEW_LAYOUT);
  bench.x = {1.0f};
  bench.y = {2.0f};
  bench.rcplt();
  EXPECT_EQ(bench.transcript(), " Not enough points for a graph; nothing plotted\n");
  EXPECT_FALSE(bench.plot.isOpen());
  // Nothing was remembered: the next call is still the first of the run.
  bench.x = {-2.0f, -1.0f, 0.0f, 1.0f, 2.0f};
  bench.y = {4.0f, 1.0f, 0.0f, 1.0f, 4.0f};
  bench.rcplt();
  EXPECT_EQ(bench.plotFile("face.plt"), fixture("rcplt_first_page.plt"));
}

// The dialogue still asks every question, then reports the curve not drawn. The file was opened
// and has its start records.
TEST(RCPLT, AWindowThatCannotBeDrawnIsReportedAndTheDialogueEnds) {
  // Equal start and stop on the x axis, a zero y increment, negative steps.
  DialogueBench bench("1 1 0\n0 4 0\nface.plt\nRadius\nHeight\nn\nn\n-1 1\n2\nn\n");
  bench.rcplt();
  const std::string shown = bench.transcript();
  EXPECT_NE(shown.find(" Label trace?  Curve not drawn"), std::string::npos) << shown;
  EXPECT_EQ(bench.plotFile("face.plt").rfind("IN;\nSP2;\n", 0), 0u);
}

}  // namespace
