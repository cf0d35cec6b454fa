/*
 * Runs the tutorial's scripted steps and the general hints as a component on a body. Each Update
 * clamps the frame time, advances the level and step timers and copies the owner's matrix. Once
 * the dialog is in the registry, it walks the script of tutorial levels 0 to 3, then the hints
 * when dialogs are enabled, then the level-number hints. Scripts are chains of guarded blocks: a
 * step shows when the dialog is idle, its mark is unset and its trigger holds, and showing it sets
 * the mark the next block waits on. Body searches share one snapshot per Update.
 */
#include "game/play/tutorial_component.h"

#include <algorithm>
#include <cmath>

#include "engine/core/attributes.h"
#include "engine/physics/body.h"
#include "engine/physics/mechanica.h"
#include "engine/sound/sound.h"
#include "game/play/tutorial_dialog.h"
#include "game/units/component_body.h"
#include "game/units/component_registry.h"
#include "game/units/components/magnet_component.h"
#include "game/units/components/sprite_component.h"
#include "game/units/components/turret_component.h"
#include "game/units/unit_message.h"
#include "game/units/unit_services.h"
#include "physics_sdk/phys.h"

namespace {
const PropertyKey KEY_DIALOG_PTR("TARNMOORE_GLOBALS_TutorialDialogPtr");
const PropertyKey KEY_LEVEL("TARNMOORE_CurrentLevel");
const PropertyKey KEY_TUTORIAL("isTutorialLevel");
const PropertyKey KEY_SETTINGS("TARNMOORE_Settings");
const PropertyKey KEY_HIGHEST_TUTORIAL("TARNMOORE_HighestTutorialLevelReached");
const PropertyKey KEY_ENEMY_BUY("enemyBuy");
const PropertyKey KEY_ENEMY_BUY_UNIT("enemyBuyUnit");
const PropertyKey KEY_STOPPED("BadVehicleStopped");
const PropertyKey KEY_STOPPED_X("BadVehicleStoppedAtX");
const PropertyKey KEY_STOPPED_Y("BadVehicleStoppedAtY");

const PropertyKey FACTORY("Static_Factory");
const PropertyKey ENGINEER("Engineer");
const PropertyKey INFANTRY("Infantry");
const PropertyKey TANK("Tank");
const PropertyKey AA_TURRET("Static_AntiAirTurret");
const PropertyKey ARTILLERY("Static_ArtilleryTurret");
const PropertyKey BUNKER("Static_Bunker");
const PropertyKey MOVING("moving");
const PropertyKey DYING("dying");
const PropertyKey DYING_ON_GROUND("dyingonground");
const PropertyKey SPLATTING("splatting");

// Caps the time added to levelTime and stepTime, so a long stall advances the script clocks by at
// most half a second.
const float MAX_FRAME_TIME = 0.5f;
// Reach along x around the owner's position, in the units of body matrices, that Find uses when a
// search asks for nearness.
const float NEAR_FACTORY = 6.0f;
const float NEAR_UNIT = 9.0f;
const float LOW_FUEL = 0.3f;
const float REFUELLED = 0.9f;
// The enemy tank's purchase index in the opponent's products.
const int TANK_PRODUCT = 2;

// A body's position, read from the translation entries of its 4x4 matrix.
float X(const orvel::Body& body) { return body.GetMatrix().m[12]; }
float Y(const orvel::Body& body) { return body.GetMatrix().m[13]; }

PropertyKey Id(const char* id) { return PropertyKey(id); }
}  // namespace

// The sound is optional. The offsets are given in pixels and divided by the world's scale, so with
// a scale of 30 an offset of 60 becomes 2 world units, matching the positions they are added to.
void TutorialComponent::Load(const orvel::PropertiesPtr& entry) {
    const PropertyKey soundKey("sound");
    if (entry->HasProperty(soundKey)) {
        soundName = PropertyKey::Intern(entry->GetString(soundKey));
        sound = CreateUnitSound(soundName);
    }
    const orvel::PointF airship = entry->GetPointF(PropertyKey("airshipOffset"));
    const orvel::PointF factory = entry->GetPointF(PropertyKey("factoryOffset"));
    const float scale = GetWorld()->GetScale();
    airshipOffsetX = airship.x / scale;
    airshipOffsetY = airship.y / scale;
    factoryOffsetX = factory.x / scale;
    factoryOffsetY = factory.y / scale;
}

// Each copy makes its own sound from the prototype's name, and only when the prototype had one.
// Both timers are copied as well.
void TutorialComponent::CopyFrom(const Component& prototype) {
    Component::CopyFrom(prototype);
    const TutorialComponent& other = static_cast<const TutorialComponent&>(prototype);
    soundName = other.soundName;
    if (other.sound) {
        sound = CreateUnitSound(soundName);
    }
    airshipOffsetX = other.airshipOffsetX;
    airshipOffsetY = other.airshipOffsetY;
    factoryOffsetX = other.factoryOffsetX;
    factoryOffsetY = other.factoryOffsetY;
    levelTime = other.levelTime;
    stepTime = other.stepTime;
}

