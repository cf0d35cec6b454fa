/*
 * Plays the level that PlayFixture starts and checks it end to end: where its factories and
 * airships stand, that bodies fall and rest under gravity, how the view scrolls with the player's
 * airship, and how a fallen factory decides the outcome. The end of the level is checked through
 * the HUD banner, the saved progress and medals, and the Win or Lose trigger that fires about four
 * seconds later. Further tests cover the difficulty scaling on the first frame, the opponent's
 * capabilities, the airship going back to its factory, and texture reloads. Infiltrate makes a
 * factory fall by letting an enemy engineer touch it, and RunToGameOver steps one frame at a time
 * until the game reports it is over. The draw tests read pixels back from the GL back buffer after
 * a frame is drawn.
 */
#include <cmath>

#include "engine/physics/collision.h"
#include "engine/physics/matrix4.h"
#include "engine/state/state_transition.h"
#include "game/play/minimap.h"
#include "game/play/play_field.h"
#include "game/units/components/ai_component.h"
#include "tests/engine/gl_draw_fixture.h"
#include "tests/game/play/field_pixels.h"
#include "tests/game/play/play_fixture.h"
#include "tests/game/play/screen_capture.h"
#include "tests/support/gl_projection.h"

namespace {

// A transition that draws nothing. While one exists, the end of the level must wait; the
// transition test checks this.
class HoldingTransition : public orvel::StateTransition {
public:
    using StateTransition::StateTransition;
    void Draw() override {}
    PropertyKey GetName() const override { return PropertyKey("HoldingTransition"); }
};

class LevelZeroTest : public PlayFixture {
protected:
    void SetUp() override {
        PlayFixture::SetUp();
        StartLevel();
    }

    // Lets an engineer of `team` into the factory, as if it had walked in.
    void Infiltrate(ComponentBody* factoryBody, FactoryComponent* factory, int team) {
        // An ASSERT inside a void helper only returns from the helper, so the test itself goes on.
        ASSERT_NE(factory, nullptr);
        const ComponentBodyPtr engineer = std::make_shared<ComponentBody>();
        engineer->SpawnUnit(&World(), game->GetSpriteManager().get(), game->GetSoundManager().get(),
                            game->GetObjectProperties(), PropertyKey("Engineer"), team);
        engineer->SetPosition(factoryBody->GetPosition());
        World().AddBody(engineer);
        // The engineer is passed as the third argument, with the other two null. The test expects
        // this contact alone to infiltrate the factory.
        factory->OnContact(nullptr, nullptr, engineer.get());
        EXPECT_TRUE(factory->IsInfiltrated());
    }

    // Runs until the level is over; returns the frames it took.
    int RunToGameOver(int limit) {
        // Counting starts at 1, so the returned value is the number of frames run, including the
        // one that ended the game. A game over on the first frame returns 1, and limit + 1 means
        // it never ended.
        for (int i = 1; i <= limit; ++i) {
            Run(1);
            if (game->IsGameOver()) {
                return i;
            }
        }
        return limit + 1;
    }

