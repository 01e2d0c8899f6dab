// gmtool's commands and their options as tables: the parsing, the usage text
// and gmtool help COMMAND are all made from them, so an option or a command
// is one row (src/cli/command_table.cpp).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// What an option's value must be. A flag takes none.
enum class option_value : int {
    flag,         // no value
    text,         // any word, even an empty one
    nonempty,     // any word but an empty one
    hexadecimal,  // base 16, an optional 0x, at most the row's maximum
    decimal,      // base 10, from the row's minimum to its maximum
};

struct option_row {
    const char* name;        // "--position"
    const char* value_name;  // "HEX" in the usage text; null for a flag
    option_value value;
    const char* help;        // the line gmtool help COMMAND shows
    uint64_t minimum = 0;
    uint64_t maximum = 0;
    bool (*accepts)(uint64_t number) = nullptr;  // a further test of a number, or null
    // Options of the same nonzero group exclude each other: one of them, once.
    int group = 0;
    // A second number after the first (value_name names both), of the same
    // kind, up to second_maximum; 0: none.
    uint64_t second_maximum = 0;
};

struct parsed_command;
using command_runner = int (*)(const parsed_command& args);

// How a command tells its options from its operands.
enum class operand_words : int {
    files,     // a word that begins with "--" is an option; "-x" is a file name
    graphics,  // a word that begins with "-" is an option (no graphic name does)
};

struct command_row {
    const char* name;
    const char* aliases;    // other spellings, " | " between them in the usage ("--help | -h"), or null
    const char* operands;   // as the usage shows them: "ROM", "[GRAFICO...]"; "" for none
    const option_row* options;
    size_t option_count;
    command_runner run;
    const char* about;      // the first line of gmtool help COMMAND
    operand_words words = operand_words::files;
};

// Every command, in the order the usage lists them.
const command_row* command_table(size_t& count);
// The command named word (or one of its aliases), or null.
const command_row* find_command(const char* word);
// The command nearest to a mistyped word (at most two edits, and fewer than
// half its letters), or null.
const char* nearest_command(const char* word);

// A command's words after parsing: its operands, and for each option row the
// last value given (a flag's is "").
struct parsed_command {
    const command_row* command = nullptr;
    std::vector<const char*> operands;
    std::vector<const char*> values;     // one per option row; null when not given
    std::vector<uint64_t> numbers;       // one per option row, for numeric values
    std::vector<uint64_t> second_numbers;  // one per option row: the second number of a two-word option

    bool given(const char* option) const;
    const char* text(const char* option) const;           // null when not given
    uint64_t number(const char* option, uint64_t otherwise) const;
    uint64_t second_number(const char* option, uint64_t otherwise) const;
};

// Parses words (those after the command name) by command's table. Returns 0,
// or gmtool_usage after printing the reason and the usage.
int parse_command(const command_row& command, const std::vector<const char*>& words, parsed_command& parsed);

// "insert [--position HEX] ... [--output NOVA_ROM]": the command's line of the usage.
std::string command_synopsis(const command_row& command);
// The whole usage text.
const std::string& usage_text();
// gmtool help COMMAND's text: the command's synopsis, what it does and a line on each option.
std::string command_help(const command_row& command);
