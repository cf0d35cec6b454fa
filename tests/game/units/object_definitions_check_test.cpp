#include "game/units/object_definitions_check.h"

#include <string>

#include <gtest/gtest.h>

#include "engine/core/exception.h"
#include "engine/core/property_file.h"
#include "game/units/components/definition_check.h"

namespace {

// An object "Depot" whose one component is `component` with the line `value`.
std::string DepotWith(const std::string& component, const std::string& value) {
    return "struct Depot\n{\nlist struct Components\n{\n{\nstring componentName: \"" + component +
           "\"\n" + value + "\n}\n}\n}\n";
}

orvel::PropertiesPtr Parse(const std::string& objects) {
    return orvel::ParsePropertyString(objects, "test objects");
}

std::string CheckError(const orvel::PropertiesPtr& objects) {
    try {
        CheckObjectDefinitions(*objects);
    } catch (const orvel::Exception& error) {
        return error.What();
    }
    return "no error";
}

}  // namespace

// The object file's values that a unit would refuse are refused when the
// file is read at start, naming the object, the key and the file; what only
// making a unit can find is left to it.
TEST(ObjectDefinitionsCheckTest, RefusesAtStartWhatAUnitWouldRefuse) {
    struct Case {
        const char* component;
        const char* value;
        std::string message;  // empty: passes the check
    };
    const std::string tail = std::string(".\nIn file: ") + OBJECT_DEFINITIONS_FILE;
    const Case cases[] = {
        {"Factory", "float timeBetweenSpawns: 0",
         "Error: The factory Depot has a timeBetweenSpawns of 0; it must be above 0" + tail},
        {"FactoryComponent", "float timeBetweenDeposits: -2.5",
         "Error: The factory Depot has a timeBetweenDeposits of -2.5; it must be above 0" + tail},
        {"Factory", "int depositAmount: -1",
         "Error: The factory Depot has a depositAmount of -1; it must be 0 or more" + tail},
        {"Bunker", "int numSoldiers: -2",
         "Error: The bunker Depot has a numSoldiers of -2; it must be 0 or more" + tail},
        {"Factory", "float timeBetweenSpawns: 0.01", ""},
        {"Factory", "int depositAmount: 0", ""},
        {"Nonesuch", "int depositAmount: -1", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CheckError(Parse(DepotWith(c.component, c.value))),
                  c.message.empty() ? "no error" : c.message)
            << c.component << " " << c.value;
    }
    EXPECT_EQ(CheckError(Parse("struct Depot\n{\nint hitPoints: 3\n}\nint version: 2\n")),
              "no error");
}

TEST(ObjectDefinitionsCheckTest, TheGamesObjectFilePasses) {
    EXPECT_EQ(CheckError(orvel::LoadPropertyFile(OBJECT_DEFINITIONS_FILE)), "no error");
}
