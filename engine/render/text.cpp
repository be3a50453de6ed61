// Text: the font at each raster size, a label's texture made once per text,
// size, wrap, outline and colours, and drawing a label fitted to its box.
#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>

#include "engine/render/internal.h"
#include "engine/render/render.h"
#include "pollywick/log.h"
#include "pollywick/object.h"
#include "pollywick/paths.h"
#include "pollywick/ui.h"

namespace pw {

using render::toSdl;

namespace {

// Searched for once and kept for the life of the program, so a font installed while it runs goes
// unnoticed. An empty string means none was found, which font() tests for.
const std::string& fontFile() {
  static const std::string f = [] {
    std::string p = findResource("fonts/Andika-Bold.ttf");
    if (!p.empty()) return p;
    for (const char* c :
         {"/usr/share/fonts/truetype/andika/Andika-Bold.ttf", "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"})
      if (std::filesystem::exists(c)) return std::string(c);
    return std::string();
  }();
  return f;
}

}  // namespace

// Sizes already opened are looked up before the flag is tested, so they go on working after a
// failure. The first failure at any size stops all further tries, so the log gets one error rather
// than one a frame.
_TTF_Font* Renderer::font(int px) {
  auto it = fonts_.find(px);
  if (it != fonts_.end()) return it->second;
  if (fontMissing_) return nullptr;
  if (fontFile().empty()) {
    log().error("no font found (install fonts-sil-andika); text is not drawn");
    fontMissing_ = true;
    return nullptr;
  }
  TTF_Font* f = TTF_OpenFont(fontFile().c_str(), px);
  if (!f) {
    log().error("cannot open font " + fontFile() + ": " + TTF_GetError());
    fontMissing_ = true;
    return nullptr;
  }
  fonts_[px] = f;
  return f;
}

// The label's texture at a raster size, made once and cached.
Renderer::Pic Renderer::textTexture(const Text& txt, int px, int wrapPx, int outlinePx) {
  SDL_Color col = toSdl(txt.color), ocol = toSdl(txt.outlineColor);
  auto rgb = [](SDL_Color c) { return std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b); };
  // Whatever changes the pixels must be in the key, or a label would get another's texture. Alpha
  // is left out because both colours are rasterised opaque, so a fading label keeps one texture.
  const std::string key = "text:" + txt.text + "|" + std::to_string(px) + "|" + std::to_string(wrapPx) + "|" +
                          std::to_string(outlinePx) + "|" + std::to_string(static_cast<int>(txt.align)) + "|" +
                          rgb(col) + "|" + rgb(ocol);
  if (render::CacheId id = cache_.find(key)) return {cache_.texture(id), id};
  TTF_Font* f = font(px);
  if (!f) return {};
  // Alignment is a setting of the font, which all labels of this size share, so it is set again
  // before each rendering.
  TTF_SetFontWrappedAlign(f, txt.align == TextAlign::Left    ? TTF_WRAPPED_ALIGN_LEFT
                             : txt.align == TextAlign::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                             : TTF_WRAPPED_ALIGN_CENTER);
  col.a = 255;
  SDL_Surface* s = TTF_RenderUTF8_Blended_Wrapped(f, txt.text.c_str(), col, static_cast<Uint32>(wrapPx));
  if (!s) return {};
  if (outlinePx > 0) {
    TTF_SetFontOutline(f, outlinePx);
    ocol.a = 255;
    SDL_Surface* o =
        TTF_RenderUTF8_Blended_Wrapped(f, txt.text.c_str(), ocol, static_cast<Uint32>(wrapPx + 2 * outlinePx));
    // The font is shared: left on, the outline would thicken the fill of the next label made at
    // this size.
    TTF_SetFontOutline(f, 0);
    if (o) {
      // The outlined glyphs reach outlinePx further on each side, so the fill is moved in by that
      // much to sit centred on them.
      SDL_Rect dst{outlinePx, outlinePx, s->w, s->h};
      SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
      SDL_BlitSurface(s, nullptr, o, &dst);
      SDL_FreeSurface(s);
      s = o;
    }
  }
  // Taken before upload(), which frees the surface.
  const size_t bytes = static_cast<size_t>(s->w) * static_cast<size_t>(s->h) * 4;
  SDL_Texture* t = upload(s, false);
  if (!t) return {};
  cache_.room(bytes);
  return {t, cache_.add(key, t, bytes)};
}

