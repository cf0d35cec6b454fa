/*
 * End-to-end tests that start the built program against the fixture's own X display and check how
 * it ends. Each test lays out a game folder with `LayOutGame`, starts a `ProgramRun` in it, and,
 * when it needs a window, opens a `Desktop` to find the tagged window, close it, move the focus or
 * compare stacking. It then checks the exit status, the standard-error text and whether the
 * settings file exists. `HOLDING_MACHINE` keeps the program running until it is closed,
 * `FAILING_MACHINE` makes start-up fail with a message, and `ENDING_MACHINE` lets the program end
 * by itself after a short fade.
 */
#include "tests/e2e/program_harness.h"
#include "tests/support/hostile_file.h"

namespace {

// A first screen that does not exist: start-up fails with a message.
const char FAILING_MACHINE[] =
    "struct STATE_Exit\n"
    "{\n"
    "\tstruct Forward\n"
    "\t{\n"
    "\t\tstring state:\t\"E2E_STATE_Missing\"\n"
    "\t}\n"
    "}\n";

// The same with a short fade: the exit state becomes current after it.
const char ENDING_MACHINE[] =
    "struct STATE_Exit\n"
    "{\n"
    "\tstruct Forward\n"
    "\t{\n"
    "\t\tstring state:\t\"E2E_STATE_Hold\"\n"
    "\t\tstring transition:\t\"STATE_TRANSITION_Fade\"\n"
    "\t\tfloat transitionTime:\t0.3\n"
    "\t}\n"
    "}\n"
    "struct E2E_STATE_Hold\n"
    "{\n"
    "\tstring class:\t\"STATE_Exit\"\n"
    "}\n";

}  // namespace

TEST_F(ProgramTest, RunsFramesUntilTheWindowIsClosedAndSavesTheSettings) {
    LayOutGame(HOLDING_MACHINE);
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen()) << "no X display (is DISPLAY set?)";
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = WaitForWindow(desktop, run);
    ASSERT_NE(window, Window(None));
    EXPECT_EQ(desktop.GetTitle(window), "Gearhaven");

    std::this_thread::sleep_for(RUNNING_TIME);
    ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();
    // The holding screen writes no settings while it runs, so the file that appears after the
    // close was written by the program's end.
    EXPECT_FALSE(fs::exists(SettingsFile()));

    desktop.SendClose(window);
    ExpectCleanEnd(run);
    EXPECT_TRUE(fs::exists(SettingsFile()));
    // A clean close leaves no line containing "Error" on standard error or standard output, since
    // both go to the same file.
    EXPECT_EQ(run.GetErrorOutput().find("Error"), std::string::npos) << run.GetErrorOutput();
}

