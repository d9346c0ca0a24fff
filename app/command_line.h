// The command line: no arguments runs the dialogue at the console; options
// change how it starts; subcommands do other work.
#pragma once

namespace app {

// Parses the arguments, runs what they ask for and returns the exit status.
int runCommandLine(int argc, char** argv);

}  // namespace app