    int Medal(int level) {
        const orvel::PropertiesPtr settings =
            orvel::GlobalProperties().GetProperties(PropertyKey("TARNMOORE_Settings"));
        const orvel::AnyVectorPtr medals = settings->GetList(PropertyKey("TARNMOORE_LevelMedals"));
        // Gives -1 when the settings' medal list has no entry for the level yet.
        return size_t(level) < medals->Size() ? medals->GetInt(size_t(level)) : -1;
    }
};

TEST_F(LevelZeroTest, FactoriesStandOnTheGroundAndTheWorldSteps) {
    const LevelFile& level = game->GetLevel();
    for (ComponentBody* factory : {game->GetGoodFactoryBody(), game->GetBadFactoryBody()}) {
        ASSERT_NE(factory, nullptr);
        const orvel::Vector4 at = PixelsOf(*factory);
        // Level0 places the factories' feet on the ground.
        EXPECT_NEAR(at.y - HalfHeight(*factory), GroundAt(level, at.x), 1.0f)
            << "factory at x " << at.x;
    }
    EXPECT_EQ(game->GetGoodFactoryBody()->GetTeam(), TEAM_GOOD);
    EXPECT_EQ(game->GetBadFactoryBody()->GetTeam(), TEAM_BAD);
    ASSERT_TRUE(game->GetGoodAirship());
    ASSERT_TRUE(game->GetBadAirship());
    EXPECT_NEAR(PixelsOf(*game->GetBadAirship()).x, 1560.0f, 0.5f);
    // The level's own airship is already counted once as got for side 1.
    EXPECT_EQ(game->GetUnitStats()->Get(UnitStats::KIND_GOT, PropertyKey("GoodAirShip"), TEAM_GOOD),
              1);
    // The game's stats are the ones registered globally under this key, so other code reading that
    // key sees the same counts.
    EXPECT_EQ(orvel::GlobalProperties().GetUnitStats(PropertyKey("qUnitStats")),
              game->GetUnitStats());

    // An engineer dropped from 60 pixels falls and comes to rest on the ground
    // (a drop of 200 pixels is a hard fall, which kills it).
    const ComponentBodyPtr engineer = std::make_shared<ComponentBody>();
    engineer->SpawnUnit(&World(), game->GetSpriteManager().get(), game->GetSoundManager().get(),
                        game->GetObjectProperties(), PropertyKey("Engineer"), TEAM_GOOD);
    const float x = 960.0f;  // on the ridge, clear of both factories
    engineer->SetPosition(
        orvel::Vector4(x / WORLD_SCALE, (GroundAt(level, x) + 60.0f) / WORLD_SCALE, 0));
    World().AddBody(engineer);
    Run(30);
    // The drop so far is the start height minus the current height, both in pixels.
    const float fallen = GroundAt(level, x) + 60.0f - PixelsOf(*engineer).y;
    // Half a second of free fall from rest: g t^2 / 2 = 9.8 x 0.25 / 2 units.
    EXPECT_NEAR(fallen, 0.5f * 9.8f * 0.25f * WORLD_SCALE, 12.0f);
    // Then it lies on the ground (and may slide down the ridge's slope): on
    // a slope a box touches with its lower corner, a few pixels above the
    // ground under its centre, and it never sinks in.
    for (int second = 0; second < 3; ++second) {
        Run(60);
        const orvel::Vector4 at = PixelsOf(*engineer);
        const float above = at.y - HalfHeight(*engineer) - GroundAt(level, at.x);
        // A box resting on a slope touches it with a corner, so the allowed band runs from 2
        // pixels below the ground under its centre to 8 above it.
        EXPECT_GT(above, -2.0f) << "second " << second;
        EXPECT_LT(above, 8.0f) << "second " << second;
    }
    // No trigger fired during this play.
    EXPECT_EQ(Fired(), "");
}

TEST_F(LevelZeroTest, ViewFollowsThePlayersAirship) {
    // Each pair is the airship's x in pixels and the expected scroll fraction. The fraction is (x
    // - 400) / (2560 - 800), clamped to [0, 1]: 1280 gives 880 / 1760 = 0.5, 300 clamps to 0, and
    // 2500 clamps to 1.
    const std::pair<float, float> cases[] = {{300.0f, 0.0f}, {1280.0f, 0.5f}, {2500.0f, 1.0f}};
    for (const auto& c : cases) {
        game->GetGoodAirship()->SetPosition(orvel::Vector4(c.first / WORLD_SCALE, 10.0f, 0.0f));
        // The fraction is read only after a Draw, as the test expects the view to follow the new
        // position once a frame is drawn.
        game->Draw();
        EXPECT_NEAR(game->GetScrollFraction(), c.second, 1e-4f) << "airship at " << c.first;
    }
}

TEST_F(LevelZeroTest, DestroyingSideTwosFactoryWinsAfterFourSeconds) {
    // Set before the win, so the medal written for level 0 is the difficulty played, 2.
    orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), 2);
    const int medalBefore = Medal(0);
    Infiltrate(game->GetBadFactoryBody(), game->GetBadFactory(), TEAM_GOOD);
    // The factory falls after its two countdowns.
    EXPECT_LE(RunToGameOver(400), 400);
    EXPECT_EQ(game->GetOutcome(), 1);
    // The fallen factory's body is no longer handed out.
    EXPECT_EQ(game->GetBadFactoryBody(), nullptr);
    EXPECT_EQ(medalBefore, -1);

    // Four seconds of 1/60 s frames, give or take the last one's rounding.
    EXPECT_NEAR(Run(300), 240, 1);
    EXPECT_EQ(Fired(), "Win");
    const orvel::PropertiesPtr settings =
        orvel::GlobalProperties().GetProperties(PropertyKey("TARNMOORE_Settings"));
    // Winning level 0 records level 1 as the highest reached.
    EXPECT_EQ(settings->GetInt(PropertyKey("TARNMOORE_HighestLevelReached")), 1);
    EXPECT_EQ(Medal(0), 2) << "the medal of the difficulty played";
}

