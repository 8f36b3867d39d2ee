// A directory file's text, JSON, read into the model (directory.h): pure, no
// I/O, and the one place that uses the JSON library.
#ifndef DIRBRIDGE_STANDIN_DIRECTORY_JSON_H
#define DIRBRIDGE_STANDIN_DIRECTORY_JSON_H

#include <string>

#include "directory.h"

namespace standin {

// Reads a directory file's text. On failure answers false with one line in
// `error`: the place in the text and the fault. (directory_source.h reads the
// file itself.)
bool parseDirectory(const std::string &text, Directory *directory, std::string *error);

}  // namespace standin

#endif
