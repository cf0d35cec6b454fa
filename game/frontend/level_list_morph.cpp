/*
 * Draws a clipped list of skirmish levels in the GL font that wraps around, and cross-fades two
 * preview pictures when the selection changes. SetEntries and then CreatePreviews must run first:
 * CreatePreviews reads the stored selection, builds both preview sprites and jumps the scroll to
 * that row. A click in HandleEvent calls Select, which stores the row, starts the scroll and fade
 * easings and loads the new picture into the incoming preview. Update advances both easings, folds
 * the offset back into one list span and swaps the previews when the fade ends. Refused pictures
 * leave a message in problems until TakeProblems empties it.
 */
#include "game/frontend/level_list_morph.h"

#include <GL/gl.h>
#include <allegro.h>

#include "engine/core/attributes.h"
#include "engine/core/colour.h"
#include "engine/core/exception.h"
#include "engine/core/input.h"
#include "engine/resources/frame_sheet.h"
#include "engine/resources/picture_limits.h"
#include "engine/sprites/sprite_cache_manager.h"
#include "engine/ui/current_gl_font.h"
#include "engine/ui/morph_keys.h"
#include "engine/ui/screen_drawing.h"
#include "engine/ui/sprite_morph.h"
#include "game/play/level_file.h"

const char LevelListMorph::LOCKED_PREVIEW[] = "resources/Skirmish/preview_locked.jpg";
const char LevelListMorph::MISSING_PREVIEW[] = "resources/Skirmish/preview_none.jpg";
const float LevelListMorph::GLIDE_TIME = 0.4f;

namespace {

const PropertyKey TYPE_NAME("LevelListMorph");
const PropertyKey KEY_SELECTED("selectedSkirmishLevelIndex");
const PropertyKey PREVIEW_NAME("UntitledSpriteMorph");
const char PREVIEW_FILE[] = "/preview.jpg";
const orvel::PointI PREVIEW_PLACE(10, 53);
const orvel::PointI PREVIEW_SIZE(780, 86);
// The selected row glides to the fourth visible line.
const int SELECTED_LINE = 3;
// Text fills three quarters of a row.
const float TEXT_SHARE = 0.75f;
const float TEXT_X = 10.0f;
const int32_t LOCKED_COLOUR = orvel::MakeColour(105, 100, 100, 255);
const int32_t OPAQUE = 255;

orvel::ParametricPtr EaseIn() { return std::make_shared<orvel::EaseIn>(); }

int32_t White(int alpha) { return orvel::MakeColour(255, 255, 255, alpha); }

}  // namespace

LevelListMorph::LevelListMorph(const std::shared_ptr<orvel::SpriteCacheManager>& sprites,
                               unsigned lineHeight)
    : orvel::Morph(PropertyKey("UntitledLevelListMorph")),
      sprites(sprites),
      lineHeight(lineHeight) {}

LevelListMorph::~LevelListMorph() = default;

void LevelListMorph::SetEntries(std::vector<SkirmishLevelEntry> rows) { entries = std::move(rows); }

const SkirmishLevelEntry& LevelListMorph::GetSelectedEntry() const {
    // The selection may lie in the second drawn copy, so it is reduced modulo the entry count:
    // with 5 entries, selected 7 gives entry 2.
    return entries[selected % entries.size()];
}

std::string LevelListMorph::PreviewOf(const SkirmishLevelEntry& entry) const {
    // A locked row gets the shared locked picture; an unlocked row gets its folder with
    // "/preview.jpg" appended.
    return entry.unlocked ? entry.folder + PREVIEW_FILE : std::string(LOCKED_PREVIEW);
}

// A user's level may come without a preview, or with one that cannot be
// read: it shows the stand-in rather than stopping the screen. One that is
// no regular file or too large in bytes is refused unread, and one larger
// than a preview or of too many scans from its header before it is
// decoded, which the player is told.
void LevelListMorph::ShowPreview(orvel::SpriteMorph& preview, const SkirmishLevelEntry& entry) {
    const std::string picture = PreviewOf(entry);
    try {
        // The checks run before SetAnimation, so a refused file is never handed to the sprite.
        orvel::CheckPicture(picture, PREVIEW_PICTURE_LIMITS);
        preview.GetSprite().SetAnimation(picture);
    } catch (const orvel::ExceptionFileNotRegular& refusal) {
        ShowStandIn(preview, entry, refusal);
    } catch (const orvel::ExceptionFileTooLarge& refusal) {
        ShowStandIn(preview, entry, refusal);
    } catch (const orvel::ExceptionPictureTooLarge& refusal) {
        ShowStandIn(preview, entry, refusal);
    } catch (const orvel::ExceptionPictureTooManyScans& refusal) {
        ShowStandIn(preview, entry, refusal);
    } catch (const orvel::Exception&) {
        preview.GetSprite().SetAnimation(MISSING_PREVIEW);
    }
    // The size is set after either path, so whatever the picture's own size, it fills the preview
    // area.
    preview.SetSize(PREVIEW_SIZE);
}

