#pragma once
// The short usage of floodextent: how to call it and one line per option
// of the parameter set (German, ISO-8859-1, like the log).

namespace floodlib {

// The usage text, every line ending with a line feed. Each option line
// begins with two blanks and the option as it is written ("  -DGM=<Datei>",
// "  -SAVESOL"), and the last one is the help option ("  -h, --help").

const char* UsageText();

// Writes the usage where the command line asks for it: to standard output
// when one of argv[1] to argv[argc - 1] is exactly "-h" or "--help" (none
// of them an option of the parameter set), to standard error before the
// parameter set reports the missing options when there is no argument.
// True when the run ends there, after a request for help.
bool WriteUsageIfWanted(int argc, const char* const* argv);

} // namespace floodlib
