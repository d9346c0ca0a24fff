// The `design` subcommand: options into a request, the design run, its
// summary and the files asked for. Bad options end in the command line's
// error path (one line, status 64); a lens that does not exist ends with
// status 3, a file that cannot be written with status 2, an interrupt with
// 128 + the signal; in every case no file is written.
#include "app/design_command.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <limits>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "app/design_options.h"
#include "files/exit_status.h"
#include "app/output_run.h"
#include "app/radiation_options.h"
#include "app/step_client.h"
#include "app/threemf_client.h"
#include "app/workshop_files.h"
#include "chart/chart.h"
#include "lens/dxf_section.h"
#include "lens/lens_writers.h"
#include "lens/part_outline.h"
#include "lens/solid_mesh.h"
#include "numeric/number_text.h"
#include "pipeline/design_report.h"
#include "pipeline/matching_body.h"
#include "pipeline/run_summary.h"
#include "pipeline/scan_writers.h"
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
          {"--report", o.report, Content::Text},   {"--3mf", o.threeMf, Content::Binary},
          {"--pattern-grid", o.patternGrid, Content::Text}};
}

std::vector<OutputName> workshopNames(const pipeline::WorkshopOutputs& w) {
  using files::Content;
  return {{"--drawing", w.drawing, wantsPdf(w.drawing) ? Content::Binary : Content::Text},
          {"--profile-table", w.profileTable, Content::Text}};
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
    for (const OutputName& output : workshopNames(request.workshop)) {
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

// Millimetres in one unit of the design: without --unit its lengths are read
// as millimetres, as the STEP and DXF files read them.
double millimetresPerUnit(const std::string& unit) { return unit.empty() ? 1.0 : 1000.0 * pipeline::metresPerUnit(unit); }

// The STL's unit: the one asked for, or the design's own (millimetres without one).
std::string stlUnitOf(const pipeline::DesignRequest& request) {
  const std::string& asked = request.solid.stlUnit;
  if (asked != "unit") return asked;
  return request.unit.empty() ? "mm" : request.unit;
}

// The STL's header says what its numbers are, which the format cannot.
std::string stlTitle(const pipeline::DesignRequest& request) {
  std::string title = "lensdesign solid, unit " + stlUnitOf(request);
  if (request.solid.scale != 1.0) title += ", scale " + numeric::shortest(request.solid.scale);
  if (request.unit.empty()) title += " (no --unit: lengths read as mm)";
  return title;
}

// The meshes of a run: one plan for the STL and the 3MF, from the exact faces.
struct Meshes {
  lens::MeshPlan plan;
  double shift = 0.0;
  std::vector<std::pair<lens::MeshPlan, std::string>> layers;  // the matching layers' and their names
  std::optional<lens::StlSolid> stl;
  std::vector<lens::PartMesh> parts;  // the 3MF's objects: the lens, then its layers
};

// The material of a matching layer's body in the solids.
constexpr const char* MATCHING_MATERIAL = "matching layer";

// The lens's profile with the grooves of --matching-form grooves cut into it.
lens::FineProfile grooved(const pipeline::DesignRequest& request, const pipeline::DesignRun& run,
                          lens::FineProfile profile, const std::optional<pipeline::MatchingBody>& matching) {
  if (!matching || !matching->layout) return profile;
  try {
    return pipeline::groovedProfile(*run.design, profile, pipeline::matchedFaces(request), *matching->layout);
  } catch (const std::runtime_error& error) {
    throw files::StopRun(files::EXIT_INTERNAL, std::string("internal error: ") + error.what());
  }
}

// The largest distance of the part from the origin along any axis, in the design's unit.
double extentOf(const lens::MeshPlan& plan, double shift) {
  double extent = 0.0;
  for (const lens::SectionPoint& p : plan.loop) extent = std::max({extent, std::fabs(p.z + shift), p.r});
  return extent;
}

// The tolerance the meshes are made to: the one given, which single-precision
// coordinates must be able to show, else the default (raised to what they can show).
double meshTolerance(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift) {
  double extent = run.part.outsideRadius;  // a flange reaches beyond the faces
  for (const lens::Sample& s : run.design->samples) {
    extent = std::max({extent, std::fabs(s.z1 + shift), std::fabs(s.z2 + shift), s.r1, s.r2});
  }
  // A float holds a coordinate to 6e-8 of itself.
  const double least = 1e-6 * extent;
  const double tolerance = pipeline::chordalToleranceOf(request, *run.dimensions);
  if (!request.solid.tolerance) return std::max(tolerance, least);
  if (tolerance < least) {
    throw Refused("--tolerance", "a tolerance of at least " + numeric::shortest(least) +
                                     " is expected for the single-precision coordinates of the STL and 3MF, got '" +
                                     numeric::shortest(tolerance) + "'");
  }
  return tolerance;
}

// The refusal of a mesh too large for its file, naming what sets its size.
[[noreturn]] void refuseMeshSize(const pipeline::DesignRequest& request, const lens::MeshPlan& plan,
                                 uint64_t facets, uint64_t bytes) {
  const bool segments = request.solid.segments.has_value();
  throw Refused(segments ? "--segments" : "--tolerance",
                "a mesh of at most 2 GiB of STL is expected; " + std::to_string(plan.segments) + " segments around " +
                    std::to_string(plan.loop.size()) + " profile points give " + std::to_string(facets) +
                    " facets, " + files::sizeText(bytes) + " of STL (fewer --segments or a larger --tolerance)");
}

// The STL and 3MF meshes, refused before anything is printed when their
// coordinates do not fit single precision or they would be too large.
Meshes plannedMeshes(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift,
                     const std::optional<pipeline::MatchingBody>& matching) {
  Meshes meshes;
  const pipeline::Outputs& o = request.outputs;
  if (o.stl.empty() && o.threeMf.empty()) return meshes;
  const double tolerance = meshTolerance(request, run, shift);
  const lens::FineProfile fine = lens::withRim(lens::fineProfile(run.design->request, tolerance / 8.0), run.part);
  if (fine.feedFace.empty()) {
    throw files::StopRun(files::EXIT_INTERNAL, "internal error: the faces cannot be re-synthesised finely enough for the mesh");
  }
  meshes.plan = lens::meshPlan(grooved(request, run, fine, matching), tolerance, request.solid.segments);
  if (matching) {
    for (const pipeline::LayerBody& layer : matching->layers) {
      meshes.layers.push_back({lens::meshPlan(layer.section, tolerance, meshes.plan.segments), layer.name});
    }
  }
  meshes.shift = shift;
  const uint64_t facets = lens::triangleCount(meshes.plan);
  if (84 + 50 * facets > files::MAX_OUTPUT_BYTES) refuseMeshSize(request, meshes.plan, facets, 84 + 50 * facets);
  const double perUnit = millimetresPerUnit(request.unit);
  if (!o.stl.empty()) {
    const double factor = perUnit / millimetresPerUnit(stlUnitOf(request)) * request.solid.scale;
    const double largest = std::numeric_limits<float>::max() / (extentOf(meshes.plan, shift) * factor);
    if (!(largest >= 1.0)) {
      throw Refused("--scale", "a scale of at most " + numeric::shortest(request.solid.scale * largest) +
                                   " is expected (the solid's coordinates are single precision), got '" +
                                   numeric::shortest(request.solid.scale) + "'");
    }
    meshes.stl.emplace(meshes.plan, lens::MeshPlacement{shift, factor}, stlTitle(request));
    for (const auto& layer : meshes.layers) meshes.stl->addBody(layer.first);
  }
  if (!o.threeMf.empty()) {
    const std::string name = request.part.name.empty() ? std::filesystem::path(o.threeMf).stem().string()
                                                       : request.part.name;
    meshes.parts.push_back(lens::PartMesh{meshes.plan, {shift, perUnit}, name, request.part.material});
    for (const auto& layer : meshes.layers) {
      meshes.parts.push_back(lens::PartMesh{layer.first, {shift, perUnit}, layer.second, MATCHING_MATERIAL});
    }
  }
  return meshes;
}

// Files rendered in memory before the writing: (option, bytes).
using RenderedFiles = std::vector<std::pair<const char*, std::string>>;

// The matching layer's outlines for the drawings: each layer's half-section,
// or each grooved face.
std::vector<std::vector<lens::SectionPoint>> matchingChains(const pipeline::DesignRequest& request,
                                                             const pipeline::DesignRun& run,
                                                             const std::optional<pipeline::MatchingBody>& matching,
                                                             double tolerance) {
  std::vector<std::vector<lens::SectionPoint>> chains;
  if (!matching) return chains;
  for (const pipeline::LayerBody& layer : matching->layers) chains.push_back(lens::sectionOutline(layer.section));
  if (!matching->layout) return chains;
  const lens::FineProfile profile = grooved(request, run, lens::fineProfile(run.design->request, tolerance), matching);
  for (const lens::Face face : pipeline::matchedFaces(request)) {
    chains.push_back(face == lens::Face::Feed ? profile.feedFace : profile.radiationFace);
  }
  return chains;
}

// The section with each face as a line, an arc or a spline within the
// tolerance, a rim band shorter than it closed up.
constexpr double DXF_FIT_FINER = 100.0;

std::string dxfDrawing(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift,
                       const std::optional<pipeline::MatchingBody>& matching) {
  const lens::Design& design = *run.design;
  const double tolerance = pipeline::chordalToleranceOf(request, *run.dimensions);
  // The splines are fitted a hundred times closer than the tolerance: a few
  // more spans, and the contour revolves to the part's volume within 1e-6
  // whatever the tolerance.
  const double fit = tolerance / DXF_FIT_FINER;
  auto feed = lens::faceCurve(design.request, lens::Face::Feed, fit);
  auto radiation = lens::faceCurve(design.request, lens::Face::Radiation, fit);
  if (feed.empty() || radiation.empty()) {
    throw files::StopRun(files::EXIT_INTERNAL, "internal error: the faces cannot be fitted for the DXF");
  }
  if (run.part.pieces.empty()) lens::closeUpRim(feed, radiation, tolerance);
  return lens::dxfSection(feed, radiation, shift, request.unit, matchingChains(request, run, matching, tolerance),
                          run.part.pieces);
}

// The part's name in a STEP file: --name, else the file's stem.
std::string stepProductName(const pipeline::DesignRequest& request) {
  if (!request.part.name.empty()) return request.part.name;
  const std::string stem = std::filesystem::path(request.outputs.stepFile).stem().string();
  return stem.empty() || stem == "-" ? "lens" : stem;
}

// The exact solid, from faces re-synthesised finely (its cubic through
// points of chords within 1e-4 of the radius stays within about 1e-9), a rim
// band shorter than the tolerance closed up; what went wrong, or nothing.
std::string renderStep(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, double shift,
                       const std::optional<pipeline::MatchingBody>& matching, RenderedFiles& rendered) {
  const lens::Design& design = *run.design;
  lens::SolidRequest solid{lens::withRim(lens::fineProfile(design.request, 1e-4 * design.request.radius), run.part),
                           shift, request.unit,
                           stepProductName(request), request.part.material, request.density};
  if (solid.profile.feedFace.empty()) return "the faces cannot be re-synthesised finely enough for the STEP solid";
  lens::closeUpRim(solid.profile, pipeline::chordalToleranceOf(request, *run.dimensions));
  solid.profile = grooved(request, run, std::move(solid.profile), matching);
  if (matching) {
    for (const pipeline::LayerBody& layer : matching->layers) {
      solid.layers.push_back({layer.section, layer.name, MATCHING_MATERIAL, matching->density, matching->permittivity});
    }
  }
  auto step = stepThroughHelper(solid);
  if (step.problem.empty()) rendered.emplace_back("--step-file", std::move(step.bytes));
  return step.problem;
}

// The 3MF part, through its helper.
void renderThreeMf(const Meshes& meshes, RenderedFiles& rendered) {
  if (meshes.parts.empty()) return;
  auto part = threeMfThroughHelper(meshes.parts);
  if (!part.problem.empty()) throw files::StopRun(files::EXIT_INTERNAL, "internal error: " + part.problem);
  rendered.emplace_back("--3mf", std::move(part.bytes));
}

// The analysis's files: the JSON document, the cuts and their chart.
void renderAnalysis(const pipeline::DesignRequest& request, const pipeline::DesignRun& run, RenderedFiles& rendered) {
  const pipeline::Outputs& o = request.outputs;
  if (!o.json.empty()) rendered.emplace_back("--json", pipeline::runJson(request, run));
  if (!o.pattern.empty()) rendered.emplace_back("--pattern", radiation::patternCsv(run.patterns.feeds));
  if (!o.patternSvg.empty()) {
    rendered.emplace_back("--pattern-svg", chart::svg(radiation::patternChart(run.patterns.feeds)));
  }
  if (!o.patternGrid.empty()) rendered.emplace_back("--pattern-grid", pipeline::patternGridCsv(run.scan));
}

// Writes the files of a complete, analysed run through `files`.
void writeFiles(const pipeline::DesignRequest& request, const pipeline::DesignRun& run,
                const Meshes& meshes, const RenderedFiles& rendered, const lens::MatchingOutlines& matching,
                files::OutputFiles& files) {
  const lens::Design& design = *run.design;
  const pipeline::Outputs& o = request.outputs;
  const int64_t rayStep = pipeline::rayStepOf(request, design);
  if (!o.csv.empty()) files.write(fileOf("--csv"), [&](std::ostream& out) { lens::writeCsvTable(out, design); });
  if (meshes.stl) files.write(fileOf("--stl"), [&](std::ostream& out) { meshes.stl->write(out); });
  if (!o.svg.empty()) {
    files.write(fileOf("--svg"), [&](std::ostream& out) {
      lens::writeSvgSection(out, design, rayStep, request.unit, request.solid.tolerance, run.part.pieces, matching);
    });
  }
  // Not a structured binding: clang before 16 cannot capture one.
  for (const auto& file : rendered) {
    const std::string& bytes = file.second;
    files.write(fileOf(file.first), [&bytes](std::ostream& out) { out << bytes; });
  }
}

// The matching layer as material, for a complete design with a frequency.
std::optional<pipeline::MatchingBody> matchingBodyOf(const pipeline::DesignRequest& request,
                                                     const pipeline::DesignRun& run) {
  if (!run.complete() || !run.dimensions) return std::nullopt;
  try {
    return pipeline::matchingBodyOf(request, *run.design, pipeline::chordalToleranceOf(request, *run.dimensions));
  } catch (const std::runtime_error& error) {
    throw files::StopRun(files::EXIT_INTERNAL, std::string("internal error: ") + error.what());
  }
}

// Designs, analyses and writes; every file through `files`.
int designAndWrite(pipeline::DesignRequest request, files::OutputFiles& files) {
  if (const auto refusal = pipeline::validate(request)) throwRefusal(*refusal);
  if (!request.outputs.stepFile.empty() && !stepAvailable()) {
    throw Refused("--step-file", stepUnavailableReason());
  }
  checkWorkshopTools(request);
  if (!request.outputs.threeMf.empty() && !threeMfAvailable()) throw Refused("--3mf", threeMfUnavailableReason());
  if (request.solid.segments && request.outputs.stl.empty() && request.outputs.threeMf.empty()) {
    throw Refused::needing("--segments", "--stl or --3mf");
  }
  claimDesignFiles(files, request);
  readFeedTables(request);
  request.analysis.stopRequested = [] { return files::pendingStopSignal() != 0; };
  const pipeline::DesignRun run = pipeline::run(request);
  if (run.sampling) throwRefusal(*run.sampling);
  files.throwIfStopped();
  const double shift = run.complete() ? pipeline::axialShiftOf(request, *run.design) : 0.0;
  const auto matching = matchingBodyOf(request, run);
  const Meshes meshes = run.complete() && run.dimensions ? plannedMeshes(request, run, shift, matching) : Meshes{};
  // The workshop's files first: their refusals come before the summary.
  RenderedFiles rendered;
  if (run.complete() && run.analysed()) renderWorkshopFiles(request, run, shift, rendered);
  files.summary() << pipeline::runSummary(request, run);
  if (!run.complete() || !run.analysed()) return files::EXIT_NO_LENS;

  if (!request.outputs.dxf.empty()) rendered.emplace_back("--dxf", dxfDrawing(request, run, shift, matching));
  const std::string stepProblem =
      request.outputs.stepFile.empty() ? "" : renderStep(request, run, shift, matching, rendered);
  renderThreeMf(meshes, rendered);
  if (run.analysis) renderAnalysis(request, run, rendered);
  if (!request.outputs.report.empty()) {
    rendered.emplace_back("--report", designReportPage(request, run));
  }
  files.throwIfStopped();
  const lens::MatchingOutlines outlines =
      request.outputs.svg.empty() ? lens::MatchingOutlines{}
                                  : matchingChains(request, run, matching, pipeline::chordalToleranceOf(request, *run.dimensions));
  writeFiles(request, run, meshes, rendered, outlines, files);
  const auto written = files.commit();
  if (!stepProblem.empty()) {
    // A STEP that fails costs no other file: they are in place, the STEP's target as it was.
    throw files::StopRun(files::EXIT_INTERNAL, "internal error: " + stepProblem + "; the STEP file was not written" +
                                                   (written.empty() ? "" : ", the other files were"));
  }
  return files::EXIT_DONE;
}

}  // namespace

std::string designReportPage(const pipeline::DesignRequest& request, const pipeline::DesignRun& run) {
  const std::string section =
      lens::svgSection(*run.design, pipeline::rayStepOf(request, *run.design), request.unit, request.solid.tolerance,
                       run.part.pieces);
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
