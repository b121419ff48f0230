// What the shells' completions ask pcsim at a Tab: the words that may come
// next on a command line, from the command table, the settings table and
// the mode table, so that the completions know no command, setting or
// word of their own. `pcsim help --words`, left out of the usage.
#ifndef TOOLS_PCSIM_COMPLETION_WORDS_H_
#define TOOLS_PCSIM_COMPLETION_WORDS_H_

#include <span>

#include "tools/pcsim/session.h"

namespace pcsim {

// The option of pcsim help that prints the words.
constexpr char kWordsOption[] = "--words";

// Prints on standard output what may follow `pcsim BEFORE...` (the words
// typed after pcsim, up to the one being completed), one a line: a word,
// or a word, a tab and what it is; and ":file", ":dir" when file or
// directory names may come too, ":drive" when the words are drive names
// (taken in any case, nothing after them). Nothing for a word that takes
// no completion.
void print_completion_words(std::span<const Command> commands,
                            const Args& before);

}  // namespace pcsim

#endif  // TOOLS_PCSIM_COMPLETION_WORDS_H_
