// Standard output as the tools write it: all at once, and a write or flush
// that fails (a full disk, a closed descriptor) is reported, never lost.
#ifndef DIRBRIDGE_DIRTOOLS_STANDARD_OUTPUT_H
#define DIRBRIDGE_DIRTOOLS_STANDARD_OUTPUT_H

#include <string>

namespace dirtools {

// Writes and flushes `text`; false, with a line on stderr naming `tool` and
// the fault, when it did not all reach standard output.
bool writeStandardOutput(const char *tool, const std::string &text);

}  // namespace dirtools

#endif
