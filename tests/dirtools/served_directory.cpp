#include "served_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "file_replace.h"

namespace served {

std::string testFilePath(const std::string &name) {
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(test->test_suite_name()) + "." + test->name() + "." + name;
    for (char &c : unique) {
        if (c == '/') c = '_';  // parameterised tests name themselves with slashes
    }
    return ::testing::TempDir() + unique;
}

void serveFile(const std::string &path) { setenv("DIRECTORY_CLIENT_DATA", path.c_str(), 1); }

std::string serveText(const std::string &name, const std::string &text) {
    const std::string path = testFilePath(name);
    std::string error;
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
