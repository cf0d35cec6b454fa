/*
 * Exercises convex shapes built as TestConvexShape from a vertex list and a list of faces given as
 * vertex indices, plus the free helpers AngleStep, QuantizeFloat, PlaneFromPoints and
 * UntransformPlane. Each test makes its shapes with new or MakeTestBox and ends with Release, so
 * the reference count decides their lifetime. Planes are vectors with the normal in xyz and the
 * offset in w. Queries that cut a shape by a plane get the plane from a callback that reads a
 * PlaneContext through a void pointer. Face walks report each polygon as packed xyz floats to a
 * record struct passed the same way.
 */
#include "collision/collision.h"
#include "collision/convex_collision.h"
#include "core/class_ids.h"
#include "shape_test_checks.h"
#include "test_convex_shape.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

namespace {

// Corner tetrahedron with unit legs and volume 1/6. Faces wind so their right-hand normals point
// outward: {0, 2, 1} gives (0,1,0) x (1,0,0) = (0,0,-1) for the z = 0 face, and {1, 2, 3} gives
// (1,1,1).
TestConvexShape* MakeTetrahedron() {
    return new TestConvexShape(
        {phVector(0, 0, 0), phVector(1, 0, 0), phVector(0, 1, 0), phVector(0, 0, 1)},
        {{0, 2, 1}, {0, 1, 3}, {0, 3, 2}, {1, 2, 3}});
}

// |x| + |y| + |z| <= 1, with its four equator vertices at y = 0.
TestConvexShape* MakeOctahedron() {
    // Faces 0 to 3 meet at the top vertex 4 and faces 4 to 7 meet at the bottom vertex 5; the
    // solid has volume 4/3, which VolumeAndCentre checks.
    return new TestConvexShape(
        {phVector(1, 0, 0), phVector(0, 0, -1), phVector(-1, 0, 0), phVector(0, 0, 1),
         phVector(0, 1, 0), phVector(0, -1, 0)},
        {{0, 1, 4}, {1, 2, 4}, {2, 3, 4}, {3, 0, 4}, {1, 0, 5}, {2, 1, 5}, {3, 2, 5}, {0, 3, 5}});
}

// HasOffset must compare values, not bits. Off-diagonal -0.0f still counts as identity, while a
// translation or a one-ulp change on the diagonal counts as an offset, so no tolerance is allowed.
TEST(CollisionTest, OffsetMatrixIdentityFlag) {
    TestConvexShape* box = MakeTestBox(phVector(1, 1, 1));
    EXPECT_FALSE(box->HasOffset());
    phMatrix negativeZeros;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (i != j) {
                negativeZeros[i][j] = -0.0f;
            }
        }
    }
    box->SetOffsetMatrix(negativeZeros);
    EXPECT_FALSE(box->HasOffset());
    phMatrix moved;
    moved[3] = phVector(0, 1, 0, 1);
    box->SetOffsetMatrix(moved);
    EXPECT_TRUE(box->HasOffset());
    phMatrix almostOne;
    // nextafter gives the smallest float above 1.0f, the least change the flag must notice.
    almostOne[1][1] = std::nextafter(1.0f, 2.0f);
    box->SetOffsetMatrix(almostOne);
    EXPECT_TRUE(box->HasOffset());
    // Setting identity again must clear the offset flag, leaving the whole flag word at zero.
    box->SetOffsetMatrix(phMatrix());
    EXPECT_EQ(box->GetFlags(), 0u);
    box->Release();
}

