/*
 * Exercises phMaterialPairs, the table that holds one material record per pair of material groups.
 * It also covers the free functions applied to a pair for one touching pair, in this order: begin,
 * copy into a contact, process, end. Group 0 exists from construction, and each new group gets a
 * pair with itself and with every earlier group. A lookup finds the same record whichever order
 * the two ids come in, and the setters clamp their values and ignore ids that have no pair. The
 * callback tests reach their log through a global pointer, because the callbacks are plain
 * function pointers with no context argument.
 */
#include "dynamics/material.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// With n groups there are n (n + 1) / 2 pairs: 1 group gives 1 pair, 2 groups give 3.
TEST(MaterialPairs, GroupsGetAPairWithEveryEarlierGroupAndThemselves) {
    phMaterialPairs pairs;
    EXPECT_EQ(pairs.GroupCount(), 1);
    EXPECT_EQ(pairs.PairCount(), 1u);
    EXPECT_EQ(pairs.CreateGroup(), 1);
    EXPECT_EQ(pairs.PairCount(), 3u);
    EXPECT_NE(pairs.Find(1, 0), nullptr);
    EXPECT_NE(pairs.Find(1, 1), nullptr);
    for (int i = 2; i < 8; ++i) {
        EXPECT_EQ(pairs.CreateGroup(), i);
    }
    // n groups have n (n + 1) / 2 pairs, all distinct.
    EXPECT_EQ(pairs.PairCount(), 36u);
    for (int a = 0; a < 8; ++a) {
        for (int b = 0; b < 8; ++b) {
            ASSERT_NE(pairs.Find(a, b), nullptr);
            EXPECT_EQ(pairs.Find(a, b), pairs.Find(b, a));
            if (a != b) {
                EXPECT_NE(pairs.Find(a, b), pairs.Find(a, a));
            }
        }
    }
    // The larger id goes in the high 16 bits and the smaller in the low 16, so both argument
    // orders give 7 × 65536 + 3 = 458755.
    EXPECT_EQ(phMaterialPairs::PairKey(3, 7), (7u << 16) + 3u);
    EXPECT_EQ(phMaterialPairs::PairKey(7, 3), (7u << 16) + 3u);
}

TEST(MaterialPairs, NewPairsHoldTheDefaults) {
    phMaterialPairs pairs;
    const phMaterial* pair = pairs.Find(0, 0);
    ASSERT_NE(pair, nullptr);
    EXPECT_FLOAT_EQ(pair->softness, 0.1f);
    EXPECT_FLOAT_EQ(pair->elasticity, 0.4f);
    EXPECT_FLOAT_EQ(pair->staticFriction[0], 0.9f);
    EXPECT_FLOAT_EQ(pair->staticFriction[1], 0.9f);
    EXPECT_FLOAT_EQ(pair->kineticFriction[0], 0.5f);
    EXPECT_FLOAT_EQ(pair->kineticFriction[1], 0.5f);
    EXPECT_EQ(pair->flags, kMaterialCollidable | kMaterialFriction0 | kMaterialFriction1);
    EXPECT_EQ(pair->beginCallback, nullptr);
    EXPECT_EQ(pair->userData, nullptr);
}

// RemoveAll drops groups 1 and 2 and rebuilds pair (0, 0) with its defaults, so the elasticity of
// 1.5 set before it is gone, and the next group created is numbered 1 again.
TEST(MaterialPairs, RemoveAllStartsAgainFromTheDefaultGroup) {
    phMaterialPairs pairs;
    pairs.CreateGroup();
    pairs.CreateGroup();
    pairs.SetElasticity(0, 0, 1.5f);
    pairs.RemoveAll();
    EXPECT_EQ(pairs.GroupCount(), 1);
    EXPECT_EQ(pairs.PairCount(), 1u);
    EXPECT_EQ(pairs.Find(1, 0), nullptr);
    EXPECT_FLOAT_EQ(pairs.Find(0, 0)->elasticity, 0.4f);
    EXPECT_EQ(pairs.CreateGroup(), 1);
}

