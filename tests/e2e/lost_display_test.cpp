// The X display going away under the program (the X server ends, a remote
// session drops): each try starts the program on an X server of its own,
// kills that server and expects a quick end with the failure status, one
// line naming the lost display, and the settings written as at any other end.
// Where the loss meets the program's threads is a matter of timing, so the
// tries lose the display at different moments, one of them during start-up.
#include <algorithm>
#include <cctype>
#include <memory>

#include "tests/e2e/program_harness.h"

namespace {

// What the player had before this run; the magnet key's mode is left out, so
// a file that holds it was written by this run.
const char EARLIER_SETTINGS[] =
    "int TARNMOORE_HighestLevelReached: 3\n"
    "int TARNMOORE_Music: 0\n";

const std::chrono::seconds LOST_END_TIMEOUT(10);
const char LOST_LINE_START[] = "The connection to the X display \"";

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream stream(text);
    std::string line;
    while (std::getline(stream, line)) {
        lines.push_back(line);
    }
    return lines;
}

bool Mentions(std::string line, const std::string& word) {
    std::transform(line.begin(), line.end(), line.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return line.find(word) != std::string::npos;
}

// An X server of the test's own, so that killing it takes nothing else away.
class PrivateXServer {
public:
    PrivateXServer() {
        int pipeEnds[2];
        if (pipe(pipeEnds) != 0) {
            return;
        }
        pid = fork();
        if (pid == 0) {
            close(pipeEnds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            dup2(quiet, STDERR_FILENO);
            dup2(quiet, STDOUT_FILENO);
            const std::string fd = std::to_string(pipeEnds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1920x1080x24",
                   "-nolisten", "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(pipeEnds[1]);
        // The server writes its display number once it takes connections.
        std::string number;
        char c = 0;
        while (read(pipeEnds[0], &c, 1) == 1 && c != '\n') {
            number += c;
        }
        close(pipeEnds[0]);
        if (!number.empty()) {
            name = ":" + number;
        }
    }
    ~PrivateXServer() { Kill(); }
    PrivateXServer(const PrivateXServer&) = delete;
    PrivateXServer& operator=(const PrivateXServer&) = delete;

    const std::string& GetName() const { return name; }

    void Kill() {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            pid = -1;
        }
    }

private:
    pid_t pid = -1;
    std::string name;
};

// DISPLAY names the private server while it lives: the program inherits it,
// and the test's own X client opens it.
class DisplayVariable {
public:
    explicit DisplayVariable(const std::string& name) {
        const char* value = getenv("DISPLAY");
        hadValue = value != nullptr;
        earlier = hadValue ? value : "";
        setenv("DISPLAY", name.c_str(), 1);
    }
    ~DisplayVariable() {
        if (hadValue) {
            setenv("DISPLAY", earlier.c_str(), 1);
        } else {
            unsetenv("DISPLAY");
        }
    }
    DisplayVariable(const DisplayVariable&) = delete;
    DisplayVariable& operator=(const DisplayVariable&) = delete;

private:
    bool hadValue = false;
    std::string earlier;
};

class LostDisplayTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        LayOutGame(HOLDING_MACHINE);
    }

    // The end after the loss: quick, the failure status, and on standard
    // error the one line that names the display, besides at most one line
    // saying that sound is off: no message that blames the video card, no
    // sanitizer report, nothing from the sound library's probing.
    void ExpectEndAfterLoss(ProgramRun& run, const std::string& display) {
        int exitCode = -2;
        ASSERT_TRUE(run.WaitForEnd(LOST_END_TIMEOUT, exitCode)) << run.GetErrorOutput();
        EXPECT_EQ(exitCode, 1) << run.GetErrorOutput();
        int lostLines = 0;
        int soundLines = 0;
        for (const std::string& line : Lines(run.GetErrorOutput())) {
            if (line.rfind(LOST_LINE_START + display + "\"", 0) == 0) {
                ++lostLines;
            } else if (Mentions(line, "sound")) {
                ++soundLines;
            } else {
                ADD_FAILURE() << "unexpected line: " << line;
            }
        }
        EXPECT_EQ(lostLines, 1) << run.GetErrorOutput();
        EXPECT_LE(soundLines, 1) << run.GetErrorOutput();
    }

    void ExpectEarlierSettingsKeptAndWritten() {
        const std::string settings = ReadFile(SettingsFile());
        ASSERT_FALSE(settings.empty()) << "no settings file";
        EXPECT_EQ(ValueOf(settings, "TARNMOORE_HighestLevelReached"), "3") << settings;
        EXPECT_EQ(ValueOf(settings, "TARNMOORE_Music"), "0") << settings;
        EXPECT_EQ(ValueOf(settings, "TARNMOORE_MagnetToggle"), "1") << settings;
    }

    // The value on the line of `key` in a settings file; empty when missing.
    static std::string ValueOf(const std::string& settings, const std::string& key) {
        for (const std::string& line : Lines(settings)) {
            const size_t at = line.find(" " + key + ":");
            if (at != std::string::npos) {
                const size_t value = line.find_first_not_of(" \t", at + key.size() + 2);
                return value == std::string::npos ? std::string() : line.substr(value);
            }
        }
        return std::string();
    }
};

TEST_F(LostDisplayTest, ARunningGameEndsWithOneLineAndItsSettings) {
    // From a game that has just taken over the signals and the close button
    // (see program_test.cpp) to one that has run a while.
    for (const int runningMs : {700, 1500, 3000}) {
        SCOPED_TRACE("lost after " + std::to_string(runningMs) + " ms");
        fs::remove_all(config / "Orrowick");
        WriteFile(SettingsFile(), EARLIER_SETTINGS);
        PrivateXServer server;
        ASSERT_FALSE(server.GetName().empty()) << "Xvfb did not start";
        const DisplayVariable variable(server.GetName());
        ProgramRun run(folder, config, {"-windowed"});
        {
            Desktop desktop;
            ASSERT_TRUE(desktop.IsOpen());
            ASSERT_NE(WaitForWindow(desktop, run), Window(None));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(runningMs));
        ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();

        server.Kill();
        ExpectEndAfterLoss(run, server.GetName());
        ExpectEarlierSettingsKeptAndWritten();
    }
}

TEST_F(LostDisplayTest, LosingTheDisplayDuringStartUpEndsWithOneLine) {
    // The display goes as soon as the game library has put up its first
    // window, and as soon as the game's own window shows, before the game
    // has drawn anything.
    for (const bool gameWindow : {false, true}) {
        SCOPED_TRACE(gameWindow ? "at the game's window" : "at the library's first window");
        PrivateXServer server;
        ASSERT_FALSE(server.GetName().empty()) << "Xvfb did not start";
        const DisplayVariable variable(server.GetName());
        std::unique_ptr<ProgramRun> run;
        {
            Desktop desktop;
            ASSERT_TRUE(desktop.IsOpen());
            const size_t windowsBefore = desktop.TopLevels().size();
            run.reset(new ProgramRun(folder, config, {"-windowed"}));
            bool shown = false;
            const auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
            while (!shown && std::chrono::steady_clock::now() < deadline && run->IsRunning()) {
                shown = gameWindow ? desktop.FindTaggedWindow() != None
                                   : desktop.TopLevels().size() > windowsBefore;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            ASSERT_TRUE(shown) << run->GetErrorOutput();
        }

        server.Kill();
        ExpectEndAfterLoss(*run, server.GetName());
    }
}

}  // namespace
