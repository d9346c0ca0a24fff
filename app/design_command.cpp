// The `design` subcommand: options into a request, the design run, its
// summary and the files asked for. Bad options end in the command line's
// error path (one line, status 64); a lens that does not exist ends with
// status 3, a file that cannot be written with status 2, an interrupt with
// 128 + the signal; in every case no file is written.
#include "app/design_command.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/design_options.h"
#include "files/exit_status.h"
#include "app/output_run.h"
#include "app/radiation_options.h"
#include "app/step_client.h"
#include "chart/chart.h"
#include "lens/dxf_section.h"
#include "lens/lens_writers.h"
#include "numeric/number_text.h"
#include "pipeline/design_report.h"
#include "pipeline/run_summary.h"
#include "radiation/pattern_writers.h"
#include "files/output_files.h"
#include "files/stop_signals.h"

namespace app {
namespace {

// Every file the command may write: its option, its name and what it holds.
struct OutputName {
  const char* option;
  const std::string& path;
  files::Content content;
};

std::vector<OutputName> outputNames(const pipeline::Outputs& o) {
  using files::Content;
  return {{"--csv", o.csv, Content::Text},         {"--stl", o.stl, Content::Binary},
          {"--svg", o.svg, Content::Text},         {"--dxf", o.dxf, Content::Text},
          {"--step-file", o.stepFile, Content::Text}, {"--json", o.json, Content::Text},
          {"--pattern", o.pattern, Content::Text}, {"--pattern-svg", o.patternSvg, Content::Text},
          {"--report", o.report, Content::Text}};
}

}  // namespace

// Claims every file read, then every file named, before any work: names that
// give one file two roles, or binary content to standard output, are
// command-line errors.
void claimDesignFiles(files::OutputFiles& files, const pipeline::DesignRequest& request) {
  try {
    claimFeedTables(files, request);
    for (const OutputName& output : outputNames(request.outputs)) {
      files.claim(fileOf(output.option), output.path, output.content);
    }
  } catch (const files::OutputRefusal& refusal) {
    throw Refused(refusal.what());
  }
}

void checkDesignFiles(const pipeline::DesignRequest& request) {
  std::ostringstream quiet;
  files::OutputFiles files(quiet, quiet);
  claimDesignFiles(files, request);
}

namespace {

lens::Design movedAlongAxis(lens::Design design, double shift) {
  for (auto& s : design.samples) {
    s.z1 += shift;
    s.z2 += shift;
  }
  return design;
}

// The solid, refused before anything is printed when its coordinates do not
// fit single precision or its file would be too large.
lens::StlSolid plannedSolid(const lens::Design& design, const pipeline::SolidOptions& o) {
  double extent = 0.0;
  for (const lens::Sample& s : design.samples) {
    extent = std::max({extent, std::fabs(s.z1), std::fabs(s.r1), std::fabs(s.z2), std::fabs(s.r2)});
  }
  const double largest = std::numeric_limits<float>::max() / extent;
  if (!(o.scale <= largest)) {
    throw Refused("--scale", "a scale of at most " + numeric::shortest(largest) +
                                              " is expected (the solid's coordinates are single "
                                              "precision), got '" + numeric::shortest(o.scale) + "'");
  }
  lens::StlSolid solid(design, o.segments, o.scale);
  if (solid.bytes() > files::MAX_OUTPUT_BYTES) {
    throw Refused(
        "--segments", "a solid of at most 2 GiB is expected; --segments " + std::to_string(o.segments) +
                          " over " + std::to_string(design.samples.size()) + " samples gives " +
                          std::to_string(solid.facetCount()) + " facets, " + files::sizeText(solid.bytes()) +
                          " of STL (fewer --segments or samples)");
  }
  return solid;
}

// Files rendered in memory before the writing: (option, bytes).
using RenderedFiles = std::vector<std::pair<const char*, std::string>>;

// The exact solid and outline, from faces re-synthesised finely: chords within
// 1e-6 of the radius for the DXF polyline; the STEP's cubic through points of
// chords within 1e-4 already stays within about 1e-9.
void renderProfiles(const pipeline::DesignRequest& request, const lens::Design& design, double shift,
                    RenderedFiles& rendered) {
  const auto profile = [&](double chordError) {
    auto fine = lens::fineProfile(design.request, chordError * design.request.radius);
    if (fine.feedFace.empty()) {
      throw files::StopRun(files::EXIT_INTERNAL,
                             "internal error: the faces cannot be re-synthesised finely enough for the DXF and STEP");
    }
    return fine;
  };
  const pipeline::Outputs& o = request.outputs;
  if (!o.dxf.empty()) {
    rendered.emplace_back("--dxf", lens::dxfSection(lens::sectionOutline(profile(1e-6)), shift, request.unit));
  }
  if (!o.stepFile.empty()) {
    auto step = stepThroughHelper({profile(1e-4), shift, request.unit});
    if (!step.problem.empty()) throw files::StopRun(files::EXIT_INTERNAL, "internal error: " + step.problem);
    rendered.emplace_back("--step-file", std::move(step.bytes));
  }
}

// The analysis's files: the JSON document, the cuts and their chart.
void renderAnalysis(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, RenderedFiles& rendered) {
  const pipeline::Outputs& o = request.outputs;
  if (!o.json.empty()) rendered.emplace_back("--json", pipeline::runJson(request, run));
  if (!o.pattern.empty()) rendered.emplace_back("--pattern", radiation::patternCsv(run.patterns.feeds));
  if (!o.patternSvg.empty()) {
    rendered.emplace_back("--pattern-svg", chart::svg(radiation::patternChart(run.patterns.feeds)));
  }
}

// Writes the files of a complete, analysed run through `files`.
void writeFiles(const pipeline::DesignRequest& request, const pipeline::DesignRun& run,
                const std::optional<lens::StlSolid>& solid, const RenderedFiles& rendered,
                files::OutputFiles& files) {
  const lens::Design& design = *run.design;
  const pipeline::Outputs& o = request.outputs;
  const int64_t rayStep = pipeline::rayStepOf(request, design);
  if (!o.csv.empty()) files.write(fileOf("--csv"), [&](std::ostream& out) { lens::writeCsvTable(out, design); });
  if (solid) files.write(fileOf("--stl"), [&](std::ostream& out) { solid->write(out); });
  if (!o.svg.empty()) {
    files.write(fileOf("--svg"), [&](std::ostream& out) {
      lens::writeSvgSection(out, design, rayStep, request.unit, request.solid.tolerance);
    });
  }
  // Not a structured binding: clang before 16 cannot capture one.
  for (const auto& file : rendered) {
    const std::string& bytes = file.second;
    files.write(fileOf(file.first), [&bytes](std::ostream& out) { out << bytes; });
  }
}

// Designs, analyses and writes; every file through `files`.
int designAndWrite(pipeline::DesignRequest request, files::OutputFiles& files) {
  if (const auto refusal = pipeline::validate(request)) throwRefusal(*refusal);
  if (!request.outputs.stepFile.empty() && !stepAvailable()) {
    throw Refused("--step-file", stepUnavailableReason());
  }
  claimDesignFiles(files, request);
  readFeedTables(request);
  request.analysis.stopRequested = [] { return files::pendingStopSignal() != 0; };
  const pipeline::DesignRun run = pipeline::run(request);
  if (run.sampling) throwRefusal(*run.sampling);
  files.throwIfStopped();
  std::optional<lens::StlSolid> solid;
  const double shift = run.complete() ? pipeline::axialShiftOf(request, *run.design) : 0.0;
  if (run.complete() && !request.outputs.stl.empty()) {
    solid.emplace(plannedSolid(shift == 0.0 ? *run.design : movedAlongAxis(*run.design, shift), request.solid));
  }
  files.summary() << pipeline::runSummary(request, run);
  if (!run.complete() || !run.analysed()) return files::EXIT_NO_LENS;

  RenderedFiles rendered;
  renderProfiles(request, *run.design, shift, rendered);
  if (run.analysis) renderAnalysis(request, run, rendered);
  if (!request.outputs.report.empty()) {
    rendered.emplace_back("--report", designReportPage(request, run));
  }
  files.throwIfStopped();
  writeFiles(request, run, solid, rendered, files);
  files.commit();
  return files::EXIT_DONE;
}

}  // namespace

std::string designReportPage(const pipeline::DesignRequest& request, const pipeline::DesignRun& run) {
  const std::string section =
      lens::svgSection(*run.design, pipeline::rayStepOf(request, *run.design), request.unit, request.solid.tolerance);
  return report::designPage(pipeline::designReport(request, run, section, std::string("lensdesign ") + LENS_VERSION));
}

// Every file whole or untouched: a failure or an interrupt leaves them as
// they were, with one line saying what happened.
int runDesign(const pipeline::DesignRequest& request) {
  return runWithOutputFiles([&](files::OutputFiles& files) {
    const int status = designAndWrite(request, files);
    if (status != files::EXIT_DONE) files.summary().flush();
    return status;
  });
}

}  // namespace app
