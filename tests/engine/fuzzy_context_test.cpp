/*
 * Exercises FuzzyContext, which turns a Properties tree of type "FUZZY_CONTEXT" holding a "sets"
 * struct into named fuzzy sets; each entry is a struct whose "type" string picks a linear or a
 * multi-linear set. The helpers build those trees the way a parsed tuning file holds them. The
 * tests evaluate the loaded sets, save them, round-trip them through PrintProperties and
 * ParsePropertyString, and check the exact error texts for bad input. They also pin down how Load,
 * keyed Load, SetFuzzySet, copying and the LoadExtra and SaveHeader hooks replace or keep sets.
 */
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/core/property_file.h"
#include "engine/fuzzy/fuzzy_context.h"
#include "engine/fuzzy/fuzzy_set_linear.h"
#include "engine/fuzzy/fuzzy_set_multi_linear.h"
#include "tests/engine/error_text.h"

using orvel::AnyVector;
using orvel::AnyVectorPtr;
using orvel::FuzzyContext;
using orvel::PointF;
using orvel::Properties;
using orvel::PropertiesPtr;

namespace {

// A linear set struct with the two float keys its loader reads; equal values make the build fail,
// as the broken cases below show.
PropertiesPtr LinearSet(float trueValue, float falseValue) {
    PropertiesPtr set = std::make_shared<Properties>();
    set->SetString("type", "FUZZY_SET_Linear");
    set->SetFloat("trueValue", trueValue);
    set->SetFloat("falseValue", falseValue);
    return set;
}

// Each point is tagged PROPERTY_POINTF; the loader refuses a point stored under another tag, as
// the PROPERTY_POINT case below shows.
AnyVectorPtr PointList(const std::vector<PointF>& points) {
    AnyVectorPtr list = std::make_shared<AnyVector>();
    for (const PointF& point : points) {
        list->Append(orvel::Property(point, orvel::PROPERTY_POINTF));
    }
    return list;
}

PropertiesPtr MultiLinearSet(const std::vector<PointF>& points) {
    PropertiesPtr set = std::make_shared<Properties>();
    set->SetString("type", "FUZZY_SET_MultiLinear");
    set->SetList("points", PointList(points));
    return set;
}

// Wraps a sets struct in the header Load expects: the "type" string and the "sets" struct.
PropertiesPtr ContextOf(const PropertiesPtr& sets) {
    PropertiesPtr context = std::make_shared<Properties>();
    context->SetString("type", "FUZZY_CONTEXT");
    context->SetStruct("sets", sets);
    return context;
}

// A context as the opponent's tuning file would hold one: a rising, a falling
// and a multi-linear set.
PropertiesPtr SampleContext() {
    PropertiesPtr sets = std::make_shared<Properties>();
    sets->SetStruct("distantX", LinearSet(40.0f, 10.0f));
    sets->SetStruct("absSlow", LinearSet(0.0f, 5.0f));
    sets->SetStruct("approachVelocity",
                    MultiLinearSet({PointF(-20, -1), PointF(-2, 0), PointF(2, 0), PointF(20, 1)}));
    return ContextOf(sets);
}

// The names SampleContext stores; the loops over them must stay in step with it.
const char* const SAMPLE_NAMES[] = {"distantX", "absSlow", "approachVelocity"};

// Loads a context whose one entry "broken" is the set that `fill` writes.
std::string LoadError(const std::function<void(Properties&)>& fill) {
    // Builds a fresh one-entry context on each call, so the set name in every expected message
    // below is broken.
    PropertiesPtr set = std::make_shared<Properties>();
    fill(*set);
    PropertiesPtr sets = std::make_shared<Properties>();
    sets->SetStruct("broken", set);
    FuzzyContext context;
    return ErrorText([&] { context.Load(*ContextOf(sets)); });
}

}  // namespace

