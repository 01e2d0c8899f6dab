/*
 * Matches a command line against the rows of command_table and writes the usage and help texts
 * from the same rows. A word is looked up with find_command, or nearest_command when it is
 * misspelt, and parse_command then sorts the words after it into operands and option values. The
 * results lie in vectors with one slot per option row, which given, text, number and second_number
 * reach by the option's name. parse_command has to run before those four, since it sets the
 * command and sizes the vectors. Errors are handed to usage, whose result becomes the status
 * returned.
 */
#include "cli/options.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "base/hex.h"
#include "cli/arguments.h"
#include "cli/cli_texts.h"
#include "cli/commands.h"

namespace {

// Edit distance between two words, letter case ignored: insertions,
// deletions, substitutions and swaps of two neighbours ("hepl" is one from "help").
size_t edit_distance(const std::string& a, const std::string& b)
{
    // The casts matter: std::tolower is undefined for negative values other than EOF, and a plain
    // char holding a byte of UTF-8 text can be negative.
    auto same = [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
    };
    // d[i][j] is the distance between the first i letters of a and the first j of b. The extra row
    // and column stand for the empty prefix, which costs one edit per letter.
    std::vector<std::vector<size_t>> d(a.size() + 1, std::vector<size_t>(b.size() + 1));
    for (size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        for (size_t j = 1; j <= b.size(); ++j) {
            size_t cost = same(a[i - 1], b[j - 1]) ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            // A swap of neighbours counts as one edit from the state before both letters. For
            // "hepl" and "help" at i = j = 4 this gives d[2][2] + 1 = 1, where two substitutions
            // would give 2.
            if (i > 1 && j > 1 && same(a[i - 1], b[j - 2]) && same(a[i - 2], b[j - 1]))
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// A command's name, then its aliases.
std::vector<std::string> spellings(const command_row& command)
{
    std::vector<std::string> words{command.name};
    if (command.aliases) {
        std::string rest = command.aliases;
        size_t start = 0;
        // "--help | -h" yields "--help" (bar at 6), then start moves to 9 and "-h" is the rest.
        // For the last alias bar is npos, and substr cuts the oversized length at the end of the
        // string.
        for (size_t bar = rest.find(" | "); ; bar = rest.find(" | ", start)) {
            words.push_back(rest.substr(start, bar - start));
            if (bar == std::string::npos)
                break;
            start = bar + 3;
        }
    }
    return words;
}

// How many operands a command takes: those not in brackets are required; a
// trailing "..." takes any number.
void operand_counts(const command_row& command, size_t& required, size_t& most)
{
    // "ROM [GRAFICO...]" gives required 1 and most SIZE_MAX. Operands are to be parted by one
    // space: an empty piece between two spaces would count as a required operand.
    required = 0;
    most = 0;
    std::string operands = command.operands;
    size_t start = 0;
    while (start < operands.size()) {
        size_t end = operands.find(' ', start);
        if (end == std::string::npos)
            end = operands.size();
        std::string word = operands.substr(start, end - start);
        if (word.find("...") != std::string::npos) {
            // SIZE_MAX stands for no limit. The branch below leaves it alone, as one more
            // increment would wrap it to 0.
            most = SIZE_MAX;
        } else if (most != SIZE_MAX) {
            ++most;
        }
        if (word[0] != '[')
            ++required;
        start = end + 1;
    }
}

// On a match index is the row's place, which is also its slot in the vectors of parsed_command.
// Without one it ends at option_count, so it must not be used when the result is null.
const option_row* find_option(const command_row& command, const char* word, size_t& index)
{
    for (index = 0; index < command.option_count; ++index)
        if (std::strcmp(command.options[index].name, word) == 0)
            return &command.options[index];
    return nullptr;
}

// number is written for the two numeric kinds alone; the others leave the caller's value. The
// row's own accepts test runs last, so it sees only numbers from minimum up.
bool acceptable(const option_row& row, const char* value, uint64_t& number)
{
    switch (row.value) {
    case option_value::flag:
    case option_value::text:
        return true;
    case option_value::nonempty:
        return *value != '\0';
    case option_value::hexadecimal:
    case option_value::decimal:
        if (!read_whole_number(value, row.value == option_value::hexadecimal ? 16 : 10, row.maximum, number))
            return false;
        return number >= row.minimum && (!row.accepts || row.accepts(number));
    }
    return false;
}

// The row of a command's option, by name: a name missing from the table is a
// fault of the program, caught by any run of the command.
size_t option_index(const parsed_command& parsed, const char* option)
{
    // The command is null until parse_command has run, so a question asked before that ends here
    // too.
    size_t index = 0;
    if (!parsed.command || !find_option(*parsed.command, option, index))
        std::abort();
    return index;
}

}  // namespace

const command_row* find_command(const char* word)
{
    // The comparison is exact, letter case included: a name typed in capitals is not found here,
    // though nearest_command sees it at distance 0.
    size_t count = 0;
    const command_row* commands = command_table(count);
    for (size_t i = 0; i < count; ++i)
        for (const std::string& spelling : spellings(commands[i]))
            if (spelling == word)
                return &commands[i];
    return nullptr;
}

namespace {

// The candidate nearest to word: at most two edits, and fewer than half the
// candidate's letters, so a short word is never "corrected" into another.
// Its index, or npos.
size_t nearest_of(const std::string& word, const std::vector<std::string>& candidates)
{
    size_t best = std::string::npos;
    size_t best_distance = 3;
    for (size_t i = 0; i < candidates.size(); ++i) {
        size_t distance = edit_distance(word, candidates[i]);
        // A candidate of four letters allows one edit (2 < 4) but not two (4 < 4); with five
        // letters two are allowed. The strict comparison with best_distance keeps the earlier
        // candidate on a tie.
        if (distance < best_distance && distance * 2 < candidates[i].size()) {
            best = i;
            best_distance = distance;
        }
    }
    return best;
}

// A word made of dashes alone becomes an empty string.
std::string without_dashes(const char* word)
{
    while (*word == '-')
        ++word;
    return word;
}

// The option of command nearest to a mistyped one, its dashes aside
// ("-dry-run" and "--dryrun" both find "--dry-run"), or null.
const char* nearest_option(const command_row& command, const char* word)
{
    // The names keep the order of the option rows, so the index nearest_of returns also fits
    // command.options, where the spelling with its dashes is taken from.
    std::vector<std::string> names;
    for (size_t i = 0; i < command.option_count; ++i)
        names.push_back(without_dashes(command.options[i].name));
    size_t found = nearest_of(without_dashes(word), names);
    return found == std::string::npos ? nullptr : command.options[found].name;
}

// The usage error for a word that is no option of command: the nearest
// option suggested when there is one.
int bad_option(const command_row& command, const char* word)
{
    // A word without a leading dash gets no suggestion, since it was hardly meant as an option.
    const char* nearest = word[0] == '-' ? nearest_option(command, word) : nullptr;
    if (nearest)
        return usage(format_text(text_cli_option_did_you_mean, word, nearest));
    return usage(format_text(text_cli_bad_argument, word));
}

}  // namespace

const char* nearest_command(const char* word)
{
    // Static because the result points into these strings: they have to outlive the call and must
    // not move, so the list is filled once and then left alone.
    static std::vector<std::string> candidates;
    if (candidates.empty()) {
        size_t count = 0;
        const command_row* commands = command_table(count);
        for (size_t i = 0; i < count; ++i)
            for (const std::string& spelling : spellings(commands[i]))
                candidates.push_back(spelling);
    }
    size_t found = nearest_of(word, candidates);
    return found == std::string::npos ? nullptr : candidates[found].c_str();
}

// A flag is stored as "", so a null pointer is what marks an option as absent; an empty text value
// counts as given.
bool parsed_command::given(const char* option) const { return values[option_index(*this, option)] != nullptr; }

// The pointer is the one from the words given to parse_command, or a literal for a flag, so the
// caller's words must outlive parsed.
const char* parsed_command::text(const char* option) const { return values[option_index(*this, option)]; }

// otherwise is returned when the option is absent. An option of a kind without a number, when
// given, returns 0.
uint64_t parsed_command::number(const char* option, uint64_t otherwise) const
{
    size_t index = option_index(*this, option);
    return values[index] ? numbers[index] : otherwise;
}

uint64_t parsed_command::second_number(const char* option, uint64_t otherwise) const
{
    size_t index = option_index(*this, option);
    return values[index] ? second_numbers[index] : otherwise;
}

// One pass from left to right, stopping at the first error. After a nonzero result parsed may be
// half filled and should not be used.
int parse_command(const command_row& command, const std::vector<const char*>& words, parsed_command& parsed)
{
    parsed.command = &command;
    parsed.operands.clear();
    parsed.values.assign(command.option_count, nullptr);
    parsed.numbers.assign(command.option_count, 0);
    parsed.second_numbers.assign(command.option_count, 0);
    size_t required = 0;
    size_t most = 0;
    operand_counts(command, required, most);
    std::vector<int> groups_used;
    for (size_t i = 0; i < words.size(); ++i) {
        // With operand_words::files, "-x" is an operand and "--x" an option; with graphics both
        // are options. Reading word[1] stays in bounds, since word[0] is then a dash and at worst
        // the terminator follows.
        const char* word = words[i];
        // A command without options takes every word as an operand.
        bool option = command.option_count > 0 && word[0] == '-' &&
                      (command.words == operand_words::graphics || word[1] == '-');
        if (!option) {
            // A command without operands rejects the word at once, which lets bad_option suggest
            // an option for something like "-force".
            if (most == 0)
                return bad_option(command, word);
            parsed.operands.push_back(word);
            continue;
        }
        size_t index = 0;
        const option_row* row = find_option(command, word, index);
        if (!row)
            return bad_option(command, word);
        const char* value = "";
        // The next word is taken as the value whatever it looks like, even if it begins with
        // dashes.
        if (row->value != option_value::flag) {
            if (i + 1 >= words.size())
                return usage(text_cli_missing_arguments);
            value = words[++i];
        }
        // Group 0 means no group, so such options may be repeated and the later value replaces the
        // earlier. In any other group a second option is refused, even the same one again.
        if (row->group != 0) {
            if (std::find(groups_used.begin(), groups_used.end(), row->group) != groups_used.end())
                return usage(format_text(text_cli_bad_argument, word));
            groups_used.push_back(row->group);
        }
        uint64_t number = 0;
        if (!acceptable(*row, value, number))
            return usage(format_text(text_cli_bad_value, word, value));
        if (row->second_maximum != 0) {
            if (i + 1 >= words.size())
                return usage(text_cli_missing_arguments);
            const char* second = words[++i];
            // The second number is checked with a copy of the row: same base, range 1 to
            // second_maximum. The accepts test is dropped because it belongs to the first number.
            option_row second_row = *row;
            second_row.minimum = 1;
            second_row.maximum = row->second_maximum;
            second_row.accepts = nullptr;
            if (!acceptable(second_row, second, parsed.second_numbers[index]))
                return usage(format_text(text_cli_bad_value, word, second));
        }
        parsed.values[index] = value;
        parsed.numbers[index] = number;
    }
    if (parsed.operands.size() < required)
        return usage(text_cli_missing_arguments);
    if (parsed.operands.size() > most) {
        // One word too many, and one of them begins with a dash ("extract -f
        // rom.sfc"): that is the mistyped option, not the word after it.
        for (const char* operand : parsed.operands)
            if (operand[0] == '-' && operand[1] != '\0' && command.option_count > 0)
                return bad_option(command, operand);
        // The first surplus operand is named: with most = 2 and three operands, that is
        // operands[2].
        return usage(format_text(text_cli_bad_argument, parsed.operands[most]));
    }
    return 0;
}

std::string command_synopsis(const command_row& command)
{
    std::string line = command.name;
    for (size_t i = 0; i < command.option_count;) {
        // Options of one group share a pair of brackets.
        size_t end = i + 1;
        // Only neighbouring rows are joined, so options of one group must stand together in the
        // table to share brackets.
        while (command.options[i].group != 0 && end < command.option_count &&
               command.options[end].group == command.options[i].group)
            ++end;
        line += " [";
        for (size_t k = i; k < end; ++k) {
            const option_row& row = command.options[k];
            // Two flags are joined as "--a|--b"; when either neighbour takes a value the bar gets
            // spaces, so the value's name does not run into the next option.
            if (k > i)
                line += row.value_name || command.options[k - 1].value_name ? " | " : "|";
            line += row.name;
            if (row.value_name)
                line += std::string(" ") + row.value_name;
        }
        line += "]";
        i = end;
    }
    if (*command.operands)
        line += std::string(" ") + command.operands;
    if (command.aliases)
        line += std::string(" | ") + command.aliases;
    return line;
}

// Built on the first call and kept, so the reference stays valid for the rest of the run.
const std::string& usage_text()
{
    static std::string text;
    if (text.empty()) {
        text = text_cli_usage_title;
        size_t count = 0;
        const command_row* commands = command_table(count);
        for (size_t i = 0; i < count; ++i)
            text += "  gmtool " + command_synopsis(commands[i]) + "\n";
        text += text_cli_usage_footer;
    }
    return text;
}

std::string command_help(const command_row& command)
{
    std::string text = text_cli_help_usage + command_synopsis(command) + "\n";
    text += command.about;
    text += "\n";
    if (command.option_count == 0)
        return text + text_cli_help_no_options;
    text += text_cli_help_options;
    // A first pass collects the names and the widest of them, a second writes the lines. Padding
    // is width minus the name's length plus 2: with a width of 16, a name of 7 gets 11 spaces and
    // the longest gets 2.
    std::vector<std::string> names;
    size_t width = 0;
    for (size_t i = 0; i < command.option_count; ++i) {
        const option_row& row = command.options[i];
        names.push_back(row.value_name ? std::string(row.name) + " " + row.value_name : row.name);
        width = std::max(width, names.back().size());
    }
    for (size_t i = 0; i < command.option_count; ++i)
        text += "  " + names[i] + std::string(width - names[i].size() + 2, ' ') + command.options[i].help + "\n";
    return text;
}