TEST_F(LevelZeroTest, DestroyingSideOnesFactoryLoses) {
    Infiltrate(game->GetGoodFactoryBody(), game->GetGoodFactory(), TEAM_BAD);
    const int medalBefore = Medal(0);
    EXPECT_LE(RunToGameOver(400), 400);
    EXPECT_EQ(game->GetOutcome(), -1);
    EXPECT_NEAR(Run(300), 240, 1);
    EXPECT_EQ(Fired(), "Lose");
    // A loss leaves the medal and the progress as they were.
    EXPECT_EQ(Medal(0), medalBefore);
    EXPECT_EQ(orvel::GlobalProperties()
                  .GetProperties(PropertyKey("TARNMOORE_Settings"))
                  ->GetInt(PropertyKey("TARNMOORE_HighestLevelReached")),
              0);
}

TEST_F(LevelZeroTest, EndOfLevelDuringATransitionFiresWhenItEnds) {
    Infiltrate(game->GetBadFactoryBody(), game->GetBadFactory(), TEAM_GOOD);
    RunToGameOver(400);
    auto transition = std::make_shared<HoldingTransition>(
        std::make_shared<TriggeredState>(PropertyKey("Elsewhere")), game, 10.0f);
    // The 300 frames are longer than the 240-frame delay, so the end was due but held. Run returns
    // the full count because nothing stopped it.
    EXPECT_EQ(Run(300), 300) << "nothing leaves while the transition holds the game";
    transition.reset();
    // Once the transition is gone, the held end fires on the next frame.
    EXPECT_EQ(Run(1), 1);
    EXPECT_EQ(Fired(), "Win");
}

TEST_F(LevelZeroTest, FirstFrameAppliesTheDifficulty) {
    struct Case {
        int difficulty;
        int goodHitPoints;  // of 60
        int badHitPoints;   // of 60
        float goodPurchaseTime;
        float badPurchaseTime;
        float depositScale;
    };
    // The level's "purchaseTimePerUnit".
    const float time = 135.0f;
    // Airship hit points are out of 60, so 90 and 30 are 1.5x and 0.5x, 72 is 1.2x and 78 is 1.3x.
    // Purchase times scale 135 by 0.7 and 1.3, by 1, or by 1.2 and 0.8.
    const Case cases[] = {
        {0, 90, 30, time * 0.7f, time * 1.3f, 0.6f},
        {1, 72, 60, time, time, 1.0f},
        {2, 60, 78, time * 1.2f, time * 0.8f, 1.7f},
    };
    for (const Case& c : cases) {
        // A fresh game for each case, so one difficulty's scaling never stacks on another's.
        game.reset();
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), c.difficulty);
        StartLevel();
        const float deposits = game->GetGoodFactory()->GetTimeBetweenDeposits();
        // Before the first frame the airship still has its unscaled 60, which shows the scaling
        // happens in that frame.
        EXPECT_EQ(game->GetGoodAirship()->GetMaxHitPoints(), 60);
        Run(1);
        EXPECT_EQ(game->GetGoodAirship()->GetHitPoints(), c.goodHitPoints) << c.difficulty;
        EXPECT_EQ(game->GetGoodAirship()->GetMaxHitPoints(), c.goodHitPoints) << c.difficulty;
        EXPECT_EQ(game->GetBadAirship()->GetMaxHitPoints(), c.badHitPoints) << c.difficulty;
        EXPECT_FLOAT_EQ(game->GetPurchaseTimePerUnit(TEAM_GOOD), c.goodPurchaseTime);
        EXPECT_FLOAT_EQ(game->GetPurchaseTimePerUnit(TEAM_BAD), c.badPurchaseTime);
        EXPECT_FLOAT_EQ(game->GetGoodFactory()->GetTimeBetweenDeposits(),
                        deposits * c.depositScale);
        Run(1);
        // A second application would turn 72 into 86.4, so the unchanged value shows it runs once.
        EXPECT_EQ(game->GetGoodAirship()->GetMaxHitPoints(), c.goodHitPoints) << "only once";
    }
}

