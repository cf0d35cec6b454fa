#!/usr/bin/env python3
"""Writes the campaign's level files, Level1 to Level16, from the table below.

    make_levels.py <resources folder>
        writes each level's level.txt and loading.txt
    make_levels.py check <resources folder>
        fails when a committed level file differs from what the first form
        writes

Level0, the first battle, is written by hand; the others are laid out here
so that their terrain, menus and opponents rise together from level to level.
Each level's terrain is a row of key points (x, height in pixels) joined by
smooth slopes; two key points one node apart make a cliff. The ground under
each factory is flattened 128 pixels to either side, and the factory's centre
stands 60 pixels above it (half its 120-pixel body). Ground drawn above
GENTLE_GROUND in the table is pressed down towards HIGHEST_GROUND, so that an
airship carrying a unit can fly over every hill under the ceiling, which
sits 396 pixels above the ground line, below the in-game display's top
panel (game/play/play_field.h). The pictures and music
that the files name are made at build time (tools/art, tools/sound_gen); the
sky, mountains and hills come from one of the shared landscapes in
resources/Landscapes, the music from resources/music.
"""
import math
import os
import sys

TILE = 512
SPACING = 32
HILL_TILES = 4
FACTORY_HALF_HEIGHT = 60
TURRET_HALF_HEIGHT = 20
FLAT_REACH = 128
# An airship with a unit on its magnet needs 150 pixels of room under the
# ceiling; the heights of the table run up to 340 and are pressed into
# GENTLE_GROUND..HIGHEST_GROUND, leaving room for the ground's ripple.
GENTLE_GROUND = 160
TABLE_HIGHEST = 340
HIGHEST_GROUND = 240
PRESSED_HIGHEST = 232
# The minimap shows the whole level 100 pixels high (the play field is 500)
# across the 800-pixel screen, so no level may be wider.
WIDEST = 800 * 500 // 100
UNITS = ["infantry", "engineer", "tank", "flakTruck", "balloon", "autoGyro", "buster"]
CAPABILITIES = ["putInfantryInBunker", "dropInfantryOnArtillery", "putEngineerInTurret",
                "putEngineerInFactory", "killEnemyTanks", "killEnemyInfantry",
                "carryFlakTruckOffensively", "carryFlakTruckDefensively"]

# The level on which each product first appears on the player's menu and on
# the opponent's: the player always meets a unit one level before facing it
# (tanks on the first battle, Level0).
GOOD_UNLOCK = {"infantry": 1, "engineer": 1, "tank": 1, "flakTruck": 3, "balloon": 4,
               "autoGyro": 6, "buster": 9}
BAD_UNLOCK = {"infantry": 1, "engineer": 1, "tank": 1, "flakTruck": 4, "balloon": 5,
              "autoGyro": 8, "buster": 10}
# The level from which the opponent's airship does each task; it has no
# bunkers or turrets to man, so those tasks stay off.
CAPABILITY_FROM = {"putEngineerInFactory": 1, "killEnemyInfantry": 2, "killEnemyTanks": 3,
                   "carryFlakTruckDefensively": 5, "carryFlakTruckOffensively": 8}
# Any infantry or engineer that reaches a factory takes it, so what the
# opponent buys first and how fast it buys decide how long a player who
# builds no defence holds. Every level opens with two tanks, which cannot
# take a factory (its 75 dollars buy one; the other waits for the money),
# and every later group holds an infantry or an engineer, so the opening's
# buying time sets when the first attacker sets out, and the difficulty's
# factor on the buying time (1.3 at Cadet, 0.8 at Hero) orders the
# difficulties. The opening holds no flak truck: the opponent's airship
# would carry it about (from Level5 on, above Cadet) before it fetches an
# engineer. The groups are drawn at random, the opening among them, so a
# level can come out a group later.
OPENING = ["tank", "tank"]
# Seconds of buying time that the opening earns the opponent: 190 on
# Level1 (the first battle, Level0, has 270), 9 per cent less on each level
# after it; half of it for each tank.
FIRST_OPENING_TIME = 190.0
OPENING_TIME_STEP = 0.91
# Levels whose ground holds up the opponent's attackers (ridges that stop
# its infantry, a deep hollow, cliffs, heaps and hills) get a shorter
# opening, so that how long a passive player holds still falls from level
# to level (measured with bench/play's campaign_matches; see
# docs/campaign-balance.md).
OPENING_TIME_SCALE = {2: 0.38, 3: 0.47, 4: 0.41, 5: 0.35, 6: 0.75, 8: 0.65, 9: 0.65, 11: 0.85,
                      12: 0.7,
                      16: 0.3}
