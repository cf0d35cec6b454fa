/*
 * Exercises CalculateConvexToMeshContacts between a convex shape and a static tree collision built
 * from quads and triangles. QuadMesh owns the tree: its constructor starts the build, AddFace and
 * AddQuad add faces, and End finishes the build before any test collides; the destructor releases
 * the shape. CollideWithMesh runs one query into a buffer and trims it to the returned count.
 * ExpectMeshContactsWellFormed checks each point for finite values, a unit normal and non-negative
 * penetration.
 */
#include "collision/contact_calculation.h"
#include "collision/static_mesh_tree.h"
#include "contact_test_shapes.h"
#include "test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

namespace {

// Size of the contact buffer; callers may pass a smaller capacity, which becomes the limit given
// to the query.
constexpr int kMeshCapacity = 128;

// A tree collision built from quads, released at the end of the test.
class QuadMesh {
public:
    // Starts the build at once so that faces can be added straight away.
    QuadMesh() : m_shape(phCreateTreeCollision(nullptr, nullptr, 11u, 22u, 33u)) {
        phTreeCollisionBeginBuild(*m_shape);
    }
    ~QuadMesh() { m_shape->Release(); }

    // Faces go in as packed xyz floats with a stride of 12 bytes, three floats per vertex. The
    // attribute comes back as faceAttribute on the contacts.
    void AddFace(const std::vector<phVector>& points, int attribute) {
        std::vector<float> packed;
        for (const phVector& p : points) {
            packed.insert(packed.end(), {p.x, p.y, p.z});
        }
        phTreeCollisionAddFace(*m_shape, static_cast<int>(points.size()), packed.data(), 12,
                               attribute);
    }
    // A quad facing up (counter-clockwise seen from above) from (x0, y0) to
    // (x1, y1) along x, spanning z0..z1.
    void AddQuad(float x0, float y0, float x1, float y1, int attribute, float z0 = -2.0f,
                 float z1 = 2.0f) {
        // With x0 < x1 and z0 < z1, the corners run (x0,z0), (x0,z1), (x1,z1), (x1,z0).
        AddFace({phVector(x0, y0, z0), phVector(x0, y0, z1), phVector(x1, y1, z1),
                 phVector(x1, y1, z0)},
                attribute);
    }
    void End() { phTreeCollisionEndBuild(*m_shape, 0); }

    // Only the shape is set; the matrix stays as the phContactSide default.
    phContactSide Side() const {
        phContactSide side;
        side.shape = m_shape;
        return side;
    }

private:
    phCollisionPolygonalSoup* m_shape;
};

// The count returned by the query trims the vector, so callers see only the filled points.
std::vector<phContactPoint> CollideWithMesh(phCollision* shape, const phMatrix& matrix,
                                            const QuadMesh& mesh, int capacity = kMeshCapacity) {
    phContactSide convex;
    convex.shape = shape;
    convex.matrix = matrix;
    std::vector<phContactPoint> points(kMeshCapacity);
    const int count = CalculateConvexToMeshContacts(convex, mesh.Side(), points.data(), capacity);
    points.resize(count);
    return points;
}

void ExpectMeshContactsWellFormed(const std::vector<phContactPoint>& points) {
    for (const phContactPoint& p : points) {
        EXPECT_TRUE(std::isfinite(p.position.x) && std::isfinite(p.position.y) &&
                    std::isfinite(p.position.z) && std::isfinite(p.penetration));
        EXPECT_NEAR(phLength(p.normal), 1.0f, 1e-4f);
        EXPECT_GE(p.penetration, 0.0f);
    }
}

// A box of side 1 at y 0.47 reaches down to -0.03, so it sinks 0.03 minus the skin. Its x span
// 0..1 lies inside the first quad, hence attribute 5, and the four points sit at its corners at x
// 0 or 1 and z -0.3 or 0.7.
TEST(ContactCalculationMeshTest, BoxRestingOnAFaceGivesFourPointsAlongItsNormal) {
    QuadMesh mesh;
    mesh.AddQuad(-3, 0, 3, 0, 5);
    mesh.AddQuad(3, 0, 6, 0, 6);
    mesh.End();
    ShapePtr box = MakeBox(1, 1, 1);
    const auto points = CollideWithMesh(box.get(), At(0.5f, 0.47f, 0.2f), mesh);
    ASSERT_EQ(points.size(), 4u);
    ExpectMeshContactsWellFormed(points);
    for (const phContactPoint& p : points) {
        EXPECT_NEAR(p.normal.y, 1.0f, 1e-5f);
        EXPECT_NEAR(p.penetration, 0.03f - kContactSkin, 1e-3f);
        EXPECT_EQ(p.faceAttribute, 5);
        EXPECT_NEAR(std::fabs(p.position.x - 0.5f), 0.5f, 1e-4f);
        EXPECT_NEAR(std::fabs(p.position.z - 0.2f), 0.5f, 1e-4f);
        // Each point must lie within 0.02 of the plane held in the normal, whose w is the plane's
        // offset.
        EXPECT_NEAR(phDot(p.normal, p.position) + p.normal.w, 0.0f, 0.02f);
    }
}

// Faces are one-sided: a box whose centre is below the face gets no points, whether it still
// overlaps the face (y -0.3) or lies wholly below it (y -0.6).
TEST(ContactCalculationMeshTest, BoxWhoseCentreIsBehindTheFaceGetsNothing) {
    QuadMesh mesh;
    mesh.AddQuad(-3, 0, 3, 0, 5);
    mesh.AddQuad(3, 0, 6, 0, 6);
    mesh.End();
    ShapePtr box = MakeBox(1, 1, 1);
    EXPECT_TRUE(CollideWithMesh(box.get(), At(0, -0.3f, 0), mesh).empty());
    EXPECT_TRUE(CollideWithMesh(box.get(), At(0, -0.6f, 0), mesh).empty());
}

TEST(ContactCalculationMeshTest, BoxOnASharedEdgeGetsItsCornersOnce) {
    QuadMesh mesh;
    mesh.AddQuad(-3, 0, 0, 0, 1);
    mesh.AddQuad(0, 0, 3, 0, 2);
    mesh.End();
    ShapePtr box = MakeBox(1, 1, 1);
    // Four corners and the two points where the box's edges cross the
    // shared edge, made by both faces and merged.
    const auto points = CollideWithMesh(box.get(), At(0, 0.48f, 0), mesh);
    ASSERT_EQ(points.size(), 6u);
    ExpectMeshContactsWellFormed(points);
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].normal.y, 1.0f, 1e-5f);
        EXPECT_NEAR(std::fabs(points[i].position.z), 0.5f, 1e-4f);
        for (size_t j = i + 1; j < points.size(); ++j) {
            // Points must be at least about 0.07 apart (0.005 squared), so that the edge crossings
            // found from both faces appear only once.
            EXPECT_GE(phLengthSquared(points[i].position - points[j].position), 0.005f);
        }
    }
}