bool Renderer::placeLabel(const SceneObject& obj, const Text& txt, Pic& pic, Vec2 s[4]) {
  if (txt.text.empty() || txt.color.a <= 0.001f) return false;
  Affine m = obj.worldMatrix();
  Vec2 scale = m.scale();
  Vec2 size = obj.size();
  float exact = txt.fontSize * scale.y;
  pic = {};
  float k = 1, lw = 0, lh = 0;
  // Too long for its box: a smaller font, wrapped again, rather than overflow.
  for (int attempt = 0; attempt < 4; ++attempt) {
    // Also keeps a zero scale.y from the divisions below.
    if (exact < 4) return false;
    int px = render::bucket(exact);
    // Were 30 wanted and 32 the raster size, k would be 0.9375, and a box 300 pixels wide on
    // screen would wrap at 320 raster pixels.
    k = exact / static_cast<float>(px);  // drawn size / raster size
    int wrapPx = txt.wrap && size.x > 0 ? static_cast<int>(size.x * scale.x / k) : 0;
    int outlinePx = static_cast<int>(std::lround(txt.outline * scale.y / k));
    pic = textTexture(txt, px, wrapPx, outlinePx);
    int tw = 0, th = 0;
    if (!pic || SDL_QueryTexture(pic.tex, nullptr, nullptr, &tw, &th) != 0) return false;
    lw = static_cast<float>(tw) * k / scale.x;
    lh = static_cast<float>(th) * k / scale.y;
    if (size.y <= 0 || lh <= size.y * 1.001f) break;
    // Smaller type has both lower lines and more words to a line, so wrapped height goes roughly
    // with the square of the size, hence the root. A label 100 high in a box of 50 goes to 0.69 of
    // its size; no step goes below half.
    exact *= std::max(0.5f, std::sqrt(size.y / lh) * 0.97f);
  }
  // What still overflows, such as one long word, is shrunk by one factor for both axes, keeping
  // its shape: 120 x 40 in a box of 100 x 30 takes 0.75 and becomes 90 x 30. A box side of 0 sets
  // no limit.
  float fitK = 1;
  if (size.x > 0 && lw > size.x) fitK = std::min(fitK, size.x / lw);
  if (size.y > 0 && lh > size.y) fitK = std::min(fitK, size.y / lh);
  lw *= fitK;
  lh *= fitK;
  // The box's top-left measured from the pivot: a 200 x 100 box with its pivot at 0.5, 0.5 starts
  // at -100, -50.
  Vec2 mn = size * obj.pivot() * -1.f;
  float x0 = txt.align == TextAlign::Left    ? mn.x
             : txt.align == TextAlign::Right ? mn.x + size.x - lw
                                             : mn.x + (size.x - lw) / 2;
  float y0 = mn.y + (size.y - lh) / 2;
  s[0] = toScreen(m.apply({x0, y0}));
  s[1] = toScreen(m.apply({x0 + lw, y0}));
  s[2] = toScreen(m.apply({x0 + lw, y0 + lh}));
  s[3] = toScreen(m.apply({x0, y0 + lh}));
  return true;
}

// The colour is already in the texture, so the quad is drawn white and only the text's alpha is
// applied here.
void Renderer::drawText(const SceneObject& obj, const Text& txt) {
  Pic pic;
  Vec2 s[4];
  if (!placeLabel(obj, txt, pic, s)) return;
  // Scaled once or turned as a picture is, on the software path.
  pictureQuad(pic, s, 0, 0, 1, 1, SDL_Color{255, 255, 255, toSdl(txt.color).a});
}

}  // namespace pw
