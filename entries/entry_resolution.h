// Finding the directory entry that a name and an identifier designate.
#ifndef DIRBRIDGE_ENTRIES_ENTRY_RESOLUTION_H
#define DIRBRIDGE_ENTRIES_ENTRY_RESOLUTION_H

#include <cstddef>

#include "directory_client.h"
#include "native_frame.h"

namespace dirbridge {

// Bytes that separate the tokens of a name field.
constexpr char kFieldDelimiters[] = " ,";
static_assert(sizeof kFieldDelimiters <= 4, "at most three delimiters");

// Both elements of the answer when nothing matched and the identifier is not
// the current one.
constexpr char kNoMatchText[] = "<no match>";
static_assert(sizeof kNoMatchText <= 12, "kNoMatchText is at most eleven bytes");
static_assert(isPlainAsciiText(kNoMatchText), "kNoMatchText is plain ASCII");

// Rewrites a name field in place to its leading delimiters and first token,
// then blanks: no zero byte remains within its width.
void normaliseName(NameField *field);

enum class ResolveOutcome {
    ListUnavailable,  // [kDefaultText, kDefaultText]
    EntryMatched,     // [name text, entryId]
    Kind6Matched,     // [kDefaultText, entryId]
    CurrentId,        // nothing matched, the id is current: [kDefaultText, kDefaultText]
    NoMatch,          // nothing matched otherwise: [kNoMatchText, kNoMatchText]
};

// An answer starts as that of a list that cannot be read.
struct EntryAnswer {
    ResolveOutcome outcome = ResolveOutcome::ListUnavailable;
    unsigned char nameText[kEntryNameTextMax + 1];  // EntryMatched: from offset 86 up to the first zero, then a zero
    std::size_t nameLength = 0;
    CodeField entryId;  // EntryMatched, Kind6Matched
};

void resolveEntry(const NameKey &name, const CodeKey &id, EntryAnswer *answer);

}  // namespace dirbridge

#endif