# The opponent's turrets that a level places, by level: type and x. Each
# stands on the ground and is manned by an engineer of the opponent when the
# level starts. From Level1 on artillery turrets stand on the opponent's half:
# before the enemy factory, on Level3 and Level14 also at the foot of a hill
# further out, on Level13 also in the gorge before it. On Level7 and Level10
# they stand only on low ground well before the high enemy plateau: turrets
# on it kept an airship that carries a soldier up there from taking the
# factory. Their shells stop soldiers who walk there (a player who only buys
# does not win), while their guns, which look along a band at their own
# height, leave an airship that carries soldiers over them alone and reach
# nothing of the player's at home. None stands near where the opponent's
# airship starts (x 1560): with turrets at x 1600 the player lost within 15
# seconds. Level15 has none: its crags stop soldiers on foot already
# (measured with bench/play's campaign_matches; see docs/campaign-balance.md).
TURRETS = {1: [("Static_ArtilleryTurret", 1780), ("Static_ArtilleryTurret", 1860),
               ("Static_ArtilleryTurret", 1940)],
           2: [("Static_ArtilleryTurret", 2340), ("Static_ArtilleryTurret", 2420)],
           3: [("Static_ArtilleryTurret", 1728), ("Static_ArtilleryTurret", 1792),
               ("Static_ArtilleryTurret", 2324), ("Static_ArtilleryTurret", 2404),
               ("Static_ArtilleryTurret", 2484)],
           4: [("Static_ArtilleryTurret", 2196), ("Static_ArtilleryTurret", 2276),
               ("Static_ArtilleryTurret", 2356)],
           5: [("Static_ArtilleryTurret", 2772), ("Static_ArtilleryTurret", 2852),
               ("Static_ArtilleryTurret", 2932)],
           6: [("Static_ArtilleryTurret", 2900), ("Static_ArtilleryTurret", 2980),
               ("Static_ArtilleryTurret", 3060)],
           7: [("Static_ArtilleryTurret", 1728), ("Static_ArtilleryTurret", 1792)],
           8: [("Static_ArtilleryTurret", 2836), ("Static_ArtilleryTurret", 2916),
               ("Static_ArtilleryTurret", 2996)],
           9: [("Static_ArtilleryTurret", 2892), ("Static_ArtilleryTurret", 2972),
               ("Static_ArtilleryTurret", 3052)],
           10: [("Static_ArtilleryTurret", 1760), ("Static_ArtilleryTurret", 1824)],
           11: [("Static_ArtilleryTurret", 2260), ("Static_ArtilleryTurret", 2340),
                ("Static_ArtilleryTurret", 2420)],
           12: [("Static_ArtilleryTurret", 2772), ("Static_ArtilleryTurret", 2852),
                ("Static_ArtilleryTurret", 2932)],
           13: [("Static_ArtilleryTurret", 2600), ("Static_ArtilleryTurret", 2680),
                ("Static_ArtilleryTurret", 2836), ("Static_ArtilleryTurret", 2916),
                ("Static_ArtilleryTurret", 2996)],
           14: [("Static_ArtilleryTurret", 2176), ("Static_ArtilleryTurret", 2240),
                ("Static_ArtilleryTurret", 2836), ("Static_ArtilleryTurret", 2916),
                ("Static_ArtilleryTurret", 2996)],
           16: [("Static_ArtilleryTurret", 2892), ("Static_ArtilleryTurret", 2972),
                ("Static_ArtilleryTurret", 3052)]}

