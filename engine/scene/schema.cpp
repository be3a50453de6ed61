/*
 * Holds the rules for the keys of scene files as constant tables and turns the same tables into
 * the written reference. A row gives a key, the kind of value it takes, the permitted words where
 * the kind is OneOf, and a line of help. The loader hands a table's keys to its Reader, so the
 * check and the reference work from the same rows. The function all lists the tables in reading
 * order, and reference walks that list to build Markdown.
 */
#include "engine/scene/schema.h"

#include <array>

namespace pw::schema {

namespace {

using K = ValueKind;

// readTemplates takes these same three keys by name, so a key added here needs a matching take
// there. That objects is required is checked in the loader, as a row has no place to say so.
constexpr KeyRule kSceneFileKeys[] = {
    {"imports", K::List, {}, "shared files whose templates this scene uses, such as \"shared/result_layer\""},
    {"templates", K::Object, {}, "named templates: object definitions built on demand, by scripts or other objects"},
    {"objects", K::List, {}, "the scene's top-level objects"},
};
// Used for imported files in place of the scene's table. It has no objects row because an import
// brings in templates and builds nothing by itself.
constexpr KeyRule kSharedFileKeys[] = {
    {"imports", K::List, {}, "further shared files"},
    {"templates", K::Object, {}, "the named templates it offers"},
};

// image and text are of kind Value because each may be a plain string or an object with its own
// table. Where the help says (below), it relies on the order in all, which puts this table ahead
// of those it points to.
constexpr KeyRule kObjectKeys[] = {
    {"name", K::String, {}, "the object's name; no `/` or `#`, which make paths"},
    {"template", K::String, {}, "builds the named template, with this object's keys merged over it"},
    {"override", K::Object, {}, "patches of the template's children, by path (\"Interior/Imatge\")"},
    {"children", K::List, {}, "the objects below it, in drawing order"},
    {"active", K::Flag, {}, "false: built inactive (default true)"},
    {"canvas", K::Flag, {}, "a screen-space canvas: its rectangle is the screen, scaled by the canvas scale"},
    {"pos", K::Vec3, {}, "local position in pixels"},
    {"scale", K::Vec2OrNumber, {}, "local scale"},
    {"rot", K::Number, {}, "local rotation in degrees"},
    {"size", K::Vec2, {}, "the UI rectangle's size; with anchors, its size beyond theirs"},
    {"pivot", K::Vec2, {}, "the point of the rectangle that sits at its position, 0 to 1 (default centre)"},
    {"anchor", K::Vec2, {}, "both anchors at one point of the parent's rectangle, 0 to 1"},
    {"anchorMin", K::Vec2, {}, "the lower-left anchor"},
    {"anchorMax", K::Vec2, {}, "the upper-right anchor"},
    {"offset", K::Vec2, {}, "the position from the anchors, in reference units"},
    {"stretch", K::Flag, {}, "fills the parent's rectangle"},
    {"inset", K::Number, {}, "the margin kept inside the parent when stretched"},
    {"fit", K::Number, {}, "scales an anchored object to fill its parent but this margin, never past a pixel a unit"},
    {"image", K::Value, {}, "a picture path, or an image (below)"},
    {"text", K::Value, {}, "a string, or a text label (below)"},
    {"button", K::Object, {}, "a button (below)"},
    {"collider", K::Object, {}, "a 2D collider (below)"},
    {"body", K::Object, {}, "a rigid body (below)"},
    {"audio", K::Object, {}, "an audio player (below)"},
    {"animator", K::Object, {}, "an animation controller (below)"},
    {"line", K::Object, {}, "a line drawer (below)"},
    {"particles", K::Object, {}, "a particle overlay (below)"},
    {"grid", K::Object, {}, "a grid layout of the active children (below)"},
    {"paint", K::Object, {}, "a painting canvas (below)"},
    {"focus", K::Object, {}, "pressable by keys, a controller or a switch (below)"},
    {"scripts", K::List, {}, "script type names, or scripts with field values (below)"},
};

// A key's meaning belongs to its table: fit is a word here and a number on the object. The words
// of a OneOf row are parted by a comma and one space, which reference relies on when it splits
// them.
constexpr KeyRule kImageKeys[] = {
    {"picture", K::String, {}, "the picture under `images/`, without extension"},
    {"color", K::Color, {}, "tint, or the shape's colour"},
    {"shape", K::OneOf, "picture, roundrect, circle", "what is drawn (default picture)"},
    {"radius", K::Number, {}, "a roundrect's corner radius"},
    {"fit", K::OneOf, "contain, cover, stretch", "how the picture fills the rectangle (default contain)"},
    {"fill", K::OneOf, "none, horizontal, vertical, radial", "how a fill amount shows (progress bars, rings)"},
    {"fillAmount", K::Number, {}, "0 to 1"},
    {"clockwise", K::Flag, {}, "a radial fill's direction"},
    {"raycast", K::Flag, {}, "false: touches pass through it"},
    {"shadow", K::Vec2, {}, "a soft darker copy drawn underneath, offset by this"},
    {"shadowColor", K::Color, {}, "the shadow's colour"},
    {"tiled", K::Flag, {}, "tiles fill the rectangle"},
    {"tiling",
     K::Vec2OrNumber,
     {},
     "tiles each way when `fit` is stretch, else across in the picture's own proportions"},
    {"offset", K::Vec2, {}, "the texture's offset, for a scrolling background"},
};

// Applies when text is written as an object; its inner text key then holds the string. size is one
// number here, not a width and height as on the object.
constexpr KeyRule kTextKeys[] = {
    {"text", K::String, {}, "UTF-8 text"},
    {"size", K::Number, {}, "font size in reference units"},
    {"color", K::Color, {}, "the text's colour"},
    {"align", K::OneOf, "left, center, right", "alignment in the rectangle (default center)"},
    {"outline", K::Number, {}, "outline width"},
    {"outlineColor", K::Color, {}, "outline colour"},
    {"wrap", K::Flag, {}, "wraps at the rectangle's width"},
};

// The three event keys are of kind Value since each takes one binding or a list of them. Defaults
// such as 0.94 stand in the help text alone: a row carries no default, so changing the words here
// changes the reference and not the button.
constexpr KeyRule kButtonKeys[] = {
    {"onClick", K::Value, {}, "a binding or a list of them (below), called on a click"},
    {"onDown", K::Value, {}, "bindings called when a finger goes down on it"},
    {"onUp", K::Value, {}, "bindings called when the finger comes up"},
    {"pressScale", K::Number, {}, "the scale while pressed (default 0.94)"},
    {"interactable", K::Flag, {}, "false: it ignores touches"},
    {"sound", K::String, {}, "a clip played the moment a finger goes down"},
};

// arg is of kind Value because its type depends on the method called: 3, true and "red" are all
// possible.
constexpr KeyRule kBindingKeys[] = {
    {"target", K::String, {}, "the object whose script is called (default the button's own)"},
    {"method", K::String, {}, "the method's name"},
    {"script", K::String, {}, "the script type, where the target has several"},
    {"arg", K::Value, {}, "the method's argument: a number, true or false, or a string"},
};

constexpr KeyRule kColliderKeys[] = {
    {"shape", K::OneOf, "box, circle, capsule", "the collider's shape (default box)"},
    {"size", K::Vec2, {}, "box and capsule extent (default the object's size)"},
    {"radius", K::Number, {}, "a circle's radius (default half the smaller side)"},
    {"offset", K::Vec2, {}, "from the object's position"},
    {"trigger", K::Flag, {}, "reports contacts instead of colliding"},
    {"enabled", K::Flag, {}, "false: neither touches nor contacts hit it"},
};

constexpr KeyRule kBodyKeys[] = {
    {"mass", K::Number, {}, "mass (default 1)"},
    {"gravityScale", K::Number, {}, "how much of the world's gravity it feels (default 1)"},
    {"kinematic", K::Flag, {}, "moved by scripts only, not by forces"},
    {"freezeRotation", K::Flag, {}, "false: contacts may turn it (default true)"},
};

constexpr KeyRule kAudioKeys[] = {
    {"volume", K::Number, {}, "the player's volume, 0 to 1"},
};

// The keys inside states are names chosen by the scene's writer, so no row can list them; the
// value under such a name follows kAnimStateKeys. default and a state's next refer to those names.
constexpr KeyRule kAnimatorKeys[] = {
    {"default", K::String, {}, "the state it starts in"},
    {"enabled", K::Flag, {}, "false: it starts switched off"},
    {"states", K::Object, {}, "named states (below)"},
};

// The property names of tracks stand in the help text and not in rows, so they have to be kept up
// to date there by hand. A track is written as "alpha": [[0, 0], [0.5, 1]], from 0 to 1 in half a
// second.
constexpr KeyRule kAnimStateKeys[] = {
    {"duration", K::Number, {}, "seconds"},
    {"loop", K::Flag, {}, "starts again at the end"},
    {"next", K::String, {}, "the state that follows at the end"},
    {"tracks",
     K::Object,
     {},
     "keyframed tracks by property (scaleX, scaleY, rotation, alpha, offsetX, offsetY): lists of [time, value]"},
    {"pictures", K::List, {}, "a list of [time, picture]"},
};

constexpr KeyRule kLineKeys[] = {
    {"width", K::Number, {}, "in pixels"},
    {"loop", K::Flag, {}, "closes the line"},
    {"color", K::Color, {}, "the line's colour"},
    {"points", K::List, {}, "a list of [x, y] or [x, y, z]"},
};

// The size and speed ranges come as pairs of keys, and nothing in the table compares the two.
// Speeds are Vec2, as they have a direction, while gravity is one number.
constexpr KeyRule kParticlesKeys[] = {
    {"rate", K::Number, {}, "particles a second"},
    {"lifetime", K::Number, {}, "seconds each lives"},
    {"gravity", K::Number, {}, "pixels a second squared"},
    {"sizeMin", K::Number, {}, "smallest size"},
    {"sizeMax", K::Number, {}, "largest size"},
    {"fromTop", K::Flag, {}, "emitted along the top edge instead of the centre"},
    {"before", K::String, {}, "a child drawn over the overlay, with the children after it"},
    {"speedMin", K::Vec2, {}, "slowest start velocity"},
    {"speedMax", K::Vec2, {}, "fastest start velocity"},
    {"pictures", K::List, {}, "picture paths to pick from"},
    {"colors", K::List, {}, "colours to pick from"},
};

// columns is of kind Value to allow both 4 and [2, 3, 4]. The limits of 1 and 64 are words in the
// help; a row has no field for a range.
constexpr KeyRule kGridKeys[] = {
    {"cell", K::Vec2OrNumber, {}, "a cell's size in pixels, at most"},
    {"spacing", K::Vec2OrNumber, {}, "between cells"},
    {"columns",
     K::Value,
     {},
     "a column count from 1 to 64, or a list of them: the one that gives the largest cells is taken"},
};

constexpr KeyRule kPaintKeys[] = {
    {"page", K::Vec2, {}, "[width, height] of the page in pixels, 16 to 8192"},
    {"paper", K::Color, {}, "the page's colour"},
    {"color", K::Color, {}, "the brush's first colour"},
    {"brush", K::Number, {}, "the brush's width in page pixels"},
};

// The help for press is two literals that the compiler joins, so the space at the end of the first
// is needed.
constexpr KeyRule kFocusKeys[] = {
    {"press", K::OneOf, "hold, drag, cursor",
     "hold: down and up as a finger; drag: picked up by one press, let go by the next; cursor: the arrows move a "
     "brush over it"},
    {"drop", K::Flag, {}, "a dragged piece may be let go here"},
    {"first", K::Flag, {}, "where the focus starts"},
    {"back", K::Flag, {}, "what Escape and the controller's east button press"},
    {"keysOnly", K::Flag, {}, "shown only while the focus ring is"},
    {"order", K::Number, {}, "later in Tab and scanning order than lower orders"},
    {"say", K::String, {}, "a clip spoken when the focus comes to it"},
};

// An entry of scripts may also be a bare type name, a form Site::where matches too. The names
// inside fields depend on the script type and so have no rows here.
constexpr KeyRule kScriptKeys[] = {
    {"type", K::String, {}, "the script's registered name"},
    {"fields",
     K::Object,
     {},
     "values of its scene-set fields by name; a list of sounds may hold null where an entry has none"},
};

}  // namespace

// In each of these tables the first text is the heading and the second its description. reference
// adds the full stop itself, so a description ends without one.
const Table kSceneFile{"scene file", "a scene's file, `resources/scenes/NAME.json`", kSceneFileKeys};
const Table kSharedFile{"shared file", "a file of templates that scenes import", kSharedFileKeys};
const Table kObject{"object", "an object of `objects`, `children` or `templates`", kObjectKeys};
const Table kImage{"image", "a picture or a shape", kImageKeys};
const Table kText{"text", "a text label in the Andika font", kTextKeys};
const Table kButton{"button", "calls methods when touched", kButtonKeys};
const Table kBinding{"binding", "one call of a button: `{\"target\": PATH, \"method\": NAME, \"arg\": VALUE}`",
                     kBindingKeys};
const Table kCollider{"collider", "a 2D collider: touches and physics", kColliderKeys};
const Table kBody{"body", "a rigid body under the scene's gravity", kBodyKeys};
const Table kAudio{"audio", "the object's audio player", kAudioKeys};
const Table kAnimator{"animator", "states played by name", kAnimatorKeys};
const Table kAnimState{"state", "one state of `states`, under its name", kAnimStateKeys};
const Table kLine{"line", "a line drawer", kLineKeys};
const Table kParticles{"particles", "a particle overlay", kParticlesKeys};
const Table kGrid{"grid", "lays out the active children in a centred grid of equal cells", kGridKeys};
const Table kPaint{"paint", "the painting game's page", kPaintKeys};
const Table kFocus{"focus", "what keys, a controller or a switch may press besides buttons, which always may",
                   kFocusKeys};
const Table kScript{"script", "an entry of `scripts`: a type name, or this", kScriptKeys};

// A new table has to be added here by hand and the count raised with it: too many entries do not
// compile, while a count too high leaves null pointers at the end, which reference would follow.
// The array is static, so the returned span stays valid.
std::span<const Table* const> all() {
  static const std::array<const Table*, 18> tables = {
      &kSceneFile, &kSharedFile, &kObject,    &kImage, &kText,      &kButton, &kBinding, &kCollider, &kBody,
      &kAudio,     &kAnimator,   &kAnimState, &kLine,  &kParticles, &kGrid,   &kPaint,   &kFocus,    &kScript};
  return tables;
}

std::string reference() {
  std::string out;
  out += std::string(kReferenceBegin) + "\n";
  out += "<!-- Made by tools/scene_format from engine/scene/schema.cpp: edit the tables there, then run it. -->\n";
  for (const Table* t : all()) {
    out += "\n**`" + std::string(t->name) + "`**: " + std::string(t->doc) + ".\n\n";
    out += "| key | holds | |\n|---|---|---|\n";
    for (const KeyRule& k : t->keys) {
      std::string holds = k.kind == ValueKind::OneOf ? std::string(k.values) : std::string(kindName(k.kind));
      if (k.kind == ValueKind::OneOf) {
        std::string names;
        // Takes one word off the front each time round. "box, circle, capsule" first gives box and
        // leaves "circle, capsule"; at the last word there is no comma, so substr takes the rest
        // and v becomes empty, which ends the loop.
        std::string_view v = k.values;
        while (!v.empty()) {
          size_t comma = v.find(", ");
          names += (names.empty() ? "`" : ", `") + std::string(v.substr(0, comma)) + "`";
          v = comma == std::string_view::npos ? std::string_view() : v.substr(comma + 2);
        }
        holds = names;
      }
      // The help text goes in as it stands, so a vertical bar or a line break in it would split
      // the row.
      out += "| `" + std::string(k.key) + "` | " + holds + " | " + std::string(k.doc) + " |\n";
    }
  }
  out += "\n" + std::string(kReferenceEnd) + "\n";
  return out;
}

}  // namespace pw::schema