TEST(MaterialPairs, SettersWithIdsThatHaveNoPairDoNothing) {
    phMaterialPairs pairs;
    pairs.CreateGroup();
    // The ids cover negatives, one past the last group (2 when only 0 and 1 exist), one far past
    // it, and values outside 16 bits that PairKey could fold onto a real pair.
    const int bad[][2] = {{-1, 0}, {0, -1}, {2, 0}, {1, 5}, {70000, 0}, {-65536, 0}, {65536, 1}};
    for (const auto& ids : bad) {
        EXPECT_EQ(pairs.Find(ids[0], ids[1]), nullptr) << ids[0] << ", " << ids[1];
        // Every setter gets values unlike the defaults, so a write to any real pair would show in
        // the loop below.
        pairs.SetCollidable(ids[0], ids[1], 0);
        pairs.SetCollisionCallback(ids[0], ids[1], nullptr, nullptr, nullptr, nullptr);
        pairs.SetFriction(ids[0], ids[1], 1.0f, 1.0f);
        pairs.SetElasticity(ids[0], ids[1], 1.0f);
        pairs.SetSoftness(ids[0], ids[1], 1.0f);
    }
    // Id 65536 would alias id 0 in the key of a pair with id 1.
    for (int a = 0; a < 2; ++a) {
        for (int b = 0; b < 2; ++b) {
            const phMaterial* pair = pairs.Find(a, b);
            EXPECT_EQ(pair->flags, kMaterialCollidable | kMaterialFriction0 | kMaterialFriction1);
            EXPECT_FLOAT_EQ(pair->elasticity, 0.4f);
            EXPECT_FLOAT_EQ(pair->softness, 0.1f);
            EXPECT_FLOAT_EQ(pair->staticFriction[0], 0.9f);
        }
    }
}

TEST(MaterialPairs, ClampsOfTheSetters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct FrictionCase {
        float staticIn, kineticIn;
        float staticOut, kineticOut;
        bool frictionOn;
    };
    // The rules the cases trace: signs are dropped, static is raised to kinetic, both are capped
    // at 2 and kinetic is floored at 0.01. A static coefficient of 0.005 or NaN turns both
    // friction flags off and keeps the stored 0.9 and 0.5. A NaN kinetic coefficient is floored to
    // 0.01 and friction stays on.
    const FrictionCase friction[] = {
        {0.5f, 0.8f, 0.8f, 0.8f, true},  // static raised to kinetic
        {0.6f, 0.3f, 0.6f, 0.3f, true},    {-0.6f, -0.3f, 0.6f, 0.3f, true},  // magnitudes
        {5.0f, 3.0f, 2.0f, 2.0f, true},                                       // both capped at 2
        {0.5f, 0.001f, 0.5f, 0.01f, true},  // kinetic at least 0.01
        {0.005f, 0.3f, 0.9f, 0.5f, false},  // off, coefficients kept
        {nan, 0.3f, 0.9f, 0.5f, false},    {0.5f, nan, 0.5f, 0.01f, true},
    };
    for (const FrictionCase& c : friction) {
        // Each case gets a fresh table, so it starts from the defaults and no earlier case leaks
        // into it.
        phMaterialPairs pairs;
        pairs.SetFriction(0, 0, c.staticIn, c.kineticIn);
        const phMaterial* pair = pairs.Find(0, 0);
        for (int i = 0; i < 2; ++i) {
            EXPECT_FLOAT_EQ(pair->staticFriction[i], c.staticOut)
                << c.staticIn << ", " << c.kineticIn;
            EXPECT_FLOAT_EQ(pair->kineticFriction[i], c.kineticOut)
                << c.staticIn << ", " << c.kineticIn;
        }
        const uint32_t both = kMaterialFriction0 | kMaterialFriction1;
        EXPECT_EQ(pair->flags & both, c.frictionOn ? both : 0u) << c.staticIn;
        // Friction settings never touch the collidable flag, not even when they switch friction
        // off.
        EXPECT_TRUE(pair->flags & kMaterialCollidable);
    }

    struct ValueCase {
        float in, elasticity, softness;
    };
    // Elasticity and softness share a floor of 0.01, which also catches 0, negatives and NaN.
    // Elasticity is capped at 2 and softness at 1, so an input of 1.5 gives 1.5 and 1.0.
    const ValueCase values[] = {
        {0.5f, 0.5f, 0.5f}, {0.0f, 0.01f, 0.01f}, {-3.0f, 0.01f, 0.01f},
        {1.5f, 1.5f, 1.0f}, {9.0f, 2.0f, 1.0f},   {nan, 0.01f, 0.01f},
    };
    for (const ValueCase& c : values) {
        phMaterialPairs pairs;
        pairs.SetElasticity(0, 0, c.in);
        pairs.SetSoftness(0, 0, c.in);
        EXPECT_FLOAT_EQ(pairs.Find(0, 0)->elasticity, c.elasticity) << c.in;
        EXPECT_FLOAT_EQ(pairs.Find(0, 0)->softness, c.softness) << c.in;
    }
}

