/*
 * Drives picture::LENPIC through scripted replies and checks the HP-GL plot file it writes and the
 * console text it shows. PictureSession joins an in-memory console to the reply reader, dialogue
 * I/O and plot device, then hands LENPIC the first M entries of each face array. Replies come
 * either as console input or from a reply file, and in both cases the plot file name comes first.
 * The numberedRays lens puts ray k at page height k - (M + 1) / 2 inches at scale 1, with the feed
 * at the origin and a horizontal axis, so raysDrawn can tell which rays a selection or series
 * drew. Replies follow the order plot file, scale, feed location, pen, orientation, ray choice,
 * output plane, pen, then ray numbers or a modulo.
 */
#include <gtest/gtest.h>

#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue_design/lens_profile.h"
#include "hp2xx.h"
#include "picture/lenpic.h"
#include "plot/plot_device.h"
#include "temp_folder.h"

namespace {

using lenstest::readFile;

// The three-entry lens of the worked example (flat inner face, N = 2).
std::unique_ptr<dialogue_design::LensProfile> threeEntryLens() {
  auto lens = std::make_unique<dialogue_design::LensProfile>();
  // The inner face is flat at z = 10 across radii -10 to 10; the outer face reaches z = 19.570 on
  // the axis and is symmetric about it.
  const float z1[] = {10.0f, 10.0f, 10.0f};
  const float r1[] = {-10.0f, 0.0f, 10.0f};
  const float z2[] = {12.042f, 19.570f, 12.042f};
  const float r2[] = {-11.006f, 0.0f, 11.006f};
  // Entries are indexed from 1, so entry k of each face comes from element k - 1 of the local
  // arrays.
  for (int32_t k = 1; k <= 3; ++k) {
    lens->Z1(k) = z1[k - 1];
    lens->R1(k) = r1[k - 1];
    lens->Z2(k) = z2[k - 1];
    lens->R2(k) = r2[k - 1];
  }
  lens->N = 2;
  return lens;
}

// A lens whose ray k crosses both faces at radius k - (M + 1) / 2 and whose
// faces lie at z = 1 and z = 2, so a ray is known by its first pen-down move
// at scale 1 with the feed at the origin.
std::unique_ptr<dialogue_design::LensProfile> numberedRays(int32_t M) {
  auto lens = std::make_unique<dialogue_design::LensProfile>();
  for (int32_t k = 1; k <= M; ++k) {
    lens->Z1(k) = 1.0f;
    lens->Z2(k) = 2.0f;
    // Both faces share the radius, so each ray runs parallel to the axis between the faces; for M
    // = 5 the radii are -2, -1, 0, 1, 2, since (M + 1) / 2 = 3.
    lens->R1(k) = lens->R2(k) = static_cast<float>(k - (M + 1) / 2);
  }
  lens->N = (M + 1) / 2;
  return lens;
}

// Members are built in declaration order, each from those above it, and the plot file lives in a
// fresh temporary folder.
struct PictureSession {
  lenstest::TempFolder folder;
  std::istringstream in;
  std::ostringstream console;
  records::Channels channels{in, console};
  records::ReplyReader replies{channels};
  records::DialogueIo io{channels, replies};
  plot::PlotDevice device{channels};
  std::string file = folder.name("lens.plt");

