/*
 * Draws the statistics screen and reads pixels back to check its bars. SetUp writes a screen file,
 * four flat-coloured 16×14 bar pictures and white digit frames. It also registers four unit types
 * in a UnitStats published globally as qUnitStats, and points the screen's Forward trigger at a
 * probe. Each test fills counts with Count, builds the screen with MakeScreen, advances it with
 * Update, draws it and samples bar middles with BarPixel. TearDown erases qUnitStats so no test
 * sees another's counts.
 */
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/key_codes.h"
#include "game/frontend/stats_screen_state.h"
#include "game/units/unit_stats.h"
#include "tests/game/frontend/frontend_fixture.h"
#include "tests/support/image_files.h"

namespace {

// Lost units show in the light shade and living ones in the dark; green is side 1 and purple side
// -1, as the probes below expect.
const Rgb LIGHT_GREEN{120, 220, 120};
const Rgb DARK_GREEN{20, 100, 20};
const Rgb LIGHT_PURPLE{220, 140, 230};
const Rgb DARK_PURPLE{90, 30, 110};

// Builds width*height RGB triples of one colour and encodes them as a three-channel JPEG; for
// 16×14 that is 224 pixels, 672 bytes before encoding.
std::string FlatJpeg(int width, int height, const Rgb& colour) {
    std::vector<uint8_t> pixels;
    for (int i = 0; i < width * height; ++i) {
        pixels.insert(pixels.end(), {uint8_t(colour.r), uint8_t(colour.g), uint8_t(colour.b)});
    }
    return EncodeJpeg(width, height, 3, JCS_RGB, pixels);
}

// The statistics screen over a screen file of one small picture, its bars
// 14 pixels high. Rows start at x 100; the infantry row's good bar has its
// top at y 100 and the bad one 20 below it.
class StatsScreenTest : public FrontendTest {
protected:
    void SetUp() override {
        FrontendTest::SetUp();
        // The screen is one SpriteMorph picture at (0, 0) with no children.
        WriteFile("resources/StatsScreen/StatsScreen.txt",
                  "string type: \"SpriteMorph\"\nstring animation: \"../picture.bbq\"\n"
                  "point position: (0, 0)\n");
        // Each bar picture is a flat 16×14 JPEG, and the 14 rows are the bar height that
        // BarPixel's 7 halves.
        const std::pair<const char*, Rgb> bars[] = {{"barlightgreen.jpg", LIGHT_GREEN},
                                                    {"bardarkgreen.jpg", DARK_GREEN},
                                                    {"barlightpurple.jpg", LIGHT_PURPLE},
                                                    {"bardarkpurple.jpg", DARK_PURPLE}};
        for (const auto& bar : bars) {
            WriteFile(std::string("resources/StatsScreen/") + bar.first,
                      FlatJpeg(16, 14, bar.second));
        }
        // Each of the four digit folders gets ten identical 6×10 near-white frames, digit_0 to
        // digit_9, and a numbers.txt listing them in that order as ten frames at zero fps.
        for (const char* shade : {"LightGreen", "DarkGreen", "LightPurple", "DarkPurple"}) {
            const std::string folder = std::string("resources/StatsScreen/Numbers") + shade + "/";
            std::string frames;
            for (int digit = 0; digit < 10; ++digit) {
                const std::string name = "digit_" + std::to_string(digit) + ".bbq";
                WriteFile(folder + name, FlatBbq(6, 10, Rgb{250, 250, 250}));
                frames += name + "\n";
            }
            WriteFile(folder + "numbers.txt",
                      "format_version: 1\nfps: 0\nalpha: no\nnum_frames: 10\n\nframes\n{\n" +
                          frames + "}\n");
        }
        // Only the Forward trigger is defined; it leads to a TEST_Probe entry named TO_Forward,
        // which the Enter test looks for.
        SetMachine(
            "struct TARNMOORE_STATE_StatsScreen\n{\nstruct Forward\n{\n"
            "string state: \"TO_Forward\"\n}\n}\n"
            "struct TO_Forward\n{\nstring class: \"TEST_Probe\"\n}\n");
        // A fresh UnitStats for each test, with the four types the tests count registered.
        stats = std::make_shared<UnitStats>();
        for (const char* type : {"Infantry", "Engineer", "Tank", "GoodAirShip"}) {
            stats->AddUnitType(PropertyKey(type));
        }
        // The screen under test finds its counts under the name qUnitStats, and TearDown erases
        // that entry again.
        orvel::GlobalProperties()["qUnitStats"] = stats;
    }
    void TearDown() override {
        orvel::GlobalProperties().Erase("qUnitStats");
        FrontendTest::TearDown();
    }