void LevelListMorph::ShowStandIn(orvel::SpriteMorph& preview, const SkirmishLevelEntry& entry,
                                 const orvel::Exception& refusal) {
    // The message joins the level's name and the exception's own text.
    problems.push_back("The preview of the level \"" + entry.name +
                       "\" is not shown: " + refusal.What());
    preview.GetSprite().SetAnimation(MISSING_PREVIEW);
}

std::vector<std::string> LevelListMorph::TakeProblems() {
    std::vector<std::string> taken;
    // Swapping leaves problems empty, so each message is handed out once.
    taken.swap(problems);
    return taken;
}

void LevelListMorph::CreatePreviews() {
    if (entries.empty()) {
        // GetSelectedEntry needs at least one row, so an empty list is refused before any preview
        // is made.
        throw orvel::ExceptionGeneral("The skirmish level list has no rows");
    }
    orvel::Attributes& registry = orvel::GlobalProperties();
    // With no stored index the selection is entries.size(), the first row of the second copy: with
    // 5 entries that is row 5, entry 0. A stored index is used as it is; GetSelectedEntry's modulo
    // maps it onto an entry.
    selected = registry.Contains(KEY_SELECTED) ? unsigned(registry.GetInt(KEY_SELECTED))
                                               : unsigned(entries.size());
    // Both previews start on the selected picture, so the first fade blends from the right one.
    for (std::shared_ptr<orvel::SpriteMorph>* preview : {&incomingPreview, &shownPreview}) {
        *preview = std::make_shared<orvel::SpriteMorph>(sprites, MISSING_PREVIEW, PREVIEW_NAME);
        ShowPreview(**preview, GetSelectedEntry());
        (*preview)->SetPosition(PREVIEW_PLACE);
        AddChild(*preview);
    }
    // The incoming preview starts transparent over the opaque shown one; Update blends between
    // them.
    incomingPreview->SetColour(White(0));
    // Puts the selected row on line SELECTED_LINE at once: with lineHeight 20 and selected 5 the
    // offset is (3 - 5) * 20 = -40, which with 5 entries (span 100) WrapScroll leaves as it is.
    scrollOffset = (SELECTED_LINE - int(selected)) * int(lineHeight);
    WrapScroll();
}

void LevelListMorph::Select(unsigned row) {
    selected = row;
    orvel::GlobalProperties().SetInt(KEY_SELECTED, int(row));
    // The glide starts from the current, already wrapped offset and aims at the clicked row of the
    // doubled list, so the target may lie in either copy.
    scroll.Set(float(scrollOffset), float((SELECTED_LINE - int(row)) * int(lineHeight)), GLIDE_TIME,
               EaseIn());
    scrolling = true;
    // The fade starts again from transparent, even when an earlier one is still running.
    fade.Set(0.0f, float(OPAQUE), GLIDE_TIME, EaseIn());
    fading = true;
    // Only the incoming preview changes picture; the shown one keeps the old one until the fade
    // ends and the two swap.
    ShowPreview(*incomingPreview, GetSelectedEntry());
}

bool LevelListMorph::HandleEvent(PropertyKey event, const boost::any& argument) {
    // Only left presses are handled, and with no rows there is nothing to select.
    if (event != orvel::MORPH_EVENT_MOUSE_L_DOWN || entries.empty()) {
        return false;
    }
    // The argument of this event must hold a const orvel::Input pointer; boost::any_cast throws
    // boost::bad_any_cast for anything else.
    const orvel::Input* input = boost::any_cast<const orvel::Input*>(argument);
    const orvel::MorphRect box = GetRect();
    if (!box.Contains(input->GetMouseX(), input->GetMouseY())) {
        return false;
    }
    // Turns the click into a row of the doubled list: with box.top 200, scrollOffset -40,
    // lineHeight 20 and mouse y 250, (250 + 40 - 200) / 20 = 4.
    const unsigned row = unsigned(input->GetMouseY() - scrollOffset - box.top) / lineHeight;
    // Rows are compared modulo the count, so a click on the same entry in the other copy starts no
    // glide.
    if (row % entries.size() != selected % entries.size()) {
        Select(row);
    }
    // A click inside the rect is consumed even when it selects nothing new.
    return true;
}

void LevelListMorph::WrapScroll() {
    // One span is the height of one copy of the list.
    const int span = int(lineHeight) * int(entries.size());
    if (span == 0) {
        return;
    }
    // Keeps the offset in (-span, 0]: with span 100, an offset of 30 becomes -70, and -130 becomes
    // -30.
    while (scrollOffset > 0) {
        scrollOffset -= span;
    }
    while (scrollOffset <= -span) {
        scrollOffset += span;
    }
}

