/*
 * Looks up the last line of a prompt in fixed tables. One table gives a short description of the
 * reply the prompt expects. Another gives, for the prompts that ask for a file name, a
 * NameQuestion built from a channel and a number. A lookup compares the whole asking line exactly,
 * leading and trailing blanks and letter case included, so a prompt that differs by one blank
 * finds nothing. roleOfChannel names a channel for messages and falls back to its number.
 */
#include "records/questions.h"

#include <array>
#include <utility>

#include "records/channels.h"

namespace records {
namespace {

using Entry = std::pair<std::string_view, std::string_view>;

// The asking line of every prompt with a free-form or file-name reply.
constexpr std::array<Entry, 37> DESCRIPTIONS = {{
    {" Lens design; Enter 1 for file input ", "1 for a reply file, anything else for the console"},
    {" Enter file name ", "the reply file name"},
    {" Enter output file name ", "the output file name"},
    {"      3)Picture ", "the plot choice, 0 to 3"},
    {" Enter specify 1 inner, 2 outer surface ", "the specified face, 1 or 2"},
    {" Enter Lens Dielectric Constant ", "the lens dielectric constant"},
    {" Enter Lens Radius, Edge Dist. from Feed ", "the lens radius and the edge distance from the feed"},
    {" Enter edge thickness along ray ", "the edge thickness along the ray"},
    {" Enter Specified Surface: 1)Flat, 2)Spherical ", "the surface type, 1 or 2"},
    {" Enter Distance from Feed to Sphere Center ", "the distance from the feed to the sphere centre"},
    {" Enter Design Radial Step Size ", "the radial step size"},
    {" Enter Feed Beamwidth (0 for isol), Level dB ", "the feed beamwidth and level in dB"},
    {" Enter X axis: start,stop,label increment ", "the X axis start, stop and label increment"},
    {" Enter Y axis: start,stop,label increment ", "the Y axis start, stop and label increment"},
    {" Enter Plot File Name ", "the plot file name"},
    {" Enter # of steps between data, Plot Pattern ", "the steps between data and the plot pattern"},
    {" Enter Pen Number ", "the pen number"},
    {" CHAMP tor file of lens design; Enter plot file ", "the tor file name"},
    {" Enter units: 1 in., 2 ft., 3 mm, 4 m ", "the unit code, 1 to 4"},
    {" Enter Lens axis offset ", "the lens axis offset"},
    {" Enter focus side matching groove depth ", "the feed-side groove depth"},
    {" Enter radiation side matching groove depth ", "the radiation-side groove depth"},
    {" Enter number of grooves ", "the number of grooves"},
    {" Enter groove geo (+1 outward, 0 balanced, -1 inward) (+1) ", "the groove geometry, +1, 0 or -1"},
    {" Enter lens radius ", "the lens radius in file units"},
    {" Picture of lens design; Enter plot file ", "the picture's plot file name"},
    {" Enter scale factor ", "the scale factor"},
    {" Enter location of feed on plot ", "the feed location on the plot"},
    {" Enter pen ", "the pen number"},
    {" Enter orientation of axis: 1 Hor., 2 Vert. ", "the axis orientation, 1 or 2"},
    {" Pick rays: 0 none, 1 selected, 2 even spaced series ", "the ray choice, 0 to 2"},
    {" Enter location of output plane (unscaled) ", "the output plane location"},
    {" Enter ray number (0 terminates) ", "the ray number"},
    {" Enter modulo on rays ", "the ray modulo"},
    {" Try Another Design? ", "yes or no"},
    {" Aperture Distribution? ", "yes or no"},
    {" Plot? ", "yes or no"},
}};

// The asking line of a file-name prompt, paired with the NameQuestion returned for it.
struct NameEntry {
  std::string_view asking;
  NameQuestion question;
};

// Each of these asking lines also appears in DESCRIPTIONS, and the two lookups are independent.
// Two different lines lead to PLOT_FILE with the same number, 40.
constexpr std::array<NameEntry, 5> NAME_QUESTIONS = {{
    {" Enter file name ", {REPLY_FILE, 70}},
    {" Enter output file name ", {OUTPUT_FILE, 70}},
    {" CHAMP tor file of lens design; Enter plot file ", {TOR_FILE, 70}},
    {" Enter Plot File Name ", {PLOT_FILE, 40}},
    {" Picture of lens design; Enter plot file ", {PLOT_FILE, 40}},
}};

}  // namespace

// Earlier lines of a multi-line prompt are skipped. Example: "Results\n Enter pen " gives " Enter
// pen ". A prompt with no line end is used whole, and one ending in a line end gives an empty
// view, which matches no entry.
std::string_view askingLine(std::string_view prompt) {
  const auto lineEnd = prompt.rfind('\n');
  return lineEnd == std::string_view::npos ? prompt : prompt.substr(lineEnd + 1);
}

// The first exact match wins, and an empty view means the prompt is not in the table. " Enter Pen
// Number " and " Enter pen " are separate entries because the comparison is case-sensitive.
std::string_view questionDescription(std::string_view prompt) {
  const std::string_view asking = askingLine(prompt);
  for (const auto& [line, description] : DESCRIPTIONS) {
    if (line == asking) return description;
  }
  return {};
}

// A prompt that asks for no file name gets a value-initialised NameQuestion.
NameQuestion nameQuestion(std::string_view prompt) {
  const std::string_view asking = askingLine(prompt);
  for (const auto& entry : NAME_QUESTIONS) {
    if (entry.asking == asking) return entry.question;
  }
  return {};
}

std::string roleOfChannel(int32_t channel) {
  switch (channel) {
    case CONSOLE_IN: return "the console input";
    case CONSOLE_OUT: return "the console output";
    case REPLY_FILE: return "the reply file";
    case OUTPUT_FILE: return "the output file";
    case PLOT_FILE: return "the plot file";
    case TOR_FILE: return "the tor file";
    // Any other number, negative ones included, is shown as "channel" and its decimal value, such
    // as "channel 7".
    default: return "channel " + std::to_string(channel);
  }
}

}  // namespace records
