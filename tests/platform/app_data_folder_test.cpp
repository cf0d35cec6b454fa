/*
 * Checks that FindAppDataFolder uses XDG_CONFIG_HOME when it is absolute and otherwise falls back
 * to HOME plus "/.config". On failure the output argument is left untouched, and
 * DescribeMissingAppDataFolder gives the reason.
 */
#include "platform/app_data_folder.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace {

// Sets or clears one environment variable (nullptr clears it).
void SetEnvironment(const char* name, const char* value) {
    if (value != nullptr) {
        // The final 1 overwrites any value left by a previous case.
        setenv(name, value, 1);
    } else {
        unsetenv(name);
    }
}

}  // namespace

TEST(AppDataFolderTest, ConfigHomeThenHome) {
    const struct {
        const char* configHome;
        const char* home;
        bool found;
        const char* folder;
        const char* reason;  // what the description says when none is found
    } cases[] = {
        {"/tmp/config", "/home/player", true, "/tmp/config", ""},
        {nullptr, "/home/player", true, "/home/player/.config", ""},
        {"", "/home/player", true, "/home/player/.config", ""},
        {"relative/config", "/home/player", true, "/home/player/.config", ""},
        {"relative/config", nullptr, false, "", "HOME is not set"},
        {nullptr, "", false, "", "HOME is empty"},
        {nullptr, "relative", false, "", "HOME is \"relative\", not an absolute path"},
        {"/tmp/config", nullptr, true, "/tmp/config", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.configHome != nullptr ? c.configHome : "(unset)");
        SCOPED_TRACE(c.home != nullptr ? c.home : "(unset)");
        SetEnvironment("XDG_CONFIG_HOME", c.configHome);
        SetEnvironment("HOME", c.home);
        // The sentinel shows that a failed search leaves the argument unchanged.
        std::string folder = "unchanged";
        EXPECT_EQ(FindAppDataFolder(folder), c.found);
        EXPECT_EQ(folder, c.found ? c.folder : "unchanged");
        if (!c.found) {
            const MissingAppDataFolder missing = DescribeMissingAppDataFolder();
            // The described folder is the HOME fallback in every failing case.
            EXPECT_EQ(missing.folder, "$HOME/.config");
            EXPECT_EQ(missing.reason, c.reason);
        }
    }
}
