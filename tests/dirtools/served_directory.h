// The stand-in client in the test's process, serving a directory file the
// test names or writes.
#ifndef DIRBRIDGE_TESTS_DIRTOOLS_SERVED_DIRECTORY_H
#define DIRBRIDGE_TESTS_DIRTOOLS_SERVED_DIRECTORY_H

#include <string>

namespace served {

// A path of the test's own, so that tests running at once never share one.
std::string testFilePath(const std::string &name);

// The stand-in serves this file from its next call on.
void serveFile(const std::string &path);

// Writes the text to the test's file `name` and serves it; answers the path.
std::string serveText(const std::string &name, const std::string &text);

std::string readFile(const std::string &path);

}  // namespace served

#endif
