#include "report/report_page.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <memory>
#include <regex>
#include <set>
#include <string>

#include "report/report_charts.h"
#include "outside_tools.h"
#include "temp_folder.h"

namespace {

using lenstest::commandOutput;
using lenstest::TempFolder;

// A small section drawing: what the lens writers hand over.
constexpr const char* SECTION = R"(<?xml version="1.0" encoding="UTF-8"?>
<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 10 10" width="800" height="800">
  <title>section</title><polygon points="1,1 9,1 9,9" fill="#cfe3f5"/>
</svg>
)";

report::FeedReport feed(const std::string& name, bool withFrequency) {
  report::FeedReport f;
  f.name = name;
  f.apertureRadius = {0.0, 5.0, 10.0};
  f.aperturePowerDb = {0.0, -3.0, -12.0};
  f.aperturePowerHDb = {0.0, -2.0, -9.0};
  f.budget = {{"Taper", -1.234, "/feeds/0/budget_db/taper", ""},
              {"Spillover", -0.5, "/feeds/0/budget_db/spillover", ""},
              {"Reflection", -0.25, "/feeds/0/budget_db/reflection", ""},
              {"Dielectric", -0.126, "/feeds/0/budget_db/dielectric", ""},
              {"Total", -2.109, "/feeds/0/budget_db/total", ""}};
  if (withFrequency) {
    f.directivityDbi = 30.0;
    f.gainDbi = 30.0 - 0.5 - 0.25 - 0.126;
    f.directivityKey = "/feeds/0/directivity_dbi";
    f.gainKey = "/feeds/0/gain_dbi";
    chart::Chart patterns;
    patterns.title = "Far-field patterns";
    patterns.x = {"Angle", "deg", 0.0, 90.0, 0.0};
    patterns.y = {"Gain", "dBi", -20.0, 30.0, 0.0};
    patterns.series.push_back({"E-plane", "", chart::Dash::Solid, {0.0, 45.0, 90.0}, {30.0, 0.0, -10.0}});
    f.patterns = patterns;
  } else {
    f.budget.push_back({"Directivity", std::nullopt, "", "left out: needs --frequency and --unit"});
  }
  return f;
}

report::DesignReport sample() {
  report::DesignReport r;
  r.title = "Lens design report";
  r.command = "lensdesign design --side inner --csv 'a<b>&c.csv'";
  r.request = {{"--side", "inner"}, {"--csv", "a<b>&c.csv"}, {"--feed", "table:\"horn\".csv"}};
  r.dimensions = {{"Centre thickness", 9.5702261, 6, "mm", "/design/center_thickness"},
                  {"F/D", 0.45432, 4, "", "/design/f_over_d"}};
  r.unit = "mm";
  r.sectionSvg = SECTION;
  r.feeds = {feed("cos-half:30,-10", true), feed("table:<horn>.csv", false)};
  r.files = {{"a<b>&c.csv", "the samples (CSV)"}, {"sub/lens.svg", "the section drawing (SVG)"}};
  r.generator = "lensdesign test";
  return r;
}

// A sweep of two rows shown out of three, the second the best, and the design at it.
report::SweepReport sweepSample() {
  report::SweepReport r;
  r.title = "Lens sweep report";
  r.command = "lensdesign sweep --vary eps=2,3 --plot gain";
  r.request = {{"--vary", "eps=2,3"}, {"--plot", "gain"}};
  r.summary = {"3 points, 3 rows, 1 without a lens"};
  chart::Chart chart;
  chart.id = "sweep-chart";
  chart.x = {"eps", "", 2.0, 3.0, 0.0};
  chart.y = {"gain", "dBi", 20.0, 25.0, 0.0};
  chart.series.push_back({"", "", chart::Dash::Solid, {2.0, 3.0}, {21.0, 24.0}});
  r.chartSvg = chart::svg(chart, 800.0, 420.0);
  r.table.headers = {"eps", "status", "gain_dbi"};
  r.table.cells = {{"2", "no lens: <hidden>", ""}, {"3", "ok", "24.00"}};
  r.table.keys = {{"/rows/0/eps", "", ""}, {"/rows/1/eps", "", "/rows/1/gain_dbi"}};
  r.table.best = 1;
  r.table.totalRows = 3;
  r.bestText = "Best gain_dbi: 24 at eps = 3";
  r.bestPoint = {{"eps", "3"}};
  r.best = sample();
  r.files = {{"rows.csv", "the rows (CSV)"}};
  r.generator = "lensdesign test";
  return r;
}

