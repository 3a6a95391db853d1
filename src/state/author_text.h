#pragma once

// Story text as authors write it: paragraphs separated by blank lines, single
// line breaks inside a paragraph, **bold** and *italic* emphasis. The window
// shows it as rich text, the terminal player as plain text without the marks
// or, on a terminal, as runs of text with their emphasis.

#include <string>
#include <string_view>
#include <vector>

namespace tavrune {

// Rich text for a text view (the small tag set that plain Qt styled text
// understands): paragraphs apart by a blank line (<br/><br/>), <br/> for a
// line break inside one, <b> and <i> for emphasis. Everything the author wrote is
// escaped first, so a story can never inject markup of its own (pictures,
// links, styles). A mark that is not matched in its paragraph stays an
// asterisk, as do asterisks that stand between blanks ("5 * 3").
std::string authorTextToRichText(std::string_view text);

// The same text with the emphasis marks removed and every line break kept.
std::string authorTextToPlain(std::string_view text);

// A stretch of text with one emphasis. A line break inside a paragraph stays
// a '\n' in the text.
struct EmphasisRun {
  std::string text;
  bool bold = false;
  bool italic = false;
};

// The paragraphs of the text, each as its runs: the text of authorTextToPlain
// cut where the emphasis changes, so the runs of a paragraph joined give
// exactly its plain text.
std::vector<std::vector<EmphasisRun>> authorTextToRuns(std::string_view text);

}  // namespace tavrune