// Reports only MESSAGE_DIE as handled and acts on no message.
bool TutorialComponent::HandleMessage(int id, intptr_t, void*) { return id == MESSAGE_DIE; }

std::shared_ptr<Component> TutorialComponent::Clone() const {
    return std::make_shared<TutorialComponent>();
}

// The order of the calls matters. The owner's matrix is copied before any script runs, because the
// scripts use a pointer into that copy as the sound position. The snapshot is cleared last, so the
// next Update reads a fresh body list.
void TutorialComponent::Update() {
    orvel::Attributes& registry = orvel::GlobalProperties();
    const float dt = std::min(GetFrameTime(), MAX_FRAME_TIME);
    const int level = registry.GetInt(KEY_LEVEL);
    levelTime += dt;
    stepTime += dt;
    ownerMatrix = GetOwner()->GetMatrix();
    const bool tutorial = registry.Contains(KEY_TUTORIAL) && registry.GetBool(KEY_TUTORIAL);
    // Until the dialog's pointer is in the registry, this returns early with the timers still
    // advanced, so waits such as levelTime > 4 may already have passed when the dialog first
    // appears.
    if (!dialog) {
        if (!registry.Contains(KEY_DIALOG_PTR)) {
            return;
        }
        dialog = registry.GetTutorialDialog(KEY_DIALOG_PTR);
    }
    // A tutorial-flagged level with a number outside 0 to 3 runs no script but still gets the
    // hints below.
    if (tutorial) {
        switch (level) {
            case 0:
                RunLevel0();
                break;
            case 1:
                RunLevel1();
                break;
            case 2:
                RunLevel2();
                break;
            case 3:
                RunLevel3();
                break;
            default:
                break;
        }
    }
    // The level-number hints run even when the dialogs setting is off.
    if (TutorialDialogsEnabled()) {
        RunHints(tutorial, level);
    }
    RunLevelNumberHints(level);
    bodies.clear();
    snapped = false;
}