// Every inline drawing of a page, as an SVG document of its own.
std::vector<std::string> drawings(const std::string& page) {
  std::vector<std::string> found;
  for (auto at = page.find("<svg"); at != std::string::npos; at = page.find("<svg", at + 1)) {
    const auto end = page.find("</svg>", at) + 6;
    found.push_back(page.substr(at, end - at));
  }
  return found;
}

// A control character or damaged UTF-8 in what is given never reaches the
// page, which stays valid HTML; an apostrophe becomes an entity.
TEST(ReportPage, ControlCharactersAndDamagedUtf8StayOffThePage) {
  report::DesignReport given = sample();
  given.notes.push_back("bell\x07 caf\xe9 it's");
  const std::string page = report::designPage(given);
  EXPECT_NE(page.find("<li>bell caf\xef\xbf\xbd it&#39;s</li>"), std::string::npos);
}

// What is given is shown, escaped; numbers with their decimals in cells that
// name their keys; files as relative links; nothing fetched, nothing run.
TEST(ReportPage, ShowsWhatIsGivenEscapedAndFetchesNothing) {
  const std::string page = report::designPage(sample());
  EXPECT_EQ(page.rfind("<!DOCTYPE html>", 0), 0u);
  EXPECT_NE(page.find("<code>a&lt;b&gt;&amp;c.csv</code>"), std::string::npos);
  EXPECT_NE(page.find("<code>table:&quot;horn&quot;.csv</code>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./a%3Cb%3E%26c.csv\">a&lt;b&gt;&amp;c.csv</a>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./sub/lens.svg\">"), std::string::npos);
  EXPECT_EQ(page.find("a<b>"), std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("<?xml"), std::string::npos);
  EXPECT_EQ(page.find(" src="), std::string::npos);
  EXPECT_EQ(page.find("url(http"), std::string::npos);
  EXPECT_EQ(std::regex_replace(page, std::regex("xmlns=\"http://www.w3.org/2000/svg\"|http-equiv="), "").find("http"),
            std::string::npos);
  const std::pair<const char*, const char*> cells[] = {{"/design/center_thickness", "9.570226"},
                                                       {"/design/f_over_d", "0.4543"},
                                                       {"/feeds/0/budget_db/taper", "-1.23"},
                                                       {"/feeds/0/budget_db/spillover", "-0.50"},
                                                       {"/feeds/0/directivity_dbi", "30.00"},
                                                       {"/feeds/0/gain_dbi", "29.12"}};
  for (const auto& [key, shown] : cells) {
    EXPECT_NE(page.find(std::string("data-key=\"") + key + "\">" + shown + "<"), std::string::npos) << key;
  }
  EXPECT_NE(page.find("left out: needs --frequency and --unit"), std::string::npos);
  EXPECT_NE(page.find("@media print"), std::string::npos);
  EXPECT_NE(page.find("@page"), std::string::npos);
}