TEST(FuzzyContextTest, LoadsEachSetUnderItsName) {
    FuzzyContext context;
    context.Load(*SampleContext());
    // distantX rises from 0 at 10 to 1 at 40, so 25 gives (25 - 10) / (40 - 10) = 0.5; 50 lies
    // past trueValue and clamps to 1.
    EXPECT_FLOAT_EQ(context.GetFuzzySet("distantX")->Evaluate(25.0f), 0.5f);
    EXPECT_FLOAT_EQ(context.GetFuzzySet("distantX")->Evaluate(50.0f), 1.0f);
    // absSlow falls, since trueValue 0 is below falseValue 5, so 1 gives (5 - 1) / 5 = 0.8.
    EXPECT_FLOAT_EQ(context.GetFuzzySet("absSlow")->Evaluate(1.0f), 0.8f);
    // -11 is halfway between (-20, -1) and (-2, 0), giving -0.5; 0 lies on the flat part between x
    // = -2 and 2; 30 lies past the last point and holds its y of 1.
    EXPECT_FLOAT_EQ(context.GetFuzzySet("approachVelocity")->Evaluate(-11.0f), -0.5f);
    EXPECT_FLOAT_EQ(context.GetFuzzySet("approachVelocity")->Evaluate(0.0f), 0.0f);
    EXPECT_FLOAT_EQ(context.GetFuzzySet("approachVelocity")->Evaluate(30.0f), 1.0f);
}

TEST(FuzzyContextTest, SaveWritesTheHeaderAndEverySet) {
    FuzzyContext context;
    context.Load(*SampleContext());
    const PropertiesPtr saved = context.Save();
    EXPECT_EQ(saved->GetString("type"), "FUZZY_CONTEXT");
    const PropertiesPtr sets = saved->GetStruct("sets");
    // The saved sets struct holds exactly the three loaded entries, each under its own name.
    ASSERT_EQ(sets->Size(), 3u);

    const PropertiesPtr distant = sets->GetStruct("distantX");
    EXPECT_EQ(distant->GetString("type"), "FUZZY_SET_Linear");
    EXPECT_FLOAT_EQ(distant->GetFloat("trueValue"), 40.0f);
    EXPECT_FLOAT_EQ(distant->GetFloat("falseValue"), 10.0f);

    const PropertiesPtr approach = sets->GetStruct("approachVelocity");
    EXPECT_EQ(approach->GetString("type"), "FUZZY_SET_MultiLinear");
    const AnyVectorPtr points = approach->GetList("points");
    ASSERT_EQ(points->Size(), 4u);
    // Points come back tagged PROPERTY_POINTF, the tag the loader checks, so the saved tree loads
    // again.
    EXPECT_EQ(points->At(0).type, orvel::PROPERTY_POINTF);
    EXPECT_EQ(boost::any_cast<PointF>(points->At(1).value), PointF(-2, 0));
    EXPECT_EQ(boost::any_cast<PointF>(points->At(3).value), PointF(20, 1));
}

TEST(FuzzyContextTest, SavedContextLoadsBackToTheSameValues) {
    FuzzyContext original;
    original.Load(*SampleContext());
    FuzzyContext reloaded;
    reloaded.Load(*original.Save());
    // Quarter steps from -30 to 60 cross both ends of each sample set's range and reach into the
    // clamped or held parts on both sides.
    for (const char* name : SAMPLE_NAMES) {
        for (float x = -30.0f; x <= 60.0f; x += 0.25f) {
            EXPECT_NEAR(reloaded.GetFuzzySet(name)->Evaluate(x),
                        original.GetFuzzySet(name)->Evaluate(x), 1e-6f)
                << name << " at x = " << x;
        }
    }
}

TEST(FuzzyContextTest, SavedContextReadsBackThroughThePropertyFileWriterAndReader) {
    FuzzyContext original;
    original.Load(*SampleContext());
    // 1/3 has no short decimal form, so this set shows the loss from writing text; the sample sets
    // use whole or half numbers that print exactly.
    original.SetFuzzySet("thirds", std::make_shared<orvel::FuzzySetLinear>(1.0f / 3.0f, -2.0f));
    std::ostringstream text;
    orvel::PrintProperties(*original.Save(), text, 0);

    FuzzyContext reloaded;
    reloaded.Load(*orvel::ParsePropertyString(text.str(), "fuzzy context"));
    // Written with six significant digits, 1/3 is off by about 3e-7, well inside the 1e-5 allowed;
    // on failure the message carries the whole written text.
    for (const char* name : {"distantX", "absSlow", "approachVelocity", "thirds"}) {
        for (float x = -30.0f; x <= 60.0f; x += 0.25f) {
            // The writer keeps six significant digits.
            EXPECT_NEAR(reloaded.GetFuzzySet(name)->Evaluate(x),
                        original.GetFuzzySet(name)->Evaluate(x), 1e-5f)
                << name << " at x = " << x << "\n"
                << text.str();
        }
    }
}

