// The options of the radiation analysis on `design`: the feeds (--feed, and
// --aperture as cos-half), the losses through the lens (--loss-tangent,
// --matching), the JSON document and the far-field cuts.
#pragma once

#include <string>
#include <vector>

#include "app/design_options.h"
#include "files/output_files.h"

namespace app {

struct RadiationOptions {
  std::vector<std::string> feeds;
  double lossTangent = 0.0;
  std::string matching;
  std::string matchingForm = "layer";  // layer or grooves
  double layerDensity = 0.0;           // g/cm^3; 0: not given
  std::string json;
  std::string pattern, patternSvg;
  double thetaStep = 0.05;
  std::vector<std::string> feedOffsets, phaseCentres;  // DX,DY,DZ and E,H: one for all feeds, or one per feed
  std::string patternGrid;
  double gridStep = 1.0;
};

// Adds the options to a (sub)command that already has the design options.
void addRadiationOptions(CLI::App& design, RadiationOptions& radiation);

// The feeds into the request: every --aperture (as cos-half), then every
// --feed, a table as a placeholder naming its file until readFeedTables;
// the cuts' step; the feeds' offsets and phase centres.
void addFeeds(pipeline::DesignRequest& request, const DesignOptions& options, const RadiationOptions& radiation);
// The loss tangent and the matching layers.
void addLosses(pipeline::DesignRequest& request, const RadiationOptions& radiation);

// What a feed table is called in a refusal that names two roles of one file.
inline constexpr const char* FEED_TABLE_ROLE = "a feed table to read";

// Claims every feed table's file as an input of the run: no output may be it.
// Two feeds may read one table.
void claimFeedTables(files::OutputFiles& files, const pipeline::DesignRequest& request);

// Reads every table feed of the request from its file. A file that cannot be
// read stops the run (status 2) with the system's reason; a malformed one is
// refused like a bad option, naming the file and the line.
void readFeedTables(pipeline::DesignRequest& request);

}  // namespace app
