// The player's road through the game, driven with real X input (xdotool) on
// the built program with its real datafile: the main menu, the campaign map,
// a level's loading screen and difficulty, the level, and back out. Each
// screen is photographed into <build>/tests/e2e/journey/<test>/ for people
// to look at, and checked by a few of its pixels.
#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <functional>
#include <regex>

#include <poll.h>
#include <sys/stat.h>

#include "tests/e2e/program_harness.h"
// After the harness, which includes the X headers after gtest.
#include <X11/extensions/Xdamage.h>

namespace {

const std::chrono::seconds SCREEN_TIMEOUT(60);
// How long a click on a control may take to show its effect before it is
// taken as lost and given again, and the least share of the picture that
// the effect changes (a switch's knob moving).
const std::chrono::seconds CLICK_EFFECT_TIMEOUT(5);
const double CLICK_CHANGE_SHARE = 0.0003;
// A left click, held for a few frames. Held longer, it could outlast the
// screen it is meant for and count again on the next one.
const char CLICK[] = "mousedown 1 sleep 0.2 mouseup 1";
// The skirmish on the first level, where side 1 buys nothing, ends after 53
// seconds of game time; a busy machine under the sanitizers runs the game
// slower than real time.
const std::chrono::seconds MATCH_TIMEOUT(600);
// How long a program slowed to a few pictures a second may take to judge
// its frame rate and show its warning.
const std::chrono::seconds SLOW_TIMEOUT(180);

// A check of what a screen shows, by pixels in window coordinates.
typedef std::function<bool(const Screenshot&)> ScreenCheck;

bool IsBrass(const unsigned char* p) { return p[0] > 120 && p[0] > p[1] && p[1] > p[2]; }
bool IsSea(const unsigned char* p) { return p[2] > p[0] + 40 && p[2] > 100; }
bool IsDark(const unsigned char* p) { return p[0] + p[1] + p[2] < 200; }
bool IsDeepDark(const unsigned char* p) { return p[0] + p[1] + p[2] < 100; }

// The main menu: the brass "Campaign" and "Quit" buttons on the dark panel.
bool ShowsMainMenu(const Screenshot& s) {
    return IsBrass(s.At(120, 191)) && IsBrass(s.At(120, 515)) && IsDark(s.At(317, 400));
}

// The campaign map: the sea round the chart, the brass "Back" and "Play"
// buttons, and the medals of the three levels beaten at their thumbnails'
// bottom left corners: bronze, silver and gold.
bool ShowsMap(const Screenshot& s) {
    const unsigned char* bronze = s.At(77, 500);
    const unsigned char* silver = s.At(187, 518);
    const unsigned char* gold = s.At(297, 485);
    return IsSea(s.At(30, 120)) && IsSea(s.At(770, 560)) && IsBrass(s.At(60, 566)) &&
           IsBrass(s.At(640, 566)) && bronze[0] > bronze[2] + 60 &&
           std::abs(silver[0] - silver[2]) < 40 && silver[0] > 150 && gold[0] > 200 &&
           gold[1] > 150 && gold[2] < 120;
}

// The loading screen once the level is built: the three difficulty buttons
// (their brass above the rank chevrons) over the dark question plate.
bool ShowsDifficultyChoice(const Screenshot& s) {
    return IsBrass(s.At(185, 486)) && IsBrass(s.At(355, 486)) && IsBrass(s.At(525, 486)) &&
           IsDark(s.At(290, 568));
}

// The screens that the whole tour below meets, by pixels of their pictures.
bool ShowsSplash(const Screenshot& s) { return IsDark(s.At(20, 20)) && IsBrass(s.At(215, 250)); }
// The second splash: the game's name on its dark plate over the morning sky.
bool ShowsSecondSplash(const Screenshot& s) {
    return IsDark(s.At(200, 140)) && IsDark(s.At(600, 140)) && !IsDark(s.At(60, 300));
}
bool ShowsOptions(const Screenshot& s) { return IsBrass(s.At(190, 530)) && !ShowsMainMenu(s); }
bool ShowsPage(const Screenshot& s) {
    return IsDark(s.At(715, 300)) && IsBrass(s.At(340, 566)) && !ShowsMainMenu(s);
}
bool ShowsTutorialMenu(const Screenshot& s) {
    return IsBrass(s.At(80, 550)) && IsDark(s.At(120, 515)) && IsDark(s.At(120, 191));
}
// A story picture: its dark caption plate over Back and Play.
bool ShowsCutscene(const Screenshot& s) {
    return IsBrass(s.At(80, 573)) && IsBrass(s.At(600, 573)) && IsDark(s.At(75, 450)) &&
           !IsBrass(s.At(340, 573));
}
// An in-game help page: its dark panel over Back, Resume and Onward.
bool ShowsHelpPage(const Screenshot& s) {
    return IsBrass(s.At(80, 573)) && IsBrass(s.At(340, 573)) && IsBrass(s.At(600, 573)) &&
           IsDark(s.At(700, 490));
}

// The pause menu: its Help and Quit buttons over the darkened level.
bool ShowsPauseMenu(const Screenshot& s) {
    return IsBrass(s.At(250, 495)) && IsBrass(s.At(430, 495)) && IsDark(s.At(240, 140)) &&
           !ShowsHelpPage(s);
}

// A hint of the mechanic over the bottom of a level: the deep dark of its
// text plate, between and below its lines, where the minimap's lighter olive
// is otherwise.
bool ShowsHint(const Screenshot& s) {
    return IsDeepDark(s.At(300, 508)) && IsDeepDark(s.At(600, 508)) && IsDeepDark(s.At(160, 540)) &&
           IsDeepDark(s.At(250, 584)) && IsDeepDark(s.At(500, 584));
}

// The low frame-rate warning: its Quit, Help and Continue buttons.
bool ShowsLowFrameRateWarning(const Screenshot& s) {
    return IsBrass(s.At(135, 554)) && IsBrass(s.At(335, 554)) && IsBrass(s.At(535, 554)) &&
           !ShowsMainMenu(s) && !ShowsHelpPage(s);
}

// The skirmish setup: side 1's brass purchase plate and the Back button.
bool ShowsSkirmishSetup(const Screenshot& s) {
    return IsBrass(s.At(440, 196)) && IsBrass(s.At(30, 548)) && !ShowsMainMenu(s);
}

// The statistics after a level: the dark panel behind the bars, and Onward
// alone under it.
bool ShowsStatistics(const Screenshot& s) {
    return IsBrass(s.At(625, 566)) && IsDark(s.At(60, 120)) && IsDark(s.At(60, 400)) &&
           !IsBrass(s.At(80, 573)) && !IsBrass(s.At(340, 573)) && !ShowsMainMenu(s);
}

// Pixels of a rectangle that differ strongly between two pictures of one
// size: a label written anew, not a button lit or dimmed.
int RewrittenPixels(const Screenshot& a, const Screenshot& b, int left, int top, int width,
                    int height) {
    int rewritten = 0;
    for (int y = top; y < top + height; ++y) {
        for (int x = left; x < left + width; ++x) {
            const unsigned char* p = a.At(x, y);
            const unsigned char* q = b.At(x, y);
            const int d = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]);
            rewritten += d > 250 ? 1 : 0;
        }
    }
    return rewritten;
}