TEST(CollisionTest, ReferenceWordClassIdsAndUserWord) {
    TestConvexShape* box = MakeTestBox(phVector(1, 1, 1));
    // Each AddRef raises the reference word by 0x100 and each Release lowers it by the same step,
    // while the low byte stays as it was.
    EXPECT_EQ(box->GetRefWord(), 0x101u);
    box->AddRef();
    EXPECT_EQ(box->GetRefWord(), 0x201u);
    box->Release();
    EXPECT_EQ(box->GetRefWord(), 0x101u);
    EXPECT_EQ(box->GetClassId(), kClassIdConvexCollision);
    // IsClass answers true for the shape's own id and for the collision and ref ids, but false for
    // the unrelated box id.
    EXPECT_TRUE(box->IsClass(kClassIdConvexCollision));
    EXPECT_TRUE(box->IsClass(kClassIdCollision));
    EXPECT_TRUE(box->IsClass(kClassIdRef));
    EXPECT_FALSE(box->IsClass(kClassIdBox));
    EXPECT_EQ(box->GetUserData(), 0u);
    box->SetUserData(77);
    EXPECT_EQ(box->GetUserData(), 77u);
    EXPECT_EQ(box->GetKind(), kCollisionConvexHull);
    EXPECT_EQ(box->ReservedQuery(), 0u);
    // Row 3 of the local frame holds the translation, and its w must be 1.
    const phMatrix frame = box->GetLocalFrame();
    EXPECT_EQ(frame[3].w, 1.0f);
    box->Release();
}

TEST(CollisionHelpersTest, AngleStep) {
    struct Case {
        float radius;
        int k;
    };
    // Each expected step is 2π divided by a segment count that stays within 128..1024: zero,
    // negative and NaN radii get 128, and huge or infinite radii get 1024. In between, 0.75
    // expects 192 and 2.0 expects 512, which is 256 segments per unit radius in both cases.
    const Case cases[] = {{0.1f, 128},
                          {0.0f, 128},
                          {-5.0f, 128},
                          {0.75f, 192},
                          {2.0f, 512},
                          {10.0f, 1024},
                          {1e30f, 1024},
                          {std::numeric_limits<float>::infinity(), 1024},
                          {std::numeric_limits<float>::quiet_NaN(), 128}};
    for (const Case& c : cases) {
        EXPECT_FLOAT_EQ(AngleStep(c.radius), kTwoPi / c.k) << c.radius;
    }
}

