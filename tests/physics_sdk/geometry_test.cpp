/*
 * Tests the segment and polygon geometry routines against hand-worked tables, brute force and each
 * other. ClipSegmentToBox is checked on its own and then serves as the reference for
 * phSegmentSlabs::CrossesBox. ClosestPointOnSegment is checked on its own and then drives the
 * brute-force distance that checks ClosestPointsOfSegments. RayHitsPolygon is checked on a small
 * table and then on long thin quads, some far from the origin, where float rounding matters most.
 * The only shared pieces are the kThinQuads table and the CastAtQuad helper.
 */
#include "collision/geometry.h"

#include "test_math.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>

namespace {

// The box is the cube from -1 to 1 on every axis, and each case gives the clipped ends that are
// expected back in p0 and p1.
TEST(ClipSegmentToBoxTest, Table) {
    const phVector boxMin(-1, -1, -1);
    const phVector boxMax(1, 1, 1);
    // q0 and q1 are read only when inside is true, so the cases that miss leave them default.
    struct Case {
        const char* name;
        phVector p0, p1;
        bool inside;
        phVector q0, q1;
    };
    // In "across z interpolates" the segment crosses z = 1 at a third of its length, which gives x
    // = y = 0.6 / 3 = 0.2, and crosses z = -1 at two thirds, which gives 0.4. A segment lying in
    // the face x = 1, as in the last case, counts as outside.
    const Case cases[] = {
        {"both outside one face", phVector(2, 0, 0), phVector(3, 0.5f, 0), false, {}, {}},
        {"both outside min y", phVector(0, -2, 0), phVector(0.5f, -1.5f, 0), false, {}, {}},
        {"both inside", phVector(0.5f, 0, 0), phVector(-0.5f, 0.2f, 0.1f), true,
         phVector(0.5f, 0, 0), phVector(-0.5f, 0.2f, 0.1f)},
        {"across x", phVector(-3, 0, 0), phVector(3, 0, 0), true, phVector(-1, 0, 0),
         phVector(1, 0, 0)},
        {"across z interpolates", phVector(0, 0, 3), phVector(0.6f, 0.6f, -3), true,
         phVector(0.2f, 0.2f, 1), phVector(0.4f, 0.4f, -1)},
        {"enters through y", phVector(0, 5, 0), phVector(0, 0, 0), true, phVector(0, 1, 0),
         phVector(0, 0, 0)},
        {"misses a corner", phVector(0, 3, 0), phVector(3, 0, 0), false, {}, {}},
        {"touching a face from outside", phVector(1, 0, 0), phVector(1, 0.5f, 0), false, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The clip writes its result into its arguments, so it works on copies and the table stays
        // untouched for the next case.
        phVector p0 = c.p0;
        phVector p1 = c.p1;
        // ASSERT stops this case on a wrong answer, so the end checks below never run against
        // unclipped points.
        ASSERT_EQ(ClipSegmentToBox(p0, p1, boxMin, boxMax), c.inside);
        if (c.inside) {
            ExpectNearXyz(p0, c.q0, 1e-5f);
            ExpectNearXyz(p1, c.q1, 1e-5f);
        }
    }
}

// The slab test of the tree walk answers as the clip does: on the clip's
// table, on rays along an axis and on random segments.
TEST(SegmentSlabsTest, CrossesBoxWhereTheClipFindsAPart) {
    // Plain float arrays here, because CrossesBox takes its box that way while the clip in the
    // random loop takes phVector bounds.
    const float boxMin[3] = {-1.0f, -1.0f, -1.0f};
    const float boxMax[3] = {1.0f, 1.0f, 1.0f};
    struct Case {
        const char* name;
        phVector p0, p1;
        bool crosses;
    };
    const Case cases[] = {
        {"both outside one face", phVector(2, 0, 0), phVector(3, 0.5f, 0), false},
        {"both inside", phVector(0.5f, 0, 0), phVector(-0.5f, 0.2f, 0.1f), true},
        {"across x", phVector(-3, 0, 0), phVector(3, 0, 0), true},
        {"down y only", phVector(0.5f, 5, 0.5f), phVector(0.5f, -5, 0.5f), true},
        {"down y beside the box", phVector(1.5f, 5, 0.5f), phVector(1.5f, -5, 0.5f), false},
        {"stops short", phVector(0, 5, 0), phVector(0, 1.5f, 0), false},
        {"misses a corner", phVector(0, 3, 0), phVector(3, 0, 0), false},
        {"touching a face from outside", phVector(1, 0, 0), phVector(1, 0.5f, 0), false},
        {"a point inside", phVector(0.2f, 0.2f, 0.2f), phVector(0.2f, 0.2f, 0.2f), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(phSegmentSlabs(c.p0, c.p1).CrossesBox(boxMin, boxMax), c.crosses);
    }
    // A fixed seed keeps the 2000 random segments the same on every run. Coordinates run from -3
    // to 3, so they fall inside, outside and across the box.
    std::mt19937 random(77);
    std::uniform_real_distribution<float> coordinate(-3.0f, 3.0f);
    for (int i = 0; i < 2000; ++i) {
        phVector p0(coordinate(random), coordinate(random), coordinate(random));
        phVector p1(coordinate(random), coordinate(random), coordinate(random));
        const bool crosses = phSegmentSlabs(p0, p1).CrossesBox(boxMin, boxMax);
        // The random loop uses EXPECT and not ASSERT so that it runs to the end, and the index is
        // printed so that a failing segment can be replayed.
        EXPECT_EQ(crosses, ClipSegmentToBox(p0, p1, phVector(-1, -1, -1), phVector(1, 1, 1))) << i;
    }
}

TEST(ClosestPointOnSegmentTest, TableWithEqualEnds) {
    struct Case {
        phVector q, a, b, expected;
    };
    // Points beyond either end clamp to that end, and the last case has a zero-length segment.
    const Case cases[] = {
        {phVector(5, 0, 0), phVector(0, 0, 0), phVector(2, 0, 0), phVector(2, 0, 0)},
        {phVector(-5, 1, 0), phVector(0, 0, 0), phVector(2, 0, 0), phVector(0, 0, 0)},
        {phVector(1, 3, 0), phVector(0, 0, 0), phVector(2, 0, 0), phVector(1, 0, 0)},
        {phVector(1, 3, 4), phVector(1, 1, 1), phVector(1, 1, 1), phVector(1, 1, 1)},
    };
    for (const Case& c : cases) {
        const phVector out = ClosestPointOnSegment(c.q, c.a, c.b);
        ExpectNearXyz(out, c.expected, 1e-5f);
        // On the zero-length segment a division by its squared length would give NaN, and this
        // check catches that.
        EXPECT_TRUE(std::isfinite(out.x));
    }
    // Only a carries a w of 7, and the check is that the result's w equals it.
    phVector a(0, 0, 0, 7.0f);
    EXPECT_EQ(ClosestPointOnSegment(phVector(1, 1, 1), a, phVector(1, 0, 0)).w, 7.0f);
}

// Brute force: the smallest distance over a fine grid of both parameters.
float BruteForceDistance(const phVector& a0, const phVector& a1, const phVector& b0,
                         const phVector& b1) {
    // Starts far above any distance that coordinates between -2 and 2 can produce.
    float best = 1e30f;
    const int steps = 200;
    for (int i = 0; i <= steps; ++i) {
        // 201 samples along segment a, each at a multiple of 1/200 of its length, ends included.
        const phVector p = a0 + (a1 - a0) * (float(i) / steps);
        // Segment b is solved exactly for each sample, so only a's sampling makes the result a
        // little high, never low.
        const phVector q = ClosestPointOnSegment(p, b0, b1);
        best = std::fmin(best, phLength(p - q));
    }
    return best;
}

TEST(ClosestPointsOfSegmentsTest, MatchesBruteForceOnRandomSegments) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-2.0f, 2.0f);
    auto point = [&] {
        return phVector(coordinate(random), coordinate(random), coordinate(random));
    };
    for (int i = 0; i < 300; ++i) {
        const phVector a0 = point(), a1 = point(), b0 = point(), b1 = point();
        phVector onA;
        phVector onB;
        // Each of the 300 random pairs uses coordinates from -2 to 2, so lengths and distances
        // stay small enough for the fixed tolerances.
        ClosestPointsOfSegments(a0, a1, b0, b1, onA, onB);
        // Both points lie on their segments.
        EXPECT_NEAR(phLength(onA - a0) + phLength(a1 - onA), phLength(a1 - a0), 1e-3f);
        EXPECT_NEAR(phLength(onB - b0) + phLength(b1 - onB), phLength(b1 - b0), 1e-3f);
        // The tolerance of 2e-3 covers both the sampling error of the brute force and the float
        // rounding.
        EXPECT_NEAR(phLength(onA - onB), BruteForceDistance(a0, a1, b0, b1), 2e-3f) << i;
    }
}

TEST(ClosestPointsOfSegmentsTest, ParallelAndDegenerateSegmentsGiveMidpoints) {
    struct Case {
        phVector a0, a1, b0, b1;
    };
    // The cases are parallel segments apart, antiparallel segments that overlap, and a segment of
    // zero length. In each, either the closest pair is not unique or one segment has no direction.
    const Case cases[] = {
        {phVector(0, 0, 0), phVector(2, 0, 0), phVector(5, 1, 0), phVector(9, 1, 0)},
        {phVector(0, 0, 0), phVector(2, 0, 0), phVector(1, 1, 0), phVector(-1, 1, 0)},
        {phVector(1, 1, 1), phVector(1, 1, 1), phVector(0, 0, 0), phVector(0, 4, 0)},
    };
    for (const Case& c : cases) {
        phVector onA;
        phVector onB;
        ClosestPointsOfSegments(c.a0, c.a1, c.b0, c.b1, onA, onB);
        // For the first case this expects (1, 0, 0) on a and (7, 1, 0) on b.
        ExpectNearXyz(onA, c.a0 + (c.a1 - c.a0) * 0.5f, 1e-5f);
        ExpectNearXyz(onB, c.b0 + (c.b1 - c.b0) * 0.5f, 1e-5f);
    }
}

TEST(RayHitsPolygonTest, Table) {
    // A unit square in the plane z = 0, counter-clockwise seen from +z, stored
    // with a stride of four floats; and an L-free convex pentagon.
    const float vertices[] = {0, 0, 0, 9, 1, 0, 0, 9, 1, 1, 0, 9, 0, 1, 0, 9, 0.5f, 1.5f, 0, 9};
    const int square[] = {0, 1, 2, 3};
    const int triangle[] = {0, 1, 2};
    // Vertex 4 is (0.5, 1.5), so the pentagon is the square with a peak on its top edge.
    const int pentagon[] = {0, 1, 2, 4, 3};
    struct Case {
        const char* name;
        const int* indices;
        int count;
        phVector p0, p1;
        bool hit;
        // t is the fraction of the way from p0 to p1 at which the plane is crossed. From z = 1 to
        // z = -3 the plane z = 0 lies a quarter of the way, hence 0.25.
        float t;
    };
    // "from behind" misses even though it crosses the square, so a hit needs the segment to come
    // from the front side. A point on an edge counts as a hit.
    const Case cases[] = {
        {"from the front", square, 4, phVector(0.5f, 0.5f, 1), phVector(0.5f, 0.5f, -1), true,
         0.5f},
        {"from behind", square, 4, phVector(0.5f, 0.5f, -1), phVector(0.5f, 0.5f, 1), false, 0},
        {"in the second fan triangle", square, 4, phVector(0.2f, 0.8f, 1), phVector(0.2f, 0.8f, -3),
         true, 0.25f},
        {"beside the polygon", square, 4, phVector(1.5f, 0.5f, 1), phVector(1.5f, 0.5f, -1), false,
         0},
        {"on an edge", square, 4, phVector(1, 0.5f, 1), phVector(1, 0.5f, -1), true, 0.5f},
        {"short of the plane", square, 4, phVector(0.5f, 0.5f, 3), phVector(0.5f, 0.5f, 1), false,
         0},
        {"along the plane", square, 4, phVector(-1, 0.5f, 0), phVector(2, 0.5f, 0), false, 0},
        {"triangle outside its hypotenuse", triangle, 3, phVector(0.2f, 0.8f, 1),
         phVector(0.2f, 0.8f, -1), false, 0},
        {"pentagon tip", pentagon, 5, phVector(0.5f, 1.3f, 1), phVector(0.5f, 1.3f, -1), true,
         0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts at -1 so that a hit which never wrote t cannot pass as 0.
        float t = -1;
        phVector normal;
        ASSERT_EQ(RayHitsPolygon(c.p0, c.p1, vertices, 16, c.indices, c.count, t, normal), c.hit);
        if (c.hit) {
            EXPECT_NEAR(t, c.t, 1e-5f);
            // Every hit here comes from +z, so the normal must point toward +z and have a w of 1.
            EXPECT_GT(normal.z, 0.0f);
            EXPECT_EQ(normal.w, 1.0f);
        }
    }
}

// A long thin quad lying flat at height y, spanning x0..x0 + length along x
// and z0..z0 + 1 along z, facing +y: the shape a flat terrain strip becomes
// when its faces merge. Its inside test must not lose points in the middle to
// rounding, however long it is and however far from the origin it lies.
struct ThinQuad {
    const char* name;
    float x0;
    float length;
    float y;
    float z0;
};

// The far quads lie thousands of units out, where float steps are coarse. Near 60000 a float step
// is 1/256.
const ThinQuad kThinQuads[] = {
    {"500 x 1 at the origin", 0.0f, 500.0f, 0.0f, 0.0f},
    {"5000 x 1 at the origin", 0.0f, 5000.0f, 0.0f, 0.0f},
    {"500 x 1 far away", 3600.0f, 500.0f, 250.0f, 1000.0f},
    {"5000 x 1 far away", -60000.0f, 5000.0f, -40.0f, 1000.0f},
};

// Casts a segment from p0 to p1 at the quad and returns whether it hit.
bool CastAtQuad(const ThinQuad& quad, const phVector& p0, const phVector& p1, float& t,
                phVector& normal) {
    // The quad is rebuilt on each call, with three floats per vertex, so the stride passed is 12.
    const float x1 = quad.x0 + quad.length;
    const float z1 = quad.z0 + 1.0f;
    const float vertices[] = {quad.x0, quad.y, quad.z0, quad.x0, quad.y, z1,
                              x1,      quad.y, z1,      x1,      quad.y, quad.z0};
    const int indices[] = {0, 1, 2, 3};
    return RayHitsPolygon(p0, p1, vertices, 12, indices, 4, t, normal);
}

TEST(RayHitsPolygonTest, LongThinQuadIsHitEverywhereInside) {
    std::mt19937 random(11);
    // Sample parameters stay a little inside the edges and are drawn in double, so each point is
    // meant to lie inside before it is rounded to float.
    std::uniform_real_distribution<double> along(0.0005, 0.9995);
    std::uniform_real_distribution<double> across(0.002, 0.998);
    std::uniform_real_distribution<float> slant(-3.0f, 3.0f);
    for (const ThinQuad& quad : kThinQuads) {
        SCOPED_TRACE(quad.name);
        int misses = 0;
        for (int i = 0; i < 20000; ++i) {
            const float x = float(quad.x0 + quad.length * along(random));
            const float z = float(quad.z0 + across(random));
            // Half of the rays fall straight down, the others come in at a slant.
            const phVector d =
                (i % 2 == 0) ? phVector(0, 10, 0) : phVector(slant(random), 10, slant(random));
            const phVector p0(x + d.x, quad.y + d.y, z + d.z);
            const phVector p1(x - d.x, quad.y - d.y, z - d.z);
            float t = -1.0f;
            phVector normal;
            // A miss is counted and skipped, since t and the normal mean nothing without a hit.
            // The single count at the end reports the total.
            if (!CastAtQuad(quad, p0, p1, t, normal)) {
                ++misses;
                continue;
            }
            EXPECT_NEAR(t, 0.5f, 1e-3f);
            EXPECT_GT(normal.y, 0.0f);
        }
        EXPECT_EQ(misses, 0);
    }
}

TEST(RayHitsPolygonTest, RaysJustBesideALongThinQuadMiss) {
    // Across its long sides a millimetre outside; beyond its short ends a
    // ten-thousandth of its length outside.
    for (const ThinQuad& quad : kThinQuads) {
        SCOPED_TRACE(quad.name);
        const float x1 = quad.x0 + quad.length;
        const float z1 = quad.z0 + 1.0f;
        // 0.37 of the length puts the point well away from both ends of the quad.
        const float xMid = quad.x0 + 0.37f * quad.length;
        // For the 500-long quads this is 0.05 beyond the end, and for the 5000-long ones it is
        // 0.5.
        const float beyondEnd = 1e-4f * quad.length;
        struct Point {
            const char* where;
            float x;
            float z;
        };
        const Point points[] = {
            {"before the near long side", xMid, quad.z0 - 1e-3f},
            {"beyond the far long side", xMid, z1 + 1e-3f},
            {"before the first end", quad.x0 - beyondEnd, quad.z0 + 0.5f},
            {"beyond the last end", x1 + beyondEnd, quad.z0 + 0.5f},
            {"beside a corner", x1 + beyondEnd, z1 + 1e-3f},
        };
        for (const Point& point : points) {
            SCOPED_TRACE(point.where);
            float t = -1.0f;
            phVector normal;
            EXPECT_FALSE(CastAtQuad(quad, phVector(point.x, quad.y + 10, point.z),
                                    phVector(point.x, quad.y - 10, point.z), t, normal));
        }
        // The corners themselves lie on edges and count as hits.
        for (const float x : {quad.x0, x1}) {
            // Each ray falls straight down onto one of the four exact float corners.
            for (const float z : {quad.z0, z1}) {
                float t = -1.0f;
                phVector normal;
                EXPECT_TRUE(CastAtQuad(quad, phVector(x, quad.y + 10, z),
                                       phVector(x, quad.y - 10, z), t, normal))
                    << x << " " << z;
            }
        }
    }
}

}  // namespace