    // Calls Increment `times` times; these tests use side 1 for the good side and -1 for the bad
    // one.
    void Count(int kind, const char* type, int side, int times) {
        for (int i = 0; i < times; ++i) {
            stats->Increment(kind, PropertyKey(type), side);
        }
    }

    // Nine rows 50 pixels apart from y 100, so infantry is at 100 and total at 500. Each bad bar
    // sits enemyBarHeightOffset, 20, below its row: infantry's at 120 and total's at 520.
    orvel::StatePtr MakeScreen() {
        const orvel::PropertiesPtr positions = std::make_shared<orvel::Properties>();
        const char* rows[] = {"infantry", "engineer", "tank",    "flakTruck", "balloon",
                              "gyro",     "buster",   "airship", "total"};
        for (int row = 0; row < 9; ++row) {
            positions->SetPointF(PropertyKey(rows[row]), orvel::PointF(100.0f, 100.0f + 50 * row));
        }
        positions->SetFloat(PropertyKey("enemyBarHeightOffset"), 20.0f);
        positions->SetFloat(PropertyKey("numberSeperator"), 50.0f);
        // The 1.0f acts as the fill time in BarsGrowFromNothing: after Update(0.5) a bar is half
        // its length.
        return std::make_shared<StatsScreenState>(PropertyKey("TARNMOORE_STATE_StatsScreen"),
                                                  "resources/StatsScreen/StatsScreen.txt", 1.0f,
                                                  positions);
    }

    // The colour halfway down a bar whose top is at screen y `top`.
    static Rgb BarPixel(int x, int top) { return ReadPixel(x, 600 - top - 7); }

    // Each channel may be off by up to 10, which allows for JPEG's lossy encoding; `what` names
    // the failing probe.
    static void ExpectNear(const Rgb& got, const Rgb& want, const std::string& what) {
        EXPECT_LE(std::abs(got.r - want.r), 10) << what;
        EXPECT_LE(std::abs(got.g - want.g), 10) << what;
        EXPECT_LE(std::abs(got.b - want.b), 10) << what;
    }

