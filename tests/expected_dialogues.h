// Whole dialogues with the bytes the program answers, written out once, for
// every test that runs the program as a process: on its own system, and under
// Wine from the host's pipes.
#pragma once

#include <ostream>
#include <string>

#include "expected_texts.h"

namespace expected {

// Every command once, each tux answer, and a leave confirmed with the first
// letter of a longer word.
inline const std::string whole_session_input =
    "calc\r\nroot\nabc q tux\nn\nn\nn\nexit\nyes please\n";
inline const std::string whole_session_output =
    first_screen + calc_refusal + prompt + root_prompt + refusal + root_prompt + parting + prompt +
    questions + "You must be a very angry person.  Perhaps you need a puppy to cheer you up!" +
    nudge + prompt + leave_question + farewell;

// The end of input at each kind of read, after the first screen: one line
// feed, status 0.
struct ending {
    const char* name;
    const char* input;
    std::string output_after_first_screen;
};

inline void PrintTo(const ending& e, std::ostream* os)
{
    *os << e.name;
}

inline const ending endings_at_every_read[] = {
    {"before_any_word",                     "",            "\n"                                     },
    {"after_a_last_word_without_line_feed", "help",        command_list + prompt + "\n"             },
    {"at_the_leave_question",               "exit\n",      leave_question + "\n"                    },
    {"at_the_root_prompt",                  "root\n",      root_prompt + "\n"                       },
    {"at_the_first_question",               "tux\n",       penguins_question + "\n"                 },
    {"at_the_second_question",              "tux\ny\n",    penguins_question + linux_question + "\n"},
    {"at_the_third_question",               "tux\ny\ny\n", questions + "\n"                         },
};

} // namespace expected