TEST(ContactCalculationMeshTest, BoxInAValleyTouchesBothSlopes) {
    QuadMesh mesh;
    mesh.AddQuad(-3, 3, 0, 0, 1);
    mesh.AddQuad(0, 0, 3, 3, 2);
    mesh.End();
    // A box turned 45 degrees sits with two faces on the two slopes.
    ShapePtr box = MakeBox(1, 1, 1);
    // Turned 45 degrees, each lower face of the box lies 0.5 from the centre along a normal
    // (±0.707, 0.707). It therefore touches the slopes y = |x| when the centre is at 0.5 x √2 = h,
    // and h - 0.03 puts it about 0.02 into each slope.
    const float h = 0.70710678f;
    const auto points =
        CollideWithMesh(box.get(), At(0, h - 0.03f, 0, phMatrix::RotationZ(0.7853982f)), mesh);
    ASSERT_GE(points.size(), 2u);
    ExpectMeshContactsWellFormed(points);
    bool left = false;
    bool right = false;
    for (const phContactPoint& p : points) {
        EXPECT_GT(p.normal.y, 0.5f);
        // The left slope rises toward -x, so its upward normal has a positive x.
        left = left || p.normal.x > 0.5f;
        right = right || p.normal.x < -0.5f;
    }
    EXPECT_TRUE(left && right);
}

// A capsule as a convex hull of two rings of points and its two tips,
// lying along x on a strip of sloped quads.
TEST(ContactCalculationMeshTest, CapsuleHullOnTheTerrainStrip) {
    QuadMesh mesh;
    // Quad i runs from heights[i] to heights[i + 1], which gives attributes 10 to 14.
    const float heights[] = {0.0f, 0.2f, 0.1f, -0.1f, 0.0f, 0.3f};
    for (int i = 0; i < 5; ++i) {
        mesh.AddQuad(float(i), heights[i], float(i + 1), heights[i + 1], 10 + i);
    }
    mesh.End();
    std::vector<phVector> points;
    const float radius = 0.3f;
    for (float x : {-0.5f, 0.5f}) {
        for (int k = 0; k < 12; ++k) {
            const float a = 6.2831853f * float(k) / 12.0f;
            // Latitudes of 0, 0.5 and 1 radian shrink each ring to radius cos(lat) and push it out
            // along x by radius sin(lat), which rounds the ends.
            for (float lat : {0.0f, 0.5f, 1.0f}) {
                const float ring = radius * std::cos(lat);
                const float dx = (x > 0 ? 1.0f : -1.0f) * radius * std::sin(lat);
                points.push_back(phVector(x + dx, ring * std::cos(a), ring * std::sin(a)));
            }
        }
    }
    ShapePtr capsule = MakeHull(points);
    for (float x = 1.0f; x <= 4.0f; x += 0.5f) {
        // Place it just into the strip: lower it until the first contact.
        std::vector<phContactPoint> found;
        // Steps of 0.01 keep the first contact shallow, which the penetration bound of 0.02 relies
        // on.
        for (float y = 1.0f; y > -0.5f && found.empty(); y -= 0.01f) {
            found = CollideWithMesh(capsule.get(), At(x, y, 0), mesh);
        }
        ASSERT_FALSE(found.empty()) << x;
        ExpectMeshContactsWellFormed(found);
        for (const phContactPoint& p : found) {
            EXPECT_GT(p.normal.y, 0.8f) << x;
            EXPECT_GE(p.faceAttribute, 10) << x;
            EXPECT_LE(p.faceAttribute, 14) << x;
            EXPECT_LT(p.penetration, 0.02f) << x;
        }
    }
}

