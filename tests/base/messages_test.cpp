// The shared failure message: the fronts get it whole; error_text keeps its
// 255 bytes by giving up the middle of the path, never the reason.
#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"

namespace {

// True when text is well-formed UTF-8.
bool is_utf8(const std::string& text)
{
    for (size_t i = 0; i < text.size();) {
        unsigned char lead = static_cast<unsigned char>(text[i]);
        // The lead byte gives the length: 0xC3, which starts both ç and ã, gives 2. A stray
        // continuation byte (0x80 to 0xBF) gives 0 and is refused.
        size_t length = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 ? 2 : 0;
        // Catches a letter cut at the end of the text, before the inner loop could index past it.
        if (length == 0 || text.size() - i < length)
            return false;
        for (size_t k = 1; k < length; ++k)
            if ((static_cast<unsigned char>(text[i + k]) & 0xC0) != 0x80)
                return false;
        i += length;
    }
    return true;
}

}  // namespace

TEST(BaseMessages, LongMessagesKeepTheirReason)
{
    struct message_case {
        const char* what;
        std::string argument;
        std::string start;  // error_text begins so
        std::string end;    // and ends so
    };
    const std::string path = "/" + std::string(400, 'p') + "/rom.sfc";
    const std::string accented = "/" + std::string(10, 'a');
    std::string accents;
    // Each pair is four bytes, so this adds 600 bytes of two-byte letters, where a cut at an
    // arbitrary byte could split one.
    for (int i = 0; i < 150; ++i)
        accents += "çã";
    const message_case cases[] = {
        {"short", "rom.sfc", "A ROM [rom.sfc] não pode ser gravada: o arquivo é somente leitura.", ""},
        {"a long path", path, "A ROM [/pppp", "pppp/rom.sfc] não pode ser gravada: o arquivo é somente leitura."},
        {"a long path of accented letters", accented + accents, "A ROM [/aaaaaaaaaaçã",
         "çã] não pode ser gravada: o arquivo é somente leitura."},
    };
    for (const message_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string whole = "A ROM [" + c.argument + "] não pode ser gravada: o arquivo é somente leitura.";
        clear_failure();
        EXPECT_EQ(report_failure("A ROM [%s] não pode ser gravada: o arquivo é somente leitura.", c.argument.c_str()), 1);
        const std::string kept = error_text;
        // An empty end marks a message that fits, so start is then the entire text and not a
        // prefix.
        if (c.end.empty()) {
            EXPECT_EQ(kept, c.start);
        } else {
            EXPECT_LE(kept.size(), 255u);
            // The lower bound stops the shortening from dropping more than it must; the slack
            // allows for a cut moved to the edge of a letter.
            EXPECT_GE(kept.size(), 250u);
            EXPECT_EQ(kept.rfind(c.start, 0), 0u) << kept;
            EXPECT_EQ(kept.substr(kept.size() - c.end.size()), c.end) << kept;
            EXPECT_NE(kept.find("..."), std::string::npos);
        }
        EXPECT_TRUE(is_utf8(kept)) << kept;
        EXPECT_TRUE(error_pending);
        // Taking the message gives the unshortened text and ends the pending state, so a second
        // take yields an empty string.
        EXPECT_EQ(std::string(take_pending_message()), whole);
        EXPECT_FALSE(error_pending);
        EXPECT_EQ(std::string(take_pending_message()), "");
    }
    // No bracket to shorten: the middle of the whole text goes.
    const std::string words(300, 'w');
    clear_failure();
    report_failure("%s: fim.", words.c_str());
    const std::string kept = error_text;
    EXPECT_LE(kept.size(), 255u);
    EXPECT_EQ(kept.substr(0, 100), words.substr(0, 100));
    // The whole text is 306 bytes; its last ten characters show that the end survives as well as
    // the start.
    EXPECT_EQ(kept.substr(kept.size() - 10), "wwww: fim.");
    EXPECT_EQ(std::string(take_pending_message()), words + ": fim.");
}
