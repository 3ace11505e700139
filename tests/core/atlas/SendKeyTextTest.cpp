// Key texts of the on-screen keyboard and of scripts: which key and modifier
// each names, the order of the presses, and texts that name no key.

#include "atlas/SendKeyText.h"
#include "vcl/KeyCodes.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ov::test::send_key_text {

// Each press as "+key" and each release as "-key".
class TRecordingKeySink : public IKeySink
{
public:
    // Presses and releases share one list, so a comparison checks their order as well as their
    // number.
    std::vector<std::string> Events;
    void KeyDown(int32_t key) override { Events.push_back("+" + std::to_string(key)); }
    void KeyUp(int32_t key) override { Events.push_back("-" + std::to_string(key)); }
};

// A modifier must enclose the key: it goes down first and comes up last. "Alt+x" gives left Alt
// down, X down, X up, left Alt up.
TEST(SendKeyText, KeysAndModifiers)
{
    using namespace vcl;
    struct TCase
    {
        const char* Text;
        // Zero stands for no modifier, and the loop then expects two events instead of four.
        int32_t Modifier;
        int32_t Key;
    };
    // The odd rows fix the edges of the parsing. Numbers above 12 fall back to F12, even with
    // three digits, while "F1X" still means F1. In "ctrl++" the first plus separates and the
    // second is the key. Letters match in either case, and blanks around a name are ignored.
    const TCase cases[] = {
        {"CTRL+F3", VK_CONTROL, VK_F1 + 2},
        {"control+a", VK_CONTROL, 'A'},
        {"Alt+x", VK_LMENU, 'X'},
        {"ctrl++", VK_CONTROL, VK_ADD},
        {"F1", 0, VK_F1},
        {"f9", 0, VK_F1 + 8},
        {"F10", 0, VK_F1 + 9},
        {"F12", 0, VK_F1 + 11},
        {"F13", 0, VK_F1 + 11},
        {"F99", 0, VK_F1 + 11},
        {"F123", 0, VK_F1 + 11},
        {"F1X", 0, VK_F1},
        {"MENU", 0, VK_LMENU},
        {"alt", 0, VK_LMENU},
        {"RETURN", 0, VK_RETURN},
        {"enter", 0, VK_RETURN},
        {"  space  ", 0, VK_SPACE},
        {"TAB", 0, VK_TAB},
        {"DOWN", 0, VK_DOWN},
        {"UP", 0, VK_UP},
        {"LEFT", 0, VK_LEFT},
        {"RIGHT", 0, VK_RIGHT},
        {"+", 0, VK_ADD},
        {"-", 0, VK_SUBTRACT},
        {"/", 0, VK_DIVIDE},
        {".", 0, VK_DECIMAL},
        {"ESC", 0, VK_ESCAPE},
        {"HOME", 0, VK_HOME},
        {"END", 0, VK_END},
        {"INS", 0, VK_INSERT},
        {"BACKSPACE", 0, VK_BACK},
        {"DEL", 0, VK_DELETE},
        {"delete", 0, VK_DELETE},
        {"PGUP", 0, VK_PRIOR},
        {"PAGEUP", 0, VK_PRIOR},
        {"PGDOWN", 0, VK_NEXT},
        {"PAGEDOWN", 0, VK_NEXT},
        {"a", 0, 'A'},
        {"Z", 0, 'Z'},
        {"0", 0, '0'},
        {"7", 0, '7'},
        {":", 0, ':'},
    };
    for (const TCase& c : cases) {
        // A new sink for each text, so events of an earlier row cannot mix with this one's.
        TRecordingKeySink sink;
        ASSERT_TRUE(SendKeyText(c.Text, sink)) << c.Text;
        std::vector<std::string> expected;
        if (c.Modifier != 0) expected.push_back("+" + std::to_string(c.Modifier));
        expected.push_back("+" + std::to_string(c.Key));
        expected.push_back("-" + std::to_string(c.Key));
        if (c.Modifier != 0) expected.push_back("-" + std::to_string(c.Modifier));
        EXPECT_EQ(sink.Events, expected) << c.Text;
    }
}

TEST(SendKeyText, TextsThatNameNoKeySendNothing)
{
    // Near misses of valid texts: "ESC" is a key but "ESCAPE" is not, F0 lies below the first
    // function key, and Shift is not taken as a modifier. The last entry is one accented letter in
    // two UTF-8 bytes.
    for (const char* text : {"", "   ", "AB", "xy", "F0", "CTRL+", "ALT+", "CTRL+AB", "[", "a b", "ESCAPE",
                             "SHIFT+A", "\xC3\xA9"}) {
        TRecordingKeySink sink;
        EXPECT_FALSE(SendKeyText(text, sink)) << text;
        // The return value alone would not show a modifier pressed before the rest was rejected.
        // For "CTRL+AB" not even Control may go down, or it could be left held.
        EXPECT_TRUE(sink.Events.empty()) << text;
    }
}

} // namespace ov::test::send_key_text
