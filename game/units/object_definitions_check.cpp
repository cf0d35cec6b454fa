/*
 * Walks each struct entry of the definitions and reads its Components list. For each list element
 * that is a struct holding a string componentName, it resolves that name through the component
 * registry, makes a component and has it check that entry under the object's name. Entries of any
 * other shape are skipped without a word, so only values that a created component can see get
 * checked here.
 */
#include "game/units/object_definitions_check.h"

#include <string>

#include "game/units/component_registry.h"

namespace {

const PropertyKey COMPONENTS("Components");
const PropertyKey COMPONENT_NAME("componentName");

void CheckComponents(const orvel::Properties& definition, const std::string& object) {
    const orvel::Properties::Map::const_iterator list = definition.Find(COMPONENTS);
    if (list == definition.end() || list->second.type != orvel::PROPERTY_LIST) {
        return;
    }
    const ComponentRegistry& registry = ComponentRegistry::Instance();
    for (const orvel::Property& element :
         *boost::any_cast<const orvel::AnyVectorPtr&>(list->second.value)) {
        if (element.type != orvel::PROPERTY_STRUCT) {
            continue;
        }
        const orvel::Properties& entry =
            *boost::any_cast<const orvel::PropertiesPtr&>(element.value);
        const orvel::Properties::Map::const_iterator name = entry.Find(COMPONENT_NAME);
        if (name == entry.end() || name->second.type != orvel::PROPERTY_STRING) {
            continue;
        }
        // When Create returns nothing, the entry is skipped and left for the making of the unit to
        // report.
        const ComponentPtr component = registry.Create(
            registry.ResolveClassName(boost::any_cast<const std::string&>(name->second.value)));
        if (component) {
            component->CheckDefinition(entry, object);
        }
    }
}

}  // namespace

void CheckObjectDefinitions(const orvel::Properties& definitions) {
    for (const orvel::Properties::Map::value_type& object : definitions) {
        if (object.second.type == orvel::PROPERTY_STRUCT) {
            CheckComponents(*boost::any_cast<const orvel::PropertiesPtr&>(object.second.value),
                            object.first.GetName());
        }
    }
}
