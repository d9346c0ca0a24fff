// The `design` subcommand: a lens designed from named options, beyond the dialogue.
#pragma once

#include <string>

#include "app/design_options.h"
#include "files/output_files.h"
#include "pipeline/design_request.h"
#include "pipeline/design_run.h"

namespace app {

// Designs the lens of the request, prints its summary and writes its files
// (optimize writes its optimum this way); returns the exit status.
int runDesign(const pipeline::DesignRequest& request);

// Claims the request's inputs (feed tables), then its outputs; a file given
// two roles is refused like a bad option (status 64).
void claimDesignFiles(files::OutputFiles& files, const pipeline::DesignRequest& request);

// The same check alone, before long work that ends in runDesign (optimize):
// nothing is made or written.
void checkDesignFiles(const pipeline::DesignRequest& request);

// The report page of a complete, analysed run, as `design --report` writes it.
std::string designReportPage(const pipeline::DesignRequest& request, const pipeline::DesignRun& run);

}  // namespace app
