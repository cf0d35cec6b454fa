#include "game/play/mechanica_state.h"

#include <GL/gl.h>

#include "app/settings.h"
#include "app/state_machine.h"
#include "engine/core/attributes.h"
#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/core/key_codes.h"
#include "engine/physics/material_groups.h"
#include "game/play/difficulty_modifiers.h"
#include "game/play/full_purse_hint.h"
#include "game/play/level_end.h"
#include "game/play/level_ground.h"
#include "game/play/level_music.h"
#include "game/play/level_population.h"
#include "game/play/minimap.h"
#include "game/play/pause_menu_factory.h"
#include "game/play/pilot_briefing.h"
#include "game/play/play_field.h"
#include "game/play/tutorial_component.h"
#include "platform/close_request.h"

namespace {

const PropertyKey STATE_NAME("TARNMOORE_STATE_Mechanica");

const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const PropertyKey KEY_SOUND_EFFECTS("TARNMOORE_SoundEffects");
const PropertyKey KEY_MAGNET_TOGGLE("TARNMOORE_MagnetToggle");
const PropertyKey KEY_SOUND_MANAGER("qSoundManager");
const PropertyKey KEY_OBJECT_PROPERTIES("qObjectProperties");
const PropertyKey KEY_UNIT_STATS("qUnitStats");
const PropertyKey KEY_AI_CAPABILITIES("AI_COMPONENT_Capabilities");
const PropertyKey KEY_GOOD_VEHICLE_STOPPED("GoodVehicleStopped");
const PropertyKey KEY_RESUME("Resume");

const PropertyKey TRIGGER_HELP("Help");

// The unit types counted in the level's statistics, in the order the
// statistics screen shows them.
const char* const COUNTED_TYPES[] = {"Infantry",    "Engineer", "Tank",   "FlakTruck",
                                     "BalloonBomb", "AutoGyro", "Buster", "GoodAirShip"};

const PropertyKey SOUND_MAGNET("snd_magnet_on");
const PropertyKey SOUND_MONEY("snd_money_spent");

const char MATERIALS_FILE[] = "resources/materials1.txt";
const char UI_FOLDER[] = "resources/UI/";
const char GOTO_MARKER_FILE[] = "resources/sprites/GotoTarget/GotoTarget.txt";
const char SKIRMISH_PURCHASE_GROUPS[] = "resources/Skirmish/purchasegroups.txt";

const int LEFT_BUTTON = 1;

// Seconds between a factory's fall and the end of the level, and the time
// the music takes to fade out meanwhile.
const float GAME_OVER_TIME = 4.0f;
const int GAME_OVER_FADE_MS = 4000;
// Seconds of a still mouse after which the pointer hides.
const float CURSOR_IDLE_TIME = 5.0f;
// The hum of the magnet fades out this fast once it is off.
const int HUM_FADE_MS = 100;

// Positional sound: the distance from the listener at which a sound is
// panned fully to one side, and the pan's swing.
const float SOUND_VIEW_WIDTH = 800.0f;
const float SOUND_HALF_VIEW_WIDTH = 400.0f;
const float SOUND_PAN_SWING = 127.0f;

void SetPlayClearColour() { glClearColor(MINIMAP_RED, MINIMAP_GREEN, MINIMAP_BLUE, 0.0f); }

}  // namespace

MechanicaState::MechanicaState(PropertyKey stateName) : State(stateName) {
    orvel::Attributes& registry = orvel::GlobalProperties();
    mode = ReadPlayMode(registry);
    cursorVisible = mode.cursorVisible;
    if (mode.mouseSteeringBlocked) {
        heldBackPresses.HoldBackMouseButton();
    }
    settings = registry.GetProperties(KEY_SETTINGS);
    music.reset(new LevelMusic(settings));
    tutorialDialog.reset(new TutorialDialog(*this));

    world.reset(new orvel::Mechanica());
    if (world->GetPhysWorld() == nullptr) {
        throw orvel::ExceptionGeneral("Error creating new physics engine.");
    }
    world->SetScale(WORLD_SCALE);
    orvel::LoadMaterialGroups(*world, MATERIALS_FILE);

    unitStats = std::make_shared<UnitStats>();
    for (const char* type : COUNTED_TYPES) {
        unitStats->AddUnitType(PropertyKey(type));
    }
    soundManager = registry.GetSoundManager(KEY_SOUND_MANAGER);
    magnetSound = soundManager->CreateSound(SOUND_MAGNET);
    moneySound = soundManager->CreateSound(SOUND_MONEY);
    spriteManager = std::make_shared<orvel::SpriteManager>();
    hudSpriteManager = std::make_shared<orvel::SpriteManager>();
    objectProperties = registry.GetProperties(KEY_OBJECT_PROPERTIES);

    try {
        LoadLevel();
        gotoMarker = spriteManager->CreateSprite(GOTO_MARKER_FILE, 1);
        gotoMarker->alpha = 0.0f;
        hud.reset(new Hud(UI_FOLDER, *hudSpriteManager));
        moneyBags.reset(
            new MoneyBags(hud->GetMoneyBags(), hudSpriteManager, hud->GetNeedle(), moneySound));
        // Last of what can fail: music that can no longer be read (changed
        // since it was checked) refuses the level as a picture does.
        music->Open(level.music);
    } catch (...) {
        // The bodies tell their watchers that they go away while the world
        // is torn down; this state must not hear it half-built.
        DisconnectAll();
        orvel::GlobalProperties().Erase(KEY_AI_CAPABILITIES);
        throw;
    }
    Commit();
}

