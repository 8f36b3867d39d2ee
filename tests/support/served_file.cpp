#include "served_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

namespace served {

std::string testFilePath(const std::string &name) {
    // Null outside a running test, so this must be called from within one.
    const ::testing::TestInfo *test = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string unique = std::string(test->test_suite_name()) + "." + test->name() + "." + name;
    for (char &c : unique) {
        if (c == '/') c = '_';  // parameterised tests name themselves with slashes
    }
    const std::string path = ::testing::TempDir() + unique;
    std::remove(path.c_str());
    return path;
}

void serveFile(const std::string &path) {
#ifdef _WIN32
    ASSERT_EQ(_putenv_s("DIRECTORY_CLIENT_DATA", path.c_str()), 0);
#else
    ASSERT_EQ(setenv("DIRECTORY_CLIENT_DATA", path.c_str(), 1), 0);
#endif
}

void writeFile(const std::string &path, const std::string &text) {
    std::FILE *file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr) << path;
    ASSERT_EQ(std::fwrite(text.data(), 1, text.size(), file), text.size());
    // Buffered bytes may reach the disk only here, so the close is checked too.
    ASSERT_EQ(std::fclose(file), 0);
}

}  // namespace served