// The level's capabilities reach the computer's pilot; a Cadet's opponent
// leaves its flak trucks alone.
TEST_F(LevelZeroTest, TheOpponentMayDoWhatTheLevelAndTheDifficultyAllow) {
    const PropertyKey key("AI_COMPONENT_Capabilities");
    for (int difficulty : {0, 1, 2}) {
        SCOPED_TRACE(difficulty);
        game.reset();
        orvel::GlobalProperties().SetInt(PropertyKey("difficulty"), difficulty);
        StartLevel();
        // The capability set the level publishes globally under the key, which the bad airship's
        // AIComponent then reflects.
        const orvel::PropertiesPtr set = orvel::GlobalProperties().GetProperties(key);
        EXPECT_EQ(set->GetBool(PropertyKey("carryFlakTruckOffensively")), difficulty != 0);
        EXPECT_EQ(set->GetBool(PropertyKey("carryFlakTruckDefensively")), difficulty != 0);
        const auto* ai = static_cast<AIComponent*>(
            game->GetBadAirship()->GetComponent(PropertyKey("AIComponent")));
        ASSERT_NE(ai, nullptr);
        const AICapabilities& can = ai->GetCapabilities();
        EXPECT_EQ(can.carryFlakTruckOffensively, difficulty != 0);
        EXPECT_EQ(can.carryFlakTruckDefensively, difficulty != 0);
        EXPECT_TRUE(can.killEnemyTanks);
        EXPECT_TRUE(can.putEngineerInFactory);
        EXPECT_FALSE(can.putInfantryInBunker);
    }
}

TEST_F(LevelZeroTest, FirstFactoryToFallDecides) {
    // Both falls arrive before any frame runs. The first one, side 2's, fixes the outcome at a
    // win, and the second only clears its factory's body.
    game->GetBadFactoryBody()->NotifyEvent();
    game->GetGoodFactoryBody()->NotifyEvent();
    EXPECT_EQ(game->GetOutcome(), 1);
    EXPECT_EQ(game->GetGoodFactoryBody(), nullptr);
    Run(1);
    // The game is over only after the next frame runs.
    EXPECT_TRUE(game->IsGameOver());
    EXPECT_NEAR(Run(300), 240, 1);
    EXPECT_EQ(Fired(), "Win");
}