TEST(FuzzyContextTest, LoadsAContextWrittenByHand) {
    // The parser accepts a struct's opening brace on its own line or on the same line, and pointf
    // list entries with or without parentheses; the third point has none, yet 3 still evaluates to
    // 0.25 below.
    const char* const text =
        "string type: \"FUZZY_CONTEXT\"\n"
        "struct sets\n"
        "{\n"
        "\tstruct absCloseY {\n"
        "\t\tstring type: \"FUZZY_SET_Linear\"\n"
        "\t\tfloat trueValue: 2\n"
        "\t\tfloat falseValue: 6.5\n"
        "\t}\n"
        "\tstruct veryCloseX\n"
        "\t{\n"
        "\t\tstring type: \"FUZZY_SET_MultiLinear\"\n"
        "\t\tlist pointf points\n"
        "\t\t{\n"
        "\t\t\t(-4, 0)\n"
        "\t\t\t(0, 1)\n"
        "\t\t\t4, 0\n"
        "\t\t}\n"
        "\t}\n"
        "}\n";
    FuzzyContext context;
    context.Load(*orvel::ParsePropertyString(text, "hand-written"));
    const orvel::FuzzySet* close = context.GetFuzzySet("absCloseY");
    // absCloseY falls from 1 at 2 to 0 at 6.5, so 4.25 gives (6.5 - 4.25) / 4.5 = 0.5 and 7 clamps
    // to 0.
    EXPECT_FLOAT_EQ(close->Evaluate(2.0f), 1.0f);
    EXPECT_FLOAT_EQ(close->Evaluate(4.25f), 0.5f);
    EXPECT_FLOAT_EQ(close->Evaluate(7.0f), 0.0f);
    const orvel::FuzzySet* veryClose = context.GetFuzzySet("veryCloseX");
    // veryCloseX is a triangle peaking at (0, 1): -2 gives 0.5, 3 gives 1 - 3/4 = 0.25, and 9
    // holds the last point's 0.
    EXPECT_FLOAT_EQ(veryClose->Evaluate(-2.0f), 0.5f);
    EXPECT_FLOAT_EQ(veryClose->Evaluate(0.0f), 1.0f);
    EXPECT_FLOAT_EQ(veryClose->Evaluate(3.0f), 0.25f);
    EXPECT_FLOAT_EQ(veryClose->Evaluate(9.0f), 0.0f);
}

TEST(FuzzyContextTest, UnknownSetNameIsRefusedByName) {
    FuzzyContext context;
    context.Load(*SampleContext());
    // The message is ExceptionGeneral's "Error: " prefix followed by the requested name.
    EXPECT_EQ(ErrorText([&] { context.GetFuzzySet("absCloseX"); }),
              "Error: Fuzzy set not found: absCloseX");
    // A name that sorts between two held ones must not find a neighbour.
    EXPECT_EQ(ErrorText([&] { FuzzyContext().GetFuzzySet("distantX"); }),
              "Error: Fuzzy set not found: distantX");
}

TEST(FuzzyContextTest, MissingAndWronglyTypedKeysGiveThePropertyStoreErrors) {
    // These failures come out as the property store's own exception texts, which name only the key
    // and not the set; each case leaves out or mistypes one key and keeps the rest valid.
    const struct {
        std::function<void(Properties&)> fill;
        const char* expected;
    } cases[] = {
        {[](Properties& set) {
             set.SetFloat("trueValue", 1.0f);
             set.SetFloat("falseValue", 0.0f);
         },
         "Property Not Found: type"},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_Linear");
             set.SetFloat("falseValue", 0.0f);
         },
         "Property Not Found: trueValue"},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_Linear");
             set.SetFloat("trueValue", 1.0f);
         },
         "Property Not Found: falseValue"},
        {[](Properties& set) { set.SetString("type", "FUZZY_SET_MultiLinear"); },
         "Property Not Found: points"},
        {[](Properties& set) { set.SetInt("type", 1); }, "Incorrect type for: type"},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_Linear");
             set.SetInt("trueValue", 1);
             set.SetFloat("falseValue", 0.0f);
         },
         "Incorrect type for: trueValue"},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_Linear");
             set.SetFloat("trueValue", 1.0f);
             set.SetString("falseValue", "0");
         },
         "Incorrect type for: falseValue"},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_MultiLinear");
             // A single pointf where a list is expected is a type error on points itself, not a
             // bad point.
             set.SetPointF("points", PointF(0, 0));
         },
         "Incorrect type for: points"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadError(c.fill), c.expected);
    }

    PropertiesPtr notAStruct = std::make_shared<Properties>();
    // An entry of sets that is not a struct fails with the entry's name as the key.
    notAStruct->SetFloat("broken", 1.0f);
    EXPECT_EQ(ErrorText([&] { FuzzyContext().Load(*ContextOf(notAStruct)); }),
              "Incorrect type for: broken");
    // This empty tree has no "type" key either, yet the error names sets.
    EXPECT_EQ(ErrorText([] { FuzzyContext().Load(Properties()); }), "Property Not Found: sets");
    Properties setsAsList;
    setsAsList.SetList("sets", std::make_shared<AnyVector>());
    EXPECT_EQ(ErrorText([&] { FuzzyContext().Load(setsAsList); }), "Incorrect type for: sets");
}