# number, name, landscape, music, tiles, (good x, ground), (bad x, ground),
# key points, intent.
LEVELS = [
    (1, "Cogwheel Meadows", "Meadow", "meadow", 5, (480, 110), (2080, 110),
     [(0, 150), (700, 110), (1000, 150), (1300, 120), (1600, 140), (1850, 110), (2300, 110), (2560, 160)],
     "Teaches flying and the magnet on gentle, open ground: infantry, engineers\n"
     "and tanks on either side, a slow opponent that only goes for the factory;\n"
     "three artillery turrets before it shell soldiers who walk."),
    (2, "Tinker's Vale", "Meadow", "meadow", 6, (448, 180), (2560, 180),
     [(0, 230), (700, 180), (950, 120), (1300, 50), (1700, 60), (2100, 130), (2350, 180), (3072, 240)],
     "Teaches carrying units over a wide valley and two artillery turrets,\n"
     "where the opponent starts to hunt infantry."),
    (3, "Copperleaf Ridge", "Autumn", "harvest", 6, (416, 100), (2624, 120),
     [(0, 140), (700, 100), (1100, 290), (1300, 260), (1560, 150), (1800, 170), (2050, 270), (2350, 130),
      (3072, 160)],
     "Teaches that ridges stop ground units: two ridges that tanks must be\n"
     "lifted over; flak trucks come onto the player's menu."),
    (4, "Millrace Hollow", "Autumn", "harvest", 6, (480, 200), (2496, 210),
     [(0, 260), (700, 200), (950, 90), (1200, 30), (1500, 40), (1800, 100), (2100, 160), (2300, 210),
      (3072, 250)],
     "Teaches balloons over a deep hollow between two high banks; the\n"
     "opponent gets flak trucks to answer them."),
    (5, "Harvest Plateau", "Autumn", "harvest", 7, (448, 140), (3072, 260),
     [(0, 180), (800, 140), (1000, 220), (1300, 220), (1400, 150), (1700, 150), (2000, 200), (2500, 200),
      (2750, 260), (3584, 300)],
     "The first test: the enemy factory sits on a high plateau at the far end\n"
     "of a long field; the opponent carries flak trucks to defend it."),
    (6, "Rustwood Cliffs", "Autumn", "harvest", 7, (480, 120), (3200, 180),
     [(0, 120), (900, 120), (932, 250), (1300, 250), (1332, 120), (1700, 120), (2100, 140), (2132, 280),
      (2500, 280), (2532, 180), (3584, 200)],
     "Tests lifting: sheer cliffs cut the field into shelves that no tank\n"
     "climbs; autogyros join the player's menu."),
    (7, "Frostgear Pass", "Snow", "frost", 6, (448, 230), (2624, 230),
     [(0, 280), (700, 230), (1000, 320), (1200, 260), (1560, 160), (1900, 250), (2150, 330), (2400, 230),
      (3072, 300)],
     "Tests flying low: two high peaks guard a narrow pass between the\n"
     "factories, both on high shoulders of the mountain."),
    (8, "Icebound Works", "Snow", "frost", 7, (512, 90), (3136, 150),
     [(0, 160), (800, 90), (1100, 200), (1400, 180), (1700, 120), (2000, 240), (2300, 240), (2600, 140),
      (2900, 150), (3584, 220)],
     "Tests defence: the opponent now carries flak trucks into the attack and\n"
     "buys autogyros; a rolling field of drifts between the works."),
    (9, "Whitecap Steppes", "Snow", "frost", 7, (480, 100), (3192, 220),
     [(0, 140), (700, 100), (964, 100), (996, 140), (1488, 140), (1520, 180), (2012, 180), (2044, 220),
      (2800, 220), (3584, 260)],
     "Tests endurance: a long climb of low steps across the field up to\n"
     "the enemy; busters join the player's menu."),
    (10, "Glacier Stair", "Snow", "frost", 7, (448, 220), (3136, 300),
     [(0, 260), (700, 220), (900, 170), (932, 120), (1300, 60), (1700, 60), (2000, 160), (2032, 230),
      (2500, 230), (2532, 300), (3584, 330)],
     "Tests everything so far: down a stair of ice into a basin and up two\n"
     "cliffs to a fortress plateau; the opponent gets busters."),
    (11, "Cinder Flats", "Soot", "foundry", 6, (480, 120), (2560, 120),
     [(0, 150), (700, 120), (900, 110), (1000, 60), (1100, 110), (1400, 130), (1560, 125), (1750, 60),
      (1850, 120), (2200, 120), (3072, 150)],
     "Hard, short and open: shell-torn flats where the opponent's full army\n"
     "meets the player's head on and buys quickly."),
    (12, "Slagheap Rise", "Soot", "foundry", 7, (448, 100), (3072, 200),
     [(0, 130), (700, 100), (900, 240), (1100, 110), (1400, 150), (1700, 200), (1900, 300), (2100, 200),
      (2400, 320), (2700, 200), (3584, 260)],
     "Hard: heaps of slag rise toward the enemy, each higher than the last,\n"
     "so every attack must be flown in."),
    (13, "Smokestack Gorge", "Soot", "foundry", 7, (512, 220), (3136, 240),
     [(0, 260), (876, 220), (908, 80), (1052, 20), (1312, 20), (1488, 100), (1752, 260), (2012, 300),
      (2188, 300), (2220, 120), (2452, 60), (2712, 60), (2888, 180), (3584, 280)],
     "Hard: two gorges with cliff walls split a wide field; ground units that\n"
     "fall in are lost to the fight."),
    (14, "Greyhedge Downs", "Meadow", "meadow", 7, (448, 150), (3136, 170),
     [(0, 200), (700, 150), (1000, 300), (1300, 160), (1560, 120), (1900, 320), (2200, 180), (2500, 300),
      (2800, 170), (3584, 220)],
     "Hard: back on the downs, big rolling hills hide each side's army from\n"
     "the other; a fast opponent with every unit."),
    (15, "Ashfall Crags", "Soot", "foundry", 7, (480, 180), (3136, 300),
     [(0, 220), (788, 180), (820, 300), (1052, 300), (1084, 140), (1488, 140), (1664, 260), (1696, 340),
      (1924, 340), (1956, 200), (2364, 200), (2540, 300), (3584, 330)],
     "Very hard: crags and sheer walls up to a high enemy plateau, an\n"
     "opponent that buys big groups quickly."),
    (16, "Gearhaven Foundry", "Soot", "foundry", 7, (448, 120), (3192, 320),
     [(0, 160), (612, 120), (876, 200), (1140, 100), (1400, 100), (1576, 200), (1840, 260), (1872, 180),
      (2100, 180), (2364, 320), (2624, 260), (2888, 320), (3584, 340)],
     "The finale, hard at Hero: the enemy's foundry on the highest ground of\n"
     "the campaign, the fastest buying and the largest groups."),
]


