// The aperture analysis on hand-made design tables, so that its figures can be
// checked against closed forms and plainly written integrals.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "dialogue/aperture.h"
#include "plot/plot_device.h"
#include "temp_folder.h"

namespace {

using dialogue_design::DesignResult;
using dialogue::ApertureWork;
using lenstest::readFile;
using lenstest::TempFolder;

// A design table whose ray i leaves the feed at theta(rho) and the lens at
// rho = (i-1) R / (N-1), mirrored about entry N as the design writes it. The
// aperture radii are evenly spaced, as for a design of a given outer face.
std::unique_ptr<DesignResult> profileOf(int32_t N, float R, float D,
                                        const std::function<double(double)>& theta) {
  auto design = std::make_unique<DesignResult>();
  design->lens.side = 2;
  design->N = N;
  design->traced = N;
  dialogue_design::LensProfile* p = &design->profile;
  p->N = N;
  p->R = R;
  p->D = D;
  for (int32_t i = 1; i <= N; ++i) {
    const float rho = static_cast<float>(i - 1) * R / static_cast<float>(N - 1);
    const double t = theta(rho);
    const float length = D;  // any distance along the ray gives the same angle
    p->R1(N + i - 1) = static_cast<float>(length * std::sin(t));
    p->Z1(N + i - 1) = static_cast<float>(length * std::cos(t));
    p->R2(N + i - 1) = rho;
    p->Z2(N + i - 1) = D + 1.0f;
    p->R1(N - i + 1) = -p->R1(N + i - 1);
    p->Z1(N - i + 1) = p->Z1(N + i - 1);
    p->R2(N - i + 1) = -rho;
    p->Z2(N - i + 1) = p->Z2(N + i - 1);
  }
  return design;
}

// Rays that leave the lens where they would cross a screen at distance F: the
// isotropic density falls as F / (F^2 + rho^2)^1.5.
std::unique_ptr<DesignResult> screenProfile(int32_t N = 101, float R = 10.0f, float F = 20.0f) {
  return profileOf(N, R, F, [F](double rho) { return std::atan(rho / F); });
}

// 1 - cos(theta) = c rho^2 / 2 spreads equal power over equal areas: a uniform
// density c, whatever the scale of rho.
std::unique_ptr<DesignResult> uniformProfile(float R, float c) {
  return profileOf(101, R, 2.0f * R,
                   [c](double rho) { return std::acos(1.0 - c * rho * rho / 2.0); });
}

// Keeps a copy of the output file each time the console receives a taper record.
class WatchingConsole : public std::stringbuf {
 public:
  explicit WatchingConsole(std::string outputFile) : outputFile_(std::move(outputFile)) {}
  std::vector<std::string> fileAtConsoleRecord;

 protected:
  std::streamsize xsputn(const char* s, std::streamsize n) override {
    if (std::string_view(s, static_cast<size_t>(n)).find("Amplitude Taper Loss") !=
        std::string_view::npos) {
      fileAtConsoleRecord.push_back(readFile(outputFile_));
    }
    return std::stringbuf::xsputn(s, n);
  }

 private:
  std::string outputFile_;
};

// The analysis dialogue with its console replies and an output file.
struct Session {
  TempFolder folder;
  std::istringstream in;
  WatchingConsole consoleBuffer{folder.name("lens.out")};
  std::ostream out{&consoleBuffer};
  records::Channels channels{in, out};
  records::ReplyReader replies{channels};
  records::DialogueIo io{channels, replies};
  plot::PlotDevice plot{channels};
  graph::PlotDialogue plots{io, plot};
  std::unique_ptr<ApertureWork> work = std::make_unique<ApertureWork>();

