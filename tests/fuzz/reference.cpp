/*
 * Works out each query's answer and its client calls by walking the directory's records in list
 * order. The result starts as the failure answer and the counts grow with the walk, so an early
 * return carries the calls made up to there. Arguments pass through key, and record fields through
 * field and, for names, normalised, before they are compared as byte strings. The four mapping
 * queries share lookUp and list; resolveEntry walks the entries.
 */
#include "reference.h"

namespace reference {
namespace {

const std::string kDefault = "?";
const std::string kNoMatch = "<no match>";
const std::string kDelimiters = " ,";
const int kNeedsInit = -1445;

Answer text(const std::string &bytes) { return Answer{false, {bytes}}; }
Answer pair(const std::string &first, const std::string &second) { return Answer{false, {first, second}}; }
Answer null() { return Answer{true, {}}; }

// The bytes of a field up to its first zero: what a result string is made of.
std::string upToZero(const std::string &bytes) { return bytes.substr(0, bytes.find('\0')); }

// A field of zero bytes is not blank.
bool blank(const std::string &field) { return field == std::string(field.size(), ' '); }

bool isDelimiter(char byte) { return byte != '\0' && kDelimiters.find(byte) != std::string::npos; }

int openCode(const fuzzclient::ListData &list, std::size_t attempt) {
    return attempt < list.openCodes.size() ? list.openCodes[attempt] : 0;
}

bool failsAt(const fuzzclient::ListData &list, std::size_t position) {
    return list.failNextAt == static_cast<long>(position);
}

// findFirstCode and findSecondCode: the first record of the scope whose
// field at `codeOffset` is the code gives its field at `answerOffset`.
Expected lookUp(const fuzzclient::Directory &directory, const Argument &scope, const Argument &code,
                std::size_t codeOffset, std::size_t answerOffset) {
    Expected expected{text(kDefault)};
    if (!scope || !code) return expected;
    const fuzzclient::ListData &list = directory.mappings;
    expected.opens = 1;
    if (openCode(list, 0) != 0) return expected;
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        // Counted before the failure check, because the failed next was called too: a failure at
        // position 2 gives 3. A walk to the end gives the number of records, with no further call.
        expected.nexts = static_cast<int>(i) + 1;
        if (failsAt(list, i)) return expected;
        const std::string &record = list.records[i];
        if (field(record, codeOffset, 8) == key(*code, 8) && field(record, 36, 8) == key(*scope, 8)) {
            expected.answer = text(upToZero(field(record, answerOffset, 8)));
            return expected;
        }
    }
    return expected;
}

// listFirstCodes and listSecondCodes: the field at `offset` of every record
// of the scope; null for none and for any failure.
Expected list(const fuzzclient::Directory &directory, const Argument &scope, std::size_t offset) {
    Expected expected{null()};
    if (!scope) return expected;
    const fuzzclient::ListData &list = directory.mappings;
    expected.opens = 1;
    if (openCode(list, 0) != 0) return expected;
    if (!list.records.empty() && directory.scratchFails) return expected;  // no table: closed unwalked
    Answer codes;
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        if (failsAt(list, i)) {
            expected.nexts = -1;  // whether the walk goes on is left open
            return expected;
        }
        const std::string &record = list.records[i];
        if (field(record, 36, 8) == key(*scope, 8)) codes.texts.push_back(upToZero(field(record, offset, 8)));
    }
    expected.nexts = static_cast<int>(list.records.size());
    // No match leaves the answer null instead of an empty array.
    if (!codes.texts.empty()) expected.answer = codes;
    return expected;
}

}  // namespace

std::string key(const std::string &argument, std::size_t width) {
    std::string key = argument.substr(0, width);
    key.resize(width, ' ');
    return key;
}

std::string field(const std::string &record, std::size_t offset, std::size_t width) {
    std::string field = record.substr(offset, width);
    const std::size_t zero = field.find('\0');
    // Bytes behind the first zero must not decide a comparison: AB, a zero, CD and three zeros
    // read as AB and six zeros. The zeros stay, so such a code field does not equal the
    // blank-filled key AB.
    if (zero != std::string::npos) field.replace(zero, std::string::npos, width - zero, '\0');
    return field;
}