bool LevelListMorph::Update(float dt) {
    if (scrolling) {
        scroll.SetElapsed(scroll.GetElapsed() + dt);
        if (scroll.GetElapsed() >= scroll.GetDuration()) {
            scroll.SetElapsed(scroll.GetDuration());
            scrolling = false;
        }
        // The value is truncated to whole pixels; on the last step the elapsed time is clamped, so
        // the offset lands on the easing's end value.
        scrollOffset = int(scroll.GetValue());
    }
    // This runs every frame, so even while the easing drives the offset outside one span, the
    // offset drawn stays in range.
    WrapScroll();
    if (fading) {
        fade.SetElapsed(fade.GetElapsed() + dt);
        const bool done = fade.GetElapsed() >= fade.GetDuration();
        if (done) {
            fade.SetElapsed(fade.GetDuration());
        }
        // alpha runs from 0 to 255, and the two previews' alphas add up to 255 all through the
        // fade.
        const int alpha = int(fade.GetValue());
        incomingPreview->SetColour(White(alpha));
        shownPreview->SetColour(White(OPAQUE - alpha));
        if (done) {
            fading = false;
            // After the swap the picture that has just faded in is shownPreview, and the fully
            // transparent one waits as the next incoming preview.
            incomingPreview.swap(shownPreview);
        }
    }
    return false;
}

void LevelListMorph::DrawSelf() {
    FONT* const glFont = orvel::CurrentGlFont();
    const int textHeight = text_height(::font);
    // The text height comes from Allegro's global font, not the GL font; a height of zero would
    // divide the scale by zero, so drawing stops there, and also with no GL font or no rows.
    if (glFont == nullptr || textHeight <= 0 || entries.empty()) {
        return;
    }
    const orvel::MorphRect box = GetRect();
    const double screenHeight = orvel::UI_SCREEN_HEIGHT;
    // Every attribute and matrix pushed here is popped at the end, so the caller's GL state comes
    // back.
    glPushAttrib(GL_ENABLE_BIT | GL_CURRENT_BIT | GL_COLOR_BUFFER_BIT | GL_TEXTURE_BIT);
    glMatrixMode(GL_TEXTURE);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    // GL's y runs up: keep what lies between the list's top and bottom.
    const GLdouble belowTop[4] = {0.0, -1.0, 0.0, screenHeight - box.top};
    // Together the planes keep screenHeight - box.top - box.Height() <= y <= screenHeight -
    // box.top, the list's rect in GL coordinates. They are set before the translate and scale
    // below, so they stay in screen units.
    const GLdouble aboveBottom[4] = {0.0, 1.0, 0.0, box.Height() - screenHeight + box.top};
    glClipPlane(GL_CLIP_PLANE0, belowTop);
    glClipPlane(GL_CLIP_PLANE1, aboveBottom);
    glEnable(GL_CLIP_PLANE0);
    glEnable(GL_CLIP_PLANE1);
    // Scales the font so that a row's text fills TEXT_SHARE of the row: lineHeight 20 and a font
    // 10 high give 20 * 0.75 / 10 = 1.5.
    const float scale = float(lineHeight) * TEXT_SHARE / float(textHeight);
    // Moves the origin to the list's top-left corner in GL coordinates, so rows further down get
    // negative y.
    glTranslatef(float(box.left), float(screenHeight - box.top), 0.0f);
    glScalef(scale, scale, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // The list twice over, so that the wrapping scroll never shows a gap.
    DrawRows(scale, textHeight, 0);
    DrawRows(scale, textHeight, unsigned(entries.size()));
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glMatrixMode(GL_TEXTURE);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopAttrib();
}

void LevelListMorph::DrawRows(float scale, int textHeight, unsigned firstRow) const {
    FONT* const glFont = orvel::CurrentGlFont();
    for (size_t i = 0; i < entries.size(); ++i) {
        const SkirmishLevelEntry& entry = entries[i];
        const float rowTop = float((firstRow + unsigned(i)) * lineHeight) + float(scrollOffset);
        // rowTop is in screen units, so it is divided by the scale to get font units and then
        // lowered by 3/8 of the text height (integer division). The minus sign turns "down" into
        // GL's negative y. With lineHeight 20, offset -40, row 4, scale 1.5 and text height 10:
        // rowTop 40, y = -(26.67 + 3) = -29.67.
        const float y = -(rowTop / scale + float((3 * textHeight) / 8));
        // Unlocked rows take the morph's colour; locked rows take a fixed grey.
        orvel::DrawGlText(glFont, TEXT_X, y, entry.unlocked ? GetColour() : LOCKED_COLOUR,
                          entry.name);
    }
}

PropertyKey LevelListMorph::GetTypeName() const { return TYPE_NAME; }