// The watcher below talks to the X server from a thread of its own, which
// Xlib must be told before its first call.
[[maybe_unused]] const Status X_THREADS = XInitThreads();

// Makes a running program see a machine far too slow for the game: each
// time its window shows a new picture, the program is stopped for a while,
// so that it draws a few pictures in each second of the clock it measures
// its frame rate by. What it does between pictures (loading a screen) runs
// at full speed, so how long the slow part takes hardly depends on how busy
// this machine is. The pictures are seen through the X server's damage
// reports on the window, on a connection of this watcher's own.
class SlowMachine {
public:
    SlowMachine(pid_t pid, Window window) : pid(pid), window(window), thread([this] { Run(); }) {}
    ~SlowMachine() {
        running = false;
        thread.join();
        kill(pid, SIGCONT);
    }
    SlowMachine(const SlowMachine&) = delete;
    SlowMachine& operator=(const SlowMachine&) = delete;

private:
    void Run() {
        Display* display = XOpenDisplay(nullptr);
        int eventBase = 0;
        int errorBase = 0;
        if (display == nullptr || !XDamageQueryExtension(display, &eventBase, &errorBase)) {
            ADD_FAILURE() << "the X display reports no damage: the program cannot be slowed";
            if (display != nullptr) {
                XCloseDisplay(display);
            }
            return;
        }
        const Damage damage = XDamageCreate(display, window, XDamageReportNonEmpty);
        XFlush(display);
        while (running) {
            if (!WaitForPicture(display, eventBase)) {
                continue;
            }
            kill(pid, SIGSTOP);
            XDamageSubtract(display, damage, None, None);
            XFlush(display);
            std::this_thread::sleep_for(STOPPED_TIME);
            kill(pid, SIGCONT);
        }
        XDamageDestroy(display, damage);
        XCloseDisplay(display);
    }

    // True when the window has shown a new picture; false after a short
    // wait without one, so that the watcher can see it is to end.
    static bool WaitForPicture(Display* display, int eventBase) {
        if (XPending(display) == 0) {
            pollfd connection = {ConnectionNumber(display), POLLIN, 0};
            poll(&connection, 1, 50);
        }
        bool shown = false;
        while (XPending(display) > 0) {
            XEvent event;
            XNextEvent(display, &event);
            shown = shown || event.type == eventBase + XDamageNotify;
        }
        return shown;
    }

    // One picture, or two when the next one was under way, in this long:
    // five pictures a second at most, half the least the game accepts.
    static constexpr std::chrono::milliseconds STOPPED_TIME{400};

    pid_t pid;
    Window window;
    std::atomic<bool> running{true};
    std::thread thread;
};

// Share of pixels that differ clearly between two pictures of one size.
double ChangedShare(const Screenshot& a, const Screenshot& b) {
    if (a.rgb.size() != b.rgb.size() || a.rgb.empty()) {
        return 1.0;
    }
    size_t changed = 0;
    for (size_t i = 0; i < a.rgb.size(); i += 3) {
        const int d = std::abs(a.rgb[i] - b.rgb[i]) + std::abs(a.rgb[i + 1] - b.rgb[i + 1]) +
                      std::abs(a.rgb[i + 2] - b.rgb[i + 2]);
        changed += d > 60 ? 1 : 0;
    }
    return double(changed) / double(a.rgb.size() / 3);
}

// The most that the pictures of a screen taken a moment apart may differ
// while nothing moves on it but the pointer, a blinking mark or the units
// of a level.
const double STILL_SHARE = 0.01;
const std::chrono::milliseconds STILL_GAP(150);
const int STILL_PICTURES = 3;

class JourneyTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        shots = fs::path(GEARHAVEN_BUILD_FOLDER) / "tests" / "e2e" / "journey" /
                ::testing::UnitTest::GetInstance()->current_test_info()->name();
        fs::remove_all(shots);
        fs::create_directories(shots);
        fs::copy_file(GEARHAVEN_DATAFILE, folder / "tarnmoore.dat");
        // Three levels beaten, at each difficulty once: the map shows their
        // crosses and medals, and the fourth level blinking.
        WriteFile(SettingsFile(),
                  "int TARNMOORE_HighestLevelReached: 3\n"
                  "list int TARNMOORE_LevelMedals\n{\n\t0\n\t1\n\t2\n}\n");
    }

    // Runs xdotool against the program's window; false when it fails.
    bool Xdotool(const std::string& arguments) {
        const std::string command = "xdotool " + arguments + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    // Puts the game's mouse on (x, y). The game library follows the pointer
    // by its movements, not by where it is, and every few movements puts the
    // pointer back in the window's middle, dropping the movements that come
    // in before it has seen its own jump. So the pointer is moved in small
    // relative steps: first far up and left, which pins the game's mouse to
    // the top left corner, then to (x, y). A busy program reads its events
    // late and drops more of them: `attempt` counts the tries before this one,
    // and each try waits longer between the steps.
    bool PointAt(Window window, int x, int y, int attempt) {
        const std::string pause = " sleep " + std::to_string(0.05 * (attempt + 1));
        std::string moves = "mousemove --window " + std::to_string(window) + " 400 300" + pause;
        for (int i = 0; i < 12; ++i) {
            moves += " mousemove_relative -- -100 -100" + pause;
        }
        const int steps = (std::max(x, y) + 39) / 40;
        for (int i = 0; i < steps; ++i) {
            const int dx = x * (i + 1) / steps - x * i / steps;
            const int dy = y * (i + 1) / steps - y * i / steps;
            moves +=
                " mousemove_relative -- " + std::to_string(dx) + " " + std::to_string(dy) + pause;
        }
        return Xdotool(moves + " sleep 0.3");
    }

    // A left click on the button at (x, y), held for a few frames so that
    // the game's poll sees it. A movement that the game library took
    // together with one of its own pointer moves can land elsewhere, so the
    // pointer goes again until the button shows the mouse over it: lighter
    // at (checkX, checkY), a spot of the button clear of the pointer, than in
    // `idle`. A program slowed to a few pictures a second draws the light
    // late, so it is waited for. A click that such a program missed changes
    // nothing on the screen, and is given again while the button still
    // shows the mouse over it; once it no longer does, the screen is on its
    // way elsewhere.
    bool Click(Desktop& desktop, Window window, int x, int y, int checkX, int checkY,
               const Screenshot& idle) {
        const auto lit = [&](const Screenshot& s) {
            return !s.Empty() && s.At(checkX, checkY)[0] > idle.At(checkX, checkY)[0] + 12;
        };
        bool clicked = false;
        for (int attempt = 0; attempt < 8; ++attempt) {
            if (!PointAt(window, x, y, attempt)) {
                return false;
            }
            const Screenshot over = WaitForPicture(desktop, window, lit);
            if (over.Empty()) {
                if (clicked) {
                    return true;
                }
                // The picture of a miss, to look at.
                desktop.Capture(window).Write(shots / ("click_" + std::to_string(x) + "_" +
                                                       std::to_string(y) + "_missed_" +
                                                       std::to_string(attempt) + ".ppm"));
                continue;
            }
            if (!Xdotool(CLICK)) {
                return false;
            }
            clicked = true;
            if (WaitForChange(desktop, window, over)) {
                return true;
            }
        }
        // A screen that stands still while it builds the next one (a level
        // loading) takes the clicks as it goes: the next wait judges.
        if (clicked) {
            return true;
        }
        ADD_FAILURE() << "the button at " << x << "," << y << " never showed the mouse over it";
        return false;
    }

    // The first picture within CLICK_EFFECT_TIMEOUT that passes `check`; an
    // empty one when none does.
    Screenshot WaitForPicture(Desktop& desktop, Window window, const ScreenCheck& check) {
        const auto deadline = std::chrono::steady_clock::now() + CLICK_EFFECT_TIMEOUT;
        while (std::chrono::steady_clock::now() < deadline) {
            const Screenshot now = desktop.Capture(window);
            if (check(now)) {
                return now;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return Screenshot();
    }

    // Whether the window changes from `before` within CLICK_EFFECT_TIMEOUT
    // by more than `share` of its pixels; the least share is a switch's
    // knob moving.
    bool WaitForChange(Desktop& desktop, Window window, const Screenshot& before,
                       double share = CLICK_CHANGE_SHARE) {
        return !WaitForPicture(desktop, window, [&](const Screenshot& now) {
                    return !now.Empty() && ChangedShare(before, now) > share;
                }).Empty();
    }

    // A click at (x, y), again until the window shows its effect: a click
    // that the game took for a movement, or that a pointer moved elsewhere
    // by the game library landed beside its mark, changes nothing. Only for
    // clicks that do no harm when given twice. `effect` compares the picture
    // before the click with one after it.
    bool ClickUntil(Desktop& desktop, Window window, int x, int y,
                    const std::function<bool(const Screenshot&, const Screenshot&)>& effect) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!PointAt(window, x, y, attempt)) {
                return false;
            }
            const Screenshot before = desktop.Capture(window);
            if (before.Empty() || !Xdotool(CLICK)) {
                return false;
            }
            const auto deadline = std::chrono::steady_clock::now() + CLICK_EFFECT_TIMEOUT;
            while (std::chrono::steady_clock::now() < deadline) {
                const Screenshot after = desktop.Capture(window);
                if (!after.Empty() && effect(before, after)) {
                    return true;
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
        }
        ADD_FAILURE() << "the click at " << x << "," << y << " never showed its effect";
        return false;
    }

    // A click on the skirmish setup's control whose label is centred at
    // (x, y), again until the label changes.
    bool ClickControl(Desktop& desktop, Window window, int x, int y) {
        return ClickUntil(desktop, window, x, y,
                          [x, y](const Screenshot& before, const Screenshot& after) {
                              return RewrittenPixels(before, after, x - 70, y - 10, 140, 20) > 20;
                          });
    }

    bool Press(const std::string& key) {
        return Xdotool("keydown " + key + " sleep 0.2 keyup " + key);
    }

    // Waits up to `timeout` until the window shows the same picture in a few
    // pictures in a row: no transition runs any more. Returns the last
    // picture, or an empty one when the window never stood still.
    Screenshot WaitUntilStill(Desktop& desktop, Window window,
                              std::chrono::seconds timeout = SCREEN_TIMEOUT) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Screenshot previous = desktop.Capture(window);
        int still = 1;
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(STILL_GAP);
            const Screenshot now = desktop.Capture(window);
            const bool same =
                !now.Empty() && !previous.Empty() && ChangedShare(previous, now) < STILL_SHARE;
            still = same ? still + 1 : 1;
            if (still >= STILL_PICTURES) {
                return now;
            }
            previous = now;
        }
        return Screenshot();
    }

    // Presses `key` on the screen that `shown` shows, again until the window
    // leaves that picture by more than `share`. A menu screen ignores keys
    // while its transition in runs, and the last frames of a fade already
    // look like the screen itself, so a key pressed on them is lost; a
    // screen that takes a key starts its own transition at once, so a
    // picture still unchanged a while after the key means the key was lost.
    bool PressToLeave(Desktop& desktop, Window window, const std::string& key,
                      const Screenshot& shown, double share = 0.03) {
        for (int attempt = 0; attempt < 4; ++attempt) {
            if (!Press(key)) {
                return false;
            }
            if (WaitForChange(desktop, window, shown, share)) {
                return true;
            }
        }
        ADD_FAILURE() << key << " never moved the window on";
        return false;
    }

    // The program's window, given the keyboard: without a window manager
    // the window gets it only when given. None when no window opens.
    Window OpenWindow(Desktop& desktop, ProgramRun& run) {
        const Window window = WaitForWindow(desktop, run);
        if (window != None) {
            desktop.Focus(window);
        }
        return window;
    }

    // The program ends by itself with code 0 and has written no error.
    void ExpectQuietEnd(ProgramRun& run) {
        ExpectCleanEnd(run);
        EXPECT_EQ(run.GetErrorOutput().find("Error"), std::string::npos) << run.GetErrorOutput();
    }

    // Makes the machine slow for the program as soon as its window opens,
    // before the splash counts its first picture, so that the splash measures
    // the slow frame rate alone however busy this machine is. It stays slow
    // until the low frame-rate warning shows, and then runs freely again.
    // Returns the warning's picture, saved under `name`; empty when it never
    // showed.
    Screenshot ReachLowFrameRateWarning(Desktop& desktop, ProgramRun& slow, Window window,
                                        const std::string& name) {
        const SlowMachine machine(slow.GetPid(), window);
        return WaitForScreen(desktop, slow, window, name, ShowsLowFrameRateWarning, SLOW_TIMEOUT);
    }

    // Waits until the window passes `check` in two pictures in a row (so a
    // transition has ended), saves the last one under `name` and returns it.
    Screenshot WaitForScreen(Desktop& desktop, ProgramRun& run, Window window,
                             const std::string& name, const ScreenCheck& check,
                             std::chrono::seconds timeout = SCREEN_TIMEOUT) {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        Screenshot last;
        bool passedBefore = false;
        while (std::chrono::steady_clock::now() < deadline && run.IsRunning()) {
            last = desktop.Capture(window);
            const bool passes = !last.Empty() && check(last);
            if (passes && passedBefore) {
                last.Write(shots / (name + ".ppm"));
                return last;
            }
            passedBefore = passes;
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
        }
        if (!last.Empty()) {
            last.Write(shots / (name + "_failed.ppm"));
        }
        ADD_FAILURE() << "the window never showed " << name << "; output:\n"
                      << run.GetErrorOutput();
        return Screenshot();
    }

    // The game's datafile with the main menu's screen file damaged.
    void DamageTheMainMenu() {
        fs::remove(folder / "tarnmoore.dat");
        CopyDatafileWithMemberReplaced(folder / "tarnmoore.dat",
                                       fs::path(GEARHAVEN_RESOURCES) / "MainMenu" / "MainMenu.txt");
    }

    // The main menu after the program's start. On a busy machine the splash
    // may count fewer pictures than the game needs and show the low
    // frame-rate warning first: the test goes on with its Continue, as a
    // player would. An empty picture when the menu never shows.
    Screenshot WaitForMainMenu(Desktop& desktop, ProgramRun& run, Window window,
                               const std::string& name) {
        const Screenshot first = WaitForScreen(desktop, run, window, name, [](const Screenshot& s) {
            return ShowsMainMenu(s) || ShowsLowFrameRateWarning(s);
        });
        if (first.Empty() || ShowsMainMenu(first)) {
            return first;
        }
        if (!Click(desktop, window, 600, 554, 530, 545, first)) {  // "Continue"
            return Screenshot();
        }
        return WaitForScreen(desktop, run, window, name, ShowsMainMenu);
    }

    // Presses `key` in a level until `check` passes twice running. The level
    // takes no key while a hint of the mechanic shows, and a hint may come
    // up on its own at any moment, before the key or just after it: one
    // that shows is photographed and put away with Space, and the key is
    // given again. Each wait is for a picture, not for a time, so that a
    // busy machine, slow to leave the level, only takes longer; a key given
    // twice would turn the screen it leads to. An empty picture when the
    // screen never shows.
    Screenshot PressInLevel(Desktop& desktop, ProgramRun& run, Window window,
                            const std::string& key, const std::string& name,
                            const ScreenCheck& check) {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const std::string hint = name + "_hint_" + std::to_string(attempt);
            const Screenshot now = desktop.Capture(window);
            if (!now.Empty() && ShowsHint(now) && !PutHintAway(desktop, run, window, now, hint)) {
                return Screenshot();
            }
            if (!Press(key)) {
                return Screenshot();
            }
            const Screenshot shown =
                WaitForScreen(desktop, run, window, name,
                              [&](const Screenshot& s) { return check(s) || ShowsHint(s); });
            if (shown.Empty() || check(shown)) {
                return shown;
            }
            if (!PutHintAway(desktop, run, window, shown, hint)) {
                return Screenshot();
            }
        }
        return Screenshot();
    }

    bool PutHintAway(Desktop& desktop, ProgramRun& run, Window window, const Screenshot& shown,
                     const std::string& name) {
        shown.Write(shots / (name + ".ppm"));
        return Press("space") &&
               !WaitForScreen(desktop, run, window, name + "_away", [](const Screenshot& s) {
                    return !ShowsHint(s);
                }).Empty();
    }

    fs::path shots;
};