  // Replies after the plot file name, from the console.
  void draw(const dialogue_design::LensProfile& lens, int32_t M, const std::string& replyLines) {
    // The plot file name is the first reply; str() replaces whatever input an earlier draw left.
    in.str(file + "\n" + replyLines);
    run(lens, M);
  }
  // The same replies from a reply file.
  void drawFromReplyFile(const dialogue_design::LensProfile& lens, int32_t M,
                         const std::string& replyLines) {
    // The reply file also starts with the plot file name; useReplyFile then makes the reader take
    // replies from it, and those replies are echoed on the console.
    channels.openRead(records::REPLY_FILE, folder.file("replies.txt", file + "\n" + replyLines));
    replies.useReplyFile();
    run(lens, M);
  }
  void run(const dialogue_design::LensProfile& lens, int32_t M) {
    const auto entries = [M](const dialogue_design::Entries& a) {
      // LENPIC gets exactly the first M entries of each array, whatever Entries holds beyond them.
      return std::span(a.data(), static_cast<size_t>(M));
    };
    // The arguments go radius before z for each face: R1, Z1, R2, Z2.
    picture::LENPIC(io, device, entries(lens.R1), entries(lens.Z1), entries(lens.R2),
                    entries(lens.Z2));
  }
  std::string plotted() const { return readFile(file); }
};

// Rays drawn, in order, read back from the numberedRays lens at scale 1:
// each ray starts with a pen-up move to the feed at the origin.
std::vector<int32_t> raysDrawn(const std::string& plotText, int32_t M) {
  std::vector<std::string> lines;
  std::istringstream in(plotText);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  std::vector<int32_t> rays;
  // Stopping at i + 1 < size guarantees that the record after each origin pen-up exists.
  for (size_t i = 0; i + 1 < lines.size(); ++i) {
    if (lines[i] != "PU;PA     0,     0;") continue;
    // Characters 12 to 17 of a record such as "PD;PA  1016,  2032;" are the y field, here "
    // 2032"; 2032 / 1016 gives 2 inches, the ray's radius at scale 1.
    const int32_t units = std::stoi(lines[i + 1].substr(12, 6));
    // Adding back (M + 1) / 2 turns the radius into the ray number: for M = 5, ray 1 has y =
    // -2032, so -2 + 3 = 1; the division is exact because every radius is a whole number of
    // inches.
    rays.push_back(units / 1016 + (M + 1) / 2);
  }
  return rays;
}

// Adjacent literals join into one string, and the prompts carry no line breaks of their own, so on
// the console they run together; the only break follows "   3 Ray paths".
const char* const PROMPTS_TO_RAY_CHOICE =
    " Picture of lens design; Enter plot file "
    " Enter scale factor "
    " Enter location of feed on plot "
    " Enter pen "
    " Enter orientation of axis: 1 Hor., 2 Vert. "
    "   3 Ray paths\n"
    " Pick rays: 0 none, 1 selected, 2 even spaced series ";

TEST(LensPicture, WorkedExampleGivesTheMoveList) {
  auto lens = threeEntryLens();
  PictureSession session;
  // Scale 0.1, feed at (1, 4), outline pen 1, horizontal axis, selected rays, output plane 25, ray
  // pen 2, ray 3, then 0 to end the selection.
  session.draw(*lens, 3, "0.1\n1 4\n1\n1\n1\n25\n2\n3\n0\n");
  EXPECT_EQ(session.plotted(), readFile(LENS_FIXTURES "/picture/worked_example.plt"));
  // pageOpenedBefore stays true after the close, so it shows that a plot file was opened at all.
  EXPECT_FALSE(session.device.isOpen()) << "the picture closes its plot file";
  EXPECT_TRUE(session.device.pageOpenedBefore());
}

TEST(LensPicture, ConsoleDialogueShowsThePromptsWithoutEchoes) {
  auto lens = threeEntryLens();
  PictureSession session;
  session.draw(*lens, 3, "0.1\n1 4\n1\n1\n1\n25\n2\n3\n0\n");
  // Console replies are not echoed, so only prompts appear; the last one is the ray-number prompt
  // that took the 0.
  EXPECT_EQ(session.console.str(), std::string(PROMPTS_TO_RAY_CHOICE) +
                                       " Enter location of output plane (unscaled) "
                                       " Enter pen "
                                       " Enter ray number (0 terminates) "
                                       " Enter ray number (0 terminates) ");
}

TEST(LensPicture, ReplyFileRepliesAreEchoedButNotThePlotFileName) {
  auto lens = threeEntryLens();
  PictureSession session;
  session.drawFromReplyFile(*lens, 3, "0.1\n1 4\n1\n1\n1\n25\n2\n3\n0\n");
  EXPECT_EQ(session.plotted(), readFile(LENS_FIXTURES "/picture/worked_example.plt"));
  // Each reply from the file is echoed after its prompt, followed by a line break; only the plot
  // file name gets no echo.
  EXPECT_EQ(session.console.str(),
            " Picture of lens design; Enter plot file "
            " Enter scale factor  0.1\n"
            " Enter location of feed on plot  1 4\n"
            " Enter pen  1\n"
            " Enter orientation of axis: 1 Hor., 2 Vert.  1\n"
            "   3 Ray paths\n"
            " Pick rays: 0 none, 1 selected, 2 even spaced series  1\n"
            " Enter location of output plane (unscaled)  25\n"
            " Enter pen  2\n"
            " Enter ray number (0 terminates)  3\n"
            " Enter ray number (0 terminates)  0\n");
}

TEST(LensPicture, AnyOrientationButOnePutsTheAxisUpThePage) {
  auto lens = threeEntryLens();
  const std::string vertical = readFile(LENS_FIXTURES "/picture/vertical_axis.plt");
  // Only 1 gives a horizontal axis; every other value, including 0, 3 and negatives, draws like 2.
  for (const char* orientation : {"2", "0", "3", "-1"}) {
    PictureSession session;
    session.draw(*lens, 3, std::string("0.1\n1 4\n1\n") + orientation + "\n1\n25\n2\n3\n0\n");
    EXPECT_EQ(session.plotted(), vertical) << "orientation " << orientation;
  }
}

bool endsWith(const std::string& text, const std::string& tail) {
  // The size check comes first so that text.size() - tail.size() cannot wrap around as an unsigned
  // value.
  return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

TEST(LensPicture, NoRaysMeansNoOutputPlaneQuestion) {
  auto lens = threeEntryLens();
  const std::string worked = readFile(LENS_FIXTURES "/picture/worked_example.plt");
  // The outline is everything before the ray pen is selected: the feed cross and both faces.
  const std::string outline = worked.substr(0, worked.find("SP2;"));
  // A choice of 0 or below ends the dialogue right after the choice, with no plane, pen or ray
  // prompt after it.
  for (const std::string choice : {"0", "-2"}) {
    PictureSession session;
    session.drawFromReplyFile(*lens, 3, "0.1\n1 4\n1\n1\n" + choice + "\n");
    EXPECT_EQ(session.plotted(), outline) << "choice " << choice;
    EXPECT_TRUE(endsWith(session.console.str(),
                         " Pick rays: 0 none, 1 selected, 2 even spaced series  " + choice + "\n"))
        << session.console.str();
    EXPECT_FALSE(session.device.isOpen());
  }
}

TEST(LensPicture, UnknownRayChoiceAsksPlaneAndPenButDrawsNoRay) {
  auto lens = threeEntryLens();
  const std::string worked = readFile(LENS_FIXTURES "/picture/worked_example.plt");
  PictureSession session;
  session.drawFromReplyFile(*lens, 3, "0.1\n1 4\n1\n1\n3\n25\n2\n");
  // The + 5 keeps "SP2;\n": choice 3 still selects the ray pen but writes no move after it.
  EXPECT_EQ(session.plotted(), worked.substr(0, worked.find("SP2;") + 5));
  EXPECT_TRUE(endsWith(session.console.str(),
                       " Enter location of output plane (unscaled)  25\n Enter pen  2\n"))
      << session.console.str();
}

TEST(LensPicture, EvenlySpacedSeries) {
  struct Case {
    int32_t M;
    int32_t modulo;
    std::vector<int32_t> rays;
  };
  const Case cases[] = {
      {5, 1, {1, 2, 3, 4, 5}}, {5, 2, {1, 3, 5}}, {3, 2, {1, 3}}, {5, 3, {1, 4}},
      {5, 5, {1}},             {5, 9, {1}},       {1, 1, {1}},    {5, 2147483647, {1}},
  };
  for (const Case& c : cases) {
    auto lens = numberedRays(c.M);
    PictureSession session;
    // Scale 1 with the feed at the origin lets raysDrawn read the ray numbers; choice 2 asks for
    // the modulo after plane 3 and pen 2.
    session.draw(*lens, c.M, "1\n0 0\n1\n1\n2\n3\n2\n" + std::to_string(c.modulo) + "\n");
    EXPECT_EQ(raysDrawn(session.plotted(), c.M), c.rays)
        << "M " << c.M << ", modulo " << c.modulo;
  }
}

TEST(LensPicture, RayBlockRunsFeedFacesAndOutputPlane) {
  auto lens = numberedRays(5);
  PictureSession session;
  // Ray 5 of five has radius 5 - 3 = 2, so y stays at 2032 while x passes the face at z = 1, the
  // face at z = 2 and the output plane at z = 3.
  session.draw(*lens, 5, "1\n0 0\n1\n1\n1\n3\n2\n5\n0\n");
  const std::string text = session.plotted();
  EXPECT_EQ(text.substr(text.find("SP2;")),
            "SP2;\n"
            "PU;PA     0,     0;\n"
            "PD;PA  1016,  2032;\n"
            "PD;PA  2032,  2032;\n"
            "PD;PA  3048,  2032;\n");
}

TEST(LensPicture, OutputPlaneBeforeTheFaceRunsBackAlongTheRay) {
  auto lens = numberedRays(3);
  PictureSession session;
  session.draw(*lens, 3, "1\n0 0\n1\n1\n1\n0.5\n2\n3\n0\n");
  const std::string text = session.plotted();
  // Each record here is 20 characters long, so this is the last one: with the plane at 0.5, before
  // both faces, the final move runs back to x = 508 at ray 3's height of 1016.
  EXPECT_EQ(text.substr(text.size() - 20), "PD;PA   508,  1016;\n");
}

TEST(LensPicture, RayNumberAboveTheLastEntryIsRefusedAndAskedAgain) {
  auto lens = numberedRays(3);
  PictureSession session;
  // Ray 4 exceeds M = 3 and is refused, so only ray 2 is drawn.
  session.drawFromReplyFile(*lens, 3, "1\n0 0\n1\n1\n1\n3\n2\n4\n2\n0\n");
  EXPECT_EQ(raysDrawn(session.plotted(), 3), std::vector<int32_t>{2});
  const std::string console = session.console.str();
  EXPECT_NE(console.find(" Enter ray number (0 terminates)  4\n"
                         " No ray 4; rays are numbered 1 to 3\n"
                         " Enter ray number (0 terminates)  2\n"
                         " Enter ray number (0 terminates)  0\n"),
            std::string::npos)
      << console;
}

TEST(LensPicture, ModuloBelowOneIsRefusedAndAskedAgain) {
  auto lens = numberedRays(5);
  PictureSession session;
  // The replies 0 and -2 are each refused with a notice before 2 is taken, which gives rays 1, 3
  // and 5.
  session.drawFromReplyFile(*lens, 5, "1\n0 0\n1\n1\n2\n3\n2\n0\n-2\n2\n");
  EXPECT_EQ(raysDrawn(session.plotted(), 5), (std::vector<int32_t>{1, 3, 5}));
  const std::string console = session.console.str();
  EXPECT_NE(console.find(" Enter modulo on rays  0\n"
                         " The modulo must be 1 or more\n"
                         " Enter modulo on rays  -2\n"
                         " The modulo must be 1 or more\n"
                         " Enter modulo on rays  2\n"),
            std::string::npos)
      << console;
}

TEST(LensPicture, RepliesRunningOutWhileAskingAgainStopTheRun) {
  auto lens = numberedRays(5);
  PictureSession session;
  // After modulo 0 is refused, no reply is left for the repeated question, and reading past the
  // end throws IoError rather than asking forever.
  EXPECT_THROW(session.drawFromReplyFile(*lens, 5, "1\n0 0\n1\n1\n2\n3\n2\n0\n"),
               records::IoError);
}

TEST(LensPicture, LaterDrawingNeedsANewPlotFile) {
  auto lens = threeEntryLens();
  PictureSession session;
  session.draw(*lens, 3, "0.1\n1 4\n1\n1\n0\n");
  const std::string picture = session.plotted();
  // LENPIC has closed the plot file, so this pen and move only produce a console notice.
  session.device.PPEN(3);
  session.device.MOVEAP(+1, 5.0f, 5.0f);
  EXPECT_EQ(session.plotted(), picture) << "nothing is added to the closed picture";
  EXPECT_NE(session.console.str().find(
                " Plot file is closed; drawing skipped until a new plot file is opened\n"),
            std::string::npos);
  const std::string next = session.folder.name("next.plt");
  // A new plot file restarts output with its own IN; record, and the pen record follows in it.
  session.device.PINITF(2, next);
  session.device.PPEN(3);
  session.device.closePage();
  EXPECT_EQ(readFile(next), "IN;\nSP3;\n");
}

TEST(LensPicture, HpglReaderRendersThePicture) {
  LENS_REQUIRE_HP2XX();
  auto lens = threeEntryLens();
  PictureSession session;
  // Choice 2 with modulo 1 draws all three rays, so the rendering covers the outline and every
  // ray.
  session.draw(*lens, 3, "0.1\n1 4\n1\n1\n2\n25\n2\n1\n");
  EXPECT_TRUE(lenstest::renderedCleanly(lenstest::renderWithHp2xx(session.folder, session.file)));
}

}  // namespace
