// java.exe as check-deployment.cmd calls it, for the archives test under wine,
// where no 32-bit Java VM runs: asked for its settings (-XshowSettings), it
// reports the word size that FAKE_BITS gives, on standard error as a VM
// does; asked to run anything else, it prints each argument it was given, one
// line each, as the C library parsed them, and exits with FAKE_STATUS.
#include <cstdio>
#include <cstdlib>
#include <cstring>

int main(int argc, char **argv) {
    for (int index = 1; index < argc; ++index) {
        if (std::strcmp(argv[index], "-XshowSettings:properties") == 0) {
            const char *bits = std::getenv("FAKE_BITS");
            std::fprintf(stderr, "Property settings:\n    sun.arch.data.model = %s\n    user.dir = x\n",
                         bits ? bits : "32");
            return 0;
        }
    }
    std::printf("VM called with %d arguments\n", argc - 1);
    for (int index = 1; index < argc; ++index) std::printf("VM argument %d: %s\n", index, argv[index]);
    const char *status = std::getenv("FAKE_STATUS");
    return status ? std::atoi(status) : 0;
}
