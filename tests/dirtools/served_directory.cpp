/*
 * Puts directory text into a test file and serves it from there, and reads files back byte for
 * byte for comparison.
 */
#include "served_directory.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "file_replace.h"

namespace served {

std::string serveText(const std::string &name, const std::string &text) {
    const std::string path = testFilePath(name);
    std::string error;
    // A failed write is reported without stopping, so the path is still served.
    EXPECT_TRUE(dirtools::replaceFile(path, text, &error)) << error;
    serveFile(path);
    return path;
}

std::string readFile(const std::string &path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace served