MechanicaState::~MechanicaState() {
    soundManager->Disable();
    music->Close();
    DisconnectAll();
    soundManager->SilenceAllVoices();
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    TrySaveSettings();
    if (settings->GetInt(KEY_SOUND_EFFECTS) != 0) {
        soundManager->Enable();
    }
}

void MechanicaState::LoadLevel() {
    level = ReadLevelFile(mode.levelFolder, mode.isSkirmishMode);
    // Every file the level names is checked before any picture is decoded,
    // so that one that cannot be used, a level over its budget or rows that
    // do not fit the ground refuse the level by its key before it is built.
    const TileRowWidths checked = CheckNamedFiles(level, IsCloseRequested);
    CheckGroundFitsTiles(level, checked.foreground);
    CheckMidgroundCovers(level, float(checked.foreground), float(checked.midground));
    scenery.reset(new PlayFieldScenery(level, *spriteManager));
    levelWidth = scenery->GetLevelWidth();
    // The pictures as decoded, should one have changed since its header.
    CheckGroundFitsTiles(level, levelWidth);
    const std::shared_ptr<orvel::TerrainBody> terrain = BuildLevelGround(*world, level, levelWidth);
    terrainBody = terrain.get();
    terrainBody->AddWatcher(this);
    LevelPopulation population(*world, *spriteManager, *soundManager, objectProperties, *unitStats,
                               *this);
    const LevelFactories factories = population.PlaceObjects(level);
    goodFactoryBody = factories.good.body;
    goodFactory = factories.good.factory;
    badFactoryBody = factories.bad.body;
    badFactory = factories.bad.factory;
    SetUpPurchaseMenus();
    if (mode.isSkirmishMode) {
        level.purchaseGroups = ReadPurchaseGroupsFile(SKIRMISH_PURCHASE_GROUPS);
    }
    SetUpPurchaseGroups();
    enemyBuy = level.enemyBuy;

    purchaseTimePerUnit[0] = level.purchaseTimePerUnit;
    purchaseTimePerUnit[1] = level.purchaseTimePerUnit;
    PublishCapabilities(level, orvel::GlobalProperties());
    goodAirship = population.SpawnGoodAirship(mode.goodAirshipControl != 0);
    goodAirshipMatrix = goodAirship->GetMatrix();
    if (level.enemyAirship || mode.isSkirmishMode) {
        badAirship = population.SpawnBadAirship();
    }
}

// Everything that outlives a failed load is done only once the level has
// loaded: the registry values and the sound switches (the music is opened
// just before, as the last thing that can fail).
void MechanicaState::Commit() {
    orvel::Attributes& registry = orvel::GlobalProperties();
    registry.SetBool(KEY_GOOD_VEHICLE_STOPPED, false);
    registry[KEY_UNIT_STATS] = unitStats;

    soundManager->SetPositionScale(WORLD_SCALE);
    soundManager->SetViewWidth(SOUND_VIEW_WIDTH);
    soundManager->SetViewHalfWidth(SOUND_HALF_VIEW_WIDTH);
    soundManager->SetPanSwing(SOUND_PAN_SWING);
    if (settings->GetInt(KEY_SOUND_EFFECTS) == 0) {
        soundManager->Disable();
    }
    SetPlayClearColour();
}

PropertyKey MechanicaState::GetName() const { return STATE_NAME; }

