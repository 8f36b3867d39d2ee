// The stand-in client in the test's process, serving a directory file of the
// test's own.
#ifndef DIRBRIDGE_TESTS_NATIVE_SERVED_FILE_H
#define DIRBRIDGE_TESTS_NATIVE_SERVED_FILE_H

#include <string>

namespace served {

// A path of the test's own, so that tests running at once never share one;
// nothing is there (a file an earlier run left is removed).
std::string testFilePath(const std::string &name);

// The stand-in serves this file from its next call on.
void serveFile(const std::string &path);

// Writes `text` to the file at `path`, whole.
void writeFile(const std::string &path, const std::string &text);

}  // namespace served

#endif
