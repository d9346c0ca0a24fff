// The program's exit statuses, in one place.
#pragma once

namespace app {

inline constexpr int EXIT_DONE = 0;        // the session or command ran to its end
inline constexpr int EXIT_IO_ERROR = 2;    // unreadable reply, early end of input, a file not opened or written
inline constexpr int EXIT_NO_LENS = 3;     // design: no lens (or aperture budget) exists for the options
inline constexpr int EXIT_USAGE = 64;      // the command line cannot be read (unknown option, missing value)
inline constexpr int EXIT_INTERNAL = 70;   // an unexpected failure inside the program

}  // namespace app