// A file's link is the path beside the page, percent-encoded: no name can
// become a scheme, a query, a fragment or leave the attribute.
TEST(ReportPage, FileLinksAreRelativeAndCarryNoScheme) {
  const std::pair<const char*, const char*> cases[] = {
      {"lens.csv", "./lens.csv"},
      {"sub/lens-1_a~.svg", "./sub/lens-1_a~.svg"},
      {"../up.json", "./../up.json"},
      {"javascript:alert(1)", "./javascript%3Aalert%281%29"},
      {"data:text/html,x", "./data%3Atext/html%2Cx"},
      {"a b?c#d\"e'.csv", "./a%20b%3Fc%23d%22e%27.csv"},
      {"\xc3\xa9t\xe9.csv", "./%C3%A9t%E9.csv"},
      {"", "./"},
  };
  for (const auto& [path, link] : cases) EXPECT_EQ(report::fileLink(path), link) << path;

  report::DesignReport r = sample();
  r.files = {{"javascript:alert(1)", "the samples (CSV)"}};
  const std::string page = report::designPage(r);
  EXPECT_EQ(page.find("href=\"javascript"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./javascript%3Aalert%281%29\">javascript:alert(1)</a>"), std::string::npos);
}

// The page forbids scripts and fetches to whatever may be pasted into it.
TEST(ReportPage, ContentPolicyForbidsScriptsAndFetches) {
  const std::string policy =
      "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; style-src 'unsafe-inline'; "
      "img-src data:; form-action 'none'\">";
  for (const std::string& page : {report::designPage(sample()), report::sweepPage(sweepSample())}) {
    const auto meta = page.find(policy);
    ASSERT_NE(meta, std::string::npos);
    EXPECT_LT(meta, page.find("<style>"));  // before anything it governs
  }
}

// The sweep's rows keyed by their place in the sweep's JSON, the best one
// marked, the rows left out said; then the best point and its design.
TEST(ReportPage, SweepShowsRowsBestPointAndItsDesign) {
  const std::string page = report::sweepPage(sweepSample());
  EXPECT_NE(page.find("<td class=\"number\" data-key=\"/rows/1/gain_dbi\">24.00</td>"), std::string::npos);
  EXPECT_NE(page.find("<tr class=\"best\"><td class=\"number\" data-key=\"/rows/1/eps\">3</td>"),
            std::string::npos);
  EXPECT_NE(page.find("<td>no lens: &lt;hidden&gt;</td>"), std::string::npos);
  EXPECT_NE(page.find("The first 2 of 3 rows"), std::string::npos);
  const auto sweep = page.find("id=\"sweep\""), best = page.find("id=\"best\""),
             drawing = page.find("id=\"drawing\""), feed = page.find("id=\"feed-2\""),
             files = page.find("id=\"files\"");
  ASSERT_NE(feed, std::string::npos);
  EXPECT_TRUE(sweep < best && best < drawing && drawing < feed && feed < files);
  EXPECT_NE(page.find("data-key=\"/design/center_thickness\">9.570226</td>"), std::string::npos);
  EXPECT_NE(page.find("<a href=\"./rows.csv\">"), std::string::npos);
}

void expectDrawingsWellFormedWithUniqueIds(const std::string& page, std::size_t count) {
  const auto svgs = drawings(page);
  ASSERT_EQ(svgs.size(), count);
  TempFolder folder;
  for (std::size_t i = 0; i < svgs.size(); ++i) {
    const std::string file = folder.file("drawing-" + std::to_string(i) + ".svg", svgs[i]);
    EXPECT_EQ(commandOutput("xmllint --noout '" + file + "' 2>&1 && echo well-formed"), "well-formed\n") << i;
  }
  std::set<std::string> ids;
  const std::regex id(" id=\"([^\"]*)\"");
  for (auto match = std::sregex_iterator(page.begin(), page.end(), id); match != std::sregex_iterator(); ++match) {
    EXPECT_TRUE(ids.insert((*match)[1]).second) << (*match)[1];
  }
  // Every clip path used is the chart's own.
  const std::regex use("url\\(#([^)]*)\\)");
  for (auto match = std::sregex_iterator(page.begin(), page.end(), use); match != std::sregex_iterator(); ++match) {
    EXPECT_TRUE(ids.count((*match)[1])) << (*match)[1];
  }
}

