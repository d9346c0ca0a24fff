#include "app/radiation_options.h"

#include <variant>

#include "files/whole_file.h"
#include "radiation/feed.h"

namespace app {
namespace {

// "--feed: <what was expected>, got '<text>'".
CLI::Validator feedModel() {
  return CLI::Validator(
      [](std::string& text) {
        const auto read = radiation::readFeedText(text);
        const auto* refusal = std::get_if<std::string>(&read);
        return refusal ? *refusal + ", got '" + text + "'" : std::string();
      },
      "", "");
}

radiation::Matching matchingOf(const std::string& word) {
  if (word == "inner") return radiation::Matching::Inner;
  if (word == "outer") return radiation::Matching::Outer;
  if (word == "both") return radiation::Matching::Both;
  return radiation::Matching::None;
}

}  // namespace

void addRadiationOptions(CLI::App& design, RadiationOptions& r, DesignOptions& o) {
  r.feedOption = design.add_option("--feed", r.feeds,
                                   "Feed model (repeatable): cos-half:BW,LEVEL, cosq:BW,LEVEL, gauss:BW,LEVEL "
                                   "or table:FILE.csv")
                     ->expected(1)
                     ->multi_option_policy(CLI::MultiOptionPolicy::TakeAll)
                     ->check(feedModel());
  r.lossTangentOption =
      design.add_option("--loss-tangent", r.lossTangent, "Loss tangent of the lens material")
          ->check(numberWhere("a loss tangent of 0 or more", [](double v) { return v >= 0.0; }))
          ->needs(o.frequencyOption);
  r.matchingOption =
      design.add_option("--matching", r.matching, "Quarter-wave matching layer on the inner, outer or both faces")
          ->check(oneOf({"inner", "outer", "both"}, "inner, outer or both"));
  design.add_option("--json", r.json, "Write the design and its budget as JSON (- for standard output)");
  design.add_option("--pattern", r.pattern, "Write the far-field cuts of every feed as CSV")
      ->needs(o.frequencyOption);
  design.add_option("--pattern-svg", r.patternSvg, "Write the far-field cuts as an SVG chart")
      ->needs(o.frequencyOption);
  design.add_option("--theta-step", r.thetaStep, "Angle step of the far-field cuts in degrees (default 0.05)")
      ->check(numberWhere("a step from 0.001 to 90 degrees", [](double v) { return v >= 0.001 && v <= 90.0; }))
      ->needs(o.frequencyOption);
}

bool wantsPatterns(const DesignOptions& o, const RadiationOptions& r) {
  return (!o.apertures.empty() || !r.feeds.empty()) && !o.unit.empty();
}

bool wantsAnalysis(const DesignOptions& o, const RadiationOptions& r) {
  return !o.apertures.empty() || !r.feeds.empty() || !r.json.empty();
}

void checkRadiationCombination(const DesignOptions& o, const RadiationOptions& r) {
  const bool feeds = !o.apertures.empty() || !r.feeds.empty();
  if (!feeds) {
    for (const CLI::Option* option : {o.frequencyOption, r.lossTangentOption, r.matchingOption}) {
      if (option->count() > 0) throw CLI::RequiresError(option->get_name(), "--aperture or --feed");
    }
  }
  const std::pair<const char*, const std::string*> files[] = {
      {"--csv", &o.csv},   {"--stl", &o.stl}, {"--svg", &o.svg}, {"--json", &r.json}, {"--pattern", &r.pattern},
      {"--pattern-svg", &r.patternSvg}};
  for (std::size_t i = 3; i < std::size(files); ++i) {
    for (std::size_t j = 0; j < i; ++j) {
      if (!files[i].second->empty() && *files[i].second == *files[j].second) {
        throw CLI::ValidationError(files[i].first, std::string("a file other than that of ") + files[j].first +
                                                       " is expected");
      }
    }
  }
}

radiation::AnalysisRequest analysisRequestOf(const DesignOptions& o, const RadiationOptions& r, std::string& ioError) {
  radiation::AnalysisRequest request;
  for (const std::string& text : o.apertures) {
    const lens::Feed feed = *readFeed(text);
    request.feeds.push_back(radiation::cosHalfFeed(feed.beamwidth, feed.level));
  }
  for (const std::string& text : r.feeds) {
    const auto model = std::get<radiation::FeedText>(radiation::readFeedText(text));
    if (model.model != "table") {
      request.feeds.push_back(radiation::analyticFeed(model));
      continue;
    }
    const files::WholeFile file = files::readWholeFile(model.file);
    if (!file.read()) {
      ioError = "cannot read '" + model.file + "': " + file.reason;
      return request;
    }
    const auto table = radiation::readFeedTable(file.bytes, model.file);
    if (const auto* refusal = std::get_if<std::string>(&table)) throw CLI::ValidationError("--feed", *refusal);
    request.feeds.push_back(radiation::tableFeed(std::get<radiation::FeedTable>(table), model.file));
  }
  if (!o.unit.empty()) {
    request.frequencyGHz = o.frequency;
    request.metresPerUnit = metresPerUnit(o.unit);
  }
  request.lossTangent = r.lossTangent;
  request.matching = matchingOf(r.matching);
  return request;
}

}  // namespace app
