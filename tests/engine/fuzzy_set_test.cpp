/*
 * Checks the two fuzzy set shapes point by point. FuzzySetLinear is 1 at trueValue and 0 at
 * falseValue, with a straight line between and clamping outside. FuzzySetMultiLinear is a line
 * through its points, held at the end values and not clamped to 0..1. The tests also check the
 * exact texts of the constructors' refusals.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/fuzzy/fuzzy_set_linear.h"
#include "engine/fuzzy/fuzzy_set_multi_linear.h"
#include "tests/engine/error_text.h"
#include "tests/engine/float_tolerance.h"

using orvel::FuzzySetLinear;
using orvel::FuzzySetMultiLinear;
using orvel::PointF;

namespace {

struct Sample {
    float x;
    float expected;
};

// Checks each sample within TOLERANCE and names the x of any failure.
void ExpectTable(const orvel::FuzzySet& set, const std::vector<Sample>& table) {
    for (const Sample& sample : table) {
        EXPECT_NEAR(set.Evaluate(sample.x), sample.expected, TOLERANCE) << "at x = " << sample.x;
    }
}

}  // namespace

TEST(FuzzySetLinearTest, RisingSetClampsOutsideItsRange) {
    const FuzzySetLinear rising(10.0f, 0.0f);
    // 2.5 is a quarter of the way from falseValue 0 to trueValue 10, giving 0.25; the values of
    // 1e30 and -1e30 show the clamps hold far out.
    ExpectTable(rising, {{-3.0f, 0.0f},
                         {0.0f, 0.0f},
                         {2.5f, 0.25f},
                         {5.0f, 0.5f},
                         {10.0f, 1.0f},
                         {12.0f, 1.0f},
                         {1e30f, 1.0f},
                         {-1e30f, 0.0f}});
}

TEST(FuzzySetLinearTest, FallingSetWhenTrueValueIsBelowFalseValue) {
    const FuzzySetLinear falling(0.0f, 10.0f);
    ExpectTable(
        falling,
        {{-5.0f, 1.0f}, {0.0f, 1.0f}, {2.5f, 0.75f}, {5.0f, 0.5f}, {10.0f, 0.0f}, {15.0f, 0.0f}});
}

TEST(FuzzySetLinearTest, NegativeAndOffsetRanges) {
    const FuzzySetLinear set(-2.0f, -6.0f);
    // -5 is a quarter of the way from falseValue -6 to trueValue -2: (-5 + 6) / 4 = 0.25.
    ExpectTable(set, {{-7.0f, 0.0f}, {-6.0f, 0.0f}, {-5.0f, 0.25f}, {-2.0f, 1.0f}, {0.0f, 1.0f}});
}

TEST(FuzzySetLinearTest, RefusesValuesThatGiveNoFiniteNonZeroSlope) {
    const float inf = INFINITY;
    const float nan = NAN;
    // Each pair gives a zero, NaN or infinite span: 0 and -0 compare equal, and 3e38 - (-3e38)
    // overflows float to infinity.
    const struct {
        float trueValue;
        float falseValue;
    } cases[] = {{3.0f, 3.0f}, {0.0f, -0.0f}, {nan, 1.0f},    {1.0f, nan},
                 {inf, 0.0f},  {0.0f, -inf},  {3e38f, -3e38f}};
    for (const auto& c : cases) {
        EXPECT_EQ(ErrorText([&] { FuzzySetLinear(c.trueValue, c.falseValue); }),
                  "Error: A linear fuzzy set needs different, finite trueValue and falseValue.")
            << c.trueValue << " " << c.falseValue;
    }
}

TEST(FuzzySetMultiLinearTest, InterpolatesAndHoldsTheEndValues) {
    const FuzzySetMultiLinear set({PointF(0, 0), PointF(10, 1), PointF(20, 0.5f)});
    // 15 is halfway from (10, 1) to (20, 0.5), so it gives 1 - 0.5 / 2 = 0.75.
    ExpectTable(set, {{-1e30f, 0.0f},
                      {-1.0f, 0.0f},
                      {0.0f, 0.0f},
                      {5.0f, 0.5f},
                      {10.0f, 1.0f},
                      {15.0f, 0.75f},
                      {20.0f, 0.5f},
                      {25.0f, 0.5f},
                      {1e30f, 0.5f}});
}

TEST(FuzzySetMultiLinearTest, IsNotClampedToTheUnitRange) {
    // The mapping from a slider fraction to a range modifier, and back.
    const FuzzySetMultiLinear range({PointF(0, 0.5f), PointF(0.5f, 1), PointF(1, 2)});
    const FuzzySetMultiLinear width({PointF(0.5f, 0), PointF(1, 0.5f), PointF(2, 1)});
    // width undoes range: range maps 0.25 to 0.75, and width maps 0.75 back to 0.25. The 0.125
    // steps are exact in float, so the loop below reaches 1.
    ExpectTable(range, {{0.0f, 0.5f}, {0.25f, 0.75f}, {0.75f, 1.5f}, {1.0f, 2.0f}, {3.0f, 2.0f}});
    ExpectTable(width, {{0.5f, 0.0f}, {1.5f, 0.75f}, {2.0f, 1.0f}});
    for (float fraction = 0.0f; fraction <= 1.0f; fraction += 0.125f) {
        EXPECT_NEAR(width.Evaluate(range.Evaluate(fraction)), fraction, TOLERANCE);
    }
}

TEST(FuzzySetMultiLinearTest, TwoPointsAtOneXMakeAStep) {
    const FuzzySetMultiLinear set({PointF(0, 0), PointF(10, 1), PointF(10, 5), PointF(20, 0)});
    // At x = 10 the later point wins, giving 5, and 15 is halfway down from (10, 5) to (20, 0); a
    // repeated x is accepted, so the order rule refuses a decrease, not a repeat.
    ExpectTable(set, {{5.0f, 0.5f}, {9.5f, 0.95f}, {10.0f, 5.0f}, {15.0f, 2.5f}, {30.0f, 0.0f}});
    // No x in this range gives a non-finite value, including x = 10, where the segment has zero
    // width.
    for (float x = -5.0f; x <= 25.0f; x += 0.5f) {
        EXPECT_TRUE(std::isfinite(set.Evaluate(x))) << "at x = " << x;
    }
}

TEST(FuzzySetMultiLinearTest, SinglePointIsAConstant) {
    const FuzzySetMultiLinear set({PointF(3, 0.25f)});
    ExpectTable(set, {{-100.0f, 0.25f}, {3.0f, 0.25f}, {100.0f, 0.25f}});
}

TEST(FuzzySetMultiLinearTest, RefusesNoPointsAndPointsOutOfOrder) {
    EXPECT_EQ(ErrorText([] { FuzzySetMultiLinear(std::vector<PointF>()); }),
              "Error: A multi-linear fuzzy set needs at least one point.");
    EXPECT_EQ(ErrorText([] {
                  // The index counts from 0: (4, 0) is the third point.
                  FuzzySetMultiLinear({PointF(0, 0), PointF(5, 1), PointF(4, 0)});
              }),
              "Error: The points of a multi-linear fuzzy set must be in increasing x; point 2 "
              "is not.");
    EXPECT_EQ(ErrorText([] {
                  // A NaN x fails the order check on the point after it: 5 is not greater than
                  // NaN, so point 1 is reported.
                  FuzzySetMultiLinear({PointF(NAN, 0), PointF(5, 1)});
              }),
              "Error: The points of a multi-linear fuzzy set must be in increasing x; point 1 "
              "is not.");
}
