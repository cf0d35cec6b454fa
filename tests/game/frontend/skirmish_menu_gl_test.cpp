/*
 * Drives the skirmish screen, built from flat pictures written into the test folder, with
 * simulated mouse clicks, keys and frames. It checks the registry keys the screen writes, the
 * frames its controls show, and how its level list selects, glides, wraps and previews. SetUp
 * writes every control animation, both sliders, a preview for each built-in level plus the locked
 * and missing previews, the screen file and a machine whose Back and Forward lead to probe states;
 * it then clears the stored choices. TearDown clears them again because the registry is global and
 * the screen writes defaults when it opens. ClickLine and ClickAt hover, press and release over
 * three frames, and Settle lets the list's glide and fade finish.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/key_codes.h"
#include "engine/resources/jpeg_frames.h"
#include "engine/sprites/sprite_cache.h"
#include "game/frontend/level_list_morph.h"
#include "game/frontend/skirmish_menu.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/support/hostile_file.h"

namespace {

const int LIST_TOP = 162;
const int LINE = 21;
// Selected rows can run past this count and wrap: row 16 of 14 is index 2, the third level.
const int ENTRY_COUNT = 14;  // twelve built-in levels and two separators
// Built-in level folders in list order, so index n here is list row n. The names skip 5, 8 and 12.
const char* const BUILT_IN[] = {"Level1", "Level2",  "Level3",  "Level4",  "Level6",  "Level7",
                                "Level9", "Level10", "Level11", "Level13", "Level14", "Level15"};

// A property-form sprite file of `frames` flat pictures named stem_N.bbq.
std::string FramesFile(const std::string& stem, int frames) {
    // One quoted name per frame; for example, FramesFile("toggle", 2) lists toggle_0.bbq and
    // toggle_1.bbq.
    std::string text = "list string frames\n{\n";
    for (int n = 0; n < frames; ++n) {
        text += "\"" + stem + "_" + std::to_string(n) + ".bbq\"\n";
    }
    return text + "}\nfloat fps: 0\n";
}

std::string Jpeg(int shade) {
    // A 16 by 8 RGB picture of a single shade. Tests tell previews apart by path through Shows,
    // not by this shade.
    return EncodeJpeg(16, 8, 3, JCS_RGB, std::vector<uint8_t>(16 * 8 * 3, uint8_t(shade)));
}

// The game's skirmish screen with flat pictures: every control, both
// sliders (100 pixels wide, fill bar as first child) and the buttons; a
// preview for every built-in level and the two stand-ins. Side 1's controls
// stand in column x = 400, side 2's in x = 600.
class SkirmishMenuTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        const struct {
            const char* stem;
            int frames;
        } animations[] = {{"purchase", 4}, {"movement", 3}, {"cashflow", 3}, {"toggle", 2}};
        for (const auto& animation : animations) {
            WriteFile(std::string("resources/Skirmish/") + animation.stem + ".txt",
                      FramesFile(animation.stem, animation.frames));
            for (int n = 0; n < animation.frames; ++n) {
                WriteFile(std::string("resources/Skirmish/") + animation.stem + "_" +
                              std::to_string(n) + ".bbq",
                          FlatBbq(60, 20, Rgb{100, 20 * n, 50}));
            }
        }
        // The groove is 100 pixels wide, so a fill width in pixels reads as a percentage of the
        // slider.
        WriteFile("resources/Skirmish/groove.bbq", FlatBbq(100, 10, Rgb{20, 20, 20}));
        WriteFile("resources/Skirmish/fill.bbq", FlatBbq(100, 10, Rgb{200, 100, 20}));
        std::string controls;
        const char* units[] = {"Infantry", "Tank", "FlakTruck", "Balloon", "Gyro", "Buster"};
        for (int side = 1; side <= 2; ++side) {
            const std::string p = "Player" + std::to_string(side);
            // Side 1's column is at x = 400 and side 2's at x = 600. ClickAt finds each slider by
            // these columns, at y = 265 inside the groove at 260.
            const int x = side == 1 ? 400 : 600;
            controls += HighlightedSprite(p + "Purchase", "purchase.txt", x, 170);
            controls += HighlightedSprite(p + "Movement", "movement.txt", x, 200);
            controls += HighlightedSprite(p + "CashFlow", "cashflow.txt", x, 230);
            controls +=
                HighlightedSprite(p + "AirshipRange", "groove.bbq", x, 260,
                                  "list struct children\n{\n" +
                                      HighlightedSprite(p + "Fill", "fill.bbq", 0, 0) + "}\n");
            // Units go in two columns of three. For example, u = 3 (Balloon) lands at (x + 70,
            // 330).
            for (int u = 0; u < 6; ++u) {
                controls += HighlightedSprite(p + units[u], "toggle.txt", x + 70 * (u % 2),
                                              300 + 30 * (u / 2));
            }
        }
        WriteFile(SkirmishMenu::SCREEN_FILE,
                  "string type: \"SpriteMorph\"\nstring name: \"SkirmishMenu\"\n"
                  "string animation: \"../picture.bbq\"\npoint position: (0, 0)\n"
                  "list struct children\n{\n" +
                      controls + HighlightedSprite("Back", "../button.bbq", 20, 540) +
                      HighlightedSprite("Forward", "../button.bbq", 620, 540) + "}\n");
        // Built-in previews get shades 0 to 110 in steps of 10. The locked and missing previews
        // get 200 and 220.
        for (int n = 0; n < 12; ++n) {
            WriteFile(std::string("resources/") + BUILT_IN[n] + "/preview.jpg", Jpeg(10 * n));
        }
        WriteFile(LevelListMorph::LOCKED_PREVIEW, Jpeg(200));
        WriteFile(LevelListMorph::MISSING_PREVIEW, Jpeg(220));
        SetMachine(
            "struct TARNMOORE_STATE_SkirmishMenu\n{\n"
            "struct Back\n{\nstring state: \"TO_Back\"\n}\n"
            "struct Forward\n{\nstring state: \"TO_Forward\"\n}\n}\n"
            "struct TO_Back\n{\nstring class: \"TEST_Probe\"\n}\n"
            "struct TO_Forward\n{\nstring class: \"TEST_Probe\"\n}\n");
        // Choices left in the global registry by an earlier test would otherwise be read back as
        // stored choices when the screen opens.
        ClearChoices();
    }
    void TearDown() override {
        ClearChoices();
        FrontendTest::TearDown();
    }

    // Every key the screen reads or writes, including the list selection, the level path and the
    // skirmish flags.
    static void ClearChoices() {
        const char* keys[] = {"goodPurchaseControl",
                              "badPurchaseControl",
                              "goodAirshipControl",
                              "badAirshipControl",
                              "goodInfantryEnabled",
                              "goodTankEnabled",
                              "goodFlakTruckEnabled",
                              "goodBalloonEnabled",
                              "goodAutoGyroEnabled",
                              "goodBusterEnabled",
                              "badInfantryEnabled",
                              "badTankEnabled",
                              "badFlakTruckEnabled",
                              "badBalloonEnabled",
                              "badAutoGyroEnabled",
                              "badBusterEnabled",
                              "goodCashFlowModifier",
                              "badCashFlowModifier",
                              "goodRangeModifier",
                              "badRangeModifier",
                              "selectedSkirmishLevelIndex",
                              "levelPath",
                              "isSkirmishMode",
                              "isTutorialLevel",
                              "skirmishProblemsShown"};
        for (const char* key : keys) {
            orvel::GlobalProperties().Erase(PropertyKey(key));
        }
    }

    // Each call builds a new screen. The new screen lists the levels again and reads the stored
    // choices, which the reopen checks rely on.
    std::shared_ptr<SkirmishMenu> Open() { return std::make_shared<SkirmishMenu>(); }

    static int FrameOf(const orvel::StatePtr& screen, const char* name) {
        return dynamic_cast<orvel::SpriteMorph&>(Find(screen, name)).GetSprite().GetFrame();
    }
    // The preview's sprite cache name is its file path, for example resources/Level3/preview.jpg.
    static std::string Shows(const orvel::SpriteMorph& preview) {
        return preview.GetSprite().GetCache()->GetName().GetName();
    }
    static int PreviewAlpha(const orvel::SpriteMorph& preview) {
        return orvel::GetAlpha(preview.GetColour());
    }

    // Clicks the list's visible line (0 at the top).
    orvel::StatePtr ClickLine(const std::shared_ptr<SkirmishMenu>& screen, int line) {
        source->mouseX = 100;
        source->mouseY = LIST_TOP + LINE * line + LINE / 2;
        Frame(screen);
        source->buttons = 1;
        const orvel::StatePtr next = Frame(screen);
        source->buttons = 0;
        Frame(screen);
        return next;
    }
    // Clicks a point of the screen.
    orvel::StatePtr ClickAt(const orvel::StatePtr& screen, int x, int y) {
        source->mouseX = x;
        source->mouseY = y;
        Frame(screen);
        source->buttons = 1;
        const orvel::StatePtr next = Frame(screen);
        source->buttons = 0;
        Frame(screen);
        return next;
    }
    // Forty steps of 0.02 s make 0.8 s, more than the two 0.2 s updates in which the glide test
    // sees a glide end.
    static void Settle(LevelListMorph& list) {
        for (int i = 0; i < 40; ++i) {
            list.Update(0.02f);
        }
    }
};

// Opening alone writes each default. Side 1 buys by mouse (frame 3, value 1) and side 2 by
// computer (frame 2, value 0). A range of 1.0 fills 50 of the 100 pixels.
TEST_F(SkirmishMenuTest, AFreshScreenWritesAndShowsEveryDefault) {
    const std::shared_ptr<SkirmishMenu> screen = Open();
    orvel::Attributes& registry = orvel::GlobalProperties();
    const struct {
        const char* morph;
        const char* key;
        int frame;
        int value;
    } controls[] = {
        {"Player1Purchase", "goodPurchaseControl", 3, 1},
        {"Player2Purchase", "badPurchaseControl", 2, 0},
        {"Player1Movement", "goodAirshipControl", 1, 1},
        {"Player2Movement", "badAirshipControl", 2, 0},
        {"Player1CashFlow", "goodCashFlowModifier", 1, 1},
        {"Player2CashFlow", "badCashFlowModifier", 1, 1},
    };
    for (const auto& c : controls) {
        EXPECT_EQ(FrameOf(screen, c.morph), c.frame) << c.morph;
        EXPECT_EQ(registry.GetInt(PropertyKey(c.key)), c.value) << c.key;
    }
    for (const char* key : {"goodTankEnabled", "badBusterEnabled", "goodAutoGyroEnabled"}) {
        EXPECT_TRUE(registry.GetBool(PropertyKey(key))) << key;
    }
    EXPECT_EQ(FrameOf(screen, "Player2Gyro"), 1);
    EXPECT_FLOAT_EQ(registry.GetFloat(PropertyKey("goodRangeModifier")), 1.0f);
    EXPECT_EQ(Find(screen, "Player1Fill").GetRect().Width(), 50);
    EXPECT_TRUE(messages.empty());
}

TEST_F(SkirmishMenuTest, ClicksFollowTheControlRulesAndTheScreenShowsThemWhenOpenedAgain) {
    // Having reached 16 unlocks every built-in level.
    SetProgress(16, {});
    std::shared_ptr<SkirmishMenu> screen = Open();
    // Each click and what the registry then holds.
    const struct {
        const char* morph;
        const char* key;
        int value;  // bools as 0 or 1
    } clicks[] = {
        {"Player1Purchase", "goodPurchaseControl", 0x10},  // mouse -> number row
        {"Player2Purchase", "badPurchaseControl", 0x10},   // computer -> (mouse, number row) keypad
        {"Player2Purchase", "badPurchaseControl", 0},      // keypad -> computer
        {"Player2Purchase", "badPurchaseControl", 0x10},   // and round to the keypad again
        {"Player1Purchase", "goodPurchaseControl", 0},     // (keypad taken) computer
        {"Player1Movement", "goodAirshipControl", 2},      // mouse -> (computer taken) arrows
        {"Player2Movement", "badAirshipControl", 0},       // side 2's pilot is the computer
        {"Player1Tank", "goodTankEnabled", 0},
        {"Player2Buster", "badBusterEnabled", 0},
        {"Player2Buster", "badBusterEnabled", 1},
        {"Player2Balloon", "badBalloonEnabled", 0},
        {"Player1CashFlow", "goodCashFlowModifier", 2},
        {"Player2CashFlow", "badCashFlowModifier", 2},
        {"Player2CashFlow", "badCashFlowModifier", 0},
    };
    orvel::Attributes& registry = orvel::GlobalProperties();
    for (const auto& c : clicks) {
        SCOPED_TRACE(c.morph);
        EXPECT_FALSE(Click(screen, Find(screen, c.morph)));
        const PropertyKey key(c.key);
        // Unit toggles are stored as bools and the rest as ints, so the key's name picks the
        // getter.
        const int got = std::string(c.key).find("Enabled") != std::string::npos
                            ? int(registry.GetBool(key))
                            : registry.GetInt(key);
        EXPECT_EQ(got, c.value);
    }
    // x = 490 is 90 of the slider's 100 pixels, which gives 1.8 and a 90-pixel fill. x = 600 is
    // the slider's left end, which gives 0.5 and no fill.
    ClickAt(screen, 400 + 90, 265);  // side 1's slider near its right end
    ClickAt(screen, 600, 265);       // side 2's at its left end
    const float goodRange = registry.GetFloat(PropertyKey("goodRangeModifier"));
    EXPECT_NEAR(goodRange, 1.8f, 0.001f);
    EXPECT_NEAR(registry.GetFloat(PropertyKey("badRangeModifier")), 0.5f, 0.001f);
    EXPECT_EQ(ClickLine(screen, 5), nullptr);  // row 16: the third level
    const std::vector<std::string> names = {"Player1Purchase", "Player2Purchase", "Player1Movement",
                                            "Player2Movement", "Player1Tank",     "Player2Buster",
                                            "Player2Balloon",  "Player1Infantry", "Player1CashFlow",
                                            "Player2CashFlow"};
    std::vector<int> frames;
    // Frames are recorded here so the reopened screen can be compared against them.
    for (const std::string& name : names) {
        frames.push_back(FrameOf(screen, name.c_str()));
    }
    const int goodFill = Find(screen, "Player1Fill").GetRect().Width();
    const int badFill = Find(screen, "Player2Fill").GetRect().Width();
    EXPECT_EQ(goodFill, 90);
    EXPECT_EQ(badFill, 0);

    // The new screen must rebuild the same frames from the registry alone.
    screen = Open();
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(FrameOf(screen, names[i].c_str()), frames[i]) << names[i];
    }
    // The range is stored as a float, so the rebuilt fill may be off by one pixel.
    EXPECT_NEAR(Find(screen, "Player1Fill").GetRect().Width(), goodFill, 1);
    EXPECT_EQ(Find(screen, "Player2Fill").GetRect().Width(), badFill);
    EXPECT_FLOAT_EQ(registry.GetFloat(PropertyKey("goodRangeModifier")), goodRange);
    LevelListMorph& list = screen->GetLevelList();
    EXPECT_EQ(list.GetSelected(), 16u);
    EXPECT_EQ(list.GetSelectedEntry().folder, "resources/Level3");
    EXPECT_EQ(Shows(list.GetShownPreview()), "resources/Level3/preview.jpg");
    EXPECT_EQ(PreviewAlpha(list.GetShownPreview()), 255);
    EXPECT_EQ(list.GetScrollOffset(), (3 - 16) * LINE);
}

TEST_F(SkirmishMenuTest, AStoredChoiceThatPlayCannotUseShowsTheSidesDefault) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetInt(PropertyKey("badPurchaseControl"), 1);  // side 2 has no mouse in play
    registry.SetInt(PropertyKey("badAirshipControl"), 2);   // nor a pilot of its own
    registry.SetInt(PropertyKey("goodCashFlowModifier"), 7);
    // Opening replaces each unusable stored value with the side's default and writes that default
    // back: 1 becomes 0 for side 2's purchase, 2 becomes 0 for its airship, and 7 becomes 1 for
    // side 1's cash flow.
    const std::shared_ptr<SkirmishMenu> screen = Open();
    EXPECT_EQ(FrameOf(screen, "Player2Purchase"), 2);
    EXPECT_EQ(registry.GetInt(PropertyKey("badPurchaseControl")), 0);
    EXPECT_EQ(FrameOf(screen, "Player2Movement"), 2);
    EXPECT_EQ(registry.GetInt(PropertyKey("badAirshipControl")), 0);
    EXPECT_EQ(FrameOf(screen, "Player1CashFlow"), 1);
    EXPECT_EQ(registry.GetInt(PropertyKey("goodCashFlowModifier")), 1);
}

TEST_F(SkirmishMenuTest, TheListOpensWithTheFirstLevelOnTheFourthLine) {
    for (int highest : {0, 1}) {
        SCOPED_TRACE(highest);
        SetProgress(highest, {});
        const std::shared_ptr<SkirmishMenu> screen = Open();
        LevelListMorph& list = screen->GetLevelList();
        ASSERT_EQ(list.GetEntries().size(), size_t(ENTRY_COUNT));
        EXPECT_EQ(list.GetSelected(), unsigned(ENTRY_COUNT));
        EXPECT_EQ(list.GetScrollOffset(), (3 - ENTRY_COUNT) * LINE);
        // With nothing reached, the first level is locked and shows the locked preview.
        EXPECT_EQ(Shows(list.GetShownPreview()),
                  highest == 0 ? LevelListMorph::LOCKED_PREVIEW : "resources/Level1/preview.jpg");
        // Forward answers only for an unlocked level.
        EXPECT_EQ(Frame(screen), nullptr);
        EXPECT_EQ(Alpha(Find(screen, "Forward")), highest == 0 ? 128 : 255);
        // A dimmed Forward gives no state, so NameOf reads an empty name and isSkirmishMode stays
        // unwritten. When the level is open, Forward also writes its folder to levelPath.
        EXPECT_EQ(NameOf(Click(screen, Find(screen, "Forward"))), highest == 0 ? "" : "TO_Forward");
        EXPECT_EQ(orvel::GlobalProperties().Contains(PropertyKey("isSkirmishMode")), highest != 0);
        if (highest != 0) {
            EXPECT_EQ(orvel::GlobalProperties().GetString(PropertyKey("levelPath")),
                      "resources/Level1");
        }
    }
}

TEST_F(SkirmishMenuTest, AClickedRowGlidesToTheFourthLineAndItsPreviewFadesIn) {
    SetProgress(16, {});
    const std::shared_ptr<SkirmishMenu> screen = Open();
    LevelListMorph& list = screen->GetLevelList();
    const int start = list.GetScrollOffset();
    // Visible lines 0..6 show rows 11..17; line 5 is row 16, the third level.
    source->mouseX = 100;
    source->mouseY = LIST_TOP + LINE * 5 + 3;
    Frame(screen);
    source->buttons = 1;
    // The selection and the stored index change at the click itself; the glide and the fade follow
    // over later updates.
    Frame(screen);  // the click, then 1/70 s of glide
    source->buttons = 0;
    EXPECT_EQ(list.GetSelected(), 16u);
    EXPECT_EQ(orvel::GlobalProperties().GetInt(PropertyKey("selectedSkirmishLevelIndex")), 16);
    EXPECT_EQ(Shows(list.GetIncomingPreview()), "resources/Level3/preview.jpg");
    // At 0.2 s the glide is part way. The offset lies between the start and -273, and the two
    // previews' alphas add up to 255.
    list.Update(0.2f);
    const int end = (3 - 16) * LINE;
    EXPECT_TRUE(list.IsGliding());
    EXPECT_LT(list.GetScrollOffset(), start);
    EXPECT_GT(list.GetScrollOffset(), end);
    const int alpha = PreviewAlpha(list.GetIncomingPreview());
    EXPECT_GT(alpha, 0);
    EXPECT_LT(alpha, 255);
    EXPECT_EQ(PreviewAlpha(list.GetShownPreview()), 255 - alpha);
    // Another 0.2 s ends both. The incoming preview becomes the shown one at full alpha, and the
    // incoming slot goes to 0.
    list.Update(0.2f);
    EXPECT_FALSE(list.IsGliding());
    EXPECT_EQ(list.GetScrollOffset(), end);
    EXPECT_EQ(Shows(list.GetShownPreview()), "resources/Level3/preview.jpg");
    EXPECT_EQ(PreviewAlpha(list.GetShownPreview()), 255);
    EXPECT_EQ(PreviewAlpha(list.GetIncomingPreview()), 0);

    // Clicking the selected row again starts nothing.
    orvel::GlobalProperties().Erase(PropertyKey("selectedSkirmishLevelIndex"));
    ClickLine(screen, 3);
    EXPECT_FALSE(list.IsGliding());
    EXPECT_FALSE(orvel::GlobalProperties().Contains(PropertyKey("selectedSkirmishLevelIndex")));
}

TEST_F(SkirmishMenuTest, RowsWrapAndLockedRowsShowTheLockedPreview) {
    SetProgress(1, {});
    const std::shared_ptr<SkirmishMenu> screen = Open();
    LevelListMorph& list = screen->GetLevelList();
    // Each click: the visible line, the row it shows, and the offset the
    // list rests at afterwards, wrapped into one list span.
    const struct {
        int line;
        unsigned row;
        int offset;
        const char* preview;
    } steps[] = {
        {0, 11, (3 - 11) * LINE, LevelListMorph::LOCKED_PREVIEW},  // the last level, locked
        {4, 12, (3 - 12) * LINE, LevelListMorph::LOCKED_PREVIEW},  // the first separator
        {6, 15, (3 - 15) * LINE, LevelListMorph::LOCKED_PREVIEW},  // the second level, locked
        {5, 17, 0, LevelListMorph::LOCKED_PREVIEW},                // -14 lines wrap to 0
        {0, 0, (3 - ENTRY_COUNT) * LINE, "resources/Level1/preview.jpg"},  // 3 lines wrap
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.row);
        ClickLine(screen, step.line);
        Settle(list);
        EXPECT_EQ(list.GetSelected(), step.row);
        EXPECT_EQ(list.GetScrollOffset(), step.offset);
        EXPECT_EQ(Shows(list.GetShownPreview()), step.preview);
        // Forward is lit only on an unlocked row; with one level reached, only the first level is
        // unlocked.
        const bool open = list.GetSelectedEntry().unlocked;
        EXPECT_EQ(Frame(screen), nullptr);
        EXPECT_EQ(Alpha(Find(screen, "Forward")), open ? 255 : 128);
        if (!open) {
            EXPECT_EQ(NameOf(Click(screen, Find(screen, "Forward"))), "");
            EXPECT_FALSE(orvel::GlobalProperties().Contains(PropertyKey("isSkirmishMode")));
        }
    }
    // Row 12 is the first of the two separators.
    EXPECT_EQ(list.GetEntries()[12].name, "------------");
}

TEST_F(SkirmishMenuTest, AClickOnAPreviewSelectsNothing) {
    SetProgress(16, {});
    const std::shared_ptr<SkirmishMenu> screen = Open();
    LevelListMorph& list = screen->GetLevelList();
    // y = 55, 90 and 138 all lie above LIST_TOP, where the previews are drawn, so no row is hit.
    for (int y : {55, 90, 138}) {
        EXPECT_EQ(ClickAt(screen, 400, y), nullptr);
        EXPECT_FALSE(list.IsGliding()) << y;
        EXPECT_EQ(list.GetSelected(), unsigned(ENTRY_COUNT)) << y;
    }
    EXPECT_FALSE(orvel::GlobalProperties().Contains(PropertyKey("selectedSkirmishLevelIndex")));
}

TEST_F(SkirmishMenuTest, LeavingByButtonEndsSkirmishModeButEscapeKeepsIt) {
    const struct {
        int key;  // 0: the Back button
        bool skirmishAfter;
    } cases[] = {{0, false},
                 {orvel::KEY_SLOT_ESCAPE, true},
                 {orvel::KEY_SLOT_LEFT, true},
                 {orvel::KEY_SLOT_BACKSPACE, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Both flags are set first so each case shows what leaving changes. The Back button clears
        // isSkirmishMode; the keys keep it, and the test checks that they clear isTutorialLevel.
        orvel::GlobalProperties().SetBool(PropertyKey("isSkirmishMode"), true);
        orvel::GlobalProperties().SetBool(PropertyKey("isTutorialLevel"), true);
        const std::shared_ptr<SkirmishMenu> screen = Open();
        const orvel::StatePtr next =
            c.key == 0 ? Click(screen, Find(screen, "Back")) : PressKey(screen, c.key);
        EXPECT_EQ(NameOf(next), "TO_Back");
        EXPECT_EQ(orvel::GlobalProperties().GetBool(PropertyKey("isSkirmishMode")),
                  c.skirmishAfter);
        if (c.key != 0) {
            EXPECT_FALSE(orvel::GlobalProperties().GetBool(PropertyKey("isTutorialLevel")));
        }
    }
}

TEST_F(SkirmishMenuTest, UserLevelsAreListedAndABrokenOneIsLeftOutWithAMessage) {
    // Two good user levels, only Harbour with a preview, and one broken level that must be left
    // out with a message.
    WriteFile("extra levels/Harbour/level.txt", "int nodeSpacing: 32\n");
    WriteFile("extra levels/Harbour/preview.jpg", Jpeg(90));
    WriteFile("extra levels/Plain/level.txt", "int nodeSpacing: 32\n");
    WriteFile("extra levels/Broken/level.txt", "struct {\nstring name \"unclosed\n");
    const std::shared_ptr<SkirmishMenu> screen = Open();
    LevelListMorph& list = screen->GetLevelList();
    // Fourteen entries plus the two good user levels.
    ASSERT_EQ(list.GetEntries().size(), size_t(ENTRY_COUNT + 2));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("\"Broken\""), std::string::npos) << messages[0];
    // The user levels take rows 13 and 14, between the separators now at rows 12 and 15.
    for (size_t row = 13; row < 15; ++row) {
        const SkirmishLevelEntry& entry = list.GetEntries()[row];
        EXPECT_TRUE(entry.unlocked);
        EXPECT_EQ(list.PreviewOf(entry), entry.folder + "/preview.jpg");
    }
    // The list has 16 rows, so rows 13 to 19 show on lines 0 to 6: line 0
    // is the first user level; once it sits on line 3, line 4 is the second.
    for (int line : {0, 4}) {
        SCOPED_TRACE(line);
        ClickLine(screen, line);
        Settle(list);
        const SkirmishLevelEntry& entry = list.GetSelectedEntry();
        EXPECT_EQ(Shows(list.GetShownPreview()), entry.name == "Harbour"
                                                     ? "extra levels/Harbour/preview.jpg"
                                                     : LevelListMorph::MISSING_PREVIEW);
        EXPECT_EQ(Frame(screen), nullptr);
        EXPECT_EQ(Alpha(Find(screen, "Forward")), 255);
    }
    // Both user levels are unlocked, so Forward leaves and writes the selected level's folder as
    // levelPath.
    EXPECT_EQ(NameOf(Click(screen, Find(screen, "Forward"))), "TO_Forward");
    EXPECT_EQ(orvel::GlobalProperties().GetString(PropertyKey("levelPath")),
              list.GetSelectedEntry().folder);
}

// The list is made again each time the screen opens; a level left out is
// said once a run, and again only when it is broken another way.
TEST_F(SkirmishMenuTest, EachLeftOutLevelIsSaidOnceARun) {
    WriteFile("extra levels/Broken/level.txt", "struct {\nstring name \"unclosed\n");
    WriteFile("extra levels/Cracked/level.txt", "list int {\n");
    // Three openings with the levels unchanged still leave just two messages, one per broken
    // level.
    for (int opened = 1; opened <= 3; ++opened) {
        Open();
        EXPECT_EQ(messages.size(), 2u) << "opened " << opened << " times";
    }
    // Broken now fails another way, so one more message comes, and it names Broken.
    WriteFile("extra levels/Broken/level.txt", "int nodeSpacing 32\n");
    Open();
    Open();
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_NE(messages[2].find("\"Broken\""), std::string::npos) << messages[2];
}

// A preview that is no regular file (which would block the screen or be read
// without end), is larger than any picture in bytes, or is larger than a
// preview or of too many scans by its header (which would take the memory
// or the time of many pictures to decode) is refused undecoded: its row
// shows the stand-in, one message names the level and the file however
// often the row is chosen, and the level can still be started. A level
// without a preview shows the stand-in without a word.
TEST_F(SkirmishMenuTest, ARefusedPreviewIsSaidOnceAndTheRowStaysUsable) {
    WriteFile("extra levels/Harbour/level.txt", "int nodeSpacing: 32\n");
    WriteFile("extra levels/Plain/level.txt", "int nodeSpacing: 32\n");
    const std::string path = "extra levels/Harbour/preview.jpg";
    struct RefusedPreview {
        std::string label;
        std::function<bool()> make;  // puts the preview in place; false when it cannot
        std::string why;
    };
    std::vector<RefusedPreview> cases;
    // Each kind from the support table becomes a case. A sparse file over the JPEG limit is
    // refused by its size; the others are refused as no regular file.
    for (const HostileFileCase& hostile : HOSTILE_FILES) {
        cases.push_back({hostile.label,
                         [path, hostile] {
                             return MakeHostileFile(path, hostile.kind, orvel::MAX_JPEG_FILE_BYTES);
                         },
                         hostile.kind == HostileFile::SPARSE_OVER_LIMIT
                             ? "File Too Large: more than " +
                                   std::to_string(orvel::MAX_JPEG_FILE_BYTES) + " bytes"
                             : "Not a Regular File: "});
    }
    // Pictures that claim their size in a small picture's header.
    const std::string grey = EncodeJpeg(8, 8, 1, JCS_GRAYSCALE, std::vector<uint8_t>(64, 90));
    // Each picture keeps the grey 8 by 8 picture's data but claims another size, or carries 101
    // scans, so only its header can refuse it.
    const std::pair<std::string, std::string> pictures[] = {
        {WithJpegSize(grey, 2049, 8), "Picture Too Large: 2049x8 pixels"},
        {WithJpegSize(grey, 8, 513), "Picture Too Large: 8x513 pixels"},
        {WithJpegSize(grey, 1024, 257), "Picture Too Large: 1024x257 pixels"},
        {ProgressiveGreyJpeg(16, 16, 101), "Picture Has Too Many Scans: more than 100"},
    };
    for (const auto& picture : pictures) {
        cases.push_back({picture.second,
                         [path, picture] {
                             // Clears whatever an earlier case left at the path, which may be a
                             // folder or some other file that is not regular.
                             boost::filesystem::remove_all(path);
                             WriteFile(path, picture.first);
                             return true;
                         },
                         picture.second});
    }
    for (const RefusedPreview& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case starts with no stored selection and no messages, so the screen opens on row 14
        // again and the count below is this case's own.
        ClearChoices();
        messages.clear();
        ASSERT_TRUE(c.make());
        const std::shared_ptr<SkirmishMenu> screen = Open();
        LevelListMorph& list = screen->GetLevelList();
        ASSERT_EQ(list.GetEntries().size(), size_t(ENTRY_COUNT + 2));
        // A preview is checked only when its row is chosen, so opening the screen alone says
        // nothing.
        EXPECT_TRUE(messages.empty());
        // Lines 0, 4 and 2: the first user level, the second, the first again.
        for (int line : {0, 4, 2}) {
            ClickLine(screen, line);
            Settle(list);
            if (list.GetSelectedEntry().name == "Plain") {
                EXPECT_EQ(Shows(list.GetShownPreview()), LevelListMorph::MISSING_PREVIEW);
            }
        }
        // Harbour was chosen at least once, possibly twice, yet only one message is said.
        ASSERT_EQ(messages.size(), 1u);
        for (const std::string& part :
             {std::string("The preview of the level \"Harbour\""), c.why, path}) {
            EXPECT_NE(messages[0].find(part), std::string::npos) << part << "\n" << messages[0];
        }

        // Harbour is chosen here when the last click left Plain selected, whichever of the two the
        // listing put first.
        if (list.GetSelectedEntry().name != "Harbour") {
            ClickLine(screen, 4);
            Settle(list);
        }
        ASSERT_EQ(list.GetSelectedEntry().name, "Harbour");
        EXPECT_EQ(Shows(list.GetShownPreview()), LevelListMorph::MISSING_PREVIEW);
        // A refused preview does not block the level: Forward still leaves, writes its folder and
        // adds no message.
        EXPECT_EQ(NameOf(Click(screen, Find(screen, "Forward"))), "TO_Forward");
        EXPECT_EQ(orvel::GlobalProperties().GetString(PropertyKey("levelPath")),
                  list.GetSelectedEntry().folder);
        EXPECT_EQ(messages.size(), 1u);
    }
}

}  // namespace
