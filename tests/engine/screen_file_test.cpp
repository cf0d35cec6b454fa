/*
 * Tests that turn property text into morph trees under a ScreenMorph. Each case parses the text
 * with ParsePropertyString and passes it to CreateMorph with the screen as parent. It then
 * compares either a one-line DescribeTree rendering of the screen or the exact text of the engine
 * Exception that is thrown. Each fixture holds a fresh 800x600 screen, and the looping tests
 * replace it for every case so that no case sees an earlier case's children. Other tests check
 * that morphs built before a failure remain, that morphs without a name are named after their
 * type, and that LoadScreen reads its file again on each call.
 */
#include "engine/ui/screen_file.h"

#include <memory>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/colour.h"
#include "engine/core/exception.h"
#include "engine/core/property_file.h"
#include "engine/resources/resource.h"
#include "engine/ui/morph.h"
#include "engine/ui/screen_morph.h"
#include "engine/ui/string_morph.h"
#include "tests/support/temp_folder.h"

using namespace orvel;

namespace {

const char* const FILE_NAME = "menus/test.txt";

// A tree as text: "Type Name(left,top,right,bottom)" with the children in
// brackets; a colour other than 0 is added as "#rrggbbaa" in decimal parts.
std::string DescribeTree(const Morph& morph) {
    std::ostringstream out;
    // The rect prints as left, top, right and bottom, so a morph's extent shows only as right
    // minus left and bottom minus top.
    const MorphRect rect = morph.GetRect();
    out << morph.GetTypeName().GetName() << " " << morph.GetMorphName().GetName() << "("
        << rect.left << "," << rect.top << "," << rect.right << "," << rect.bottom << ")";
    // A colour of 0 is left out, so trees without a colour key compare on geometry alone; colour:
    // 1, 2, 3, 4 prints as #1.2.3.4.
    if (morph.GetColour() != 0) {
        out << "#" << GetRed(morph.GetColour()) << "." << GetGreen(morph.GetColour()) << "."
            << GetBlue(morph.GetColour()) << "." << GetAlpha(morph.GetColour());
    }
    if (!morph.GetChildren().empty()) {
        out << "[";
        for (const MorphPtr& child : morph.GetChildren()) {
            // The child is compared by pointer with the first child so that a space goes between
            // siblings and not before the first one, as in [Morph A(...) Morph B(...)].
            out << (child == morph.GetChildren().front() ? "" : " ") << DescribeTree(*child);
        }
        out << "]";
    }
    return out.str();
}

class ScreenFileTest : public ::testing::Test {
protected:
    // Clearing the datafile path makes resources load from loose files rather than from a datafile
    // that another test left set.
    void SetUp() override { ClearDatafilePath(); }

    // Builds the text's tree under the screen and describes the screen.
    std::string Build(const std::string& text) {
        // CreateMorph attaches the new morph as a child of the screen, so the description starts
        // at the screen and includes everything built.
        CreateMorph(screen.get(), *ParsePropertyString(text, FILE_NAME), FILE_NAME);
        return DescribeTree(*screen);
    }

    // The text of the engine exception that building the text throws.
    std::string Failure(const std::string& text) {
        // Only the engine's Exception is caught, so any other throw escapes and fails the test.
        // Returning "no error" gives a readable mismatch when the text builds without a fault.
        try {
            Build(text);
        } catch (const Exception& e) {
            return e.What();
        }
        return "no error";
    }