// A grid of small faces under a large box makes more points than any buffer:
// every path keeps to the room it is given.
TEST(ContactCalculationMeshTest, ManyFacesNeverOverrunTheBuffer) {
    QuadMesh mesh;
    // A 24 x 24 grid of 0.25 quads covers -3..3, with heights 0, 0.01 and 0.02 chosen by (i + k) %
    // 3.
    for (int i = 0; i < 24; ++i) {
        for (int k = 0; k < 24; ++k) {
            const float x = -3.0f + 0.25f * float(i);
            const float z = -3.0f + 0.25f * float(k);
            const float y = 0.01f * float((i + k) % 3);
            mesh.AddFace({phVector(x, y, z), phVector(x, y, z + 0.25f),
                          phVector(x + 0.25f, y, z + 0.25f), phVector(x + 0.25f, y, z)},
                         i * 24 + k);
        }
    }
    mesh.End();
    // A 5 x 1 x 5 box at y 0.45 reaches down to -0.05, below every face in its span; the hull form
    // of the same box tests the hull path as well.
    ShapePtr box = MakeBox(5, 1, 5);
    ShapePtr hull = MakeHullBox(5, 1, 5);
    for (phCollision* shape :
         {static_cast<phCollision*>(box.get()), static_cast<phCollision*>(hull.get())}) {
        // A capacity of 3 is far below the number of points available, and 128 uses the whole
        // buffer.
        for (int capacity : {3, 40, kMeshCapacity}) {
            const auto points = CollideWithMesh(shape, At(0, 0.45f, 0), mesh, capacity);
            EXPECT_LE(static_cast<int>(points.size()), capacity);
            EXPECT_GT(points.size(), 0u);
            ExpectMeshContactsWellFormed(points);
        }
    }
}

TEST(ContactCalculationMeshTest, FuzzShapesOnTerrain) {
    QuadMesh mesh;
    // The fixed seed keeps the terrain and the rounds the same on every run.
    std::mt19937 random(3);
    std::uniform_real_distribution<float> unit(0.0f, 1.0f);
    for (int i = 0; i < 8; ++i) {
        for (int k = 0; k < 8; ++k) {
            const float x = float(i) - 4.0f;
            const float z = float(k) - 4.0f;
            // Every vertex draws its own height, so neighbouring triangles need not meet and the
            // terrain has steps.
            mesh.AddFace(
                {phVector(x, unit(random) - 0.5f, z), phVector(x, unit(random) - 0.5f, z + 1),
                 phVector(x + 1, unit(random) - 0.5f, z + 1)},
                1);
            mesh.AddFace(
                {phVector(x, unit(random) - 0.5f, z), phVector(x + 1, unit(random) - 0.5f, z + 1),
                 phVector(x + 1, unit(random) - 0.5f, z)},
                2);
        }
    }
    mesh.End();
    int touching = 0;
    for (int round = 0; round < 300; ++round) {
        const float a = 0.1f + 2.0f * unit(random);
        const float b = 0.1f + 2.0f * unit(random);
        const float c = 0.1f + 2.0f * unit(random);
        // Rounds cycle through box, hull box and cylinder, with sizes from 0.1 to 2.1.
        ShapePtr shape = round % 3 == 0   ? MakeBox(a, b, c)
                         : round % 3 == 1 ? MakeHullBox(a, b, c)
                                          : MakeCylinder(a, b);
        const phMatrix rotation =
            phMatrix::RotationX(6.3f * unit(random)) * phMatrix::RotationZ(6.3f * unit(random));
        // Capacity runs from 1 to 30, so a buffer that holds a single point is covered.
        const int capacity = 1 + round % 30;
        const auto points =
            CollideWithMesh(shape.get(),
                            At(6.0f * unit(random) - 3.0f, 1.5f * unit(random) - 0.5f,
                               6.0f * unit(random) - 3.0f, rotation),
                            mesh, capacity);
        ASSERT_LE(static_cast<int>(points.size()), capacity);
        ExpectMeshContactsWellFormed(points);
        touching += points.empty() ? 0 : 1;
    }
    // More than a third of the rounds must touch, so the checks above run on real contacts.
    EXPECT_GT(touching, 100);
}

}  // namespace