TEST(FuzzyContextTest, SetsThatCannotBeBuiltAreRefusedByName) {
    // Here the keys are present and rightly typed, but the set cannot be built. The constructor's
    // own message gets the "Fuzzy set <name>: " prefix, and an unknown type is quoted in full. The
    // type string is matched case-sensitively, so the lower-case spelling is refused.
    const struct {
        std::function<void(Properties&)> fill;
        const char* expected;
    } cases[] = {
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_Linear");
             set.SetFloat("trueValue", 4.0f);
             set.SetFloat("falseValue", 4.0f);
         },
         "Error: Fuzzy set broken: A linear fuzzy set needs different, finite trueValue and "
         "falseValue."},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_MultiLinear");
             set.SetList("points", PointList({}));
         },
         "Error: Fuzzy set broken: A multi-linear fuzzy set needs at least one point."},
        {[](Properties& set) {
             set.SetString("type", "FUZZY_SET_MultiLinear");
             // Point indexes in these messages count from 0: (0, 1) is the second point, reported
             // as point 1.
             set.SetList("points", PointList({PointF(1, 0), PointF(0, 1)}));
         },
         "Error: Fuzzy set broken: The points of a multi-linear fuzzy set must be in increasing "
         "x; point 1 is not."},
        {[](Properties& set) {
             AnyVectorPtr points = PointList({PointF(0, 0)});
             // A PointI tagged PROPERTY_POINT is refused although its coordinates are whole
             // numbers.
             points->Append(orvel::Property(orvel::PointI(1, 1), orvel::PROPERTY_POINT));
             set.SetString("type", "FUZZY_SET_MultiLinear");
             set.SetList("points", points);
         },
         "Error: Fuzzy set broken: Point 1 of a multi-linear fuzzy set is not a pointf."},
        {[](Properties& set) { set.SetString("type", "FUZZY_SET_Gaussian"); },
         "Error: Fuzzy set broken has the unknown type \"FUZZY_SET_Gaussian\"."},
        {[](Properties& set) { set.SetString("type", "fuzzy_set_linear"); },
         "Error: Fuzzy set broken has the unknown type \"fuzzy_set_linear\"."},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(LoadError(c.fill), c.expected);
    }
}

TEST(FuzzyContextTest, AFailedLoadStoresNoneOfItsSets) {
    PropertiesPtr sets = std::make_shared<Properties>();
    // Only zzzBroken fails to build, because its trueValue and falseValue are equal; its name
    // sorts after distantX.
    sets->SetStruct("distantX", LinearSet(1.0f, 0.0f));
    sets->SetStruct("zzzBroken", LinearSet(2.0f, 2.0f));
    FuzzyContext context;
    EXPECT_THROW(context.Load(*ContextOf(sets)), orvel::ExceptionGeneral);
    // distantX was valid but was not stored, so this failed load left even its good set out.
    EXPECT_THROW(context.GetFuzzySet("distantX"), orvel::ExceptionGeneral);
}