  explicit Session(const std::string& consoleReplies) : in(consoleReplies) {
    channels.openWrite(records::OUTPUT_FILE, folder.name("lens.out"));
  }
  // Replies from a reply file instead, echoed on the console.
  static std::unique_ptr<Session> withReplyFile(const std::string& replyLines) {
    auto s = std::make_unique<Session>("");
    s->channels.openRead(records::REPLY_FILE, s->folder.file("replies.txt", replyLines));
    s->replies.useReplyFile();
    return s;
  }
  // Set-up and dialogue, as the main loop runs them after a design.
  void run(const DesignResult& design) {
    dialogue::apertureSetUp(design, *work);
    dialogue::apertureAnalysis(io, design, *work, plots);
    channels.close(records::OUTPUT_FILE);
  }
  std::string console() const { return consoleBuffer.str(); }
  std::string outputFile() const { return readFile(folder.name("lens.out")); }
};

std::string record(const std::string& loss, const std::string& bw, const std::string& level,
                   const std::string& taper) {
  return "\n Amplitude Taper Loss = " + loss + "\n Feed Beamwidth =       " + bw +
         "\n Beamwidth Level dB =   " + level + "\n Aperture Taper dB =    " + taper + "\n";
}

// The four numbers of each taper record in a text, in order.
struct Printed {
  float loss, bw, level, taper;
};
std::vector<Printed> printedRecords(const std::string& text) {
  std::vector<Printed> found;
  const auto field = [&](size_t from, const std::string& label) {
    const size_t at = text.find(label, from);
    return std::stof(text.substr(at + label.size(), 7));
  };
  for (size_t at = text.find(" Amplitude Taper Loss = "); at != std::string::npos;
       at = text.find(" Amplitude Taper Loss = ", at + 1)) {
    found.push_back({field(at, " Amplitude Taper Loss = "), field(at, " Feed Beamwidth =       "),
                     field(at, " Beamwidth Level dB =   "), field(at, " Aperture Taper dB =    ")});
  }
  return found;
}

// Taper loss and aperture taper of a density over radius 0..R, by a fine
// trapezoid rule in double precision.
struct Reference {
  double loss, taper;
};
Reference referenceFigures(const std::function<double(double)>& density, double R) {
  const int steps = 20000;
  double amplitude = 0.0, power = 0.0, area = 0.0;
  double strongest = 0.0, weakest = HUGE_VAL;
  for (int k = 0; k <= steps; ++k) {
    const double u = static_cast<double>(k) / steps;
    const double weight = (k == 0 || k == steps) ? 0.5 : 1.0;
    const double d = density(u * R);
    amplitude += weight * std::sqrt(d) * u;
    power += weight * d * u;
    area += weight * u;
    strongest = std::max(strongest, d);
    weakest = std::min(weakest, d);
  }
  return {10.0 * std::log10(amplitude * amplitude / (area * power)),
          10.0 * std::log10(strongest / weakest)};
}

// The screen's density for a feed of beamwidth BW at level LEVEL.
std::function<double(double)> screenDensity(double F, double BW, double LEVEL) {
  const double pi = std::acos(-1.0);
  const double n =
      BW > 0.0 ? -std::fabs(LEVEL) / (10.0 * std::log10(std::cos(BW * pi / 180.0 / 4.0))) : 0.0;
  return [=](double rho) {
    const double theta = std::atan(rho / F);
    return std::pow(std::cos(theta / 2.0), n) * F / std::pow(F * F + rho * rho, 1.5);
  };
}

TEST(SubtendedAngle, PrintedBeforeTheQuestion) {
  struct Case {
    float R, D;
    const char* printed;
  };
  for (const Case c : {Case{10.0f, 10.0f, "  90.00"}, Case{6.0f, 10.0f, "  61.93"},
                       Case{0.0f, 0.0f, "   0.00"}}) {
    Session s("n\n");
    auto design = screenProfile();
    design->lens.side = 1;  // the rim the feed sees is the given one
    design->profile.R = c.R;
    design->profile.D = c.D;
    s.run(*design);
    EXPECT_EQ(s.console(), std::string(" Lens Subtended Angle at Feed: ") + c.printed +
                               "\n Aperture Distribution? ");
    EXPECT_EQ(s.outputFile(), "");
  }
}

TEST(FeedExponent, EdgeLevelAtHalfTheBeamwidth) {
  EXPECT_NEAR(dialogue::feedExponent(30.0f, -10.0f), 267.99f, 0.01f);
  EXPECT_NEAR(dialogue::feedExponent(60.0f, -10.0f), 66.42f, 0.01f);
  EXPECT_EQ(dialogue::feedExponent(30.0f, 10.0f), dialogue::feedExponent(30.0f, -10.0f));
  EXPECT_EQ(dialogue::feedExponent(30.0f, 0.0f), 0.0f);
}

TEST(TaperRecord, IsotropicFeedOnTheScreenMatchesItsClosedForm) {
  // Closed forms for F = 20, R = 10: taper 15 log10(1 + R^2/F^2) = 1.45 dB and
  // loss 10 log10(2 I1^2 / I2) = -0.01 dB, with
  // I1 = 2 ((F^2 + R^2)^0.25 - F^0.5) / R^2 and I2 = (1/F - (F^2 + R^2)^-0.5) / R^2.
  const double F = 20.0, R = 10.0;
  const double I1 = 2.0 * (std::pow(F * F + R * R, 0.25) - std::sqrt(F)) / (R * R);
  const double I2 = (1.0 / F - 1.0 / std::sqrt(F * F + R * R)) / (R * R);
  ASSERT_NEAR(10.0 * std::log10(2.0 * I1 * I1 / I2), -0.0100, 0.0005);
  ASSERT_NEAR(15.0 * std::log10(1.0 + R * R / (F * F)), 1.4537, 0.0005);

  const auto s = Session::withReplyFile("y\n0 0\nn\nn\n");
  s->run(*screenProfile());
  EXPECT_EQ(s->outputFile(), record("  -0.01", "   0.00", "   0.00", "   1.45"));
  const std::string y = "y" + std::string(19, ' ') + "\n";
  const std::string n = "n" + std::string(19, ' ') + "\n";
  EXPECT_EQ(s->console(), " Lens Subtended Angle at Feed:   53.13\n Aperture Distribution? " + y +
                              " Enter Feed Beamwidth (0 for isol), Level dB  0 0\n" +
                              record("  -0.01", "   0.00", "   0.00", "   1.45") + " Plot? " + n +
                              " Another feed beamwidth? " + n);
}

TEST(TaperRecord, ShapedFeedsAgreeWithAPlainIntegral) {
  // A closer screen so that the feed shapes the aperture strongly.
  const float F = 8.0f;
  struct Case {
    float BW, LEVEL;
  };
  for (const Case c : {Case{30.0f, -10.0f}, Case{60.0f, -10.0f}, Case{90.0f, -3.0f},
                       Case{120.0f, -20.0f}}) {
    Session s("y\n" + std::to_string(c.BW) + " " + std::to_string(c.LEVEL) + "\nn\nn\n");
    s.run(*screenProfile(101, 10.0f, F));
    const auto printed = printedRecords(s.outputFile());
    ASSERT_EQ(printed.size(), 1u);
    const Reference expected = referenceFigures(screenDensity(F, c.BW, c.LEVEL), 10.0);
    EXPECT_NEAR(printed[0].loss, expected.loss, 0.006) << "BW " << c.BW;
    // The spline's natural end condition bends the edge slope by a few
    // hundredths of a dB in the taper, which compares two single samples.
    EXPECT_NEAR(printed[0].taper, expected.taper, 0.03) << "BW " << c.BW;
    EXPECT_EQ(printed[0].bw, c.BW);
    EXPECT_EQ(printed[0].level, c.LEVEL);
  }
}

TEST(TaperRecord, IsotropicCasesShareTheFiguresButPrintTheirReplies) {
  // BW <= 0 is isotropic, and so is any beamwidth at level 0; only |LEVEL| counts.
  const std::vector<std::pair<std::string, std::string>> isotropic = {
      {"0 0", "   0.00   0.00"}, {"-5 3", "  -5.00   3.00"}, {"30 0", "  30.00   0.00"}};
  const std::vector<std::pair<std::string, std::string>> shaped = {
      {"40 -10", "  40.00 -10.00"}, {"40 10", "  40.00  10.00"}};
  for (const auto& group : {isotropic, shaped}) {
    std::vector<Printed> figures;
    for (const auto& [reply, shown] : group) {
      Session s("y\n" + reply + "\nn\nn\n");
      s.run(*screenProfile(101, 10.0f, 8.0f));
      const std::string file = s.outputFile();
      const auto printed = printedRecords(file);
      ASSERT_EQ(printed.size(), 1u) << reply;
      EXPECT_NE(file.find(" Feed Beamwidth =       " + shown.substr(0, 7) + "\n"),
                std::string::npos)
          << reply;
      EXPECT_NE(file.find(" Beamwidth Level dB =   " + shown.substr(7) + "\n"), std::string::npos)
          << reply;
      figures.push_back(printed[0]);
    }
    for (const Printed& p : figures) {
      EXPECT_EQ(p.loss, figures[0].loss);
      EXPECT_EQ(p.taper, figures[0].taper);
    }
  }
}

TEST(TaperRecord, UniformDensityHasNoLossAndNoTaperAtAnyScale) {
  // c = 0.5 on R = 1 gives density 0.5; on R = 0.01 with c = 5000, density
  // 5000 everywhere, and beyond that at R = 0.001.
  struct Case {
    float R, c;
  };
  for (const Case u : {Case{1.0f, 0.5f}, Case{0.01f, 5000.0f}, Case{0.001f, 500000.0f}}) {
    Session s("y\n0 0\nn\nn\n");
    s.run(*uniformProfile(u.R, u.c));
    EXPECT_EQ(s.outputFile(), record("   0.00", "   0.00", "   0.00", "   0.00")) << "R " << u.R;
  }
}

TEST(TaperRecord, WrittenToTheOutputFileBeforeTheConsole) {
  Session s("y\n30 -10\nn\ny\n60 -10\nn\nn\n");
  s.run(*screenProfile());
  const std::string file = s.outputFile();
  const size_t second = file.find("\n Amplitude", 1);
  ASSERT_EQ(s.consoleBuffer.fileAtConsoleRecord.size(), 2u);
  EXPECT_EQ(s.consoleBuffer.fileAtConsoleRecord[0], file.substr(0, second));
  EXPECT_EQ(s.consoleBuffer.fileAtConsoleRecord[1], file);
}

TEST(TaperRecord, AnotherBeamwidthStartsFromFreshDensities) {
  Session twice("y\n30 -10\nn\ny\n0 0\nn\nn\n");
  twice.run(*screenProfile());
  Session once("y\n0 0\nn\nn\n");
  once.run(*screenProfile());
  const std::string both = twice.outputFile();
  ASSERT_EQ(printedRecords(both).size(), 2u);
  EXPECT_EQ(both.substr(both.find("\n Amplitude", 1)), once.outputFile());
  // The subtended angle is shown once; the densities are left in dB below the strongest.
  const std::string console = twice.console();
  EXPECT_EQ(console.find("Subtended"), console.rfind("Subtended"));
  float strongest = -1.0e9f;
  for (int32_t i = 1; i <= twice.work->N; ++i) {
    EXPECT_LE(twice.work->dens(i), 0.0f);
    strongest = std::max(strongest, twice.work->dens(i));
  }
  EXPECT_EQ(strongest, 0.0f);
}

TEST(TaperRecord, RepliesFromTheReplyFileAreEchoed) {
  const auto s = Session::withReplyFile("yes\n30, -10\nno\nno\n");
  s->run(*screenProfile());
  const std::string console = s->console();
  EXPECT_NE(console.find(" Aperture Distribution? yes" + std::string(17, ' ') + "\n"),
            std::string::npos);
  EXPECT_NE(console.find(" Enter Feed Beamwidth (0 for isol), Level dB  30 -10\n\n Amplitude"),
            std::string::npos);
  EXPECT_NE(console.find(" Plot? no" + std::string(18, ' ') + "\n Another feed beamwidth? no"),
            std::string::npos);
}

TEST(TaperRecord, FeedsWithoutAPatternAreAskedAgain) {
  // 360 degrees and beyond, and a beamwidth so narrow that its exponent is infinite.
  const auto s = Session::withReplyFile("y\n360 -10\n400 -3\n1e-9 -10\n1e-9 0\n30 -10\nn\nn\n");
  s->run(*screenProfile());
  const std::string console = s->console();
  const std::string prompt = " Enter Feed Beamwidth (0 for isol), Level dB ";
  const std::string wide = " Feed Beamwidth must be less than 360 degrees\n";
  const std::string narrow = " No feed pattern for this beamwidth and level\n";
  EXPECT_NE(console.find(prompt + " 360 -10\n" + wide + prompt + " 400 -3\n" + wide + prompt +
                         " 1e-09 -10\n" + narrow + prompt + " 1e-09 0\n" + narrow + prompt +
                         " 30 -10\n\n Amplitude"),
            std::string::npos)
      << console;
  const auto printed = printedRecords(s->outputFile());
  ASSERT_EQ(printed.size(), 1u);
  EXPECT_EQ(printed[0].bw, 30.0f);
  EXPECT_EQ(console.find("NaN"), std::string::npos);
}

TEST(TaperRecord, DensitiesThatUnderflowToZeroStillGiveTheRecord) {
  // A 0.2 degree feed at -40 dB leaves all but the samples nearest the axis at
  // exactly 0 in single precision: the taper is infinite, the loss finite.
  Session s("y\n0.2 -40\nn\nn\n");
  s.run(*screenProfile());
  const std::string file = s.outputFile();
  const auto printed = printedRecords(file);
  ASSERT_EQ(printed.size(), 1u) << s.console();
  EXPECT_TRUE(std::isfinite(printed[0].loss));
  EXPECT_LT(printed[0].loss, -10.0f) << "a narrow beam lights a small part of the aperture";
  EXPECT_NE(file.find(" Aperture Taper dB =        Inf\n"), std::string::npos) << file;
  EXPECT_NE(s.console().find(" Aperture Taper dB =        Inf\n Plot? "), std::string::npos);
  int32_t unlit = 0;
  for (int32_t i = 1; i <= s.work->N; ++i) unlit += std::isinf(s.work->dens(i)) ? 1 : 0;
  EXPECT_GT(unlit, 50) << "unlit samples are minus infinity dB below the strongest";
}

TEST(TaperRecord, FeedsWithoutFiguresGiveNoRecordAndTheNextBeamwidthIsOffered) {
  // Rays bent below the axis give negative densities; on five samples the same
  // narrow feed as above lights none at all, and the loss is 0/0.
  auto below = profileOf(101, 10.0f, 20.0f, [](double rho) { return -std::atan(rho / 20.0); });
  struct Case {
    std::unique_ptr<DesignResult> design;
    std::string reply;
    const char* message;
    size_t records;  // after the refused feed, an isotropic one
  };
  Case cases[] = {
      {std::move(below), "0 0",
       " Aperture density negative or undefined: no record for this feed\n", 0},
      {screenProfile(5), "0.2 -40", " Taper loss not finite: no record for this feed\n", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    Session s("y\n" + c.reply + "\ny\n0 0\nn\nn\n");
    s.run(*c.design);
    const std::string console = s.console();
    EXPECT_NE(console.find(std::string(c.message) + " Another feed beamwidth? "),
              std::string::npos)
        << console;
    EXPECT_EQ(printedRecords(s.outputFile()).size(), c.records);
    EXPECT_EQ(console.find(" Plot? ") == std::string::npos, c.records == 0);
  }
}

TEST(DesignTable, TooSmallOrFoldedTablesAreNotAnalysed) {
  auto folded = screenProfile(11);
  std::swap(folded->profile.R2(11 + 3), folded->profile.R2(11 + 4));  // samples 4 and 5 swapped
  struct Case {
    std::unique_ptr<DesignResult> profile;
    const char* message;
  };
  Case cases[] = {
      {screenProfile(4), " Aperture analysis needs at least 5 samples\n"},
      {screenProfile(1), " Aperture analysis needs at least 5 samples\n"},
      {std::move(folded), " Aperture radius does not increase from axis to edge: no analysis\n"},
  };
  for (const Case& c : cases) {
    Session s("y\n");
    s.run(*c.profile);
    EXPECT_EQ(s.console().substr(s.console().find("Distribution? ") + 14), c.message);
    EXPECT_EQ(s.outputFile(), "");
  }
  // Five samples are enough.
  Session s("y\n0 0\nn\nn\n");
  s.run(*screenProfile(5));
  EXPECT_EQ(printedRecords(s.outputFile()).size(), 1u);
}

}  // namespace