// A closed hint box sinks away while play goes on, so that whatever the
// player does once it has closed counts. It sinks after the frame's play,
// so that the hints of the frame in which it goes wait for the next.
orvel::StatePtr MechanicaState::Update(const orvel::Input& input, float dt) {
    const bool hintSinking = tutorialDialog->IsShowing() && !tutorialDialog->HoldsPlay();
    const orvel::StatePtr next = PlayFrame(input, dt);
    if (hintSinking) {
        tutorialDialog->Update(input, dt);
    }
    return next;
}

orvel::StatePtr MechanicaState::PlayFrame(const orvel::Input& input, float dt) {
    if (const orvel::StatePtr next = triggers.FireKept(*this)) {
        return next;
    }
    magnetToggle = settings->GetInt(KEY_MAGNET_TOGGLE) != 0;
    mouseX = input.GetMouseX();
    mouseY = input.GetMouseY();
    if (!firstFrameDone) {
        ApplyDifficultyModifiers();
        BriefPilots(level, {goodAirship.get(), badAirship.get()});
        firstFrameDone = true;
    }
    // The click that started the level and the press that closed a hint
    // are over once a poll has seen them up. A level begun by a key steers
    // from its first frame.
    heldBackPresses.LetGoOfReleased(input);
    if (paused) {
        return PauseStep(input, dt);
    }
    if (tutorialDialog->HoldsPlay()) {
        music->Stop();
        // A click that closes the box is the box's: on a slow machine the
        // box has gone while the button is still down.
        if ((input.GetMouseButtons() & LEFT_BUTTON) != 0) {
            heldBackPresses.HoldBackMouseButton();
        }
        tutorialDialog->Update(input, dt);
        // So is a key that closes it: held on, an arrow key would thrust from
        // the next frame, and the magnet's button would switch it as it came up.
        if (!tutorialDialog->HoldsPlay()) {
            TutorialDialog::HoldBackClosingPress(input, heldBackPresses);
        }
        if (magnetSound && magnetSound->IsPlaying()) {
            magnetSound->Stop();
        }
        return orvel::StatePtr();
    }
    if (gameOver) {
        return GameOverStep(dt);
    }
    music->Feed();
    if (input.KeyPressed(orvel::KEY_SLOT_ESCAPE)) {
        Pause();
        return orvel::StatePtr();
    }
    if (input.KeyPressed(orvel::KEY_SLOT_F1)) {
        return LeaveLevel(TRIGGER_HELP);
    }
    TrackCursor(input, dt);
    SteerAirship(input);
    ShowFullPurseHint(*tutorialDialog, mode, goodFactory);
    HumMagnet();
    if ((mode.goodPurchaseControl & CONTROL_MOUSE) != 0) {
        TrackPurchaseBar(input);
    }
    HandleGoodPurchases(input, dt);
    if (mode.isTutorialLevel) {
        TutorialPurchases();
    }
    HandleBadPurchases(input, dt);
    StepWorld(dt);
    HandBackAirships();
    world->ReleaseKeptObjects();
    const orvel::StatePtr next = TestEndOfLevel();
    if (!gameOver && goodFactory != nullptr) {
        moneyBags->Update(dt, purchaseRecords, *goodFactory);
    }
    return next;
}

orvel::StatePtr MechanicaState::PauseStep(const orvel::Input& input, float dt) {
    if (pauseMenu) {
        if (const orvel::StatePtr next = pauseMenu->Update(input, dt)) {
            return next;
        }
    }
    orvel::Attributes& registry = orvel::GlobalProperties();
    if (input.KeyPressed(orvel::KEY_SLOT_ESCAPE) || registry.Contains(KEY_RESUME)) {
        paused = false;
        pauseMenu.reset();
        registry.Erase(KEY_RESUME);
        if (magnetSound && magnetSound->IsPlaying()) {
            magnetSound->Stop();
        }
    }
    return orvel::StatePtr();
}

void MechanicaState::Pause() {
    music->Stop();
    soundManager->SilenceAllVoices();
    pauseMenu = MakePauseMenu(std::weak_ptr<orvel::State>(shared_from_this()));
    paused = true;
}

orvel::StatePtr MechanicaState::GameOverStep(float dt) {
    gameOverCountdown -= dt;
    if (gameOverCountdown <= 0.0f) {
        return LeaveLevel(LevelEndTrigger(outcome, orvel::GlobalProperties()));
    }
    music->Feed();
    return orvel::StatePtr();
}