TEST_F(JourneyTest, MenuMapDifficultyLevelAndBackOut) {
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));

    const Screenshot menu = WaitForMainMenu(desktop, run, window, "1_main_menu");
    ASSERT_FALSE(menu.Empty());

    ASSERT_TRUE(Click(desktop, window, 185, 191, 290, 200, menu));  // "Campaign"
    const Screenshot map = WaitForScreen(desktop, run, window, "2_map", ShowsMap);
    ASSERT_FALSE(map.Empty());
    EXPECT_GT(ChangedShare(menu, map), 0.5);

    ASSERT_TRUE(Click(desktop, window, 108, 476, 150, 470, map));  // the first level
    const Screenshot loading =
        WaitForScreen(desktop, run, window, "3_difficulty", ShowsDifficultyChoice);
    ASSERT_FALSE(loading.Empty());
    EXPECT_GT(ChangedShare(map, loading), 0.5);

    ASSERT_TRUE(Click(desktop, window, 400, 502, 455, 524, loading));  // "Veteran"
    // Another picture, and not the black middle of the fade into it.
    const Screenshot level =
        WaitForScreen(desktop, run, window, "4_level", [&](const Screenshot& s) {
            return ChangedShare(loading, s) > 0.5 && !IsDark(s.At(400, 100)) &&
                   !IsDark(s.At(100, 300));
        });
    ASSERT_FALSE(level.Empty());

    // Escape pauses the level under the pause menu; the window is closed
    // from there.
    ASSERT_FALSE(PressInLevel(desktop, run, window, "Escape", "5_paused", ShowsPauseMenu).Empty());
    ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();

    desktop.SendClose(window);
    ExpectQuietEnd(run);
}

