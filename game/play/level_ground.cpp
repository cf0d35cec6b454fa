/*
 * Builds the level's fixed physics bodies in world units, converting pixel sizes with the world's
 * scale. It first sets the world box, then adds five box walls through AddWall, then the terrain
 * collision loaded from the level's properties. Every body here, the terrain included, joins the
 * "mg_terrain" material group and is handed to the world.
 */
#include "game/play/level_ground.h"

#include "engine/physics/ceiling_body.h"
#include "engine/physics/terrain_collision.h"
#include "game/play/play_field.h"

namespace {

const PropertyKey MG_TERRAIN("mg_terrain");

// How far the world box and the ceiling reach past the level's right end,
// in pixels, and how deep the walls are, in world units.
const float MARGIN = 100.0f;
const float WALL_DEPTH = 20.0f;
const float WALL_THICKNESS = 1.0f;

// Makes a box of width by height by WALL_DEPTH centred on `centre`. BodyType sets the body's
// class: CeilingBody for the ceiling and sides, TerrainBody for the back and front.
template <typename BodyType>
std::shared_ptr<BodyType> AddWall(orvel::Mechanica& world, float width, float height,
                                  const orvel::Vector4& centre) {
    const std::shared_ptr<orvel::Collision> box = std::make_shared<orvel::Collision>(&world);
    box->CreateBox(width, height, WALL_DEPTH, orvel::Matrix4::Identity());
    const std::shared_ptr<BodyType> body = std::make_shared<BodyType>();
    body->CreateWithCollision(&world, box);
    body->SetPosition(centre);
    body->SetMaterialGroup(MG_TERRAIN);
    world.AddBody(body);
    return body;
}

}  // namespace

std::shared_ptr<orvel::TerrainBody> BuildLevelGround(orvel::Mechanica& world,
                                                     const LevelFile& level, uint32_t levelWidth) {
    const float scale = world.GetScale();
    // For example, a levelWidth of 1900 at a scale of 10 gives (1900 + 100) / 10 = 200 world
    // units.
    const float width = (float(levelWidth) + MARGIN) / scale;
    const float height = float(PLAY_HEIGHT) / scale;
    // The box also reaches MARGIN pixels left of zero, and 10 pixels to either side of the play
    // plane.
    world.SetWorldBox(orvel::Vector4(-MARGIN / scale, 0.0f, -10.0f / scale),
                      orvel::Vector4(width, height, 10.0f / scale));

    // Raising the centre by half the thickness puts the slab's lower face at CEILING_HEIGHT.
    const float ceiling = float(CEILING_HEIGHT) / scale + WALL_THICKNESS / 2;
    AddWall<CeilingBody>(world, width, WALL_THICKNESS, orvel::Vector4(width / 2, ceiling, 0));
    // Centred at -0.5, the left wall's inner face lies at x = 0; the right wall's inner face sits
    // at the level's right end in the same way.
    AddWall<CeilingBody>(world, WALL_THICKNESS, height, orvel::Vector4(-0.5f, height / 2, 0));
    AddWall<CeilingBody>(world, WALL_THICKNESS, height,
                         orvel::Vector4(float(levelWidth) / scale + 0.5f, height / 2, 0));
    // The back and front slabs are centred WALL_DEPTH on either side of z = 0, leaving the play
    // plane open between them.
    AddWall<orvel::TerrainBody>(world, width, height,
                                orvel::Vector4(width / 2, height / 2, WALL_DEPTH));
    AddWall<orvel::TerrainBody>(world, width, height,
                                orvel::Vector4(width / 2, height / 2, -WALL_DEPTH));

    const std::shared_ptr<orvel::TerrainCollision> ground =
        std::make_shared<orvel::TerrainCollision>(&world);
    ground->Load(level.properties);
    const std::shared_ptr<orvel::TerrainBody> terrain = std::make_shared<orvel::TerrainBody>();
    terrain->CreateWithCollision(&world, ground);
    terrain->SetMaterialGroup(MG_TERRAIN);
    world.AddBody(terrain);
    return terrain;
}