// Each feed has its budget, aperture and (with a frequency) pattern chart;
// every drawing is well-formed XML and no id appears twice on the page.
TEST(ReportPage, EveryDrawingWellFormedWithIdsUniqueOnThePage) {
  if (!lenstest::commandInstalled("xmllint")) GTEST_SKIP() << "xmllint is not installed (apt-get install libxml2-utils)";
  // The section; feed 1: budget, aperture, pattern; feed 2: budget, aperture; and the sweep's chart.
  for (const auto& [page, count] : {std::pair{report::designPage(sample()), 6u},
                                    std::pair{report::sweepPage(sweepSample()), 7u}}) {
    expectDrawingsWellFormedWithUniqueIds(page, count);
  }
}

TEST(ReportPage, HtmlCheckerFindsNoError) {
  if (!lenstest::commandInstalled("tidy")) GTEST_SKIP() << "tidy is not installed (apt-get install tidy)";
  TempFolder folder;
  for (const std::string& page : {report::designPage(sample()), report::sweepPage(sweepSample())}) {
    const std::string file = folder.file("report.html", page);
    const std::string messages = commandOutput("tidy -e -q '" + file + "' 2>&1");
    EXPECT_EQ(messages.find("Error:"), std::string::npos) << messages;
  }
}

// What one sends first: the title block, then the results (every feed's
// directivity and gain, the lens's mass and dimensions, its section) before
// each feed's budget and charts, and those before the options as given.
TEST(ReportPage, ResultsComeFirstUnderTheTitleBlock) {
  report::DesignReport r = sample();
  r.part = {"Horn <A>", "Link & 30", "PTFE"};
  r.dimensions.insert(r.dimensions.begin(), {"Mass", 65.633, 3, "g", "/design/mass_g"});
  const std::string page = report::designPage(r);
  EXPECT_NE(page.find("<title>Horn &lt;A&gt; \u2014 Lens design report</title>"), std::string::npos);
  for (const char* row : {"<th>Part</th><td>Horn &lt;A&gt;</td>", "<th>Project</th><td>Link &amp; 30</td>",
                          "<th>Material</th><td>PTFE</td>"}) {
    EXPECT_LT(page.find(row), page.find("<main>")) << row;
  }
  const auto results = page.find("<section id=\"results\">");
  const auto resultsEnd = page.find("</section>", results);
  ASSERT_NE(results, std::string::npos);
  EXPECT_EQ(page.find("<section"), results);
  for (const char* key : {"/feeds/0/directivity_dbi", "/feeds/0/gain_dbi", "/design/mass_g", "/design/f_over_d"}) {
    EXPECT_LT(page.find(std::string("data-key=\"") + key + "\""), resultsEnd) << key;
  }
  const auto drawing = page.find("<figure class=\"drawing\">");
  EXPECT_TRUE(results < drawing && drawing < resultsEnd);
  const auto budget = page.find("class=\"budget\""), options = page.find("<table class=\"options\">");
  EXPECT_TRUE(resultsEnd < budget && budget < options) << budget << " " << options;
  // The mass is the first of the lens's figures; a feed without a frequency shows a dash.
  EXPECT_LT(page.find("/design/mass_g", results), page.find("/design/center_thickness", results));
  EXPECT_NE(page.substr(results, resultsEnd - results).find("<td class=\"missing\">\u2014</td>"), std::string::npos);
  // Without a name the page keeps its title and shows no title block.
  const std::string plain = report::designPage(sample());
  EXPECT_NE(plain.find("<title>Lens design report</title>"), std::string::npos);
  EXPECT_EQ(plain.find("class=\"part\""), std::string::npos);
}