    std::shared_ptr<UnitStats> stats;
};

TEST_F(StatsScreenTest, FullBarsShowLostThenAliveScaledToTheLargestCount) {
    // Largest count 4: 159.5 pixels a unit for the unit-type rows.
    Count(UnitStats::KIND_GOT, "Infantry", 1, 4);
    Count(UnitStats::KIND_LOST, "Infantry", 1, 1);
    Count(UnitStats::KIND_GOT, "Infantry", -1, 2);
    Count(UnitStats::KIND_LOST, "Infantry", -1, 2);
    Count(UnitStats::KIND_GOT, "Tank", 1, 2);
    const orvel::StatePtr screen = MakeScreen();
    Frame(screen);
    screen->Update(*input, 5.0f);  // past the fill time: everything at full size
    screen->Draw();

    struct Probe {
        int x, top;
        Rgb want;
        const char* what;
    };
    // Bad infantry's 2 got span 2 × 159.5 = 319 pixels, ending at 419, as good tanks' 2 do. Good
    // infantry's one lost unit spans 159.5, ending at 259.5, and its 4 got reach the full 638,
    // ending at 738.
    const Probe probes[] = {
        {150, 100, LIGHT_GREEN, "good infantry lost"},
        {255, 100, LIGHT_GREEN, "good infantry lost, near its end at 259.5"},
        {265, 100, DARK_GREEN, "good infantry alive"},
        {733, 100, DARK_GREEN, "good infantry alive, near the full length at 738"},
        {745, 100, BLACK, "beyond the longest bar"},
        {300, 120, LIGHT_PURPLE, "bad infantry, all lost"},
        {425, 120, BLACK, "beyond the bad infantry at 419"},
        {300, 150, BLACK, "no engineers"},
        {400, 200, DARK_GREEN, "good tanks, none lost"},
        {425, 200, BLACK, "beyond the good tanks at 419"},
        // Totals: good 6 got, 1 lost; bad 2 got, 2 lost; 638 / 6 a unit.
        {150, 500, LIGHT_GREEN, "good total lost"},
        {733, 500, DARK_GREEN, "good total alive"},
        {300, 520, LIGHT_PURPLE, "bad total lost"},
        {320, 520, BLACK, "beyond the bad total at 312.7"},
    };
    for (const Probe& probe : probes) {
        ExpectNear(BarPixel(probe.x, probe.top), probe.want, probe.what);
    }
}

// Before any Update nothing is drawn. With fill time 1, Update(0.5) draws half of 638, which is
// 319 pixels, so the bar ends at 419: x 410 lies inside it and 430 past it.
TEST_F(StatsScreenTest, BarsGrowFromNothing) {
    Count(UnitStats::KIND_GOT, "Infantry", 1, 4);
    const orvel::StatePtr screen = MakeScreen();
    screen->Draw();
    ExpectNear(BarPixel(120, 100), BLACK, "nothing at the start");
    screen->Update(*input, 0.5f);  // halfway: the curve is at one half
    screen->Draw();
    ExpectNear(BarPixel(410, 100), DARK_GREEN, "half of 638 pixels");
    ExpectNear(BarPixel(430, 100), BLACK, "not more than half");
}

// With every count zero, none of the four checked bars (infantry and total on both sides) shows
// any colour.
TEST_F(StatsScreenTest, NoUnitsAtAllLeaveEveryBarEmpty) {
    const orvel::StatePtr screen = MakeScreen();
    screen->Update(*input, 5.0f);
    screen->Draw();
    for (int top : {100, 120, 500, 520}) {
        ExpectNear(BarPixel(120, top), BLACK, "row at " + std::to_string(top));
    }
}

// No Update has run, so the bars are still filling when Enter is pressed, yet the screen leaves to
// TO_Forward at once.
TEST_F(StatsScreenTest, EnterLeavesAtOnceWhileFilling) {
    Count(UnitStats::KIND_GOT, "Infantry", 1, 4);
    const orvel::StatePtr screen = MakeScreen();
    EXPECT_EQ(NameOf(PressKey(screen, orvel::KEY_SLOT_ENTER)), "TO_Forward");
}

TEST_F(StatsScreenTest, TheEndOfALevelLeadsToTheScreenTheMachineDescribes) {
    // The machine passes the screen file, the fill time and the bar places
    // of the statistics screen's entry; here the infantry row's good bar
    // starts at (300, 200).
    SetMachine(
        "struct TEST_Level\n{\nstruct Win\n{\n"
        "string state: \"TARNMOORE_STATE_StatsScreen\"\n}\n}\n"
        "struct TARNMOORE_STATE_StatsScreen\n{\n"
        "string STATS_SCREEN_MorphPath: \"StatsScreen/StatsScreen.txt\"\n"
        "float totalFillTime: 0.5\n"
        "struct BarPositions\n{\n"
        "pointf infantry: (300.0, 200.0)\npointf engineer: (300.0, 250.0)\n"
        "pointf tank: (300.0, 300.0)\npointf flakTruck: (300.0, 350.0)\n"
        "pointf balloon: (300.0, 400.0)\npointf gyro: (300.0, 450.0)\n"
        "pointf buster: (300.0, 500.0)\npointf airship: (300.0, 550.0)\n"
        "pointf total: (300.0, 20.0)\n"
        "float enemyBarHeightOffset: 20.0\nfloat numberSeperator: 50.0\n}\n}\n");
    // One good infantry is also the largest count, so its bar covers the whole 638 pixels from x
    // 300. Update(1.0) is past the machine's 0.5 fill time.
    Count(UnitStats::KIND_GOT, "Infantry", 1, 1);
    const orvel::StatePtr level = std::make_shared<ProbeState>(PropertyKey("TEST_Level"));
    const orvel::StatePtr next =
        TarnmooreStateMachineImpl::Instance()->CreateStateForTrigger(level, PropertyKey("Win"));
    ASSERT_EQ(NameOf(next), "TARNMOORE_STATE_StatsScreen");
    // The machine's state must be of the StatsScreenState class, not just carry its name.
    const orvel::StatePtr screen = std::dynamic_pointer_cast<StatsScreenState>(next);
    ASSERT_NE(screen, nullptr);
    screen->Update(*input, 1.0f);
    screen->Draw();
    ExpectNear(BarPixel(290, 200), BLACK, "left of the row's start");
    ExpectNear(BarPixel(600, 200), DARK_GREEN, "the only unit: all 638 pixels");
}

}  // namespace
