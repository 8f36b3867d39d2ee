// dirclient-check's report on a client DLL, from the facts the Windows tool
// gathers: the cases that the fixture DLLs under wine do not show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client_dll.h"

namespace {

using dirtools::BuiltLibrary;
using dirtools::ClientDllFacts;
using dirtools::Convention;
using dirtools::NameForm;

// The names come in the order of kOperationNames. Both exportNames and BuiltLibrary are filled
// from this list, so the same index means the same operation on both sides.
std::vector<std::string> namesInForm(NameForm form) {
    std::vector<std::string> names;
    for (const dirtools::OperationName &operation : dirtools::kOperationNames) {
        names.push_back(dirtools::nameInForm(operation, form));
    }
    return names;
}

// The facts of a 32-bit DLL that loaded and exports its eight names in one form. poppedBytes is
// what its GetCurrentId took off the stack: 8, its two 4-byte arguments, marks __stdcall, and 0,
// leaving them to the caller, marks __cdecl. Tests change single fields of the result for their
// special cases.
ClientDllFacts loadedDll(NameForm form, int poppedBytes) {
    ClientDllFacts dll;
    dll.path = "C:\\client\\DirectoryClient.dll";
    dll.machine = "x86 (32-bit)";
    dll.is32BitX86 = dll.loaded = true;
    const std::vector<std::string> names = namesInForm(form);
    // Copies by index up to kOperationCount, so kOperationNames must have at least that many
    // entries.
    for (std::size_t index = 0; index < dirtools::kOperationCount; ++index) dll.exportNames[index] = names[index];
    dll.poppedBytes = poppedBytes;
    return dll;
}

// first must not be past the end of the lines; the caller asserts the size before it subtracts.
std::vector<std::string> linesFrom(const dirtools::ClientDllReport &report, std::size_t first) {
    return std::vector<std::string>(report.lines.begin() + static_cast<std::ptrdiff_t>(first), report.lines.end());
}

TEST(ClientDll, EachOperationHasItsThreeNames) {
    // Index 0 is OpenMappingList, whose four arguments of 4 bytes give the @16.
    const dirtools::OperationName &open = dirtools::kOperationNames[0];
    EXPECT_EQ(dirtools::nameInForm(open, NameForm::Plain), "OpenMappingList");
    EXPECT_EQ(dirtools::nameInForm(open, NameForm::UnderscoreDecorated), "_OpenMappingList@16");
    EXPECT_EQ(dirtools::nameInForm(open, NameForm::Decorated), "OpenMappingList@16");
    EXPECT_EQ(dirtools::formOfName(open, "_OpenMappingList@16"), NameForm::UnderscoreDecorated);
    // The number belongs to the name: @12 is not the 16 bytes of this operation's arguments, so
    // the name counts as Missing and not as a decorated form.
    EXPECT_EQ(dirtools::formOfName(open, "OpenMappingList@12"), NameForm::Missing);
    // The @N of every operation: its arguments, 4 bytes each.
    EXPECT_EQ(namesInForm(NameForm::Decorated),
              (std::vector<std::string>{"OpenMappingList@16", "NextMapping@12", "CloseMappingList@8",
                                        "OpenEntryList@12", "NextEntry@12", "CloseEntryList@8", "GetCurrentId@8",
                                        "InitializeClient@16"}));
}

// conventionFits judges the calling convention alone, while fits needs the imported names to match
// as well: plain exports against a build that imports decorated names give false and true.
// lastLines is compared with the end of the report, so the lines before it are free to change.
struct ReportCase {
    const char *about;
    ClientDllFacts dll;
    BuiltLibrary built;
    bool fits, conventionFits;
    std::vector<std::string> lastLines;  // from the verdict on
};

TEST(ClientDll, TheVerdictAndTheRebuildSayWhatFits) {
    const BuiltLibrary stdcallPlain = {Convention::Stdcall, namesInForm(NameForm::Plain)};
    const BuiltLibrary stdcallDecorated = {Convention::Stdcall, namesInForm(NameForm::Decorated)};
    const BuiltLibrary cdeclPlain = {Convention::Cdecl, namesInForm(NameForm::Plain)};
    // Seven plain names and one, at index 1 for NextMapping, with underscore and @12. No single
    // form covers such a DLL, so the rebuild advice has to be a .def file that pairs the names one
    // by one.
    ClientDllFacts mixed = loadedDll(NameForm::Plain, 8);
    mixed.exportNames[1] = "_NextMapping@12";
    // Neither a path nor export names are set: the facts when no DLL was found.
    ClientDllFacts notFound;
    notFound.loadFailure = "LoadLibrary error 126";
    // The verdict names the first mismatched name and counts the rest, so eight wrong names read
    // as one "and 7 more names so". A __stdcall DLL with all names plain needs only the cmake
    // line; the mixed and the decorated __cdecl ones need a .def. In it, the name the build refers
    // to stands left of == and the exported one right: with @N on the left for __stdcall, without
    // it for __cdecl. A callee that pops 12 bytes gets no rebuild line, as neither convention
    // matches.
    const ReportCase cases[] = {
        {"a __stdcall DLL with plain names", loadedDll(NameForm::Plain, 8), stdcallPlain, true, true,
         {"fits: this build's dirbridge.dll calls __stdcall and imports the names DirectoryClient.dll exports"}},
        {"plain names where the build imports decorated ones", loadedDll(NameForm::Plain, 8), stdcallDecorated, false,
         true,
         {"DOES NOT FIT: this build's dirbridge.dll imports OpenMappingList@16 where DirectoryClient.dll exports "
          "OpenMappingList, and 7 more names so",
          "rebuild dirbridge.dll: cmake --preset windows-x86 -DDIRBRIDGE_CLIENT_CALLING_CONVENTION=__stdcall "
          "-DDIRBRIDGE_CLIENT_LIBRARY= && cmake --build --preset windows-x86"}},
        {"one name in MSVC's decorated form", mixed, stdcallPlain, false, true,
         {"DOES NOT FIT: this build's dirbridge.dll imports NextMapping where DirectoryClient.dll exports "
          "_NextMapping@12",
          "rebuild dirbridge.dll: write the lines below to DirectoryClient.def, then cmake --preset windows-x86 "
          "-DDIRBRIDGE_CLIENT_CALLING_CONVENTION=__stdcall -DDIRBRIDGE_CLIENT_LIBRARY=\"$PWD/DirectoryClient.def\" "
          "&& cmake --build --preset windows-x86",
          "    LIBRARY DirectoryClient.dll", "    EXPORTS", "        OpenMappingList@16 == OpenMappingList",
          "        NextMapping@12 == _NextMapping@12", "        CloseMappingList@8 == CloseMappingList",
          "        OpenEntryList@12 == OpenEntryList", "        NextEntry@12 == NextEntry",
          "        CloseEntryList@8 == CloseEntryList", "        GetCurrentId@8 == GetCurrentId",
          "        InitializeClient@16 == InitializeClient"}},
        {"__cdecl with decorated names: the .def links the names without @N", loadedDll(NameForm::Decorated, 0),
         stdcallPlain, false, false,
         {"DOES NOT FIT: this build's dirbridge.dll calls __stdcall where DirectoryClient.dll is __cdecl; it imports "
          "OpenMappingList where DirectoryClient.dll exports OpenMappingList@16, and 7 more names so",
          "rebuild dirbridge.dll: write the lines below to DirectoryClient.def, then cmake --preset windows-x86 "
          "-DDIRBRIDGE_CLIENT_CALLING_CONVENTION=__cdecl -DDIRBRIDGE_CLIENT_LIBRARY=\"$PWD/DirectoryClient.def\" "
          "&& cmake --build --preset windows-x86",
          "    LIBRARY DirectoryClient.dll", "    EXPORTS", "        OpenMappingList == OpenMappingList@16",
          "        NextMapping == NextMapping@12", "        CloseMappingList == CloseMappingList@8",
          "        OpenEntryList == OpenEntryList@12", "        NextEntry == NextEntry@12",
          "        CloseEntryList == CloseEntryList@8", "        GetCurrentId == GetCurrentId@8",
          "        InitializeClient == InitializeClient@16"}},
        {"a callee that pops 12 bytes", loadedDll(NameForm::Plain, 12), cdeclPlain, false, false,
         {"calling convention: neither __stdcall nor __cdecl: GetCurrentId popped 12 bytes of arguments, not 8 or 0",
          "DOES NOT FIT: no build of dirbridge.dll can use it: its GetCurrentId is neither __stdcall nor __cdecl"}},
        {"no DLL on the search path", notFound, stdcallPlain, false, false,
         {"NOT FOUND: DirectoryClient.dll is neither beside this program nor on the DLL search path: put it in "
          "bin\\, beside dirbridge.dll"}},
    };
    for (const ReportCase &test : cases) {
        const dirtools::ClientDllReport report = dirtools::reportOn(test.dll, test.built);
        EXPECT_EQ(report.fits, test.fits) << test.about;
        EXPECT_EQ(report.conventionFits, test.conventionFits) << test.about;
        // Must stop the test here: the sizes are unsigned, so with fewer lines than expected the
        // subtraction below would wrap round to a huge index.
        ASSERT_GE(report.lines.size(), test.lastLines.size()) << test.about;
        EXPECT_EQ(linesFrom(report, report.lines.size() - test.lastLines.size()), test.lastLines) << test.about;
    }
}

// The verdict's kind: not found, found but not loading (a DLL of its own
// missing), of another machine, not fitting this build, fitting.
TEST(ClientDll, TheVerdictTellsMissingFromNotLoadingFromNotFitting) {
    const BuiltLibrary stdcallPlain = {Convention::Stdcall, namesInForm(NameForm::Plain)};
    ClientDllFacts notFound;
    notFound.loadFailure = "LoadLibrary error 126";
    // The same error 126 as notFound, but with a path: the file was found, and something kept
    // Windows from loading it. The path is what separates the two verdicts.
    ClientDllFacts unloadable;
    unloadable.path = "C:\\client\\DirectoryClient.dll";
    unloadable.machine = "x86 (32-bit)";
    unloadable.is32BitX86 = true;
    unloadable.loadFailure = "LoadLibrary error 126 (Module not found.)";
    // Starts as a copy of unloadable, so it too has a path and a load failure. The machine type
    // must be judged first: the verdict is DoesNotFit with the reason, not the vaguer DoesNotLoad.
    ClientDllFacts wide = unloadable;
    wide.machine = "x86-64 (64-bit)";
    wide.is32BitX86 = false;
    wide.loadFailure = "LoadLibrary error 193";
    const struct {
        const char *about;
        ClientDllFacts dll;
        dirtools::ClientFit fit;
        std::string verdict;
    } cases[] = {
        {"none anywhere", notFound, dirtools::ClientFit::NotFound,
         "NOT FOUND: DirectoryClient.dll is neither beside this program nor on the DLL search path: put it in bin\\, "
         "beside dirbridge.dll"},
        {"one that needs a DLL that is missing", unloadable, dirtools::ClientFit::DoesNotLoad,
         "DOES NOT LOAD: Windows does not load DirectoryClient.dll: a DLL that it needs may be missing, or the file "
         "is damaged"},
        {"a 64-bit one", wide, dirtools::ClientFit::DoesNotFit,
         "DOES NOT FIT: no build of dirbridge.dll can use it: a 32-bit process loads only an x86 (32-bit) DLL, and "
         "this one is x86-64 (64-bit)"},
        {"a __cdecl one", loadedDll(NameForm::Plain, 0), dirtools::ClientFit::DoesNotFit,
         "DOES NOT FIT: this build's dirbridge.dll calls __stdcall where DirectoryClient.dll is __cdecl"},
        {"a fitting one", loadedDll(NameForm::Plain, 8), dirtools::ClientFit::Fits,
         "fits: this build's dirbridge.dll calls __stdcall and imports the names DirectoryClient.dll exports"},
    };
    for (const auto &test : cases) {
        // All cases are held against the same __stdcall build with plain names, so a different
        // verdict comes from the DLL's facts alone.
        const dirtools::ClientDllReport report = dirtools::reportOn(test.dll, stdcallPlain);
        EXPECT_EQ(report.fit, test.fit) << test.about;
        EXPECT_EQ(report.verdict, test.verdict) << test.about;
        // fits repeats in a bool what fit says, and the two must agree for each kind of verdict.
        EXPECT_EQ(report.fits, test.fit == dirtools::ClientFit::Fits) << test.about;
    }
}

// A PE header: "MZ", the offset of "PE\0\0" at bytes 60 to 63, the machine type after it.
std::vector<unsigned char> imageWithMachine(unsigned machine) {
    // 134 bytes, zero-filled: just enough to reach the two bytes of the machine type at 0x84 and
    // 0x85. The zeros also serve as the upper bytes of the offset and as the two that follow "PE".
    std::vector<unsigned char> image(0x80 + 6, 0);
    image[0] = 'M';
    image[1] = 'Z';
    // 0x3C is byte 60, the lowest byte of the little-endian offset, so the signature is looked for
    // at 0x80.
    image[0x3C] = 0x80;
    image[0x80] = 'P';
    image[0x81] = 'E';
    // Low byte first: 0x8664 is stored as 64 86.
    image[0x84] = static_cast<unsigned char>(machine & 0xFF);
    image[0x85] = static_cast<unsigned char>(machine >> 8);
    return image;
}

TEST(ClientDll, TheMachineTypeIsReadFromThePeHeader) {
    struct MachineCase {
        std::vector<unsigned char> image;
        std::string machine;
        bool is32BitX86;
    };
    std::vector<unsigned char> noPe = imageWithMachine(0x014C);
    // Spoils the second letter of the signature; the valid machine type after it must then not be
    // reported.
    noPe[0x81] = 'X';
    std::vector<unsigned char> peOutside = imageWithMachine(0x014C);
    // The second byte of the offset makes it 0x1000 + 0x80, far beyond the 134 bytes of the image.
    // The reader has to check the offset against the size before it looks there.
    peOutside[0x3D] = 0x10;  // 0x1080, past the bytes read
    // A machine type without a name of its own is given as four hex digits. The last image is 63
    // bytes, one too few to hold the offset at bytes 60 to 63, and its second byte is no Z either.
    const MachineCase cases[] = {
        {imageWithMachine(0x014C), "x86 (32-bit)", true},
        {imageWithMachine(0x8664), "x86-64 (64-bit)", false},
        {imageWithMachine(0xAA64), "ARM64 (64-bit)", false},
        {imageWithMachine(0x0200), "machine type 0x0200", false},
        {noPe, "not a Windows DLL: no PE header", false},
        {peOutside, "not a Windows DLL: no PE header", false},
        {std::vector<unsigned char>(0x3F, 'M'), "not a Windows DLL: no MZ header", false},
    };
    for (const MachineCase &test : cases) {
        // Starts as the opposite of the expected value, so the case passes only if machineOfImage
        // writes the flag, also for images it rejects.
        bool is32BitX86 = !test.is32BitX86;
        EXPECT_EQ(dirtools::machineOfImage(test.image.data(), test.image.size(), &is32BitX86), test.machine);
        EXPECT_EQ(is32BitX86, test.is32BitX86) << test.machine;
    }
}

}  // namespace