// The help page and back by the keyboard, then the menu's Quit button ends
// the game.
TEST_F(JourneyTest, HelpPageAndQuit) {
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));

    const Screenshot menu = WaitForMainMenu(desktop, run, window, "6_main_menu");
    ASSERT_FALSE(menu.Empty());
    ASSERT_TRUE(Click(desktop, window, 185, 407, 290, 416, menu));  // "Help"
    const Screenshot help = WaitForScreen(desktop, run, window, "7_help", [](const Screenshot& s) {
        return IsDark(s.At(715, 300)) && IsBrass(s.At(340, 566)) && !ShowsMainMenu(s);
    });
    ASSERT_FALSE(help.Empty());

    ASSERT_TRUE(PressToLeave(desktop, window, "Left", help));
    const Screenshot again = WaitForScreen(desktop, run, window, "8_main_menu", ShowsMainMenu);
    ASSERT_FALSE(again.Empty());
    ASSERT_TRUE(Click(desktop, window, 185, 515, 290, 524, again));  // "Quit"
    ExpectQuietEnd(run);
}

// The main menu's screen file damaged inside the game's datafile: the
// splashes run their time, the menu cannot be made, and the game, which has
// no other way to its menus, says so once and ends as failed instead of
// trying again at every frame. A busy machine may show the low frame-rate
// warning on the way; its Continue leads to the same end.
TEST_F(JourneyTest, AMainMenuThatCannotBeMadeIsReportedOnceAndEndsTheGame) {
    DamageTheMainMenu();
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));
    const auto deadline = std::chrono::steady_clock::now() + SCREEN_TIMEOUT;
    while (run.IsRunning() && std::chrono::steady_clock::now() < deadline) {
        const Screenshot shown = desktop.Capture(window);
        if (!shown.Empty() && ShowsLowFrameRateWarning(shown)) {
            Click(desktop, window, 600, 554, 530, 545, shown);  // "Continue"
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ExpectFailureReportedOnce(run, END_TIMEOUT, "MainMenu.txt");
}

// The main menu's screen file damaged inside the game's datafile, on a slow
// machine: the warning's Continue cannot lead to the menu, so the game says
// so once and ends as failed instead of staying for every click to fail.
TEST_F(JourneyTest, WarningsContinueWithoutAMainMenuEndsTheGame) {
    DamageTheMainMenu();
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun slow(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, slow);
    ASSERT_NE(window, Window(None));
    const Screenshot warning =
        ReachLowFrameRateWarning(desktop, slow, window, "w1_low_fps_warning");
    ASSERT_FALSE(warning.Empty());
    // Whether the click took is judged by the program's end: the window may
    // be gone before the click's effect could be seen.
    Click(desktop, window, 600, 554, 530, 545, warning);  // "Continue"
    ExpectFailureReportedOnce(slow, END_TIMEOUT, "MainMenu.txt");
}

// Every screen of the game from the splash on, one after another, with a
// picture of each. First on a machine too slow for the game: the splash
// measures its frame rate and leads to the low frame-rate warning, whose
// Continue goes on to the main menu. Then on this machine: the two splashes,
// the main menu and the screens it leads to, the campaign map, a story
// picture, a level's loading screen and the level, the in-game help from F1
// and from the pause menu, and back out through the map; last a skirmish in
// which side 1 buys nothing and the computer's side 2 soon brings its
// factory down, its statistics, and back through the setup to the menu.
TEST_F(JourneyTest, EveryScreenFromTheSplashOn) {
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    {
        ProgramRun slow(folder, config, {"-windowed"});
        const Window window = OpenWindow(desktop, slow);
        ASSERT_NE(window, Window(None));
        const Screenshot warning =
            ReachLowFrameRateWarning(desktop, slow, window, "00_low_fps_warning");
        ASSERT_FALSE(warning.Empty());
        ASSERT_TRUE(Click(desktop, window, 600, 554, 530, 545, warning));  // "Continue"
        ASSERT_FALSE(
            WaitForScreen(desktop, slow, window, "00_main_menu_after_warning", ShowsMainMenu)
                .Empty());
        desktop.SendClose(window);
        ExpectQuietEnd(slow);
    }

    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));

    ASSERT_FALSE(WaitForScreen(desktop, run, window, "01_splash", ShowsSplash).Empty());
    const Screenshot story =
        WaitForScreen(desktop, run, window, "02_second_splash", ShowsSecondSplash);
    ASSERT_FALSE(story.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "space", story));
    const Screenshot menu = WaitForScreen(desktop, run, window, "03_main_menu", ShowsMainMenu);
    ASSERT_FALSE(menu.Empty());

    // The menu's pages, each left by the keyboard.
    const struct {
        int y;
        const char* name;
        ScreenCheck check;
        const char* key;
    } pages[] = {
        {353, "04_options", ShowsOptions, "Escape"},
        {407, "05_help", ShowsPage, "Left"},
        {461, "06_credits", ShowsPage, "Escape"},
        {299, "07_tutorial_menu", ShowsTutorialMenu, "Escape"},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.name);
        ASSERT_TRUE(Click(desktop, window, 185, page.y, 290, page.y + 9, menu));
        const Screenshot shown = WaitForScreen(desktop, run, window, page.name, page.check);
        ASSERT_FALSE(shown.Empty());
        ASSERT_TRUE(PressToLeave(desktop, window, page.key, shown));
        ASSERT_FALSE(
            WaitForScreen(desktop, run, window, std::string(page.name) + "_back", ShowsMainMenu)
                .Empty());
    }

    // The map; Enter takes the newest level, the fourth, whose place on the
    // map is a story picture before the level.
    ASSERT_TRUE(Click(desktop, window, 185, 191, 290, 200, menu));
    const Screenshot map = WaitForScreen(desktop, run, window, "08_map", ShowsMap);
    ASSERT_FALSE(map.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "Return", map));
    const Screenshot cutscene = WaitForScreen(desktop, run, window, "09_cutscene", ShowsCutscene);
    ASSERT_FALSE(cutscene.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "Right", cutscene));
    const Screenshot loading =
        WaitForScreen(desktop, run, window, "10_loading", ShowsDifficultyChoice);
    ASSERT_FALSE(loading.Empty());
    ASSERT_TRUE(Click(desktop, window, 400, 502, 455, 524, loading));  // "Veteran"
    const ScreenCheck inLevel = [&](const Screenshot& s) {
        return ChangedShare(loading, s) > 0.5 && !IsDark(s.At(400, 100)) &&
               !IsDark(s.At(100, 300)) && !ShowsHelpPage(s);
    };
    ASSERT_FALSE(WaitForScreen(desktop, run, window, "11_level", inLevel).Empty());

    // F1: the five help pages, turned with Right; the last one returns to
    // the level. The mechanic's welcome comes up a few seconds into the
    // level and takes the level's keys while it shows: it is put away, and
    // F1 given again.
    ASSERT_FALSE(PressInLevel(desktop, run, window, "F1", "11_help", ShowsHelpPage).Empty());
    Screenshot previous;
    for (int page = 1; page <= 5; ++page) {
        SCOPED_TRACE(page);
        const Screenshot before = previous;
        previous = WaitForScreen(
            desktop, run, window, "12_help" + std::to_string(page), [&](const Screenshot& s) {
                return ShowsHelpPage(s) && (before.Empty() || ChangedShare(before, s) > 0.03);
            });
        ASSERT_FALSE(previous.Empty());
        ASSERT_TRUE(PressToLeave(desktop, window, "Right", previous));
    }
    ASSERT_FALSE(WaitForScreen(desktop, run, window, "13_level_again", inLevel).Empty());

    // Escape pauses under the pause menu; its Help button shows the first
    // page again, and Escape there returns to the paused level. A hint of
    // the mechanic that comes up meanwhile is put away first.
    const Screenshot paused =
        PressInLevel(desktop, run, window, "Escape", "14_paused", ShowsPauseMenu);
    ASSERT_FALSE(paused.Empty());
    ASSERT_TRUE(Click(desktop, window, 310, 487, 250, 495, paused));  // "Help"
    const Screenshot helpFromPause =
        WaitForScreen(desktop, run, window, "15_help_from_pause", ShowsHelpPage);
    ASSERT_FALSE(helpFromPause.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "Escape", helpFromPause));
    const Screenshot pausedAgain =
        WaitForScreen(desktop, run, window, "16_paused_again", ShowsPauseMenu);
    ASSERT_FALSE(pausedAgain.Empty());

    // The tutorial hints go off, so that none holds the skirmish below; the
    // switch's knob moves to the left.
    ASSERT_TRUE(Click(desktop, window, 535, 272, 556, 263, pausedAgain));  // "Tutorial hints"
    const Screenshot hintsOff =
        WaitForScreen(desktop, run, window, "16_hints_off", [&](const Screenshot& s) {
            return ShowsPauseMenu(s) && ChangedShare(pausedAgain, s) > 0.0005 &&
                   IsBrass(s.At(518, 267));
        });
    ASSERT_FALSE(hintsOff.Empty());

    // The pause menu's Quit leaves the level for the map; Escape returns to
    // the menu.
    ASSERT_TRUE(Click(desktop, window, 490, 487, 430, 495, pausedAgain));  // "Quit"
    const Screenshot mapAgain = WaitForScreen(desktop, run, window, "17_map_again", ShowsMap);
    ASSERT_FALSE(mapAgain.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "Escape", mapAgain));
    const Screenshot menuAgain = WaitForScreen(desktop, run, window, "18_main_menu", ShowsMainMenu);
    ASSERT_FALSE(menuAgain.Empty());

    // The skirmish setup: side 1's buying goes from the mouse to the number
    // keys, which nobody presses, so side 1 buys nothing and its airship,
    // flown by the mouse, stays idle. Side 2 is the computer's, and with
    // nothing bought against it it brings side 1's factory down after 53
    // seconds of game time whatever the game's chances draw, where the
    // computer buying for side 1 too made a match of minutes.
    ASSERT_TRUE(Click(desktop, window, 185, 245, 290, 254, menuAgain));  // "Skirmish"
    const Screenshot setup =
        WaitForScreen(desktop, run, window, "19_skirmish_setup", ShowsSkirmishSetup);
    ASSERT_FALSE(setup.Empty());
    ASSERT_TRUE(ClickControl(desktop, window, 505, 205));  // side 1's "Buying"
    const Screenshot numberKeys = WaitForScreen(
        desktop, run, window, "20_skirmish_number_keys_buying", [&](const Screenshot& s) {
            return ShowsSkirmishSetup(s) && RewrittenPixels(setup, s, 435, 195, 140, 20) > 20;
        });
    ASSERT_FALSE(numberKeys.Empty());

    // The first level of the list, played to its end; then its statistics,
    // which fill in 2.5 seconds, and Enter back to the setup.
    ASSERT_TRUE(Click(desktop, window, 700, 562, 760, 550, numberKeys));  // "Play"
    ASSERT_FALSE(WaitForScreen(desktop, run, window, "21_skirmish_level", [&](const Screenshot& s) {
                     return ChangedShare(numberKeys, s) > 0.5 && !IsDark(s.At(400, 100)) &&
                            !IsDark(s.At(100, 300));
                 }).Empty());
    ASSERT_FALSE(
        WaitForScreen(desktop, run, window, "22_statistics", ShowsStatistics, MATCH_TIMEOUT)
            .Empty());
    const Screenshot filled = WaitUntilStill(desktop, window);
    ASSERT_FALSE(filled.Empty());
    filled.Write(shots / "22_statistics_filled.ppm");
    ASSERT_TRUE(ShowsStatistics(filled));
    ASSERT_TRUE(PressToLeave(desktop, window, "Return", filled));
    const Screenshot setupAgain =
        WaitForScreen(desktop, run, window, "23_skirmish_setup_again", ShowsSkirmishSetup);
    ASSERT_FALSE(setupAgain.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "Escape", setupAgain));
    ASSERT_FALSE(WaitForScreen(desktop, run, window, "24_main_menu", ShowsMainMenu).Empty());

    desktop.SendClose(window);
    ExpectQuietEnd(run);
    const std::string settings = ReadFile(SettingsFile());
    // The story picture and the skirmish count nothing: the fourth level is
    // still the newest. The hints stay off.
    EXPECT_TRUE(std::regex_search(settings, std::regex("TARNMOORE_HighestLevelReached:\\s*3\\s")))
        << settings;
    EXPECT_TRUE(std::regex_search(settings, std::regex("TUTORIAL_DIALOG_Enabled:\\s*0\\s")))
        << settings;
}

