// What the client writes to standard error while dirclient-check loads and
// calls it, held back in a temporary file and shown after the check's own
// lines: a client that is not set up often says so itself, and its words
// belong beside the verdict, not above the report.
#ifndef DIRBRIDGE_DIRTOOLS_CLIENT_OUTPUT_H
#define DIRBRIDGE_DIRTOOLS_CLIENT_OUTPUT_H

#include <memory>
#include <string>
#include <vector>

namespace dirtools {

class StandardErrorCapture {
public:
    // From now on standard error (the descriptor, and on Windows also the
    // process's standard error handle) goes to a temporary file; nothing is
    // captured when none can be made.
    StandardErrorCapture();
    ~StandardErrorCapture();  // finishes, when finish() was not called

    // Puts standard error back and answers what was written meanwhile.
    std::string finish();

private:
    struct State;
    std::unique_ptr<State> state_;  // null when nothing is captured: also makes the capture one of a kind
};

// The text as report lines: without line ends, control characters shown as
// '?', at most `maxLines` lines of at most `maxBytes` bytes each, and a line
// saying how many more there were.
std::vector<std::string> capturedLines(const std::string &text, std::size_t maxLines = 20,
                                       std::size_t maxBytes = 400);

}  // namespace dirtools

#endif