TEST(FuzzyContextTest, LoadAndSetReplaceSetsOfTheSameName) {
    FuzzyContext context;
    context.SetFuzzySet("distantX", std::make_shared<orvel::FuzzySetLinear>(0.0f, 1.0f));
    context.SetFuzzySet("kept", std::make_shared<orvel::FuzzySetLinear>(1.0f, 0.0f));
    // Load on a tree adds its sets to what the context holds: distantX is replaced and kept
    // survives.
    context.Load(*SampleContext());
    EXPECT_FLOAT_EQ(context.GetFuzzySet("distantX")->Evaluate(25.0f), 0.5f);
    // kept rises from 0 at falseValue 0 to 1 at trueValue 1, so 0.25 maps to itself.
    EXPECT_FLOAT_EQ(context.GetFuzzySet("kept")->Evaluate(0.25f), 0.25f);

    // SetFuzzySet on a held name swaps in the new set; a one-point multi-linear set is the
    // constant 7 everywhere.
    context.SetFuzzySet(
        "kept", std::make_shared<orvel::FuzzySetMultiLinear>(std::vector<PointF>{PointF(0, 7)}));
    EXPECT_FLOAT_EQ(context.GetFuzzySet("kept")->Evaluate(0.25f), 7.0f);
}

// Loading by key replaces everything the context held; a failure keeps it.
TEST(FuzzyContextTest, LoadByKeyReplacesTheWholeContext) {
    Properties holder;
    holder.SetStruct("thrustSets", SampleContext());
    FuzzyContext context;
    context.SetFuzzySet("kept", std::make_shared<orvel::FuzzySetLinear>(1.0f, 0.0f));
    // Unlike Load on a tree, which kept earlier sets, loading by key drops kept.
    context.Load(PropertyKey("thrustSets"), holder);
    EXPECT_FLOAT_EQ(context.GetFuzzySet("distantX")->Evaluate(25.0f), 0.5f);
    EXPECT_THROW(context.GetFuzzySet("kept"), orvel::ExceptionGeneral);

    PropertiesPtr broken = std::make_shared<Properties>();
    broken->SetStruct("zzzBroken", LinearSet(2.0f, 2.0f));
    holder.SetStruct("brokenSets", ContextOf(broken));
    // A set that fails to build and a key that is absent both throw, and the loaded sets stay as
    // they were.
    EXPECT_THROW(context.Load(PropertyKey("brokenSets"), holder), orvel::ExceptionGeneral);
    EXPECT_THROW(context.Load(PropertyKey("missingSets"), holder),
                 orvel::ExceptionPropertyNotFound);
    EXPECT_FLOAT_EQ(context.GetFuzzySet("distantX")->Evaluate(25.0f), 0.5f);
}

TEST(FuzzyContextTest, ACopySharesTheSetObjects) {
    FuzzyContext prototype;
    prototype.Load(*SampleContext());
    FuzzyContext clone;
    clone.SetFuzzySet("onlyInClone", std::make_shared<orvel::FuzzySetLinear>(1.0f, 0.0f));
    // Assignment replaces the clone's own sets with the prototype's; the pointer comparison below
    // shows the FuzzySet objects are shared, not copied.
    clone = prototype;
    for (const char* name : SAMPLE_NAMES) {
        EXPECT_EQ(clone.GetFuzzySet(name), prototype.GetFuzzySet(name));
    }
    EXPECT_THROW(clone.GetFuzzySet("onlyInClone"), orvel::ExceptionGeneral);
}

// A context that keeps one more value beside its sets.
class TunedContext : public FuzzyContext {
public:
    // Stays 0 until LoadExtra reads "gain".
    float gain = 0.0f;

protected:
    // LoadExtra receives the same top-level tree that holds "sets", so a subclass's keys sit
    // beside the header keys.
    void LoadExtra(const Properties& properties) override { gain = properties.GetFloat("gain"); }
    void SaveHeader(Properties& properties) const override {
        // Calling the base first writes the "type" header that the test below checks, before this
        // subclass adds its own key.
        FuzzyContext::SaveHeader(properties);
        properties.SetFloat("gain", gain);
    }
};

TEST(FuzzyContextTest, SubclassesReadAndWriteTheirOwnKeys) {
    PropertiesPtr properties = SampleContext();
    properties->SetFloat("gain", 2.5f);
    TunedContext context;
    context.Load(*properties);
    EXPECT_FLOAT_EQ(context.gain, 2.5f);

    const PropertiesPtr saved = context.Save();
    EXPECT_EQ(saved->GetString("type"), "FUZZY_CONTEXT");
    EXPECT_FLOAT_EQ(saved->GetFloat("gain"), 2.5f);
    EXPECT_EQ(saved->GetStruct("sets")->Size(), 3u);
}