// The skirmish: from the main menu to the setup, a level chosen in the list,
// a unit type and the cash flow changed, the level played, then out by the
// pause menu's Quit to the setup, which shows the choices made before, and
// by Escape to the menu and into the setup again, which still shows them.
TEST_F(JourneyTest, SkirmishSetUpPlayAndBack) {
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));

    // The setup: side 1's brass purchase plate, the Back button, and side
    // 1's tank switch lit (on) or dark (off).
    const auto showsSetup = [](bool tanks) {
        return [tanks](const Screenshot& s) {
            const unsigned char* tankSwitch = s.At(577, 355);
            return IsBrass(s.At(440, 196)) && IsBrass(s.At(30, 548)) && !ShowsMainMenu(s) &&
                   (tanks ? IsBrass(tankSwitch) : IsDark(tankSwitch));
        };
    };
    const Screenshot menu = WaitForMainMenu(desktop, run, window, "s1_main_menu");
    ASSERT_FALSE(menu.Empty());
    ASSERT_TRUE(Click(desktop, window, 185, 245, 290, 254, menu));  // "Skirmish"
    const Screenshot setup = WaitForScreen(desktop, run, window, "s2_setup", showsSetup(true));
    ASSERT_FALSE(setup.Empty());

    // The list's fifth line is the second level; its preview fades in. A
    // click that the game took a line or two off (it follows the pointer by
    // its movements) chooses another line, perhaps a separator or a locked
    // level, whose dark plate shows instead of a preview, and the list then
    // centres that line. So the fifth line is clicked again until the
    // screen, once still, shows an open level other than the first.
    const ScreenCheck choseOpenLevel = [&](const Screenshot& s) {
        return !s.Empty() && showsSetup(true)(s) && ChangedShare(setup, s) > 0.02 &&
               !IsDark(s.At(400, 85));
    };
    Screenshot still;
    for (int attempt = 0; attempt < 4 && !choseOpenLevel(still); ++attempt) {
        ASSERT_TRUE(ClickUntil(desktop, window, 100, 162 + 4 * 21 + 10,
                               [](const Screenshot& before, const Screenshot& after) {
                                   return ChangedShare(before, after) > 0.02;
                               }));
        still = WaitUntilStill(desktop, window);
    }
    const Screenshot chosen =
        WaitForScreen(desktop, run, window, "s2_level_chosen", choseOpenLevel);
    ASSERT_FALSE(chosen.Empty());
    ASSERT_TRUE(Click(desktop, window, 546, 363, 577, 355, chosen));  // side 1's tanks off
    ASSERT_TRUE(Click(desktop, window, 505, 281, 580, 275, chosen));  // cash flow: high
    const Screenshot set = WaitForScreen(desktop, run, window, "s3_set_up", showsSetup(false));
    ASSERT_FALSE(set.Empty());

    ASSERT_TRUE(Click(desktop, window, 700, 562, 760, 550, set));  // "Play"
    const Screenshot level =
        WaitForScreen(desktop, run, window, "s4_level", [&](const Screenshot& s) {
            return ChangedShare(set, s) > 0.5 && !IsDark(s.At(400, 100)) && !IsDark(s.At(100, 300));
        });
    ASSERT_FALSE(level.Empty());
    std::this_thread::sleep_for(RUNNING_TIME);
    WaitForScreen(desktop, run, window, "s5_playing", [](const Screenshot&) { return true; });
    ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();

    const Screenshot paused =
        PressInLevel(desktop, run, window, "Escape", "s6_paused", ShowsPauseMenu);
    ASSERT_FALSE(paused.Empty());
    ASSERT_TRUE(Click(desktop, window, 490, 487, 430, 495, paused));  // "Quit"
    const Screenshot setupAfter =
        WaitForScreen(desktop, run, window, "s7_setup", showsSetup(false));
    ASSERT_FALSE(setupAfter.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "Escape", setupAfter));
    const Screenshot again = WaitForScreen(desktop, run, window, "s7_main_menu", ShowsMainMenu);
    ASSERT_FALSE(again.Empty());
    ASSERT_TRUE(Click(desktop, window, 185, 245, 290, 254, again));  // "Skirmish"
    const Screenshot kept =
        WaitForScreen(desktop, run, window, "s8_setup_again", showsSetup(false));
    ASSERT_FALSE(kept.Empty());
    EXPECT_LT(ChangedShare(set, kept), 0.05);

    desktop.SendClose(window);
    ExpectQuietEnd(run);
}

