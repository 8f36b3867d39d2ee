// A shared library that the commands test puts where the client goes, as
// libDirectoryClient.so: it exports none of the client's operations, so no
// build of the library can use it.
extern "C" int DirectoryClientStandInNothing() { return 0; }