// Banner, progress and trigger tell the same end, also when both factories
// fall in the same frame: side 2's fall wins the level, whichever of the two
// the frame heard of first.
TEST_F(LevelZeroTest, BannerProgressAndTriggerAgreeOnEveryFall) {
    // Infiltration makes a factory fall through play, and calling NotifyEvent directly makes it
    // fall at once in a chosen order.
    enum Fall { BAD_ONLY, GOOD_ONLY, BOTH_TOGETHER, GOOD_THEN_BAD, BAD_THEN_GOOD };
    struct Case {
        Fall fall;
        const char* name;
        int banner;
        const char* trigger;
        int highestLevelReached;
    };
    const Case cases[] = {
        {BAD_ONLY, "side 2's factory falls", 0, "Win", 1},
        {GOOD_ONLY, "side 1's factory falls", 1, "Lose", 0},
        {BOTH_TOGETHER, "both fall together", 0, "Win", 1},
        {GOOD_THEN_BAD, "side 1's heard first", 0, "Win", 1},
        {BAD_THEN_GOOD, "side 2's heard first", 0, "Win", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game.reset();
        // Progress is reset for each case, or an earlier win would leave 1 behind for a later
        // loss.
        orvel::GlobalProperties()
            .GetProperties(PropertyKey("TARNMOORE_Settings"))
            ->SetInt(PropertyKey("TARNMOORE_HighestLevelReached"), 0);
        StartLevel();
        ComponentBody* good = game->GetGoodFactoryBody();
        ComponentBody* bad = game->GetBadFactoryBody();
        if (c.fall == BAD_ONLY || c.fall == BOTH_TOGETHER) {
            Infiltrate(bad, game->GetBadFactory(), TEAM_GOOD);
        }
        if (c.fall == GOOD_ONLY || c.fall == BOTH_TOGETHER) {
            Infiltrate(good, game->GetGoodFactory(), TEAM_BAD);
        }
        if (c.fall == GOOD_THEN_BAD) {
            good->NotifyEvent();
            bad->NotifyEvent();
        }
        if (c.fall == BAD_THEN_GOOD) {
            bad->NotifyEvent();
            good->NotifyEvent();
        }
        ASSERT_LE(RunToGameOver(400), 400);
        if (c.fall == BOTH_TOGETHER) {
            EXPECT_EQ(game->GetGoodFactoryBody(), nullptr);
            EXPECT_EQ(game->GetBadFactoryBody(), nullptr);
        }
        const orvel::SpritePtr& banner = game->GetHud().GetGameOver();
        EXPECT_EQ(banner->alpha, 1.0f);
        // Banner frame 0 is the win picture and frame 1 the loss, and the outcome checked next
        // follows from it.
        EXPECT_EQ(banner->GetFrame(), c.banner);
        EXPECT_EQ(game->GetOutcome(), c.banner == 0 ? 1 : -1);
        EXPECT_EQ(orvel::GlobalProperties()
                      .GetProperties(PropertyKey("TARNMOORE_Settings"))
                      ->GetInt(PropertyKey("TARNMOORE_HighestLevelReached")),
                  c.highestLevelReached);
        Run(300);
        EXPECT_EQ(Fired(), c.trigger);
    }
}

TEST_F(LevelZeroTest, DestroyedAirshipGoesBackToItsFactory) {
    // While the airship is alive, its factory does not offer one.
    EXPECT_FALSE(game->GetGoodFactory()->CanBuy(PRODUCT_AIRSHIP));
    game->GetGoodAirship()->SetAlive(false);
    Run(1);
    EXPECT_TRUE(game->GetGoodFactory()->CanBuy(PRODUCT_AIRSHIP));
    // After the player's airship dies, its own body is what the factory holds to sell again, and
    // side 2's factory is unaffected.
    EXPECT_EQ(game->GetGoodFactory()->GetHeldBody(PRODUCT_AIRSHIP), game->GetGoodAirship());
    EXPECT_FALSE(game->GetBadFactory()->CanBuy(PRODUCT_AIRSHIP));
}

TEST_F(LevelZeroTest, TexturesUnloadAndReloadWithTheDisplay) {
    game->UnloadTextures();
    // A second unload in a row must also be harmless before the reload.
    game->UnloadTextures();
    game->ReloadTextures();
    Run(1);
    game->Draw();
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

class LevelZeroDrawTest : public LevelZeroTest {
protected:
    // glFinish makes sure drawing has finished, and pack alignment 1 lets a single 3-byte pixel be
    // read with no row padding. Coordinates are GL window coordinates, counted from the bottom
    // left.
    static Rgb ReadPixel(int x, int y) {
        glFinish();
        uint8_t rgb[3] = {};
        glReadBuffer(GL_BACK);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        return Rgb{rgb[0], rgb[1], rgb[2]};
    }

    // Each channel is compared on its own against the tolerance.
    static bool Near(const Rgb& a, const Rgb& b, int tolerance) {
        return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
               std::abs(a.b - b.b) <= tolerance;
    }

    // Whether any pixel within `radius` of (x, y) has the colour.
    static bool FindNear(int x, int y, int radius, const Rgb& colour) {
        for (int dy = -radius; dy <= radius; ++dy) {
            for (int dx = -radius; dx <= radius; ++dx) {
                if (Near(ReadPixel(x + dx, y + dy), colour, 6)) {
                    return true;
                }
            }
        }
        return false;
    }

    void DrawFrame() {
        SetPixelProjection(-100, 100);
        glLoadIdentity();
        glClear(GL_COLOR_BUFFER_BIT);
        // The buffer is cleared first, so any pixel not drawn keeps the clear colour.
        game->Draw();
    }
};

TEST_F(LevelZeroDrawTest, FrameShowsSkyGroundMinimapAndBodies) {
    Run(2);
    DrawFrame();
    const std::string picture = WriteScreenPpm("gearhaven-level0.ppm");
    // The clear colour.
    const Rgb background = {63, 60, 44};

    const Rgb sky = ReadPixel(300, 515);
    EXPECT_GT(sky.b, sky.r) << "sky below the top panel is blue";
    // The airship at 560 pixels keeps the view at its left end.
    const float fraction = game->GetScrollFraction();
    // The airship at 560 gives (560 - 400) / 1760, about 0.091.
    EXPECT_NEAR(fraction, (560.0f - 400.0f) / (2560.0f - 800.0f), 1e-4f);
    const float shift = ScrollOffset(2560.0f, fraction);
    for (int x : {100, 400, 700}) {
        // The ground height is looked up at the world x under screen column x, that is, shifted by
        // the scroll.
        const int ground = int(GroundAt(game->GetLevel(), float(x) + shift));
        // Earth (brown dirt or green grass), not sky, just below the ground line.
        const Rgb below = ReadPixel(x, MINIMAP_HEIGHT + ground - 15);
        EXPECT_LT(below.b, std::max(below.r, below.g)) << "ground at x " << x << " in " << picture;
        EXPECT_FALSE(Near(below, background, 4)) << "ground drawn at x " << x;
    }

    const float left = (800.0f - MinimapWidth(2560)) / 2.0f;
    // The minimap is 2560 * 0.2 = 512 pixels wide, centred in 800, so it starts at (800 - 512) / 2
    // = 144.
    EXPECT_FLOAT_EQ(left, 144.0f);
    // The minimap's glass tints it a little.
    EXPECT_TRUE(Near(ReadPixel(150, 50), background, 5)) << "the minimap fills the strip";
    EXPECT_TRUE(Near(ReadPixel(20, 50), background, 3)) << "the clear colour beside it";
    // Each factory's outline in its side's colour where the world put it:
    // the apex of its roof, 60 pixels above its centre.
    const Rgb teamColours[] = {{131, 142, 110}, {160, 92, 162}};
    ComponentBody* factories[] = {game->GetGoodFactoryBody(), game->GetBadFactoryBody()};
    for (int side = 0; side < 2; ++side) {
        const orvel::Vector4 at = PixelsOf(*factories[side]);
        // The minimap scales the world by 0.2 from its left edge and from the bottom of the
        // window. A factory at x 200 would land at 144 + 40 = 184.
        const int x = int(left + at.x * 0.2f);
        const int y = int((at.y + 60.0f) * 0.2f);
        EXPECT_TRUE(FindNear(x, y, 2, teamColours[side]))
            << "factory of side " << side + 1 << " at minimap (" << x << ", " << y << ") in "
            << picture;
        // 40 minimap pixels, which are 200 world pixels, to the right must not show the same
        // side's colour.
        EXPECT_FALSE(FindNear(x + 40, y, 2, teamColours[side])) << "nothing beside it";
    }
}

}  // namespace
