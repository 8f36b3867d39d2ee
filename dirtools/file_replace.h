// Writing a file whole or not at all: the text goes to a file beside it,
// which then takes the file's place in one step.
#ifndef DIRBRIDGE_DIRTOOLS_FILE_REPLACE_H
#define DIRBRIDGE_DIRTOOLS_FILE_REPLACE_H

#include <string>

namespace dirtools {

// False, with the reason in `error`, when the text could not be written or
// could not take the file's place; the file is then as it was.
bool replaceFile(const std::string &path, const std::string &text, std::string *error);

}  // namespace dirtools

#endif