// Leading delimiters and the first token, then blanks.
std::string normalised(std::string x) {
    // For " ,SMITH JOHN" p stops at 2 and end at 7, where the blank becomes a zero byte; from
    // there on all is blanked, which leaves " ,SMITH". A field of delimiters alone has no token to
    // cut and stays as it is, and one of zero bytes becomes blank.
    std::size_t p = 0;
    while (p < x.size() && isDelimiter(x[p])) ++p;
    const bool onlyDelimiters = p == x.size() || x[p] == '\0';
    if (!onlyDelimiters) {
        std::size_t end = p;
        while (end < x.size() && x[end] != '\0' && !isDelimiter(x[end])) ++end;
        if (end < x.size() && isDelimiter(x[end])) x[end] = '\0';
    }
    const std::size_t n = x.find('\0') == std::string::npos ? x.size() : x.find('\0');
    for (std::size_t i = n; i < x.size(); ++i) x[i] = ' ';
    return x;
}

Expected findFirstCode(const fuzzclient::Directory &directory, const Argument &scope, const Argument &secondCode) {
    return lookUp(directory, scope, secondCode, 8, 0);
}

Expected findSecondCode(const fuzzclient::Directory &directory, const Argument &scope, const Argument &firstCode) {
    return lookUp(directory, scope, firstCode, 0, 8);
}

Expected listFirstCodes(const fuzzclient::Directory &directory, const Argument &scope) {
    return list(directory, scope, 0);
}

Expected listSecondCodes(const fuzzclient::Directory &directory, const Argument &scope) {
    return list(directory, scope, 8);
}

Expected resolveEntry(const fuzzclient::Directory &directory, const Argument &name, const Argument &id) {
    Expected expected{pair(kDefault, kDefault)};
    if (!name || !id) return expected;
    const fuzzclient::ListData &list = directory.entries;
    expected.opens = 1;
    int opened = openCode(list, 0);
    if (opened == kNeedsInit) {
        expected.initializes = 1;
        expected.opens = 2;
        // The second code is final: a further request to initialise is a failure like any other
        // nonzero code.
        opened = openCode(list, 1);
    }
    if (opened != 0) return expected;
    const std::string A = key(*name, 21), C = key(*id, 8);
    for (std::size_t i = 0; i < list.records.size(); ++i) {
        expected.nexts = static_cast<int>(i) + 1;
        if (failsAt(list, i)) return expected;  // as an unreadable list
        const std::string &record = list.records[i];
        const std::string F = normalised(field(record, 474, 21)), G = field(record, 495, 8),
                          H = field(record, 451, 8), I = field(record, 0, 8), J = normalised(field(record, 86, 21));
        if (static_cast<unsigned char>(record[74]) == 6) {
            // Kind 6 is matched by the id alone. Its field at 451 hides the entry's id unless it
            // is blank, and the name rules below are skipped even when the id does not match.
            if (C == H || (blank(H) && C == I)) {
                expected.answer = pair(kDefault, upToZero(I));
                return expected;
            }
            continue;
        }
        const bool rule1 = A == F && C == G;
        const bool rule2 = A == F && blank(G) && C == I;
        const bool rule3 = blank(F) && A == J && C == G;
        const bool rule4 = blank(F) && A == J && blank(G) && C == I;
        if (rule1 || rule2 || rule3 || rule4) {
            // The text is the stored one, not the normalised one: an entry found as SMITH can
            // answer SMITH, JOHN.
            expected.answer = pair(upToZero(record.substr(86, 255)), upToZero(I));
            return expected;
        }
    }
    // Nothing matched: the current identifier decides. A failed GetCurrentId
    // makes no identifier current.
    expected.currentIds = 1;
    const bool current = directory.currentIdCode == 0 && directory.currentIdBuffer.substr(0, 8) == C;
    expected.answer = current ? pair(kDefault, kDefault) : pair(kNoMatch, kNoMatch);
    return expected;
}

}  // namespace reference
