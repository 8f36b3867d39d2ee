// The stand-in client in the test's process, serving a directory file the
// test names or writes.
#ifndef DIRBRIDGE_TESTS_DIRTOOLS_SERVED_DIRECTORY_H
#define DIRBRIDGE_TESTS_DIRTOOLS_SERVED_DIRECTORY_H

#include <string>

#include "served_file.h"  // testFilePath, serveFile

namespace served {

// Writes the text to the test's file `name` and serves it; answers the path.
std::string serveText(const std::string &name, const std::string &text);

std::string readFile(const std::string &path);

}  // namespace served

#endif