TEST_F(ProgramTest, SurvivesLosingAndRegainingTheDisplay) {
    LayOutGame(HOLDING_MACHINE);
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    ProgramRun run(folder, config, {"-windowed"});
    const Window window = WaitForWindow(desktop, run);
    ASSERT_NE(window, Window(None));
    std::this_thread::sleep_for(RUNNING_TIME);
    // Three round trips of 200 ms each way, giving the window the focus and then the root. After
    // the last return the program must still run for a full `RUNNING_TIME`.
    for (int i = 0; i < 3; ++i) {
        desktop.Focus(window);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        desktop.FocusDesktop();
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    desktop.Focus(window);
    std::this_thread::sleep_for(RUNNING_TIME);
    ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();

    // Closed while switched out: the loop ends without waiting for the display.
    desktop.FocusDesktop();
    // The pause lets the program see the focus leave before the close message arrives, so the
    // close meets it while it is switched out.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    desktop.SendClose(window);
    ExpectCleanEnd(run);
    EXPECT_TRUE(fs::exists(SettingsFile()));
}

TEST_F(ProgramTest, TerminationSignalsEndTheGameLikeTheCloseButton) {
    LayOutGame(HOLDING_MACHINE);
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    for (int signal : {SIGTERM, SIGINT}) {
        // The settings folder is emptied on each round, so a settings file after each signal shows
        // that this run wrote it.
        fs::remove_all(config / "Orrowick");
        ProgramRun run(folder, config, {"-windowed"});
        ASSERT_NE(WaitForWindow(desktop, run), Window(None));
        // The window opens before the program takes the signals over.
        std::this_thread::sleep_for(RUNNING_TIME);
        kill(run.GetPid(), signal);
        // A signal must end the program with status 0, the same as the close button.
        ExpectCleanEnd(run);
        EXPECT_TRUE(fs::exists(SettingsFile())) << "signal " << signal;
    }
}

TEST_F(ProgramTest, SecondCopyOnTheSameDisplayEndsAtOnceAndSilently) {
    LayOutGame(HOLDING_MACHINE);
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    ProgramRun first(folder, config, {"-windowed"});
    const Window window = WaitForWindow(desktop, first);
    ASSERT_NE(window, Window(None));

    const fs::path secondFolder = root / "second";
    fs::create_directories(secondFolder);
    // The second copy gets its own working folder but shares the settings folder and the display.
    // It must end with status 0 while the first copy keeps running.
    ProgramRun second(secondFolder, config, {"-windowed"});
    int exitCode = -2;
    ASSERT_TRUE(second.WaitForEnd(END_TIMEOUT, exitCode));
    EXPECT_EQ(exitCode, 0);
    // Not even the message about a failed start-up.
    EXPECT_EQ(second.GetErrorOutput(), "");
    EXPECT_TRUE(first.IsRunning());

    desktop.SendClose(window);
    ExpectCleanEnd(first);
}

TEST_F(ProgramTest, EndsWhenTheExitStateBecomesCurrent) {
    LayOutGame(ENDING_MACHINE);
    // No `Desktop` is opened here. The 0.3 second fade leads to the exit state, and the program
    // must end by itself with status 0.
    ProgramRun run(folder, config, {"-windowed"});
    ExpectCleanEnd(run);
    EXPECT_TRUE(fs::exists(SettingsFile())) << run.GetErrorOutput();
}

TEST_F(ProgramTest, WithoutADisplayTheMessageGoesToStandardError) {
    LayOutGame(HOLDING_MACHINE);
    const char* display = getenv("DISPLAY");
    const std::string saved = display != nullptr ? display : "";
    // `ProgramRun` forks in its constructor, and the child keeps the environment it had at the
    // fork. Restoring `DISPLAY` right after the constructor therefore leaves only the program
    // without it.
    unsetenv("DISPLAY");
    ProgramRun run(folder, config, {"-windowed"});
    // Restored only when it was set before; if it was unset, unsetting it changed nothing.
    if (display != nullptr) {
        setenv("DISPLAY", saved.c_str(), 1);
    }
    ExpectEnd(run, 1);
    EXPECT_NE(run.GetErrorOutput().find("Error: Couldn't start the game library.\n"
                                        "No X display was found: DISPLAY is not set."),
              std::string::npos)
        << run.GetErrorOutput();
    // This start-up failure writes no settings, unlike a failure that happens once the game is
    // running.
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

TEST_F(ProgramTest, ADamagedDatafileIsReportedNeverReadByTheLibrary) {
    LayOutGame(HOLDING_MACHINE);
    // Cut short inside the font, the first object of the datafile.
    fs::resize_file(folder / "tarnmoore.dat", 200);
    ProgramRun run(folder, config, {"-windowed"});
    ExpectEnd(run, 1);
    // Named by its full path, with the object whose size reaches past the cut.
    EXPECT_NE(run.GetErrorOutput().find(
                  "The game's data file is damaged in the object resources.dat\nFile: " +
                  (folder / "tarnmoore.dat").string()),
              std::string::npos)
        << run.GetErrorOutput();
    // The truncated file must be reported by the program itself, with no sanitizer report from a
    // read past the cut.
    EXPECT_EQ(run.GetErrorOutput().find("AddressSanitizer"), std::string::npos);
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// Runs a copy of the program on its own: the build keeps a datafile beside
// the program it builds, and the copy finds none there.
class LoneProgramTest : public ProgramTest {
protected:
    // The copy's folder holds only the program, so neither the working folder nor the program's
    // folder has `tarnmoore.dat` unless a test puts one there.
    void SetUp() override {
        ProgramTest::SetUp();
        lone = root / "lone" / "gearhaven";
        fs::create_directories(lone.parent_path());
        fs::copy_file(GEARHAVEN_PROGRAM, lone);
        options.program = lone.string();
    }

    fs::path lone;
    RunOptions options;
};

TEST_F(LoneProgramTest, MissingDatafileIsReportedAndEndsWithFailure) {
    ProgramRun run(folder, config, {"-windowed"}, options);
    ExpectEnd(run, 1);
    // The message lists both folders it searched, the working folder first and then the folder of
    // the lone program.
    EXPECT_NE(run.GetErrorOutput().find("File Not Found: tarnmoore.dat\nIt was looked for in:\n" +
                                        folder.string() + "\n" + lone.parent_path().string()),
              std::string::npos)
        << run.GetErrorOutput();
    EXPECT_EQ(run.GetErrorOutput().find("AllegroGL"), std::string::npos);
    EXPECT_FALSE(fs::exists(SettingsFile()));
}

// A FIFO, a device or a folder in the datafile's place is named for what it
// is, with its path, and never holds the game up.
TEST_F(LoneProgramTest, ADatafileThatIsNoRegularFileIsNamedAndNeverWaitedOn) {
    const fs::path datafile = folder / "tarnmoore.dat";
    for (const HostileFileCase& c : HOSTILE_FILES) {
        // A sparse file is still a regular file, so the "Not a Regular File" line this loop
        // expects cannot apply to it.
        if (c.kind == HostileFile::SPARSE_OVER_LIMIT) {
            continue;
        }
        SCOPED_TRACE(c.label);
        // Each round makes a new kind of file at the same datafile path.
        ASSERT_TRUE(MakeHostileFile(datafile.string(), c.kind, 0));
        ProgramRun run(folder, config, {"-windowed"}, options);
        ExpectEnd(run, 1);
        EXPECT_NE(run.GetErrorOutput().find("Not a Regular File: " + datafile.string()),
                  std::string::npos)
            << run.GetErrorOutput();
    }
}

TEST_F(ProgramTest, AMessageNeverKeepsTheProgramFromEnding) {
    LayOutGame(FAILING_MACHINE);
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    RunOptions options;
    options.realMessages = true;
    for (const std::string way : {"SIGTERM", "SIGINT", "close button"}) {
        SCOPED_TRACE(way);
        // Emptied on each round, so the check after the end shows that this run wrote the
        // settings.
        fs::remove_all(config / "Orrowick");
        ProgramRun run(folder, config, {"-windowed"}, options);
        const Window window = WaitForWindow(desktop, run);
        ASSERT_NE(window, Window(None));
        // Waiting for the message window makes the signal or close reach the program while its
        // message is on screen.
        ASSERT_NE(WaitForMessage(desktop, run, window), Window(None));
        std::this_thread::sleep_for(RUNNING_TIME);
        ASSERT_TRUE(run.IsRunning());
        if (way == "SIGTERM") {
            kill(run.GetPid(), SIGTERM);
        } else if (way == "SIGINT") {
            kill(run.GetPid(), SIGINT);
        } else {
            desktop.SendClose(window);
        }
        // The start-up failed, so the status says so; the settings are kept.
        ExpectEnd(run, 1);
        EXPECT_TRUE(fs::exists(SettingsFile()));
    }
}

TEST_F(ProgramTest, SecondCopyRaisesTheFirstCopysMessageWithItsWindow) {
    LayOutGame(FAILING_MACHINE);
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    RunOptions options;
    options.realMessages = true;
    ProgramRun first(folder, config, {"-windowed"}, options);
    const Window window = WaitForWindow(desktop, first);
    ASSERT_NE(window, Window(None));
    const Window message = WaitForMessage(desktop, first, window);
    ASSERT_NE(message, Window(None));
    // The game window is raised above its message first, so that the later check shows the second
    // copy changed the order.
    desktop.Raise(window);
    // `StackIndex` counts from the bottom, so a greater index is higher in the stack.
    ASSERT_GT(desktop.StackIndex(window), desktop.StackIndex(message));

    const fs::path secondFolder = root / "second";
    fs::create_directories(secondFolder);
    // This copy runs without `realMessages`; its only visible effect is on the first copy's
    // windows.
    ProgramRun second(secondFolder, config, {"-windowed"});
    ExpectEnd(second, 0);
    // After the second copy ends, the message must stand above the game window again.
    EXPECT_GT(desktop.StackIndex(message), desktop.StackIndex(window));

    desktop.SendClose(window);
    ExpectEnd(first, 1);
}

TEST_F(ProgramTest, BuiltGameFindsItsDataFromAnyFolder) {
    // The build's own datafile, found beside the program from an empty
    // working folder. Whatever the game's first screen does then, the data
    // was found when the window opens or the program ends without a missing
    // file.
    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    ProgramRun run(folder, config, {"-windowed"});
    const auto deadline = std::chrono::steady_clock::now() + START_TIMEOUT;
    Window window = None;
    // The loop stops when the window appears, when the program ends or at the deadline. There is
    // no assertion on the window, since ending without one is also accepted.
    while (window == None && run.IsRunning() && std::chrono::steady_clock::now() < deadline) {
        window = desktop.FindTaggedWindow();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (window != None) {
        desktop.SendClose(window);
    }
    int exitCode = -2;
    // Either way the program must end within `END_TIMEOUT`, and a start-up that never finished
    // still fails here.
    ASSERT_TRUE(run.WaitForEnd(END_TIMEOUT, exitCode)) << run.GetErrorOutput();
    EXPECT_EQ(run.GetErrorOutput().find("File Not Found"), std::string::npos)
        << run.GetErrorOutput();
    // Settings are expected whether the program ended after the close or ended by itself.
    EXPECT_TRUE(fs::exists(SettingsFile())) << run.GetErrorOutput();
}

TEST_F(ProgramTest, InstalledGameStartsFromAnyFolder) {
    const fs::path prefix = root / "prefix";
    const std::string install = std::string("\"") + CMAKE_COMMAND + "\" --install \"" +
                                GEARHAVEN_BUILD_FOLDER + "\" --prefix \"" + prefix.string() +
                                "\" > /dev/null";
    // A non-zero status from the install command stops the test; its standard output goes to
    // /dev/null.
    ASSERT_EQ(std::system(install.c_str()), 0) << install;
    const fs::path data = prefix / "share" / "gearhaven";
    ASSERT_TRUE(fs::exists(prefix / "bin" / "gearhaven"));
    ASSERT_TRUE(fs::exists(data / "tarnmoore.dat"));

    // The tests' font-only datafile and first screen in place of the game's,
    // so that the installed program runs until it is closed.
    fs::remove(data / "tarnmoore.dat");
    fs::copy_file(GEARHAVEN_FONT_DATAFILE, data / "tarnmoore.dat");
    WriteFile(data / "resources" / "StateMachine.txt", HOLDING_MACHINE);
    fs::copy_file(fs::path(GEARHAVEN_RESOURCES) / "objectfile1.txt",
                  data / "resources" / "objectfile1.txt");
    fs::create_directory_symlink(fs::path(GEARHAVEN_RESOURCES) / "sounds",
                                 data / "resources" / "sounds");

    Desktop desktop;
    ASSERT_TRUE(desktop.IsOpen());
    RunOptions options;
    options.program = (prefix / "bin" / "gearhaven").string();
    // Started from an empty folder.
    ProgramRun run(folder, config, {"-windowed"}, options);
    const Window window = WaitForWindow(desktop, run);
    ASSERT_NE(window, Window(None));
    std::this_thread::sleep_for(RUNNING_TIME);
    // The installed program must still be running after `RUNNING_TIME`, which shows it found its
    // data under the prefix and not in the empty working folder.
    ASSERT_TRUE(run.IsRunning()) << run.GetErrorOutput();
    desktop.SendClose(window);
    ExpectCleanEnd(run);
    EXPECT_TRUE(fs::exists(SettingsFile()));
}