// User levels whose preview is a FIFO, which a plain open waits on for a
// writer that never comes. Choosing such a row shows the stand-in, says why
// in one message naming the level and the file, and leaves the game as
// responsive as ever: SIGTERM ends it at once, settings kept. The FIFO
// levels fill the rows above the first level, so that a click a line off
// still chooses one.
TEST_F(JourneyTest, ARowWhosePreviewIsAFifoIsChosenAndSigtermEndsTheGame) {
    for (int n = 1; n <= 4; ++n) {
        const fs::path level = folder / "extra levels" / ("Pipe " + std::to_string(n));
        WriteFile(level / "level.txt", "int nodeSpacing: 32\n");
        ASSERT_EQ(mkfifo((level / "preview.jpg").c_str(), 0600), 0);
    }
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));
    const Screenshot menu = WaitForMainMenu(desktop, run, window, "f1_main_menu");
    ASSERT_FALSE(menu.Empty());
    ASSERT_TRUE(Click(desktop, window, 185, 245, 290, 254, menu));  // "Skirmish"
    const Screenshot setup =
        WaitForScreen(desktop, run, window, "f2_skirmish_setup", ShowsSkirmishSetup);
    ASSERT_FALSE(setup.Empty());

    // The first level sits on the list's fourth line; the first line is a
    // FIFO level, and so is every row a click a line off that chooses.
    const std::regex said(
        "The preview of the level \"Pipe [1-4]\" is not shown: Not a Regular File: [^\n]*"
        "extra levels/Pipe [1-4]/preview\\.jpg");
    bool chosen = false;
    for (int attempt = 0; attempt < 4 && !chosen; ++attempt) {
        ASSERT_TRUE(PointAt(window, 100, 162 + 10, attempt));
        ASSERT_TRUE(Xdotool(CLICK));
        const auto deadline = std::chrono::steady_clock::now() + CLICK_EFFECT_TIMEOUT;
        while (!chosen && std::chrono::steady_clock::now() < deadline) {
            chosen = std::regex_search(run.GetErrorOutput(), said);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    EXPECT_TRUE(chosen) << run.GetErrorOutput();
    const Screenshot standIn = WaitUntilStill(desktop, window);
    if (!standIn.Empty()) {
        standIn.Write(shots / "f3_fifo_row_chosen.ppm");
    }

    kill(run.GetPid(), SIGTERM);
    ExpectCleanEnd(run);
    // One message for each level whose row was chosen.
    const std::string output = run.GetErrorOutput();
    for (int n = 1; n <= 4; ++n) {
        const std::string message = "The preview of the level \"Pipe " + std::to_string(n) + "\"";
        const size_t first = output.find(message);
        EXPECT_TRUE(first == std::string::npos ||
                    output.find(message, first + 1) == std::string::npos)
            << output;
    }
    EXPECT_TRUE(fs::exists(SettingsFile()));
}

// Into the first lesson: the main menu's Tutorial button, the tutorial
// menu's first lesson, its loading screen (a key goes on) and the level,
// whose mechanic
// speaks up after four seconds; Space puts his dialog away and the lesson
// plays on.
TEST_F(JourneyTest, TutorialMenuIntoTheFirstLessonAndThroughItsFirstDialog) {
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = OpenWindow(desktop, run);
    ASSERT_NE(window, Window(None));

    const Screenshot menu = WaitForMainMenu(desktop, run, window, "t1_main_menu");
    ASSERT_FALSE(menu.Empty());
    ASSERT_TRUE(Click(desktop, window, 185, 299, 290, 308, menu));  // "Tutorial"
    const Screenshot lessons =
        WaitForScreen(desktop, run, window, "t2_tutorial_menu", ShowsTutorialMenu);
    ASSERT_FALSE(lessons.Empty());
    EXPECT_GT(ChangedShare(menu, lessons), 0.02);

    ASSERT_TRUE(Click(desktop, window, 225, 223, 360, 212, lessons));  // the first lesson
    // Its loading screen shows a dark "Loading" plate while the level is
    // built, then waits for a key under the brass "Click to continue".
    const Screenshot loading =
        WaitForScreen(desktop, run, window, "t3_loading", [&](const Screenshot& s) {
            return ChangedShare(lessons, s) > 0.5 && IsBrass(s.At(290, 568)) &&
                   !IsDark(s.At(400, 300));
        });
    ASSERT_FALSE(loading.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "space", loading));
    const ScreenCheck inLevel = [&](const Screenshot& s) {
        return ChangedShare(loading, s) > 0.3 && !IsDark(s.At(400, 100)) &&
               !IsDark(s.At(100, 300)) && !IsDark(s.At(700, 300));
    };
    const Screenshot level = WaitForScreen(desktop, run, window, "t4_lesson", inLevel);
    ASSERT_FALSE(level.Empty());

    // The mechanic's dialog rises over the bottom of the play field.
    const Screenshot dialog = WaitForScreen(
        desktop, run, window, "t5_first_dialog",
        [&](const Screenshot& s) { return inLevel(s) && ChangedShare(level, s) > 0.08; });
    ASSERT_FALSE(dialog.Empty());
    ASSERT_TRUE(PressToLeave(desktop, window, "space", dialog, 0.08));
    const Screenshot after = WaitForScreen(
        desktop, run, window, "t6_dialog_away",
        [&](const Screenshot& s) { return inLevel(s) && ChangedShare(dialog, s) > 0.08; });
    ASSERT_FALSE(after.Empty());
    ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();

    desktop.SendClose(window);
    ExpectQuietEnd(run);
}

}  // namespace