TEST(CollisionHelpersTest, QuantizeFloatTruncatesAndClamps) {
    struct Case {
        float x;
        int32_t q;
    };
    // Values scale by 1024 and truncate toward zero. 0.0009 gives 0.92, so 0; -1.00049 gives about
    // -1024.5, so -1024 rather than -1025; 2.7 gives 2764.8, so 2764. Out-of-range and infinite
    // inputs clamp to the int32 limits, and NaN gives 0.
    const Case cases[] = {{1.0f, 1024},
                          {0.5f, 512},
                          {0.0009f, 0},
                          {-0.0009f, 0},
                          {-1.00049f, -1024},
                          {2.7f, 2764},
                          {1e10f, INT32_MAX},
                          {-1e10f, INT32_MIN},
                          {std::numeric_limits<float>::infinity(), INT32_MAX},
                          {std::numeric_limits<float>::quiet_NaN(), 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(QuantizeFloat(c.x), c.q) << c.x;
    }
}

TEST(CollisionHelpersTest, PlanesFromPointsAndIntoALocalFrame) {
    // The normal is (p1 - p0) x (p2 - p0) = (0,0,1) x (1,0,0) = (0,1,0), and w = -dot(n, p0) = -2,
    // so dot(n, p) + w = 0 for every point on the plane.
    const phVector plane = PlaneFromPoints(phVector(0, 2, 0), phVector(0, 2, 1), phVector(1, 2, 0));
    ExpectNear(plane, phVector(0, 1, 0, -2));
    // The world plane y = 2 seen from a frame moved up by 1 and turned a
    // quarter about z (its x axis is world y): local x = 1.
    phMatrix m = phMatrix::RotationZ(1.5707964f);
    m[3] = phVector(0, 1, 0, 1);
    ExpectNear(UntransformPlane(m, plane), phVector(1, 0, 0, -1));
}

TEST(ConvexCollisionTest, VolumeAndCentre) {
    struct Case {
        const char* name;
        TestConvexShape* shape;
        phVector expected;  // centre, volume in w
    };
    // MakeTestBox takes half extents and an optional centre, so half extents (1, 2, 0.5) give a
    // volume of 2 x 4 x 1 = 8 around (1, 2, 3).
    const Case cases[] = {
        {"unit cube", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), phVector(0, 0, 0, 1)},
        {"moved box", MakeTestBox(phVector(1, 2, 0.5f), phVector(1, 2, 3)), phVector(1, 2, 3, 8)},
        {"tetrahedron", MakeTetrahedron(), phVector(0.25f, 0.25f, 0.25f, 1.0f / 6.0f)},
        {"octahedron", MakeOctahedron(), phVector(0, 0, 0, 4.0f / 3.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExpectNear(c.shape->GetCentreAndVolume(), c.expected);
        // GetVolume must agree with the w of GetCentreAndVolume.
        EXPECT_NEAR(c.shape->GetVolume(), c.expected.w, 1e-5f);
        c.shape->Release();
    }
}

TEST(ConvexCollisionTest, FlatShapeHasVolumeAndCentreZero) {
    // Two faces back to back: no volume, and no division by it.
    TestConvexShape* flat = new TestConvexShape(
        {phVector(0, 0, 0), phVector(1, 0, 0), phVector(1, 1, 0), phVector(0, 1, 0)},
        {{0, 1, 2, 3}, {3, 2, 1, 0}});
    ExpectNear(flat->GetCentreAndVolume(), phVector(0, 0, 0, 0));
    flat->Release();
    // A degenerate sliver face (three collinear points) adds nothing.
    TestConvexShape* sliver = new TestConvexShape(
        {phVector(0, 0, 0), phVector(1, 0, 0), phVector(2, 0, 0)}, {{0, 1, 2}, {2, 1, 0}});
    // Collinear points give a face of zero area, so the centre must stay finite and the volume
    // exactly zero.
    EXPECT_TRUE(std::isfinite(sliver->GetCentreAndVolume().x));
    EXPECT_EQ(sliver->GetVolume(), 0.0f);
    sliver->Release();
}

TEST(ConvexCollisionTest, BoxUnderAMatrixFromSupportQueries) {
    TestConvexShape* box = MakeTestBox(phVector(1, 2, 3));
    phMatrix m = phMatrix::RotationZ(1.5707964f);  // x -> y, y -> -x
    m[3] = phVector(10, 20, 30, 1);
    phVector boxMin;
    phVector boxMax;
    box->CalcAABB(m, boxMin, boxMax);
    // After the quarter turn the half extents (1, 2, 3) lie as (2, 1, 3) in the world, so around
    // (10, 20, 30) the box spans 8..12, 19..21 and 27..33.
    ExpectNear(boxMin, phVector(8, 19, 27, 1));
    ExpectNear(boxMax, phVector(12, 21, 33, 1));
    box->Release();
}

// Carries the case's plane to FillPlane through the callback's void pointer.
struct PlaneContext {
    phVector plane;
};

// Ignores the matrix, so every case's plane must already be in world space.
void FillPlane(void* context, const phMatrix&, phVector& plane) {
    plane = static_cast<PlaneContext*>(context)->plane;
}

TEST(ConvexCollisionTest, VolumeBelowAPlane) {
    phMatrix moved;
    moved[3] = phVector(5, 1, 0, 1);
    struct Case {
        const char* name;
        TestConvexShape* shape;
        phMatrix matrix;
        phVector plane;  // world space; w = 0 with a zero normal means "no callback"
        phVector expected;
    };
    // The moved unit box spans y 0.5..1.5, so y = 1 halves it, leaving centre y 0.75 and volume
    // 0.5. With y = -0.25, the box at the origin keeps -0.5..-0.25, giving centre -0.375 and
    // volume 0.25. The plane x + y = 0 leaves a prism whose triangle has centroid (-1/6, -1/6).
    // The tetrahedron case uses a normal that is not unit length and still expects the half-scale
    // corner tetrahedron, with volume 1/48.
    const Case cases[] = {
        {"no callback: all below y = 10000", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), moved,
         phVector(0, 0, 0, 0), phVector(5, 1, 0, 1)},
        {"entirely above", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), moved, phVector(0, 1, 0, 0),
         phVector(0, 0, 0, 0)},
        {"entirely below", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), moved, phVector(0, 1, 0, -3),
         phVector(5, 1, 0, 1)},
        {"cut in half", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), moved, phVector(0, 1, 0, -1),
         phVector(5, 0.75f, 0, 0.5f)},
        {"cut at a quarter", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), phMatrix(),
         phVector(0, 1, 0, 0.25f), phVector(0, -0.375f, 0, 0.25f)},
        {"cut diagonally", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), phMatrix(),
         phVector(0.70710678f, 0.70710678f, 0, 0), phVector(-1.0f / 6, -1.0f / 6, 0, 0.5f)},
        {"resting on the plane", MakeTestBox(phVector(0.5f, 0.5f, 0.5f)), phMatrix(),
         phVector(0, 1, 0, 0.5f), phVector(0, 0, 0, 0)},
        {"plane through the equator vertices", MakeOctahedron(), phMatrix(), phVector(0, 1, 0, 0),
         phVector(0, -0.25f, 0, 2.0f / 3.0f)},
        {"tetrahedron below x + y + z = 0.5", MakeTetrahedron(), phMatrix(),
         phVector(1, 1, 1, -0.5f), phVector(0.125f, 0.125f, 0.125f, 1.0f / 48.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PlaneContext context{c.plane};
        // A zero normal marks the case that passes no callback; the case name expects the whole
        // shape to count as below.
        const bool noCallback = c.plane.x == 0 && c.plane.y == 0 && c.plane.z == 0;
        const phVector result =
            c.shape->VolumeBelowPlane(c.matrix, noCallback ? nullptr : FillPlane, &context);
        ExpectNear(result, c.expected, 2e-4f);
        c.shape->Release();
    }
}

