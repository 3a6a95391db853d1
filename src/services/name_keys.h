#pragma once

// The keys derived from a character's name, and the safe form of a name part
// that becomes a file name.

#include <string>
#include <string_view>

namespace tavrune {

// Lower case in these keys is the locale-independent Unicode lower case.

// Name of a character's file and portrait: the name in lower case with every
// space turned into "_" ("Ser Aldric" gives "ser_aldric"). "/" and "\" also
// become "_", so that no name places a file outside the characters folder.
std::string fileStem(std::string_view name);

// The file stem as earlier versions formed it, lower-casing only A-Z
// ("ÉMILE Stone" gave "Émile_stone"); a character saved under it is moved to
// its file stem on its next save. Equal to fileStem for ASCII names.
std::string asciiFileStem(std::string_view name);

// Name of a character's folder of item pictures: the name in lower case with
// every character outside a-z, 0-9 and "_" turned into one "_"
// ("Kay-Lee O'Brien" gives "kay_lee_o_brien"). A character is one Unicode
// code point of the UTF-8 text.
std::string itemSlug(std::string_view name);

// Identity of a character when rosters are merged: the name in lower case
// with surrounding blanks removed.
std::string rosterKey(std::string_view name);

// A text used as one file name: every "/" and "\" turned into "_", and made
// acceptable to the system (platform::fileNameForSystem: on Windows the
// characters it refuses become "_" and device names such as "con" get a "_").
std::string safeFileNamePart(std::string_view text);

}  // namespace tavrune