TEST(MaterialPairs, CollidableFlagAndCallbacksBelongToOnePair) {
    phMaterialPairs pairs;
    pairs.CreateGroup();
    int user = 0;
    // The flag is set through (1, 0) and read through (0, 1): both orders reach one record, while
    // pairs (0, 0) and (1, 1) keep their flag.
    pairs.SetCollidable(1, 0, 0);
    pairs.SetCollisionCallback(0, 1, &user, nullptr, nullptr, nullptr);
    EXPECT_FALSE(pairs.Find(0, 1)->flags & kMaterialCollidable);
    EXPECT_EQ(pairs.Find(1, 0)->userData, &user);
    EXPECT_TRUE(pairs.Find(0, 0)->flags & kMaterialCollidable);
    EXPECT_TRUE(pairs.Find(1, 1)->flags & kMaterialCollidable);
    // Any nonzero value, here 7, counts as collidable.
    pairs.SetCollidable(0, 1, 7);
    EXPECT_TRUE(pairs.Find(0, 1)->flags & kMaterialCollidable);
}

namespace {

// What the callbacks saw, and what they answer.
struct CallbackLog {
    int begins = 0;
    int processes = 0;
    int ends = 0;
    // The value Begin returns; 0 refuses the pair.
    int beginAnswer = 1;
    // The value Process returns; 0 drops the contact point.
    int processAnswer = 1;
    // When set, Process clears the collidable flag of the record it is handed.
    bool clearCollidable = false;
    // The first body Begin last received, compared with the one TouchOnce passed.
    PhysBody* body0 = nullptr;
};

// Each case points this at its own log before touching and resets it to null afterwards. The
// callbacks dereference it unchecked, so it must be set whenever they can run.
CallbackLog* g_callbackLog = nullptr;

int Begin(PhysMaterial*, PhysBody* body0, PhysBody*) {
    ++g_callbackLog->begins;
    g_callbackLog->body0 = body0;
    return g_callbackLog->beginAnswer;
}

int Process(PhysMaterial* material, PhysContact*) {
    ++g_callbackLog->processes;
    // The handle is treated as the phMaterial record it came from; clearing its flag is expected
    // to drop the point while the pair keeps its own flag.
    phMaterial* record = reinterpret_cast<phMaterial*>(material);
    if (g_callbackLog->clearCollidable) {
        record->flags &= ~kMaterialCollidable;
    }
    return g_callbackLog->processAnswer;
}

void End(PhysMaterial*) { ++g_callbackLog->ends; }

// The narrow phase's use of a pair for one touching pair with one contact
// point: returns whether the point was kept.
bool TouchOnce(phMaterialPairs& pairs, PhysBody* body0, PhysBody* body1) {
    phMaterial& pair = *pairs.Find(0, 1);
    // A refused begin, or a pair that is not collidable, returns before any process or end call,
    // as the "refused by begin" and "pair not collidable" counts require.
    if (!phMaterialBeginContact(pair, 1.0f / 60.0f, body0, body1)) {
        return false;
    }
    phMaterial contact;
    // The contact starts as a copy of the pair's values, so a callback that changes it leaves the
    // pair alone.
    phMaterialCopyFromPair(contact, pair);
    const bool kept = phMaterialProcessContact(pair, contact, nullptr);
    // End runs even when the point was dropped; the cases expect one end call whenever begin
    // accepted.
    phMaterialEndContact(pair);
    return kept;
}

}  // namespace

TEST(MaterialPairs, CallbacksAcceptRefuseOrDropPoints) {
    struct Case {
        const char* what;
        bool collidable;
        int beginAnswer, processAnswer;
        bool clearCollidable;
        int begins, processes, ends;
        bool kept;
    };
    // Each row gives the setup (collidable, the two answers, whether Process clears the flag),
    // then the expected begin, process and end counts and whether the point was kept.
    const Case cases[] = {
        {"accepted", true, 1, 1, false, 1, 1, 1, true},
        {"refused by begin", true, 0, 1, false, 1, 0, 0, false},
        {"point dropped by process", true, 1, 0, false, 1, 1, 1, false},
        {"point made non-collidable", true, 1, 1, true, 1, 1, 1, false},
        {"pair not collidable", false, 1, 1, false, 0, 0, 0, false},
    };
    for (const Case& c : cases) {
        CallbackLog log;
        log.beginAnswer = c.beginAnswer;
        log.processAnswer = c.processAnswer;
        log.clearCollidable = c.clearCollidable;
        g_callbackLog = &log;
        phMaterialPairs pairs;
        pairs.CreateGroup();
        pairs.SetCollidable(0, 1, c.collidable);
        pairs.SetCollisionCallback(0, 1, &log, Begin, Process, End);
        // The log's own address gives Begin a pointer to record and the test one to compare.
        PhysBody* body0 = reinterpret_cast<PhysBody*>(&log);
        EXPECT_EQ(TouchOnce(pairs, body0, nullptr), c.kept) << c.what;
        EXPECT_EQ(log.begins, c.begins) << c.what;
        EXPECT_EQ(log.processes, c.processes) << c.what;
        EXPECT_EQ(log.ends, c.ends) << c.what;
        // Checked only when Begin ran, since otherwise body0 stays null.
        if (c.begins) {
            EXPECT_EQ(log.body0, body0) << c.what;
        }
        // The pair itself stays collidable whatever a contact's copy did.
        EXPECT_EQ(bool(pairs.Find(0, 1)->flags & kMaterialCollidable), c.collidable) << c.what;
        g_callbackLog = nullptr;
    }
}