// A square lying in the plane y = 0 has no volume below it, and its centre must come back as zero
// rather than undefined.
TEST(ConvexCollisionTest, FlatShapeOnThePlaneHasNothingBelow) {
    TestConvexShape* flat = new TestConvexShape(
        {phVector(0, 0, 0), phVector(1, 0, 0), phVector(1, 0, 1), phVector(0, 0, 1)},
        {{0, 1, 2, 3}, {3, 2, 1, 0}});
    PlaneContext context{phVector(0, 1, 0, 0)};
    ExpectNear(flat->VolumeBelowPlane(phMatrix(), FillPlane, &context), phVector(0, 0, 0, 0));
    flat->Release();
}

struct ConvexWalkRecord {
    int faces = 0;
    int corners = 0;
    // Starts far below any vertex so that the first face raises it.
    float maxX = -1e30f;
};

// Vertices arrive as count packed xyz triples, so the x of corner i sits at index i * 3.
void RecordConvexFace(void* body, int count, const float* vertices) {
    ConvexWalkRecord* record = static_cast<ConvexWalkRecord*>(body);
    ++record->faces;
    record->corners += count;
    for (int i = 0; i < count; ++i) {
        record->maxX = std::fmax(record->maxX, vertices[i * 3]);
    }
}

TEST(ConvexCollisionTest, FaceWalkVisitsEveryFaceOnceInWorldSpace) {
    TestConvexShape* box = MakeTestBox(phVector(1, 1, 1));
    phMatrix m;
    m[3] = phVector(10, 0, 0, 1);
    ConvexWalkRecord record;
    box->ForEachPolygon(m, &record, RecordConvexFace);
    // A box has six quads and 24 corners, and the largest x of 11 = 10 + 1 shows that the corners
    // arrive in world space.
    EXPECT_EQ(record.faces, 6);
    EXPECT_EQ(record.corners, 24);
    EXPECT_FLOAT_EQ(record.maxX, 11.0f);
    // A second walk takes a fresh mark and sees everything again.
    ConvexWalkRecord again;
    box->ForEachPolygon(m, &again, RecordConvexFace);
    EXPECT_EQ(again.faces, 6);
    box->Release();
}

}  // namespace
