/*
 * Judges whether a built dirbridge.dll can use the DirectoryClient.dll that was found, working
 * from facts gathered elsewhere, so the code here loads and calls nothing. reportOn goes from the
 * coarsest obstacle to the finest: file not found, not loadable, exports missing, convention
 * unclear, then convention and names compared with the build. It returns at the first obstacle
 * that rules out the later questions. Names are matched by generating the forms an operation can
 * have from its argument byte count, and a mismatch that a rebuild can cure ends with the commands
 * for it.
 */
#include "client_dll.h"

#include <cstdint>
#include <cstdio>
#include <type_traits>

namespace dirtools {
namespace {

// The bytes a 32-bit x86 call pushes for one argument: a multiple of 4, a pointer 4.
template <typename Argument>
constexpr unsigned x86ArgumentBytes() {
    // Rounds up to whole 4-byte slots: a 2-byte argument takes (2 + 3) / 4 * 4 = 4 bytes and an
    // 8-byte one takes 8. Pointers are fixed at 4 because sizeof would give 8 on a 64-bit host.
    return std::is_pointer<Argument>::value ? 4u : static_cast<unsigned>(sizeof(Argument) + 3) / 4 * 4;
}

// What a __stdcall callee pops and its decorated name's @N counts, on any host.
template <typename Result, typename... Arguments>
constexpr unsigned argumentBytesOf(Result(DIRECTORY_CLIENT_CALL *)(Arguments...)) {
    // The pointer passed in serves to deduce the argument types, so the count follows the
    // declaration. The 0u gives a function without arguments a sum of 0.
    return (x86ArgumentBytes<Arguments>() + ... + 0u);
}

const char kDefFile[] = "DirectoryClient.def";

std::string joined(const std::vector<std::string> &parts, const char *separator) {
    std::string text;
    for (const std::string &part : parts) text += (text.empty() ? "" : separator) + part;
    return text;
}

// The name this build's library imports an operation under, or empty.
std::string builtNameOf(const OperationName &operation, const BuiltLibrary &built) {
    // importNames has no fixed order, so the match is by form and not by index. The empty result
    // reads as Missing in formOfName.
    for (const std::string &name : built.importNames) {
        if (formOfName(operation, name) != NameForm::Missing) return name;
    }
    return std::string();
}

std::string exportLine(const OperationName &operation, const std::string &name) {
    const NameForm form = formOfName(operation, name);
    if (form == NameForm::Missing) return std::string("export ") + operation.name + ": missing";
    return std::string("export ") + operation.name + ": " + name +
           (form == NameForm::Plain ? " (plain)" : " (decorated)");
}

// The convention GetCurrentId showed: false when it was not called, or
// popped neither all of its arguments nor none.
bool measuredConvention(const ClientDllFacts &dll, Convention *convention) {
    // GetCurrentId has 8 bytes of arguments, so 8 popped means __stdcall and 0 means __cdecl.
    // Anything else, such as 4 or the -1 for not called, returns false and leaves *convention
    // unset.
    if (dll.poppedBytes == static_cast<int>(kOperationNames[kGetCurrentIdIndex].argumentBytes)) {
        *convention = Convention::Stdcall;
    } else if (dll.poppedBytes == 0) {
        *convention = Convention::Cdecl;
    } else {
        return false;
    }
    return true;
}

std::string conventionLine(const ClientDllFacts &dll) {
    // Handled first, so that the -1 is not printed as a number of bytes popped.
    if (dll.poppedBytes < 0) return "calling convention: not measured: GetCurrentId is missing";
    const unsigned expected = kOperationNames[kGetCurrentIdIndex].argumentBytes;
    Convention convention;
    if (!measuredConvention(dll, &convention)) {
        return "calling convention: neither __stdcall nor __cdecl: GetCurrentId popped " +
               std::to_string(dll.poppedBytes) + " bytes of arguments, not " + std::to_string(expected) + " or 0";
    }
    const std::string bytes = std::to_string(expected) + " bytes of arguments";
    return convention == Convention::Stdcall
               ? "calling convention: __stdcall (GetCurrentId popped its " + bytes + ")"
               : "calling convention: __cdecl (GetCurrentId left its " + bytes + " to the caller)";
}

// The name a caller built with `convention` links an operation by.
std::string callerNameOf(const OperationName &operation, Convention convention) {
    return convention == Convention::Stdcall ? nameInForm(operation, NameForm::Decorated) : operation.name;
}

void addRebuildAdvice(const ClientDllFacts &dll, Convention convention, const BuiltLibrary &built,
                      std::vector<std::string> *lines) {
    // reportOn calls this after ruling out missing exports and an unclear convention, so every
    // export name is filled in. One name that is not plain is enough to clear a flag, and the
    // definition file then lists all the operations.
    bool dllNamesPlain = true, builtNamesPlain = true;
    for (std::size_t index = 0; index < kOperationCount; ++index) {
        const OperationName &operation = kOperationNames[index];
        dllNamesPlain = dllNamesPlain && formOfName(operation, dll.exportNames[index]) == NameForm::Plain;
        builtNamesPlain = builtNamesPlain && formOfName(operation, builtNameOf(operation, built)) == NameForm::Plain;
    }
    std::string configure = std::string("cmake --preset windows-x86 -DDIRBRIDGE_CLIENT_CALLING_CONVENTION=") +
                            conventionName(convention);
    std::string step;
    if (!dllNamesPlain) {
        configure += std::string(" -DDIRBRIDGE_CLIENT_LIBRARY=\"$PWD/") + kDefFile + "\"";
        step = std::string("write the lines below to ") + kDefFile + ", then ";
    } else if (!builtNamesPlain) {
        // CMake keeps -D values in its cache, so leaving the option out would keep a library set
        // by an earlier configure.
        configure += " -DDIRBRIDGE_CLIENT_LIBRARY=";  // the stand-in's import library binds the plain names
    }
    lines->push_back("rebuild dirbridge.dll: " + step + configure + " && cmake --build --preset windows-x86");
    if (dllNamesPlain) return;
    lines->push_back("    LIBRARY DirectoryClient.dll");
    lines->push_back("    EXPORTS");
    for (std::size_t index = 0; index < kOperationCount; ++index) {
        // Left of == stands the name callers link by, right of it the DLL's own. For a __stdcall
        // DLL with underscored exports, a line reads OpenMappingList@16 == _OpenMappingList@16.
        const std::string callerName = callerNameOf(kOperationNames[index], convention);
        lines->push_back("        " + callerName + " == " + dll.exportNames[index]);
    }
}

}  // namespace

// The order is part of the contract: ClientDllFacts::exportNames is read with the same index, and
// kGetCurrentIdIndex must keep pointing at GetCurrentId.
const OperationName kOperationNames[kOperationCount] = {
    {"OpenMappingList", argumentBytesOf(&::OpenMappingList)},
    {"NextMapping", argumentBytesOf(&::NextMapping)},
    {"CloseMappingList", argumentBytesOf(&::CloseMappingList)},
    {"OpenEntryList", argumentBytesOf(&::OpenEntryList)},
    {"NextEntry", argumentBytesOf(&::NextEntry)},
    {"CloseEntryList", argumentBytesOf(&::CloseEntryList)},
    {"GetCurrentId", argumentBytesOf(&::GetCurrentId)},
    {"InitializeClient", argumentBytesOf(&::InitializeClient)},
};

std::string nameInForm(const OperationName &operation, NameForm form) {
    const std::string suffix = "@" + std::to_string(operation.argumentBytes);
    switch (form) {
    case NameForm::Plain:
        return operation.name;
    case NameForm::UnderscoreDecorated:
        return "_" + std::string(operation.name) + suffix;
    case NameForm::Decorated:
        return operation.name + suffix;
    case NameForm::Missing:
        break;
    }
    return std::string();
}

// Compares whole names, byte count included: OpenMappingList@12 is Missing because the operation
// takes 16. An empty name matches no form either.
NameForm formOfName(const OperationName &operation, const std::string &name) {
    for (NameForm form : {NameForm::Plain, NameForm::UnderscoreDecorated, NameForm::Decorated}) {
        if (name == nameInForm(operation, form)) return form;
    }
    return NameForm::Missing;
}

const char *conventionName(Convention convention) {
    return convention == Convention::Stdcall ? "__stdcall" : "__cdecl";
}

ClientDllReport reportOn(const ClientDllFacts &dll, const BuiltLibrary &built) {
    ClientDllReport report;
    std::vector<std::string> &lines = report.lines;
    // Sets the verdict fields together with the verdict's line, so they cannot disagree. Each
    // return below comes after one call of it.
    const auto conclude = [&report](ClientFit fit, const std::string &verdict) {
        report.fit = fit;
        report.fits = fit == ClientFit::Fits;
        report.verdict = verdict;
        report.lines.push_back(verdict);
    };
    if (!dll.loaded && dll.path.empty()) {
        conclude(ClientFit::NotFound, "NOT FOUND: DirectoryClient.dll is neither beside this program nor on the DLL "
                                      "search path: put it in bin\\, beside dirbridge.dll");
        return report;
    }
    const std::string file = dll.path + ", " + dll.machine;
    if (!dll.loaded) {
        lines.push_back("DirectoryClient.dll: " + file + ": does not load: " + dll.loadFailure);
        // An x86 file that does not load may still be usable once its cause is cured, so it is
        // kept apart from a file of the wrong machine type, which no rebuild helps.
        if (dll.is32BitX86) {
            conclude(ClientFit::DoesNotLoad, "DOES NOT LOAD: Windows does not load DirectoryClient.dll: a DLL that it "
                                             "needs may be missing, or the file is damaged");
        } else {
            conclude(ClientFit::DoesNotFit, "DOES NOT FIT: no build of dirbridge.dll can use it: a 32-bit process "
                                            "loads only an x86 (32-bit) DLL, and this one is " + dll.machine);
        }
        return report;
    }
    lines.push_back("DirectoryClient.dll: " + file);
    std::vector<std::string> missing;
    for (std::size_t index = 0; index < kOperationCount; ++index) {
        lines.push_back(exportLine(kOperationNames[index], dll.exportNames[index]));
        if (dll.exportNames[index].empty()) missing.push_back(kOperationNames[index].name);
    }
    lines.push_back(conventionLine(dll));
    if (!missing.empty()) {
        conclude(ClientFit::DoesNotFit,
                 "DOES NOT FIT: no build of dirbridge.dll can use it: it exports no " + joined(missing, ", "));
        return report;
    }
    Convention convention;
    if (!measuredConvention(dll, &convention)) {
        conclude(ClientFit::DoesNotFit, "DOES NOT FIT: no build of dirbridge.dll can use it: its GetCurrentId is "
                                        "neither __stdcall nor __cdecl");
        return report;
    }
    report.conventionFits = convention == built.convention;
    std::vector<std::string> misfits;
    if (!report.conventionFits) {
        misfits.push_back(std::string("calls ") + conventionName(built.convention) + " where DirectoryClient.dll is " +
                          conventionName(convention));
    }
    std::size_t misnamed = 0;
    std::string firstMisnamed;
    for (std::size_t index = 0; index < kOperationCount; ++index) {
        const std::string builtName = builtNameOf(kOperationNames[index], built);
        // Compares exact names, not forms, because Windows resolves an import by its exact name:
        // _GetCurrentId@8 does not satisfy GetCurrentId@8. An operation the build does not import
        // has an empty name and also counts as a misfit.
        if (builtName == dll.exportNames[index]) continue;
        // Spells out the first mismatch and counts the rest, so three of them end with "and 2 more
        // names so".
        if (misnamed++ == 0) {
            firstMisnamed = (builtName.empty() ? std::string("imports no ") + kOperationNames[index].name
                                               : "imports " + builtName) +
                            " where DirectoryClient.dll exports " + dll.exportNames[index];
        }
    }
    if (misnamed > 0) {
        misfits.push_back(firstMisnamed + (misnamed > 1 ? ", and " + std::to_string(misnamed - 1) + " more names so"
                                                        : std::string()));
    }
    if (misfits.empty()) {
        conclude(ClientFit::Fits, std::string("fits: this build's dirbridge.dll calls ") +
                                      conventionName(built.convention) +
                                      " and imports the names DirectoryClient.dll exports");
        return report;
    }
    conclude(ClientFit::DoesNotFit, "DOES NOT FIT: this build's dirbridge.dll " + joined(misfits, "; it "));
    addRebuildAdvice(dll, convention, built, &lines);
    return report;
}

std::string machineOfImage(const unsigned char *bytes, std::size_t size, bool *is32BitX86) {
    *is32BitX86 = false;
    const auto read16 = [bytes](std::size_t at) { return static_cast<unsigned>(bytes[at] | bytes[at + 1] << 8); };
    if (size < 0x40 || bytes[0] != 'M' || bytes[1] != 'Z') return "not a Windows DLL: no MZ header";
    const std::size_t peOffset = read16(0x3C) | static_cast<std::size_t>(read16(0x3E)) << 16;
    // The size test above keeps size - 6 from wrapping around. The last byte read is at peOffset +
    // 5, so a 64-byte input allows an offset up to 58. A header beyond the bytes given is reported
    // as no PE header.
    if (peOffset > size - 6 || bytes[peOffset] != 'P' || bytes[peOffset + 1] != 'E' || bytes[peOffset + 2] != 0 ||
        bytes[peOffset + 3] != 0) {
        return "not a Windows DLL: no PE header";
    }
    // The field is little-endian: bytes 4C 01 read as 0x014C, the one case that sets *is32BitX86.
    const unsigned machine = read16(peOffset + 4);
    switch (machine) {
    case 0x014C:
        *is32BitX86 = true;
        return "x86 (32-bit)";
    case 0x8664:
        return "x86-64 (64-bit)";
    case 0xAA64:
        return "ARM64 (64-bit)";
    case 0x01C4:
        return "ARM (32-bit)";
    default:
        break;
    }
    char text[32];
    std::snprintf(text, sizeof text, "machine type 0x%04X", machine);
    return text;
}

}  // namespace dirtools
