/*
 * Adds the radiation options to a command that already has the design options, and after parsing
 * turns their text into the design request. The validators attached here check the form of each
 * value as it is parsed, so addFeeds and placeFeeds later read the same texts and use the results
 * without checking again. addFeeds and addLosses fill the request from the parsed options.
 * claimFeedTables registers each table file as an input of the run, and readFeedTables replaces
 * each table placeholder with the feed read from its file.
 */
#include "app/radiation_options.h"

#include <cmath>
#include <optional>
#include <variant>
#include <vector>

#include <CLI/CLI.hpp>

#include "files/exit_status.h"
#include "files/messages.h"
#include "radiation/feed.h"
#include "files/output_files.h"
#include "files/whole_file.h"
#include "text/numbers.h"

namespace app {
namespace {

// "--feed: <what was expected>, got '<text>'".
CLI::Validator feedModel() {
  // The check returns an empty string to accept the value and a non-empty message to refuse it.
  // When readFeedText gives a refusal string, the message becomes that refusal followed by ", got"
  // and the text as typed, quoted.
  return CLI::Validator(
      [](std::string& text) {
        const auto read = radiation::readFeedText(text);
        const auto* refusal = std::get_if<std::string>(&read);
        return refusal ? *refusal + ", got " + text::quoted(text) : std::string();
      },
      "", "");
}

// The parser's oneOf allows only these three words, so None is what an empty --matching (not
// given) becomes.
radiation::Matching matchingOf(const std::string& word) {
  if (word == "inner") return radiation::Matching::Inner;
  if (word == "outer") return radiation::Matching::Outer;
  if (word == "both") return radiation::Matching::Both;
  return radiation::Matching::None;
}

// A list of `count` numbers separated by commas, or nothing.
std::optional<std::vector<double>> numbersOf(const std::string& text, std::size_t count) {
  // The text is split at every comma. Each piece must read as a finite number no larger than
  // MAX_LENGTH in size, and the count of pieces must match `count` exactly. For example, "1,2,3"
  // with count 3 gives {1,2,3}, while "1,2" with count 3 gives nothing.
  std::vector<double> numbers;
  std::size_t start = 0;
  for (;;) {
    const std::size_t comma = text.find(',', start);
    // Without a further comma, the piece runs to the end of the text. Otherwise it stops just
    // before the comma.
    const auto number = text::readNumber(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!number || !std::isfinite(*number) || std::fabs(*number) > MAX_LENGTH) return std::nullopt;
    numbers.push_back(*number);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  if (numbers.size() != count) return std::nullopt;
  return numbers;
}

// This accepts a text only when numbersOf reads exactly `count` numbers from it. `expected` is the
// wording used in the refusal.
CLI::Validator numbers(std::size_t count, const std::string& expected) {
  return expecting(expected, [count](const std::string& text) { return numbersOf(text, count).has_value(); });
}

// The i-th of the values given for the feeds: the one given for all, or the feed's own.
const std::string& forFeed(const std::vector<std::string>& values, std::size_t feed) {
  // This needs `values` to hold either one entry or at least feed+1 entries. checkPairing ensures
  // that before this is called.
  return values.size() == 1 ? values.front() : values[feed];
}

void checkPairing(const char* option, std::size_t given, std::size_t feeds) {
  // Zero values means the option was not given, one applies to every feed, and as many as the
  // feeds pairs them by position. For example, two offsets for three feeds is refused with "(3) is
  // expected, got 2".
  if (given == 0 || given == 1 || given == feeds) return;
  throw CLI::ValidationError(option, "one value for every feed, or one per feed (" + std::to_string(feeds) +
                                         ") is expected, got " + std::to_string(given));
}

// The offsets and phase centres onto the feeds, in the feeds' order.
void placeFeeds(pipeline::DesignRequest& request, const RadiationOptions& r) {
  auto& feeds = request.analysis.feeds;
  // With no feeds at all, giving either option is refused, naming the first of the two found in
  // this order.
  if (feeds.empty()) {
    for (const char* option : {"--feed-offset", "--phase-centre"}) {
      if (!(std::string(option) == "--feed-offset" ? r.feedOffsets : r.phaseCentres).empty()) {
        throw CLI::ValidationError(option, std::string("a feed (--aperture or --feed) is expected with ") + option);
      }
    }
    return;
  }
  checkPairing("--feed-offset", r.feedOffsets.size(), feeds.size());
  checkPairing("--phase-centre", r.phaseCentres.size(), feeds.size());
  for (std::size_t f = 0; f < feeds.size(); ++f) {
    if (!r.feedOffsets.empty()) {
      // The validator accepted this same text when it was parsed, so the reading holds three
      // numbers.
      const auto offset = *numbersOf(forFeed(r.feedOffsets, f), 3);
      feeds[f].offset = {offset[0], offset[1], offset[2]};
    }
    if (!r.phaseCentres.empty()) {
      const auto centres = *numbersOf(forFeed(r.phaseCentres, f), 2);
      feeds[f].phaseCentreE = centres[0];
      feeds[f].phaseCentreH = centres[1];
    }
  }
}

}  // namespace

void addRadiationOptions(CLI::App& design, RadiationOptions& r) {
  // The design options must already be added: CLI11's get_option throws when the option is absent.
  CLI::Option* frequency = design.get_option("--frequency");
  // Each --feed takes one value, and repeats are collected in order, so feed indices follow the
  // command line.
  design.add_option("--feed", r.feeds,
                    "Feed model (repeatable): cos-half:BW,LEVEL, cosq:BW,LEVEL, gauss:BW,LEVEL "
                    "or table:FILE.csv")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->transform(feedModel());
  // A loss tangent is accepted only together with --frequency.
  design.add_option("--loss-tangent", r.lossTangent, "Loss tangent of the lens material")
      ->transform(numberWhere("a loss tangent of 0 or more", [](double v) { return v >= 0.0; }))
      ->needs(frequency);
  design.add_option("--matching", r.matching, "Quarter-wave matching layer on the inner, outer or both faces")
      ->transform(oneOf({"inner", "outer", "both"}, "inner, outer or both"));
  // Need --matching: checked with the request.
  design.add_option("--matching-form", r.matchingForm,
                    "The matching layer made as a separate body (layer) or as grooves cut into the face")
      ->transform(oneOf({"layer", "grooves"}, "layer or grooves"));
  design.add_option("--layer-density", r.layerDensity,
                    "Density of the matching layer in g/cm^3, for its mass (default the lens's --density)")
      ->transform(numberWhere("a density above 0 and at most 100 g/cm^3",
                              [](double v) { return v > 0.0 && v <= pipeline::MAX_DENSITY; }));
  design.add_option("--json", r.json, "Write the design and its budget as JSON (- for standard output)")
      ->transform(fileName());
  design.add_option("--pattern", r.pattern, "Write the far-field cuts of every feed as CSV")
      ->transform(fileName())
      ->needs(frequency);
  design.add_option("--pattern-svg", r.patternSvg, "Write the far-field cuts as an SVG chart")
      ->transform(fileName())
      ->needs(frequency);
  // The range here is the same as the pattern subcommand's --theta-step.
  design.add_option("--theta-step", r.thetaStep, "Angle step of the far-field cuts in degrees (default 0.05)")
      ->transform(numberWhere("a step from 0.001 to 90 degrees", [](double v) { return v >= 0.001 && v <= 90.0; }))
      ->needs(frequency);
  design.add_option("--feed-offset", r.feedOffsets,
                    "The feed's offset from the focus as DX,DY,DZ (z towards the lens): one for every feed, or "
                    "one per feed in their order (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->transform(numbers(3, "an offset as DX,DY,DZ (three lengths)"));
  design.add_option("--phase-centre", r.phaseCentres,
                    "The feed's E- and H-plane phase centres as E,H, along the axis from its offset (towards the "
                    "lens positive): one for every feed, or one per feed (repeatable)")
      ->expected(1)
      ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
      ->transform(numbers(2, "phase centres as E_OFFSET,H_OFFSET (two lengths)"));
  // The pattern grid option is kept so that --grid-step can require it.
  auto* grid = design.add_option("--pattern-grid", r.patternGrid,
                                 "Write every feed's far field over the forward hemisphere as CSV (physical optics)")
                   ->transform(fileName())
                   ->needs(frequency);
  design.add_option("--grid-step", r.gridStep, "Angle step of the pattern grid in degrees (default 1)")
      ->transform(numberWhere("a step above 0 and at most 90 degrees", [](double v) { return v > 0.0 && v <= 90.0; }))
      ->needs(grid);
}

// Feeds are appended in a fixed order: every --aperture first, then every --feed. feedNames stays
// parallel to analysis.feeds, and the per-feed offsets and phase centres count positions in this
// combined order.
void addFeeds(pipeline::DesignRequest& request, const DesignOptions& o, const RadiationOptions& r) {
  for (const std::string& text : o.apertures) {
    const lens::Feed feed = *readFeed(text);
    request.analysis.feeds.push_back(radiation::cosHalfFeed(feed.beamwidth, feed.level));
    request.feedNames.push_back("cos-half:" + text);
    request.apertureFeeds = true;
  }
  for (const std::string& text : r.feeds) {
    // The feedModel validator accepted this text, so the reading holds a FeedText.
    const auto model = std::get<radiation::FeedText>(radiation::readFeedText(text));
    if (model.model == "table") {
      // The placeholder carries only the model and the file name. readFeedTables later swaps it
      // for the feed read from the table.
      radiation::Feed placeholder;
      placeholder.model = "table";
      placeholder.file = model.file;
      request.analysis.feeds.push_back(placeholder);
    } else {
      request.analysis.feeds.push_back(radiation::analyticFeed(model));
    }
    request.feedNames.push_back(text);
  }
  request.patternStepDeg = r.thetaStep;
  // This runs after both loops, because the offsets and phase centres pair with the complete list
  // of feeds by position.
  placeFeeds(request, r);
  request.gridStepDeg = r.gridStep;
}

void addLosses(pipeline::DesignRequest& request, const RadiationOptions& r) {
  request.analysis.lossTangent = r.lossTangent;
  request.analysis.matching = matchingOf(r.matching);
  // Since matchingForm defaults to "layer", grooves are chosen only when asked for by name.
  request.matchingBody.grooves = r.matchingForm == "grooves";
  // A density of 0 means none was given, so the request's own matching-body density is left
  // untouched.
  if (r.layerDensity > 0.0) request.matchingBody.density = r.layerDensity;
}

void claimFeedTables(files::OutputFiles& files, const pipeline::DesignRequest& request) {
  for (const radiation::Feed& feed : request.analysis.feeds) {
    // Only table feeds name a file to claim. The same file may be claimed for several feeds.
    if (feed.model == "table") files.claimInput(FEED_TABLE_ROLE, feed.file);
  }
}

void readFeedTables(pipeline::DesignRequest& request) {
  for (radiation::Feed& feed : request.analysis.feeds) {
    // Feeds that are not tables, and table feeds whose pattern is already set, are skipped.
    if (feed.model != "table" || feed.pattern) continue;
    const files::WholeFile file = files::readWholeFile(feed.file);
    if (!file.read()) {
      throw files::StopRun(files::EXIT_IO_ERROR, "cannot read " + text::quoted(feed.file) + ": " + file.reason);
    }
    const auto table = radiation::readFeedTable(file.bytes, feed.file);
    // The refusal quotes the file's name and a line, which may hold any byte.
    if (const auto* refusal = std::get_if<std::string>(&table)) {
      throw CLI::ValidationError("--feed", text::escaped(*refusal));
    }
    // The placeholder is replaced in place by the feed built from the table, keeping the feed's
    // position in the list.
    feed = radiation::tableFeed(std::get<radiation::FeedTable>(table), feed.file);
  }
}

}  // namespace app
