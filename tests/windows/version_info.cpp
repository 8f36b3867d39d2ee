// version-info VERSION FILE...: reads each binary's version resource as
// Windows does (GetFileVersionInfo, VerQueryValue) and prints it, one line a
// file. Exit status 0 only when every file carries VERSION as its FileVersion
// and ProductVersion, in both the strings and the numbers, ProductName
// "dirbridge" and a FileDescription.
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string stringValue(const std::vector<char> &info, const char *name) {
    const std::string path = std::string("\\StringFileInfo\\040904B0\\") + name;
    char *value = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), path.c_str(), reinterpret_cast<void **>(&value), &length) || !value) return "";
    return std::string(value, length > 0 ? length - 1 : 0);
}

std::string fixedVersion(DWORD high, DWORD low) {
    return std::to_string(HIWORD(high)) + "." + std::to_string(LOWORD(high)) + "." + std::to_string(HIWORD(low)) +
           "." + std::to_string(LOWORD(low));
}

// One file's resource as a line; false when it is not as expected.
bool checkFile(const char *file, const std::string &version) {
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeA(file, &ignored);
    std::vector<char> info(size);
    if (size == 0 || !GetFileVersionInfoA(file, 0, size, info.data())) {
        std::printf("%s: no version resource\n", file);
        return false;
    }
    VS_FIXEDFILEINFO *fixed = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(info.data(), "\\", reinterpret_cast<void **>(&fixed), &length) || !fixed) {
        std::printf("%s: no fixed file information\n", file);
        return false;
    }
    const std::string fileVersion = stringValue(info, "FileVersion");
    const std::string productVersion = stringValue(info, "ProductVersion");
    const std::string productName = stringValue(info, "ProductName");
    const std::string description = stringValue(info, "FileDescription");
    const std::string fixedFile = fixedVersion(fixed->dwFileVersionMS, fixed->dwFileVersionLS);
    const std::string fixedProduct = fixedVersion(fixed->dwProductVersionMS, fixed->dwProductVersionLS);
    std::printf("%s: FileVersion %s, ProductVersion %s, ProductName %s, FileDescription \"%s\", fixed %s and %s\n",
                file, fileVersion.c_str(), productVersion.c_str(), productName.c_str(), description.c_str(),
                fixedFile.c_str(), fixedProduct.c_str());
    const std::string fixedExpected = version + ".0";
    return fileVersion == version && productVersion == version && productName == "dirbridge" &&
           !description.empty() && fixedFile == fixedExpected && fixedProduct == fixedExpected;
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 3) {
        std::fputs("usage: version-info VERSION FILE...\n", stderr);
        return 2;
    }
    const std::string version = argv[1];
    int failing = 0;
    for (int index = 2; index < argc; ++index) {
        if (!checkFile(argv[index], version)) ++failing;
    }
    if (failing) {
        std::printf("%d of %d binaries do not carry version %s\n", failing, argc - 2, version.c_str());
        return 1;
    }
    std::printf("all %d binaries carry version %s\n", argc - 2, version.c_str());
    return 0;
}