// A beam of known shape: the uniform disc 29.5 wavelengths across, whose
// pattern is (2 J1(u)/u)^2 with u = pi (D/lambda) sin(theta): nulls at u =
// 3.8317 and 7.0156, sidelobes at 5.1356 (-17.57 dB) and 8.4172 (-23.80 dB),
// a 2 degree beam. Its chart shows the beam and the first sidelobes, not 90
// degrees of noise floor, down to below the first sidelobe and the cross-polar curve.
TEST(ReportCharts, PatternChartFittedToTheBeam) {
  const double across = 29.5, pi = std::acos(-1.0);
  const double peak = 10 * std::log10(std::pow(pi * across, 2));
  const auto thetaAt = [&](double u) { return std::asin(u / (pi * across)) * 180 / pi; };
  chart::Chart c;
  c.x = {"Angle from the axis", "deg", 0.0, 90.0, 0.0};
  c.y = {"Gain", "dBi", peak - 50, peak + 5, 10.0};
  chart::Series e{"E-plane", "", chart::Dash::Solid, {}, {}}, cross{"cross", "", chart::Dash::Dotted, {}, {}};
  for (int i = 0; i <= 9000; ++i) {
    const double theta = 0.01 * i, u = pi * across * std::sin(theta * pi / 180);
    const double field = u == 0 ? 1.0 : 2 * std::cyl_bessel_j(1.0, u) / u;
    e.x.push_back(theta);
    e.y.push_back(peak + 20 * std::log10(std::max(std::abs(field), 1e-12)));
    cross.x.push_back(theta);
    cross.y.push_back(peak - 42 + 20 * std::log10(std::max(std::abs(field * std::sin(theta * pi / 90) * 20), 1e-12)));
  }
  chart::Series h = e;
  h.name = "H-plane";
  h.dash = chart::Dash::Dashed;
  c.series = {e, h, cross};
  const chart::Chart fitted = report::beamChart(c);
  EXPECT_GE(fitted.x.high, thetaAt(8.4172));  // the second sidelobe
  EXPECT_LE(fitted.x.high, 6 * thetaAt(3.8317));
  EXPECT_EQ(fitted.x.low, 0.0);
  double crossPeak = -INFINITY;
  for (std::size_t i = 0; i < cross.x.size(); ++i) {
    if (cross.x[i] <= fitted.x.high) crossPeak = std::max(crossPeak, cross.y[i]);
  }
  EXPECT_LE(fitted.y.low, peak - 17.57 - 3);
  EXPECT_LE(fitted.y.low, crossPeak - 3);
  EXPECT_GE(fitted.y.low, peak - 80);
  EXPECT_GE(fitted.y.high, peak);
  EXPECT_LE(fitted.y.high, peak + 5);
  EXPECT_EQ(fitted.y.label, "Directivity");

  // A cut that only falls (no null among its angles) keeps its angles.
  chart::Chart falling = c;
  for (auto& s : falling.series) {
    for (std::size_t i = 0; i < s.x.size(); ++i) s.y[i] = peak - 0.5 * s.x[i];
  }
  EXPECT_EQ(report::beamChart(falling).x.high, 90.0);
}

// The budget's bars run from the directivity down by each loss to the
// realised gain: each bar starts where the one before ended. Without a
// frequency each term stands alone from 0 dB.
TEST(ReportCharts, BudgetBarsStepFromDirectivityToGain) {
  const report::FeedReport withGain = feed("a", true);
  const chart::BarChart bars = report::budgetChart(withGain);
  ASSERT_EQ(bars.bars.size(), 5u);  // directivity, spillover, reflection, dielectric, realised gain
  EXPECT_EQ(bars.bars.front().to, 30.0);
  for (std::size_t i = 1; i + 1 < bars.bars.size(); ++i) {
    EXPECT_DOUBLE_EQ(bars.bars[i].from, bars.bars[i - 1].to) << i;
  }
  EXPECT_DOUBLE_EQ(bars.bars[3].to, 29.124);
  EXPECT_EQ(bars.bars.back().to, 29.124);
  EXPECT_LE(bars.y.low, 29.124);
  EXPECT_GT(bars.y.high, 30.0);

  const chart::BarChart alone = report::budgetChart(feed("b", false));
  ASSERT_EQ(alone.bars.size(), 4u);  // taper, spillover, reflection, dielectric
  for (const chart::Bar& bar : alone.bars) EXPECT_EQ(bar.from, 0.0);
  EXPECT_EQ(alone.bars[0].to, -1.234);
  EXPECT_LE(alone.y.low, -1.234);
}

}  // namespace