    // Each expected tree starts with this screen's rect, (0,0,800,600).
    std::shared_ptr<ScreenMorph> screen = std::make_shared<ScreenMorph>();
};

TEST_F(ScreenFileTest, TextsBuildTrees) {
    // In the nested case, B's position (300,-70) under Panel at (50,60) gives (350,-10) to
    // (360,0). The ScrollableMorph's (1,2) under A at (50,60) gives (51,62) to (56,67).
    const struct {
        const char* text;
        const char* tree;
    } cases[] = {
        {"string type: \"Morph\"\npoint extent: (100, 50)\npoint position: (10, 20)\n",
         "ScreenMorph Screen(0,0,800,600)[Morph UntitledMorph(10,20,110,70)]"},
        {"string type: \"ScrollableMorph\"\nstring name: \"List\"\npoint extent: (30, 40)\n"
         "point position: (0, 0)\ncolour colour: 1, 2, 3, 4\n",
         "ScreenMorph Screen(0,0,800,600)[ScrollableMorph List(0,0,30,40)#1.2.3.4]"},
        // Children sit relative to their parent's final top-left, in file order.
        {"string type: \"Morph\"\nstring name: \"Panel\"\npoint extent: (200, 100)\n"
         "point position: (50, 60)\n"
         "list struct children {\n"
         "{\nstring type: \"Morph\"\nstring name: \"A\"\npoint extent: (10, 10)\n"
         "point position: (0, 0)\n"
         "list struct children {\n{\nstring type: \"ScrollableMorph\"\n"
         "point extent: (5, 5)\npoint position: (1, 2)\n}\n}\n}\n"
         "{\nstring type: \"Morph\"\nstring name: \"B\"\npoint extent: (10, 10)\n"
         "point position: (300, -70)\n}\n"
         "}\n",
         "ScreenMorph Screen(0,0,800,600)[Morph Panel(50,60,250,160)[Morph A(50,60,60,70)"
         "[ScrollableMorph UntitledScrollableMorph(51,62,56,67)] Morph B(350,-10,360,0)]]"},
        // Keys that a type does not use are ignored.
        {"string type: \"Morph\"\npoint extent: (1, 2)\npoint position: (3, 4)\n"
         "string string: \"unused\"\nstring animation: \"none.bbq\"\n"
         "string highlighter: \"SpriteMorphHighlighter\"\n",
         "ScreenMorph Screen(0,0,800,600)[Morph UntitledMorph(3,4,4,6)]"},
        {"string type: \"StringMorph\"\npoint extent: (80, 12)\npoint position: (5, 5)\n"
         "string string: \"Hello\"\n",
         "ScreenMorph Screen(0,0,800,600)[StringMorph UntitledStringMorph(5,5,85,17)]"},
    };
    for (const auto& c : cases) {
        // A new screen for each case keeps the previous case's morph out of this tree.
        screen = std::make_shared<ScreenMorph>();
        // An exception becomes a failure that names the text, so one bad case does not stop the
        // remaining ones.
        try {
            EXPECT_EQ(Build(c.text), c.tree) << c.text;
        } catch (const Exception& e) {
            ADD_FAILURE() << c.text << "\nthrew: " << e.What();
        }
    }
}

TEST_F(ScreenFileTest, FaultsGiveTheirExactMessages) {
    // Type names are matched with case, so morph is unknown. A missing or wrongly typed key names
    // that key. Positions must lie in -100000..100000 and extents in 0..100000. In the last two
    // cases the final rect is checked as well: 99995 + 10 = 100005 puts the right edge outside,
    // and a child at 60000 under a parent at 60000 ends at 120000.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {
        {"string type: \"Foo\"\npoint extent: (1, 1)\npoint position: (0, 0)\n",
         "Unknown Morph Type: Foo\nFile: menus/test.txt"},
        {"string type: \"morph\"\npoint extent: (1, 1)\npoint position: (0, 0)\n",
         "Unknown Morph Type: morph\nFile: menus/test.txt"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\n", "Property Not Found: position"},
        {"string type: \"Morph\"\npoint position: (1, 1)\n", "Property Not Found: extent"},
        {"point extent: (1, 1)\npoint position: (1, 1)\n", "Property Not Found: type"},
        {"string type: \"Morph\"\nstring extent: \"big\"\npoint position: (0, 0)\n",
         "Incorrect type for: extent"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\npointf position: (0, 0)\n",
         "Incorrect type for: position"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\npoint position: (0, 0)\n"
         "int colour: 5\n",
         "Incorrect type for: colour"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\npoint position: (0, 0)\n"
         "list int children {\n1\n}\n",
         "Incorrect type for: children"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\npoint position: (0, 0)\n"
         "struct children {\n}\n",
         "Incorrect type for: children"},
        {"string type: \"StringMorph\"\npoint extent: (1, 1)\npoint position: (0, 0)\n"
         "int string: 5\n",
         "Incorrect type for: string"},
        {"string type: \"SpriteMorph\"\npoint position: (0, 0)\n", "Property Not Found: animation"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\npoint position: (2147483647, 0)\n",
         "Error: The position (2147483647, 0) lies outside -100000..100000\nFile: menus/test.txt"},
        {"string type: \"Morph\"\npoint extent: (1, 1)\npoint position: (0, -2147483648)\n",
         "Error: The position (0, -2147483648) lies outside -100000..100000\nFile: menus/test.txt"},
        {"string type: \"Morph\"\npoint extent: (2147483647, 1)\npoint position: (0, 0)\n",
         "Error: The extent (2147483647, 1) lies outside 0..100000\nFile: menus/test.txt"},
        {"string type: \"StringMorph\"\npoint extent: (1, -1)\npoint position: (0, 0)\n",
         "Error: The extent (1, -1) lies outside 0..100000\nFile: menus/test.txt"},
        {"string type: \"Morph\"\npoint extent: (10, 1)\npoint position: (99995, 0)\n",
         "Error: The position (99995, 0) puts UntitledMorph outside -100000..100000\n"
         "File: menus/test.txt"},
        {"string type: \"Morph\"\npoint extent: (10, 10)\npoint position: (60000, 0)\n"
         "list struct children {\n{\nstring type: \"Morph\"\nstring name: \"Far\"\n"
         "point extent: (1, 1)\npoint position: (60000, 0)\n}\n}\n",
         "Error: The position (60000, 0) puts Far outside -100000..100000\nFile: menus/test.txt"},
    };
    for (const auto& c : cases) {
        // A fresh screen per case keeps morphs from earlier cases out of the result.
        screen = std::make_shared<ScreenMorph>();
        EXPECT_EQ(Failure(c.text), c.message) << c.text;
    }
}

TEST_F(ScreenFileTest, MorphsMadeBeforeAnErrorStay) {
    // Good is built before Bad fails. The tree afterwards still holds Panel and Good, so
    // CreateMorph leaves in place what it made before the throw.
    const std::string text =
        "string type: \"Morph\"\nstring name: \"Panel\"\npoint extent: (10, 10)\n"
        "point position: (0, 0)\n"
        "list struct children {\n"
        "{\nstring type: \"Morph\"\nstring name: \"Good\"\npoint extent: (1, 1)\n"
        "point position: (0, 0)\n}\n"
        "{\nstring type: \"Bad\"\n}\n"
        "}\n";
    EXPECT_EQ(Failure(text), "Unknown Morph Type: Bad\nFile: menus/test.txt");
    EXPECT_EQ(DescribeTree(*screen),
              "ScreenMorph Screen(0,0,800,600)[Morph Panel(0,0,10,10)[Morph Good(0,0,1,1)]]");
}

TEST_F(ScreenFileTest, SpriteMorphOutsideAScreenIsAnEngineError) {
    // A plain Morph is not a ScreenMorph, so building a SpriteMorph under it throws
    // ExceptionGeneral. The text names both the animation, resolved in the folder of FILE_NAME,
    // and the file itself.
    const MorphPtr plain = std::make_shared<Morph>(PropertyKey("NotAScreen"));
    const PropertiesPtr description = ParsePropertyString(
        "string type: \"SpriteMorph\"\nstring animation: \"button.bbq\"\n"
        "point position: (0, 0)\n",
        FILE_NAME);
    try {
        CreateMorph(plain.get(), *description, FILE_NAME);
        ADD_FAILURE() << "no error";
    } catch (const ExceptionGeneral& e) {
        EXPECT_NE(e.GetText().find("menus/button.bbq"), std::string::npos) << e.GetText();
        EXPECT_NE(e.GetText().find("File: menus/test.txt"), std::string::npos) << e.GetText();
    }
    // The failed sprite was not attached to the parent.
    EXPECT_TRUE(plain->GetChildren().empty());
    // A null parent is also rejected with ExceptionGeneral.
    EXPECT_THROW(CreateMorph(nullptr, *description, FILE_NAME), ExceptionGeneral);
}

TEST_F(ScreenFileTest, UntitledMorphsShareANameAndTheFirstIsFound) {
    Build(
        "string type: \"Morph\"\npoint extent: (10, 10)\npoint position: (0, 0)\n"
        "list struct children {\n"
        "{\nstring type: \"Morph\"\npoint extent: (1, 1)\npoint position: (5, 5)\n}\n"
        "}\n");
    // Neither morph has a name, so both are called UntitledMorph. FindChild on the screen returns
    // the top one rather than its child, and FindChild on the top one returns its child.
    const Morph* top = screen->GetChildren().front().get();
    EXPECT_EQ(screen->FindChild("UntitledMorph"), top);
    EXPECT_EQ(top->FindChild("UntitledMorph"), top->GetChildren().front().get());
}

TEST_F(ScreenFileTest, StringMorphKeepsItsExtentAndTakesItsText) {
    Build(
        "string type: \"StringMorph\"\nstring name: \"Title\"\npoint extent: (80, 12)\n"
        "point position: (5, 5)\nstring string: \"Hello\"\n");
    // The dynamic_cast checks that the type key produced a StringMorph; any other class gives
    // null.
    const StringMorph* title = dynamic_cast<const StringMorph*>(screen->FindChild("Title"));
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->GetText(), "Hello");
    // The rect is the position plus the extent from the text, (5,5) + (80,12) = (85,17); it is not
    // a size taken from the string.
    EXPECT_EQ(title->GetRect(), MorphRect(5, 5, 85, 17));
}

TEST_F(ScreenFileTest, LoadScreenReadsTheFileUnderTheParent) {
    TempFolder folder;
    WriteFile("screens/menu.txt",
              "string type: \"Morph\"\nstring name: \"Menu\"\npoint extent: (30, 30)\n"
              "point position: (100, 100)\n");
    // The returned morph's parent is the screen that was passed in.
    Morph* menu = LoadScreen(screen.get(), "screens/menu.txt");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(menu->GetParent(), screen.get());
    EXPECT_EQ(menu->GetMorphName(), PropertyKey("Menu"));
    // Every load reads the file again.
    WriteFile("screens/menu.txt",
              "string type: \"Morph\"\nstring name: \"Changed\"\npoint extent: (30, 30)\n"
              "point position: (100, 100)\n");
    EXPECT_EQ(LoadScreen(screen.get(), "screens/menu.txt")->GetMorphName(), PropertyKey("Changed"));
    // A file that does not exist throws ExceptionFileNotFound.
    EXPECT_THROW(LoadScreen(screen.get(), "screens/missing.txt"), ExceptionFileNotFound);
}

}  // namespace