def smooth(a, b, t):
    return a + (b - a) * (1 - math.cos(math.pi * t)) / 2


def pressed(height):
    """A height of the table as the level uses it: unchanged up to
    GENTLE_GROUND, pressed evenly above it."""
    if height <= GENTLE_GROUND:
        return height
    share = (PRESSED_HIGHEST - GENTLE_GROUND) / (TABLE_HIGHEST - GENTLE_GROUND)
    return int(round(GENTLE_GROUND + (height - GENTLE_GROUND) * share))


def terrain(width, keys, factories, seed):
    """Node heights along the key points, with a gentle ripple, flat under
    the factories."""
    heights = []
    for i in range(width // SPACING + 1):
        x = i * SPACING
        for (x0, h0), (x1, h1) in zip(keys, keys[1:]):
            if x0 <= x <= x1:
                h = smooth(h0, h1, (x - x0) / (x1 - x0))
                break
        if x1 - x0 > SPACING:
            h += 5 * math.sin(i * 0.55 + seed) + 3 * math.sin(i * 1.7 + seed * 2)
        for fx, fh in factories:
            if abs(x - fx) <= FLAT_REACH:
                h = fh
        heights.append(int(round(min(max(h, 10), HIGHEST_GROUND))))
    return heights


def menu(unlock, number):
    return {unit: int(number >= unlock[unit]) for unit in UNITS}


def groups(number, bad_menu):
    """The opponent's buying: the opening, then squads that each carry an
    infantry or an engineer beside the level's heavier units. Engineers come
    alone or with infantry only: the airship's magnet takes whatever stands
    beside the engineer it fetches, and a tank swinging under it knocks the
    engineer dead against what it passes. The first group is bought at once,
    the others at random."""
    can = [unit for unit in UNITS if bad_menu[unit]]
    out = [OPENING, ["engineer"], ["infantry", "infantry"]]
    if number >= 3:
        out.append(["infantry", "engineer"])
    out.append(["tank", "infantry"] if number < 9 else ["tank", "tank", "infantry"])
    if "flakTruck" in can:
        out.append(["flakTruck", "infantry"])
    if "balloon" in can:
        out.append(["balloon", "infantry"])
    if "autoGyro" in can:
        out.append(["autoGyro", "infantry"])
    if "buster" in can:
        out.append(["buster", "infantry"])
    if number >= 11:
        out.append(["infantry", "infantry", "infantry", "engineer"])
    if number >= 14:
        out.append(["tank", "flakTruck", "infantry", "infantry"])
    return out


def purchase_time(number):
    seconds = FIRST_OPENING_TIME * OPENING_TIME_STEP ** (number - 1)
    return seconds * OPENING_TIME_SCALE.get(number, 1.0) / len(OPENING)


def block(kind, key, values):
    body = "".join("\t%s\n" % v for v in values)
    return "list %s %s\n{\n%s}\n" % (kind, key, body)


def placed(team, kind, x, y):
    matrix = [1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, 0, 1]
    return ("\t{\n\t\tstring teamName:\t\"%s\"\n\t\tstring type:\t\"%s\"\n"
            "\t\tint priority:\t0\n\t\tlist float matrix\n\t\t{\n%s\t\t}\n\t}\n"
            % (team, kind, "".join("\t\t\t%s\n" % v for v in matrix)))


def factory(team, x, ground):
    return placed(team, "Static_Factory", x, ground + FACTORY_HALF_HEIGHT)


def turret(kind, x, heights):
    """An opponent's turret standing on the ground at x."""
    i = x // SPACING
    t = (x - i * SPACING) / SPACING
    ground = heights[i] + (heights[i + 1] - heights[i]) * t
    return placed("team_bad", kind, x, int(round(ground)) + TURRET_HALF_HEIGHT)


def level_text(entry):
    number, name, landscape, music, tiles, good, bad, keys, intent = entry
    keys = [(x, pressed(h)) for x, h in keys]
    good = (good[0], pressed(good[1]))
    bad = (bad[0], pressed(bad[1]))
    width = tiles * TILE
    if width > WIDEST:
        sys.exit("Level%d is %d pixels wide; the minimap shows at most %d" % (number, width, WIDEST))
    heights = terrain(width, keys, [good, bad], number)
    good_menu = menu(GOOD_UNLOCK, number)
    bad_menu = menu(BAD_UNLOCK, number)
    out = "// Level %d, %s (%s landscape, %d pixels wide).\n" % (number, name, landscape.lower(), width)
    out += "".join("// %s\n" % line for line in intent.split("\n"))
    out += "// Written by tools/levels/make_levels.py; edit the table there.\n"
    out += 'string music:\t"../music/%s.ogg"\n' % music
    out += 'string skyLayer:\t"../Landscapes/%s/sky.jpg"\n' % landscape
    out += 'string mountainsLayer:\t"../Landscapes/%s/mountains.bbq"\n' % landscape
    out += block("string", "foreground", ['"ground_%d.bbq"' % i for i in range(tiles)])
    out += block("string", "midground",
                 ['"../Landscapes/%s/hills_%d.bbq"' % (landscape, i) for i in range(HILL_TILES)])
    out += "float midgroundScrollRatio:\t0.3\n"
    out += "int nodeSpacing:\t%d\n" % SPACING
    out += block("int", "nodeHeights", heights)
    out += "list struct placedObjects\n{\n%s%s%s}\n" % (
        factory("team_good", *good), factory("team_bad", *bad),
        "".join(turret(kind, x, heights) for kind, x in TURRETS.get(number, [])))
    for key, products in (("goodPurchaseMenu", good_menu), ("badPurchaseMenu", bad_menu)):
        out += "struct %s\n{\n%s}\n" % (key, "".join("\tint %s:\t%d\n" % (u, products[u]) for u in UNITS))
    out += "bool enemyAirship:\ttrue\n"
    out += "struct AI_COMPONENT_Capabilities\n{\n%s}\n" % "".join(
        "\tbool %s:\t%s\n" % (c, "true" if number >= CAPABILITY_FROM.get(c, 99) else "false")
        for c in CAPABILITIES)
    out += "float purchaseTimePerUnit:\t%.1f\n" % purchase_time(number)
    out += "bool enemyBuy:\ttrue\n"
    out += "list list string purchaseGroups\n{\n%s}\n" % "".join(
        "\t{\n%s\t}\n" % "".join('\t\t"%s"\n' % u for u in g) for g in groups(number, bad_menu))
    return out


def level_files(resources):
    """Every file this tool writes, by path, with its text: each level's
    level.txt, and its loading.txt, a copy of Level0's."""
    loading = open(os.path.join(resources, "Level0", "loading.txt"), encoding="ascii").read()
    files = {}
    for entry in LEVELS:
        folder = os.path.join(resources, "Level%d" % entry[0])
        files[os.path.join(folder, "level.txt")] = level_text(entry)
        files[os.path.join(folder, "loading.txt")] = loading
    return files


def write(resources):
    for path, text in level_files(resources).items():
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="ascii", newline="\n") as stream:
            stream.write(text)
    return 0


def check(resources):
    stale = [path for path, text in level_files(resources).items()
             if not os.path.exists(path) or open(path, encoding="ascii", newline="").read() != text]
    for path in stale:
        print("make_levels: %s is out of date; run tools/levels/make_levels.py on the resources folder"
              % path)
    return 1 if stale else 0


def main(argv):
    if len(argv) == 2:
        return write(argv[1])
    if len(argv) == 3 and argv[1] == "check":
        return check(argv[2])
    sys.stderr.write(__doc__)
    return 2


if __name__ == "__main__":
    sys.exit(main(sys.argv))
