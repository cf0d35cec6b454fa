#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include <GL/gl.h>

#include "engine/core/key_codes.h"
#include "engine/physics/collision.h"
#include "game/play/play_field.h"
#include "game/units/components/sprite_component.h"
#include "tests/game/play/field_pixels.h"
#include "tests/game/play/play_fixture.h"
#include "tests/game/play/screen_capture.h"
#include "tests/support/gl_projection.h"

namespace {

const int TUTORIAL_LEVELS = 4;
// The campaign levels that the skirmish screen offers as well.
const int SKIRMISH_LEVELS[] = {1, 2, 3, 4, 6, 7, 9, 10, 11, 13, 14, 15};

enum class Mode { Campaign, Skirmish, Tutorial };

// A level to load: its number, and how it is played.
struct LevelCase {
    int number;
    Mode mode;
};

std::string NameOf(const LevelCase& level) {
    const char* names[] = {"Level", "Skirmish", "Tutorial"};
    return names[int(level.mode)] + std::to_string(level.number);
}

void PrintTo(const LevelCase& level, std::ostream* out) { *out << NameOf(level); }

std::string CaseName(const testing::TestParamInfo<LevelCase>& info) { return NameOf(info.param); }

std::vector<LevelCase> AllCases() {
    std::vector<LevelCase> cases;
    for (int n = 0; n < CAMPAIGN_LEVELS; ++n) {
        cases.push_back({n, Mode::Campaign});
    }
    for (int n : SKIRMISH_LEVELS) {
        cases.push_back({n, Mode::Skirmish});
    }
    for (int n = 0; n < TUTORIAL_LEVELS; ++n) {
        cases.push_back({n, Mode::Tutorial});
    }
    return cases;
}

// The lowest and the highest screen row (GL, counted up from the bottom) that
// `draw` paints over a cleared screen; -1 for both when it paints nothing.
struct PaintedRows {
    int lowest = -1;
    int highest = -1;
};

// The back buffer's pixels, read into one buffer kept for the whole process:
// a test reads the screen a few hundred times, and a buffer made anew each
// time took fresh pages from the sanitizer's allocator, zeroed, which cost
// more than the reading itself.
std::vector<uint8_t>& ScreenPixels() {
    static std::vector<uint8_t> pixels(size_t(SCREEN_WIDTH) * SCREEN_HEIGHT * 3);
    return pixels;
}

// One row of the clear colour (magenta) alone.
const std::vector<uint8_t>& ClearRow() {
    static const std::vector<uint8_t> row = [] {
        std::vector<uint8_t> magenta(size_t(SCREEN_WIDTH) * 3, 0);
        for (size_t i = 0; i < magenta.size(); i += 3) {
            magenta[i] = 255;
            magenta[i + 2] = 255;
        }
        return magenta;
    }();
    return row;
}

// True when a pixel of the row is off the clear colour by more than rounding.
// Most rows are the clear colour exactly, and one comparison of the whole row
// settles them: looking at each of their pixels took a fifth of the test's time.
bool IsRowPainted(const uint8_t* row) {
    const std::vector<uint8_t>& clear = ClearRow();
    if (std::memcmp(row, clear.data(), clear.size()) == 0) {
        return false;
    }
    for (int x = 0; x < SCREEN_WIDTH; ++x) {
        const uint8_t* p = row + size_t(x) * 3;
        if (std::abs(p[0] - 255) + p[1] + std::abs(p[2] - 255) > 24) {
            return true;
        }
    }
    return false;
}

PaintedRows RowsPainted(const std::function<void()>& draw) {
    GLfloat previousClear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, previousClear);
    SetPixelProjection(-100, 100);
    glLoadIdentity();
    // Magenta: a colour that no picture of the game is made of.
    glClearColor(1.0f, 0.0f, 1.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    draw();
    glFinish();
    glClearColor(previousClear[0], previousClear[1], previousClear[2], previousClear[3]);
    std::vector<uint8_t>& pixels = ScreenPixels();
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, SCREEN_WIDTH, SCREEN_HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    PaintedRows rows;
    for (int y = 0; y < SCREEN_HEIGHT; ++y) {
        if (IsRowPainted(&pixels[size_t(y) * SCREEN_WIDTH * 3])) {
            rows.lowest = rows.lowest < 0 ? y : rows.lowest;
            rows.highest = y;
        }
    }
    return rows;
}

// Draws one sprite of the play field alone, as the world's sprite manager
// draws it, with the view shifted `scroll` pixels to the right.
void DrawPlayFieldSprite(const orvel::Sprite& sprite, float scroll) {
    glPushAttrib(GL_CURRENT_BIT | GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glPushMatrix();
    glTranslatef(-scroll, float(MINIMAP_HEIGHT), 0.0f);
    sprite.Draw();
    glPopMatrix();
    glPopAttrib();
}

// Every level of the campaign, of the skirmish set and of the tutorial,
// loaded from the built datafile through the in-game state as the loading
// screen builds it.
class CampaignLevelTest : public PlayFixture, public testing::WithParamInterface<LevelCase> {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        SetLevel(GetParam().number);
        orvel::Attributes& registry = orvel::GlobalProperties();
        if (GetParam().mode == Mode::Skirmish) {
            registry.SetBool(PropertyKey("isSkirmishMode"), true);
            registry.SetString(PropertyKey("levelPath"),
                               "resources/Level" + std::to_string(GetParam().number));
        }
        registry.SetBool(PropertyKey("isTutorialLevel"), GetParam().mode == Mode::Tutorial);
        StartLevel();
    }
    void TearDown() override {
        orvel::GlobalProperties().Erase(PropertyKey("levelPath"));
        PlayFixture::TearDown();
    }
};

// Both factories stand on the ground (the centre of the 120-pixel body 60
// pixels above it), the airships start where they should (the tutorials
// have none on side 2), and a few seconds of play pass without the level
// ending by itself.
TEST_P(CampaignLevelTest, LoadsWithFactoriesOnTheGroundAndPlays) {
    ASSERT_TRUE(game);
    const LevelFile& level = game->GetLevel();
    for (ComponentBody* factory : {game->GetGoodFactoryBody(), game->GetBadFactoryBody()}) {
        ASSERT_NE(factory, nullptr);
        const orvel::Vector4 at = factory->GetPosition();
        const float x = at.x * WORLD_SCALE;
        EXPECT_NEAR(HalfHeight(*factory), 60.0f, 1.0f);
        EXPECT_NEAR(at.y * WORLD_SCALE - HalfHeight(*factory), GroundAt(level, x), 1.0f)
            << "factory at x " << x;
    }
    ASSERT_TRUE(game->GetGoodAirship());
    EXPECT_NEAR(game->GetGoodAirship()->GetPosition().x * WORLD_SCALE, 560.0f, 0.5f);
    if (GetParam().mode == Mode::Tutorial) {
        EXPECT_FALSE(game->GetBadAirship());
    } else {
        ASSERT_TRUE(game->GetBadAirship());
        EXPECT_NEAR(game->GetBadAirship()->GetPosition().x * WORLD_SCALE, 1560.0f, 0.5f);
    }
    Run(180);
    EXPECT_EQ(Fired(), "");
    EXPECT_FALSE(game->IsGameOver());
    EXPECT_NE(game->GetGoodFactoryBody(), nullptr);
    EXPECT_NE(game->GetBadFactoryBody(), nullptr);
}

// The player holds the up arrow for ten seconds (closing any hint that
// shows): the airship climbs to the ceiling, and at every moment its
// picture shows whole inside the window, below the lowest row of the
// display's top panel; the view follows it sideways only.
TEST_P(CampaignLevelTest, TheAirshipFlownUpShowsBelowTheTopPanel) {
    const int panelBottom = RowsPainted([this] { game->GetHudSpriteManager()->Draw(); }).lowest;
    ASSERT_GT(panelBottom, SCREEN_HEIGHT / 2) << "the top panel is drawn at the top";
    const ComponentBodyPtr airship = game->GetGoodAirship();
    ASSERT_TRUE(airship);
    const auto* look =
        static_cast<SpriteComponent*>(airship->GetComponent(PropertyKey("SpriteComponent")));
    ASSERT_TRUE(look && look->GetSprite());
    const auto climb = [this](int i) {
        ScriptedFrame frame;
        frame.keys = game->GetTutorialDialog().IsShowing() && i % 2 == 0
                         ? std::set<int>{orvel::KEY_SLOT_ENTER}
                         : std::set<int>{orvel::KEY_SLOT_UP};
        return frame;
    };
    const int STEP = 4;
    int highest = -1;
    float highestCentre = 0.0f;
    for (int frame = 0; frame < 600; frame += STEP) {
        ASSERT_EQ(Run(STEP, climb), STEP) << "the level ended";
        ASSERT_TRUE(airship->IsAlive());
        const float width = float(game->GetLevelWidth());
        const float x = airship->GetPosition().x * WORLD_SCALE;
        const float scroll = ScrollOffset(width, ScrollFraction(width, x));
        const PaintedRows rows =
            RowsPainted([&] { DrawPlayFieldSprite(*look->GetSprite(), scroll); });
        ASSERT_GE(rows.highest, 0) << "the airship is out of the window at frame " << frame;
        highest = std::max(highest, rows.highest);
        highestCentre = std::max(highestCentre, airship->GetPosition().y * WORLD_SCALE);
    }
    SetPixelProjection(-100, 100);
    glLoadIdentity();
    glClear(GL_COLOR_BUFFER_BIT);
    game->Draw();
    const std::string picture =
        WriteScreenPpm("gearhaven-airship-up-" + NameOf(GetParam()) + ".ppm");
    RecordProperty("airshipTopRow", highest);
    RecordProperty("panelBottomRow", panelBottom);
    EXPECT_GT(highestCentre, float(PLAY_HEIGHT) * 0.7f) << "the airship did not climb; " << picture;
    EXPECT_LT(highest, panelBottom) << "the airship's top row, centre at " << highestCentre
                                    << " pixels above the ground line; " << picture;
    EXPECT_LT(highest, SCREEN_HEIGHT - 1);
}

// Each factory's picture, in every frame of every look it shows (idling,
// making a unit, falling), is drawn whole inside the window below the
// lowest row of the display's top panel, with the view scrolled to the
// factory as the airship brings it there.
TEST_P(CampaignLevelTest, TheFactoriesShowBelowTheTopPanel) {
    // A frame of play puts each picture where its body stands.
    ASSERT_EQ(Run(1), 1);
    const int panelBottom = RowsPainted([this] { game->GetHudSpriteManager()->Draw(); }).lowest;
    ASSERT_GT(panelBottom, SCREEN_HEIGHT / 2) << "the top panel is drawn at the top";
    const float width = float(game->GetLevelWidth());
    for (ComponentBody* factory : {game->GetGoodFactoryBody(), game->GetBadFactoryBody()}) {
        ASSERT_NE(factory, nullptr);
        auto* look =
            static_cast<SpriteComponent*>(factory->GetComponent(PropertyKey("SpriteComponent")));
        ASSERT_TRUE(look && look->GetSprite());
        const float x = factory->GetPosition().x * WORLD_SCALE;
        const float scroll = ScrollOffset(width, ScrollFraction(width, x));
        int highest = -1;
        for (const char* state : {"idling", "emitting", "dying"}) {
            look->SetState(PropertyKey(state));
            orvel::Sprite& sprite = *look->GetSprite();
            for (int32_t frame = 0; frame < sprite.GetData()->GetFrameCount(); ++frame) {
                sprite.SetFrame(frame);
                const PaintedRows rows = RowsPainted([&] { DrawPlayFieldSprite(sprite, scroll); });
                ASSERT_GE(rows.highest, 0) << "the factory at x " << x << ", " << state << " frame "
                                           << frame << ", is out of the window";
                EXPECT_LT(rows.highest, panelBottom)
                    << "the factory at x " << x << ", " << state << " frame " << frame
                    << ", reaches under the top panel";
                highest = std::max(highest, rows.highest);
            }
        }
        RecordProperty(
            factory == game->GetBadFactoryBody() ? "badFactoryTopRow" : "goodFactoryTopRow",
            highest);
    }
}

INSTANTIATE_TEST_SUITE_P(Campaign, CampaignLevelTest, testing::ValuesIn(AllCases()), CaseName);

}  // namespace
