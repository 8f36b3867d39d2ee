// Writing a file whole or not at all: the text goes to a new file of a short
// random name beside it, created exclusively (never through a link planted
// there) and synced, which then takes the file's place in one step. The file
// keeps its mode, and its owner where permitted; a link in its place stays,
// and its target is replaced. Meanwhile every signal that ends the process
// removes the new file first; a signal the process ignores stays ignored.
#ifndef DIRBRIDGE_DIRTOOLS_FILE_REPLACE_H
#define DIRBRIDGE_DIRTOOLS_FILE_REPLACE_H

#include <string>

namespace dirtools {

// False, with the reason in `error`, when the text could not be written or
// could not take the file's place; the file is then as it was.
bool replaceFile(const std::string &path, const std::string &text, std::string *error);

}  // namespace dirtools

#endif