orvel::StatePtr MechanicaState::LeaveLevel(PropertyKey trigger) {
    music->Stop();
    soundManager->SilenceAllVoices();
    return triggers.Fire(*this, trigger);
}

void MechanicaState::TrackCursor(const orvel::Input& input, float dt) {
    const bool moved = input.GetMickeysX() != 0 || input.GetMickeysY() != 0;
    const bool held = (input.GetMouseButtons() & 1) != 0;
    if (cursorVisible && !moved && !held) {
        cursorIdleTime += dt;
        if (cursorIdleTime > CURSOR_IDLE_TIME) {
            cursorVisible = false;
        }
    }
    const bool byMouse =
        ((mode.goodAirshipControl | mode.goodPurchaseControl) & CONTROL_MOUSE) != 0;
    if (byMouse && (moved || held)) {
        cursorVisible = true;
        cursorIdleTime = 0.0f;
    }
}

void MechanicaState::HumMagnet() {
    if (!magnetSound) {
        return;
    }
    if (!magnetOn) {
        if (magnetSound->GetVolume() > 0) {
            magnetSound->FadeOut(HUM_FADE_MS);
        }
        return;
    }
    if (!magnetSound->IsPlaying()) {
        magnetSound->Play();
    }
    if (!magnetSound->IsAtSampleVolume()) {
        magnetSound->RestoreVolume();
    }
}

void MechanicaState::StepWorld(float dt) {
    world->PreStepBodies();
    world->Update(dt);
    spriteManager->Update(dt);
    hudSpriteManager->Update(dt);
    world->UpdateBodies();
}

// A destroyed airship goes back to its factory, to be bought again. Its
// target and the marker go with it: the one bought back starts idle, and no
// marker points it to the old place. It comes out over the factory, clear of
// the ground, and waits there.
void MechanicaState::HandBackAirships() {
    if (!goodAirship->IsAlive()) {
        ForgetGotoTarget();
        thruster = nullptr;
        gotoComponent = nullptr;
        magnet = nullptr;
    }
    if (!goodAirship->IsAlive() && goodFactory != nullptr &&
        !goodFactory->CanBuy(PRODUCT_AIRSHIP)) {
        goodFactory->HoldBody(
            PRODUCT_AIRSHIP, goodAirship, false,
            AirshipReturnPoint(level, {goodFactoryBody, goodFactory}, *goodAirship));
    }
    if (badAirship && !badAirship->IsAlive() && badFactory != nullptr &&
        !badFactory->CanBuy(PRODUCT_AIRSHIP)) {
        badFactory->HoldBody(PRODUCT_AIRSHIP, badAirship, false,
                             AirshipReturnPoint(level, {badFactoryBody, badFactory}, *badAirship));
    }
}

orvel::StatePtr MechanicaState::TestEndOfLevel() {
    if (outcome == 0) {
        UpdatePurchaseButtons();
        return orvel::StatePtr();
    }
    badgeSprite = ShowLevelEnd(outcome, *hud, *hudSpriteManager, UI_FOLDER, *settings,
                               orvel::GlobalProperties());
    EndLevel();
    return orvel::StatePtr();
}

void MechanicaState::EndLevel() {
    gameOver = true;
    gameOverCountdown = GAME_OVER_TIME;
    music->FadeOut(GAME_OVER_FADE_MS);
}

// The match is decided by the frame in which a factory falls. When both fall
// in the same frame side 2's fall wins, whichever the frame heard of first:
// banner, progress and trigger all follow the outcome.
void MechanicaState::OnWatchedEvent(orvel::Watched* watched) {
    if (goodFactoryBody != nullptr && watched == static_cast<orvel::Watched*>(goodFactoryBody)) {
        goodFactoryBody = nullptr;
        goodFactory = nullptr;
        if (outcome == 0) {
            outcome = -1;
        }
    } else if (badFactoryBody != nullptr &&
               watched == static_cast<orvel::Watched*>(badFactoryBody)) {
        badFactoryBody = nullptr;
        badFactory = nullptr;
        if (!gameOver) {
            outcome = 1;
        }
    } else if (hoveredBody != nullptr && watched == static_cast<orvel::Watched*>(hoveredBody)) {
        Hover(nullptr);
    }
}

