/*
 * Declares the `design` subcommand's options and turns the parsed options into a
 * pipeline::DesignRequest. Every validator here is built on expectingWhat, which gives the
 * program's "X is expected, got 'text'" message and stores accepted numbers without their blanks.
 * The narrower validators (numbers, lengths, whole numbers, word lists, labels, file names, feeds,
 * flanges) each add one test on top of it. addDesignCommand keeps the option values in shared
 * objects owned by the subcommand's callback, which runs after parsing and hands requestOf's
 * result to runDesign. requestOf uses given() to tell typed options from defaults, so only typed
 * ones override the request's own defaults.
 */
#include "app/design_options.h"

#include "app/design_command.h"
#include "app/output_run.h"
#include "app/radiation_options.h"

#include <charconv>
#include <cmath>
#include <memory>
#include <string>
#include <utility>

#include <CLI/CLI.hpp>

#include "drawing/drawing_sheet.h"
#include "text/escape.h"
#include "text/numbers.h"

namespace app {
// A validator whose failure reads "--option: <expected> is expected, got '<text>'".
CLI::Validator expecting(const std::string& expected, std::function<bool(const std::string&)> ok) {
  // The boolean test becomes the empty-means-accepted form, so expectingWhat can add the quoted
  // text to a failure.
  return expectingWhat([expected, ok](const std::string& text) {
    return ok(text) ? std::string() : expected;
  });
}

CLI::Validator expectingWhat(std::function<std::string(const std::string&)> expected) {
  return CLI::Validator(
      [expected](std::string& text) {
        // expected returns what was wanted, or an empty string when the text passes; CLI11 treats
        // a non-empty return as the option's failure message.
        const std::string what = expected(text);
        // The message quotes the text as it was typed, before any trimming.
        if (!what.empty()) return what + " is expected, got " + text::quoted(text);
        // A number accepted with its blanks is stored without them.
        if (text::readNumber(text)) text = text::trimmed(text);
        return std::string();
      },
      "", "");
}

// Text that is not a number fails with the same message as a number the test rejects.
CLI::Validator numberWhere(const std::string& expected, std::function<bool(double)> accept) {
  return expecting(expected, [accept](const std::string& text) {
    const auto value = text::readNumber(text);
    return value && accept(*value);
  });
}

CLI::Validator lengthWhere(const std::string& expected, std::function<bool(double)> accept) {
  return expectingWhat([expected, accept](const std::string& text) {
    const auto value = text::readNumber(text);
    // A failed accept test reports the caller's wording; only a number that passes it but exceeds
    // MAX_LENGTH in size reports the length limit instead.
    if (!value || !accept(*value)) return expected;
    // Squares and sums of the lens's lengths must stay finite.
    if (std::fabs(*value) > MAX_LENGTH) return std::string("a length of at most 1e150");
    return std::string();
  });
}

CLI::Validator frequencyRange() {
  // Both ends of the range are accepted.
  return numberWhere(pipeline::FREQUENCY_RANGE, [](double v) {
    return v >= pipeline::MIN_FREQUENCY_GHZ && v <= pipeline::MAX_FREQUENCY_GHZ;
  });
}

CLI::Validator wholeBetween(int64_t low, int64_t high) {
  // For example, with low 2 and high 10, '2' and '10' pass and '11' fails; readWhole decides which
  // texts count as whole numbers.
  return expecting("a whole number from " + std::to_string(low) + " to " + std::to_string(high),
                   [low, high](const std::string& text) {
                     const auto value = text::readWhole(text);
                     return value && *value >= low && *value <= high;
                   });
}

CLI::Validator oneOf(std::vector<std::string> words, const std::string& expected) {
  // The comparison is exact, so case matters: 'a4' fails against A4.
  return expecting(expected, [words](const std::string& text) {
    for (const auto& word : words) {
      if (text == word) return true;
    }
    return false;
  });
}

CLI::Validator labelText() {
  // The rule itself is pipeline::isLabelText; MAX_LABEL_BYTES only supplies the number in the
  // message.
  return expecting("a text of 1 to " + std::to_string(pipeline::MAX_LABEL_BYTES) +
                       " printable characters",
                   [](const std::string& text) { return pipeline::isLabelText(text); });
}

CLI::Validator fileName() {
  // Only the empty text is refused; '-' passes like any other name.
  return expecting("a file name", [](const std::string& text) { return !text.empty(); });
}

// Returns the refusal's wording, or an empty string for a readable feed. This lets it serve both
// as a validator through expectingWhat and as readFeed's test. The checks run in order, and the
// first one that fails supplies the message.
std::string feedRefusal(const std::string& text) {
  const auto comma = text.find(',');
  const auto beamwidth = text::readNumber(text.substr(0, comma));
  // Without a comma there is no level, and the whole text is read as the beamwidth; with commas,
  // the level is everything after the first one.
  const auto level = comma == std::string::npos ? std::nullopt : text::readNumber(text.substr(comma + 1));
  // The negated comparison also refuses a beamwidth that is NaN.
  if (!beamwidth || !level || !(*beamwidth < 360.0)) {
    return "a feed as BW,LEVEL (beamwidth below 360 degrees, level in dB)";
  }
  // The level is the feed's power at the beamwidth's edge relative to its
  // peak: a gain there, or none at all, describes no feed of that beamwidth.
  if (*beamwidth > 0.0 && !(*level < 0.0)) {
    return "a level below 0 dB at the beamwidth's edge (0 or below as the beamwidth for an "
           "isotropic feed)";
  }
  // Reached here only with a beamwidth of 0 or below (isotropic): '0,3' is refused, while '0,0'
  // goes on to the exponent check.
  if (*level > 0.0) return "a level of 0 dB or below";
  // lens::feedExponent settles the last case: a pair whose exponent comes out infinite or NaN is
  // refused.
  if (!std::isfinite(lens::feedExponent(*beamwidth, *level))) {
    return "a beamwidth wide enough for a finite feed exponent";
  }
  return {};
}

std::optional<lens::Feed> readFeed(const std::string& text) {
  // Running the same checks first means the dereferences below only ever see numbers feedRefusal
  // has already read; the comma is found again because feedRefusal keeps nothing.
  if (!feedRefusal(text).empty()) return std::nullopt;
  const auto comma = text.find(',');
  return lens::Feed{*text::readNumber(text.substr(0, comma)), *text::readNumber(text.substr(comma + 1))};
}

namespace {

// The drawing sheet and the faces' height table.
void addWorkshopOptions(CLI::App& design, DesignOptions& o) {
  // The option is kept so that --sheet and --drawing-scale can require it; giving either one
  // without --drawing is a parse error.
  auto* drawing = design.add_option("--drawing", o.drawing,
                                    "Write a workshop drawing: FILE.svg, or FILE.pdf through rsvg-convert")
                      ->transform(fileName());
  design.add_option("--sheet", o.sheet, "The drawing's sheet, landscape: A4 (default) or A3")
      ->transform(oneOf({"A4", "A3"}, "A4 or A3"))
      ->needs(drawing);
  // Validity is whatever drawing::readScale accepts; the option stores the text, not the parsed
  // scale.
  design.add_option("--drawing-scale", o.drawingScale,
                    "The drawing's scale as DRAWN:ACTUAL, e.g. 1:2 (default: the largest standard scale that fits)")
      ->transform(expecting("a scale as DRAWN:ACTUAL of numbers above 0, e.g. 2:1 or 1:5",
                            [](const std::string& text) { return drawing::readScale(text).has_value(); }))
      ->needs(drawing);
  // Kept so that --profile-step can require --profile-table.
  auto* table = design.add_option("--profile-table", o.profileTable,
                                  "Write both faces' heights against the radius as CSV")
                    ->transform(fileName());
  design.add_option("--profile-step", o.profileStep,
                    "Radial step of the profile table (default: a fiftieth of the widest rim radius)")
      ->transform(lengthWhere("a number above 0", [](double v) { return v > 0.0; }))
      ->needs(table);
}

}  // namespace

void addDesignOptions(CLI::App& design, DesignOptions& o) {
  // positive and length are each built once and shared by several options; length also applies the
  // MAX_LENGTH bound, which plain positive numbers lack.
  const auto positive = numberWhere("a number above 0", [](double v) { return v > 0.0; });
  const auto length = lengthWhere("a number above 0", [](double v) { return v > 0.0; });
  design.add_option("--side", o.side, "Given face: inner (towards the feed) or outer")
      ->required()
      ->transform(oneOf({"inner", "outer"}, "inner or outer"));
  design.add_option("--eps", o.epsilon, "Dielectric constant (above 1)")
      ->required()
      ->transform(numberWhere("a dielectric constant above 1", [](double v) { return v > 1.0; }));
  // Not required, because --aperture-diameter can stand in for it (the two exclude each other
  // below); the pointer is kept for that exclusion.
  auto* radius = design.add_option("--radius", o.radius, "Rim radius R of the given face")->transform(length);
  design.add_option("--edge-distance", o.edgeDistance, "Axial distance D of that rim from the feed")
      ->required()
      ->transform(length);
  // Zero is allowed here; the pointer is kept so that --center-thickness can exclude it.
  auto* edgeThickness =
      design.add_option("--edge-thickness", o.edgeThickness, "Length T of the rim ray inside the lens")
          ->transform(lengthWhere("a number of 0 or more", [](double v) { return v >= 0.0; }));
  design.add_option("--surface", o.surface, "Given face: flat (default) or sphere")
      ->transform(oneOf({"flat", "sphere"}, "flat or sphere"));
  // Any number within the length bound is accepted, including negatives.
  design.add_option("--center", o.center, "Feed to sphere centre (sphere only)")
      ->transform(lengthWhere("a number", [](double) { return true; }));
  auto* step = design.add_option("--step", o.step, "Radial step of the samples (default: a hundredth of the radius)")
                   ->transform(positive);
  // The upper bound is read from o.limits when the option is added, so o.limits must be set before
  // this call, as addDesignCommand does.
  auto* samples = design.add_option("--samples", o.samples, "Samples from the axis to the rim")
                      ->transform(wholeBetween(2, o.limits.samples));
  // If neither option is given, requestOf uses DEFAULT_SAMPLES; if --step alone is given, it sets
  // samples to 0.
  step->excludes(samples);

  design.add_option("--csv", o.csv, "Write the samples as CSV (- for standard output)")->transform(fileName());
  auto* stl = design.add_option("--stl", o.stl, "Write the lens as a binary STL mesh")->transform(fileName());
  design.add_option("--3mf", o.threeMf, "Write the lens as a 3MF part in millimetres, with its name and material")
      ->transform(fileName());
  // Needs --stl or --3mf: checked with the request.
  design.add_option("--segments", o.segments,
                    "Mesh facets around the axis (default: as few as --tolerance allows)")
      ->transform(wholeBetween(3, o.limits.segments));
  // The factor applies after the --stl-unit conversion, and it only has meaning with --stl.
  design.add_option("--scale", o.scale, "STL coordinate factor, after --stl-unit (default 1)")
      ->transform(positive)
      ->needs(stl);
  design.add_option("--stl-unit", o.stlUnit, "Unit of the STL's numbers: mm (default), cm, m, in, or unit (the design's)")
      ->transform(oneOf({"mm", "cm", "m", "in", "unit"}, "mm, cm, m, in or unit"))
      ->needs(stl);
  auto* svg = design.add_option("--svg", o.svg, "Write the lens section with rays as SVG")->transform(fileName());
  // Bounded by MAX_SAMPLES rather than by o.limits.
  design.add_option("--rays", o.rays, "Draw every K-th ray in the SVG")
      ->transform(wholeBetween(1, MAX_SAMPLES))
      ->needs(svg);
  design.add_option("--report", o.report, "Write the design's report as one self-contained HTML page")
      ->transform(fileName());
  // Each occurrence takes one value and every occurrence is kept: '--aperture 20,-10 --aperture
  // 30,-12' gives two entries.
  design.add_option("--aperture", o.apertures, "Aperture budget for a feed BW,LEVEL (repeatable)")
          ->expected(1)
          ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
          ->transform(expectingWhat(feedRefusal));
  // Needs a feed (--aperture or --feed): checked with the request.
  auto* frequency = design.add_option("--frequency", o.frequency, "Frequency in GHz for the directivity")
                        ->transform(frequencyRange());
  auto* unit = design.add_option("--unit", o.unit, "Length unit of the design: mm, cm, m or in")
                   ->transform(oneOf({"mm", "cm", "m", "in"}, "mm, cm, m or in"));
  // requestOf also reads the frequency only when a unit is set, so a frequency is never used
  // without one.
  frequency->needs(unit);
  design.add_option("--center-thickness", o.centerThickness, "Thickness of the lens on the axis")
      ->transform(length)
      ->excludes(edgeThickness);
  // Either this or --radius sets the width goal, never both.
  design.add_option("--aperture-diameter", o.apertureDiameter, "Diameter of the radiation-side face")
      ->transform(length)
      ->excludes(radius);
  design.add_option("--density", o.density, "Material density in g/cm^3, for the mass")->transform(numberWhere(
      "a density above 0 and at most 100 g/cm^3", [](double v) { return v > 0.0 && v <= pipeline::MAX_DENSITY; }));
  design.add_option("--step-file", o.stepFile, "Write the lens as an exact solid in a STEP file")
      ->transform(fileName());
  design.add_option("--dxf", o.dxf, "Write the lens's half-section as a DXF outline")
      ->transform(fileName());
  // The text is stored as typed; the solids decide how feed and vertex differ.
  design.add_option("--origin", o.origin,
                    "Coordinates of STL, 3MF, STEP and DXF from the feed, or from the part's lowest point "
                    "along the axis (vertex)")
      ->transform(oneOf({"feed", "vertex"}, "feed or vertex"));
  design.add_option("--tolerance", o.tolerance,
                    "Chordal tolerance of meshes and drawings (default 1e-4 of the aperture diameter)")
      ->transform(length);
  design.add_option("--name", o.name, "The part's name in the files a workshop reads and in the report")
      ->transform(labelText());
  design.add_option("--project", o.project, "The project the part belongs to, for the report and drawing")
      ->transform(labelText());
  design.add_option("--material", o.material, "The material's name, for the report, drawing and solids")
      ->transform(labelText());
  design.add_option("--rim", o.rim,
                    "The rim band: along the rim ray (ray, default) or a cylinder at the outside radius (cylinder)")
      ->transform(oneOf({"ray", "cylinder"}, "ray or cylinder"));
  // readFlange serves as the check here, and requestOf calls it again to build the value.
  design.add_option("--flange", o.flange,
                    "A ring to hold the part by, WIDTH,THICKNESS[,POSITION]: its mounting face POSITION from the "
                    "feed (default: at the feed-side rim)")
      ->transform(expecting("WIDTH,THICKNESS[,POSITION] with a width and a thickness above 0",
                            [](const std::string& text) { return readFlange(text).has_value(); }));
  // The workshop options are added last, after the options they sit beside.
  addWorkshopOptions(design, o);
}

// Reads WIDTH,THICKNESS[,POSITION]: '5,2' gives width 5, thickness 2 and no position; '5,2,-3'
// gives position -3; '5' and '5,2,1,1' are refused.
std::optional<lens::Flange> readFlange(const std::string& text) {
  std::vector<double> numbers;
  std::size_t at = 0;
  // Stops after four numbers; a fourth is read only so that the count check below can refuse it.
  while (numbers.size() < 4) {
    const auto comma = text.find(',', at);
    const auto value = text::readNumber(text.substr(at, comma == std::string::npos ? std::string::npos : comma - at));
    // The negated comparison also refuses NaN.
    if (!value || !(std::fabs(*value) <= MAX_LENGTH)) return std::nullopt;
    numbers.push_back(*value);
    if (comma == std::string::npos) break;
    at = comma + 1;
  }
  if (numbers.size() < 2 || numbers.size() > 3 || !(numbers[0] > 0.0) || !(numbers[1] > 0.0)) return std::nullopt;
  lens::Flange flange{numbers[0], numbers[1], std::nullopt};
  if (numbers.size() == 3) flange.position = numbers[2];
  return flange;
}

// True only for options typed on the command line; an option left at its default has a count of 0,
// and a name the command lacks gives false rather than an exception.
bool given(const CLI::App& command, const std::string& option) {
  const CLI::Option* found = command.get_option_no_throw(option);
  return found != nullptr && found->count() > 0;
}

namespace {

// The typed option decides which thickness and width the goals hold: --center-thickness over
// --edge-thickness, and --aperture-diameter over --radius. The shape still receives o.radius and
// o.edgeThickness as they stand.
lens::DimensionGoals goalsOf(const CLI::App& command, const DesignOptions& o) {
  lens::DimensionGoals goals;
  lens::LensRequest& shape = goals.shape;
  shape.side = o.side == "inner" ? lens::Side::Inner : lens::Side::Outer;
  shape.surface = o.surface == "sphere" ? lens::Surface::Sphere : lens::Surface::Flat;
  shape.epsilon = o.epsilon;
  shape.radius = o.radius;
  shape.edgeDistance = o.edgeDistance;
  shape.edgeThickness = o.edgeThickness;
  shape.center = o.center;
  const bool centre = given(command, "--center-thickness");
  goals.thicknessGoal = centre ? lens::ThicknessGoal::Centre : lens::ThicknessGoal::RimRay;
  goals.thickness = centre ? o.centerThickness : o.edgeThickness;
  const bool aperture = given(command, "--aperture-diameter");
  goals.widthGoal = aperture ? lens::WidthGoal::ApertureDiameter : lens::WidthGoal::Radius;
  goals.width = aperture ? o.apertureDiameter : o.radius;
  return goals;
}

// Records each option except --help with its raw results, whether it was typed, and whether it
// takes no value (type size 0).
pipeline::GivenOptions givenOptionsOf(const CLI::App& command) {
  pipeline::GivenOptions options;
  options.command = command.get_name();
  for (const CLI::Option* option : command.get_options()) {
    if (option->get_name() == "--help") continue;
    options.options.push_back(
        {option->get_name(), option->results(), option->count() > 0, option->get_type_size() == 0});
  }
  return options;
}

}  // namespace

pipeline::DesignRequest requestOf(const CLI::App& command, const DesignOptions& o, const RadiationOptions& r) {
  pipeline::DesignRequest request;
  request.lens = goalsOf(command, o);
  const bool step = given(command, "--step");
  if (step) request.step = o.step;
  // A typed --samples wins; otherwise a typed --step gives 0 so that the step decides; otherwise
  // DEFAULT_SAMPLES applies.
  request.samples = given(command, "--samples") ? o.samples : step ? 0 : pipeline::DEFAULT_SAMPLES;
  request.unit = o.unit;
  if (given(command, "--density")) request.density = o.density;
  addFeeds(request, o, r);
  // Without a unit, neither metres per unit nor a frequency is set.
  if (!o.unit.empty()) {
    request.analysis.metresPerUnit = metresPerUnit(o.unit);
    if (given(command, "--frequency")) request.analysis.frequencyGHz = o.frequency;
  }
  addLosses(request, r);
  request.outputs = {o.csv, o.stl, o.svg, o.dxf, o.stepFile, r.json, r.pattern, r.patternSvg, o.report, o.threeMf,
                     r.patternGrid};
  // segments and tolerance start empty and are filled only when typed, so later code can tell a
  // default from a chosen value.
  request.solid = {std::nullopt, o.scale, o.origin, std::nullopt, o.stlUnit};
  if (given(command, "--segments")) request.solid.segments = o.segments;
  if (given(command, "--tolerance")) request.solid.tolerance = o.tolerance;
  request.part = {o.name, o.project, o.material};
  request.rim.band = o.rim == "cylinder" ? lens::RimBand::Cylinder : lens::RimBand::Ray;
  // The flange text already passed readFlange as a validator, so this call returns a value.
  if (given(command, "--flange")) request.rim.flange = readFlange(o.flange);
  request.workshop = {o.drawing, o.profileTable, std::nullopt, o.sheet, o.drawingScale};
  if (given(command, "--profile-step")) request.workshop.profileStep = o.profileStep;
  if (given(command, "--rays")) request.rays = o.rays;
  request.limits = o.limits;
  request.given = givenOptionsOf(command);
  return request;
}

// Required and Requires get their own forms; Invalid, and any kind not listed, falls through to
// the generic Refused carrying the option and text.
void throwRefusal(const pipeline::Refusal& refusal) {
  switch (refusal.kind) {
    case pipeline::Refusal::Kind::Required: throw Refused::required(refusal.option);
    case pipeline::Refusal::Kind::Requires: throw Refused::needing(refusal.option, refusal.text);
    case pipeline::Refusal::Kind::Invalid: break;
  }
  throw Refused(refusal.option, refusal.text);
}

void addDesignCommand(CLI::App& cli, int& status, DesignLimits limits) {
  auto* design = cli.add_subcommand("design", "Design a lens from named options, beyond the dialogue");
  // Shared pointers keep the option values alive after this function returns, since the callback
  // captures them and runs only during parsing.
  auto options = std::make_shared<DesignOptions>();
  options->limits = limits;
  auto radiationOptions = std::make_shared<RadiationOptions>();
  addDesignOptions(*design, *options);
  addRadiationOptions(*design, *radiationOptions);
  // status is captured by reference, so it must outlive parsing; the callback runs only when the
  // design subcommand was given.
  design->callback([&status, options, radiationOptions, design] {
    status = runDesign(requestOf(*design, *options, *radiationOptions));
  });
}

}  // namespace app
