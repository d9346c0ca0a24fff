// The SVG page of a plot file, written through a command's output files: the
// svg subcommand and the session's --svg pages share it.
#pragma once

#include <iosfwd>
#include <string>

#include "files/output_files.h"

namespace app {

// The role of a plot file's page in messages: "the page of 'faces.plt'".
std::string pageRole(const std::string& plotFile);
inline constexpr const char* PLOT_FILE_ROLE = "a plot file to read";

// Writes the page claimed as pageRole(plotFile), its warnings on `errors`.
// A plot file that cannot be read is reported there and gives false. A page
// that would take more than the largest output is refused (OutputRefusal,
// naming the file and the size) before a byte of it is written.
bool writePage(files::OutputFiles& files, const std::string& plotFile, std::ostream& errors);

}  // namespace app