TEST(MaterialPairs, ContactCopyTakesThePairsValues) {
    phMaterialPairs pairs;
    int user = 0;
    pairs.SetFriction(0, 0, 1.2f, 0.7f);
    pairs.SetElasticity(0, 0, 0.2f);
    pairs.SetSoftness(0, 0, 0.3f);
    pairs.SetCollisionCallback(0, 0, &user, nullptr, nullptr, nullptr);
    phMaterial& pair = *pairs.Find(0, 0);
    // BeginContact stores the step on the pair, and the copy then carries it to the contact.
    ASSERT_TRUE(phMaterialBeginContact(pair, 0.01f, nullptr, nullptr));
    EXPECT_FLOAT_EQ(pair.timeStep, 0.01f);
    phMaterial contact;
    contact.point = phVector(1.0f, 2.0f, 3.0f);
    // The copy brings friction, elasticity, softness, time step and user data from the pair but
    // keeps the contact's own point, so y stays 2.
    phMaterialCopyFromPair(contact, pair);
    EXPECT_FLOAT_EQ(contact.staticFriction[1], 1.2f);
    EXPECT_FLOAT_EQ(contact.kineticFriction[0], 0.7f);
    EXPECT_FLOAT_EQ(contact.elasticity, 0.2f);
    EXPECT_FLOAT_EQ(contact.softness, 0.3f);
    EXPECT_FLOAT_EQ(contact.timeStep, 0.01f);
    EXPECT_EQ(contact.userData, &user);
    EXPECT_FLOAT_EQ(contact.point.y, 2.0f);
}

TEST(MaterialContact, FrictionStateAndTangentDirection) {
    phMaterial contact;
    contact.normal = phVector(0.0f, 1.0f, 0.0f, 1.0f);
    // State 0 at index 0 leaves only collidable and friction 1 set. Index 5 then clears friction
    // 1, so any index but 0 addresses friction 1. A nonzero state such as 3 turns it back on.
    contact.SetContactFrictionState(0, 0);
    EXPECT_EQ(contact.flags, kMaterialCollidable | kMaterialFriction1);
    contact.SetContactFrictionState(0, 5);
    EXPECT_EQ(contact.flags, kMaterialCollidable);
    contact.SetContactFrictionState(3, 1);
    EXPECT_EQ(contact.flags, kMaterialCollidable | kMaterialFriction1);

    const float along[3] = {2.0f, 0.0f, 0.0f};
    // The direction need not be unit length: (2, 0, 0) still gives unit tangents.
    contact.SetContactTangentDirection(along);
    // tangent 1 = x cross y = z; tangent 0 = y cross z = x.
    EXPECT_NEAR(contact.tangent1.z, 1.0f, 1e-6f);
    EXPECT_NEAR(contact.tangent0.x, 1.0f, 1e-6f);
    EXPECT_NEAR(phDot(contact.tangent0, contact.normal), 0.0f, 1e-6f);
    EXPECT_FLOAT_EQ(contact.tangent1.w, 1.0f);

    const phVector before0 = contact.tangent0;
    const float parallel[3] = {0.0f, -3.0f, 0.0f};
    // A direction along the normal, (0, −3, 0) against y, has no part across it, so both tangents
    // are expected to stay as they were.
    contact.SetContactTangentDirection(parallel);
    EXPECT_FLOAT_EQ(contact.tangent0.x, before0.x);
    EXPECT_FLOAT_EQ(contact.tangent1.z, 1.0f);

    contact.point = phVector(4.0f, 5.0f, 6.0f);
    float position[3], normal[3];
    // The position comes from point and the normal from normal.
    contact.GetContactPositionAndNormal(position, normal);
    EXPECT_FLOAT_EQ(position[2], 6.0f);
    EXPECT_FLOAT_EQ(normal[1], 1.0f);
}