void MechanicaState::OnWatchedGoingAway(orvel::Watched* watched) {
    if (goodFactoryBody != nullptr && watched == static_cast<orvel::Watched*>(goodFactoryBody)) {
        goodFactoryBody = nullptr;
        goodFactory = nullptr;
    }
    if (badFactoryBody != nullptr && watched == static_cast<orvel::Watched*>(badFactoryBody)) {
        badFactoryBody = nullptr;
        badFactory = nullptr;
    }
    if (terrainBody != nullptr && watched == static_cast<orvel::Watched*>(terrainBody)) {
        terrainBody = nullptr;
    }
    if (hoveredBody != nullptr && watched == static_cast<orvel::Watched*>(hoveredBody)) {
        hoveredBody = nullptr;
    }
}

namespace {

// A unit's hit points and their maximum, both to the maximum times a factor.
void ScaleHitPoints(ComponentBody& unit, float factor) {
    const int32_t hitPoints = int32_t(float(unit.GetMaxHitPoints()) * factor);
    unit.SetHitPoints(hitPoints);
    unit.SetMaxHitPoints(hitPoints);
}

}  // namespace

void MechanicaState::ApplyDifficultyModifiers() {
    const DifficultyModifiers modifiers = ReadDifficultyModifiers(
        orvel::GlobalProperties(), mode.isTutorialLevel, mode.isSkirmishMode);
    FactoryComponent* const factories[2] = {goodFactory, badFactory};
    ComponentBody* const airships[2] = {goodAirship.get(), badAirship.get()};
    for (int side = 0; side < 2; ++side) {
        const SideModifiers& change = modifiers.sides[side];
        purchaseTimePerUnit[side] *= change.purchaseTime;
        if (change.depositTime != 1.0f) {
            FactoryComponent& factory = *factories[side];
            factory.SetTimeBetweenDeposits(factory.GetTimeBetweenDeposits() * change.depositTime);
        }
        if (change.scalesAirship && airships[side] != nullptr) {
            ScaleHitPoints(*airships[side], change.airshipHitPoints);
        }
    }
}

void MechanicaState::UpdateCamera() {
    if (goodAirship->IsAlive()) {
        goodAirshipMatrix = goodAirship->GetMatrix();
    }
    soundManager->SetViewCentre(WORLD_SCALE * goodAirshipMatrix.m[12]);
    scrollFraction = ScrollFraction(float(levelWidth), WORLD_SCALE * goodAirshipMatrix.m[12]);
}

void MechanicaState::Draw() {
    UpdateCamera();
    scenery->DrawBackgrounds(scrollFraction);
    glPushMatrix();
    glTranslatef(-ScrollOffset(float(levelWidth), scrollFraction), MINIMAP_HEIGHT, 0.0f);
    scenery->PlaceTiles(scrollFraction);
    glPushAttrib(GL_CURRENT_BIT);
    spriteManager->Draw();
    glPopAttrib();
    glPopMatrix();
    DrawHud();
}

void MechanicaState::DrawHud() {
    DrawMinimap(*world, terrainBody, levelWidth);
    hud->DrawMinimapFrame(MinimapWidth(levelWidth));
    const float fuel =
        goodAirship->IsAlive() && goodAirship->GetMaxHitPoints() > 0
            ? float(goodAirship->GetHitPoints()) / float(goodAirship->GetMaxHitPoints())
            : 0.0f;
    hudSpriteManager->Draw();
    // Over the top panel, whose bezel frames the gauge.
    hud->GetGasTank().Draw(fuel);
    if (paused && pauseMenu) {
        pauseMenu->Draw();
    }
    if (tutorialDialog->IsShowing()) {
        tutorialDialog->Draw();
    }
    if (cursorVisible) {
        hud->DrawCursor(mouseX, mouseY);
    }
}

void MechanicaState::UnloadTextures() {
    spriteManager->UnloadTextures();
    hudSpriteManager->UnloadTextures();
    scenery->UnloadTextures();
    hud->UnloadTextures();
    tutorialDialog->UnloadTextures();
    if (pauseMenu) {
        pauseMenu->UnloadTextures();
    }
}

void MechanicaState::ReloadTextures() {
    spriteManager->ReloadTextures();
    hudSpriteManager->ReloadTextures();
    scenery->ReloadTextures();
    hud->ReloadTextures();
    tutorialDialog->ReloadTextures();
    if (pauseMenu) {
        pauseMenu->ReloadTextures();
    }
    SetPlayClearColour();
}

void RegisterMechanicaState(TarnmooreStateMachineImpl& machine) {
    RegisterTutorialComponent();
    machine.RegisterStateClass(STATE_NAME, [](const StateArguments& arguments) {
        return std::make_shared<MechanicaState>(arguments.name);
    });
}