// Steps run in a fixed chain: welcome, controls, go to the enemy factory, enemy factory, own
// factory, engineer bought, engineer died, magnet, carry to factory, and the factory reached. Only
// the splat step stands outside the chain.
void TutorialComponent::RunLevel0() {
    const float* atOwner = ownerMatrix.m;
    const float ownerX = ownerMatrix.m[12];
    const float ownerY = ownerMatrix.m[13];
    // The welcome resets stepTime, so the waits of the next two blocks count from it.
    if (!Marked("TUTORIAL_DIALOG_T0M0_Welcome") && !dialog->IsShowing() && levelTime > 4.0f) {
        ShowStep("TUTORIAL_DIALOG_T0M0_Welcome", 0.0f, 0.0f, false, atOwner);
        stepTime = 0.0f;
    }
    if (Marked("TUTORIAL_DIALOG_T0M0_Welcome") &&
        !Marked("TUTORIAL_DIALOG_T0M1_ControllingAirship") && !dialog->IsShowing()) {
        // Moving faster than 1.5 before the hint appears marks both the controls step and the
        // moved flag, so the controls hint is skipped. For example, moving 3 seconds after the
        // welcome leaves the next block waiting until stepTime passes 6.
        if (AbsVelocityX() > 1.5f) {
            Mark("TUTORIAL_DIALOG_T0M1_ControllingAirship");
            Mark("TUTORIAL_DIALOG_T0M1_5_HasMoved");
        }
        if (stepTime > 8.0f) {
            ShowStep("TUTORIAL_DIALOG_T0M1_ControllingAirship", ownerX + airshipOffsetX,
                     ownerY + airshipOffsetY, false, atOwner);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M1_ControllingAirship") &&
        !Marked("TUTORIAL_DIALOG_T0M2_GoToEnemyFactory") && !dialog->IsShowing()) {
        // When the controls hint did show, the player must move first. That movement restarts
        // stepTime, and the goal appears 6 seconds later.
        if (!Marked("TUTORIAL_DIALOG_T0M1_5_HasMoved")) {
            if (AbsVelocityX() > 1.5f) {
                Mark("TUTORIAL_DIALOG_T0M1_5_HasMoved");
                stepTime = 0.0f;
            }
        } else if (stepTime > 6.0f) {
            ShowStep("TUTORIAL_DIALOG_T0M2_GoToEnemyFactory", 0.0f, 0.0f, false, nullptr);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M2_GoToEnemyFactory") &&
        !Marked("TUTORIAL_DIALOG_T0M3_EnemyFactory") && !dialog->IsShowing()) {
        // The search matches a factory on any side but the owner's, and only when it lies within
        // NEAR_FACTORY of the owner.
        if (orvel::Body* factory = Find({false, GetOwnerTeam(), true, FACTORY, NEAR_FACTORY, {}})) {
            ShowStep("TUTORIAL_DIALOG_T0M3_EnemyFactory", X(*factory) + factoryOffsetX,
                     Y(*factory) + factoryOffsetY, false, atOwner);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M3_EnemyFactory") &&
        !Marked("TUTORIAL_DIALOG_T0M4_YourFactoryBuyEng") && !dialog->IsShowing()) {
        if (orvel::Body* factory =
                Find({false, GetOwnerTeam(), false, FACTORY, NEAR_FACTORY, {}})) {
            ShowStep("TUTORIAL_DIALOG_T0M4_YourFactoryBuyEng", X(*factory) + factoryOffsetX,
                     Y(*factory) + factoryOffsetY, false, atOwner);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M4_YourFactoryBuyEng") &&
        !Marked("TUTORIAL_DIALOG_T0M5_JustBoughtEng") && !dialog->IsShowing()) {
        // The engineer must be on the owner's side, within reach and in its moving state. The
        // general Objective hint is flagged as played so that RunHints does not repeat it.
        if (orvel::Body* engineer =
                Find({false, GetOwnerTeam(), false, ENGINEER, NEAR_UNIT, {MOVING}})) {
            ShowAtBody("TUTORIAL_DIALOG_T0M5_JustBoughtEng", *engineer, false);
            dialog->SetPlayed(Id("TUTORIAL_DIALOG_Objective"), 1);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M5_JustBoughtEng") &&
        !Marked("TUTORIAL_DIALOG_T0M6_EngineerDied") && !dialog->IsShowing()) {
        // Wherever he falls: a player gone home to refuel still learns
        // that walking fails and how the magnet lifts him.
        if (Find({false, GetOwnerTeam(), false, ENGINEER, -1.0f, {DYING, DYING_ON_GROUND}})) {
            ShowStep("TUTORIAL_DIALOG_T0M6_EngineerDied", 0.0f, 0.0f, false, atOwner);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M6_EngineerDied") && !Marked("TUTORIAL_DIALOG_T0M7_Magnet") &&
        !dialog->IsShowing()) {
        if (Find({false, GetOwnerTeam(), false, ENGINEER, NEAR_UNIT, {MOVING}})) {
            ShowStep("TUTORIAL_DIALOG_T0M7_Magnet", ownerX + airshipOffsetX,
                     ownerY - 3.0f + airshipOffsetY, false, atOwner);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T0M7_Magnet") && !Marked("TUTORIAL_DIALOG_T0M8_TakeEngToFactory") &&
        !dialog->IsShowing() && MagnetHoldsAny()) {
        ShowStep("TUTORIAL_DIALOG_T0M8_TakeEngToFactory", 0.0f, 0.0f, false, atOwner);
    }
    if (Marked("TUTORIAL_DIALOG_T0M8_TakeEngToFactory") &&
        !Marked("TUTORIAL_DIALOG_T0M9_ThereIsTheFactory") && !dialog->IsShowing() &&
        MagnetHolds(GetOwnerTeam(), ENGINEER)) {
        if (orvel::Body* factory = Find({false, GetOwnerTeam(), true, FACTORY, NEAR_FACTORY, {}})) {
            ShowStep("TUTORIAL_DIALOG_T0M9_ThereIsTheFactory", X(*factory) + factoryOffsetX,
                     Y(*factory) + factoryOffsetY, false, atOwner);
        }
    }
    // This step is not chained: any nearby splatting engineer triggers it once per level. Clearing
    // the carry step's mark lets "take him to the factory" show again for the next engineer.
    if (!Marked("TUTORIAL_DIALOG_T0M10_EngineerSplat") && !dialog->IsShowing()) {
        if (orvel::Body* engineer =
                Find({false, GetOwnerTeam(), false, ENGINEER, NEAR_UNIT, {SPLATTING}})) {
            ShowAtBody("TUTORIAL_DIALOG_T0M10_EngineerSplat", *engineer, false);
            dialog->UnmarkShownThisLevel(Id("TUTORIAL_DIALOG_T0M8_TakeEngToFactory"));
        }
    }
}

// Unlike level 0, several steps here are reached from more than one trigger and mark earlier
// steps, so a player who acts out of order skips what no longer applies.
void TutorialComponent::RunLevel1() {
    const float* atOwner = ownerMatrix.m;
    const int own = GetOwnerTeam();
    if (!Marked("TUTORIAL_DIALOG_T1M0_TakeEngToFactory") && !dialog->IsShowing() &&
        levelTime > 6.0f) {
        ShowStep("TUTORIAL_DIALOG_T1M0_TakeEngToFactory", 0.0f, 0.0f, false, atOwner);
        stepTime = 0.0f;
    }
    // An own engineer dying nearby points the player at any AA turret on side -1 (TEAM_BAD), or at
    // 0,0 when there is none. It also marks the opening step so that step never shows afterwards.
    if (!Marked("TUTORIAL_DIALOG_T1M1_AirTurretsBad") && !dialog->IsShowing() &&
        Find({false, own, false, ENGINEER, NEAR_UNIT, {DYING}})) {
        orvel::Body* turret = Find({false, -1, false, AA_TURRET, -1.0f, {}});
        ShowStep("TUTORIAL_DIALOG_T1M1_AirTurretsBad", turret ? X(*turret) : 0.0f,
                 turret ? Y(*turret) : 0.0f, false, atOwner);
        Mark("TUTORIAL_DIALOG_T1M0_TakeEngToFactory");
    }
    const bool lowFuel = HitPointRatio() < LOW_FUEL;
    if (!Marked("TUTORIAL_DIALOG_Refuelling") && !dialog->IsShowing() && lowFuel) {
        // The last argument is true, so 600,580 is taken as a screen position rather than a world
        // position.
        ShowStep("TUTORIAL_DIALOG_Refuelling", 600.0f, 580.0f, true, atOwner);
    }
    if (Marked("TUTORIAL_DIALOG_Refuelling") && !Marked("TUTORIAL_DIALOG_Refuelling2") &&
        !dialog->IsShowing() && lowFuel) {
        if (orvel::Body* factory = Find({false, own, false, FACTORY, NEAR_UNIT, {}})) {
            ShowStep("TUTORIAL_DIALOG_Refuelling2", X(*factory) + factoryOffsetX,
                     Y(*factory) + factoryOffsetY, false, atOwner);
        }
    }
    // Remembers that fuel ran low at least once this level; from then on, the infantry step waits
    // until the ratio is back to 0.9.
    if (!Marked("TUTORIAL_DIALOG_T1M_GasTankHasFlashed") && lowFuel) {
        Mark("TUTORIAL_DIALOG_T1M_GasTankHasFlashed");
    }
    // Shown only at the player's own factory: either fuel never ran low, or it has been refilled
    // to REFUELLED.
    if (Marked("TUTORIAL_DIALOG_T1M1_AirTurretsBad") &&
        !Marked("TUTORIAL_DIALOG_T1M1A_BuyInfantry") && !dialog->IsShowing() &&
        (!Marked("TUTORIAL_DIALOG_T1M_GasTankHasFlashed") || HitPointRatio() >= REFUELLED) &&
        Find({false, own, false, FACTORY, NEAR_UNIT, {}})) {
        ShowStep("TUTORIAL_DIALOG_T1M1A_BuyInfantry", 0.0f, 0.0f, false, atOwner);
    }
    if (!Marked("TUTORIAL_DIALOG_T1M2_InfantryWatch") && !dialog->IsShowing()) {
        if (orvel::Body* infantry = Find({false, own, false, INFANTRY, NEAR_UNIT, {MOVING}})) {
            ShowAtBody("TUTORIAL_DIALOG_T1M2_InfantryWatch", *infantry, false);
            // Seeing infantry on the move means the opening step is no longer needed.
            Mark("TUTORIAL_DIALOG_T1M0_TakeEngToFactory");
        }
    }
    if (!Marked("TUTORIAL_DIALOG_T1M3_TurretDeadMakeEng") && !dialog->IsShowing()) {
        // A turret of team 0 (TEAM_NONE) nearby means the enemy turret has fallen. This step
        // stands in for the infantry and turret warnings, so both are marked.
        if (orvel::Body* turret = Find({false, 0, false, AA_TURRET, NEAR_UNIT, {}})) {
            ShowAtBody("TUTORIAL_DIALOG_T1M3_TurretDeadMakeEng", *turret, false);
            Mark("TUTORIAL_DIALOG_T1M2_InfantryWatch");
            Mark("TUTORIAL_DIALOG_T1M1_AirTurretsBad");
        }
    }
    if ((Marked("TUTORIAL_DIALOG_T1M3_TurretDeadMakeEng") ||
         Marked("TUTORIAL_DIALOG_T1M5_TookTheTurret")) &&
        !Marked("TUTORIAL_DIALOG_T1M4_TakeEngToFactory2") && !dialog->IsShowing()) {
        // The engineer already manning the player's own AA turret is left out of the search, so
        // the hint points at a different engineer who still has to be carried.
        const orvel::Body* gunner = nullptr;
        if (orvel::Body* turret = Find({false, own, false, AA_TURRET, -1.0f, {}})) {
            if (ComponentBody* unit = dynamic_cast<ComponentBody*>(turret)) {
                if (auto* turretComponent = dynamic_cast<TurretComponent*>(
                        unit->GetComponent(PropertyKey("TurretComponent")))) {
                    gunner = turretComponent->GetGunner();
                }
            }
        }
        // This loop uses Matches directly instead of Find, because Find offers no way to exclude a
        // body.
        const Search engineers{false, own, false, ENGINEER, NEAR_UNIT, {MOVING}};
        TakeSnapshot();
        for (const auto& body : bodies) {
            if (Matches(*body, engineers, gunner)) {
                ShowAtBody("TUTORIAL_DIALOG_T1M4_TakeEngToFactory2", *body, false);
                break;
            }
        }
    }
    // Shown whenever a turret on the owner's side is within reach, whatever step came before it.
    if (!Marked("TUTORIAL_DIALOG_T1M5_TookTheTurret") && !dialog->IsShowing()) {
        if (orvel::Body* turret = Find({false, own, false, AA_TURRET, NEAR_UNIT, {}})) {
            ShowAtBody("TUTORIAL_DIALOG_T1M5_TookTheTurret", *turret, false);
        }
    }
}

// This walks the artillery lesson: the gun shoots infantry, carrying a soldier by magnet past it,
// the gun falling, and taking it over.
void TutorialComponent::RunLevel2() {
    const float* atOwner = ownerMatrix.m;
    const int own = GetOwnerTeam();
    // The steps on carrying a soldier past the gun hold only while it is
    // manned: a turret that has fallen or changed sides shells no one.
    const bool gunManned = Find({false, -1, false, ARTILLERY, -1.0f, {}}) != nullptr;
    if (!Marked("TUTORIAL_DIALOG_T2M0_GroundTurretInf") && !dialog->IsShowing() &&
        levelTime > 4.0f) {
        if (orvel::Body* turret = Find({false, -1, false, ARTILLERY, -1.0f, {}})) {
            ShowAtBody("TUTORIAL_DIALOG_T2M0_GroundTurretInf", *turret, false);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T2M0_GroundTurretInf") &&
        !Marked("TUTORIAL_DIALOG_T2M1_WatchInfantry") && !dialog->IsShowing()) {
        if (orvel::Body* infantry = Find({false, own, false, INFANTRY, NEAR_UNIT, {MOVING}})) {
            ShowAtBody("TUTORIAL_DIALOG_T2M1_WatchInfantry", *infantry, false);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T2M1_WatchInfantry") &&
        !Marked("TUTORIAL_DIALOG_T2M2_InfantryShot") && !dialog->IsShowing()) {
        // Wherever he falls: a player who waits at home still learns how
        // to carry the next soldier past the gun.
        if (gunManned && Find({false, own, false, INFANTRY, -1.0f, {DYING_ON_GROUND}})) {
            ShowStep("TUTORIAL_DIALOG_T2M2_InfantryShot", 0.0f, 0.0f, false, atOwner);
        }
    }
    // While a soldier of the owner's side hangs from the magnet, the step that appears depends on
    // whether the gun is within reach. Seeing it shows the near step, placed 1 and 0.5 from the
    // gun with sound at the gun, and also marks the far step so it never comes later. Otherwise
    // the far step is shown once.
    if (gunManned && Marked("TUTORIAL_DIALOG_T2M2_InfantryShot") &&
        !Marked("TUTORIAL_DIALOG_T2M5_MagdInfCanSeeTurr") && !dialog->IsShowing() &&
        MagnetHolds(own, INFANTRY)) {
        if (orvel::Body* turret = Find({false, -1, false, ARTILLERY, NEAR_UNIT, {}})) {
            ShowStep("TUTORIAL_DIALOG_T2M5_MagdInfCanSeeTurr", X(*turret) + 1.0f, Y(*turret) + 0.5f,
                     false, turret->GetMatrix().m);
            Mark("TUTORIAL_DIALOG_T2M4_MagdInfNoSeeTurr");
        } else if (!Marked("TUTORIAL_DIALOG_T2M4_MagdInfNoSeeTurr")) {
            ShowStep("TUTORIAL_DIALOG_T2M4_MagdInfNoSeeTurr", 0.0f, 0.0f, false, atOwner);
        }
    }
    // An artillery piece of team 0 nearby is taken as the dead gun.
    if (!Marked("TUTORIAL_DIALOG_T2M7_TurretDead") && !dialog->IsShowing()) {
        if (orvel::Body* turret = Find({false, 0, false, ARTILLERY, NEAR_UNIT, {}})) {
            ShowAtBody("TUTORIAL_DIALOG_T2M7_TurretDead", *turret, false);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T2M7_TurretDead") && !Marked("TUTORIAL_DIALOG_T2M8_GotTurret") &&
        !dialog->IsShowing()) {
        // The gun now on side 1 (TEAM_GOOD) completes the lesson and sets the registry's enemyBuy,
        // which lets the opponent buy again.
        if (orvel::Body* turret = Find({false, 1, false, ARTILLERY, NEAR_UNIT, {}})) {
            ShowAtBody("TUTORIAL_DIALOG_T2M8_GotTurret", *turret, false);
            orvel::GlobalProperties().SetBool(KEY_ENEMY_BUY, true);
        }
    }
}

// The bunker steps come first in a fixed order. After them, the enemy is made to buy a tank, and
// the steps follow that tank to the bunker and its death.
void TutorialComponent::RunLevel3() {
    const float* atOwner = ownerMatrix.m;
    orvel::Attributes& registry = orvel::GlobalProperties();
    const char* bunkerSteps[] = {"TUTORIAL_DIALOG_T3M0_EnemyBunker",
                                 "TUTORIAL_DIALOG_T3M1_NeutralBunker",
                                 "TUTORIAL_DIALOG_T3M2_FriendlyBunker"};
    const int bunkerTeams[] = {-1, 0, 1};
    // Each bunker step waits for the one before it. Once one shows, the dialog is busy, so later
    // entries in the same pass are skipped until the next frame.
    for (int i = 0; i < 3; ++i) {
        if (Marked(bunkerSteps[i]) || (i > 0 && !Marked(bunkerSteps[i - 1])) ||
            dialog->IsShowing() || levelTime <= 4.0f) {
            continue;
        }
        if (orvel::Body* bunker = Find({false, bunkerTeams[i], false, BUNKER, -1.0f, {}})) {
            ShowAtBody(bunkerSteps[i], *bunker, false);
        }
    }
    // While the tank steps are unfinished and no side -1 tank exists anywhere, the registry's
    // enemyBuyUnit is set to TANK_PRODUCT each frame. This keeps a new tank coming after one is
    // lost.
    if (Marked("TUTORIAL_DIALOG_T3M2_FriendlyBunker") &&
        !(Marked("TUTORIAL_DIALOG_T3M3_EnemyTank") && Marked("TUTORIAL_DIALOG_T3M4_TankAtBunker") &&
          Marked("TUTORIAL_DIALOG_T3M5_TankDies")) &&
        !Find({false, -1, false, TANK, -1.0f, {}})) {
        registry.SetInt(KEY_ENEMY_BUY_UNIT, TANK_PRODUCT);
    }
    if (Marked("TUTORIAL_DIALOG_T3M2_FriendlyBunker") &&
        !Marked("TUTORIAL_DIALOG_T3M3_EnemyTank") && !dialog->IsShowing()) {
        if (orvel::Body* tank = Find({false, -1, false, TANK, NEAR_UNIT, {}})) {
            ShowAtBody("TUTORIAL_DIALOG_T3M3_EnemyTank", *tank, false);
        }
    }
    // Reacts to the registry's stop report for the enemy vehicle. The report is erased only when
    // it lies within NEAR_UNIT of the owner's x, so a stop far away waits until the owner comes
    // close.
    if (Marked("TUTORIAL_DIALOG_T3M3_EnemyTank") && !Marked("TUTORIAL_DIALOG_T3M4_TankAtBunker") &&
        !dialog->IsShowing() && registry.Contains(KEY_STOPPED)) {
        const float x = registry.GetFloat(KEY_STOPPED_X);
        const float y = registry.GetFloat(KEY_STOPPED_Y);
        if (std::fabs(x - GetOwner()->GetMatrix().m[12]) < NEAR_UNIT) {
            registry.Erase(KEY_STOPPED);
            registry.Erase(KEY_STOPPED_X);
            registry.Erase(KEY_STOPPED_Y);
            ShowStep("TUTORIAL_DIALOG_T3M4_TankAtBunker", x, y, false, atOwner);
        }
    }
    if (Marked("TUTORIAL_DIALOG_T3M4_TankAtBunker") && !Marked("TUTORIAL_DIALOG_T3M5_TankDies") &&
        !dialog->IsShowing()) {
        // The tank dying on the ground nearby ends the lesson, and the opponent is allowed to buy
        // again.
        if (orvel::Body* tank = Find({false, -1, false, TANK, NEAR_UNIT, {DYING_ON_GROUND}})) {
            ShowAtBody("TUTORIAL_DIALOG_T3M5_TankDies", *tank, false);
            registry.SetBool(KEY_ENEMY_BUY, true);
        }
    }
}

// Hints are flagged as played through the dialog's played flags, not its per-level marks. The
// Objective and Welcome hints depend on the highest tutorial level reached, read from the settings
// properties.
void TutorialComponent::RunHints(bool tutorial, int level) {
    const float* atOwner = ownerMatrix.m;
    const int own = GetOwnerTeam();
    const bool tutorialLevel1 = tutorial && level == 1;
    orvel::Attributes& registry = orvel::GlobalProperties();
    const int highestTutorial = registry.GetProperties(KEY_SETTINGS)->GetInt(KEY_HIGHEST_TUTORIAL);
    if (!Played("TUTORIAL_DIALOG_LongTimeToWin") && !dialog->IsShowing() && levelTime > 180.0f) {
        ShowHint("TUTORIAL_DIALOG_LongTimeToWin", "TUTORIAL_DIALOG_LongTimeToWin", 0.0f, 0.0f,
                 false, atOwner);
    }
    const bool lowFuel = HitPointRatio() < LOW_FUEL;
    // Tutorial level 1 is left out because RunLevel1 shows the same refuelling dialogs as marked
    // steps.
    if (!Played("TUTORIAL_DIALOG_Refuelling") && !dialog->IsShowing() && !tutorialLevel1 &&
        lowFuel) {
        ShowHint("TUTORIAL_DIALOG_Refuelling", "TUTORIAL_DIALOG_Refuelling", 600.0f, 580.0f, true,
                 atOwner);
    }
    if (!Played("TUTORIAL_DIALOG_Refuelling2") && Played("TUTORIAL_DIALOG_Refuelling") &&
        !dialog->IsShowing() && !tutorialLevel1 && lowFuel) {
        if (orvel::Body* factory = Find({false, own, false, FACTORY, NEAR_UNIT, {}})) {
            ShowHint("TUTORIAL_DIALOG_Refuelling2", "TUTORIAL_DIALOG_Refuelling2",
                     X(*factory) + factoryOffsetX, Y(*factory) + factoryOffsetY, false, atOwner);
        }
    }
    // A player who has reached any tutorial beyond level 0 gets this flagged as played without
    // seeing it. Anyone else sees it at a moving engineer of their own side nearby.
    if (!Played("TUTORIAL_DIALOG_Objective") && !dialog->IsShowing() && !tutorial) {
        if (highestTutorial > 0) {
            dialog->SetPlayed(Id("TUTORIAL_DIALOG_Objective"), 1);
        } else if (orvel::Body* engineer =
                       Find({false, own, false, ENGINEER, NEAR_UNIT, {MOVING}})) {
            ShowAtBody("TUTORIAL_DIALOG_Objective", *engineer, true);
        }
    }
    // Each pair is a hint id and the object type that triggers it. These searches match any side,
    // and the team field is ignored.
    const char* bunkerHints[][2] = {{"TUTORIAL_DIALOG_MagnetBunker", "Static_MagnetBunker"},
                                    {"TUTORIAL_DIALOG_FanBunker", "Static_FanBunker"}};
    for (const auto& hint : bunkerHints) {
        if (!Played(hint[0]) && !dialog->IsShowing()) {
            if (orvel::Body* bunker = Find({true, 0, false, PropertyKey(hint[1]), NEAR_UNIT, {}})) {
                ShowAtBody(hint[0], *bunker, true);
            }
        }
    }
    if (!Played("TUTORIAL_DIALOG_Welcome") && !dialog->IsShowing() && !tutorial &&
        levelTime > 4.0f) {
        // Two texts share the single flag TUTORIAL_DIALOG_Welcome, so once either has shown,
        // neither shows again.
        ShowHint(
            highestTutorial > 0 ? "TUTORIAL_DIALOG_Welcome" : "TUTORIAL_DIALOG_WelcomeNoTutorial",
            "TUTORIAL_DIALOG_Welcome", 0.0f, 0.0f, false, atOwner);
    }
}

// Level numbers 11 and 13 each get one step, 4 seconds into the level, whether or not the level is
// flagged as a tutorial.
void TutorialComponent::RunLevelNumberHints(int level) {
    const char* ids[] = {"TUTORIAL_DIALOG_NoTanks", "TUTORIAL_DIALOG_NoInfantry"};
    const int levels[] = {11, 13};
    for (int i = 0; i < 2; ++i) {
        if (!Marked(ids[i]) && !dialog->IsShowing() && level == levels[i] && levelTime > 4.0f) {
            ShowStep(ids[i], 0.0f, 0.0f, false, ownerMatrix.m);
        }
    }
}

// Copies the world's body list at most once per Update; later searches in the same frame reuse it.
// Bodies made or removed after the copy are not seen until the next frame.
void TutorialComponent::TakeSnapshot() {
    if (!snapped) {
        GetWorld()->CopyBodyList(bodies);
        snapped = true;
    }
}

// Returns the first match in the snapshot's order, or null when nothing matches.
orvel::Body* TutorialComponent::Find(const Search& search) {
    TakeSnapshot();
    for (const auto& body : bodies) {
        if (Matches(*body, search, nullptr)) {
            return body.get();
        }
    }
    return nullptr;
}

// Conditions are tested in turn: side, object type, the excluded body, horizontal reach, then
// sprite state.
bool TutorialComponent::Matches(const orvel::Body& body, const Search& search,
                                const orvel::Body* excluded) const {
    // With otherTeam false, the body's team must equal search.team. With it true, the team must
    // differ. For example, team 1 with otherTeam true rejects a body of team 1 and accepts one of
    // team -1 or 0.
    if (!search.anyTeam && (body.GetTeam() == search.team) == search.otherTeam) {
        return false;
    }
    // An empty type key matches every object name.
    if (search.type != PropertyKey() && body.GetObjectName() != search.type) {
        return false;
    }
    if (&body == excluded) {
        return false;
    }
    // A negative reach such as -1 switches the distance test off. Otherwise only the x distance
    // from the owner counts, inclusive at both ends.
    if (search.near >= 0.0f) {
        const float ownerX = GetOwner()->GetMatrix().m[12];
        const float x = X(body);
        if (x < ownerX - search.near || x > ownerX + search.near) {
            return false;
        }
    }
    // When states are requested, a body without a SpriteComponent never matches. A body with one
    // matches if its current state name is any of those listed.
    if (search.states.empty()) {
        return true;
    }
    const ComponentBody* unit = dynamic_cast<const ComponentBody*>(&body);
    const SpriteComponent* sprite = unit ? dynamic_cast<const SpriteComponent*>(
                                               unit->GetComponent(PropertyKey("SpriteComponent")))
                                         : nullptr;
    if (!sprite) {
        return false;
    }
    return std::find(search.states.begin(), search.states.end(), sprite->GetStateName()) !=
           search.states.end();
}

// False when the owner has no MagnetComponent. Otherwise true if any held body has both the given
// team and the given object name.
bool TutorialComponent::MagnetHolds(int team, PropertyKey type) const {
    const auto* magnet =
        dynamic_cast<MagnetComponent*>(GetOwner()->GetComponent(PropertyKey("MagnetComponent")));
    if (!magnet) {
        return false;
    }
    for (const ComponentBody* held : magnet->GetHeldBodies()) {
        if (held->GetTeam() == team && held->GetObjectName() == type) {
            return true;
        }
    }
    return false;
}

bool TutorialComponent::MagnetHoldsAny() const {
    const auto* magnet =
        dynamic_cast<MagnetComponent*>(GetOwner()->GetComponent(PropertyKey("MagnetComponent")));
    return magnet && !magnet->GetHeldBodies().empty();
}

// The magnitude of the owner's horizontal velocity, read from its physics body.
float TutorialComponent::AbsVelocityX() const {
    float velocity[3] = {};
    PhysBodyGetVelocity(GetOwner()->GetPhysBody(), velocity);
    return std::fabs(velocity[0]);
}

// This ratio stands in for fuel in the checks against LOW_FUEL and REFUELLED.
float TutorialComponent::HitPointRatio() const {
    return static_cast<float>(GetOwner()->GetHitPoints()) /
           static_cast<float>(GetOwner()->GetMaxHitPoints());
}

// Per-level marks and played flags are kept by the dialog under the same interned ids. Marked and
// Mark read and set the marks; Played reads the played flags.
bool TutorialComponent::Marked(const char* id) const { return dialog->WasShownThisLevel(Id(id)); }

void TutorialComponent::Mark(const char* id) { dialog->MarkShownThisLevel(Id(id)); }

bool TutorialComponent::Played(const char* id) const { return dialog->IsPlayed(Id(id)); }

// A step sets its per-level mark under its own id. The sound plays only when this component has
// one and a position is given.
void TutorialComponent::ShowStep(const char* id, float x, float y, bool screen,
                                 const float* soundAt) {
    dialog->Show(Id(id), x, y, screen);
    Mark(id);
    if (sound && soundAt) {
        sound->PlayAt(soundAt);
    }
}

// A hint records its played flag under `flag`, which may differ from the id shown, as with the two
// welcome texts.
void TutorialComponent::ShowHint(const char* id, const char* flag, float x, float y, bool screen,
                                 const float* soundAt) {
    dialog->Show(Id(id), x, y, screen);
    dialog->SetPlayed(Id(flag), 1);
    if (sound && soundAt) {
        sound->PlayAt(soundAt);
    }
}

// Places the dialog at the body's position and plays the sound there, as a hint when `hint` is
// true and as a step otherwise.
void TutorialComponent::ShowAtBody(const char* id, orvel::Body& body, bool hint) {
    const orvel::Matrix4 matrix = body.GetMatrix();
    if (hint) {
        ShowHint(id, id, matrix.m[12], matrix.m[13], false, matrix.m);
    } else {
        ShowStep(id, matrix.m[12], matrix.m[13], false, matrix.m);
    }
}

// Registers the component with the component registry under the name "TutorialComponent".
void RegisterTutorialComponent() {
    ComponentRegistry::Instance().Register<TutorialComponent>("TutorialComponent");
}
